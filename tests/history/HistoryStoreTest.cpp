// The history store: a record comes back as it went in, newest first, and two programs write
// into one database.
#include "tests/support/SampleRecord.h"

#include "history/HistoryStore.h"
#include "history/TaskRecorder.h"
#include "tasks/TaskSequence.h"
#include "platform/Language.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace zor;
using namespace zor::history;

namespace {

// The sample with a failure and another range, so that every field differs from a default.
TaskRecord fullRecord()
{
    // Every field is set away from its default so that any field the store drops or mixes up shows
    // in expectSame.
    TaskRecord r = test::sampleRecord();
    r.program = QStringLiteral("zorcfg");
    r.done = false;
    r.failure = QStringLiteral("Fehler Empfang");
    r.rangeIndex = 4;
    r.note = QStringLiteral("Grenzwert ON (RelaisOn) = 9999 …: Wort 6 = 65535 geschrieben");
    // expected copies asLeft, which must hold a value in the sample.
    r.expected = *r.asLeft;
    r.failureCode = tasks::TaskFailure{tasks::TaskFailure::Code::NotStored, {"3", "2049", "2048"}};
    r.job = {QStringLiteral("LT-301"),        QStringLiteral("2024-0815"),
             QStringLiteral("Stadtwerke"),    QStringLiteral("Pumpwerk 3"),
             QStringLiteral("A. Muster"),     QStringLiteral("Muster GmbH"),
             QStringLiteral("Fluke 726 #88"), QStringLiteral("2027-03-01")};
    return r;
}

// id, uuid, origin host and user, pending and pendingReason are left out because the store gives
// or changes them.
void expectSame(const TaskRecord &a, const TaskRecord &b)
{
    EXPECT_EQ(a.timeUtc, b.timeUtc);
    EXPECT_EQ(a.utcOffsetS, b.utcOffsetS);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.task, b.task);
    EXPECT_EQ(a.portName, b.portName);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.done, b.done);
    EXPECT_EQ(a.interrupted, b.interrupted);
    EXPECT_EQ(a.failure, b.failure);
    EXPECT_EQ(a.rangeIndex, b.rangeIndex);
    EXPECT_EQ(a.asFound, b.asFound);
    EXPECT_EQ(a.asLeft, b.asLeft);
    EXPECT_EQ(a.asLeftAcknowledged, b.asLeftAcknowledged);
    EXPECT_EQ(a.readBack, b.readBack);
    EXPECT_EQ(a.offsetReading, b.offsetReading);
    EXPECT_EQ(a.gainReading, b.gainReading);
    EXPECT_EQ(a.digPath, b.digPath);
    EXPECT_EQ(a.digText, b.digText);
    EXPECT_EQ(a.note, b.note);
    EXPECT_EQ(a.expected, b.expected);
    EXPECT_EQ(a.job, b.job);
    EXPECT_EQ(a.failureCode, b.failureCode);
}

TEST(HistoryStore, ARecordComesBackAsItWentIn)
{
    QTemporaryDir dir;
    // The file lies in a folder that does not exist yet, so adding must work without it being made
    // beforehand.
    HistoryStore store(dir.filePath(QStringLiteral("sub/history.sqlite")));
    // An empty store has no newest id.
    EXPECT_FALSE(store.newestId());
    const TaskRecord full = fullRecord();
    TaskRecord bare; // a read that found no meter: no words, no readings, no file
    // The bare record is a minute later and added second, and list shows it first.
    bare.timeUtc = full.timeUtc.addSecs(60);
    bare.program = QStringLiteral("zor48x24");
    const qint64 first = store.add(full);
    const qint64 second = store.add(bare);
    EXPECT_GT(second, first);
    EXPECT_EQ(store.newestId(), second);

    const QList<TaskRecord> all = store.list();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, second) << "newest first";
    expectSame(all[0], bare);
    expectSame(all[1], full);
    ASSERT_TRUE(store.find(first));
    expectSame(*store.find(first), full);
    // An id past the last one finds nothing, and list(1) limits the result to one record.
    EXPECT_FALSE(store.find(second + 1));
    EXPECT_EQ(store.list(1).size(), 1);
    // The sample's local time, from its UTC time and offset.
    EXPECT_EQ(full.localTime().time(), QTime(10, 0, 1, 250));
}

TEST(HistoryStore, TwoProgramsWriteIntoOneDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    // Two stores on one file alternate their adds; each then sees all six records, so neither
    // works from its own copy.
    HistoryStore window(path);
    HistoryStore commandLine(path);
    for (int i = 0; i < 3; ++i) {
        window.add(fullRecord());
        commandLine.add(fullRecord());
    }
    EXPECT_EQ(window.list().size(), 6);
    EXPECT_EQ(commandLine.list().size(), 6);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs statements on the database at path as another program would; the last one's first value.
QVariant prepare(const QString &path, const QStringList &statements)
{
    // A connection name per path keeps calls on different files apart.
    const QString name = QStringLiteral("prepare-") + path;
    QVariant last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        if (q.next()) last = q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return last;
}

TEST(HistoryStore, AnotherProgramsDatabaseIsRefusedAndLeftUntouched)
{
    const struct
    {
        const char *name;
        QStringList statements;
    } rows[] = {
        {"a table of its own",
         {"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)",
          "INSERT INTO notes (text) VALUES ('keep me')"}},
        {"marked by its program", {"PRAGMA application_id=1234", "CREATE TABLE t (x)"}},
        {"a table named like ours", {"CREATE TABLE tasks (what TEXT)", "PRAGMA user_version=1"}},
        {"ours without its version", {QStringLiteral(
             "CREATE TABLE tasks (id INTEGER PRIMARY KEY, %1)").arg(QLatin1String(
             "time_utc, utc_offset_s, program, task, port, device, done, failure, range_index, "
             "as_found, as_left, as_left_ack, read_back, offset_reading, gain_reading, dig_path, "
             "dig_text"))}},
    };
    // Each database is refused on add and on list, its bytes stay the same, and no other file
    // appears beside it, so a refused record is not kept waiting as a locked one is.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        prepare(path, row.statements);
        const QByteArray before = bytesOf(path);
        QString error;
        {
            // The store is destroyed before the file and folder are compared.
            HistoryStore store(path);
            // If add does not throw, the error stays empty and the message check fails.
            try {
                store.add(fullRecord());
            } catch (const Error &e) {
                error = e.message();
            }
            EXPECT_THROW(store.list(), Error);
        }
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": another program's SQLite database")))
            << error.toStdString();
        EXPECT_EQ(bytesOf(path), before) << "modified";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"history.sqlite"});
    }
}

TEST(HistoryStore, AHistoryOfTheEarlierVersionIsMarkedAndKeepsItsRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
        HistoryStore store(path);
        store.add(fullRecord());
    }
    // As the earlier version left it: no mark.
    prepare(path, {"PRAGMA application_id=0"});
    HistoryStore store(path);
    EXPECT_EQ(store.list().size(), 1);
    store.add(fullRecord());
    EXPECT_EQ(store.list().size(), 2);
    // After the next write the database carries the store's mark again.
    EXPECT_EQ(prepare(path, {"PRAGMA application_id"}).toLongLong(), 0x5A4F5234);
}

// A database written before records had a note: its records stay, new ones keep their note.
TEST(HistoryStore, AnOlderDatabaseGainsTheNoteAndKeepsItsRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    // A version 1 table without note, expected, job, code or global id, holding one failed read.
    prepare(path,
            {"CREATE TABLE tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, time_utc TEXT NOT NULL,"
             " utc_offset_s INTEGER NOT NULL, program TEXT NOT NULL, task TEXT NOT NULL, port TEXT,"
             " device TEXT, done INTEGER NOT NULL, failure TEXT, range_index INTEGER, as_found TEXT,"
             " as_left TEXT, as_left_ack INTEGER, read_back TEXT, offset_reading INTEGER,"
             " gain_reading INTEGER, dig_path TEXT, dig_text TEXT)",
             "INSERT INTO tasks (time_utc, utc_offset_s, program, task, done, failure)"
             " VALUES ('2024-05-06T08:00:00.000Z', 7200, 'zor48x24', 'read', 0, 'Fehler Empfang')",
             "PRAGMA user_version=1"});

    HistoryStore store(path);
    const TaskRecord full = fullRecord();
    store.add(full);
    const QList<TaskRecord> all = store.list();
    ASSERT_EQ(all.size(), 2);
    expectSame(all[0], full);
    EXPECT_EQ(all[1].program, QStringLiteral("zor48x24"));
    EXPECT_TRUE(all[1].note.isEmpty());
    EXPECT_FALSE(all[1].expected);
    EXPECT_TRUE(all[1].job.isEmpty());
    EXPECT_EQ(all[1].failure, QStringLiteral("Fehler Empfang")) << "its text, without a code";
    EXPECT_FALSE(all[1].failureCode);
    EXPECT_EQ(resultText(all[1]), QStringLiteral("fehlgeschlagen: Fehler Empfang"));
    // Made here: a global id once, its number kept as the sequence of this history's code.
    EXPECT_FALSE(QUuid::fromString(all[1].uuid).isNull()) << all[1].uuid.toStdString();
    EXPECT_EQ(all[1].reportNumber(), store.originCode() + QStringLiteral("-1"));
    EXPECT_EQ(all[0].reportNumber(), store.originCode() + QStringLiteral("-2"));
    EXPECT_EQ(all[1].originHost, QSysInfo::machineHostName());
    EXPECT_FALSE(all[1].originUser.isEmpty());
    EXPECT_EQ(HistoryStore(path).find(all[1].id)->uuid, all[1].uuid) << "given once";
    // Opening has raised the schema version from 1 to 5.
    EXPECT_EQ(prepare(path, {"PRAGMA user_version"}).toInt(), 5);
}

// The report's choices: the newest task of some kinds, a range of IDs, a record by its report
// number or global id.
TEST(HistoryStore, FindsTheNewestOfSomeTasksARangeAndARecordByItsNumber)
{
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("history.sqlite")));
    TaskRecord r = fullRecord();
    r.task = TaskName::Write;
    const qint64 write = store.add(r);
    r.task = TaskName::Verify;
    const qint64 verify = store.add(r);
    EXPECT_EQ(store.newestId(), verify);
    // Given kinds, newestId returns the newest task among them, and nothing when none is stored.
    EXPECT_EQ(store.newestId({TaskName::Write, TaskName::Calibrate}), write);
    EXPECT_FALSE(store.newestId({TaskName::Restore}));
    // A range includes both ends, and ids beyond the last are simply absent.
    EXPECT_EQ(store.range(write, verify).size(), 2);
    EXPECT_EQ(store.range(verify, verify + 5).size(), 1);

    const TaskRecord stored = *store.find(write);
    EXPECT_EQ(stored.reportNumber(), store.originCode() + QStringLiteral("-1"));
    EXPECT_EQ(store.find(verify)->reportNumber(), store.originCode() + QStringLiteral("-2"));
    // Report numbers and global ids are found regardless of letter case.
    for (const QString &name : {stored.reportNumber(), stored.reportNumber().toLower(),
                                stored.uuid, stored.uuid.toUpper()})
        EXPECT_EQ(store.findNumber(name)->id, write) << name.toStdString();
    EXPECT_FALSE(store.findNumber(store.originCode() + QStringLiteral("-3")));
    // A well-formed uuid that no record carries finds nothing.
    EXPECT_FALSE(store.findNumber(QStringLiteral("00000000-0000-4000-8000-000000000000")));
}

// Another program with a write transaction on the history, until it is let go.
class LockHolder
{
public:
    explicit LockHolder(const QString &path)
    {
        m_process.start(QStringLiteral(ZOR_LOCK_HOLDER), {path});
        // Locked only if the helper, given by ZOR_LOCK_HOLDER, prints exactly "locked" within 30
        // s.
        m_locked = m_process.waitForReadyRead(30000) &&
                   m_process.readLine().trimmed() == QByteArray("locked");
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    void release()
    {
        // Returns at once when the process has ended, so the destructor after an explicit release
        // does nothing more.
        if (m_process.state() == QProcess::NotRunning) return;
        // The newline tells the helper to let go, and closing the channel ends its input.
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

TEST(HistoryStore, ARecordTheHistoryCannotTakeWaitsBesideItAndGoesInAtTheNextOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryStore store(path, 20, 50); // waits in milliseconds, not the program's seconds
    store.add(fullRecord());

    QStringList warnings;
    QStringList notRecorded;
    int recorded = 0;
    TaskContext context;
    context.program = QStringLiteral("zorcfg");
    TaskRecorder recorder(store, [context] { return context; });
    recorder.onWarning = [&](const QString &line) { warnings << line; };
    recorder.onNotRecorded = [&](const QString &why) { notRecorded << why; };
    recorder.onRecorded = [&](qint64) { ++recorded; };
    // One written and acknowledged set of words followed by a successful end, as a write task
    // would report.
    const auto writeTask = [&] {
        recorder.taskStarted(tasks::TaskKind::Write);
        tasks::MeterWords meter;
        meter.written = test::kFoundWords;
        meter.acknowledged = true;
        recorder.meterChanged(meter);
        recorder.taskEnded(true, {});
    };
    {
        LockHolder other(path);
        ASSERT_TRUE(other.locked());
        // Switched only around the task so the warnings come in the wording checked below, and
        // restored before the German result text is checked.
        Language = 1;
        writeTask();
        Language = 0;
        ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
        EXPECT_EQ(warnings[0], QStringLiteral("history: another program is writing to it; waiting "
                                              "up to 1 s …"));
        EXPECT_EQ(warnings[1],
                  QStringLiteral("history not saved (the device is not affected): %1: database "
                                 "is locked Unable to fetch row; the record waits in %2 and goes "
                                 "into the history at its next open")
                      .arg(path, store.pendingPath()));
        EXPECT_EQ(notRecorded.size(), 1);
        // The record is reported as not recorded exactly once and never as recorded.
        EXPECT_EQ(recorded, 0);

        // Shown while it waits, marked as such.
        const QList<TaskRecord> shown = store.list();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].pending);
        // The waiting record has no row yet, so its id is 0, and list shows it before the stored
        // one.
        EXPECT_EQ(shown[0].id, 0);
        EXPECT_EQ(shown[0].asLeft, test::kFoundWords);
        EXPECT_TRUE(shown[0].pendingReason.endsWith(QStringLiteral("database is locked Unable to "
                                                                   "fetch row")));
        EXPECT_TRUE(resultText(shown[0]).contains(QStringLiteral("noch nicht im Verlauf")));
        EXPECT_FALSE(shown[1].pending);
    }
    // The lock gone, the next open takes it in.
    HistoryStore later(path);
    const QList<TaskRecord> all = later.list();
    ASSERT_EQ(all.size(), 2);
    EXPECT_FALSE(all[0].pending);
    EXPECT_GT(all[0].id, all[1].id);
    EXPECT_EQ(all[0].asLeft, test::kFoundWords);
    EXPECT_FALSE(QFile::exists(later.pendingPath()));
}

TEST(HistoryStore, APendingRecordComesBackAsItWentIn)
{
    TaskRecord done = fullRecord();
    done.uuid = QStringLiteral("0c1d7e2a-1111-4222-8333-444455556666");
    done.originHost = QStringLiteral("laptop-3");
    done.originUser = QStringLiteral("anna");
    TaskRecord interrupted = done;
    interrupted.done = false;
    interrupted.interrupted = true;
    interrupted.note = QStringLiteral("Grenzwert ON begrenzt");
    // Taken by value so that pendingReason is set on a copy of each record.
    for (TaskRecord r : {done, interrupted}) {
        r.pendingReason = QStringLiteral("locked");
        // A record turned into a pending line and read back keeps every field, its global id and
        // origin, and comes back marked as pending with its reason.
        const std::optional<TaskRecord> back = recordFromPendingLine(pendingLine(r));
        ASSERT_TRUE(back);
        expectSame(*back, r);
        EXPECT_EQ(back->uuid, r.uuid);
        EXPECT_EQ(back->originHost, r.originHost);
        EXPECT_EQ(back->originUser, r.originUser);
        EXPECT_TRUE(back->pending);
        EXPECT_EQ(back->pendingReason, r.pendingReason);
    }
    // A line without a time, or one that is not JSON, gives no record.
    EXPECT_FALSE(recordFromPendingLine("{\"task\":\"write\"}")) << "no time";
    EXPECT_FALSE(recordFromPendingLine("not json"));
}

TEST(HistoryStore, WordsAsTextRejectAnythingButSixteenWords)
{
    EXPECT_EQ(wordsFromText(meter::wordsText(test::kFoundWords)), test::kFoundWords);
    // Rejected: empty text, three words, a value past 65535, a word that is no number, and
    // seventeen words.
    for (const char *bad :
         {"", "1 2 3",
          "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 65536",
          "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 x",
          "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 1 1"})
        EXPECT_FALSE(wordsFromText(QString::fromLatin1(bad))) << bad;
}

} // namespace
