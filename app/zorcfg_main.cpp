// zorcfg: the meter's device tasks from the command line (zorcfg --help).

#include "cli/QtEnvironment.h"
#include "cli/Zorcfg.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorcfg"));
    zor::cli::QtEnvironment env;
    QTextStream out(stdout);
    QTextStream err(stderr);
    return zor::cli::runZorcfg(QCoreApplication::arguments().mid(1), env.input(), out, err, env);
}
