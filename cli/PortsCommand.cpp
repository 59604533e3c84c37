/*
 * Lists the serial ports the catalogue finds and where COM1 to COM4 lead, after first applying any
 * --assign or --unassign change. portsCommand reads the catalogue once, up front, so the device
 * given to --assign is matched against the same list that is printed. If an assignment change
 * throws, the command ends with ExitFileFault before anything is listed. Warnings about a device
 * that is absent now, or about an environment variable that wins, go to the error stream. Each
 * port and each COM slot is written both as a text line and into a JSON array on the Printer.
 */
#include "cli/PortsCommand.h"

#include "cli/Output.h"
#include "link/PortAssignments.h"
#include "link/PortCatalogue.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace zor::cli {

namespace {

const Phrase kFound{"Gefundene Schnittstellen:", "Ports found:"};
const Phrase kNone{"  keine", "  none"};
const Phrase kAssignments{"Zuordnung:", "Assignment:"};
// %1 COMn, %2 device
const Phrase kNotThere{"%1: %2 ist jetzt nicht da; die Zuordnung gilt, sobald es da ist.",
                       "%1: %2 is not there now; the assignment holds once it is."};
// %1 COMn, %2 ZOR_COMn
const Phrase kEnvironmentFirst{"%1: %2 ist gesetzt und geht der Zuordnung vor.",
                               "%1: %2 is set and comes before the assignment."};

// Maps each PortOrigin to the key used in the JSON "source" field; Given is reported as "device".
QString sourceName(link::PortOrigin origin)
{
    switch (origin) {
    case link::PortOrigin::Environment:
        return QStringLiteral("environment");
    case link::PortOrigin::Assignment:
        return QStringLiteral("assignment");
    case link::PortOrigin::Default:
        return QStringLiteral("default");
    case link::PortOrigin::Given:
        return QStringLiteral("device");
    }
    // Reached only for a value outside the four enumerators, and gives an empty string.
    return {};
}

// "ttyUSB0  FT232R USB UART, FTDI, #A10K3Z, USB 0403:6001"
QString portLine(const link::PortInfo &port)
{
    // Empty details are skipped, so no ", ," gaps appear: a port with only a serial number "A1"
    // gives "  ttyUSB0  #A1".
    QStringList details;
    for (const QString &detail : {port.description, port.manufacturer})
        if (!detail.isEmpty()) details << detail;
    if (!port.serialNumber.isEmpty()) details << u'#' + port.serialNumber;
    if (!port.usbId().isEmpty()) details << QStringLiteral("USB ") + port.usbId();
    // With no details at all, the line is the indented system name alone, with no trailing spaces.
    if (details.isEmpty()) return QStringLiteral("  ") + port.systemName;
    return QStringLiteral("  %1  %2").arg(port.systemName, details.join(QStringLiteral(", ")));
}

QJsonObject portJson(const link::PortInfo &port)
{
    QJsonObject o{{QStringLiteral("name"), port.systemName},
                  {QStringLiteral("path"), port.systemPath},
                  {QStringLiteral("stablePath"), port.stablePath},
                  {QStringLiteral("description"), port.description},
                  {QStringLiteral("manufacturer"), port.manufacturer},
                  {QStringLiteral("serialNumber"), port.serialNumber}};
    // vendorId and productId are optional, so their keys are left out when absent rather than
    // written as 0 or null.
    if (port.vendorId) o.insert(QStringLiteral("vendorId"), *port.vendorId);
    if (port.productId) o.insert(QStringLiteral("productId"), *port.productId);
    return o;
}

} // namespace

int portsCommand(const Options &o, Environment &env, Printer &p)
{
    const QList<link::PortInfo> found = env.portCatalogue().ports();
    try {
        if (o.assign) {
            const auto &[n, given] = *o.assign;
            // deviceToKeep turns the given device into the string that is stored, using the ports
            // found; that stored string, not the given one, is what gets checked for existence
            // below.
            const QString kept = link::deviceToKeep(given, found);
            link::assignDevice(n, kept);
            // A device that is absent is only a warning, because the assignment has already been
            // stored by then.
            if (!QFileInfo::exists(kept)) p.error(say(kNotThere).arg(link::comName(n), kept));
            const QString warning = link::assignmentWarning(n, kept);
            if (!warning.isEmpty()) p.error(warning);
        }
        // Unassigning stores an empty device for that number.
        if (o.unassign) link::assignDevice(*o.unassign, QString());
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return ExitFileFault;
    }
    // This is the number changed in this run: 0 when neither option is given, which skips the
    // check. If both options are given, the --assign number is the one checked.
    const int changed = o.assign ? o.assign->first : o.unassign.value_or(0);
    // resolvePort reports Environment when the variable named by environmentName wins over the
    // stored assignment, so the change just made has no effect while that variable is set.
    if (changed != 0 && link::resolvePort(changed).origin == link::PortOrigin::Environment)
        p.error(say(kEnvironmentFirst)
                    .arg(link::comName(changed), QLatin1String(link::environmentName(changed))));

    p.data(say(kFound));
    QJsonArray ports;
    for (const link::PortInfo &port : found) {
        p.data(portLine(port));
        p.data(QStringLiteral("    ") + port.preferredPath());
        ports.append(portJson(port));
    }
    // With no ports, the "none" line follows the header and the JSON array stays empty.
    if (found.isEmpty()) p.data(say(kNone));
    p.set(QStringLiteral("ports"), ports);

    p.data(say(kAssignments));
    QJsonArray assignments;
    // All four slots are resolved after the changes above, so the listing already shows the new
    // state.
    for (int n = 1; n <= 4; ++n) {
        const link::ResolvedPort port = link::resolvePort(n);
        p.data(QStringLiteral("  %1: %2")
                   .arg(link::comName(n), link::deviceWithOrigin(port, zor::Language)));
        // "assigned" holds the stored assignment even when another origin wins, so the JSON shows
        // both what is stored and what is in effect.
        assignments.append(QJsonObject{{QStringLiteral("port"), link::comName(n)},
                                       {QStringLiteral("device"), port.device},
                                       {QStringLiteral("source"), sourceName(port.origin)},
                                       {QStringLiteral("assigned"), link::assignedDevice(n)}});
    }
    p.set(QStringLiteral("assignments"), assignments);
    return ExitDone;
}

const link::PortCatalogue &Environment::portCatalogue() const
{
    // This is a function-local static: one SystemPortCatalogue is built on the first call and
    // shared by every Environment.
    static const link::SystemPortCatalogue machine;
    return machine;
}

} // namespace zor::cli
