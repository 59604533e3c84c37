// The desktop program: one main window, the serial port, the real desktop.
#include "app/ProgramHelp.h"
#include "link/Link.h"
#include "link/LinkThread.h"
#include "link/QSerialPortBackend.h"
#include "gui/QtDesktop.h"
#include "platform/FileName.h"
#include "platform/Guard.h"
#include "platform/QtScheduler.h"
#include "platform/Version.h"
#include "gui/MainWindow.h"
#include "gui/Interruption.h"
#include "gui/ProgramStart.h"
#include "platform/SignalWatch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// --help and --version only print: they need no display, and a build host has none.
bool onlyPrints(int argc, char **argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        for (const char *option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // A write beyond a file-size limit fails as an error the program reports, instead of
    // ending it with the settings and the history unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setApplicationName(QStringLiteral("zor48x24"));
    QCoreApplication::setApplicationVersion(zor::programVersion());
    // The arguments with every byte: a file name need not be UTF-8.
    const QStringList arguments = zor::argumentsOf(argc, argv);
    if (onlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        zor::app::processCommandLine(parser, zor::app::desktopProgramHelp(), arguments);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("zor48x24"));

    QCommandLineParser parser;
    zor::app::processCommandLine(parser, zor::app::desktopProgramHelp(), arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "zor48x24: one settings file at most\n");
        return 2;
    }
    zor::QtDesktop desktop;
    zor::setDesktop(&desktop);
    zor::QtScheduler scheduler;
    // The port and the transfer cycle on a thread of their own: painting never delays a byte.
    zor::link::LinkThread linkThread;
    const auto serialPort = [](zor::Scheduler &s) {
        return std::make_unique<zor::link::QSerialPortBackend>(s);
    };
    zor::link::Link link(linkThread.scheduler(), linkThread.makePort(serialPort), linkThread);

    ProgramWindows windows(scheduler, link);
    desktop.setParentWindow(windows.mainWindow.get());
    windows.mainWindow->show();
    windows.mainWindow->activateWindow();
    if (!files.isEmpty()) {
        // As a load from the menu, once the window has restored its state and is active.
        MainWindow *main = windows.mainWindow.get();
        const QString file = files.first();
        QTimer::singleShot(0, main, [main, file] { zor::guarded([main, &file] { main->openFile(file); }); });
    }
    // A signal to stop (a log-out, Ctrl+C in the terminal) ends the program as a close does,
    // after the running task has stopped and given the meter its words back.
    Interruption interruption(windows, link, [](int code) { QApplication::exit(code); });
    zor::SignalWatch signalWatch;
    signalWatch.onSignal = [&interruption](int signal, int count) { interruption.take(signal, count); };
    const int rc = app.exec();
    zor::setDesktop(nullptr);
    return rc;
}
