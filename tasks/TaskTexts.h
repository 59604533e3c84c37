#pragma once

#include "tasks/TaskObserver.h"

#include <QString>

namespace zor::tasks {

// The question before a task begins, and the task's name while it runs, in Language.
QString taskQuestion(TaskKind kind);
QString taskTitle(TaskKind kind);
// The name of a step in Language; empty for none.
QString stepName(Step step);

// Why a task stopped for a signal: "interrupted by SIGINT".
QString interruptedBy(const QString &signalName);
// A task stopped after writing to the meter: its words as found go back, and are back.
QString givingBack(bool interrupted);
QString givenBack();

} // namespace zor::tasks
