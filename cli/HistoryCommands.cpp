/*
 * Carries out the history command: setting or clearing the server, setting up a server,
 * synchronising, listing records and writing PDF reports, and it hands the due list to printDue.
 * It also builds the JSON shapes of records, jobs and sync results that the fleet listing reuses.
 * Every step sets JSON fields on the Printer, prints data lines or messages, and returns an exit
 * code. listHistory runs the steps in a fixed order and keeps the highest code. findRecord and
 * completeJob prepare the records that writeReport puts into JSON and PDF.
 */
#include "cli/HistoryCommands.h"

#include "cli/CommandContext.h"
#include "cli/CommandTable.h"
#include "cli/Environment.h"
#include "cli/FleetCommand.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "history/Check.h"
#include "history/Fleet.h"
#include "history/HistoryStore.h"
#include "history/HistorySync.h"
#include "history/PlantServer.h"
#include "history/ServerAddress.h"
#include "history/WordView.h"
#include "platform/Error.h"
#include "report/ServiceReport.h"
#include "texts/Phrase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace zor::cli {

namespace {

// %1 is the id or number as given, %2 the history path.
const Phrase kNoRecord{"kein Eintrag %1 im Verlauf %2", "no record %1 in the history %2"};
const Phrase kEmpty{"der Verlauf ist leer: %1", "the history is empty: %1"};
const Phrase kReportSaved{"Bericht gespeichert: %1", "report saved: %1"};
// Shown when findRecord was given task kinds and no record of those kinds was found.
const Phrase kNoneWritten{"keine Aufgabe im Verlauf %1 hat geschrieben, kalibriert oder "
                          "wiederhergestellt",
                          "no task in the history %1 wrote, calibrated or restored"};
// %1 and %2 are the series bounds, %3 the history path.
const Phrase kNoSeries{"keine Einträge %1 bis %2 im Verlauf %3", "no records %1 to %2 in the history %3"};
// %1 the record's id, %2 its report number, %3 the revision
const Phrase kVersionAdded{"Eintrag %1 (Bericht %2): Messstelle und Auftrag als Textfassung %3 "
                           "ergänzt; der Eintrag selbst bleibt, wie er war",
                           "record %1 (report %2): instrument and job added as text version %3; "
                           "the record itself stays as it was"};
const Phrase kServerSet{"Server gesetzt: %1; Einträge gehen ab jetzt nach jeder Aufgabe dorthin "
                        "(zorcfg history --sync gleicht sofort ab)",
                        "server set: %1; records go there after every task from now on "
                        "(zorcfg history --sync exchanges at once)"};
const Phrase kServerRemoved{"kein Server mehr: der Verlauf bleibt auf diesem Rechner",
                            "no server any more: the history stays on this computer"};
const Phrase kInitialised{"Server %1 eingerichtet: Schema zor mit task_record und "
                          "task_record_text, Rollen zor_owner, zor_technician und zor_reader",
                          "server %1 set up: schema zor with task_record and task_record_text, "
                          "roles zor_owner, zor_technician and zor_reader"};
const Phrase kInitialisedBefore{"Server %1 war schon eingerichtet; Rollen und Rechte erneuert",
                                "server %1 was set up already; roles and grants renewed"};
const Phrase kNoServer{"kein Server gesetzt: zorcfg history --server URL",
                       "no server set: zorcfg history --server URL"};
// --all only widens the scope of --sync, so it is rejected without it.
const Phrase kAllWithSync{"history: --all gehört zu --sync", "history: --all goes with --sync"};
// %1 is the count, %2 the server URI.
const Phrase kNotOnServer{"%1 Einträge noch nicht auf dem Server %2",
                          "%1 entries not yet on the server %2"};

// What the report takes without an ID: the newest task that changed the meter.
const QList<history::TaskName> kReportedTasks{history::TaskName::Write, history::TaskName::Calibrate,
                                              history::TaskName::Restore};

// The given details over the record's, as a new text version of it.
void completeJob(const Options &o, Printer &p, history::HistoryStore &store,
                 history::TaskRecord &r)
{
    // Only details given as options replace the record's; empty ones keep its values. If
    // addTextVersion returns nothing, the record and the output stay as they were. An Error is
    // printed but not returned, so the report is still written with the old text.
    if (o.job.isEmpty()) return;
    history::JobInfo job = r.job;
    for (QString history::JobInfo::*text : history::kJobTexts)
        if (!(o.job.*text).isEmpty()) job.*text = o.job.*text;
    try {
        if (const auto version = store.addTextVersion(r.id, job)) {
            // The record in memory takes the new version, so the JSON and the PDF made from it
            // show the added details.
            r.job = version->job;
            r.text = version;
            p.message(say(kVersionAdded).arg(r.id).arg(r.reportNumber()).arg(version->revision));
        }
    } catch (const Error &e) {
        p.error(e.message(o.language));
    }
}

QJsonValue wordsValue(const std::optional<meter::Words> &words)
{
    return words ? QJsonValue(wordsJson(*words)) : QJsonValue::Null;
}

QJsonValue numberValue(const std::optional<qint64> &n)
{
    // QJsonValue keeps numbers as double, so the integer is converted explicitly.
    return n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Null);
}

QJsonValue textOrNull(const QString &t)
{
    return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
}

// Why a task failed as a code with its values, and said in the reader's language.
QJsonValue failureJson(const history::TaskRecord &r)
{
    // null for a finished task, and for a failure that has no code.
    if (r.done || !r.failureCode) return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("code"), r.failureCode->key()},
                       {QStringLiteral("values"), QJsonArray::fromStringList(r.failureCode->values)},
                       {QStringLiteral("text"), r.failureCode->text(Language)}};
}

QJsonValue textVersionJson(const history::TaskRecord &r)
{
    if (!r.text) return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("id"), r.text->id},
                       {QStringLiteral("revision"), r.text->revision},
                       {QStringLiteral("time"), r.text->localTime().toString(Qt::ISODate)},
                       {QStringLiteral("user"), r.text->user},
                       {QStringLiteral("host"), r.text->host}};
}

// "LT-301/2024-0815", the one that is given, or "-".
QString instrumentText(const history::JobInfo &job)
{
    // With only a tag this is just "LT-301"; with neither it is "-".
    QStringList parts;
    for (const QString &part : {job.tag, job.serialNumber})
        if (!part.isEmpty()) parts << part;
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(u'/');
}

// The server set, or none; a broken setting is said and counts as none.
std::optional<history::ServerAddress> serverOf(const Options &o, Printer &p)
{
    try {
        return history::configuredServer();
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return std::nullopt;
    }
}

int setServer(const Options &o, Printer &p, const QString &uri)
{
    // The word "none" clears the setting. Any other text is parsed only to check it, and a bad URI
    // returns ExitUsage before anything is stored. The text is stored as given, not in a parsed
    // form.
    const bool none = uri == QLatin1String("none");
    try {
        if (!none) history::ServerAddress::parse(uri);
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return ExitUsage;
    }
    try {
        history::setConfiguredServer(none ? QString() : uri);
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return ExitFileFault;
    }
    p.set(QStringLiteral("server"), none ? QJsonValue(QJsonValue::Null) : QJsonValue(uri));
    p.message(none ? say(kServerRemoved) : say(kServerSet).arg(uri));
    return ExitDone;
}

int initServer(const Options &o, Printer &p, const QString &uri)
{
    try {
        // Every Error, whether from parsing, connecting or setting up, ends in ExitDeviceFault,
        // including a malformed URI. created is false when the server had been set up before.
        history::PlantServer server(history::ServerAddress::parse(uri));
        const bool created = server.initialise();
        p.set(QStringLiteral("initServer"),
              QJsonObject{{QStringLiteral("server"), uri},
                          {QStringLiteral("created"), created},
                          {QStringLiteral("plantId"), server.plantId()}});
        p.message((created ? say(kInitialised) : say(kInitialisedBefore)).arg(uri));
        return ExitDone;
    } catch (const Error &e) {
        p.error(e.message(o.language));
        return ExitDeviceFault;
    }
}

int syncNow(const Options &o, Printer &p, history::HistoryStore &store)
{
    const std::optional<history::ServerAddress> server = serverOf(o, p);
    // A missing server and a broken setting both end here; serverOf has already printed the broken
    // setting.
    if (!server) {
        p.error(say(kNoServer));
        return ExitUsage;
    }
    const history::SyncResult result = history::synchronise(
        store, *server, o.history.all ? history::SyncScope::Plant : history::SyncScope::Instruments);
    p.set(QStringLiteral("sync"), syncJson(result));
    if (result.failure) {
        p.error(result.text(o.language));
        return ExitDeviceFault;
    }
    p.message(result.text(o.language));
    return ExitDone;
}

int listRecords(const Options &o, Printer &p, history::HistoryStore &store)
{
    QList<history::TaskRecord> records;
    int code = ExitDone;
    try {
        // o.count limits the listing. If the history cannot be read, the pending records are shown
        // instead, cut to the same count, where a negative count means all. The exit code stays
        // ExitFileFault, and a failure of that second read is ignored.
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
    const std::optional<history::ServerAddress> server = serverOf(o, p);
    QJsonArray list;
    for (const history::TaskRecord &r : records) {
        const QString number = r.pending ? QStringLiteral("-") : r.reportNumber();
        // Nine fields, two blanks apart: the id or "-" for a pending record, the report number
        // with "*" when a server is set and the record is not on it, then time, program, task,
        // port, instrument and result.
        p.data(QStringLiteral("%1  %2%3  %4  %5  %6  %7  %8  %9")
                   .arg(r.pending ? QStringLiteral("-") : QString::number(r.id), number,
                        server && !r.onServer ? QStringLiteral("*") : QString(),
                        history::timeText(r), r.program, history::taskKey(r.task), r.portName,
                        instrumentText(r.job), history::resultText(r)));
        list.append(recordJson(r));
    }
    p.set(QStringLiteral("records"), list);
    p.set(QStringLiteral("server"), server ? QJsonValue(server->uri) : QJsonValue(QJsonValue::Null));
    // -1: no server, or a history that cannot be read
    const int left = server ? history::countNotOnServer(store).value_or(-1) : -1;
    p.set(QStringLiteral("notOnServer"), left < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(left));
    // Reported only when at least one record is missing from the server.
    if (left > 0) p.message(say(kNotOnServer).arg(left).arg(server->uri));
    return code;
}

} // namespace

void applyHistoryOption(HistoryOptions &o, OptionKey key, const QString &value)
{
    switch (key) {
    case OptionKey::Server:
        o.server = value.trimmed();
        break;
    case OptionKey::InitServer:
        o.initServer = value.trimmed();
        break;
    case OptionKey::Sync:
        o.sync = true;
        break;
    case OptionKey::All:
        o.all = true;
        break;
    case OptionKey::Due:
        // A bare --due uses kDueSoonDays. Text toInt cannot read becomes 0 days. Keys that are not
        // history options are ignored.
        o.dueDays = value.isEmpty() ? history::kDueSoonDays : value.toInt();
        break;
    case OptionKey::Interval:
        o.interval = value.trimmed();
        break;
    default:
        break;
    }
}

QJsonObject recordJson(const history::TaskRecord &r)
{
    // A pending record has a null id. For result, done wins over interrupted, and anything else is
    // failed.
    return QJsonObject{
        {QStringLiteral("id"), r.pending ? QJsonValue(QJsonValue::Null) : QJsonValue(double(r.id))},
        {QStringLiteral("uuid"), r.uuid},
        {QStringLiteral("reportNumber"), textOrNull(r.reportNumber())},
        {QStringLiteral("origin"), QJsonObject{{QStringLiteral("host"), r.originHost},
                                               {QStringLiteral("user"), r.originUser}}},
        {QStringLiteral("onServer"), r.onServer},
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
        {QStringLiteral("file"), textOrNull(r.digPath)},
        {QStringLiteral("note"), textOrNull(r.note)},
        {QStringLiteral("expected"), wordsValue(r.expected)},
        {QStringLiteral("verdict"), history::verdictKey(history::checkOf(r).verdict)},
        {QStringLiteral("job"), jobJson(r.job)},
        {QStringLiteral("revision"), r.revision()},
        {QStringLiteral("textVersion"), textVersionJson(r)},
    };
}

QJsonObject jobJson(const history::JobInfo &job)
{
    return QJsonObject{{QStringLiteral("tag"), textOrNull(job.tag)},
                       {QStringLiteral("serialNumber"), textOrNull(job.serialNumber)},
                       {QStringLiteral("customer"), textOrNull(job.customer)},
                       {QStringLiteral("location"), textOrNull(job.location)},
                       {QStringLiteral("technician"), textOrNull(job.technician)},
                       {QStringLiteral("company"), textOrNull(job.company)},
                       {QStringLiteral("reference"), textOrNull(job.reference)},
                       {QStringLiteral("referenceDue"), textOrNull(job.referenceDue)}};
}

QJsonObject syncJson(const history::SyncResult &result)
{
    return QJsonObject{
        {QStringLiteral("server"), result.server},
        {QStringLiteral("sent"), result.sent},
        {QStringLiteral("received"), result.received},
        {QStringLiteral("notOnServer"), result.notOnServer < 0 ? QJsonValue(QJsonValue::Null)
                                                               : QJsonValue(result.notOnServer)},
        {QStringLiteral("error"), result.failure ? QJsonValue(result.failure->message(Language))
                                                 : QJsonValue(QJsonValue::Null)}};
}

int listHistory(Context &c)
{
    const Options &o = c.o;
    const HistoryOptions &h = o.history;
    // --all without --sync is rejected before any step runs.
    if (h.all && !h.sync) {
        c.p.error(say(kAllWithSync));
        return ExitUsage;
    }
    int code = ExitDone;
    // code keeps the highest exit code of the steps. The server setup and the sync run only while
    // every earlier step returned ExitDone, but --due runs even after a failure. The plain listing
    // runs only when no other action was asked for.
    const auto step = [&code](int result) { code = std::max(code, result); };
    if (h.server) step(setServer(o, c.p, *h.server));
    if (h.initServer && code == ExitDone) step(initServer(o, c.p, *h.initServer));
    if (h.sync && code == ExitDone) step(syncNow(o, c.p, c.history));
    if (h.dueDays)
        step(printDue(c, *h.dueDays));
    else if (!h.server && !h.initServer && !h.sync)
        step(listRecords(o, c.p, c.history));
    return code;
}

void syncAfterTasks(Context &c)
{
    // Without a server nothing happens, and a broken setting is printed by serverOf. The sync uses
    // the default scope, and its result is only reported: it never changes the exit code.
    const std::optional<history::ServerAddress> server = serverOf(c.o, c.p);
    if (!server) return;
    const history::SyncResult result = history::synchronise(c.history, *server);
    c.p.set(QStringLiteral("sync"), syncJson(result));
    c.p.message(result.text(c.o.language));
}

std::optional<history::TaskRecord> findRecord(const Options &o, Printer &p,
                                              history::HistoryStore &store,
                                              const QList<history::TaskName> &newestOf)
{
    // Built once. Digits only select a local id; any other text is looked up as a report number.
    static const QRegularExpression localId(QStringLiteral("^[0-9]+$"));
    try {
        std::optional<history::TaskRecord> r;
        // "last" or nothing means the newest record among the newestOf kinds. The empty-history
        // message is used when no kinds are given.
        if (o.record == QLatin1String("last") || o.record.isEmpty()) {
            const std::optional<qint64> id = store.newestId(newestOf);
            if (!id) {
                p.error((newestOf.isEmpty() ? say(kEmpty) : say(kNoneWritten)).arg(store.path()));
                return std::nullopt;
            }
            r = store.find(*id);
        } else if (localId.match(o.record).hasMatch()) {
            r = store.find(o.record.toLongLong());
        } else {
            r = store.findNumber(o.record);
        }
        // The message names the text as the user gave it.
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
    // A series is loaded by its two bounds, and an empty series ends with ExitFileFault. Without a
    // series, findRecord is given kReportedTasks, so the default is the newest write, calibration
    // or restore.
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
        // completeJob runs before the JSON and the PDF, so both show the added text version.
        completeJob(o, p, store, r);
        list.append(recordJson(r));
    }
    // A series gives a "records" array, and a single report gives a "record" object.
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
        // The JSON fields are already set when the PDF fails; only "output" and the saved message
        // are left out.
        p.error(e.message(o.language));
        return ExitFileFault;
    }
    p.set(QStringLiteral("output"), o.output);
    p.message(say(kReportSaved).arg(o.output));
    return ExitDone;
}

} // namespace zor::cli
