// The meter model on its own: when written words become the meter's, with and without DTR.
#include "tests/link/LinkFixture.h"

namespace zor::link::test {
using namespace zor::sim;
namespace {

class MeterModel : public ::testing::Test
{
protected:
    MeterModel()
    {
        meter.transmit = [this](quint8 byte) { replies.push_back(byte); };
        meter.setWords(sampleWords());
    }

    // Sends a frame as the transfer cycle does, one byte after the two replies of the last.
    void exchange(const std::vector<quint8> &bytes)
    {
        replies.clear();
        for (quint8 b : bytes) {
            meter.receive(b);
            clock.advance(32);
        }
    }

    // A read frame; the words answered at the odd reply positions.
    Words readWords()
    {
        exchange(frame());
        Words w{};
        for (int j = 0; j < 16 && replies.size() >= std::size_t(4 * j + 6); ++j)
            w[j] = quint16(replies[4 * j + 3] | (replies[4 * j + 5] << 8));
        return w;
    }

    zor::VirtualClock clock;
    VirtualMeter meter{clock};
    std::vector<quint8> replies;
};

struct TakeOverCase
{
    const char *name;
    bool dtrLine; // the host drives DTR; else the meter is powered without it (a pty)
    int frameGapMs;
    bool powerCycle; // DTR off at 1000 ms, on at 1500 ms after the write frame
    bool newWords;   // the next read frame answers with the written words
};

void PrintTo(const TakeOverCase &c, std::ostream *os)
{
    *os << c.name;
}

class WrittenWords : public MeterModel, public ::testing::WithParamInterface<TakeOverCase>
{
};

TEST_P(WrittenWords, BecomeTheMetersOwnAtItsNextStart)
{
    const TakeOverCase &c = GetParam();
    meter.frameGapMs = c.frameGapMs;
    if (c.dtrLine)
        meter.setDtr(true);
    else
        meter.powerWithoutDtr();
    clock.advance(meter.startUpMs);
    ASSERT_TRUE(meter.ready());

    Words fresh{};
    for (int j = 0; j < 16; ++j)
        fresh[j] = quint16(0xF00F - 0x0101 * j);
    exchange(frame(&fresh));
    ASSERT_EQ(meter.pendingWords(), fresh);

    if (c.powerCycle) {
        clock.advance(1000);
        meter.setDtr(false);
        clock.advance(500);
        meter.setDtr(true);
    }
    clock.advance(2500); // at least the reset phase of the next cycle
    EXPECT_EQ(meter.words(), c.newWords ? fresh : sampleWords());
    EXPECT_EQ(readWords(), c.newWords ? fresh : sampleWords());
    EXPECT_EQ(replies[1], 166) << "the read frame was taken as a new command";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenWords,
    ::testing::Values(
        TakeOverCase{"pty_the_silence_stands_for_the_restart", false, 1500, false, true},
        TakeOverCase{"dtr_line_silence_alone_keeps_the_old_words", true, 1500, false, false},
        TakeOverCase{"dtr_line_restart_by_the_supply", true, 1500, true, true},
        TakeOverCase{"dtr_line_without_frame_gap", true, 0, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MeterModel, TheSilenceTakesTheWordsOnlyAfterTheFrameGap)
{
    meter.frameGapMs = 1500;
    meter.powerWithoutDtr();
    clock.advance(meter.startUpMs);
    Words fresh = sampleWords();
    fresh[5] = 4711;
    exchange(frame(&fresh)); // the last byte went 32 ms ago
    clock.advance(1500 - 32 - 1);
    EXPECT_EQ(meter.words(), sampleWords());
    clock.advance(1);
    EXPECT_EQ(meter.words(), fresh);
    EXPECT_FALSE(meter.pendingWords());
}

TEST_F(MeterModel, TheFirstDtrRequestTakesOverTheSupply)
{
    meter.powerWithoutDtr();
    clock.advance(meter.startUpMs);
    ASSERT_TRUE(meter.ready());
    EXPECT_FALSE(meter.dtrSeen());

    meter.setDtr(false); // the host opens its port with DTR off
    EXPECT_TRUE(meter.dtrSeen());
    EXPECT_FALSE(meter.powered());
    EXPECT_FALSE(meter.ready());
    EXPECT_TRUE(meter.lineEvents.empty()) << "DTR was never on";

    const qint64 on = clock.nowMs();
    meter.setDtr(true);
    clock.advance(meter.startUpMs - 1);
    EXPECT_FALSE(meter.ready());
    clock.advance(1);
    EXPECT_TRUE(meter.ready());
    EXPECT_EQ(meter.lineEvents, (std::vector<LineEvent>{{on, 'D', true}}));
}

} // namespace
} // namespace zor::link::test
