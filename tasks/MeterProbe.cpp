/*
 * Runs one read pass against the meter on a single port and turns the reply into a ProbeResult,
 * and then into text lines. start() reserves the port and sets the interface lines; if the port
 * opened, it builds the read frame into the TransferCycle's buffers and begins it. When the cycle
 * ends it calls finished(), which evaluates the received bytes, closes and releases the port, and
 * hands the result to onFinished. cancel() stops a running cycle without a result. probeText() and
 * answerKey() render a ProbeResult for people and as a fixed key.
 */
#include "tasks/MeterProbe.h"

#include "config/Scaling.h"
#include "link/Link.h"
#include "link/Port.h"
#include "link/TransferCycle.h"
#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

namespace zor::tasks {

namespace {

// %1 is the port name; %2–%3 is the input range from words 9 and 10; %4…%5 is the display range
// from words 11 and 12; %6 names the decimal point. All are filled in by probeText().
constexpr Phrase kAnswers{"%1: Messgerät antwortet: %2–%3 → %4…%5, Dezimalpunkt %6",
                          "%1: meter answers: %2–%3 → %4…%5, decimal point %6"};
constexpr Phrase kNoRange{"(Einheit mA oder V: den Eingangsbereich hält das Gerät nicht)",
                          "(unit mA or V: the meter does not hold the input range)"};
constexpr Phrase kNoMeter{
    "%1: das Interface antwortet, aber kein Messgerät (nur sein Echo kam zurück)",
    "%1: the interface answers, but no meter (only its echo came back)"};
constexpr Phrase kWrongAcknowledgement{
    "%1: falsche Antwort des Messgeräts (Quittung %2 statt 166)",
    "%1: wrong answer from the meter (acknowledgement %2 instead of 166)"};
constexpr Phrase kIncomplete{"%1: unvollständige Antwort des Messgeräts (%2 von %3 Bytes)",
                             "%1: incomplete answer from the meter (%2 of %3 bytes)"};

} // namespace

MeterProbe::MeterProbe(zor::Scheduler &scheduler, std::unique_ptr<link::Port> port, int portNumber,
                       const QString &portName)
    : m_link(std::make_unique<link::Link>(scheduler, std::move(port)))
{
    m_link->PortName = portName;
    m_link->PortNumber = portNumber;
    // The cycle takes a reference to *m_link, so it is built after the link. Because m_cycle is
    // declared after m_link, it is also destroyed first.
    m_cycle = std::make_unique<link::TransferCycle>(scheduler, *m_link);
    // The callbacks capture this. The probe owns the cycle, so they cannot outlive it.
    m_cycle->onFinished = [this] { finished(); };
    m_cycle->onProgress = [this](int percent) {
        // onProgress is checked on every call, so it may be set or cleared after construction.
        if (onProgress) onProgress(percent);
    };
}

MeterProbe::~MeterProbe()
{
    // This keeps a running cycle from calling finished() on a destroyed probe and drops the port
    // reservation. It does nothing when idle.
    cancel();
}

bool MeterProbe::running() const
{
    return m_cycle->running();
}

void MeterProbe::start()
{
    // A second start() while running is ignored and gives no second result.
    if (running()) return;
    link::Port &port = m_link->port();
    // Nobody else opens the device between the cycle's closing and opening it.
    port.reserve(true);
    m_link->SetInterfaceLines(m_link->PortName, true, true, true);
    const QString cause = m_link->lastFailureLine(m_link->PortName);
    // A non-empty last failure line from SetInterfaceLines is taken to mean the port did not open.
    // The cycle is never begun, so running() stays false and a later start() can try again.
    if (!cause.isEmpty()) {
        port.reserve(false);
        ProbeResult result;
        result.answer = ProbeResult::Answer::PortNotOpen;
        result.cause = cause;
        if (onFinished) onFinished(result);
        return;
    }
    meter::DeviceBlock block;
    meter::BuildSendBlock(block, m_cycle->SendBuffer, m_cycle->RecBuffer);
    // evaluate() compares RecCount against this to judge the reply's length.
    m_cycle->ExpectedCount = meter::kReadReplyBytes;
    m_cycle->begin();
}

void MeterProbe::cancel()
{
    if (!running()) return;
    m_cycle->cancel();
    m_link->port().reserve(false);
}

void MeterProbe::finished()
{
    const ProbeResult result = evaluate();
    // The result is evaluated from the buffers first. It goes out only after the port is closed
    // and released, so the handler sees a free port.
    m_link->port().close();
    m_link->port().reserve(false);
    if (onFinished) onFinished(result);
}

ProbeResult MeterProbe::evaluate() const
{
    ProbeResult r;
    const link::TransferCycle &c = *m_cycle;
    r.received = c.RecCount;
    // The second byte is recorded before any check, so a WrongAnswer can later show the
    // acknowledgement.
    r.acknowledgement = c.RecBuffer[1];
    // Without the command byte in front, not even the interface's echo came back. A recorded
    // opening failure then tells PortNotOpen apart from NoInterface.
    if (c.RecBuffer[0] != meter::kCommandByte) {
        // The cycle opens the port afresh: it may have failed there.
        r.cause = m_link->lastFailureLine(m_link->PortName);
        r.answer =
            r.cause.isEmpty() ? ProbeResult::Answer::NoInterface : ProbeResult::Answer::PortNotOpen;
        return r;
    }
    // A lone first byte is only the interface's echo of the command byte, so no meter answered.
    if (c.RecCount < 2) {
        r.answer = ProbeResult::Answer::NoMeter;
        return r;
    }
    // One byte more than expected still counts as complete, as for a task's read pass.
    if (c.RecBuffer[1] != meter::kCommandByte ||
        (c.RecCount != c.ExpectedCount && c.RecCount != c.ExpectedCount + 1)) {
        // With ExpectedCount N, replies of N or N+1 bytes pass. N−1 or N+2 bytes, or a wrong
        // second byte, give WrongAnswer.
        r.answer = ProbeResult::Answer::WrongAnswer;
        return r;
    }
    meter::DeviceBlock block;
    // Only a Meter result carries words; for every other answer, words stays empty.
    meter::UnpackReply(block, c.RecBuffer);
    r.answer = ProbeResult::Answer::Meter;
    r.words = block.ReadWords;
    return r;
}

QStringList probeText(const ProbeResult &r, const QString &portName, int language)
{
    using Answer = ProbeResult::Answer;
    // Each failure answer returns a single line; only Meter falls through to the words below.
    switch (r.answer) {
    case Answer::PortNotOpen:
        return {r.cause};
    case Answer::NoInterface:
        return {T(Text::NoInterfaceAt, language) + portName};
    case Answer::NoMeter:
        return {say(kNoMeter, language).arg(portName)};
    case Answer::WrongAnswer:
        // A WrongAnswer with the right acknowledgement can only have failed on length, so that
        // case reports received bytes against kReadReplyBytes.
        if (r.acknowledgement != meter::kCommandByte)
            return {say(kWrongAcknowledgement, language).arg(portName).arg(r.acknowledgement)};
        return {
            say(kIncomplete, language).arg(portName).arg(r.received).arg(meter::kReadReplyBytes)};
    case Answer::Meter:
        break;
    }
    // value_or returns a temporary; binding it to a const reference keeps it alive for the lambdas
    // below.
    const meter::Words &w = r.words.value_or(meter::Words{});
    const int dp = meter::decimalPointOf(w);
    const auto display = [&w, dp](int word) {
        return config::FormatDisplayText(meter::unbiased(w[std::size_t(word)]), dp);
    };
    const auto input = [&w, language](int word) {
        return meter::numberText(meter::unbiasedHundredths(w[std::size_t(word)]), 2, language);
    };
    QStringList lines{say(kAnswers, language)
                          .arg(portName, input(9), input(10), display(11), display(12),
                               meter::decimalPointName(dp, language)) +
                      u' ' + say(kNoRange, language)};
    // Warning lines are added only when checkReadWords finds words no configured meter holds.
    const auto garbled = meter::checkReadWords(w);
    if (!garbled.isEmpty()) lines << meter::readWarning(garbled, language);
    return lines;
}

QString answerKey(ProbeResult::Answer answer)
{
    // WrongAnswer, and any value outside the enum, fall through to "wrongAnswer".
    switch (answer) {
    case ProbeResult::Answer::Meter:
        return QStringLiteral("meter");
    case ProbeResult::Answer::PortNotOpen:
        return QStringLiteral("portNotOpen");
    case ProbeResult::Answer::NoInterface:
        return QStringLiteral("noInterface");
    case ProbeResult::Answer::NoMeter:
        return QStringLiteral("noMeter");
    case ProbeResult::Answer::WrongAnswer:
        break;
    }
    return QStringLiteral("wrongAnswer");
}

} // namespace zor::tasks
