#pragma once

#include <QString>
#include <optional>

namespace zor::link {

// A program that holds a serial device.
struct Holder
{
    qint64 pid = 0;
    QString program;

    bool operator==(const Holder &) const = default;
};

// A lock file that is not used: what is at its path instead of a plain file of its own.
struct LockRefusal
{
    enum class Kind {
        SymbolicLink, // would lock (and write into) whatever it points to
        HardLinks,    // another name of some file, which the note would overwrite
        NotAFile,     // a folder, a FIFO, a device …
    };
    QString file;
    Kind kind = Kind::NotAFile;
    int links = 1; // HardLinks: how many names the file has

    bool operator==(const LockRefusal &) const = default;
};

// An advisory lock on a serial device, shared by zor48x24 and zorcfg: a file named after the
// device in lockFolder(), locked with flock() and holding the holder's pid and program name
// (the lines of a Qt lock file). The kernel drops the lock when its holder ends, so a crashed
// program never leaves the device locked. The file itself stays: removing it would let two
// programs lock two different files of the same name.
class DeviceLock
{
public:
    enum class Result {
        Taken,         // this lock holds the device now (or already did)
        HeldElsewhere, // another program (or another lock of this one) holds it: holder()
        Unavailable,   // no lock file can be had; the device is used without a lock
        Refused,       // something else is at the lock file's path: refusal()
    };

    DeviceLock() = default;
    ~DeviceLock();
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    // Takes the lock of device without waiting; a lock held for another device is released.
    // A device that is not there is not locked (Unavailable). The lock file is opened without
    // following a link and without truncating it, and used only when it is a plain file with
    // a single name: the holder's note is written into it.
    Result take(const QString &device);
    void release();
    bool held() const { return m_fd >= 0; }
    // Who held the device when take() last returned HeldElsewhere.
    const std::optional<Holder> &holder() const { return m_holder; }
    // What was at the lock file's path when take() last returned Refused.
    const std::optional<LockRefusal> &refusal() const { return m_refusal; }

    // Who holds the lock of device now: nullopt when nobody does, a Holder without pid when its
    // note cannot be read. Looking writes nothing and locks only for the moment of the look.
    static std::optional<Holder> holderOf(const QString &device);

    // $ZOR_LOCK_DIR when set; else /run/lock, where Debian keeps the serial locks of every
    // user (world-writable, emptied at boot); else $XDG_RUNTIME_DIR (guards only the user's
    // own programs); else the temporary folder.
    static QString lockFolder();
    // The lock file of device: the device's real path (links resolved, so that a by-id name
    // and its /dev/ttyUSB name meet) with '/' as '.'.
    static QString lockFileFor(const QString &device);

private:
    int m_fd = -1;
    QString m_path;
    std::optional<Holder> m_holder;
    std::optional<LockRefusal> m_refusal;
};

// "4711\nzorcfg\nhost\n" (a Qt lock file) or "      4711\n" (a UUCP lock file).
std::optional<Holder> parseHolder(const QByteArray &content);
// parseHolder, with the program's name from /proc where the note gives none.
std::optional<Holder> holderFromNote(const QByteArray &content);
// The name of process pid as /proc tells it; empty where it does not.
QString programOf(qint64 pid);

} // namespace zor::link
