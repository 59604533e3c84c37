// Ports: where COMn leads (environment, assignment, default), the machine's ports, why a port
// does not open, and the lock that keeps a device to one program's task.
#include "link/DeviceLock.h"
#include "link/Link.h"
#include "link/OpenFailure.h"
#include "link/PortAssignments.h"
#include "link/PortCatalogue.h"
#include "link/QSerialPortBackend.h"
#include "sim/VirtualMeter.h"
#include "platform/Error.h"
#include "platform/UserSettings.h"
#include "platform/VirtualClock.h"
#include "tests/support/PortsSupport.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace zor::link;
using zor::test::ScopedEnvironment;

namespace zor::link {
// Lets googletest print a ResolvedPort in a failing expectation as its number, its device and its
// origin as an integer.
inline void PrintTo(const ResolvedPort &p, std::ostream *os)
{
    *os << "COM" << p.number << " " << p.device.toStdString() << " origin " << int(p.origin);
}
} // namespace zor::link

namespace {

// ---- where COMn leads ----------------------------------------------------------------------

TEST(PortResolution, EnvironmentThenAssignmentThenDefault)
{
    const QString byId =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0");
    // environment models the COM3 variable: nullopt means unset, and an empty string means set but
    // empty, which the third row treats as unset. Port 3's default is /dev/ttyUSB2.
    const struct
    {
        const char *name;
        std::optional<QString> environment;
        QString assigned;
        ResolvedPort expected;
    } rows[] = {
        {"the environment wins over an assignment",
         QStringLiteral("/dev/pts/4"),
         byId,
         {3, QStringLiteral("/dev/pts/4"), PortOrigin::Environment}},
        {"an assignment wins over the default",
         std::nullopt,
         byId,
         {3, byId, PortOrigin::Assignment}},
        {"an empty variable counts as not set",
         QString(),
         QStringLiteral("/dev/ttyS4"),
         {3, QStringLiteral("/dev/ttyS4"), PortOrigin::Assignment}},
        {"neither: the USB adapter of the number",
         std::nullopt,
         QString(),
         {3, QStringLiteral("/dev/ttyUSB2"), PortOrigin::Default}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(resolvePort(3, row.environment, row.assigned), row.expected);
    }
}

TEST(PortResolution, AssignmentsAreKeptPerUserAndReadBack)
{
    // PortsUser gives the test its own user with a configuration folder and COMn variables reached
    // through com(n).
    zor::test::PortsUser user;
    // Something else the program keeps in the same file stays.
    zor::userSettings()->setValue(QStringLiteral("recent/file"), QStringLiteral("tank3.dig"));

    // The overloads without inputs read the stored assignment from the user's settings.
    assignDevice(2, QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(assignedDevice(2), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(resolvePort(2),
              (ResolvedPort{2, QStringLiteral("/dev/pts/9"), PortOrigin::Assignment}));
    EXPECT_EQ(resolvePort(1).origin, PortOrigin::Default) << "only COM2 was assigned";
    EXPECT_EQ(devicePathForPort(2), QStringLiteral("/dev/pts/9"));

    // In the user's configuration folder, where another program run finds it.
    const QString file = user.configFolder() + QStringLiteral("/zor48x24/zor48x24.conf");
    // A separate QSettings on the file shows that the assignment is written under ports/COM2 in
    // the program's INI file.
    QSettings stored(file, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("ports/COM2")).toString(), QStringLiteral("/dev/pts/9"));

    user.com(2).set(QStringLiteral("/dev/pts/5"));
    EXPECT_EQ(resolvePort(2).origin, PortOrigin::Environment);
    user.com(2).set(std::nullopt);

    // An empty path removes the assignment, so COM2 falls back to /dev/ttyUSB1, and the
    // recent/file key in the same file survives.
    assignDevice(2, QString());
    EXPECT_EQ(resolvePort(2),
              (ResolvedPort{2, QStringLiteral("/dev/ttyUSB1"), PortOrigin::Default}));
    EXPECT_EQ(zor::userSettings()->value(QStringLiteral("recent/file")).toString(),
              QStringLiteral("tank3.dig"));
}

TEST(PortResolution, AnAssignedAdapterIsKeptByItsStableName)
{
    // deviceToKeep normalises what was typed: it adds /dev/ to a bare name, trims spaces, resolves
    // .. parts, and keeps any name of the found adapter as its stablePath. A port without a stable
    // name keeps its system path.
    const PortInfo adapter = zor::test::ftdiAdapter(0);
    const PortInfo onBoard = zor::test::onBoardPort(0);
    const QList<PortInfo> found{adapter, onBoard};
    const struct
    {
        const char *given;
        QString kept;
    } rows[] = {
        {"ttyUSB0", adapter.stablePath},
        {"/dev/ttyUSB0", adapter.stablePath},
        {" /dev/ttyUSB0 ", adapter.stablePath},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z0-if00-port0", adapter.stablePath},
        {"ttyS0", QStringLiteral("/dev/ttyS0")}, // no stable name: the system's
        {"/dev/pts/7", QStringLiteral("/dev/pts/7")},
        {"/dev/../dev/pts/7", QStringLiteral("/dev/pts/7")},
        {"", QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(deviceToKeep(QString::fromUtf8(row.given), found), row.kept);
    }
}

TEST(PortResolution, ChoicesOfferTheDefaultEachPortFoundAndTheAssignmentOutsideThem)
{
    const PortInfo adapter = zor::test::ftdiAdapter(0);
    const QList<PortInfo> found{adapter, zor::test::onBoardPort(0)};
    // First comes the default, labelled with port 2's path and carrying an empty value. Then each
    // found port with its label, its serial number after # and its preferred path. An assignment
    // among them adds nothing, and any other assignment is appended (language 1 gives the English
    // mark).
    const QList<DeviceChoice> base{
        {QStringLiteral("Vorgabe: /dev/ttyUSB1"), QString()},
        {QStringLiteral("ttyUSB0 (FT232R USB UART) #A10K3Z0"), adapter.stablePath},
        {QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0")}};
    EXPECT_EQ(deviceChoices(2, found, QString(), 0), base);
    EXPECT_EQ(deviceChoices(2, found, adapter.stablePath, 0), base);
    EXPECT_EQ(deviceChoices(2, found, QStringLiteral("/dev/serial/by-id/usb-gone"), 1).last(),
              (DeviceChoice{QStringLiteral("/dev/serial/by-id/usb-gone (not plugged in)"),
                            QStringLiteral("/dev/serial/by-id/usb-gone")}));
    EXPECT_EQ(deviceChoices(2, found, QDir::tempPath(), 0).last(),
              (DeviceChoice{QDir::tempPath(), QDir::tempPath()}))
        << "a device that is there (a pseudo-terminal) is shown as it is";
}

// ---- the machine's ports -------------------------------------------------------------------

// A sysfs and /dev of the same shape as the real ones.
class FakeSystem
{
public:
    FakeSystem() { EXPECT_TRUE(m_root.isValid()); }

    QString sys() const { return m_root.filePath(QStringLiteral("sys/class/tty")); }
    QString dev() const { return m_root.filePath(QStringLiteral("dev")); }

    // A tty whose device lies at devicePath under sys/devices.
    void tty(const QString &name, const QString &devicePath, const QString &type = {})
    {
        // Makes sys/class/tty/<name> with a device link into sys/devices, an optional type file
        // and an empty node under dev. virtualTty leaves the link out, and such ttys are expected
        // not to be listed.
        const QString ttyDir = sys() + u'/' + name;
        QDir().mkpath(ttyDir);
        QDir().mkpath(devices() + u'/' + devicePath);
        QFile::link(devices() + u'/' + devicePath, ttyDir + QStringLiteral("/device"));
        if (!type.isEmpty()) write(ttyDir + QStringLiteral("/type"), type);
        write(dev() + u'/' + name, QString());
    }
    // A virtual tty: no device behind it.
    void virtualTty(const QString &name) { QDir().mkpath(sys() + u'/' + name); }
    void usbDevice(const QString &path, const QMap<QString, QString> &attributes)
    {
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            write(devices() + u'/' + path + u'/' + it.key(), it.value() + u'\n');
    }
    void byId(const QString &name, const QString &tty)
    {
        QDir().mkpath(dev() + QStringLiteral("/serial/by-id"));
        // The relative target ../../<tty> from dev/serial/by-id resolves to the node under the
        // fake dev.
        QFile::link(QStringLiteral("../../") + tty,
                    dev() + QStringLiteral("/serial/by-id/") + name);
    }

private:
    QString devices() const { return m_root.filePath(QStringLiteral("sys/devices")); }
    static void write(const QString &path, const QString &text)
    {
        // In this void helper, ASSERT_TRUE only returns from the helper. The failure is still
        // recorded on the test.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir m_root;
};

TEST(PortCatalogue, ListsRealPortsWithUsbDataAndStableNamesWithoutOpeningThem)
{
    FakeSystem system;
    system.tty(QStringLiteral("ttyUSB10"), QStringLiteral("usb1/1-4/1-4:1.0/ttyUSB10"));
    // ttyUSB10's USB ids sit on usb1/1-4, two levels above its device usb1/1-4/1-4:1.0/ttyUSB10,
    // so the catalogue must look above the tty's own device.
    system.usbDevice(QStringLiteral("usb1/1-4"),
                     {{QStringLiteral("idVendor"), QStringLiteral("067b")},
                      {QStringLiteral("idProduct"), QStringLiteral("2303")}});
    system.tty(QStringLiteral("ttyUSB2"), QStringLiteral("usb1/1-2/1-2:1.0/ttyUSB2"));
    system.usbDevice(QStringLiteral("usb1/1-2"),
                     {{QStringLiteral("idVendor"), QStringLiteral("0403")},
                      {QStringLiteral("idProduct"), QStringLiteral("6001")},
                      {QStringLiteral("product"), QStringLiteral("FT232R USB UART")},
                      {QStringLiteral("manufacturer"), QStringLiteral("FTDI")},
                      {QStringLiteral("serial"), QStringLiteral("A10K3Z")}});
    system.byId(QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0"),
                QStringLiteral("ttyUSB2"));
    system.tty(QStringLiteral("ttyS0"), QStringLiteral("pnp0/00:01"), QStringLiteral("4"));
    system.tty(QStringLiteral("ttyS1"), QStringLiteral("platform/serial8250/ttyS1"),
               QStringLiteral("0"));
    system.virtualTty(QStringLiteral("tty0"));
    system.virtualTty(QStringLiteral("ptmx"));
    // Files made readable only: listing must not need to open a device node.
    for (const QString &node : QDir(system.dev()).entryList(QDir::Files))
        QFile::setPermissions(system.dev() + u'/' + node, QFileDevice::Permissions());

    const QString dev = system.dev();
    PortInfo ftdi;
    ftdi.systemName = QStringLiteral("ttyUSB2");
    ftdi.systemPath = dev + QStringLiteral("/ttyUSB2");
    ftdi.stablePath =
        dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0");
    ftdi.description = QStringLiteral("FT232R USB UART");
    ftdi.manufacturer = QStringLiteral("FTDI");
    ftdi.serialNumber = QStringLiteral("A10K3Z");
    ftdi.vendorId = 0x0403;
    ftdi.productId = 0x6001;
    PortInfo prolific; // USB ids, nothing more, and no by-id name
    prolific.systemName = QStringLiteral("ttyUSB10");
    prolific.systemPath = dev + QStringLiteral("/ttyUSB10");
    prolific.vendorId = 0x067b;
    prolific.productId = 0x2303;
    PortInfo uart; // an on-board UART: no USB data
    uart.systemName = QStringLiteral("ttyS0");
    uart.systemPath = dev + QStringLiteral("/ttyS0");

    // The expected order puts ttyUSB2 before ttyUSB10, which plain string order would not give.
    // The port with USB ids alone and no by-id link is still listed.
    const QList<PortInfo> ports = SystemPortCatalogue(system.sys(), dev).ports();
    EXPECT_EQ(ports, (QList<PortInfo>{uart, ftdi, prolific})); // ttyS1 has no UART fitted
    // preferredPath is the by-id name if there is one, otherwise the system path. usbId is
    // vendor:product in four hex digits each, and empty without USB data.
    EXPECT_EQ(ports.value(1).preferredPath(), ftdi.stablePath);
    EXPECT_EQ(ports.value(1).label(), QStringLiteral("ttyUSB2 (FT232R USB UART)"));
    EXPECT_EQ(ports.value(1).usbId(), QStringLiteral("0403:6001"));
    EXPECT_EQ(ports.value(0).preferredPath(), uart.systemPath);
    EXPECT_EQ(ports.value(0).usbId(), QString());
}

TEST(PortCatalogue, AMachineWithoutSerialPortsListsNone)
{
    QTemporaryDir empty;
    // Neither sys nor dev exists inside the folder, and the answer is an empty list.
    EXPECT_TRUE(SystemPortCatalogue(empty.filePath(QStringLiteral("sys")),
                                    empty.filePath(QStringLiteral("dev")))
                    .ports()
                    .isEmpty());
}

// ---- why a port does not open --------------------------------------------------------------

TEST(OpenFailure, TheCauseFollowsTheBackendsErrorAndTheSystemsAnswer)
{
    zor::FillTextTable();
    const QString device = QStringLiteral("/dev/ttyUSB1");
    const QList<PortInfo> found{zor::test::ftdiAdapter(0), zor::test::onBoardPort(0)};
    const Holder zorcfg{4711, QStringLiteral("zorcfg")};
    // A row holds the backend's error, the device facts, the ports found, the language and the
    // expected line. The facts are the open's errno, the owning group, whether the user already
    // belongs to that group without effect yet, and any lock holder.
    const struct
    {
        const char *name;
        QSerialPort::SerialPortError error;
        DeviceFacts facts;
        QList<PortInfo> found;
        int language;
        const char *line;
    } rows[] = {
        {"no permission",
         QSerialPort::PermissionError,
         {EACCES, "dialout", false, {}},
         found,
         0,
         "COM2: keine Berechtigung für /dev/ttyUSB1 (Gruppe dialout). Abhilfe: sudo usermod -aG "
         "dialout $USER, danach neu anmelden."},
        {"no permission, English",
         QSerialPort::PermissionError,
         {EACCES, "dialout", false, {}},
         found,
         1,
         "COM2: no permission for /dev/ttyUSB1 (group dialout). Remedy: sudo usermod -aG dialout "
         "$USER, then log in again."},
        {"in the group since the login",
         QSerialPort::PermissionError,
         {EACCES, "dialout", true, {}},
         found,
         1,
         "COM2: no permission for /dev/ttyUSB1 (group dialout). You are in that group already, "
         "but it takes effect only at the next login: log out and in again."},
        {"for root only",
         QSerialPort::OpenError,
         {EPERM, "root", false, {}},
         found,
         0,
         "COM2: keine Berechtigung für /dev/ttyUSB1 (nur root). Abhilfe: den Systemverwalter um "
         "Zugriff bitten."},
        {"no adapter, others found",
         QSerialPort::DeviceNotFoundError,
         {ENOENT, {}, false, {}},
         found,
         0,
         "COM2: kein Adapter an /dev/ttyUSB1. Gefunden: ttyUSB0 (FT232R USB UART), ttyS0. "
         "Abhilfe: Adapter einstecken oder eine gefundene Schnittstelle zuordnen."},
        {"no adapter, none found",
         QSerialPort::DeviceNotFoundError,
         {ENOENT, {}, false, {}},
         {},
         1,
         "COM2: no adapter at /dev/ttyUSB1. No serial port was found. Remedy: plug in the "
         "adapter."},
        {"the node stayed, the adapter went",
         QSerialPort::DeviceNotFoundError,
         {0, "dialout", false, {}},
         {},
         1,
         "COM2: no adapter at /dev/ttyUSB1. No serial port was found. Remedy: plug in the "
         "adapter."},
        {"a lock names the holder",
         QSerialPort::PermissionError,
         {0, "dialout", false, zorcfg},
         found,
         0,
         "COM2: /dev/ttyUSB1 wird von einem anderen Programm benutzt: zorcfg (PID 4711). "
         "Abhilfe: dort beenden oder warten, bis es fertig ist."},
        {"busy, nobody named",
         QSerialPort::PermissionError,
         {0, "dialout", false, {}},
         found,
         1,
         "COM2: /dev/ttyUSB1 is in use by another program. Remedy: end the other program."},
        {"anything else",
         QSerialPort::ResourceError,
         {0, "dialout", false, {}},
         found,
         1,
         "COM2: /dev/ttyUSB1 cannot be opened: Input/output error"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zor::Language = row.language;
        // EACCES points to usermod, or to logging in again for a member. EPERM with group root
        // overrides OpenError. A missing device lists the ports found or says none were found. A
        // holder is named with its PID, a permission error without errno or holder reads as busy,
        // and anything else passes the backend's text on.
        const OpenFailure failure = diagnoseOpenFailure(
            row.error, QStringLiteral("Input/output error"), device, row.facts, row.found);
        EXPECT_EQ(causeLine(failure, QStringLiteral("COM2")), QString::fromUtf8(row.line));
    }
    zor::Language = 1;
    const OpenFailure missing =
        diagnoseOpenFailure(QSerialPort::DeviceNotFoundError, {}, QStringLiteral("/dev/pts/9"),
                            {ENOENT, {}, false, {}}, {});
    // A port named by its device path is not followed by the path again. Language is left at 0.
    EXPECT_EQ(causeLine(missing, QStringLiteral("/dev/pts/9")),
              QStringLiteral("no adapter at /dev/pts/9. No serial port was found. Remedy: plug in "
                             "the adapter."))
        << "a port named by its device is not named twice";
    zor::Language = 0;
}

TEST(OpenFailure, SetInterfaceLinesAddsTheCauseAfterItsTwoLinesAndForgetsItAfterASuccess)
{
    zor::FillTextTable();
    zor::VirtualClock clock;
    Link link(clock, std::make_unique<zor::sim::VirtualMeterPort>(clock));
    auto &port = static_cast<zor::sim::VirtualMeterPort &>(link.port());
    QStringList lines;
    link.reportLine = [&](const QString &line) { lines << line; };
    port.cannotOpen = {1};
    // Port 1 refuses with a Busy failure naming the holder. It becomes the third reported line,
    // and lastFailureLine keeps it until a successful call clears it.
    port.openFailure.cause = OpenFailure::Cause::Busy;
    port.openFailure.holder = Holder{4711, QStringLiteral("zorcfg")};

    link.SetInterfaceLines(QStringLiteral("COM1"), true, true, true);
    const QString cause = QStringLiteral(
        "COM1: virtual meter wird von einem anderen Programm benutzt: zorcfg (PID 4711). "
        "Abhilfe: dort beenden oder warten, bis es fertig ist.");
    EXPECT_EQ(lines, (QStringList{QStringLiteral("COM1  kann nicht geöffnet werden"),
                                  QStringLiteral("COM1 (eventuell bereits belegt)"), cause}));
    EXPECT_EQ(link.lastFailureLine(QStringLiteral("COM1")), cause);

    port.cannotOpen.clear();
    link.SetInterfaceLines(QStringLiteral("COM1"), true, true, false);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(link.lastFailureLine(QStringLiteral("COM1")), QString());
}

// ---- one program's task on a device --------------------------------------------------------

class DeviceLockTest : public ::testing::Test
{
protected:
    // Members are built in order, so folder exists before ZOR_LOCK_DIR points at it and each
    // test's lock files land there. us is this process, which any lock taken here reports as
    // holder.
    QTemporaryDir folder;
    ScopedEnvironment lockDir{"ZOR_LOCK_DIR", folder.path()};
    const Holder us{QCoreApplication::applicationPid(), QCoreApplication::applicationName()};

    QString file(const QString &name)
    {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }
};

TEST_F(DeviceLockTest, OneHolderAtATimeAndTheLoserLearnsWho)
{
    const QString device = file(QStringLiteral("ttyUSB0"));
    DeviceLock first, second;
    // Taking the lock again still reports Taken. Both locks live in one process, so the loser's
    // holder is this process. Releasing removes the note and frees the device for the other lock.
    EXPECT_EQ(first.take(device), DeviceLock::Result::Taken);
    EXPECT_EQ(first.take(device), DeviceLock::Result::Taken) << "taking it again holds on";
    EXPECT_EQ(second.take(device), DeviceLock::Result::HeldElsewhere);
    EXPECT_EQ(second.holder(), us);
    EXPECT_EQ(DeviceLock::holderOf(device), us);
    EXPECT_FALSE(second.held());

    first.release();
    EXPECT_EQ(DeviceLock::holderOf(device), std::nullopt) << "the note goes with the lock";
    EXPECT_EQ(second.take(device), DeviceLock::Result::Taken);
    EXPECT_TRUE(
        DeviceLock::lockFileFor(device).startsWith(folder.path() + QStringLiteral("/zor48x24-")));
}

TEST_F(DeviceLockTest, AStableNameAndItsDeviceShareOneLock)
{
    const QString device = file(QStringLiteral("ttyUSB3"));
    const QString byId = folder.filePath(QStringLiteral("usb-FTDI_A10K3Z-if00-port0"));
    // The symbolic link makes taking byId lock the device itself. A lock holds one device, so
    // taking ttyUSB4 frees ttyUSB3.
    ASSERT_TRUE(QFile::link(device, byId));
    DeviceLock viaName, viaDevice;
    EXPECT_EQ(viaName.take(byId), DeviceLock::Result::Taken);
    EXPECT_EQ(viaDevice.take(device), DeviceLock::Result::HeldElsewhere);
    // Another device is free; taking it gives up the first.
    EXPECT_EQ(viaName.take(file(QStringLiteral("ttyUSB4"))), DeviceLock::Result::Taken);
    EXPECT_EQ(viaDevice.take(device), DeviceLock::Result::Taken);
}

TEST(DeviceLockNote, IsReadFromQtAndUucpLockFiles)
{
    // The note is a PID line, optionally followed by the name, and later lines are ignored. Spaces
    // before the PID are allowed. Empty text, no PID or a negative PID give nullopt.
    EXPECT_EQ(parseHolder("4711\nzorcfg\nbench\n"), (Holder{4711, QStringLiteral("zorcfg")}));
    EXPECT_EQ(parseHolder("      4711\n"), (Holder{4711, QString()}));
    EXPECT_EQ(parseHolder(""), std::nullopt);
    EXPECT_EQ(parseHolder("minicom\n"), std::nullopt);
    EXPECT_EQ(parseHolder("-3\n"), std::nullopt);
}

// A pseudo-terminal as the device: the real backend, without any line settings that matter.
class PtyDevice
{
public:
    PtyDevice()
    {
        // The slave path is taken only when grant and unlock succeed, so path() stays empty on
        // failure. The destructor closes only the master.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PtyDevice()
    {
        if (m_master >= 0) ::close(m_master);
    }
    QString path() const { return m_slave; }

private:
    int m_master = -1;
    QString m_slave;
};

TEST_F(DeviceLockTest, ABackendHoldsTheDeviceWhileOpenAndWhileReservedBetweenPasses)
{
    PtyDevice pty;
    ASSERT_FALSE(pty.path().isEmpty());
    zor::VirtualClock clock;
    QSerialPortBackend task(clock), other(clock);
    task.setDevicePath(1, pty.path());
    other.setDevicePath(1, pty.path());

    // Opens and closes the second backend on the same device. Gives nullopt on success, otherwise
    // the failure the PortOpenError carries.
    const auto otherFails = [&]() -> std::optional<OpenFailure> {
        try {
            other.open();
            other.close();
            return std::nullopt;
        } catch (const PortOpenError &e) {
            return e.failure();
        }
    };
    OpenFailure busy;
    busy.cause = OpenFailure::Cause::Busy;
    busy.device = pty.path();
    busy.holder = us;

    task.open();
    EXPECT_EQ(otherFails(), busy);
    EXPECT_EQ(tryOpenDevice(pty.path(), {}), busy) << "the window's test meets the same lock";
    // reserve(true) keeps the lock across the close between passes. reserve(false) on the closed
    // port lets it go, after which both the backend and tryOpenDevice succeed.
    task.reserve(true);
    task.close(); // between two passes
    EXPECT_EQ(otherFails(), busy);
    task.reserve(false);
    EXPECT_EQ(otherFails(), std::nullopt);
    EXPECT_EQ(tryOpenDevice(pty.path(), {}), std::nullopt);
}

TEST_F(DeviceLockTest, AMissingDeviceIsNamedWithThePortsFound)
{
    zor::FillTextTable();
    zor::VirtualClock clock;
    QSerialPortBackend port(clock);
    const QString missing = folder.filePath(QStringLiteral("no-such-adapter"));
    port.setDevicePath(2, missing);
    port.selectPortNumber(2);
    // The open must throw PortOpenError with cause NoDevice and the given path. Its message begins
    // with the port name and the device in brackets.
    try {
        port.open();
        FAIL() << "opened a device that is not there";
    } catch (const PortOpenError &e) {
        EXPECT_EQ(e.failure().cause, OpenFailure::Cause::NoDevice);
        EXPECT_EQ(e.failure().device, missing);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("COM2 (") + missing)) << e.what();
    }
    EXPECT_FALSE(DeviceLock::holderOf(missing)) << "a failed open keeps no lock";
    EXPECT_FALSE(QFileInfo::exists(DeviceLock::lockFileFor(missing))) << "nor leaves a file";
    EXPECT_EQ(tryOpenDevice(missing, {zor::test::ftdiAdapter(0)}).value().portsFound,
              QStringList{QStringLiteral("ttyUSB0 (FT232R USB UART)")});
}

} // namespace
