#include "link/QSerialPortBackend.h"

#include "platform/Error.h"

namespace zor::link {

QSerialPortBackend::QSerialPortBackend(zor::Scheduler &scheduler)
    : Port(scheduler), m_closeLost(scheduler.createTimer(0, [this] { close(); }))
{
    QObject::connect(&m_serial, &QSerialPort::readyRead, [this] { dataArrived(); });
    QObject::connect(&m_serial, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { errorOccurred(e); });
}

QSerialPortBackend::~QSerialPortBackend()
{
    m_closeLost->stop();
    m_lowLatency.restore(m_serial);
    m_serial.close();
}

void QSerialPortBackend::openDevice(int n)
{
    const QString path = deviceName(n);
    m_serial.setPortName(path);
    m_lost = false;
    if (!m_serial.open(QIODevice::ReadWrite)) {
        const QString reason = m_serial.errorString();
        m_serial.clearError();
        throw zor::Error(QStringLiteral("COM%1 (%2): %3").arg(n).arg(path, reason));
    }
    const bool ok =
        m_serial.setBaudRate(QSerialPort::Baud9600) && m_serial.setDataBits(QSerialPort::Data8) &&
        m_serial.setParity(QSerialPort::NoParity) && m_serial.setStopBits(QSerialPort::OneStop) &&
        m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString reason = m_serial.errorString();
        m_serial.close();
        m_serial.clearError();
        throw zor::Error(QStringLiteral("COM%1 (%2): %3").arg(n).arg(path, reason));
    }
    m_lowLatency.request(m_serial);
}

void QSerialPortBackend::closeDevice()
{
    m_closeLost->stop();
    m_lowLatency.restore(m_serial);
    m_serial.close();
    m_serial.clearError();
}

bool QSerialPortBackend::deviceOpen() const
{
    return m_serial.isOpen();
}

void QSerialPortBackend::errorOccurred(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
        // The device is gone; left open it would report this error without end.
        if (m_serial.isOpen() && !m_lost) {
            m_lost = true;
            m_closeLost->start();
        }
        break;
    default:
        break;
    }
}

void QSerialPortBackend::applyLine(bool ok, const char *line)
{
    if (ok) return;
    const QSerialPort::SerialPortError error = m_serial.error();
    const QString reason = m_serial.errorString();
    m_serial.clearError();
    // A pseudo-terminal or an adapter without modem lines still carries the data.
    if (error == QSerialPort::UnsupportedOperationError) return;
    throw zor::Error(QStringLiteral("%1: %2").arg(QLatin1String(line), reason));
}

void QSerialPortBackend::applyDtr(bool level)
{
    applyLine(m_serial.setDataTerminalReady(level), "DTR");
}

void QSerialPortBackend::applyRts(bool level)
{
    applyLine(m_serial.setRequestToSend(level), "RTS");
}

void QSerialPortBackend::purgeReceive()
{
    if (m_serial.isOpen()) m_serial.clear(QSerialPort::Input);
}

void QSerialPortBackend::purgeTransmit()
{
    if (m_serial.isOpen()) m_serial.clear(QSerialPort::Output);
}

int QSerialPortBackend::bytesWaiting() const
{
    return m_serial.isOpen() && !m_lost ? int(m_serial.bytesAvailable()) : 0;
}

quint8 QSerialPortBackend::readByte()
{
    char c = 0;
    if (!m_serial.isOpen() || m_lost || !m_serial.getChar(&c))
        throw zor::Error(QStringLiteral("%1: no byte to read").arg(m_serial.portName()));
    return quint8(c);
}

void QSerialPortBackend::writeByte(quint8 byte)
{
    const char c = char(byte);
    // flush() hands the byte to the device now, without blocking; write() alone leaves it
    // for a later pass of the event loop.
    if (!m_serial.isOpen() || m_lost || m_serial.write(&c, 1) != 1 || !m_serial.flush())
        throw zor::Error(QStringLiteral("%1: byte not sent").arg(m_serial.portName()));
}

QString QSerialPortBackend::deviceName(int n) const
{
    const auto given = m_devicePaths.find(n);
    return given != m_devicePaths.end() ? given->second : devicePathForPort(n);
}

void QSerialPortBackend::setDevicePath(int n, const QString &path)
{
    if (path.isEmpty())
        m_devicePaths.erase(n);
    else
        m_devicePaths[n] = path;
}

} // namespace zor::link
