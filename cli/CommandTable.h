#pragma once

// zorcfg's commands and options in one table: the parser, the dispatch, --help, the manual
// page and the shell completion all read it.
#include "cli/Options.h"
#include "texts/Phrase.h"

#include <QList>
#include <QString>

namespace zor::cli {

struct Context;

// What a value on the command line is: how it is checked, completed and named.
enum class ValueKind {
    None,         // a flag, or a command without an operand
    Language,     // de | en
    ComPort,      // COM1 … COM4
    Device,       // a serial device
    SettingsFile, // a .dig file
    Picture,      // a .svg or .png file
    Pdf,          // a .pdf file
    Csv,          // a .csv file
    Number,       // a number with '.' or ','
    Count,        // a whole number from 1
    Assignment,   // COMn=DEVICE
    Record,       // a history ID or "last"
    RecordRange,  // FROM..TO: two history IDs
    Text,         // free text: a tag, a name
    OptionalCount, // a whole number from 1, or nothing (then its default)
};

// Every option row. An option whose value means something else for another command has a row
// per meaning (-o FILE.dig, -o OUT.svg|OUT.png, -o FILE.pdf); rows of one name agree on
// whether they take a value.
enum class OptionKey {
    Port,
    Device,
    Lang,
    Json,
    Verify,
    Help,
    Version,
    OutputDig,
    OutputPicture,
    OutputPdf,
    Log,
    Test,
    Count,
    Assign,
    Unassign,
    Series,
    Tag,
    Serial,
    Customer,
    Location,
    Technician,
    Company,
    Reference,
    ReferenceDue,
    Server,
    InitServer,
    Sync,
    All,
    Due,
    Interval,
};

struct OptionEntry
{
    OptionKey key;
    const char *name;      // "--output"
    const char *shortName; // "-o", or nullptr
    ValueKind value;       // None for a flag
    Phrase valueName;      // "DATEI.dig" / "FILE.dig"; alternatives separated by '|'
    Phrase help;           // one sentence, without a full stop
};

// Options of which one at most is given, or exactly one when required.
struct OptionGroup
{
    QList<OptionKey> alternatives;
    bool required = false;
};

struct CommandEntry
{
    Command command;
    const char *name;
    ValueKind operand;          // None, SettingsFile or Record
    bool usesPort;              // takes --port COMn or --device PATH
    QList<OptionGroup> options; // beyond --lang, --json and --help, in the synopsis's order
    Phrase summary;             // the line of zorcfg --help
    Phrase description;         // zorcfg COMMAND --help and the manual: paragraphs, '\n' apart
    Phrase examples;            // command lines, one a line
    int (*run)(Context &);
    bool drawsText = false;       // needs a QGuiApplication (a picture or a report)
    bool operandOptional = false; // the operand may be left out
};

const QList<CommandEntry> &commandTable();
const QList<OptionEntry> &optionTable();
const OptionEntry &optionEntry(OptionKey key);
const CommandEntry &commandEntry(Command command);
const CommandEntry *findCommand(const QString &name);
// The options of the general help and the manual's OPTIONS, in their order.
const QList<OptionKey> &generalOptions();
// The instrument and job of a recorded task (--tag … --company), stored with its record.
const QList<OptionGroup> &jobOptions();
// The options every command takes.
const QList<OptionKey> &commonOptions();
// The command's options with the port options and the common ones, in the synopsis's order.
QList<OptionGroup> allOptionGroups(const CommandEntry &command);
// "de|en", "COMn", "DATEI.dig"
QString valueName(const OptionEntry &option, int language);
// The operand's name: "DATEI.dig" / "FILE.dig", "ID".
QString operandName(ValueKind operand, int language);

// The exit codes with what each means.
struct ExitCodeEntry
{
    ExitCode code;
    Phrase meaning;
};
const QList<ExitCodeEntry> &exitCodeTable();

} // namespace zor::cli
