/*
 * These tests check the two-language text table. FillTextTable fills a flat table in which each
 * entry takes three slots: German at n, English at n+1 and an always empty third at n+2. T(entry)
 * reads the entry's slot for the global Language. Spot cases pin texts character for character.
 * Further tests pin which entries are filled, that filling again changes nothing and how lookups
 * behave out of range. The last two cover FormatText's file-name insertion and the caption map
 * from object names to entries. Every lookup goes through in(), which sets Language, and TearDown
 * sets it back to German.
 */
#include "texts/TextTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using zor::Language;
using zor::T;
using zor::Text;

namespace {

class TextTable : public ::testing::Test
{
protected:
    // The table is filled once for the whole suite. The test that fills it again expects the same
    // contents.
    static void SetUpTestSuite() { zor::FillTextTable(); }
    void TearDown() override { Language = 0; }

    // in() leaves Language at the value it set. Later calls that use T directly read that language
    // until TearDown or the next in().
    static QString in(int language, Text entry)
    {
        Language = language;
        return T(entry);
    }
};

struct TextCase
{
    const char *name;
    Text entry;
    const char *german;
    const char *english;
};

// Texts whose blanks, quotes or spellings are easily lost.
const TextCase kTexts[] = {
    {"TitleBlankRuns", Text::WindowTitle, "ZOR digitales Messgerät 48x24   Programmierung  V6.0",
     "ZOR digital display 48x24    configuration  V6.0"},
    {"AccessKeyInMenu", Text::MenuExit, "E&xit Programm (Ende)", "e&xit program (quit)"},
    {"LeadingAndTrailingBlank", Text::RangeBoxCaption, " Eingangsbereich ", " input range "},
    {"WarningEndsInQuotedMinus", Text::NegativeWithoutMinus,
     "!!!WARNUNG!!! Werte negativer als -1999 werden am Gerät baurtbedingt ohne MINUS angezeigt "
     "!!!",
     "!!!WARNING!!! values below -1999 are shown without\"-\""},
    {"Paramter", Text::HelpWrite, " Meßgerät parametrieren (angezeigte Konfiguration als Paramter übernehmen)",
     " configure device (send this configuration to device)"},
    {"Paramtrieren", Text::HelpCalibrateAndWrite, " Meßgerät kalibrieren und mit angezeigter Konfiguration paramtrieren",
     " calibrate device and send this configuration to the device"},
    {"Dezimal", Text::HelpContactOnWithoutPoint,
     " digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt einschaltet",
     " displayed data (dezimal point ignored) when limit contact is switching on"},
    {"Diplayed", Text::HelpPolarityBoth, " Anzeigebereich  -  Momentan: positive und negative Werte",
     " diplayed data range - currently: positive and negative values"},
    {"EndsInQuotedZero", Text::HelpPolarityPositive,
     " Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!",
     " displayed data range - currently: only positive values; negative values are shown as "
     "\"0\""},
    {"TwoLeadingOneTrailingBlank", Text::ContactOnAtOrBelow,
     "  Kontakt ON bei Anzeige <= ", "  contact ON at display <= "},
    {"TwoLeadingBlanks", Text::CannotBeOpened, "  kann nicht geöffnet werden", "  -error opening port-"},
    {"Transfered", Text::ReadTakenOver, "ausgelesene Daten wurden als Vorgabeparameter übernommen",
     "received configuration transfered to desktop"},
    {"EnglishExplicitlyEmpty", Text::RoundingErrors, "Rundungsfehler möglich!", ""},
    {"Successfull", Text::WriteSucceeded, "Das Gerät wurde mit den Vorgabewerten erfolgreich parametriert!",
     "device configuration successfull"},
    {"EnglishTrailingBlank", Text::WaitForStableReading,
     "Bitte auf einen stabilen Anzeigewert warten (dauert wenige Sekunden)!",
     "please wait for the reading to stabilize! "},
    {"LastFilled", Text::NotUsed, "nicht benutzt", "not used"},
    {"UnfilledFirst", Text(33), "", ""},
    {"UnfilledLast", Text(450), "", ""},
};

// Runs one test for each kTexts row. The name field becomes the test name, so each name must be
// unique and usable in a test name.
class TextSpot : public TextTable, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(TextSpot, BothLanguagesCharacterForCharacter)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(in(0, c.entry), QString::fromUtf8(c.german));
    EXPECT_EQ(in(1, c.entry), QString::fromUtf8(c.english));
}

INSTANTIATE_TEST_SUITE_P(Entries, TextSpot, ::testing::ValuesIn(kTexts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextTable, EqualEntriesAgreeInBothLanguages)
{
    // Each pair must give the same non-empty text in both languages. The message names the slots
    // so a mismatch can be found.
    const std::pair<Text, Text> pairs[] = {{Text::MenuHelp, Text::MenuHelpItem},
                                           {Text::ConnectionOkUnused, Text::ConnectionOk},
                                           {Text::DataOkUnused, Text::DataOk}};
    for (const auto &[a, b] : pairs)
        for (int language : {0, 1}) {
            EXPECT_EQ(in(language, a), in(language, b)) << zor::slotOf(a) << " vs " << zor::slotOf(b);
            EXPECT_FALSE(in(language, a).isEmpty()) << zor::slotOf(a);
        }
}

// The unfilled entries are the 10 listed ones, plus 14 from 258 to 297 and 15 from 408 to 450,
// stepping by 3: 39 in all. Since filled counts non-empty German, 112 filled plus 39 unfilled
// gives 151 entries, that is slots 0 to 452.
TEST_F(TextTable, FillsExactlyTheListedEntriesAndNoThirdSlot)
{
    std::set<int> unfilled{33, 42, 45, 48, 51, 54, 57, 111, 114, 117};
    for (int n = 258; n <= 297; n += 3)
        unfilled.insert(n);
    for (int n = 408; n <= 450; n += 3)
        unfilled.insert(n);
    ASSERT_EQ(unfilled.size(), 39u);

    const zor::TextTableType &table = zor::TextTable();
    int filled = 0;
    for (int n = 0; n < zor::kTextSlots; n += 3) {
        const bool isUnfilled = unfilled.count(n) > 0;
        EXPECT_EQ(table[n].isEmpty(), isUnfilled) << "German of " << n;
        // Slot 357 is the one filled entry whose English is empty.
        const bool englishExpected = !isUnfilled && n != 357;
        EXPECT_EQ(table[n + 1].isEmpty(), !englishExpected) << "English of " << n;
        EXPECT_TRUE(table[n + 2].isEmpty()) << "third slot of " << n;
        filled += table[n].isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(filled, 112);
}

TEST_F(TextTable, FillingAgainChangesNothing)
{
    // A copy is taken, since the reference would show the refilled table itself.
    const zor::TextTableType before = zor::TextTable();
    zor::FillTextTable();
    EXPECT_EQ(zor::TextTable(), before);
}

TEST_F(TextTable, LookupsOutsideTheTableStaySafe)
{
    // Any language other than 1 reads the German slot, so an out-of-range language still yields
    // text.
    EXPECT_EQ(in(2, Text::MenuFile), in(0, Text::MenuFile)) << "a language above 1 reads German";
    EXPECT_EQ(in(-1, Text::MenuFile), in(0, Text::MenuFile)) << "a negative language reads German";
    // Entries below 0 or at and beyond 453 lie outside the 151 entries, and they give an empty
    // text in either language.
    for (int entry : {-3, -1, 453, 100000})
        for (int language : {0, 1})
            EXPECT_TRUE(in(language, Text(entry)).isEmpty()) << entry;
    EXPECT_TRUE(in(1, Text(450)).isEmpty()) << "an unfilled entry";
}

// The German text keeps two blanks after the file name, and the English only one. The name is
// inserted as it stands: %s and %1 in it are not replaced a second time.
TEST_F(TextTable, OverwriteQuestionKeepsItsBlanksAroundTheFileName)
{
    Language = 0;
    EXPECT_EQ(
        zor::FormatText(Text::OverwriteQuestion, QStringLiteral("C:\\mess\\probe.dig")),
        QStringLiteral(" Die Datei C:\\mess\\probe.dig  existiert bereits !!!  Überschreiben ?"));
    Language = 1;
    EXPECT_EQ(zor::FormatText(Text::OverwriteQuestion, QStringLiteral("probe.dig")),
              QStringLiteral(" the file probe.dig already exists ! Overwrite ?"));
    EXPECT_EQ(zor::FormatText(Text::OverwriteQuestion, QStringLiteral("100%s %1 ä.dig")),
              QStringLiteral(" the file 100%s %1 ä.dig already exists ! Overwrite ?"))
        << "the name is taken literally";
}

// Every object name may appear only once, and its entry must be filled in both languages. Several
// labels share one entry, for example Label1 and Label7. The map starts with the window, Form1,
// and ends with KalParButt.
TEST_F(TextTable, CaptionMapNamesEachElementOnceWithAFilledEntry)
{
    const auto &map = zor::CaptionMap();
    std::set<std::string> names;
    for (const zor::CaptionMapEntry &row : map) {
        EXPECT_TRUE(names.insert(row.objectName).second) << row.objectName << " twice";
        EXPECT_FALSE(in(0, row.entry).isEmpty()) << row.objectName;
        EXPECT_FALSE(in(1, row.entry).isEmpty()) << row.objectName;
    }

    // clang-format off
    const std::pair<std::string, Text> spots[] = {
        {"Form1", Text::WindowTitle},      {"MLanguage", Text::MenuLanguage},
        {"Hilfe2", Text::MenuHelpItem},    {"About1", Text::MenuAbout},
        {"Label1", Text::InputSignal},     {"Label7", Text::InputSignal},
        {"Label2", Text::Display},         {"Label9", Text::Display},
        {"Label5", Text::DisplayedAs},     {"Label6", Text::DisplayedAs},
        {"Label10", Text::DisplayedAs},    {"Typ", Text::DeviceTypeLabel},
        {"artlabel", Text::ContactTypeLabel}, {"KalParButt", Text::CalibrateButton},
    };
    // clang-format on
    for (const auto &[name, entry] : spots) {
        const auto row = std::find_if(map.begin(), map.end(),
                                      [&](const auto &r) { return r.objectName == name; });
        ASSERT_NE(row, map.end()) << name;
        EXPECT_EQ(row->entry, entry) << name;
    }
    EXPECT_STREQ(map.front().objectName, "Form1");
    EXPECT_STREQ(map.back().objectName, "KalParButt");
}

} // namespace
