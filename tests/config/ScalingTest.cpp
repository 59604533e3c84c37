/*
 * Drives the scaling recompute of a config Record through tables. Two scaling points (skalin,
 * skalout) define a line, with slope = (skalout2 − skalout1) / (skalin2 − skalin1). zeroDisplay
 * and fullScaleDisplay are the line at input 0 and at the 20 that the fixture's full scale gives.
 * The test input is mapped through the line into the padded testout text, and fx records beeps and
 * message texts. ConfigFixture supplies r and fx; each test changes only the fields it varies
 * before calling RecomputeScaling or a Select function. Further tests cover display formatting for
 * each decimal point, contact pictures and threshold order, what an unguarded throw leaves behind,
 * range selection and the decimal point buttons.
 */
#include "tests/config/ConfigTestSupport.h"

#include "platform/Error.h"

#include <vector>

namespace zor::config::test {
namespace {

using test::PrintTo;

// Scaling point texts, test input, decimal point and polarity of one recompute.
struct ScalingCase
{
    const char *name;
    // Field texts as typed. The test passes them through setPoints and padField before
    // recomputing.
    const char *skalin1, *skalout1, *skalin2, *skalout2, *testin1;
    // Selects the display form, as FormatDisplayText shows: 4 gives no decimals, 3, 2 and 1 give
    // that many decimals, and 0 gives a trailing comma.
    int decimalPoint;
    // When set, a negative result is shown as zero, written with the current decimal point.
    bool plusOnly;
    double slope;
    std::int32_t zeroDisplay, fullScaleDisplay;
    const char *testout;
    std::vector<Event> events;
};

// The numbers can be traced by hand. For FourToTwenty the slope is 1000 / (20 − 4) = 62.5, zero is
// −4 × 62.5 = −250, and the test is 2 × 62.5 − 250 = −125, shown with two decimals as " -1,25".
// TestHalfDown gives 12.5 → 12 and TestHalfUp gives 37.5 → 38 (half to even). Positive values
// above 9999 show as 9999, while negatives below −1999 keep all their digits and raise the beep
// plus NegativeWithoutMinus.
const ScalingCase kScalingCases[] = {
    {"Defaults", "0", "0", "20", "2000", "20", 4, false, 100, 0, 2000, "  2000", {}},
    {"DefaultsHalfInput", "0", "0", "20", "2000", "10", 4, false, 100, 0, 2000, "  1000", {}},
    {"FourToTwentyNegative", "4", "0", "20", "1000", "2", 2, false, 62.5, -250, 1000, " -1,25", {}},
    {"FourToTwentyPlusOnly", "4", "0", "20", "1000", "2", 2, true, 62.5, -250, 1000, "  0,00", {}},
    {"TestHalfDown", "0", "0", "10", "125", "1", 4, false, 12.5, 0, 250, "    12", {}},
    {"TestHalfUp", "0", "0", "10", "125", "3", 4, false, 12.5, 0, 250, "    38", {}},
    {"ZeroPointHalfToEven", "1", "0", "3", "5", "0", 4, false, 2.5, -2, 48, "    -2", {}},
    {"AboveDisplayDP0", "0", "0", "15", "9000", "20", 4, false, 600, 0, 12000, "  9999", {}},
    {"AboveDisplayDP1", "0", "0", "15", "9000", "20", 3, false, 600, 0, 12000, " 9,999", {}},
    {"BelowMinus1999Shown",
     "0",
     "0",
     "20",
     "2000",
     "-25",
     4,
     false,
     100,
     0,
     2000,
     " -2500",
     {kBeep, Text::NegativeWithoutMinus}},
    {"BelowMinus1999PlusOnly",
     "0",
     "0",
     "20",
     "2000",
     "-25",
     2,
     true,
     100,
     0,
     2000,
     "  0,00",
     {kBeep, Text::NegativeWithoutMinus}},
    {"Skalout2BelowMinus1999",
     "0",
     "0",
     "20",
     "-5000",
     "1",
     4,
     false,
     -250,
     0,
     -5000,
     "  -250",
     {kBeep, Text::NegativeWithoutMinus}},
    {"DP4EndsInComma", "0", "0", "20", "2000", "10", 0, false, 100, 0, 2000, " 1000,", {}},
    // Input points very close together: wide arithmetic, limited to ±(2^31 − 1).
    {"CloseInputsPositive",
     "0",
     "0",
     "1E-9",
     "9999",
     "20",
     4,
     false,
     9.999e12,
     0,
     2147483647,
     "  9999",
     {}},
    {"CloseInputsNegative",
     "0",
     "0",
     "1E-9",
     "-9999",
     "20",
     4,
     false,
     -9.999e12,
     0,
     -2147483647,
     "-2147483647",
     {kBeep, Text::NegativeWithoutMinus}},
    {"CloseInputsNegativePlusOnly",
     "0",
     "0",
     "1E-9",
     "-9999",
     "20",
     4,
     true,
     -9.999e12,
     0,
     -2147483647,
     "     0",
     {kBeep, Text::NegativeWithoutMinus}},
    {"ZeroPointBeyondRange",
     "1000000000",
     "9999",
     "1000000000,5",
     "-9999",
     "0",
     4,
     false,
     -39996,
     2147483647,
     2146683727,
     "  9999",
     {kBeep, Text::NegativeWithoutMinus}},
    {"HugeTestInput", "0", "0", "20", "2000", "1E300", 4, false, 100, 0, 2000, "  9999", {}},
};

class Recompute : public ConfigFixture, public ::testing::WithParamInterface<ScalingCase>
{
};

TEST_P(Recompute, DerivesLineAndTestDisplay)
{
    const ScalingCase &c = GetParam();
    setPoints(r, c.skalin1, c.skalout1, c.skalin2, c.skalout2);
    r.testin1 = padField(QString::fromUtf8(c.testin1));
    r.decimalPoint = c.decimalPoint;
    r.plusOnly = c.plusOnly;
    // The results checked below are slope, both display ends, testout and the exact order of the
    // recorded events.
    RecomputeScaling(r, fx);
    EXPECT_DOUBLE_EQ(r.slope, c.slope);
    EXPECT_EQ(r.zeroDisplay, c.zeroDisplay);
    EXPECT_EQ(r.fullScaleDisplay, c.fullScaleDisplay);
    EXPECT_EQ(r.testout, QString::fromUtf8(c.testout));
    EXPECT_EQ(fx.events, expectedEvents(c.events));
}

INSTANTIATE_TEST_SUITE_P(Table, Recompute, ::testing::ValuesIn(kScalingCases), RowName());

// A line that cannot be computed: the math error without a beep; what was stored before stays.
struct MathErrorCase
{
    const char *name;
    const char *skalin1, *skalin2;
};

// EqualInputPoints and BothZero divide by zero, UnparsableInput fails to read, and 1000 / 1E-306
// and 1E308 − (−1E308) exceed the double range. All of them end in MathError and none of them
// throws.
const MathErrorCase kMathErrorCases[] = {
    {"EqualInputPoints", "20", "20"},     {"BothZero", "0", "0"},
    {"UnparsableInput", "abc", "20"},     {"SlopeOverflows", "0", "1E-306"},
    {"SpanOverflows", "-1E308", "1E308"},
};

class MathError : public ConfigFixture, public ::testing::WithParamInterface<MathErrorCase>
{
};

TEST_P(MathError, KeepsPreviousLineAndGoesOn)
{
    const MathErrorCase &c = GetParam();
    r.skalin1 = padField(QStringLiteral("4"));
    r.skalout2 = padField(QStringLiteral("1000"));
    r.testin1 = padField(QStringLiteral("2"));
    RecomputeScaling(r, fx); // ZeroDisplay −250, FullScaleDisplay 1000
    fx.events.clear();

    r.skalin1 = padField(QString::fromUtf8(c.skalin1));
    r.skalin2 = padField(QString::fromUtf8(c.skalin2));
    // The failed line must not leave partial values behind. zeroDisplay and fullScaleDisplay keep
    // the previous values, and the later steps still run, so testout is rebuilt from the old zero.
    RecomputeScaling(r, fx);
    EXPECT_EQ(fx.events, expectedEvents({Text::MathError}));
    EXPECT_DOUBLE_EQ(r.slope, 1000); // display difference of step 1
    EXPECT_EQ(r.zeroDisplay, -250);
    EXPECT_EQ(r.fullScaleDisplay, 1000);
    EXPECT_EQ(r.testout, QStringLiteral("  1750")); // 2 × 1000 − 250
}

INSTANTIATE_TEST_SUITE_P(Table, MathError, ::testing::ValuesIn(kMathErrorCases), RowName());

// The number of decimals depends on the decimal point setting, not on the system separator, and
// the comma is always used.
TEST(FormatDisplayText, AllDecimalPoints)
{
    const struct
    {
        std::int32_t value;
        const char *texts[5]; // DecimalPoint 4, 3, 2, 1, 0
    } rows[] = {
        {1234, {"1234", "1,234", "12,34", "123,4", "1234,"}},
        {5, {"5", "0,005", "0,05", "0,5", "5,"}},
        {0, {"0", "0,000", "0,00", "0,0", "0,"}},
        {-125, {"-125", "-0,125", "-1,25", "-12,5", "-125,"}},
        {std::numeric_limits<std::int32_t>::min(),
         {"-2147483648", "-2147483,648", "-21474836,48", "-214748364,8", "-2147483648,"}},
    };
    for (const auto &row : rows)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(FormatDisplayText(row.value, 4 - i), QString::fromUtf8(row.texts[i]))
                << row.value << " DecimalPoint " << 4 - i;
}

TEST(FormatDisplayText, ForeignDecimalPointShowsDigitsOnly)
{
    // Decimal points outside 0 to 4 leave the plain digits.
    EXPECT_EQ(FormatDisplayText(-5, 2'000'000'000), QStringLiteral("-5"));
    EXPECT_EQ(FormatDisplayText(5, -1), QStringLiteral("5"));
}

// Contact picture by mode, decided on the magnitude (or on 0 under "+").
struct ContactCase
{
    const char *name;
    ContactMode mode;
    const char *testin1; // ×100 gives the test value
    bool plusOnly;
    ContactPicture picture;
    ModePicture modePicture;
};

// With threshold 500: Norm is On when |value| ≥ 500, so −600 and 500 are On and 499 is Off. Inv is
// On when |value| ≤ 500, so 501 and −600 are Off. Under plusOnly, −600 becomes 0, which Inv shows
// as On.
const ContactCase kContactCases[] = {
    {"NormMagnitudeOfNegative", ContactMode::Norm, "-6", false, ContactPicture::On,
     ModePicture::Norm},
    {"NormAtThreshold", ContactMode::Norm, "5", false, ContactPicture::On, ModePicture::Norm},
    {"NormBelow", ContactMode::Norm, "4,99", false, ContactPicture::Off, ModePicture::Norm},
    {"InvAtThreshold", ContactMode::Inv, "5", false, ContactPicture::On, ModePicture::Inv},
    {"InvAbove", ContactMode::Inv, "5,01", false, ContactPicture::Off, ModePicture::Inv},
    {"InvMagnitudeOfNegative", ContactMode::Inv, "-6", false, ContactPicture::Off,
     ModePicture::Inv},
    {"InvPlusOnlyDecidesForZero", ContactMode::Inv, "-6", true, ContactPicture::On,
     ModePicture::Inv},
    {"NoIsGrey", ContactMode::No, "20", false, ContactPicture::NotUsed, ModePicture::No},
};

class ContactPictureTest : public ConfigFixture, public ::testing::WithParamInterface<ContactCase>
{
};

TEST_P(ContactPictureTest, DecidesAgainstRelaisOn)
{
    const ContactCase &c = GetParam();
    r.contactMode = c.mode;
    r.relaisOn = padField(QStringLiteral("500"));
    r.relaisOff = padField(QStringLiteral("500"));
    r.testin1 = padField(QString::fromUtf8(c.testin1));
    r.plusOnly = c.plusOnly;
    RecomputeScaling(r, fx);
    EXPECT_EQ(r.contactPicture, c.picture);
    EXPECT_EQ(r.modePicture, c.modePicture);
}

INSTANTIATE_TEST_SUITE_P(Table, ContactPictureTest, ::testing::ValuesIn(kContactCases), RowName());

// With a test value of 1200, each picture matches the thresholds as given, not as reordered. Row
// one is Norm with relaisOn 1000, so it is On even though relaisOn becomes 1500 afterwards. Norm
// and No then put the larger threshold in relaisOn, and Inv puts the smaller one there.
TEST_F(ConfigFixture, ThresholdOrderAfterPicture)
{
    const struct
    {
        ContactMode mode;
        const char *on, *off, *onAfter, *offAfter;
        ContactPicture picture; // test value 1200
    } rows[] = {
        {ContactMode::Norm, " 1000", " 1500", " 1500", " 1000", ContactPicture::On},
        {ContactMode::Norm, " 1500", " 1000", " 1500", " 1000", ContactPicture::Off},
        {ContactMode::Inv, " 1500", " 1000", " 1000", " 1500", ContactPicture::On},
        {ContactMode::Inv, " 1000", " 1500", " 1000", " 1500", ContactPicture::Off},
        {ContactMode::No, " 1500", " 1000", " 1500", " 1000", ContactPicture::NotUsed},
    };
    r.testin1 = padField(QStringLiteral("12"));
    for (const auto &row : rows) {
        r.contactMode = row.mode;
        // The fields are set directly as five-character texts, the same width padField produces.
        r.relaisOn = QString::fromUtf8(row.on);
        r.relaisOff = QString::fromUtf8(row.off);
        RecomputeScaling(r, fx);
        EXPECT_EQ(r.relaisOn, QString::fromUtf8(row.onAfter))
            << contactModeName(row.mode).toStdString();
        EXPECT_EQ(r.relaisOff, QString::fromUtf8(row.offAfter));
        EXPECT_EQ(r.contactPicture, row.picture);
    }
}

// Unguarded steps: the error escapes, and what the steps before wrote stays.
TEST_F(ConfigFixture, UnguardedFailuresKeepEarlierSteps)
{
    // Each case starts from a copy of the fixture record, so one failure cannot affect the next.
    Record fresh = r;
    fresh.testin1 = QStringLiteral("abc");
    // The test input is read outside the guarded block, so its ConvertError reaches the caller
    // while the line results stay written.
    EXPECT_THROW(RecomputeScaling(fresh, fx), ConvertError);
    EXPECT_DOUBLE_EQ(fresh.slope, 100); // guarded block done
    EXPECT_EQ(fresh.fullScaleDisplay, 2000);
    EXPECT_EQ(fresh.testout, Record().testout);

    Record nonInteger = r;
    nonInteger.skalout1 = QStringLiteral("12,5");
    fx.events.clear();
    // A skalout1 that is not an integer is reported as MathError inside the guarded block, and the
    // integer read that follows then throws.
    EXPECT_THROW(RecomputeScaling(nonInteger, fx), ConvertError); // step 8
    EXPECT_EQ(fx.events, expectedEvents({Text::MathError}));
    EXPECT_DOUBLE_EQ(nonInteger.slope, 0);

    Record badThreshold = r;
    badThreshold.decimalPoint = 2;
    badThreshold.relaisOn = QStringLiteral("x");
    EXPECT_THROW(RecomputeScaling(badThreshold, fx), ConvertError);
    // Decimal point 2 would give " 10,00". The plain digits show that the threshold read threw
    // before the decimal point was applied.
    EXPECT_EQ(badThreshold.testout, QStringLiteral("  1000")); // digits of step 11
    EXPECT_EQ(badThreshold.modePicture, ModePicture::Norm);
}

struct RangeCase
{
    const char *name;
    int index;
    const char *unit;
    double fullScale;
    const char *skalin2;
};

// Indexes −1 and 6 match no range, so the 20 mA default stays and is still written into skalin2,
// replacing the 7 set by the test.
const RangeCase kRangeCases[] = {
    {"TenMilliamps", 0, "mA ", 10, "   10"}, {"HundredMilliamps", 2, "mA ", 100, "  100"},
    {"OneVolt", 3, "V ", 1, "    1"},        {"TenVolts", 4, "V ", 10, "   10"},
    {"FiftyVolts", 5, "V ", 50, "   50"},    {"NoneKeepsTwentyMilliamps", -1, "mA ", 20, "   20"},
    {"OutsideKeeps", 6, "mA ", 20, "   20"},
};

class RangeChange : public ConfigFixture, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(RangeChange, SetsUnitFullScaleAndSkalin2ThenHints)
{
    const RangeCase &c = GetParam();
    r.skalin2 = padField(QStringLiteral("7"));
    SelectRangeChange(r, c.index, fx);
    EXPECT_EQ(r.unitText, QString::fromUtf8(c.unit));
    EXPECT_EQ(r.unitLabel, QString::fromUtf8(c.unit));
    EXPECT_DOUBLE_EQ(r.rangeFullScale, c.fullScale);
    EXPECT_EQ(r.skalin2, QString::fromUtf8(c.skalin2));
    // The fixture's points are 0/0 and 2000, so the slope is 2000 / full scale; 10 mA gives 200.
    EXPECT_DOUBLE_EQ(r.slope, 2000 / c.fullScale); // recomputed with the new Skalin2
    EXPECT_EQ(fx.events, expectedEvents({Text::Hint, Text::HintDeviceTypeOnlyHelps}));
}

INSTANTIATE_TEST_SUITE_P(Table, RangeChange, ::testing::ValuesIn(kRangeCases), RowName());

TEST_F(ConfigFixture, RangeEqualToSkalin1ReportsMathError)
{
    r.skalin1 = padField(QStringLiteral("20"));
    SelectRangeChange(r, 1, fx);
    // Index 1 writes skalin2 = 20, the same as skalin1, so the recompute reports MathError before
    // the two hints.
    EXPECT_EQ(fx.events, expectedEvents({Text::MathError, Text::Hint, Text::HintDeviceTypeOnlyHelps}));
}

TEST_F(ConfigFixture, SelectDecimalPointChecksOneAndRecomputesOnlyOnChange)
{
    const struct
    {
        int decimalPoint;
        int checked; // -1 none
        bool recomputes;
        const char *testout;
    } rows[] = {
        {2, 2, true, " 10,00"}, {2, 2, false, "marker"},  {0, 4, true, " 1000,"},
        {3, 1, true, " 1,000"}, {7, -1, false, "marker"}, {4, 0, true, "  1000"},
    };
    for (const auto &row : rows) {
        r.testout = QStringLiteral("marker");
        SelectDecimalPoint(r, row.decimalPoint, fx);
        EXPECT_EQ(r.decimalPoint, row.decimalPoint);
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(r.dp[b], b == row.checked) << row.decimalPoint << " DP" << b;
        EXPECT_EQ(r.testout, QString::fromUtf8(row.testout)) << row.decimalPoint;
    }
}

TEST_F(ConfigFixture, DecimalPointClickSetsValueAndRecomputes)
{
    // Box 4 maps to decimal point 0, as in SelectDecimalPoint, and testout gains the trailing
    // comma.
    DecimalPointClick(r, 4, fx);
    EXPECT_EQ(r.decimalPoint, 0);
    EXPECT_EQ(r.testout, QStringLiteral(" 1000,"));
    EXPECT_TRUE(r.dp[4]);
    EXPECT_FALSE(r.dp[0]);
}

} // namespace
} // namespace zor::config::test
