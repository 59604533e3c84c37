/*
 * Creates every program window in a fixed order, gives the main window pointers to its dialogs,
 * and sends the link's port failure lines to the main window's memo. The destructor then removes
 * them in an order of its own.
 */
#include "gui/ProgramStart.h"

#include "gui/AccessibleNames.h"
#include "link/Link.h"
#include "gui/PortAssignmentWindow.h"
#include "link/PortCatalogue.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "gui/TransferWindow.h"
#include "gui/PortDialog.h"
#include "gui/MainWindow.h"
#include "gui/TaskDialog.h"
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"

#include <QApplication>
#include <QDialog>

ProgramWindows::ProgramWindows(zor::Scheduler &scheduler, zor::link::Link &link)
{
    // Roles are installed before any widget exists.
    zor::gui::installAccessibleRoles();
    // The main window first: its creation handler runs before any other window exists.
    mainWindow = std::make_unique<MainWindow>(scheduler, link);
    // The cycle's timers run where the port does.
    cycle = std::make_unique<zor::link::TransferCycle>(link.scheduler(), link);
    // The transfer window takes the cycle by reference, so the cycle is made before it.
    transferWindow = std::make_unique<TransferWindow>(*cycle);
    englishHelp = std::make_unique<EnglishHelpBox>(mainWindow.get());
    about = std::make_unique<AboutBox>(mainWindow.get());
    portDialog = std::make_unique<PortDialog>(*mainWindow, mainWindow.get());
    taskDialog = std::make_unique<TaskDialog>(scheduler, link, *transferWindow, mainWindow.get());
    germanHelp = std::make_unique<GermanHelpBox>(mainWindow.get());
    portCatalogue = std::make_unique<zor::link::SystemPortCatalogue>();
    portAssignment = std::make_unique<PortAssignmentWindow>(scheduler, *portCatalogue, mainWindow.get());
    // Each test gets a fresh QSerialPortBackend on the windows' scheduler, captured by reference,
    // so that scheduler must outlive this object.
    portAssignment->setPortMaker(
        [&scheduler] { return std::make_unique<zor::link::QSerialPortBackend>(scheduler); });

    MainWindow::Windows w;
    w.portDialog = portDialog.get();
    w.taskDialog = taskDialog.get();
    w.englishHelp = englishHelp.get();
    w.germanHelp = germanHelp.get();
    w.about = about.get();
    w.portAssignment = portAssignment.get();
    mainWindow->setWindows(w);
    // These five dialogs get their names when they are shown.
    for (QWidget *dialog : std::initializer_list<QWidget *>{transferWindow.get(), englishHelp.get(), portDialog.get(),
                                                            taskDialog.get(), germanHelp.get()})
        zor::gui::nameWhenShown(*dialog);
    mainWindow->attachTaskDialog(*taskDialog);

    // Port failures go to the main window's memo, unless the task dialog is the active window.
    MainWindow *main = mainWindow.get();
    TaskDialog *task = taskDialog.get();
    // The lambdas hold raw pointers to the main window and the task dialog, so the link must not
    // report after these are destroyed.
    link.reportLine = [main](const QString &line) { main->appendMem(line); };
    // Lines are held back while the task dialog is active.
    link.reportSilenced = [task] { return task->dialogActive(); };
}

ProgramWindows::~ProgramWindows()
{
    // Children of the main window go before it.
    portAssignment.reset();
    germanHelp.reset();
    taskDialog.reset();
    portDialog.reset();
    about.reset();
    englishHelp.reset();
    transferWindow.reset();
    // The main window goes after its child dialogs.
    mainWindow.reset();
    // The cycle goes last, since the transfer window refers to it.
    cycle.reset();
}
