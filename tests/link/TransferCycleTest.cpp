/*
 * Checks the transfer cycle against a simulated meter on a virtual clock, with every time in
 * milliseconds from the cycle's start. The CycleTest fixture logs port operations, status texts,
 * line changes and the end callbacks; run() takes a frame and an expected reply count, carries a
 * cycle to its end and returns the start time the checks measure from. The helpers below turn
 * those logs and the receive buffer into plain lists, and expectedReply() builds a healthy meter's
 * answer, so a timeline or a reply is compared in one expression.
 */
#include "tests/link/LinkFixture.h"

#include <functional>

namespace zor::link::test {
using namespace zor::sim;
namespace {

// Entries of a "<ms> <text>" log from t0 on, with times relative to t0, up to limit [ms].
QStringList since(const QStringList &log, qint64 t0, qint64 limit)
{
    QStringList out;
    for (const QString &entry : log) {
        // section(' ', 1) keeps everything after the first space, so texts with spaces survive.
        // Example: t0 = 1000, limit 2530: "3530 write 166" becomes "2530 write 166", while "999
        // close" (-1) and "3600 x" (2600) are dropped.
        const qint64 ms = entry.section(QLatin1Char(' '), 0, 0).toLongLong() - t0;
        if (ms >= 0 && ms <= limit)
            out << QStringLiteral("%1 %2").arg(ms).arg(entry.section(QLatin1Char(' '), 1));
    }
    return out;
}

std::vector<quint8> received(const TransferCycle &cycle)
{
    // RecCount keeps counting bytes that no longer fit, so it is capped at kRecCapacity before the
    // buffer is sliced.
    const int n = std::min(cycle.RecCount, TransferCycle::kRecCapacity);
    return {cycle.RecBuffer.begin(), cycle.RecBuffer.begin() + n};
}

// The reply of a healthy meter: echo and answer for every sent byte.
std::vector<quint8> expectedReply(const std::vector<quint8> &sent, const Words &stored)
{
    // Each sent byte yields its echo and then an answer: byte 0 is answered with 166, bytes 1 to
    // 32 with the stored words low byte first (byte 1 → low of word 0, byte 32 → high of word 15),
    // later bytes with 0. A 33-byte frame gives 66 bytes, a 65-byte frame 130.
    std::vector<quint8> reply;
    for (size_t k = 0; k < sent.size(); ++k) {
        reply.push_back(sent[k]);
        if (k == 0)
            reply.push_back(166);
        else if (k <= 32)
            reply.push_back(k % 2 ? stored[(k - 1) / 2] & 0xFF : stored[(k - 1) / 2] >> 8);
        else
            reply.push_back(0);
    }
    return reply;
}

TEST_F(CycleTest, ResetPhaseTimeline)
{
    prepare();
    const qint64 t0 = run(frame(), 66);

    // The port closes at once and reopens at 300 ms with RTS and DTR at 0; RTS is set to 0 again
    // at 1000 ms and DTR to 1 at 1500 ms, the receive buffer is purged at 1000, 1500 and 2500 ms,
    // and the first byte leaves 30 ms after the last purge.
    EXPECT_EQ(since(port->ops, t0, 2530),
              QStringList({"0 close", "300 select 1", "300 open", "300 rts0", "300 dtr0",
                           "1000 rts0", "1000 purgeRx", "1500 dtr1", "1500 purgeRx", "2500 purgeRx",
                           "2530 write 166"}));
    EXPECT_EQ(since(status, t0, 60000), QStringList({"0 reset...", "2500 transfer data..."}));

    QStringList events;
    for (const LineEvent &e : meter->lineEvents)
        events << QStringLiteral("%1 %2%3").arg(e.ms).arg(QLatin1Char(e.line)).arg(int(e.level));
    // Opening applies the remembered levels for a moment: too short to start the meter.
    EXPECT_EQ(since(events, t0, 2530),
              QStringList({"0 R0", "0 D0", "300 R1", "300 D1", "300 R0", "300 D0", "1500 D1"}));
    EXPECT_TRUE(cycle.TransferStarted);
}

TEST_F(CycleTest, SendRuleSendsTheNextCellAfterEachEvenCountBelowExpected)
{
    meter->noInterface = true; // the test plays the meter
    for (int k = 0; k < 128; ++k)
        cycle.SendBuffer[k] = quint16(0x5A00 + 10 + k); // only the low byte goes out
    // With 8 expected replies only the counts 2, 4 and 6 trigger a send; at 8 the expected count
    // is reached and nothing more goes out.
    cycle.ExpectedCount = 8;
    prepare();
    cycle.begin();
    clock.advance(2530);
    // Only the first cell has gone out; without an interface nothing is echoed, so every reply
    // below is injected by the test.
    ASSERT_EQ(meter->written, std::vector<quint8>({10}));

    struct Step
    {
        int n;
        int sent; // -1: nothing
    };
    // Cells 11, 12 and 13 follow the second, fourth and sixth reply byte; odd counts and counts of
    // 8 or more send nothing.
    const Step steps[] = {{1, -1}, {2, 11}, {3, -1}, {4, 12}, {5, -1},
                          {6, 13}, {7, -1}, {8, -1}, {9, -1}, {10, -1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "reply byte " << s.n);
        meter->written.clear();
        port->inject({quint8(s.n)});
        // A byte is taken 30 ms after it arrives, so at 29 ms neither the count nor the sender has
        // moved.
        clock.advance(29);
        EXPECT_TRUE(meter->written.empty()) << "not before 30 ms";
        clock.advance(1);
        EXPECT_EQ(cycle.RecCount, s.n);
        EXPECT_EQ(meter->written,
                  s.sent < 0 ? std::vector<quint8>{} : std::vector<quint8>{quint8(s.sent)});
    }
    EXPECT_EQ(progress, 100) << "10 of 8 shows as 100";
}

TEST_F(CycleTest, ReadPassExchangesSixtySixBytes)
{
    meter->setWords(sampleWords());
    prepare();
    const qint64 t0 = run(frame(), 66);

    EXPECT_EQ(meter->written, frame());
    EXPECT_EQ(cycle.RecCount, 66);
    EXPECT_EQ(received(cycle), expectedReply(frame(), sampleWords()));
    EXPECT_EQ(progress, 100);
    // Byte k leaves at 2530 + 32k ms; the last answer plus 500 ms of silence ends the cycle.
    EXPECT_EQ(finishedAt - t0, 2530 + 32 * 32 + 2 + 500);
    EXPECT_EQ(finished, 1);
    // The window closes in the same step as the end, and the port is already closed by then.
    EXPECT_EQ(windowClosedAt, finishedAt);
    EXPECT_FALSE(portOpenAtFinish);
}

TEST_F(CycleTest, WritePassExchangesOneHundredThirtyBytesAndTheMeterStartsWithTheNewWords)
{
    Words fresh{};
    // Example: j = 0 gives 0xF00F, j = 1 gives 0xEF0E.
    for (int j = 0; j < 16; ++j)
        fresh[j] = quint16(0xF00F - 0x0101 * j);
    meter->setWords(sampleWords());
    prepare();
    run(frame(&fresh), 130);

    EXPECT_EQ(meter->written, frame(&fresh));
    EXPECT_EQ(cycle.RecCount, 130);
    // The answers still carry the words the meter held before, not the ones being written.
    EXPECT_EQ(received(cycle), expectedReply(frame(&fresh), sampleWords()));
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(meter->words(), sampleWords()) << "new words wait for the next start";

    // Dropping the first line for 500 ms and raising it again starts the meter anew; it takes the
    // new words exactly 500 ms after the line returns.
    link->SetInterfaceLines(link->PortName, false, true, false);
    clock.advance(500);
    link->SetInterfaceLines(link->PortName, true, true, false);
    clock.advance(499);
    EXPECT_EQ(meter->words(), sampleWords());
    clock.advance(1);
    EXPECT_EQ(meter->words(), fresh);
}

// One row of the fault table: a setup applied to meter and port before run(), and the count,
// percent, end time and message line count it must yield.
struct FaultCase
{
    const char *name;
    std::function<void(VirtualMeter &, VirtualMeterPort &)> setup;
    int recCount;
    int progress;
    qint64 endsAt; // after the window was shown [ms]; -1: not checked
    int messageLines;
    bool healthyBytes = true; // what arrived is the start of a healthy reply
};

class CycleFaults : public CycleTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(CycleFaults, CycleEndsBySilenceWithWhatArrived)
{
    const FaultCase &c = GetParam();
    meter->setWords(sampleWords());
    prepare();
    c.setup(*meter, *port);
    const qint64 t0 = run(frame(), 66);

    EXPECT_EQ(cycle.RecCount, c.recCount);
    EXPECT_EQ(progress, c.progress);
    if (c.endsAt >= 0) {
        EXPECT_EQ(finishedAt - t0, c.endsAt);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(portOpenAtFinish);
    EXPECT_EQ(lines.size(), c.messageLines);
    if (c.healthyBytes) {
        const auto healthy = expectedReply(frame(), sampleWords());
        const auto got = received(cycle);
        // Only the first 66 bytes are compared, so bytes beyond a healthy reply do not count
        // against the row.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::min<size_t>(got.size(), 66),
                               healthy.begin()));
    }
}

// Without any reply the cycle ends by 500 ms of silence at 3000 ms; a lone echo at 2531 ms moves
// that to 3031 ms and shows 1 of 66 as 2 %. With 400 ms answers each byte takes 432 ms. Dropping
// reply 10 stops at 11 (17 %); three extra bytes after reply 65 give 69.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleFaults,
    ::testing::Values(
        FaultCase{"no_interface", [](VirtualMeter &m, VirtualMeterPort &) { m.noInterface = true; },
                  0, 0, 3000, 0},
        FaultCase{"port_cannot_be_opened",
                  [](VirtualMeter &, VirtualMeterPort &p) { p.cannotOpen = {1}; }, 0, 0, 3000, 3},
        FaultCase{"interface_without_meter",
                  [](VirtualMeter &m, VirtualMeterPort &) { m.noMeter = true; }, 1, 2, 3031, 0},
        FaultCase{"meter_not_started_in_time",
                  [](VirtualMeter &m, VirtualMeterPort &) { m.startUpMs = 1100; }, 1, 2, 3031, 0},
        FaultCase{"answer_slower_than_the_timeout",
                  [](VirtualMeter &m, VirtualMeterPort &) { m.answerDelayMs = 600; }, 1, 2, 3031,
                  0},
        FaultCase{"slow_answers_within_the_timeout",
                  [](VirtualMeter &m, VirtualMeterPort &) { m.answerDelayMs = 400; }, 66, 100,
                  2530 + 32 * 432 + 402 + 500, 0},
        FaultCase{"wrong_acknowledgement",
                  [](VirtualMeter &m, VirtualMeterPort &) { m.acknowledgement = 0x99; }, 66, 100,
                  -1, 0, false},
        FaultCase{"lost_byte_stops_the_sender",
                  [](VirtualMeter &m, VirtualMeterPort &) { m.dropReplies = {10}; }, 11, 17, -1, 0,
                  false},
        FaultCase{"extra_bytes_are_counted",
                  [](VirtualMeter &m, VirtualMeterPort &) {
                      m.extraAfterReply = {{65, 3}};
                  },
                  69, 100, -1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CycleTest, WrongAcknowledgementAndLostByteArriveAsTheyAre)
{
    meter->setWords(sampleWords());
    meter->acknowledgement = 0x99;
    meter->dropReplies = {10};
    prepare();
    run(frame(), 66);
    // Reply 10 is the echo of byte 5; once it is lost the count stays odd, so the send rule never
    // fires again and the cycle stops at 11.
    ASSERT_EQ(cycle.RecCount, 11);
    EXPECT_EQ(cycle.RecBuffer[1], 0x99);
    EXPECT_EQ(cycle.RecBuffer[10], sampleWords()[2] & 0xFF)
        << "the answer to byte 5 took the lost echo's place";
}

TEST_F(CycleTest, BytesBeyondTheBufferAreCountedButNotStored)
{
    const Words words = sampleWords();
    meter->setWords(words);
    meter->extraAfterReply = {{129, 300}};
    meter->extraByte = 0xEE;
    prepare();
    run(frame(&words), 130);

    // Every arriving byte is counted, 130 + 300 = 430, while storing stops at the buffer's end.
    EXPECT_EQ(cycle.RecCount, 430);
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(meter->written.size(), 65u) << "nothing sent after the expected count";
    const auto reply = expectedReply(frame(&words), words);
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), cycle.RecBuffer.begin()));
    EXPECT_TRUE(std::all_of(cycle.RecBuffer.begin() + 130, cycle.RecBuffer.end(),
                            [](quint8 b) { return b == 0xEE; }));
}

TEST_F(CycleTest, ANotificationWithoutAByteKeepsTheSilenceTimeoutRunning)
{
    meter->noInterface = true;
    prepare();
    cycle.ExpectedCount = 66;
    const qint64 t0 = clock.nowMs();
    cycle.begin();
    clock.advance(2600);

    // A data notification with nothing to read restarts the 500 ms silence timer without counting
    // a byte.
    cycle.RS232DataRecived(1);
    EXPECT_TRUE(cycle.Timer1->isActive());
    EXPECT_EQ(cycle.RecCount, 0);
    clock.runUntilIdle();
    EXPECT_EQ(finishedAt - t0, 3100) << "restarted by the notification";
}

TEST_F(CycleTest, AStrayByteOutsideTheTransferIsDiscardedWithBothBuffersPurged)
{
    meter->setWords(sampleWords());
    prepare();
    // Arriving while no cycle runs, the bytes cause both buffers to be purged instead of being
    // taken.
    port->inject({0x42, 0x43}); // between two cycles
    clock.advance(0);
    EXPECT_EQ(port->opNames(), QStringList({"purgeRx", "purgeTx"}));
    EXPECT_EQ(port->bytesWaiting(), 0);
}

TEST_F(CycleTest, AStrayByteInTheResetPhaseIsNotCounted)
{
    meter->setWords(sampleWords());
    prepare();
    for (int k = 0; k < 33; ++k)
        cycle.SendBuffer[k] = frame()[k];
    cycle.ExpectedCount = 66;
    cycle.begin();
    clock.advance(1200);
    port->ops.clear();
    port->inject({0x42, 0x43});
    clock.advance(0);
    EXPECT_EQ(port->opNames(), QStringList({"purgeRx", "purgeTx"}));
    clock.runUntilIdle();
    EXPECT_EQ(cycle.RecCount, 66);
    EXPECT_EQ(received(cycle), expectedReply(frame(), sampleWords()));
}

TEST_F(CycleTest, ClosingTheWindowClosesThePortAndTheCycleRunsOn)
{
    meter->setWords(sampleWords());
    prepare();
    cycle.ExpectedCount = 66;
    cycle.SendBuffer[0] = 166;
    const qint64 t0 = clock.nowMs();
    cycle.begin();
    // Closing at 1200 ms leaves the cycle without a port; its timers still run, and it ends by
    // silence at 3000 ms with nothing received.
    clock.advance(1200);
    cycle.windowClosed();
    EXPECT_FALSE(port->isOpen());
    clock.runUntilIdle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(finishedAt - t0, 3000);
    EXPECT_EQ(cycle.RecCount, 0);
}

TEST_F(CycleTest, CancellingStopsEveryStepWithoutAnEnd)
{
    for (int atMs : {200, 1200, 2800}) { // reset phase, power-up wait, exchange
        SCOPED_TRACE(atMs);
        meter->setWords(sampleWords());
        prepare();
        cycle.ExpectedCount = 66;
        cycle.SendBuffer[0] = 166;
        finished = 0;
        windowClosedAt = -1;
        cycle.begin();
        clock.advance(atMs);
        // The written count at the cancel is kept to prove that no byte goes out afterwards.
        const std::size_t written = meter->written.size();
        cycle.cancel();
        EXPECT_FALSE(cycle.running());
        EXPECT_EQ(windowClosedAt, clock.nowMs());
        EXPECT_FALSE(port->isOpen());
        port->ops.clear();
        // The clock must reach idle within 10 s: no step of the cancelled cycle may still be
        // pending.
        EXPECT_TRUE(clock.runUntilIdle(10000));
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(port->ops.isEmpty()) << port->ops.join(", ").toStdString();
        EXPECT_EQ(meter->written.size(), written);
    }
}

// One row of the stop table: when the stop is requested and what must have happened by the end.
// afterMs counts from the last stored byte, or from the request itself in the reset phase.
struct StopCase
{
    const char *name;
    enum class When { BeforeBegin, ResetPhase, ReplyTaken, ByteSent } when;
    int n;         // ReplyTaken: the reply count; ByteSent: the bytes sent
    bool echoOnly; // an interface without a meter
    int written;   // bytes the meter got
    int recCount;
    bool stopped; // ended as stopped, not finished
    int afterMs;  // from the last byte taken (or the request) to the end
};

class StopRequest : public CycleTest, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(StopRequest, TheCycleEndsAtTheNextPointBetweenBytes)
{
    using When = StopCase::When;
    const StopCase &c = GetParam();
    meter->setWords(sampleWords());
    meter->noMeter = c.echoOnly;
    prepare();
    int stopped = 0;
    qint64 stoppedAt = -1;
    cycle.onStopped = [&] {
        ++stopped;
        stoppedAt = clock.nowMs();
    };
    qint64 lastTakenAt = -1;
    int sent = 0;
    // Stored and written bytes are watched here, so a stop can be requested at an exact reply
    // count or after an exact number of written bytes.
    cycle.onLinkEvent = [&](TransferCycle::LinkEvent event, quint8) {
        if (event == TransferCycle::LinkEvent::ByteStored) {
            lastTakenAt = clock.nowMs();
            if (c.when == When::ReplyTaken && cycle.RecCount == c.n) cycle.requestStop();
        }
        if (event == TransferCycle::LinkEvent::ByteWritten && ++sent == c.n &&
            c.when == When::ByteSent)
            cycle.requestStop();
    };
    const std::vector<quint8> bytes = frame();
    for (size_t k = 0; k < bytes.size(); ++k)
        cycle.SendBuffer[k] = bytes[k];
    cycle.ExpectedCount = 66;

    if (c.when == When::BeforeBegin) cycle.requestStop();
    cycle.begin();
    if (c.when == When::ResetPhase) {
        clock.advance(1200);
        // In the reset phase the end time is measured from the request, which ends the cycle at
        // once.
        lastTakenAt = clock.nowMs();
        cycle.requestStop();
    }
    EXPECT_TRUE(clock.runUntilIdle(60000));

    EXPECT_EQ(stopped, c.stopped ? 1 : 0);
    EXPECT_EQ(finished, c.stopped ? 0 : 1);
    EXPECT_FALSE(cycle.running());
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(int(meter->written.size()), c.written);
    EXPECT_EQ(cycle.RecCount, c.recCount);
    if (c.stopped) {
        EXPECT_EQ(stoppedAt - lastTakenAt, c.afterMs);
        EXPECT_EQ(windowClosedAt, stoppedAt);
    }
}

// A stop during the write delay keeps the next byte from leaving; a stop right after byte 10 is
// sent still takes its echo and answer (20 replies). After the last reply the cycle stops without
// the 500 ms silence; with echo only, the silence is what ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopRequest,
    ::testing::Values(StopCase{"no_cycle_running_the_request_is_forgotten",
                               StopCase::When::BeforeBegin, 0, false, 33, 66, false, 0},
                      StopCase{"reset_phase_at_once_nothing_sent", StopCase::When::ResetPhase, 0,
                               false, 0, 0, true, 0},
                      StopCase{"write_delay_the_next_byte_is_not_sent", StopCase::When::ReplyTaken,
                               20, false, 10, 20, true, 0},
                      StopCase{"byte_sent_its_two_replies_first", StopCase::When::ByteSent, 10,
                               false, 10, 20, true, 0},
                      StopCase{"last_reply_taken_no_silence_waited_for", StopCase::When::ReplyTaken,
                               66, false, 33, 66, true, 0},
                      StopCase{"echo_only_the_silence_ends_it", StopCase::When::ByteSent, 1, true,
                               1, 1, true, 500}),
    [](const auto &info) { return std::string(info.param.name); });

// The cycle's news reach the windows later than it raised them (the link's own thread): news
// of a cycle that a later begin() or cancel() overtook never reach them, or a new pass would
// take the old one's end for its own.
class QueuedCycleTest : public LinkTest
{
protected:
    // The Link gets a QueuedDispatch, so its news wait until deliver() is called, while calls the
    // test makes on the cycle report directly.
    QueuedCycleTest()
    {
        auto p = std::make_unique<VirtualMeterPort>(clock);
        p->meter().setWords(sampleWords());
        queuedLink = std::make_unique<Link>(clock, std::move(p), dispatch);
        cycle = std::make_unique<TransferCycle>(clock, *queuedLink);
        cycle->onStatus = [this](const QString &s) { shown << s; };
        cycle->onProgress = [this](int percent) { progress = percent; };
        cycle->onCloseWindow = [this] { shown << QStringLiteral("close"); };
        cycle->onFinished = [this] { shown << QStringLiteral("finished"); };
        queuedLink->SetInterfaceLines(queuedLink->PortName, true, true, true);
        clock.advance(1000);
        const std::vector<quint8> bytes = frame();
        for (size_t k = 0; k < bytes.size(); ++k)
            cycle->SendBuffer[k] = bytes[k];
        cycle->ExpectedCount = 66;
    }

    QueuedDispatch dispatch;
    std::unique_ptr<Link> queuedLink;
    std::unique_ptr<TransferCycle> cycle;
    QStringList shown;
    int progress = -1;
};

TEST_F(QueuedCycleTest, ANewBeginDropsTheNewsOfTheCycleBefore)
{
    cycle->begin();
    EXPECT_EQ(shown, QStringList({"reset..."})) << "a window's own call shows at once";
    EXPECT_EQ(progress, 0);
    EXPECT_TRUE(clock.runUntilIdle(60000));
    EXPECT_EQ(shown, QStringList({"reset..."})) << "the link's own news wait";

    // A second begin() before delivery: the first cycle's queued news are dropped, and only the
    // new cycle's own status appears.
    cycle->begin();
    dispatch.deliver();
    EXPECT_EQ(shown, QStringList({"reset...", "reset..."}));
    EXPECT_EQ(progress, 0);

    // Only now does the second cycle's news arrive, ending with the window closing and the finish.
    EXPECT_TRUE(clock.runUntilIdle(60000));
    dispatch.deliver();
    EXPECT_EQ(shown,
              QStringList({"reset...", "reset...", "transfer data...", "close", "finished"}));
    EXPECT_EQ(progress, 100);
}

TEST_F(QueuedCycleTest, ACancelDropsTheNewsNotYetShown)
{
    cycle->begin();
    clock.advance(2800); // in the exchange
    // The cancel shows its close at once; the exchange status queued at 2500 ms is never shown,
    // and the progress stays at 0.
    cycle->cancel();
    EXPECT_EQ(shown, QStringList({"reset...", "close"}));
    dispatch.deliver();
    EXPECT_TRUE(clock.runUntilIdle(10000));
    dispatch.deliver();
    EXPECT_EQ(shown, QStringList({"reset...", "close"}));
    EXPECT_EQ(progress, 0);
}

// How the port disappears, and what the following cycle on the same port must get: a port that
// closes itself serves again, while one whose I/O or opening fails yields nothing and three
// message lines.
struct VanishCase
{
    const char *name;
    VirtualMeterPort::Vanish how;
    int nextRecCount; // the cycle after
    int nextMessageLines;
};

class VanishingPort : public CycleTest, public ::testing::WithParamInterface<VanishCase>
{
};

TEST_P(VanishingPort, CycleEndsWithoutHarmAndTheNextOneSeesTheDevice)
{
    const VanishCase &c = GetParam();
    meter->setWords(sampleWords());
    prepare();
    port->vanishAfter(5, c.how);
    run(frame(), 66);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(cycle.RecCount, 8) << "the replies up to the fourth byte";
    EXPECT_FALSE(portOpenAtFinish);
    EXPECT_TRUE(lines.isEmpty());

    // A second run on the same fixture shows whether the port recovered; finished counts both
    // cycles.
    run(frame(), 66);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(cycle.RecCount, c.nextRecCount);
    EXPECT_EQ(lines.size(), c.nextMessageLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VanishingPort,
    ::testing::Values(VanishCase{"closes_itself", VirtualMeterPort::Vanish::ClosesItself, 66, 0},
                      VanishCase{"reads_and_writes_fail", VirtualMeterPort::Vanish::IoFails, 0, 3},
                      VanishCase{"open_fails", VirtualMeterPort::Vanish::OpenFails, 0, 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProgressPercent, RoundsHalvesToEvenAndStopsAtOneHundred)
{
    struct Row
    {
        int received, expected, percent;
    };
    // Half values go to the even neighbour: 1 of 8 is 12.5 → 12, 3 of 8 is 37.5 → 38, 1 of 200 is
    // 0.5 → 0, 3 of 200 is 1.5 → 2. Counts above the expected one stay at 100, and an expected
    // count of 0 yields 0.
    const Row rows[] = {{0, 66, 0},      {1, 66, 2},      {33, 66, 50},    {1, 8, 12},
                        {3, 8, 38},      {1, 200, 0},     {3, 200, 2},     {129, 130, 99},
                        {130, 130, 100}, {131, 130, 100}, {430, 130, 100}, {5, 0, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(progressPercent(r.received, r.expected), r.percent)
            << r.received << " of " << r.expected;
}

} // namespace
} // namespace zor::link::test
