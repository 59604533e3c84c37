#pragma once

#include "platform/Desktop.h"

#include <QStringList>
#include <deque>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

namespace zor::test {

// A desktop without a person: counts beeps, records boxes, answers from a script. Its events
// spell a beep "<beep>" as RecordingEffects does.
class FakeDesktop : public Desktop
{
public:
    FakeDesktop();  // installs itself as the program's desktop
    ~FakeDesktop() override;

    void beep() override { ++beeps; events << QStringLiteral("<beep>"); }
    void errorBox(const QString &message) override
    {
        errors << message;
        events << QStringLiteral("error: ") + message;
    }
    Answer askYesNoCancel(const QString &text) override;
    std::optional<QString> openFileName(const QList<FileFilter> &filters,
                                        const QString &defaultSuffix,
                                        const QString &initialName) override;
    std::optional<QString> saveFileName(const QList<FileFilter> &filters,
                                        const QString &defaultSuffix,
                                        const QString &initialName) override;
    void openUrl(const QString &url) override
    {
        urls << url;
        events << QStringLiteral("url: ") + url;
    }

    int beeps = 0;
    QStringList errors;
    QStringList questions;
    QStringList urls;
    QStringList events; // everything in order
    std::deque<Answer> answers;                    // next answers to questions (default Yes)
    std::deque<std::optional<QString>> fileNames;  // next dialog results (default cancel)
    struct DialogCall
    {
        bool save;
        QList<FileFilter> filters;
        QString defaultSuffix;
        QString initialName;
    };
    QList<DialogCall> dialogs;

private:
    std::optional<QString> nextFileName();
};

} // namespace zor::test
