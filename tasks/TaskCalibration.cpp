// The calibration procedure of the calibrate-and-write task: the offset and gain steps, the
// display readings typed in, and the write passes that follow them.
#include "config/Numbers.h"
#include "link/Link.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "tasks/TaskSequence.h"
#include "texts/TextTable.h"

#include <cmath>

namespace zor::tasks {


namespace {

constexpr quint8 kEnterKey = 13;

// Trunc(2000 / reading × 8192 + 0.5); a reading of 0 gives 1.
qint32 gainFactorFor(qint64 reading)
{
    if (reading == 0) return 1;
    return static_cast<qint32>(std::trunc(2000.0 / static_cast<double>(reading) * 8192 + 0.5));
}

} // namespace

void TaskSequence::calibrationStep()
{
    if (m_state.GainStep) {
        m_link.SetInterfaceLines(m_link.PortName, true, true, true);
        openReading(CalibrationStep::Gain);
    } else if (!m_state.CalibrationDone) {
        m_link.SetInterfaceLines(m_link.PortName, true, true, true);
        m_offsettimer->start();
        openReading(CalibrationStep::Offset);
    } else {
        // The meter holds its new calibration: nothing to give back any more.
        m_giveBack.reset();
        m_view.setLabel1(QString());
        m_view.setVisible(Control::KalPan, false);
        m_view.setVisible(Control::Anzeige, false);
        if (m_verify) {
            m_readBackNext = true;
            return;
        }
        m_view.clearInfo();
        m_view.addInfo(T(Text::CalibrationSucceeded));
        showFinishButtons();
        endTask(true);
    }
}

void TaskSequence::openReading(CalibrationStep step)
{
    const Text stepEntry = step == CalibrationStep::Gain ? Text::AdjustGain : Text::AdjustOffset;
    m_view.clearInfo();
    m_view.addInfo(T(stepEntry));
    m_view.addInfo(T(Text::WaitForStableReading));
    m_view.addInfo(T(Text::ConfirmWithEnter));
    m_view.setLabel1(T(stepEntry));
    m_view.setVisible(Control::KalPan, true);
    m_view.setVisible(Control::Anzeige, true);
    m_readingOpen = true;
    m_readingTaken = false;
    m_view.setFocus(Control::Anzeige);
    if (onReadingWanted) onReadingWanted(step);
}

void TaskSequence::offsettimerTimer()
{
    m_offsettimer->stop();
    try {
        m_link.port().setRts(false); // the offset is read without input signal
    } catch (const std::exception &) {
    }
}

void TaskSequence::AnzeigeKeyPress(QChar key)
{
    if (key.unicode() == kEnterKey) AnzeigeExit();
}

void TaskSequence::AnzeigeExit()
{
    if (m_readingOpen) step([this] { takeReading(); });
}

void TaskSequence::takeReading()
{
    qint64 number = 0;
    try {
        number = config::roundHalfEven(config::parseDecimal(m_view.anzeigeText()));
    } catch (const ConvertError &) {
        m_view.addInfo(T(Text::InputError));
        number = 0;
    }
    const QString shown = config::padField(QString::number(number));

    if (!m_state.GainStep) {
        refuse(meter::checkOffsetReading(number));
        m_block.OffsetReading = static_cast<qint16>(static_cast<quint16>(number & 0xFFFF));
        m_block.ParamWords[0] = static_cast<quint16>(m_block.OffsetReading);
        m_view.setAnzeigeText(shown);
    } else {
        meter::DeviceBlock calibrated = m_block;
        calibrated.GainFactor = gainFactorFor(number);
        refuse(meter::checkGainFactor(calibrated.GainFactor, number));
        refuseUnwritable(calibrated); // the gain changes the thresholds in raw units
        m_block.GainFactor = calibrated.GainFactor;
        m_block.ParamWords[0] = static_cast<quint16>(m_block.OffsetReading);
        m_block.ParamWords[2] = static_cast<quint16>(m_block.GainFactor & 0xFFFF);
        meter::EncodeConfiguration(m_block, m_host.record());
        m_view.setAnzeigeText(shown);
    }

    m_reading = number;
    m_readingTaken = true;
    m_view.setVisible(Control::Fertigbutton, false);
    m_view.setVisible(Control::OKButton, true);
    m_view.setEnabled(Control::OKButton, true);
    m_view.setFocus(Control::OKButton);
}

void TaskSequence::OKButtonClick()
{
    if (m_readingTaken) step([this] { confirmReading(); });
}

void TaskSequence::confirmReading()
{
    m_readingOpen = false;
    m_readingTaken = false;
    m_view.setVisible(Control::OKButton, false);
    m_view.setVisible(Control::Anzeige, false);
    if (m_observer) m_observer->readingConfirmed(m_state.GainStep ? CalibrationStep::Gain : CalibrationStep::Offset, m_reading);
    if (m_state.GainStep) {
        m_state.GainStep = false;
        m_state.CalibrationDone = true;
        m_view.addInfo(T(Text::CalibratingGain));
        m_view.addInfo(T(Text::ConfigurationReceived));
    } else {
        m_view.addInfo(T(Text::CalibratingOffset));
        m_state.GainStep = true;
    }
    addInfoWithPort(Text::WriteDataTo);
    startPass(meter::kWriteReplyBytes);
}

} // namespace zor::tasks
