#pragma once

#include "cli/ConfigFile.h"
#include "cli/Zorcfg.h"
#include "tasks/TaskSequence.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zor::link {
class Link;
class TransferCycle;
} // namespace zor::link

namespace zor::cli {

class Printer;

struct TaskOutcome
{
    enum class Result {
        Succeeded,
        Failed,     // a pass was evaluated as failed, or a handler reported an error
        InputEnded, // standard input ended before a calibration reading, or gave none valid
        Stalled,    // a pass did not end: the line never fell silent
    };
    Result result = Result::Failed;
    QString reason;                     // the line that says why it did not succeed
    std::optional<meter::Words> written; // the words of the last write pass started
    std::optional<meter::Words> readBack; // the read-back after it, when asked for and read
    // The read-back found words the meter did not store.
    bool readBackDiffers() const { return readBack && written && *readBack != *written; }
};

// The next line the technician types after the prompt; nullopt when the input has ended.
using LineSource = std::function<std::optional<QString>(const QString &prompt)>;

// The task dialog without a window: the sequence's view and host for one port. Each run is
// one task from the dialog's reset to its close, the pause after a successful pass included.
class DeviceSession : private tasks::TaskView, private tasks::TaskHost
{
public:
    DeviceSession(Environment &env, const PortChoice &port, const QString &portName,
                  Printer &printer);
    ~DeviceSession() override;

    // The device behind the port.
    QString deviceName() const;
    // Opens and closes the port: throws zor::Error naming the port when it cannot be opened.
    void probe();
    // Runs one task on record: encoded for a write, decoded into after a read.
    TaskOutcome run(tasks::TaskKindValue kind, config::Record &record,
                    const LineSource &readings = {});

    // Restores these words exactly (calibration words included) and reads them back.
    TaskOutcome restore(const meter::Words &words);
    // Read the meter back after the last write pass and compare (write and calibrate).
    void setVerifyAfterWrite(bool verify) { m_verify = verify; }
    // Told what each task does (the history); kept as long as the session.
    void setObserver(std::unique_ptr<tasks::TaskObserver> observer)
    {
        m_observer = std::move(observer);
        m_sequence->setObserver(m_observer.get());
    }
    // The words as found of a calibration that wrote to the meter and did not complete.
    const std::optional<meter::Words> &wordsToGiveBack() const
    {
        return m_sequence->wordsToGiveBack();
    }
    void forgetWordsToGiveBack() { m_sequence->forgetWordsToGiveBack(); }

    const meter::DeviceBlock &block() const { return m_sequence->block(); }
    // Memo lines of the last decode into the record (warnings of the recompute).
    const QStringList &memo() const { return m_memo.lines; }

    // Longest a transfer cycle may take before it counts as stalled [ms]
    static constexpr int kPassLimitMs = 30000;
    // A reading that is no display reading is asked again this often at most.
    static constexpr int kReadingRetries = 3;

private:
    // Calls a handler; an error it throws fails the task, as the error box would report it.
    void handle(const std::function<void()> &handler);
    void reportError(const QString &message);
    // False when the input ended before a reading.
    bool askReading(const LineSource &readings);
    void wait(int ms);
    void stopStalledPass();

    // TaskView
    void clearInfo() override {}
    void addInfo(const QString &line) override;
    // zorcfg names them itself, as errors after the task (readWordsHold).
    void addReadWarning(const QStringList &) override {}
    void setInfoColour(tasks::InfoColour) override {}
    void setLabel1(const QString &) override {}
    void setTasklabel(const QString &text) override;
    void setCaption(tasks::Control, const QString &) override {}
    void setVisible(tasks::Control, bool) override {}
    void setEnabled(tasks::Control, bool) override {}
    void setFocus(tasks::Control) override {}
    QString anzeigeText() const override { return m_anzeige; }
    void setAnzeigeText(const QString &text) override { m_anzeige = text; }
    void showTransferWindow() override;
    void activate() override {}

    // TaskHost: both interface switches ticked, nothing else of a main window.
    bool TaskCalibrate() const override
    {
        return m_kind == tasks::TaskKindValue::CalibrateAndWrite;
    }
    bool TaskConfigure() const override { return m_kind != tasks::TaskKindValue::Read; }
    config::Record &record() override { return *m_record; }
    config::Effects &effects() override { return m_memo; }
    void recordDecoded() override {}
    bool switchpowerChecked() const override { return true; }
    bool switchsignalChecked() const override { return true; }
    void startPowerontimer() override {}
    void startTimer2() override {}
    void startTimer3() override {}
    void disableSwitchpower() override {}
    void disableSwitchsignal() override {}
    std::optional<meter::Words> restoreWords() const override { return m_restore; }
    bool verifyAfterWrite() const override { return m_verify; }

    // The error box: an error escaping a handler of the sequence's timers fails the task.
    class ErrorBox;

    Environment &m_env;
    Printer &m_printer;
    std::unique_ptr<ErrorBox> m_errorBox;
    std::unique_ptr<link::Link> m_link;
    std::unique_ptr<link::TransferCycle> m_cycle;
    std::unique_ptr<zor::OneShotTimer> m_passLimit;
    std::unique_ptr<tasks::TaskObserver> m_observer; // outlives the sequence that tells it
    std::unique_ptr<tasks::TaskSequence> m_sequence;

    tasks::TaskKindValue m_kind = tasks::TaskKindValue::Read;
    config::Record *m_record = nullptr;
    MemoLines m_memo;
    QString m_anzeige;
    QString m_lastInfo;
    QString m_error;
    std::optional<meter::Words> m_written;
    bool m_started = false; // weiterbutton was clicked: the task runs
    bool m_ended = false;   // the task has ended, or an error stopped it
    bool m_failed = false;  // the task ended without success, or an error was reported
    bool m_readingWanted = false;
    bool m_passOverdue = false;
    bool m_stalled = false;
    bool m_verify = false;
    std::optional<meter::Words> m_restore;
    QString m_inputStop; // why the readings stopped
};

} // namespace zor::cli
