#include "history/HistoryStore.h"

#include "platform/Error.h"
#include "platform/FileName.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"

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
#include <QScopeGuard>
#include <atomic>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zor::history {

namespace {

// 2: note; 3: the words expected and the job; 4: the failure as a code with its values
constexpr int kSchemaVersion = 4;
constexpr qint64 kMaxPendingBytes = 64 * 1024 * 1024;
// PRAGMA application_id of this program's history: "ZOR4". Another SQLite database at the
// path is never written.
constexpr qint64 kApplicationId = 0x5A4F5234;
// The columns of the first schema, by which an unmarked history of an earlier version is known.
const char *const kFirstColumns =
    "id, time_utc, utc_offset_s, program, task, port, device, done, failure, range_index, "
    "as_found, as_left, as_left_ack, read_back, offset_reading, gain_reading, dig_path, dig_text";

const char *const kTaskColumns =
    "time_utc, utc_offset_s, program, task, port, device, done, failure, range_index, as_found, "
    "as_left, as_left_ack, read_back, offset_reading, gain_reading, dig_path, dig_text, note, "
    "expected, failure_code, failure_values";
// Typed in by the technician; the order of kJobTexts.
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
    QList<QVariant> values;
    for (QString JobInfo::*text : kJobTexts)
        values << job.*text;
    return values;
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
    // done: 1, failed: 0, interrupted: 2
    const int result = q.value(c++).toInt();
    r.done = result == 1;
    r.interrupted = result == 2;
    r.failure = q.value(c++).toString();
    r.rangeIndex = q.value(c).isNull() ? -1 : q.value(c).toInt();
    ++c;
    r.asFound = wordsOf(q.value(c));
    r.asFoundUnreadable = !r.asFound && !q.value(c).toString().isEmpty();
    ++c;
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
    for (QString JobInfo::*text : kJobTexts)
        r.job.*text = q.value(c++).toString();
    return r;
}

} // namespace

HistoryStore::HistoryStore(QString path, int busyMs, int lockWaitMs)
    : m_path(std::move(path)), m_connection(newConnectionName()), m_busyMs(busyMs),
      m_lockWaitMs(lockWaitMs)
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

void HistoryStore::fail(const QString &what, const QString &nativeCode) const
{
    // SQLITE_BUSY, SQLITE_LOCKED
    if (nativeCode == QLatin1String("5") || nativeCode == QLatin1String("6"))
        throw HistoryLocked(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), what));
    fail(what);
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
            const QSqlError error = q.lastError();
            db.close();
            fail(error.text(), error.nativeErrorCode());
        }
    };
    const auto number = [&](const QString &sql) {
        run(sql);
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    // Only looked at until it is known to be this program's history.
    const qint64 application = number(QStringLiteral("PRAGMA application_id"));
    const int version = int(number(QStringLiteral("PRAGMA user_version")));
    run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%' ORDER BY name"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    QStringList columns;
    if (tables == QStringList{QStringLiteral("tasks")}) {
        run(QStringLiteral("PRAGMA table_info(tasks)"));
        while (q.next())
            columns << q.value(1).toString();
    }
    // Later schemas add their columns in the migration below.
    const auto ourColumns = [&] {
        for (const QString &c : QString::fromLatin1(kFirstColumns).split(QStringLiteral(", ")))
            if (!columns.contains(c)) return false;
        return true;
    };
    // Unmarked: new and empty, or the history of an earlier version of this program (its
    // table, and its schema version set).
    const bool earlier = application == 0 && version <= kSchemaVersion &&
                         (tables.isEmpty() ? version == 0 : version > 0 && ourColumns());
    if (application != kApplicationId && !earlier) {
        db.close();
        fail(QStringLiteral("another program's SQLite database (application id %1, tables: %2), "
                            "not this program's history; it is left untouched. Remedy: move it "
                            "away, and a new history is made")
                 .arg(application)
                 .arg(tables.isEmpty() ? QStringLiteral("none") : tables.join(QStringLiteral(", "))));
    }
    if (version > kSchemaVersion) {
        db.close();
        fail(QStringLiteral("written by a newer program (version %1)").arg(version));
    }
    if (application != kApplicationId)
        run(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Nothing to write in a history of this version: another program may be writing. The table
    // and its migration in one transaction: a step that fails leaves the file as it was, and a
    // second program that migrates at the same time finds the work done.
    if (version < kSchemaVersion) {
        run(QStringLiteral("BEGIN IMMEDIATE"));
        const int now = int(number(QStringLiteral("PRAGMA user_version")));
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
        if (now >= 1 && now < 2) run(QStringLiteral("ALTER TABLE tasks ADD COLUMN note TEXT"));
        if (now >= 1 && now < 3)
            for (const QString &column : QStringList{QStringLiteral("expected")} + jobColumns())
                run(QStringLiteral("ALTER TABLE tasks ADD COLUMN %1 TEXT").arg(column));
        // Records kept before keep their failure's text and have no code.
        if (now >= 1 && now < 4)
            for (const char *column : {"failure_code", "failure_values"})
                run(QStringLiteral("ALTER TABLE tasks ADD COLUMN %1 TEXT").arg(QLatin1String(column)));
        run(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
        run(QStringLiteral("COMMIT"));
    }
    m_open = true;
}

qint64 HistoryStore::insert(const TaskRecord &r)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    const QList<QVariant> values =
        QList<QVariant>{QVariant(r.timeUtc.toUTC().toString(Qt::ISODateWithMs)),
                        QVariant(r.utcOffsetS), QVariant(r.program), QVariant(taskKey(r.task)),
                        QVariant(r.portName), QVariant(r.device),
                        QVariant(r.interrupted ? 2 : int(r.done)),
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
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    return q.lastInsertId().toLongLong();
}

qint64 HistoryStore::add(const TaskRecord &r, int waitMs)
{
    open();
    mergePending();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery pragma(db);
    const auto waitFor = [&pragma](int ms) {
        pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
    };
    waitFor(waitMs < 0 ? m_busyMs : waitMs);
    // The wait is for this write only.
    const auto restore = qScopeGuard([&] { waitFor(m_busyMs); });
    if (!db.transaction()) fail(db.lastError().text(), db.lastError().nativeErrorCode());
    qint64 id = 0;
    try {
        id = insert(r);
    } catch (const Error &) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(error.text(), error.nativeErrorCode());
    }
    return id;
}

void HistoryStore::keepPending(const TaskRecord &record)
{
    appendToFile(pendingPath(), pendingLine(record) + '\n');
}

QList<TaskRecord> HistoryStore::pendingRecords() const
{
    if (!fileExists(pendingPath())) return {};
    const QList<QByteArray> lines = readWholeFile(pendingPath(), kMaxPendingBytes).split('\n');
    QList<TaskRecord> records;
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (const std::optional<TaskRecord> r = recordFromPendingLine(*line)) records << *r;
    return records;
}

void HistoryStore::mergePending()
{
    // Held while it is read and merged: a program that keeps a record meanwhile waits, and
    // appends to a new file once this one is gone.
    const QByteArray name = fileNameBytes(pendingPath());
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX) != 0) return;
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        bytes.append(buffer, n);
    }
    QList<TaskRecord> records;
    QByteArray unreadable; // stays in the file: nothing that was kept is dropped
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        if (const std::optional<TaskRecord> r = recordFromPendingLine(line))
            records << *r;
        else
            unreadable += line + '\n';
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) return;
    try {
        for (const TaskRecord &r : records)
            insert(r);
    } catch (const Error &) {
        db.rollback();
        return;
    }
    if (!db.commit()) {
        db.rollback();
        return;
    }
    if (unreadable.isEmpty()) {
        ::unlink(name.constData());
    } else if (::ftruncate(fd, 0) == 0 &&
               ::pwrite(fd, unreadable.constData(), size_t(unreadable.size()), 0) < 0) {
    }
}

QList<TaskRecord> HistoryStore::list(int limit)
{
    open();
    mergePending();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT id, %1 FROM tasks ORDER BY id DESC LIMIT %2")
                    .arg(columns())
                    .arg(limit < 0 ? -1 : limit)))
        fail(q.lastError().text());
    QList<TaskRecord> records = pendingRecords();
    while (q.next())
        records << recordOf(q);
    return limit < 0 ? records : records.mid(0, limit);
}

std::optional<TaskRecord> HistoryStore::find(qint64 id)
{
    open();
    mergePending(); // a record that waited beside the history has its id now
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
    mergePending(); // a record that waited beside the history has its id now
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
    mergePending(); // a record that waited beside the history has its id now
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
