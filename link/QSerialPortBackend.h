#pragma once

#include "link/DeviceLock.h"
#include "link/OpenFailure.h"
#include "link/LowLatency.h"
#include "link/Port.h"
#include "link/PortCatalogue.h"

#include <QSerialPort>
#include <map>
#include <memory>
#include <optional>

namespace zor::link {

// The real serial port: COMn is devicePathForPort(n) unless a device path was given for n;
// 9600 8N1 without flow control. The device's lock (DeviceLock) is held while the port is open
// and while reserved; a failed open throws PortOpenError with its cause.
class QSerialPortBackend : public Port
{
public:
    explicit QSerialPortBackend(zor::Scheduler &scheduler);
    ~QSerialPortBackend() override;

    void purgeReceive() override;
    void purgeTransmit() override;
    int bytesWaiting() const override;
    quint8 readByte() override;
    void writeByte(quint8 byte) override;
    QString deviceName(int n) const override;
    QString describeDevice(int n, int language) const override;
    void reserve(bool on) override;

    // COMn opens path from its next open on; an empty path gives n back to devicePathForPort.
    void setDevicePath(int n, const QString &path);

protected:
    void openDevice(int n) override;
    void closeDevice() override;
    bool deviceOpen() const override;
    void applyDtr(bool level) override;
    void applyRts(bool level) override;

private:
    void errorOccurred(QSerialPort::SerialPortError error);
    void applyLine(bool ok, const char *line);
    // Throws PortOpenError when path is no serial port, another program holds it or its lock
    // file is refused.
    void takeLock(int n, const QString &path);
    void dropLock();

    QSerialPort m_serial;
    std::map<int, QString> m_devicePaths;
    // A vanished device is closed from the event loop, not inside the port's own signal.
    std::unique_ptr<zor::OneShotTimer> m_closeLost;
    bool m_lost = false;
    DeviceLock m_lock;
    bool m_reserved = false;
    LowLatencyRequest m_lowLatency;
};

// Why QSerialPort could not open device: its error and text, and what the system tells
// without opening (facts.accessErrno first: a missing device or a denied access says more
// than QSerialPort's PermissionError, which stands for a held lock and EBUSY as well).
OpenFailure diagnoseOpenFailure(QSerialPort::SerialPortError error, const QString &systemText,
                                const QString &device, const DeviceFacts &facts,
                                const QList<PortInfo> &found);
// Opens device and closes it again, sending nothing: nullopt when it opened.
std::optional<OpenFailure> tryOpenDevice(const QString &device, const QList<PortInfo> &found);

} // namespace zor::link
