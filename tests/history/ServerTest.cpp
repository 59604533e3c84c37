// The history against a real PostgreSQL server (started for the test run): laptops that record
// at once, a sync cut by the server stopping, texts completed on two laptops, the server's
// refusal to alter a record, and a server that cannot be used, which leaves everything here.
#include "tests/support/SampleRecord.h"
#include "tests/support/TestServer.h"

#include "history/HistoryStore.h"
#include "history/HistorySync.h"
#include "history/PlantServer.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace zor;
using namespace zor::history;

namespace {

// A write of the meter at tag and serial, minute minutes after the sample's time.
TaskRecord taskAt(const QString &tag, const QString &serial, int minute = 0)
{
    TaskRecord r = test::sampleRecord();
    r.task = TaskName::Write;
    r.timeUtc = r.timeUtc.addSecs(60 * minute);
    r.job.tag = tag;
    r.job.serialNumber = serial;
    return r;
}

// A laptop: a history of its own.
struct Laptop
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryStore store{path};
};

// (global id, report number) of each record: what every laptop must agree on.
QSet<QString> identities(HistoryStore &store)
{
    QSet<QString> all;
    for (const TaskRecord &r : store.list())
        all << r.uuid + u' ' + r.reportNumber();
    return all;
}

class PlantServerTest : public ::testing::Test
{
protected:
    test::TestServer server;
    QTemporaryDir dir;
    QString pgpass = dir.filePath(QStringLiteral("pgpass"));
    QByteArray oldPass = qgetenv("PGPASSFILE");
    QString plant;

    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << "no test server: " ZOR_PG_STATE;
        qputenv("PGPASSFILE", QFile::encodeName(pgpass));
        plant = server.newPlant();
        server.addLogin(QStringLiteral("anna"), QStringLiteral("anna-pw"),
                        QStringLiteral("zor_technician"), pgpass);
        server.addLogin(QStringLiteral("ben"), QStringLiteral("ben-pw"),
                        QStringLiteral("zor_technician"), pgpass);
    }
    void TearDown() override { qputenv("PGPASSFILE", oldPass); }

    ServerAddress as(const QString &user) const
    {
        return ServerAddress::parse(server.uri(user, plant));
    }
    int onServer(const QString &sql = QStringLiteral("SELECT count(*) FROM zor.task_record"))
    {
        return server.value(plant, sql).toInt();
    }
};

TEST_F(PlantServerTest, TwoLaptopsRecordingAtOnceShareEveryRecordOnce)
{
    Laptop a;
    Laptop b;
    constexpr int kEach = 6;
    std::mutex guard;
    QStringList failures;
    // Each laptop records and syncs after every task, both at the same time, each on its own
    // thread with its own connections.
    const auto work = [&](const QString &path, const QString &user) {
        HistoryStore store(path);
        for (int i = 0; i < kEach; ++i) {
            store.add(taskAt(QStringLiteral("LT-1"), QStringLiteral("S-1"), i));
            const SyncResult r = synchronise(store, as(user));
            const std::lock_guard lock(guard);
            if (r.failure) failures << r.text(1);
        }
    };
    std::thread first(work, a.path, QStringLiteral("anna"));
    std::thread second(work, b.path, QStringLiteral("ben"));
    first.join();
    second.join();
    EXPECT_EQ(failures, QStringList());

    // What the other sent after a laptop's last sync comes with its next.
    for (Laptop *l : {&a, &b, &a})
        EXPECT_FALSE(synchronise(l->store, as(QStringLiteral("anna"))).failure);
    EXPECT_EQ(a.store.list().size(), 2 * kEach);
    EXPECT_EQ(identities(a.store), identities(b.store)) << "the same ids and report numbers";
    EXPECT_EQ(identities(a.store).size(), 2 * kEach);
    EXPECT_EQ(onServer(), 2 * kEach);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(DISTINCT origin_code) FROM zor.task_record")), 2);
    // Who sent each is the server's word: the login of the laptop that made it.
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM zor.task_record WHERE sent_by = "
                                      "'ben' AND origin_code = '%1'")
                           .arg(b.store.originCode())),
              kEach);
    EXPECT_EQ(countNotOnServer(a.store), 0);
    EXPECT_EQ(countNotOnServer(b.store), 0);
}

TEST_F(PlantServerTest, ASyncCutByTheServerStoppingCarriesOnAndSendsNothingTwice)
{
    Laptop a;
    constexpr int kRecords = 120; // three batches
    for (int i = 0; i < kRecords; ++i)
        a.store.add(taskAt(QStringLiteral("LT-2"), QStringLiteral("S-2"), i));
    bool stopped = false;
    const auto startAgain = qScopeGuard([&stopped] {
        if (stopped) test::TestServer::start();
    });
    const SyncResult cut = synchronise(a.store, as(QStringLiteral("anna")), SyncScope::Instruments,
                                       [&stopped](int) {
                                           if (!stopped) stopped = test::TestServer::stop();
                                       });
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(cut.failure);
    EXPECT_EQ(cut.sent, 50);
    EXPECT_EQ(cut.notOnServer, kRecords - 50);
    EXPECT_TRUE(cut.text(1).contains(QStringLiteral("the connection to server")) ||
                cut.text(1).contains(QStringLiteral("cannot be reached")))
        << cut.text(1).toStdString();
    EXPECT_TRUE(cut.text(1).endsWith(
        QStringLiteral("; 70 entries stay here and go to the server at the next sync")))
        << cut.text(1).toStdString();
    EXPECT_EQ(a.store.list().size(), kRecords) << "nothing lost here";

    ASSERT_TRUE(test::TestServer::start());
    stopped = false;
    EXPECT_EQ(onServer(), 50);
    // The note that ten of them are there was lost (as when the program ends between the
    // server's commit and its note): they go again, and stay once.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("n"));
        db.setDatabaseName(a.path);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral(
            "DELETE FROM on_server WHERE uuid IN (SELECT uuid FROM on_server LIMIT 10)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("n"));
    const SyncResult resumed = synchronise(a.store, as(QStringLiteral("anna")));
    EXPECT_FALSE(resumed.failure) << resumed.text(1).toStdString();
    EXPECT_EQ(resumed.sent, kRecords - 50 + 10);
    EXPECT_EQ(resumed.notOnServer, 0);
    EXPECT_EQ(onServer(), kRecords);
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(DISTINCT uuid) FROM zor.task_record")), kRecords);
}

TEST_F(PlantServerTest, TextsCompletedOnTwoLaptopsAreBothKeptAndShownAlike)
{
    Laptop a;
    Laptop b;
    const qint64 id = a.store.add(taskAt(QStringLiteral("LT-3"), QStringLiteral("S-3")));
    const QString uuid = a.store.find(id)->uuid;
    ASSERT_FALSE(synchronise(a.store, as(QStringLiteral("anna"))).failure);
    // The same instrument on the other laptop brings the record there.
    b.store.add(taskAt(QStringLiteral("LT-3"), QStringLiteral("S-3"), 5));
    ASSERT_FALSE(synchronise(b.store, as(QStringLiteral("ben"))).failure);
    const std::optional<TaskRecord> there = b.store.findNumber(uuid);
    ASSERT_TRUE(there);

    // Both complete it while neither syncs.
    JobInfo byA = a.store.find(id)->job;
    byA.customer = QStringLiteral("Stadtwerke");
    JobInfo byB = there->job;
    byB.location = QStringLiteral("Pumpwerk 3");
    ASSERT_EQ(a.store.addTextVersion(id, byA)->revision, 2);
    ASSERT_EQ(b.store.addTextVersion(there->id, byB)->revision, 2);
    for (Laptop *l : {&a, &b, &a})
        ASSERT_FALSE(synchronise(l->store, as(QStringLiteral("anna"))).failure);

    const TaskRecord onA = *a.store.findNumber(uuid);
    const TaskRecord onB = *b.store.findNumber(uuid);
    EXPECT_EQ(onA.job, onB.job) << "the same version counts on both";
    EXPECT_EQ(onA.revision(), 2);
    EXPECT_TRUE(onA.job == byA || onA.job == byB);
    QStringList versionsA;
    QStringList versionsB;
    for (const TextVersion &v : a.store.textVersions(onA.id))
        versionsA << v.id + u' ' + QString::number(v.revision);
    for (const TextVersion &v : b.store.textVersions(onB.id))
        versionsB << v.id + u' ' + QString::number(v.revision);
    EXPECT_EQ(versionsA.size(), 3) << "its own and both versions";
    EXPECT_EQ(versionsA, versionsB);
    // The record on the server is as it was made.
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT coalesce(customer, '') || '|' || "
                                                 "coalesce(location, '') FROM zor.task_record "
                                                 "WHERE uuid = '%1'")
                                      .arg(uuid)),
              QStringLiteral("|"));
    EXPECT_EQ(onServer(QStringLiteral("SELECT count(*) FROM zor.task_record_text")), 2);
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT revision FROM zor.task_record_current "
                                                 "WHERE uuid = '%1'")
                                      .arg(uuid)),
              QStringLiteral("2"));
}

TEST_F(PlantServerTest, NobodyAltersARecordOnTheServerAndEachRowKeepsWhoSentIt)
{
    Laptop a;
    const qint64 id = a.store.add(taskAt(QStringLiteral("LT-4"), QStringLiteral("S-4")));
    JobInfo corrected;
    corrected.tag = QStringLiteral("LT-4b");
    a.store.addTextVersion(id, corrected);
    ASSERT_FALSE(synchronise(a.store, as(QStringLiteral("anna"))).failure);
    const QString uuid = a.store.find(id)->uuid;
    server.addLogin(QStringLiteral("carl"), QStringLiteral("carl-pw"), QStringLiteral("zor_reader"),
                    pgpass);
    const QString technician = server.uri(QStringLiteral("anna"), plant);
    const QString reader = server.uri(QStringLiteral("carl"), plant);
    const QString owner = server.adminUri(plant);
    const struct
    {
        const char *name;
        QString uri;
        QStringList sql;
        const char *refusal;
    } rows[] = {
        {"technician updates", technician, {"UPDATE zor.task_record SET tag = 'X'"},
         "permission denied for table task_record"},
        {"technician deletes", technician, {"DELETE FROM zor.task_record"},
         "permission denied for table task_record"},
        {"technician empties", technician, {"TRUNCATE zor.task_record"}, "permission denied"},
        {"technician updates a text", technician, {"UPDATE zor.task_record_text SET tag = 'X'"},
         "permission denied"},
        {"reader inserts", reader,
         {"INSERT INTO zor.check_interval VALUES (gen_random_uuid(), 'LT-4', 1, now(), 0, "
          "'carl', 'x')"},
         "permission denied"},
        {"owner updates", owner, {"SET ROLE zor_owner", "UPDATE zor.task_record SET tag = 'X'"},
         "a record is never altered or deleted"},
        {"owner deletes a text", owner, {"SET ROLE zor_owner", "DELETE FROM zor.task_record_text"},
         "a record is never altered or deleted"},
        {"owner empties", owner, {"SET ROLE zor_owner", "TRUNCATE zor.task_record_text"},
         "a record is never altered or deleted"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(test::TestServer::run(row.uri, row.sql).contains(QLatin1String(row.refusal)))
            << test::TestServer::run(row.uri, row.sql).toStdString();
    }
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT tag || ' ' || sent_by FROM "
                                                 "zor.task_record WHERE uuid = '%1'")
                                      .arg(uuid)),
              QStringLiteral("LT-4 anna"));
    // A sender cannot name someone else: the server writes who it is.
    EXPECT_EQ(test::TestServer::run(technician,
                                    {QStringLiteral("INSERT INTO zor.check_interval (uuid, tag, "
                                                    "months, time_utc, utc_offset_s, sent_by) "
                                                    "VALUES (gen_random_uuid(), 'LT-4', 6, now(), "
                                                    "0, 'mallory')")}),
              QString());
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT string_agg(sent_by, ',') FROM "
                                                 "zor.check_interval")),
              QStringLiteral("anna"));
    QList<QStringList> read;
    EXPECT_EQ(test::TestServer::run(reader, {QStringLiteral("SELECT tag FROM zor.task_record_current")},
                                    &read),
              QString());
    EXPECT_EQ(read, (QList<QStringList>{{QStringLiteral("LT-4b")}})) << "the reader reads";
}

TEST_F(PlantServerTest, AServerThatCannotBeUsedLeavesEverythingHereWithAClearMessage)
{
    server.addLogin(QStringLiteral("dora"), QStringLiteral("dora-pw"),
                    QStringLiteral("zor_technician"), pgpass);
    // dora's line in the pgpass file has another password than the server's.
    server.admin(QStringLiteral("postgres"), {QStringLiteral("ALTER ROLE dora PASSWORD 'other'")});
    server.admin(QStringLiteral("postgres"),
                 {QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname "
                                 "= 'erin') THEN CREATE ROLE erin LOGIN PASSWORD 'erin-pw'; END "
                                 "IF; END $$")});
    QFile file(pgpass);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("127.0.0.1:%1:*:erin:erin-pw\n").arg(server.port).toUtf8());
    file.close();
    const struct
    {
        const char *name;
        QString uri;
        const char *says;
    } rows[] = {
        {"wrong password", server.uri(QStringLiteral("dora"), plant),
         "refuses the login: connection to server at \"127.0.0.1\""},
        {"nothing listens", QStringLiteral("postgresql://anna@127.0.0.1:1/") + plant,
         "cannot be reached: connection to server at \"127.0.0.1\", port 1 failed"},
        {"no history set up", server.uri(QStringLiteral("anna"), QStringLiteral("postgres")),
         "has no history set up yet"},
        {"not a technician", server.uri(QStringLiteral("erin"), plant),
         "refuses it: permission denied for schema zor (the login needs the role "
         "zor_technician"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Laptop a;
        a.store.add(taskAt(QStringLiteral("LT-5"), QStringLiteral("S-5")));
        const SyncResult r = synchronise(a.store, ServerAddress::parse(row.uri));
        ASSERT_TRUE(r.failure);
        const QString text = r.text(1);
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.says))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(
            "; 1 entries stay here and go to the server at the next sync")))
            << text.toStdString();
        EXPECT_EQ(a.store.list().size(), 1);
    }
    EXPECT_EQ(onServer(), 0);
}

// What comes back: the records of this laptop's instruments, or with the plant's scope all;
// check intervals and the versions of what is here in any case.
TEST_F(PlantServerTest, TheSameInstrumentsComeBackAndThePlantWhenAsked)
{
    Laptop a;
    Laptop b;
    a.store.add(taskAt(QStringLiteral("LT-6"), QStringLiteral("S-6")));
    a.store.add(taskAt(QStringLiteral("LT-7"), QStringLiteral("S-7"), 1));
    a.store.add(taskAt(QStringLiteral("LT-6"), QStringLiteral("S-6b"), 2)); // another meter there
    a.store.setCheckInterval(QStringLiteral("LT-6"), 6);
    ASSERT_FALSE(synchronise(a.store, as(QStringLiteral("anna"))).failure);
    b.store.add(taskAt(QStringLiteral("LT-6"), QStringLiteral("S-6"), 3));

    const SyncResult own = synchronise(b.store, as(QStringLiteral("ben")));
    ASSERT_FALSE(own.failure) << own.text(1).toStdString();
    EXPECT_EQ(own.received, 2) << "LT-6/S-6 and the interval";
    EXPECT_EQ(b.store.list().size(), 2);
    ASSERT_EQ(b.store.checkIntervals().size(), 1);
    EXPECT_EQ(b.store.checkIntervals().first().months, 6);

    const SyncResult all = synchronise(b.store, as(QStringLiteral("ben")), SyncScope::Plant);
    ASSERT_FALSE(all.failure);
    EXPECT_EQ(all.received, 2);
    EXPECT_EQ(identities(a.store).size(), 3);
    EXPECT_EQ(b.store.list().size(), 4);
    // What came from elsewhere is no "last" here.
    EXPECT_EQ(b.store.find(*b.store.newestId())->originCode, b.store.originCode());
}

TEST_F(PlantServerTest, SettingUpAgainRenewsAndNeedsTheAdministrator)
{
    PlantServer again(ServerAddress::parse(server.adminUri(plant)));
    EXPECT_FALSE(again.initialise()) << "it was there";
    EXPECT_EQ(again.plantId(),
              server.value(plant, QStringLiteral("SELECT id::text FROM zor.plant")));
    const QString fresh = QStringLiteral("plain_") + plant;
    server.admin(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + fresh});
    try {
        PlantServer(ServerAddress::parse(server.uri(QStringLiteral("anna"), fresh))).initialise();
        ADD_FAILURE() << "a technician set up a server";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message(1).contains(QStringLiteral("refuses the setup"))) << e.message(1).toStdString();
    }
}

} // namespace
