#pragma once

#include "link/OpenFailure.h"

#include <QList>
#include <QString>
#include <optional>

namespace zor::link {

// A serial port of the machine.
struct PortInfo
{
    QString systemName;   // "ttyUSB0"
    QString systemPath;   // "/dev/ttyUSB0"
    QString stablePath;   // "/dev/serial/by-id/usb-FTDI_…-if00-port0"; empty where there is none
    QString description;  // "FT232R USB UART"
    QString manufacturer; // "FTDI"
    QString serialNumber;
    std::optional<quint16> vendorId; // USB only
    std::optional<quint16> productId;

    // What an assignment keeps: the stable path, which stays when the adapter moves to
    // another socket, else the system path.
    QString preferredPath() const { return stablePath.isEmpty() ? systemPath : stablePath; }
    // "ttyUSB0 (FT232R USB UART)": the port as messages name it.
    QString label() const;
    // "0403:6001"; empty without USB data.
    QString usbId() const;
    bool operator==(const PortInfo &) const = default;
};

// The machine's serial ports. Listing never opens a device.
class PortCatalogue
{
public:
    virtual ~PortCatalogue() = default;
    virtual QList<PortInfo> ports() const = 0;
    // Opens device as the program does and closes it again at once, without sending a byte:
    // nullopt when it opened, else why it did not.
    virtual std::optional<OpenFailure> tryOpen(const QString &device) const = 0;
};

// The real machine. On Linux the ports come from sysfs and the stable names from
// /dev/serial/by-id: QSerialPortInfo opens every 8250 UART to learn whether one is fitted (and
// /dev/ttyS0 may be the machine's console), while sysfs tells it without opening. Elsewhere
// from QSerialPortInfo.
class SystemPortCatalogue : public PortCatalogue
{
public:
    // The roots are for tests, which build a tree of the same shape.
    explicit SystemPortCatalogue(const QString &sysClassTty = QStringLiteral("/sys/class/tty"),
                                 const QString &dev = QStringLiteral("/dev"));
    QList<PortInfo> ports() const override;
    std::optional<OpenFailure> tryOpen(const QString &device) const override;

private:
    QString m_sysClassTty;
    QString m_dev;
};

} // namespace zor::link
