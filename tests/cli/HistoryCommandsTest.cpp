// zorcfg and the meter history: every device task recorded, history, report and restore, the
// read-back after a write, and a calibration that stops gives the meter its words back.
#include "VirtualEnvironment.h"
#include "tests/support/MeterWords.h"

#include "config/Numbers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace zor;

namespace {

using zor::test::kMeterWords;

// The two lines every stopped calibration must print on stderr: one announcing that the as-found
// words are being written back, one confirming that the meter holds them again.
const char *const kWritingBack = "writing its words as found back";
const char *const kGivenBack = "the meter holds its words as found again";

// Each test gets a fresh simulated meter and its own temporary directory, and the history database
// is placed inside that directory, so no test sees another's records.
class HistoryCommands : public ::testing::Test
{
protected:
    // The simulated meter and ports that run() drives zorcfg against; meterWords is what the meter
    // currently stores, so tests compare it with kMeterWords to see whether a task changed or
    // restored it.
    test::VirtualEnvironment env;
    QTemporaryDir dir;
    // Read when the fixture is constructed, before SetUp overrides the variable, so TearDown can
    // put back the caller's value.
    QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // records() runs zorcfg again and refills these, so a test copies err first when it still
    // needs the earlier run's text.
    QString out;
    QString err;
    // Valid only because dir is declared above: members are initialised in declaration order, so
    // the temporary directory exists before its path is taken.
    QString file = dir.filePath(QStringLiteral("t.dig"));

    void SetUp() override
    {
        // Every path below lives in this directory, so the test cannot go on without it.
        ASSERT_TRUE(dir.isValid());
        // zorcfg keeps its history under XDG_DATA_HOME, so this sends the database into dir/data,
        // which is thrown away with the directory.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        // A comma is set as the decimal separator for these tests; TearDown resets it so later
        // suites see the default.
        config::setDecimalSeparator(u',');
        env.meterWords = kMeterWords;
        // Each test works on its own copy of the default settings fixture, so edits such as those
        // in the threshold test never touch the fixture itself.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), file));
    }
    void TearDown() override
    {
        config::resetDecimalSeparator();
        qputenv("XDG_DATA_HOME", oldData);
    }

    // args is taken by value so the language flag can be appended without changing the caller's
    // list; --lang en pins the message texts the tests compare against.
    int run(QStringList args, const QString &input = {})
    {
        args << QStringLiteral("--lang") << QStringLiteral("en");
        return env.zorcfg(args, input, out, err);
    }
    // If out is not valid JSON, fromJson yields a null document and object() an empty one, so the
    // lookups that follow return undefined values rather than crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
    // Lists the whole history as JSON with the newest record first, so index 0 is always the
    // latest task. It also overwrites out and err.
    QJsonArray records()
    {
        EXPECT_EQ(run({"history", "--json"}), cli::ExitDone) << err.toStdString();
        return json().value("records").toArray();
    }
    // The words as a JSON array of ints, the form in which records keep asFound, asLeft and
    // readBack.
    static QJsonValue jsonOf(const meter::Words &words)
    {
        QJsonArray array;
        for (quint16 w : words)
            array.append(int(w));
        return array;
    }
};

TEST_F(HistoryCommands, ADeviceTaskIsRecordedAndListed)
{
    ASSERT_EQ(run({"write", file, "--port", "COM1"}), cli::ExitDone) << err.toStdString();
    const meter::Words written = env.meterWords;
    // The write must really change the meter; otherwise asFound and asLeft could not be told apart
    // below.
    ASSERT_NE(written, kMeterWords);
    // The second task meets a port where no interface answers, so the verify fails before any word
    // is read.
    env.prepare = [](sim::VirtualMeterPort &p) { p.meter().noInterface = true; };
    ASSERT_EQ(run({"verify", file, "--port", "COM2"}), cli::ExitDeviceFault);

    // Two records, newest first: the failed verify and then the successful write.
    const QJsonArray list = records();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject verify = list[0].toObject();
    EXPECT_EQ(verify.value("task").toString(), "verify");
    EXPECT_EQ(verify.value("result").toString(), "failed");
    EXPECT_TRUE(verify.value("failure").toString().startsWith("could not find interface at COM2"));
    // Nothing was read from a meter that was never found, so the record holds null rather than an
    // empty word list.
    EXPECT_TRUE(verify.value("asFound").isNull());
    const QJsonObject write = list[1].toObject();
    EXPECT_EQ(write.value("program").toString(), "zorcfg");
    EXPECT_EQ(write.value("task").toString(), "write");
    EXPECT_EQ(write.value("port").toString(), "COM1");
    EXPECT_EQ(write.value("result").toString(), "done");
    EXPECT_EQ(write.value("range").toString(), "20 mA");
    EXPECT_EQ(write.value("file").toString(), file);
    EXPECT_EQ(write.value("asFound"), jsonOf(kMeterWords));
    EXPECT_EQ(write.value("asLeft"), jsonOf(written));
    EXPECT_TRUE(write.value("asLeftAcknowledged").toBool());

    // The plain-text listing limited to one line, the newest record. Its columns are separated by
    // two spaces, and a "-" fills the column that the failed verify has no value for, where the
    // write had a range.
    ASSERT_EQ(run({"history", "-n", "1"}), cli::ExitDone);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QString::number(verify.value("id").toInt()) + "  " +
                                    verify.value("reportNumber").toString() + "  "))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("  zorcfg  verify  COM2  -  failed: could not find interface"));
}

TEST_F(HistoryCommands, ACalibrationThatStopsGivesTheMeterItsWordsAsFoundBack)
{
    // One row per way a calibration can stop. Each row gives the console input, the meter frames
    // to cut (indexed as the comment lists them), the expected exit code and the reason the run
    // must name.
    const struct
    {
        const char *name;
        const char *input;
        std::set<int> cutFrames; // read, start values, offset, final write, …
        int exitCode;
        const char *why;
    } rows[] = {
        {"input closed", "", {}, cli::ExitUsage, "the input ended before the display reading"},
        {"input ends after the offset", "5\n", {}, cli::ExitUsage,
         "the input ended before the display reading"},
        {"never a reading", "abc\nabc\nabc\nabc\nabc\nabc\n", {}, cli::ExitUsage,
         "no display reading after 4 invalid ones"},
        {"final write cut at its last byte", "5\n1998\n", {4}, cli::ExitDeviceFault,
         "COM1: receive error"},
    };
    // Each row starts again from the known words, so whatever one row leaves on the meter does not
    // affect the next.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        env.meterWords = kMeterWords;
        // Capturing the row by reference is fine because prepare is only called inside run(),
        // while the row is still alive.
        env.prepare = [&row](sim::VirtualMeterPort &p) { p.meter().cutFrames = row.cutFrames; };
        EXPECT_EQ(run({"calibrate", file, "--port", "COM1"}, QString::fromLatin1(row.input)),
                  row.exitCode);
        EXPECT_TRUE(err.contains(row.why)) << err.toStdString();
        EXPECT_TRUE(err.contains(kWritingBack)) << err.toStdString();
        // Every stop, whether caused by the input or by the port, must end with the write-back and
        // its confirmation.
        EXPECT_TRUE(err.contains(kGivenBack)) << err.toStdString();
        // Asked again three times at most.
        EXPECT_EQ(err.count("is not a display reading"),
                  std::min<qsizetype>(QString::fromLatin1(row.input).count("abc"), 4));
        // Whichever path stopped the calibration, the meter ends holding its as-found words.
        EXPECT_EQ(env.meterWords, kMeterWords);
        // records() runs zorcfg again and replaces err, so the calibration's stderr is kept for
        // the failure message.
        const QString said = err;
        const QJsonArray list = records();
        ASSERT_GE(list.size(), 2) << said.toStdString();
        // The restore is recorded after the calibration, so it comes first in the list; its
        // readBack proves the meter answered with the original words.
        EXPECT_EQ(list[0].toObject().value("task").toString(), "restore");
        EXPECT_EQ(list[0].toObject().value("result").toString(), "done");
        EXPECT_EQ(list[0].toObject().value("readBack"), jsonOf(kMeterWords));
        EXPECT_EQ(list[1].toObject().value("task").toString(), "calibrate");
        EXPECT_EQ(list[1].toObject().value("asFound"), jsonOf(kMeterWords));
    }
}

// A failure is kept as a code with its values: whoever reads the history reads it in their
// language; the line the user saw stays as it was.
TEST_F(HistoryCommands, AFailureIsReadInTheLanguageOfWhoeverReadsIt)
{
    // For each failure: the stable code that is stored, the English text the run printed, and the
    // text a German history listing must show for it.
    const struct
    {
        const char *name;
        QStringList args;
        const char *input;
        std::function<void(sim::VirtualMeterPort &)> fault;
        const char *code;
        const char *seen;   // in English, as the run said it
        const char *german; // as the German history says it
    } rows[] = {
        {"input ended", {"calibrate", "FILE", "--port", "COM1"}, "", {}, "stopped",
         "the input ended before the display reading",
         "fehlgeschlagen: die Eingabe endete vor der Anzeige"},
        {"no interface", {"read", "--port", "COM1"}, "",
         [](sim::VirtualMeterPort &p) { p.meter().noInterface = true; }, "noInterface",
         "could not find interface at COM1", "fehlgeschlagen: kein Interface gefunden auf COM1"},
        {"a word not stored", {"write", "FILE", "--port", "COM1", "--verify"}, "",
         [](sim::VirtualMeterPort &p) { p.meter().unstoredWords = {13}; }, "notStored",
         "error: the device did not store every word! word 13: written",
         "fehlgeschlagen: Fehler: das Gerät hat nicht alle Wörter gespeichert! Wort 13: "
         "geschrieben"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        env.meterWords = kMeterWords;
        // An empty fault leaves the port as it is; the "input ended" row needs no fault, only
        // closed input.
        env.prepare = row.fault;
        QStringList args = row.args;
        args.replaceInStrings(QStringLiteral("FILE"), file);
        // The exact exit code is not the point here, only that the task failed and was recorded.
        EXPECT_NE(run(args, QString::fromLatin1(row.input)), cli::ExitDone);
        // Cleared so that the history listings below meet no prepared fault.
        env.prepare = {};
        // The newest record of that task (a calibration that stops is followed by its restore).
        QJsonObject failed;
        // The first record marked "failed" in newest-first order. After a stopped calibration the
        // newer restore is "done", so the loop passes over it and reaches the calibration.
        for (const QJsonValue &r : records())
            if (r.toObject().value("result").toString() == "failed") {
                failed = r.toObject();
                break;
            }
        EXPECT_TRUE(failed.value("failure").toString().startsWith(QString::fromUtf8(row.seen)))
            << QJsonDocument(failed).toJson().toStdString();
        // The record keeps the code together with the English text, so a reader in another
        // language can rebuild the message from the code.
        const QJsonObject code = failed.value("failureCode").toObject();
        EXPECT_EQ(code.value("code").toString(), QString::fromUtf8(row.code));
        EXPECT_TRUE(code.value("text").toString().startsWith(QString::fromUtf8(row.seen)));

        QString german;
        // Called directly instead of through run(), which would add --lang en; -n 3 is enough to
        // include the failed record even when a restore follows it.
        EXPECT_EQ(env.zorcfg({"history", "-n", "3", "--lang", "de"}, {}, german, err), cli::ExitDone);
        EXPECT_TRUE(german.contains(QString::fromUtf8(row.german))) << german.toStdString();
    }
}

// 0 … 10 V onto 0 … 22 with both thresholds at -1647: about -144600 in the meter's raw units,
// below anything it measures. Written as 0 (not as the low 16 bits), and said so.
TEST_F(HistoryCommands, AThresholdBeyondTheMeterIsWrittenLimitedAndSaidInMessagesAndHistory)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is split on '\n' only, so each line keeps its '\r'; the replacement texts get one
    // appended to keep the CRLF line ends.
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    // Pairs of a line index and the new text for that line.
    const std::pair<int, const char *> changes[] = {
        {4, "4"}, {7, "   10"}, {8, "   22"}, {12, "-1647"}, {13, "-1647"}};
    for (const auto &[line, text] : changes)
        lines[line] = QByteArray(text) + '\r';
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n'));
    f.close();

    // Only the start of the message is fixed; the value in the parentheses is not compared.
    const QString said = "limit ON (RelaisOn) = -1647 lies beyond what the device can measure (";
    const struct
    {
        const char *command;
        const char *input;
    } rows[] = {{"write", ""}, {"calibrate", "3\n1998\n"}};
    // Both a plain write and a calibration must limit the thresholds in the same way.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        env.meterWords = kMeterWords;
        ASSERT_EQ(
            run({row.command, file, "--port", "COM1", "--json"}, QString::fromLatin1(row.input)),
            cli::ExitDone)
            << err.toStdString();
        // Words 6 and 7 receive the two thresholds, both clamped to 0.
        EXPECT_EQ(env.meterWords[6], 0);
        EXPECT_EQ(env.meterWords[7], 0);
        // Each entry of "limited" names the word, the threshold from the file, the raw value it
        // would need and the value actually written.
        const QJsonArray limited = json().value("limited").toArray();
        ASSERT_EQ(limited.size(), 2);
        EXPECT_EQ(limited[0]["word"].toInt(), 6);
        EXPECT_EQ(limited[0]["threshold"].toInt(), -1647);
        // The raw value lies far below what the meter can hold, in line with the figure of about
        // -144600 given above.
        EXPECT_LT(limited[0]["raw"].toDouble(), -100000);
        EXPECT_EQ(limited[1]["written"].toInt(), 0);
        const QStringList messages = json().value("messages").toVariant().toStringList();
        // Exactly one message for the first threshold, and the same text on stderr and in the
        // record's note.
        EXPECT_EQ(messages.filter(said).size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(err.contains(said)) << err.toStdString();
        const QString note = records()[0].toObject().value("note").toString();
        EXPECT_TRUE(note.startsWith(said)) << note.toStdString();
        EXPECT_TRUE(note.contains("word 7 written as 0")) << note.toStdString();
    }
    // A task that writes nothing of the file notes nothing.
    ASSERT_EQ(run({"read", "--port", "COM1"}), cli::ExitDone);
    EXPECT_TRUE(records()[0].toObject().value("note").isNull());
}

TEST_F(HistoryCommands, RestoreWritesTheRecordedWordsBackExactly)
{
    // The write leaves different words on the meter, so the restore has something to undo.
    ASSERT_EQ(run({"write", file, "--port", "COM1"}), cli::ExitDone);
    ASSERT_NE(env.meterWords, kMeterWords);
    EXPECT_EQ(run({"restore", "last", "--port", "COM1", "--json"}), cli::ExitDone)
        << err.toStdString();
    EXPECT_EQ(env.meterWords, kMeterWords) << "calibration words 0 and 2 included";
    // The restore reads the meter back and reports it equal to the recorded words.
    EXPECT_EQ(json().value("verify").toString(), "equal");
    EXPECT_EQ(records()[0].toObject().value("task").toString(), "restore");

    // Ids the restore must refuse: 999 names no record (a file fault), while "abc" and "0" are not
    // usable ids (a usage error). Each is reported in exactly one prefixed error line.
    const struct
    {
        const char *id;
        int exitCode;
    } bad[] = {{"999", cli::ExitFileFault}, {"abc", cli::ExitUsage}, {"0", cli::ExitUsage}};
    for (const auto &row : bad) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(run({"restore", row.id, "--port", "COM1"}), row.exitCode);
        EXPECT_EQ(err.count("zorcfg: "), 1) << err.toStdString();
    }
}

TEST_F(HistoryCommands, VerifyReadsBackAndAWordNotStoredIsADifference)
{
    // One row where the meter stores everything and one where it keeps word 13 unchanged.
    const struct
    {
        const char *name;
        std::set<int> unstored;
        int exitCode;
        const char *verify;
    } rows[] = {{"all stored", {}, cli::ExitDone, "equal"},
                {"word 13 not stored", {13}, cli::ExitMismatch, "differs"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        env.meterWords = kMeterWords;
        // row lives until the end of the loop body, so capturing it by reference lasts as long as
        // the run that uses it.
        env.prepare = [&row](sim::VirtualMeterPort &p) { p.meter().unstoredWords = row.unstored; };
        EXPECT_EQ(run({"write", file, "--port", "COM1", "--verify", "--json"}), row.exitCode);
        EXPECT_EQ(json().value("verify").toString(), row.verify);
        // The difference message names the word and its written and read-back values, and appears
        // only when a word was not stored.
        EXPECT_EQ(err.contains("the meter did not store every word: word 13: written 12000, read 11000"),
                  !row.unstored.empty())
            << err.toStdString();
        // Named after the expected verify result, so the two rows write separate CSV logs.
        const QString log = dir.filePath(QStringLiteral("%1.csv").arg(row.verify));
        // "q\n" ends the series after its first device; with --verify its exit code follows the
        // read-back just as the write's does.
        EXPECT_EQ(run({"series", file, "--port", "COM1", "--verify", "--log", log}, "q\n"),
                  row.exitCode);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The result and verify columns sit next to each other in the log line, which is why the
        // test searches for them as one string.
        const char *cells = row.unstored.empty() ? ",ok,equal," : ",failed,differs,";
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QLatin1String(cells))) << "the verify column";
    }
    // Without --verify nothing is read back, so no read-back text may appear.
    EXPECT_EQ(run({"write", file, "--port", "COM1"}), cli::ExitDone) << "without --verify";
    EXPECT_FALSE(err.contains("read back"));
}

TEST_F(HistoryCommands, TheReportOfARecordIsAPdf)
{
    ASSERT_EQ(run({"write", file, "--port", "COM1"}), cli::ExitDone);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    EXPECT_EQ(run({"report", "last", "-o", pdf}), cli::ExitDone) << err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with the "%PDF-" signature.
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    // After a single write there is no record 7.
    EXPECT_EQ(run({"report", "7", "-o", pdf}), cli::ExitFileFault);
    EXPECT_EQ(run({"report", "last"}), cli::ExitUsage) << "-o is needed";
}

TEST_F(HistoryCommands, AReportIntoAFullDeviceFailsWithTheCauseAndLeavesTheDevice)
{
    // Creating a character device with mknod needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    ASSERT_EQ(run({"write", file, "--port", "COM1"}), cli::ExitDone);
    const QString full = dir.filePath(QStringLiteral("full"));
    // Character device 1,7 is Linux's /dev/full, where every write fails with ENOSPC.
    ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    EXPECT_EQ(run({"report", "last", "-o", full}), cli::ExitFileFault);
    EXPECT_TRUE(err.contains(
        QStringLiteral("file %1 cannot be created: no space left on the device").arg(full)))
        << err.toStdString();
    // lstat examines the node itself without following links, so the test fails if the report
    // replaced the device with a regular file.
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(full).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
}

TEST_F(HistoryCommands, AHistoryThatCannotBeWrittenGivesOneWarningAndTheTaskGoesOn)
{
    // The history database path under XDG_DATA_HOME that zorcfg uses.
    const QString history = dir.filePath(QStringLiteral("data/zor48x24/history.sqlite"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(history).absolutePath()));
    QFile damaged(history);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not an SQLite database, so opening the history fails.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    // The device task must still finish and change the meter, even though its record cannot be
    // stored.
    EXPECT_EQ(run({"write", file, "--port", "COM1", "--json"}), cli::ExitDone);
    EXPECT_NE(env.meterWords, kMeterWords);
    EXPECT_EQ(err.count("history not saved"), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(history));
    // Not lost: it waits beside the history, and says so.
    const QJsonValue id = json().value("historyId");
    // The key is present with a null value.
    EXPECT_TRUE(id.isNull()) << "a number or null, never missing";
    EXPECT_TRUE(json().value("historyIdReason").toString().contains(
        QStringLiteral("the record waits in %1-pending.jsonl").arg(history)));

    // Reading the history fails, but the pending records are still listed, and the exit code
    // reports the fault.
    EXPECT_EQ(run({"history", "--json"}), cli::ExitFileFault) << "the history cannot be read";
    const QJsonArray shown = json().value("records").toArray();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0]["pending"].toBool());
    EXPECT_TRUE(shown[0]["id"].isNull());
    EXPECT_EQ(shown[0]["task"].toString(), "write");
    EXPECT_EQ(run({"history"}), cli::ExitFileFault);
    // In text output a record that is not yet saved has no id, so its line starts with "-".
    EXPECT_TRUE(out.startsWith("-  ")) << out.toStdString();
    EXPECT_TRUE(out.contains("(not yet saved in the history: ")) << out.toStdString();

    // Repaired, the history takes it in at its next open.
    ASSERT_TRUE(QFile::remove(history));
    const QJsonArray merged = records();
    ASSERT_EQ(merged.size(), 1);
    EXPECT_FALSE(merged[0]["pending"].toBool());
    EXPECT_EQ(merged[0]["id"].toInt(), 1);
}

} // namespace
