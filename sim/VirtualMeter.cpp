/*
 * Simulates the interface box and the meter, and adapts them to link::Port. receive() takes each
 * host byte, restarts the silence timer and echoes the byte. When the meter is powered and
 * started, answerFor() yields its reply by frame position. send() numbers every reply, applies the
 * fault settings and queues the byte on a line clock, and deliverAt() arms a scheduler timer that
 * calls transmit. Power comes from setDtr() or powerWithoutDtr() and needs the start-up time
 * before answers start. VirtualMeterPort keeps the open state and receive queue, forwards line
 * changes and writes to the meter when the open port is the meter's, and can simulate a vanishing
 * device.
 */
#include "sim/VirtualMeter.h"

#include "platform/Error.h"

#include <algorithm>

namespace zor::sim {

namespace {
constexpr quint8 kCommand = 166;
constexpr int kReadEnd = 32;  // last frame position answered with a stored byte
constexpr int kWriteEnd = 64; // last frame position carrying a new word byte
// Each host byte of a frame takes two reply positions, its echo at 2k and the answer at 2k+1, so
// the answer to byte 64 is position 129.
constexpr int kLastWriteReply = 2 * kWriteEnd + 1; // the meter's answer to the last word byte
} // namespace

VirtualMeter::VirtualMeter(zor::Scheduler &scheduler) : m_scheduler(scheduler) {}

VirtualMeter::~VirtualMeter() = default;

void VirtualMeter::setDtr(bool level)
{
    // Any call, even at an unchanged level, marks DTR as seen, after which silence no longer
    // applies written words.
    m_dtrSeen = true;
    if (level != m_dtr) {
        m_dtr = level;
        lineEvents.push_back({m_scheduler.nowMs(), 'D', level});
    }
    // When the level already equals the power state, nothing more happens; a DTR rise after
    // powerWithoutDtr() keeps the running start-up.
    if (level == m_powered) return;
    if (!level) {
        m_powered = false;
        m_ready = false;
        // Stopping the start-up timer means a supply pulse shorter than startUpMs never makes the
        // meter ready.
        if (m_startUp) m_startUp->stop();
    } else if (!noInterface) {
        powerUp();
    }
}

void VirtualMeter::powerWithoutDtr()
{
    if (!m_powered && !noInterface) powerUp();
}

void VirtualMeter::setRts(bool level)
{
    if (level == m_signal) return;
    m_signal = level;
    lineEvents.push_back({m_scheduler.nowMs(), 'R', level});
}

void VirtualMeter::powerUp()
{
    m_powered = true;
    // A supply pulse shorter than the start-up time does not start the meter.
    m_startUp = m_scheduler.createTimer(startUpMs, [this] { started(); });
    m_startUp->start();
}

void VirtualMeter::started()
{
    m_ready = true;
    // Pending words become stored before the frame restarts, so the first read frame returns them.
    takePendingWords();
    resetFrame();
}

void VirtualMeter::silence()
{
    resetFrame();
    // The host cannot switch a meter without DTR off and on: its pause stands for that.
    if (!m_dtrSeen && m_powered) takePendingWords();
}

void VirtualMeter::takePendingWords()
{
    if (!m_pending) return;
    // Listed indices keep their old value: with unstoredWords {3}, word 3 stays and the other 15
    // are replaced.
    for (int j = 0; j < 16; ++j)
        if (!unstoredWords.count(j)) m_words[std::size_t(j)] = (*m_pending)[std::size_t(j)];
    m_pending.reset();
}

void VirtualMeter::resetFrame()
{
    m_framePos = 0;
    m_replyPos = 0;
}

void VirtualMeter::receive(quint8 byte)
{
    written.push_back(byte);
    if (noInterface) return;
    // The timer is rebuilt only when missing or when frameGapMs changed; restarting it on every
    // byte makes silence() fire frameGapMs after the last byte.
    if (frameGapMs > 0) {
        if (!m_frameGap || m_frameGap->interval() != frameGapMs)
            m_frameGap = m_scheduler.createTimer(frameGapMs, [this] { silence(); });
        m_frameGap->stop();
        m_frameGap->start();
    }

    // The echo goes out even without power or meter, with no extra delay.
    send(byte, 0);
    if (noMeter || !ready()) return;
    // Example with byteTimeMs 1 at time 100 and an idle line: the echo arrives at 101, and the
    // answer at max(101, 101) + 1 = 102.
    if (const auto answer = answerFor(byte)) send(*answer, byteTimeMs + answerDelayMs);
}

std::optional<quint8> VirtualMeter::answerFor(quint8 byte)
{
    const int k = m_framePos;
    if (k == 0) {
        // Before the command, bytes are only echoed and the position stays 0.
        if (byte != kCommand) return std::nullopt; // waits for its command
        m_framePos = 1;
        ++m_frames;
        return acknowledgement.value_or(kCommand);
    }
    ++m_framePos;
    if (k <= kReadEnd) {
        // k = 1 gives word 0's low byte, k = 2 its high byte, and k = 32 word 15's high byte.
        const quint16 word = m_words[(k - 1) / 2];
        return quint8(k % 2 != 0 ? word & 0xFF : word >> 8);
    }
    if (k <= kWriteEnd) {
        // k = 33 fills word 0's low byte and k = 34 its high byte; at k = 64 the complete array
        // becomes the pending words.
        quint16 &word = m_incoming[(k - kReadEnd - 1) / 2];
        if ((k - kReadEnd) % 2 != 0)
            word = quint16((word & 0xFF00) | byte);
        else
            word = quint16((word & 0x00FF) | (byte << 8));
        if (k == kWriteEnd) m_pending = m_incoming;
    }
    // Write bytes and every byte after position 64 are answered with 0; the position keeps
    // counting until the frame resets.
    return quint8(0);
}

void VirtualMeter::send(quint8 byte, int earliestMs)
{
    // A dropped reply still uses up its position, so the positions of later replies stay the same.
    const int pos = m_replyPos++;
    if (dropReplies.count(pos) != 0) return;
    // cutFrames counts command bytes: with {2}, the second frame loses reply 129.
    if (pos == kLastWriteReply && cutFrames.count(m_frames) != 0) return;
    const qint64 now = m_scheduler.nowMs();
    // Bytes leave one after the other, each taking one byte time on the line.
    m_lineFreeAt = std::max(now + earliestMs, m_lineFreeAt) + byteTimeMs;
    deliverAt(m_lineFreeAt, byte);
    const auto extra = extraAfterReply.find(pos);
    if (extra == extraAfterReply.end()) return;
    for (int i = 0; i < extra->second; ++i) {
        m_lineFreeAt += byteTimeMs;
        deliverAt(m_lineFreeAt, extraByte);
    }
}

void VirtualMeter::deliverAt(qint64 ms, quint8 byte)
{
    // Timers that have fired are done with; none of them is running this code.
    std::erase_if(m_timers, [](const auto &t) { return !t->isActive(); });
    // A time already past is delivered with a zero delay.
    const int delay = int(std::max<qint64>(0, ms - m_scheduler.nowMs()));
    auto timer = m_scheduler.createTimer(delay, [this, byte] {
        // transmit is looked up when the timer fires, so clearing it silences bytes already
        // queued.
        if (transmit) transmit(byte);
    });
    timer->start();
    m_timers.push_back(std::move(timer));
}

VirtualMeterPort::VirtualMeterPort(zor::Scheduler &scheduler)
    : link::Port(scheduler), m_meter(std::make_unique<VirtualMeter>(scheduler))
{
    // Each meter byte arrives on its own, in a notification of its own.
    m_meter->transmit = [this](quint8 byte) { arriveTogether({byte}); };
}

void VirtualMeterPort::arriveTogether(std::initializer_list<quint8> bytes)
{
    // Bytes for a closed port, or one other than the meter's, are lost.
    if (!m_open || !connected()) return;
    m_rx.insert(m_rx.end(), bytes);
    dataArrived();
}

VirtualMeterPort::~VirtualMeterPort()
{
    m_meter->transmit = nullptr;
}

bool VirtualMeterPort::connected() const
{
    return m_openNumber == meterPortNumber;
}

void VirtualMeterPort::openDevice(int n)
{
    // The thrown failure is a copy of openFailure with this port's device name filled in.
    if (cannotOpen.count(n) != 0 || (m_vanished && m_vanishHow == Vanish::OpenFails)) {
        link::OpenFailure failure = openFailure;
        failure.device = deviceName(n);
        throw link::PortOpenError(QStringLiteral("COM%1: device cannot be opened").arg(n), failure);
    }
    // With ClosesItself, opening again ends the vanished state; with OpenFails the open above has
    // already thrown.
    if (m_vanished && m_vanishHow == Vanish::ClosesItself) m_vanished = false;
    m_open = true;
    m_openNumber = n;
    m_rx.clear();
}

void VirtualMeterPort::closeDevice()
{
    m_open = false;
    m_rx.clear();
    // Closing a serial device drops its modem lines: the meter loses its supply.
    if (connected()) {
        m_meter->setRts(false);
        m_meter->setDtr(false);
    }
    m_openNumber = 0;
}

void VirtualMeterPort::applyDtr(bool level)
{
    // This throws only with IoFails; the other modes have closed the port.
    if (m_vanished) throw zor::Error(QStringLiteral("DTR: device gone"));
    if (connected()) m_meter->setDtr(level);
}

void VirtualMeterPort::applyRts(bool level)
{
    if (m_vanished) throw zor::Error(QStringLiteral("RTS: device gone"));
    if (connected()) m_meter->setRts(level);
}

void VirtualMeterPort::purgeReceive()
{
    if (m_open) m_rx.clear();
}

void VirtualMeterPort::purgeTransmit()
{
    // Written bytes reach the line at once; nothing waits for sending.
}

int VirtualMeterPort::bytesWaiting() const
{
    return m_open ? int(m_rx.size()) : 0;
}

quint8 VirtualMeterPort::readByte()
{
    if (!m_open || m_vanished) throw zor::Error(QStringLiteral("read: device gone"));
    if (m_rx.empty()) throw zor::Error(QStringLiteral("read: no byte waiting"));
    const quint8 byte = m_rx.front();
    m_rx.pop_front();
    return byte;
}

void VirtualMeterPort::writeByte(quint8 byte)
{
    if (!m_open || m_vanished) throw zor::Error(QStringLiteral("write: device gone"));
    ++m_bytesWritten;
    // Writes count even when no meter is connected, and vanishing counts every write.
    if (connected()) m_meter->receive(byte);
    // With 10 bytes written, vanishAfter(3) sets the target to 13, and the 13th write still
    // reaches the meter before the device vanishes.
    if (m_vanishAfter >= 0 && m_bytesWritten >= m_vanishAfter) vanish();
}

QString VirtualMeterPort::deviceName(int n) const
{
    return n == meterPortNumber ? QStringLiteral("virtual meter")
                                : QStringLiteral("virtual port, nothing connected");
}

void VirtualMeterPort::vanishAfter(int bytes, Vanish how)
{
    m_vanishHow = how;
    // The target is absolute, counted from the bytes written so far.
    m_vanishAfter = m_bytesWritten + bytes;
    if (bytes <= 0) vanish();
}

void VirtualMeterPort::reappear()
{
    m_vanished = false;
    // The device comes back closed; it must be opened again.
    m_vanishAfter = -1;
}

void VirtualMeterPort::vanish()
{
    m_vanishAfter = -1;
    m_vanished = true;
    // IoFails leaves the port open so reads and writes fail on m_vanished; the other modes close
    // it through close().
    if (m_vanishHow != Vanish::IoFails) close();
}

} // namespace zor::sim
