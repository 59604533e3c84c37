#pragma once

#include "cli/Options.h"
#include "texts/Phrase.h"

namespace zor::cli {

// zorcfg --help and zorcfg COMMAND --help.
const Phrase &generalHelp();
const Phrase &commandHelp(Command c);

} // namespace zor::cli
