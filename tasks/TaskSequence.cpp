// The task's verbs, its state and what observers are told; the pass protocol is in
// TaskPasses.cpp, the read-back and restore in TaskReadBack.cpp, the calibration in
// TaskCalibration.cpp.
#include "tasks/TaskSequence.h"
#include "tasks/TaskTexts.h"

#include "link/Link.h"
#include "link/TransferCycle.h"
#include "meter/FieldComparison.h"
#include "platform/Error.h"
#include "platform/Language.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <algorithm>

namespace zor::tasks {

namespace {

// The stop reason given by prepare and close to a task that is still running.
constexpr Phrase kClosedEarly{"vor dem Ende der Aufgabe geschlossen",
                              "closed before the task ended"};
// %1 is the number of bytes sent; %2 is the frame size that interrupt takes as half the expected
// reply count.
constexpr Phrase kCutFrame{"die Übertragung endete mitten im Rahmen, nach %1 von %2 Bytes",
                           "the transfer stopped in the middle of its frame, after %1 of %2 bytes"};

TaskFailure closedEarly()
{
    // Both wordings are stored, at index 0 and 1, like the two messages runStep takes from an
    // Error.
    return {TaskFailure::Code::Stopped, {say(kClosedEarly, 0), say(kClosedEarly, 1)}};
}

} // namespace

TaskSequence::TaskSequence(zor::Scheduler &scheduler, link::Link &link, link::TransferCycle &cycle)
    : m_link(link), m_cycle(cycle)
{
    // Wraps a member function so that every timer expiry and every cycle end runs inside runStep.
    // An exception thrown there ends the task instead of leaving the callback.
    const auto handler = [this](void (TaskSequence::*f)()) {
        return [this, f] { runStep([this, f] { (this->*f)(); }); };
    };
    m_waittimer = scheduler.createTimer(kWaitMs, handler(&TaskSequence::waittimerTimer));
    m_resettimer = scheduler.createTimer(kResetMs, handler(&TaskSequence::resettimerTimer));
    m_offsettimer = scheduler.createTimer(kOffsetMs, handler(&TaskSequence::offsettimerTimer));
    // The cycle's end reaches transferFinished. The destructor clears this so the cycle cannot
    // call into a destroyed sequence.
    m_cycle.onFinished = handler(&TaskSequence::transferFinished);
}

TaskSequence::~TaskSequence()
{
    m_cycle.onFinished = nullptr;
}

void TaskSequence::addObserver(TaskObserver *observer)
{
    // Null and duplicate observers are ignored, so each registered observer hears each event once.
    if (observer &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TaskSequence::removeObserver(TaskObserver *observer)
{
    // Removing an observer that is not registered changes nothing.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

// ---- verbs ----

void TaskSequence::prepare(const TaskRequest &request)
{
    runStep([this, &request] {
        // A task still running is told it was closed early before the new request replaces it.
        // stopTask does nothing when none is running.
        stopTask(closedEarly());
        cancelPendingSteps();
        // A cycle still running from before a close would switch the lines and close the
        // port under the new task, and would keep the next pass from starting.
        m_cycle.cancel();
        // transferFinished ignores a cycle end while TransferStarted is false, so a late end of
        // the old cycle cannot be evaluated.
        m_cycle.TransferStarted = false;
        m_request = request;
        m_state.kind = request.kind;
        setStep(Step::None);
        clearMessages();
        setVerdict(Verdict::Working);
        m_gainStep = false;
        m_calibrationDone = false;
        m_state.reading = CalibrationStep::Offset;
        // Makes the first pause after the read pass end in the write pass (see resettimerTimer).
        m_firstPass = true;
        // start() proceeds only in this phase, so a task must be prepared before each start.
        enter(Phase::Asking);
        // The device stays this task's until it is closed, between its passes too.
        m_link.port().reserve(true);
        m_link.SetInterfaceLines(m_link.PortName, true, true, true);
    });
}

void TaskSequence::start()
{
    // A start without a preceding prepare, or a second start, is ignored.
    if (m_state.phase != Phase::Asking) return;
    m_taskRunning = true;
    // The meter words and the last failure are reset on every start. m_giveBack is not, so words
    // kept from an earlier task survive repetitions.
    m_meter = {};
    m_failure = {};
    // A restore and a write-and-check always read back; the other writing tasks when asked to.
    m_verify = m_state.kind == TaskKind::Restore || m_state.kind == TaskKind::WriteAndCheck ||
               (m_state.kind != TaskKind::Read && m_state.kind != TaskKind::Verify &&
                m_request.verifyAfterWrite);
    notify([this](TaskObserver &o) { o.taskStarted(m_state.kind); });
    // startTask runs inside runStep, so a refusal it throws ends the task through endTask and is
    // reported by errorOccurred.
    runStep([this] { startTask(); });
}

void TaskSequence::enterReading(const QString &text)
{
    // Readings are accepted in both phases, so a typed reading can be replaced until it is
    // confirmed.
    if (m_state.phase != Phase::AwaitingReading && m_state.phase != Phase::ReadingEntered) return;
    runStep([this, &text] { takeReading(text); });
}

void TaskSequence::confirmReading()
{
    if (m_state.phase != Phase::ReadingEntered) return;
    runStep([this] { writeReading(); });
}

void TaskSequence::cancel(const QString &why)
{
    // The same text stands for both languages.
    cancel(TaskFailure{TaskFailure::Code::Stopped, {why, why}});
}

void TaskSequence::cancel(const TaskFailure &why)
{
    stopTask(why);
    cancelPendingSteps();
}

bool TaskSequence::interrupt(const QString &signalName)
{
    if (!m_taskRunning) return false;
    // sent stays 0 when no pass is running, so no cut-frame note is added.
    int sent = 0;
    int frame = 0;
    if (m_passRunning && m_cycle.running()) {
        frame = m_cycle.ExpectedCount / 2;
        const int written = m_cycle.sentCount();
        // A cut frame is reported when some bytes went out and either fewer than a frame were sent
        // or the reply was incomplete. For example, ExpectedCount 40 gives frame 20; 12 bytes
        // written then says "after 12 of 20 bytes".
        if (written > 0 && (written < frame || m_cycle.RecCount < m_cycle.ExpectedCount))
            sent = written;
        m_cycle.cancel();
    }
    // Said in both languages: the history says it in the language of whoever reads it.
    const TaskFailure failure = TaskFailure::inBothLanguages(TaskFailure::Code::Stopped, [&] {
        QString text = interruptedBy(signalName);
        if (sent > 0) text += QStringLiteral("; ") + zor::say(kCutFrame).arg(sent).arg(frame);
        return text;
    });
    const QString line = failure.values.value(Language);
    cancelPendingSteps();
    // The meter may hold words of this task that are not its own: they go back.
    const bool asFoundKept =
        m_meter.acknowledged && m_meter.written && m_meter.written == m_meter.asFound;
    // Words are kept only once a write was started and the found words are known. Words already
    // kept, such as those of a first calibration, are not replaced.
    if (m_meter.written && m_meter.asFound && !asFoundKept && !m_giveBack)
        m_giveBack = m_meter.asFound;
    // Clears the flag directly instead of through endTask. Observers get taskFailed and
    // taskInterrupted here, never taskEnded.
    m_taskRunning = false;
    notify([&failure](TaskObserver &o) { o.taskFailed(failure); });
    notify([&line](TaskObserver &o) { o.taskInterrupted(line); });
    setVerdict(Verdict::Failed);
    tell(MessageKind::Check, line);
    enter(Phase::Failed);
    return true;
}

void TaskSequence::close()
{
    runStep([this] {
        stopTask(closedEarly());
        cancelPendingSteps();
        // The supply and signal take the link's PowerOn and SignalOn levels; the last line goes
        // off, unlike in prepare.
        m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, false);
        m_link.port().reserve(false);
        enter(Phase::Idle);
    });
}

// ---- state and notifications ----

void TaskSequence::runStep(const std::function<void()> &body)
{
    // A body that returns normally leaves everything as it was. An Error yields its message, its
    // shown text and both language messages. Any other std::exception uses what() for all three.
    // Exceptions of other types are not caught here.
    QString text;
    QString boxText;
    TaskFailure failure{TaskFailure::Code::Error, {}};
    try {
        body();
        return;
    } catch (const Error &e) {
        text = e.message(Language);
        boxText = e.shown(Language);
        failure.values = {e.message(0), e.message(1)};
    } catch (const std::exception &e) {
        text = boxText = QString::fromLocal8Bit(e.what());
        failure.values = {text, text};
    }
    // endTask does nothing when no task is running, yet errorOccurred is still sent to every
    // observer.
    endTask(false, failure);
    notify([&](TaskObserver &o) { o.errorOccurred(text, boxText); });
}

void TaskSequence::enter(Phase phase)
{
    m_state.phase = phase;
    notify([this](TaskObserver &o) { o.phaseEntered(m_state); });
}

void TaskSequence::setStep(Step step)
{
    m_state.step = step;
    notify([step](TaskObserver &o) { o.stepChanged(step); });
}

void TaskSequence::setVerdict(Verdict verdict)
{
    m_state.verdict = verdict;
    notify([verdict](TaskObserver &o) { o.verdictChanged(verdict); });
}

void TaskSequence::clearMessages()
{
    notify([](TaskObserver &o) { o.messagesCleared(); });
}

void TaskSequence::tell(MessageKind kind, const QString &text)
{
    const Message message{kind, text};
    notify([&message](TaskObserver &o) { o.message(message); });
}

void TaskSequence::tellWithPort(MessageKind kind, Text entry)
{
    tell(kind, T(entry) + m_link.PortName);
}

void TaskSequence::meterChanged()
{
    notify([this](TaskObserver &o) { o.meterChanged(m_meter); });
}

void TaskSequence::endTask(bool ok, const std::optional<TaskFailure> &failure)
{
    // The guard makes the end told once; later calls do nothing.
    if (!m_taskRunning) return;
    m_taskRunning = false;
    QString why;
    if (!ok) {
        // Without an explicit failure, the last failed check stored by checkReply is reported.
        const TaskFailure &coded = failure.value_or(m_failure);
        why = coded.text(Language);
        notify([&coded](TaskObserver &o) { o.taskFailed(coded); });
    }
    // why stays empty on success.
    notify([ok, &why](TaskObserver &o) { o.taskEnded(ok, why); });
}

void TaskSequence::stopTask(const TaskFailure &why)
{
    // Same once-only guard as endTask, but observers hear taskStopped instead of taskEnded.
    if (!m_taskRunning) return;
    m_taskRunning = false;
    const QString text = why.text(Language);
    notify([&why](TaskObserver &o) { o.taskFailed(why); });
    notify([&text](TaskObserver &o) { o.taskStopped(text); });
}

void TaskSequence::cancelPendingSteps()
{
    // A step left pending would switch the lines later or even start a write pass on its own.
    m_waittimer->stop();
    m_resettimer->stop();
    m_offsettimer->stop();
    // With these cleared, a cycle end arriving later is ignored by transferFinished, and no pause
    // leads into a read-back.
    m_passRunning = false;
    m_readBackNext = false;
    m_readBackPass = false;
}

// ---- the start ----

void TaskSequence::refuse(const QList<meter::LimitViolation> &violations)
{
    // The throw ends the current step; runStep turns it into a failed task.
    if (!violations.isEmpty()) throw meter::writeRefused(violations);
}

config::Record &TaskSequence::record() const
{
    // Both pointers are required, although only the record is returned. The Read decode also
    // writes into effects.
    if (!m_request.record || !m_request.effects)
        throw Error(QStringLiteral("Die Aufgabe hat keine Konfiguration."),
                    QStringLiteral("the task has no configuration"));
    return *m_request.record;
}

void TaskSequence::refuseUnwritable()
{
    refuse(meter::checkConfiguration(record()));
}

void TaskSequence::startTask()
{
    // Nothing is sent, not even the read pass, for a configuration the meter cannot hold.
    const TaskKind kind = m_state.kind;
    // These checks run before any pass, so a refused configuration sends nothing at all.
    if (kind == TaskKind::Write || kind == TaskKind::CalibrateAndWrite ||
        kind == TaskKind::WriteAndCheck)
        refuseUnwritable();
    // A restore passes the same checks: recorded words no configured meter holds stay away.
    if (m_state.kind == TaskKind::Restore) refuse(meter::checkReadWords(m_request.restoreWords));
    // m_expected is taken once at the start, so later edits of the record do not change what the
    // checks compare with.
    if (kind == TaskKind::Verify || kind == TaskKind::WriteAndCheck)
        m_expected = meter::configurationWords(record());
    clearMessages();
    tellWithPort(MessageKind::Pass, Text::ReadingFrom);
    setStep(Step::Read);
    // Every task kind begins with this read pass; its reply supplies the words as found.
    startPass(meter::kReadReplyBytes, Phase::Reading);
}

} // namespace zor::tasks
