/*
 * Lists the machine's serial ports as PortInfo entries. On Linux it walks the given sys/class/tty
 * and dev folders, keeps ttys that have a device link and a type other than 0, and adds by-id
 * stable names and USB attributes read from sysfs. Elsewhere it copies what QSerialPortInfo
 * reports. Both lists are sorted naturally. tryOpen hands a device and a fresh list to
 * tryOpenDevice.
 */
#include "link/PortCatalogue.h"

#include "link/QSerialPortBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace zor::link {

namespace {

// An unreadable file gives an empty string; trimming drops the newline that sysfs values end with.
QString readAttribute(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

std::optional<quint16> hexAttribute(const QString &path)
{
    bool ok = false;
    // Read as hex: "1a2b" gives 0x1a2b. A non-hex value, or one above 0xFFFF, gives nullopt.
    const uint value = readAttribute(path).toUInt(&ok, 16);
    return ok && value <= 0xFFFF ? std::optional<quint16>(quint16(value)) : std::nullopt;
}

// ttyS2 before ttyS10, ttyACM before ttyS before ttyUSB.
bool naturalLess(const PortInfo &a, const PortInfo &b)
{
    // Splits off the trailing digits: "ttyS10" gives "ttyS" and "10". Prefixes compare as text
    // first, then the numbers; a name without digits counts as number 0.
    static const QRegularExpression split(QStringLiteral("^(.*?)(\\d*)$"));
    const auto ma = split.match(a.systemName), mb = split.match(b.systemName);
    if (ma.captured(1) != mb.captured(1)) return ma.captured(1) < mb.captured(1);
    return ma.captured(2).toLongLong() < mb.captured(2).toLongLong();
}

// The USB device above a tty's device in sysfs: the first folder up with an idVendor.
void addUsbData(PortInfo &port, const QString &deviceLink)
{
    QString folder = QFileInfo(deviceLink).canonicalFilePath();
    // Checks the resolved folder and at most three parents, and stops early on an empty path.
    for (int up = 0; up < 4 && !folder.isEmpty(); ++up, folder = QFileInfo(folder).path()) {
        if (!QFileInfo::exists(folder + QStringLiteral("/idVendor"))) continue;
        port.vendorId = hexAttribute(folder + QStringLiteral("/idVendor"));
        port.productId = hexAttribute(folder + QStringLiteral("/idProduct"));
        port.description = readAttribute(folder + QStringLiteral("/product"));
        port.manufacturer = readAttribute(folder + QStringLiteral("/manufacturer"));
        port.serialNumber = readAttribute(folder + QStringLiteral("/serial"));
        return;
    }
}

#ifdef Q_OS_LINUX
QList<PortInfo> sysfsPorts(const QString &sysClassTty, const QString &dev)
{
    // Stable names: /dev/serial/by-id/<name> → ../../ttyUSB0
    QHash<QString, QString> stable;
    const QDir byId(dev + QStringLiteral("/serial/by-id"));
    // Entries come sorted by name and the first link to a target is kept, so a tty with several
    // by-id names keeps the first one in name order.
    for (const QFileInfo &link :
         byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (link.isSymLink() && !stable.contains(QFileInfo(link.symLinkTarget()).fileName()))
            stable.insert(QFileInfo(link.symLinkTarget()).fileName(), link.filePath());

    QList<PortInfo> ports;
    const QDir ttys(sysClassTty);
    for (const QString &name :
         ttys.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString tty = ttys.filePath(name);
        // Virtual terminals and ptys have no device behind them.
        const QString deviceLink = tty + QStringLiteral("/device");
        if (!QFileInfo::exists(deviceLink)) continue;
        // An 8250 slot without a UART fitted reports type 0.
        const QString type = readAttribute(tty + QStringLiteral("/type"));
        if (type == QLatin1String("0")) continue;
        PortInfo port;
        port.systemName = name;
        // Built from the dev folder and the tty's name, not read from the device.
        port.systemPath = dev + u'/' + name;
        // Empty when no by-id link points at this tty.
        port.stablePath = stable.value(name);
        addUsbData(port, deviceLink);
        ports << port;
    }
    std::sort(ports.begin(), ports.end(), naturalLess);
    return ports;
}

#else
QList<PortInfo> serialPortInfoPorts()
{
    QList<PortInfo> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortInfo port;
        port.systemName = info.portName();
        port.systemPath = info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier()) port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) port.productId = info.productIdentifier();
        ports << port;
    }
    std::sort(ports.begin(), ports.end(), naturalLess);
    return ports;
}
#endif

} // namespace

QString PortInfo::label() const
{
    // Example: systemName "ttyUSB0" with description "USB Serial" gives "ttyUSB0 (USB Serial)".
    return description.isEmpty() ? systemName
                                 : QStringLiteral("%1 (%2)").arg(systemName, description);
}

QString PortInfo::usbId() const
{
    if (!vendorId || !productId) return {};
    // Lowercase hex padded to four digits, such as "1a2b:0003"; empty when either id is missing.
    return QStringLiteral("%1:%2")
        .arg(*vendorId, 4, 16, QLatin1Char('0'))
        .arg(*productId, 4, 16, QLatin1Char('0'));
}

SystemPortCatalogue::SystemPortCatalogue(const QString &sysClassTty, const QString &dev)
    : m_sysClassTty(sysClassTty), m_dev(dev)
{
}

QList<PortInfo> SystemPortCatalogue::ports() const
{
#ifdef Q_OS_LINUX
    return sysfsPorts(m_sysClassTty, m_dev);
#else
    return serialPortInfoPorts();
#endif
}

std::optional<OpenFailure> SystemPortCatalogue::tryOpen(const QString &device) const
{
    // The port list is read again on each call.
    return tryOpenDevice(device, ports());
}

} // namespace zor::link
