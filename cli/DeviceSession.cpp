#include "cli/DeviceSession.h"

#include "cli/Output.h"
#include "link/Link.h"
#include "link/Port.h"
#include "link/TransferCycle.h"
#include "platform/Error.h"
#include "platform/SignalWatch.h"
#include "tasks/TaskTexts.h"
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
// A read gives the meter its words back, which the meter needs: said plainly, where the window
// says "reprogram device..." and "write data to".
const Phrase kGivingWordsBack{"%1: das Gerät bekommt seine eigenen Wörter unverändert zurück, wie "
                              "es sie nach dem Lesen braucht",
                              "%1: giving the meter its own words back unchanged, as it needs "
                              "after a read"};
const Phrase kRead{"%1: gelesen; das Gerät hält seine Wörter unverändert",
                   "%1: read; the meter holds its words unchanged"};
const Phrase kNoValidReading{"nach %1 ungültigen Eingaben keine Anzeige",
                             "no display reading after %1 invalid ones"};
const Phrase kNotAReading{"'%1' ist keine Anzeige: bitte eine ganze Zahl von -1999 bis 9999 "
                          "eingeben",
                          "'%1' is not a display reading: type a whole number from -1999 to 9999"};

// What the masked display field can hold: a sign and up to five digits in five places.
bool isDisplayReading(const QString &text)
{
    static const QRegularExpression reading(QStringLiteral("^[+-]?[0-9]+$"));
    return text.size() <= kReadingWidth && reading.match(text).hasMatch();
}

} // namespace

DeviceSession::DeviceSession(Environment &env, const PortChoice &port, const QString &portName,
                             Printer &printer)
    : m_env(env), m_printer(printer)
{
    m_link = std::make_unique<link::Link>(env.scheduler(), env.makePort(port));
    m_link->PortName = portName;
    m_link->PortNumber = port.number;
    // Both interface switches ticked: a closed task leaves the meter powered, the signal on.
    m_link->PowerOn = true;
    m_link->SignalOn = true;
    m_link->reportLine = [this](const QString &line) { m_printer.message(line); };

    m_cycle = std::make_unique<link::TransferCycle>(env.scheduler(), *m_link);
    m_cycle->onStatus = [this](const QString &status) { m_printer.transferStatus(status); };
    m_cycle->onProgress = [this](int percent) { m_printer.transferProgress(percent); };
    m_cycle->onCloseWindow = [this] {
        m_passLimit->stop();
        m_printer.transferEnd();
    };

    m_passLimit = env.scheduler().createTimer(kPassLimitMs, [this] { m_passOverdue = true; });
    m_sequence = std::make_unique<tasks::TaskSequence>(env.scheduler(), *m_link, *m_cycle);
    m_sequence->addObserver(this);
    // A signal to stop ends a task at a point of its own; the meter gets its words back.
    m_env.watchSignals(true);
}

DeviceSession::~DeviceSession()
{
    m_env.watchSignals(false);
    m_cycle->onStatus = nullptr;
    m_cycle->onProgress = nullptr;
    m_cycle->onCloseWindow = nullptr;
}

void DeviceSession::setObserver(std::unique_ptr<tasks::TaskObserver> observer)
{
    m_sequence->removeObserver(m_observer.get());
    m_observer = std::move(observer);
    m_sequence->addObserver(m_observer.get());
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

void DeviceSession::reportError(const QString &message)
{
    if (m_error.isEmpty()) m_error = message;
    m_failed = true;
    m_ended = true;
}

TaskOutcome DeviceSession::run(tasks::TaskKind kind, config::Record &record,
                               const LineSource &readings)
{
    tasks::TaskRequest request;
    request.kind = kind;
    request.record = &record;
    request.effects = &m_memo;
    request.verifyAfterWrite = m_verify;
    return runTask(request, readings);
}

TaskOutcome DeviceSession::runTask(const tasks::TaskRequest &request, const LineSource &readings)
{
    m_memo.lines.clear();
    m_lastInfo.clear();
    m_error.clear();
    m_interruption.clear();
    m_ended = m_failed = false;
    m_readingWanted = m_passOverdue = m_stalled = false;

    m_sequence->prepare(request);
    m_sequence->start();

    bool inputEnded = false;
    while (!m_ended && !inputEnded) {
        const bool moved = m_env.runUntil(
            [this] { return m_ended || m_readingWanted || m_passOverdue || signalled(); });
        if (signalled()) {
            takeSignal();
        } else if (!moved) {
            reportError(say(kHalted));
        } else if (m_passOverdue) {
            stopStalledPass();
        } else if (m_readingWanted) {
            m_readingWanted = false;
            inputEnded = !askReading(readings);
        }
    }

    // After a successful pass the meter is switched off and on again: let it restart with
    // the words just written before the task closes.
    if (!m_failed && !inputEnded)
        wait(tasks::TaskSequence::kWaitMs + tasks::TaskSequence::kResetMs + kAfterStepMs);
    if (signalled()) takeSignal(); // after the task's end: nothing more to stop
    if (inputEnded) m_sequence->cancel(m_inputStopCoded);
    m_sequence->close();

    // Failure lines name the port they happened on.
    const auto onPort = [this](const QString &text) {
        return text.contains(m_link->PortName) ? text
                                               : m_link->PortName + QStringLiteral(": ") + text;
    };
    TaskOutcome outcome;
    outcome.signal = m_env.interruption().signal;
    outcome.written = m_sequence->meterWords().written;
    outcome.acknowledged = m_sequence->meterWords().lastAcknowledged;
    outcome.readBack = m_sequence->meterWords().readBack;
    if (!m_interruption.isEmpty()) {
        outcome.result = TaskOutcome::Result::Interrupted;
        outcome.reason = m_interruption;
    } else if (inputEnded) {
        outcome.result = TaskOutcome::Result::InputEnded;
        outcome.reason = m_inputStop;
    } else if (m_stalled) {
        outcome.result = TaskOutcome::Result::Stalled;
        outcome.reason = onPort(m_error.isEmpty() ? say(kNeverSilent) : m_error);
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
    m_inputStopCoded = {tasks::TaskFailure::Code::Stopped,
                        {say(kInputEnded, 0), say(kInputEnded, 1)}};
    // A typo is asked again; an input that never gives a reading ends the calibration.
    for (int invalid = 0; readings && invalid <= kReadingRetries; ++invalid) {
        const std::optional<QString> line = readings(T(Text::ReadTheDisplay));
        if (signalled()) return true; // the task stops for the signal, not for the input
        if (!line) return false;
        const QString text = line->trimmed();
        if (isDisplayReading(text)) {
            m_readingRejected = false;
            m_sequence->enterReading(text.rightJustified(kReadingWidth));
            if (!m_readingRejected) {
                if (!m_ended) m_sequence->confirmReading();
                return true;
            }
            m_readingWanted = false; // asked again here
        }
        m_printer.error(say(kNotAReading).arg(*line));
    }
    m_inputStop = say(kNoValidReading).arg(kReadingRetries + 1);
    m_inputStopCoded = {tasks::TaskFailure::Code::Stopped,
                        {say(kNoValidReading, 0).arg(kReadingRetries + 1),
                         say(kNoValidReading, 1).arg(kReadingRetries + 1)}};
    return false;
}

TaskOutcome DeviceSession::restore(const meter::Words &words)
{
    tasks::TaskRequest request;
    request.kind = tasks::TaskKind::Restore;
    request.restoreWords = words;
    return runTask(request, {});
}

void DeviceSession::wait(int ms)
{
    bool done = false;
    const auto timer = m_env.scheduler().createTimer(ms, [&done] { done = true; });
    timer->start();
    m_env.runUntil([this, &done] { return done || signalled(); });
}

bool DeviceSession::signalled() const
{
    return m_env.interruption().count > m_signalsTaken;
}

void DeviceSession::takeSignal()
{
    const Interruption noted = m_env.interruption();
    m_signalsTaken = noted.count;
    m_sequence->interrupt(SignalWatch::name(noted.signal));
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

void DeviceSession::phaseEntered(const tasks::TaskState &state)
{
    m_state = state;
    switch (state.phase) {
    case tasks::Phase::Reading:
        m_printer.message(tasks::taskTitle(state.kind));
        [[fallthrough]];
    case tasks::Phase::Writing:
    case tasks::Phase::ReadingBack:
        m_passLimit->stop();
        m_passLimit->start();
        break;
    case tasks::Phase::AwaitingReading:
        m_readingWanted = true;
        break;
    default:
        break;
    }
}

void DeviceSession::message(const tasks::Message &message)
{
    using Kind = tasks::MessageKind;
    // zorcfg names the words no configured meter holds, and why a task was interrupted, itself
    // as errors.
    if (message.kind == Kind::Warning || message.text == m_interruption) return;
    if (m_state.kind == tasks::TaskKind::Read && m_state.phase != tasks::Phase::Asking) {
        // Past its read pass a read only gives the meter its words back.
        // Its end is said when it ends.
        if (message.kind == Kind::Pass || message.kind == Kind::Result) return;
        if (message.kind == Kind::Step) {
            m_printer.message(say(kGivingWordsBack).arg(m_link->PortName));
            return;
        }
    }
    m_lastInfo = message.text;
    m_printer.message(message.text);
}

void DeviceSession::readingRejected(const QString &)
{
    m_readingRejected = true;
}

void DeviceSession::errorOccurred(const QString &text, const QString &)
{
    reportError(text);
}

void DeviceSession::taskInterrupted(const QString &why)
{
    m_interruption = why;
    m_ended = true;
    m_failed = true;
}

void DeviceSession::taskEnded(bool ok, const QString &)
{
    m_ended = true;
    if (!ok) m_failed = true;
    if (ok && m_state.kind == tasks::TaskKind::Read)
        m_printer.message(say(kRead).arg(m_link->PortName));
}

} // namespace zor::cli
