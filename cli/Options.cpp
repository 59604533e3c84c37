#include "cli/Options.h"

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
    const char *help;
};

const char *const kGeneralHelp =
    "zorcfg - the 48x24 panel meter from the command line\n"
    "\n"
    "Usage: zorcfg COMMAND [FILE.dig] [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  show FILE.dig [--test VALUE]      the file's configuration, scaling, words and test "
    "display (no device)\n"
    "  read --port COMn [-o FILE.dig]    read the meter's configuration\n"
    "  write FILE.dig --port COMn        write the file's configuration into the meter\n"
    "  verify FILE.dig --port COMn       read the meter and compare it with the file\n"
    "  calibrate FILE.dig --port COMn    calibrate the meter with typed readings, then write "
    "the file\n"
    "  series FILE.dig --port COMn [--log FILE.csv]\n"
    "                                    write the file into one meter after another\n"
    "\n"
    "Options:\n"
    "  --port COMn     serial port COM1 to COM4: the device in $ZOR_COMn, else "
    "/dev/ttyUSB<n-1>\n"
    "  --device PATH   this serial device instead of --port\n"
    "  --lang de|en    language of the meter messages (default de)\n"
    "  --json          one JSON object on standard output instead of text\n"
    "  --help          this text; zorcfg COMMAND --help explains a command\n"
    "\n"
    "Exit codes: 0 done, 1 verify found differences, 2 usage, 3 port, interface or meter\n"
    "did not answer or answered wrongly, 4 a file could not be read or written.\n"
    "\n"
    "Example:\n"
    "  zorcfg write tank3.dig --port COM2\n";

const std::array<CommandInfo, 6> &commands()
{
    static const std::array<CommandInfo, 6> table{{
        {Command::Show,
         "show",
         true,
         false,
         {QStringLiteral("--test")},
         "Usage: zorcfg show FILE.dig [--test VALUE] [--lang de|en] [--json]\n"
         "\n"
         "Shows the configuration stored in FILE.dig without a device: the fields, the\n"
         "derived Slope, ZeroDisplay and FullScaleDisplay, and the 16 words a write task\n"
         "would send (words 0, 2 and 8 are the meter's own and go back as read). For the\n"
         "test input (--test VALUE, else the file's Testin1) it shows the display text and\n"
         "the limit contact as the main window's test panel does. VALUE takes '.' or ','.\n"
         "\n"
         "Example:\n"
         "  zorcfg show tank3.dig --test 12.5\n"},
        {Command::Read,
         "read",
         false,
         true,
         {QStringLiteral("-o"), QStringLiteral("--output")},
         "Usage: zorcfg read (--port COMn | --device PATH) [-o FILE.dig] [--lang de|en] "
         "[--json]\n"
         "\n"
         "Reads the meter's configuration and prints it. As in the desktop program the\n"
         "words read are written back unchanged and the meter is restarted. With -o the\n"
         "configuration is saved as a settings file; what the meter does not hold takes the\n"
         "first-run values (range 20 mA, the port of --port, device and signal on, Testin1\n"
         "10, the language of --lang). A file read through --device names the port COM1.\n"
         "\n"
         "Example:\n"
         "  zorcfg read --port COM1 -o from-meter.dig\n"},
        {Command::Write,
         "write",
         true,
         true,
         {},
         "Usage: zorcfg write FILE.dig (--port COMn | --device PATH) [--lang de|en] [--json]\n"
         "\n"
         "Writes the configuration of FILE.dig into the meter: the meter is read first,\n"
         "its calibration words are kept, then the configuration words are written and the\n"
         "meter is restarted.\n"
         "\n"
         "Example:\n"
         "  zorcfg write tank3.dig --port COM2\n"},
        {Command::Verify,
         "verify",
         true,
         true,
         {},
         "Usage: zorcfg verify FILE.dig (--port COMn | --device PATH) [--lang de|en] [--json]\n"
         "\n"
         "Reads the meter (its words are written back unchanged) and compares its\n"
         "configuration with FILE.dig field by field, at the meter's resolution. Exit code\n"
         "0 when they are equal, 1 with the differing fields listed.\n"
         "\n"
         "Example:\n"
         "  zorcfg verify tank3.dig --port COM2 || echo \"meter differs\"\n"},
        {Command::Calibrate,
         "calibrate",
         true,
         true,
         {},
         "Usage: zorcfg calibrate FILE.dig (--port COMn | --device PATH) [--lang de|en] "
         "[--json]\n"
         "\n"
         "Calibrates the meter against the reference signal switched by RTS, then writes\n"
         "the configuration of FILE.dig. It asks twice for what the meter's display shows:\n"
         "the offset reading (no input signal) and the gain reading (signal applied), each a\n"
         "whole number typed as one line on standard input.\n"
         "\n"
         "Example:\n"
         "  zorcfg calibrate tank3.dig --port COM1\n"
         "  printf '3\\n1998\\n' | zorcfg calibrate tank3.dig --port COM1\n"},
        {Command::Series,
         "series",
         true,
         true,
         {QStringLiteral("--log")},
         "Usage: zorcfg series FILE.dig (--port COMn | --device PATH) [--log FILE.csv]\n"
         "       [--lang de|en] [--json]\n"
         "\n"
         "Writes FILE.dig into one meter after another. After each meter press Enter for\n"
         "the next one, or q and Enter to stop. With --log one CSV line per meter (time,\n"
         "result, the 16 words written) is appended to FILE.csv. Exit code 0 when every\n"
         "meter was written, 3 when one failed.\n"
         "\n"
         "Example:\n"
         "  zorcfg series tank3.dig --port COM2 --log tank3-series.csv\n"},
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

const QStringList kValueOptions{QStringLiteral("--port"),   QStringLiteral("--device"),
                                QStringLiteral("--lang"),   QStringLiteral("-o"),
                                QStringLiteral("--output"), QStringLiteral("--log"),
                                QStringLiteral("--test")};

std::optional<int> comPortNumber(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-4])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

ParsedArguments usage(const QString &line)
{
    ParsedArguments p;
    p.error = line;
    return p;
}

} // namespace

QString commandName(Command c)
{
    for (const CommandInfo &info : commands())
        if (info.command == c) return QLatin1String(info.name);
    return {};
}

ParsedArguments parseArguments(const QStringList &args)
{
    if (args.isEmpty())
        return usage(QStringLiteral("no command given; zorcfg --help lists the commands"));
    if (isHelp(args.first())) {
        ParsedArguments p;
        p.help = QLatin1String(kGeneralHelp);
        return p;
    }
    const CommandInfo *info = findCommand(args.first());
    if (!info)
        return usage(QStringLiteral("unknown command '%1'; zorcfg --help lists the commands")
                         .arg(args.first()));
    const QString prefix = QLatin1String(info->name) + QStringLiteral(": ");
    for (const QString &arg : args)
        if (isHelp(arg)) {
            ParsedArguments p;
            p.help = QLatin1String(info->help);
            return p;
        }

    Options o;
    o.command = info->command;
    QStringList positional;
    QStringList seen;
    QString device;
    QString port;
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
        const bool known = common || portOption || kValueOptions.contains(arg);
        if (!known) return usage(prefix + QStringLiteral("unknown option %1").arg(arg));
        if (!common && !(portOption && info->usesPort) && !info->ownOptions.contains(arg))
            return usage(
                prefix +
                QStringLiteral("%1 is not an option of %2").arg(arg, QLatin1String(info->name)));
        const QString key = arg == QLatin1String("--output") ? QStringLiteral("-o") : arg;
        if (seen.contains(key)) return usage(prefix + QStringLiteral("%1 is given twice").arg(arg));
        seen << key;

        if (arg == QLatin1String("--json")) {
            if (value) return usage(prefix + QStringLiteral("--json takes no value"));
            o.json = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size())
                return usage(prefix + QStringLiteral("%1 needs a value").arg(arg));
            value = args.at(++i);
        }
        if (arg == QLatin1String("--lang")) {
            if (*value == QLatin1String("de"))
                o.language = 0;
            else if (*value == QLatin1String("en"))
                o.language = 1;
            else
                return usage(prefix +
                             QStringLiteral("--lang takes de or en, not '%1'").arg(*value));
        } else if (arg == QLatin1String("--port")) {
            port = *value;
        } else if (arg == QLatin1String("--device")) {
            device = *value;
        } else if (key == QLatin1String("-o")) {
            o.output = *value;
        } else if (arg == QLatin1String("--log")) {
            o.log = *value;
        } else if (arg == QLatin1String("--test")) {
            o.test = *value;
        }
        if (value->isEmpty()) return usage(prefix + QStringLiteral("%1 needs a value").arg(arg));
    }

    const int wanted = info->takesFile ? 1 : 0;
    if (positional.size() > wanted)
        return usage(prefix +
                     QStringLiteral("unexpected argument '%1'").arg(positional.at(wanted)));
    if (positional.size() < wanted)
        return usage(prefix + QStringLiteral("the settings file FILE.dig is missing"));
    if (wanted) o.file = positional.first();

    if (info->usesPort) {
        if (!port.isEmpty() && !device.isEmpty())
            return usage(prefix + QStringLiteral("give either --port or --device, not both"));
        if (port.isEmpty() && device.isEmpty())
            return usage(prefix + QStringLiteral("--port COMn or --device PATH is needed"));
        PortChoice choice;
        if (!device.isEmpty()) {
            choice.devicePath = device;
            o.portName = device;
        } else {
            const auto n = comPortNumber(port);
            if (!n)
                return usage(prefix +
                             QStringLiteral("--port takes COM1 to COM4, not '%1'").arg(port));
            choice.number = *n;
            o.portName = QStringLiteral("COM%1").arg(*n);
        }
        o.port = choice;
    }

    ParsedArguments p;
    p.options = o;
    return p;
}

} // namespace zor::cli
