#include "history/TaskRecorder.h"

#include "history/HistoryStore.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QFile>

namespace zor::history {

namespace {

constexpr Phrase kNotStored{"Verlauf nicht gespeichert (das Gerät ist davon nicht betroffen): %1",
                            "history not saved (the device is not affected): %1"};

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
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.read(64 * 1024));
}

} // namespace

TaskRecorder::TaskRecorder(HistoryStore &store, std::function<TaskContext()> context,
                           std::function<QDateTime()> now)
    : m_store(store), m_context(std::move(context)), m_now(std::move(now))
{
}

void TaskRecorder::taskStarted(tasks::TaskKind kind)
{
    const TaskContext c = m_context ? m_context() : TaskContext{};
    TaskRecord r;
    r.program = c.program;
    r.task = c.taskName.value_or(nameOf(kind));
    r.portName = c.portName;
    r.device = c.device;
    r.rangeIndex = c.rangeIndex;
    r.digPath = c.digPath;
    r.digText = fileText(c.digPath);
    r.expected = c.expected;
    r.job = c.job;
    const QDateTime now = m_now();
    r.timeUtc = now.toUTC();
    r.utcOffsetS = now.offsetFromUtc();
    m_record = r;
}

void TaskRecorder::meterChanged(const tasks::MeterWords &meter)
{
    if (!m_record) return;
    m_record->asFound = meter.asFound;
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
    if (m_record) m_record->failureCode = failure;
}

void TaskRecorder::taskStopped(const QString &why)
{
    taskEnded(false, why);
}

void TaskRecorder::taskEnded(bool ok, const QString &failure)
{
    if (!m_record) return;
    TaskRecord r = *m_record;
    m_record.reset();
    r.done = ok;
    r.failure = failure;
    try {
        const qint64 id = m_store.add(r);
        if (onRecorded) onRecorded(id);
    } catch (const Error &e) {
        if (onWarning) onWarning(say(kNotStored).arg(e.message()));
    }
}

} // namespace zor::history
