#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace zor {

// The per-user settings of the program's additions (port assignments, recent files, options),
// shared by zor48x24 and zorcfg: zor48x24/zor48x24.conf in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). "initdig.txt" stays the described settings file.
QString userSettingsPath();
std::unique_ptr<QSettings> userSettings();

} // namespace zor
