/*
 * Stands in for the program's desktop while it lives: the constructor installs it and the
 * destructor unsets it. Questions and file dialogs are logged, then answered from the front of the
 * scripted queues.
 */
#include "tests/support/TestSupport.h"

namespace zor::test {

FakeDesktop::FakeDesktop() { setDesktop(this); }
FakeDesktop::~FakeDesktop() { setDesktop(nullptr); }

Desktop::Answer FakeDesktop::askYesNoCancel(const QString &text)
{
    questions << text;
    events << QStringLiteral("question: ") + text;
    // An unscripted question gets Yes, so tests queue only the answers they care about.
    if (answers.empty())
        return Answer::Yes;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> FakeDesktop::openFileName(const QList<FileFilter> &filters,
                                                 const QString &defaultSuffix,
                                                 const QString &initialName)
{
    dialogs.append({false, filters, defaultSuffix, initialName});
    return nextFileName();
}

std::optional<QString> FakeDesktop::saveFileName(const QList<FileFilter> &filters,
                                                 const QString &defaultSuffix,
                                                 const QString &initialName)
{
    dialogs.append({true, filters, defaultSuffix, initialName});
    return nextFileName();
}

std::optional<QString> FakeDesktop::nextFileName()
{
    // An empty queue cancels. A queued nullopt also cancels but is used up, so the next dialog
    // takes the entry after it.
    if (fileNames.empty())
        return std::nullopt;
    const bool chosen = fileNames.front().has_value();
    // The name is copied before pop_front destroys the entry it lives in.
    const QString name = chosen ? *fileNames.front() : QString();
    fileNames.pop_front();
    if (!chosen)
        return std::nullopt;
    return name;
}

} // namespace zor::test
