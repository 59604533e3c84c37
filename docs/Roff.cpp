#include "docs/Roff.h"

namespace zor::docs {

namespace {

QString quoted(const QString &roff)
{
    return u'"' + roff + u'"';
}

// A character as roff; minus: a dash that is a minus sign on the command line.
QString escapeChar(QChar c, bool minus)
{
    if (c == u'\\') return QStringLiteral("\\e");
    if (c == u'-') return minus ? QStringLiteral("\\-") : QStringLiteral("-");
    if (c.unicode() < 0x80) return QString(c);
    return QStringLiteral("\\[u") +
           QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u']';
}

// A line that starts with a control character would be read as a request.
QString guarded(const QString &roff)
{
    return roff.startsWith(u'.') || roff.startsWith(u'\'') ? QStringLiteral("\\&") + roff : roff;
}

// The words of a text line; an escaped blank ("\\ ") does not part words.
QStringList words(const QString &roff)
{
    QStringList all;
    QString word;
    for (qsizetype i = 0; i < roff.size(); ++i) {
        if (roff[i] == u' ' && !(i > 0 && roff[i - 1] == u'\\')) {
            if (!word.isEmpty()) all << word;
            word.clear();
        } else {
            word += roff[i];
        }
    }
    if (!word.isEmpty()) all << word;
    return all;
}

} // namespace

Roff::Roff(const QString &title, int section, const QString &date, const QString &source,
           const QString &manual)
{
    line(QStringLiteral(".TH %1 %2 %3 %4 %5")
             .arg(quoted(escape(title)))
             .arg(section)
             .arg(quoted(escape(date)), quoted(escape(source)), quoted(escape(manual))));
}

void Roff::line(const QString &roff)
{
    if (roff.startsWith(u'.')) {
        m_text += roff + u'\n';
    } else {
        // Text lines of at most 80 bytes, broken at blanks: roff fills them again.
        QString current;
        for (const QString &word : words(roff)) {
            if (!current.isEmpty() && current.size() + 1 + word.size() > 80) {
                m_text += guarded(current) + u'\n';
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        m_text += guarded(current) + u'\n';
    }
    m_afterHeading =
        roff.startsWith(QLatin1String(".SH ")) || roff.startsWith(QLatin1String(".SS "));
}

void Roff::paragraphBreak()
{
    // A heading starts a paragraph of its own.
    if (!m_afterHeading) line(QStringLiteral(".PP"));
}

void Roff::section(const QString &title)
{
    line(QStringLiteral(".SH ") + quoted(escape(title)));
}

void Roff::subsection(const QString &title)
{
    line(QStringLiteral(".SS ") + quoted(escape(title)));
}

void Roff::paragraph(const QString &text)
{
    rawParagraph(escape(text));
}

void Roff::rawParagraph(const QString &roff)
{
    paragraphBreak();
    for (const QString &l : roff.split(u'\n'))
        line(l);
}

void Roff::synopsis(const QString &command, const QStringList &wordsRoff)
{
    line(QStringLiteral(".SY ") + escapeCode(command));
    line(wordsRoff.join(u' '));
    line(QStringLiteral(".YS"));
}

void Roff::item(const QString &tagRoff, const QString &text)
{
    rawItem(tagRoff, escape(text));
}

void Roff::rawItem(const QString &tagRoff, const QString &roff)
{
    line(QStringLiteral(".TP"));
    line(tagRoff);
    line(roff);
}

void Roff::example(const QStringList &lines)
{
    paragraphBreak();
    line(QStringLiteral(".RS"));
    line(QStringLiteral(".EX"));
    for (const QString &l : lines)
        m_text += guarded(escapeCode(l)) + u'\n'; // as typed, not filled
    line(QStringLiteral(".EE"));
    line(QStringLiteral(".RE"));
}

void Roff::seeAlso(const QStringList &pages)
{
    QStringList refs;
    for (const QString &page : pages) {
        const qsizetype open = page.indexOf(u'(');
        refs << QStringLiteral("\\fB%1\\fR%2").arg(escape(page.left(open)), page.mid(open));
    }
    rawParagraph(refs.join(QStringLiteral(", ")));
}

QString Roff::escape(const QString &text)
{
    // A dash that starts a word ("--port", "-o", "-1999") is a minus sign; one inside a word
    // ("first-run") is a hyphen.
    static const QString opening = QStringLiteral(" ([|\"'=");
    QString out;
    bool minus = false;
    QChar previous = u' ';
    for (const QChar c : text) {
        minus = c == u'-' && (opening.contains(previous) || (previous == u'-' && minus));
        out += escapeChar(c, minus);
        previous = c;
    }
    return out;
}

QString Roff::escapeCode(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += escapeChar(c, true);
    return out;
}

QString Roff::bold(const QString &text)
{
    return QStringLiteral("\\fB") + escapeCode(text) + QStringLiteral("\\fR");
}

QString Roff::italic(const QString &text)
{
    return QStringLiteral("\\fI") + escapeCode(text) + QStringLiteral("\\fR");
}

} // namespace zor::docs
