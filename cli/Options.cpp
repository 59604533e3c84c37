#include "cli/Options.h"

#include "cli/HelpTexts.h"

#include "plot/CharacteristicPicture.h"
#include "link/PortAssignments.h"
#include "platform/Version.h"
#include "texts/Phrase.h"

#include <QRegularExpression>
#include <array>

namespace zor::cli {

namespace {

struct CommandInfo
{
    Command command;
    const char *name;
    bool takesFile;
    bool usesPort;
    QStringList ownOptions; // beyond --lang, --json and --help
    bool takesRecord = false; // the positional argument is a history ID, not a file
};


const std::array<CommandInfo, 11> &commands()
{
    static const std::array<CommandInfo, 11> table{{
        {Command::Show,
         "show",
         true,
         false,
         {QStringLiteral("--test")}},
        {Command::Read,
         "read",
         false,
         true,
         {QStringLiteral("-o"), QStringLiteral("--output")}},
        {Command::Write,
         "write",
         true,
         true,
         {QStringLiteral("--verify")}},
        {Command::Verify,
         "verify",
         true,
         true,
         {}},
        {Command::Calibrate,
         "calibrate",
         true,
         true,
         {QStringLiteral("--verify")}},
        {Command::Series,
         "series",
         true,
         true,
         {QStringLiteral("--log"), QStringLiteral("--verify")}},
        {Command::Ports,
         "ports",
         false,
         false,
         {QStringLiteral("--assign"), QStringLiteral("--unassign")}},
        {Command::Plot,
         "plot",
         true,
         false,
         {QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--test")}},
        {Command::History,
         "history",
         false,
         false,
         {QStringLiteral("-n")}},
        {Command::Report,
         "report",
         true,
         false,
         {QStringLiteral("-o"), QStringLiteral("--output")},
         true},
        {Command::Restore,
         "restore",
         true,
         true,
         {},
         true},
    }};
    return table;
}

const CommandInfo *findCommand(const QString &name)
{
    for (const CommandInfo &info : commands())
        if (name == QLatin1String(info.name)) return &info;
    return nullptr;
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

const QStringList kValueOptions{
    QStringLiteral("--port"), QStringLiteral("--device"), QStringLiteral("--lang"),
    QStringLiteral("-o"),     QStringLiteral("--output"), QStringLiteral("--log"),
    QStringLiteral("--test"), QStringLiteral("--assign"), QStringLiteral("--unassign"),
    QStringLiteral("-n")};

std::optional<int> comPortNumber(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-4])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// The usage errors, "%1" the argument at fault.
const Phrase kNoCommand{"kein Befehl angegeben; zorcfg --help nennt die Befehle",
                        "no command given; zorcfg --help lists the commands"};
const Phrase kUnknownCommand{"unbekannter Befehl '%1'; zorcfg --help nennt die Befehle",
                             "unknown command '%1'; zorcfg --help lists the commands"};
const Phrase kUnknownOption{"unbekannte Option %1", "unknown option %1"};
const Phrase kNotAnOptionOf{"%1 ist keine Option von %2", "%1 is not an option of %2"};
const Phrase kGivenTwice{"%1 ist doppelt angegeben", "%1 is given twice"};
const Phrase kTakesNoValue{"%1 nimmt keinen Wert", "%1 takes no value"};
const Phrase kNeedsValue{"%1 braucht einen Wert", "%1 needs a value"};
const Phrase kLanguageValue{"--lang nimmt de oder en, nicht '%1'", "--lang takes de or en, not '%1'"};
const Phrase kTestValue{"--test nimmt eine Zahl, nicht '%1'", "--test takes a number, not '%1'"};
const Phrase kUnexpected{"unerwartetes Argument '%1'", "unexpected argument '%1'"};
const Phrase kFileMissing{"die Einstellungsdatei DATEI.dig fehlt",
                          "the settings file FILE.dig is missing"};
const Phrase kPortAndDevice{"entweder --port oder --device angeben, nicht beides",
                            "give either --port or --device, not both"};
const Phrase kPortNeeded{"--port COMn oder --device PFAD wird gebraucht",
                         "--port COMn or --device PATH is needed"};
const Phrase kRecordMissing{"die ID fehlt: eine Nummer aus zorcfg history, oder last",
                            "the ID is missing: a number from zorcfg history, or last"};
const Phrase kRecordValue{"ID nimmt eine Nummer aus zorcfg history oder last, nicht '%1'",
                          "ID takes a number from zorcfg history or last, not '%1'"};
const Phrase kCountValue{"-n nimmt eine Anzahl ab 1, nicht '%1'",
                         "-n takes a count from 1, not '%1'"};
const Phrase kOutputNeeded{"-o DATEI.pdf wird gebraucht", "-o FILE.pdf is needed"};
const Phrase kPortValue{"--port nimmt COM1 bis COM4, nicht '%1'",
                        "--port takes COM1 to COM4, not '%1'"};
const Phrase kAssignAndUnassign{"entweder --assign oder --unassign angeben, nicht beides",
                                "give either --assign or --unassign, not both"};
const Phrase kAssignValue{"--assign nimmt COMn=GERÄT (COM1 bis COM4), nicht '%1'",
                          "--assign takes COMn=DEVICE (COM1 to COM4), not '%1'"};
const Phrase kUnassignValue{"--unassign nimmt COM1 bis COM4, nicht '%1'",
                            "--unassign takes COM1 to COM4, not '%1'"};
const Phrase kPictureNeeded{"-o BILD.svg oder -o BILD.png wird gebraucht",
                            "-o OUT.svg or -o OUT.png is needed"};
const Phrase kPictureSuffix{"-o nimmt einen Namen auf .svg oder .png, nicht '%1'",
                            "-o takes a name ending in .svg or .png, not '%1'"};

// --lang as given anywhere in the arguments, so that even a usage error speaks it.
std::optional<int> givenLanguage(const QStringList &args)
{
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

QString commandName(Command c)
{
    for (const CommandInfo &info : commands())
        if (info.command == c) return QLatin1String(info.name);
    return {};
}

int languageFromEnvironment(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    for (const QString &value : {lcAll, lcMessages, lang})
        if (!value.isEmpty()) return value.startsWith(QLatin1String("de")) ? 0 : 1;
    return 1;
}

std::optional<double> parseTestValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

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

    if (args.isEmpty()) return usage(say(kNoCommand, l));
    if (isHelp(args.first())) {
        p.help = say(generalHelp(), l);
        return p;
    }
    if (args.first() == QLatin1String("--version")) {
        p.help = QStringLiteral("zorcfg ") + programVersion() + u'\n';
        return p;
    }
    const CommandInfo *info = findCommand(args.first());
    if (!info) return usage(say(kUnknownCommand, l).arg(args.first()));
    const QString prefix = QLatin1String(info->name) + QStringLiteral(": ");
    for (const QString &arg : args)
        if (isHelp(arg)) {
            p.help = say(commandHelp(info->command), l);
            return p;
        }

    Options o;
    o.command = info->command;
    o.language = l;
    QStringList positional;
    QStringList seen;
    QString device;
    QString port;
    QString assign;
    QString unassign;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (!arg.startsWith(u'-') || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        std::optional<QString> value;
        const qsizetype eq = arg.indexOf(u'=');
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg.truncate(eq);
        }
        const bool common = arg == QLatin1String("--lang") || arg == QLatin1String("--json");
        const bool portOption = arg == QLatin1String("--port") || arg == QLatin1String("--device");
        const bool flag = arg == QLatin1String("--json") || arg == QLatin1String("--verify");
        const bool known = common || portOption || flag || kValueOptions.contains(arg);
        if (!known) return usage(prefix + say(kUnknownOption, l).arg(arg));
        if (!common && !(portOption && info->usesPort) && !info->ownOptions.contains(arg))
            return usage(prefix + say(kNotAnOptionOf, l).arg(arg, QLatin1String(info->name)));
        const QString key = arg == QLatin1String("--output") ? QStringLiteral("-o") : arg;
        if (seen.contains(key)) return usage(prefix + say(kGivenTwice, l).arg(arg));
        seen << key;

        if (flag) {
            if (value) return usage(prefix + say(kTakesNoValue, l).arg(arg));
            (arg == QLatin1String("--json") ? o.json : o.verify) = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) return usage(prefix + say(kNeedsValue, l).arg(arg));
            value = args.at(++i);
        }
        if (value->isEmpty()) return usage(prefix + say(kNeedsValue, l).arg(arg));
        if (arg == QLatin1String("--lang")) {
            if (*value != QLatin1String("de") && *value != QLatin1String("en"))
                return usage(prefix + say(kLanguageValue, l).arg(*value));
        } else if (arg == QLatin1String("--port")) {
            port = *value;
        } else if (arg == QLatin1String("--device")) {
            device = *value;
        } else if (key == QLatin1String("-o")) {
            o.output = *value;
        } else if (arg == QLatin1String("--log")) {
            o.log = *value;
        } else if (arg == QLatin1String("-n")) {
            bool ok = false;
            o.count = value->toInt(&ok);
            if (!ok || o.count < 1) return usage(prefix + say(kCountValue, l).arg(*value));
        } else if (arg == QLatin1String("--test")) {
            if (!parseTestValue(*value)) return usage(prefix + say(kTestValue, l).arg(*value));
            o.test = *value;
        } else if (arg == QLatin1String("--assign")) {
            assign = *value;
        } else if (arg == QLatin1String("--unassign")) {
            unassign = *value;
        }
    }

    const int wanted = info->takesFile ? 1 : 0;
    if (positional.size() > wanted)
        return usage(prefix + say(kUnexpected, l).arg(positional.at(wanted)));
    if (positional.size() < wanted)
        return usage(prefix + say(info->takesRecord ? kRecordMissing : kFileMissing, l));
    if (info->takesRecord) {
        o.record = positional.first();
        static const QRegularExpression id(QStringLiteral("^([1-9][0-9]{0,17}|last)$"));
        if (!id.match(o.record).hasMatch()) return usage(prefix + say(kRecordValue, l).arg(o.record));
    } else if (wanted) {
        o.file = positional.first();
    }
    if (o.command == Command::Report && o.output.isEmpty())
        return usage(prefix + say(kOutputNeeded, l));

    if (o.command == Command::Plot) {
        if (o.output.isEmpty()) return usage(prefix + say(kPictureNeeded, l));
        if (!plot::pictureFormatOf(o.output)) return usage(prefix + say(kPictureSuffix, l).arg(o.output));
    }

    if (info->usesPort) {
        if (!port.isEmpty() && !device.isEmpty()) return usage(prefix + say(kPortAndDevice, l));
        if (port.isEmpty() && device.isEmpty()) return usage(prefix + say(kPortNeeded, l));
        PortChoice choice;
        if (!device.isEmpty()) {
            // The device stands in for COM1, as a file saved from it says.
            choice.devicePath = device;
        } else {
            const auto n = comPortNumber(port);
            if (!n) return usage(prefix + say(kPortValue, l).arg(port));
            choice.number = *n;
        }
        o.port = choice;
    }

    if (!assign.isEmpty() && !unassign.isEmpty()) return usage(prefix + say(kAssignAndUnassign, l));
    if (!assign.isEmpty()) {
        const qsizetype eq = assign.indexOf(u'=');
        const auto n = comPortNumber(assign.left(eq));
        if (eq < 0 || !n || eq + 1 >= assign.size())
            return usage(prefix + say(kAssignValue, l).arg(assign));
        o.assign = std::make_pair(*n, assign.mid(eq + 1));
    }
    if (!unassign.isEmpty()) {
        const auto n = comPortNumber(unassign);
        if (!n) return usage(prefix + say(kUnassignValue, l).arg(unassign));
        o.unassign = *n;
    }

    p.options = o;
    return p;
}

QString Options::portName() const
{
    return port ? link::comName(port->number) : QString();
}

} // namespace zor::cli
