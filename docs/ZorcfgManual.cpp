// zorcfg(1): the commands, options and exit codes from the table --help reads, the JSON from
// the schema the outputs are checked against.
#include "cli/HelpTexts.h"
#include "cli/SeriesLog.h"
#include "docs/Manuals.h"
#include "docs/Roff.h"
#include "texts/ReportingBugs.h"

namespace zor::docs {

namespace {

// German first, English second. say() picks one by the language number, 0 German and 1 English.
const Phrase kName{"BEZEICHNUNG", "NAME"};
const Phrase kSynopsis{"ÜBERSICHT", "SYNOPSIS"};
const Phrase kDescription{"BESCHREIBUNG", "DESCRIPTION"};
const Phrase kCommands{"BEFEHLE", "COMMANDS"};
const Phrase kOptions{"OPTIONEN", "OPTIONS"};
const Phrase kExitStatus{"RÜCKGABEWERT", "EXIT STATUS"};
const Phrase kEnvironment{"UMGEBUNGSVARIABLEN", "ENVIRONMENT"};
const Phrase kFiles{"DATEIEN", "FILES"};
const Phrase kJson{"JSON", "JSON"};
const Phrase kExamples{"BEISPIELE", "EXAMPLES"};
const Phrase kReportingBugs{"FEHLER MELDEN", "REPORTING BUGS"};
const Phrase kSeeAlso{"SIEHE AUCH", "SEE ALSO"};
const Phrase kManual{"Benutzerbefehle", "User Commands"};
const Phrase kCommandPlaceholder{"BEFEHL", "COMMAND"};
const Phrase kOptionsPlaceholder{"OPTIONEN", "OPTIONS"};

const Phrase kIntro{
    "zorcfg führt die Aufgaben des Desktop-Programms zor48x24 mit dem Gerät ohne Fenster aus: "
    "zum Programmieren einer Serie von Geräten mit einer Konfiguration, für einen Prüfplatz und "
    "für Skripte, die Rückgabewerte brauchen. Es nutzt denselben Kern wie zor48x24 (denselben "
    "Übertragungszyklus, dieselben Zeiten und Texte) und liest und schreibt dieselben "
    ".dig-Einstellungsdateien.",
    "zorcfg runs the device tasks of the desktop program zor48x24 without a window: for "
    "programming a series of meters with one configuration, for a test station, and for scripts "
    "that want exit codes. It uses the same core as zor48x24 (the same transfer cycle, timing and "
    "texts) and reads and writes the same .dig settings files."};
const Phrase kAnywhere{
    "Optionen stehen an beliebiger Stelle, vor oder nach dem Befehl; -- beendet die Optionen. "
    "Auf einen vertippten Befehl oder eine vertippte Option nennt zorcfg den nächstliegenden.",
    "Options may stand anywhere on the line, before or after the command; -- ends the options. "
    "A mistyped command or option is answered with the nearest one."};

// "NAME\tmeaning" lines.
const Phrase kEnvironmentItems{
    "LC_ALL, LC_MESSAGES, LANG\tWählen die Sprache, wenn --lang fehlt: die erste gesetzte; "
    "Deutsch, wenn sie mit de beginnt, sonst Englisch.\n"
    "ZOR_COM1 ... ZOR_COM4\tDas Gerät, das COM1 ... COM4 öffnet, vor der Zuordnung "
    "(zorcfg ports) und der Vorgabe /dev/ttyUSB0 ... /dev/ttyUSB3.\n"
    "ZOR_LOCK_DIR\tWo eine Aufgabe die Sperre ihres Geräts hält, statt /run/lock oder "
    "$XDG_RUNTIME_DIR.\n"
    "XDG_CONFIG_HOME, XDG_DATA_HOME\tWo die Zuordnung der Schnittstellen und der Verlauf "
    "liegen (Vorgabe ~/.config und ~/.local/share).",
    "LC_ALL, LC_MESSAGES, LANG\tChoose the language when --lang is not given: the first one "
    "set; German when it starts with de, else English.\n"
    "ZOR_COM1 ... ZOR_COM4\tThe device COM1 ... COM4 opens, before the assignment "
    "(zorcfg ports) and the default /dev/ttyUSB0 ... /dev/ttyUSB3.\n"
    "ZOR_LOCK_DIR\tWhere a task keeps the lock on its device, instead of /run/lock or "
    "$XDG_RUNTIME_DIR.\n"
    "XDG_CONFIG_HOME, XDG_DATA_HOME\tWhere the port assignments and the history are kept "
    "(default ~/.config and ~/.local/share)."};
// %1 is filled in with the log's header line below. items() splits on newlines and then at the
// first tab, so each line needs a tab between name and meaning.
const Phrase kFileItems{
    "~/.local/share/zor48x24/history.sqlite\tDer Verlauf jeder Aufgabe mit dem Gerät, von "
    "zor48x24 und zorcfg.\n"
    "~/.config/zor48x24/zor48x24.conf\tDie Zuordnung von COM1 ... COM4 zu Geräten.\n"
    "DATEI.dig\tEine Einstellungsdatei, wie zor48x24 sie speichert und lädt (20 Textzeilen).\n"
    "DATEI.csv\tDas Protokoll von series --log: eine Kopfzeile %1, dann je Gerät eine Zeile; "
    "time ist die Ortszeit ohne Abstand, utcOffset ihr Abstand zu UTC.",
    "~/.local/share/zor48x24/history.sqlite\tThe history of every device task of zor48x24 and "
    "zorcfg.\n"
    "~/.config/zor48x24/zor48x24.conf\tThe assignment of COM1 ... COM4 to devices.\n"
    "FILE.dig\tA settings file as zor48x24 saves and loads it (20 text lines).\n"
    "FILE.csv\tThe log of series --log: a header line %1, then one line per meter; time is the "
    "local time without offset, utcOffset its offset from UTC."};
// %1 becomes the installed schema location from PageInfo, not the file read at build time.
const Phrase kJsonIntro{
    "Mit --json gibt zorcfg ein JSON-Objekt auf der Standardausgabe aus, auch bei einem "
    "Aufruffehler (command ist dann null). Die Schlüssel sind englisch und bleiben; Zahlen "
    "sind JSON-Zahlen. Das JSON-Schema liegt in %1.",
    "With --json zorcfg prints one JSON object on standard output, for a usage error too "
    "(command is null then). Keys are English and stable; numbers are JSON numbers. The JSON "
    "Schema is in %1."};

// Adapters with which cli::synopsis and cli::optionText print names bold and values italic;
// Roff::bold and Roff::italic escape the text themselves.
QString roffName(const QString &text)
{
    return Roff::bold(text);
}

QString roffValue(const QString &text)
{
    return Roff::italic(text);
}

// A blank that does not break keeps an option group on one line.
const cli::SynopsisStyle kRoffStyle{roffName, roffValue, "\\ "};

QStringList roffSynopsis(const cli::CommandEntry &c, int l)
{
    return cli::synopsis(c, l, false, kRoffStyle);
}

// "NAME\tmeaning" lines as tagged paragraphs.
void items(Roff &roff, const QString &lines)
{
    // A line without a tab becomes a tag with empty text, since section(u'\t', 1) is empty then.
    for (const QString &line : lines.split(u'\n'))
        roff.item(Roff::bold(line.section(u'\t', 0, 0)), line.section(u'\t', 1));
}

// Each command gets a subsection with its synopsis, its description lines as separate paragraphs,
// and one tagged item per option alternative in every group. Its examples follow, in the order of
// the command table.
void commands(Roff &roff, int l)
{
    roff.section(say(kCommands, l));
    for (const cli::CommandEntry &c : cli::commandTable()) {
        roff.subsection(QLatin1String(c.name));
        roff.synopsis(QStringLiteral("zorcfg"), roffSynopsis(c, l));
        for (const QString &paragraph : say(c.description, l).split(u'\n'))
            roff.paragraph(paragraph);
        for (const cli::OptionGroup &group : c.options)
            for (cli::OptionKey key : group.alternatives) {
                const cli::OptionEntry &o = cli::optionEntry(key);
                roff.item(cli::optionText(o, l, kRoffStyle), say(o.help, l));
            }
        roff.example(say(c.examples, l).split(u'\n'));
    }
}

} // namespace

QString zorcfgManual(int l, const PageInfo &info, const QJsonObject &schema)
{
    // The manual's name in the heading follows the language; the title and the source do not.
    Roff roff(QStringLiteral("ZORCFG"), 1, info.date, QStringLiteral("zor48x24 ") + info.version,
              say(kManual, l));
    roff.section(say(kName, l));
    roff.paragraph(cli::programSummary(l));

    roff.section(say(kSynopsis, l));
    // The general form comes first, then one line per command, then --help and --version. The "|"
    // is passed as roff as it stands.
    roff.synopsis(QStringLiteral("zorcfg"),
                  {Roff::italic(say(kCommandPlaceholder, l)),
                   u'[' + Roff::italic(say(kOptionsPlaceholder, l)) + u']'});
    for (const cli::CommandEntry &c : cli::commandTable())
        roff.synopsis(QStringLiteral("zorcfg"), roffSynopsis(c, l));
    roff.synopsis(QStringLiteral("zorcfg"),
                  {Roff::bold(QStringLiteral("--help")), QStringLiteral("|"),
                   Roff::bold(QStringLiteral("--version"))});

    roff.section(say(kDescription, l));
    roff.paragraph(say(kIntro, l));
    // The help's notes are joined into a single filled paragraph.
    roff.paragraph(cli::helpNotes(l).join(u' '));
    roff.paragraph(say(kAnywhere, l));

    commands(roff, l);

    roff.section(say(kOptions, l));
    // General options come after the commands, which list their own options.
    for (cli::OptionKey key : cli::generalOptions()) {
        const cli::OptionEntry &o = cli::optionEntry(key);
        roff.item(cli::optionText(o, l, kRoffStyle), say(o.help, l));
    }

    roff.section(say(kExitStatus, l));
    // Exit codes are listed in the table's order, each number in bold.
    for (const cli::ExitCodeEntry &e : cli::exitCodeTable())
        roff.item(Roff::bold(QString::number(e.code)), say(e.meaning, l));

    roff.section(say(kEnvironment, l));
    items(roff, say(kEnvironmentItems, l));
    roff.section(say(kFiles, l));
    // The log's columns with the words shortened: "time,…,word0,...,word15".
    const QStringList columns = cli::seriesLogColumns();
    // The column list is shortened. For time,…,word0,…,word15 the result is
    // "time,…,word0,...,word15". If word0 were absent, indexOf gives -1, mid(0, 0) is empty, and
    // only ",...," and the last column remain.
    const qsizetype firstWord = columns.indexOf(QStringLiteral("word0"));
    items(roff, say(kFileItems, l)
                    .arg(columns.mid(0, firstWord + 1).join(u',') + QStringLiteral(",...,") +
                         columns.last()));

    roff.section(say(kJson, l));
    roff.paragraph(say(kJsonIntro, l).arg(info.schema));
    QStringList names;
    // The command names in table order choose which $defs entries jsonItems lists after "every
    // object".
    for (const cli::CommandEntry &c : cli::commandTable())
        names << QLatin1String(c.name);
    for (const JsonItem &item : jsonItems(schema, names)) {
        QStringList lines;
        for (const QString &line : item.lines)
            lines << Roff::escape(line);
        roff.rawItem(Roff::bold(item.name), lines.join(QStringLiteral("\n.br\n")));
    }

    roff.section(say(kExamples, l));
    QStringList examples;
    // The examples of all commands form one unfilled block, in table order.
    for (const cli::CommandEntry &c : cli::commandTable())
        examples << say(c.examples, l).split(u'\n');
    roff.example(examples);

    roff.section(say(kReportingBugs, l));
    // The bug-report text follows the page's language, with each line kept apart by .br.
    roff.rawParagraph(Roff::escape(reportingBugs(l)).replace(u'\n', QStringLiteral("\n.br\n")));
    roff.section(say(kSeeAlso, l));
    // The references are fixed, and seeAlso sets each name before its bracket in bold.
    roff.seeAlso({QStringLiteral("zor48x24(1)"), QStringLiteral("zor-virtual-meter(1)")});
    return roff.text();
}

} // namespace zor::docs
