#include "app/ProgramHelp.h"

#include "platform/Version.h"
#include "texts/ReportingBugs.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace zor::app {

namespace {

const ProgramOption kHelp{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Displays this help and where to report problems."),
                          {},
                          {}};
const ProgramOption kVersion{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Displays version information."),
                             {},
                             {}};

} // namespace

const ProgramHelp &desktopProgramHelp()
{
    static const ProgramHelp help{
        QStringLiteral("zor48x24"),
        QStringLiteral("configure, read, write and calibrate the ZOR 48x24 panel meter"),
        QStringLiteral("Configures, reads, writes and calibrates the ZOR 48x24 panel meter.\n"
                       "The state of the window is kept in initdig.txt in the working directory."),
        {kHelp, kVersion},
        QStringLiteral("FILE.dig"),
        QStringLiteral("[FILE.dig]"),
        QStringLiteral("A settings file to load after the start."),
        {{QStringLiteral("ENVIRONMENT"),
          QStringLiteral(
              "ZOR_COM1 ... ZOR_COM4\tThe device COM1 ... COM4 opens, before the assignment "
              "made in the port window or with zorcfg ports, and before the default "
              "/dev/ttyUSB0 ... /dev/ttyUSB3.\n"
              "ZOR_LOCK_DIR\tWhere a task keeps the lock on its device, instead of /run/lock "
              "or $XDG_RUNTIME_DIR.\n"
              "XDG_CONFIG_HOME, XDG_DATA_HOME\tWhere the per-user settings and the history are "
              "kept (default ~/.config and ~/.local/share).")},
         {QStringLiteral("FILES"),
          QStringLiteral(
              "initdig.txt\tThe state of the main window, in the working directory: read at "
              "the start, written at every close.\n"
              "*.dig\tConfigurations saved and loaded with the Datei menu (20 text lines).\n"
              "~/.config/zor48x24/zor48x24.conf\tWhat is kept per user: the last four files, "
              "the port assignments, the options ($XDG_CONFIG_HOME).\n"
              "~/.local/share/zor48x24/history.sqlite\tThe history of every device task of "
              "zor48x24 and zorcfg ($XDG_DATA_HOME).")},
         {QStringLiteral("SEE ALSO"), QStringLiteral("zorcfg(1), zor-virtual-meter(1)")}},
    };
    return help;
}

const ProgramHelp &virtualMeterHelp()
{
    static const ProgramHelp help{
        QStringLiteral("zor-virtual-meter"),
        QStringLiteral("a virtual ZOR 48x24 panel meter with its interface on a pseudo-terminal"),
        QStringLiteral(
            "Serves a virtual 48x24 panel meter with its programming interface on a "
            "pseudo-terminal.\nThe first output line is the device to open, e.g. "
            "ZOR_COM1=<device> zor48x24 or zorcfg read --device <device>. Runs until killed.\n"
            "A pseudo-terminal has no DTR, so the meter counts as powered from the start; the "
            "pause after a write frame\nstands for the restart that makes the written words its "
            "own. With --lines, DTR and RTS come from\nthe tests' modem-line shim, DTR powers "
            "the meter, and every change is printed as \"<ms> D|R 0|1\"."),
        {kHelp,
         kVersion,
         {{QStringLiteral("cut-frames")},
          QStringLiteral("Frames (the n-th since the start, from 1, comma-separated) whose last "
                         "reply byte is lost: the meter takes a write frame, the program sees "
                         "129 of 130 bytes."),
          QStringLiteral("n,…"),
          {}},
         {{QStringLiteral("start-up-ms")},
          QStringLiteral("Meter start-up time after power-up [ms]."),
          QStringLiteral("ms"),
          QStringLiteral("500")},
         {{QStringLiteral("answer-delay-ms")},
          QStringLiteral("Meter answer time per byte [ms]."),
          QStringLiteral("ms"),
          QStringLiteral("0")},
         // A meter set to 4 … 20 mA → 0 … 1000, contact on at 800, off at 750, both signs.
         {{QStringLiteral("words")},
          QStringLiteral("The meter's 16 stored words, comma-separated."),
          QStringLiteral("w0,…,w15"),
          QStringLiteral("0,0,8192,2048,128,4,8192,7372,0,10400,12000,10000,11000,10800,10750,1")},
         {{QStringLiteral("lines")},
          QStringLiteral("FIFO where the modem-line shim (LD_PRELOAD in the program) reports DTR "
                         "and RTS."),
          QStringLiteral("fifo"),
          {}}},
        {},
        {},
        {},
        {{QStringLiteral("EXAMPLES"),
          QStringLiteral("zor-virtual-meter > /tmp/vm &\n"
                         "ZOR_COM1=\"$(head -1 /tmp/vm)\" zor48x24\n"
                         "zorcfg read --device \"$(head -1 /tmp/vm)\"")},
         {QStringLiteral("SEE ALSO"), QStringLiteral("zor48x24(1), zorcfg(1)")}},
    };
    return help;
}

void processCommandLine(QCommandLineParser &parser, const ProgramHelp &help,
                        const QCoreApplication &app)
{
    parser.setApplicationDescription(help.description);
    for (const ProgramOption &o : help.options)
        parser.addOption(QCommandLineOption(o.names, o.description, o.valueName, o.defaultValue));
    if (!help.argument.isEmpty())
        parser.addPositionalArgument(help.argument, help.argumentHelp, help.argumentSyntax);
    parser.process(app);
    if (parser.isSet(kHelp.names.last())) {
        std::printf("%s\n%s\n", qPrintable(parser.helpText()), qPrintable(reportingBugs(1)));
        std::exit(0);
    }
    if (parser.isSet(kVersion.names.last())) {
        std::printf("%s %s\n", qPrintable(help.name), qPrintable(programVersion()));
        std::exit(0);
    }
}

} // namespace zor::app
