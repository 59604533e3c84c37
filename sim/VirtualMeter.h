#pragma once

#include "link/OpenFailure.h"
#include "link/Port.h"
#include "platform/Scheduler.h"

#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zor::sim {

struct LineEvent
{
    qint64 ms; // virtual time of the change
    char line; // 'D' (DTR, meter supply) or 'R' (RTS, calibration signal)
    bool level;

    bool operator==(const LineEvent &) const = default;
};

// The programming interface box with the meter behind it, as the far end of a serial line.
// The box echoes every byte. The meter, powered by DTR, answers every byte of its frame:
// the command 166 with its acknowledgement, sent bytes 1 … 32 with its 16 stored words
// (low byte, high byte), sent bytes 33 … 64 (a write frame's 16 words) with 0; the written
// words become its stored words when it next starts. Without a DTR line (a pseudo-terminal
// without the line shim) the silence that restarts the frame stands for that restart.
class VirtualMeter
{
public:
    explicit VirtualMeter(zor::Scheduler &scheduler);
    ~VirtualMeter();

    // Host side of the line. From the first setDtr() on, DTR is the meter's supply.
    void receive(quint8 byte);
    void setDtr(bool level);
    void setRts(bool level);
    // Powers a meter whose line has no DTR; a later setDtr() takes over the supply.
    void powerWithoutDtr();
    bool dtrSeen() const { return m_dtrSeen; }
    // Bytes towards the host.
    std::function<void(quint8)> transmit;

    std::array<quint16, 16> words() const { return m_words; }
    void setWords(const std::array<quint16, 16> &words) { m_words = words; }
    // Words of a complete write frame, waiting for the next power-up.
    std::optional<std::array<quint16, 16>> pendingWords() const { return m_pending; }
    bool powered() const { return m_powered; }
    // Powered for startUpMs without a break: the meter has started and answers.
    bool ready() const { return m_ready; }
    bool calibrationSignal() const { return m_signal; }
    // Reply bytes sent since the frame began (position of the next one).
    int replyPosition() const { return m_replyPos; }

    std::vector<LineEvent> lineEvents; // every DTR/RTS change
    std::vector<quint8> written;       // every byte the host wrote

    // Behaviour.
    int startUpMs = 500;   // from power-up until the meter answers [ms]
    int answerDelayMs = 0; // meter's time to answer, after the echo [ms]
    int byteTimeMs = 1;    // one byte at 9600 baud [ms]
    // The frame restarts after this much silence [ms]; 0: never. Without DTR the silence
    // also counts as a power cycle: written words become the stored words then.
    int frameGapMs = 0;

    // Misbehaviour.
    bool noInterface = false;              // nothing comes back
    bool noMeter = false;                  // only the echoes come back
    std::optional<quint8> acknowledgement; // instead of 166
    std::set<int> dropReplies;             // reply positions that are lost
    std::map<int, int> extraAfterReply;    // reply position → count of extra bytes after it
    quint8 extraByte = 0x55;
    std::set<int> unstoredWords;           // words a write leaves as they were
    std::set<int> cutFrames; // frames (the n-th since start, from 1) that lose their last reply byte
    int framesSeen() const { return m_frames; }

private:
    void powerUp();
    void started();
    void silence();
    void takePendingWords();
    void resetFrame();
    void send(quint8 byte, int earliestMs);
    void deliverAt(qint64 ms, quint8 byte);
    std::optional<quint8> answerFor(quint8 byte);

    zor::Scheduler &m_scheduler;
    std::array<quint16, 16> m_words{};
    std::array<quint16, 16> m_incoming{};
    std::optional<std::array<quint16, 16>> m_pending;
    bool m_powered = false;
    bool m_dtr = false;
    bool m_dtrSeen = false;
    bool m_signal = false;
    bool m_ready = false;
    std::unique_ptr<zor::OneShotTimer> m_startUp;
    std::unique_ptr<zor::OneShotTimer> m_frameGap;
    qint64 m_lineFreeAt = 0; // the line towards the host is busy until then
    int m_framePos = 0;      // frame position of the next byte the meter takes
    int m_replyPos = 0;
    int m_frames = 0; // command bytes taken
    std::vector<std::unique_ptr<zor::OneShotTimer>> m_timers;
};

// The virtual meter behind the Port interface, for tests and trying the program without
// hardware. The meter hangs on port meterPortNumber; other ports open but nothing answers.
// Closing the port drops DTR and RTS at the meter; opening applies the remembered levels.
class VirtualMeterPort : public link::Port
{
public:
    explicit VirtualMeterPort(zor::Scheduler &scheduler);
    ~VirtualMeterPort() override;

    VirtualMeter &meter() { return *m_meter; }

    void purgeReceive() override;
    void purgeTransmit() override;
    int bytesWaiting() const override;
    quint8 readByte() override;
    void writeByte(quint8 byte) override;
    QString deviceName(int n) const override;
    void reserve(bool on) override { reserved = on; }

    // Bytes from the line that reach the port together, in one notification (as a driver
    // hands over what gathered within its latency time). Nothing when closed or not connected.
    void arriveTogether(std::initializer_list<quint8> bytes);

    int meterPortNumber = 1;
    bool reserved = false;    // by reserve()
    std::set<int> cannotOpen; // port numbers whose open fails
    // Why they fail (the device is filled in).
    link::OpenFailure openFailure = [] {
        link::OpenFailure failure;
        failure.systemText = QStringLiteral("device cannot be opened");
        return failure;
    }();

    // The device vanishes after this many more written bytes.
    enum class Vanish {
        ClosesItself, // the port closes itself; it opens again and works
        IoFails,      // the port stays open; reads and writes fail
        OpenFails,    // the port closes itself; every later open fails
    };
    void vanishAfter(int bytes, Vanish how); // bytes ≤ 0: at once
    void reappear();                         // the device is back (and no vanishing pending)
    bool vanished() const { return m_vanished; }
    int bytesWritten() const { return m_bytesWritten; }

protected:
    void openDevice(int n) override;
    void closeDevice() override;
    bool deviceOpen() const override { return m_open; }
    void applyDtr(bool level) override;
    void applyRts(bool level) override;

private:
    bool connected() const;
    void vanish();

    std::unique_ptr<VirtualMeter> m_meter;
    std::deque<quint8> m_rx;
    bool m_open = false;
    int m_openNumber = 0;
    int m_bytesWritten = 0;
    int m_vanishAfter = -1;
    Vanish m_vanishHow = Vanish::ClosesItself;
    bool m_vanished = false;
};

} // namespace zor::sim
