// The desktop program: one main window, the serial port, the real desktop.
#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "platform/QtDesktop.h"
#include "platform/QtScheduler.h"
#include "shell/ProgramStart.h"
#include "shell/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zor48x24"));
    QApplication::setDesktopFileName(QStringLiteral("zor48x24"));

    zor::QtDesktop desktop;
    zor::setDesktop(&desktop);
    zor::QtScheduler scheduler;
    zor::link::Link link(scheduler, std::make_unique<zor::link::QSerialPortBackend>(scheduler));

    ProgramWindows windows(scheduler, link);
    desktop.setParentWindow(windows.form1.get());
    windows.form1->show();
    windows.form1->activateWindow();
    const int rc = app.exec();
    zor::setDesktop(nullptr);
    return rc;
}
