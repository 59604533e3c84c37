#include "link/DeviceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zor::link {

namespace {

QString thisProgram()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? programOf(QCoreApplication::applicationPid()) : name;
}

#ifdef Q_OS_UNIX
// Replaces the holder's note in the lock file; false when it cannot be written.
bool writeNote(int fd, const QByteArray &note)
{
    return ::ftruncate(fd, 0) == 0 &&
           (note.isEmpty() ||
            ::pwrite(fd, note.constData(), size_t(note.size()), 0) == note.size());
}

std::optional<Holder> readHolder(int fd)
{
    char buffer[256];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    return holderFromNote(QByteArray(buffer, int(n)));
}
#endif

} // namespace

QString programOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

std::optional<Holder> holderFromNote(const QByteArray &content)
{
    std::optional<Holder> holder = parseHolder(content);
    if (holder && holder->program.isEmpty()) holder->program = programOf(holder->pid);
    return holder;
}

std::optional<Holder> parseHolder(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) return std::nullopt;
    return Holder{pid, QString::fromUtf8(lines.value(1).trimmed())};
}

DeviceLock::~DeviceLock()
{
    release();
}

DeviceLock::Result DeviceLock::take(const QString &device)
{
    const QString path = lockFileFor(device);
    if (m_fd >= 0 && path == m_path) return Result::Taken;
    release();
    m_holder.reset();
    m_refusal.reset();
    // Nothing to hold: the open fails anyway, and no lock file is left for it.
    if (!QFileInfo::exists(device)) return Result::Unavailable;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const auto refuse = [&](const struct stat &st) {
        LockRefusal r{path};
        if (S_ISLNK(st.st_mode))
            r.kind = LockRefusal::Kind::SymbolicLink;
        else if (S_ISREG(st.st_mode))
            r = {path, LockRefusal::Kind::HardLinks, int(st.st_nlink)};
        m_refusal = r;
        return Result::Refused;
    };
    const auto usable = [](const struct stat &st) {
        return S_ISREG(st.st_mode) && st.st_nlink == 1;
    };
    // Looked at before it is opened: a FIFO or a device there is never opened.
    struct stat st;
    if (::lstat(name.constData(), &st) == 0 && !usable(st)) return refuse(st);
    bool writable = true;
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
    if (fd >= 0) {
        ::fchmod(fd, 0666); // the umask aside: another user's program locks the same file
    } else if (errno == EEXIST) {
        fd = ::open(name.constData(), O_RDWR | kFlags);
        if (fd < 0 && (errno == EACCES || errno == EPERM)) {
            // Another user's file we may not write: it still locks.
            fd = ::open(name.constData(), O_RDONLY | kFlags);
            writable = false;
        }
    }
    if (fd < 0) {
        // Made a link between the look and the open.
        if (errno == ELOOP && ::lstat(name.constData(), &st) == 0) return refuse(st);
        return Result::Unavailable;
    }
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Result::Unavailable;
    }
    if (!usable(st)) {
        ::close(fd);
        return refuse(st);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (busy) m_holder = readHolder(fd);
        ::close(fd);
        return busy ? Result::HeldElsewhere : Result::Unavailable;
    }
    // Without the note the lock still holds; a loser then names no holder.
    if (writable)
        writeNote(fd, QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                          thisProgram().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                          '\n');
    m_fd = fd;
    m_path = path;
    return Result::Taken;
#else
    return Result::Unavailable;
#endif
}

void DeviceLock::release()
{
#ifdef Q_OS_UNIX
    if (m_fd < 0) return;
    // Empty first: a note without its lock would name a holder that has gone.
    writeNote(m_fd, {});
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
#endif
    m_fd = -1;
    m_path.clear();
}

std::optional<Holder> DeviceLock::holderOf(const QString &device)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(lockFileFor(device));
    // Non-blocking: a FIFO at the path must not stop the look.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<Holder> holder;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        ::flock(fd, LOCK_UN);
    else if (errno == EWOULDBLOCK)
        holder = readHolder(fd).value_or(Holder{});
    ::close(fd);
    return holder;
#else
    Q_UNUSED(device);
    return std::nullopt;
#endif
}

QString DeviceLock::lockFolder()
{
    const QString given = qEnvironmentVariable("ZOR_LOCK_DIR");
    if (!given.isEmpty()) return given;
    const QFileInfo runLock(QStringLiteral("/run/lock"));
    if (runLock.isDir() && runLock.isWritable()) return runLock.filePath();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
    return QDir::tempPath();
}

QString DeviceLock::lockFileFor(const QString &device)
{
    const QFileInfo info(device);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) real = QDir::cleanPath(info.absoluteFilePath());
    while (real.startsWith(u'/'))
        real.remove(0, 1);
    real.replace(u'/', u'.');
    return lockFolder() + QStringLiteral("/zor48x24-") + real + QStringLiteral(".lock");
}

} // namespace zor::link
