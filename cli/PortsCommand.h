#pragma once

#include "cli/Environment.h"
#include "cli/Options.h"

namespace zor::cli {

class Printer;

// zorcfg ports: the serial ports found and where COM1 … COM4 lead; --assign and --unassign
// change the user's assignments first. Returns the exit code.
int portsCommand(const Options &o, Environment &env, Printer &p);

} // namespace zor::cli
