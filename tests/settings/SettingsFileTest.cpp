// Settings lines and files: golden files byte for byte, the line-by-line restore with its odd
// lines, line endings, foreign files and the atomic write.
#include "settings/SettingsFile.h"

#include "tests/settings/SettingsState.h"
#include "tests/support/RecordingEffects.h"
#include "tests/support/FileConditions.h"
#include "tests/support/TestSupport.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zor;
using namespace zor::settings;

namespace {

// Fixture files are addressed as this folder, a '/', and the file name.
const QString kFixtures = QStringLiteral(ZOR_FIXTURES);

// A path that cannot be opened reads as an empty array rather than failing the test, so callers
// that need the bytes to be present check for content themselves.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Because ASSERT_* returns only from this void helper, a failed open or short write ends putFile,
// and the calling test keeps running with the failure recorded.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The main window's settings state with the memo lines and beeps its restore produced.
struct State : SettingsState
{
    // Collects the memo lines and beeps that a restore asks for, so a test can require that there
    // were none.
    test::RecordingEffects fx;

    // Serialises the current state the way a save does, with CRLF after every line, so the result
    // compares directly with a fixture's bytes.
    QByteArray saved() { return writeLines(lines()); }
    // Hides the base apply so that every restore in these tests records into fx.
    void apply(const QStringList &l) { SettingsState::apply(l, fx); }
};

// After the first-run dialog with COM1: 20 mA, DP0, 0…20 onto 0…2000, test input 10.
void firstRunDefaults(State &s)
{
    s.PortName = QStringLiteral("COM1");
    s.record.rangeIndex = 1;
    // The checked button index is 4 minus the decimal point: decimal point 4 checks index 0, 3
    // checks index 1, 2 checks index 2 and 0 checks index 4.
    s.record.dp = {true, false, false, false, false};
    s.record.decimalPoint = 4;
    // Number fields are five characters wide and right-aligned, so 10 is stored as three blanks
    // and "10".
    s.record.testin1 = QStringLiteral("   10");
}

// Everything away from the defaults, with texts no check would let through.
void unusualState(State &s)
{
    s.PortName = QStringLiteral("COM4");
    s.PortNumber = 4;
    s.checkedPortItem = 4;
    // A decimal point of 7 checks no button, so dp keeps its all-false default.
    s.record.decimalPoint = 7;
    s.record.rangeIndex = -1;
    s.record.skalin1 = QStringLiteral("  1,5");
    s.record.skalout1 = QStringLiteral("-1999");
    // These two characters have to come out as the single bytes 0xE4 0xFF in the file, which
    // SettingsBytes checks.
    s.record.skalin2 = QStringLiteral("0,5\u00e4\u00ff");
    s.record.skalout2 = QStringLiteral("12345678");
    s.record.testin1 = QStringLiteral("  abc");
    s.PowerOn = false;
    s.SignalOn = false;
    s.record.relaisOn = QStringLiteral("    5");
    s.record.relaisOff = QStringLiteral("-1999");
    s.record.contactMode = config::ContactMode::Inv;
    s.record.plusOnly = true;
    s.Language = 1;
}

// A state the file must overwrite: every value differs from the default file's.
void previousState(State &s)
{
    // The restore has to replace each of these values, so any value it leaves untouched shows up
    // in a check. For example, PortNumber stays 3 when the restore stops before the port step.
    s.PortName = QStringLiteral("COM3");
    s.PortNumber = 3;
    s.checkedPortItem = 3;
    s.PowerOn = false;
    s.SignalOn = false;
    s.Language = 1;
    s.record.contactMode = config::ContactMode::Inv;
    s.record.plusOnly = true;
    s.record.dp = {false, true, false, false, false};
    s.record.decimalPoint = 3;
}

// Pairs a fixture with a builder that must produce exactly the state the fixture encodes, so the
// save test and the load test can compare bytes in both directions.
struct Golden
{
    const char *name;
    const char *file;
    void (*state)(State &);
};

const Golden kGoldens[] = {
    {"FirstRunDefaults", "settings-default.dig", firstRunDefaults},
    {"UnusualValues", "settings-unusual.dig", unusualState},
};

class GoldenFile : public ::testing::TestWithParam<Golden>
{
protected:
    QString fixture() const { return kFixtures + u'/' + QLatin1String(GetParam().file); }
};

// Save direction: the builder's state written through writeSettingsFile must equal the fixture
// file byte for byte.
TEST_P(GoldenFile, SaveWritesTheFileByteForByte)
{
    State s;
    GetParam().state(s);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.dig"));
    writeSettingsFile(path, s.lines());
    EXPECT_EQ(fileBytes(path), fileBytes(fixture()));
}

// Load direction: the fixture is applied over previousState, so any field the restore skipped
// would bring a previousState value into the saved bytes.
TEST_P(GoldenFile, LoadThenSaveReproducesTheFile)
{
    State s;
    previousState(s);
    s.apply(readSettingsFile(fixture()));
    EXPECT_EQ(s.saved(), fileBytes(fixture()));
    EXPECT_EQ(s.fx.events, QStringList()) << "a sound file restores without memo lines or beeps";
}

// The parameter's name becomes the test name, so each name must consist only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, GoldenFile, ::testing::ValuesIn(kGoldens),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsBytes, UnusualFileKeepsBytesOutsideAscii)
{
    // Line 7 holds 0xE4 0xFF: a save in any other encoding would change them.
    const QString path = kFixtures + QStringLiteral("/settings-unusual.dig");
    // Checks the fixture itself, so the test fails if the fixture holds these two bytes in some
    // other form.
    ASSERT_TRUE(fileBytes(path).contains("0,5\xe4\xff\r\n"));
    State s;
    s.apply(readSettingsFile(path));
    EXPECT_EQ(s.record.skalin2, QStringLiteral("0,5\u00e4\u00ff"));
    EXPECT_TRUE(s.saved().contains("0,5\xe4\xff\r\n"));
}

// One odd line (or a cut file) applied over previousState().
struct OddLines
{
    const char *name;
    // Edits the lines read from the default fixture. Indices start at 0, so index 3 is the fourth
    // line of the file.
    std::function<void(QStringList &)> edit;
    // Runs whether or not the restore threw, so it also checks how far a failed restore got.
    std::function<void(State &)> check;
    std::optional<QString> error = std::nullopt; // the message ApplySettingsLines throws
};

// Captures the index and the text by value, so the lambda can outlive this call.
std::function<void(QStringList &)> setLine(int i, const QString &text)
{
    return [=](QStringList &l) { l[i] = text; };
}

// Keeps the first n lines; the lines after them are then read as empty.
std::function<void(QStringList &)> keepLines(int n)
{
    return [=](QStringList &l) { l = l.mid(0, n); };
}

// The message for an empty line where an integer is expected; lines cut off from the file produce
// it too.
const QString kNoIntegerEmpty = QStringLiteral("'' ist kein gültiger Integerwert");

// Each case starts from the default fixture applied over previousState. The Com7 case, for
// example, keeps the name COM7 but falls back to port 1, leaves checkedPortItem at its previous 3,
// and saves COM1.
const OddLines kOddLines[] = {
    {"Com7KeepsNameButUsesPort1", setLine(2, QStringLiteral("COM7")),
     [](State &s) {
         EXPECT_EQ(s.PortName, QStringLiteral("COM7"));
         EXPECT_EQ(s.PortNumber, 1);
         EXPECT_EQ(s.checkedPortItem, 3);
         EXPECT_EQ(s.lines().at(2), QStringLiteral("COM1"));
     }},
    {"LowerCaseCom2IsNoPortName", setLine(2, QStringLiteral("com2")),
     [](State &s) {
         EXPECT_EQ(s.PortNumber, 1);
         EXPECT_EQ(s.checkedPortItem, 3);
     }},
    {"Com4ChecksItsItem", setLine(2, QStringLiteral("COM4")),
     [](State &s) {
         EXPECT_EQ(s.PortNumber, 4);
         EXPECT_EQ(s.checkedPortItem, 4);
     }},
    {"RangeIndex9SelectsNone", setLine(4, QStringLiteral("9")),
     [](State &s) { EXPECT_EQ(s.record.rangeIndex, -1); }},
    {"RangeIndexMinus1SelectsNone", setLine(4, QStringLiteral("-1")),
     [](State &s) { EXPECT_EQ(s.record.rangeIndex, -1); }},
    {"RangeIndex5Selects50V", setLine(4, QStringLiteral("5")),
     [](State &s) { EXPECT_EQ(s.record.rangeIndex, 5); }},
    {"DecimalPoint7ChecksNoButton", setLine(3, QStringLiteral("7")),
     [](State &s) {
         EXPECT_EQ(s.record.decimalPoint, 7);
         EXPECT_EQ(s.record.dp, (std::array<bool, 5>{}));
         EXPECT_EQ(s.record.testout, QStringLiteral("      ")) << "no recompute";
     }},
    {"DecimalPoint2ChecksDP2AndRecomputes", setLine(3, QStringLiteral("2")),
     [](State &s) {
         EXPECT_EQ(s.record.decimalPoint, 2);
         EXPECT_EQ(s.record.dp, (std::array<bool, 5>{false, false, true, false, false}));
         EXPECT_EQ(s.record.testout, QStringLiteral(" 10,00"));
     }},
    {"DecimalPointOfTheCheckedButtonRunsNoClick", setLine(3, QStringLiteral("3")),
     [](State &s) {
         EXPECT_EQ(s.record.dp, (std::array<bool, 5>{false, true, false, false, false}));
         EXPECT_EQ(s.record.testout, QStringLiteral("      "));
     }},
    {"DecimalPoint0ChecksDP4", setLine(3, QStringLiteral("0")),
     [](State &s) {
         EXPECT_EQ(s.record.dp, (std::array<bool, 5>{false, false, false, false, true}));
     }},
    {"CapitalDeviceOffKeepsPowerOn", setLine(10, QStringLiteral("Device off")),
     [](State &s) { EXPECT_TRUE(s.PowerOn); }},
    {"BareOffKeepsPowerOn", setLine(10, QStringLiteral("off")),
     [](State &s) { EXPECT_TRUE(s.PowerOn); }},
    {"DeviceOffSwitchesPowerOff", setLine(10, QStringLiteral("device off")),
     [](State &s) { EXPECT_FALSE(s.PowerOn); }},
    {"SignalOffSwitchesSignalOff", setLine(11, QStringLiteral("signal off")),
     [](State &s) {
         EXPECT_FALSE(s.SignalOn);
         EXPECT_TRUE(s.PowerOn);
     }},
    {"CapitalGwnoFallsBackToGwnorm", setLine(14, QStringLiteral("GWNO")),
     [](State &s) {
         EXPECT_EQ(s.record.contactMode, config::ContactMode::Norm);
         EXPECT_EQ(s.record.modePicture, config::ModePicture::Norm);
     }},
    {"EmptyModeFallsBackToGwnorm", setLine(14, QString()),
     [](State &s) { EXPECT_EQ(s.record.contactMode, config::ContactMode::Norm); }},
    {"GwnoIsTakenWithItsPicture", setLine(14, QStringLiteral("gwno")),
     [](State &s) {
         EXPECT_EQ(s.record.contactMode, config::ContactMode::No);
         EXPECT_EQ(s.record.modePicture, config::ModePicture::No);
     }},
    {"PlusWithBlankIsPlusMinus", setLine(15, QStringLiteral("+ ")),
     [](State &s) { EXPECT_FALSE(s.record.plusOnly); }},
    {"Language2IsGerman", setLine(16, QStringLiteral("2")),
     [](State &s) { EXPECT_EQ(s.Language, 0); }},
    {"BlankBeforeLanguage1IsGerman", setLine(16, QStringLiteral(" 1")),
     [](State &s) { EXPECT_EQ(s.Language, 0); }},
    {"Language1IsEnglish", setLine(16, QStringLiteral("1")),
     [](State &s) { EXPECT_EQ(s.Language, 1); }},
    {"ShortFieldReadsRightAligned", setLine(8, QStringLiteral("2000")),
     [](State &s) { EXPECT_EQ(s.record.skalout2, QStringLiteral(" 2000")); }},
    {"SeventeenLinesLoadLikeTwenty", keepLines(17),
     [](State &s) {
         // Saving after loading only the first 17 lines gives the same bytes as after loading the
         // whole file, so the restore takes nothing from the lines after them.
         State full;
         full.apply(readSettingsFile(kFixtures + QStringLiteral("/settings-default.dig")));
         EXPECT_EQ(s.saved(), full.saved());
     }},
    {"MissingLines10To16GiveDefaults",
     [](QStringList &l) {
         // Ten lines remain, so everything from index 10 on reads as empty, and each of those
         // values must come out as its default rather than previousState's.
         l = l.mid(0, 10);
         l[3] = QStringLiteral("7"); // no recompute over the empty threshold fields
     },
     [](State &s) {
         EXPECT_TRUE(s.PowerOn);
         EXPECT_TRUE(s.SignalOn);
         EXPECT_EQ(s.record.contactMode, config::ContactMode::Norm);
         EXPECT_FALSE(s.record.plusOnly);
         EXPECT_EQ(s.Language, 0);
         EXPECT_EQ(s.PortNumber, 1);
     }},
    {"EmptyLine3StopsAfterThePortName",
     [](QStringList &l) {
         // The empty decimal point at index 3 throws after the port name has been taken. The port
         // number, the checked item and the decimal point keep previousState's 3, because the port
         // step runs later.
         l[2] = QStringLiteral("COM2");
         l[3] = QString();
     },
     [](State &s) {
         EXPECT_EQ(s.PortName, QStringLiteral("COM2"));
         EXPECT_EQ(s.PortNumber, 3);
         EXPECT_EQ(s.checkedPortItem, 3);
         EXPECT_EQ(s.record.decimalPoint, 3);
     },
     kNoIntegerEmpty},
    {"TextInLine4StopsAfterTheDecimalPoint", setLine(4, QStringLiteral("20 mA")),
     [](State &s) {
         // The decimal point 4 was taken before the range text threw. PowerOn keeps
         // previousState's false.
         EXPECT_EQ(s.record.decimalPoint, 4);
         EXPECT_EQ(s.record.rangeIndex, -1);
         EXPECT_FALSE(s.PowerOn) << "line 10 not reached";
     },
     QStringLiteral("'20 mA' ist kein gültiger Integerwert")},
    {"FileCutAfterLine2", keepLines(3),
     [](State &s) { EXPECT_EQ(s.PortName, QStringLiteral("COM1")); }, kNoIntegerEmpty},
};

class OddLine : public ::testing::TestWithParam<OddLines>
{
};

// Only ConvertError is caught, so any other exception fails the test. The expected error is
// compared including nullopt, which means no exception at all.
TEST_P(OddLine, Restores)
{
    QStringList lines = readSettingsFile(kFixtures + QStringLiteral("/settings-default.dig"));
    GetParam().edit(lines);
    State s;
    previousState(s);
    std::optional<QString> error;
    try {
        s.apply(lines);
    } catch (const ConvertError &e) {
        error = e.message();
    }
    EXPECT_EQ(error, GetParam().error);
    GetParam().check(s);
}

INSTANTIATE_TEST_SUITE_P(Settings, OddLine, ::testing::ValuesIn(kOddLines),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsRecompute, ThresholdsTheRecomputeCannotReadStopTheRestoreBeforeThePort)
{
    // Lines 12 and 13 missing: the recompute run by DP0 fails on the empty thresholds.
    QStringList lines = readSettingsFile(kFixtures + QStringLiteral("/settings-default.dig"));
    // Keeping indices 0 to 11 drops the two threshold lines. COM2 is set only to show that the
    // port step was never reached.
    lines = lines.mid(0, 12);
    lines[2] = QStringLiteral("COM2");
    State s;
    previousState(s);
    EXPECT_THROW(s.apply(lines), ConvertError);
    // The restore checked button index 0 from decimal point 4, and that click ran the recompute
    // that threw.
    EXPECT_EQ(s.record.dp, (std::array<bool, 5>{true, false, false, false, false}));
    EXPECT_EQ(s.Language, 0);
    EXPECT_EQ(s.PortNumber, 3) << "the port step comes after the recompute";
}

// Describes one damaged file: the lines changed before recovery and the state saved afterwards.
struct Damaged
{
    const char *name;
    // Keys are 0-based indices into the lines of kSaved.
    std::map<int, const char *> changes; // line index → text, of a saved state
    const char *saved;                   // lines 2 … 16 afterwards, '|' between them
    std::optional<int> stoppedAt;        // numbered from 1
    // The 1-based numbers of lines before the stop whose values were rejected and replaced.
    QList<int> notTaken;
};

// A damaged file: the restore stops at the first line it cannot convert; the lines before it
// are taken where valid, every later value is the first run's, and the state saved is valid.
TEST(SettingsRecovery, ADamagedFileIsTakenUpToTheLineTheRestoreStopsAt)
{
    // clang-format off
    const QStringList kSaved = QStringLiteral("4824-1|V6.0|COM2|2|1|    4|    0|   18| 1000|   12|device off|signal off|  800|  700|gwinv|+|1").split(u'|');
    const Damaged rows[] = {
        {"decimal point abc", {{3, "abc"}}, "COM2|4|1|    0|    0|   20| 2000|   10|device on|signal on| 2000| 2000|gwnorm|+ / -|0", 4, {}},
        {"range x", {{4, "x"}}, "COM2|2|1|    0|    0|   20| 2000|   10|device on|signal on| 2000| 2000|gwnorm|+ / -|0", 5, {}},
        {"decimal point 7 before a range x", {{3, "7"}, {4, "x"}}, "COM2|4|1|    0|    0|   20| 2000|   10|device on|signal on| 2000| 2000|gwnorm|+ / -|0", 5, {4}},
        {"test input abc", {{9, "abc"}}, "COM2|2|1|    4|    0|   18| 1000|   10|device on|signal on| 2000| 2000|gwnorm|+ / -|0", 10, {}},
        {"threshold abc", {{12, "abc"}}, "COM2|2|1|    4|    0|   18| 1000|   12|device off|signal off| 2000| 2000|gwnorm|+ / -|0", 13, {}},
        // The recompute reads no input signal as an error; the first-run RelaisOff 2000 and
        // RelaisOn 800 are put in order.
        {"port COM7, input abc", {{2, "COM7"}, {5, "abc"}, {13, "x"}}, "COM1|2|1|    0|    0|   18| 1000|   12|device off|signal off| 2000|  800|gwnorm|+ / -|0", 14, {3, 6}},
    };
    // clang-format on
    for (const Damaged &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines = kSaved;
        for (const auto &[i, text] : row.changes)
            lines[i] = QString::fromLatin1(text);
        State s;
        previousState(s);
        SettingsTarget t = s.target();
        // The checks read s afterwards, so t has to write through to s's members.
        const Recovery recovery = RecoverSettingsLines(t, lines, s.fx);
        EXPECT_EQ(recovery.stoppedAt, row.stoppedAt);
        EXPECT_EQ(recovery.notTaken, row.notTaken);
        // mid(2, 15) takes indices 2 to 16, matching the '|'-joined row.saved.
        EXPECT_EQ(s.lines().mid(2, 15).join(u'|'), QString::fromLatin1(row.saved));
    }
}

struct Endings
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

// CR, LF and CRLF each end one line, while LF followed by CR, or CR followed by CRLF, counts as
// two ends. A last line without an end still counts, an empty file has no lines, a lone CRLF gives
// one empty line, and blanks are kept.
const Endings kEndings[] = {
    {"EmptyFileHasNoLines", "", {}},
    {"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"LoneLf", "a\nb\n", {"a", "b"}},
    {"LoneCr", "a\rb\r", {"a", "b"}},
    {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"CrCrLfIsTwoEnds", "a\r\r\nb", {"a", "", "b"}},
    {"MixedWithEmptyLines", "a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
    {"OnlyAnEnd", "\r\n", {""}},
    {"BlanksKept", "  0 \r\n", {"  0 "}},
};

class LineEndings : public ::testing::TestWithParam<Endings>
{
};

TEST_P(LineEndings, SplitIntoLines)
{
    EXPECT_EQ(readLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Settings, LineEndings, ::testing::ValuesIn(kEndings),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsLines, WholeFileLoadsAlikeWithEveryEnding)
{
    const QByteArray crlf = fileBytes(kFixtures + QStringLiteral("/settings-default.dig"));
    const QStringList expected = readLines(crlf);
    // Guards the comparison below: the fixture must split into exactly the full number of settings
    // lines.
    ASSERT_EQ(expected.size(), kSettingsLineCount);
    QByteArray lf = crlf, cr = crlf, mixed = crlf;
    lf.replace("\r\n", "\n");
    cr.replace("\r\n", "\r");
    // Produces a single file with all three kinds of ending. The first chosen CRLF becomes LF, the
    // second becomes CR, and the final CRLF is cut and replaced by LF.
    mixed.replace("V6.0\r\n", "V6.0\n").replace("COM1\r\n", "COM1\r").chop(2);
    mixed.append("\n");
    for (const QByteArray &bytes : {lf, cr, mixed})
        EXPECT_EQ(readLines(bytes), expected) << bytes.toStdString();
}

TEST(SettingsLines, WriteEndsEveryLineWithCrLf)
{
    // An empty list gives no bytes, while an empty line still gets its CRLF.
    EXPECT_EQ(writeLines({}), QByteArray());
    EXPECT_EQ(writeLines({QStringLiteral("a"), QString()}), QByteArray("a\r\n\r\n"));
}

// Indices past either end give an empty string rather than failing, matching the empty-integer
// message that cut files produce.
TEST(SettingsLines, LineBeyondTheBufferIsEmpty)
{
    const QStringList lines{QStringLiteral("a")};
    EXPECT_EQ(lineAt(lines, 0), QStringLiteral("a"));
    EXPECT_EQ(lineAt(lines, 1), QString());
    EXPECT_EQ(lineAt(lines, -1), QString());
}

// Files the user may pick that are no settings files.
struct Foreign
{
    const char *name;
    std::function<void(const QString &path)> make;
};

const Foreign kForeign[] = {
    {"Empty", [](const QString &p) { putFile(p, QByteArray()); }},
    {"Binary",
     [](const QString &p) {
         // 1024 bytes that run through every byte value four times; char(i) keeps only the low
         // byte.
         QByteArray b;
         for (int i = 0; i < 4 * 256; ++i)
             b.append(char(i));
         putFile(p, b);
     }},
    {"OneGiBWithoutLineEnd",
     [](const QString &p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // Makes a 1 GiB file with no line end, so the load has to stop at its byte limit instead
         // of reading all of it.
         ASSERT_TRUE(f.resize(qint64(1) << 30)); // sparse: costs no disk and no time
     }},
    {"ManyShortLines", [](const QString &p) { putFile(p, QByteArray(1 << 20, '\n')); }},
};

class ForeignFile : public ::testing::TestWithParam<Foreign>
{
};

// Whatever the file holds, the load stays within kSettingsLineCount lines and kMaxSettingsBytes
// characters. The apply may throw only ConvertError; anything else fails the test.
TEST_P(ForeignFile, LoadsBoundedOrFailsWithAConversionError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.dig"));
    GetParam().make(path);
    const QStringList lines = readSettingsFile(path);
    EXPECT_LE(lines.size(), kSettingsLineCount);
    qint64 chars = 0;
    for (const QString &l : lines)
        chars += l.size();
    EXPECT_LE(chars, kMaxSettingsBytes);
    State s;
    try {
        s.apply(lines);
    } catch (const ConvertError &) {
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ForeignFile, ::testing::ValuesIn(kForeign),
                         [](const auto &info) { return std::string(info.param.name); });

// Indices 0 to 2 are read as text, so the first failure is the empty integer at index 3.
TEST(SettingsOpen, EmptyFileFailsOnLine3)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.dig"));
    putFile(path, QByteArray());
    State s;
    try {
        s.apply(readSettingsFile(path));
        ADD_FAILURE() << "no error";
    } catch (const ConvertError &e) {
        EXPECT_EQ(e.message(), kNoIntegerEmpty);
    }
}

TEST(SettingsOpen, UnopenablePathsGiveTheOpenError)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.dig"));
    // Makes a FIFO with owner read and write only. The missing file, the folder and the FIFO must
    // each throw Error with the open message naming the path.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO without a writer would block the read for ever.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.dig")), dir.path(), fifo}) {
        try {
            readSettingsFile(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(path));
        }
    }
}

// The one message for every failed save: a missing folder, a folder in the file's place, and a
// write cut short.
QString createError(const QString &path)
{
    return QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path);
}

// Returns nullopt when the save succeeds, otherwise the message of the Error it threw.
std::optional<QString> writeError(const QString &path, const QStringList &lines)
{
    try {
        writeSettingsFile(path, lines);
    } catch (const Error &e) {
        return e.message();
    }
    return std::nullopt;
}

const QStringList kNewLines{QStringLiteral("new"), QStringLiteral("lines")};

// The old 500 bytes are longer than the new content, so a leftover tail would show. The file
// listing proves that no temporary file is left behind.
TEST(WriteSettingsFile, ReplacesTheOldFileAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dig"));
    putFile(path, QByteArray(500, 'o'));
    EXPECT_EQ(writeError(path, kNewLines), std::nullopt);
    EXPECT_EQ(fileBytes(path), QByteArray("new\r\nlines\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.dig")});
}

TEST(WriteSettingsFile, MissingDirectoryGivesTheCreateError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no-such-dir/x.dig"));
    EXPECT_EQ(writeError(path, kNewLines), createError(path));
}

// A folder with the file's name must come through the save with its contents intact.
TEST(WriteSettingsFile, SameNamedDirectoryStaysWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dig"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.dig")));
    putFile(path + QStringLiteral("/inside"), "kept");
    EXPECT_EQ(writeError(path, kNewLines), createError(path));
    EXPECT_EQ(fileBytes(path + QStringLiteral("/inside")), QByteArray("kept"));
}

using test::FileSizeLimit;

// The limit lets the write fail part-way, as a full disk does. After that, the old file must still
// hold its exact bytes, and no other file may be left in the folder.
TEST(WriteSettingsFile, FailedWriteKeepsTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("initdig.txt"));
    const QByteArray old = fileBytes(kFixtures + QStringLiteral("/settings-default.dig"));
    putFile(path, old);
    State s;
    unusualState(s);
    std::optional<QString> error;
    {
        // The limit is set inside its own block, so it is lifted and the SIGXFSZ handler restored
        // before the file is read back. active() stops the test if setrlimit did not take effect.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        error = writeError(path, s.lines());
    }
    EXPECT_EQ(error, createError(path));
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("initdig.txt")});
}

} // namespace
