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

namespace zor::link {
class Link;
class TransferCycle;
} // namespace zor::link

namespace zor::tasks {

// Restore: write recorded words back exactly (calibration words included) and read them back.
enum class TaskKindValue : quint8 { Read = 0, Write = 1, CalibrateAndWrite = 2, Restore = 3 };

// The background of Info: white while working, lime after success, red after a failure.
enum class InfoColour { White, Lime, Red };

// The dialog's controls the sequence shows, hides, enables, focuses or captions.
enum class Control {
    weiterbutton,
    Abbruchbutton,
    nochmalbutton,
    Fertigbutton,
    KalPan,
    Anzeige,
    OKButton,
};

// What the task dialog shows. The window implements it; a command line can too.
class TaskView
{
public:
    virtual ~TaskView() = default;
    virtual void clearInfo() = 0;
    virtual void addInfo(const QString &line) = 0;
    // After a read: the words no configured meter holds, named line by line in the Info.
    virtual void addReadWarning(const QStringList &lines)
    {
        for (const QString &line : lines)
            addInfo(line);
    }
    virtual void setInfoColour(InfoColour colour) = 0;
    virtual void setLabel1(const QString &text) = 0;
    virtual void setTasklabel(const QString &text) = 0;
    virtual void setCaption(Control control, const QString &text) = 0;
    virtual void setVisible(Control control, bool visible) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual void setFocus(Control control) = 0;
    virtual QString anzeigeText() const = 0;
    virtual void setAnzeigeText(const QString &text) = 0;
    // Show the transfer window, which runs one cycle (TransferCycle::begin).
    virtual void showTransferWindow() = 0;
    // The transfer window has closed: the dialog is the active window again.
    virtual void activate() = 0;
};

// What the task dialog needs from the main window.
class TaskHost
{
public:
    virtual ~TaskHost() = default;
    // The task selector, read when the dialog resets.
    virtual bool TaskCalibrate() const = 0;
    virtual bool TaskConfigure() const = 0;
    // The main window's configuration, current with its controls: encoded before a write
    // pass, decoded into after a read.
    virtual config::Record &record() = 0;
    virtual config::Effects &effects() = 0;
    // A read task has decoded new values into record() (also when decoding stopped early).
    virtual void recordDecoded() = 0;
    // Re-applying the interface switches when the dialog closes.
    virtual bool switchpowerChecked() const = 0;
    virtual bool switchsignalChecked() const = 0;
    virtual void startPowerontimer() = 0; // 500 ms: RTS from switchsignal
    virtual void startTimer2() = 0;       // 400 ms: switchsignal enabled again
    virtual void startTimer3() = 0;       // 600 ms: switchpower enabled again
    virtual void disableSwitchpower() = 0;
    virtual void disableSwitchsignal() = 0;
    // Words to restore, read when the dialog resets: a restore task instead of the selector's.
    virtual std::optional<meter::Words> restoreWords() const { return std::nullopt; }
    // Read the meter back after the last write pass of a write or calibrate task and compare
    // all 16 words.
    virtual bool verifyAfterWrite() const { return false; }
};

struct TaskState
{
    TaskKindValue TaskKind = TaskKindValue::Read;
    bool TransferOK = false;
    bool FirstPass = false;       // from the reset until the write pass has started
    bool GainStep = false;        // the offset reading is confirmed
    bool CalibrationDone = false; // the gain reading is confirmed
};

// One device task: read, write, or calibrate and write the meter. A read pass, then write
// passes through the transfer cycle; each pass is evaluated once, when its cycle has ended.
// Between passes the meter's supply is switched off and on again by the pause timers.
class TaskSequence
{
public:
    TaskSequence(zor::Scheduler &scheduler, link::Link &link, link::TransferCycle &cycle,
                 TaskView &view, TaskHost &host);
    ~TaskSequence();
    TaskSequence(const TaskSequence &) = delete;
    TaskSequence &operator=(const TaskSequence &) = delete;

    // Handlers of the dialog. They may throw (the window's guard reports the error).
    void FormShow(); // the dialog is shown, and nochmalbutton
    void weiterbuttonClick();
    void FormClose(); // Fertigbutton, Abbruchbutton and the close box, before the dialog hides
    void AnzeigeKeyPress(QChar key);
    void AnzeigeExit(); // Anzeige loses the focus
    void OKButtonClick();

    const TaskState &state() const { return m_state; }
    // Told what each task does; nullptr for nobody.
    void setObserver(TaskObserver *observer) { m_observer = observer; }
    // The meter's words as found by a calibration that has written to the meter but not
    // completed (a failed pass, a close, readings that ran out): what a restore gives back.
    // Kept over repetitions until a calibration completes, a restore of them succeeds or
    // forgetWordsToGiveBack().
    const std::optional<meter::Words> &wordsToGiveBack() const { return m_giveBack; }
    void forgetWordsToGiveBack() { m_giveBack.reset(); }
    // The running task stops before its end (the dialog closes, the readings ran out): the
    // observer is told it failed, for this reason. Nothing when no task runs.
    void abandonTask(const QString &why);
    // The words the last write pass sent.
    const meter::Words &lastWritten() const { return m_written; }
    // The words the read-back of the task read, when it completed.
    const std::optional<meter::Words> &readBackWords() const { return m_readBack; }
    meter::DeviceBlock &block() { return m_block; }
    const meter::DeviceBlock &block() const { return m_block; }
    // True while the dialog counts as the active window: shown, and no transfer window over it.
    // Port failures are then not reported in the main window's memo.
    bool dialogActive() const { return m_dialogActive; }

    // Once per started task (weiterbutton), when the dialog shows its end: true with the result
    // of the last write pass or the completed calibration; false after a failed pass (red Info)
    // or an error escaping one of the task's steps. A reset or close before that ends nothing.
    std::function<void(bool ok)> onTaskEnded;
    // The calibration waits for the display reading of a step (offset, then gain):
    // typed into Anzeige, then AnzeigeExit and OKButtonClick.
    std::function<void(CalibrationStep step)> onReadingWanted;

    // [ms]
    static constexpr int kWaitMs = 1000;
    static constexpr int kResetMs = 500;
    static constexpr int kOffsetMs = 2000;

private:
    void initform();
    void cancelPendingSteps();
    // Runs a step of the task: an error escaping it ends the task, then goes on to the caller.
    void step(const std::function<void()> &body);
    // failure: the line that says why; empty for the last failed check.
    void endTask(bool ok, const QString &failure = {});
    void startTask();
    void takeReading();
    void confirmReading();
    void startPass(int expectedCount);
    void transferFinished();
    void evaluatePass();
    bool checkReply();
    void showFinishButtons();
    void startReadBack();
    void evaluateReadBack();
    void calibrationStep();
    void openReading(CalibrationStep step);
    void waittimerTimer();
    void resettimerTimer();
    void offsettimerTimer();
    void addInfoWithPort(Text entry);
    // Throws the refusal when the words a write would make from the main window's
    // configuration with these calibration values do not fit the meter.
    void refuseUnwritable(const meter::DeviceBlock &calibration);
    void refuse(const QList<meter::LimitViolation> &violations);

    link::Link &m_link;
    link::TransferCycle &m_cycle;
    TaskView &m_view;
    TaskHost &m_host;

    TaskState m_state;
    meter::DeviceBlock m_block;
    TaskObserver *m_observer = nullptr;
    std::optional<meter::Words> m_restoreWords; // a restore task writes these
    meter::Words m_written{};                   // the words of the last write pass
    std::optional<meter::Words> m_asFound;      // the words of this task's read pass
    std::optional<meter::Words> m_giveBack;
    std::optional<meter::Words> m_readBack;
    QString m_failure;          // the last failed check line
    qint64 m_reading = 0;       // the reading AnzeigeExit took
    bool m_verify = false;      // a read-back follows the last write pass
    bool m_readBackNext = false; // the pause ends in the read-back pass
    bool m_readBackPass = false; // the running pass reads back
    bool m_dialogActive = false;
    bool m_taskRunning = false;  // weiterbutton started the task and its end is not yet told
    bool m_passRunning = false;  // a pass was started and its end not yet evaluated
    bool m_readingOpen = false;  // Anzeige takes a reading
    bool m_readingTaken = false; // AnzeigeExit ran; OKButton may start the write pass

    std::unique_ptr<zor::OneShotTimer> m_waittimer;
    std::unique_ptr<zor::OneShotTimer> m_resettimer;
    std::unique_ptr<zor::OneShotTimer> m_offsettimer;
};

} // namespace zor::tasks
