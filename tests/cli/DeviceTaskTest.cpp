// zorcfg's device tasks against the virtual meter on the virtual clock: what the calibration
// does with readings, what a read says on the command line, a failed give-back, and restores of
// words no configured meter holds.
#include "VirtualEnvironment.h"

#include "history/HistoryStore.h"
#include "tests/support/MeterWords.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <csignal>

using namespace zor;
using zor::test::kMeterWords;

namespace {

class DeviceTask : public ::testing::Test
{
protected:
    test::VirtualEnvironment env;
    QTemporaryDir dir;
    QString input; // standard input
    QString out;
    QString err;
    QByteArray oldData = qgetenv("XDG_DATA_HOME");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        env.meterWords = kMeterWords;
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", oldData); }
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }

    int run(const QStringList &args) { return env.zorcfg(args, input, out, err); }

    // A settings file as the first-run dialog leaves it.
    QString dig() const
    {
        const QString path = dir.filePath(QStringLiteral("t.dig"));
        QFile::remove(path);
        QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), path);
        return path;
    }
};

TEST_F(DeviceTask, ACalibrationReadingTheDisplayCannotShowIsAskedForAgain)
{
    input = "40000\n-3\n-2000\n1998\n";
    ASSERT_EQ(run({"calibrate", dig(), "--port", "COM1", "--lang", "en"}), cli::ExitDone)
        << err.toStdString();
    EXPECT_TRUE(err.contains("'40000' is not a display reading")) << err.toStdString();
    EXPECT_TRUE(err.contains("'-2000' is not a display reading")) << err.toStdString();
    EXPECT_TRUE(out.contains("OffsetReading: -3\nGainFactor: 8200\n")) << out.toStdString();
    EXPECT_EQ(env.meterWords[0], 65533);
    EXPECT_EQ(env.meterWords[2], 8200);
}

// A read gives the meter its own words back, which the meter needs; the window's lines for it
// ("reprogram device...", "write data to COM1") would alarm someone who only wants to look.
TEST_F(DeviceTask, AReadSaysPlainlyThatItGivesTheMeterItsOwnWordsBack)
{
    const QString file = dig();
    // clang-format off
    const struct
    {
        QStringList args;
        QStringList said;    // lines on standard error
        QStringList notSaid; // parts of lines
    } rows[] = {
        {{"read", "--port", "COM2", "--lang", "en"},
         {"COM2: giving the meter its own words back unchanged, as it needs after a read", "COM2: read; the meter holds its words unchanged"},
         {"reprogram device", "write data to", "transfered to desktop"}},
        {{"verify", file, "--port", "COM2", "--lang", "en"},
         {"COM2: giving the meter its own words back unchanged, as it needs after a read"},
         {"reprogram device", "write data to", "transfered to desktop"}},
        {{"read", "--port", "COM2", "--lang", "de"},
         {"COM2: das Gerät bekommt seine eigenen Wörter unverändert zurück, wie es sie nach dem Lesen braucht", "COM2: gelesen; das Gerät hält seine Wörter unverändert"},
         {"reprogrammieren", "Schreibe Daten auf", "als Vorgabeparameter übernommen"}},
    };
    // clang-format on
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.join(u' ').toStdString());
        run(row.args);
        const QStringList lines = err.split(u'\n');
        for (const QString &line : row.said)
            EXPECT_TRUE(lines.contains(line)) << err.toStdString();
        for (const QString &part : row.notSaid)
            EXPECT_FALSE(err.contains(part)) << err.toStdString();
        EXPECT_EQ(env.meterWords, kMeterWords) << "the words went back unchanged";
    }
    run({"write", file, "--port", "COM2", "--lang", "en"});
    EXPECT_TRUE(err.contains("write data to COM2")) << "a write says what it writes";
}

// A calibration whose final write pass failed gives the meter its words as found back; when
// that fails too, the meter holds what it acknowledged last: the words of the offset step.
TEST_F(DeviceTask, AFailedGiveBackNamesTheWordsTheMeterAcknowledgedLast)
{
    input = "-3\n1998\n";
    int lines = 0;
    env.beforeLine = [&lines](sim::VirtualMeterPort &p) {
        if (++lines == 2) p.meter().noMeter = true; // from the gain step's write pass on
    };
    EXPECT_EQ(run({"calibrate", dig(), "--port", "COM1", "--lang", "en"}), cli::ExitDeviceFault);
    meter::Words offsetStep = test::kCalibrationStartWords;
    offsetStep[0] = 65533;
    EXPECT_EQ(env.meterWords, offsetStep);
    EXPECT_TRUE(err.contains("writing back failed")) << err.toStdString();
    EXPECT_TRUE(err.contains("(" + meter::wordsText(offsetStep) + ")")) << err.toStdString();
}

// A read of words no configured meter holds is done, with warnings; a restore of them is refused
// before anything is sent, as a write of such a configuration is.
TEST_F(DeviceTask, WordsNoConfiguredMeterHoldsAreReadWithWarningsAndNotRestored)
{
    meter::Words garbled = kMeterWords;
    garbled[5] = 255; // decimal point
    env.meterWords = garbled;
    EXPECT_EQ(run({"read", "--port", "COM1", "--lang", "en"}), cli::ExitDeviceFault);
    run({"history", "--lang", "en", "--json"});
    const QJsonObject read = json()["records"].toArray().at(0).toObject();
    EXPECT_EQ(read["result"].toString(), "done");
    EXPECT_TRUE(read["warnings"].toString().contains("(DecimalPoint, word 5) = 255"))
        << out.toStdString();
    run({"history", "--lang", "en"});
    EXPECT_TRUE(out.contains("done with warnings: ")) << out.toStdString();

    env.meterWords = kMeterWords; // a good meter
    EXPECT_EQ(run({"restore", "last", "--port", "COM1", "--lang", "en"}), cli::ExitFileFault);
    EXPECT_TRUE(err.contains("(DecimalPoint, word 5) = 255")) << err.toStdString();
    EXPECT_EQ(env.meterWords, kMeterWords) << "nothing sent";
    EXPECT_EQ(env.portsMade, 1) << "the port not even opened";
}

TEST_F(DeviceTask, ARecordWhoseWordsCannotBeReadIsNamedSo)
{
    ASSERT_EQ(run({"read", "--port", "COM1"}), cli::ExitDone) << err.toStdString();
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(history::HistoryStore().path());
        ASSERT_TRUE(db.open());
        // Damaged by hand, past the trigger that keeps records as they were.
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER tasks_no_update")));
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE tasks SET as_found = '7 0 x'")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    EXPECT_EQ(run({"restore", "last", "--port", "COM1", "--lang", "en"}), cli::ExitFileFault);
    EXPECT_TRUE(err.contains("cannot be read")) << err.toStdString();
    EXPECT_FALSE(err.contains("its read failed")) << err.toStdString();
}

// A signal to stop during a task: the task stops at once, between two bytes, a meter a write
// may have reached gets its words as found back, the task is recorded as interrupted, and
// zorcfg exits with 128 + the signal's number. A second signal stops the give-back too.
TEST_F(DeviceTask, ASignalStopsTheTaskGivesTheWordsBackAndIsRecorded)
{
    const QString file = dig();
    // clang-format off
    const struct
    {
        const char *name;
        QStringList args;
        std::vector<std::pair<std::size_t, int>> signalsAt; // bytes the meter got → signal
        int exitCode;
        QStringList results; // of the history's new records, oldest first
        const char *said;
    } rows[] = {
        {"SIGINT in the write pass of a write", {"write", file}, {{33 + 20, SIGINT}}, 130, {"interrupted", "done"}, "the transfer stopped in the middle of its frame, after 20 of 65 bytes"},
        {"SIGTERM in the read pass of a read", {"read"}, {{5, SIGTERM}}, 143, {"interrupted"}, "COM1: read stopped: interrupted by SIGTERM"},
        {"SIGHUP at the read frame's last byte", {"write", file}, {{33, SIGHUP}}, 129, {"interrupted"}, "after 33 of 33 bytes"},
        {"a second SIGINT stops the give-back in its write pass", {"write", file}, {{33 + 20, SIGINT}, {53 + 33 + 10, SIGINT}}, 130, {"interrupted", "interrupted"}, "writing back failed: interrupted by SIGINT"},
    };
    // clang-format on
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        env.meterWords = kMeterWords;
        const auto before = history::HistoryStore().list();
        std::size_t next = 0;
        std::size_t lastSeen = 0;
        env.signalNow = [&]() {
            const std::size_t got = env.port ? env.port->meter().written.size() : 0;
            const bool reached =
                next < row.signalsAt.size() && got != lastSeen && got == row.signalsAt[next].first;
            lastSeen = got;
            return reached ? row.signalsAt[next++].second : 0;
        };
        env.noted = {};
        EXPECT_EQ(run(row.args + QStringList{"--port", "COM1", "--lang", "en"}), row.exitCode)
            << err.toStdString();
        EXPECT_EQ(next, row.signalsAt.size()) << "every signal came";
        EXPECT_TRUE(err.contains(QString::fromUtf8(row.said))) << err.toStdString();
        const auto records = history::HistoryStore().list();
        QStringList results;
        for (int i = int(records.size() - before.size()) - 1; i >= 0; --i)
            results << (records[i].done          ? "done"
                        : records[i].interrupted ? "interrupted"
                                                 : "failed");
        EXPECT_EQ(results, row.results);
        EXPECT_EQ(env.meterWords, kMeterWords) << "a frame cut short is not taken";
    }
}

TEST_F(DeviceTask, ASignalWhileTheCalibrationWaitsForAReadingGivesTheWordsBack)
{
    env.beforeLine = [this](sim::VirtualMeterPort &) { env.noted = {SIGINT, 1}; };
    EXPECT_EQ(run({"calibrate", dig(), "--port", "COM1", "--lang", "en", "--json"}), 130)
        << err.toStdString();
    EXPECT_EQ(json()["result"].toString(), "interrupted");
    EXPECT_EQ(json()["signal"].toString(), "SIGINT");
    EXPECT_EQ(env.meterWords, kMeterWords) << "the start values went, the words as found came back";
    const auto records = history::HistoryStore().list(2);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[1].interrupted);
    EXPECT_EQ(records[1].task, history::TaskName::Calibrate);
    EXPECT_EQ(records[1].asLeft, test::kCalibrationStartWords) << "what the meter held then";
    EXPECT_TRUE(records[0].done);
    EXPECT_EQ(records[0].task, history::TaskName::Restore);
}

} // namespace
