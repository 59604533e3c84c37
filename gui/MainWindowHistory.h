#pragma once

// What the main window keeps for the meter history (MainWindowHistory.cpp).
#include "history/HistoryStore.h"
#include "gui/HistoryWindow.h"
#include "history/SyncWorker.h"
#include "history/TaskRecorder.h"
#include "gui/MainWindow.h"

#include <optional>

struct MainWindow::HistoryParts
{
    // The window waits less for another program than zorcfg does: a record that cannot be
    // written then waits beside the history and goes in at its next use.
    zor::history::HistoryStore store{zor::history::HistoryStore::defaultPath(), 2000, 5000};
    std::unique_ptr<zor::history::TaskRecorder> recorder;
    // The exchange with the plant's server, at start and after each task; never in the way.
    std::unique_ptr<zor::history::SyncWorker> sync;
    std::unique_ptr<HistoryWindow> window; // made when first asked for
    TaskDialog *taskForm = nullptr;
    std::optional<zor::meter::Words> restore; // the words the next task dialog restores
    zor::history::JobInfo nextJob;            // the instrument and job of the next task
};
