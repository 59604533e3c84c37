// The calibration procedure of the calibrate-and-write task: the offset and gain steps, the
// display readings typed in, and the write passes that follow them.
#include "config/Numbers.h"
#include "link/Link.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "tasks/TaskSequence.h"
#include "tasks/TaskTexts.h"
#include "texts/TextTable.h"

#include <cmath>

namespace zor::tasks {

namespace {

// Trunc(2000 / reading × 8192 + 0.5); a reading of 0 gives 1.
qint32 gainFactorFor(qint64 reading)
{
    // This guard keeps the division below from dividing by zero. Example: a reading of 1000 gives
    // 2000/1000×8192+0.5 = 16384.5, which truncates to 16384. A reading of −1000 gives −16383.5,
    // which truncates toward zero to −16383.
    if (reading == 0) return 1;
    return static_cast<qint32>(std::trunc(2000.0 / static_cast<double>(reading) * 8192 + 0.5));
}

} // namespace

void TaskSequence::calibrationStep()
{
    // The next reading is chosen by two flags that writeReading() advances: offset first, then
    // gain, then done.
    if (m_gainStep) {
        m_link.SetInterfaceLines(m_link.PortName, true, true, true);
        openReading(CalibrationStep::Gain);
    } else if (!m_calibrationDone) {
        m_link.SetInterfaceLines(m_link.PortName, true, true, true);
        // When this timer fires, offsettimerTimer() drops RTS for the offset reading.
        m_offsettimer->start();
        openReading(CalibrationStep::Offset);
    } else {
        // The meter holds its new calibration: nothing to give back any more.
        m_giveBack.reset();
        setStep(Step::None);
        // With verification, the task pauses and then reads the meter back instead of ending here.
        if (m_verify) {
            m_readBackNext = true;
            enter(Phase::Pausing);
            return;
        }
        clearMessages();
        tell(MessageKind::Result, T(Text::CalibrationSucceeded));
        enter(Phase::Finished);
        endTask(true);
    }
}

void TaskSequence::openReading(CalibrationStep step)
{
    const Step named = step == CalibrationStep::Gain ? Step::AdjustGain : Step::AdjustOffset;
    clearMessages();
    tell(MessageKind::Step, stepName(named));
    tell(MessageKind::Prompt, T(Text::WaitForStableReading));
    tell(MessageKind::Prompt, T(Text::ConfirmWithEnter));
    setStep(named);
    m_state.reading = step;
    enter(Phase::AwaitingReading);
}

void TaskSequence::offsettimerTimer()
{
    // The timer is one-shot, so it stops itself. A port exception from setRts is swallowed so it
    // cannot leave the timer handler.
    m_offsettimer->stop();
    try {
        m_link.port().setRts(false); // the offset is read without input signal
    } catch (const std::exception &) {
    }
}

void TaskSequence::takeReading(const QString &text)
{
    qint64 number = 0;
    try {
        // Input that cannot be parsed is reported and then treated as 0, which still goes through
        // the range check. roundHalfEven turns 2.5 into 2 and 3.5 into 4.
        number = config::roundHalfEven(config::parseDecimal(text));
    } catch (const ConvertError &) {
        tell(MessageKind::Check, T(Text::InputError));
        number = 0;
    }
    // Both bounds are inclusive.
    if (number < config::kDisplayMin || number > config::kDisplayMax) {
        // The display never shows it: a slip of the finger, asked for again.
        tell(MessageKind::Check, T(Text::InputError));
        notify([&text](TaskObserver &o) { o.readingRejected(text); });
        enter(Phase::AwaitingReading);
        return;
    }

    if (!m_gainStep) {
        refuse(meter::checkOffsetReading(number));
        // Only the low 16 bits are kept, read as signed, so −5 becomes 0xFFFB and back to −5.
        // ParamWords[0] holds the same bits unsigned.
        m_block.OffsetReading = static_cast<qint16>(static_cast<quint16>(number & 0xFFFF));
        m_block.ParamWords[0] = static_cast<quint16>(m_block.OffsetReading);
    } else {
        // The factor is computed and checked on a copy; m_block takes it only afterwards.
        meter::DeviceBlock calibrated = m_block;
        calibrated.GainFactor = gainFactorFor(number);
        refuse(meter::checkGainFactor(calibrated.GainFactor, number));
        m_block.GainFactor = calibrated.GainFactor;
        m_block.ParamWords[0] = static_cast<quint16>(m_block.OffsetReading);
        // Only the factor's low 16 bits go into word 2. Word 0 is refreshed from the offset
        // reading before the configuration is encoded.
        m_block.ParamWords[2] = static_cast<quint16>(m_block.GainFactor & 0xFFFF);
        meter::EncodeConfiguration(m_block, record());
    }

    // These keep the reading for the ReadingEntered phase until writeReading() confirms it.
    m_reading = number;
    m_state.readingText = config::padField(QString::number(number));
    enter(Phase::ReadingEntered);
}

void TaskSequence::writeReading()
{
    const CalibrationStep step = m_gainStep ? CalibrationStep::Gain : CalibrationStep::Offset;
    notify([this, step](TaskObserver &o) { o.readingConfirmed(step, m_reading); });
    // Confirming the gain ends the calibration, so the next calibrationStep() finishes. Confirming
    // the offset moves on to the gain reading.
    if (m_gainStep) {
        m_gainStep = false;
        m_calibrationDone = true;
        tell(MessageKind::Step, T(Text::CalibratingGain));
        tell(MessageKind::Step, T(Text::ConfigurationReceived));
    } else {
        tell(MessageKind::Step, T(Text::CalibratingOffset));
        m_gainStep = true;
        m_state.reading = CalibrationStep::Gain;
    }
    tellWithPort(MessageKind::Pass, Text::WriteDataTo);
    // Each confirmed reading is followed by a write pass that expects kWriteReplyBytes in reply.
    startPass(meter::kWriteReplyBytes, Phase::Writing);
}

} // namespace zor::tasks
