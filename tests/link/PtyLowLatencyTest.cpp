// The low-latency request of the QSerialPort backend, through the modem-line shim's serial
// driver on a pseudo-terminal (ctest preloads the shim): set at open, restored at close, and
// silent where the driver has no such flag or refuses it.
#include "RawPty.h"

#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "platform/QtScheduler.h"
#include "texts/TextTable.h"

#include <QFile>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <linux/serial.h>

namespace zor::link::test {
namespace {

using DriverFunction = void (*)(const char *, int, int);
using FlagsFunction = int (*)(const char *);
using LogFunction = const char *(*)();

TEST(PtyLowLatency, RequestedAtOpenAndRestoredAtClose)
{
    // Each lookup with RTLD_DEFAULT finds a shim function only when the shim is loaded into this
    // process; if any of the three is missing, the whole test is skipped rather than failed.
    const auto driver = reinterpret_cast<DriverFunction>(dlsym(RTLD_DEFAULT, "zor_serial_driver"));
    const auto flags = reinterpret_cast<FlagsFunction>(dlsym(RTLD_DEFAULT, "zor_serial_flags"));
    const auto log = reinterpret_cast<LogFunction>(dlsym(RTLD_DEFAULT, "zor_serial_log"));
    if (!driver || !flags || !log)
        GTEST_SKIP() << "needs the modem-line shim preloaded; run it through ctest";
    zor::FillTextTable();

    constexpr int kLow = ASYNC_LOW_LATENCY;
    // Two flags unrelated to low latency, used to show that the backend changes only its own bit
    // and leaves the rest of the driver's flags in place.
    constexpr int kOther = ASYNC_SKIP_TEST | ASYNC_AUTO_IRQ;
    const struct
    {
        const char *name;
        bool driver; // false: the device has no serial driver flags at all
        bool refuses;
        int before;
        int whileOpen; // the driver's flags (-1: none)
        int afterClose;
        // The shim's log of the flag requests it received, one line per request, in the order
        // made; rows where nothing should be requested expect nothing logged.
        const char *requests;
    } rows[] = {
        {"no serial flags (a pseudo-terminal)", false, false, 0, -1, -1, ""},
        {"low latency off: set at open, cleared at close", true, false, 0, kLow, 0,
         "set 0x2000\nset 0x0\n"},
        {"other flags stay as they are", true, false, kOther, kOther | kLow, kOther,
         "set 0x20c0\nset 0xc0\n"},
        {"already low latency: left alone", true, false, kLow, kLow, kLow, ""},
        {"the driver refuses: no message, the port works", true, true, 0, 0, 0, "refused 0x2000\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RawPty pty;
        ASSERT_TRUE(pty.valid());
        const QByteArray device = QFile::encodeName(pty.slavePath());
        // Programs the shim for this row's slave device: whether the driver refuses requests, and
        // its starting flags, with -1 meaning the device has no serial driver flags at all.
        driver(device.constData(), row.refuses, row.driver ? row.before : -1);

        zor::QtScheduler scheduler;
        auto backend = std::make_unique<QSerialPortBackend>(scheduler);
        backend->setDevicePath(1, pty.slavePath());
        Link link(scheduler, std::move(backend));
        QStringList messages;
        link.reportLine = [&messages](const QString &line) { messages << line; };

        // Opening through Link, as the task dialog does, is what triggers the low-latency request;
        // "COM1" reaches the pty because device 1 was mapped to its slave path.
        link.SetInterfaceLines(QStringLiteral("COM1"), true, true, true);
        ASSERT_TRUE(link.port().isOpen());
        EXPECT_EQ(flags(device.constData()), row.whileOpen);
        // The byte must arrive at the far end in every row, including the one where the driver
        // refuses the request.
        link.port().writeByte(0x5A);
        EXPECT_EQ(pty.receive(1, 2000), QByteArray("\x5A"));

        link.port().close();
        EXPECT_EQ(flags(device.constData()), row.afterClose);
        EXPECT_EQ(QString::fromLatin1(log()), QString::fromLatin1(row.requests));
        // Neither a missing flag nor a refusal may produce a report line.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        // Returns the device to the shim's no-flags, non-refusing state before the next row opens
        // a new pty.
        driver(device.constData(), 0, -1);
    }
}

} // namespace
} // namespace zor::link::test
