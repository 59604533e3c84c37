#include "cli/HistoryCommands.h"

#include "cli/Environment.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "history/Check.h"
#include "history/HistoryStore.h"
#include "report/ServiceReport.h"
#include "history/WordView.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zor::cli {

namespace {

const Phrase kNoRecord{"kein Eintrag %1 im Verlauf %2", "no record %1 in the history %2"};
const Phrase kEmpty{"der Verlauf ist leer: %1", "the history is empty: %1"};
const Phrase kReportSaved{"Bericht gespeichert: %1", "report saved: %1"};
const Phrase kNoneWritten{"keine Aufgabe im Verlauf %1 hat geschrieben, kalibriert oder "
                          "wiederhergestellt",
                          "no task in the history %1 wrote, calibrated or restored"};
const Phrase kNoSeries{"keine Einträge %1 bis %2 im Verlauf %3", "no records %1 to %2 in the history %3"};

// What the report takes without an ID: the newest task that changed the meter.
const QList<history::TaskName> kReportedTasks{history::TaskName::Write, history::TaskName::Calibrate,
                                              history::TaskName::Restore};

// The given details over the record's, kept with it.
void completeJob(const Options &o, Printer &p, history::HistoryStore &store,
                 history::TaskRecord &r)
{
    if (o.job.isEmpty()) return;
    history::JobInfo &job = r.job;
    for (QString history::JobInfo::*text : history::kJobTexts)
        if (!(o.job.*text).isEmpty()) job.*text = o.job.*text;
    try {
        store.setJob(r.id, job);
    } catch (const Error &e) {
        p.message(e.message(o.language));
    }
}

QJsonValue wordsValue(const std::optional<meter::Words> &words)
{
    return words ? QJsonValue(wordsJson(*words)) : QJsonValue::Null;
}

QJsonValue numberValue(const std::optional<qint64> &n)
{
    return n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Null);
}

} // namespace

namespace {

// Why a task failed as a code with its values, and said in the reader's language.
QJsonValue failureJson(const history::TaskRecord &r)
{
    if (r.done || !r.failureCode) return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("code"), r.failureCode->key()},
                       {QStringLiteral("values"), QJsonArray::fromStringList(r.failureCode->values)},
                       {QStringLiteral("text"), r.failureCode->text(Language)}};
}

} // namespace

QJsonObject recordJson(const history::TaskRecord &r)
{
    return QJsonObject{
        {QStringLiteral("id"), r.pending ? QJsonValue(QJsonValue::Null) : QJsonValue(double(r.id))},
        {QStringLiteral("pending"), r.pending},
        {QStringLiteral("pendingReason"),
         r.pending ? QJsonValue(r.pendingReason) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("time"), r.localTime().toString(Qt::ISODate)},
        {QStringLiteral("program"), r.program},
        {QStringLiteral("task"), history::taskKey(r.task)},
        {QStringLiteral("port"), r.portName},
        {QStringLiteral("device"), r.device},
        {QStringLiteral("result"), r.done          ? QStringLiteral("done")
                                   : r.interrupted ? QStringLiteral("interrupted")
                                                   : QStringLiteral("failed")},
        {QStringLiteral("failure"), r.done ? QJsonValue(QJsonValue::Null) : QJsonValue(r.failure)},
        {QStringLiteral("warnings"),
         r.done && !r.failure.isEmpty() ? QJsonValue(r.failure) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("failureCode"), failureJson(r)},
        {QStringLiteral("range"), r.rangeIndex < 0 ? QJsonValue(QJsonValue::Null)
                                                   : QJsonValue(history::rangeText(r.rangeIndex))},
        {QStringLiteral("asFound"), wordsValue(r.asFound)},
        {QStringLiteral("asLeft"), wordsValue(r.asLeft)},
        {QStringLiteral("asLeftAcknowledged"), r.asLeft ? QJsonValue(r.asLeftAcknowledged)
                                                        : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("readBack"), wordsValue(r.readBack)},
        {QStringLiteral("offsetReading"), numberValue(r.offsetReading)},
        {QStringLiteral("gainReading"), numberValue(r.gainReading)},
        {QStringLiteral("file"), r.digPath.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                     : QJsonValue(r.digPath)},
        {QStringLiteral("note"),
         r.note.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.note)},
        {QStringLiteral("expected"), wordsValue(r.expected)},
        {QStringLiteral("verdict"), history::verdictKey(history::checkOf(r).verdict)},
        {QStringLiteral("job"), jobJson(r.job)},
    };
}

QJsonObject jobJson(const history::JobInfo &job)
{
    const auto text = [](const QString &t) {
        return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
    };
    return QJsonObject{{QStringLiteral("tag"), text(job.tag)},
                       {QStringLiteral("serialNumber"), text(job.serialNumber)},
                       {QStringLiteral("customer"), text(job.customer)},
                       {QStringLiteral("location"), text(job.location)},
                       {QStringLiteral("technician"), text(job.technician)},
                       {QStringLiteral("company"), text(job.company)},
                       {QStringLiteral("reference"), text(job.reference)},
                       {QStringLiteral("referenceDue"), text(job.referenceDue)}};
}

int listHistory(const Options &o, Printer &p, history::HistoryStore &store)
{
    QList<history::TaskRecord> records;
    int code = ExitDone;
    try {
        records = store.list(o.count);
    } catch (const Error &e) {
        p.error(e.message(o.language));
        code = ExitFileFault;
        // What waits beside a history that cannot be read is still shown.
        try {
            records = store.pendingRecords().mid(0, o.count < 0 ? -1 : o.count);
        } catch (const Error &) {
        }
    }
    QJsonArray list;
    for (const history::TaskRecord &r : records) {
        p.data(QStringLiteral("%1  %2  %3  %4  %5  %6")
                   .arg(r.pending ? QStringLiteral("-") : QString::number(r.id))
                   .arg(history::timeText(r), r.program, history::taskKey(r.task), r.portName,
                        history::resultText(r)));
        list.append(recordJson(r));
    }
    p.set(QStringLiteral("records"), list);
    return code;
}

std::optional<history::TaskRecord> findRecord(const Options &o, Printer &p,
                                              history::HistoryStore &store,
                                              const QList<history::TaskName> &newestOf)
{
    try {
        std::optional<qint64> id;
        if (o.record == QLatin1String("last") || o.record.isEmpty()) {
            id = store.newestId(newestOf);
            if (!id) {
                p.error((newestOf.isEmpty() ? say(kEmpty) : say(kNoneWritten)).arg(store.path()));
                return std::nullopt;
            }
        } else {
            id = o.record.toLongLong();
        }
        std::optional<history::TaskRecord> r = store.find(*id);
        if (!r) p.error(say(kNoRecord).arg(o.record, store.path()));
        return r;
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return std::nullopt;
    }
}

int writeReport(const Options &o, Printer &p, history::HistoryStore &store)
{
    QList<history::TaskRecord> records;
    if (o.series) {
        try {
            records = store.range(o.series->first, o.series->second);
        } catch (const Error &e) {
            p.error(e.message(o.language));
            return ExitFileFault;
        }
        if (records.isEmpty()) {
            p.error(say(kNoSeries).arg(o.series->first).arg(o.series->second).arg(store.path()));
            return ExitFileFault;
        }
    } else {
        std::optional<history::TaskRecord> r = findRecord(o, p, store, kReportedTasks);
        if (!r) return ExitFileFault;
        records << *r;
    }
    QJsonArray list;
    for (history::TaskRecord &r : records) {
        completeJob(o, p, store, r);
        list.append(recordJson(r));
    }
    if (o.series)
        p.set(QStringLiteral("records"), list);
    else
        p.set(QStringLiteral("record"), list.first());
    try {
        if (o.series)
            report::writeSeriesPdf(records, o.output);
        else
            report::writeReportPdf(records.first(), o.output);
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return ExitFileFault;
    }
    p.set(QStringLiteral("output"), o.output);
    p.message(say(kReportSaved).arg(o.output));
    return ExitDone;
}

} // namespace zor::cli
