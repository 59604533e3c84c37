/*
 * Tests what FieldExit does when a field is left: it clamps, rounds or resets the typed text,
 * keeps the two scale inputs different, and keeps the contact thresholds consistent with the
 * contact mode. It reports through beeps, memo lines and memo clears, then recomputes the record.
 * A table drives most cases; the rest check that an unparsable partner field throws ConvertError
 * before anything changes, and that a '.' system reads only points.
 */
#include "tests/config/ConfigTestSupport.h"

#include "config/FieldRules.h"
#include "platform/Error.h"

#include <utility>
#include <vector>

namespace zor::config::test {
namespace {

using test::PrintTo;

using Texts = std::vector<std::pair<Field, const char *>>;

// Leaving a field after typing into it; the record starts as "20 mA", 0/0 … 20/2000, Testin1
// 10, thresholds 2000/2000.
struct ExitCase
{
    const char *name;
    ContactMode mode;
    // Texts stored padded before the exit; typed is left unpadded, as a user would enter it.
    Texts given;
    Field field;
    const char *typed;
    // Only the listed fields are checked, in their padded form.
    Texts expected;
    std::vector<Event> events;
};

// Skalin1 at 25 is first clamped to the range's top of 20, then found equal to Skalin2 and reset
// to 0, giving two beeps and two messages.
const ExitCase kExitCases[] = {
    {"Skalin1AboveRangeThenEqual",
     ContactMode::Norm,
     {},
     Field::Skalin1,
     "25",
     {{Field::Skalin1, "    0"}},
     {kBeep, Text::ValueOutOfRange, kBeep, Text::InputsMustDiffer}},
    {"Skalin1BelowRange",
     ContactMode::Norm,
     {},
     Field::Skalin1,
     "-25",
     {{Field::Skalin1, "  -20"}},
     {kBeep, Text::ValueOutOfRange}},
    {"Skalin1Decimal",
     ContactMode::Norm,
     {},
     Field::Skalin1,
     "4,50",
     {{Field::Skalin1, "  4,5"}},
     {}},
    {"Skalin2ZeroEqualsSkalin1",
     ContactMode::Norm,
     {},
     Field::Skalin2,
     "0",
     {{Field::Skalin2, "   20"}},
     {kBeep, Text::InputsMustDiffer}},
    {"Skalin2EqualAsWrittenBack",
     ContactMode::Norm,
     {{Field::Skalin1, "0,1"}, {Field::Testin1, "0"}},
     Field::Skalin2,
     "0,1000000000000001",
     {{Field::Skalin2, "    0"}},
     {kBeep, Text::InputsMustDiffer}},
    {"Skalin2PointOnCommaSystem",
     ContactMode::Norm,
     {{Field::Skalin1, "-4"}},
     Field::Skalin2,
     "4.5",
     {{Field::Skalin2, "    0"}},
     {Text::InputError}},
    {"Skalout2AboveDisplaySilent",
     ContactMode::Norm,
     {},
     Field::Skalout2,
     "12000",
     {{Field::Skalout2, " 9999"}},
     {}},
    {"Skalout2Minus5000Warns",
     ContactMode::Norm,
     {},
     Field::Skalout2,
     "-5000",
     {{Field::Skalout2, "-5000"}},
     {kBeep, Text::NegativeWithoutMinus}},
    {"Skalout1HalfToEven",
     ContactMode::Norm,
     {},
     Field::Skalout1,
     "12,5",
     {{Field::Skalout1, "   12"}},
     {}},
    {"Skalout1Unparsable",
     ContactMode::Norm,
     {},
     Field::Skalout1,
     "1-2",
     {{Field::Skalout1, "    0"}},
     {Text::InputError}},
    {"Skalout1BeyondIntegerRange",
     ContactMode::Norm,
     {},
     Field::Skalout1,
     "-1E30",
     {{Field::Skalout1, "-2147483648"}},
     {kBeep, Text::NegativeWithoutMinus}},
    {"Testin1AboveRange",
     ContactMode::Norm,
     {},
     Field::Testin1,
     "30",
     {{Field::Testin1, "   20"}},
     {kBeep, Text::ValueOutOfRange}},
    {"Testin1PointOnCommaSystem",
     ContactMode::Norm,
     {},
     Field::Testin1,
     "4.5",
     {{Field::Testin1, "    0"}},
     {Text::InputError}},
    {"RelaisOnBelowMinimum",
     ContactMode::Norm,
     {},
     Field::RelaisOn,
     "-2500",
     {{Field::RelaisOn, "-1999"}, {Field::RelaisOff, "-1999"}},
     {kClear}},
    {"RelaisOnUnparsableMemoEmptied",
     ContactMode::Norm,
     {},
     Field::RelaisOn,
     "abc",
     {{Field::RelaisOn, "    0"}, {Field::RelaisOff, "    0"}},
     {Text::InputError, kClear}},
    {"NormOnPullsOffDown",
     ContactMode::Norm,
     {{Field::RelaisOff, " 1500"}},
     Field::RelaisOn,
     "1000",
     {{Field::RelaisOn, " 1000"}, {Field::RelaisOff, " 1000"}},
     {kClear}},
    {"NormOffPushesOnUp",
     ContactMode::Norm,
     {{Field::RelaisOn, " 1000"}, {Field::RelaisOff, " 1000"}},
     Field::RelaisOff,
     "1800",
     {{Field::RelaisOn, " 1800"}, {Field::RelaisOff, " 1800"}},
     {kClear}},
    {"NormOnAboveOffKeepsOff",
     ContactMode::Norm,
     {{Field::RelaisOff, " 1500"}},
     Field::RelaisOn,
     "1700",
     {{Field::RelaisOn, " 1700"}, {Field::RelaisOff, " 1500"}},
     {kClear}},
    {"NormOffAboveDisplayPushesOn",
     ContactMode::Norm,
     {},
     Field::RelaisOff,
     "12000",
     {{Field::RelaisOn, " 9999"}, {Field::RelaisOff, " 9999"}},
     {kClear}},
    {"InvOnSetsBoth",
     ContactMode::Inv,
     {},
     Field::RelaisOn,
     "700",
     {{Field::RelaisOn, "  700"}, {Field::RelaisOff, "  700"}},
     {kClear}},
    {"InvOffSetsBoth",
     ContactMode::Inv,
     {},
     Field::RelaisOff,
     "700",
     {{Field::RelaisOn, "  700"}, {Field::RelaisOff, "  700"}},
     {kClear}},
    {"NoLeavesOther",
     ContactMode::No,
     {},
     Field::RelaisOn,
     "700",
     {{Field::RelaisOn, "  700"}, {Field::RelaisOff, " 2000"}},
     {kClear}},
};

// Rounding rows: Skalout1 12,5 becomes 12 (half to even), −1E30 stops at the 32-bit minimum
// −2147483648 and warns, and Skalout2 12000 clips to 9999 without a message.
class FieldExitTable : public ConfigFixture, public ::testing::WithParamInterface<ExitCase>
{
};

// Under Norm an ON below OFF pulls OFF down (1000 against 1500 gives 1000/1000) and an OFF above
// ON pushes ON up; under Inv both take the typed value, under No the other stays.
TEST_P(FieldExitTable, CorrectsReportsAndRecomputes)
{
    const ExitCase &c = GetParam();
    r.contactMode = c.mode;
    // Given texts are padded like stored fields; the typed text is stored raw.
    for (const auto &[f, text] : c.given)
        fieldText(r, f) = padField(QString::fromUtf8(text));
    fieldText(r, c.field) = QString::fromUtf8(c.typed);
    // Cleared so that a non-empty testout afterwards proves the recompute ran.
    r.testout.clear();
    FieldExit(r, c.field, fx);
    for (const auto &[f, text] : c.expected)
        EXPECT_EQ(fieldText(r, f), QString::fromUtf8(text)) << "field " << int(f);
    // Events are compared as German texts and markers, so order and count both matter.
    EXPECT_EQ(fx.events, expectedEvents(c.events));
    EXPECT_FALSE(r.testout.isEmpty()) << "no recompute";
}

INSTANTIATE_TEST_SUITE_P(Table, FieldExitTable, ::testing::ValuesIn(kExitCases), RowName());

// The other field's text does not parse: the error escapes, the typed text stays, no recompute.
TEST_F(ConfigFixture, UnparsableOtherFieldStopsExit)
{
    const struct
    {
        ContactMode mode;
        Field field, other;
    } rows[] = {
        {ContactMode::Norm, Field::Skalin1, Field::Skalin2},
        {ContactMode::Norm, Field::Skalin2, Field::Skalin1},
        {ContactMode::Norm, Field::RelaisOn, Field::RelaisOff},
        {ContactMode::Norm, Field::RelaisOff, Field::RelaisOn},
    };
    for (const auto &row : rows) {
        // Each row starts from a fresh copy, so one row's texts do not reach the next.
        Record rec = r;
        rec.contactMode = row.mode;
        fieldText(rec, row.other) = QStringLiteral("x");
        fieldText(rec, row.field) = QStringLiteral("7");
        // A value the recompute would overwrite.
        rec.testout = QStringLiteral("marker");
        EXPECT_THROW(FieldExit(rec, row.field, fx), ConvertError) << int(row.field);
        EXPECT_EQ(fieldText(rec, row.field), QStringLiteral("7"));
        EXPECT_EQ(fieldText(rec, row.other), QStringLiteral("x"));
        EXPECT_EQ(rec.testout, QStringLiteral("marker"));
    }
}

TEST_F(ConfigFixture, PointSeparatorSystemReadsAndWritesPoints)
{
    // On a '.' system a point parses and is written back with a point, while a comma is an input
    // error that brings no beep.
    setDecimalSeparator(u'.');
    r.skalin1 = QStringLiteral("4.5");
    FieldExit(r, Field::Skalin1, fx);
    EXPECT_EQ(r.skalin1, QStringLiteral("  4.5"));
    r.testin1 = QStringLiteral("4,5");
    FieldExit(r, Field::Testin1, fx);
    EXPECT_EQ(r.testin1, QStringLiteral("    0"));
    EXPECT_EQ(fx.events, expectedEvents({Text::InputError}));
}

} // namespace
} // namespace zor::config::test
