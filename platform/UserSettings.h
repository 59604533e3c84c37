#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zor {

// The per-user settings of the program's additions (port assignments, recent files, options),
// shared by zor48x24 and zorcfg: zor48x24/zor48x24.conf in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). "initdig.txt" stays the described settings file.
QString userSettingsPath();
// The settings as the file holds them. A file with lines that are not settings (a line
// damaged by hand, a link to another kind of file) is never written: QSettings would drop
// those lines at its next write. Its settings are read, and changes go into a copy that
// goes with the returned object; writeUserSettings() says so.
std::unique_ptr<QSettings> userSettings();
// The lines of the settings file that are not settings, as "4: text" (number and text);
// empty when there are none (or no file).
QStringList unreadableSettingsLines();
// Changes the user's settings and writes them at once. Throws zor::Error naming the file and
// what happened when they cannot be written; the change is then undone, also for every later
// look at the settings in this program, and a file with lines that are not settings is left
// untouched.
void writeUserSettings(const std::function<void(QSettings &)> &change);

} // namespace zor
