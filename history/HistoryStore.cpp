#include "history/HistoryStore.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>

namespace zor::history {

namespace {

// 2: note; 3: the words expected and the job; 4: the failure as a code with its values
constexpr int kSchemaVersion = 4;

const char *const kTaskColumns =
    "time_utc, utc_offset_s, program, task, port, device, done, failure, range_index, as_found, "
    "as_left, as_left_ack, read_back, offset_reading, gain_reading, dig_path, dig_text, note, "
    "expected, failure_code, failure_values";
// Typed in by the technician; the same order as jobValues.
const char *const kJobColumns = "tag, serial_number, customer, location, technician, company, "
                                "reference, reference_due";

QStringList jobColumns()
{
    return QString::fromLatin1(kJobColumns).split(QStringLiteral(", "));
}

QString columns()
{
    return QLatin1String(kTaskColumns) + QStringLiteral(", ") + QLatin1String(kJobColumns);
}

QList<QVariant> jobValues(const JobInfo &job)
{
    return {job.tag,        job.serialNumber, job.customer,  job.location,
            job.technician, job.company,      job.reference, job.referenceDue};
}

QVariant failureCodeValue(const TaskRecord &r)
{
    return r.failureCode ? QVariant(r.failureCode->key()) : QVariant();
}

QVariant failureValuesValue(const TaskRecord &r)
{
    if (!r.failureCode) return {};
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(r.failureCode->values))
                                 .toJson(QJsonDocument::Compact));
}

QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zor-history-%1").arg(++counter);
}

QVariant wordsValue(const std::optional<meter::Words> &words)
{
    return words ? QVariant(meter::wordsText(*words)) : QVariant();
}

QVariant numberValue(const std::optional<qint64> &n)
{
    return n ? QVariant(*n) : QVariant();
}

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

TaskRecord recordOf(const QSqlQuery &q)
{
    TaskRecord r;
    int c = 0;
    r.id = q.value(c++).toLongLong();
    r.timeUtc = QDateTime::fromString(q.value(c++).toString(), Qt::ISODateWithMs);
    r.timeUtc.setTimeSpec(Qt::UTC);
    r.utcOffsetS = q.value(c++).toInt();
    r.program = q.value(c++).toString();
    r.task = taskFromKey(q.value(c++).toString()).value_or(TaskName::Read);
    r.portName = q.value(c++).toString();
    r.device = q.value(c++).toString();
    r.done = q.value(c++).toBool();
    r.failure = q.value(c++).toString();
    r.rangeIndex = q.value(c).isNull() ? -1 : q.value(c).toInt();
    ++c;
    r.asFound = wordsOf(q.value(c++));
    r.asLeft = wordsOf(q.value(c++));
    r.asLeftAcknowledged = q.value(c++).toBool();
    r.readBack = wordsOf(q.value(c++));
    r.offsetReading = numberOf(q.value(c++));
    r.gainReading = numberOf(q.value(c++));
    r.digPath = q.value(c++).toString();
    r.digText = q.value(c++).toString();
    r.note = q.value(c++).toString();
    r.expected = wordsOf(q.value(c++));
    const QString code = q.value(c++).toString();
    const QJsonArray values = QJsonDocument::fromJson(q.value(c++).toString().toUtf8()).array();
    QStringList texts;
    for (const QJsonValue &v : values)
        texts << v.toString();
    r.failureCode = tasks::TaskFailure::fromKey(code, texts);
    for (QString *text : {&r.job.tag, &r.job.serialNumber, &r.job.customer, &r.job.location,
                          &r.job.technician, &r.job.company, &r.job.reference, &r.job.referenceDue})
        *text = q.value(c++).toString();
    return r;
}

} // namespace

HistoryStore::HistoryStore(QString path, int busyMs)
    : m_path(std::move(path)), m_connection(newConnectionName()), m_busyMs(busyMs)
{
}

HistoryStore::~HistoryStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString HistoryStore::defaultPath()
{
    // The desktop program's data folder; zorcfg writes into the same database.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zor48x24/history.sqlite");
}

void HistoryStore::fail(const QString &what) const
{
    throw Error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), what));
}

void HistoryStore::open()
{
    if (m_open) return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        fail(QStringLiteral("the SQLite driver of Qt is missing (libqt6sql6-sqlite)"));
    const QFileInfo file(m_path);
    if (!QDir().mkpath(file.absolutePath())) fail(QStringLiteral("no folder for it"));
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyMs));
    if (!db.open()) fail(db.lastError().text());

    QSqlQuery q(db);
    const auto run = [&](const QString &sql) {
        if (!q.exec(sql)) {
            const QString text = q.lastError().text();
            db.close();
            fail(text);
        }
    };
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA user_version"));
    const int version = q.next() ? q.value(0).toInt() : 0;
    if (version > kSchemaVersion) {
        db.close();
        fail(QStringLiteral("written by a newer program (version %1)").arg(version));
    }
    // The table and its migration in one transaction: a step that fails leaves the file as it was.
    const bool migrating = version < kSchemaVersion;
    if (migrating) run(QStringLiteral("BEGIN IMMEDIATE"));
    run(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tasks ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " time_utc TEXT NOT NULL, utc_offset_s INTEGER NOT NULL,"
        " program TEXT NOT NULL, task TEXT NOT NULL, port TEXT, device TEXT,"
        " done INTEGER NOT NULL, failure TEXT, range_index INTEGER,"
        " as_found TEXT, as_left TEXT, as_left_ack INTEGER, read_back TEXT,"
        " offset_reading INTEGER, gain_reading INTEGER, dig_path TEXT, dig_text TEXT, note TEXT,"
        " expected TEXT, tag TEXT, serial_number TEXT, customer TEXT, location TEXT,"
        " technician TEXT, company TEXT, reference TEXT, reference_due TEXT,"
        " failure_code TEXT, failure_values TEXT)"));
    // A history of an earlier version keeps its records and gains the columns since.
    if (version >= 1 && version < 2) run(QStringLiteral("ALTER TABLE tasks ADD COLUMN note TEXT"));
    if (version >= 1 && version < 3)
        for (const QString &column : QStringList{QStringLiteral("expected")} + jobColumns())
            run(QStringLiteral("ALTER TABLE tasks ADD COLUMN %1 TEXT").arg(column));
    // Records kept before keep their failure's text and have no code.
    if (version >= 1 && version < 4)
        for (const char *column : {"failure_code", "failure_values"})
            run(QStringLiteral("ALTER TABLE tasks ADD COLUMN %1 TEXT").arg(QLatin1String(column)));
    if (migrating) {
        run(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
        run(QStringLiteral("COMMIT"));
    }
    m_open = true;
}

qint64 HistoryStore::add(const TaskRecord &r)
{
    open();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) fail(db.lastError().text());
    QSqlQuery q(db);
    const QList<QVariant> values =
        QList<QVariant>{QVariant(r.timeUtc.toUTC().toString(Qt::ISODateWithMs)),
                        QVariant(r.utcOffsetS), QVariant(r.program), QVariant(taskKey(r.task)),
                        QVariant(r.portName), QVariant(r.device), QVariant(r.done),
                        QVariant(r.failure), r.rangeIndex < 0 ? QVariant() : QVariant(r.rangeIndex),
                        wordsValue(r.asFound), wordsValue(r.asLeft), QVariant(r.asLeftAcknowledged),
                        wordsValue(r.readBack), numberValue(r.offsetReading),
                        numberValue(r.gainReading), QVariant(r.digPath), QVariant(r.digText),
                        QVariant(r.note), wordsValue(r.expected), failureCodeValue(r),
                        failureValuesValue(r)} +
        jobValues(r.job);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    q.prepare(QStringLiteral("INSERT INTO tasks (%1) VALUES (%2)")
                  .arg(columns(), marks.join(u',')));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        const QString text = q.lastError().text();
        db.rollback();
        fail(text);
    }
    const qint64 id = q.lastInsertId().toLongLong();
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        fail(text);
    }
    return id;
}

QList<TaskRecord> HistoryStore::list(int limit)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT id, %1 FROM tasks ORDER BY id DESC LIMIT %2")
                    .arg(columns())
                    .arg(limit < 0 ? -1 : limit)))
        fail(q.lastError().text());
    QList<TaskRecord> records;
    while (q.next())
        records << recordOf(q);
    return records;
}

std::optional<TaskRecord> HistoryStore::find(qint64 id)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT id, %1 FROM tasks WHERE id = ?").arg(columns()));
    q.addBindValue(id);
    if (!q.exec()) fail(q.lastError().text());
    if (!q.next()) return std::nullopt;
    return recordOf(q);
}

std::optional<qint64> HistoryStore::newestId(const QList<TaskName> &tasks)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QStringList keys;
    for (TaskName task : tasks)
        keys << u'\'' + taskKey(task) + u'\'';
    const QString where =
        tasks.isEmpty() ? QString() : QStringLiteral(" WHERE task IN (%1)").arg(keys.join(u','));
    if (!q.exec(QStringLiteral("SELECT MAX(id) FROM tasks") + where)) fail(q.lastError().text());
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    return q.value(0).toLongLong();
}

QList<TaskRecord> HistoryStore::range(qint64 from, qint64 to)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT id, %1 FROM tasks WHERE id BETWEEN ? AND ? ORDER BY id")
                  .arg(columns()));
    q.addBindValue(from);
    q.addBindValue(to);
    if (!q.exec()) fail(q.lastError().text());
    QList<TaskRecord> records;
    while (q.next())
        records << recordOf(q);
    return records;
}

void HistoryStore::setJob(qint64 id, const JobInfo &job)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QStringList assignments;
    for (const QString &column : jobColumns())
        assignments << column + QStringLiteral(" = ?");
    q.prepare(QStringLiteral("UPDATE tasks SET %1 WHERE id = ?").arg(assignments.join(u',')));
    for (const QVariant &v : jobValues(job))
        q.addBindValue(v);
    q.addBindValue(id);
    if (!q.exec()) fail(q.lastError().text());
    if (q.numRowsAffected() != 1) fail(QStringLiteral("no record %1").arg(id));
}

} // namespace zor::history
