#pragma once

// The command lines of zor48x24 and zor-virtual-meter: their options and texts in one table
// each, read by the programs' parsers and --help and by their manual pages.
#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;
class QCoreApplication;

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

// The program's options, --help and --version on parser; processes the command line. --help
// prints the help with where to report problems and ends the program, as --version does.
void processCommandLine(QCommandLineParser &parser, const ProgramHelp &help,
                        const QCoreApplication &app);

} // namespace zor::app
