#include "settings/RecentFiles.h"

#include "platform/UserSettings.h"

#include <QFileInfo>

namespace zor::settings {

namespace {

const QString kKey = QStringLiteral("recentFiles");

QStringList keep(const QStringList &files)
{
    zor::userSettings()->setValue(kKey, files);
    return files;
}

} // namespace

QStringList RecentFiles::load()
{
    QStringList files = zor::userSettings()->value(kKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, kMaxFiles);
}

QStringList RecentFiles::added(QStringList files, const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files.removeAll(absolute);
    files.prepend(absolute);
    return files.mid(0, kMaxFiles);
}

QStringList RecentFiles::add(const QString &path)
{
    return keep(added(load(), path));
}

QStringList RecentFiles::remove(const QString &path)
{
    QStringList files = load();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    return keep(files);
}

} // namespace zor::settings
