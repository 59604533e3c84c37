// zorcfg's command line, read against the table of commands.
#include "cli/Options.h"

#include "cli/CommandTable.h"
#include "cli/HelpTexts.h"
#include "link/PortAssignments.h"
#include "platform/Version.h"
#include "plot/CharacteristicPicture.h"
#include "texts/Phrase.h"

#include <QRegularExpression>
#include <algorithm>
#include <variant>
#include <vector>

namespace zor::cli {

namespace {

// The usage errors, "%1" the argument at fault.
const Phrase kNoCommand{"kein Befehl angegeben; zorcfg --help nennt die Befehle",
                        "no command given; zorcfg --help lists the commands"};
// Chosen in parseArguments only when closestMatch offers no candidate; in the "Near" variants, %2
// is that candidate.
const Phrase kUnknownCommand{"unbekannter Befehl '%1'; zorcfg --help nennt die Befehle",
                             "unknown command '%1'; zorcfg --help lists the commands"};
const Phrase kUnknownCommandNear{"unbekannter Befehl '%1'; meinten Sie %2?",
                                 "unknown command '%1'; did you mean %2?"};
const Phrase kUnknownOption{"unbekannte Option %1", "unknown option %1"};
const Phrase kUnknownOptionNear{"unbekannte Option %1; meinten Sie %2?",
                                "unknown option %1; did you mean %2?"};
// The option exists in the table, but none of the command's groups has it.
const Phrase kNotAnOptionOf{"%1 ist keine Option von %2", "%1 is not an option of %2"};
// Reported by key, so a long name and its short name given together also count as twice.
const Phrase kGivenTwice{"%1 ist doppelt angegeben", "%1 is given twice"};
const Phrase kTakesNoValue{"%1 nimmt keinen Wert", "%1 takes no value"};
const Phrase kNeedsValue{"%1 braucht einen Wert: %2", "%1 needs a value: %2"};
// %1 the option or operand, %2 what it takes, %3 what was given
const Phrase kTakes{"%1 nimmt %2, nicht '%3'", "%1 takes %2, not '%3'"};
const Phrase kUnexpected{"unerwartetes Argument '%1'", "unexpected argument '%1'"};
const Phrase kFileMissing{"die Einstellungsdatei DATEI.dig fehlt",
                          "the settings file FILE.dig is missing"};
const Phrase kRecordMissing{"die ID fehlt: eine Nummer aus zorcfg history, oder last",
                            "the ID is missing: a number from zorcfg history, or last"};
// Used both for two alternatives of one group and for an ID given together with --series.
const Phrase kEitherOr{"entweder %1 oder %2 angeben, nicht beides",
                       "give either %1 or %2, not both"};
const Phrase kNeeded{"%1 wird gebraucht", "%1 is needed"};
const Phrase kOr{" oder ", " or "};

// What a value of each kind takes, for the error naming a value that does not fit.
Phrase takes(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Language:
        return {"de oder en", "de or en"};
    case ValueKind::ComPort:
        return {"COM1 bis COM4", "COM1 to COM4"};
    case ValueKind::Number:
        return {"eine Zahl", "a number"};
    case ValueKind::Count:
    case ValueKind::OptionalCount:
        return {"eine Anzahl ab 1", "a count from 1"};
    case ValueKind::Assignment:
        return {"COMn=GERÄT (COM1 bis COM4)", "COMn=DEVICE (COM1 to COM4)"};
    case ValueKind::Picture:
        return {"einen Namen auf .svg oder .png", "a name ending in .svg or .png"};
    case ValueKind::Record:
        return {"eine Nummer aus zorcfg history oder last", "a number from zorcfg history or last"};
    case ValueKind::RecordRange:
        return {"VON..BIS, zwei Nummern aus zorcfg history",
                "FROM..TO, two numbers from zorcfg history"};
    default:
        return {"einen Wert", "a value"};
    }
}

// Case does not matter, so "com3" gives 3. "COM0", "COM5" and "COM10" give nullopt.
std::optional<int> comPortNumber(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-4])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// Each bound has at most 18 digits and no leading zero, so it always fits a qint64. "7..7" names
// one record; "12..3" gives nullopt because from exceeds to.
std::optional<std::pair<qint64, qint64>> recordRange(const QString &value)
{
    static const QRegularExpression range(
        QStringLiteral("^([1-9][0-9]{0,17})\\.\\.([1-9][0-9]{0,17})$"));
    const auto m = range.match(value);
    if (!m.hasMatch()) return std::nullopt;
    const qint64 from = m.captured(1).toLongLong();
    const qint64 to = m.captured(2).toLongLong();
    if (from > to) return std::nullopt;
    return std::make_pair(from, to);
}

// "COM2=/dev/ttyUSB0" gives (2, "/dev/ttyUSB0"). The device is everything after the first '=', so
// it may contain further '='. "COM2" alone and "COM2=" both give nullopt.
std::optional<std::pair<int, QString>> assignment(const QString &value)
{
    const qsizetype eq = value.indexOf(u'=');
    const auto n = comPortNumber(value.left(eq));
    if (eq < 0 || !n || eq + 1 >= value.size()) return std::nullopt;
    return std::make_pair(*n, value.mid(eq + 1));
}

// Checks a value against its kind before apply uses it; apply relies on this check. A Record is a
// positive number, "last", six letters or digits, a dash and a number, or a hex id in the
// 8-4-4-4-12 shape. Kinds that are not listed, such as file names, accept any value.
bool fits(ValueKind kind, const QString &value)
{
    // A report number or a global id names a record on every laptop.
    static const QRegularExpression record(QStringLiteral(
        "^([1-9][0-9]{0,17}|last|[0-9A-Za-z]{6}-[1-9][0-9]{0,17}|[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}"
        "-[0-9a-fA-F]{12})$"));
    switch (kind) {
    case ValueKind::Language:
        return value == QLatin1String("de") || value == QLatin1String("en");
    case ValueKind::ComPort:
        return comPortNumber(value).has_value();
    case ValueKind::Number:
        return parseTestValue(value).has_value();
    case ValueKind::Count:
    case ValueKind::OptionalCount: {
        bool ok = false;
        // toInt runs before ok is read, so "0", "-3" and "abc" all fail, and "1" passes.
        return value.toInt(&ok) >= 1 && ok;
    }
    case ValueKind::Assignment:
        return assignment(value).has_value();
    case ValueKind::Picture:
        return plot::pictureFormatOf(value).has_value();
    case ValueKind::Record:
        return record.match(value).hasMatch();
    case ValueKind::RecordRange:
        return recordRange(value).has_value();
    case ValueKind::Text:
        return !value.trimmed().isEmpty();
    default:
        return true;
    }
}

bool named(const OptionEntry &entry, const QString &name)
{
    return name == QLatin1String(entry.name) ||
           (entry.shortName && name == QLatin1String(entry.shortName));
}

// The first row of that name: enough to know whether it takes a value.
const OptionEntry *anyRowNamed(const QString &name)
{
    for (const OptionEntry &entry : optionTable())
        if (named(entry, name)) return &entry;
    return nullptr;
}

// "--log=a.csv" gives "--log". Only the "--" form splits at '=', so "-o=x" stays whole and is
// looked up as written.
QString optionName(const QString &arg)
{
    const qsizetype eq = arg.indexOf(u'=');
    return arg.startsWith(QLatin1String("--")) && eq > 0 ? arg.left(eq) : arg;
}

// A lone "-" is a word, not an option.
bool looksLikeOption(const QString &arg)
{
    return arg.size() > 1 && arg.startsWith(u'-');
}

// Several rows can share a name, so duplicates are removed to offer closestMatch each name once.
QStringList allOptionNames()
{
    QStringList names;
    for (const OptionEntry &entry : optionTable()) {
        names << QLatin1String(entry.name);
        if (entry.shortName) names << QLatin1String(entry.shortName);
    }
    names.removeDuplicates();
    return names;
}

QStringList commandNames()
{
    QStringList names;
    for (const CommandEntry &c : commandTable())
        names << QLatin1String(c.name);
    return names;
}

// "--port COMn oder --device PFAD", "-o BILD.svg oder -o BILD.png"
QString forms(const OptionGroup &group, int l)
{
    QStringList all;
    for (OptionKey key : group.alternatives) {
        const OptionEntry &entry = optionEntry(key);
        const QString name = QLatin1String(entry.shortName ? entry.shortName : entry.name);
        for (const QString &value : valueName(entry, l).split(u'|'))
            all << name + u' ' + value;
    }
    return all.join(say(kOr, l));
}

// value is nullopt when nothing was written. "--log=" gives an empty value, which split reports as
// missing.
struct GivenOption
{
    QString name; // as written, without "=value"
    std::optional<QString> value;
};

// The arguments as options and words. error holds the first that does not fit; command, when
// known, names values in its terms.
struct SplitArguments
{
    QList<GivenOption> options;
    QStringList words;
    bool help = false;
    bool version = false;
    QString error;
};

// Sorts each argument into an option or a word. Only the first error is kept, but the loop goes
// on, so a --help or --version later in the arguments is still seen; parseArguments answers those
// before any error.
SplitArguments split(const QStringList &args, const CommandEntry *command, int l)
{
    SplitArguments s;
    const auto fail = [&s](const QString &line) {
        if (s.error.isEmpty()) s.error = line;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !looksLikeOption(arg)) {
            s.words << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        GivenOption given{optionName(arg), std::nullopt};
        // The name is shorter than the argument only when optionName split off "=value", and the
        // value is what follows the '='.
        if (given.name.size() < arg.size()) given.value = arg.mid(given.name.size() + 1);
        const OptionEntry *entry = anyRowNamed(given.name);
        if (!entry) {
            const auto near = closestMatch(given.name, allOptionNames());
            fail(near ? say(kUnknownOptionNear, l).arg(given.name, *near)
                      : say(kUnknownOption, l).arg(given.name));
            continue;
        }
        // A flag is recorded even when a value was wrongly attached, so that help and version
        // still work.
        if (entry->value == ValueKind::None) {
            if (given.value) fail(say(kTakesNoValue, l).arg(given.name));
            s.help = s.help || entry->key == OptionKey::Help;
            s.version = s.version || entry->key == OptionKey::Version;
            s.options << given;
            continue;
        }
        // The value names what this command wants there, when the command is known.
        if (command)
            for (const OptionGroup &group : allOptionGroups(*command))
                for (OptionKey key : group.alternatives)
                    if (named(optionEntry(key), given.name)) entry = &optionEntry(key);
        // An option in the value's place means the value was left out; a value that may be
        // left out is taken only when it fits.
        const bool optional = entry->value == ValueKind::OptionalCount;
        // The next argument becomes the value unless the table knows it as an option name. So
        // "--test -5" takes "-5", while "--log --json" leaves --log without a value. An
        // OptionalCount takes the next argument only when it is a count: "--due 30" takes 30, and
        // "--due abc" leaves abc as a word.
        if (!given.value && i + 1 < args.size() && !anyRowNamed(optionName(args.at(i + 1))) &&
            (!optional || fits(entry->value, args.at(i + 1))))
            given.value = args.at(++i);
        // An optional count left out is recorded without a value.
        if (optional && !given.value) {
            s.options << given;
            continue;
        }
        // An empty value, as in "--log=" or "--log ''", counts as missing.
        if (!given.value || given.value->isEmpty())
            fail(say(kNeedsValue, l).arg(given.name, valueName(*entry, l)));
        else
            s.options << given;
    }
    return s;
}

// Expects a value that fits has already accepted; Port dereferences comPortNumber on that basis.
// Flags ignore value, and the job fields are stored trimmed.
void apply(Options &o, OptionKey key, const QString &value)
{
    switch (key) {
    case OptionKey::Port:
        o.port = PortChoice{*comPortNumber(value), QString()};
        break;
    case OptionKey::Device:
        // The device stands in for COM1, as a file saved from it says.
        o.port = PortChoice{1, value};
        break;
    case OptionKey::Lang:
        o.language = value == QLatin1String("en") ? 1 : 0;
        break;
    case OptionKey::Json:
        o.json = true;
        break;
    case OptionKey::Verify:
        o.verify = true;
        break;
    case OptionKey::OutputDig:
    case OptionKey::OutputPicture:
    case OptionKey::OutputPdf:
        o.output = value;
        break;
    case OptionKey::Log:
        o.log = value;
        break;
    case OptionKey::Test:
        o.test = value;
        break;
    case OptionKey::Count:
        o.count = value.toInt();
        break;
    case OptionKey::Assign:
        o.assign = assignment(value);
        break;
    case OptionKey::Unassign:
        o.unassign = comPortNumber(value);
        break;
    case OptionKey::Series:
        o.series = recordRange(value);
        break;
    case OptionKey::Tag:
        o.job.tag = value.trimmed();
        break;
    case OptionKey::Serial:
        o.job.serialNumber = value.trimmed();
        break;
    case OptionKey::Customer:
        o.job.customer = value.trimmed();
        break;
    case OptionKey::Location:
        o.job.location = value.trimmed();
        break;
    case OptionKey::Technician:
        o.job.technician = value.trimmed();
        break;
    case OptionKey::Company:
        o.job.company = value.trimmed();
        break;
    case OptionKey::Reference:
        o.job.reference = value.trimmed();
        break;
    case OptionKey::ReferenceDue:
        o.job.referenceDue = value.trimmed();
        break;
    case OptionKey::Server:
    case OptionKey::InitServer:
    case OptionKey::Sync:
    case OptionKey::All:
    case OptionKey::Due:
    case OptionKey::Interval:
        applyHistoryOption(o.history, key, value);
        break;
    case OptionKey::Help:
    case OptionKey::Version:
        break;
    }
}

// The options and words of one command as Options; the first error when they do not fit.
std::variant<Options, QString> optionsFor(const CommandEntry &command, const SplitArguments &s,
                                          int l)
{
    // Matches each given option to the first of the command's groups that has its name. It then
    // checks for a repeat, checks that the value fits, counts the option against its group and
    // applies it, returning the first error. Required groups are checked after that, and the
    // operand last.
    Options o;
    o.command = command.command;
    o.language = l;
    const QList<OptionGroup> groups = allOptionGroups(command);
    // Counts the options given per group, for the either-or check and the required check.
    std::vector<int> givenInGroup(std::size_t(groups.size()), 0);
    QList<OptionKey> seen;
    QStringList seenNames;
    for (const GivenOption &given : s.options) {
        qsizetype group = -1;
        const OptionEntry *entry = nullptr;
        for (qsizetype g = 0; g < groups.size() && !entry; ++g)
            for (OptionKey key : groups[g].alternatives)
                if (named(optionEntry(key), given.name)) {
                    entry = &optionEntry(key);
                    group = g;
                }
        if (!entry) return say(kNotAnOptionOf, l).arg(given.name, QLatin1String(command.name));
        if (seen.contains(entry->key)) return say(kGivenTwice, l).arg(given.name);
        seen << entry->key;
        seenNames << given.name;
        if (given.value && !fits(entry->value, *given.value))
            return say(kTakes, l).arg(given.name, say(takes(entry->value), l), *given.value);
        // For "--port COM1 --device /dev/x", the second option raises the count to 2. The names
        // are taken in the order given, so the error says "give either --port or --device".
        if (++givenInGroup[std::size_t(group)] > 1) {
            QStringList names;
            for (qsizetype i = 0; i < seen.size(); ++i)
                if (groups[group].alternatives.contains(seen[i])) names << seenNames[i];
            return say(kEitherOr, l).arg(names.value(0), names.value(1));
        }
        apply(o, entry->key, given.value.value_or(QString()));
    }
    // When a required group has nothing given, the error names all its forms, such as "--port COMn
    // or --device PATH is needed".
    for (qsizetype g = 0; g < groups.size(); ++g)
        if (groups[g].required && givenInGroup[std::size_t(g)] == 0)
            return say(kNeeded, l).arg(forms(groups[g], l));

    // words[0] is the command itself, and a command takes at most one operand.
    const QStringList operands = s.words.mid(1);
    const qsizetype wanted = command.operand == ValueKind::None ? 0 : 1;
    if (operands.size() > wanted) return say(kUnexpected, l).arg(operands.at(wanted));
    if (o.series && !operands.isEmpty())
        return say(kEitherOr, l).arg(QStringLiteral("ID"), QStringLiteral("--series"));
    // When an optional operand is left out, record and file stay empty.
    if (operands.size() < wanted && command.operandOptional) return o;
    if (operands.size() < wanted)
        return say(command.operand == ValueKind::Record ? kRecordMissing : kFileMissing, l);
    // A record ID is checked here, because operands never pass through fits in split.
    if (command.operand == ValueKind::Record) {
        if (!fits(ValueKind::Record, operands.first()))
            return say(kTakes, l).arg(QStringLiteral("ID"), say(takes(ValueKind::Record), l),
                                      operands.first());
        o.record = operands.first();
    } else if (wanted) {
        o.file = operands.first();
    }
    return o;
}

// --lang as given anywhere in the arguments, so that even a usage error speaks it.
std::optional<int> givenLanguage(const QStringList &args)
{
    // Scans the raw arguments so that even an unknown command is reported in the chosen language.
    // The first "de" or "en" wins, so "--lang fr --lang en" gives English. The scan does not stop
    // at "--".
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QLatin1String("--lang") && i + 1 < args.size())
            value = args[i + 1];
        else if (args[i].startsWith(QLatin1String("--lang=")))
            value = args[i].mid(7);
        else
            continue;
        if (value == QLatin1String("de")) return 0;
        if (value == QLatin1String("en")) return 1;
    }
    return std::nullopt;
}

} // namespace

int languageFromEnvironment(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    // "de_AT.UTF-8" gives 0 (German). "C" or "en_US" gives 1 (English). When all three are empty,
    // the result is English.
    for (const QString &value : {lcAll, lcMessages, lang})
        if (!value.isEmpty()) return value.startsWith(QLatin1String("de")) ? 0 : 1;
    return 1;
}

QString commandName(Command c)
{
    return QLatin1String(commandEntry(c).name);
}

std::optional<double> parseTestValue(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Language and --json are read from the raw arguments first, so even a usage error is reported the
// way the user asked. Only an exact "--json" counts. An unknown command comes first, then help,
// then version, then the errors from split, then those from optionsFor.
ParsedArguments parseArguments(const QStringList &args, int defaultLanguage)
{
    ParsedArguments p;
    p.language = givenLanguage(args).value_or(defaultLanguage);
    p.json = args.contains(QStringLiteral("--json"));
    const int l = p.language;
    const auto usage = [&p](const QString &line) {
        p.error = line;
        return p;
    };

    // The command is the first word; knowing it names the values in its terms.
    const SplitArguments first = split(args, nullptr, l);
    const CommandEntry *command = first.words.isEmpty() ? nullptr : findCommand(first.words.first());
    // The second pass, with the command known, reads each option's value by the command's own
    // rows.
    const SplitArguments s = command ? split(args, command, l) : first;
    if (!s.words.isEmpty() && !command) {
        const QString &word = s.words.first();
        const auto near = closestMatch(word, commandNames());
        return usage(near ? say(kUnknownCommandNear, l).arg(word, *near)
                          : say(kUnknownCommand, l).arg(word));
    }
    if (s.help) {
        p.help = command ? commandHelp(*command, l) : generalHelp(l);
        return p;
    }
    if (s.version) {
        // The version text goes out through help, so it is printed the same way as help.
        p.help = QStringLiteral("zorcfg ") + programVersion() + u'\n';
        return p;
    }
    // Without a command, an error from split takes precedence over "no command given".
    if (!command) return usage(s.error.isEmpty() ? say(kNoCommand, l) : s.error);
    // Errors that follow carry the command's name, as in "write: unknown option --x".
    const QString prefix = QLatin1String(command->name) + QStringLiteral(": ");
    if (!s.error.isEmpty()) return usage(prefix + s.error);
    const auto options = optionsFor(*command, s, l);
    if (const QString *error = std::get_if<QString>(&options)) return usage(prefix + *error);
    p.options = std::get<Options>(options);
    return p;
}

QString Options::portName() const
{
    return port ? link::comName(port->number) : QString();
}

} // namespace zor::cli
