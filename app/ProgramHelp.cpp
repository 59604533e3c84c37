/*
 * Keeps the help tables of the desktop program and the virtual meter, and reads a command line
 * against one of them. processCommandLine puts a table's options and its optional positional
 * argument on a parser, refilled by filled, and parses without exiting. It then returns an exit
 * code for a usage error, --help or --version, or nullopt so the caller runs on with the parser's
 * values. The help and version paths end through closeStandardOutput, which closes stdout, so the
 * caller must end with the returned code. Each table is a function-local static, built on its
 * first call.
 */
#include "app/ProgramHelp.h"

#include "platform/Error.h"
#include "platform/Version.h"
#include "texts/ReportingBugs.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

namespace zor::app {

namespace {

// The exit codes of a command line that is not understood and of output that did not arrive,
// as zorcfg's.
constexpr int kUsageExit = 2;
constexpr int kOutputExit = 4;

// names.last() of these two options is the long name, which processCommandLine passes to isSet.
// The empty value name makes each one a flag, and both tables list these two first.
const ProgramOption kHelp{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Displays this help and where to report problems."),
                          {},
                          {}};
const ProgramOption kVersion{{QStringLiteral("V"), QStringLiteral("version")},
                             QStringLiteral("Displays version information."),
                             {},
                             {}};

// The description as --help shows it: paragraphs ("\n\n" apart) filled to 79 columns, as the
// manual page fills them.
QString filled(const QString &description)
{
    QStringList paragraphs;
    // Each paragraph is filled on its own, so the blank lines between paragraphs survive. A single
    // newline inside a paragraph becomes a space and runs of spaces collapse, so line breaks set
    // by hand, as in virtualMeterHelp's description, are undone.
    for (const QString &paragraph : description.split(QStringLiteral("\n\n"))) {
        // Starts with one empty line so that lines.last() always exists.
        QStringList lines{QString()};
        for (const QString &word :
             QString(paragraph).replace(u'\n', u' ').split(u' ', Qt::SkipEmptyParts)) {
            // A word opens a new line only when the current line is not empty and would pass 79
            // columns. With 74 characters and a 4-letter word, 74+1+4 = 79 stays; with 75 it is 80
            // and breaks. A word longer than 79 sits alone on its line rather than being split.
            if (!lines.last().isEmpty() && lines.last().size() + 1 + word.size() > 79)
                lines << QString();
            lines.last() += (lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // A paragraph with no words gives an empty string here, which keeps its place between the
        // separators.
        paragraphs << lines.join(u'\n');
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace

const ProgramHelp &desktopProgramHelp()
{
    // Built once, on the first call, and kept for the program's life, so the returned reference
    // stays valid.
    static const ProgramHelp help{
        QStringLiteral("zor48x24"),
        QStringLiteral("configure, read, write and calibrate the ZOR 48x24 panel meter"),
        QStringLiteral("Configures, reads, writes and calibrates the ZOR 48x24 panel meter.\n"
                       "The state of the window is kept in initdig.txt in the working directory."),
        {kHelp, kVersion},
        QStringLiteral("FILE.dig"),
        QStringLiteral("[FILE.dig]"),
        QStringLiteral("A settings file to load after the start."),
        {{QStringLiteral("EXIT STATUS"),
          QStringLiteral("0\tThe window was closed, or the help or the version was printed.\n"
                         "2\tThe command line was not understood.\n"
                         "4\tStandard output could not take the help or the version.\n"
                         "129, 130, 143\tEnded by SIGHUP, SIGINT or SIGTERM, after the running "
                         "task stopped and gave the meter its words back.")},
         {QStringLiteral("ENVIRONMENT"),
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
        {{QStringLiteral("EXIT STATUS"),
          QStringLiteral("0\tThe help or the version was printed (else it runs until killed).\n"
                         "1\tThe pseudo-terminal could not be set up.\n"
                         "2\tThe command line or a value of it was not understood.\n"
                         "4\tStandard output could not take the help or the version.")},
         {QStringLiteral("EXAMPLES"),
          QStringLiteral("zor-virtual-meter > /tmp/vm &\n"
                         "ZOR_COM1=\"$(head -1 /tmp/vm)\" zor48x24\n"
                         "zorcfg read --device \"$(head -1 /tmp/vm)\"")},
         {QStringLiteral("SEE ALSO"), QStringLiteral("zor48x24(1), zorcfg(1)")}},
    };
    return help;
}

std::optional<int> processCommandLine(QCommandLineParser &parser, const ProgramHelp &help,
                                      const QStringList &arguments)
{
    parser.setApplicationDescription(filled(help.description));
    for (const ProgramOption &o : help.options)
        parser.addOption(QCommandLineOption(o.names, o.description, o.valueName, o.defaultValue));
    // Only a table with an argument gets a positional one; the virtual meter's empty argument
    // leaves the parser with options alone.
    if (!help.argument.isEmpty())
        parser.addPositionalArgument(help.argument, help.argumentHelp, help.argumentSyntax);
    // Converted once for the messages below that name the program.
    const QByteArray name = help.name.toLocal8Bit();
    // parse, unlike process, neither prints nor exits and needs no application object, so every
    // outcome is decided here. Example: an unknown --foo gives the parser's error line and a
    // pointer to --help, both prefixed with the name, and exit 2.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\n%s: %s --help lists the options\n", name.constData(),
                     qPrintable(parser.errorText()), name.constData(), name.constData());
        return kUsageExit;
    }
    if (parser.isSet(kHelp.names.last())) {
        // The usage line names the program as the application object has it.
        int argc = 1;
        // argv[0] when present, else the table's name. program is declared before app, so its
        // buffer outlives the temporary application object that points at it.
        QByteArray program = arguments.value(0, help.name).toLocal8Bit();
        char *argv[] = {program.data(), nullptr};
        std::optional<QCoreApplication> app;
        // An existing application object is used as it is; a temporary one is destroyed when this
        // branch returns.
        if (!QCoreApplication::instance()) app.emplace(argc, argv);
        std::printf("%s\n%s\n", qPrintable(parser.helpText()), qPrintable(reportingBugs(1)));
        // Closing standard output here turns a lost write into exit 4. The caller must end with
        // this code, since stdout can take nothing more.
        return closeStandardOutput(help.name);
    }
    // Checked after --help, so --help wins when both flags are given.
    if (parser.isSet(kVersion.names.last())) {
        // The version line uses the table's name, not the application's name.
        std::printf("%s %s\n", name.constData(), qPrintable(programVersion()));
        return closeStandardOutput(help.name);
    }
    return std::nullopt;
}

int closeStandardOutput(const QString &program)
{
    // Cleared so that a failure which sets no errno can be told apart from one that does.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // The flush comes first, so its errno is the cause kept when both steps fail.
    int cause = flushed ? 0 : errno;
    // fclose runs even after a failed flush, so stdout is closed on every path. Its errno counts
    // only when nothing failed before.
    if (std::fclose(stdout) != 0 && cause == 0) cause = errno;
    if (flushed && cause == 0) return 0;
    // Example: output to a full device fails the flush with ENOSPC, whose text is printed before 4
    // is returned. An error flag with errno still 0 is reported as EIO.
    std::fprintf(stderr, "%s: standard output: %s\n", qPrintable(program),
                 qPrintable(systemCause(cause == 0 ? EIO : cause).second));
    return kOutputExit;
}

} // namespace zor::app
