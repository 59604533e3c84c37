// The meter history of the device tasks: what the meter held before and after, a write cut at
// its last reply byte, the restore after a broken calibration, a store that cannot be written,
// and the read-back after a write.
#include "tests/support/SequenceFixture.h"

#include "history/HistoryStore.h"
#include "history/TaskRecorder.h"
#include "tasks/TaskTexts.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace zor;
using namespace zor::test;

namespace {

// Dropping this byte cuts a write reply at its very end: the meter has taken the words, but the
// program sees a receive error.
constexpr int kLastWriteReplyByte = meter::kWriteReplyBytes - 1;

class Recording : public SequenceFixture
{
protected:
    QTemporaryDir dir;
    QString dbPath = dir.filePath(QStringLiteral("history.sqlite"));
    // Declared before the recorder, which holds a reference to *store; members go in reverse
    // order, so the recorder is destroyed first.
    std::unique_ptr<history::HistoryStore> store;
    std::unique_ptr<history::TaskRecorder> recorder;
    // Every line the recorder hands to onWarning, in order; tests clear it between rows.
    QStringList warnings;

    void SetUp() override
    {
        SequenceFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Runs after the base SetUp so the sequence exists before the recorder is added as its
        // observer.
        useStore(dbPath);
    }

    // A fresh store and recorder on path; writes that find the file locked fail at once.
    void useStore(const QString &path)
    {
        // The old recorder leaves the sequence's observers before it is destroyed, and only then
        // is the store it refers to replaced.
        sequence.removeObserver(recorder.get());
        recorder.reset();
        store = std::make_unique<history::HistoryStore>(path, 0, 0);
        // The context the recorder asks for; its port, device and range 1 show up in the records
        // checked below.
        recorder = std::make_unique<history::TaskRecorder>(*store, [] {
            return history::TaskContext{QStringLiteral("zor48x24"),
                                        QStringLiteral("COM1"),
                                        QStringLiteral("/dev/virtual"),
                                        1,
                                        {},
                                        {}};
        });
        recorder->onWarning = [this](const QString &line) { warnings << line; };
        sequence.addObserver(recorder.get());
    }

    history::TaskRecord newest()
    {
        // list(1) asks for the newest record only; value(0) yields a default record when none came
        // back, after the expectation has failed.
        const auto records = store->list(1);
        EXPECT_EQ(records.size(), 1);
        return records.value(0);
    }

    // The words the program means to write: the configuration rec encoded over kMeterWords as the
    // starting words.
    meter::Words encoded()
    {
        meter::DeviceBlock block;
        block.ParamWords = kMeterWords;
        meter::EncodeConfiguration(block, rec);
        return block.ParamWords;
    }
};

TEST_F(Recording, AWriteKeepsTheWordsBeforeAndAfter)
{
    prepare(tasks::TaskKind::Write);
    runReadAndWrite();
    const history::TaskRecord r = newest();
    EXPECT_EQ(r.task, history::TaskName::Write);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.asFound, kMeterWords);
    // What the meter holds after a restart is what the record keeps as left; no read-back was
    // asked for, so readBack stays empty.
    EXPECT_EQ(r.asLeft, meterWordsAfterRestart());
    EXPECT_TRUE(r.asLeftAcknowledged);
    EXPECT_EQ(r.portName, QStringLiteral("COM1"));
    EXPECT_EQ(r.device, QStringLiteral("/dev/virtual"));
    EXPECT_EQ(r.rangeIndex, 1);
    EXPECT_FALSE(r.readBack);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(Recording, AReplyCutAtItsLastByteKeepsTheWordsAsFoundAndTheFailure)
{
    meter.dropReplies = {kLastWriteReplyByte};
    prepare(tasks::TaskKind::Write);
    runReadAndWrite();
    ASSERT_EQ(told.verdict, tasks::Verdict::Failed);
    const history::TaskRecord r = newest();
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.failure, T(Text::ReceiveError));
    EXPECT_EQ(r.asFound, kMeterWords);
    // Words as left hold what was sent, unacknowledged since the reply never arrived complete.
    EXPECT_EQ(r.asLeft, encoded());
    EXPECT_FALSE(r.asLeftAcknowledged);
    sequence.close();
    EXPECT_EQ(meterWordsAfterRestart(), encoded()) << "the meter took the words all the same";
}

TEST_F(Recording, RestoreGivesABrokenCalibrationTheWordsAsFoundBack)
{
    prepare(tasks::TaskKind::CalibrateAndWrite);
    // The frame after the ones already seen is the final write; cutting it breaks the calibration
    // after the meter's words changed.
    runCalibration([this] { meter.cutFrames = {meter.framesSeen() + 1}; }); // the final write
    ASSERT_EQ(told.verdict, tasks::Verdict::Failed);
    const history::TaskRecord broken = newest();
    EXPECT_EQ(broken.task, history::TaskName::Calibrate);
    EXPECT_FALSE(broken.done);
    EXPECT_EQ(broken.asFound, kMeterWords);
    // The readings taken during the calibration stay in the record although it failed.
    EXPECT_EQ(broken.offsetReading, -3);
    EXPECT_EQ(broken.gainReading, 1998);
    // The sequence keeps the words as found to give back, which a restore can then write.
    EXPECT_EQ(sequence.wordsToGiveBack(), kMeterWords);
    sequence.close();
    const meter::Words calibrated = meterWordsAfterRestart();
    // Words 0 and 2 already differ from the words as found, so the restore must write them back
    // too.
    ASSERT_NE(calibrated[0], kMeterWords[0]);
    ASSERT_NE(calibrated[2], kMeterWords[2]);

    prepareRestore(*broken.asFound);
    EXPECT_EQ(tasks::taskQuestion(sequence.state().kind),
              QStringLiteral("Aufgezeichnete Gerätedaten zurückschreiben?"));
    // Three passes with 1500 ms pauses between them; the last one reads the words back.
    sequence.start();
    finishPass();
    clock.advance(1500);
    finishPass();
    clock.advance(1500);
    finishPass(); // the read-back
    EXPECT_EQ(told.verdict, tasks::Verdict::Succeeded);
    EXPECT_EQ(info(),
              (QStringList{QStringLiteral("Das Gerät hält wieder die aufgezeichneten Daten."),
                           QStringLiteral("Zurückgelesen: alle 16 Wörter wie geschrieben.")}));
    EXPECT_EQ(meter.words(), kMeterWords) << "words 0 and 2 included";
    EXPECT_FALSE(sequence.wordsToGiveBack());
    const history::TaskRecord restore = newest();
    EXPECT_EQ(restore.task, history::TaskName::Restore);
    EXPECT_TRUE(restore.done);
    // For the restore, the words as found are the calibrated ones and the words as left the
    // recorded ones.
    EXPECT_EQ(restore.asFound, calibrated);
    EXPECT_EQ(restore.asLeft, kMeterWords);
    EXPECT_EQ(restore.readBack, kMeterWords);
}

TEST_F(Recording, AStoreThatCannotBeWrittenGivesOneWarningAndTheTaskGoesOn)
{
    const struct
    {
        const char *name;
        std::function<QString()> prepare; // the store's path
        int warnings;                      // a lock: the wait is shown first
    } rows[] = {
        {"locked",
         [this] {
             const QString path = dir.filePath(QStringLiteral("locked.sqlite"));
             useStore(path);
             store->list(); // the tables exist
             auto db =
                 QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
             db.setDatabaseName(path);
             EXPECT_TRUE(db.open());
             EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
             return path;
         },
         2},
        {"corrupt",
         [this] {
             const QString path = dir.filePath(QStringLiteral("corrupt.sqlite"));
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // 4096 bytes of 'x' are no SQLite database, so opening or writing fails.
             f.write(QByteArray(4096, 'x'));
             return path;
         },
         1},
        {"in a folder that cannot be made",
         [this] {
             // A plain file stands where the history's folder should be, so that folder cannot be
             // made.
             QFile f(dir.filePath(QStringLiteral("plain-file")));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return f.fileName() + QStringLiteral("/history.sqlite");
         },
         1},
    };
    // In each row the write itself must still succeed and the meter must hold the encoded words;
    // only the warnings count differs.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        warnings.clear();
        meter.setWords(kMeterWords);
        const QString path = row.prepare();
        useStore(path);
        prepare(tasks::TaskKind::Write);
        runReadAndWrite();
        EXPECT_EQ(info(), QStringList{T(Text::WriteSucceeded)});
        EXPECT_EQ(meterWordsAfterRestart(), encoded());
        ASSERT_EQ(warnings.size(), row.warnings);
        // The last warning names the path of the store that failed.
        EXPECT_TRUE(warnings.last().contains(path)) << warnings.last().toStdString();
        sequence.close();
        clock.advance(3000);
    }
    // false: the connection is looked up, not opened; closing it releases the exclusive lock
    // before the name is removed.
    QSqlDatabase::database(QStringLiteral("locker"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
}

TEST_F(Recording, ReadBackAfterWriteCatchesAWordTheMeterDidNotStore)
{
    const struct
    {
        const char *name;
        std::set<int> unstored;
        QStringList info;
    } rows[] = {
        {"all stored",
         {},
         {T(Text::WriteSucceeded),
          QStringLiteral("Zurückgelesen: alle 16 Wörter wie geschrieben.")}},
        {"word 13 not stored",
         {13},
         {QStringLiteral("Fehler: das Gerät hat nicht alle Wörter gespeichert!"),
          QStringLiteral("Wort 13: geschrieben 12000, gelesen 11000")}},
    };
    // verify makes a read-back pass follow each write.
    verify = true;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        meter.setWords(kMeterWords);
        meter.unstoredWords = row.unstored;
        prepare(tasks::TaskKind::Write);
        runReadAndWrite();
        // The write pass reports success and pauses; after 1500 ms finishPass runs the read-back,
        // which turns the verdict to Failed when a word was not stored.
        EXPECT_EQ(told.verdict, tasks::Verdict::Succeeded) << "the write pass itself succeeded";
        EXPECT_EQ(phase(), tasks::Phase::Pausing) << "the read-back follows";
        clock.advance(1500);
        finishPass();
        EXPECT_EQ(info(), row.info);
        EXPECT_EQ(told.verdict,
                  row.unstored.empty() ? tasks::Verdict::Succeeded : tasks::Verdict::Failed);
        EXPECT_EQ(phase(), tasks::Phase::Finished);
        const history::TaskRecord r = newest();
        // done follows the read-back, and readBack holds what the meter really kept.
        EXPECT_EQ(r.done, row.unstored.empty());
        EXPECT_EQ(r.readBack, meter.words());
        sequence.close();
        clock.advance(3000);
    }
}

TEST_F(Recording, ACalibrationReadsBackAfterItsFinalWriteWhenAsked)
{
    verify = true;
    prepare(tasks::TaskKind::CalibrateAndWrite);
    runCalibration();
    EXPECT_EQ(phase(), tasks::Phase::Pausing) << "the read-back follows";
    // A successful final write leaves no words to give back.
    EXPECT_FALSE(sequence.wordsToGiveBack()) << "the meter took its new calibration";
    clock.advance(1500);
    finishPass();
    EXPECT_EQ(info(),
              (QStringList{T(Text::CalibrationSucceeded),
                           QStringLiteral("Zurückgelesen: alle 16 Wörter wie geschrieben.")}));
    EXPECT_EQ(told.verdict, tasks::Verdict::Succeeded);
    const history::TaskRecord r = newest();
    EXPECT_TRUE(r.done);
    // The read-back matches what was written, and the meter holds it.
    EXPECT_EQ(r.readBack, r.asLeft);
    EXPECT_EQ(r.readBack, meter.words());
}

TEST_F(Recording, AReadOfWordsNoConfiguredMeterHoldsIsDoneWithWarnings)
{
    meter::Words garbled = kMeterWords;
    garbled[5] = 255; // decimal point
    meter.setWords(garbled);
    // Language 1 gives the English texts checked below.
    Language = 1;
    prepare(tasks::TaskKind::Read);
    runReadAndWrite();
    const history::TaskRecord r = newest();
    EXPECT_TRUE(r.done);
    // The failure names the field, its word and value, while the read itself stays done.
    EXPECT_TRUE(r.failure.contains(QStringLiteral("(DecimalPoint, word 5) = 255")))
        << r.failure.toStdString();
    EXPECT_TRUE(history::resultText(r).startsWith(QStringLiteral("done with warnings: ")));
    EXPECT_EQ(r.asFound, garbled);
}

} // namespace
