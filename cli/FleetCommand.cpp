/*
 * Lists each instrument in the history once, with its last task, verdict, as-left date, check
 * interval, next due date and state, either as a text table or as JSON fields on the Printer.
 * fleetCommand can first store a check interval for a tag. It then loads the fleet through
 * loadFleet and can narrow it by tag or serial number before handing it to show. printDue takes
 * the same path with neither the interval step nor the filter. show sets the "instruments" and
 * "dueWithinDays" fields before it prints either a table or a message.
 */
#include "cli/FleetCommand.h"

#include "cli/CommandContext.h"
#include "cli/HistoryCommands.h"
#include "history/Fleet.h"
#include "history/HistoryStore.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zor::cli {

namespace {

using history::FleetEntry;

// Header cells in the same order as the cells cellsOf returns, and with the same count, because
// printTable sizes its widths list from the header and indexes it with every row's cells.
constexpr Phrase kColumns[] = {
    {"Messstelle", "tag"},   {"Seriennummer", "serial number"}, {"letzte Aufgabe", "last task"},
    {"Prüfergebnis", "verdict"}, {"hinterlassen", "as left"},   {"Intervall", "interval"},
    {"fällig", "due"},       {"Stand", "state"},
};
// Used when the interval was set for the tag, kByDefault otherwise; %1 receives intervalMonths.
constexpr Phrase kMonths{"%1 Monate", "%1 months"};
constexpr Phrase kByDefault{"%1 Monate (Vorgabe)", "%1 months (default)"};
// %1 is the history file's path.
constexpr Phrase kNoInstruments{"keine Geräte im Verlauf (Einträge mit Messstelle oder "
                                "Seriennummer): %1",
                                "no instruments in the history (records with a tag or serial "
                                "number): %1"};
// %1 is the horizon in days.
constexpr Phrase kNoneDue{"kein Gerät ist überfällig, nie geprüft oder in %1 Tagen fällig",
                          "no instrument is overdue, never checked or due within %1 days"};
constexpr Phrase kIntervalSet{"Prüfintervall der Messstelle %1: %2 Monate",
                              "check interval of tag %1: %2 months"};
constexpr Phrase kIntervalNeedsTag{"fleet: --interval gehört zu --tag",
                                   "fleet: --interval goes with --tag"};
// %1 is the text given to --interval, unchanged.
constexpr Phrase kIntervalValue{"fleet: --interval nimmt eine ganze Zahl von Monaten ab 0, "
                                "nicht '%1'",
                                "fleet: --interval takes a whole number of months from 0, not "
                                "'%1'"};

// For example "2024-03-05", or "-" when there is no date.
QString dateText(const std::optional<QDate> &date)
{
    return date ? date->toString(Qt::ISODate) : QStringLiteral("-");
}

// The JSON counterpart of dateText: null instead of "-".
QJsonValue dateJson(const std::optional<QDate> &date)
{
    return date ? QJsonValue(date->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// An empty tag or serial number shows in JSON as null rather than "".
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Copies six keys from recordJson's full object, so the brief form has the same values as the full
// one, including a null id for a pending record.
QJsonObject taskJson(const history::TaskRecord &r)
{
    const QJsonObject full = recordJson(r);
    QJsonObject brief;
    for (const char *key : {"id", "uuid", "reportNumber", "time", "task", "result"})
        brief.insert(QLatin1String(key), full.value(QLatin1String(key)));
    return brief;
}

// lastTask and asLeft use the brief task form, and asLeft is null when the entry has no as-left
// record. intervalSet is the flag that makes the table add "(default)".
QJsonObject entryJson(const FleetEntry &e)
{
    return QJsonObject{
        {QStringLiteral("tag"), textOrNull(e.tag)},
        {QStringLiteral("serialNumber"), textOrNull(e.serialNumber)},
        {QStringLiteral("lastTask"), taskJson(e.last)},
        {QStringLiteral("verdict"), history::verdictKey(e.verdict)},
        {QStringLiteral("tasks"), e.tasks},
        {QStringLiteral("asLeft"), e.asLeft ? QJsonValue(taskJson(*e.asLeft))
                                            : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("asLeftDate"), dateJson(e.asLeftDate())},
        {QStringLiteral("intervalMonths"), e.intervalMonths},
        {QStringLiteral("intervalSet"), e.intervalSet},
        {QStringLiteral("nextDue"), dateJson(e.nextDue)},
        {QStringLiteral("state"), history::dueStateKey(e.state)},
    };
}

// The last-task cell is the local date, the task key and, in brackets, the report number, or the
// numeric id when the number is empty. For example, id 17 without a report number ends in "(17)".
QStringList cellsOf(const FleetEntry &e)
{
    const QString last = QStringLiteral("%1 %2 (%3)")
                             .arg(e.last.localTime().date().toString(Qt::ISODate),
                                  history::taskKey(e.last.task),
                                  e.last.reportNumber().isEmpty() ? QString::number(e.last.id)
                                                                  : e.last.reportNumber());
    // For example, intervalMonths 12 that was not set for the tag gives "12 months (default)".
    const QString interval = (e.intervalSet ? say(kMonths) : say(kByDefault)).arg(e.intervalMonths);
    return {e.tag.isEmpty() ? QStringLiteral("-") : e.tag,
            e.serialNumber.isEmpty() ? QStringLiteral("-") : e.serialNumber,
            last,
            history::verdictText(e.verdict),
            dateText(e.asLeftDate()),
            interval,
            dateText(e.nextDue),
            history::dueStateText(e.state)};
}

// The instruments as a table with its header, the columns as wide as their widest cell.
void printTable(Printer &p, const QList<FleetEntry> &fleet)
{
    // The header is the first row, so the column widths also cover the header texts.
    QList<QStringList> rows;
    QStringList header;
    for (const Phrase &column : kColumns)
        header << say(column);
    rows << header;
    for (const FleetEntry &e : fleet)
        rows << cellsOf(e);
    // Each width starts at 0 and grows to the longest cell of its column. Every cell but the last
    // is padded to its width plus two blanks, so columns stay at least two blanks apart and lines
    // end without trailing blanks. For example, a widest cell of 6 characters makes a column 8
    // wide.
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        p.data(line);
    }
}

// Reads all records and the stored intervals, takes today from the environment and passes the
// horizon in days. A store Error is printed in the user's language and becomes nullopt, which both
// callers turn into ExitFileFault.
std::optional<QList<FleetEntry>> loadFleet(Context &c, int days)
{
    try {
        return history::fleetOf(c.history.list(), c.history.checkIntervals(), c.env.now().date(),
                                days);
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return std::nullopt;
    }
}

// The fleet is taken by value, so filtering it leaves the caller's list alone. The JSON fields are
// set in both branches, so an empty result still gives an empty array. The exit code is ExitDone
// even when nothing is shown.
int show(Context &c, QList<FleetEntry> fleet, const std::optional<int> &dueDays)
{
    if (dueDays) fleet = history::dueOnly(fleet);
    QJsonArray list;
    for (const FleetEntry &e : fleet)
        list.append(entryJson(e));
    c.p.set(QStringLiteral("instruments"), list);
    c.p.set(QStringLiteral("dueWithinDays"), dueDays ? QJsonValue(*dueDays) : QJsonValue(QJsonValue::Null));
    if (fleet.isEmpty())
        c.p.message(dueDays ? say(kNoneDue).arg(*dueDays) : say(kNoInstruments).arg(c.history.path()));
    else
        printTable(c.p, fleet);
    return ExitDone;
}

} // namespace

int printDue(Context &c, int days)
{
    const auto fleet = loadFleet(c, days);
    // days serves both as the horizon and as dueDays, so the due-only filter always applies here.
    return fleet ? show(c, *fleet, days) : ExitFileFault;
}

int fleetCommand(Context &c)
{
    const HistoryOptions &h = c.o.history;
    // The interval is checked and stored before the fleet is loaded, so the listing already shows
    // the new value. Any failure returns before anything is listed.
    if (h.interval) {
        if (c.o.job.tag.isEmpty()) {
            c.p.error(say(kIntervalNeedsTag));
            return ExitUsage;
        }
        bool ok = false;
        const int months = h.interval->toInt(&ok);
        // A non-numeric text makes ok false. The accepted range is 0 to 1200 months (100 years),
        // so "-3" or "12x" ends with ExitUsage.
        if (!ok || months < 0 || months > 1200) {
            c.p.error(say(kIntervalValue).arg(*h.interval));
            return ExitUsage;
        }
        try {
            // Stored together with the current time; a store Error ends the command with
            // ExitFileFault.
            c.history.setCheckInterval(c.o.job.tag, months, c.env.now());
        } catch (const Error &e) {
            c.p.error(e.message(c.o.language));
            return ExitFileFault;
        }
        c.p.message(say(kIntervalSet).arg(c.o.job.tag).arg(months));
    }
    // Without --due the horizon is kDueSoonDays, but show receives h.dueDays, so no due-only
    // filter is applied.
    const int days = h.dueDays.value_or(history::kDueSoonDays);
    std::optional<QList<FleetEntry>> fleet = loadFleet(c, days);
    if (!fleet) return ExitFileFault;
    // --tag alone finds instruments; with --interval it names the one set.
    if (!c.o.job.tag.isEmpty() && !h.interval) {
        // A case-insensitive substring match on tag or serial number: "lt-3" finds "LT-301". If
        // nothing matches, show prints the no-instruments message.
        QList<FleetEntry> found;
        for (const FleetEntry &e : std::as_const(*fleet))
            if (e.tag.contains(c.o.job.tag, Qt::CaseInsensitive) ||
                e.serialNumber.contains(c.o.job.tag, Qt::CaseInsensitive))
                found << e;
        *fleet = found;
    }
    return show(c, *fleet, h.dueDays);
}

} // namespace zor::cli
