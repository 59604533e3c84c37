/*
 * Checks the number helpers used by the config fields: parseDecimal and formatDecimal under a
 * chosen decimal separator, parseInteger over the 32-bit range, the ConvertError text,
 * roundHalfEven and clampToInt32. Most checks are table rows fed through parameterized suites,
 * each row named by RowName. SeparatorTest undoes the separator a row sets, so no row depends on
 * the one before it. Format rows also feed their output back into parseDecimal, so every printed
 * form must read back as the same double.
 */
#include "tests/config/ConfigTestSupport.h"

#include "platform/Error.h"

#include <cmath>
#include <limits>
#include <optional>

namespace zor::config::test {
namespace {

using test::PrintTo;

class SeparatorTest : public ::testing::Test
{
protected:
    // TearDown runs after every test, even one whose expectations failed, so a separator set by
    // one row is always reset before the next row runs.
    void TearDown() override { resetDecimalSeparator(); }
};

struct ParseCase
{
    const char *name;
    // Installed before parsing. Only this character is taken as the decimal mark, so "4.5" fails
    // while the comma is set.
    char16_t sep;
    const char *text;
    std::optional<double> value; // none: must fail
};

// Taken together, the rows accept optional blanks around the number, one sign, digits on either
// side of a single separator and an optional exponent. They reject "inf", an exponent beyond the
// double range such as 1E400, and non-ASCII digits.
const ParseCase kParseCases[] = {
    {"CommaDecimal", u',', "4,5", 4.5},
    {"PointOnCommaSystemFails", u',', "4.5", std::nullopt},
    {"PointDecimal", u'.', "4.5", 4.5},
    {"CommaOnPointSystemFails", u'.', "4,5", std::nullopt},
    {"SurroundingBlanks", u',', "   20 ", 20.0},
    {"LeadingSeparator", u',', ",5", 0.5},
    {"TrailingSeparator", u',', "5,", 5.0},
    {"Signs", u',', "-0,125", -0.125},
    {"PlusSign", u',', "+3", 3.0},
    {"Exponent", u',', "1,5E-3", 0.0015},
    {"ExponentWithPlus", u'.', "2e+2", 200.0},
    {"TwoSeparators", u',', "1,2,3", std::nullopt},
    {"BlankInside", u',', "1 2", std::nullopt},
    {"Empty", u',', "", std::nullopt},
    {"OnlyBlanks", u',', "     ", std::nullopt},
    {"OnlySign", u',', "-", std::nullopt},
    {"OnlySeparator", u',', ",", std::nullopt},
    {"ExponentWithoutDigits", u',', "1E", std::nullopt},
    {"Letters", u',', "abc", std::nullopt},
    {"Infinity", u',', "inf", std::nullopt},
    {"OverflowingExponent", u',', "1E400", std::nullopt},
    {"NonAsciiDigits", u',', "\u0663", std::nullopt},
};

class ParseDecimal : public SeparatorTest, public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(ParseDecimal, ReadsFieldGrammar)
{
    const ParseCase &c = GetParam();
    // Set per row. The fixture's TearDown restores the default afterwards.
    setDecimalSeparator(c.sep);
    const QString text = QString::fromUtf8(c.text);
    // EXPECT_DOUBLE_EQ allows a few ULPs, so "1,5E-3" matches 0.0015 even if the last bit differs.
    if (c.value)
        EXPECT_DOUBLE_EQ(parseDecimal(text), *c.value);
    else
        EXPECT_THROW(parseDecimal(text), ConvertError);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseDecimal, ::testing::ValuesIn(kParseCases), RowName());

struct IntegerCase
{
    const char *name;
    const char *text;
    std::optional<std::int32_t> value;
};

// Max and Min sit exactly on the int32 limits, and AboveMax and BelowMin lie one step past them.
// Min is spelled through numeric_limits because the literal -2147483648 is the negation of
// 2147483648, which does not fit int32.
const IntegerCase kIntegerCases[] = {
    {"PaddedField", " 2000", 2000},
    {"Negative", "-1999", -1999},
    {"Plus", "+7", 7},
    {"Max", "2147483647", 2147483647},
    {"Min", "-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"AboveMax", "2147483648", std::nullopt},
    {"BelowMin", "-2147483649", std::nullopt},
    {"ManyDigits", "99999999999999999999999", std::nullopt},
    {"Decimal", "12,5", std::nullopt},
    {"Empty", "     ", std::nullopt},
    {"SignOnly", "-", std::nullopt},
};

// These rows never change the separator, so no reset fixture is needed.
class ParseInteger : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(ParseInteger, Reads32BitDecimal)
{
    const IntegerCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.value)
        EXPECT_EQ(parseInteger(text), *c.value);
    else
        EXPECT_THROW(parseInteger(text), ConvertError);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseInteger, ::testing::ValuesIn(kIntegerCases), RowName());

TEST(ConvertErrorText, NamesTheText)
{
    try {
        parseInteger(QStringLiteral("abc"));
        // Reached only if parseInteger returns instead of throwing.
        FAIL();
    } catch (const ConvertError &e) {
        // The message quotes the rejected text as it was given.
        EXPECT_EQ(e.message(), QStringLiteral("'abc' ist kein gültiger Integerwert"));
    }
}

struct FormatCase
{
    const char *name;
    char16_t sep;
    double value;
    const char *text;
};

// In double, 0.1 + 0.2 is 0.30000000000000004, yet it prints as "0,3", so the output keeps only
// about fifteen significant digits. The Small and Large rows mark where fixed notation gives way
// to E notation. Negative zero prints without a sign.
const FormatCase kFormatCases[] = {
    {"Integer", u',', 20.0, "20"},
    {"HalfComma", u',', 0.5, "0,5"},
    {"HalfPoint", u'.', 0.5, "0.5"},
    {"Negative", u',', -12.25, "-12,25"},
    {"Zero", u',', 0.0, "0"},
    {"NegativeZero", u',', -0.0, "0"},
    {"FifteenDigits", u',', 0.1 + 0.2, "0,3"},
    {"SmallFixed", u',', 0.00001, "0,00001"},
    {"SmallScientific", u',', 0.000001, "1E-6"},
    {"LargeFixed", u',', 123456789012345.0, "123456789012345"},
    {"LargeScientific", u',', 1.5e20, "1,5E20"},
};

class FormatDecimal : public SeparatorTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(FormatDecimal, ShortestWithSeparatorAndReadsBack)
{
    const FormatCase &c = GetParam();
    setDecimalSeparator(c.sep);
    const QString text = formatDecimal(c.value);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // The read-back must accept every printed form, including E notation, under the same
    // separator. For "0,3" it passes only because 0.3 lies one ULP from 0.1 + 0.2.
    EXPECT_DOUBLE_EQ(parseDecimal(text), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatDecimal, ::testing::ValuesIn(kFormatCases), RowName());

// Exact ties go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Other
// values go to the nearest integer, so -0.6 gives -1. NaN yields 0, and values beyond int64
// saturate at its limits.
TEST(RoundHalfEven, HalvesGoToEvenAndExtremesAreLimited)
{
    const struct
    {
        double v;
        std::int64_t expected;
    } cases[] = {
        {12.5, 12},
        {13.5, 14},
        {37.5, 38},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {-0.6, -1},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.v), c.expected) << c.v;
}

TEST(ClampToInt32, LimitsBothEnds)
{
    // The argument is 64-bit. 5'000'000'000 exceeds int32, so the result saturates at the limit
    // instead of wrapping.
    EXPECT_EQ(clampToInt32(5'000'000'000), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(clampToInt32(-5'000'000'000), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(clampToInt32(-1999), -1999);
}

} // namespace
} // namespace zor::config::test
