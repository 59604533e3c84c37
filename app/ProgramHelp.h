#pragma once

// The command lines of zor48x24 and zor-virtual-meter: their options and texts in one table
// each, read by the programs' parsers and --help and by their manual pages.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace zor::app {

struct ProgramOption
{
    QStringList names; // "words", or {"h", "help"}
    QString description;
    QString valueName; // empty for a flag
    QString defaultValue;
};

// A section of the manual page beyond the help: its title and paragraphs ('\n' apart).
struct ManualSection
{
    QString title;
    QString text;
};

struct ProgramHelp
{
    QString name;
    QString summary;     // the manual's NAME line: "configure the ZOR 48x24 panel meter"
    QString description; // as --help shows it: lines, a blank line between paragraphs
    QList<ProgramOption> options;
    QString argument;       // "FILE.dig", or empty
    QString argumentSyntax; // "[FILE.dig]"
    QString argumentHelp;
    QList<ManualSection> manual;
};

const ProgramHelp &desktopProgramHelp();
const ProgramHelp &virtualMeterHelp();

// The program's options, --help and --version on parser, and the command line (the program's
// name first) read against them, before any window or display is needed. Returns the exit code
// to end with at once: 0 after --help (the help with where to report problems) or --version,
// 2 after a usage error said on standard error, 4 when standard output could not take what
// was printed. nullopt: run with parser's values. Needs no application object.
std::optional<int> processCommandLine(QCommandLineParser &parser, const ProgramHelp &help,
                                      const QStringList &arguments);

// Standard output flushed and closed, as GNU tools end: 0, or 4 with "program: standard
// output: the cause" on standard error when what was printed did not all arrive (a full disk,
// /dev/full).
int closeStandardOutput(const QString &program);

} // namespace zor::app
