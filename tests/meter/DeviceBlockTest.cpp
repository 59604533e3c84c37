// Frame layout and the word encoding of the meter's configuration.
#include "tests/support/TaskTestSupport.h"

#include "config/Numbers.h"
#include "meter/DeviceBlock.h"
#include "platform/Error.h"

#include <gtest/gtest.h>
#include <map>

using namespace zor;
using namespace zor::meter;
using config::ContactMode;
using test::q;

namespace {

class DeviceBlockTest : public ::testing::Test
{
protected:
    // Scaling texts such as " -0,5" are read with ',' as separator; TearDown restores the default
    // so that other suites parse as before.
    void SetUp() override { config::setDecimalSeparator(u','); }
    void TearDown() override { config::resetDecimalSeparator(); }
};

// ---- frame ----

TEST_F(DeviceBlockTest, SendBlockCarriesCommandZerosAndWordBytes)
{
    DeviceBlock block;
    // Word j is 0x0100 * (j + 1) + j, with high byte j + 1 and low byte j, so each byte shows
    // where it landed.
    for (int j = 0; j < kWordCount; ++j)
        block.ParamWords[j] = quint16(0x0100 * (j + 1) + j);
    SendBlock send;
    // Both buffers start filled with marks, so any cell the builder leaves alone still shows its
    // mark.
    send.fill(0xEE);
    std::array<quint8, 256> rec;
    rec.fill(0x77);

    BuildSendBlock(block, send, rec);

    EXPECT_EQ(send[0], kCommandByte);
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(send[i], 0) << "position " << i;
    // Word j goes low byte first to positions 33 + 2j and 34 + 2j, so the 16 words end at position
    // 64 and the frame is 65 bytes long.
    for (int j = 0; j < kWordCount; ++j) {
        EXPECT_EQ(send[33 + 2 * j], j) << "low byte of word " << j;
        EXPECT_EQ(send[34 + 2 * j], j + 1) << "high byte of word " << j;
    }
    EXPECT_EQ(rec[0], 0);
    EXPECT_EQ(rec[1], 0);
    EXPECT_EQ(rec[2], 0x77) << "only the two check cells are cleared";
}

TEST_F(DeviceBlockTest, ReplyIsUnpackedFromOddPositionsIntoBothWordSets)
{
    std::array<quint8, 256> rec;
    rec.fill(0x55); // the echoes at even positions must not leak into the words
    const Words stored = {0,      100,   8192,  2049,  128,   2,     3048,  2948,
                          0xBEEF, 10000, 12000, 10000, 12000, 11000, 10900, 1};
    // Word j's low byte sits at 3 + 4j and its high byte at 5 + 4j: the answers to send bytes 2j +
    // 1 and 2j + 2, each preceded by an echo.
    for (int j = 0; j < kWordCount; ++j) {
        rec[3 + 4 * j] = stored[j] & 0xFF;
        rec[5 + 4 * j] = stored[j] >> 8;
    }
    DeviceBlock block;
    UnpackReply(block, rec);
    EXPECT_EQ(block.ReadWords, stored);
    EXPECT_EQ(block.ParamWords, stored);
}

// Word 0 reads positions 3 and 5, both inside the 8 bytes (0xFFFF); word 1 has its low byte at 7
// but its high byte at 9, outside; word 2 starts at 11.
TEST_F(DeviceBlockTest, ShortReplyBufferReadsAsZeros)
{
    std::array<quint8, 8> rec;
    rec.fill(0xFF);
    DeviceBlock block;
    UnpackReply(block, rec);
    EXPECT_EQ(block.ReadWords[0], 0xFFFF);
    EXPECT_EQ(block.ReadWords[1], 0x00FF) << "high byte beyond the buffer";
    EXPECT_EQ(block.ReadWords[2], 0);
}

// ---- encoding ----

struct EncodeCase
{
    const char *name;
    qint32 zero;
    qint32 fullScale;
    const char *relaisOn;
    const char *relaisOff;
    ContactMode mode;
    bool plusOnly;
    qint32 gain;
    qint16 offset;
    std::map<int, quint16> words; // the words this case pins
};

// Each row pins only the words it lists. Word 1 holds the negated zero point as unsigned (100 →
// 65436, -100 → 100), word 3 the slope, word 4 the contact bits, words 6 and 7 the raw thresholds,
// and words 13 and 14 the thresholds as 10000 plus their display value (1000 → 11000, -1999 →
// 8001).
const EncodeCase kEncodeCases[] = {
    {"slope 2000 over 2000",
     0,
     2000,
     "1000",
     "900",
     ContactMode::Norm,
     false,
     0,
     0,
     {{1, 0}, {3, 2049}, {4, 128}, {6, 3048}, {7, 2948}, {13, 11000}, {14, 10900}, {15, 1}}},
    {"gain 8192 changes no threshold",
     0,
     2000,
     "1000",
     "900",
     ContactMode::Norm,
     false,
     8192,
     0,
     {{6, 3048}, {7, 2948}}},
    {"offset and gain enter the thresholds",
     0,
     2000,
     "1000",
     "900",
     ContactMode::Norm,
     false,
     16384,
     -3,
     {{6, 2545}, {7, 2495}}},
    {"negative zero point",
     -100,
     1900,
     "1000",
     "-1999",
     ContactMode::Norm,
     false,
     8200,
     0,
     {{1, 100}, {3, 2049}, {6, 3147}, {7, 151}, {14, 8001}}},
    {"positive zero point wraps",
     100,
     2100,
     "1000",
     "900",
     ContactMode::Norm,
     false,
     0,
     0,
     {{1, 65436}}},
    {"difference 31999 clamps", 0, 31999, "0", "0", ContactMode::Norm, false, 0, 0, {{3, 32767}}},
    {"difference 31998 stays", 0, 31998, "0", "0", ContactMode::Norm, false, 0, 0, {{3, 32766}}},
    {"difference -32000 clamps negative",
     0,
     -32000,
     "0",
     "0",
     ContactMode::Norm,
     false,
     0,
     0,
     {{3, 32770}}},
    {"difference -1 truncates to 0",
     0,
     -1,
     "1000",
     "0",
     ContactMode::Norm,
     false,
     0,
     0,
     {{3, 0}, {6, 3048}, {7, 2048}}},
    {"negative slope is read unsigned",
     0,
     -2000,
     "1000",
     "900",
     ContactMode::Norm,
     false,
     0,
     0,
     {{3, 63490}, {6, 2080}, {7, 2077}}},
    // Slope word 2: a display count is 1024 raw units. Beyond the word a raw threshold is
    // written as its nearest end, not as its low 16 bits (43008 and 52224 here).
    {"raw thresholds beyond the word are limited",
     0,
     1,
     "1000",
     "-1999",
     ContactMode::Norm,
     false,
     0,
     0,
     {{3, 2}, {6, 65535}, {7, 0}, {13, 11000}, {14, 8001}}},
    {"gwinv sets bit 6", 0, 2000, "1000", "1000", ContactMode::Inv, false, 0, 0, {{4, 192}}},
    {"polarity + clears bit 7", 0, 2000, "1000", "900", ContactMode::Norm, true, 0, 0, {{4, 0}}},
    {"gwno writes 5000 and 4500",
     0,
     2000,
     "1000",
     "900",
     ContactMode::No,
     true,
     0,
     0,
     {{4, 0}, {6, 5000}, {7, 4500}, {13, 11000}, {14, 10900}}},
};

class EncodeTable : public DeviceBlockTest, public ::testing::WithParamInterface<EncodeCase>
{
};

TEST_P(EncodeTable, Words)
{
    const EncodeCase &c = GetParam();
    config::Record r;
    r.zeroDisplay = c.zero;
    r.fullScaleDisplay = c.fullScale;
    r.relaisOn = config::padField(QString::fromLatin1(c.relaisOn));
    r.relaisOff = config::padField(QString::fromLatin1(c.relaisOff));
    r.contactMode = c.mode;
    r.plusOnly = c.plusOnly;
    DeviceBlock block;
    // Gain and offset live in the block, not the record; the encoder takes them from there into
    // the thresholds.
    block.GainFactor = c.gain;
    block.OffsetReading = c.offset;

    EncodeConfiguration(block, r);

    for (const auto &[word, value] : c.words)
        EXPECT_EQ(block.ParamWords[word], value) << "word " << word;
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTable, ::testing::ValuesIn(kEncodeCases), test::RowName());

TEST_F(DeviceBlockTest, ScalingWordsAndDecimalPoint)
{
    config::Record r;
    // With decimal point 3, word 5 takes the decimal point and words 9 to 12 take the first four
    // fields.
    test::setFields(r, {q(" -0,5"), q("12,35"), q("-1999"), q(" 9999"), q(" 2000"), q(" 2000")});
    r.decimalPoint = 3;
    DeviceBlock block;
    EncodeConfiguration(block, r);
    EXPECT_EQ(block.ParamWords[5], 3);
    EXPECT_EQ(block.ParamWords[9], 9950);
    EXPECT_EQ(block.ParamWords[10], 11235);
    EXPECT_EQ(block.ParamWords[11], 8001);
    EXPECT_EQ(block.ParamWords[12], 19999);
}

TEST_F(DeviceBlockTest, CalibrationWordsAndWord8AreKept)
{
    DeviceBlock block;
    // Words 0, 2 and 8 are not written by the encoder, so values set beforehand survive even an
    // empty record.
    block.ParamWords[0] = 65533;
    block.ParamWords[2] = 8200;
    block.ParamWords[8] = 0xBEEF;
    EncodeConfiguration(block, config::Record{});
    EXPECT_EQ(block.ParamWords[0], 65533);
    EXPECT_EQ(block.ParamWords[2], 8200);
    EXPECT_EQ(block.ParamWords[8], 0xBEEF);
}

TEST_F(DeviceBlockTest, BadScalingTextEndsTheGroupSilently)
{
    config::Record r;
    r.skalin2 = QStringLiteral("  1.5"); // '.' is no separator here
    DeviceBlock block;
    // Filling with 7 shows which words the encoder touched: word 9 is still written, words 10 to
    // 12 of the group keep 7, and later words are written again.
    block.ParamWords.fill(7);
    EncodeConfiguration(block, r);
    EXPECT_EQ(block.ParamWords[9], 10000);
    EXPECT_EQ(block.ParamWords[10], 7);
    EXPECT_EQ(block.ParamWords[11], 7);
    EXPECT_EQ(block.ParamWords[12], 7);
    EXPECT_EQ(block.ParamWords[13], 12000) << "the steps after the group still run";
    EXPECT_EQ(block.ParamWords[15], 1);
}

TEST_F(DeviceBlockTest, ThresholdThatIsNoIntegerThrowsAfterTheEarlierWords)
{
    config::Record r;
    r.zeroDisplay = 100;
    r.relaisOff = QStringLiteral("  abc");
    DeviceBlock block;
    // The throw comes while word 7 is encoded: words 1 and 6 are already written, while word 7 and
    // everything after it keep 7.
    block.ParamWords.fill(7);
    EXPECT_THROW(EncodeConfiguration(block, r), ConvertError);
    EXPECT_EQ(block.ParamWords[1], 65436);
    EXPECT_NE(block.ParamWords[6], 7);
    EXPECT_EQ(block.ParamWords[7], 7);
    EXPECT_EQ(block.ParamWords[15], 7);
}

TEST_F(DeviceBlockTest, TruncToWordWrapsAndCutsTowardZero)
{
    // Values are cut toward zero and then wrapped modulo 65536: -0.9 → 0, -1.5 → -1 → 65535,
    // 65536.7 → 65536 → 0; NaN gives 0.
    EXPECT_EQ(truncToWord(-0.9), 0);
    EXPECT_EQ(truncToWord(-1.5), 65535);
    EXPECT_EQ(truncToWord(65536.7), 0);
    EXPECT_EQ(truncToWord(-65537.2), 65535);
    EXPECT_EQ(truncToWord(1e20 + 65536.0 * 3), 0) << "a multiple of 65536 far beyond 64 bits";
    EXPECT_EQ(truncToWord(std::nan("")), 0);
}

// ---- decoding ----

struct DecodeCase
{
    const char *name;
    std::map<int, quint16> words;
    bool plusOnly;
    ContactMode mode;
    int decimalPoint;
    int checkedButton; // DP0 … DP4, -1 none
    test::Fields fields;
};

// clang-format off
const DecodeCase kDecodeCases[] = {
    {"polarity both, dp 2, 0 to 20 as 0 to 2000",
     {{4, 128}, {5, 2}, {6, 12000}, {9, 10000}, {10, 12000}, {11, 10000}, {12, 12000},
      {13, 11000}, {14, 10900}},
     false, ContactMode::Norm, 2, 2,
     {q("    0"), q("   20"), q("    0"), q(" 2000"), q(" 1000"), q("  900")}},
    {"5000 is gwno even with bit 6",
     {{4, 64}, {5, 0}, {6, 5000}, {9, 10000}, {10, 12000}, {11, 10000}, {12, 12000},
      {13, 11000}, {14, 10900}},
     true, ContactMode::No, 0, 4,
     {q("    0"), q("   20"), q("    0"), q(" 2000"), q(" 1000"), q("  900")}},
    {"bit 6 gives gwinv",
     {{4, 192}, {5, 4}, {6, 3048}, {9, 10000}, {10, 12000}, {11, 10000}, {12, 12000},
      {13, 11000}, {14, 11000}},
     false, ContactMode::Inv, 4, 0,
     {q("    0"), q("   20"), q("    0"), q(" 2000"), q(" 1000"), q(" 1000")}},
    {"fractions and negatives",
     {{4, 128}, {5, 0x0301}, {9, 9950}, {10, 11235}, {11, 8001}, {12, 19999}, {13, 8001},
      {14, 8001}},
     false, ContactMode::Norm, 1, 3,
     {q(" -0,5"), q("12,35"), q("-1999"), q(" 9999"), q("-1999"), q("-1999")}},
};
// clang-format on

class DecodeTable : public DeviceBlockTest, public ::testing::WithParamInterface<DecodeCase>
{
};

// Word 4 bit 7 means both polarities, and bit 6 means inverted contacts unless word 6 holds 5000,
// which means none. Word 5 gives the decimal point (0x0301 decodes as 1), and the only checked
// button is DP(4 − decimal point): 2 → DP2, 0 → DP4, 4 → DP0, 1 → DP3.
TEST_P(DecodeTable, Record)
{
    const DecodeCase &c = GetParam();
    DeviceBlock block;
    for (const auto &[word, value] : c.words)
        block.ReadWords[word] = value;
    config::Record r;
    test::RecordingEffects fx;

    DecodeConfiguration(block, r, fx);

    EXPECT_EQ(r.plusOnly, c.plusOnly);
    EXPECT_EQ(r.contactMode, c.mode);
    EXPECT_EQ(r.decimalPoint, c.decimalPoint);
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(r.dp[b], b == c.checkedButton) << "DP" << b;
    EXPECT_EQ(test::fieldsOf(r), c.fields);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTable, ::testing::ValuesIn(kDecodeCases), test::RowName());

TEST_F(DeviceBlockTest, DecimalPointAboveFourChecksNoButtonAndIsKept)
{
    DeviceBlock block;
    // Word 5 holds 7, outside the buttons' range 0 to 4.
    block.ReadWords = {0, 0, 0, 0, 128, 7, 0, 0, 0, 10000, 12000, 10000, 12000, 11000, 10900, 1};
    config::Record r;
    // DP2 starts checked, so the test shows that decoding clears it rather than leaving it.
    r.dp = {false, false, true, false, false};
    test::RecordingEffects fx;
    DecodeConfiguration(block, r, fx);
    EXPECT_EQ(r.decimalPoint, 7);
    EXPECT_EQ(r.dp, (std::array<bool, 5>{}));
}

TEST_F(DeviceBlockTest, EncodedConfigurationDecodesBack)
{
    config::Record r;
    test::setFields(r, {q("    4"), q("   20"), q(" -500"), q(" 1500"), q("  700"), q("  700")});
    r.contactMode = ContactMode::Inv;
    r.plusOnly = false;
    r.decimalPoint = 1;
    DeviceBlock block;
    EncodeConfiguration(block, r);
    // The encoded words are copied into ReadWords, which is where decoding reads them.
    block.ReadWords = block.ParamWords;

    config::Record back;
    test::RecordingEffects fx;
    DecodeConfiguration(block, back, fx);
    EXPECT_EQ(test::fieldsOf(back), test::fieldsOf(r));
    EXPECT_EQ(back.contactMode, r.contactMode);
    EXPECT_EQ(back.plusOnly, r.plusOnly);
    EXPECT_EQ(back.decimalPoint, r.decimalPoint);
}

} // namespace
