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

int main(int argc, char **argv)
{
    // A write beyond a file-size limit fails as an error the program reports, instead of
    // ending it with the settings and the history unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setApplicationName(QStringLiteral("zor48x24"));
    QCoreApplication::setApplicationVersion(zor::programVersion());
    // The command line is read before the display is opened: --help, --version and a usage
    // error need none, and a build host has none.
    QCommandLineParser parser;
    if (const auto code = zor::app::processCommandLine(parser, zor::app::desktopProgramHelp(),
                                                       zor::argumentsOf(argc, argv)))
        return *code;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "zor48x24: one settings file at most\n");
        return 2;
    }

    // Every argument is the program's own: Qt sees only the program's name.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setDesktopFileName(QStringLiteral("zor48x24"));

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
