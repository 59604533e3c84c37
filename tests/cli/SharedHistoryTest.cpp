// zorcfg and a plant's shared history, without a server: a record completed later keeps what it
// was, the fleet and its due dates, the server's address and what happens while none answers.
#include "VirtualEnvironment.h"
#include "tests/support/MeterWords.h"

#include "config/Numbers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zor;

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

class SharedHistory : public ::testing::Test
{
protected:
    test::VirtualEnvironment env;
    QTemporaryDir dir;
    QByteArray oldData = qgetenv("XDG_DATA_HOME");
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    QString out;
    QString err;
    QString file = dir.filePath(QStringLiteral("t.dig"));

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The server's address is a user setting: this test's own.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        config::setDecimalSeparator(u',');
        env.meterWords = test::kMeterWords;
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), file));
    }
    void TearDown() override
    {
        config::resetDecimalSeparator();
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    int run(QStringList args, const QString &input = {})
    {
        args << QStringLiteral("--lang") << QStringLiteral("en");
        return env.zorcfg(args, input, out, err);
    }
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
    QJsonObject record(const QString &id)
    {
        EXPECT_EQ(run({"history", "--json"}), cli::ExitDone) << err.toStdString();
        for (const QJsonValue &r : json().value("records").toArray())
            if (QString::number(r["id"].toInt()) == id) return r.toObject();
        return {};
    }
    // The instruments of zorcfg fleet with these options, as JSON.
    QJsonArray fleet(QStringList options = {})
    {
        EXPECT_EQ(run(QStringList{"fleet", "--json"} + options), cli::ExitDone) << err.toStdString();
        return json().value("instruments").toArray();
    }
    void writeAs(const char *tag, const char *serial, int exitCode = cli::ExitDone)
    {
        EXPECT_EQ(run({"write", file, "--port", "COM1", "--tag", tag, "--serial", serial}),
                  exitCode)
            << err.toStdString();
    }
};

TEST_F(SharedHistory, ACompletedRecordStaysAsItWasAndItsReportShowsTheRevision)
{
    writeAs("LT-1", "S-1");
    const QJsonObject before = record("1");
    ASSERT_EQ(before["revision"].toInt(), 1);
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));

    ASSERT_EQ(run({"report", "1", "--tag", "LT-999", "--serial", "48-9999999", "-o", pdf, "--json"}),
              cli::ExitDone)
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("record 1 (report %1): instrument and job added as "
                                            "text version 2; the record itself stays as it was")
                                 .arg(before["reportNumber"].toString())))
        << err.toStdString();
    const QJsonObject after = record("1");
    EXPECT_EQ(after["revision"].toInt(), 2);
    EXPECT_EQ(after["job"].toObject()["tag"].toString(), "LT-999");
    EXPECT_EQ(after["reportNumber"], before["reportNumber"]) << "one report number";
    EXPECT_EQ(after["uuid"], before["uuid"]);
    for (const char *key : {"time", "asFound", "asLeft", "readBack", "result", "origin"})
        EXPECT_EQ(after[QLatin1String(key)], before[QLatin1String(key)]) << key;
    EXPECT_EQ(after["textVersion"].toObject()["revision"].toInt(), 2);

    // The same texts again are no new version; a series completes each record by a version.
    ASSERT_EQ(run({"report", "1", "--tag", "LT-999", "-o", pdf}), cli::ExitDone);
    EXPECT_FALSE(err.contains("text version")) << err.toStdString();
    writeAs("LT-2", "S-2");
    ASSERT_EQ(run({"report", "--series", "1..2", "--customer", "Stadtwerke", "-o", pdf}),
              cli::ExitDone);
    EXPECT_EQ(err.count("the record itself stays as it was"), 2) << err.toStdString();
    EXPECT_EQ(record("1")["revision"].toInt(), 3);
    EXPECT_EQ(record("2")["job"].toObject()["tag"].toString(), "LT-2") << "its own tag kept";
    EXPECT_EQ(record("2")["job"].toObject()["customer"].toString(), "Stadtwerke");

    // A report number names the record as well as its ID here.
    ASSERT_EQ(run({"report", before["reportNumber"].toString(), "-o", pdf, "--json"}), cli::ExitDone)
        << err.toStdString();
    EXPECT_EQ(json()["record"].toObject()["id"].toInt(), 1);
}

TEST_F(SharedHistory, TheFleetListsEachInstrumentOnceOverdueFirst)
{
    writeAs("LT-A", "S-A");
    writeAs("LT-C", "S-C");
    writeAs("LT-D", "S-D");
    env.prepare = [](sim::VirtualMeterPort &p) { p.meter().noInterface = true; };
    writeAs("LT-B", "S-B", cli::ExitDeviceFault); // never left configured
    env.prepare = {};
    writeAs("LT-A", "S-A"); // once more: one instrument, two tasks
    ASSERT_EQ(run({"fleet", "--tag", "LT-C", "--interval", "1"}), cli::ExitDone) << err.toStdString();
    EXPECT_TRUE(err.contains("check interval of tag LT-C: 1 months")) << err.toStdString();
    ASSERT_EQ(run({"fleet", "--tag", "LT-D", "--interval", "0"}), cli::ExitDone);

    // 2024-05-06 + 20 days: LT-C is due on 2024-06-06.
    env.clock.advance(20 * kDayMs);
    const struct
    {
        qint64 laterDays;
        QStringList order;
        QStringList states;
    } rows[] = {
        {0, {"LT-B", "LT-C", "LT-A", "LT-D"}, {"unchecked", "dueSoon", "later", "noInterval"}},
        {20, {"LT-C", "LT-B", "LT-A", "LT-D"}, {"overdue", "unchecked", "later", "noInterval"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.laterDays);
        env.clock.advance(row.laterDays * kDayMs);
        QStringList order;
        QStringList states;
        const QJsonArray all = fleet();
        for (const QJsonValue &e : all) {
            order << e["tag"].toString();
            states << e["state"].toString();
        }
        EXPECT_EQ(order, row.order);
        EXPECT_EQ(states, row.states);
    }
    const QJsonArray all = fleet();
    const QJsonObject a = all[2].toObject();
    EXPECT_EQ(a["serialNumber"].toString(), "S-A");
    EXPECT_EQ(a["tasks"].toInt(), 2);
    EXPECT_EQ(a["asLeftDate"].toString(), "2024-05-06");
    EXPECT_EQ(a["intervalMonths"].toInt(), 12);
    EXPECT_FALSE(a["intervalSet"].toBool());
    EXPECT_EQ(a["nextDue"].toString(), "2025-05-06");
    EXPECT_EQ(a["lastTask"].toObject()["id"].toInt(), 5);
    const QJsonObject c = all[0].toObject();
    EXPECT_EQ(c["nextDue"].toString(), "2024-06-06");
    EXPECT_TRUE(c["intervalSet"].toBool());
    EXPECT_TRUE(all[1].toObject()["asLeft"].isNull());
    EXPECT_EQ(all[1].toObject()["lastTask"].toObject()["result"].toString(), "failed");

    // Only what needs a check; zorcfg history --due says the same.
    QStringList due;
    for (const QJsonValue &e : fleet({"--due"}))
        due << e["tag"].toString();
    EXPECT_EQ(due, (QStringList{"LT-C", "LT-B"}));
    EXPECT_EQ(json()["dueWithinDays"].toInt(), 30);
    ASSERT_EQ(run({"history", "--due", "400", "--json"}), cli::ExitDone);
    EXPECT_EQ(json()["instruments"].toArray().size(), 3) << "LT-A is due within 400 days";
    // The text: a header and a line each, the tag found by part of it.
    ASSERT_EQ(run({"fleet", "--tag", "t-c"}), cli::ExitDone);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("tag   ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("write (")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("1 months  2024-06-06  overdue")) << lines[1].toStdString();

    const struct
    {
        QStringList args;
        const char *error;
    } bad[] = {
        {{"fleet", "--interval", "3"}, "fleet: --interval goes with --tag"},
        {{"fleet", "--tag", "LT-A", "--interval", "-1"}, "takes a whole number of months from 0"},
        {{"fleet", "--tag", "LT-A", "--interval", "x"}, "takes a whole number of months from 0"},
        {{"fleet", "--due=0"}, "--due takes a count from 1, not '0'"},
        {{"fleet", "--due", "0"}, "unexpected argument '0'"},
    };
    for (const auto &row : bad) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        EXPECT_EQ(run(row.args), cli::ExitUsage);
        EXPECT_TRUE(err.contains(QLatin1String(row.error))) << err.toStdString();
    }
}

TEST_F(SharedHistory, TheServerIsAnAddressWithoutASecretAndATaskGoesOnWithoutIt)
{
    const struct
    {
        const char *uri;
        const char *error;
    } refused[] = {
        {"postgresql://anna:secret@plant-db/zor", "it holds a password; that goes into ~/.pgpass"},
        {"postgresql://anna@plant-db/zor?password=secret", "it holds a password"},
        {"mysql://plant-db/zor", "it begins with postgresql://"},
        {"postgresql://plant-db:54x/zor", "the port 54x is no number"},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.uri);
        EXPECT_EQ(run({"history", "--server", row.uri}), cli::ExitUsage);
        EXPECT_TRUE(err.contains(QLatin1String(row.error))) << err.toStdString();
    }
    EXPECT_EQ(run({"history", "--sync"}), cli::ExitUsage);
    EXPECT_TRUE(err.contains("no server set: zorcfg history --server URL")) << err.toStdString();
    EXPECT_EQ(run({"history", "--all"}), cli::ExitUsage);
    EXPECT_TRUE(err.contains("--all goes with --sync")) << err.toStdString();

    // Nothing listens there: the write is done, its record stays here and says so.
    const QString nowhere = QStringLiteral("postgresql://anna@127.0.0.1:1/plant?sslmode=disable");
    ASSERT_EQ(run({"history", "--server", nowhere}), cli::ExitDone) << err.toStdString();
    ASSERT_EQ(run({"write", file, "--port", "COM1", "--tag", "LT-1", "--json"}), cli::ExitDone);
    EXPECT_NE(env.meterWords, test::kMeterWords) << "written";
    const QJsonObject sync = json()["sync"].toObject();
    EXPECT_EQ(sync["server"].toString(), nowhere);
    EXPECT_EQ(sync["notOnServer"].toInt(), 1);
    EXPECT_TRUE(sync["error"].toString().startsWith(
        QStringLiteral("server %1 cannot be reached: connection to server at \"127.0.0.1\", port "
                       "1 failed")
            .arg(nowhere)))
        << sync["error"].toString().toStdString();
    EXPECT_TRUE(json()["messages"].toVariant().toStringList().last().endsWith(
        "1 entries stay here and go to the server at the next sync"));
    EXPECT_EQ(json()["exitCode"].toInt(), cli::ExitDone);

    const QString number = record("1")["reportNumber"].toString();
    ASSERT_EQ(run({"history"}), cli::ExitDone);
    EXPECT_TRUE(out.startsWith(QStringLiteral("1  %1*  ").arg(number))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("1 entries not yet on the server %1").arg(nowhere)))
        << err.toStdString();
    EXPECT_EQ(run({"history", "--sync"}), cli::ExitDeviceFault);
    EXPECT_TRUE(err.contains("cannot be reached")) << err.toStdString();

    // Nothing secret was kept, and none removes the server.
    QFile settings(dir.filePath(QStringLiteral("config/zor48x24/zor48x24.conf")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray kept = settings.readAll();
    EXPECT_TRUE(kept.contains("127.0.0.1:1")) << kept.toStdString();
    EXPECT_FALSE(kept.contains("secret"));
    settings.close();
    ASSERT_EQ(run({"history", "--server", "none"}), cli::ExitDone);
    ASSERT_EQ(run({"write", file, "--port", "COM1", "--json"}), cli::ExitDone);
    EXPECT_FALSE(json().contains("sync")) << "no server, no exchange";
}

} // namespace
