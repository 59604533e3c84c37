#pragma once

#include "link/Link.h"
#include "platform/Scheduler.h"

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace zor::link {

// One transfer cycle: reset the meter by its supply (2.5 s), then send SendBuffer byte by byte,
// each after the two reply bytes of the previous one, until the line is silent for 500 ms.
// The cycle works on the link's thread (Link::dispatch()); its verbs may be called from the
// windows' thread, which they wait for, and what it tells reaches that thread as news.
// SendBuffer and ExpectedCount are filled before begin(); while a cycle runs the buffers and
// counts are the link's, and they are read once onFinished has come.
class TransferCycle
{
public:
    // Takes the port's data notification. scheduler: the one of the link's thread.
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
    // announced as finished, and news of it not yet delivered are dropped. Nothing when no
    // cycle runs.
    void cancel();
    // Ends the running cycle at its next point between bytes: at once in the reset phase, in
    // the write delay (the byte is not sent) or after the last byte; a byte already sent first
    // gets its two replies or the silence timeout. The window closes, the port with it, and
    // onStopped comes instead of onFinished. From any thread; nothing when no cycle runs.
    void requestStop();
    // True from begin() until the silence timeout ended the cycle or it was cancelled or stopped.
    bool running() const { return m_running; }
    // Bytes of SendBuffer written in this cycle so far.
    int sentCount() const { return m_written; }

    // News for the windows' thread.
    // The status line: the memo is cleared and this line added ("reset...", "transfer data...").
    std::function<void(const QString &)> onStatus;
    // Gauge position 0 … 100.
    std::function<void(int)> onProgress;
    // Silence timeout: the window must close now.
    std::function<void()> onCloseWindow;
    // The end of the cycle, after the window closed and the port was closed.
    std::function<void()> onFinished;
    // The end of a cycle stopped on request, after the window closed and the port was closed.
    std::function<void()> onStopped;

    enum class LinkEvent { TransferPhase, ByteWritten, ByteStored };
    // Told on the link's thread as it happens, never queued: benchmarks and tests time the
    // link by it. byte: the byte written or stored. Set before begin().
    std::function<void(LinkEvent event, quint8 byte)> onLinkEvent;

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
    // Runs one of the cycle's steps; a stop requested meanwhile is taken up at its end.
    void step(const std::function<void()> &body);
    void stopAtSafePoint();
    // Timers stopped, window and port closed.
    void halt();
    void closePort();
    void status(const QString &line);
    void updateProgress();
    void applySendRule();
    void linkEvent(LinkEvent event, quint8 byte);
    // Hands news to the windows; dropped when a later begin() or cancel() came first.
    void tell(std::function<void()> news);

    Link &m_link;
    LinkDispatch &m_dispatch;
    int m_portNumber = 1; // taken at begin(): the fields of the link are the windows'
    QString m_portName;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stopRequested = false;
    bool m_inStep = false;
    std::atomic<int> m_written = 0; // bytes written in this transfer phase, read from any thread
    // Raised by begin(), cancel() and the destructor; news of an older one are dropped.
    std::shared_ptr<std::atomic<quint64>> m_generation;
};

// 100·received/expected rounded half to even, limited to 0 … 100.
int progressPercent(int received, int expected);

} // namespace zor::link
