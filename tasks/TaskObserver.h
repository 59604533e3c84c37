#pragma once

#include "meter/DeviceBlock.h"
#include "tasks/TaskFailure.h"

#include <QString>
#include <optional>

namespace zor::tasks {

// Restore: write recorded words back exactly (calibration words included) and read them back.
// Verify: read the meter (its words go back unchanged, as a read gives them back) and compare it
// with the request's configuration. WriteAndCheck: write the configuration, read the meter back
// and compare it with the words written and the configuration.
enum class TaskKind : quint8 { Read, Write, CalibrateAndWrite, Restore, Verify, WriteAndCheck };

// The two readings of a calibration.
enum class CalibrationStep : quint8 { Offset, Gain };

// What the task is doing, or waits for.
enum class Phase : quint8 {
    Idle,            // no task prepared, or closed
    Asking,          // prepared: start() begins it
    Reading,         // the read pass runs
    Pausing,         // a pass succeeded: the meter restarts, then the next pass begins
    Writing,         // a write pass runs
    ReadingBack,     // the read-back after the last write pass runs
    AwaitingReading, // a calibration step waits for the display reading (enterReading)
    ReadingEntered,  // a reading is taken: confirmReading() writes it, enterReading() retakes it
    Finished,        // the task ended after its write pass or read-back, well or not
    Failed,          // the read pass or a calibration's write pass failed
};

// The step of the task that has a name of its own.
enum class Step : quint8 {
    None,
    Read,
    Reprogram,  // a read gives the meter its words back
    Initialise, // the calibration's start values
    Configure,
    Restore,
    ReadBack,
    AdjustOffset,
    AdjustGain,
};

// The verdict of the last evaluated pass; Working while a new step has none yet.
enum class Verdict : quint8 { Working, Succeeded, Failed };

struct TaskState
{
    TaskKind kind = TaskKind::Read;
    Phase phase = Phase::Idle;
    Step step = Step::None;
    Verdict verdict = Verdict::Working;
    // The reading a calibration asks for now or next.
    CalibrationStep reading = CalibrationStep::Offset;
    // The reading as taken, five places wide as the display field holds it.
    QString readingText;
};

// What a line of the task's messages is about.
enum class MessageKind : quint8 {
    Step,    // the step that begins
    Pass,    // where a pass reads or writes
    Check,   // a check of a reply, or what made a step fail
    Prompt,  // what the technician is to do
    Result,  // what the task achieved
    Warning, // words read that no configured meter holds
};

struct Message
{
    MessageKind kind;
    QString text;
};

// What the meter holds as far as the running task knows.
struct MeterWords
{
    std::optional<meter::Words> asFound;  // the read pass's words, when it succeeded
    std::optional<meter::Words> written;  // the words of the last write pass started
    bool acknowledged = false;            // the meter acknowledged that whole write frame
    // The words of the last write pass the meter acknowledged: what it holds after a pass
    // that failed.
    std::optional<meter::Words> lastAcknowledged;
    std::optional<meter::Words> readBack; // the read-back's words, when it succeeded
};

// Told what a device task does. Called from the sequence's steps, in the order of registration;
// an observer never throws. A notification may come again from within another one (a reading
// retaken while the first is shown).
class TaskObserver
{
public:
    virtual ~TaskObserver() = default;
    // A phase was entered; ReadingEntered again for every reading taken.
    virtual void phaseEntered(const TaskState &state) {}
    virtual void stepChanged(Step step) {}
    virtual void verdictChanged(Verdict verdict) {}
    // The messages begin anew.
    virtual void messagesCleared() {}
    virtual void message(const Message &message) {}
    // start(): the task begins with its read pass.
    virtual void taskStarted(TaskKind kind) {}
    // The transfer cycle of a pass has ended; its evaluation follows.
    virtual void passEnded() {}
    virtual void meterChanged(const MeterWords &meter) {}
    // A read decoded the meter's words into the task's configuration (also when it stopped early).
    virtual void configurationDecoded() {}
    // A reading the display cannot show was entered: it is asked for again.
    virtual void readingRejected(const QString &text) {}
    virtual void readingConfirmed(CalibrationStep step, qint64 reading) {}
    // A step failed with an error: its text in the program's language, and as an error box
    // shows it (errors in the toolkit's wording stay German there).
    virtual void errorOccurred(const QString &text, const QString &boxText) {}
    // Why the task did not succeed, as a code with its values: told just before taskEnded
    // (not ok) and taskStopped.
    virtual void taskFailed(const TaskFailure &failure) {}
    // The task reached its end; failure is the line that told why it did not succeed.
    virtual void taskEnded(bool ok, const QString &failure) {}
    // The task was stopped before its end (closed, repeated, the readings ran out).
    virtual void taskStopped(const QString &why) {}
    // The task was interrupted (a signal to the program); why, and whether a frame was cut.
    virtual void taskInterrupted(const QString &why) {}
};

} // namespace zor::tasks
