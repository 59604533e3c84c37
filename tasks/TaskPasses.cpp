// The pass protocol: a frame sent through the transfer cycle, the checks of its reply, what
// follows each evaluation, and the pause that restarts the meter between passes.
#include "tasks/TaskSequence.h"

#include "link/Link.h"
#include "link/TransferCycle.h"
#include "tasks/TaskTexts.h"
#include "texts/TextTable.h"

namespace zor::tasks {

void TaskSequence::startPass(int expectedCount, Phase phase)
{
    meter::BuildSendBlock(m_block, m_cycle.SendBuffer, m_cycle.RecBuffer);
    m_cycle.ExpectedCount = expectedCount;
    if (expectedCount == meter::kWriteReplyBytes) {
        m_meter.written = m_block.ParamWords;
        m_meter.acknowledged = false;
        meterChanged();
    }
    m_passRunning = true;
    enter(phase);
    // A window that shows the cycle begins it as it opens.
    if (!m_cycle.running()) m_cycle.begin();
}

void TaskSequence::transferFinished()
{
    // Only the end of a pass this task started counts, and only once.
    if (!m_passRunning || !m_cycle.TransferStarted) return;
    m_passRunning = false;
    notify([](TaskObserver &o) { o.passEnded(); });
    evaluatePass();
}

bool TaskSequence::checkReply()
{
    if (m_cycle.RecBuffer[0] != m_cycle.SendBuffer[0]) {
        tellWithPort(MessageKind::Check, Text::NoInterfaceAt);
        // When the port did not open: why, and what to do.
        const QString cause = m_link.lastFailureLine(m_link.PortName);
        if (!cause.isEmpty()) tell(MessageKind::Check, cause);
        const TaskFailure causes =
            TaskFailure::inBothLanguages(TaskFailure::Code::NoInterface, [this] {
                return m_link.lastFailureLine(m_link.PortName);
            });
        m_failure = {TaskFailure::Code::NoInterface, QStringList{m_link.PortName} + causes.values};
        return false;
    }
    tell(MessageKind::Check, QStringLiteral("Interface... O.K."));
    if (m_cycle.RecBuffer[1] != meter::kCommandByte) {
        tell(MessageKind::Check, T(Text::TransmissionError));
        m_failure = {TaskFailure::Code::TransmissionError, {}};
        return false;
    }
    tell(MessageKind::Check, T(Text::ConnectionOk));
    // One byte more than expected still counts as complete.
    if (m_cycle.RecCount == m_cycle.ExpectedCount ||
        m_cycle.RecCount == m_cycle.ExpectedCount + 1) {
        tell(MessageKind::Check, T(Text::DataOk));
        return true;
    }
    tell(MessageKind::Check, T(Text::ReceiveError));
    m_failure = {TaskFailure::Code::ReceiveError, {}};
    return false;
}

void TaskSequence::evaluatePass()
{
    m_waittimer->start();
    const bool ok = checkReply();
    setVerdict(ok ? Verdict::Succeeded : Verdict::Failed);
    // No pause after a failure: the supply stays as the cycle's end left it.
    if (!ok) m_waittimer->stop();

    if (m_readBackPass) {
        m_readBackPass = false;
        evaluateReadBack();
        return;
    }
    if (m_firstPass) {
        meter::UnpackReply(m_block, m_cycle.RecBuffer);
        if (ok) {
            m_meter.asFound = m_block.ReadWords;
            meterChanged();
            enter(Phase::Pausing);
        } else {
            enter(Phase::Failed);
            endTask(false);
        }
        return;
    }
    m_meter.acknowledged = ok;
    if (ok) m_meter.lastAcknowledged = m_meter.written;
    meterChanged();
    setStep(Step::None);
    evaluateWritePass(ok);
}

void TaskSequence::evaluateWritePass(bool ok)
{
    switch (m_state.kind) {
    case TaskKind::Read:
        if (ok) {
            try {
                meter::DecodeConfiguration(m_block, record(), *m_request.effects);
            } catch (...) {
                notify([](TaskObserver &o) { o.configurationDecoded(); });
                throw;
            }
            notify([](TaskObserver &o) { o.configurationDecoded(); });
            clearMessages();
            tell(MessageKind::Result, T(Text::ReadTakenOver));
            tell(MessageKind::Result, T(Text::RoundingErrors));
            const auto garbled = meter::checkReadWords(m_block.ReadWords);
            if (!garbled.isEmpty()) {
                for (const QString &line : meter::readWarning(garbled, Language))
                    tell(MessageKind::Warning, line);
            }
        }
        break;
    case TaskKind::Verify:
        if (ok) {
            clearMessages();
            if (!tellCheck(m_meter.asFound.value_or(meter::Words{}))) setVerdict(Verdict::Failed);
        }
        break;
    case TaskKind::Write:
    case TaskKind::WriteAndCheck:
        if (ok && m_verify) {
            m_readBackNext = true;
            enter(Phase::Pausing);
            return;
        }
        if (ok) {
            clearMessages();
            tell(MessageKind::Result, T(Text::WriteSucceeded));
        }
        break;
    case TaskKind::Restore:
        if (ok) {
            m_readBackNext = true;
            enter(Phase::Pausing);
            return;
        }
        break;
    case TaskKind::CalibrateAndWrite:
        if (ok) {
            calibrationStep();
        } else {
            enter(Phase::Failed);
            endTask(false);
        }
        return;
    }
    enter(Phase::Finished);
    endTask(ok);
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
    if (m_firstPass) {
        startWritePass();
    } else if (m_readBackNext) {
        m_readBackNext = false;
        startReadBack();
    } else {
        try {
            m_link.port().setDtr(true); // the meter starts with the words just written
        } catch (const std::exception &) {
        }
    }
    m_firstPass = false;
}

void TaskSequence::startWritePass()
{
    setVerdict(Verdict::Working);
    clearMessages();
    Step step = Step::Configure;
    switch (m_state.kind) {
    case TaskKind::Read: // the words just read go back unchanged
    case TaskKind::Verify:
        step = Step::Reprogram;
        break;
    case TaskKind::CalibrateAndWrite:
        // From here on the meter loses its words as found until the calibration completes;
        // a repeated calibration keeps the words of the first.
        if (!m_giveBack) m_giveBack = m_meter.asFound;
        step = Step::Initialise;
        meter::SetCalibrationStart(m_block);
        break;
    case TaskKind::Restore:
        step = Step::Restore;
        m_block.ParamWords = m_request.restoreWords;
        break;
    case TaskKind::Write:
    case TaskKind::WriteAndCheck:
        refuseUnwritable();
        meter::EncodeConfiguration(m_block, record());
        break;
    }
    tell(MessageKind::Step, stepName(step));
    setStep(step);
    tellWithPort(MessageKind::Pass, Text::WriteDataTo);
    startPass(meter::kWriteReplyBytes, Phase::Writing);
}

} // namespace zor::tasks
