// zorcfg: the meter's device tasks from the command line (zorcfg --help).

#include "cli/QtEnvironment.h"
#include "cli/Zorcfg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char *argv[])
{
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
    QTextStream out(stdout);
    QTextStream err(stderr);
    return zor::cli::runZorcfg(QCoreApplication::arguments().mid(1), env.input(), out, err, env);
}
