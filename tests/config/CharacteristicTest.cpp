// The characteristic: the stretches of the curve, the threshold lines and the test marker, all
// from the test display's own steps.
#include "tests/config/ConfigTestSupport.h"

#include "config/Characteristic.h"

#include <vector>

namespace zor::config::test {
namespace {

using test::PrintTo;

// One end of an expected stretch: the input value and the rounded display count there.
struct Edge
{
    double input;
    std::int32_t display;
};

struct ExpectedSegment
{
    Stretch kind;
    Edge from, to;
};

// A curve table row: input range, the two scale points as typed, the '+' setting, the expected
// input span and the stretches in order.
struct CurveCase
{
    const char *name;
    int rangeIndex;
    const char *skalin1, *skalout1, *skalin2, *skalout2;
    bool plusOnly;
    double inputFrom, inputTo;
    std::vector<ExpectedSegment> segments;
};

// Each stretch ends where the rounded display crosses a limit: 9999.5 rounds to 10000 (clipped),
// -0.5 to 0 (not held under "+"), -1999.5 to -2000 (below the minimum).
const CurveCase kCurveCases[] = {
    {"RisingFourToTwenty", 1, "4", "0", "20", "1000", false, 0, 20,
     {{Stretch::Shown, {0, -250}, {20, 1000}}}},
    {"RisingPlusHeldAtZero", 1, "4", "0", "20", "1000", true, 0, 20,
     {{Stretch::HeldAtZero, {0, 0}, {4 - 0.5 / 62.5, 0}},
      {Stretch::Shown, {4 - 0.5 / 62.5, 0}, {20, 1000}}}},
    {"FallingTenVoltsPlus", 4, "0", "1000", "10", "-1000", true, 0, 10,
     {{Stretch::Shown, {0, 1000}, {5 + 0.5 / 200, 0}},
      {Stretch::HeldAtZero, {5 + 0.5 / 200, 0}, {10, 0}}}},
    {"SteepClippedAt9999", 4, "0", "0", "2", "9999", false, 0, 10,
     {{Stretch::Shown, {0, 0}, {9999.5 / 4999.5, 9999}},
      {Stretch::Clipped, {9999.5 / 4999.5, 9999}, {10, 9999}}}},
    {"BelowMinimumAndClipped", 1, "0", "-9999", "5", "9999", false, 0, 20,
     {{Stretch::BelowMinimum, {0, -9999}, {7999.5 / 3999.6, -2000}},
      {Stretch::Shown, {7999.5 / 3999.6, -1999}, {19998.5 / 3999.6, 9999}},
      {Stretch::Clipped, {19998.5 / 3999.6, 9999}, {20, 9999}}}},
    {"NegativePointWidensRange", 1, "-5", "-500", "20", "2000", false, -5, 20,
     {{Stretch::Shown, {-5, -500}, {20, 2000}}}},
    {"FlatLine", 1, "0", "500", "20", "500", false, 0, 20,
     {{Stretch::Shown, {0, 500}, {20, 500}}}},
};

class Curve : public ConfigFixture, public ::testing::WithParamInterface<CurveCase>
{
};

// Rising 4 … 20 mA onto 0 … 1000 climbs 62,5 counts per mA, so at 4 − 0,5/62,5 mA the display is
// −0,5 and rounds to 0; below that, '+' holds it at zero instead of showing negatives.
TEST_P(Curve, StretchesFromTheMeterReading)
{
    const CurveCase &c = GetParam();
    // The table's point texts use ',' as separator, so the system separator is set before they are
    // read.
    setDecimalSeparator(u',');
    r.rangeIndex = c.rangeIndex;
    // Range 1 spans 0 … 20, as the first row shows; a point outside it, such as −5, widens the
    // span.
    ApplyInputRange(r);
    setPoints(r, c.skalin1, c.skalout1, c.skalin2, c.skalout2);
    r.plusOnly = c.plusOnly;
    const Characteristic ch = characteristicOf(r);
    EXPECT_FALSE(ch.problem);
    EXPECT_DOUBLE_EQ(ch.inputFrom, c.inputFrom);
    EXPECT_DOUBLE_EQ(ch.inputTo, c.inputTo);
    // In BelowMinimumAndClipped the line climbs 19998/5 = 3999,6 counts per mA from −9999,
    // reaching −1999,5 at 7999,5/3999,6 mA; the first stretch ends at −2000 and the shown one
    // starts at −1999.
    ASSERT_EQ(ch.segments.size(), c.segments.size());
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
        const CurveSegment &got = ch.segments[i];
        const ExpectedSegment &want = c.segments[i];
        EXPECT_EQ(got.kind, want.kind) << "segment " << i;
        // Boundaries are computed in floating point, hence the tolerance; display counts are
        // compared exactly.
        EXPECT_NEAR(got.from.input, want.from.input, 1e-9) << "segment " << i;
        EXPECT_NEAR(got.to.input, want.to.input, 1e-9) << "segment " << i;
        EXPECT_EQ(got.from.reading.count, want.from.display) << "segment " << i;
        EXPECT_EQ(got.to.reading.count, want.to.display) << "segment " << i;
    }
}

// RowName names each instance after the row's name field.
INSTANTIATE_TEST_SUITE_P(Table, Curve, ::testing::ValuesIn(kCurveCases), RowName());

// Equal points, an unparsable input and a non-integer display value all yield MathError, each with
// its own reason, and leave neither curve nor test marker.
TEST_F(ConfigFixture, NoLineWithoutTwoDifferentInputPoints)
{
    const struct
    {
        const char *skalin1, *skalout1;
        Text reason;
    } rows[] = {
        {"20", "0", Text::InputsMustDiffer}, // equal input points
        {"abc", "0", Text::InputError},
        {"4", "12,5", Text::InputError}, // a display value that is no integer
    };
    for (const auto &row : rows) {
        r.skalin1 = padField(QString::fromUtf8(row.skalin1));
        r.skalout1 = padField(QString::fromUtf8(row.skalout1));
        const Characteristic ch = characteristicOf(r);
        EXPECT_EQ(ch.problem, Text::MathError) << row.skalin1;
        EXPECT_EQ(ch.reason, row.reason) << row.skalin1;
        EXPECT_TRUE(ch.segments.empty());
        EXPECT_FALSE(ch.test);
    }
}

TEST_F(ConfigFixture, ScalePointsAsConfigured)
{
    // The first input shows as typed without padding; the second keeps the fixture's 20, and with
    // two decimals 1000 reads 10,00.
    r.skalin1 = padField(QStringLiteral("4,5"));
    r.skalout2 = padField(QStringLiteral("1000"));
    r.decimalPoint = 2;
    const Characteristic ch = characteristicOf(r);
    EXPECT_EQ(ch.points[0].inputText, QStringLiteral("4,5"));
    EXPECT_EQ(ch.points[0].displayText, QStringLiteral("0,00"));
    EXPECT_EQ(ch.points[1].inputText, QStringLiteral("20"));
    EXPECT_EQ(ch.points[1].displayText, QStringLiteral("10,00"));
    // The unit follows the fixture's mA range.
    EXPECT_EQ(ch.unit, QStringLiteral("mA"));
}

// A threshold row: contact mode, the two texts as typed, and the lines expected in order.
struct ThresholdCase
{
    const char *name;
    ContactMode mode;
    const char *relaisOn, *relaisOff;
    std::vector<ThresholdLine> lines; // valueText only where it matters
};

const ThresholdCase kThresholdCases[] = {
    {"NormOnAboveOff", ContactMode::Norm, "800", "500",
     {{true, 800, SwitchDirection::Rising, Text::ContactOnAtOrAbove, QStringLiteral("8,00")},
      {false, 500, SwitchDirection::Falling, Text::ContactOffAtOrBelow, QStringLiteral("5,00")}}},
    {"NormPutInOrder", ContactMode::Norm, "500", "800",
     {{true, 800, SwitchDirection::Rising, Text::ContactOnAtOrAbove, QStringLiteral("8,00")},
      {false, 500, SwitchDirection::Falling, Text::ContactOffAtOrBelow, QStringLiteral("5,00")}}},
    {"InvOnBelowOff", ContactMode::Inv, "500", "800",
     {{true, 500, SwitchDirection::Falling, Text::ContactOnAtOrBelow, QStringLiteral("5,00")},
      {false, 800, SwitchDirection::Rising, Text::ContactOffAtOrAbove, QStringLiteral("8,00")}}},
    {"InvNegative", ContactMode::Inv, "-5", "-5",
     {{true, -5, SwitchDirection::Falling, Text::ContactOnAtOrBelow, QStringLiteral("-0,05")},
      {false, -5, SwitchDirection::Rising, Text::ContactOffAtOrAbove, QStringLiteral("-0,05")}}},
    {"NoneUnderGwno", ContactMode::No, "800", "500", {}},
    {"NoneWhenNoNumber", ContactMode::Norm, "x", "500", {}},
};

class Thresholds : public ConfigFixture, public ::testing::WithParamInterface<ThresholdCase>
{
};

// In both Norm rows the larger value becomes the ON line, rising, whichever field holds it; under
// Inv the relaisOn value gives the ON line, falling.
TEST_P(Thresholds, LinesPerContactMode)
{
    const ThresholdCase &c = GetParam();
    // Two decimals, so 800 reads 8,00 and −5 reads −0,05.
    r.decimalPoint = 2;
    r.contactMode = c.mode;
    r.relaisOn = padField(QString::fromUtf8(c.relaisOn));
    r.relaisOff = padField(QString::fromUtf8(c.relaisOff));
    const Characteristic ch = characteristicOf(r);
    // No lines under ContactMode::No, and none when a threshold text does not parse.
    ASSERT_EQ(ch.thresholds.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const ThresholdLine &got = ch.thresholds[i];
        const ThresholdLine &want = c.lines[i];
        EXPECT_EQ(got.on, want.on) << i;
        EXPECT_DOUBLE_EQ(got.display, want.display) << i;
        EXPECT_EQ(got.direction, want.direction) << i;
        EXPECT_EQ(got.entry, want.entry) << i;
        EXPECT_EQ(got.valueText, want.valueText) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Thresholds, ::testing::ValuesIn(kThresholdCases), RowName());

// The marker shows what the test display shows after the same record's recompute.
TEST_F(ConfigFixture, TestMarkerIsTheTestDisplay)
{
    // Rows lie inside, below and far above the range, with '+' only, with 4,99 just under the ON
    // threshold of 5,00, and with the contact unused.
    const struct
    {
        const char *testin1;
        ContactMode mode;
        bool plusOnly;
    } rows[] = {
        {"10", ContactMode::Norm, false},  {"-6", ContactMode::Norm, false},
        {"-6", ContactMode::Inv, true},    {"-25", ContactMode::Norm, false},
        {"4,99", ContactMode::Norm, false}, {"1E300", ContactMode::Inv, false},
        {"5", ContactMode::No, false},
    };
    r.decimalPoint = 2;
    r.relaisOn = padField(QStringLiteral("500"));
    r.relaisOff = padField(QStringLiteral("400"));
    for (const auto &row : rows) {
        r.testin1 = padField(QString::fromUtf8(row.testin1));
        r.contactMode = row.mode;
        r.plusOnly = row.plusOnly;
        const Characteristic ch = characteristicOf(r);
        // A copy recomputed as the dialog would show it; the marker must match its test output and
        // contact picture.
        Record shown = r;
        RecomputeScaling(shown, fx);
        ASSERT_TRUE(ch.test) << row.testin1;
        // The marker text is unpadded, so it is padded to kTestoutWidth before the comparison.
        EXPECT_EQ(padField(ch.test->displayText, kTestoutWidth), shown.testout) << row.testin1;
        EXPECT_EQ(ch.test->contact, shown.contactPicture) << row.testin1;
    }
}

TEST_F(ConfigFixture, TestInputBeyondTheRangeKeepsTheRange)
{
    // 1E300 lies far above the 0 … 20 span, which stays unchanged; the marker shows the clipped
    // 9999.
    r.testin1 = padField(QStringLiteral("1E300"));
    const Characteristic ch = characteristicOf(r);
    EXPECT_DOUBLE_EQ(ch.inputTo, 20);
    ASSERT_TRUE(ch.test);
    EXPECT_TRUE(ch.test->reading.clipped);
    EXPECT_EQ(ch.test->displayText, QStringLiteral("9999"));
}

} // namespace
} // namespace zor::config::test
