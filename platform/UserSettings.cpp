#include "platform/UserSettings.h"

#include <QStandardPaths>

namespace zor {

QString userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zor48x24/zor48x24.conf");
}

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(userSettingsPath(), QSettings::IniFormat);
}

} // namespace zor
