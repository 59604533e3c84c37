#pragma once

namespace zor {

// The language the program speaks: 0 German, 1 English.
extern int Language;

} // namespace zor
