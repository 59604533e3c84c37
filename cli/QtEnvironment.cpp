/*
 * Runs the command line inside the Qt event loop: a QtScheduler drives the timers, ports are
 * QSerialPortBackend objects, and standard input is read by a detached thread so that waiting for
 * a line never blocks the loop. The thread and the environment share one Feed through a
 * shared_ptr, so the Feed outlives the environment. The destructor clears receiver under the
 * mutex, which stops the thread from posting wake-ups to a destroyed object. Signals caught while
 * watching are counted in m_interruption, and runUntil stops waiting once that count changes.
 */
#include "cli/QtEnvironment.h"

#include "link/QSerialPortBackend.h"
#include "platform/SignalWatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <deque>
#include <mutex>
#include <thread>

#include <cstdio>
#include <unistd.h>

namespace zor::cli {

// Lines of standard input, read by a thread of their own: a blocking read on the UI thread
// would stop the timers that switch the meter while the technician reads its display. The
// thread keeps the feed alive; it may still wait in a read when the program ends.
struct QtEnvironment::Feed
{
    QTextStream input{stdin, QIODevice::ReadOnly};
    std::mutex mutex;
    std::deque<QString> lines;
    bool ended = false;
    QObject *receiver = nullptr; // cleared when the environment goes
};

QtEnvironment::QtEnvironment() : m_feed(std::make_shared<Feed>())
{
    // Wake-ups from the reader thread are queued to m_receiver, so they run in the thread that
    // owns it.
    m_feed->receiver = &m_receiver;
}

QtEnvironment::~QtEnvironment()
{
    const std::lock_guard<std::mutex> lock(m_feed->mutex);
    m_feed->receiver = nullptr;
}

QTextStream &QtEnvironment::input()
{
    return m_feed->input;
}

std::unique_ptr<link::Port> QtEnvironment::makePort(const PortChoice &choice)
{
    auto port = std::make_unique<link::QSerialPortBackend>(m_scheduler);
    port->setDevicePath(choice.number, choice.devicePath);
    return port;
}

void QtEnvironment::watchSignals(bool on)
{
    if (!on) {
        m_signals.reset();
        return;
    }
    if (m_signals) return;
    m_signals = std::make_unique<SignalWatch>();
    m_signals->onSignal = [this](int signal, int) {
        // The first signal is the one kept; each signal, including the first, raises the count.
        if (m_interruption.signal == 0) m_interruption.signal = signal;
        ++m_interruption.count;
    };
}

bool QtEnvironment::runUntil(const std::function<bool()> &done)
{
    // The count is noted at the start, so only signals arriving during this wait end it. The
    // function returns true however the wait ended.
    const int noted = m_interruption.count;
    while (!done() && m_interruption.count == noted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

std::optional<QString> QtEnvironment::readLine(QTextStream &in)
{
    // Any stream other than the fed standard input is read directly, and that read blocks.
    if (&in != &m_feed->input)
        return in.atEnd() ? std::nullopt : std::optional<QString>(in.readLine());
    // The reader thread starts on the first read of standard input and is started only once per
    // environment.
    if (!m_feeding) {
        m_feeding = true;
        std::thread([feed = m_feed] {
            for (;;) {
                const QString line = feed->input.readLine();
                const std::lock_guard<std::mutex> lock(feed->mutex);
                // A null line means end of input or a read failure; ended is set, the main thread
                // is woken, and the thread then returns.
                if (line.isNull())
                    feed->ended = true;
                else
                    feed->lines.push_back(line);
                // The empty queued call carries no data; it only wakes the processEvents call that
                // is waiting with WaitForMoreEvents.
                if (feed->receiver)
                    QMetaObject::invokeMethod(
                        feed->receiver, [] {}, Qt::QueuedConnection);
                if (line.isNull()) return;
            }
        }).detach();
    }
    runUntil([this] {
        const std::lock_guard<std::mutex> lock(m_feed->mutex);
        return !m_feed->lines.empty() || m_feed->ended;
    });
    const std::lock_guard<std::mutex> lock(m_feed->mutex);
    // An empty queue here means the input ended or a signal ended the wait; both give
    // std::nullopt.
    if (m_feed->lines.empty()) return std::nullopt;
    QString line = m_feed->lines.front();
    m_feed->lines.pop_front();
    return line;
}

bool QtEnvironment::isTerminal(int stream) const
{
    // Stream 1 checks standard output; any other number checks standard error.
    return ::isatty(stream == 1 ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

} // namespace zor::cli
