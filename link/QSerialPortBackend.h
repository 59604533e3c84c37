#pragma once

#include "link/LowLatency.h"
#include "link/Port.h"

#include <QSerialPort>
#include <map>
#include <memory>

namespace zor::link {

// The real serial port: COMn is devicePathForPort(n) unless a device path was given for n;
// 9600 8N1 without flow control.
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

    QSerialPort m_serial;
    std::map<int, QString> m_devicePaths;
    // A vanished device is closed from the event loop, not inside the port's own signal.
    std::unique_ptr<zor::OneShotTimer> m_closeLost;
    bool m_lost = false;
    LowLatencyRequest m_lowLatency;
};

} // namespace zor::link
