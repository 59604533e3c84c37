/*
 * Runs one transfer cycle on the link's thread as a chain of one-shot timers. Each timer and each
 * data notification enters through step, which takes up a stop request once the step ends. The
 * reset phase lasts 300+300+400+500+1000 = 2500 ms. After it, writetimer sends a byte, and every
 * second received byte queues the next byte through applySendRule. Timer1 restarts on each
 * received byte and ends the cycle after 500 ms of silence. News for the windows goes through tell
 * and is dropped once m_generation has moved on.
 */
#include "link/TransferCycle.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <exception>

namespace zor::link {

namespace {

// Line changes, purges and writes of the cycle: their errors change nothing in its course.
template <class F> void ignoringErrors(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace

TransferCycle::TransferCycle(zor::Scheduler &scheduler, Link &link)
    : m_link(link), m_dispatch(link.dispatch()),
      m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    // The timers and the data notification belong to the link's thread.
    m_dispatch.call([this, &scheduler] {
        const auto timer = [this, &scheduler](int ms, void (TransferCycle::*handler)()) {
            return scheduler.createTimer(
                ms, [this, handler] { step([this, handler] { (this->*handler)(); }); });
        };
        veryfirsttimer = timer(300, &TransferCycle::veryfirsttimerTimer);
        firsttimer = timer(300, &TransferCycle::firsttimerTimer);
        inittimer = timer(400, &TransferCycle::inittimerTimer);
        inittimer1 = timer(500, &TransferCycle::inittimer1Timer);
        inittimer2 = timer(1000, &TransferCycle::inittimer2Timer);
        writetimer = timer(30, &TransferCycle::writetimerTimer);
        Timer1 = timer(500, &TransferCycle::Timer1Timer);
        m_link.port().onDataReceived = [this](int count) {
            step([this, count] { RS232DataRecived(count); });
        };
    });
}

TransferCycle::~TransferCycle()
{
    // Raising the generation first drops any queued news and pending stop requests that refer to
    // this object.
    ++*m_generation;
    m_dispatch.call([this] {
        m_link.port().onDataReceived = nullptr;
        // The timers are destroyed on the link thread, so none fires into a destroyed cycle.
        for (auto *timer : {&veryfirsttimer, &firsttimer, &inittimer, &inittimer1, &inittimer2,
                            &writetimer, &Timer1})
            timer->reset();
    });
}

void TransferCycle::begin()
{
    m_dispatch.call([this] {
        step([this] {
            // This is raised before any news is told, so news from an earlier cycle is dropped and
            // this cycle's news carries the new value.
            ++*m_generation;
            m_portNumber = m_link.PortNumber;
            m_portName = m_link.PortName;
            m_running = true;
            m_stopRequested = false;
            m_written = 0;
            TransferStarted = true;
            status(QStringLiteral("reset..."));
            tell([this] {
                if (onProgress) onProgress(0);
            });
            closePort();
            veryfirsttimer->start();
        });
    });
}

void TransferCycle::windowClosed()
{
    m_dispatch.call([this] { closePort(); });
}

void TransferCycle::cancel()
{
    m_dispatch.call([this] {
        if (!m_running) return;
        // Raising the generation first drops news queued earlier; the onCloseWindow that halt
        // tells carries the new value and still arrives.
        ++*m_generation;
        halt();
    });
}

void TransferCycle::requestStop()
{
    if (!m_running) return;
    m_stopRequested = true;
    // A cycle waiting in a timer is stopped now, not when that timer ends. Not when a later
    // begin(), cancel() or the destructor came first.
    m_dispatch.post([this, generation = m_generation, raised = m_generation->load()] {
        if (generation->load() == raised) stopAtSafePoint();
    });
}

void TransferCycle::step(const std::function<void()> &body)
{
    {
        // The rollback restores the earlier value, so a nested step leaves m_inStep true until the
        // outer step ends.
        const QScopedValueRollback<bool> inStep(m_inStep, true);
        body();
    }
    stopAtSafePoint();
}

void TransferCycle::stopAtSafePoint()
{
    if (m_inStep || !m_running || !m_stopRequested) return;
    // A byte sent waits for its two replies, or for the silence that ends the cycle anyway.
    const bool byteAnswering =
        Timer1->isActive() && !writetimer->isActive() && RecCount < 2 * m_written;
    if (byteAnswering) return;
    halt();
    tell([this] {
        if (onStopped) onStopped();
    });
}

void TransferCycle::halt()
{
    for (const auto *timer :
         {&veryfirsttimer, &firsttimer, &inittimer, &inittimer1, &inittimer2, &writetimer, &Timer1})
        (*timer)->stop();
    m_running = false;
    m_stopRequested = false;
    tell([this] {
        if (onCloseWindow) onCloseWindow();
    });
    closePort();
}

void TransferCycle::closePort()
{
    ignoringErrors([this] { m_link.port().close(); });
}

void TransferCycle::veryfirsttimerTimer()
{
    veryfirsttimer->stop();
    m_link.SetInterfaceLines(m_portNumber, m_portName, false, false, false);
    firsttimer->start();
}

void TransferCycle::firsttimerTimer()
{
    firsttimer->stop();
    inittimer->start();
}

void TransferCycle::inittimerTimer()
{
    inittimer->stop();
    // inittimer1 is started before the purge; ignoringErrors keeps a failed purge from breaking
    // the chain.
    ignoringErrors([this] { m_link.port().setRts(false); });
    inittimer1->start();
    ignoringErrors([this] { m_link.port().purgeReceive(); });
}

void TransferCycle::inittimer1Timer()
{
    inittimer1->stop();
    ignoringErrors([this] { m_link.port().setDtr(true); });
    inittimer2->start();
    ignoringErrors([this] { m_link.port().purgeReceive(); });
}

void TransferCycle::inittimer2Timer()
{
    inittimer2->stop();
    ignoringErrors([this] { m_link.port().purgeReceive(); });
    RecCount = 0;
    m_written = 0;
    // The first byte goes out 30 ms later; Timer1 starts the 500 ms silence window at the same
    // time.
    NextSendByte = quint8(SendBuffer[0] & 0xFF);
    writetimer->start();
    Timer1->start();
    linkEvent(LinkEvent::TransferPhase, 0);
    status(QStringLiteral("transfer data..."));
}

void TransferCycle::writetimerTimer()
{
    writetimer->stop();
    ignoringErrors([this] {
        m_link.port().writeByte(NextSendByte);
        // m_written rises only if writeByte did not throw, since it sits in the same lambda.
        ++m_written;
        linkEvent(LinkEvent::ByteWritten, NextSendByte);
    });
}

void TransferCycle::RS232DataRecived(int)
{
    Port &port = m_link.port();
    if (!Timer1->isActive()) {
        // Outside the transfer phase: a stray byte is discarded with everything waiting.
        ignoringErrors([&port] { port.purgeReceive(); });
        ignoringErrors([&port] { port.purgeTransmit(); });
        return;
    }
    Timer1->stop();
    try {
        const quint8 byte = port.readByte();
        // RecCount keeps counting past kRecCapacity; only the first 256 bytes are stored.
        if (RecCount >= 0 && RecCount < kRecCapacity) RecBuffer[RecCount] = byte;
        ++RecCount;
        linkEvent(LinkEvent::ByteStored, byte);
        updateProgress();
        applySendRule();
    } catch (const std::exception &) {
        // No byte after all: the silence timeout below still ends the cycle.
    }
    // Each byte restarts the timer, so the 500 ms are counted from the last byte.
    Timer1->start();
}

void TransferCycle::Timer1Timer()
{
    Timer1->stop();
    const bool stopped = m_stopRequested;
    m_running = false;
    m_stopRequested = false;
    tell([this] {
        if (onCloseWindow) onCloseWindow();
    });
    closePort();
    tell([this, stopped] {
        // The cycle ends with onStopped if a stop was requested, else with onFinished, after
        // onCloseWindow and the port's close.
        const auto &end = stopped ? onStopped : onFinished;
        if (end) end();
    });
}

void TransferCycle::status(const QString &line)
{
    tell([this, line] {
        if (onStatus) onStatus(line);
    });
}

void TransferCycle::updateProgress()
{
    if (ExpectedCount == 0) return;
    tell([this, percent = progressPercent(RecCount, ExpectedCount)] {
        if (onProgress) onProgress(percent);
    });
}

void TransferCycle::applySendRule()
{
    const int n = RecCount;
    // Only after an even count below ExpectedCount. Example: RecCount 2 sends cell 1. With
    // ExpectedCount 66, the last byte is cell 32, sent at 64 replies, so 33 bytes are sent and 66
    // replies received.
    if (n % 2 != 0 || n >= ExpectedCount) return;
    const int cell = n / 2;
    if (cell >= int(SendBuffer.size())) return;
    NextSendByte = quint8(SendBuffer[cell] & 0xFF);
    writetimer->start();
}

void TransferCycle::linkEvent(LinkEvent event, quint8 byte)
{
    if (onLinkEvent) onLinkEvent(event, byte);
}

void TransferCycle::tell(std::function<void()> news)
{
    m_dispatch.toUi(
        [generation = m_generation, raised = m_generation->load(), news = std::move(news)] {
            if (generation->load() == raised) news();
        });
}

int progressPercent(int received, int expected)
{
    if (expected == 0) return 0;
    qint64 num = 100 * qint64(received);
    qint64 den = expected;
    // Both signs are flipped so that den > 0, which the floor step below needs.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Floor quotient and remainder, then halves to the even neighbour.
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    // Example: 1 of 8 gives 100/8 = 12 remainder 4; the tie keeps the even 12. 3 of 8 gives 37
    // remainder 4; the tie goes to 38.
    if (2 * r > den || (2 * r == den && q % 2 != 0)) q += 1;
    return int(std::clamp<qint64>(q, 0, 100));
}

} // namespace zor::link
