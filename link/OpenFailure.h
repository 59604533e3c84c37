#pragma once

#include "link/DeviceLock.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zor::link {

// Why a serial device did not open, in terms the technician can act on.
struct OpenFailure
{
    enum class Cause {
        NoPermission, // the user may not open the device
        NoDevice,     // nothing at that path: no adapter plugged in
        Busy,         // another program holds it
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
};
DeviceFacts inspectDevice(const QString &device);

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
