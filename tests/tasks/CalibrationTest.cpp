// The calibrate-and-write task driven by its verbs: start values, offset and gain readings, the
// three write passes, refused readings and the line switching of every step.
#include "tests/support/SequenceFixture.h"

using namespace zor;
using namespace zor::test;
using sim::LineEvent;
using tasks::CalibrationStep;
using tasks::Phase;
using tasks::Step;

namespace {

class Calibration : public SequenceFixture
{
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        rec.zeroDisplay = 0;
        rec.fullScaleDisplay = 2000;
        rec.relaisOn = QStringLiteral(" 1000");
        rec.relaisOff = QStringLiteral("  900");
        rec.decimalPoint = 1;
    }

    // Read pass, pause, write pass with the start values: the offset step is open.
    void reachOffsetStep()
    {
        prepare(tasks::TaskKind::CalibrateAndWrite);
        runReadAndWrite();
        m_stepStart = clock.nowMs();
    }
    // Enters a reading, confirms it and runs the write pass up to the next step.
    void writeReading(const QString &reading)
    {
        sequence.enterReading(reading);
        sequence.confirmReading();
        finishPass();
        m_stepStart = clock.nowMs();
    }
    void reachGainStep(const QString &offset)
    {
        reachOffsetStep();
        writeReading(offset);
    }
    void complete(const QString &offset, const QString &gain)
    {
        reachGainStep(offset);
        writeReading(gain);
    }
    std::vector<LineEvent> stepTimeline() { return linesSince(m_stepStart); }

    qint64 m_stepStart = 0;
};

TEST_F(Calibration, EachReadingIsAskedForThenWrittenWithTheWordsOfItsStep)
{
    prepare(tasks::TaskKind::CalibrateAndWrite);
    sequence.start();
    finishPass();
    clock.advance(1500);
    EXPECT_EQ(told.step, Step::Initialise);
    EXPECT_EQ(info(), (QStringList{T(Text::Initialise), com1(Text::WriteDataTo)}));
    finishPass();
    EXPECT_EQ(phase(), Phase::AwaitingReading);
    EXPECT_EQ(told.wanted, std::vector{CalibrationStep::Offset});
    EXPECT_EQ(told.step, Step::AdjustOffset);
    EXPECT_EQ(told.verdict, tasks::Verdict::Succeeded);
    EXPECT_EQ(meterWordsAfterRestart(), kCalibrationStartWords);

    sequence.confirmReading();
    EXPECT_EQ(phase(), Phase::AwaitingReading) << "nothing to confirm before a reading";
    sequence.enterReading(QStringLiteral("   -3"));
    EXPECT_EQ(phase(), Phase::ReadingEntered);
    EXPECT_EQ(told.state.readingText, QStringLiteral("   -3"));
    EXPECT_EQ(sequence.block().ParamWords[0], 65533);
    sequence.confirmReading();
    EXPECT_EQ(phase(), Phase::Writing);
    EXPECT_EQ(told.step, Step::AdjustOffset) << "the step goes on through its write pass";
    finishPass();
    EXPECT_EQ(told.wanted, (std::vector{CalibrationStep::Offset, CalibrationStep::Gain}));
    meter::Words afterOffset = kCalibrationStartWords;
    afterOffset[0] = 65533;
    EXPECT_EQ(meterWordsAfterRestart(), afterOffset);

    writeReading(QStringLiteral(" 1998"));
    EXPECT_EQ(phase(), Phase::Finished);
    EXPECT_EQ(told.step, Step::None);
    EXPECT_EQ(info(), QStringList{T(Text::CalibrationSucceeded)});
    EXPECT_EQ(told.confirmed, (std::vector<std::pair<CalibrationStep, qint64>>{
                                  {CalibrationStep::Offset, -3}, {CalibrationStep::Gain, 1998}}));
    const meter::Words expected = calibratedWords(rec);
    EXPECT_EQ(meterWordsAfterRestart(), expected);
    ASSERT_EQ(told.ends.size(), 1u);
    EXPECT_TRUE(told.ends[0].ok);
}

TEST_F(Calibration, GainReadings)
{
    const struct
    {
        const char *reading;
        qint32 gainFactor;
    } rows[] = {{" 2000", 8192}, {" 1000", 16384}, {" 1998", 8200}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reading);
        complete(QStringLiteral("    0"), QString::fromLatin1(row.reading));
        EXPECT_EQ(sequence.block().GainFactor, row.gainFactor);
        EXPECT_EQ(meterWordsAfterRestart()[2], quint16(row.gainFactor));
        sequence.close();
        clock.advance(3000);
    }
}

// A reading whose gain factor does not fit its word would wrap in the meter: the step refuses it
// and writes nothing more. (Thresholds a factor pushes beyond the raw units are written limited
// to their word; an offset beyond the display is asked for again.)
TEST_F(Calibration, ReadingsTheMeterCannotHoldAreRefused)
{
    // clang-format off
    const struct
    {
        const char *name;
        const char *offset;
        const char *gain;
        const char *named;
    } rows[] = {
        {"negative gain", "    0", "-1000", "(GainFactor, word 2) = -16383"},
        {"gain factor beyond 16 bits", "    0", "  100", "(GainFactor, word 2) = 163840"},
    };
    // clang-format on
    Language = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        told.errors.clear();
        reachGainStep(QString::fromLatin1(row.offset));
        sequence.enterReading(QString::fromLatin1(row.gain));
        ASSERT_FALSE(told.errors.isEmpty());
        EXPECT_TRUE(told.errors[0].contains(QLatin1String(row.named)))
            << told.errors[0].toStdString();
        EXPECT_EQ(phase(), Phase::AwaitingReading) << "nothing to confirm";
        clock.advance(5000);
        EXPECT_FALSE(cycle.running()) << "no write pass follows";
        sequence.close();
        clock.advance(3000);
    }
}

// The display shows -1999 … 9999; the field takes five places. A reading beyond the display is
// a slip of the finger: it is asked for again, and the calibration goes on.
TEST_F(Calibration, AReadingTheDisplayCannotShowIsAskedForAgain)
{
    // clang-format off
    const struct
    {
        const char *name;
        bool gainStep;
        const char *typed;
    } rows[] = {
        {"offset above the display", false, "40000"},
        {"offset at the field's end", false, "99999"},
        {"offset just above", false, "10000"},
        {"offset below the display", false, "-2000"},
        {"gain above the display", true, "40000"},
        {"gain below the display", true, "-9999"},
    };
    // clang-format on
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        told = RecordingObserver{};
        if (row.gainStep)
            reachGainStep(QStringLiteral("   -3"));
        else
            reachOffsetStep();
        const meter::Words before = sequence.block().ParamWords;
        told.errors.clear();
        sequence.enterReading(QString::fromLatin1(row.typed));
        EXPECT_TRUE(told.errors.isEmpty()) << told.errors.join(u'|').toStdString();
        EXPECT_EQ(phase(), Phase::AwaitingReading);
        EXPECT_EQ(info().last(), T(Text::InputError));
        EXPECT_EQ(sequence.block().ParamWords, before) << "nothing taken";
        sequence.confirmReading();
        EXPECT_FALSE(cycle.running()) << "nothing to write";

        writeReading(row.gainStep ? QStringLiteral(" 1998") : QStringLiteral("   -3"));
        EXPECT_EQ(phase(), row.gainStep ? Phase::Finished : Phase::AwaitingReading)
            << "the calibration goes on";
        EXPECT_EQ(told.ends.size(), row.gainStep ? 1u : 0u);
        EXPECT_TRUE(told.ends.empty() || told.ends.back().ok);
        sequence.close();
        clock.advance(3000);
    }
}

TEST_F(Calibration, OffsetReadings)
{
    // clang-format off
    const struct
    {
        const char *typed;
        const char *shown;
        quint16 word;
        bool inputError;
    } rows[] = {
        {"   -3", "   -3", 65533, false},
        {" 9999", " 9999", 9999, false},
        {"-1999", "-1999", 63537, false},
        {" - 3 ", "    0", 0, true},
        {"+12  ", "   12", 12, false},
    };
    // clang-format on
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        reachOffsetStep();
        sequence.enterReading(QString::fromLatin1(row.typed));
        EXPECT_EQ(told.state.readingText, QString::fromLatin1(row.shown));
        EXPECT_EQ(sequence.block().ParamWords[0], row.word);
        EXPECT_EQ(info().contains(T(Text::InputError)), row.inputError);
        sequence.close();
        clock.advance(3000);
    }
}

TEST_F(Calibration, LinesOfEachStep)
{
    // Each step begins when the cycle's end has closed the port (power off). The offset and
    // gain steps reopen it with power and signal on; the pause switches the supply off at 1 s
    // (opening a closed port with the remembered levels first) and on at 1.5 s.
    const struct
    {
        const char *step;
        std::vector<LineEvent> lines; // [ms] from the step's entry
        const char *reading;          // typed to go on
    } rows[] = {
        {"offset step: the signal goes off at 2 s",
         {{0, 'D', false},
          {0, 'D', true},
          {0, 'R', true},
          {1000, 'D', false},
          {1500, 'D', true},
          {2000, 'R', false}},
         "    0"},
        {"gain step: the signal stays on",
         {{0, 'D', false}, {0, 'D', true}, {0, 'R', true}, {1000, 'D', false}, {1500, 'D', true}},
         " 2000"},
        {"completion: off with the signal on, then on",
         {{0, 'D', false},
          {1000, 'D', true},
          {1000, 'R', true},
          {1000, 'D', false},
          {1500, 'D', true}},
         nullptr},
    };
    reachOffsetStep();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        clock.advance(2500);
        std::vector<LineEvent> lines = stepTimeline();
        for (LineEvent &e : lines)
            e.ms -= m_stepStart;
        EXPECT_EQ(lines, row.lines);
        if (row.reading) writeReading(QString::fromLatin1(row.reading));
    }
}

TEST_F(Calibration, AFailedWritePassEndsTheProcedureAndARepetitionAsksForTheOffsetAgain)
{
    reachOffsetStep();
    sequence.enterReading(QStringLiteral("   -3"));
    meter.noMeter = true;
    sequence.confirmReading();
    finishPass();
    EXPECT_EQ(phase(), Phase::Failed);
    EXPECT_EQ(told.verdict, tasks::Verdict::Failed);
    const qint64 end = clock.nowMs();
    clock.advance(5000);
    EXPECT_TRUE(linesSince(end + 1).empty()) << "no pause after a failure";

    meter.noMeter = false;
    prepare(tasks::TaskKind::CalibrateAndWrite);
    EXPECT_EQ(sequence.state().reading, CalibrationStep::Offset);
    EXPECT_EQ(sequence.block().OffsetReading, -3) << "the offset typed so far is kept";
}

TEST_F(Calibration, ClosingDuringTheOffsetStepCancelsTheSignalSwitch)
{
    reachOffsetStep();
    clock.advance(1600);
    sequence.close(); // the switches are ticked: power and signal on
    clock.advance(1000);
    EXPECT_TRUE(port.rts()) << "the pending signal switch was cancelled";
    EXPECT_TRUE(port.dtr());
}

} // namespace
