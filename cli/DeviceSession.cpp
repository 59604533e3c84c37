#include "cli/DeviceSession.h"

#include "cli/Output.h"
#include "link/Link.h"
#include "link/Port.h"
#include "link/TransferCycle.h"
#include "platform/Desktop.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QRegularExpression>
#include <exception>

namespace zor::cli {

namespace {

// Our own waits end this long after the sequence's timers of the same length [ms].
constexpr int kAfterStepMs = 100;
constexpr int kReadingWidth = 5;

const Phrase kHalted{"die Aufgabe kam zum Stillstand", "the task came to a halt"};
const Phrase kInputEnded{"die Eingabe endete vor der Anzeige",
                         "the input ended before the display reading"};
const Phrase kNeverSilent{"die Übertragung endete nicht, die Leitung wurde nie still",
                          "the transfer did not end, the line never fell silent"};
const Phrase kDidNotEnd{"die Übertragung endete nicht", "the transfer did not end"};
const Phrase kNoValidReading{"nach %1 ungültigen Eingaben keine Anzeige",
                             "no display reading after %1 invalid ones"};
const Phrase kNotAReading{"'%1' ist keine Anzeige: bitte eine ganze Zahl von -9999 bis 99999 "
                          "eingeben",
                          "'%1' is not a display reading: type a whole number from -9999 to 99999"};

// What the masked field Anzeige can hold: a sign and up to five digits in five places.
bool isDisplayReading(const QString &text)
{
    static const QRegularExpression reading(QStringLiteral("^[+-]?[0-9]+$"));
    return text.size() <= kReadingWidth && reading.match(text).hasMatch();
}

} // namespace

class DeviceSession::ErrorBox : public Desktop
{
public:
    explicit ErrorBox(DeviceSession &session) : m_session(session) { setDesktop(this); }
    ~ErrorBox() override { setDesktop(nullptr); }

    void beep() override {}
    void errorBox(const QString &message) override { m_session.reportError(message); }
    Answer askYesNoCancel(const QString &) override { return Answer::Cancel; }
    std::optional<QString> openFileName(const QList<FileFilter> &, const QString &,
                                        const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QList<FileFilter> &, const QString &,
                                        const QString &) override
    {
        return std::nullopt;
    }
    void openUrl(const QString &) override {}

private:
    DeviceSession &m_session;
};

DeviceSession::DeviceSession(Environment &env, const PortChoice &port, const QString &portName,
                             Printer &printer)
    : m_env(env), m_printer(printer), m_errorBox(std::make_unique<ErrorBox>(*this))
{
    m_link = std::make_unique<link::Link>(env.scheduler(), env.makePort(port));
    m_link->PortName = portName;
    m_link->PortNumber = port.number;
    m_link->reportLine = [this](const QString &line) { m_printer.message(line); };

    m_cycle = std::make_unique<link::TransferCycle>(env.scheduler(), *m_link);
    m_cycle->onStatus = [this](const QString &status) { m_printer.transferStatus(status); };
    m_cycle->onProgress = [this](int percent) { m_printer.transferProgress(percent); };
    m_cycle->onCloseWindow = [this] {
        m_passLimit->stop();
        m_printer.transferEnd();
    };

    m_passLimit = env.scheduler().createTimer(kPassLimitMs, [this] { m_passOverdue = true; });
    m_sequence = std::make_unique<tasks::TaskSequence>(env.scheduler(), *m_link, *m_cycle,
                                                       static_cast<tasks::TaskView &>(*this),
                                                       static_cast<tasks::TaskHost &>(*this));
    m_sequence->onTaskEnded = [this](bool ok) {
        m_ended = true;
        if (!ok) m_failed = true;
    };
    m_sequence->onReadingWanted = [this](tasks::CalibrationStep) { m_readingWanted = true; };
}

DeviceSession::~DeviceSession()
{
    m_cycle->onStatus = nullptr;
    m_cycle->onProgress = nullptr;
    m_cycle->onCloseWindow = nullptr;
}

QString DeviceSession::deviceName() const
{
    return m_link->port().deviceName(m_link->PortNumber);
}

void DeviceSession::probe()
{
    // The device is this session's from here on: another program's task cannot slip in
    // between the passes of ours.
    m_link->port().reserve(true);
    m_link->probePort(m_link->PortNumber);
}

void DeviceSession::handle(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Error &e) {
        reportError(e.message(Language));
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
}

void DeviceSession::reportError(const QString &message)
{
    if (m_error.isEmpty()) m_error = message;
    m_failed = true;
    m_ended = true;
}

TaskOutcome DeviceSession::run(tasks::TaskKindValue kind, config::Record &record,
                               const LineSource &readings)
{
    m_kind = kind;
    m_record = &record;
    m_memo.lines.clear();
    m_anzeige.clear();
    m_lastInfo.clear();
    m_error.clear();
    m_written.reset();
    m_started = m_ended = m_failed = false;
    m_readingWanted = m_passOverdue = m_stalled = false;

    handle([this] { m_sequence->FormShow(); });
    m_started = true;
    if (!m_ended) handle([this] { m_sequence->weiterbuttonClick(); });

    bool inputEnded = false;
    while (!m_ended && !inputEnded) {
        const bool moved =
            m_env.runUntil([this] { return m_ended || m_readingWanted || m_passOverdue; });
        if (!moved) {
            reportError(say(kHalted));
        } else if (m_passOverdue) {
            stopStalledPass();
        } else if (m_readingWanted) {
            m_readingWanted = false;
            inputEnded = !askReading(readings);
        }
    }

    // After a successful pass the meter is switched off and on again: let it restart with
    // the words just written before the dialog closes.
    if (!m_failed && !inputEnded)
        wait(tasks::TaskSequence::kWaitMs + tasks::TaskSequence::kResetMs + kAfterStepMs);
    if (inputEnded) m_sequence->abandonTask(m_inputStop);
    handle([this] { m_sequence->FormClose(); });

    // Failure lines name the port they happened on.
    const auto onPort = [this](const QString &text) {
        return text.contains(m_link->PortName) ? text
                                               : m_link->PortName + QStringLiteral(": ") + text;
    };
    TaskOutcome outcome;
    outcome.written = m_written;
    outcome.readBack = m_sequence->readBackWords();
    if (inputEnded) {
        outcome.result = TaskOutcome::Result::InputEnded;
        outcome.reason = m_inputStop;
    } else if (m_stalled) {
        outcome.result = TaskOutcome::Result::Stalled;
        outcome.reason =
            onPort(m_error.isEmpty() ? say(kNeverSilent) : m_error);
    } else if (!m_error.isEmpty()) {
        outcome.reason = onPort(m_error);
    } else if (m_failed) {
        outcome.reason = onPort(m_lastInfo);
    } else {
        outcome.result = TaskOutcome::Result::Succeeded;
    }
    return outcome;
}

bool DeviceSession::askReading(const LineSource &readings)
{
    // The step switches the meter off and on and, for the offset, the signal off: the
    // display is worth reading only after that.
    wait(tasks::TaskSequence::kOffsetMs + kAfterStepMs);
    m_inputStop = say(kInputEnded);
    // A typo is asked again; an input that never gives a reading ends the calibration.
    for (int invalid = 0; readings && invalid <= kReadingRetries; ++invalid) {
        const std::optional<QString> line = readings(T(Text::ReadTheDisplay));
        if (!line) return false;
        const QString text = line->trimmed();
        if (isDisplayReading(text)) {
            m_anzeige = text.rightJustified(kReadingWidth);
            handle([this] { m_sequence->AnzeigeExit(); });
            if (!m_ended) handle([this] { m_sequence->OKButtonClick(); });
            return true;
        }
        m_printer.error(say(kNotAReading).arg(*line));
    }
    m_inputStop = say(kNoValidReading).arg(kReadingRetries + 1);
    return false;
}

TaskOutcome DeviceSession::restore(const meter::Words &words)
{
    m_restore = words;
    config::Record unused; // a restore encodes and decodes nothing
    TaskOutcome outcome = run(tasks::TaskKindValue::Restore, unused);
    m_restore.reset();
    return outcome;
}

void DeviceSession::wait(int ms)
{
    bool done = false;
    const auto timer = m_env.scheduler().createTimer(ms, [&done] { done = true; });
    timer->start();
    m_env.runUntil([&done] { return done; });
}

void DeviceSession::stopStalledPass()
{
    m_passOverdue = false;
    if (m_stalled) {
        // Even the closed port did not end it.
        reportError(say(kDidNotEnd));
        return;
    }
    m_stalled = true;
    // Closing the port stops the stream; the cycle then ends by its silence timeout.
    m_cycle->windowClosed();
    m_passLimit->start();
}

void DeviceSession::addInfo(const QString &line)
{
    m_lastInfo = line;
    m_printer.message(line);
}

void DeviceSession::setTasklabel(const QString &text)
{
    // Before the start it holds the dialog's question, which nobody answers here.
    if (m_started) m_printer.message(text);
}

void DeviceSession::showTransferWindow()
{
    if (m_cycle->ExpectedCount == meter::kWriteReplyBytes)
        m_written = m_sequence->block().ParamWords;
    m_passLimit->stop();
    m_passLimit->start();
    m_cycle->begin();
}

} // namespace zor::cli
