#pragma once

#include "history/Check.h"
#include "history/RecordColumns.h"
#include "history/TaskRecord.h"

#include <QDate>
#include <QList>
#include <optional>

namespace zor::history {

// The check interval of a tag that has none set [months].
inline constexpr int kDefaultIntervalMonths = 12;
// What "due soon" means where nothing else is asked [days].
inline constexpr int kDueSoonDays = 30;

enum class DueState {
    Overdue,    // its next due date has passed
    Unchecked,  // no record has left it configured or checked yet
    DueSoon,    // due within the days asked
    Later,      // due after them
    NoInterval, // its tag has the interval 0: no periodic check
};

// The tasks after which a meter counts as configured or checked, when they ended done and not
// failed against their configuration: the next due date counts from the newest such record.
// A kind of task that checks the meter adds itself here.
inline constexpr TaskName kTasksThatCheck[] = {TaskName::Write, TaskName::Calibrate,
                                               TaskName::Restore, TaskName::Verify};
bool leftConfiguredOrChecked(const TaskRecord &record);

// One instrument (tag and serial number, by the records' newest texts) of the history.
struct FleetEntry
{
    QString tag;
    QString serialNumber;
    TaskRecord last;   // its newest task
    Verdict verdict = Verdict::NotChecked; // the newest task's
    int tasks = 0;     // how many records it has
    std::optional<TaskRecord> asLeft; // the newest record that left it configured or checked
    int intervalMonths = kDefaultIntervalMonths;
    bool intervalSet = false;       // its tag has an interval of its own
    std::optional<QDate> nextDue;   // the date of asLeft plus the interval
    DueState state = DueState::Unchecked;

    std::optional<QDate> asLeftDate() const;
};

// Every instrument once, overdue first (longest first), then unchecked, due within
// dueSoonDays of today, later (soonest first), without an interval; the records with neither
// tag nor serial number belong to none.
QList<FleetEntry> fleetOf(const QList<TaskRecord> &records, const QList<CheckInterval> &intervals,
                          const QDate &today, int dueSoonDays = kDueSoonDays);
// Those unchecked, overdue or due within the days asked.
QList<FleetEntry> dueOnly(const QList<FleetEntry> &fleet);

// "unchecked", "overdue", "dueSoon", "later", "noInterval"
QString dueStateKey(DueState state);
// In the current language.
QString dueStateText(DueState state);

} // namespace zor::history
