#pragma once

// zorcfg --help and zorcfg COMMAND --help, made from the table of commands; the manual page
// takes its pieces from here too.
#include "cli/CommandTable.h"

#include <QString>
#include <QStringList>

namespace zor::cli {

QString generalHelp(int language);
QString commandHelp(const CommandEntry &command, int language);

// How a synopsis marks option names and the values to put in, and the blank that keeps an
// option group on one line.
struct SynopsisStyle
{
    QString (*name)(const QString &text);
    QString (*value)(const QString &text);
    const char *blank;
};
// Plain text, as --help shows it.
const SynopsisStyle &plainStyle();
// "--port COMn", "-o, --output FILE.dig"
QString optionText(const OptionEntry &option, int language, const SynopsisStyle &style);
// The pieces after "zorcfg": the command, its operand and its option groups ("[--test VALUE]",
// "(--port COMn | --device PATH)"). brief: only what the general help's list shows (the port as
// --port COMn, no option of the general list).
QStringList synopsis(const CommandEntry &command, int language, bool brief,
                     const SynopsisStyle &style);
// The first line of the help: "zorcfg - …".
QString programSummary(int language);
// The general help's notes on output and history, as paragraphs.
QStringList helpNotes(int language);
// Lines of at most width characters, the first indented by indent, the others by hang.
QStringList wrapText(const QString &text, int width, int indent, int hang);
// The same for words that stay whole (a synopsis's option groups).
QStringList wrapWords(const QStringList &words, int width, int indent, int hang);

} // namespace zor::cli
