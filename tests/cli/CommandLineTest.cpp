// zorcfg's command line: what each line is understood as, or the one error it gives.
#include "cli/CommandTable.h"
#include "cli/HelpTexts.h"
#include "cli/Options.h"
#include "cli/Zorcfg.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace zor;
using namespace zor::cli;

namespace {

// The parsed result in a line: "write file=a.dig port=COM2 verify", "error: …", "help: …",
// "version".
QString describe(const ParsedArguments &p)
{
    // An error wins over everything else: a failed parse is described by its message alone, so no
    // row can expect options and an error together.
    if (!p.error.isEmpty()) return QStringLiteral("error: ") + p.error;
    // With no options and no error, the parse produced text to print: the bare version line is
    // described as version, and any other text as help.
    if (!p.options) {
        if (p.help == QStringLiteral("zorcfg " ZOR_VERSION "\n")) return QStringLiteral("version");
        // section(u'\n', 0, 0) keeps the text before the first newline, so a help is described by
        // its title or usage line only, for example "help: Usage: zorcfg show FILE.dig ...".
        return QStringLiteral("help: ") + p.help.section(u'\n', 0, 0);
    }
    const Options &o = *p.options;
    // Parts are appended in a fixed order, so every expected string in the table must list them in
    // that order: command, file, record, port or device, output, log, test, count, assign,
    // unassign, verify, json, then the language.
    QStringList parts{commandName(o.command)};
    if (!o.file.isEmpty()) parts << QStringLiteral("file=") + o.file;
    if (!o.record.isEmpty()) parts << QStringLiteral("record=") + o.record;
    // An empty devicePath means the line used --port, shown through portName(); the table expects
    // that name upper-cased, as "--port com1" gives port=COM1.
    if (o.port && o.port->devicePath.isEmpty()) parts << QStringLiteral("port=") + o.portName();
    // A non-empty devicePath means the line used --device, so its path is shown instead of a port
    // name.
    if (o.port && !o.port->devicePath.isEmpty())
        parts << QStringLiteral("device=") + o.port->devicePath;
    if (!o.output.isEmpty()) parts << QStringLiteral("output=") + o.output;
    if (!o.log.isEmpty()) parts << QStringLiteral("log=") + o.log;
    if (o.test) parts << QStringLiteral("test=") + *o.test;
    // A count of 20 is left out, so only an explicit -n shows here; "history -n 5" gives count=5.
    if (o.count != 20) parts << QStringLiteral("count=%1").arg(o.count);
    if (o.assign)
        parts << QStringLiteral("assign=COM%1:%2").arg(o.assign->first).arg(o.assign->second);
    if (o.unassign) parts << QStringLiteral("unassign=COM%1").arg(*o.unassign);
    if (o.verify) parts << QStringLiteral("verify");
    if (o.json) parts << QStringLiteral("json");
    // Language 1 is written as en and any other value as de, so every understood line ends with
    // exactly one of the two.
    parts << (o.language == 1 ? QStringLiteral("en") : QStringLiteral("de"));
    return parts.join(u' ');
}

// One table row: a command line and the one description describe() must produce for it.
struct LineCase
{
    const char *line; // arguments separated by blanks
    // Either the fields describe() lists, or "error: ", "help: " or "version" followed by the
    // expected text.
    const char *understood;
};

TEST(CommandLine, EachLineIsUnderstoodOrGivesOneError)
{
    // clang-format off
    const LineCase cases[] = {
        // global options anywhere on the line
        {"--lang en show f.dig",                      "show file=f.dig en"},
        {"show f.dig --lang en",                      "show file=f.dig en"},
        {"--lang=de --json show f.dig",               "show file=f.dig json de"},
        {"--port COM2 write f.dig",                   "write file=f.dig port=COM2 en"},
        {"write --device /dev/pts/3 f.dig --verify",  "write file=f.dig device=/dev/pts/3 verify en"},
        {"--device /dev/pts/3 --port COM1 read",      "error: read: give either --device or --port, not both"},
        {"read --port=COM4 --output=out.dig",         "read port=COM4 output=out.dig en"},
        {"read -o out.dig --port com1",               "read port=COM1 output=out.dig en"},
        {"series f.dig --port COM1 --log s.csv --verify", "series file=f.dig port=COM1 log=s.csv verify en"},
        {"plot f.dig -o a.svg --test -1,5",           "plot file=f.dig output=a.svg test=-1,5 en"},
        {"plot f.dig --test 4",                       "error: plot: -o OUT.svg or -o OUT.png is needed"},
        {"plot f.dig -o a.jpg",                       "error: plot: -o takes a name ending in .svg or .png, not 'a.jpg'"},
        {"show -- -odd.dig",                          "show file=-odd.dig en"},
        {"history -n 5",                              "history count=5 en"},
        {"history -n 0",                              "error: history: -n takes a count from 1, not '0'"},
        {"report last -o r.pdf",                      "report record=last output=r.pdf en"},
        {"report 0 -o r.pdf",                         "error: report: ID takes a number from zorcfg history or last, not '0'"},
        {"report last",                               "error: report: -o FILE.pdf is needed"},
        {"restore --port COM3 12",                    "restore record=12 port=COM3 en"},
        {"restore --port COM3",                       "error: restore: the ID is missing: a number from zorcfg history, or last"},
        {"ports --assign COM2=/dev/ttyUSB0",          "ports assign=COM2:/dev/ttyUSB0 en"},
        {"ports --unassign COM2 --lang en",           "ports unassign=COM2 en"},
        // a value left out is named, not taken from the next option
        {"ports --unassign --lang en",                "error: ports: --unassign needs a value: COMn"},
        {"read --port --json",                        "error: read: --port needs a value: COMn"},
        {"read --device",                             "error: read: --device needs a value: PATH"},
        {"read --port COM1 -o",                       "error: read: -o needs a value: FILE.dig"},
        {"read --port=",                              "error: read: --port needs a value: COMn"},
        // mistyped commands and options
        {"--json wirte",                              "error: unknown command 'wirte'; did you mean write?"},
        {"shwo f.dig",                                "error: unknown command 'shwo'; did you mean show?"},
        {"--lang de wirte",                           "error: unbekannter Befehl 'wirte'; meinten Sie write?"},
        {"wirte --help",                              "error: unknown command 'wirte'; did you mean write?"},
        {"frobnicate",                                "error: unknown command 'frobnicate'; zorcfg --help lists the commands"},
        {"write f.dig --port COM1 --verfy",           "error: write: unknown option --verfy; did you mean --verify?"},
        {"show f.dig --fast",                         "error: show: unknown option --fast"},
        {"--fast",                                    "error: unknown option --fast"},
        {"",                                          "error: no command given; zorcfg --help lists the commands"},
        {"--json",                                    "error: no command given; zorcfg --help lists the commands"},
        {"show f.dig --port COM1",                    "error: show: --port is not an option of show"},
        {"show f.dig --lang fr",                      "error: show: --lang takes de or en, not 'fr'"},
        {"show f.dig --json=yes",                     "error: show: --json takes no value"},
        {"show f.dig g.dig",                          "error: show: unexpected argument 'g.dig'"},
        {"show f.dig --test 1 --test 2",              "error: show: --test is given twice"},
        // help and version win over the rest of the line
        {"--help",                                    "help: zorcfg - the 48x24 panel meter from the command line"},
        {"--lang de -h",                              "help: zorcfg - das Einbaumessgerät 48x24 von der Kommandozeile"},
        {"--port COM1 write --help",                  "help: Usage: zorcfg write FILE.dig (--port COMn | --device PATH) [--verify]"},
        {"show --help --bogus",                       "help: Usage: zorcfg show FILE.dig [--test VALUE] [--lang de|en] [--json]"},
        {"-V",                                        "version"},
        {"show f.dig --version",                      "version"},
    };
    // clang-format on
    for (const LineCase &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        // Splitting on single blanks with empty parts dropped turns "" into an empty list, which
        // gives the no-command error; no argument can contain a blank. The 1 is the language
        // before any --lang, which is why rows without --lang end in en, while "--lang de wirte"
        // still answers in German.
        EXPECT_EQ(describe(parseArguments(line.split(u' ', Qt::SkipEmptyParts), 1)),
                  QString::fromUtf8(c.understood))
            << c.line;
    }
}

TEST(CommandLine, CommandsThatDrawTextAreKnownWhereverTheCommandStands)
{
    // Global options before the command are skipped, so plot is found behind "--lang en".
    EXPECT_TRUE(drawsText({"--lang", "en", "plot", "f.dig", "-o", "a.png"}));
    // report is found behind --json and counts as drawing text too.
    EXPECT_TRUE(drawsText({"--json", "report", "last", "-o", "r.pdf"}));
    // show prints without drawing, so it is false even with the same leading options.
    EXPECT_FALSE(drawsText({"--lang", "en", "show", "f.dig"}));
    // A line with an unknown option is false even when its command is plot.
    EXPECT_FALSE(drawsText({"plot", "--bogus"}));
}

// The help fits a terminal of 80 columns, the commands' synopses too, in both languages.
TEST(CommandLine, EveryHelpLineFitsEightyColumns)
{
    // 0 and 1 are the two languages describe() writes as de and en; each help is built and checked
    // in both.
    for (const int language : {0, 1}) {
        QList<std::pair<QString, QString>> helps{
            {QStringLiteral("zorcfg --help"), generalHelp(language)}};
        // Every entry of the command table is included, so a command added later has its help
        // checked as well.
        for (const CommandEntry &c : commandTable())
            helps.append({QLatin1String(c.name), commandHelp(c, language)});
        // A line is split only at newlines, so a line that wraps in the source text must carry its
        // own newline to pass.
        for (const auto &[name, help] : helps)
            for (const QString &line : help.split(u'\n'))
                EXPECT_LE(line.size(), 80)
                    << name.toStdString() << ' ' << language << ": " << line.toStdString();
    }
}

// Options share names between rows (-o FILE.dig, -o OUT.svg|OUT.png): the line is split into
// options and words before the command is known, so such rows must agree on taking a value,
// and no command may reach two rows of one name.
TEST(CommandLine, RowsOfOneNameAgreeAndNoCommandSeesTwo)
{
    // Every pair of rows is compared, each row with itself too. Rows sharing a name must agree on
    // taking a value, because the line is split into options and words before the command that
    // decides the row is known.
    for (const OptionEntry &a : optionTable())
        for (const OptionEntry &b : optionTable()) {
            if (QLatin1String(a.name) != QLatin1String(b.name)) continue;
            EXPECT_EQ(a.value == ValueKind::None, b.value == ValueKind::None) << a.name;
        }
    // For each command, the names of every option in all its groups are collected into one set.
    for (const CommandEntry &c : commandTable()) {
        std::set<QString> names;
        for (const OptionGroup &group : allOptionGroups(c))
            for (OptionKey key : group.alternatives) {
                // insert(...).second is false when the name is already in the set, so a command
                // that reaches two rows of one name, such as both -o rows, fails here.
                const bool first = names.insert(QLatin1String(optionEntry(key).name)).second;
                EXPECT_TRUE(first) << c.name << ' ' << optionEntry(key).name;
            }
    }
}

} // namespace
