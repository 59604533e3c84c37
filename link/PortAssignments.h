#pragma once

#include "link/PortCatalogue.h"

#include <QList>
#include <QString>
#include <optional>

namespace zor::link {

// Where the device behind COMn came from.
enum class PortOrigin {
    Environment, // $ZOR_COMn
    Assignment,  // the user's assignment (the assignment window, zorcfg ports --assign)
    Default,     // /dev/ttyUSB<n-1>; COMn on Windows
    Given,       // zorcfg --device
};

struct ResolvedPort
{
    int number = 1;
    QString device;
    PortOrigin origin = PortOrigin::Default;

    bool operator==(const ResolvedPort &) const = default;
};

// COMn resolves in this order: $ZOR_COMn when set and not empty, the assignment, the default.
// The one resolution of zor48x24 and zorcfg.
ResolvedPort resolvePort(int n, const std::optional<QString> &environment, const QString &assigned);
// With the process environment and the user's assignments.
ResolvedPort resolvePort(int n);
QString defaultDevice(int n);
// "COM2": the name port n goes by in the windows, the settings files and zorcfg.
QString comName(int n);
// "ZOR_COM2": the environment variable that names port n's device first.
QByteArray environmentName(int n);

// The assignments, kept per user in userSettings() ([ports] COM1=…). Empty: none.
QString assignedDevice(int n);
// An empty device removes the assignment. Throws zor::Error saying what happened when the
// settings cannot be written; the assignment then stays as it was.
void assignDevice(int n, const QString &device);

// A warning for an assignment of device to COMn that will not open as a serial port (a file,
// /dev/null, …): "COM1: /dev/null is not a serial port (…); …", in Language. Empty otherwise.
QString assignmentWarning(int n, const QString &device);

// What an assignment of device keeps: a port found by its system name or path is kept by its
// stable path (a USB adapter's by-id name), anything else by its absolute path as given.
QString deviceToKeep(const QString &device, const QList<PortInfo> &found);

// "Vorgabe" / "default", "Zuordnung" / "assignment", "Umgebungsvariable ZOR_COM2" /
// "environment variable ZOR_COM2", "--device"
QString originText(const ResolvedPort &port, int language);
// "/dev/ttyUSB1 (Vorgabe)"
QString deviceWithOrigin(const ResolvedPort &port, int language);

// One entry of a COMn's device choice in the assignment window.
struct DeviceChoice
{
    QString text;   // as shown
    QString device; // what the assignment keeps; empty: the default
    bool operator==(const DeviceChoice &) const = default;
};
// The default, each port found, and the current assignment when it is none of them (a
// pseudo-terminal, an adapter not plugged in).
QList<DeviceChoice> deviceChoices(int n, const QList<PortInfo> &found, const QString &assigned,
                                  int language);

} // namespace zor::link
