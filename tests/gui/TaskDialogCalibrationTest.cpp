// The calibrate-and-write task in the task dialog: the prompt panel, the display field and its
// o.k., the Info lines and their colour through the whole procedure.
#include "tests/support/TaskFixture.h"

using namespace zor;
using namespace zor::test;

namespace {

// Every calibration test starts from a record showing 0 to 2000 with decimal point 1 and
// thresholds of 1000 on and 900 off.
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
        // After a successful read pass the task waits 1500 ms before the write pass with the start
        // values begins.
        clock.advance(1500);
        // An ASSERT in this void helper only returns from the helper; the calling test keeps
        // running, so its later checks report the fallout.
        ASSERT_EQ(info(), (QStringList{zor::T(Text::Initialise), com1(Text::WriteDataTo)}));
        ASSERT_EQ(form.Label1->text(), zor::T(Text::Initialise));
        finishPass();
    }
    void confirm() { form.OKButton->click(); }
    // Types a reading, confirms it and runs the write pass up to the next step.
    void writeReading(const QString &reading)
    {
        typeReading(reading);
        confirm();
        finishPass();
    }
    void reachGainStep(const QString &offset)
    {
        reachOffsetStep();
        writeReading(offset);
    }
    // The three Info lines shown while a step waits for a reading.
    QStringList stepLines(Text entry) const
    {
        return {zor::T(entry), zor::T(Text::WaitForStableReading), zor::T(Text::ConfirmWithEnter)};
    }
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
    // The display field opens with this text at the offset step.
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral(" 0000"));
    // The write pass before the offset step left the calibration start words in the meter.
    EXPECT_EQ(meterWordsAfterRestart(), kCalibrationStartWords);

    typeReading(QStringLiteral("   -3"));
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral("   -3"));
    EXPECT_EQ(form.sequence().block().OffsetReading, -3);
    // 65533 is 65536 − 3, the typed −3 as an unsigned 16-bit word, already in the block before
    // o.k. is pressed.
    EXPECT_EQ(form.sequence().block().ParamWords[0], 65533);
    EXPECT_TRUE(shown(form.OKButton));
    EXPECT_FALSE(shown(form.Fertigbutton));
    EXPECT_EQ(focused(), form.OKButton);

    confirm();
    EXPECT_EQ(info(), (stepLines(Text::AdjustOffset) +
                       QStringList{zor::T(Text::CalibratingOffset), com1(Text::WriteDataTo)}));
    EXPECT_TRUE(shown(form.KalPan)) << "the prompt stays during the write pass";
    // Field and o.k. hide while the write pass runs; only the prompt panel stays.
    EXPECT_FALSE(shown(form.Anzeige));
    EXPECT_FALSE(shown(form.OKButton));
    finishPass();
    EXPECT_EQ(info(), stepLines(Text::AdjustGain));
    EXPECT_EQ(form.Label1->text(), zor::T(Text::AdjustGain));
    EXPECT_EQ(focused(), form.Anzeige);
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral("   -3")) << "keeps the last reading";
    meter::Words afterOffset = kCalibrationStartWords;
    // Only word 0 changed after the offset step, now holding the typed offset.
    afterOffset[0] = 65533;
    EXPECT_EQ(meterWordsAfterRestart(), afterOffset);

    typeReading(QStringLiteral(" 1998"));
    confirm();
    // The gain step logs one line more than the offset step did, ConfigurationReceived, before the
    // write line.
    EXPECT_EQ(info(), (stepLines(Text::AdjustGain) +
                       QStringList{zor::T(Text::CalibratingGain),
                                   zor::T(Text::ConfigurationReceived), com1(Text::WriteDataTo)}));
    finishPass();
    EXPECT_EQ(info(), QStringList{zor::T(Text::CalibrationSucceeded)});
    // On success Label1 is cleared and only the success line remains in Info.
    EXPECT_EQ(form.Label1->text(), QString());
    EXPECT_EQ(infoColour(), kLime);
    EXPECT_FALSE(shown(form.KalPan));
    EXPECT_FALSE(shown(form.Anzeige));
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_TRUE(shown(form.Fertigbutton));
    EXPECT_EQ(focused(), form.Fertigbutton);

    const meter::Words expected = calibratedWords(host.rec);
    EXPECT_EQ(meterWordsAfterRestart(), expected);
    EXPECT_EQ(expected[8], 0);
    // 3048 is what the plain 0-to-2000 write case expects in word 6 for the same thresholds
    // without calibration; after calibration the value differs.
    EXPECT_NE(expected[6], 3048) << "the thresholds use the new offset and gain";
}

TEST_F(Calibration, EnterThenLeavingTheFieldChangesNothingMore)
{
    // Runs the same check at both steps; the gain step is reached with an offset of −3.
    for (bool gainStep : {false, true}) {
        SCOPED_TRACE(gainStep ? "gain step" : "offset step");
        if (gainStep)
            reachGainStep(QStringLiteral("   -3"));
        else
            reachOffsetStep();
        typeReading(gainStep ? QStringLiteral(" 1000") : QStringLiteral("   -3"));
        const QStringList lines = info();
        const meter::DeviceBlock block = form.sequence().block();
        // Focusing the field first makes the move to Info a real focus change out of it.
        form.Anzeige->setFocus();
        form.Info->setFocus(); // leaving the field runs its exit handler once more
        EXPECT_EQ(info(), lines);
        EXPECT_EQ(form.sequence().block().ParamWords, block.ParamWords);
        EXPECT_EQ(form.sequence().block().GainFactor, block.GainFactor);
        EXPECT_EQ(form.sequence().block().OffsetReading, block.OffsetReading);
        EXPECT_TRUE(shown(form.OKButton));
        EXPECT_EQ(focused(), form.OKButton);
        form.close();
        // Closing and letting 3 s pass ends the task so the next round opens a fresh one.
        clock.advance(3000);
    }
}

TEST_F(Calibration, AReadingTheDisplayCannotShowBeepsAndTheFieldStaysForANewOne)
{
    reachOffsetStep();
    typeReading(QStringLiteral("   12"));
    ASSERT_TRUE(shown(form.OKButton));
    const int beeps = desktop.beeps;
    // 40000 is rejected; the valid 12 typed before had shown o.k., which now hides again.
    typeReading(QStringLiteral("40000"));
    EXPECT_EQ(desktop.beeps, beeps + 1);
    EXPECT_TRUE(desktop.errors.isEmpty());
    // The rejection is reported in Info with a beep, not in an error dialog.
    EXPECT_EQ(info().last(), T(Text::InputError));
    EXPECT_FALSE(shown(form.OKButton)) << "nothing to confirm";
    EXPECT_EQ(focused(), form.Anzeige);
    EXPECT_EQ(form.Anzeige->editText(), QStringLiteral("40000"));

    typeReading(QStringLiteral("   -3"));
    EXPECT_EQ(focused(), form.OKButton);
    confirm();
    finishPass();
    EXPECT_EQ(info(), stepLines(Text::AdjustGain)) << "the calibration goes on";
}

TEST_F(Calibration, FailedWritePassEndsTheProcedure)
{
    reachOffsetStep();
    typeReading(QStringLiteral("   -3"));
    // The meter stops answering only after the reading is typed, so the failure hits the write
    // pass that o.k. starts.
    meter.noMeter = true;
    confirm();
    finishPass();
    EXPECT_EQ(infoColour(), kRed);
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_FALSE(shown(form.Fertigbutton));
    EXPECT_FALSE(shown(form.OKButton));
    EXPECT_EQ(focused(), form.nochmalbutton);
    // Events are counted from one millisecond after the failure, so nothing of the failed pass
    // itself is counted.
    const qint64 end = clock.nowMs();
    clock.advance(5000);
    EXPECT_TRUE(linesSince(end + 1).empty()) << "no pause after a failure";

    // The repetition starts the whole task again; the offset typed so far is kept.
    meter.noMeter = false;
    form.nochmalbutton->click();
    // The repetition goes back to the offset step while the block keeps the earlier offset
    // reading.
    EXPECT_EQ(form.sequence().state().reading, tasks::CalibrationStep::Offset);
    EXPECT_EQ(form.sequence().block().OffsetReading, -3);
    EXPECT_TRUE(shown(form.weiterbutton));
    EXPECT_FALSE(shown(form.KalPan));
}

} // namespace
