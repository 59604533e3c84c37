/*
 * Keeps the task history in one SQLite file that other programs may use at the same time. open()
 * runs before most methods: it checks that the file is this program's, refuses a newer schema, and
 * migrates an older one inside one immediate transaction. Records that could not be stored wait in
 * a pending journal beside the database, and mergePending() moves them in before most reads and
 * writes. Records, text versions and check intervals are only inserted, and triggers forbid
 * changing them. The on_server table tracks what a server holds: notOn lists what is missing
 * there, markOn marks it, and receive stores what the server sends.
 */
#include "history/HistoryStore.h"

#include "history/Origin.h"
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

// 2: note; 3: the words expected and the job; 4: the failure as a code with its values;
// 5: global ids, origins and report numbers, text versions, check intervals, what a server
// holds, and records that are never altered
constexpr int kSchemaVersion = 5;
// The largest pending journal that pendingRecords reads: 64 × 1024 × 1024 = 67,108,864 bytes.
constexpr qint64 kMaxPendingBytes = 64 * 1024 * 1024;
// PRAGMA application_id of this program's history: "ZOR4". Another SQLite database at the
// path is never written.
constexpr qint64 kApplicationId = 0x5A4F5234;
// The columns of the first schema, by which an unmarked history of an earlier version is known.
const char *const kFirstColumns =
    "id, time_utc, utc_offset_s, program, task, port, device, done, failure, range_index, "
    "as_found, as_left, as_left_ack, read_back, offset_reading, gain_reading, dig_path, dig_text";
// Typed in by the technician; the order of kJobTexts.
const char *const kJobColumns = "tag, serial_number, customer, location, technician, company, "
                                "reference, reference_due";
// The same eight job columns with their types, used both by tasks and by record_texts, so that a
// text version carries exactly the fields it replaces.
const char *const kJobColumnTypes = "tag TEXT, serial_number TEXT, customer TEXT, location TEXT, "
                                    "technician TEXT, company TEXT, reference TEXT, "
                                    "reference_due TEXT";
// Added by version 5.
const char *const kOriginColumns[] = {"uuid TEXT", "origin_host TEXT", "origin_user TEXT",
                                      "origin_code TEXT", "sequence INTEGER"};
// Every table of the history.
const char *const kOurTables = "tasks, history_meta, record_texts, check_intervals, on_server";
// The tables whose rows are never altered or deleted.
const char *const kKeptTables[] = {"tasks", "record_texts", "check_intervals"};

// The newest text version of the record t, the one that counts: the highest revision, of two
// alike the later, of two at once the greater id (the server orders them the same way).
const char *const kNewestText =
    "SELECT x.uuid FROM record_texts x WHERE x.record_uuid = t.uuid "
    "ORDER BY x.revision DESC, x.time_utc DESC, x.uuid DESC LIMIT 1";

// Splits kJobColumns at ", " into its eight names, "tag" first and "reference_due" last. The
// migration adds them as columns, and textVersions reads the record's own texts by them.
QStringList jobColumns()
{
    return QString::fromLatin1(kJobColumns).split(QStringLiteral(", "));
}

// Qt keys its database connections by name, so each store needs a name of its own.
QString newConnectionName()
{
    // Atomic, so that stores made on different threads at once still get distinct numbers:
    // zor-history-1, zor-history-2, …
    static std::atomic<int> counter{0};
    return QStringLiteral("zor-history-%1").arg(++counter);
}

// n placeholders joined by commas: 3 gives "?,?,?" and 0 gives an empty string.
QString marks(qsizetype n)
{
    QStringList all;
    for (qsizetype i = 0; i < n; ++i)
        all << QStringLiteral("?");
    return all.join(u',');
}

} // namespace

// Opens nothing. The connection is made by the first open(), and busyMs becomes its SQLite busy
// timeout.
HistoryStore::HistoryStore(QString path, int busyMs, int lockWaitMs)
    : m_path(std::move(path)), m_connection(newConnectionName()), m_busyMs(busyMs),
      m_lockWaitMs(lockWaitMs)
{
}

// Only a store whose open() registered the connection has one to close and remove.
HistoryStore::~HistoryStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Used when no path is given.
QString HistoryStore::defaultPath()
{
    // The desktop program's data folder; zorcfg writes into the same database.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zor48x24/history.sqlite");
}

// Every error names the file in native separators, so the message points at the database
// concerned.
void HistoryStore::fail(const QString &what) const
{
    throw Error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), what));
}

// nativeCode is SQLite's result code as text. Busy and locked throw HistoryLocked, so a caller can
// tell a history held by another program from a broken one.
void HistoryStore::fail(const QString &what, const QString &nativeCode) const
{
    // SQLITE_BUSY, SQLITE_LOCKED
    if (nativeCode == QLatin1String("5") || nativeCode == QLatin1String("6"))
        throw HistoryLocked(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), what));
    fail(what);
}

// Idempotent. m_open is set only after every check and migration succeeds, so a failed open is
// tried again from the start on the next call.
void HistoryStore::open()
{
    if (m_open) return;
    // Without the QSQLITE driver no connection can be made at all, so this is checked before
    // anything touches the file.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        fail(QStringLiteral("the SQLite driver of Qt is missing (libqt6sql6-sqlite)"));
    const QFileInfo file(m_path);
    // Creates the folder of the file, including its parents, if it is missing.
    if (!QDir().mkpath(file.absolutePath())) fail(QStringLiteral("no folder for it"));
    // A connection left registered by an earlier failed open is reused rather than added twice
    // under the same name.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // How long SQLite waits for another program's lock before reporting busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyMs));
    if (!db.open()) fail(db.lastError().text());

    QSqlQuery q(db);
    // Closes the connection before throwing, so that a failed check leaves no half-open connection
    // behind.
    const auto run = [&](const QString &sql) {
        if (!q.exec(sql)) {
            const QSqlError error = q.lastError();
            db.close();
            fail(error.text(), error.nativeErrorCode());
        }
    };
    // The first column of the first row, or 0 when the statement returns no row.
    const auto number = [&](const QString &sql) {
        run(sql);
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    // Only looked at until it is known to be this program's history.
    const qint64 application = number(QStringLiteral("PRAGMA application_id"));
    // The schema version this file was last migrated to; 0 in a new file.
    const int version = int(number(QStringLiteral("PRAGMA user_version")));
    // The user tables, excluding SQLite's own internal tables.
    run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%' ORDER BY name"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    QStringList columns;
    // The column names of tasks, read only when that table exists.
    if (tables.contains(QStringLiteral("tasks"))) {
        run(QStringLiteral("PRAGMA table_info(tasks)"));
        while (q.next())
            columns << q.value(1).toString();
    }
    // Later schemas add their columns in the migration below.
    const auto ourColumns = [&] {
        // Every column of the first schema must be present; the columns added by later versions
        // may be present or missing.
        for (const QString &c : QString::fromLatin1(kFirstColumns).split(QStringLiteral(", ")))
            if (!columns.contains(c)) return false;
        return true;
    };
    // Unmarked: new and empty, or the history of an earlier version of this program (its
    // table, and its schema version set).
    const auto ourTables = [&] {
        // A single table outside kOurTables is enough to say the file belongs to another program.
        for (const QString &t : tables)
            if (!QString::fromLatin1(kOurTables).split(QStringLiteral(", ")).contains(t))
                return false;
        return true;
    };
    // Worked cases: application id 0, version 3, tables tasks and history_meta, all first columns
    // present gives earlier. Application id 0, version 0 and no tables gives earlier, a new file.
    // Application id 0, version 0 and a table "notes" is not earlier, and the file is refused
    // below.
    const bool earlier = application == 0 && version <= kSchemaVersion &&
                         (tables.isEmpty() ? version == 0
                                           : version > 0 && ourTables() && ourColumns());
    // A file that already carries this program's application id passes whatever its tables are.
    // Any other file is closed and left unwritten.
    if (application != kApplicationId && !earlier) {
        db.close();
        fail(QStringLiteral("another program's SQLite database (application id %1, tables: %2), "
                            "not this program's history; it is left untouched. Remedy: move it "
                            "away, and a new history is made")
                 .arg(application)
                 .arg(tables.isEmpty() ? QStringLiteral("none") : tables.join(QStringLiteral(", "))));
    }
    // Even this program's own history is refused when its version is above kSchemaVersion, because
    // its columns and rules are unknown here.
    if (version > kSchemaVersion) {
        db.close();
        fail(QStringLiteral("written by a newer program (version %1)").arg(version));
    }
    // Marks an unmarked earlier or new history, so later opens know it by its id alone.
    if (application != kApplicationId)
        run(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    // Write-ahead logging, so that readers in other programs and a writer here do not block each
    // other.
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Nothing to write in a history of this version: another program may be writing. The table
    // and its migration in one transaction: a step that fails leaves the file as it was, and a
    // second program that migrates at the same time finds the work done.
    if (version < kSchemaVersion) {
        // Takes the write lock at once. A program migrating at the same moment waits here and then
        // finds the work done.
        run(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // Reads user_version again under the lock instead of using version: another program
            // may have finished the migration meanwhile, and then migrate returns at once.
            migrate(int(number(QStringLiteral("PRAGMA user_version"))));
        } catch (const Error &) {
            // The rollback gets a query of its own. Its result is ignored, because the error from
            // the migration is the one rethrown.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
            throw;
        }
        // A failed COMMIT also closes the connection and throws, through run.
        run(QStringLiteral("COMMIT"));
    }
    // Only reached when the file is known to be this program's history at the current version.
    m_open = true;
}

// now is user_version read under the write lock. A new file gets every table at the current
// schema. An older history keeps its rows and gains only the columns added after its version:
// version 1 gains note, expected, the job, failure and origin columns; version 3 gains the failure
// and origin columns; version 4 only the origin columns.
void HistoryStore::migrate(int now)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const auto run = [&](const QString &sql) {
        if (!q.exec(sql)) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    };
    // Another program finished the migration between this open's first look and taking the lock.
    if (now >= kSchemaVersion) return; // another program was first
    QStringList origin;
    for (const char *column : kOriginColumns)
        origin << QLatin1String(column);
    // Does nothing when tasks exists already; the ALTER statements below bring an older table up
    // to date.
    run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS tasks ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " time_utc TEXT NOT NULL, utc_offset_s INTEGER NOT NULL,"
            " program TEXT NOT NULL, task TEXT NOT NULL, port TEXT, device TEXT,"
            " done INTEGER NOT NULL, failure TEXT, range_index INTEGER,"
            " as_found TEXT, as_left TEXT, as_left_ack INTEGER, read_back TEXT,"
            " offset_reading INTEGER, gain_reading INTEGER, dig_path TEXT, dig_text TEXT, note TEXT,"
            " expected TEXT, %1, failure_code TEXT, failure_values TEXT, %2)")
            .arg(QLatin1String(kJobColumnTypes), origin.join(QStringLiteral(", "))));
    // A history of an earlier version keeps its records and gains the columns since.
    if (now >= 1 && now < 2) run(QStringLiteral("ALTER TABLE tasks ADD COLUMN note TEXT"));
    // Version 2 added the words expected and the eight job columns.
    if (now >= 1 && now < 3)
        for (const QString &column : QStringList{QStringLiteral("expected")} + jobColumns())
            run(QStringLiteral("ALTER TABLE tasks ADD COLUMN %1 TEXT").arg(column));
    // Records kept before keep their failure's text and have no code.
    if (now >= 1 && now < 4)
        for (const char *column : {"failure_code", "failure_values"})
            run(QStringLiteral("ALTER TABLE tasks ADD COLUMN %1 TEXT").arg(QLatin1String(column)));
    // Here now is below 5, so an existing table never has the origin columns yet.
    if (now >= 1)
        for (const QString &column : origin)
            run(QStringLiteral("ALTER TABLE tasks ADD COLUMN ") + column);

    // A small key/value table. It holds origin_code here and server_id once setServerId has run.
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS history_meta (key TEXT PRIMARY KEY, "
                       "value TEXT NOT NULL)"));
    // INSERT OR IGNORE: a history that has an origin code keeps it, so its report numbers never
    // change.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO history_meta VALUES ('origin_code', ?)"));
    q.addBindValue(newOriginCode());
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    // Read back, so that the code actually stored is used, whether new or kept.
    const QString code = meta(QStringLiteral("origin_code"));
    // The records of an earlier version were made here: each gets its global id once, and its
    // number stays the number it had.
    run(QStringLiteral("SELECT id FROM tasks WHERE uuid IS NULL ORDER BY id"));
    // The ids are collected first, because q is reused by the updates inside the loop and would
    // drop the result of the select.
    QList<qint64> old;
    while (q.next())
        old << q.value(0).toLongLong();
    // Asked once and given to every old record.
    const QString host = thisHost();
    const QString user = thisUser();
    // sequence = id keeps the old number: the record with id 17 becomes report number 17 under
    // this history's origin code.
    for (const qint64 id : old) {
        q.prepare(QStringLiteral("UPDATE tasks SET uuid = ?, origin_host = ?, origin_user = ?, "
                                 "origin_code = ?, sequence = id WHERE id = ?"));
        for (const QVariant &v : {QVariant(newGlobalId()), QVariant(host), QVariant(user),
                                  QVariant(code), QVariant(id)})
            q.addBindValue(v);
        if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    }
    // Unique global ids. insert and receive rely on this index for INSERT OR IGNORE to skip a
    // record stored before.
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tasks_uuid ON tasks (uuid)"));
    // A report number, origin code plus sequence, belongs to one record only. receive detects a
    // clash by this index.
    run(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS tasks_report_number ON tasks (origin_code, sequence)"));
    // Text versions override a record's job texts without altering the record. record_uuid links
    // each version to its record.
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS record_texts (uuid TEXT PRIMARY KEY, "
                       "record_uuid TEXT NOT NULL, revision INTEGER NOT NULL, "
                       "time_utc TEXT NOT NULL, utc_offset_s INTEGER NOT NULL, author_user TEXT, "
                       "author_host TEXT, %1)")
            .arg(QLatin1String(kJobColumnTypes)));
    // Serves kNewestText, which looks up the versions of one record at a time.
    run(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS record_texts_record ON record_texts (record_uuid)"));
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS check_intervals (uuid TEXT PRIMARY KEY, "
                       "tag TEXT NOT NULL, months INTEGER NOT NULL, time_utc TEXT NOT NULL, "
                       "utc_offset_s INTEGER NOT NULL, author_user TEXT, author_host TEXT)"));
    // One row per item and server. The primary key makes marking the same pair twice harmless.
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS on_server (server_id TEXT NOT NULL, "
                       "uuid TEXT NOT NULL, PRIMARY KEY (server_id, uuid)) WITHOUT ROWID"));
    // Six triggers, for example tasks_no_update and tasks_no_delete. history_meta and on_server
    // get none, because setServerId replaces a row.
    for (const char *table : kKeptTables)
        for (const char *change : {"UPDATE", "DELETE"})
            run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_no_%2 BEFORE %3 ON %1 BEGIN "
                               "SELECT RAISE(ABORT, '%1: a record is never altered or deleted'); "
                               "END")
                    .arg(QLatin1String(table), QString::fromLatin1(change).toLower(),
                         QLatin1String(change)));
    // Written last, inside the transaction, so the version never moves ahead of the schema.
    run(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
}

// A failed commit rolls back and throws with the native code, so a history that is busy at commit
// becomes HistoryLocked.
void HistoryStore::commit(QSqlDatabase &db) const
{
    if (db.commit()) return;
    const QSqlError error = db.lastError();
    db.rollback();
    fail(error.text(), error.nativeErrorCode());
}

// Returns an empty string for a missing key, for example server_id before any server is set.
QString HistoryStore::meta(const QString &key)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT value FROM history_meta WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    return q.next() ? q.value(0).toString() : QString();
}

// The code that starts this history's report numbers.
QString HistoryStore::originCode()
{
    open();
    return meta(QStringLiteral("origin_code"));
}

// Runs inside the caller's transaction. A missing global id, host or user is filled in here. The
// origin code is always this history's, so a record from the pending journal is numbered here too.
qint64 HistoryStore::insert(const TaskRecord &record)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    TaskRecord r = record;
    if (r.uuid.isEmpty()) r.uuid = newGlobalId();
    if (r.originHost.isEmpty()) r.originHost = thisHost();
    if (r.originUser.isEmpty()) r.originUser = thisUser();
    r.originCode = meta(QStringLiteral("origin_code"));
    // The last value is not bound. The subquery takes its place, so the last column of
    // columns::record() receives this history's next number.
    const QList<QVariant> values = columns::values(r);
    // The next number of this history, taken under the write lock the insert holds.
    QString places = marks(values.size() - 1);
    // With sequences 1 to 41 under this origin code the record gets 42; with none yet, COALESCE
    // gives 0 + 1 = 1.
    places += QStringLiteral(",(SELECT COALESCE(MAX(sequence), 0) + 1 FROM tasks WHERE "
                             "origin_code = ?)");
    // A global id that is already stored makes the insert do nothing, without an error.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO tasks (%1) VALUES (%2)")
                  .arg(columns::names(columns::record()), places));
    for (qsizetype i = 0; i + 1 < values.size(); ++i)
        q.addBindValue(values[i]);
    q.addBindValue(r.originCode);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    // A record stored before under its id (a merge of the pending journal cut short) stays once.
    q.prepare(QStringLiteral("SELECT id FROM tasks WHERE uuid = ?"));
    q.addBindValue(r.uuid);
    // The id is looked up by global id, so the caller gets the stored row's id even when the
    // insert did nothing.
    if (!q.exec() || !q.next()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    return q.value(0).toLongLong();
}

// waitMs sets how long this write waits for another program's lock; a negative value means the
// store's busy timeout. Pending records are merged first, so a record that waited gets its id
// before this one.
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
    // A failed write rolls back, so a partly written record is never stored.
    if (!db.transaction()) fail(db.lastError().text(), db.lastError().nativeErrorCode());
    qint64 id = 0;
    try {
        id = insert(r);
    } catch (const Error &) {
        db.rollback();
        throw;
    }
    // commit rolls back and throws on its own.
    commit(db);
    return id;
}

// One line per record, appended. mergePending later moves the lines into the database.
void HistoryStore::keepPending(const TaskRecord &record)
{
    appendToFile(pendingPath(), pendingLine(record) + '\n');
}

// Newest first: lines are appended in order, so they are read from the end. Lines that give no
// record are left out.
QList<TaskRecord> HistoryStore::pendingRecords() const
{
    if (!fileExists(pendingPath())) return {};
    const QList<QByteArray> lines = readWholeFile(pendingPath(), kMaxPendingBytes).split('\n');
    QList<TaskRecord> records;
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (const std::optional<TaskRecord> r = recordFromPendingLine(*line)) records << *r;
    return records;
}

// Opening the journal refuses a symbolic link (O_NOFOLLOW), and O_NONBLOCK keeps the open from
// hanging on a special file. Every failure returns silently and leaves the journal for a later
// call. A missing file is the common case.
void HistoryStore::mergePending()
{
    // Held while it is read and merged: a program that keeps a record meanwhile waits, and
    // appends to a new file once this one is gone.
    const QByteArray name = fileNameBytes(pendingPath());
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    // Only a regular file is merged. LOCK_EX waits until another program's lock on it is released.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX) != 0) return;
    QByteArray bytes;
    char buffer[65536];
    // Reads to the end of the file; a read interrupted by a signal (EINTR) is retried.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        bytes.append(buffer, n);
    }
    QList<TaskRecord> records;
    QByteArray unreadable; // stays in the file: nothing that was kept is dropped
    // Blank lines are dropped; lines that give no record are kept, to be written back.
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        if (const std::optional<TaskRecord> r = recordFromPendingLine(line))
            records << *r;
        else
            unreadable += line + '\n';
    }
    // All records go in one transaction. If any insert or the commit fails, nothing is stored and
    // the journal is untouched. A repeated merge adds no duplicates, because insert ignores a
    // global id already stored.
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
    // After the commit, and still under the lock, the journal is removed. When some lines could
    // not be read, it is truncated and rewritten with only those lines.
    if (unreadable.isEmpty()) {
        ::unlink(name.constData());
    } else if (::ftruncate(fd, 0) == 0 &&
               ::pwrite(fd, unreadable.constData(), size_t(unreadable.size()), 0) < 0) {
    }
}

// One row per record: 0 is the id, then the record's columns from 1, then the newest text
// version's columns, then whether the record is on the stored server. A negative limit becomes -1,
// which SQLite reads as no limit.
QList<TaskRecord> HistoryStore::select(const QString &where, const QList<QVariant> &values,
                                       const QString &order, int limit)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT t.id, %1, %2, o.uuid IS NOT NULL FROM tasks t "
                             "LEFT JOIN record_texts v ON v.uuid = (%3) "
                             "LEFT JOIN on_server o ON o.server_id = ? AND o.uuid = t.uuid "
                             "%4 %5 LIMIT %6")
                  .arg(columns::names(columns::record(), QStringLiteral("t.")),
                       columns::names(columns::text(), QStringLiteral("v.")),
                       QLatin1String(kNewestText),
                       where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where,
                       order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order)
                  .arg(limit < 0 ? -1 : limit));
    // Bound first, because the placeholder in the on_server join comes before any placeholder in
    // where. It is an empty string while no server is set.
    q.addBindValue(meta(QStringLiteral("server_id")));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    QList<TaskRecord> records;
    // If, say, record() had 30 columns and text() 15, the text would start at 31 and the flag
    // would sit at 46.
    const int text = 1 + int(columns::record().size());
    const int onServer = text + int(columns::text().size());
    while (q.next()) {
        TaskRecord r = columns::recordFrom(q, 1);
        r.id = q.value(0).toLongLong();
        // v.uuid is null when the record has no text version; the record then keeps the job texts
        // it was stored with.
        if (!q.value(text).isNull()) {
            r.text = columns::textFrom(q, text);
            r.job = r.text->job;
        }
        r.onServer = q.value(onServer).toBool();
        records << r;
    }
    return records;
}

// The pending lines that are still left come first, then stored records newest first. The total is
// cut to limit: with 2 pending and a limit of 10, 12 are gathered and 10 returned.
QList<TaskRecord> HistoryStore::list(int limit)
{
    open();
    mergePending();
    QList<TaskRecord> records = pendingRecords();
    records << select({}, {}, QStringLiteral("t.time_utc DESC, t.id DESC"), limit);
    return limit < 0 ? records : records.mid(0, limit);
}

std::optional<TaskRecord> HistoryStore::find(qint64 id)
{
    open();
    mergePending(); // a record that waited beside the history has its id now
    const QList<TaskRecord> found = select(QStringLiteral("t.id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional<TaskRecord>(found.first());
}

// First tried as a global id in lower case, then as a report number split at its last dash:
// "ab-42" gives origin "AB" and sequence 42. dash > 0 requires something before the dash; a part
// after it that is not a number gives 0.
std::optional<TaskRecord> HistoryStore::findNumber(const QString &number)
{
    open();
    mergePending();
    const qsizetype dash = number.lastIndexOf(u'-');
    QList<TaskRecord> found = select(QStringLiteral("t.uuid = ?"), {number.toLower()});
    if (found.isEmpty() && dash > 0)
        found = select(QStringLiteral("t.origin_code = ? AND t.sequence = ?"),
                       {number.left(dash).toUpper(), number.mid(dash + 1).toLongLong()});
    return found.isEmpty() ? std::nullopt : std::optional<TaskRecord>(found.first());
}

// An empty list counts every task. The task keys are quoted into the statement rather than bound.
// MAX(id) is null when nothing matches, and then no id is returned.
std::optional<qint64> HistoryStore::newestId(const QList<TaskName> &tasks)
{
    open();
    mergePending(); // a record that waited beside the history has its id now
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QStringList keys;
    for (TaskName task : tasks)
        keys << u'\'' + taskKey(task) + u'\'';
    const QString which =
        tasks.isEmpty() ? QString() : QStringLiteral(" AND task IN (%1)").arg(keys.join(u','));
    // The last of this history's own: what came from other laptops is not "last" here.
    q.prepare(QStringLiteral("SELECT MAX(id) FROM tasks WHERE origin_code = ?") + which);
    q.addBindValue(meta(QStringLiteral("origin_code")));
    if (!q.exec()) fail(q.lastError().text());
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    return q.value(0).toLongLong();
}

// Both ends are included, in ascending id.
QList<TaskRecord> HistoryStore::range(qint64 from, qint64 to)
{
    open();
    mergePending(); // a record that waited beside the history has its id now
    return select(QStringLiteral("t.id BETWEEN ? AND ?"), {from, to}, QStringLiteral("t.id"));
}

// The guard rolls back on every early exit, including a job identical to the one that counts now,
// when no version is written. Revisions: the record's own texts count as 1, so the first version
// gets 2, then 3.
std::optional<TextVersion> HistoryStore::addTextVersion(qint64 id, const JobInfo &job,
                                                        const QDateTime &now)
{
    open();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) fail(db.lastError().text(), db.lastError().nativeErrorCode());
    auto rollback = qScopeGuard([&db] { db.rollback(); });
    const QList<TaskRecord> found = select(QStringLiteral("t.id = ?"), {id});
    if (found.isEmpty()) fail(QStringLiteral("no record %1").arg(id));
    const TaskRecord &r = found.first();
    if (r.job == job) return std::nullopt;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COALESCE(MAX(revision), 1) FROM record_texts WHERE "
                             "record_uuid = ?"));
    q.addBindValue(r.uuid);
    if (!q.exec() || !q.next()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    TextVersion v;
    v.id = newGlobalId();
    v.recordId = r.uuid;
    // COALESCE(MAX, 1) + 1: with no versions yet this gives 2; with versions up to 4, it gives 5.
    v.revision = q.value(0).toInt() + 1;
    v.timeUtc = now.toUTC();
    v.utcOffsetS = now.offsetFromUtc();
    v.user = thisUser();
    v.host = thisHost();
    v.job = job;
    const QList<QVariant> values = columns::values(v);
    q.prepare(QStringLiteral("INSERT INTO record_texts (%1) VALUES (%2)")
                  .arg(columns::names(columns::text()), marks(values.size())));
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    // From here commit handles a failure by itself.
    rollback.dismiss();
    commit(db);
    return v;
}

// The first element is the record's own texts as stored in tasks; the versions follow oldest
// first, in the order kNewestText ranks them. find opens and merges, and no record gives an empty
// list.
QList<TextVersion> HistoryStore::textVersions(qint64 id)
{
    const std::optional<TaskRecord> r = find(id);
    if (!r) return {};
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Joining with ", tasks." gives "tasks.tag, tasks.serial_number, …", one column per job field
    // from position 5, in the order of kJobTexts.
    q.prepare(QStringLiteral("SELECT %1, tasks.%2 FROM tasks WHERE id = ?")
                  .arg(QStringLiteral("uuid, time_utc, utc_offset_s, origin_user, origin_host"),
                       jobColumns().join(QStringLiteral(", tasks."))));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) fail(q.lastError().text());
    TextVersion own;
    own.recordId = q.value(0).toString();
    own.timeUtc = columns::timeOf(q.value(1));
    own.utcOffsetS = q.value(2).toInt();
    own.user = q.value(3).toString();
    own.host = q.value(4).toString();
    for (int i = 0; i < int(std::size(kJobTexts)); ++i)
        own.job.*kJobTexts[i] = q.value(5 + i).toString();
    QList<TextVersion> versions{own};
    q.prepare(QStringLiteral("SELECT %1 FROM record_texts WHERE record_uuid = ? "
                             "ORDER BY revision, time_utc, uuid")
                  .arg(columns::names(columns::text())));
    q.addBindValue(own.recordId);
    if (!q.exec()) fail(q.lastError().text());
    while (q.next())
        versions << columns::textFrom(q, 0);
    return versions;
}

// Each change adds a row; the newest one per tag counts in checkIntervals, and the older rows stay
// for the server.
void HistoryStore::setCheckInterval(const QString &tag, int months, const QDateTime &now)
{
    open();
    const CheckInterval interval{newGlobalId(), tag, months,      now.toUTC(),
                                 now.offsetFromUtc(), thisUser(), thisHost()};
    const QList<QVariant> values = columns::values(interval);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO check_intervals (%1) VALUES (%2)")
                  .arg(columns::names(columns::interval()), marks(values.size())));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
}

QList<CheckInterval> HistoryStore::checkIntervals()
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The newest of each tag, as the text versions are ordered.
    if (!q.exec(QStringLiteral("SELECT %1 FROM check_intervals i WHERE i.uuid = (SELECT x.uuid "
                               "FROM check_intervals x WHERE x.tag = i.tag ORDER BY x.time_utc "
                               "DESC, x.uuid DESC LIMIT 1) ORDER BY i.tag")
                    .arg(columns::names(columns::interval(), QStringLiteral("i.")))))
        fail(q.lastError().text());
    QList<CheckInterval> intervals;
    while (q.next())
        intervals << columns::intervalFrom(q, 0);
    return intervals;
}

// Tag and serial number by the newest text version, each falling back to the record's own when the
// version has none. A pair with both empty is left out. Duplicates are removed, and the order is
// that of first appearance.
QList<Instrument> HistoryStore::instruments()
{
    open();
    mergePending();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT DISTINCT COALESCE(v.tag, t.tag, ''), "
                               "COALESCE(v.serial_number, t.serial_number, '') FROM tasks t "
                               "LEFT JOIN record_texts v ON v.uuid = (%1)")
                    .arg(QLatin1String(kNewestText))))
        fail(q.lastError().text());
    QList<Instrument> all;
    while (q.next()) {
        const Instrument i{q.value(0).toString(), q.value(1).toString()};
        if (!(i.tag.isEmpty() && i.serialNumber.isEmpty()) && !all.contains(i)) all << i;
    }
    return all;
}

QString HistoryStore::serverId()
{
    open();
    return meta(QStringLiteral("server_id"));
}

// REPLACE is possible here because no trigger guards history_meta.
void HistoryStore::setServerId(const QString &id)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO history_meta VALUES ('server_id', ?)"));
    q.addBindValue(id);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
}

// rowid order is insertion order, so the oldest items go first. A limit of -1 lists all of them.
// The table name is put into the statement as given.
template <typename Item>
QList<Item> HistoryStore::notOn(const QString &table, const QList<columns::Column> &list,
                                Item (*from)(const QSqlQuery &, int), const QString &serverId,
                                int limit)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE uuid NOT IN (SELECT uuid FROM on_server "
                             "WHERE server_id = ?) ORDER BY rowid LIMIT %3")
                  .arg(columns::names(list), table)
                  .arg(limit));
    q.addBindValue(serverId);
    if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    QList<Item> items;
    while (q.next())
        items << from(q, 0);
    return items;
}

// Merges first, so records waiting in the journal are in the database and can be sent.
QList<TaskRecord> HistoryStore::recordsNotOn(const QString &serverId, int limit)
{
    mergePending();
    return notOn(QStringLiteral("tasks"), columns::record(), &columns::recordFrom, serverId,
                 limit);
}

QList<TextVersion> HistoryStore::textVersionsNotOn(const QString &serverId, int limit)
{
    return notOn(QStringLiteral("record_texts"), columns::text(), &columns::textFrom, serverId,
                 limit);
}

QList<CheckInterval> HistoryStore::intervalsNotOn(const QString &serverId, int limit)
{
    return notOn(QStringLiteral("check_intervals"), columns::interval(), &columns::intervalFrom,
                 serverId, limit);
}

// One count per kept table, each with its own placeholder bound to serverId. Records still in the
// journal are added: with 3 records, 1 text version and no interval unsent and 2 pending lines,
// the result is 6.
int HistoryStore::countNotOn(const QString &serverId)
{
    open();
    mergePending();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QStringList counts;
    for (const char *table : kKeptTables)
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE uuid NOT IN (SELECT uuid FROM "
                                 "on_server WHERE server_id = ?))")
                      .arg(QLatin1String(table));
    q.prepare(QStringLiteral("SELECT ") + counts.join(u'+'));
    for (qsizetype i = 0; i < counts.size(); ++i)
        q.addBindValue(serverId);
    if (!q.exec() || !q.next()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    return q.value(0).toInt() + int(pendingRecords().size());
}

// All ids in one transaction. A pair already marked is ignored, so marking again after an
// interrupted upload is harmless.
void HistoryStore::markOn(const QString &serverId, const QStringList &ids)
{
    open();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) fail(db.lastError().text(), db.lastError().nativeErrorCode());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO on_server VALUES (?, ?)"));
    for (const QString &id : ids) {
        q.addBindValue(serverId);
        q.addBindValue(id);
        if (!q.exec()) {
            const QSqlError error = q.lastError();
            db.rollback();
            fail(error.text(), error.nativeErrorCode());
        }
    }
    commit(db);
}

// The table name is put into the statement as given.
QSet<QString> HistoryStore::ids(const QString &table)
{
    open();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT uuid FROM ") + table)) fail(q.lastError().text());
    QSet<QString> all;
    while (q.next())
        all << q.value(0).toString();
    return all;
}

QSet<QString> HistoryStore::recordIds()
{
    mergePending();
    return ids(QStringLiteral("tasks"));
}

QSet<QString> HistoryStore::textVersionIds()
{
    return ids(QStringLiteral("record_texts"));
}

QSet<QString> HistoryStore::intervalIds()
{
    return ids(QStringLiteral("check_intervals"));
}

// All in one transaction, and the guard rolls everything back on any error. Records whose global
// id is here already are skipped. A record that is neither here nor insertable can only clash by
// report number, so the whole batch fails. Every received id is marked as on the server, stored
// before or not, so none is sent back. Returns the number of rows newly inserted.
int HistoryStore::receive(const QString &serverId, const QList<TaskRecord> &records,
                          const QList<TextVersion> &texts, const QList<CheckInterval> &intervals)
{
    open();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) fail(db.lastError().text(), db.lastError().nativeErrorCode());
    auto rollback = qScopeGuard([&db] { db.rollback(); });
    QSqlQuery q(db);
    int added = 0;
    QStringList taken;
    const auto put = [&](const QString &table, const QList<columns::Column> &list,
                         const QList<QVariant> &values) {
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns::names(list), marks(values.size())));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
        // numRowsAffected is 0 when INSERT OR IGNORE skipped the row.
        added += q.numRowsAffected() > 0 ? 1 : 0;
        return q.numRowsAffected() > 0;
    };
    const QSet<QString> known = ids(QStringLiteral("tasks"));
    for (const TaskRecord &r : records) {
        taken << r.uuid;
        if (known.contains(r.uuid) || put(QStringLiteral("tasks"), columns::record(),
                                          columns::values(r)))
            continue;
        // Not taken, yet not here: its report number belongs to another record.
        fail(QStringLiteral("the record %1 from the server has the report number %2, which "
                            "another record here has already")
                 .arg(r.uuid, r.reportNumber()));
    }
    // A text version or interval already stored is skipped without error.
    for (const TextVersion &v : texts) {
        taken << v.id;
        put(QStringLiteral("record_texts"), columns::text(), columns::values(v));
    }
    for (const CheckInterval &i : intervals) {
        taken << i.id;
        put(QStringLiteral("check_intervals"), columns::interval(), columns::values(i));
    }
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO on_server VALUES (?, ?)"));
    for (const QString &id : taken) {
        q.addBindValue(serverId);
        q.addBindValue(id);
        if (!q.exec()) fail(q.lastError().text(), q.lastError().nativeErrorCode());
    }
    rollback.dismiss();
    commit(db);
    return added;
}

} // namespace zor::history
