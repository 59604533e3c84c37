// The history store: a record comes back as it went in, newest first, and two programs write
// into one database.
#include "tests/support/SampleRecord.h"

#include "history/HistoryStore.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zor;
using namespace zor::history;

namespace {

// The sample with a failure and another range, so that every field differs from a default.
TaskRecord fullRecord()
{
    TaskRecord r = test::sampleRecord();
    r.program = QStringLiteral("zorcfg");
    r.done = false;
    r.failure = QStringLiteral("Fehler Empfang");
    r.rangeIndex = 4;
    r.note = QStringLiteral("Grenzwert ON (RelaisOn) = 9999 …: Wort 6 = 65535 geschrieben");
    r.expected = *r.asLeft;
    r.failureCode = tasks::TaskFailure{tasks::TaskFailure::Code::NotStored, {"3", "2049", "2048"}};
    r.job = {QStringLiteral("LT-301"),        QStringLiteral("2024-0815"),
             QStringLiteral("Stadtwerke"),    QStringLiteral("Pumpwerk 3"),
             QStringLiteral("A. Muster"),     QStringLiteral("Muster GmbH"),
             QStringLiteral("Fluke 726 #88"), QStringLiteral("2027-03-01")};
    return r;
}

void expectSame(const TaskRecord &a, const TaskRecord &b)
{
    EXPECT_EQ(a.timeUtc, b.timeUtc);
    EXPECT_EQ(a.utcOffsetS, b.utcOffsetS);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.task, b.task);
    EXPECT_EQ(a.portName, b.portName);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.done, b.done);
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
    HistoryStore store(dir.filePath(QStringLiteral("sub/history.sqlite")));
    EXPECT_FALSE(store.newestId());
    const TaskRecord full = fullRecord();
    TaskRecord bare; // a read that found no meter: no words, no readings, no file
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
    EXPECT_FALSE(store.find(second + 1));
    EXPECT_EQ(store.list(1).size(), 1);
    EXPECT_EQ(full.localTime().time(), QTime(10, 0, 1, 250));
}

TEST(HistoryStore, TwoProgramsWriteIntoOneDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryStore window(path);
    HistoryStore commandLine(path);
    for (int i = 0; i < 3; ++i) {
        window.add(fullRecord());
        commandLine.add(fullRecord());
    }
    EXPECT_EQ(window.list().size(), 6);
    EXPECT_EQ(commandLine.list().size(), 6);
}

// A database written before records had a note: its records stay, new ones keep their note.
TEST(HistoryStore, AnOlderDatabaseGainsTheNoteAndKeepsItsRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *sql :
             {"CREATE TABLE tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, time_utc TEXT NOT NULL,"
              " utc_offset_s INTEGER NOT NULL, program TEXT NOT NULL, task TEXT NOT NULL, port "
              "TEXT,"
              " device TEXT, done INTEGER NOT NULL, failure TEXT, range_index INTEGER, as_found "
              "TEXT,"
              " as_left TEXT, as_left_ack INTEGER, read_back TEXT, offset_reading INTEGER,"
              " gain_reading INTEGER, dig_path TEXT, dig_text TEXT)",
              "INSERT INTO tasks (time_utc, utc_offset_s, program, task, done, failure)"
              " VALUES ('2024-05-06T08:00:00.000Z', 7200, 'zor48x24', 'read', 0, 'Fehler Empfang')",
              "PRAGMA user_version=1"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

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
}

// The report's choices: the newest task of some kinds, a range of IDs, a job typed in later.
TEST(HistoryStore, FindsTheNewestOfSomeTasksARangeAndKeepsAJobTypedLater)
{
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("history.sqlite")));
    TaskRecord r = fullRecord();
    r.task = TaskName::Write;
    const qint64 write = store.add(r);
    r.task = TaskName::Verify;
    const qint64 verify = store.add(r);
    EXPECT_EQ(store.newestId(), verify);
    EXPECT_EQ(store.newestId({TaskName::Write, TaskName::Calibrate}), write);
    EXPECT_FALSE(store.newestId({TaskName::Restore}));
    EXPECT_EQ(store.range(write, verify).size(), 2);
    EXPECT_EQ(store.range(verify, verify + 5).size(), 1);

    JobInfo job;
    job.tag = QStringLiteral("LT-302");
    store.setJob(write, job);
    EXPECT_EQ(store.find(write)->job, job);
    EXPECT_EQ(store.find(verify)->job, fullRecord().job) << "the other record keeps its job";
    EXPECT_THROW(store.setJob(verify + 1, job), Error);
}

TEST(HistoryStore, WordsAsTextRejectAnythingButSixteenWords)
{
    EXPECT_EQ(wordsFromText(meter::wordsText(test::kFoundWords)), test::kFoundWords);
    for (const char *bad :
         {"", "1 2 3",
          "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 65536",
          "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 x",
          "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 1 1"})
        EXPECT_FALSE(wordsFromText(QString::fromLatin1(bad))) << bad;
}

} // namespace
