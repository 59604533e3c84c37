/*
 * Turns a serial device that would not open into one line of advice, and gathers the facts that
 * decide its cause. inspectDevice probes a path without opening it: a read-write access check, the
 * owning group, whether membership in that group waits for a new login, a writable lock folder,
 * and who holds the device. It looks for the holder in the program's own DeviceLock, then in LCK..
 * lock files, then in /proc. causeLine renders an OpenFailure by choosing one bilingual Phrase for
 * its cause through say(). On Linux, notATerminal uses stat and the kernel's tty driver table to
 * classify a path that is no terminal, and notATerminalText names that kind.
 */
#include "link/OpenFailure.h"

#include "texts/Phrase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>
#endif

namespace zor::link {

namespace {

// %1 device, %2 group
const Phrase kNoPermission{
    "keine Berechtigung für %1 (Gruppe %2). Abhilfe: sudo usermod -aG %2 $USER, danach neu "
    "anmelden.",
    "no permission for %1 (group %2). Remedy: sudo usermod -aG %2 $USER, then log in again."};
// Chosen over kNoPermission when groupAfterLogin is set; both take %1 device and %2 group.
const Phrase kNoPermissionUntilLogin{
    "keine Berechtigung für %1 (Gruppe %2). Sie gehören der Gruppe schon an, das gilt aber erst "
    "nach einer neuen Anmeldung: abmelden und neu anmelden.",
    "no permission for %1 (group %2). You are in that group already, but it takes effect only "
    "at the next login: log out and in again."};
// Used when the group is "root", which inspectDevice reports for gid 0; it takes only %1, since
// joining that group is no remedy.
const Phrase kRootOnly{
    "keine Berechtigung für %1 (nur root). Abhilfe: den Systemverwalter um Zugriff bitten.",
    "no permission for %1 (root only). Remedy: ask the administrator for access."};
// %2 the ports found
const Phrase kNoDevice{"kein Adapter an %1. Gefunden: %2. Abhilfe: Adapter einstecken oder eine "
                       "gefundene Schnittstelle zuordnen.",
                       "no adapter at %1. Found: %2. Remedy: plug in the adapter or assign a "
                       "port that was found."};
// Used when portsFound is empty, so the message never shows an empty "Found:" list.
const Phrase kNoDeviceNoneFound{
    "kein Adapter an %1. Keine serielle Schnittstelle gefunden. Abhilfe: Adapter einstecken.",
    "no adapter at %1. No serial port was found. Remedy: plug in the adapter."};
// %2 program, %3 pid
const Phrase kBusyBy{"%1 wird von einem anderen Programm benutzt: %2 (PID %3). Abhilfe: dort "
                     "beenden oder warten, bis es fertig ist.",
                     "%1 is in use by another program: %2 (pid %3). Remedy: close it there or "
                     "wait until it has finished."};
// Fallback when no holder, or no holder with a positive pid, is known.
const Phrase kBusy{"%1 wird von einem anderen Programm benutzt. Abhilfe: das andere Programm "
                   "beenden.",
                   "%1 is in use by another program. Remedy: end the other program."};
// %2 the lock file, %3 what it is
const Phrase kBadLockFile{"die Sperrdatei %2 für %1 ist keine gewöhnliche Datei mit nur einem "
                          "Namen (%3) und wird nicht benutzt. Abhilfe: die Datei prüfen und "
                          "entfernen.",
                          "the lock file %2 of %1 is not a plain file with a single name (%3) "
                          "and is not used. Remedy: check the file and remove it."};
// These three fill %3 of kBadLockFile; kHardLinks gets the lock file's link count as %1.
const Phrase kSymbolicLink{"eine symbolische Verknüpfung", "a symbolic link"};
const Phrase kHardLinks{"%1 Namen", "%1 names"};
const Phrase kNotAFile{"keine Datei", "not a file"};
// %2 what it is
const Phrase kNotSerial{"%1 ist keine serielle Schnittstelle (%2). Abhilfe: den Port einem "
                        "seriellen Adapter zuordnen.",
                        "%1 is not a serial port (%2). Remedy: assign the port to a serial "
                        "adapter."};
// These four fill %2 of kNotSerial through notATerminalText; kOtherKind also stands in when the
// kind is unknown.
const Phrase kRegularFile{"eine gewöhnliche Datei", "a regular file"};
const Phrase kFolder{"ein Ordner", "a folder"};
const Phrase kCharacterDevice{"ein Gerät, das kein Terminal ist", "a device that is no terminal"};
const Phrase kOtherKind{"keine Gerätedatei eines Terminals", "no terminal's device file"};
// %2 the folders
const Phrase kNoLockFolder{
    "%1 lässt sich nicht öffnen: kein Ordner für die Sperrdatei der seriellen Schnittstelle ist "
    "beschreibbar (%2). Abhilfe: /run/lock beschreibbar machen, wie auf einem üblichen System.",
    "%1 cannot be opened: no folder for the serial port's lock file is writable (%2). Remedy: "
    "make /run/lock writable, as it is on a usual system."};
// %2 the system's text
const Phrase kOther{"%1 lässt sich nicht öffnen: %2", "%1 cannot be opened: %2"};

#ifdef Q_OS_UNIX
// Zero and negative pids are refused. Without a mounted /proc this always returns false, so every
// lock file then counts as stale.
bool processAlive(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// QSerialPort's lock file (LCK..ttyUSB0, '/' as '_'), kept while the port is open.
std::optional<Holder> serialLockHolder(const QStringList &paths)
{
    for (const QString &path : paths) {
        // Example: "/dev/ttyUSB0" gives "ttyUSB0" and the file LCK..ttyUSB0; "/dev/serial/by-id/x"
        // gives "serial_by-id_x".
        QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
        name.replace(u'/', u'_');
        // Each path is tried in all three folders before the next path; missing or unreadable
        // files are skipped.
        for (const char *folder : {"/run/lock", "/var/lock", "/tmp"}) {
            QFile f(QLatin1String(folder) + QStringLiteral("/LCK..") + name);
            if (!f.open(QIODevice::ReadOnly)) continue;
            // Only the first 256 bytes reach holderFromNote. A note that yields no holder, or
            // names a process that has ended, leads on to the next folder.
            std::optional<Holder> h = holderFromNote(f.read(256));
            if (h && processAlive(h->pid)) return h;
        }
    }
    return std::nullopt;
}

// A process with the device open, as far as /proc lets this user see.
std::optional<Holder> procHolder(const QString &realPath)
{
    // Non-numeric entries such as "self", "." and ".." fail toLongLong and are skipped below.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : pids) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        // Each fd entry is a symbolic link to what the process has open. A process whose fd folder
        // this user may not list gives an empty list and is passed over. The first match wins.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString &fd :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == realPath)
                return Holder{pid, programOf(pid)};
    }
    return std::nullopt;
}

// A failed lookup, including one whose entry does not fit the buffer, falls back to the gid as a
// number.
QString groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group g{};
    group *found = nullptr;
    if (::getgrgid_r(gid, &g, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString::number(gid);
    return QString::fromLocal8Bit(found->gr_name);
}

// The user belongs to gid by the group database, but this process does not have it: the
// membership was added after the login.
bool memberAfterLogin(gid_t gid)
{
    // Called with 0, getgroups returns how many supplementary groups there are; -1 on error leaves
    // the vector empty.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(count > 0 ? count : 0));
    // If the groups cannot be read, no re-login advice is given.
    if (count > 0 && ::getgroups(count, groups.data()) < 0) return false;
    // If the process already has the gid, effective or supplementary, the lack of permission is
    // not a login matter.
    if (::getegid() == gid || std::find(groups.begin(), groups.end(), gid) != groups.end())
        return false;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd *user = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &user) != 0 || !user)
        return false;
    // Being in the group by the passwd entry's primary gid counts as membership.
    if (user->pw_gid == gid) return true;
    std::vector<char> gbuffer(65536);
    group g{};
    group *found = nullptr;
    // gr_mem is a null-terminated list of user names; the user's name is compared against each of
    // them.
    if (::getgrgid_r(gid, &g, gbuffer.data(), gbuffer.size(), &found) != 0 || !found) return false;
    for (char **member = found->gr_mem; member && *member; ++member)
        if (qstrcmp(*member, user->pw_name) == 0) return true;
    return false;
}
#endif

} // namespace

// Example: portName "COM2" and device "/dev/ttyUSB1" with NoPermission give "COM2: no permission
// for /dev/ttyUSB1 (group …)…".
QString causeLine(const OpenFailure &failure, const QString &portName)
{
    const QString &device = failure.device;
    QString line;
    switch (failure.cause) {
    case OpenFailure::Cause::NoPermission:
        // "root" here is the name inspectDevice sets for gid 0.
        if (failure.group == QLatin1String("root"))
            line = say(kRootOnly).arg(device);
        else
            line = say(failure.groupAfterLogin ? kNoPermissionUntilLogin : kNoPermission)
                       .arg(device, failure.group);
        break;
    case OpenFailure::Cause::NoDevice:
        line = failure.portsFound.isEmpty()
                   ? say(kNoDeviceNoneFound).arg(device)
                   : say(kNoDevice).arg(device, failure.portsFound.join(QStringLiteral(", ")));
        break;
    case OpenFailure::Cause::Busy:
        // A holder with pid 0 or less says nothing useful, so it falls back to the plain busy
        // text.
        if (failure.holder && failure.holder->pid > 0) {
            const QString program =
                failure.holder->program.isEmpty() ? QStringLiteral("?") : failure.holder->program;
            line = say(kBusyBy).arg(device, program, QString::number(failure.holder->pid));
        } else {
            line = say(kBusy).arg(device);
        }
        break;
    case OpenFailure::Cause::NotSerial:
        // A missing kind becomes NotATerminal::Other, whose text is kOtherKind.
        line = say(kNotSerial)
                   .arg(device, notATerminalText(
                                    failure.notATerminal.value_or(NotATerminal::Other)));
        break;
    case OpenFailure::Cause::NoLockFolder:
        // Names every folder from serialLockFolders, not only those that were checked.
        line = say(kNoLockFolder).arg(device, serialLockFolders().join(QStringLiteral(", ")));
        break;
    case OpenFailure::Cause::BadLockFile: {
        // Without a lockRefusal, a default-constructed LockRefusal supplies the kind, the file and
        // the link count.
        const LockRefusal r = failure.lockRefusal.value_or(LockRefusal{});
        const QString what = r.kind == LockRefusal::Kind::SymbolicLink ? say(kSymbolicLink)
                             : r.kind == LockRefusal::Kind::HardLinks
                                 ? say(kHardLinks).arg(r.links)
                                 : say(kNotAFile);
        line = say(kBadLockFile).arg(device, r.file, what);
        break;
    }
    case OpenFailure::Cause::Other:
        line = say(kOther).arg(device, failure.systemText);
        break;
    }
    // Also covers a port that is named by its own device path, so that path does not appear twice.
    if (portName.isEmpty() || portName == device) return line;
    return portName + QStringLiteral(": ") + line;
}

#ifdef Q_OS_LINUX
namespace {

// Whether the kernel's tty drivers (/proc/tty/drivers: name, node, major, minors, type) own
// the device number; true when the table cannot be read.
bool terminalNumber(dev_t number)
{
    // An unreadable table counts as a match, so notATerminal then reports nothing rather than a
    // wrong kind.
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly)) return true;
    const QList<QByteArray> lines = drivers.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // simplified() collapses runs of blanks, so the split gives fields[2] the major and
        // fields[3] the minor or minor range. Example: "usbserial /dev/ttyUSB 188 0-511 serial"
        // gives major 188 and minors 0 to 511.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4 || fields[2].toUInt() != major(number)) continue;
        const QList<QByteArray> range = fields[3].split('-');
        const uint first = range.value(0).toUInt();
        // A single minor such as "5" is a range from 5 to 5.
        const uint last = range.size() > 1 ? range[1].toUInt() : first;
        if (minor(number) >= first && minor(number) <= last) return true;
    }
    return false;
}

} // namespace
#endif

// stat follows symbolic links, so a by-id link is judged by its target. A missing path gives
// nullopt, and so does a character device that a tty driver owns. Outside Linux the result is
// always nullopt.
std::optional<NotATerminal> notATerminal(const QString &device)
{
#ifdef Q_OS_LINUX
    struct stat st;
    if (::stat(QFile::encodeName(device).constData(), &st) != 0) return std::nullopt;
    if (S_ISREG(st.st_mode)) return NotATerminal::RegularFile;
    if (S_ISDIR(st.st_mode)) return NotATerminal::Folder;
    if (!S_ISCHR(st.st_mode)) return NotATerminal::Other;
    if (!terminalNumber(st.st_rdev)) return NotATerminal::CharacterDevice;
#else
    Q_UNUSED(device);
#endif
    return std::nullopt;
}

// Other, like any value not listed, gives kOtherKind.
QString notATerminalText(NotATerminal what)
{
    switch (what) {
    case NotATerminal::RegularFile:
        return say(kRegularFile);
    case NotATerminal::Folder:
        return say(kFolder);
    case NotATerminal::CharacterDevice:
        return say(kCharacterDevice);
    case NotATerminal::Other:
        break;
    }
    return say(kOtherKind);
}

// Also the list shown by kNoLockFolder and the default argument of serialLockFolderWritable.
QStringList serialLockFolders()
{
    return {QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),             QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
}

// access() checks against the real user. A folder needs read, write and search (X_OK) rights, and
// the first folder that has them suffices. Outside Unix the answer is always true, so no
// NoLockFolder advice arises from it there.
bool serialLockFolderWritable(const QStringList &folders)
{
#ifdef Q_OS_UNIX
    for (const QString &folder : folders)
        if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) == 0) return true;
    return false;
#else
    Q_UNUSED(folders);
    return true;
#endif
}

// Example: "/dev/serial/by-id/usb-x" that resolves to "/dev/ttyUSB0" tries LCK..serial_by-id_usb-x
// and LCK..ttyUSB0, then scans /proc for /dev/ttyUSB0. When the path does not resolve,
// canonicalFilePath is empty and the /proc scan is skipped.
DeviceFacts inspectDevice(const QString &device)
{
    DeviceFacts facts;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    // errno is read right after the failing call, before another call can change it (ENOENT,
    // EACCES, …).
    if (::access(path.constData(), R_OK | W_OK) != 0) facts.accessErrno = errno;
    struct stat st;
    // The group is filled even when access failed, since stat needs no read or write right on the
    // device.
    if (::stat(path.constData(), &st) == 0) {
        facts.group = st.st_gid == 0 ? QStringLiteral("root") : groupName(st.st_gid);
        // gid 0 is never checked for membership, which matches the separate root-only advice.
        facts.groupAfterLogin = st.st_gid != 0 && memberAfterLogin(st.st_gid);
    }
    // The lock folder and the holder are looked up only for a device this user can read and write.
    if (facts.accessErrno != 0) return facts;
    facts.serialLockFolder = serialLockFolderWritable();
    // Our own lock is no news: this program is the one that failed.
    facts.holder = DeviceLock::holderOf(device);
    if (facts.holder && facts.holder->pid == QCoreApplication::applicationPid())
        facts.holder.reset();
    const QString real = QFileInfo(device).canonicalFilePath();
    if (!facts.holder) facts.holder = serialLockHolder({device, real});
    if (!facts.holder && !real.isEmpty()) facts.holder = procHolder(real);
#else
    Q_UNUSED(device);
#endif
    return facts;
}

} // namespace zor::link
