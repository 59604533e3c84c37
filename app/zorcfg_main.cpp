// zorcfg: the meter's device tasks from the command line (zorcfg --help).

#include "cli/QtEnvironment.h"
#include "cli/Zorcfg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    // The service report lays out text (fonts, QtGui), with no display and no window.
    const bool report = argc > 1 && std::strcmp(argv[1], "report") == 0;
    if (report) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (report)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorcfg"));
    zor::cli::QtEnvironment env;
    QTextStream out(stdout);
    QTextStream err(stderr);
    return zor::cli::runZorcfg(QCoreApplication::arguments().mid(1), env.input(), out, err, env);
}
