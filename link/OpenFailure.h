#pragma once

#include "link/DeviceLock.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zor::link {

// What is at a device path that is no terminal device (a serial port, a pseudo-terminal).
enum class NotATerminal {
    RegularFile,
    Folder,
    CharacterDevice, // of another kind: /dev/null, a sound card …
    Other,           // a block device, a FIFO, a socket
};
// Looks without opening: nullopt when device is a terminal device or nothing is there (or the
// system does not tell).
std::optional<NotATerminal> notATerminal(const QString &device);
// "a regular file", "a character device that is no terminal", … in Language.
QString notATerminalText(NotATerminal what);

// Why a serial device did not open, in terms the technician can act on.
struct OpenFailure
{
    enum class Cause {
        NoPermission, // the user may not open the device
        NoDevice,     // nothing at that path: no adapter plugged in
        Busy,         // another program holds it
        NotSerial,    // the device is no serial port: notATerminal
        NoLockFolder, // no folder for the serial port's lock file can be written
        BadLockFile,  // something else is where the device's lock file belongs
        Other,        // anything else: the system's own words
    };
    Cause cause = Cause::Other;
    QString device;
    QString group;                // NoPermission: the device's group; "root" when only root may
    bool groupAfterLogin = false; // NoPermission: in the group, but not yet in this login
    std::optional<Holder> holder; // Busy: who holds it, where a lock file or /proc tells
    QStringList portsFound;       // NoDevice: the machine's ports as labels
    std::optional<LockRefusal> lockRefusal; // BadLockFile
    std::optional<NotATerminal> notATerminal; // NotSerial
    QString systemText;           // Other

    bool operator==(const OpenFailure &) const = default;
};

// The line that says why and what to do, in Language, after portName ("COM2: …"); a port
// named by its device path is not named twice.
QString causeLine(const OpenFailure &failure, const QString &portName);

// What the system tells about a device without opening it.
struct DeviceFacts
{
    int accessErrno = 0;          // of a read-write access check: 0, ENOENT, EACCES, …
    QString group;                // the device's group
    bool groupAfterLogin = false; // the user is in that group, this login is not
    std::optional<Holder> holder; // our lock, a serial lock file (LCK..), or /proc
    bool serialLockFolder = true; // a folder for the serial port's lock file can be written
};
DeviceFacts inspectDevice(const QString &device);

// Where QSerialPort looks for a folder for its lock file, in its order.
QStringList serialLockFolders();
// Whether the serial port can take its lock file (LCK..ttyUSB0) in one of folders: one that
// can be read and written. Without one, QSerialPort fails as if the device were busy.
bool serialLockFolderWritable(const QStringList &folders = serialLockFolders());

// A device that did not open. The message (for the error box) keeps the port layer's wording;
// failure() tells the cause.
class PortOpenError : public zor::Error
{
public:
    PortOpenError(const QString &message, OpenFailure failure)
        : Error(message), m_failure(std::move(failure))
    {
    }
    const OpenFailure &failure() const { return m_failure; }

private:
    OpenFailure m_failure;
};

} // namespace zor::link
