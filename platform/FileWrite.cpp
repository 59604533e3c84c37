#include "platform/FileWrite.h"

#include "platform/Error.h"
#include "platform/FileName.h"

#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zor {

namespace {

// Follows symbolic links at the end of path: the file whose content a write replaces. A link
// that points nowhere gives where it points; a loop gives a link, which the open then refuses.
QByteArray linkTarget(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0) return path;
        target.truncate(int(n));
        if (!target.startsWith('/')) {
            const int slash = path.lastIndexOf('/');
            if (slash >= 0) target.prepend(path.left(slash + 1));
        }
        path = target;
    }
    return path;
}

// Writes everything to fd, as far as the device takes it; 0 or the errno of the failure.
// A reader that has gone gives EPIPE, not the signal that would end the program.
int writeAll(int fd, const QByteArray &bytes, bool socket)
{
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    int error = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const size_t chunk = size_t(bytes.size() - done);
        const ssize_t n = socket ? ::send(fd, bytes.constData() + done, chunk, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.constData() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (error == EPIPE) {
        // Take the pending signal before it is unblocked.
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return error;
}

int closeChecked(int fd, int error)
{
    if (::close(fd) != 0 && error == 0 && errno != EINTR) return errno;
    return error;
}

// A character device, FIFO or socket: written into, as `>` in a shell would. A FIFO nobody
// reads would block for ever: that is an error here.
void writeInto(const QString &path, const QByteArray &name, mode_t type, const QByteArray &bytes)
{
    int fd = -1;
    if (S_ISSOCK(type)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            throw fileCreateError(path, ENAMETOOLONG);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw fileCreateError(path, errno);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            throw fileCreateError(path, error);
        }
    } else {
        const bool fifo = S_ISFIFO(type);
        fd = ::open(name.constData(),
                    O_WRONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
        if (fd < 0 && fifo && errno == ENXIO)
            throw fileCreateError(path).withCause(
                QStringLiteral("eine FIFO, aus der kein Programm liest"),
                QStringLiteral("a FIFO that no program reads from"));
        if (fd < 0) throw fileCreateError(path, errno);
        if (fifo) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    const int error = closeChecked(fd, writeAll(fd, bytes, S_ISSOCK(type)));
    if (error != 0) throw fileCreateError(path, error);
}

// The flush to the disk; a file system that cannot sync (EINVAL) has nothing to flush.
int syncFile(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// A temporary file beside target, renamed over it: 0, or the errno of the step that failed
// (nothing is left behind then). existing: the file it replaces, whose mode it takes.
int writeAtomically(const QByteArray &target, const QByteArray &bytes, const struct stat *existing)
{
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray base = target.mid(slash + 1);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder + '.' + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    existing ? existing->st_mode & 07777 : 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    if (existing) {
        // The replacement keeps the old file's owner and mode where this user may set them.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        }
        ::fchmod(fd, existing->st_mode & 07777);
    }
    int error = writeAll(fd, bytes, false);
    if (error == 0) error = syncFile(fd);
    error = closeChecked(fd, error);
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.constData());
    return error;
}

// Into the existing file itself, for a folder in which no file may be created.
int writeInPlace(const QByteArray &target, const QByteArray &bytes)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes, false);
    if (error == 0 && ::ftruncate(fd, bytes.size()) != 0) error = errno;
    if (error == 0) error = syncFile(fd);
    return closeChecked(fd, error);
}

// The file a write of path goes to, with its state: 0 and st for an existing file, ENOENT for
// a missing one, another errno when the path cannot be looked at.
int lookAt(const QByteArray &target, struct stat &st)
{
    return ::stat(target.constData(), &st) == 0 ? 0 : errno;
}

bool writtenInto(mode_t type)
{
    return S_ISCHR(type) || S_ISFIFO(type) || S_ISSOCK(type);
}

} // namespace

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = linkTarget(fileNameBytes(path));
    struct stat st;
    const int state = lookAt(target, st);
    if (state != 0 && state != ENOENT) throw fileCreateError(path, state);
    const bool exists = state == 0;
    if (exists && writtenInto(st.st_mode)) return writeInto(path, target, st.st_mode, bytes);
    if (exists && !S_ISREG(st.st_mode))
        throw fileCreateError(path, S_ISDIR(st.st_mode) ? EISDIR : EPERM);
    int error = writeAtomically(target, bytes, exists ? &st : nullptr);
    // A writable file in a folder we may not create files in (a shared, locked-down folder).
    if (exists && (error == EACCES || error == EPERM)) {
        const int inPlace = writeInPlace(target, bytes);
        if (inPlace == 0) return;
        error = inPlace;
    }
    if (error != 0) throw fileCreateError(path, error);
}

void appendToFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = linkTarget(fileNameBytes(path));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::open(target.constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                              0666);
        if (fd < 0) throw fileCreateError(path, errno);
        struct stat held, now;
        if (::fstat(fd, &held) != 0) {
            const int error = errno;
            ::close(fd);
            throw fileCreateError(path, error);
        }
        if (!S_ISREG(held.st_mode)) {
            ::close(fd);
            throw notAPlainFile(fileCreateError(path));
        }
        if (::flock(fd, LOCK_EX) != 0) {
            const int error = errno;
            ::close(fd);
            throw fileCreateError(path, error);
        }
        // Whoever held the lock before may have removed or replaced the file: this one again.
        if (::stat(target.constData(), &now) != 0 || now.st_ino != held.st_ino ||
            now.st_dev != held.st_dev) {
            ::close(fd);
            continue;
        }
        ::fstat(fd, &held);
        int error = writeAll(fd, bytes, false);
        if (error == 0) error = syncFile(fd);
        if (error != 0 && ::ftruncate(fd, held.st_size) != 0) {
        }
        error = closeChecked(fd, error); // the lock goes with the descriptor
        if (error != 0) throw fileCreateError(path, error);
        return;
    }
    throw fileCreateError(path, EAGAIN);
}

void checkWholeFileWritable(const QString &path)
{
    const QByteArray target = linkTarget(fileNameBytes(path));
    struct stat st;
    const int state = lookAt(target, st);
    if (state != 0 && state != ENOENT) throw fileCreateError(path, state);
    if (state == 0 && S_ISDIR(st.st_mode)) throw fileCreateError(path, EISDIR);
    if (state == 0 && !S_ISREG(st.st_mode) && !writtenInto(st.st_mode))
        throw fileCreateError(path, EPERM);
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? "/" : ".";
    // An existing file may be written in place; a new one needs a folder to go into.
    const bool ok = state == 0 ? ::access(target.constData(), W_OK) == 0
                               : ::access(folder.constData(), W_OK | X_OK) == 0;
    if (!ok) throw fileCreateError(path, errno);
}

} // namespace zor
