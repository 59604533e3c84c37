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

class MainWindow;
class TransferWindow;
class EnglishHelpBox;
class AboutBox;
class PortDialog;
class TaskDialog;
class GermanHelpBox;
class PortAssignmentWindow;

// The program's windows, created at start-up in this order and kept until the end.
// scheduler: the windows' timers; the transfer cycle takes the link's.
struct ProgramWindows
{
    ProgramWindows(zor::Scheduler &scheduler, zor::link::Link &link);
    ~ProgramWindows();

    std::unique_ptr<zor::link::TransferCycle> cycle;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<TransferWindow> transferWindow;
    std::unique_ptr<EnglishHelpBox> englishHelp;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<PortDialog> portDialog;
    std::unique_ptr<TaskDialog> taskDialog;
    std::unique_ptr<GermanHelpBox> germanHelp;
    // Additions, after the windows above.
    std::unique_ptr<zor::link::PortCatalogue> portCatalogue;
    std::unique_ptr<PortAssignmentWindow> portAssignment;
};
