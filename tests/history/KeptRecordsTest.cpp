// Records are never altered: the database refuses it, a completed text is a version beside the
// record, a pending record of an earlier version goes in once, report numbers count per history,
// and which records count for an instrument's due date.
#include "tests/support/SampleRecord.h"
#include "tests/support/TestSupport.h"

#include "history/Fleet.h"
#include "history/HistoryStore.h"
#include "platform/Error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace zor;
using namespace zor::history;

namespace {

// A statement on the history as another program (sqlite3 by hand) would run it; its error.
QString byHand(const QString &path, const QString &sql)
{
    // Returns an empty string when the statement ran and the driver's error text when opening or
    // running it failed, so a caller can search the result for the database's own message.
    QString error;
    {
        // A connection of its own named "hand", beside the store's; it is removed again at the
        // end, so each call can add the name afresh.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hand"));
        db.setDatabaseName(path);
        if (!db.open()) return db.lastError().text();
        QSqlQuery q(db);
        if (!q.exec(sql)) error = q.lastError().text();
        // The query and the connection are finished and closed inside the block so that no
        // QSqlDatabase copy is left when removeDatabase runs; Qt warns about a connection still in
        // use otherwise.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hand"));
    return error;
}

// The statements go to the file past HistoryStore, so any refusal must come from the database file
// itself.
TEST(KeptRecords, TheHistoryRefusesToAlterOrDeleteARecordOrAText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryStore store(path);
    const qint64 id = store.add(test::sampleRecord());
    JobInfo job;
    job.tag = QStringLiteral("LT-1");
    // A text version and a check interval are put in so that every table touched below holds a
    // row; an UPDATE or DELETE on an empty table would have nothing to refuse.
    store.addTextVersion(id, job);
    store.setCheckInterval(QStringLiteral("LT-1"), 6);
    // Each of the five statements would change or remove a row added above; each must fail with
    // the same message.
    for (const char *sql : {"UPDATE tasks SET done = 0", "DELETE FROM tasks",
                            "UPDATE record_texts SET tag = 'X'", "DELETE FROM record_texts",
                            "DELETE FROM check_intervals"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(byHand(path, QLatin1String(sql)).contains(QStringLiteral("a record is never "
                                                                              "altered or deleted")));
    }
    // After all five refusals the record still reads as done, and find still shows the tag that
    // came in through the text version.
    EXPECT_TRUE(store.find(id)->done);
    EXPECT_EQ(store.find(id)->job.tag, QStringLiteral("LT-1"));
}

TEST(KeptRecords, ACompletedTextIsANewVersionWithItsRevisionAndTheRecordStays)
{
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("history.sqlite")));
    TaskRecord made = test::sampleRecord();
    made.job.tag = QStringLiteral("LT-301");
    const qint64 id = store.add(made);
    // Texts equal to the record's own give no optional, so the revision stays 1 and text stays
    // unset.
    EXPECT_FALSE(store.addTextVersion(id, made.job)) << "the same texts are no version";
    EXPECT_EQ(store.find(id)->revision(), 1);
    EXPECT_FALSE(store.find(id)->text);

    JobInfo second = made.job;
    second.serialNumber = QStringLiteral("2024-0815");
    // 09:00 at +01:00: the version must keep 08:00 UTC as its time and 3600 as its offset.
    const QDateTime at(QDate(2024, 5, 7), QTime(9, 0), Qt::OffsetFromUTC, 3600);
    const std::optional<TextVersion> v2 = store.addTextVersion(id, second, at);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->revision, 2);
    EXPECT_EQ(v2->timeUtc, at.toUTC());
    EXPECT_EQ(v2->utcOffsetS, 3600);
    EXPECT_FALSE(v2->user.isEmpty());
    JobInfo third = second;
    third.customer = QStringLiteral("Stadtwerke");
    // Revisions count on from the record's own: the record is 1, the second texts 2, these 3.
    EXPECT_EQ(store.addTextVersion(id, third, at.addSecs(60))->revision, 3);

    // find shows the newest texts and revision, while the versions carry the record's uuid as
    // their recordId.
    const TaskRecord shown = *store.find(id);
    EXPECT_EQ(shown.job, third);
    EXPECT_EQ(shown.revision(), 3);
    EXPECT_EQ(shown.uuid, v2->recordId);
    // The record's own texts come first as revision 1, with the record's time, so two added
    // versions make three entries.
    const QList<TextVersion> all = store.textVersions(id);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].revision, 1);
    EXPECT_EQ(all[0].job, made.job) << "the record's own texts";
    EXPECT_EQ(all[0].timeUtc, made.timeUtc);
    EXPECT_EQ(all[1].job, second);
    EXPECT_EQ(all[2].job, third);
    // What is not yet on a server: the record and both versions.
    EXPECT_EQ(store.countNotOn(QString()), 3);
    // The first record not yet on a server carries the texts it was made with, not revision 3's.
    EXPECT_EQ(store.recordsNotOn(QString(), 10).value(0).job, made.job) << "sent as made";
    // No record has this id, so adding a version throws.
    EXPECT_THROW(store.addTextVersion(id + 1, third), Error);
}

TEST(KeptRecords, EachHistoryNumbersItsOwnRecordsUnderACodeOfItsOwn)
{
    QTemporaryDir dir;
    HistoryStore first(dir.filePath(QStringLiteral("a.sqlite")));
    HistoryStore second(dir.filePath(QStringLiteral("b.sqlite")));
    for (int i = 0; i < 3; ++i) {
        first.add(test::sampleRecord());
        second.add(test::sampleRecord());
    }
    // Two histories made side by side still get different codes.
    EXPECT_NE(first.originCode(), second.originCode());
    // Six characters, digits and capitals without I, L, O and U.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-HJKMNP-TV-Z]{6}$"))
                    .match(first.originCode())
                    .hasMatch())
        << first.originCode().toStdString();
    QStringList numbers;
    // list gives the newest first, so three records in this history read -3, -2, -1, whatever the
    // other history holds.
    for (const TaskRecord &r : first.list())
        numbers << r.reportNumber();
    EXPECT_EQ(numbers, (QStringList{first.originCode() + "-3", first.originCode() + "-2",
                                    first.originCode() + "-1"}));
    // A store opened again on the same file reads back the same code.
    EXPECT_EQ(HistoryStore(dir.filePath(QStringLiteral("a.sqlite"))).originCode(),
              first.originCode())
        << "kept with the history";
}

// A pending record of an earlier version has no global id; a merge cut after the history took
// it (the journal still there) must not add it twice.
TEST(KeptRecords, APendingRecordOfAnEarlierVersionGoesInOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    TaskRecord waiting = test::sampleRecord();
    waiting.pendingReason = QStringLiteral("locked");
    // The journal line as the current code writes it, stripped of uuid, originHost and originUser
    // to look like a line from an earlier version.
    QJsonObject line = QJsonDocument::fromJson(pendingLine(waiting)).object();
    for (const char *key : {"uuid", "originHost", "originUser"})
        line.remove(QLatin1String(key));
    // Compact JSON plus a newline: one record per line of the journal.
    const QByteArray old = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // Writes the journal beside the database, truncating it each time; an ASSERT failing inside
    // the lambda only leaves the lambda.
    const auto keep = [&] {
        QFile journal(path + QStringLiteral("-pending.jsonl"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(old);
    };
    keep();
    QString id;
    {
        // Opening the store merges the journal; the block closes the store before the journal is
        // written again.
        HistoryStore store(path);
        const QList<TaskRecord> merged = store.list();
        ASSERT_EQ(merged.size(), 1);
        // The merged record is no longer pending, gets a fresh uuid and takes this machine's user.
        EXPECT_FALSE(merged[0].pending);
        id = merged[0].uuid;
        EXPECT_FALSE(QUuid::fromString(id).isNull());
        EXPECT_FALSE(merged[0].originUser.isEmpty()) << "made here";
    }
    keep(); // as if the merge had stopped before the journal was removed
    // The second open finds the same line again; it must not become a second record and must keep
    // the first uuid.
    HistoryStore again(path);
    const QList<TaskRecord> all = again.list();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].uuid, id);
    // After the merge the journal file is gone.
    EXPECT_FALSE(QFile::exists(again.pendingPath()));
}

TEST(KeptRecords, TheDueDateCountsFromATaskThatLeftTheMeterConfiguredOrChecked)
{
    const TaskRecord passed = test::changedBehaviourRecord(); // a write, read back as the file
    TaskRecord failedCheck = passed;
    // Flips the lowest bit of word 9 of the read-back, so it no longer matches what was written.
    failedCheck.readBack->at(9) ^= 1; // a word the meter did not keep
    // Each row starts from a copy of its record; change, when set, alters the copy, and counts is
    // what leftConfiguredOrChecked must say.
    const struct
    {
        const char *name;
        TaskRecord record;
        std::function<void(TaskRecord &)> change;
        bool counts;
    } rows[] = {
        {"a write read back as the file", passed, {}, true},
        {"a write not read back", passed, [](TaskRecord &r) { r.readBack.reset(); }, true},
        {"a write that failed", passed, [](TaskRecord &r) { r.done = false; }, false},
        {"a write whose read-back differs", failedCheck, {}, false},
        {"a read", passed, [](TaskRecord &r) { r.task = TaskName::Read; }, false},
        {"a restore", passed, [](TaskRecord &r) { r.task = TaskName::Restore; }, true},
        {"a calibration", test::sampleRecord(), {}, true},
        {"a verify of a meter that differs", passed,
         [](TaskRecord &r) {
             r.task = TaskName::Verify;
             // Word 1 of the words as found is set to 7, so the meter this verify met differs.
             r.asFound->at(1) = 7;
         },
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TaskRecord r = row.record;
        // An empty std::function tests false, so rows without a change are checked as they are.
        if (row.change) row.change(r);
        EXPECT_EQ(leftConfiguredOrChecked(r), row.counts);
    }
}

} // namespace
