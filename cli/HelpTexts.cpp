// The help texts of zorcfg, laid out from the table of commands.
#include "cli/HelpTexts.h"

#include "texts/ReportingBugs.h"

namespace zor::cli {

namespace {

// The width every line of help is wrapped to.
constexpr int kWidth = 79;
constexpr int kCommandColumn = 36; // where the general help's command summaries start
constexpr int kOptionColumn = 24;  // where option descriptions start
constexpr int kExitCodeColumn = 7; // where the exit codes' meanings start

const Phrase kSummary{"zorcfg - das Einbaumessgerät 48x24 von der Kommandozeile",
                      "zorcfg - the 48x24 panel meter from the command line"};
const Phrase kUsage{"Aufruf:", "Usage:"};
const Phrase kGeneralUsage{"zorcfg BEFEHL [DATEI.dig] [OPTIONEN]",
                           "zorcfg COMMAND [FILE.dig] [OPTIONS]"};
const Phrase kCommands{"Befehle:", "Commands:"};
const Phrase kOptions{"Optionen:", "Options:"};
const Phrase kExitCodes{"Rückgabewerte:", "Exit codes:"};
const Phrase kExample{"Beispiel:", "Example:"};
const Phrase kNotes{"Daten gehen auf die Standardausgabe, Fortschritt und Meldungen auf die "
                    "Standardfehlerausgabe.\n"
                    "Jede Aufgabe mit dem Gerät kommt in den Verlauf "
                    "(~/.local/share/zor48x24/history.sqlite).",
                    "Data goes to standard output, progress and messages to standard error.\n"
                    "Every task with the meter goes into the history "
                    "(~/.local/share/zor48x24/history.sqlite)."};
const Phrase kGeneralExample{"zorcfg write tank3.dig --port COM2",
                             "zorcfg write tank3.dig --port COM2"};

// The identity marker: plainStyle uses it for both names and values, so --help text stays
// unmarked.
QString plain(const QString &text)
{
    return text;
}

// "  --test VALUE      the test input …", wrapped under its column. A head too long for one
// line (a command's synopsis) is wrapped too, its text beginning below it.
void addItem(QStringList &lines, const QStringList &head, const QString &text, int column)
{
    // The head is wrapped at indent 2, with continuation lines at 6, and its last line is held
    // back. The text shares that last line only if the head fit on one line and leaves two blanks
    // before the column. For example, "  --port COMn" (13 characters) fits under column 24, but a
    // 23-character head does not, and its text starts on the next line.
    QStringList heads = wrapWords(head, kWidth, 2, 6);
    QString first = heads.takeLast();
    lines << heads;
    if (!heads.isEmpty() || first.size() + 2 > column) {
        lines << first;
        first.clear();
    }
    // Indent and hang are both column, so every text line begins at the column. The first line's
    // leading blanks are then swapped for the padded head.
    const QStringList body = wrapText(text, kWidth, column, column);
    for (qsizetype i = 0; i < body.size(); ++i)
        lines << (i == 0 && !first.isEmpty() ? first.leftJustified(column) + body[i].mid(column)
                                             : body[i]);
}

void addItem(QStringList &lines, const QString &head, const QString &text, int column)
{
    // A single string is one word for wrapWords, so it is never broken, even when it is longer
    // than the width.
    addItem(lines, QStringList{head}, text, column);
}

// Each example line is indented by two blanks and is not wrapped.
void addExamples(QStringList &lines, const QString &examples, int l)
{
    lines << QString() << say(kExample, l);
    for (const QString &example : examples.split(u'\n'))
        lines << QStringLiteral("  ") + example;
}

// The help ends with where to report problems.
QString joined(QStringList lines, int l)
{
    // lines is taken by value, so adding the bug-reporting text leaves the caller's list alone.
    // The result ends with a newline.
    lines << QString() << reportingBugs(l).split(u'\n');
    return lines.join(u'\n') + u'\n';
}

} // namespace

const SynopsisStyle &plainStyle()
{
    // Built once, on the first call. The blank is a plain space, so option groups may break at any
    // blank.
    static const SynopsisStyle style{plain, plain, " "};
    return style;
}

// The ", " after the short name is fixed; only the separator between name and value comes from
// style.blank.
QString optionText(const OptionEntry &option, int l, const SynopsisStyle &style)
{
    QString text = option.shortName
                       ? style.name(QLatin1String(option.shortName)) + QStringLiteral(", ")
                       : QString();
    text += style.name(QLatin1String(option.name));
    if (option.value != ValueKind::None)
        text += QLatin1String(style.blank) + style.value(valueName(option, l));
    return text;
}

// Each group becomes one part, so wrapWords keeps groups whole. An optional operand is put in
// brackets, and the short name is preferred over the long one.
QStringList synopsis(const CommandEntry &command, int l, bool brief, const SynopsisStyle &style)
{
    QStringList parts{style.name(QLatin1String(command.name))};
    if (command.operand != ValueKind::None) {
        const QString operand = style.value(operandName(command.operand, l));
        parts << (command.operandOptional ? u'[' + operand + u']' : operand);
    }
    for (const OptionGroup &group : allOptionGroups(command)) {
        QStringList alternatives;
        for (OptionKey key : group.alternatives) {
            const OptionEntry &o = optionEntry(key);
            const bool general = generalOptions().contains(key);
            // In the brief form, a general option is dropped unless it is the first alternative of
            // a required group. This keeps "--port COMn" in the command list.
            if (brief && general && !(group.required && key == group.alternatives.first()))
                continue;
            const QString name = QLatin1String(o.shortName ? o.shortName : o.name);
            alternatives << (o.value == ValueKind::None
                                 ? style.name(name)
                                 : style.name(name) + QLatin1String(style.blank) +
                                       style.value(valueName(o, l)));
        }
        // A group whose alternatives were all dropped leaves no empty brackets. A group that is
        // not required is bracketed, a required group with several alternatives is put in
        // parentheses, and a required group with one alternative stays bare.
        if (alternatives.isEmpty()) continue;
        const QString blank = QLatin1String(style.blank);
        const QString text = alternatives.join(blank + u'|' + blank);
        if (!group.required)
            parts << u'[' + text + u']';
        else if (alternatives.size() > 1)
            parts << u'(' + text + u')';
        else
            parts << text;
    }
    return parts;
}

QString programSummary(int l)
{
    return say(kSummary, l);
}

QStringList helpNotes(int l)
{
    return say(kNotes, l).split(u'\n');
}

// Splits only on blanks and drops empty parts, so runs of blanks collapse. Callers split text on
// '\n' before calling.
QStringList wrapText(const QString &text, int width, int indent, int hang)
{
    return wrapWords(text.split(u' ', Qt::SkipEmptyParts), width, indent, hang);
}

// Greedy filling: a word starts a new line only when the line already holds a word and a blank
// plus the word would pass the width. A word longer than the width still stands alone on an
// over-long line. Widths count the indent. For example, with width 10 and indent 2, "  ab cd" (7)
// plus " efgh" would be 12, so efgh moves to a hang line. An empty word list yields one line of
// indent blanks.
QStringList wrapWords(const QStringList &words, int width, int indent, int hang)
{
    QStringList lines;
    QString line = QString(indent, u' ');
    bool empty = true;
    for (const QString &word : words) {
        if (!empty && line.size() + 1 + word.size() > width) {
            lines << line;
            line = QString(hang, u' ');
            empty = true;
        }
        line += (empty ? QString() : QStringLiteral(" ")) + word;
        empty = false;
    }
    lines << line;
    return lines;
}

QString generalHelp(int l)
{
    // Sections in order: summary, usage, brief synopses of every command, general options, notes,
    // exit codes, example and, added by joined, bug reporting.
    QStringList lines{programSummary(l), QString(), say(kUsage, l) + u' ' + say(kGeneralUsage, l),
                      QString(), say(kCommands, l)};
    for (const CommandEntry &c : commandTable())
        addItem(lines, synopsis(c, l, true, plainStyle()), say(c.summary, l), kCommandColumn);
    lines << QString() << say(kOptions, l);
    for (OptionKey key : generalOptions()) {
        const OptionEntry &o = optionEntry(key);
        addItem(lines, optionText(o, l, plainStyle()), say(o.help, l), kOptionColumn);
    }
    lines << QString();
    for (const QString &note : helpNotes(l))
        lines << wrapText(note, kWidth, 0, 0);
    lines << QString() << say(kExitCodes, l);
    for (const ExitCodeEntry &e : exitCodeTable())
        addItem(lines, QString::number(e.code), say(e.meaning, l), kExitCodeColumn);
    addExamples(lines, say(kGeneralExample, l), l);
    return joined(lines, l);
}

QString commandHelp(const CommandEntry &command, int l)
{
    // In English, "Usage: zorcfg" is 13 characters, so the hang is 14 and continued synopsis lines
    // line up after "zorcfg ".
    const QString usage = say(kUsage, l) + QStringLiteral(" zorcfg");
    QStringList lines = wrapWords(QStringList{usage} + synopsis(command, l, false, plainStyle()),
                                  kWidth, 0, int(usage.size()) + 1);
    for (const QString &paragraph : say(command.description, l).split(u'\n'))
        lines << QString() << wrapText(paragraph, kWidth, 0, 0);
    lines << QString() << say(kOptions, l);
    // Unlike the general help, every alternative of every group is listed here, the general
    // options included.
    for (const OptionGroup &group : allOptionGroups(command))
        for (OptionKey key : group.alternatives) {
            const OptionEntry &o = optionEntry(key);
            addItem(lines, optionText(o, l, plainStyle()), say(o.help, l), kOptionColumn);
        }
    addExamples(lines, say(command.examples, l), l);
    return joined(lines, l);
}

} // namespace zor::cli
