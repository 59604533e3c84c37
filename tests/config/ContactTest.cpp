/*
 * Tests the limit-contact mode button, the polarity toggle and the mode names. Each click through
 * cycleContactMode steps Norm → Inv → No → Norm, exchanges the two threshold texts when leaving
 * Norm and when entering it, replaces the memo with a heading and the new mode's lines, and
 * recomputes the record. The shared fixture provides a German record, so memo lines and decimal
 * commas are German.
 */
#include "tests/config/ConfigTestSupport.h"

#include "config/Contact.h"
#include "platform/Error.h"

namespace zor::config::test {
namespace {

using test::PrintTo;

// One click on the mode button: the new mode, the thresholds and the memo lines (German).
struct ClickCase
{
    const char *name;
    ContactMode from;
    // decimalPoint 2 gives two decimals, 3 gives three and 4 gives none, as the memo lines show.
    int decimalPoint;
    const char *on, *off;
    ContactMode to;
    const char *onAfter, *offAfter;
    QStringList mem;
};

const QString kHeading = QStringLiteral("gewähltes Verhalten des Grenzkontaktes:");

// Threshold texts are exchanged as text, padding included; only the memo shows them as numbers, so
// 13,5 and 12,5 round half to even to 14 and 12.
const ClickCase kClickCases[] = {
    {"NormToInvDP2",
     ContactMode::Norm,
     2,
     " 1500",
     " 1000",
     ContactMode::Inv,
     " 1000",
     " 1500",
     {kHeading, QStringLiteral("  Kontakt ON bei Anzeige <= 10,00"),
      QStringLiteral("  Kontakt OFF bei Anzeige >= 15,00")}},
    {"InvToNo",
     ContactMode::Inv,
     2,
     " 1000",
     " 1500",
     ContactMode::No,
     " 1000",
     " 1500",
     {kHeading, QStringLiteral("nicht benutzt")}},
    {"NoToNormNegativeDP1",
     ContactMode::No,
     3,
     "   -5",
     " 1000",
     ContactMode::Norm,
     " 1000",
     "   -5",
     {kHeading, QStringLiteral("  Kontakt ON bei Anzeige >= 1,000"),
      QStringLiteral("  Kontakt OFF bei Anzeige <= -0,005")}},
    {"NormToInvNegativeDP0",
     ContactMode::Norm,
     4,
     "   -5",
     "  -20",
     ContactMode::Inv,
     "  -20",
     "   -5",
     {kHeading, QStringLiteral("  Kontakt ON bei Anzeige <= -20"),
      QStringLiteral("  Kontakt OFF bei Anzeige >= -5")}},
    {"NonIntegerFromFileRounded",
     ContactMode::Norm,
     4,
     "13,5",
     "12,5",
     ContactMode::Inv,
     "12,5",
     "13,5",
     {kHeading, QStringLiteral("  Kontakt ON bei Anzeige <= 12"),
      QStringLiteral("  Kontakt OFF bei Anzeige >= 14")}},
};

class ModeClick : public ConfigFixture, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(ModeClick, StepsModeExchangesAndReports)
{
    const ClickCase &c = GetParam();
    r.contactMode = c.from;
    r.decimalPoint = c.decimalPoint;
    r.relaisOn = QString::fromUtf8(c.on);
    r.relaisOff = QString::fromUtf8(c.off);
    // A line already in the memo must be gone after the click.
    fx.mem << QStringLiteral("an older line");
    cycleContactMode(r, fx);
    EXPECT_EQ(r.contactMode, c.to);
    EXPECT_EQ(r.relaisOn, QString::fromUtf8(c.onAfter));
    EXPECT_EQ(r.relaisOff, QString::fromUtf8(c.offAfter));
    EXPECT_EQ(fx.mem, c.mem);
    // The mode picture leaves its initial state only through the recompute.
    EXPECT_NE(r.modePicture, ModePicture::Initial); // recomputed
}

INSTANTIATE_TEST_SUITE_P(Table, ModeClick, ::testing::ValuesIn(kClickCases), RowName());

TEST_F(ConfigFixture, ThreeClicksReturnThresholds)
{
    // Three clicks pass two exchanges, Norm → Inv and No → Norm, so both texts return to their
    // fields.
    r.relaisOn = QStringLiteral(" 1500");
    r.relaisOff = QStringLiteral(" 1000");
    for (int i = 0; i < 3; ++i)
        cycleContactMode(r, fx);
    EXPECT_EQ(r.contactMode, ContactMode::Norm);
    EXPECT_EQ(r.relaisOn, QStringLiteral(" 1500"));
    EXPECT_EQ(r.relaisOff, QStringLiteral(" 1000"));
    EXPECT_EQ(r.modePicture, ModePicture::Norm);
}

TEST_F(ConfigFixture, UnparsableThresholdStopsClickAfterModeChange)
{
    // The fixture's relaisOn is ' 2000'; mode change and exchange happen before the unparsable
    // text is read, so the throw leaves Inv, the exchanged texts and only the heading.
    r.relaisOff = QStringLiteral("abc");
    EXPECT_THROW(cycleContactMode(r, fx), ConvertError);
    EXPECT_EQ(r.contactMode, ContactMode::Inv);
    EXPECT_EQ(r.relaisOn, QStringLiteral("abc"));
    EXPECT_EQ(r.relaisOff, QStringLiteral(" 2000"));
    EXPECT_EQ(r.modePicture, ModePicture::Initial); // no recompute
    EXPECT_EQ(fx.mem, QStringList{kHeading});
}

TEST_F(ConfigFixture, PolarityToggleActsOnTestDisplayOnly)
{
    // With the fixture's 0/0 … 20/2000 the slope is 100, so −3 reads −300; the record starts with
    // both signs allowed.
    r.testin1 = QStringLiteral("-3");
    RecomputeScaling(r, fx);
    const struct
    {
        const char *caption;
        Text help;
        const char *testout;
    } steps[] = {{"+", Text::HelpPolarityPositive, "     0"},
                 {"+ / -", Text::HelpPolarityBoth, "  -300"}};
    // Each toggle changes only the test output, never slope or zero display.
    for (const auto &step : steps) {
        togglePolarity(r, fx);
        EXPECT_EQ(polarityCaption(r), QString::fromUtf8(step.caption));
        EXPECT_EQ(polarityHelp(r), step.help);
        EXPECT_EQ(r.testout, QString::fromUtf8(step.testout));
        EXPECT_DOUBLE_EQ(r.slope, 100);
        EXPECT_EQ(r.zeroDisplay, 0);
    }
}

TEST(ContactMode, NamesAndHelpEntries)
{
    const struct
    {
        ContactMode mode;
        const char *name;
        Text help;
    } rows[] = {{ContactMode::Norm, "gwnorm", Text::HelpContactNormal},
                {ContactMode::Inv, "gwinv", Text::HelpContactInverted},
                {ContactMode::No, "gwno", Text::HelpContactUnused}};
    for (const auto &row : rows) {
        Record r;
        r.contactMode = row.mode;
        EXPECT_EQ(contactModeHelp(r), row.help);
        EXPECT_EQ(contactModeName(row.mode), QString::fromUtf8(row.name));
        EXPECT_EQ(contactModeFromName(QString::fromUtf8(row.name)), row.mode);
    }
    // Names are matched exactly: other case and trailing spaces are refused.
    EXPECT_EQ(contactModeFromName(QStringLiteral("GWNORM")), std::nullopt);
    EXPECT_EQ(contactModeFromName(QStringLiteral("gwnorm ")), std::nullopt);
}

} // namespace
} // namespace zor::config::test
