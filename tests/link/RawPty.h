#pragma once

// A pseudo-terminal whose master end the test holds: what the program writes to the slave is
// read here, bytes written here reach the program.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zor::link::test {

class RawPty
{
public:
    RawPty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        if (const char *name = ptsname(m_master)) m_slavePath = QString::fromLocal8Bit(name);
    }
    ~RawPty()
    {
        if (m_master >= 0) ::close(m_master);
    }
    RawPty(const RawPty &) = delete;
    RawPty &operator=(const RawPty &) = delete;

    bool valid() const { return !m_slavePath.isEmpty(); }
    QString slavePath() const { return m_slavePath; }

    void send(const QByteArray &bytes)
    {
        ASSERT_EQ(::write(m_master, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    }

    // What arrived from the program within limitMs, up to count bytes. Runs no event loop:
    // only bytes that have left the program arrive.
    QByteArray receive(int count, int limitMs)
    {
        QByteArray got;
        pollfd p{m_master, POLLIN, 0};
        while (got.size() < count && ::poll(&p, 1, limitMs) > 0) {
            char c;
            const ssize_t n = ::read(m_master, &c, 1);
            if (n == 1)
                got += c;
            else if (n == 0 || errno != EAGAIN)
                break; // no slave open: a hang-up
        }
        return got;
    }

private:
    int m_master = -1;
    QString m_slavePath;
};

} // namespace zor::link::test
