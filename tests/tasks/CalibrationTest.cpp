// The calibrate-and-write task: start values, offset and gain readings, the three write passes
// and the line switching of every step.
#include "tests/support/TaskFixture.h"

using namespace zor;
using namespace zor::test;
using sim::LineEvent;

namespace {

constexpr meter::Words kStartWords = {0, 0, 8192, 2048, 128, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class Calibration : public TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        host.rec.zeroDisplay = 0;
        host.rec.fullScaleDisplay = 2000;
        host.rec.relaisOn = QStringLiteral(" 1000");
        host.rec.relaisOff = QStringLiteral("  900");
        host.rec.decimalPoint = 1;
    }

    // Read pass, pause, write pass with the start values: the offset step is open.
    void reachOffsetStep()
    {
        open(Task::CalibrateAndWrite);
        form.weiterbutton->click();
        finishPass();
        clock.advance(1500);
        ASSERT_EQ(info(), (QStringList{zor::T(Text::Initialise), com1(Text::WriteDataTo)}));
        ASSERT_EQ(form.Label1->text(), zor::T(Text::Initialise));
        finishPass();
        m_stepStart = clock.nowMs();
    }
    void confirm() { form.OKButton->click(); }
    // Types a reading, confirms it and runs the write pass up to the next step.
    void confirmReading(const QString &reading)
    {
        typeReading(reading);
        confirm();
        finishPass();
        m_stepStart = clock.nowMs();
    }
    void reachGainStep(const QString &offset)
    {
        reachOffsetStep();
        confirmReading(offset);
    }
    void complete(const QString &offset, const QString &gain)
    {
        reachGainStep(offset);
        confirmReading(gain);
    }
    QStringList stepLines(Text entry) const { return {zor::T(entry), zor::T(Text::WaitForStableReading), zor::T(Text::ConfirmWithEnter)}; }
    std::vector<LineEvent> stepTimeline() { return linesSince(m_stepStart); }

    qint64 m_stepStart = 0;
};

TEST_F(Calibration, WholeTask)
{
    reachOffsetStep();
    EXPECT_EQ(info(), stepLines(Text::AdjustOffset));
    EXPECT_EQ(form.Label1->text(), zor::T(Text::AdjustOffset));
    EXPECT_EQ(infoColour(), kLime);
    EXPECT_TRUE(shown(form.KalPan));
    EXPECT_TRUE(shown(form.Anzeige));
    EXPECT_FALSE(shown(form.OKButton));
    EXPECT_EQ(focused(), form.Anzeige);
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral(" 0000"));
    EXPECT_EQ(meterWordsAfterRestart(), kStartWords);

    typeReading(QStringLiteral("   -3"));
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral("   -3"));
    EXPECT_EQ(form.sequence().block().OffsetReading, -3);
    EXPECT_EQ(form.sequence().block().ParamWords[0], 65533);
    EXPECT_TRUE(shown(form.OKButton));
    EXPECT_FALSE(shown(form.Fertigbutton));
    EXPECT_EQ(focused(), form.OKButton);

    confirm();
    EXPECT_EQ(info(), (stepLines(Text::AdjustOffset) + QStringList{zor::T(Text::CalibratingOffset), com1(Text::WriteDataTo)}));
    EXPECT_TRUE(shown(form.KalPan)) << "the prompt stays during the write pass";
    EXPECT_FALSE(shown(form.Anzeige));
    EXPECT_FALSE(shown(form.OKButton));
    finishPass();
    EXPECT_EQ(info(), stepLines(Text::AdjustGain));
    EXPECT_EQ(form.Label1->text(), zor::T(Text::AdjustGain));
    EXPECT_EQ(focused(), form.Anzeige);
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral("   -3")) << "keeps the last reading";
    meter::Words afterOffset = kStartWords;
    afterOffset[0] = 65533;
    EXPECT_EQ(meterWordsAfterRestart(), afterOffset);

    typeReading(QStringLiteral(" 1998"));
    confirm();
    EXPECT_EQ(info(), (stepLines(Text::AdjustGain) + QStringList{zor::T(Text::CalibratingGain), zor::T(Text::ConfigurationReceived), com1(Text::WriteDataTo)}));
    finishPass();
    EXPECT_EQ(info(), QStringList{zor::T(Text::CalibrationSucceeded)});
    EXPECT_EQ(form.Label1->text(), QString());
    EXPECT_EQ(infoColour(), kLime);
    EXPECT_FALSE(shown(form.KalPan));
    EXPECT_FALSE(shown(form.Anzeige));
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_TRUE(shown(form.Fertigbutton));
    EXPECT_EQ(focused(), form.Fertigbutton);

    meter::DeviceBlock expected;
    expected.ParamWords = kStartWords;
    expected.ParamWords[0] = 65533;
    expected.ParamWords[2] = 8200;
    expected.OffsetReading = -3;
    expected.GainFactor = 8200;
    meter::EncodeConfiguration(expected, host.rec);
    EXPECT_EQ(meterWordsAfterRestart(), expected.ParamWords);
    EXPECT_EQ(expected.ParamWords[8], 0);
    EXPECT_NE(expected.ParamWords[6], 3048) << "the thresholds use the new offset and gain";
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
        EXPECT_EQ(form.sequence().block().GainFactor, row.gainFactor);
        EXPECT_EQ(meterWordsAfterRestart()[2], quint16(row.gainFactor));
        form.close();
        clock.advance(3000);
    }
}

// A reading whose gain factor or offset does not fit its word, or whose factor pushes the
// thresholds beyond the raw units, would wrap in the meter: the step refuses it and writes
// nothing more.
TEST_F(Calibration, ReadingsTheMeterCannotHoldAreRefused)
{
    const struct
    {
        const char *name;
        const char *offset;
        const char *gain; // nullptr: refused at the offset
        const char *named;
    } rows[] = {
        {"offset beyond 16 bits", "99999", nullptr, "(OffsetReading, word 0) = 99999"},
        {"negative gain", "    0", "-2000", "(GainFactor, word 2) = -8191"},
        {"gain factor beyond 16 bits", "    0", "  100", "(GainFactor, word 2) = 163840"},
        {"gain reading 0: factor 1 lifts the thresholds beyond the raw units", "    0", "    0",
         "(word 6)"},
    };
    Language = 1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        desktop.errors.clear();
        if (row.gain) {
            reachGainStep(QString::fromLatin1(row.offset));
            typeReading(QString::fromLatin1(row.gain));
        } else {
            reachOffsetStep();
            typeReading(QString::fromLatin1(row.offset));
        }
        ASSERT_FALSE(desktop.errors.isEmpty());
        EXPECT_TRUE(desktop.errors[0].contains(QLatin1String(row.named)))
            << desktop.errors[0].toStdString();
        EXPECT_FALSE(shown(form.OKButton));
        clock.advance(5000);
        EXPECT_FALSE(cycle.running()) << "no write pass follows";
        form.close();
        clock.advance(3000);
    }
}

TEST_F(Calibration, OffsetReadings)
{
    const struct
    {
        const char *typed;
        const char *shown;
        quint16 word;
        bool inputError;
    } rows[] = {{"   -3", "   -3", 65533, false},
                {"32767", "32767", 32767, false},
                {"-9999", "-9999", 55537, false},
                {" - 3 ", "    0", 0, true},
                {"+12  ", "   12", 12, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        reachOffsetStep();
        typeReading(QString::fromLatin1(row.typed));
        EXPECT_EQ(form.Anzeige->editText(), QString::fromLatin1(row.shown));
        EXPECT_EQ(form.sequence().block().ParamWords[0], row.word);
        EXPECT_EQ(info().contains(zor::T(Text::InputError)), row.inputError);
        form.close();
        clock.advance(3000);
    }
}

TEST_F(Calibration, EnterThenLeavingTheFieldChangesNothingMore)
{
    for (bool gainStep : {false, true}) {
        SCOPED_TRACE(gainStep ? "gain step" : "offset step");
        if (gainStep)
            reachGainStep(QStringLiteral("   -3"));
        else
            reachOffsetStep();
        typeReading(gainStep ? QStringLiteral(" 1000") : QStringLiteral("   -3"));
        const QStringList lines = info();
        const meter::DeviceBlock block = form.sequence().block();
        form.Anzeige->setFocus();
        form.Info->setFocus(); // leaving the field runs its exit handler once more
        EXPECT_EQ(info(), lines);
        EXPECT_EQ(form.sequence().block().ParamWords, block.ParamWords);
        EXPECT_EQ(form.sequence().block().GainFactor, block.GainFactor);
        EXPECT_EQ(form.sequence().block().OffsetReading, block.OffsetReading);
        EXPECT_TRUE(shown(form.OKButton));
        EXPECT_EQ(focused(), form.OKButton);
        form.close();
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
        if (row.reading) confirmReading(QString::fromLatin1(row.reading));
    }
}

TEST_F(Calibration, FailedWritePassEndsTheProcedure)
{
    reachOffsetStep();
    typeReading(QStringLiteral("   -3"));
    meter.noMeter = true;
    confirm();
    finishPass();
    EXPECT_EQ(infoColour(), kRed);
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_FALSE(shown(form.Fertigbutton));
    EXPECT_FALSE(shown(form.OKButton));
    EXPECT_EQ(focused(), form.nochmalbutton);
    const qint64 end = clock.nowMs();
    clock.advance(5000);
    EXPECT_TRUE(linesSince(end + 1).empty()) << "no pause after a failure";

    // The repetition starts the whole task again; the offset typed so far is kept.
    meter.noMeter = false;
    form.nochmalbutton->click();
    EXPECT_FALSE(form.sequence().state().GainStep);
    EXPECT_EQ(form.sequence().block().OffsetReading, -3);
    EXPECT_TRUE(shown(form.weiterbutton));
    EXPECT_FALSE(shown(form.KalPan));
}

TEST_F(Calibration, ClosingDuringTheOffsetStepCancelsTheSignalSwitch)
{
    reachOffsetStep();
    clock.advance(1600);
    form.close(); // the switches are ticked: power and signal on
    clock.advance(1000);
    EXPECT_TRUE(port.rts()) << "the pending signal switch was cancelled";
    EXPECT_TRUE(port.dtr());
}

} // namespace
