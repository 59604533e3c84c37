/*
 * Maps task names to their store keys and titles, and turns a TaskRecord into one compact JSON
 * line of the pending journal and back. pendingLine and recordFromPendingLine share the key names,
 * words as meter::wordsText text, 64-bit numbers as strings and the job's texts in kJobTexts
 * order, so the two must change together. The file also keeps the technician and company in the
 * user's settings and renders a record's time and result as text in the current language.
 */
#include "history/TaskRecord.h"

#include "history/Origin.h"
#include "platform/Error.h"
#include "platform/UserSettings.h"
#include "texts/Phrase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace zor::history {

namespace {

// One row of kTasks: the enum value, its store key and its title in both languages.
struct TaskNames
{
    TaskName task;
    const char *key;
    Phrase title;
};

// The one table behind taskKey, taskFromKey and taskTitle. A TaskName missing here gets an empty
// key and title, and a journal line written for it is rejected when read back.
constexpr TaskNames kTasks[] = {
    {TaskName::Read, "read", {"Lesen", "read"}},
    {TaskName::Write, "write", {"Parametrieren", "write"}},
    {TaskName::Calibrate, "calibrate", {"Kalibrieren und parametrieren", "calibrate and write"}},
    {TaskName::Restore, "restore", {"Wiederherstellen", "restore"}},
    {TaskName::Verify, "verify", {"Vergleichen", "verify"}},
};

constexpr Phrase kDone{"erledigt", "done"};
constexpr Phrase kDoneWithWarnings{"erledigt mit Warnungen", "done with warnings"};
constexpr Phrase kFailed{"fehlgeschlagen", "failed"};
constexpr Phrase kInterrupted{"unterbrochen", "interrupted"};

// %1 is the record's pendingReason, appended by resultText.
constexpr Phrase kPending{" (noch nicht im Verlauf gespeichert: %1)",
                          " (not yet saved in the history: %1)"};

// Absent words become JSON null; wordsOf reads null back as nullopt because it is no string.
QJsonValue wordsJson(const std::optional<meter::Words> &words)
{
    return words ? QJsonValue(meter::wordsText(*words)) : QJsonValue();
}

// As a string a qint64 keeps all its digits, which a JSON number, held as a double, would not
// beyond 2^53. Absent values become null.
QJsonValue numberJson(const std::optional<qint64> &n)
{
    return n ? QJsonValue(QString::number(*n)) : QJsonValue();
}

std::optional<meter::Words> wordsOf(const QJsonValue &v)
{
    return v.isString() ? wordsFromText(v.toString()) : std::nullopt;
}

// null or a non-numeric string gives nullopt: toString() of null is empty and toLongLong fails on
// it.
std::optional<qint64> numberOf(const QJsonValue &v)
{
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

constexpr Phrase kCannotKeep{"Techniker und Firma lassen sich nicht speichern: %1",
                             "technician and company cannot be kept: %1"};

const QString kTechnicianKey = QStringLiteral("job/technician");
const QString kCompanyKey = QStringLiteral("job/company");

// In kJobTexts order, the order recordFromPendingLine reads them back in.
QStringList jobTexts(const JobInfo &j)
{
    QStringList texts;
    for (QString JobInfo::*text : kJobTexts)
        texts << j.*text;
    return texts;
}

} // namespace

QString taskKey(TaskName task)
{
    // Linear search of the five rows; a value not in the table gives an empty key.
    for (const auto &t : kTasks)
        if (t.task == task) return QLatin1String(t.key);
    return {};
}

std::optional<TaskName> taskFromKey(const QString &key)
{
    // Exact, case-sensitive match on the key; anything else, including an empty key, gives
    // nullopt.
    for (const auto &t : kTasks)
        if (key == QLatin1String(t.key)) return t.task;
    return std::nullopt;
}

QString taskTitle(TaskName task)
{
    for (const auto &t : kTasks)
        if (t.task == task) return say(t.title);
    return {};
}

// Split on spaces with empty cells skipped, so repeated spaces do no harm. Exactly kWordCount
// cells, each an unsigned decimal up to 65535, else nullopt: one cell of 70000, or one cell too
// few, rejects the whole text.
std::optional<meter::Words> wordsFromText(const QString &text)
{
    const QStringList cells = text.split(u' ', Qt::SkipEmptyParts);
    if (cells.size() != meter::kWordCount) return std::nullopt;
    meter::Words words{};
    for (int j = 0; j < meter::kWordCount; ++j) {
        bool ok = false;
        const uint value = cells[j].toUInt(&ok);
        if (!ok || value > 0xFFFF) return std::nullopt;
        words[std::size_t(j)] = quint16(value);
    }
    return words;
}

QByteArray pendingLine(const TaskRecord &r)
{
    // id, originCode, sequence, asFoundUnreadable, pending, text and onServer are not written and
    // come back as defaults; the time is written in UTC with milliseconds.
    const QJsonObject o{
        {QStringLiteral("uuid"), r.uuid},
        {QStringLiteral("originHost"), r.originHost},
        {QStringLiteral("originUser"), r.originUser},
        {QStringLiteral("timeUtc"), r.timeUtc.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("utcOffsetS"), r.utcOffsetS},
        {QStringLiteral("program"), r.program},
        {QStringLiteral("task"), taskKey(r.task)},
        {QStringLiteral("port"), r.portName},
        {QStringLiteral("device"), r.device},
        {QStringLiteral("done"), r.done},
        {QStringLiteral("interrupted"), r.interrupted},
        {QStringLiteral("failure"), r.failure},
        {QStringLiteral("rangeIndex"), r.rangeIndex},
        {QStringLiteral("asFound"), wordsJson(r.asFound)},
        {QStringLiteral("asLeft"), wordsJson(r.asLeft)},
        {QStringLiteral("asLeftAcknowledged"), r.asLeftAcknowledged},
        {QStringLiteral("readBack"), wordsJson(r.readBack)},
        {QStringLiteral("offsetReading"), numberJson(r.offsetReading)},
        {QStringLiteral("gainReading"), numberJson(r.gainReading)},
        {QStringLiteral("digPath"), r.digPath},
        {QStringLiteral("digText"), r.digText},
        {QStringLiteral("note"), r.note},
        {QStringLiteral("expected"), wordsJson(r.expected)},
        {QStringLiteral("job"), QJsonArray::fromStringList(jobTexts(r.job))},
        {QStringLiteral("failureCode"), r.failureCode ? QJsonValue(r.failureCode->key()) : QJsonValue()},
        {QStringLiteral("failureValues"), r.failureCode ? QJsonValue(QJsonArray::fromStringList(r.failureCode->values)) : QJsonValue()},
        {QStringLiteral("pendingReason"), r.pendingReason},
    };
    // Compact output keeps the record on one line, as one journal line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<TaskRecord> recordFromPendingLine(const QByteArray &line)
{
    // Malformed JSON or a non-object gives an empty object, which then fails the time check below
    // and yields nullopt.
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    const QDateTime time =
        QDateTime::fromString(o.value(QStringLiteral("timeUtc")).toString(), Qt::ISODateWithMs);
    const std::optional<TaskName> task = taskFromKey(o.value(QStringLiteral("task")).toString());
    // Only a valid time and a known task are required; every other missing field falls to its
    // default.
    if (!time.isValid() || !task) return std::nullopt;
    TaskRecord r;
    // The fallback id is taken over the trimmed line, so a trailing line end does not change it.
    r.uuid = o.value(QStringLiteral("uuid")).toString();
    // A line of an earlier version: the same id at every merge of it.
    if (r.uuid.isEmpty()) r.uuid = globalIdOf(line.trimmed());
    r.originHost = o.value(QStringLiteral("originHost")).toString();
    r.originUser = o.value(QStringLiteral("originUser")).toString();
    r.timeUtc = time.toUTC();
    // A missing offset reads as 0, that is UTC.
    r.utcOffsetS = o.value(QStringLiteral("utcOffsetS")).toInt();
    r.program = o.value(QStringLiteral("program")).toString();
    r.task = *task;
    r.portName = o.value(QStringLiteral("port")).toString();
    r.device = o.value(QStringLiteral("device")).toString();
    r.done = o.value(QStringLiteral("done")).toBool();
    r.interrupted = o.value(QStringLiteral("interrupted")).toBool();
    r.failure = o.value(QStringLiteral("failure")).toString();
    // A missing index gives -1, TaskRecord's "no range" default.
    r.rangeIndex = o.value(QStringLiteral("rangeIndex")).toInt(-1);
    r.asFound = wordsOf(o.value(QStringLiteral("asFound")));
    r.asLeft = wordsOf(o.value(QStringLiteral("asLeft")));
    r.asLeftAcknowledged = o.value(QStringLiteral("asLeftAcknowledged")).toBool();
    r.readBack = wordsOf(o.value(QStringLiteral("readBack")));
    r.offsetReading = numberOf(o.value(QStringLiteral("offsetReading")));
    r.gainReading = numberOf(o.value(QStringLiteral("gainReading")));
    r.digPath = o.value(QStringLiteral("digPath")).toString();
    r.digText = o.value(QStringLiteral("digText")).toString();
    r.note = o.value(QStringLiteral("note")).toString();
    r.expected = wordsOf(o.value(QStringLiteral("expected")));
    const QJsonArray job = o.value(QStringLiteral("job")).toArray();
    // Entries beyond kJobTexts are ignored, and missing ones leave those texts empty.
    for (qsizetype i = 0; i < job.size() && i < qsizetype(std::size(kJobTexts)); ++i)
        r.job.*kJobTexts[i] = job[i].toString();
    QStringList values;
    for (const QJsonValue &v : o.value(QStringLiteral("failureValues")).toArray())
        values << v.toString();
    // A line without codes passes an empty key and no values to fromKey.
    r.failureCode =
        tasks::TaskFailure::fromKey(o.value(QStringLiteral("failureCode")).toString(), values);
    // Every record read from the journal is marked pending; with originCode unset, its
    // reportNumber() is empty.
    r.pending = true;
    r.pendingReason = o.value(QStringLiteral("pendingReason")).toString();
    return r;
}

JobInfo userJob()
{
    const auto settings = userSettings();
    JobInfo job;
    job.technician = settings->value(kTechnicianKey).toString();
    job.company = settings->value(kCompanyKey).toString();
    return job;
}

// sync() writes at once, so status() reflects this write. A failure throws both texts of
// kCannotKeep with the settings file's name.
void rememberUser(const JobInfo &job)
{
    const auto settings = userSettings();
    settings->setValue(kTechnicianKey, job.technician);
    settings->setValue(kCompanyKey, job.company);
    settings->sync();
    if (settings->status() == QSettings::NoError) return;
    throw Error(say(kCannotKeep, 0).arg(settings->fileName()),
                say(kCannotKeep, 1).arg(settings->fileName()));
}

QString TaskRecord::reportNumber() const
{
    // Example: originCode "K7Q2MX" and sequence 12 give "K7Q2MX-12"; an empty code gives an empty
    // number whatever the sequence.
    return originCode.isEmpty() ? QString() : originCode + u'-' + QString::number(sequence);
}

QString timeText(const QDateTime &timeUtc, int utcOffsetS)
{
    // The sign is taken from utcOffsetS and the digits from its absolute value. Example: -16200 s
    // gives minutes 270, so "-04:30"; 7200 gives "+02:00"; 0 gives "+00:00".
    const QDateTime local = timeUtc.toOffsetFromUtc(utcOffsetS);
    const int minutes = qAbs(utcOffsetS) / 60;
    const QLatin1Char zero('0');
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (utcOffsetS < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, zero).arg(minutes % 60, 2, 10, zero);
}

QString timeText(const TaskRecord &record)
{
    return timeText(record.timeUtc, record.utcOffsetS);
}

QString resultText(const TaskRecord &record)
{
    QString text;
    // Done: failure holds only warnings, so an empty one means a clean success.
    if (record.done) {
        // A task done with warnings keeps them where a failed one keeps why.
        text = record.failure.isEmpty()
                   ? say(kDone)
                   : say(kDoneWithWarnings) + QStringLiteral(": ") + record.failure;
    } else {
        // The coded failure wins over the stored text, so the result is told in the reader's
        // language; old records without a code show the text the user saw.
        const QString failure =
            record.failureCode ? record.failureCode->text(Language) : record.failure;
        // An interrupted task shows its reason alone, without the "failed" prefix.
        if (record.interrupted)
            // The why says it: "unterbrochen durch SIGTERM".
            text = failure.isEmpty() ? say(kInterrupted) : failure;
        else
            text = failure.isEmpty() ? say(kFailed) : say(kFailed) + QStringLiteral(": ") + failure;
    }
    // A pending record appends why it could not be written.
    if (record.pending) text += say(kPending).arg(record.pendingReason);
    return text;
}

} // namespace zor::history
