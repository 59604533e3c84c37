/*
 * Wires a history TaskRecorder into a device session. recordTasks fills a TaskContext from the
 * options and the session, then hands the recorder to the session as its observer. The recorder's
 * callbacks turn warnings into messages and put the history id, or the reason there is none, into
 * the printer's output. The lambdas capture the Context, session and file by reference, so all
 * three must outlive the session's use of the observer.
 */
#include "cli/TaskRecording.h"

#include "cli/CommandContext.h"
#include "cli/DeviceSession.h"
#include "history/HistoryStore.h"
#include "history/TaskRecorder.h"
#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "platform/FileName.h"

#include <QJsonValue>

namespace zor::cli {

namespace {

// The technician and company given, or kept for this user; given ones are kept.
history::JobInfo jobOf(Context &c)
{
    history::JobInfo job = c.o.job;
    const history::JobInfo user = history::userJob();
    // Fields given on the command line win. A missing one is filled from the stored user job, and
    // when either field was given, that mix is what gets remembered.
    const bool given = !job.technician.isEmpty() || !job.company.isEmpty();
    if (job.technician.isEmpty()) job.technician = user.technician;
    if (job.company.isEmpty()) job.company = user.company;
    if (!given) return job;
    try {
        history::rememberUser(job);
    } catch (const Error &e) {
        // Failing to remember the user is only a message; the job is still used.
        c.p.message(e.message(c.o.language));
    }
    return job;
}

} // namespace

void recordTasks(Context &c, DeviceSession &session, int rangeIndex, const config::Record *file)
{
    history::TaskContext context;
    context.program = QStringLiteral("zorcfg");
    context.portName = c.o.portName();
    context.device = session.deviceName();
    context.rangeIndex = rangeIndex;
    if (!c.o.file.isEmpty()) context.digPath = absoluteFileName(c.o.file);
    if (c.o.command == Command::Verify) context.taskName = history::TaskName::Verify;
    if (file) context.expected = meter::configurationWords(*file);
    context.job = jobOf(c);
    auto recorder = std::make_unique<history::TaskRecorder>(
        c.history, [context] { return context; }, [&c] { return c.env.now(); });
    recorder->onWarning = [&c](const QString &line) { c.p.message(line); };
    // What verify checks is not written.
    if (file && c.o.command != Command::Verify)
        recorder->notesFor = [&c, &session, file](const meter::Words &words) {
            return meter::limitNotes(*file, session.block(), words, c.o.language);
        };
    recorder->onRecorded = [&c](qint64 id) {
        c.lastRecord = id;
        // The id is stored as a double because the JSON output holds numbers as doubles.
        c.p.set(QStringLiteral("historyId"), double(id));
    };
    recorder->onNotRecorded = [&c](const QString &why) {
        c.p.set(QStringLiteral("historyId"), QJsonValue(QJsonValue::Null));
        c.p.set(QStringLiteral("historyIdReason"), why);
    };
    session.setObserver(std::move(recorder));
}


} // namespace zor::cli
