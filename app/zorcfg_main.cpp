// zorcfg: the meter's device tasks from the command line (zorcfg --help).

#include "cli/Output.h"
#include "cli/QtEnvironment.h"
#include "cli/Zorcfg.h"
#include "platform/FileName.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // A write beyond a file-size limit (ulimit -f) fails as an error that is reported; the
    // signal would end zorcfg after the meter was written, before the result and the record.
    std::signal(SIGXFSZ, SIG_IGN);
    // plot and report draw text, which needs a QGuiApplication; never a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (zor::cli::drawsText(args)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("zorcfg"));
    zor::cli::QtEnvironment env;
    // Standard output with every write checked: data that does not arrive is an error.
    zor::cli::DescriptorOutput standardOutput(STDOUT_FILENO);
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    // The arguments with every byte: a file name need not be UTF-8.
    return zor::cli::runZorcfg(zor::argumentsOf(argc, argv).mid(1), env.input(), out, err, env);
}
