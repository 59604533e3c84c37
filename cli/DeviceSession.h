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
        Failed,      // a pass was evaluated as failed, or a step reported an error
        InputEnded,  // standard input ended before a calibration reading, or gave none valid
        Stalled,     // a pass did not end: the line never fell silent
        Interrupted, // a signal stopped it
    };
    Result result = Result::Failed;
    QString reason; // the line that says why it did not succeed
    int signal = 0; // the first signal to stop that came during the task, if any
    std::optional<meter::Words> written;      // the words of the last write pass started
    std::optional<meter::Words> acknowledged; // those of the last pass the meter acknowledged
    std::optional<meter::Words> readBack;     // the read-back after it, when asked for and read
    // The read-back found words the meter did not store.
    bool readBackDiffers() const { return readBack && written && *readBack != *written; }
};

// The next line the technician types after the prompt; nullopt when the input has ended.
using LineSource = std::function<std::optional<QString>(const QString &prompt)>;

// Device tasks on one port without a window: runs the task sequence through its verbs and
// prints what it tells. Each run is one task from its preparation to its close, the pause
// after a successful pass included.
class DeviceSession : private tasks::TaskObserver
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
    TaskOutcome run(tasks::TaskKind kind, config::Record &record, const LineSource &readings = {});

    // Restores these words exactly (calibration words included) and reads them back.
    TaskOutcome restore(const meter::Words &words);
    // Read the meter back after the last write pass and compare (write and calibrate).
    void setVerifyAfterWrite(bool verify) { m_verify = verify; }
    // Told what each task does (the history); kept as long as the session.
    void setObserver(std::unique_ptr<tasks::TaskObserver> observer);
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
    TaskOutcome runTask(const tasks::TaskRequest &request, const LineSource &readings);
    void reportError(const QString &message);
    // False when the input ended before a reading.
    bool askReading(const LineSource &readings);
    void wait(int ms);
    void stopStalledPass();
    // A signal to stop has come since the last one was taken.
    bool signalled() const;
    void takeSignal();

    // What the sequence tells.
    void phaseEntered(const tasks::TaskState &state) override;
    void message(const tasks::Message &message) override;
    void readingRejected(const QString &text) override;
    void errorOccurred(const QString &text, const QString &boxText) override;
    void taskEnded(bool ok, const QString &failure) override;
    void taskInterrupted(const QString &why) override;

    Environment &m_env;
    Printer &m_printer;
    std::unique_ptr<link::Link> m_link;
    std::unique_ptr<link::TransferCycle> m_cycle;
    std::unique_ptr<zor::OneShotTimer> m_passLimit;
    std::unique_ptr<tasks::TaskObserver> m_observer; // outlives the sequence that tells it
    std::unique_ptr<tasks::TaskSequence> m_sequence;

    MemoLines m_memo;
    tasks::TaskState m_state; // as the sequence last told it
    QString m_lastInfo;
    QString m_error;
    bool m_ended = false;  // the task has ended, or an error stopped it
    bool m_failed = false; // the task ended without success, or an error was reported
    bool m_readingWanted = false;
    bool m_readingRejected = false;
    bool m_passOverdue = false;
    bool m_stalled = false;
    bool m_verify = false;
    QString m_inputStop;                 // why the readings stopped
    tasks::TaskFailure m_inputStopCoded; // the same in both languages, for the history
    QString m_interruption;              // why the task was interrupted
    int m_signalsTaken = 0;
};

} // namespace zor::cli
