#pragma once

class QSerialPort;

namespace zor::link {

// Part of the QSerialPort backend. Asks a serial driver to hand over received bytes at once
// instead of gathering them for a latency time (16 ms by default on FTDI USB adapters, 1 ms
// with the request): every byte sent waits for two reply bytes. Linux only; elsewhere, and on
// a device that refuses (a pseudo-terminal, an on-board port), nothing happens and nothing is
// reported.
class LowLatencyRequest
{
public:
    // Right after the port opened: sets ASYNC_LOW_LATENCY when it is not set.
    void request(QSerialPort &port);
    // Right before the port closes: clears the flag again if request() set it.
    void restore(QSerialPort &port);

private:
    bool m_set = false; // request() changed the driver's flags
};

} // namespace zor::link
