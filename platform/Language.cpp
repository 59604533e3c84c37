#include "platform/Language.h"

namespace zor {

int Language = 0;

} // namespace zor
