// The task sequence in its own terms: the phases and steps of each task, the kinds of its
// messages, what it says the meter holds, verbs that do nothing out of place, and the close.
#include "tests/support/SequenceFixture.h"

#include "meter/FieldComparison.h"

#include <algorithm>
#include <set>

using namespace zor;
using namespace zor::test;
using tasks::Phase;
using tasks::Step;
using tasks::TaskKind;

namespace {

using Phases = std::vector<Phase>;

// The fixture logs steps through its own observer, which sits beside the recording one the base
// fixture provides.
class TaskSequenceTest : public SequenceFixture
{
protected:
    // Every step the task told, in order, without repetitions.
    std::vector<Step> steps;
    // The observer holds a reference to steps. steps is declared before stepLog, so the vector
    // exists when stepLog{steps} binds to it.
    struct StepLog : tasks::TaskObserver
    {
        explicit StepLog(std::vector<Step> &s) : steps(s) {}
        std::vector<Step> &steps;
        void stepChanged(Step s) override
        {
            // Only a change of step is logged: a repeated report of the same step is dropped. A
            // step that comes back after another is kept, which is why None appears several times
            // in the rows.
            if (steps.empty() || steps.back() != s) steps.push_back(s);
        }
    } stepLog{steps};

    void SetUp() override
    {
        SequenceFixture::SetUp();
        sequence.addObserver(&stepLog);
    }
};

TEST_F(TaskSequenceTest, EachTaskGoesThroughItsPhasesAndSteps)
{
    // After the read and write passes, the offset reading "   -3" and the gain reading " 1998" are
    // each entered, confirmed and followed by their write pass.
    const auto calibrate = [this] {
        runReadAndWrite();
        for (const char *reading : {"   -3", " 1998"}) {
            sequence.enterReading(QString::fromLatin1(reading));
            sequence.confirmReading();
            finishPass();
        }
    };
    // The read-back pass starts after the 1.5 s pause that follows the write pass.
    const auto readBack = [this] {
        runReadAndWrite();
        clock.advance(1500);
        finishPass();
    };
    // clang-format off
    const struct
    {
        const char *name;
        TaskKind task;
        bool verify;
        std::function<void()> run;
        Phases phases;
        std::vector<Step> steps;
    } rows[] = {
        {"read", TaskKind::Read, false, [this] { runReadAndWrite(); },
         {Phase::Asking, Phase::Reading, Phase::Pausing, Phase::Writing, Phase::Finished},
         {Step::None, Step::Read, Step::Reprogram, Step::None}},
        {"write", TaskKind::Write, false, [this] { runReadAndWrite(); },
         {Phase::Asking, Phase::Reading, Phase::Pausing, Phase::Writing, Phase::Finished},
         {Step::None, Step::Read, Step::Configure, Step::None}},
        {"write and read back", TaskKind::Write, true, readBack,
         {Phase::Asking, Phase::Reading, Phase::Pausing, Phase::Writing, Phase::Pausing, Phase::ReadingBack, Phase::Finished},
         {Step::None, Step::Read, Step::Configure, Step::None, Step::ReadBack, Step::None}},
        {"calibrate and write", TaskKind::CalibrateAndWrite, false, calibrate,
         {Phase::Asking, Phase::Reading, Phase::Pausing, Phase::Writing, Phase::AwaitingReading, Phase::ReadingEntered,
          Phase::Writing, Phase::AwaitingReading, Phase::ReadingEntered, Phase::Writing, Phase::Finished},
         {Step::None, Step::Read, Step::Initialise, Step::None, Step::AdjustOffset, Step::None, Step::AdjustGain, Step::None}},
    };
    // clang-format on
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        told.phases.clear();
        steps.clear();
        // verify must be set before prepare. Only then does the write task add a second pause and
        // the ReadingBack phase.
        verify = row.verify;
        prepare(row.task);
        row.run();
        EXPECT_EQ(told.phases, row.phases);
        EXPECT_EQ(steps, row.steps);
        sequence.close();
        EXPECT_EQ(phase(), Phase::Idle);
        clock.advance(3000);
    }
}

TEST_F(TaskSequenceTest, ARestoreWritesTheRecordedWordsAndReadsThemBack)
{
    meter::Words recorded = kMeterWords;
    // 65533 is -3 as a 16-bit word (65536 − 3), and 8200 is a gain factor. These are words that
    // the configuration-based tasks derive themselves rather than copy.
    recorded[0] = 65533;
    recorded[2] = 8200;
    prepareRestore(recorded);
    sequence.start();
    finishPass();
    clock.advance(1500);
    EXPECT_EQ(told.step, Step::Restore);
    finishPass();
    clock.advance(1500);
    finishPass();
    EXPECT_EQ(phase(), Phase::Finished);
    EXPECT_EQ(meter.words(), recorded) << "words 0 and 2 included";
    EXPECT_EQ(told.meter.readBack, recorded);
    ASSERT_EQ(told.ends.size(), 1u);
    EXPECT_TRUE(told.ends[0].ok);
}

// A word the configured meters cannot hold does not stop a read. It adds two warnings after the
// results, and the configuration is still decoded once.
TEST_F(TaskSequenceTest, MessagesSayWhatTheyAreAbout)
{
    meter::Words garbled = kMeterWords;
    garbled[5] = 255; // a decimal point no configured meter holds
    meter.setWords(garbled);
    prepare(TaskKind::Read);
    runReadAndWrite();
    using K = tasks::MessageKind;
    std::vector<K> kinds;
    for (const tasks::Message &m : told.messages)
        kinds.push_back(m.kind);
    // clang-format off
    const std::vector<K> expected = {
        K::Pass,                                   // reading data from COM1
        K::Check, K::Check, K::Check,              // interface, connection, data
        K::Step, K::Pass,                          // reprogram, write data to COM1
        K::Check, K::Check, K::Check,
        K::Result, K::Result,                      // taken over, rounding errors
        K::Warning, K::Warning,                    // the words no meter holds
    };
    // clang-format on
    EXPECT_EQ(kinds, expected);
    // Indexes 4 and 5 are the first entries after the read pass's opening Pass and its three
    // checks.
    EXPECT_EQ(told.messages[4].text, T(Text::Reprogram));
    EXPECT_EQ(told.messages[5].text, com1(Text::WriteDataTo));
    EXPECT_EQ(told.decoded, 1);
}

// The meter's words are told at four points. asFound is set after the read pass, and written is
// set when the write is sent at 1.5 s. acknowledged follows only when the write pass ends, and
// readBack after the read-back pass.
TEST_F(TaskSequenceTest, WhatTheMeterHoldsIsToldPassByPass)
{
    verify = true;
    prepare(TaskKind::Write);
    sequence.start();
    finishPass();
    EXPECT_EQ(told.meter.asFound, kMeterWords);
    EXPECT_FALSE(told.meter.written);
    clock.advance(1500);
    ASSERT_TRUE(told.meter.written);
    EXPECT_FALSE(told.meter.acknowledged) << "sent, not yet acknowledged";
    const meter::Words written = *told.meter.written;
    finishPass();
    EXPECT_TRUE(told.meter.acknowledged);
    clock.advance(1500);
    finishPass();
    EXPECT_EQ(told.meter.readBack, written);
    EXPECT_EQ(sequence.meterWords().readBack, written);

    // The next task begins knowing nothing of the meter; a write cut at its last reply byte
    // was sent but not acknowledged.
    meter.dropReplies = {meter::kWriteReplyBytes - 1};
    verify = false;
    prepare(TaskKind::Write);
    sequence.start();
    // prepare gives a new task that starts with no written words left over from the previous one.
    EXPECT_FALSE(sequence.meterWords().written);
    finishPass();
    clock.advance(1500);
    finishPass();
    EXPECT_TRUE(told.meter.written);
    EXPECT_FALSE(told.meter.acknowledged);
}

// Entering or confirming a reading outside a calibration changes nothing, and a second start is
// ignored. During the pause, a reading is ignored too, so only one read frame ever reaches the
// port.
TEST_F(TaskSequenceTest, VerbsOutOfTheirPlaceDoNothing)
{
    prepare(TaskKind::Read);
    sequence.enterReading(QStringLiteral("   12"));
    sequence.confirmReading();
    EXPECT_EQ(told.phases, Phases{Phase::Asking});
    sequence.start();
    sequence.start();
    EXPECT_EQ(told.phases, (Phases{Phase::Asking, Phase::Reading})) << "one task, one read pass";
    finishPass();
    sequence.enterReading(QStringLiteral("   12"));
    EXPECT_EQ(phase(), Phase::Pausing);
    EXPECT_EQ(port.bytesWritten(), meter::kReadFrameBytes);
}

// prepare reserves the port and raises both lines. close then sets DTR and RTS to the link's
// PowerOn and SignalOn as they are at that moment and releases the port.
TEST_F(TaskSequenceTest, TheCloseGivesThePortTheLinksLevelsAndFreesIt)
{
    const struct
    {
        bool powerOn, signalOn;
    } rows[] = {{true, true}, {true, false}, {false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.powerOn << row.signalOn);
        prepare(TaskKind::Read);
        EXPECT_TRUE(port.reserved);
        EXPECT_TRUE(port.dtr());
        EXPECT_TRUE(port.rts());
        link.PowerOn = row.powerOn;
        link.SignalOn = row.signalOn;
        sequence.close();
        EXPECT_EQ(port.dtr(), row.powerOn);
        EXPECT_EQ(port.rts(), row.signalOn);
        EXPECT_FALSE(port.reserved);
    }
}

TEST_F(TaskSequenceTest, AnErrorOfAStepEndsTheTaskAndIsTold)
{
    // The refusal happens at start, before any pass. The end's failure text is that same error,
    // and the meter keeps its words.
    rec.relaisOn = QStringLiteral("  1,5"); // no integer: the write is refused
    prepare(TaskKind::Write);
    sequence.start();
    ASSERT_EQ(told.errors.size(), 1);
    EXPECT_TRUE(told.errors[0].contains(QStringLiteral("(RelaisOn) = 1,5")))
        << told.errors[0].toStdString();
    ASSERT_EQ(told.ends.size(), 1u);
    EXPECT_EQ(told.ends[0].failure, told.errors[0]);
    EXPECT_FALSE(cycle.running());
    EXPECT_EQ(meter.words(), kMeterWords);
}

TEST_F(TaskSequenceTest, ARestoreOfWordsNoConfiguredMeterHoldsIsRefusedBeforeAnythingIsSent)
{
    meter::Words garbled = kMeterWords;
    garbled[5] = 255; // decimal point
    // The check happens before the first pass, so not a single byte is written to the port.
    prepareRestore(garbled);
    sequence.start();
    ASSERT_EQ(told.errors.size(), 1);
    EXPECT_TRUE(told.errors[0].contains(QStringLiteral("(DecimalPoint, Wort 5) = 255")))
        << told.errors[0].toStdString();
    EXPECT_FALSE(cycle.running());
    EXPECT_EQ(port.bytesWritten(), 0);
    ASSERT_EQ(told.ends.size(), 1u);
    EXPECT_FALSE(told.ends[0].ok);
}

} // namespace

namespace {

// The checks against a configuration: a compare gives the meter its own words back and names
// each value that differs; a write and check fails when the meter does not keep what it was sent.
TEST_F(TaskSequenceTest, ChecksAgainstTheConfigurationNameEachDifference)
{
    const meter::Words configured = meter::configurationWords(rec);
    meter::Words slopeChanged = configured;
    // Changing only word 3 makes exactly one value differ, so the message counts 1.
    slopeChanged[3] = 2048 + 7;
    meter::Words onNotKept = configured; // the ON threshold left as the meter had it
    onNotKept[13] = kMeterWords[13];
    // This guards the row: word 13 of kMeterWords must really differ from the configured one, or
    // the unstored word would change nothing.
    ASSERT_NE(onNotKept, configured);
    const struct
    {
        const char *name;
        TaskKind kind;
        meter::Words held;
        // These are the word indexes the meter accepts in a write but does not keep, so the
        // read-back shows the old value.
        std::set<int> unstored;
        bool ok;
        tasks::Verdict verdict;
        QStringList info;
    } rows[] = {
        {"compare, equal",
         TaskKind::Verify,
         configured,
         {},
         true,
         tasks::Verdict::Succeeded,
         {QStringLiteral("Geprüft: das Gerät enthält die Konfiguration der Datei.")}},
        {"compare, slope differs",
         TaskKind::Verify,
         slopeChanged,
         {},
         true,
         tasks::Verdict::Failed,
         {QStringLiteral("Das Gerät weicht in 1 Wert(en) von der Datei ab:"),
          meter::fieldDifferences(configured, slopeChanged).first().line(0)}},
        {"write and check",
         TaskKind::WriteAndCheck,
         kMeterWords,
         {},
         true,
         tasks::Verdict::Succeeded,
         {QStringLiteral("Geprüft: das Gerät enthält die Konfiguration der Datei.")}},
        {"write and check, ON threshold not kept",
         TaskKind::WriteAndCheck,
         kMeterWords,
         {13},
         false,
         tasks::Verdict::Failed,
         {QStringLiteral("Das Gerät weicht in 1 Wert(en) von der Datei ab:"),
          meter::fieldDifferences(configured, onNotKept).first().line(0)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        meter.setWords(row.held);
        meter.unstoredWords = row.unstored;
        told = {};
        prepare(row.kind);
        sequence.start();
        // At most three passes run, each followed by a 1.5 s pause. The loop stops early once the
        // task has finished or failed.
        for (int pass = 0;
             pass < 3 && phase() != tasks::Phase::Finished && phase() != tasks::Phase::Failed;
             ++pass) {
            finishPass();
            clock.advance(1500);
        }
        ASSERT_EQ(told.ends.size(), 1u);
        // ok and verdict are separate. A compare that finds a difference still ends ok with the
        // verdict Failed, while a write whose word is not kept ends not ok.
        EXPECT_EQ(told.ends[0].ok, row.ok) << told.ends[0].failure.toStdString();
        EXPECT_EQ(told.ends[0].verdict, row.verdict);
        for (const QString &line : row.info)
            EXPECT_TRUE(info().contains(line)) << line.toStdString() << "\n"
                                               << info().join(u'\n').toStdString();
        if (row.kind == TaskKind::Verify) EXPECT_EQ(meter.words(), row.held) << "nothing new";
        // decoded stays 0 because neither check decodes the words it reads into the configuration
        // on display.
        EXPECT_EQ(told.decoded, 0) << "the configuration shown stays";
        sequence.close();
        clock.advance(5000); // the meter takes the words last written before the next row's
    }
}

} // namespace
