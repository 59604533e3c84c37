/*
 * fleetOf groups the history's non-pending records by tag and serial number, newest first. For
 * each meter it keeps the newest record and its verdict, a count of its tasks, and the newest
 * record that left it configured or checked. From that record's date and the tag's interval it
 * derives the next due date and state, then sorts the meters. dueOnly filters the result, and the
 * key and text lookups scan kStates.
 */
#include "history/Fleet.h"

#include "texts/Phrase.h"

#include <QHash>
#include <algorithm>

namespace zor::history {

namespace {

struct DueStateName
{
    DueState state;
    const char *key;
    Phrase text;
};

// Both lookups scan this table; a state missing from it gives an empty string.
constexpr DueStateName kStates[] = {
    {DueState::Overdue, "overdue", {"überfällig", "overdue"}},
    {DueState::Unchecked, "unchecked", {"nie geprüft", "never checked"}},
    {DueState::DueSoon, "dueSoon", {"bald fällig", "due soon"}},
    {DueState::Later, "later", {"in Ordnung", "in order"}},
    {DueState::NoInterval, "noInterval", {"ohne Prüfintervall", "no check interval"}},
};

} // namespace

bool leftConfiguredOrChecked(const TaskRecord &r)
{
    // Done, of a task that checks, and not Failed: a NotChecked record still counts.
    return r.done && std::find(std::begin(kTasksThatCheck), std::end(kTasksThatCheck), r.task) !=
                         std::end(kTasksThatCheck) &&
           checkOf(r).verdict != Verdict::Failed;
}

std::optional<QDate> FleetEntry::asLeftDate() const
{
    return asLeft ? std::optional<QDate>(asLeft->localTime().date()) : std::nullopt;
}

QList<FleetEntry> fleetOf(const QList<TaskRecord> &records, const QList<CheckInterval> &intervals,
                          const QDate &today, int dueSoonDays)
{
    QHash<QString, int> months;
    for (const CheckInterval &i : intervals)
        months.insert(i.tag, i.months);
    QList<FleetEntry> fleet;
    QHash<QPair<QString, QString>, qsizetype> index;
    // Newest first, as the history lists them; pending records have no place in it yet.
    QList<const TaskRecord *> newestFirst;
    for (const TaskRecord &r : records)
        if (!r.pending) newestFirst << &r;
    // stable_sort keeps records with equal times in their input order.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const TaskRecord *a, const TaskRecord *b) { return a->timeUtc > b->timeUtc; });
    for (const TaskRecord *r : newestFirst) {
        // A record with neither tag nor serial number belongs to no meter.
        if (r->job.tag.isEmpty() && r->job.serialNumber.isEmpty()) continue;
        const QPair<QString, QString> key{r->job.tag, r->job.serialNumber};
        auto at = index.find(key);
        if (at == index.end()) {
            FleetEntry e;
            e.tag = r->job.tag;
            e.serialNumber = r->job.serialNumber;
            // The first record met for a key is its newest, so last and verdict come from it.
            e.last = *r;
            e.verdict = checkOf(*r).verdict;
            at = index.insert(key, fleet.size());
            fleet << e;
        }
        FleetEntry &e = fleet[*at];
        ++e.tasks;
        // Only the first qualifying record, the newest, sets asLeft.
        if (!e.asLeft && leftConfiguredOrChecked(*r)) e.asLeft = *r;
    }
    for (FleetEntry &e : fleet) {
        e.intervalSet = months.contains(e.tag);
        // A tag without an interval gets kDefaultIntervalMonths, and intervalSet stays false.
        e.intervalMonths = months.value(e.tag, kDefaultIntervalMonths);
        if (e.intervalMonths == 0)
            e.state = DueState::NoInterval;
        else if (const std::optional<QDate> left = e.asLeftDate()) {
            e.nextDue = left->addMonths(e.intervalMonths);
            // With 12 months and a left date D, the due date is D plus 12 months: before today it
            // is Overdue, otherwise within dueSoonDays of today (say 30) it is DueSoon, else
            // Later.
            e.state = *e.nextDue < today                    ? DueState::Overdue
                      : *e.nextDue <= today.addDays(dueSoonDays) ? DueState::DueSoon
                                                                 : DueState::Later;
        }
    }
    // Meters sort by the state's enum order, then by due date (a missing date sorts first), then
    // by tag and serial number.
    std::stable_sort(fleet.begin(), fleet.end(), [](const FleetEntry &a, const FleetEntry &b) {
        if (a.state != b.state) return int(a.state) < int(b.state);
        if (a.nextDue != b.nextDue) return a.nextDue < b.nextDue;
        return std::pair(a.tag, a.serialNumber) < std::pair(b.tag, b.serialNumber);
    });
    return fleet;
}

QList<FleetEntry> dueOnly(const QList<FleetEntry> &fleet)
{
    QList<FleetEntry> due;
    // Keeps the states that need attention: Unchecked, Overdue and DueSoon.
    for (const FleetEntry &e : fleet)
        if (e.state == DueState::Unchecked || e.state == DueState::Overdue ||
            e.state == DueState::DueSoon)
            due << e;
    return due;
}

QString dueStateKey(DueState state)
{
    for (const DueStateName &s : kStates)
        if (s.state == state) return QLatin1String(s.key);
    return {};
}

QString dueStateText(DueState state)
{
    for (const DueStateName &s : kStates)
        if (s.state == state) return say(s.text);
    return {};
}

} // namespace zor::history
