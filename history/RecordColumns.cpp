/*
 * Defines the column lists of the three history tables and the conversions between the structures
 * and the QVariant rows both stores bind and read. Each values() emits a row in exactly the order
 * of its list, and recordFrom, textFrom and intervalFrom consume query columns in that same order,
 * so a column added to a list must be added at the same place in its writer and its reader. The
 * eight job texts are always appended through kJob and kJobTexts. Times travel as UTC ISO text
 * with milliseconds, which serverSelect reproduces on the server side.
 */
#include "history/RecordColumns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace zor::history::columns {

namespace {

// Names of the job columns; jobValues and readJob walk kJobTexts instead, so entry n here must
// name the member at entry n there. The static_assert below catches only a count mismatch, not a
// reordering.
const Column kJob[] = {
    {"tag", "text"},        {"serial_number", "text"}, {"customer", "text"},
    {"location", "text"},   {"technician", "text"},    {"company", "text"},
    {"reference", "text"},  {"reference_due", "text"},
};
static_assert(std::size(kJob) == std::size(kJobTexts));

// Appends the job columns after whatever is given and returns the extended copy.
QList<Column> withJob(QList<Column> columns)
{
    for (const Column &c : kJob)
        columns << c;
    return columns;
}

// An absent value becomes a null QVariant, stored as SQL NULL; wordsOf turns NULL back into
// nullopt.
QVariant wordsValue(const std::optional<meter::Words> &words)
{
    return words ? QVariant(meter::wordsText(*words)) : QVariant();
}

QVariant numberValue(const std::optional<qint64> &n)
{
    return n ? QVariant(*n) : QVariant();
}

// NULL reads back as nullopt, while 0 stays a real reading of 0.
std::optional<qint64> numberOf(const QVariant &v)
{
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

std::optional<meter::Words> wordsOf(const QVariant &v)
{
    if (v.isNull()) return std::nullopt;
    return wordsFromText(v.toString());
}

QList<QVariant> jobValues(const JobInfo &job)
{
    QList<QVariant> values;
    for (QString JobInfo::*text : kJobTexts)
        values << job.*text;
    return values;
}

// Advances c past the job columns, so the caller continues with the column after them.
void readJob(const QSqlQuery &q, int &c, JobInfo &job)
{
    for (QString JobInfo::*text : kJobTexts)
        job.*text = q.value(c++).toString();
}

} // namespace

const QList<Column> &record()
{
    // Built once on first call. This order is the one values(TaskRecord) emits and recordFrom
    // reads: the job columns come after failure_values and the identity columns come last.
    static const QList<Column> list = [] {
        QList<Column> c{
            {"time_utc", "timestamptz NOT NULL"},
            {"utc_offset_s", "integer NOT NULL"},
            {"program", "text NOT NULL"},
            {"task", "text NOT NULL"},
            {"port", "text"},
            {"device", "text"},
            {"done", "smallint NOT NULL"}, // done 1, failed 0, interrupted 2
            {"failure", "text"},
            {"range_index", "integer"},
            {"as_found", "text"},
            {"as_left", "text"},
            {"as_left_ack", "smallint"},
            {"read_back", "text"},
            {"offset_reading", "bigint"},
            {"gain_reading", "bigint"},
            {"dig_path", "text"},
            {"dig_text", "text"},
            {"note", "text"},
            {"expected", "text"},
            {"failure_code", "text"},
            {"failure_values", "text"},
        };
        c = withJob(c);
        c << Column{"uuid", "uuid PRIMARY KEY"} << Column{"origin_host", "text"}
          << Column{"origin_user", "text"} << Column{"origin_code", "text NOT NULL"}
          << Column{"sequence", "bigint NOT NULL"};
        return c;
    }();
    return list;
}

const QList<Column> &text()
{
    static const QList<Column> list = withJob({
        {"uuid", "uuid PRIMARY KEY"},
        {"record_uuid", "uuid NOT NULL REFERENCES zor.task_record (uuid)"},
        {"revision", "integer NOT NULL CHECK (revision > 1)"},
        {"time_utc", "timestamptz NOT NULL"},
        {"utc_offset_s", "integer NOT NULL"},
        {"author_user", "text"},
        {"author_host", "text"},
    });
    return list;
}

const QList<Column> &interval()
{
    static const QList<Column> list{
        {"uuid", "uuid PRIMARY KEY"},
        {"tag", "text NOT NULL"},
        {"months", "integer NOT NULL CHECK (months >= 0)"},
        {"time_utc", "timestamptz NOT NULL"},
        {"utc_offset_s", "integer NOT NULL"},
        {"author_user", "text"},
        {"author_host", "text"},
    };
    return list;
}

QString names(const QList<Column> &columns, const QString &prefix)
{
    QStringList all;
    for (const Column &c : columns)
        all << prefix + QLatin1String(c.name);
    return all.join(QStringLiteral(", "));
}

QString serverSelect(const QList<Column> &columns, const QString &prefix)
{
    QStringList all;
    for (const Column &c : columns) {
        const QString name = prefix + QLatin1String(c.name);
        const QLatin1String type(c.serverType);
        // Times are formatted on the server into the same text timeValue writes, UTC with
        // milliseconds, so rows from either store parse with timeOf. uuid columns are cast to text
        // so they read back as plain strings, and all other types pass through unchanged.
        if (type.startsWith(QLatin1String("timestamptz")))
            all << QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', "
                                  "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')")
                       .arg(name);
        else if (type.startsWith(QLatin1String("uuid")))
            all << name + QStringLiteral("::text");
        else
            all << name;
    }
    return all.join(QStringLiteral(", "));
}

// Linear search by C-string comparison; returns -1 when the name is not in the list.
int indexOf(const QList<Column> &columns, const char *name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns[i].name, name) == 0) return i;
    return -1;
}

// Converts to UTC first, so a local time is shifted rather than merely relabelled.
QString timeValue(const QDateTime &utc)
{
    return utc.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeOf(const QVariant &value)
{
    // The spec is then forced to UTC so the result is always a UTC time. A NULL or unparsable
    // value gives an invalid QDateTime.
    QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    t.setTimeSpec(Qt::UTC);
    return t;
}

QList<QVariant> values(const TaskRecord &r)
{
    QVariant failureCode;
    QVariant failureValues;
    // Only a record with a failure code fills both columns, its values as a compact JSON array
    // such as ["12","3"]. Without a code both stay NULL.
    if (r.failureCode) {
        failureCode = r.failureCode->key();
        failureValues = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(r.failureCode->values))
                .toJson(QJsonDocument::Compact));
    }
    // In the done column, interrupted wins over done, so a record that is both is stored as 2;
    // otherwise true gives 1 and false gives 0. A negative rangeIndex is stored as NULL.
    return QList<QVariant>{timeValue(r.timeUtc),
                           r.utcOffsetS,
                           r.program,
                           taskKey(r.task),
                           r.portName,
                           r.device,
                           r.interrupted ? 2 : int(r.done),
                           r.failure,
                           r.rangeIndex < 0 ? QVariant() : QVariant(r.rangeIndex),
                           wordsValue(r.asFound),
                           wordsValue(r.asLeft),
                           int(r.asLeftAcknowledged),
                           wordsValue(r.readBack),
                           numberValue(r.offsetReading),
                           numberValue(r.gainReading),
                           r.digPath,
                           r.digText,
                           r.note,
                           wordsValue(r.expected),
                           failureCode,
                           failureValues} +
           jobValues(r.job) +
           QList<QVariant>{r.uuid, r.originHost, r.originUser, r.originCode, r.sequence};
}

QList<QVariant> values(const TextVersion &v)
{
    return QList<QVariant>{v.id,         v.recordId, v.revision, timeValue(v.timeUtc),
                           v.utcOffsetS, v.user,     v.host} +
           jobValues(v.job);
}

QList<QVariant> values(const CheckInterval &i)
{
    return {i.id, i.tag, i.months, timeValue(i.timeUtc), i.utcOffsetS, i.user, i.host};
}

TaskRecord recordFrom(const QSqlQuery &q, int c)
{
    TaskRecord r;
    r.timeUtc = timeOf(q.value(c++));
    r.utcOffsetS = q.value(c++).toInt();
    r.program = q.value(c++).toString();
    // A task key this build does not know falls back to TaskName::Read instead of failing the
    // read.
    r.task = taskFromKey(q.value(c++).toString()).value_or(TaskName::Read);
    r.portName = q.value(c++).toString();
    r.device = q.value(c++).toString();
    // Only 1 and 2 set a flag; any other value, including 0, leaves both done and interrupted
    // false.
    const int result = q.value(c++).toInt();
    r.done = result == 1;
    r.interrupted = result == 2;
    r.failure = q.value(c++).toString();
    // NULL maps back to -1, the value values() stores as NULL.
    r.rangeIndex = q.value(c).isNull() ? -1 : q.value(c).toInt();
    ++c;
    r.asFound = wordsOf(q.value(c));
    // Text that was stored but does not parse as words is flagged as unreadable rather than
    // dropped silently; a NULL or empty column flags nothing.
    r.asFoundUnreadable = !r.asFound && !q.value(c).toString().isEmpty();
    ++c;
    r.asLeft = wordsOf(q.value(c++));
    r.asLeftAcknowledged = q.value(c++).toInt() != 0;
    r.readBack = wordsOf(q.value(c++));
    r.offsetReading = numberOf(q.value(c++));
    r.gainReading = numberOf(q.value(c++));
    r.digPath = q.value(c++).toString();
    r.digText = q.value(c++).toString();
    r.note = q.value(c++).toString();
    r.expected = wordsOf(q.value(c++));
    const QString code = q.value(c++).toString();
    QStringList texts;
    // A NULL or empty failure_values column parses to an empty array, giving no texts.
    for (const QJsonValue &v : QJsonDocument::fromJson(q.value(c++).toString().toUtf8()).array())
        texts << v.toString();
    r.failureCode = tasks::TaskFailure::fromKey(code, texts);
    readJob(q, c, r.job);
    r.uuid = q.value(c++).toString();
    r.originHost = q.value(c++).toString();
    r.originUser = q.value(c++).toString();
    r.originCode = q.value(c++).toString();
    r.sequence = q.value(c++).toLongLong();
    return r;
}

TextVersion textFrom(const QSqlQuery &q, int c)
{
    TextVersion v;
    v.id = q.value(c++).toString();
    v.recordId = q.value(c++).toString();
    v.revision = q.value(c++).toInt();
    v.timeUtc = timeOf(q.value(c++));
    v.utcOffsetS = q.value(c++).toInt();
    v.user = q.value(c++).toString();
    v.host = q.value(c++).toString();
    readJob(q, c, v.job);
    return v;
}

CheckInterval intervalFrom(const QSqlQuery &q, int c)
{
    CheckInterval i;
    i.id = q.value(c++).toString();
    i.tag = q.value(c++).toString();
    i.months = q.value(c++).toInt();
    i.timeUtc = timeOf(q.value(c++));
    i.utcOffsetS = q.value(c++).toInt();
    i.user = q.value(c++).toString();
    i.host = q.value(c++).toString();
    return i;
}

} // namespace zor::history::columns
