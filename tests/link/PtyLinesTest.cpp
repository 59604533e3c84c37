// DTR and RTS through a real pseudo-terminal: the QSerialPort backend in this process with the
// modem-line shim preloaded (ctest sets LD_PRELOAD), zor-virtual-meter as a child process whose
// meter takes its supply from DTR. Real time: the order of the line changes is checked, their
// spacing only roughly.
#include "RealTime.h"

#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "platform/QtScheduler.h"
#include "texts/TextTable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

namespace zor::link::test {
namespace {

struct MeterLine
{
    qint64 ms; // the meter's clock
    QString name;
};

class PtyLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!dlsym(RTLD_DEFAULT, "zor_modem_line_shim"))
            GTEST_SKIP() << "needs the modem-line shim preloaded; run it through ctest";
        zor::FillTextTable();
        ASSERT_TRUE(dir.isValid());
        fifo = dir.filePath(QStringLiteral("lines"));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        qputenv("ZOR_MODEM_LINES", QFile::encodeName(fifo));
        QObject::connect(&meter, &QProcess::readyReadStandardOutput, [this] { readMeter(); });
    }

    void TearDown() override
    {
        meter.kill();
        meter.waitForFinished(5000);
    }

    // Starts zor-virtual-meter on a pty of its own, taking DTR and RTS from the shim's reports.
    void startMeter(int startUpMs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LD_PRELOAD"));
        meter.setProcessEnvironment(env);
        meter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        meter.start(QStringLiteral(ZOR_VIRTUAL_METER),
                    {QStringLiteral("--lines"), fifo, QStringLiteral("--start-up-ms"),
                     QString::number(startUpMs)});
        ASSERT_TRUE(runEventsUntil(
            scheduler, [this] { return !device.isEmpty(); }, 10000));
    }

    // The first line names the device; every further line is a change "<ms> D|R 0|1".
    void readMeter()
    {
        while (meter.canReadLine()) {
            const QString line = QString::fromLocal8Bit(meter.readLine()).trimmed();
            if (device.isEmpty()) {
                device = line;
                continue;
            }
            const QStringList f = line.split(u' ');
            if (f.size() == 3) lines.push_back({f[0].toLongLong(), f[1] + f[2]});
        }
    }

    QStringList namesFrom(std::size_t first) const
    {
        QStringList names;
        for (std::size_t i = first; i < lines.size(); ++i)
            names << lines[i].name;
        return names;
    }

    zor::QtScheduler scheduler;
    QTemporaryDir dir;
    QString fifo;
    QProcess meter;
    QString device;
    std::vector<MeterLine> lines;
};

TEST_F(PtyLines, TheResetPhaseSwitchesTheMeterByDtrAndRts)
{
    const struct
    {
        const char *name;
        int startUpMs;
        int recCount; // the meter answers only once it has started after DTR went on
    } rows[] = {{"started in time for the first byte", 500, 66},
                {"still starting at the first byte: only the echo", 2000, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lines.clear();
        device.clear();
        meter.kill();
        meter.waitForFinished(5000);
        startMeter(row.startUpMs);

        auto port = std::make_unique<QSerialPortBackend>(scheduler);
        port->setDevicePath(1, device);
        Link link(scheduler, std::move(port));
        TransferCycle cycle(scheduler, link);
        bool finished = false;
        cycle.onFinished = [&finished] { finished = true; };
        cycle.SendBuffer[0] = 166;
        cycle.ExpectedCount = 66;

        // The task dialog's reset: the port opened with power and signal on.
        link.SetInterfaceLines(link.PortName, true, true, true);
        ASSERT_TRUE(runEventsUntil(
            scheduler, [this] { return namesFrom(0).contains("D1"); }, 5000))
            << namesFrom(0).join(u' ').toStdString();
        const std::size_t start = lines.size();
        cycle.begin();
        ASSERT_TRUE(runEventsUntil(
            scheduler, [&finished] { return finished; }, 30000));
        // The closed port drops DTR at the meter: the last change.
        ASSERT_TRUE(runEventsUntil(
            scheduler, [&] { return lines.size() >= start + 8; }, 5000))
            << namesFrom(start).join(u' ').toStdString();

        // Port closed at 0 ms; opened at 300 ms with the remembered levels for a moment, then
        // both off; DTR on at 1500 ms; closed at the end.
        EXPECT_EQ(namesFrom(start), QStringList({"R0", "D0", "R1", "D1", "R0", "D0", "D1", "D0"}));
        const qint64 closed = lines[start].ms;
        const qint64 opened = lines[start + 2].ms;
        const qint64 bothOff = lines[start + 5].ms;
        const qint64 powered = lines[start + 6].ms;
        EXPECT_GT(opened - closed, 150);
        EXPECT_LT(opened - closed, 1000);
        EXPECT_GT(powered - bothOff, 900);
        EXPECT_LT(powered - bothOff, 2500);
        EXPECT_EQ(cycle.RecCount, row.recCount);
    }
}

} // namespace
} // namespace zor::link::test
