/*
 * Opens a serial device for the port, checking it and its lock first, sets it to 9600 8N1, and
 * turns every open failure into an OpenFailure with a cause. openDevice calls takeLock, which
 * calls failureBeforeOpen; if QSerialPort::open then fails, diagnoseOpenFailure judges the cause
 * from QSerialPort's error and from inspectDevice. The lock stays held while the port is open or
 * reserved, because dropLock keeps it whenever m_reserved is set. A read, resource or write error
 * marks the port lost, and a zero-delay timer closes it later from the event loop. tryOpenDevice
 * follows the same checks with a lock of its own.
 */
#include "link/QSerialPortBackend.h"

#include "link/PortAssignments.h"
#include "platform/Error.h"

#include <cerrno>

namespace zor::link {

namespace {

// Another program holds the lock of device.
// The device is no serial port, another program holds its lock, or its lock file is refused;
// nullopt when none of these. Nothing is opened when the device is no terminal device: not a
// file, not /dev/null, not a disk.
std::optional<OpenFailure> failureBeforeOpen(const QString &device, DeviceLock &lock)
{
    OpenFailure failure;
    failure.device = device;
    // The terminal check comes first, so a path that is no terminal device is never locked or
    // opened.
    if (const std::optional<NotATerminal> what = notATerminal(device)) {
        failure.cause = OpenFailure::Cause::NotSerial;
        failure.notATerminal = what;
        return failure;
    }
    switch (lock.take(device)) {
    case DeviceLock::Result::HeldElsewhere:
        failure.cause = OpenFailure::Cause::Busy;
        failure.holder = lock.holder();
        return failure;
    case DeviceLock::Result::Refused:
        failure.cause = OpenFailure::Cause::BadLockFile;
        failure.lockRefusal = lock.refusal();
        return failure;
    case DeviceLock::Result::Taken:
    // Unavailable counts as no failure: the open goes ahead without a lock.
    case DeviceLock::Result::Unavailable:
        break;
    }
    return std::nullopt;
}

} // namespace

// m_closeLost has a zero delay, so close() runs on the next pass of the event loop and not inside
// errorOccurred.
QSerialPortBackend::QSerialPortBackend(zor::Scheduler &scheduler)
    : Port(scheduler), m_closeLost(scheduler.createTimer(0, [this] { close(); }))
{
    QObject::connect(&m_serial, &QSerialPort::readyRead, [this] { dataArrived(); });
    QObject::connect(&m_serial, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { errorOccurred(e); });
}

QSerialPortBackend::~QSerialPortBackend()
{
    // The timer is stopped first, so no queued close reaches an object that is being destroyed.
    m_closeLost->stop();
    m_lowLatency.restore(m_serial);
    m_serial.close();
}

void QSerialPortBackend::openDevice(int n)
{
    const QString path = deviceName(n);
    // The lock comes before the open; if takeLock throws, m_serial has not been touched.
    takeLock(n, path);
    m_serial.setPortName(path);
    // A fresh open clears the lost mark, or bytesWaiting, readByte and writeByte would refuse the
    // new device.
    m_lost = false;
    if (!m_serial.open(QIODevice::ReadWrite)) {
        // The error and its text are read before clearError, which resets both.
        const QSerialPort::SerialPortError error = m_serial.error();
        const QString reason = m_serial.errorString();
        m_serial.clearError();
        dropLock();
        // A fresh SystemPortCatalogue listing gives the ports named in a NoDevice diagnosis.
        throw PortOpenError(QStringLiteral("COM%1 (%2): %3").arg(n).arg(path, reason),
                            diagnoseOpenFailure(error, reason, path, inspectDevice(path),
                                                SystemPortCatalogue().ports()));
    }
    // && stops at the first setting that fails, so errorString describes that setting.
    const bool ok =
        m_serial.setBaudRate(QSerialPort::Baud9600) && m_serial.setDataBits(QSerialPort::Data8) &&
        m_serial.setParity(QSerialPort::NoParity) && m_serial.setStopBits(QSerialPort::OneStop) &&
        m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString reason = m_serial.errorString();
        m_serial.close();
        m_serial.clearError();
        dropLock();
        throw zor::Error(QStringLiteral("COM%1 (%2): %3").arg(n).arg(path, reason));
    }
    // Low latency is requested only once every setting has succeeded; closeDevice and the
    // destructor restore it.
    m_lowLatency.request(m_serial);
}

void QSerialPortBackend::closeDevice()
{
    m_closeLost->stop();
    m_lowLatency.restore(m_serial);
    m_serial.close();
    m_serial.clearError();
    dropLock();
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
    // A lost port reports 0 bytes, so no read is tried on a vanished device.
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
    // An explicit path for n wins; otherwise devicePathForPort(n) gives it.
    return given != m_devicePaths.end() ? given->second : devicePathForPort(n);
}

void QSerialPortBackend::setDevicePath(int n, const QString &path)
{
    if (path.isEmpty())
        m_devicePaths.erase(n);
    else
        m_devicePaths[n] = path;
}

QString QSerialPortBackend::describeDevice(int n, int language) const
{
    // An explicit path is described as Given; otherwise resolvePort decides where the path comes
    // from.
    if (m_devicePaths.count(n) != 0)
        return deviceWithOrigin({n, deviceName(n), PortOrigin::Given}, language);
    return deviceWithOrigin(resolvePort(n), language);
}

void QSerialPortBackend::reserve(bool on)
{
    m_reserved = on;
    // The result of take is ignored here; the next open takes the lock again and reports a holder
    // or a refusal.
    if (on)
        m_lock.take(deviceName(portNumber())); // a holder or a refusal shows at the next open
    else if (!m_serial.isOpen())
        m_lock.release();
}

void QSerialPortBackend::takeLock(int n, const QString &path)
{
    const std::optional<OpenFailure> failure = failureBeforeOpen(path, m_lock);
    if (!failure) return;
    throw PortOpenError(QStringLiteral("COM%1 (%2): %3").arg(n).arg(path, causeLine(*failure, {})),
                        *failure);
}

void QSerialPortBackend::dropLock()
{
    // A reserved device keeps its lock across a close and across a failed open.
    if (!m_reserved) m_lock.release();
}

OpenFailure diagnoseOpenFailure(QSerialPort::SerialPortError error, const QString &systemText,
                                const QString &device, const DeviceFacts &facts,
                                const QList<PortInfo> &found)
{
    OpenFailure failure;
    failure.device = device;
    // The checks run in order. A missing device (ENOENT, ENODEV, ENXIO) beats everything, even
    // PermissionError. Then a denied access, then PermissionError without a holder or a lock
    // folder (NoLockFolder). Then PermissionError or a holder (Busy). For example, PermissionError
    // with errno 0, no holder and no lock folder gives NoLockFolder; the same with a holder gives
    // Busy.
    const int e = facts.accessErrno;
    const bool denied = e == EACCES || e == EPERM;
    if (e == ENOENT || e == ENODEV || e == ENXIO ||
        (error == QSerialPort::DeviceNotFoundError && !denied)) {
        failure.cause = OpenFailure::Cause::NoDevice;
        for (const PortInfo &port : found)
            failure.portsFound << port.label();
    } else if (denied) {
        failure.cause = OpenFailure::Cause::NoPermission;
        failure.group = facts.group;
        failure.groupAfterLogin = facts.groupAfterLogin;
    } else if (error == QSerialPort::PermissionError && !facts.holder &&
               !facts.serialLockFolder) {
        // QSerialPort's own lock file could not be made: no other program is needed for that.
        failure.cause = OpenFailure::Cause::NoLockFolder;
    } else if (error == QSerialPort::PermissionError || facts.holder) {
        failure.cause = OpenFailure::Cause::Busy;
        failure.holder = facts.holder;
    } else {
        failure.cause = OpenFailure::Cause::Other;
        failure.systemText = systemText;
    }
    return failure;
}

std::optional<OpenFailure> tryOpenDevice(const QString &device, const QList<PortInfo> &found)
{
    // A local lock, so this check does not touch any backend's m_lock.
    DeviceLock lock;
    if (const std::optional<OpenFailure> failure = failureBeforeOpen(device, lock)) return failure;
    QSerialPort serial;
    serial.setPortName(device);
    if (!serial.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = serial.error();
        const QString reason = serial.errorString();
        // On failure the lock is released before the device is inspected.
        lock.release();
        return diagnoseOpenFailure(error, reason, device, inspectDevice(device), found);
    }
    serial.close();
    return std::nullopt;
}

} // namespace zor::link
