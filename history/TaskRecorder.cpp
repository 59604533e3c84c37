/*
 * Builds one TaskRecord per device task from the task observer calls and stores it when the task
 * ends. taskStarted opens m_record from the context and the clock. message, meterChanged,
 * readingConfirmed and taskFailed fill it only while one is open. taskEnded, taskStopped and
 * taskInterrupted close it and hand a copy to store(). store() tries the HistoryStore once, and
 * once more with its lock wait when the history is locked; otherwise it keeps the record in the
 * pending journal and reports through the callbacks.
 */
#include "history/TaskRecorder.h"

#include "history/HistoryStore.h"
#include "history/Origin.h"
#include "platform/Error.h"
#include "platform/FileRead.h"
#include "tasks/TaskSequence.h"
#include "texts/Phrase.h"


namespace zor::history {

namespace {

constexpr Phrase kNotStored{"Verlauf nicht gespeichert (das Gerät ist davon nicht betroffen): %1",
                            "history not saved (the device is not affected): %1"};
constexpr Phrase kWaiting{"Verlauf: ein anderes Programm schreibt gerade hinein; es wird bis zu "
                          "%1 s gewartet …",
                          "history: another program is writing to it; waiting up to %1 s …"};
// %1 why, %2 the pending journal
constexpr Phrase kPending{"%1; der Eintrag wartet in %2 und kommt beim nächsten Öffnen in den "
                          "Verlauf",
                          "%1; the record waits in %2 and goes into the history at its next "
                          "open"};

// Write and WriteAndCheck both record as Write; the final return only serves values outside the
// enumerators.
TaskName nameOf(tasks::TaskKind kind)
{
    switch (kind) {
    case tasks::TaskKind::Read:
        return TaskName::Read;
    case tasks::TaskKind::Write:
    case tasks::TaskKind::WriteAndCheck:
        return TaskName::Write;
    case tasks::TaskKind::Verify:
        return TaskName::Verify;
    case tasks::TaskKind::CalibrateAndWrite:
        return TaskName::Calibrate;
    case tasks::TaskKind::Restore:
        return TaskName::Restore;
    }
    return TaskName::Read;
}

// The settings file's text as it is now; a file that cannot be read leaves none.
QString fileText(const QString &path)
{
    // A task without a .dig file keeps no text.
    if (path.isEmpty()) return {};
    try {
        // Read as Latin-1, so each byte becomes one character; a read error leaves the text empty
        // and does not touch the task.
        return QString::fromLatin1(readWholeFile(path, 64 * 1024));
    } catch (const Error &) {
        return {};
    }
}

} // namespace

TaskRecorder::TaskRecorder(HistoryStore &store, std::function<TaskContext()> context,
                           std::function<QDateTime()> now)
    : m_store(store), m_context(std::move(context)), m_now(std::move(now))
{
}

void TaskRecorder::taskStarted(tasks::TaskKind kind)
{
    // Without a context function the record starts from an empty TaskContext.
    const TaskContext c = m_context ? m_context() : TaskContext{};
    TaskRecord r;
    // Known from the start: a record kept pending and merged later is still the same record.
    r.uuid = newGlobalId();
    r.originHost = thisHost();
    r.originUser = thisUser();
    r.program = c.program;
    // The context's name wins over the sequence's kind; without one, WriteAndCheck becomes Write.
    r.task = c.taskName.value_or(nameOf(kind));
    r.portName = c.portName;
    r.device = c.device;
    r.rangeIndex = c.rangeIndex;
    r.digPath = c.digPath;
    // The file's text is taken at the start, so later edits to the file do not change the record.
    r.digText = fileText(c.digPath);
    // Warnings of the previous task are dropped here, not at its end.
    m_warnings.clear();
    r.expected = c.expected;
    r.job = c.job;
    // m_now can be replaced, and the offset is taken from the same instant, so timeText reproduces
    // the local time exactly.
    const QDateTime now = m_now();
    r.timeUtc = now.toUTC();
    r.utcOffsetS = now.offsetFromUtc();
    // A second taskStarted without an end replaces the record under way, which is then never
    // stored.
    m_record = r;
}

void TaskRecorder::message(const tasks::Message &message)
{
    // Warnings are collected only while a task is open and become the failure text of a task that
    // succeeds.
    if (m_record && message.kind == tasks::MessageKind::Warning) m_warnings << message.text;
}

void TaskRecorder::meterChanged(const tasks::MeterWords &meter)
{
    if (!m_record) return;
    m_record->asFound = meter.asFound;
    // The note is recomputed only when the written words change: the same words sent again keep
    // it, while no written words or no notesFor clear it.
    if (meter.written != m_record->asLeft)
        m_record->note = meter.written && notesFor ? notesFor(*meter.written).join(u'\n') : QString();
    m_record->asLeft = meter.written;
    m_record->asLeftAcknowledged = meter.acknowledged;
    m_record->readBack = meter.readBack;
}

void TaskRecorder::readingConfirmed(tasks::CalibrationStep step, qint64 reading)
{
    if (!m_record) return;
    (step == tasks::CalibrationStep::Offset ? m_record->offsetReading : m_record->gainReading) =
        reading;
}

void TaskRecorder::taskFailed(const tasks::TaskFailure &failure)
{
    // Only the code is kept here; the text the user saw comes with taskEnded.
    if (m_record) m_record->failureCode = failure;
}

void TaskRecorder::taskStopped(const QString &why)
{
    // Stopped counts as failed without the interrupted flag.
    taskEnded(false, why);
}

void TaskRecorder::taskInterrupted(const QString &why)
{
    if (m_record) m_record->interrupted = true; // its code came with taskFailed
    taskEnded(false, why);
}

void TaskRecorder::taskEnded(bool ok, const QString &failure)
{
    if (!m_record) return;
    // m_record is cleared before store(), so a second end call for the same task stores nothing.
    TaskRecord r = *m_record;
    m_record.reset();
    // ok: the collected warnings joined with "; " (empty when none); not ok: the given reason,
    // even if empty.
    r.done = ok;
    // A task done with warnings keeps them where a failed one keeps why.
    r.failure = ok ? m_warnings.join(QStringLiteral("; ")) : failure;
    store(r);
}

void TaskRecorder::store(TaskRecord r)
{
    const auto stored = [this](qint64 id) {
        if (onRecorded) onRecorded(id);
    };
    try {
        // On success the callback runs and nothing below does; the lambda returns void, so this
        // return is one.
        return stored(m_store.add(r));
    } catch (const HistoryLocked &) {
        // The wait is rounded up to whole seconds: lockWaitMs 2500 gives (2500 + 999) / 1000 = 3
        // s.
        if (onWarning) onWarning(say(kWaiting).arg((m_store.lockWaitMs() + 999) / 1000));
        try {
            // The second and last try, now waiting up to lockWaitMs; any Error from it makes the
            // record pending.
            return stored(m_store.add(r, m_store.lockWaitMs()));
        } catch (const Error &e) {
            r.pendingReason = e.message();
        }
    } catch (const Error &e) {
        r.pendingReason = e.message();
    }
    QString why;
    try {
        // On success the message names the journal path. If the journal fails too, both reasons
        // are joined and the record is kept nowhere.
        m_store.keepPending(r);
        why = say(kPending).arg(r.pendingReason, m_store.pendingPath());
    } catch (const Error &e) {
        why = r.pendingReason + QStringLiteral("; ") + e.message(Language);
    }
    // onWarning gets the reason with its prefix, after the waiting note if there was one;
    // onNotRecorded gets it bare.
    if (onWarning) onWarning(say(kNotStored).arg(why));
    if (onNotRecorded) onNotRecorded(why);
}

} // namespace zor::history
