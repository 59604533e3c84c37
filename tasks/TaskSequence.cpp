#include "tasks/TaskSequence.h"

#include "config/Numbers.h"
#include "link/Link.h"
#include "meter/MeterLimits.h"
#include "link/TransferCycle.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <cmath>
#include <span>

namespace zor::tasks {


namespace {

// The restore task and the read-back after a write.
constexpr Phrase kRestoreQuestion{"Aufgezeichnete Gerätedaten zurückschreiben?",
                                  "write the recorded device data back?"};
constexpr Phrase kRestoreTask{"Aufgezeichnete Gerätedaten zurückschreiben",
                              "write the recorded device data back"};
constexpr Phrase kRestoring{"Gerät wiederherstellen...", "restore device..."};
constexpr Phrase kReadingBack{"Gerät zurücklesen...", "read back device..."};
constexpr Phrase kRestored{"Das Gerät hält wieder die aufgezeichneten Daten.",
                           "the device holds the recorded data again"};
constexpr Phrase kReadBackEqual{"Zurückgelesen: alle 16 Wörter wie geschrieben.",
                                "read back: all 16 words as written"};
constexpr Phrase kReadBackDiffers{"Fehler: das Gerät hat nicht alle Wörter gespeichert!",
                                  "error: the device did not store every word!"};
constexpr Phrase kClosedEarly{"vor dem Ende der Aufgabe geschlossen", "closed before the task ended"};

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message(Language);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return {};
}

} // namespace

TaskSequence::TaskSequence(zor::Scheduler &scheduler, link::Link &link, link::TransferCycle &cycle,
                           TaskView &view, TaskHost &host)
    : m_link(link), m_cycle(cycle), m_view(view), m_host(host)
{
    // Timer and cycle events run as steps of the task; what escapes goes to the error box.
    const auto handler = [this](void (TaskSequence::*f)()) {
        return [this, f] { guarded([this, f] { step([this, f] { (this->*f)(); }); }); };
    };
    m_waittimer = scheduler.createTimer(kWaitMs, handler(&TaskSequence::waittimerTimer));
    m_resettimer = scheduler.createTimer(kResetMs, handler(&TaskSequence::resettimerTimer));
    m_offsettimer = scheduler.createTimer(kOffsetMs, handler(&TaskSequence::offsettimerTimer));
    m_cycle.onFinished = handler(&TaskSequence::transferFinished);
}

TaskSequence::~TaskSequence()
{
    m_cycle.onFinished = nullptr;
}

void TaskSequence::FormShow()
{
    initform();
    m_view.setCaption(Control::Abbruchbutton, T(Text::CancelCaption));
    m_view.setCaption(Control::nochmalbutton, T(Text::RepeatCaption));
    m_view.setCaption(Control::Fertigbutton, T(Text::ReadyCaption));
    m_view.setCaption(Control::KalPan, T(Text::ReadTheDisplay));
    m_dialogActive = true;
}

void TaskSequence::cancelPendingSteps()
{
    // A step left pending would switch the lines later or even start a write pass on its own.
    m_waittimer->stop();
    m_resettimer->stop();
    m_offsettimer->stop();
    m_taskRunning = false;
    m_passRunning = false;
    m_readingOpen = false;
    m_readingTaken = false;
    m_readBackNext = false;
    m_readBackPass = false;
}

void TaskSequence::step(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        endTask(false, errorText(std::current_exception()));
        throw;
    }
}

void TaskSequence::endTask(bool ok, const QString &failure)
{
    if (!m_taskRunning) return;
    m_taskRunning = false;
    if (m_observer) m_observer->taskEnded(ok, ok ? QString() : failure.isEmpty() ? m_failure : failure);
    if (onTaskEnded) onTaskEnded(ok);
}

void TaskSequence::abandonTask(const QString &why)
{
    if (!m_taskRunning) return;
    m_taskRunning = false;
    if (m_observer) m_observer->taskEnded(false, why);
}

void TaskSequence::initform()
{
    abandonTask(say(kClosedEarly));
    cancelPendingSteps();
    // A cycle still running from before a close would switch the lines and close the port
    // under the new task, and its window would keep the next pass from starting.
    m_cycle.cancel();
    m_cycle.TransferStarted = false;
    m_view.setLabel1(QString());
    m_view.clearInfo();
    m_view.setInfoColour(InfoColour::White);

    m_restoreWords = m_host.restoreWords();
    if (m_restoreWords) {
        m_view.setTasklabel(say(kRestoreQuestion));
        m_state.TaskKind = TaskKindValue::Restore;
    } else if (m_host.TaskCalibrate() && m_host.TaskConfigure()) {
        m_view.setTasklabel(T(Text::QuestionCalibrateAndWrite));
        m_state.TaskKind = TaskKindValue::CalibrateAndWrite;
    } else if (m_host.TaskConfigure()) {
        m_view.setTasklabel(T(Text::QuestionWrite));
        m_state.TaskKind = TaskKindValue::Write;
    } else {
        m_view.setTasklabel(T(Text::QuestionRead));
        m_state.TaskKind = TaskKindValue::Read;
    }

    m_view.setVisible(Control::Fertigbutton, true);
    m_view.setEnabled(Control::Fertigbutton, true);
    m_state.GainStep = false;
    m_state.CalibrationDone = false;

    for (Control c : {Control::KalPan, Control::Anzeige, Control::OKButton, Control::nochmalbutton})
        m_view.setVisible(c, false);
    m_view.setVisible(Control::weiterbutton, true);
    m_view.setVisible(Control::Abbruchbutton, true);
    m_view.setFocus(Control::weiterbutton);

    m_state.FirstPass = true;
    // The device stays this task's until the dialog closes, between its passes too.
    m_link.port().reserve(true);
    m_link.SetInterfaceLines(m_link.PortName, true, true, true);
}

void TaskSequence::weiterbuttonClick()
{
    m_taskRunning = true;
    m_asFound.reset();
    m_readBack.reset();
    m_failure.clear();
    // A restore always reads back; the other writing tasks when the user asks for it.
    m_verify = m_state.TaskKind == TaskKindValue::Restore ||
               (m_state.TaskKind != TaskKindValue::Read && m_host.verifyAfterWrite());
    if (m_observer) m_observer->taskStarted(m_state.TaskKind);
    step([this] { startTask(); });
}

void TaskSequence::refuse(const QList<meter::LimitViolation> &violations)
{
    if (!violations.isEmpty()) throw meter::writeRefused(violations);
}

void TaskSequence::refuseUnwritable(const meter::DeviceBlock &calibration)
{
    refuse(meter::checkConfiguration(m_host.record(), calibration));
}

void TaskSequence::startTask()
{
    // Nothing is sent, not even the read pass, for a configuration the meter cannot hold. A
    // calibration makes new calibration values: its gain step checks the thresholds with them.
    if (m_state.TaskKind == TaskKindValue::Write) refuseUnwritable(m_block);
    if (m_state.TaskKind == TaskKindValue::CalibrateAndWrite) refuseUnwritable(meter::DeviceBlock{});
    m_view.clearInfo();
    addInfoWithPort(Text::ReadingFrom);
    m_view.setLabel1(T(Text::TaskRead));
    switch (m_state.TaskKind) {
    case TaskKindValue::CalibrateAndWrite:
        m_view.setTasklabel(T(Text::TaskCalibrateAndWrite));
        break;
    case TaskKindValue::Write:
        m_view.setTasklabel(T(Text::TaskWrite));
        break;
    case TaskKindValue::Read:
        m_view.setTasklabel(T(Text::TaskRead));
        break;
    case TaskKindValue::Restore:
        m_view.setTasklabel(say(kRestoreTask));
        break;
    }
    for (Control c : {Control::weiterbutton, Control::Abbruchbutton, Control::Fertigbutton,
                      Control::nochmalbutton})
        m_view.setVisible(c, false);
    startPass(meter::kReadReplyBytes);
}

void TaskSequence::startPass(int expectedCount)
{
    meter::BuildSendBlock(m_block, m_cycle.SendBuffer, m_cycle.RecBuffer);
    m_cycle.ExpectedCount = expectedCount;
    if (expectedCount == meter::kWriteReplyBytes) {
        m_written = m_block.ParamWords;
        if (m_observer) m_observer->writePassStarted(m_written);
    }
    m_passRunning = true;
    m_dialogActive = false;
    m_view.showTransferWindow();
}

void TaskSequence::transferFinished()
{
    // Only the end of a pass this dialog started counts, and only once.
    if (!m_passRunning || !m_cycle.TransferStarted) return;
    m_passRunning = false;
    m_dialogActive = true;
    m_view.activate();
    evaluatePass();
}

bool TaskSequence::checkReply()
{
    if (m_cycle.RecBuffer[0] != m_cycle.SendBuffer[0]) {
        addInfoWithPort(Text::NoInterfaceAt);
        m_failure = T(Text::NoInterfaceAt) + m_link.PortName;
        // When the port did not open: why, and what to do.
        const QString cause = m_link.lastFailureLine(m_link.PortName);
        if (!cause.isEmpty()) {
            m_view.addInfo(cause);
            m_failure += QStringLiteral("; ") + cause;
        }
        return false;
    }
    m_view.addInfo(QStringLiteral("Interface... O.K."));
    if (m_cycle.RecBuffer[1] != meter::kCommandByte) {
        m_view.addInfo(T(Text::TransmissionError));
        m_failure = T(Text::TransmissionError);
        return false;
    }
    m_view.addInfo(T(Text::ConnectionOk));
    // One byte more than expected still counts as complete.
    if (m_cycle.RecCount == m_cycle.ExpectedCount ||
        m_cycle.RecCount == m_cycle.ExpectedCount + 1) {
        m_view.addInfo(T(Text::DataOk));
        return true;
    }
    m_view.addInfo(T(Text::ReceiveError));
    m_failure = T(Text::ReceiveError);
    return false;
}

void TaskSequence::evaluatePass()
{
    m_waittimer->start();
    m_state.TransferOK = checkReply();

    if (m_state.TransferOK) {
        m_view.setInfoColour(InfoColour::Lime);
    } else {
        m_view.setInfoColour(InfoColour::Red);
        m_waittimer->stop();
        m_view.setVisible(Control::nochmalbutton, true);
        m_view.setEnabled(Control::nochmalbutton, true);
        m_view.setFocus(Control::nochmalbutton);
    }

    if (m_readBackPass) {
        m_readBackPass = false;
        evaluateReadBack();
        return;
    }

    if (m_state.FirstPass) {
        meter::UnpackReply(m_block, m_cycle.RecBuffer);
        if (m_state.TransferOK) m_asFound = m_block.ReadWords;
        if (m_observer) m_observer->readPassEvaluated(m_state.TransferOK, m_block.ReadWords);
        if (!m_state.TransferOK) endTask(false);
        return;
    }

    if (m_observer) m_observer->writePassEvaluated(m_state.TransferOK);
    m_view.setLabel1(QString());
    switch (m_state.TaskKind) {
    case TaskKindValue::Read:
        if (m_state.TransferOK) {
            try {
                meter::DecodeConfiguration(m_block, m_host.record(), m_host.effects());
            } catch (...) {
                m_host.recordDecoded();
                throw;
            }
            m_host.recordDecoded();
            m_view.clearInfo();
            m_view.addInfo(T(Text::ReadTakenOver));
            m_view.addInfo(T(Text::RoundingErrors));
            const auto garbled = meter::checkReadWords(m_block.ReadWords);
            if (!garbled.isEmpty()) m_view.addReadWarning(meter::readWarning(garbled, Language));
        }
        showFinishButtons();
        endTask(m_state.TransferOK);
        break;
    case TaskKindValue::Write:
        if (m_state.TransferOK && m_verify) {
            m_readBackNext = true;
            break;
        }
        if (m_state.TransferOK) {
            m_view.clearInfo();
            m_view.addInfo(T(Text::WriteSucceeded));
        }
        showFinishButtons();
        endTask(m_state.TransferOK);
        break;
    case TaskKindValue::Restore:
        if (m_state.TransferOK) {
            m_readBackNext = true;
            break;
        }
        showFinishButtons();
        endTask(false);
        break;
    case TaskKindValue::CalibrateAndWrite:
        if (m_state.TransferOK)
            calibrationStep();
        else
            endTask(false);
        break;
    }
}

void TaskSequence::showFinishButtons()
{
    m_view.setVisible(Control::nochmalbutton, true);
    m_view.setEnabled(Control::nochmalbutton, true);
    m_view.setVisible(Control::Fertigbutton, true);
    m_view.setEnabled(Control::Fertigbutton, true);
    m_view.setFocus(Control::Fertigbutton);
}

void TaskSequence::startReadBack()
{
    m_view.setInfoColour(InfoColour::White);
    m_view.clearInfo();
    m_view.addInfo(say(kReadingBack));
    m_view.setLabel1(say(kReadingBack));
    addInfoWithPort(Text::ReadingFrom);
    m_readBackPass = true;
    startPass(meter::kReadReplyBytes);
}

void TaskSequence::evaluateReadBack()
{
    meter::DeviceBlock back;
    meter::UnpackReply(back, m_cycle.RecBuffer);
    if (m_observer) m_observer->readBackEvaluated(m_state.TransferOK, back.ReadWords);
    m_view.setLabel1(QString());
    if (!m_state.TransferOK) {
        showFinishButtons();
        endTask(false);
        return;
    }
    m_readBack = back.ReadWords;
    const QStringList differences = meter::wordDifferences(m_written, back.ReadWords);
    m_view.clearInfo();
    if (!differences.isEmpty()) {
        m_view.setInfoColour(InfoColour::Red);
        m_view.addInfo(say(kReadBackDiffers));
        for (const QString &line : differences)
            m_view.addInfo(line);
        showFinishButtons();
        endTask(false, say(kReadBackDiffers) + u' ' + differences.join(QStringLiteral("; ")));
        return;
    }
    switch (m_state.TaskKind) {
    case TaskKindValue::Restore:
        if (m_giveBack == m_written) m_giveBack.reset();
        m_view.addInfo(say(kRestored));
        break;
    case TaskKindValue::CalibrateAndWrite:
        m_view.addInfo(T(Text::CalibrationSucceeded));
        break;
    default:
        m_view.addInfo(T(Text::WriteSucceeded));
        break;
    }
    m_view.addInfo(say(kReadBackEqual));
    showFinishButtons();
    endTask(true);
}

void TaskSequence::waittimerTimer()
{
    m_waittimer->stop();
    m_link.SetInterfaceLines(m_link.PortName, false, true, false);
    m_resettimer->start();
}

void TaskSequence::resettimerTimer()
{
    m_resettimer->stop();
    if (m_state.FirstPass) {
        m_view.setInfoColour(InfoColour::White);
        m_view.clearInfo();
        switch (m_state.TaskKind) {
        case TaskKindValue::Read: // the words just read go back unchanged
            m_view.addInfo(T(Text::Reprogram));
            m_view.setLabel1(T(Text::Reprogram));
            break;
        case TaskKindValue::CalibrateAndWrite:
            // From here on the meter loses its words as found until the calibration completes;
            // a repeated calibration keeps the words of the first.
            if (!m_giveBack) m_giveBack = m_asFound;
            m_view.addInfo(T(Text::Initialise));
            m_view.setLabel1(T(Text::Initialise));
            meter::SetCalibrationStart(m_block);
            break;
        case TaskKindValue::Restore:
            m_view.addInfo(say(kRestoring));
            m_view.setLabel1(say(kRestoring));
            m_block.ParamWords = *m_restoreWords;
            break;
        case TaskKindValue::Write:
            refuseUnwritable(m_block);
            meter::EncodeConfiguration(m_block, m_host.record());
            m_view.addInfo(T(Text::WriteConfiguration));
            m_view.setLabel1(T(Text::WriteConfiguration));
            break;
        }
        addInfoWithPort(Text::WriteDataTo);
        startPass(meter::kWriteReplyBytes);
    } else if (m_readBackNext) {
        m_readBackNext = false;
        startReadBack();
    } else {
        try {
            m_link.port().setDtr(true);
        } catch (const std::exception &) {
        }
    }
    m_state.FirstPass = false;
}

void TaskSequence::FormClose()
{
    abandonTask(say(kClosedEarly));
    cancelPendingSteps();
    m_host.startPowerontimer();
    m_host.startTimer3();
    m_host.disableSwitchpower();
    if (m_host.switchpowerChecked()) m_link.PowerOn = true;
    if (m_host.switchsignalChecked()) m_link.SignalOn = true;
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, false);
    m_link.port().reserve(false);
    m_host.startTimer2();
    m_host.disableSwitchsignal();
    m_dialogActive = false;
}

void TaskSequence::addInfoWithPort(Text entry)
{
    m_view.addInfo(T(entry) + m_link.PortName);
}

} // namespace zor::tasks
