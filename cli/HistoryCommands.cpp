#include "cli/HistoryCommands.h"

#include "cli/Environment.h"
#include "cli/Options.h"
#include "cli/Output.h"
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

QJsonValue wordsValue(const std::optional<meter::Words> &words)
{
    return words ? QJsonValue(wordsJson(*words)) : QJsonValue::Null;
}

QJsonValue numberValue(const std::optional<qint64> &n)
{
    return n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Null);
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
    };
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
                                              history::HistoryStore &store)
{
    try {
        std::optional<qint64> id;
        if (o.record == QLatin1String("last")) {
            id = store.newestId();
            if (!id) {
                p.error(say(kEmpty).arg(store.path()));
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
    const std::optional<history::TaskRecord> r = findRecord(o, p, store);
    if (!r) return ExitFileFault;
    p.set(QStringLiteral("record"), recordJson(*r));
    try {
        report::writeReportPdf(*r, o.output);
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return ExitFileFault;
    }
    p.set(QStringLiteral("output"), o.output);
    p.message(say(kReportSaved).arg(o.output));
    return ExitDone;
}

} // namespace zor::cli
