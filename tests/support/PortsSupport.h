#pragma once

// Ports for tests: the environment and the user's configuration folder under a test's control,
// and a port catalogue that lists what the test says.
#include "link/PortCatalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <map>
#include <memory>
#include <optional>

namespace zor::test {

// Sets an environment variable (nullopt: removes it) until the end of the scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const std::optional<QString> &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name)) m_saved = qgetenv(name);
        set(value);
    }
    ~ScopedEnvironment()
    {
        if (m_saved)
            qputenv(m_name.constData(), *m_saved);
        else
            qunsetenv(m_name.constData());
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const std::optional<QString> &value)
    {
        if (value)
            qputenv(m_name.constData(), value->toLocal8Bit());
        else
            qunsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    std::optional<QByteArray> m_saved;
};

// A user of one's own for a test: an empty configuration folder (the assignments) and no
// ZOR_COMn, so that each COMn follows its assignment or the default.
class PortsUser
{
public:
    PortsUser()
        : m_config("XDG_CONFIG_HOME", m_dir.path()),
          m_com{std::make_unique<ScopedEnvironment>("ZOR_COM1", std::nullopt),
                std::make_unique<ScopedEnvironment>("ZOR_COM2", std::nullopt),
                std::make_unique<ScopedEnvironment>("ZOR_COM3", std::nullopt),
                std::make_unique<ScopedEnvironment>("ZOR_COM4", std::nullopt)}
    {
    }
    QString configFolder() const { return m_dir.path(); }
    ScopedEnvironment &com(int n) { return *m_com[std::size_t(n - 1)]; }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_config;
    std::array<std::unique_ptr<ScopedEnvironment>, 4> m_com;
};

// The machine's ports as the test sets them; a device opens unless failures names it.
class FakePortCatalogue : public link::PortCatalogue
{
public:
    QList<link::PortInfo> list;
    std::map<QString, link::OpenFailure> failures;
    mutable int listings = 0;
    mutable QStringList tried;

    QList<link::PortInfo> ports() const override
    {
        ++listings;
        return list;
    }
    std::optional<link::OpenFailure> tryOpen(const QString &device) const override
    {
        tried << device;
        const auto failure = failures.find(device);
        if (failure == failures.end()) return std::nullopt;
        return failure->second;
    }
};

// An FTDI adapter with its by-id name, as udev makes it.
inline link::PortInfo ftdiAdapter(int number = 0)
{
    link::PortInfo p;
    p.systemName = QStringLiteral("ttyUSB%1").arg(number);
    p.systemPath = QStringLiteral("/dev/") + p.systemName;
    p.stablePath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z%1-if00-port0")
                       .arg(number);
    p.description = QStringLiteral("FT232R USB UART");
    p.manufacturer = QStringLiteral("FTDI");
    p.serialNumber = QStringLiteral("A10K3Z%1").arg(number);
    p.vendorId = 0x0403;
    p.productId = 0x6001;
    return p;
}

// An on-board UART: no USB data, no stable name.
inline link::PortInfo onBoardPort(int number = 0)
{
    link::PortInfo p;
    p.systemName = QStringLiteral("ttyS%1").arg(number);
    p.systemPath = QStringLiteral("/dev/") + p.systemName;
    return p;
}

} // namespace zor::test
