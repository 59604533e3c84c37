#pragma once

// What the main window keeps for the meter history (MainWindowHistory.cpp).
#include "history/HistoryStore.h"
#include "gui/HistoryWindow.h"
#include "history/TaskRecorder.h"
#include "gui/MainWindow.h"

#include <optional>

struct MainWindow::HistoryParts
{
    zor::history::HistoryStore store;
    std::unique_ptr<zor::history::TaskRecorder> recorder;
    std::unique_ptr<HistoryWindow> window; // made when first asked for
    TaskDialog *taskForm = nullptr;
    std::optional<zor::meter::Words> restore; // the words the next task dialog restores
    zor::history::JobInfo nextJob;            // the instrument and job of the next task
};
