/*
 * Turns SIGINT, SIGTERM and SIGHUP into Qt events. The constructor makes a non-blocking pipe,
 * watches its read end and installs noteSignal, which writes the signal's number as one byte.
 * takeSignals drains the pipe inside the event loop. The pipe and the former handlers are
 * file-scope globals shared with the handler.
 */
#include "platform/SignalWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zor {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
struct sigaction g_former[sizeof(kSignals) / sizeof(kSignals[0])];

extern "C" void noteSignal(int signal)
{
    // The handler can interrupt code between any two instructions, so errno, which write may
    // change, is put back.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalWatch::SignalWatch()
{
    // When this fails, no notifier is made and no handler is installed; the destructor tests the
    // notifier for this case.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatch::takeSignals);
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_former[i]);
}

SignalWatch::~SignalWatch()
{
    if (!m_notifier) return;
    // The handlers are restored first, so that none writes into a pipe that is about to close.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_former[i], nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

QString SignalWatch::name(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signal);
}

void SignalWatch::takeSignals()
{
    char byte = 0;
    // Reads until the non-blocking pipe is empty, so signals that arrive before one notification
    // are each counted.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        ++m_count;
        if (m_first == 0) m_first = byte;
        if (onSignal) onSignal(byte, m_count);
    }
}

} // namespace zor
