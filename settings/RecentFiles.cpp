#include "settings/RecentFiles.h"

#include "platform/FileName.h"
#include "platform/UserSettings.h"

namespace zor::settings {

namespace {

const QString kKey = QStringLiteral("recentFiles");

// As the list keeps a file: absolute, and as it shows (the settings file holds text only); a
// byte of the name that is not UTF-8 is found again when the file is opened.
QString entryOf(const QString &path)
{
    return zor::shownFileName(zor::absoluteFileName(path));
}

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
    const QString absolute = entryOf(path);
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
    files.removeAll(entryOf(path));
    return keep(files);
}

} // namespace zor::settings
