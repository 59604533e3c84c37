// zor48x24(1) and zor-virtual-meter(1) from the tables their --help comes from.
#include "app/ProgramHelp.h"
#include "docs/Manuals.h"
#include "docs/Roff.h"
#include "texts/ReportingBugs.h"

namespace zor::docs {

namespace {

// A one-letter name gets one dash and a longer name gets two. Names {"p","port"} with value PORT
// become bold -p, bold --port, then an italic PORT.
QString optionTag(const app::ProgramOption &o)
{
    QStringList names;
    for (const QString &name : o.names)
        names << Roff::bold((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString tag = names.join(QStringLiteral(", "));
    if (!o.valueName.isEmpty()) tag += u' ' + Roff::italic(o.valueName);
    return tag;
}

// A manual section of the table: "NAME\tmeaning" lines as tagged paragraphs, examples as
// typed, anything else as one paragraph.
void section(Roff &roff, const app::ManualSection &s)
{
    roff.section(s.title);
    // EXAMPLES and SEE ALSO are recognised by their exact English titles. Any other title goes
    // through the tab-splitting below.
    if (s.title == QLatin1String("EXAMPLES")) {
        roff.example(s.text.split(u'\n'));
        return;
    }
    if (s.title == QLatin1String("SEE ALSO")) {
        // The references must be separated by a comma and a blank to be split.
        roff.seeAlso(s.text.split(QStringLiteral(", ")));
        return;
    }
    for (const QString &line : s.text.split(u'\n')) {
        if (line.contains(u'\t'))
            roff.item(Roff::bold(line.section(u'\t', 0, 0)), line.section(u'\t', 1));
        else
            roff.paragraph(line);
    }
}

} // namespace

QString programManual(const app::ProgramHelp &help, const PageInfo &info)
{
    // Both programs' pages name the zor48x24 package and its version as their source; the title is
    // the program name in capitals.
    Roff roff(help.name.toUpper(), 1, info.date, QStringLiteral("zor48x24 ") + info.version,
              QStringLiteral("User Commands"));
    roff.section(QStringLiteral("NAME"));
    roff.paragraph(help.name + QStringLiteral(" - ") + help.summary);

    roff.section(QStringLiteral("SYNOPSIS"));
    QStringList synopsis{u'[' + Roff::italic(QStringLiteral("options")) + u']'};
    // The syntax is escaped first and the argument is italicised inside it. "[FILE]" with argument
    // FILE becomes "[\fIFILE\fR]".
    if (!help.argument.isEmpty())
        synopsis << Roff::escape(help.argumentSyntax)
                        .replace(help.argument, Roff::italic(help.argument));
    roff.synopsis(help.name, synopsis);

    roff.section(QStringLiteral("DESCRIPTION"));
    // The help's lines are broken for a terminal; the page fills its own.
    for (const QString &paragraph : help.description.split(QStringLiteral("\n\n")))
        roff.paragraph(QString(paragraph).replace(u'\n', u' '));

    roff.section(QStringLiteral("OPTIONS"));
    for (const app::ProgramOption &o : help.options)
        // A long default may break after its commas.
        roff.rawItem(
            optionTag(o),
            Roff::escape(o.description) +
                (o.defaultValue.isEmpty()
                     ? QString()
                     : QStringLiteral(" Default: ") +
                           Roff::escapeCode(o.defaultValue).replace(u',', QStringLiteral(",\\:")) +
                           u'.'));
    // The positional argument is described after the options, with its name in italics.
    if (!help.argument.isEmpty()) roff.item(Roff::italic(help.argument), help.argumentHelp);

    // SEE ALSO is held back so that REPORTING BUGS comes before it and it ends the page. The
    // pointer refers into help.manual.
    const app::ManualSection *seeAlso = nullptr;
    for (const app::ManualSection &s : help.manual) {
        if (s.title == QLatin1String("SEE ALSO"))
            seeAlso = &s;
        else
            section(roff, s);
    }
    roff.section(QStringLiteral("REPORTING BUGS"));
    // These pages are English only, so the bug text is asked for with 1. Each of its lines is kept
    // apart with .br.
    roff.rawParagraph(Roff::escape(reportingBugs(1)).replace(u'\n', QStringLiteral("\n.br\n")));
    if (seeAlso) section(roff, *seeAlso);
    return roff.text();
}

} // namespace zor::docs
