#pragma once

#include <QLatin1String>

// The maker's addresses and the program's name, as the help boxes, the About box and the
// main window's logo show them.
namespace zor {

inline constexpr QLatin1String kMakerWebAddress("https://www.zor-messtechnik.example/");
inline constexpr QLatin1String kMakerSupportEmail("support@zor-messtechnik.example");
inline constexpr QLatin1String kProgramFileName("zor48x24");

} // namespace zor
