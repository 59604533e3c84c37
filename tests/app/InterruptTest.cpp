// zorcfg as a process, stopped by real signals while it writes the virtual meter on a
// pseudo-terminal: the exit code a shell expects, the meter's words as found given back, the
// task recorded as interrupted, and a second signal that stops the give-back too.
#include "history/HistoryStore.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Real processes on a real line: these are the longest waits of a passing run [ms].
constexpr int kStartMs = 10000;
// Used only for the final wait after the polling loop has seen the process end.
constexpr int kTaskMs = 90000;

// Passed as --words so that the meter starts out holding a known set of words, which the write
// then changes.
const QString kMeterWords = QStringLiteral("7,0,8300,2049,128,2,3048,2948,48879,10000,12000,"
                                           "10000,12000,11000,10900,1");

QString program(const char *name)
{
    return QDir(QStringLiteral(ZOR_BUILD_DIR "/app")).filePath(QLatin1String(name));
}

// Gives each test its own home, and so its own history database, plus its own virtual meter
// process, so that records from one test never show up in another.
class Interrupt : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QProcess meter;
    QString device;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        meter.start(program("zor-virtual-meter"), {QStringLiteral("--words"), kMeterWords});
        ASSERT_TRUE(meter.waitForStarted(kStartMs));
        // Loops until a whole line has arrived, since one readyRead may bring only part of it; a
        // failed wait ends SetUp, and with it the test.
        while (!meter.canReadLine())
            ASSERT_TRUE(meter.waitForReadyRead(kStartMs)) << "the virtual meter names its device";
        // The device is the first space-separated field of the meter's first line, e.g.
        // "/dev/pts/3 ..." gives "/dev/pts/3".
        device = QString::fromLocal8Bit(meter.readLine()).trimmed().section(u' ', 0, 0);
        ASSERT_TRUE(device.startsWith(QLatin1String("/dev/pts/"))) << device.toStdString();
    }
    void TearDown() override
    {
        // Killed unconditionally so that no meter outlives its test, even one that failed early.
        meter.kill();
        meter.waitForFinished(kStartMs);
    }

    QProcessEnvironment environment() const
    {
        // XDG dirs point into home so that zorcfg writes its history where records() reads it;
        // LANG=C.UTF-8 selects the English messages the tests match.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return e;
    }

    // zorcfg write on the meter; each signal is sent when standard error first shows its text.
    // Standard error as a whole, the exit code.
    std::pair<QString, int> writeWith(const std::vector<std::pair<QString, int>> &toSend)
    {
        QProcess zorcfg;
        zorcfg.setProcessEnvironment(environment());
        zorcfg.start(program("zorcfg"),
                     {QStringLiteral("write"), QStringLiteral(ZOR_FIXTURES "/settings-default.dig"),
                      QStringLiteral("--device"), device});
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(zorcfg.waitForStarted(kStartMs));
        QString err;
        std::size_t next = 0;
        // Polls every 100 ms; a signal is sent only after its text has appeared in the standard
        // error collected so far, at most one signal per pass and strictly in the list's order.
        while (zorcfg.state() != QProcess::NotRunning) {
            zorcfg.waitForReadyRead(100);
            err += QString::fromLocal8Bit(zorcfg.readAllStandardError());
            if (next < toSend.size() && err.contains(toSend[next].first))
                ::kill(pid_t(zorcfg.processId()), toSend[next++].second);
        }
        // Collects whatever the process wrote to standard error between the last poll and its
        // exit.
        zorcfg.waitForFinished(kTaskMs);
        err += QString::fromLocal8Bit(zorcfg.readAllStandardError());
        EXPECT_EQ(next, toSend.size()) << "every signal was sent\n" << err.toStdString();
        // A death by signal or crash yields -1, so an expected 130, 143 or 129 shows that zorcfg
        // exited on its own with 128 plus the signal's number.
        return {err, zorcfg.exitStatus() == QProcess::NormalExit ? zorcfg.exitCode() : -1};
    }

    QList<zor::history::TaskRecord> records() const
    {
        // Opens the same database that zorcfg wrote, under XDG_DATA_HOME = home/data.
        return zor::history::HistoryStore(
                   home.filePath(QStringLiteral("data/zor48x24/history.sqlite")))
            .list();
    }
};

TEST_F(Interrupt, ASignalDuringTheWriteStopsItAndTheMeterGetsItsWordsBack)
{
    const auto [err, code] = writeWith({{QStringLiteral("write data to COM1"), SIGINT}});
    // 130 = 128 + 2, the number of SIGINT.
    EXPECT_EQ(code, 130) << err.toStdString();
    EXPECT_TRUE(err.contains("write stopped: interrupted by SIGINT")) << err.toStdString();
    EXPECT_TRUE(err.contains("the meter holds its words as found again")) << err.toStdString();
    const auto list = records();
    // Two records: the interrupted write, and the restore that gave the meter back its words as
    // found.
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[1].interrupted);
    EXPECT_EQ(list[1].task, zor::history::TaskName::Write);
    EXPECT_TRUE(list[1].asLeft) << "what the meter may have taken";
    EXPECT_TRUE(list[0].done);
    EXPECT_EQ(list[0].task, zor::history::TaskName::Restore);
    // The restore's read-back equals the write's as-found words, so the give-back is proved by
    // what was read from the meter.
    EXPECT_EQ(list[0].readBack, list[1].asFound) << "read back: the words as found";
}

TEST_F(Interrupt, ASecondSignalStopsTheGiveBackAndBothAreRecorded)
{
    const auto [err, code] =
        writeWith({{QStringLiteral("write data to COM1"), SIGTERM},
                   {QStringLiteral("writing its words as found back"), SIGTERM}});
    // 143 = 128 + 15, the number of SIGTERM, coming from the second signal, which also ended the
    // restore.
    EXPECT_EQ(code, 143) << err.toStdString();
    EXPECT_TRUE(err.contains("writing back failed: interrupted by SIGTERM")) << err.toStdString();
    const auto list = records();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[1].interrupted);
    EXPECT_TRUE(list[0].interrupted);
    EXPECT_EQ(list[0].task, zor::history::TaskName::Restore);
}

TEST_F(Interrupt, AHangUpDuringTheReadPassEndsWith129)
{
    // Sent at the read pass, before anything is written, so no give-back follows.
    const auto [err, code] = writeWith({{QStringLiteral("reset..."), SIGHUP}});
    // 129 = 128 + 1, the number of SIGHUP.
    EXPECT_EQ(code, 129) << err.toStdString();
    const auto list = records();
    ASSERT_EQ(list.size(), 1) << "nothing written, nothing to give back";
    EXPECT_TRUE(list[0].interrupted);
    EXPECT_FALSE(list[0].asLeft);
}

} // namespace
