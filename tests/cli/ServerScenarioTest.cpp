// A plant's shared history as its people use it: zorcfg as a process on two laptops (two
// HOMEs), each writing a virtual meter on a pseudo-terminal as the same instrument, one while
// the server is stopped, then zorcfg history --sync; against the PostgreSQL server of the test
// run, set up as the README says.
#include "tests/support/TestServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kBin = QStringLiteral(ZOR_BUILD_DIR "/app/");
const QString kDig = QStringLiteral(ZOR_FIXTURES "/settings-default.dig");

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// A technician's laptop: a HOME of its own, where the history, the settings and ~/.pgpass are.
class Laptop
{
public:
    Laptop()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home.path());
        // The HOME decides, as on a laptop.
        m_env.remove(QStringLiteral("XDG_DATA_HOME"));
        m_env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        m_env.insert(QStringLiteral("PGPASSFILE"), pgpass());
    }
    QString pgpass() const { return home.filePath(QStringLiteral(".pgpass")); }

    std::unique_ptr<QProcess> start(QStringList args) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(kBin + QStringLiteral("zorcfg"), args << QStringLiteral("--lang")
                                                        << QStringLiteral("en"));
        return p;
    }
    static Outcome finish(QProcess &p)
    {
        Outcome r;
        if (!p.waitForFinished(120000)) p.kill();
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Outcome zorcfg(const QStringList &args) const { return finish(*start(args)); }

    QTemporaryDir home;

private:
    QProcessEnvironment m_env;
};

// zor-virtual-meter on a pseudo-terminal: the device it serves.
class Meter
{
public:
    explicit Meter(const QStringList &options = {})
    {
        m_process.start(kBin + QStringLiteral("zor-virtual-meter"), options);
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Meter()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    QString device;

private:
    QProcess m_process;
};

// (global id, report number) of every record a laptop lists.
QSet<QString> identities(const Laptop &laptop)
{
    const Outcome r = laptop.zorcfg({QStringLiteral("history"), QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QSet<QString> all;
    for (const QJsonValue &v : r.json().value(QStringLiteral("records")).toArray())
        all << v[QStringLiteral("uuid")].toString() + u' ' +
                   v[QStringLiteral("reportNumber")].toString();
    return all;
}

TEST(ServerScenario, TwoLaptopsOneInstrumentOneOfThemWhileTheServerIsStopped)
{
    zor::test::TestServer server;
    ASSERT_TRUE(server.running()) << "no test server: " ZOR_PG_STATE;
    Laptop anna;
    Laptop ben;
    // The plant: a database set up by its administrator, a login per technician.
    const QString plant = server.newPlant();
    server.addLogin(QStringLiteral("anna"), QStringLiteral("anna-pw"),
                    QStringLiteral("zor_technician"), anna.pgpass());
    server.addLogin(QStringLiteral("ben"), QStringLiteral("ben-pw"),
                    QStringLiteral("zor_technician"), ben.pgpass());
    for (const auto &[laptop, user] : {std::pair{&anna, "anna"}, std::pair{&ben, "ben"}}) {
        const Outcome set = laptop->zorcfg({QStringLiteral("history"), QStringLiteral("--server"),
                                        server.uri(QLatin1String(user), plant)});
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    }

    Meter first;
    // Slower answers: the server is surely down before this task ends.
    Meter second({QStringLiteral("--answer-delay-ms"), QStringLiteral("15")});
    ASSERT_TRUE(first.device.startsWith(QLatin1String("/dev/pts/"))) << first.device.toStdString();
    ASSERT_TRUE(second.device.startsWith(QLatin1String("/dev/pts/")));
    const QStringList write{QStringLiteral("write"), kDig, QStringLiteral("--tag"),
                            QStringLiteral("LT-1"), QStringLiteral("--serial"), QStringLiteral("S-1"),
                            QStringLiteral("--json"), QStringLiteral("--device")};

    const Outcome a = anna.zorcfg(write + QStringList{first.device});
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    EXPECT_EQ(a.json()[QStringLiteral("sync")][QStringLiteral("sent")].toInt(), 1) << a.out.toStdString();

    bool stopped = false;
    const auto startAgain = qScopeGuard([&stopped] {
        if (stopped) zor::test::TestServer::start();
    });
    const std::unique_ptr<QProcess> running = ben.start(write + QStringList{second.device});
    ASSERT_TRUE(running->waitForStarted(10000));
    stopped = zor::test::TestServer::stop();
    ASSERT_TRUE(stopped);
    const Outcome b = Laptop::finish(*running);
    EXPECT_EQ(b.exitCode, 0) << "the task is not affected\n" << b.err.toStdString();
    EXPECT_TRUE(b.json()[QStringLiteral("historyId")].isDouble()) << "kept here";
    EXPECT_TRUE(b.json()[QStringLiteral("sync")][QStringLiteral("error")].toString().contains(
        QStringLiteral("cannot be reached")))
        << b.out.toStdString();
    EXPECT_TRUE(b.err.contains(
        QStringLiteral("1 entries stay here and go to the server at the next sync")))
        << b.err.toStdString();

    ASSERT_TRUE(zor::test::TestServer::start());
    stopped = false;
    const Outcome syncB = ben.zorcfg({QStringLiteral("history"), QStringLiteral("--sync")});
    EXPECT_EQ(syncB.exitCode, 0) << syncB.err.toStdString();
    EXPECT_TRUE(syncB.err.contains(QStringLiteral(": 1 sent, 1 received, everything is on the server")))
        << syncB.err.toStdString();
    const Outcome syncA = anna.zorcfg({QStringLiteral("history"), QStringLiteral("--sync")});
    EXPECT_TRUE(syncA.err.contains(QStringLiteral(": 0 sent, 1 received"))) << syncA.err.toStdString();

    // Both list every record with the same global ids and report numbers; nothing twice.
    const QSet<QString> onA = identities(anna);
    EXPECT_EQ(onA.size(), 2);
    EXPECT_EQ(onA, identities(ben));
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT uuid) "
                                                 "FROM zor.task_record")),
              QStringLiteral("2 2"));

    // The instrument once, with its due date.
    const Outcome fleet = anna.zorcfg({QStringLiteral("fleet"), QStringLiteral("--json")});
    const QJsonArray instruments = fleet.json()[QStringLiteral("instruments")].toArray();
    ASSERT_EQ(instruments.size(), 1) << fleet.out.toStdString();
    EXPECT_EQ(instruments[0][QStringLiteral("tag")].toString(), QStringLiteral("LT-1"));
    EXPECT_EQ(instruments[0][QStringLiteral("tasks")].toInt(), 2);
    EXPECT_EQ(instruments[0][QStringLiteral("nextDue")].toString(),
              QDate::currentDate().addMonths(12).toString(Qt::ISODate));

    // A finished record completed afterwards: it stays as it was, its texts get a version, and
    // the report says which.
    const QString pdf = anna.home.filePath(QStringLiteral("r.pdf"));
    const Outcome report = anna.zorcfg({QStringLiteral("report"), QStringLiteral("1"),
                                    QStringLiteral("--tag"), QStringLiteral("LT-1X"),
                                    QStringLiteral("-o"), pdf});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_TRUE(report.err.contains(QStringLiteral("added as text version 2; the record itself "
                                                   "stays as it was")))
        << report.err.toStdString();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString said = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(said.contains(QStringLiteral("Revision 2"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("LT-1X"))) << said.toStdString();
    }
    anna.zorcfg({QStringLiteral("history"), QStringLiteral("--sync")});
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT string_agg(DISTINCT tag, ',') FROM "
                                                 "zor.task_record")),
              QStringLiteral("LT-1"))
        << "the records as they were made";
    EXPECT_EQ(server.value(plant, QStringLiteral("SELECT tag FROM zor.task_record_text")),
              QStringLiteral("LT-1X"));

    // The technician's own login cannot change what it sent.
    qputenv("PGPASSFILE", QFile::encodeName(anna.pgpass()));
    for (const char *change : {"UPDATE zor.task_record SET tag = 'X'", "DELETE FROM zor.task_record"})
        EXPECT_TRUE(zor::test::TestServer::run(server.uri(QStringLiteral("anna"), plant),
                                               {QLatin1String(change)})
                        .contains(QStringLiteral("permission denied for table task_record")))
            << change;
    qunsetenv("PGPASSFILE");
}

} // namespace
