// zorcfg: the meter's device tasks from the command line (zorcfg --help).

#include "cli/Output.h"
#include "cli/QtEnvironment.h"
#include "cli/Zorcfg.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Qt's own messages are error lines of zorcfg too, each starting with "zorcfg: ". Its notice
// that XDG_RUNTIME_DIR is not set, given while plot and report start their offscreen drawing,
// is left out: Qt takes a folder of its own then, and zorcfg needs none for drawing.
void qtMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    for (const QString &line : message.split(u'\n'))
        std::fprintf(stderr, "zorcfg: %s\n", qPrintable(line));
}

} // namespace

int main(int argc, char *argv[])
{
    // A write beyond a file-size limit (ulimit -f) fails as an error that is reported; the
    // signal would end zorcfg after the meter was written, before the result and the record.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(qtMessage);
    // The arguments with every byte: a file name need not be UTF-8. Every one is zorcfg's own:
    // Qt sees only the program's name.
    const QStringList args = zor::argumentsOf(argc, argv).mid(1);
    int qtArgc = 1;
    // plot and report draw text, which needs a QGuiApplication; never a display.
    std::unique_ptr<QCoreApplication> app;
    if (zor::cli::drawsText(args)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("zorcfg"));
    zor::cli::QtEnvironment env;
    // Standard output with every write checked: data that does not arrive is an error.
    zor::cli::DescriptorOutput standardOutput(STDOUT_FILENO);
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    return zor::cli::runZorcfg(args, env.input(), out, err, env);
}
