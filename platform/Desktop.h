#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zor {

// Everything that asks the desktop or the user: tests replace it to count beeps and answer.
class Desktop
{
public:
    enum class Answer { Yes, No, Cancel };
    struct FileFilter
    {
        QString description; // "48x24 files  *.dig"
        QString pattern;     // "*.dig"
    };

    virtual ~Desktop() = default;
    virtual void beep() = 0;
    virtual void errorBox(const QString &message) = 0;
    virtual Answer askYesNoCancel(const QString &text) = 0;
    virtual std::optional<QString> openFileName(const QList<FileFilter> &filters,
                                                const QString &defaultSuffix,
                                                const QString &initialName) = 0;
    virtual std::optional<QString> saveFileName(const QList<FileFilter> &filters,
                                                const QString &defaultSuffix,
                                                const QString &initialName) = 0;
    virtual void openUrl(const QString &url) = 0;
};

// The desktop the program runs on; set once by main(), used by the guard.
Desktop &desktop();
void setDesktop(Desktop *d);

} // namespace zor
