#pragma once

#include "history/TaskRecord.h"
#include "tasks/TaskObserver.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

namespace zor::history {

class HistoryStore;

// What the program knows about a task when it starts, beyond what the sequence tells.
struct TaskContext
{
    QString program;
    QString portName;
    QString device;
    int rangeIndex = -1;
    QString digPath;                      // the .dig file of the task, if any
    std::optional<TaskName> taskName;     // instead of the sequence's kind (zorcfg verify)
    std::optional<meter::Words> expected; // what the task is checked against (TaskRecord)
    JobInfo job;
};

// Keeps one record per device task: observes the sequence and stores the record once, at the
// task's end. A record is never lost: while another program writes the history it waits (and
// says so); a history that still cannot be written gets the record in its pending journal,
// which goes in at its next open. Either gives one warning per task; the task is not affected.
class TaskRecorder : public tasks::TaskObserver
{
public:
    TaskRecorder(HistoryStore &store, std::function<TaskContext()> context,
                 std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // A warning line for the user: the record could not be stored.
    std::function<void(const QString &)> onWarning;
    // The record was stored under this id.
    std::function<void(qint64)> onRecorded;
    // What to note about the words a write pass sends (meter::limitNotes); the last pass's
    // note stays with the record.
    std::function<QStringList(const meter::Words &)> notesFor;
    // The record was not stored (it is pending, or lost when that failed too): why.
    std::function<void(const QString &)> onNotRecorded;

    void taskStarted(tasks::TaskKind kind) override;
    void message(const tasks::Message &message) override;
    void meterChanged(const tasks::MeterWords &meter) override;
    void readingConfirmed(tasks::CalibrationStep step, qint64 reading) override;
    void taskFailed(const tasks::TaskFailure &failure) override;
    void taskEnded(bool ok, const QString &failure) override;
    void taskStopped(const QString &why) override;
    void taskInterrupted(const QString &why) override;

private:
    void store(TaskRecord record);

    HistoryStore &m_store;
    std::function<TaskContext()> m_context;
    std::function<QDateTime()> m_now;
    std::optional<TaskRecord> m_record; // the task under way
    QStringList m_warnings;             // what the task warned of
};

} // namespace zor::history
