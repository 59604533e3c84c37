#pragma once

// A manual page in the man(7) macros, as groff and mandoc read them without warnings: text
// escaped (backslashes, option dashes, characters beyond ASCII), one filled line per paragraph.
#include <QString>
#include <QStringList>

namespace zor::docs {

class Roff
{
public:
    // .TH: "ZORCFG", 1, "2026-01-01", "zor48x24 6.0"
    Roff(const QString &title, int section, const QString &date, const QString &source,
         const QString &manual);

    void section(const QString &title);
    void subsection(const QString &title);
    // A filled paragraph of plain text.
    void paragraph(const QString &text);
    // A paragraph already in roff (from bold() and italic()); "\n.br\n" breaks its lines.
    void rawParagraph(const QString &roff);
    // A command's synopsis: the command, then its words in roff, continued lines indented.
    void synopsis(const QString &command, const QStringList &wordsRoff);
    // A tagged paragraph: the tag in roff, the text plain.
    void item(const QString &tagRoff, const QString &text);
    void rawItem(const QString &tagRoff, const QString &roff);
    // Lines shown as typed (commands, examples).
    void example(const QStringList &lines);
    // "name(1), …" as references.
    void seeAlso(const QStringList &pages);

    QString text() const { return m_text; }

    // Plain text as roff: "--port" → "\-\-port", "ä" → "\[u00E4]".
    static QString escape(const QString &text);
    // Every dash a minus sign, as in a command line.
    static QString escapeCode(const QString &text);
    static QString bold(const QString &text);
    static QString italic(const QString &text);

private:
    void line(const QString &roff);
    void paragraphBreak();

    QString m_text;
    bool m_afterHeading = false;
};

} // namespace zor::docs
