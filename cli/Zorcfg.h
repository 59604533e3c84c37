#pragma once

#include "cli/Environment.h"

#include <QStringList>
#include <QTextStream>

namespace zor::cli {

// zorcfg with its arguments (without the program name). Returns the exit code.
int runZorcfg(const QStringList &args, QTextStream &in, QTextStream &out, QTextStream &err,
              Environment &env);

// The command these arguments run draws text (a picture or a report), which needs a
// QGuiApplication; never a display.
bool drawsText(const QStringList &args);

} // namespace zor::cli
