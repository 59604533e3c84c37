#pragma once

#include "platform/Scheduler.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace zor::link {

// The serial port as the program uses it: one port object, opened by number (COM1 … COM4),
// 9600 8N1 without handshake, DTR and RTS as plain outputs.
// The common rules live here; a backend supplies the device operations below.
class Port
{
public:
    explicit Port(zor::Scheduler &scheduler);
    virtual ~Port();
    Port(const Port &) = delete;
    Port &operator=(const Port &) = delete;

    // Nothing when already closed; no notification follows.
    virtual void close();
    // An open port moves to n at once (close, take n, open); otherwise n is only recorded.
    virtual void selectPortNumber(int n);
    // Nothing when already open; throws zor::Error when the device cannot be opened.
    // The remembered DTR and RTS levels are set right after the device opened.
    virtual void open();
    virtual bool isOpen() const;
    virtual int portNumber() const;
    // Both nothing when closed.
    virtual void purgeReceive() = 0;
    virtual void purgeTransmit() = 0;
    virtual int bytesWaiting() const = 0;
    // Throws zor::Error when no byte is waiting or the port cannot be read.
    virtual quint8 readByte() = 0;
    // Queues one byte and returns at once; throws zor::Error when it cannot be queued.
    virtual void writeByte(quint8 byte) = 0;
    // A level equal to the last requested one sends nothing. A closed port only remembers it.
    // A device without modem lines (a pseudo-terminal) is not an error.
    virtual void setDtr(bool level);
    virtual void setRts(bool level);
    virtual bool dtr() const { return m_dtr; }
    virtual bool rts() const { return m_rts; }
    // The device behind COMn, for the user.
    virtual QString deviceName(int n) const = 0;
    // The device with where it came from ("/dev/ttyUSB1 (Vorgabe)"), in language.
    virtual QString describeDevice(int n, int language) const
    {
        Q_UNUSED(language);
        return deviceName(n);
    }
    // While on, the device stays reserved for this program also when the port is closed between
    // the passes of a task: another program's open fails as busy. A device that another program
    // holds is not waited for; the next open reports it.
    virtual void reserve(bool on) { Q_UNUSED(on); }

    // Bytes are waiting: called on the port's thread in the pass that reports them, again at once
    // after each call that took bytes while more remain, and again when new bytes arrive.
    std::function<void(int count)> onDataReceived;

protected:
    // Backend: open the device of port n or throw zor::Error.
    virtual void openDevice(int n) = 0;
    virtual void closeDevice() = 0;
    virtual bool deviceOpen() const = 0;
    // Backend: set the line; throws zor::Error on failure, ignores a device without the line.
    virtual void applyDtr(bool level) = 0;
    virtual void applyRts(bool level) = 0;

    // Backend: bytes arrived; notifies now.
    void dataArrived();
    zor::Scheduler &scheduler() const { return m_scheduler; }

private:
    void notify();

    zor::Scheduler &m_scheduler;
    bool m_notifying = false;
    bool m_arrivedWhileNotifying = false;
    int m_number = 1;
    bool m_dtr = false;
    bool m_rts = false;
};

// The device path that COMn opens: $ZOR_COMn, else the user's assignment, else /dev/ttyUSB<n-1>
// ("COMn" on Windows); see resolvePort().
QString devicePathForPort(int n);

} // namespace zor::link
