/*
 * Holds the one Desktop that setDesktop() installs; desktop() asserts it was set.
 */
#include "platform/Desktop.h"

#include <cassert>

namespace zor {

namespace {
Desktop *g_desktop = nullptr;
}

Desktop &desktop()
{
    assert(g_desktop && "setDesktop() not called");
    return *g_desktop;
}

void setDesktop(Desktop *d) { g_desktop = d; }

} // namespace zor
