#include "platform/UserSettings.h"

#include "platform/Error.h"
#include "platform/FileName.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Language.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zor {

namespace {

constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

struct CopyFolder
{
    QTemporaryDir folder;
};

// The settings of a file that must not be written, read from it, with a copy of their own
// that takes every change and goes with them.
class DetachedSettings : private CopyFolder, public QSettings
{
public:
    explicit DetachedSettings(const QString &path)
        : QSettings(folder.filePath(QStringLiteral("zor48x24.conf")), QSettings::IniFormat)
    {
        const QSettings original(path, QSettings::IniFormat);
        for (const QString &key : original.allKeys())
            setValue(key, original.value(key));
    }
};

// Whether QSettings keeps a line of an INI file when it writes the file again: a blank line,
// a section or a key. It drops anything else, comments included. (Its status() cannot tell:
// a file it has read before in this program is not read again.)
bool keptLine(const QString &line)
{
    const QString text = line.trimmed();
    return text.isEmpty() || text.startsWith(u'[') ||
           (text.contains(u'=') && !text.startsWith(u';') && !text.startsWith(u'#'));
}

// Says what to do about a file that is not written: in the user's language.
// lines: "4: text" each.
Error notWritten(const QString &file, const QStringList &lines)
{
    const auto listed = [&lines](const QString &word) {
        QStringList shown;
        for (const QString &line : lines)
            shown << word + u' ' + line;
        return shown.isEmpty() ? QStringLiteral("?") : shown.join(QStringLiteral("; "));
    };
    return Error(QStringLiteral("%1 enthält Zeilen, die keine Einstellungen sind (%2); die Datei "
                                "bleibt unverändert. Abhilfe: diese Zeilen berichtigen oder "
                                "entfernen")
                     .arg(file, listed(QStringLiteral("Zeile"))),
                 QStringLiteral("%1 holds lines that are not settings (%2); the file is left as "
                                "it is. Remedy: correct or remove those lines")
                     .arg(file, listed(QStringLiteral("line"))));
}

} // namespace

QString userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zor48x24/zor48x24.conf");
}

std::unique_ptr<QSettings> userSettings()
{
    const QString path = userSettingsPath();
    if (unreadableSettingsLines().isEmpty())
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    return std::make_unique<DetachedSettings>(path);
}

QStringList unreadableSettingsLines()
{
    const QString path = userSettingsPath();
    if (!fileExists(path)) return {};
    QStringList text;
    try {
        text = QString::fromUtf8(readWholeFile(path, kMaxSettingsBytes)).split(u'\n');
    } catch (const Error &e) {
        // Not a file to read: not one to write either.
        return {QStringLiteral("?: ") + e.message(Language)};
    }
    QStringList lines;
    for (int i = 0; i < text.size(); ++i) {
        QString line = text[i];
        line.remove(u'\r');
        if (!keptLine(line)) lines << QStringLiteral("%1: %2").arg(i + 1).arg(line.left(60));
    }
    return lines;
}

void writeUserSettings(const std::function<void(QSettings &)> &change)
{
    const QString path = userSettingsPath();
    const QString file = QDir::toNativeSeparators(shownFileName(path));
    const QStringList unreadable = unreadableSettingsLines();
    if (!unreadable.isEmpty()) throw notWritten(file, unreadable);
    QSettings settings(path, QSettings::IniFormat);
    QHash<QString, QVariant> before;
    for (const QString &key : settings.allKeys())
        before.insert(key, settings.value(key));
    change(settings);
    settings.sync();
    if (settings.status() == QSettings::NoError) return;
    // Every later QSettings of this file in this program shares what this one holds.
    for (const QString &key : settings.allKeys())
        if (!before.contains(key)) settings.remove(key);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (settings.value(it.key()) != it.value()) settings.setValue(it.key(), it.value());
    checkWholeFileWritable(path); // throws with the cause where it finds one
    throw fileCreateError(path);
}

} // namespace zor
