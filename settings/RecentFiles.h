#pragma once

#include <QString>
#include <QStringList>

namespace zor::settings {

// The settings files last loaded or saved, newest first, kept per user (not in
// "initdig.txt"). The Datei menu offers them.
class RecentFiles
{
public:
    static constexpr int kMaxFiles = 4;

    // The list as kept in the user's settings.
    static QStringList load();
    // path (made absolute) to the front; once only; at most kMaxFiles. Kept at once.
    static QStringList add(const QString &path);
    static QStringList remove(const QString &path);

    // The list operations themselves, without the settings.
    static QStringList added(QStringList files, const QString &path);
};

} // namespace zor::settings
