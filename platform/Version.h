#pragma once

#include <QString>

namespace zor {

// The program's version, from the build (the CMake project version).
inline QString programVersion()
{
    return QStringLiteral(ZOR_VERSION);
}

} // namespace zor
