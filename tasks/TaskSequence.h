#pragma once

#include "config/Record.h"
#include "meter/DeviceBlock.h"
#include "meter/MeterLimits.h"
#include "platform/Scheduler.h"
#include "tasks/TaskObserver.h"
#include "texts/Text.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zor::link {
class Link;
class TransferCycle;
} // namespace zor::link

namespace zor::tasks {

// What prepare() sets up.
struct TaskRequest
{
    TaskKind kind = TaskKind::Read;
    // Encoded for a write, decoded into after a read, compared with by a check; current until
    // the task is closed.
    config::Record *record = nullptr;
    config::Effects *effects = nullptr; // the decode's memo lines and beeps
    meter::Words restoreWords{};        // what a restore writes
    // Read the meter back after the last write pass and compare (a restore always does).
    bool verifyAfterWrite = false;
};

// One device task: read, write, calibrate and write, or restore the meter. A read pass, then
// write passes through the transfer cycle; each pass is evaluated once, when its cycle has
// ended. Between passes the meter's supply is switched off and on again by the pause.
// Errors of a step end the task and go to the observers; no verb throws.
class TaskSequence
{
public:
    TaskSequence(zor::Scheduler &scheduler, link::Link &link, link::TransferCycle &cycle);
    ~TaskSequence();
    TaskSequence(const TaskSequence &) = delete;
    TaskSequence &operator=(const TaskSequence &) = delete;

    void addObserver(TaskObserver *observer);
    void removeObserver(TaskObserver *observer);

    // Asks for the task: anything pending stops; the port is reserved and opened with the
    // supply and the signal on.
    void prepare(const TaskRequest &request);
    // The task begins with its read pass (only while asking).
    void start();
    // The display reading a calibration step waits for, as typed; taken again until confirmed.
    void enterReading(const QString &text);
    // The reading taken is written.
    void confirmReading();
    // The running task stops here for this reason; nothing pending goes on.
    void cancel(const QString &why);
    // The running task stops at once, between two bytes of a transfer, "interrupted by
    // signalName" (saying so when a frame was under way). When a write pass may have reached the
    // meter, its words as found are kept to be given back (wordsToGiveBack). False when no task
    // was running.
    bool interrupt(const QString &signalName);
    void cancel(const TaskFailure &why);
    // The task's owner is done: the task stops, the port gets the link's levels (PowerOn,
    // SignalOn) and is free for other programs.
    void close();

    const TaskState &state() const { return m_state; }
    const MeterWords &meterWords() const { return m_meter; }
    const meter::DeviceBlock &block() const { return m_block; }
    // The meter's words as found by a calibration that has written to the meter but not
    // completed (a failed pass, a close, readings that ran out), or by a task interrupted after
    // a write pass began: what a restore gives back.
    // Kept over repetitions until a calibration completes, a restore of them succeeds or
    // forgetWordsToGiveBack().
    const std::optional<meter::Words> &wordsToGiveBack() const { return m_giveBack; }
    void forgetWordsToGiveBack() { m_giveBack.reset(); }

    // [ms]
    static constexpr int kWaitMs = 1000;
    static constexpr int kResetMs = 500;
    static constexpr int kOffsetMs = 2000;

private:
    template <class F> void notify(F f)
    {
        for (TaskObserver *o : m_observers)
            f(*o);
    }
    // Runs a step: an error escaping it ends the task and is told to the observers.
    void runStep(const std::function<void()> &body);
    void enter(Phase phase);
    void setStep(Step step);
    void setVerdict(Verdict verdict);
    void clearMessages();
    void tell(MessageKind kind, const QString &text);
    void tellWithPort(MessageKind kind, Text entry);
    void meterChanged();
    // failure: the line that says why; empty for the last failed check.
    // Not ok: why, or else the last failed check.
    void endTask(bool ok, const std::optional<TaskFailure> &failure = {});
    void stopTask(const TaskFailure &why);
    void cancelPendingSteps();

    void startTask();
    // Throws the refusal when the configuration holds a value no field rule lets through.
    void refuseUnwritable();
    void refuse(const QList<meter::LimitViolation> &violations);
    // The request's configuration; throws when it names none.
    config::Record &record() const;

    // The pass protocol (TaskPasses.cpp).
    void startPass(int expectedCount, Phase phase);
    void transferFinished();
    bool checkReply();
    void evaluatePass();
    void evaluateWritePass(bool ok);
    void waittimerTimer();
    void resettimerTimer();
    void startWritePass();

    // The read-back and the restore (TaskReadBack.cpp).
    void startReadBack();
    void evaluateReadBack();
    // A check against the request's configuration (Verify, WriteAndCheck): its result lines;
    // false when the meter differs.
    bool tellCheck(const meter::Words &meter);

    // The calibration (TaskCalibration.cpp).
    void calibrationStep();
    void openReading(CalibrationStep step);
    void takeReading(const QString &text);
    void writeReading();
    void offsettimerTimer();

    link::Link &m_link;
    link::TransferCycle &m_cycle;
    std::vector<TaskObserver *> m_observers;

    TaskRequest m_request;
    TaskState m_state;
    MeterWords m_meter;
    meter::DeviceBlock m_block;
    std::optional<meter::Words> m_giveBack;
    TaskFailure m_failure;          // the last failed check
    meter::Words m_expected{};      // what a check compares the meter with
    qint64 m_reading = 0;           // the reading taken
    bool m_firstPass = false;       // from the reset until the write pass has started
    bool m_gainStep = false;        // the offset reading is confirmed
    bool m_calibrationDone = false; // the gain reading is confirmed
    bool m_verify = false;          // a read-back follows the last write pass
    bool m_readBackNext = false;    // the pause ends in the read-back pass
    bool m_readBackPass = false;    // the running pass reads back
    bool m_taskRunning = false;     // start() began the task and its end is not yet told
    bool m_passRunning = false;     // a pass was started and its end not yet evaluated

    std::unique_ptr<zor::OneShotTimer> m_waittimer;
    std::unique_ptr<zor::OneShotTimer> m_resettimer;
    std::unique_ptr<zor::OneShotTimer> m_offsettimer;
};

} // namespace zor::tasks
