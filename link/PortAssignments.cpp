/*
 * Decides which device each COMn opens and keeps the user's choices of device. resolvePort takes a
 * non-empty ZOR_COMn environment variable first, then the assignment stored under ports/COMn in
 * the user settings, then the platform default, and originText and deviceWithOrigin say which of
 * these applied. deviceToKeep normalises what the user typed, assignDevice stores or removes it,
 * and assignmentWarning flags a target that is no terminal. deviceChoices builds the list that the
 * assignment window offers for one port.
 */
#include "link/PortAssignments.h"

#include "platform/Error.h"
#include "platform/UserSettings.h"
#include "texts/Phrase.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zor::link {

namespace {

const Phrase kDefault{"Vorgabe", "default"};
const Phrase kAssignment{"Zuordnung", "assignment"};
const Phrase kEnvironment{"Umgebungsvariable %1", "environment variable %1"};
const Phrase kDefaultChoice{"Vorgabe: %1", "default: %1"};
const Phrase kNotPluggedIn{"%1 (nicht angeschlossen)", "%1 (not plugged in)"};
const Phrase kCannotSave{"Die Zuordnung der Schnittstellen lässt sich nicht speichern: %1",
                         "The port assignment cannot be saved: %1"};
// Appended after kCannotSave, with %1 the COMn name.
const Phrase kUnchanged{"; %1 bleibt, wie es war.", "; %1 stays as it was."};
// %1 COMn, %2 device, %3 what it is
const Phrase kNotSerial{"%1: %2 ist keine serielle Schnittstelle (%3); die Zuordnung gilt, aber "
                        "der Port wird sich so nicht öffnen lassen.",
                        "%1: %2 is not a serial port (%3); the assignment holds, but the port "
                        "will not open so."};

// Example: n = 2 gives "ports/COM2", the COM2 entry of the [ports] group.
QString key(int n)
{
    return QStringLiteral("ports/COM%1").arg(n);
}

} // namespace

QString comName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

QByteArray environmentName(int n)
{
    return "ZOR_COM" + QByteArray::number(n);
}

QString defaultDevice(int n)
{
#ifdef Q_OS_WIN
    return comName(n);
#else
    // n counts from 1: COM1 gives /dev/ttyUSB0.
    return QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
#endif
}

ResolvedPort resolvePort(int n, const std::optional<QString> &environment, const QString &assigned)
{
    // A variable that is set but empty falls through to the assignment and the default.
    if (environment && !environment->isEmpty()) return {n, *environment, PortOrigin::Environment};
    if (!assigned.isEmpty()) return {n, assigned, PortOrigin::Assignment};
    return {n, defaultDevice(n), PortOrigin::Default};
}

ResolvedPort resolvePort(int n)
{
    const QByteArray name = environmentName(n);
    std::optional<QString> environment;
    if (qEnvironmentVariableIsSet(name.constData()))
        environment = qEnvironmentVariable(name.constData());
    return resolvePort(n, environment, assignedDevice(n));
}

QString assignedDevice(int n)
{
    // A missing key reads as an empty string, which means no assignment.
    return userSettings()->value(key(n)).toString();
}

void assignDevice(int n, const QString &device)
{
    try {
        // writeUserSettings may throw zor::Error, which is caught below. An empty device removes
        // the key rather than storing an empty value.
        writeUserSettings([&](QSettings &settings) {
            if (device.isEmpty())
                settings.remove(key(n));
            else
                settings.setValue(key(n), device);
        });
    } catch (const Error &e) {
        // What happened, and that COMn stays as it was.
        const auto text = [&](int language) {
            // Built once per language index so that the new Error carries both texts.
            return say(kCannotSave, language).arg(e.message(language)) +
                   say(kUnchanged, language).arg(comName(n));
        };
        throw Error(text(0), text(1));
    }
}

QString assignmentWarning(int n, const QString &device)
{
    if (device.isEmpty()) return {};
    const std::optional<NotATerminal> what = notATerminal(device);
    // nullopt also covers a path that does not exist, so an adapter that is not plugged in draws
    // no warning.
    return what ? say(kNotSerial).arg(comName(n), device, notATerminalText(*what)) : QString();
}

QString deviceToKeep(const QString &given, const QList<PortInfo> &found)
{
    // An empty result, given to assignDevice, removes the assignment.
    const QString device = given.trimmed();
    if (device.isEmpty()) return {};
    // canonicalFilePath resolves symbolic links, so an alias of a found port matches through its
    // systemPath; for a path that does not exist it is empty and is not compared.
    const QString real = QFileInfo(device).canonicalFilePath();
    for (const PortInfo &port : found)
        if (device == port.systemName || device == port.systemPath ||
            (!port.stablePath.isEmpty() && device == port.stablePath) ||
            (!real.isEmpty() && real == port.systemPath))
            return port.preferredPath();
#ifdef Q_OS_WIN
    return device;
#else
    // "ttyUSB0" names /dev/ttyUSB0; any other relative path is taken from here.
    if (!device.contains(u'/') && QFileInfo::exists(QStringLiteral("/dev/") + device))
        return QStringLiteral("/dev/") + device;
    // cleanPath drops "." and ".." parts, so "./a/../b" in /home/u is kept as /home/u/b.
    return QDir::cleanPath(QFileInfo(device).absoluteFilePath());
#endif
}

QString originText(const ResolvedPort &port, int language)
{
    switch (port.origin) {
    case PortOrigin::Environment:
        return say(kEnvironment, language).arg(QLatin1String(environmentName(port.number)));
    case PortOrigin::Assignment:
        return say(kAssignment, language);
    case PortOrigin::Default:
        return say(kDefault, language);
    case PortOrigin::Given:
        return QStringLiteral("--device");
    }
    return {};
}

QString deviceWithOrigin(const ResolvedPort &port, int language)
{
    return QStringLiteral("%1 (%2)").arg(port.device, originText(port, language));
}

QList<DeviceChoice> deviceChoices(int n, const QList<PortInfo> &found, const QString &assigned,
                                  int language)
{
    // The first entry is always the default, with an empty device.
    QList<DeviceChoice> choices{{say(kDefaultChoice, language).arg(defaultDevice(n)), QString()}};
    // An empty assignment is the default entry, so nothing needs adding for it.
    bool assignedFound = assigned.isEmpty();
    for (const PortInfo &port : found) {
        QString text = port.label();
        if (!port.serialNumber.isEmpty()) text += QStringLiteral(" #") + port.serialNumber;
        choices.append({text, port.preferredPath()});
        // The entry keeps the assigned string itself, so it compares equal to the current
        // assignment even when that is the system path.
        if (assigned == port.preferredPath() || assigned == port.systemPath) {
            choices.last().device = assigned;
            assignedFound = true;
        }
    }
    // Example: an assigned "/dev/ttyUSB3" that is absent is shown as "/dev/ttyUSB3 (not plugged
    // in)"; one that exists, such as a pseudo-terminal, is shown as it is.
    if (!assignedFound)
        choices.append(
            {QFileInfo::exists(assigned) ? assigned : say(kNotPluggedIn, language).arg(assigned),
             assigned});
    return choices;
}

} // namespace zor::link
