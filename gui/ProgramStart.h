#pragma once

#include <memory>

namespace zor {
class Scheduler;
namespace link {
class Link;
class PortCatalogue;
class TransferCycle;
} // namespace link
} // namespace zor

class TForm1;
class TZORCom;
class TZORHelpEng;
class TZOR1about;
class TComPreSelect;
class TProgramForm;
class TZORHelpDeu;
class PortAssignmentWindow;

// The program's windows, created at start-up in this order and kept until the end.
struct ProgramWindows
{
    ProgramWindows(zor::Scheduler &scheduler, zor::link::Link &link);
    ~ProgramWindows();

    std::unique_ptr<zor::link::TransferCycle> cycle;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TZORCom> zorCom;
    std::unique_ptr<TZORHelpEng> helpEng;
    std::unique_ptr<TZOR1about> about;
    std::unique_ptr<TComPreSelect> comPreSelect;
    std::unique_ptr<TProgramForm> programForm;
    std::unique_ptr<TZORHelpDeu> helpDeu;
    // Additions, after the windows above.
    std::unique_ptr<zor::link::PortCatalogue> portCatalogue;
    std::unique_ptr<PortAssignmentWindow> portAssignment;
};
