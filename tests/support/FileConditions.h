#pragma once

// Conditions of the file system that tests provoke: a full disk, a folder the user may not
// write to.
#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace zor::test {

// Lets a write fail half-way, as a full disk does, even for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0) return;
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active) setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
    void (*m_oldHandler)(int) = nullptr;
};

// Runs body as an ordinary user, so that permissions count: as root in a child process under
// the user "nobody" (the paths are handed over to it first), else here. True when body returned
// true.
inline bool asOrdinaryUser(const QStringList &handOver, const std::function<bool()> &body)
{
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    for (const QString &path : handOver)
        if (::chown(QFile::encodeName(path).constData(), kNobody, kNoGroup) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 &&
                        ::setuid(kNobody) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a program reading a FIFO or accepting on a socket gets: a thread reads everything
// until the writer closes. The FIFO or socket is made at path and open for reading at once,
// so a writer finds a reader there.
class PathReader
{
public:
    enum class Kind { Fifo, Socket };

    PathReader(const QString &path, Kind kind)
    {
        const QByteArray name = QFile::encodeName(path);
        if (kind == Kind::Fifo) {
            if (::mkfifo(name.constData(), 0644) != 0) return;
            m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } else {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (size_t(name.size()) >= sizeof address.sun_path) return;
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
                ::listen(m_listener, 1) != 0)
                return;
        }
        if (m_fd < 0 && m_listener < 0) return;
        m_thread = std::thread([this] { readAll(); });
    }
    ~PathReader() { take(); }
    PathReader(const PathReader &) = delete;
    PathReader &operator=(const PathReader &) = delete;

    bool ready() const { return m_thread.joinable(); }
    // Everything read; waits for the writer to close (at most the poll limit below).
    QByteArray take()
    {
        if (m_thread.joinable()) m_thread.join();
        for (int *fd : {&m_fd, &m_listener})
            if (*fd >= 0) ::close(std::exchange(*fd, -1));
        return m_bytes;
    }

private:
    void readAll()
    {
        if (m_listener >= 0) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, kLimitMs) != 1) return;
            m_fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        for (;;) {
            // A FIFO that has not seen its writer yet polls as quiet, not as ended.
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, kLimitMs) != 1) return;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n == 0) return;
            if (n > 0) m_bytes.append(buffer, int(n));
            else if (errno != EAGAIN && errno != EINTR) return;
        }
    }

    static constexpr int kLimitMs = 20000; // a writer that never comes ends the test, not hangs it
    int m_fd = -1;
    int m_listener = -1;
    QByteArray m_bytes;
    std::thread m_thread;
};

} // namespace zor::test
