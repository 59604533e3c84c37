#include "gui/ProgramStart.h"

#include "link/Link.h"
#include "gui/PortAssignmentWindow.h"
#include "link/PortCatalogue.h"
#include "link/TransferCycle.h"
#include "gui/TransferWindow.h"
#include "gui/PortDialog.h"
#include "gui/MainWindow.h"
#include "gui/TaskDialog.h"
#include "gui/AboutBox.h"
#include "gui/HelpBoxes.h"

#include <QApplication>
#include <QDialog>

ProgramWindows::ProgramWindows(zor::Scheduler &scheduler, zor::link::Link &link)
{
    // The main window first: its creation handler runs before any other window exists.
    form1 = std::make_unique<TForm1>(scheduler, link);
    cycle = std::make_unique<zor::link::TransferCycle>(scheduler, link);
    zorCom = std::make_unique<TZORCom>(*cycle);
    helpEng = std::make_unique<TZORHelpEng>(form1.get());
    about = std::make_unique<TZOR1about>(form1.get());
    comPreSelect = std::make_unique<TComPreSelect>(*form1, form1.get());
    programForm = std::make_unique<TProgramForm>(scheduler, link, *zorCom, *form1, form1.get());
    helpDeu = std::make_unique<TZORHelpDeu>(form1.get());
    portCatalogue = std::make_unique<zor::link::SystemPortCatalogue>();
    portAssignment = std::make_unique<PortAssignmentWindow>(scheduler, *portCatalogue, form1.get());

    TForm1::Windows w;
    w.comPreSelect = comPreSelect.get();
    w.programForm = programForm.get();
    w.helpEng = helpEng.get();
    w.helpDeu = helpDeu.get();
    w.about = about.get();
    w.portAssignment = portAssignment.get();
    form1->setWindows(w);
    form1->attachHistory(*programForm);

    // Port failures go to the main window's memo, unless the task dialog is the active window.
    TForm1 *main = form1.get();
    TProgramForm *task = programForm.get();
    link.reportLine = [main](const QString &line) { main->appendMem(line); };
    link.reportSilenced = [task] { return task->sequence().dialogActive(); };
}

ProgramWindows::~ProgramWindows()
{
    // Children of the main window go before it.
    portAssignment.reset();
    helpDeu.reset();
    programForm.reset();
    comPreSelect.reset();
    about.reset();
    helpEng.reset();
    zorCom.reset();
    form1.reset();
    cycle.reset();
}
