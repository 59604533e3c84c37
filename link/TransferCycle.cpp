#include "link/TransferCycle.h"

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

TransferCycle::TransferCycle(zor::Scheduler &scheduler, Link &link) : m_link(link)
{
    veryfirsttimer = scheduler.createTimer(300, [this] { veryfirsttimerTimer(); });
    firsttimer = scheduler.createTimer(300, [this] { firsttimerTimer(); });
    inittimer = scheduler.createTimer(400, [this] { inittimerTimer(); });
    inittimer1 = scheduler.createTimer(500, [this] { inittimer1Timer(); });
    inittimer2 = scheduler.createTimer(1000, [this] { inittimer2Timer(); });
    writetimer = scheduler.createTimer(30, [this] { writetimerTimer(); });
    Timer1 = scheduler.createTimer(500, [this] { Timer1Timer(); });
    m_link.port().onDataReceived = [this](int count) { RS232DataRecived(count); };
}

TransferCycle::~TransferCycle()
{
    m_link.port().onDataReceived = nullptr;
}

void TransferCycle::begin()
{
    m_running = true;
    m_sent = 0;
    TransferStarted = true;
    status(QStringLiteral("reset..."));
    if (onProgress) onProgress(0);
    ignoringErrors([this] { m_link.port().close(); });
    veryfirsttimer->start();
}

void TransferCycle::windowClosed()
{
    ignoringErrors([this] { m_link.port().close(); });
}

void TransferCycle::cancel()
{
    if (!m_running) return;
    for (const auto *timer :
         {&veryfirsttimer, &firsttimer, &inittimer, &inittimer1, &inittimer2, &writetimer, &Timer1})
        (*timer)->stop();
    m_running = false;
    if (onCloseWindow) onCloseWindow();
    windowClosed();
}

void TransferCycle::veryfirsttimerTimer()
{
    veryfirsttimer->stop();
    m_link.SetInterfaceLines(m_link.PortName, false, false, false);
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
    NextSendByte = quint8(SendBuffer[0] & 0xFF);
    writetimer->start();
    Timer1->start();
    status(QStringLiteral("transfer data..."));
}

void TransferCycle::writetimerTimer()
{
    writetimer->stop();
    ++m_sent;
    ignoringErrors([this] { m_link.port().writeByte(NextSendByte); });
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
        if (RecCount >= 0 && RecCount < kRecCapacity) RecBuffer[RecCount] = byte;
        ++RecCount;
        updateProgress();
        applySendRule();
    } catch (const std::exception &) {
        // No byte after all: the silence timeout below still ends the cycle.
    }
    Timer1->start();
}

void TransferCycle::Timer1Timer()
{
    Timer1->stop();
    m_running = false;
    if (onCloseWindow) onCloseWindow();
    windowClosed();
    if (onFinished) onFinished();
}

void TransferCycle::status(const QString &line)
{
    if (onStatus) onStatus(line);
}

void TransferCycle::updateProgress()
{
    if (ExpectedCount != 0 && onProgress) onProgress(progressPercent(RecCount, ExpectedCount));
}

void TransferCycle::applySendRule()
{
    const int n = RecCount;
    if (n % 2 != 0 || n >= ExpectedCount) return;
    const int cell = n / 2;
    if (cell >= int(SendBuffer.size())) return;
    NextSendByte = quint8(SendBuffer[cell] & 0xFF);
    writetimer->start();
}

int progressPercent(int received, int expected)
{
    if (expected == 0) return 0;
    qint64 num = 100 * qint64(received);
    qint64 den = expected;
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
    if (2 * r > den || (2 * r == den && q % 2 != 0)) q += 1;
    return int(std::clamp<qint64>(q, 0, 100));
}

} // namespace zor::link
