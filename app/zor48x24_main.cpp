// The desktop program: one main window, the serial port, the real desktop.
#include "app/ProgramHelp.h"
#include "link/Link.h"
#include "link/LinkThread.h"
#include "link/QSerialPortBackend.h"
#include "gui/QtDesktop.h"
#include "platform/Guard.h"
#include "platform/QtScheduler.h"
#include "gui/MainWindow.h"
#include "gui/ProgramStart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zor48x24"));
    QApplication::setDesktopFileName(QStringLiteral("zor48x24"));

    QCommandLineParser parser;
    zor::app::processCommandLine(parser, zor::app::desktopProgramHelp(), app);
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
    const int rc = app.exec();
    zor::setDesktop(nullptr);
    return rc;
}
