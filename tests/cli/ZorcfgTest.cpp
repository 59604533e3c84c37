// zorcfg in-process: arguments, show against the scaling examples, and every device command
// against the virtual meter on the virtual clock.
#include "VirtualEnvironment.h"
#include "tests/support/MeterWords.h"

#include "cli/QtEnvironment.h"
#include "cli/Zorcfg.h"
#include "config/Numbers.h"
#include "link/Port.h"
#include "link/PortAssignments.h"
#include "settings/SettingsFile.h"
#include "tests/support/FileConditions.h"
#include "texts/TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

using namespace zor;

// Gives gtest a printer for QString, so a failed comparison shows the text in quotes rather than
// an unreadable dump of the object.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Changes = std::map<int, QString>; // line number → text

using zor::test::kMeterWords;
// The settings lines of that configuration.
const Changes kMeterConfiguration{{3, "2"}, {12, " 1000"}, {13, "  900"}};

// Reads the whole file. A file that cannot be opened yields the marker "<missing>" instead of an
// empty array, so a comparison with expected bytes fails with a visible cause. It also runs at
// namespace scope to build kDefaultLines before any test.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The lines of a settings file after the first-run dialog.
const QStringList kDefaultLines =
    settings::readLines(bytesOf(QStringLiteral(ZOR_FIXTURES "/settings-default.dig")));

// Encodes each line as Latin-1 and ends every line, the last one too, with CR LF. For example
// {"a", "b"} gives "a\r\nb\r\n". This is the layout dig() writes and the layout the read test
// expects in a saved file.
QByteArray crlf(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// Runs zorcfg in process. Standard input, output and error are strings, and every port, clock,
// variable and meter comes from the virtual environment. Each test gets a fresh environment and
// its own temporary directory.
class Zorcfg : public ::testing::Test
{
protected:
    // Handed to runZorcfg on every run. Tests set its meter words, variables, open failures,
    // prepare and beforeLine hooks and terminal flags before a run. They read portsMade afterwards
    // to prove that no device was touched.
    test::VirtualEnvironment env;
    // Holds every file a test writes. It is removed with the fixture.
    QTemporaryDir dir;
    // Read line by line by the commands that ask the technician, calibrate and series. A test sets
    // it before run().
    QString input; // standard input
    QString out;
    QString err;

    // The comma separator matters: expected displays such as "10,00" and "-1,25" depend on it. The
    // virtual meter starts every test holding kMeterWords.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config::setDecimalSeparator(u',');
        env.meterWords = kMeterWords;
    }
    // Restores the process-wide separator so that later suites are not parsed with this fixture's
    // comma.
    void TearDown() override { config::resetDecimalSeparator(); }

    // Clearing out and err first means each assertion sees only the last call's output, even when
    // one test runs zorcfg several times. Standard input is wrapped read-only, so the command
    // consumes it without changing it. The return value is zorcfg's exit code.
    int run(const QStringList &args)
    {
        out.clear();
        err.clear();
        QTextStream in(&input, QIODevice::ReadOnly);
        QTextStream o(&out);
        QTextStream e(&err);
        return cli::runZorcfg(args, in, o, e, env);
    }

    // Parses standard output as one JSON object. Output that is not JSON gives an empty object, so
    // every field lookup then fails the value comparison instead of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
    // The lines zorcfg reports as errors on standard error (messages and progress go there too).
    QStringList errors() const
    {
        // Keeps only the lines that carry the program prefix. Progress and plain messages share
        // standard error but are left out, which lets tests count error lines exactly.
        QStringList lines;
        for (const QString &line : err.split(u'\n'))
            if (line.startsWith(QLatin1String("zorcfg: "))) lines << line;
        return lines;
    }
    // Replaces every environment variable with LANG alone, a C locale that the language cases show
    // selects English. Without it, the fixture's environment gives German messages.
    void english() { env.variables = {{QStringLiteral("LANG"), QStringLiteral("C.UTF-8")}}; }

    // Builds a path inside the temporary directory. The file is neither created nor checked.
    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes the default settings lines with the given lines replaced, then returns the file's
    // path. Keys are zero-based indices into kDefaultLines and must lie within it. The file is
    // always written with CR LF endings, matching what crlf() produces.
    QString dig(const Changes &changes = {}, const QString &name = QStringLiteral("t.dig"))
    {
        QStringList lines = kDefaultLines;
        // Each change replaces a whole line, including its leading blanks, so width-padded values
        // such as " 1000" are written exactly as given.
        for (const auto &[line, text] : changes)
            lines[line] = text;
        QFile f(path(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only stand in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(crlf(lines));
        // The name is taken before f is destroyed. The close on leaving the function flushes the
        // bytes before the caller passes the path on.
        return f.fileName();
    }

    // Turns a JSON array of numbers into meter words. Entries past kWordCount are ignored, and
    // missing ones stay 0 from the value-initialised array. For example [7, 250] gives {7, 250, 0,
    // …, 0}.
    static meter::Words wordsOf(const QJsonValue &v)
    {
        meter::Words w{};
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size() && i < meter::kWordCount; ++i)
            w[std::size_t(i)] = quint16(a.at(i).toInt());
        return w;
    }
};

// ---- arguments ------------------------------------------------------------------------------

struct UsageCase
{
    // Shown by SCOPED_TRACE, so a failure names the row.
    const char *name;
    // The whole command line; no program name comes first.
    QStringList args;
    // A fragment that the single error line must contain.
    const char *stderrPart;
};

// Every row must give the usage exit code and exactly one prefixed line on standard error, with
// nothing on standard output. After all rows no port has been made, so arguments are judged before
// any device is opened.
TEST_F(Zorcfg, ArgumentsNotUnderstoodGiveUsageCodeAndNameTheArgument)
{
    // The rows cover each kind of refusal: unknown words, options that belong to another command,
    // missing or doubled values, port names outside COM1 to COM4, conflicting choices, and plot
    // targets of the wrong type.
    const UsageCase cases[] = {
        {"nothing", {}, "no command"},
        {"unknown command", {"program"}, "unknown command 'program'"},
        {"unknown option", {"show", "a.dig", "--fast"}, "unknown option --fast"},
        {"option of another command",
         {"write", "a.dig", "--port", "COM1", "--log", "x"},
         "--log is not an option of write"},
        {"port option for show", {"show", "a.dig", "--port", "COM1"}, "--port is not an option"},
        {"value missing", {"read", "--port"}, "--port needs a value"},
        {"port outside COM1 to COM4", {"read", "--port", "COM7"}, "not 'COM7'"},
        {"port and device",
         {"read", "--port", "COM1", "--device", "/dev/null"},
         "either --port or --device"},
        {"no port", {"write", "a.dig"}, "--port COMn or --device PATH is needed"},
        {"file missing", {"verify", "--port", "COM1"}, "FILE.dig is missing"},
        {"extra argument", {"read", "--port", "COM1", "b.dig"}, "unexpected argument 'b.dig'"},
        {"language", {"read", "--port", "COM1", "--lang", "fr"}, "de or en, not 'fr'"},
        {"option twice", {"read", "--port", "COM1", "--port", "COM2"}, "--port is given twice"},
        {"flag with value", {"show", "a.dig", "--json=yes"}, "--json takes no value"},
        {"test value no number", {"show", "a.dig", "--test", "abc"}, "--test takes a number, not 'abc'"},
        {"assignment without a device", {"ports", "--assign", "COM2"}, "takes COMn=DEVICE"},
        {"assignment outside COM1 to COM4",
         {"ports", "--assign=COM5=/dev/ttyS0"},
         "(COM1 to COM4), not 'COM5=/dev/ttyS0'"},
        {"assigning and unassigning",
         {"ports", "--assign", "COM1=/dev/pts/3", "--unassign", "COM2"},
         "either --assign or --unassign"},
        {"unassigning no port", {"ports", "--unassign", "COM0"}, "COM1 to COM4, not 'COM0'"},
        {"assignment in a device command",
         {"read", "--port", "COM1", "--assign", "COM1=/dev/pts/3"},
         "--assign is not an option of read"},
        {"plot without picture", {"plot", "a.dig", "--test", "4"}, "-o OUT.svg or -o OUT.png is needed"},
        {"plot into another format", {"plot", "a.dig", "-o", "a.jpg"}, "ending in .svg or .png, not 'a.jpg'"},
    };
    // The fragments are English, so every row runs under the C locale.
    english();
    for (const UsageCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.args), cli::ExitUsage);
        EXPECT_TRUE(err.startsWith("zorcfg: ")) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrPart))) << err.toStdString();
        // Exactly one newline: the message is a single, terminated line.
        EXPECT_EQ(err.count(u'\n'), 1) << "one line";
        EXPECT_TRUE(out.isEmpty());
    }
    // Checked once after all rows; any row that opened a port would raise the count.
    EXPECT_EQ(env.portsMade, 0);
}

// The general help must list every command on a line of its own after two blanks. Each command's
// own help must end in an example that starts with that command.
TEST_F(Zorcfg, HelpExplainsEachCommandWithAnExample)
{
    english();
    EXPECT_EQ(run({"--help"}), cli::ExitDone);
    const QString general = out;
    for (const char *command :
         {"show", "read", "write", "verify", "calibrate", "series", "ports", "plot"}) {
        SCOPED_TRACE(command);
        // The leading newline and two blanks keep a command name that only appears inside prose
        // from matching.
        EXPECT_TRUE(general.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))));
        EXPECT_EQ(run({QString::fromLatin1(command), "--help"}), cli::ExitDone);
        EXPECT_TRUE(out.contains(QStringLiteral("Example:\n  zorcfg %1 ").arg(command)));
    }
}

// ---- show -----------------------------------------------------------------------------------

struct ShowCase
{
    // Becomes the instance name, so it holds only letters, digits and underscores.
    const char *name;
    // Line replacements for dig(). The indices follow the settings file: DecimalPoint at 3,
    // Skalin1 at 5, Skalin2 at 7, Skalout2 at 8, RelaisOn/RelaisOff at 12/13, ContactMode at 14,
    // polarity at 15.
    Changes changes;
    QString test; // --test, or empty for the file's Testin1
    // Display units per unit of input, compared as a double.
    double slope;
    // The display the scaling gives at zero input.
    int zeroDisplay;
    // The display the scaling gives at the range's full scale.
    int fullScaleDisplay;
    // The display text shown for the test input, with the comma separator and the file's decimal
    // point.
    const char *testout;
    // "on", "off", or "unused" when the contact mode uses no contact.
    const char *contact;
    const char *message; // a memo line that must be among the messages, or ""
};

// Prints only the row name when gtest reports a parameter.
void PrintTo(const ShowCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the fixture with a ShowCase parameter, so each example gets its own temporary file and
// environment.
class ShowArithmetic : public Zorcfg, public ::testing::WithParamInterface<ShowCase>
{
};

// Runs show with JSON output and checks the scaling, the test panel's display and contact, and,
// when given, one expected message.
TEST_P(ShowArithmetic, GivesTheScalingAndTheTestPanel)
{
    const ShowCase &c = GetParam();
    // The file is written fresh for this instance. --lang en makes the expected message text
    // English.
    QStringList args{"show", dig(c.changes), "--json", "--lang", "en"};
    // Without --test the command falls back to the file's own test input.
    if (!c.test.isEmpty()) args << "--test" << c.test;
    ASSERT_EQ(run(args), cli::ExitDone) << err.toStdString();
    const QJsonObject o = json();
    EXPECT_DOUBLE_EQ(o["scaling"]["slope"].toDouble(), c.slope);
    EXPECT_EQ(o["scaling"]["zeroDisplay"].toInt(), c.zeroDisplay);
    EXPECT_EQ(o["scaling"]["fullScaleDisplay"].toInt(), c.fullScaleDisplay);
    EXPECT_EQ(o["test"]["display"].toString(), QString::fromUtf8(c.testout));
    EXPECT_EQ(o["test"]["contact"].toString(), QString::fromUtf8(c.contact));
    // An empty message string skips the check.
    if (*c.message) {
        EXPECT_TRUE(o["messages"].toArray().contains(QString::fromUtf8(c.message)));
    }
}

// Worked examples. The fourToTwenty rows map 4 … 20 mA onto 0 … 1000: slope 1000/16 = 62.5 and
// zero display −4·62.5 = −250. So 2 mA gives −125, shown as "-1,25" with two decimals; with "+"
// only it is held at "0,00". With 0 … 10 onto 0 … 125, slope 12.5: an input of 1 gives 12.5, shown
// as 12, and 3 gives 37.5, shown as 38, so halves go to the even neighbour. An input of 20 at
// slope 600 gives 12000, shown as 9999. In gwinv with 500/500 the contact is on at 500 and off at
// 501.
INSTANTIATE_TEST_SUITE_P(
    Examples, ShowArithmetic,
    ::testing::Values(
        ShowCase{"defaults", {}, "", 100, 0, 2000, "1000", "off", ""},
        ShowCase{"defaults_full_scale", {}, "20", 100, 0, 2000, "2000", "on", ""},
        ShowCase{"fourToTwenty_dp2",
                 {{3, "2"}, {5, "    4"}, {8, " 1000"}},
                 "2",
                 62.5,
                 -250,
                 1000,
                 "-1,25",
                 "off",
                 ""},
        ShowCase{"fourToTwenty_plusOnly",
                 {{3, "2"}, {5, "    4"}, {8, " 1000"}, {15, "+"}},
                 "2",
                 62.5,
                 -250,
                 1000,
                 "0,00",
                 "off",
                 ""},
        ShowCase{"halfway_down", {{7, "   10"}, {8, "  125"}}, "1", 12.5, 0, 250, "12", "off", ""},
        ShowCase{"halfway_up", {{7, "   10"}, {8, "  125"}}, "3", 12.5, 0, 250, "38", "off", ""},
        ShowCase{"above_9999", {{7, "   10"}, {8, " 6000"}}, "20", 600, 0, 12000, "9999", "on", ""},
        ShowCase{"decimal_point_typed", {}, "12.5", 100, 0, 2000, "1250", "off", ""},
        ShowCase{"beyond_range_limited",
                 {},
                 "30",
                 100,
                 0,
                 2000,
                 "2000",
                 "on",
                 "value exceeds valid data!"},
        ShowCase{"gwinv_equal_closes",
                 {{12, "  500"}, {13, "  500"}, {14, "gwinv"}},
                 "5",
                 100,
                 0,
                 2000,
                 "500",
                 "on",
                 ""},
        ShowCase{"gwinv_above_opens",
                 {{12, "  500"}, {13, "  500"}, {14, "gwinv"}},
                 "5,01",
                 100,
                 0,
                 2000,
                 "501",
                 "off",
                 ""},
        ShowCase{"gwno", {{14, "gwno"}}, "", 100, 0, 2000, "1000", "unused", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Without --json, show prints one "name: value" line per field, then the derived scaling, the raw
// words and the test panel. The note on standard error comes in German because this test leaves
// the environment's language as it is.
TEST_F(Zorcfg, ShowPrintsFieldsWordsAndTestPanelAsText)
{
    // The meter configuration: two decimals and thresholds 1000/900, the same values kMeterWords
    // holds.
    const QString file = dig(kMeterConfiguration);
    ASSERT_EQ(run({"show", file}), cli::ExitDone);
    EXPECT_EQ(out, QStringLiteral("file: %1\n").arg(file) +
                       "range: 20 mA\n"
                       "DecimalPoint: 2\n"
                       "Skalin1: 0\n"
                       "Skalout1: 0\n"
                       "Skalin2: 20\n"
                       "Skalout2: 2000\n"
                       "polaritaet: + / -\n"
                       "ContactMode: gwnorm\n"
                       "RelaisOn: 1000\n"
                       "RelaisOff: 900\n"
                       "PortName: COM1\n"
                       "PowerOn: device on\n"
                       "SignalOn: signal on\n"
                       "Language: 0\n"
                       "Slope: 100\n"
                       "ZeroDisplay: 0\n"
                       "FullScaleDisplay: 2000\n"
                       "words: 0 0 0 2049 128 2 3048 2948 0 10000 12000 10000 12000 11000 "
                       "10900 1\n"
                       "Testin1: 10 mA\n"
                       "Testout1: 10,00\n"
                       "contact: on\n");
    // The note says words 0, 2 and 8 belong to the device and go back as read. Here they print as
    // 0 because they come from the file, not from a meter.
    EXPECT_EQ(err, QStringLiteral("(die Wörter 0, 2 und 8 gehören dem Gerät: ein Schreiben sendet "
                                  "sie zurück, wie sie gelesen wurden)\n"));
}

// ---- plot -----------------------------------------------------------------------------------

TEST_F(Zorcfg, PlotDrawsTheCharacteristicWithTheTestInput)
{
    // 4 … 20 mA onto 0,00 … 10,00; the test input 12,5 shows 5,31 (531.25 rounded).
    const QString file = dig({{3, "2"}, {5, "    4"}, {8, " 1000"}});
    // The --json report must name the written file, and the SVG text must contain each label. The
    // ">=" appears as "&gt;=" because SVG escapes it.
    const QString svg = path("c.svg");
    ASSERT_EQ(run({"plot", file, "-o", svg, "--test", "12.5", "--lang", "en", "--json"}), cli::ExitDone)
        << err.toStdString();
    EXPECT_EQ(json()["output"].toString(), svg);
    const QString text = QString::fromUtf8(bytesOf(svg));
    for (const char *label : {"(1) 4 mA → 0,00", "(2) 20 mA → 10,00", "test: 12,5 mA → 5,31,  contact OFF",
                              "contact ON at display &gt;= 20,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;

    // --output= works as well as -o. Without --json, standard output stays empty and the German
    // saved note is the only thing on standard error. The PNG always has a fixed 1920×1200 size.
    const QString png = path("c.png");
    ASSERT_EQ(run({"plot", file, "--output=" + png}), cli::ExitDone) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, QStringLiteral("Kennlinie gespeichert: %1\n").arg(png));
    EXPECT_EQ(QImage(png).size(), QSize(1920, 1200));

    // A missing parent folder gives the file exit code and names the path. Plot never opens a
    // port.
    const QString nowhere = path("missing/c.svg");
    EXPECT_EQ(run({"plot", file, "-o", nowhere}), cli::ExitFileFault);
    EXPECT_TRUE(err.contains(nowhere)) << err.toStdString();
    EXPECT_EQ(env.portsMade, 0);
}

// A reader already waits on a FIFO at the output path. Plot must write into it, so the reader
// receives the SVG, rather than replacing the FIFO with a plain file.
TEST_F(Zorcfg, PlotIntoAFifoFeedsItsReaderAndLeavesTheFifo)
{
    const QString file = dig();
    const QString fifo = path(QStringLiteral("f.svg"));
    // Opened before the run so that the writer does not block waiting for a reader.
    test::PathReader reader(fifo, test::PathReader::Kind::Fifo);
    ASSERT_TRUE(reader.ready());
    ASSERT_EQ(run({"plot", file, "-o", fifo}), cli::ExitDone) << err.toStdString();
    EXPECT_TRUE(reader.take().contains("<svg"));
    // The path is still no plain file after the run, so the FIFO was written to, not replaced.
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO was replaced";
}

// ---- broken files ---------------------------------------------------------------------------

struct FileCase
{
    // Rows share names across commands; the trace still tells them apart by the failing
    // expectation.
    const char *name;
    // The command that must refuse the file.
    const char *command;
    Changes changes; // of a file that exists; the row "missing" names one that does not
    // A fragment of the German file error; no --lang is given.
    const char *stderrPart;
};

// Each broken file must give the file exit code with the path and cause on standard error. No
// picture is written and no port is made, so files are judged completely before any device or
// output is touched.
TEST_F(Zorcfg, BrokenFilesGiveFileCodeBeforeTheMeterIsTouched)
{
    // The last four rows hold values that parse but do not fit the meter's words. They are refused
    // with the field name, the value as written and the allowed range.
    const FileCase cases[] = {
        {"missing", "write", {}, "kann nicht geöffnet werden"},
        {"decimal point not an integer", "show", {{3, "x"}}, "'x' ist kein gültiger Integerwert"},
        {"range empty", "verify", {{4, ""}}, "'' ist kein gültiger Integerwert"},
        {"test input not a number", "write", {{9, "  abc"}}, "'  abc' ist kein gültiger"},
        {"equal input points", "write", {{5, "   20"}}, "keine Berechnung möglich"},
        {"threshold with decimals", "series", {{12, "10,5"}}, "10,5' ist kein gültiger"},
        {"equal input points", "calibrate", {{5, "   20"}}, "keine Berechnung möglich"},
        {"equal input points", "show", {{5, "   20"}}, "keine Berechnung möglich"},
        {"equal input points", "plot", {{5, "   20"}}, "keine Berechnung möglich"},
        // Values that would wrap in the meter's words: nothing is sent.
        {"decimal point beyond 4", "write", {{3, "99"}}, "(DecimalPoint) = 99, erlaubt: 0 … 4"},
        {"no range", "series", {{4, "9"}}, "(SelectRange) = 9, erlaubt"}, // as the file holds it
        {"input beyond every range", "write", {{5, "99999999999"}}, "(Skalin1) = 99999999999"},
        {"threshold far below", "calibrate", {{12, "-2147483648"}}, "= -2147483648"},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the row named "missing" uses a path that was never written.
        const QString file =
            QLatin1String(c.name) == QLatin1String("missing") ? path("none.dig") : dig(c.changes);
        QStringList args{QString::fromLatin1(c.command), file};
        const QLatin1String command(c.command);
        // Each command gets just the arguments it needs, so the file stays the only cause of
        // failure: plot gets an output path, device commands get a port, and show gets nothing
        // more.
        if (command == QLatin1String("plot"))
            args << "-o" << path("c.svg");
        else if (command != QLatin1String("show"))
            args << "--port"
                 << "COM1";
        EXPECT_EQ(run(args), cli::ExitFileFault);
        EXPECT_TRUE(err.contains(file)) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrPart))) << err.toStdString();
    }
    // No row may have left a picture behind, not even the plot row with equal input points.
    EXPECT_FALSE(QFile::exists(path("c.svg")));
    EXPECT_EQ(env.portsMade, 0);
}

// Each path that cannot be read as a settings file gives the file exit code and exactly one
// English error line naming the path and the cause.
TEST_F(Zorcfg, AFileThatCannotBeOpenedIsNamedWithTheCause)
{
    english();
    const QString folder = path(QStringLiteral("folder.dig"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = path(QStringLiteral("fifo.dig"));
    // A FIFO with nobody writing. Show must refuse it as not a plain file instead of blocking on a
    // read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Holds the path and the English cause that must end the single error line.
    const struct
    {
        QString file;
        const char *cause;
    } cases[] = {
        {path(QStringLiteral("none.dig")), "no such file or folder"},
        {folder, "is a folder"},
        {fifo, "not a plain file"}, // and no read that waits for a writer
        {path(QStringLiteral("none/t.dig")), "no such file or folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(run({"show", c.file}), cli::ExitFileFault);
        EXPECT_EQ(errors(), QStringList{QStringLiteral("zorcfg: file %1 cannot be opened: %2")
                                            .arg(c.file, QLatin1String(c.cause))});
    }
}

// With '.' as the separator, Skalin2 "0,5" cannot be read. The single error names the field, the
// text, both separators and the locale variables. The same file then works once the separator is
// ',', proving the separator was the only cause.
TEST_F(Zorcfg, AnInputWithTheOtherDecimalSeparatorIsNamedAsTheCauseOfNoScaling)
{
    english();
    config::setDecimalSeparator(u'.'); // as in the C locale
    const QString file = dig({{7, "  0,5"}});
    EXPECT_EQ(run({"show", file}), cli::ExitFileFault);
    ASSERT_EQ(errors().size(), 1) << err.toStdString();
    EXPECT_TRUE(errors()[0].endsWith(
        QStringLiteral("Skalin1 and Skalin2 give no scaling: Skalin2 '0,5' has ',' as its decimal "
                       "separator, this system takes '.' (the locale setting LC_NUMERIC/LANG "
                       "decides it)")))
        << errors()[0].toStdString();
    // Switched back before the second run; TearDown would reset it only after the test.
    config::setDecimalSeparator(u',');
    EXPECT_EQ(run({"show", file}), cli::ExitDone) << err.toStdString();
}

// ---- device commands ------------------------------------------------------------------------

TEST_F(Zorcfg, ReadPrintsTheMeterAndSavesItWithTheFirstRunValues)
{
    // Read from COM2 and save the result. Standard output shows the fields and the raw words, and
    // the progress and saved notes go to standard error.
    const QString saved = path("meter.dig");
    ASSERT_EQ(run({"read", "--port", "COM2", "-o", saved, "--lang", "en"}), cli::ExitDone)
        << err.toStdString();
    for (const char *line :
         {"DecimalPoint: 2", "Skalout2: 2000", "RelaisOff: 900",
          "words: 7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 "
          "11000 10900 1"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line;
    // The note that the words went back unchanged and the saved note both appear on standard
    // error.
    for (const char *line : {"COM2: read; the meter holds its words unchanged", "configuration saved: "})
        EXPECT_TRUE(err.contains(QString::fromUtf8(line))) << line;
    // The saved file is the default file with only these lines replaced: the port, the decimal
    // point, both thresholds and index 16. It is compared byte for byte, CR LF endings included.
    QStringList expected = kDefaultLines;
    expected[2] = "COM2";
    expected[3] = "2";
    expected[12] = " 1000";
    expected[13] = "  900";
    expected[16] = "1";
    EXPECT_EQ(bytesOf(saved), crlf(expected));
    // The read pass is followed by a write-back of the same words, so the meter ends as it began.
    EXPECT_EQ(env.meterWords, kMeterWords) << "the words go back unchanged";
}

// A --device path stands for COM1 everywhere after the first line, which alone names the path. The
// saved file therefore holds COM1 as its port, as a COMn read would.
TEST_F(Zorcfg, ADeviceGivenByItsPathIsCom1InMessagesAndFilesAndNamedOnce)
{
    const QString saved = path("meter.dig");
    ASSERT_EQ(run({"read", "--device", "/tmp/zor-pty", "-o", saved}), cli::ExitDone)
        << err.toStdString();
    EXPECT_TRUE(err.startsWith("COM1 ist /tmp/zor-pty\n")) << err.toStdString();
    EXPECT_EQ(err.count("/tmp/zor-pty"), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Lese Daten von COM1\n")) << "messages name the port as the file does";
    EXPECT_EQ(settings::readLines(bytesOf(saved)).value(2), "COM1");
}

// Word 5 holds 255 and word 11 holds 65535. In the verify test, word 12 holding 12001 reads as
// display 2001, so the display words carry the value plus 10000, and 65535 reads as 55535. Both
// values lie outside their ranges. Read reports the device fault, saves nothing and writes the
// words back as found.
TEST_F(Zorcfg, AReadOfWordsNoConfiguredMeterHoldsIsNamedAndNotSaved)
{
    meter::Words garbled = kMeterWords;
    garbled[5] = 255;
    garbled[11] = 65535;
    env.meterWords = garbled;
    const QString saved = path("meter.dig");
    EXPECT_EQ(run({"read", "--port", "COM1", "-o", saved, "--lang", "en", "--json"}),
              cli::ExitDeviceFault);
    EXPECT_FALSE(QFile::exists(saved));
    const QStringList lines = errors();
    // One warning header, then one line per value out of range.
    ASSERT_EQ(lines.size(), 3) << err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("zorcfg: COM1: Warning: the device holds values"));
    EXPECT_EQ(lines[1], "zorcfg: COM1: decimal point (DecimalPoint, word 5) = 255, allowed: 0 … 4");
    EXPECT_EQ(lines[2], "zorcfg: COM1: display (1) (Skalout1, word 11) = 55535, allowed: -9999 … 9999");
    // The JSON lists the same three lines as warnings.
    EXPECT_EQ(json()["warnings"].toArray().size(), 3);
    EXPECT_EQ(env.meterWords, garbled) << "the words go back as they were";

    // On a terminal too the warning stands once, not also among the task's messages.
    EXPECT_EQ(run({"read", "--port", "COM1", "--lang", "en"}), cli::ExitDeviceFault);
    EXPECT_EQ(err.count("Warning: the device holds values"), 1) << err.toStdString();
    EXPECT_EQ(err.count("(DecimalPoint, word 5) = 255"), 1) << err.toStdString();
}

// The output folder is checked first: the file exit code comes without any port being made.
TEST_F(Zorcfg, ReadIntoAFolderThatDoesNotExistFailsBeforeTheMeterIsTouched)
{
    const QString saved = path("no/such/folder/meter.dig");
    EXPECT_EQ(run({"read", "--port", "COM1", "-o", saved}), cli::ExitFileFault);
    EXPECT_TRUE(err.contains(saved));
    EXPECT_EQ(env.portsMade, 0);
}

struct FaultCase
{
    // Shown in the trace.
    const char *name;
    // --port or --device with its value, appended after the read command.
    QStringList portArgs;
    // Changes the environment before the run to cause one fault.
    std::function<void(test::VirtualEnvironment &)> fault;
    // A fragment that the single English error line must contain.
    const char *stderrPart;
};

// Each fault, whether in opening, the interface, the meter's replies or line timing, must give the
// device exit code. It yields one error line, nothing on standard output and meter words left as
// they were.
TEST_F(Zorcfg, PortInterfaceAndMeterFaultsGiveDeviceCode)
{
    const FaultCase cases[] = {
        {"port cannot be opened",
         {"--port", "COM3"},
         [](auto &e) { e.cannotOpen = {3}; },
         "COM3: virtual meter cannot be opened: device cannot be opened"},
        {"port held by another program",
         {"--port", "COM1"},
         [](auto &e) {
             // COM1 fails to open, and the prepared port reports the cause as busy, naming the
             // program and process that hold it. The message then names that holder and a remedy
             // instead of a bare open failure.
             e.cannotOpen = {1};
             e.prepare = [](auto &p) {
                 p.openFailure.cause = link::OpenFailure::Cause::Busy;
                 p.openFailure.holder = link::Holder{4711, QStringLiteral("zor48x24")};
             };
         },
         "COM1: virtual meter is in use by another program: zor48x24 (pid 4711). Remedy: close "
         "it there or wait until it has finished."},
        {"no interface",
         {"--port", "COM1"},
         [](auto &e) { e.prepare = [](auto &p) { p.meter().noInterface = true; }; },
         "could not find interface at COM1"},
        {"no interface on a device path",
         {"--device", "/tmp/zor-pty"},
         [](auto &e) { e.prepare = [](auto &p) { p.meter().noInterface = true; }; },
         "could not find interface at COM1"},
        {"no meter behind the interface",
         {"--port", "COM1"},
         [](auto &e) { e.prepare = [](auto &p) { p.meter().noMeter = true; }; },
         "COM1: transmission error"},
        {"wrong acknowledgement",
         {"--port", "COM1"},
         [](auto &e) { e.prepare = [](auto &p) { p.meter().acknowledgement = 165; }; },
         "transmission error"},
        {"reply byte lost",
         {"--port", "COM1"},
         [](auto &e) { e.prepare = [](auto &p) { p.meter().dropReplies = {20}; }; },
         "COM1: receive error"},
        {"line never silent",
         {"--port", "COM1"},
         [](auto &e) {
             // Slow bytes and extra bytes after a reply keep the line busy, so the transfer cannot
             // end on silence.
             e.prepare = [](auto &p) {
                 p.meter().byteTimeMs = 400;
                 p.meter().extraAfterReply = {{1, 200}};
             };
         },
         "COM1: the transfer did not end, the line never fell silent"},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before every row, because each fault lambda only sets fields and would otherwise
        // carry into later rows.
        env.cannotOpen.clear();
        env.prepare = nullptr;
        env.meterWords = kMeterWords;
        // Applied after the reset, so the row's fault is the only one.
        c.fault(env);
        // Read always runs in English here, so the expected fragments match.
        EXPECT_EQ(run(QStringList{"read", "--lang", "en"} + c.portArgs), cli::ExitDeviceFault);
        const QStringList lines = errors();
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.stderrPart))) << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_EQ(env.meterWords, kMeterWords);
    }
}

// The probe asks the meter with a read pass alone: it writes nothing (not even the words back)
// and says what the words give, or the cause.
TEST_F(Zorcfg, ProbeReadsOnlyAndSaysWhatTheWordsGiveOrTheCause)
{
    // Each row gives the expected exit code and a text that must appear on either stream.
    const struct
    {
        const char *name;
        std::function<void(test::VirtualEnvironment &)> fault;
        int exitCode;
        const char *says;
    } cases[] = {
        {"answers", [](auto &) {}, cli::ExitDone,
         "COM1: meter answers: 0–20 → 0,00…20,00, decimal point 2 digits"},
        {"no port", [](auto &e) { e.cannotOpen = {1}; }, cli::ExitDeviceFault,
         "COM1: virtual meter cannot be opened"},
        {"no interface", [](auto &e) { e.prepare = [](auto &p) { p.meter().noInterface = true; }; },
         cli::ExitDeviceFault, "could not find interface at COM1"},
        {"no meter", [](auto &e) { e.prepare = [](auto &p) { p.meter().noMeter = true; }; },
         cli::ExitDeviceFault, "COM1: the interface answers, but no meter"},
        {"wrong answer",
         [](auto &e) { e.prepare = [](auto &p) { p.meter().acknowledgement = 165; }; },
         cli::ExitDeviceFault, "COM1: wrong answer from the meter (acknowledgement 165 instead of 166)"},
    };
    // The history is the test program's: its newest record stays the newest.
    const auto newestRecord = [this] {
        // run() clears the output, so this call must come before and after the probes, never
        // between a probe and its checks.
        run({"history", "-n", "1", "--json"});
        // Only the records array matters; a history with no records gives an empty array on both
        // sides.
        return QJsonDocument::fromJson(out.toUtf8()).object()[QStringLiteral("records")].toArray();
    };
    // Taken before any probe, so the final comparison covers all six probes.
    const QJsonArray newestBefore = newestRecord();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per row, since each fault lambda only sets fields.
        env.cannotOpen.clear();
        env.prepare = nullptr;
        env.meterWords = kMeterWords;
        c.fault(env);
        EXPECT_EQ(run({"probe", "--port", "COM1", "--lang", "en"}), c.exitCode) << err.toStdString();
        // Success text and failure text go to different streams, so both are searched together.
        EXPECT_TRUE((out + err).contains(QString::fromUtf8(c.says))) << (out + err).toStdString();
        EXPECT_EQ(env.meterWords, kMeterWords);
    }
    // Clears the last row's wrong acknowledgement before the JSON probe.
    env.prepare = nullptr;
    env.cannotOpen.clear();
    // The JSON answer says "meter" and carries all 16 words read.
    EXPECT_EQ(run({"probe", "--port", "COM1", "--json"}), cli::ExitDone);
    const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(json[QStringLiteral("answer")].toString(), QStringLiteral("meter"));
    EXPECT_EQ(json[QStringLiteral("words")].toArray().size(), 16);
    // The history's newest record is the same as before the probes.
    EXPECT_EQ(newestRecord(), newestBefore) << "a probe is not a task";
}

// The environment is left as the fixture's virtual one gives it, and its locale yields German.
// Both the progress line and the interface error come in that language.
TEST_F(Zorcfg, MessagesComeInTheLanguageChosen)
{
    // Every port made for this run has no interface, so read fails after announcing itself.
    env.prepare = [](auto &p) { p.meter().noInterface = true; };
    EXPECT_EQ(run({"read", "--port", "COM1"}), cli::ExitDeviceFault);
    EXPECT_TRUE(err.contains("Lese Daten von COM1\n"));
    EXPECT_TRUE(err.contains("kein Interface gefunden auf COM1"));
}

struct LanguageCase
{
    // Shown in the trace.
    const char *name;
    // Replaces all environment variables for the row.
    std::map<QString, QString> variables;
    // Added after "show" and the missing file.
    QStringList extra; // arguments beyond the command
    // A fragment of the single error line that shows the language chosen.
    const char *stderrPart;
};

// The expected results give the order: --lang wins, then a non-empty LC_ALL, then LC_MESSAGES,
// then LANG. C and an empty environment give English. A usage error is worded in the chosen
// language too, even when --lang follows the bad option.
TEST_F(Zorcfg, TheLanguageFollowsTheEnvironmentUnlessLangIsGivenForEveryMessage)
{
    const QString missing = path("none.dig");
    const LanguageCase cases[] = {
        {"LANG German", {{"LANG", "de_DE.UTF-8"}}, {}, "Datei " },
        {"LANG English", {{"LANG", "en_GB.UTF-8"}}, {}, "file "},
        {"C locale", {{"LANG", "C.UTF-8"}}, {}, "file "},
        {"nothing set", {}, {}, "file "},
        {"LC_MESSAGES before LANG", {{"LANG", "en_US"}, {"LC_MESSAGES", "de_AT"}}, {}, "Datei "},
        {"LC_ALL before all", {{"LANG", "de_DE"}, {"LC_MESSAGES", "de_DE"}, {"LC_ALL", "C"}}, {}, "file "},
        {"empty LC_ALL is not set", {{"LC_ALL", ""}, {"LANG", "de_CH"}}, {}, "Datei "},
        {"--lang over the environment", {{"LANG", "de_DE"}}, {"--lang", "en"}, "file "},
        {"usage error in German", {{"LANG", "de_DE"}}, {"--fast"}, "unbekannte Option --fast"},
        {"usage error follows --lang", {{"LANG", "de_DE"}}, {"--fast", "--lang", "en"}, "unknown option --fast"},
    };
    for (const LanguageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Set as a whole, so no variable from an earlier row remains.
        env.variables = c.variables;
        // Show on a missing file always ends in exactly one error line. The exit code is left
        // unchecked; only the language is.
        run(QStringList{"show", missing} + c.extra);
        const QStringList lines = errors();
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.stderrPart))) << lines[0].toStdString();
    }
}

// --version prints the program name and version. --help prints German text because of the
// environment. Neither writes anything to standard error.
TEST_F(Zorcfg, VersionAndHelpGoToStandardOutput)
{
    EXPECT_EQ(run({"--version"}), cli::ExitDone);
    EXPECT_EQ(out, QStringLiteral("zorcfg " ZOR_VERSION "\n"));
    EXPECT_EQ(run({"--help"}), cli::ExitDone);
    EXPECT_TRUE(out.startsWith("zorcfg - das Einbaumessgerät 48x24")) << "German by the environment";
    EXPECT_TRUE(err.isEmpty());
}

// Two values out of range are refused before the meter is touched. There is one heading line and
// then one line per field, each with the prefix. The JSON errors array holds the same texts
// without it.
TEST_F(Zorcfg, AnErrorOfSeveralLinesIsAnErrorLineEachInTextAndJson)
{
    english();
    const QString file = dig({{3, "99"}, {4, "9"}}); // refused before the meter is touched
    EXPECT_EQ(run({"write", file, "--port", "COM1", "--json"}), cli::ExitFileFault);
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    // Every line on standard error is an error line here; no progress appears, because nothing was
    // sent.
    EXPECT_EQ(errors(), lines) << "every line says whose it is";
    const QStringList expected{
        "zorcfg: " + file + ": Nothing was written to the device: it cannot hold these values.",
        "zorcfg: type (SelectRange) = 9, allowed: 0 … 5 (10 mA, 20 mA, 100 mA, 1 V, 10 V, 50 V)",
        "zorcfg: decimal point (DecimalPoint) = 99, allowed: 0 … 4"};
    EXPECT_EQ(lines, expected);
    QStringList items;
    // The prefix is added back so both forms compare against one list.
    for (const QJsonValue &v : json()["errors"].toArray())
        items << "zorcfg: " + v.toString();
    EXPECT_EQ(items, expected);
}

// Even a usage error prints a JSON object when --json is given. It has the usage exit code, a null
// command and the one error, while the error line still goes to standard error.
TEST_F(Zorcfg, JsonIsPrintedForUsageErrorsToo)
{
    EXPECT_EQ(run({"show", "--json", "--bogus"}), cli::ExitUsage);
    const QJsonObject o = json();
    EXPECT_EQ(o["exitCode"].toInt(), cli::ExitUsage);
    EXPECT_TRUE(o["command"].isNull());
    ASSERT_EQ(o["errors"].toArray().size(), 1);
    EXPECT_TRUE(o["errors"][0].toString().contains("--bogus"));
    EXPECT_EQ(errors().size(), 1);
}

// The PortName line holds an escape character. When both streams are terminals, no raw escape
// reaches them and the byte is shown as "^[". Into pipes the bytes pass unchanged.
TEST_F(Zorcfg, ControlCharactersOfAFileAreMadeVisibleOnATerminal)
{
    // The escape character and what follows it are taken only as bytes to be made visible.
    const QString file = dig({{2, "COM\x1b[2J"}});
    env.terminalOut = true;
    env.terminal = true;
    run({"show", file});
    EXPECT_FALSE(out.contains(QChar(0x1b)));
    EXPECT_FALSE(err.contains(QChar(0x1b)));
    EXPECT_TRUE(out.contains("PortName: COM^[[2J")) << out.toStdString();
    // Into a pipe or a file the bytes stay as they are.
    env.terminalOut = env.terminal = false;
    run({"show", file});
    EXPECT_TRUE((out + err).contains(QChar(0x1b)));
}

// The file gives the fields, but words 0, 2 and 8 of the result are the meter's own values, 7,
// 8300 and 48879. These are the values the read test shows for kMeterWords. The words on the meter
// and the JSON "written" array must both equal this list.
TEST_F(Zorcfg, WriteSendsTheFileAndKeepsTheMetersCalibrationWords)
{
    // 4 … 20 mA onto 0 … 1000, DP2, "+", gwinv with 400 / 500.
    const QString file = dig({{3, "2"},
                              {5, "    4"},
                              {8, " 1000"},
                              {12, "  400"},
                              {13, "  500"},
                              {14, "gwinv"},
                              {15, "+"}});
    ASSERT_EQ(run({"write", file, "--port", "COM1", "--json"}), cli::ExitDone) << err.toStdString();
    // Only words 0, 2 and 8 match the meter's starting words; the rest come from the file.
    const meter::Words expected = {7,     250,   8300,  1281,  64,    2,     3087,  3247,
                                  48879, 10400, 12000, 10000, 11000, 10400, 10500, 1};
    EXPECT_EQ(env.meterWords, expected);
    EXPECT_EQ(wordsOf(json()["written"]), expected);
    EXPECT_EQ(json()["result"].toString(), "ok");
    EXPECT_TRUE(json()["messages"].toArray().contains(
        "Das Gerät wurde mit den Vorgabewerten erfolgreich parametriert!"));
}

// An equal meter gives "equal" and the done code. After word 12 is raised from 12000 to 12001,
// verify gives the mismatch code with one difference, display2 2000 against 2001. The meter's
// words stay as changed, because verify sends nothing.
TEST_F(Zorcfg, VerifyComparesTheMeterWithTheFileFieldByField)
{
    const QString file = dig(kMeterConfiguration);
    EXPECT_EQ(run({"verify", file, "--port", "COM1"}), cli::ExitDone) << err.toStdString();
    EXPECT_TRUE(out.endsWith("equal\n")) << out.toStdString();
    EXPECT_TRUE(err.contains("gleich: das Gerät enthält die Konfiguration von " + file));

    meter::Words changed = kMeterWords;
    changed[12] = 12001;
    env.meterWords = changed;
    EXPECT_EQ(run({"verify", file, "--port", "COM1", "--json"}), cli::ExitMismatch);
    const QJsonArray differences = json()["differences"].toArray();
    ASSERT_EQ(differences.size(), 1);
    EXPECT_EQ(differences[0]["field"].toString(), "display2");
    EXPECT_EQ(differences[0]["file"].toInt(), 2000);
    EXPECT_EQ(differences[0]["meter"].toInt(), 2001);
    EXPECT_TRUE(err.contains("COM1: das Gerät weicht in 1 Feld(ern) von " + file + " ab"));
    EXPECT_EQ(env.meterWords, changed) << "verify writes nothing new";
}

// Calibrate reads the offset and then the display reading from standard input. "12.5" is refused
// and asked again, so three lines are read for two readings. The meter ends with offset 3 and gain
// 8200 in words 0 and 2.
TEST_F(Zorcfg, CalibrateTakesBothReadingsFromStandardInput)
{
    const QString file = dig({{12, " 1000"}, {13, "  900"}});
    // A line the masked field could not hold is asked again.
    input = "12.5\n3\n1998\n";
    // The meter's state at the moment a line is asked for.
    struct Moment
    {
        bool signal;
        bool meterStarted;
    };
    std::vector<Moment> atReading;
    // Called before each line is read from standard input, recording whether the signal was on and
    // whether the meter had started.
    env.beforeLine = [&atReading](sim::VirtualMeterPort &p) {
        atReading.push_back({p.meter().calibrationSignal(), p.meter().ready()});
    };
    ASSERT_EQ(run({"calibrate", file, "--port", "COM1", "--lang", "en"}), cli::ExitDone)
        << err.toStdString();
    // The JSON is not requested; the words on the virtual meter are the result.
    EXPECT_EQ(env.meterWords, (meter::Words{3, 0, 8200, 2049, 128, 4, 3050, 2950, 0, 10000, 12000,
                                           10000, 12000, 11000, 10900, 1}));
    EXPECT_TRUE(out.contains("OffsetReading: 3\nGainFactor: 8200\n"));
    EXPECT_TRUE(err.contains("device calibration and configuration successfull"));
    // The refused line is named on standard error.
    EXPECT_TRUE(err.contains("'12.5' is not a display reading"));
    // The offset is read without the signal, the gain with it, each from a restarted meter.
    ASSERT_EQ(atReading.size(), 3u);
    // The second entry is the re-asked gain line, so only the first and the third are checked.
    EXPECT_FALSE(atReading[0].signal);
    EXPECT_TRUE(atReading[0].meterStarted);
    EXPECT_TRUE(atReading[2].signal);
    EXPECT_TRUE(atReading[2].meterStarted);
}

// Only the offset reading is given. When the input ends before the display reading, calibrate
// gives the usage code and writes the meter's original words back.
TEST_F(Zorcfg, CalibrateStopsWhenTheReadingsRunOut)
{
    input = "5\n";
    EXPECT_EQ(run({"calibrate", dig(), "--port", "COM1", "--lang", "en"}), cli::ExitUsage);
    EXPECT_TRUE(err.contains("the input ended before the display reading")) << err.toStdString();
    EXPECT_EQ(env.meterWords, kMeterWords) << "the words as found written back";
}

// Enter continues to the next meter and q stops. Two meters are written, and the log file, which
// already has two lines, gets one appended line per meter without a new header.
TEST_F(Zorcfg, SeriesWritesMeterAfterMeterAndAppendsOneLogLinePerMeter)
{
    const QString file = dig(kMeterConfiguration);
    const QString log = path("series.csv");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("time,result,earlier\r\nold line\r\n");
    }
    // The second meter arrives with other words; the technician stops after it.
    input = "\nq\n";
    // Carried by the second meter, so its own words 0, 2 and 8 (1, 3 and 9) must survive the
    // write.
    const meter::Words secondMeter = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<meter::Words> finished;
    // Before each prompt, the hook lets the meter finish starting, records its words, then puts
    // the next meter's words in place.
    env.beforeLine = [&](sim::VirtualMeterPort &p) {
        // Without running the virtual clock, words() could be taken before the written words have
        // taken effect.
        env.clock.runUntilIdle(); // the meter has started with its new words
        finished.push_back(p.meter().words());
        p.meter().setWords(secondMeter);
    };
    ASSERT_EQ(run({"series", file, "--port", "COM1", "--log", log}), cli::ExitDone)
        << err.toStdString();
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0], kMeterWords);
    // Only the meter-owned words 0, 2 and 8 differ from the configuration written.
    meter::Words second = kMeterWords;
    second[0] = 1;
    second[2] = 3;
    second[8] = 9;
    EXPECT_EQ(finished[1], second) << "calibration words of the second meter kept";
    EXPECT_TRUE(err.contains("2 Gerät(e): 2 geschrieben, 0 gescheitert"));
    // German, because no --lang is given and the environment's language applies.
    EXPECT_EQ(out, "Gerät 1: ok\nGerät 2: ok\n") << "in the language of the messages";

    const QStringList lines = QString::fromUtf8(bytesOf(log)).split("\r\n");
    // Two old lines, two appended lines and the empty piece after the final CR LF.
    ASSERT_EQ(lines.size(), 5) << bytesOf(log).toStdString();
    EXPECT_EQ(lines[1], "old line");
    // The local date and time with a blank before the time, as spreadsheets read it, its UTC
    // offset, then the file, the result, the verify result.
    static const QRegularExpression time(
        QStringLiteral("^2024-05-06 08:00:\\d\\d,[+-]\\d\\d:\\d\\d,"));
    // The date and hour are the virtual clock's; only the seconds and the UTC offset vary.
    EXPECT_TRUE(time.match(lines[2]).hasMatch()) << lines[2].toStdString();
    // After the file come the result, an empty verify field and the 16 words written.
    EXPECT_TRUE(lines[2].endsWith("," + file + ",ok,,7,0,8300,2049,128,2,3048,2948,48879,10000,"
                                  "12000,10000,12000,11000,10900,1"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(",ok,,1,0,3,2049,128,2,3048,2948,9,10000,12000,10000,12000,"
                                  "11000,10900,1"))
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], "");
}

// The log cannot grow more than 8 bytes, which is less than one log line. The append fails, the
// log keeps exactly its old bytes, and the series ends with the file code and one English error
// line.
TEST_F(Zorcfg, ALogThatCannotBeWrittenStaysWholeAndEndsTheSeriesWithFileCode)
{
    const QString log = path("full.csv");
    const QByteArray old = "time,result\r\nold line\r\n"; // 21 bytes
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    input = "\n\n";
    const QString file = dig();
    int code = 0;
    {
        // Scoped, so the limit is lifted before the log is read back for the checks.
        test::FileSizeLimit full(old.size() + 8); // the disk fills up during the append
        ASSERT_TRUE(full.active());
        code = run({"series", file, "--port", "COM1", "--log", log, "--lang", "en"});
    }
    // Checked outside the scope, after the limit is lifted.
    EXPECT_EQ(code, cli::ExitFileFault);
    EXPECT_EQ(bytesOf(log), old);
    const QStringList lines = errors();
    ASSERT_EQ(lines.size(), 1) << err.toStdString();
    // The cause is the size limit, named in English after the path.
    EXPECT_EQ(lines[0], "zorcfg: file " + log + " cannot be created: file too large (size limit reached)");
}

TEST_F(Zorcfg, SeriesLogsAFailedMeterWithoutWordsAndEndsWithDeviceCode)
{
    // The log does not exist yet, so the series creates it with its header.
    const QString log = path("new.csv");
    env.prepare = [](auto &p) { p.meter().noInterface = true; };
    input = "q\n";
    // The meter has no interface, so the only meter fails and the series ends with the device
    // code.
    EXPECT_EQ(run({"series", dig(), "--port", "COM1", "--log", log}), cli::ExitDeviceFault);
    // German, as the environment gives it.
    EXPECT_EQ(out, "Gerät 1: gescheitert\n");
    const QStringList lines = QString::fromUtf8(bytesOf(log)).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    // The header names time, UTC offset, file, result, verify and then each word.
    EXPECT_TRUE(lines[0].startsWith("time,utcOffset,file,result,verify,word0,word1,"));
    // A failed meter leaves the verify field and all 16 word fields empty.
    EXPECT_TRUE(lines[1].endsWith(",failed,,,,,,,,,,,,,,,,,")) << lines[1].toStdString();

    // Without --log nothing is written to a file, and --lang en turns the summary line English.
    EXPECT_EQ(run({"series", dig(), "--port", "COM1", "--lang", "en"}), cli::ExitDeviceFault);
    EXPECT_EQ(out, "meter 1: failed\n");
}

// Off a terminal, progress is plain lines, one set for each of read's two passes. On a terminal
// each pass rewrites one line with carriage returns up to 100 % and then ends it. Standard output
// never carries a percentage.
TEST_F(Zorcfg, ProgressIsOneLineOnATerminalAndPlainLinesElsewhere)
{
    ASSERT_EQ(run({"read", "--port", "COM1"}), cli::ExitDone);
    EXPECT_FALSE(err.contains(u'\r'));
    EXPECT_EQ(err.count("reset...\ntransfer data...\ntransfer: 100 %\n"), 2) << "two passes";

    env.terminal = true;
    ASSERT_EQ(run({"read", "--port", "COM1"}), cli::ExitDone);
    EXPECT_TRUE(err.contains("\rtransfer data...  50 %"));
    EXPECT_EQ(err.count("\rtransfer data... 100 %\n"), 2);
    EXPECT_FALSE(out.contains(u'%')) << "progress never goes to standard output";
}

// With --json, standard output must parse as a single JSON object holding the command, exit code,
// port, result, words, messages and the configuration in named fields. Progress text still goes to
// standard error.
TEST_F(Zorcfg, JsonIsTheOnlyThingOnStandardOutput)
{
    ASSERT_EQ(run({"read", "--port", "COM1", "--json", "--lang", "en"}), cli::ExitDone);
    // Any parse error, including trailing text, would fail the ASSERT.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["command"].toString(), "read");
    EXPECT_EQ(o["exitCode"].toInt(), 0);
    EXPECT_EQ(o["configuration"]["contactOn"].toInt(), 1000);
    EXPECT_EQ(o["configuration"]["input2"].toDouble(), 20.0);
    EXPECT_EQ(o["configuration"]["contactMode"].toString(), "normal");
    EXPECT_EQ(o["configuration"]["polarity"].toString(), "both");
    EXPECT_EQ(o["port"].toString(), "COM1");
    EXPECT_EQ(o["result"].toString(), "ok");
    EXPECT_TRUE(err.contains("transfer data...")) << "progress still shows";
    EXPECT_EQ(wordsOf(o["words"]), kMeterWords);
    EXPECT_TRUE(o["messages"].toArray().contains("data... o.k."));
}

// ---- ports -----------------------------------------------------------------------------------

TEST_F(Zorcfg, AnAssignmentToWhatIsNoSerialPortIsWarnedAbout)
{
    // /dev/null is no terminal. The assignment is kept and the exit code is done, but one English
    // error line warns that the port will not open.
    test::PortsUser user;
    EXPECT_EQ(run({"ports", "--assign", "COM1=/dev/null", "--lang", "en"}), cli::ExitDone);
    EXPECT_EQ(errors(), QStringList{QStringLiteral(
                            "zorcfg: COM1: /dev/null is not a serial port (a device that is no "
                            "terminal); the assignment holds, but the port will not open so.")});
    EXPECT_EQ(link::assignedDevice(1), QStringLiteral("/dev/null"));
}

TEST_F(Zorcfg, PortsListsWhatIsFoundAndWhereEachComLeadsAndChangesTheAssignments)
{
    test::PortsUser user;
    // Gives COM3 a device through what the listing reports as the environment variable ZOR_COM3.
    user.com(3).set(QStringLiteral("/dev/pts/4"));
    // One USB adapter and one on-board port form the catalogue the listing reports.
    const link::PortInfo adapter = test::ftdiAdapter(0);
    env.catalogue.list = {adapter, test::onBoardPort(0)};

    // The short name ttyUSB0 is stored as the adapter's stable path. The listing shows every port
    // found and then each COMn with its device and its source: default, assignment or environment.
    EXPECT_EQ(run({"ports", "--assign", "COM2=ttyUSB0", "--lang", "en"}), cli::ExitDone);
    EXPECT_EQ(out, QStringLiteral("Ports found:\n"
                                  "  ttyUSB0  FT232R USB UART, FTDI, #A10K3Z0, USB 0403:6001\n"
                                  "    %1\n"
                                  "  ttyS0\n"
                                  "    /dev/ttyS0\n"
                                  "Assignment:\n"
                                  "  COM1: /dev/ttyUSB0 (default)\n"
                                  "  COM2: %1 (assignment)\n"
                                  "  COM3: /dev/pts/4 (environment variable ZOR_COM3)\n"
                                  "  COM4: /dev/ttyUSB3 (default)\n")
                       .arg(adapter.stablePath));
    // The adapter of the fake machine is not really plugged in.
    EXPECT_EQ(err, QStringLiteral("zorcfg: COM2: %1 is not there now; the assignment holds once "
                                  "it is.\n")
                       .arg(adapter.stablePath));
    // The stored assignment is the stable path, not the name given.
    EXPECT_EQ(link::assignedDevice(2), adapter.stablePath) << "kept by its stable name";

    // In JSON, ports carry USB fields only when they have USB data. Each COMn has its device and
    // source, and the assignment entry also names what is assigned.
    ASSERT_EQ(run({"ports", "--json"}), cli::ExitDone);
    const QJsonObject o = json();
    EXPECT_EQ(o["command"].toString(), "ports");
    EXPECT_EQ(o["ports"][0]["stablePath"].toString(), adapter.stablePath);
    EXPECT_EQ(o["ports"][0]["vendorId"], QJsonValue(0x0403));
    EXPECT_FALSE(o["ports"][1].toObject().contains("vendorId")) << "no USB data";
    EXPECT_EQ(o["assignments"][1].toObject(), (QJsonObject{{"port", "COM2"},
                                                           {"device", adapter.stablePath},
                                                           {"source", "assignment"},
                                                           {"assigned", adapter.stablePath}}));
    EXPECT_EQ(o["assignments"][2]["source"].toString(), "environment");
    EXPECT_EQ(o["assignments"][3]["source"].toString(), "default");

    // COM3 can be assigned, but the German note and the listing show the environment variable
    // still deciding.
    EXPECT_EQ(run({"ports", "--assign", "COM3=/dev/pts/9"}), cli::ExitDone);
    EXPECT_TRUE(err.contains("COM3: ZOR_COM3 ist gesetzt und geht der Zuordnung vor.\n"))
        << err.toStdString();
    EXPECT_TRUE(out.contains("  COM3: /dev/pts/4 (Umgebungsvariable ZOR_COM3)\n"));
    // Unassigning returns COM2 to its default and clears the stored assignment.
    EXPECT_EQ(run({"ports", "--unassign", "COM2", "--json"}), cli::ExitDone);
    EXPECT_EQ(json()["assignments"][1]["source"].toString(), "default");
    EXPECT_EQ(link::assignedDevice(2), QString());
    // Listing, assigning and unassigning never make a port.
    EXPECT_EQ(env.portsMade, 0) << "listing opens nothing";
}

// The real QtEnvironment resolves COM2 through the stored assignment. A --device path is used as
// given and described with "(--device)".
TEST_F(Zorcfg, PortComNOpensTheDeviceTheDesktopProgramWould)
{
    test::PortsUser user;
    link::assignDevice(2, QStringLiteral("/dev/pts/9"));
    cli::QtEnvironment real;
    EXPECT_EQ(real.makePort(cli::PortChoice{2, {}})->deviceName(2), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(real.makePort(cli::PortChoice{1, QStringLiteral("/dev/pts/7")})->describeDevice(1, 1),
              QStringLiteral("/dev/pts/7 (--device)"));
}

} // namespace
