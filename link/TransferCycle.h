#pragma once

#include "link/Link.h"
#include "platform/Scheduler.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace zor::link {

// One transfer cycle: reset the meter by its supply (2.5 s), then send SendBuffer byte by byte,
// each after the two reply bytes of the previous one, until the line is silent for 500 ms.
class TransferCycle
{
public:
    // Takes the port's data notification.
    TransferCycle(zor::Scheduler &scheduler, Link &link);
    ~TransferCycle();

    static constexpr int kRecCapacity = 256;

    // Cell k is sent as the k-th byte (its low 8 bits).
    std::array<quint16, 128> SendBuffer{};
    // Received bytes in arrival order; bytes beyond its end are counted, not stored.
    std::array<quint8, kRecCapacity> RecBuffer{};
    int RecCount = 0;      // every byte received in this cycle
    int ExpectedCount = 0; // 66 read pass, 130 write pass
    quint8 NextSendByte = 0;
    bool TransferStarted = false;

    // The window was shown (Reset 0).
    void begin();
    // The window's close handler: closes the port; running timers go on.
    void windowClosed();
    // Stops a running cycle at once: its window closes and the port with it; nothing is
    // announced as finished. Nothing when no cycle runs.
    void cancel();
    // True from begin() until the silence timeout ended the cycle or it was cancelled.
    bool running() const { return m_running; }
    // Bytes of SendBuffer written in this cycle so far.
    int sentCount() const { return m_sent; }

    // The status line: the memo is cleared and this line added ("reset...", "transfer data...").
    std::function<void(const QString &)> onStatus;
    // Gauge position 0 … 100.
    std::function<void(int)> onProgress;
    // Silence timeout: the window must close now.
    std::function<void()> onCloseWindow;
    // The end of the cycle, after the window closed and the port was closed.
    std::function<void()> onFinished;

    // Handlers (public so that a test can drive a single step).
    void veryfirsttimerTimer();
    void firsttimerTimer();
    void inittimerTimer();
    void inittimer1Timer();
    void inittimer2Timer();
    void writetimerTimer();
    void RS232DataRecived(int count);
    void Timer1Timer();

    // [ms]: 300, 300, 400, 500, 1000, 30, 500
    std::unique_ptr<zor::OneShotTimer> veryfirsttimer;
    std::unique_ptr<zor::OneShotTimer> firsttimer;
    std::unique_ptr<zor::OneShotTimer> inittimer;
    std::unique_ptr<zor::OneShotTimer> inittimer1;
    std::unique_ptr<zor::OneShotTimer> inittimer2;
    std::unique_ptr<zor::OneShotTimer> writetimer;
    std::unique_ptr<zor::OneShotTimer> Timer1;

private:
    void status(const QString &line);
    void updateProgress();
    void applySendRule();

    Link &m_link;
    bool m_running = false;
    int m_sent = 0;
};

// 100·received/expected rounded half to even, limited to 0 … 100.
int progressPercent(int received, int expected);

} // namespace zor::link
