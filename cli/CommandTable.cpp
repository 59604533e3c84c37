// zorcfg's commands and options, German and English.
#include "cli/CommandTable.h"

#include "cli/CommandContext.h"
#include "cli/FleetCommand.h"
#include "cli/HistoryCommands.h"
#include "cli/PortsCommand.h"

#include <algorithm>

namespace zor::cli {

namespace {

using K = OptionKey;
using V = ValueKind;

// The last field of a commandTable row is called as int(Context &), and that int is the exit code.
// portsCommand takes the options, the environment and the printer instead of a Context, so this
// wrapper hands it those parts. The three wrappers below do the same for history, report and
// fleet, so the table can name a function in this file for each row.
int runPorts(Context &c)
{
    return portsCommand(c.o, c.env, c.p);
}

// listHistory already takes the Context; the wrapper passes it through unchanged so the history
// row has a function to name.
int runHistory(Context &c)
{
    return listHistory(c);
}

// writeReport gets the options, the printer and the history store, but not the input stream or the
// environment.
int runReport(Context &c)
{
    return writeReport(c.o, c.p, c.history);
}

// fleetCommand takes the Context as it is; like runHistory, this only passes it through.
int runFleet(Context &c)
{
    return fleetCommand(c);
}

// The job options, and for a calibration its reference standard.
QList<OptionGroup> withJob(QList<OptionGroup> options, bool calibration = false)
{
    // The six job groups are appended after the command's own groups, in jobOptions' order. For
    // example, write's withJob({{{K::Verify}}}) gives Verify, Tag, Serial, Customer, Location,
    // Technician, Company.
    options << jobOptions();
    // Reference and ReferenceDue each get a group of their own after the job groups. Calibrate and
    // report pass true, so report's row becomes OutputPdf, Series, the six job groups, Reference
    // and ReferenceDue. Write, verify, series and restore get neither.
    if (calibration) options << OptionGroup{{K::Reference}} << OptionGroup{{K::ReferenceDue}};
    // The list is taken and returned by value, so each commandTable row holds its own list.
    return options;
}

} // namespace

// Lists every option zorcfg knows, one row each: its OptionKey, the long name, the short name or
// nullptr, the kind of value (V::None for a flag), the value placeholder and the help text, each
// as a German and English pair. The table is built once, on the first call, and the returned
// reference stays valid for the program's life. Three rows share --output and -o: OutputDig,
// OutputPicture and OutputPdf differ in value kind and help. Which one a command accepts depends
// only on the key in its option groups: read holds OutputDig, plot OutputPicture and report
// OutputPdf.
const QList<OptionEntry> &optionTable()
{
    // clang-format off
    static const QList<OptionEntry> table{
        {K::Port, "--port", nullptr, V::ComPort, {"COMn", "COMn"},
         {"Schnittstelle COM1 bis COM4: das Gerät in $ZOR_COMn, sonst das COMn zugeordnete "
          "(zorcfg ports), sonst /dev/ttyUSB<n-1>",
          "serial port COM1 to COM4: the device in $ZOR_COMn, else the one assigned to COMn "
          "(zorcfg ports), else /dev/ttyUSB<n-1>"}},
        {K::Device, "--device", nullptr, V::Device, {"PFAD", "PATH"},
         {"diese serielle Schnittstelle statt --port (heißt in Meldungen und Dateien COM1)",
          "this serial device instead of --port (called COM1 in messages and files)"}},
        {K::Lang, "--lang", nullptr, V::Language, {"de|en", "de|en"},
         {"Sprache aller Meldungen (Vorgabe: aus LC_ALL, LC_MESSAGES, LANG)",
          "language of every message (default: from LC_ALL, LC_MESSAGES, LANG)"}},
        {K::Json, "--json", nullptr, V::None, {"", ""},
         {"ein JSON-Objekt auf der Standardausgabe statt Text",
          "one JSON object on standard output instead of text"}},
        {K::Verify, "--verify", nullptr, V::None, {"", ""},
         {"write, calibrate, series: das Gerät nach dem Schreiben zurücklesen und alle 16 "
          "Wörter vergleichen (Unterschiede: Rückgabewert 1)",
          "write, calibrate, series: read the meter back after the write and compare all 16 "
          "words (differences: exit code 1)"}},
        {K::Help, "--help", "-h", V::None, {"", ""},
         {"dieser Text; zorcfg BEFEHL --help erklärt einen Befehl",
          "this text; zorcfg COMMAND --help explains a command"}},
        {K::Version, "--version", "-V", V::None, {"", ""}, {"die Version", "the version"}},
        {K::OutputDig, "--output", "-o", V::SettingsFile, {"DATEI.dig", "FILE.dig"},
         {"die gelesene Konfiguration als Einstellungsdatei speichern",
          "save the configuration read as a settings file"}},
        {K::OutputPicture, "--output", "-o", V::Picture, {"BILD.svg|BILD.png", "OUT.svg|OUT.png"},
         {"das Bild; seine Endung wählt SVG oder PNG", "the picture; its suffix picks SVG or PNG"}},
        {K::OutputPdf, "--output", "-o", V::Pdf, {"DATEI.pdf", "FILE.pdf"},
         {"der Bericht als PDF", "the report as PDF"}},
        {K::Log, "--log", nullptr, V::Csv, {"DATEI.csv", "FILE.csv"},
         {"je Gerät eine CSV-Zeile an DATEI.csv anhängen",
          "append one CSV line per meter to FILE.csv"}},
        {K::Test, "--test", nullptr, V::Number, {"WERT", "VALUE"},
         {"das Testsignal statt Testin1 der Datei, mit '.' oder ','",
          "the test input instead of the file's Testin1, with '.' or ','"}},
        {K::Count, "-n", nullptr, V::Count, {"N", "N"},
         {"die neuesten N Aufgaben (Vorgabe 20)", "the newest N tasks (default 20)"}},
        {K::Assign, "--assign", nullptr, V::Assignment, {"COMn=GERÄT", "COMn=DEVICE"},
         {"GERÄT für diesen Benutzer COMn zuordnen", "keep DEVICE for COMn for this user"}},
        {K::Unassign, "--unassign", nullptr, V::ComPort, {"COMn", "COMn"},
         {"COMn seine Vorgabe zurückgeben", "give COMn back to its default"}},
        {K::Series, "--series", nullptr, V::RecordRange, {"VON..BIS", "FROM..TO"},
         {"die Aufgaben VON bis BIS des Verlaufs in einem PDF, mit einer Übersichtsseite",
          "the tasks FROM to TO of the history in one PDF, with a summary page"}},
        {K::Tag, "--tag", nullptr, V::Text, {"TEXT", "TEXT"},
         {"die Messstelle (Tag) des Geräts, für den Verlauf und den Bericht",
          "the instrument's tag, for the history and the report"}},
        {K::Serial, "--serial", nullptr, V::Text, {"TEXT", "TEXT"},
         {"die Seriennummer vom Typenschild des Geräts", "the serial number from the meter's label"}},
        {K::Customer, "--customer", nullptr, V::Text, {"TEXT", "TEXT"},
         {"der Kunde", "the customer"}},
        {K::Location, "--location", nullptr, V::Text, {"TEXT", "TEXT"},
         {"der Ort der Messstelle", "where the instrument is"}},
        {K::Technician, "--technician", nullptr, V::Text, {"NAME", "NAME"},
         {"der Techniker (für diesen Benutzer behalten)", "the technician (kept for this user)"}},
        {K::Company, "--company", nullptr, V::Text, {"NAME", "NAME"},
         {"die Firma des Technikers (für diesen Benutzer behalten)",
          "the technician's company (kept for this user)"}},
        {K::Reference, "--reference", nullptr, V::Text, {"TEXT", "TEXT"},
         {"das Referenznormal der Kalibrierung", "the reference standard of the calibration"}},
        {K::ReferenceDue, "--reference-due", nullptr, V::Text, {"DATUM", "DATE"},
         {"wann das Referenznormal zur Kalibrierung fällig ist",
          "when the reference standard is due for calibration"}},
        {K::Server, "--server", nullptr, V::Text, {"URL", "URL"},
         {"den PostgreSQL-Server der Anlage für diesen Benutzer setzen (eine libpq-Adresse "
          "postgresql://…, ohne Passwort), none entfernt ihn",
          "set the plant's PostgreSQL server for this user (a libpq URI postgresql://…, without "
          "a password); none removes it"}},
        {K::InitServer, "--init-server", nullptr, V::Text, {"URL", "URL"},
         {"auf dem Server das Schema und die Rollen zor_owner, zor_technician und zor_reader "
          "einrichten (als sein Administrator)",
          "set up the schema and the roles zor_owner, zor_technician and zor_reader on the "
          "server (as its administrator)"}},
        {K::Sync, "--sync", nullptr, V::None, {"", ""},
         {"den Verlauf jetzt mit dem Server abgleichen", "exchange the history with the server now"}},
        {K::All, "--all", nullptr, V::None, {"", ""},
         {"mit --sync: die Einträge der ganzen Anlage holen, nicht nur die der eigenen Geräte",
          "with --sync: fetch the records of the whole plant, not only those of its own "
          "instruments"}},
        {K::Due, "--due", nullptr, V::OptionalCount, {"[TAGE]", "[DAYS]"},
         {"nur die Geräte, die überfällig, nie geprüft oder in TAGE Tagen fällig sind "
          "(Vorgabe 30)",
          "only the instruments overdue, never checked or due within DAYS days (default 30)"}},
        {K::Interval, "--interval", nullptr, V::Text, {"MONATE", "MONTHS"},
         {"mit --tag: das Prüfintervall dieser Messstelle in Monaten setzen (0: keines)",
          "with --tag: set the check interval of this tag in months (0: none)"}},
    };
    // clang-format on
    return table;
}

// Lists every command, one row each, for findCommand and commandEntry to search. A row holds the
// Command and the name typed on the command line. Next comes the operand kind: V::SettingsFile for
// a .dig file, V::Record for a history ID, V::None for no operand. Then a flag that is true
// exactly for read, write, verify, calibrate, series, restore and probe, the command's own option
// groups, a one-line summary, the full help and the examples as German and English pairs, and the
// function that runs it.
const QList<CommandEntry> &commandTable()
{
    // Option groups are written with three braces: the outer pair is the QList, the next an
    // OptionGroup, the innermost its key list, so {{{K::Test}}} is one group holding Test. A
    // second member set to true, as on plot's OutputPicture and report's OutputPdf, is the same
    // mark allOptionGroups puts on the Port/Device group. Plot's row ends with one more true and
    // report's with two; every other row leaves those trailing members to their defaults. Adjacent
    // string literals join into one help text, and \n separates history's paragraphs and the lines
    // of multi-line examples.
    static const QList<CommandEntry> table{
        {Command::Show,
         "show",
         V::SettingsFile,
         false,
         {{{K::Test}}},
         {"Konfiguration, Skalierung, Wörter und Testanzeige der Datei (ohne Gerät)",
          "the file's configuration, scaling, words and test display (no device)"},
         {"Zeigt die Konfiguration aus DATEI.dig ohne Gerät: die Felder, die daraus berechneten "
          "Werte Slope, ZeroDisplay und FullScaleDisplay und die 16 Wörter, die ein Schreiben "
          "senden würde (die Wörter 0, 2 und 8 gehören dem Gerät und gehen zurück, wie sie "
          "gelesen wurden). Für das Testsignal (--test WERT, sonst Testin1 der Datei) zeigt er "
          "die Anzeige und den Grenzwertkontakt wie das Testfeld des Hauptfensters. WERT nimmt "
          "'.' oder ','. Eine Datei, deren Skalierung sich nicht berechnen lässt, gibt den "
          "Rückgabewert 4.",
          "Shows the configuration stored in FILE.dig without a device: the fields, the derived "
          "Slope, ZeroDisplay and FullScaleDisplay, and the 16 words a write task would send "
          "(words 0, 2 and 8 are the meter's own and go back as read). For the test input "
          "(--test VALUE, else the file's Testin1) it shows the display text and the limit "
          "contact as the main window's test panel does. VALUE takes '.' or ','. A file whose "
          "scaling cannot be computed gives exit code 4."},
         {"zorcfg show tank3.dig --test 12.5", "zorcfg show tank3.dig --test 12.5"},
         show},
        {Command::Read,
         "read",
         V::None,
         true,
         {{{K::OutputDig}}},
         {"die Konfiguration des Geräts lesen", "read the meter's configuration"},
         {"Liest die Konfiguration des Geräts und gibt sie aus. Wie im Desktop-Programm werden "
          "die gelesenen Wörter unverändert zurückgeschrieben und das Gerät neu gestartet. Mit "
          "-o wird die Konfiguration als Einstellungsdatei gespeichert; was das Gerät nicht "
          "enthält, kommt aus den Werten des ersten Starts (Bereich 20 mA, die Schnittstelle "
          "von --port, Gerät und Signal an, Testin1 10, die Sprache von --lang). Enthält das "
          "Gerät Werte, die ein parametriertes Gerät nicht haben kann, werden sie genannt, "
          "nichts wird gespeichert, und der Rückgabewert ist 3.",
          "Reads the meter's configuration and prints it. As in the desktop program the words "
          "read are written back unchanged and the meter is restarted. With -o the "
          "configuration is saved as a settings file; what the meter does not hold takes the "
          "first-run values (range 20 mA, the port of --port, device and signal on, Testin1 "
          "10, the language of --lang). When the meter holds values no configured meter can "
          "hold, they are named, nothing is saved, and the exit code is 3."},
         {"zorcfg read --port COM1 -o vom-geraet.dig", "zorcfg read --port COM1 -o from-meter.dig"},
         read},
        {Command::Write,
         "write",
         V::SettingsFile,
         true,
         withJob({{{K::Verify}}}),
         {"die Konfiguration der Datei ins Gerät schreiben",
          "write the file's configuration into the meter"},
         {"Schreibt die Konfiguration aus DATEI.dig ins Gerät: das Gerät wird zuerst gelesen, "
          "seine Kalibrierwörter bleiben, dann werden die Konfigurationswörter geschrieben und "
          "das Gerät neu gestartet. Eine Konfiguration, die das Gerät nicht aufnehmen kann, wird "
          "abgelehnt, bevor etwas gesendet wird (Rückgabewert 4). Mit --verify wird das Gerät "
          "danach zurückgelesen; ein Wort, das es nicht gespeichert hat, gibt den Rückgabewert 1.",
          "Writes the configuration of FILE.dig into the meter: the meter is read first, its "
          "calibration words are kept, then the configuration words are written and the meter "
          "is restarted. A configuration the meter cannot hold is refused before anything is "
          "sent (exit code 4). With --verify the meter is read back afterwards; a word it did "
          "not store gives exit code 1."},
         {"zorcfg write tank3.dig --port COM2", "zorcfg write tank3.dig --port COM2"},
         write},
        {Command::Verify,
         "verify",
         V::SettingsFile,
         true,
         withJob({}),
         {"das Gerät lesen und mit der Datei vergleichen",
          "read the meter and compare it with the file"},
         {"Liest das Gerät (seine Wörter werden unverändert zurückgeschrieben) und vergleicht "
          "seine Konfiguration Feld für Feld mit DATEI.dig, in der Auflösung des Geräts. "
          "Rückgabewert 0, wenn sie gleich sind, 1 mit den abweichenden Feldern.",
          "Reads the meter (its words are written back unchanged) and compares its "
          "configuration with FILE.dig field by field, at the meter's resolution. Exit code 0 "
          "when they are equal, 1 with the differing fields listed."},
         {"zorcfg verify tank3.dig --port COM2 || echo \"Gerät weicht ab\"",
          "zorcfg verify tank3.dig --port COM2 || echo \"meter differs\""},
         verify},
        {Command::Calibrate,
         "calibrate",
         V::SettingsFile,
         true,
         withJob({{{K::Verify}}}, true),
         {"das Gerät mit eingetippten Anzeigen kalibrieren, dann die Datei schreiben",
          "calibrate the meter with typed readings, then write the file"},
         {"Kalibriert das Gerät gegen das über RTS geschaltete Referenzsignal und schreibt dann "
          "die Konfiguration aus DATEI.dig. Zweimal fragt er nach der Anzeige des Geräts: der "
          "Offset-Anzeige (ohne Eingangssignal) und der Verstärkungs-Anzeige (mit Signal), jede "
          "als ganze Zahl in einer Zeile der Standardeingabe; eine ungültige wird bis zu dreimal "
          "neu erfragt. Endet die Kalibrierung, nachdem sie ins Gerät geschrieben hat, vorzeitig "
          "(Eingabe zu Ende, fehlgeschlagener Durchgang), werden die Wörter wie vorgefunden "
          "sofort zurückgeschrieben. --verify wie bei write.",
          "Calibrates the meter against the reference signal switched by RTS, then writes the "
          "configuration of FILE.dig. It asks twice for what the meter's display shows: the "
          "offset reading (no input signal) and the gain reading (signal applied), each a whole "
          "number typed as one line on standard input; an invalid one is asked again up to "
          "three times. When the calibration stops after it has written to the meter (the input "
          "ended, a pass failed), the meter's words as found are written back at once. --verify "
          "as for write."},
         {"zorcfg calibrate tank3.dig --port COM1\nprintf '3\\n1998\\n' | zorcfg calibrate "
          "tank3.dig --port COM1",
          "zorcfg calibrate tank3.dig --port COM1\nprintf '3\\n1998\\n' | zorcfg calibrate "
          "tank3.dig --port COM1"},
         calibrate},
        {Command::Series,
         "series",
         V::SettingsFile,
         true,
         withJob({{{K::Log}}, {{K::Verify}}}),
         {"die Datei in ein Gerät nach dem anderen schreiben",
          "write the file into one meter after another"},
         {"Schreibt DATEI.dig in ein Gerät nach dem anderen. Nach jedem Gerät Enter für das "
          "nächste, oder q und Enter zum Aufhören. Mit --log kommt je Gerät eine CSV-Zeile "
          "(Zeit mit UTC-Abstand, die .dig-Datei, das Ergebnis, die 16 geschriebenen Wörter) in "
          "DATEI.csv, unter einer Kopfzeile. Rückgabewert 0, wenn jedes Gerät geschrieben wurde, "
          "3, wenn eines scheiterte. Mit --verify wird jedes Gerät zurückgelesen (Spalte verify: "
          "equal oder differs; Unterschiede allein geben Rückgabewert 1).",
          "Writes FILE.dig into one meter after another. After each meter press Enter for the "
          "next one, or q and Enter to stop. With --log one CSV line per meter (time with its "
          "UTC offset, the .dig file, the result, the 16 words written) is appended to FILE.csv, "
          "under a header line. Exit code 0 when every meter was written, 3 when one failed. "
          "With --verify every meter is read back (column verify: equal or differs; differences "
          "alone give exit code 1)."},
         {"zorcfg series tank3.dig --port COM2 --log tank3-serie.csv",
          "zorcfg series tank3.dig --port COM2 --log tank3-series.csv"},
         series},
        {Command::Ports,
         "ports",
         V::None,
         false,
         {{{K::Assign, K::Unassign}}},
         {"die gefundenen Schnittstellen und wohin COM1 bis COM4 führen",
          "the serial ports found and where COM1 to COM4 lead"},
         {"Nennt die seriellen Schnittstellen dieses Rechners (keine wird geöffnet) und das "
          "Gerät, das COM1 bis COM4 öffnen, mit seiner Herkunft: $ZOR_COMn, wenn gesetzt, sonst "
          "das COMn zugeordnete Gerät, sonst /dev/ttyUSB<n-1>. --assign ordnet GERÄT für diesen "
          "Benutzer COMn zu; ein USB-Adapter wird unter seinem Namen in /dev/serial/by-id "
          "behalten und bleibt so COMn an jeder Buchse. --unassign gibt COMn seine Vorgabe "
          "zurück. zor48x24 und jedes --port nutzen dieselbe Zuordnung.",
          "Lists the serial ports found on this machine (none is opened) and the device each of "
          "COM1 to COM4 opens, with where it comes from: $ZOR_COMn when set, else the device "
          "assigned to COMn, else /dev/ttyUSB<n-1>. --assign keeps DEVICE for COMn for this "
          "user; a USB adapter is kept by its /dev/serial/by-id name, so that it stays COMn in "
          "any socket. --unassign gives COMn back to its default. zor48x24 and every --port use "
          "the same assignments."},
         {"zorcfg ports --assign COM2=/dev/ttyUSB0", "zorcfg ports --assign COM2=/dev/ttyUSB0"},
         runPorts},
        {Command::Plot,
         "plot",
         V::SettingsFile,
         false,
         {{{K::OutputPicture}, true}, {{K::Test}}},
         {"die Kennlinie der Datei als Bild (ohne Gerät)",
          "the file's characteristic as a picture (no device)"},
         {"Zeichnet die Kennlinie aus DATEI.dig, wie das Kennlinien-Fenster des "
          "Desktop-Programms sie zeigt: die Anzeige über dem Eingangsbereich mit ihren Grenzen, "
          "die beiden Skalierpunkte, die Schwellen ON und OFF des Grenzwertkontakts und das "
          "Testsignal (--test WERT, sonst Testin1 der Datei). Die Endung von -o wählt SVG oder "
          "PNG (960 x 600, das PNG mit doppelt so vielen Bildpunkten); die Texte folgen --lang. "
          "Eine Datei, deren Skalierung sich nicht berechnen lässt, gibt den Rückgabewert 4.",
          "Draws the characteristic of FILE.dig as the desktop program's characteristic window "
          "shows it: the display over the input range with its limits, the two scaling points, "
          "the limit contact's ON and OFF thresholds and the test input (--test VALUE, else the "
          "file's Testin1). The suffix of -o picks SVG or PNG (960 x 600, the PNG at twice the "
          "pixels); the texts follow --lang. A file whose scaling cannot be computed gives exit "
          "code 4."},
         {"zorcfg plot tank3.dig -o tank3.svg --test 12.5",
          "zorcfg plot tank3.dig -o tank3.svg --test 12.5"},
         plot,
         true},
        {Command::History,
         "history",
         V::None,
         false,
         {{{K::Count}}, {{K::Server}}, {{K::InitServer}}, {{K::Sync}}, {{K::All}}, {{K::Due}}},
         {"die letzten Aufgaben aus dem Verlauf", "the latest tasks from the history"},
         {"Zeigt die letzten N Aufgaben mit dem Gerät (Vorgabe 20), die neueste zuerst: ID, "
          "Berichtsnummer, Zeit, Programm, Aufgabe, Schnittstelle, Messstelle/Seriennummer, "
          "Ergebnis; ein * nach der Berichtsnummer heißt: noch nicht auf dem Server. Mit --json "
          "jede mit den Wörtern wie vorgefunden und wie hinterlassen, den Kalibrier-Anzeigen, "
          "der .dig-Datei, ihrer globalen ID und ihrer Herkunft. zor48x24 und zorcfg schreiben "
          "in denselben Verlauf.\n"
          "Ein Eintrag wird nie geändert: Messstelle und Auftrag werden als neue Textfassung "
          "ergänzt (zorcfg report ID --tag …). Die Berichtsnummer (der Code dieses Verlaufs und "
          "eine laufende Nummer) ist auf allen Rechnern eindeutig; die ID ist die Nummer auf "
          "diesem Rechner.\n"
          "--server setzt den PostgreSQL-Server der Anlage, eine libpq-Adresse wie "
          "postgresql://anna@anlage-db/zor?sslmode=verify-full; das Passwort steht in ~/.pgpass "
          "oder der Datei in PGPASSFILE, nie in den Einstellungen. Mit Server gehen Einträge und "
          "Textfassungen nach jeder Aufgabe dorthin, und die Einträge derselben Geräte "
          "(Messstelle und Seriennummer) von anderen Rechnern kommen zurück; ohne bleibt alles "
          "hier. --sync gleicht sofort ab, mit --all die ganze Anlage. Ein abgebrochener "
          "Abgleich setzt beim nächsten fort: nichts geht verloren, nichts kommt doppelt. Ist "
          "der Server nicht erreichbar, bleibt alles hier, und die Aufgabe ist davon nicht "
          "betroffen (--sync: Rückgabewert 3).\n"
          "--init-server richtet auf dem Server als sein Administrator das Schema zor ein, mit "
          "den Tabellen task_record und task_record_text, deren Zeilen niemand ändert oder "
          "löscht, und den Gruppenrollen zor_owner, zor_technician (nur Einfügen) und "
          "zor_reader, in die die Anlage ihre Leute als Anmelderollen aufnimmt. --due nennt "
          "die Geräte wie zorcfg fleet --due.",
          "Shows the latest N tasks with the meter (default 20), newest first: ID, report "
          "number, time, program, task, port, tag/serial number, result; a * after the report "
          "number means: not yet on the server. With --json each with the words as found and "
          "as left, the calibration readings, the .dig file, its global id and its origin. "
          "zor48x24 and zorcfg write into the same history.\n"
          "A record is never changed: its instrument and job are completed as a new text "
          "version (zorcfg report ID --tag …). The report number (this history's code and a "
          "sequence) is unique across computers; the ID is the number on this computer.\n"
          "--server sets the plant's PostgreSQL server, a libpq URI such as "
          "postgresql://anna@plant-db/zor?sslmode=verify-full; the password is kept in "
          "~/.pgpass or the file PGPASSFILE names, never in the settings. With a server, "
          "records and text versions go there after each task, and the records of the same "
          "instruments (tag and serial number) made on other computers come back; without one "
          "everything stays here. --sync exchanges at once, with --all the whole plant. A sync "
          "cut short carries on at the next: nothing is lost, nothing comes twice. When the "
          "server cannot be reached, everything stays here and the task is not affected "
          "(--sync: exit code 3).\n"
          "--init-server sets up, as the server's administrator, the schema zor with the tables "
          "task_record and task_record_text, whose rows nobody updates or deletes, and the "
          "group roles zor_owner, zor_technician (insert only) and zor_reader, which the plant "
          "gives its people as login roles. --due lists the instruments as zorcfg fleet --due "
          "does."},
         {"zorcfg history -n 5\nzorcfg history --server postgresql://anna@anlage-db/zor --sync",
          "zorcfg history -n 5\nzorcfg history --server postgresql://anna@plant-db/zor --sync"},
         runHistory},
        {Command::Report,
         "report",
         V::Record,
         false,
         withJob({{{K::OutputPdf}, true}, {{K::Series}}}, true),
         {"der Servicebericht einer Aufgabe des Verlaufs",
          "the service report of a task in the history"},
         {"Schreibt den Servicebericht der Aufgabe ID aus dem Verlauf als PDF (A4, PDF/A-1b); "
          "ohne ID oder mit last den der neuesten Aufgabe, die schrieb, kalibrierte oder "
          "wiederherstellte. Oben das Prüfergebnis gegen die Parameterdatei (BESTANDEN, NICHT "
          "BESTANDEN mit den Unterschieden, NICHT GEPRÜFT, wenn nichts zurückgelesen wurde), "
          "dann Messstelle und Auftrag, Datum und Zeit mit UTC-Abstand, die Konfiguration wie "
          "vorgefunden und wie hinterlassen samt Nullpunkt und Steigung mit markierten "
          "Unterschieden, Anzeige und Kontakt an Prüfpunkten über die eingestellte Spanne wie "
          "vorgefunden und wie hinterlassen, die Kalibrier-Anzeigen und Zeilen für Name und "
          "Unterschrift, in der Sprache von --lang.\n"
          "--tag, --serial, --customer, --location, --technician, --company, --reference und "
          "--reference-due ändern den Eintrag nicht: sie ergänzen Messstelle und Auftrag als "
          "neue Textfassung mit Benutzer und Zeit, und der Bericht nennt die Fassung und ihre "
          "Revision. ID ist eine Nummer aus zorcfg history oder eine Berichtsnummer. --series "
          "VON..BIS schreibt die Aufgaben VON bis BIS in ein PDF, mit einer Übersichtsseite.",
          "Writes the service report of task ID from the history as a PDF (A4, PDF/A-1b); "
          "without an ID or with last that of the newest task that wrote, calibrated or "
          "restored. At the top the verdict against the configuration file (PASSED, FAILED with "
          "the differences, NOT CHECKED when nothing was read back), then the instrument and "
          "job, date and time with the UTC offset, the configuration as found and as left "
          "including zero and slope with the differences marked, display and contact at test "
          "inputs across the configured span as found and as left, the calibration readings, "
          "and lines for name and signature, in the language of --lang.\n"
          "--tag, --serial, --customer, --location, --technician, --company, --reference and "
          "--reference-due do not change the record: they complete its instrument and job as a "
          "new text version with user and time, and the report names the version and its "
          "revision. ID is a number from zorcfg history or a report number. --series FROM..TO "
          "puts the tasks FROM to TO into one PDF, with a summary page."},
         {"zorcfg report -o bericht.pdf\nzorcfg report 17 --serial 2024-0815 -o bericht.pdf\n"
          "zorcfg report --series 12..17 -o serie.pdf",
          "zorcfg report -o report.pdf\nzorcfg report 17 --serial 2024-0815 -o report.pdf\n"
          "zorcfg report --series 12..17 -o series.pdf"},
         runReport,
         true,
         true},
        {Command::Restore,
         "restore",
         V::Record,
         true,
         withJob({}),
         {"die Wörter einer Aufgabe wie vorgefunden zurückschreiben",
          "write a task's words as found back"},
         {"Schreibt die Wörter, die die Aufgabe ID des Verlaufs (last: die neueste) im Gerät "
          "vorfand, genau so zurück, die Kalibrierwörter eingeschlossen, liest sie zurück und "
          "vergleicht alle 16. Rückgabewert 0, wenn das Gerät sie hält, 1, wenn es ein Wort "
          "nicht gespeichert hat, 3 bei einem Fehler der Übertragung.",
          "Writes the words that task ID of the history (last: the newest) found in the meter "
          "back exactly, calibration words included, reads them back and compares all 16. Exit "
          "code 0 when the meter holds them, 1 when it did not store a word, 3 when the "
          "transfer failed."},
         {"zorcfg restore 17 --port COM1", "zorcfg restore 17 --port COM1"},
         restore},
        {Command::Probe,
         "probe",
         V::None,
         true,
         {},
         {"fragen, ob ein Messgerät antwortet (nichts wird geschrieben)",
          "ask whether a meter answers (nothing is written)"},
         {"Fragt das Messgerät an der Schnittstelle mit einem einzigen Lesedurchgang nach seinen "
          "Wörtern: nichts wird ins Gerät geschrieben und nichts in den Verlauf. Antwortet es, "
          "nennt er, was die Wörter sagen (Eingang (1) bis (2) → Anzeige (1) bis (2), "
          "Dezimalpunkt; den Eingangsbereich hält das Gerät nicht), sonst die Ursache: die "
          "Schnittstelle öffnet nicht (und warum), kein Interface, kein Messgerät, falsche "
          "Antwort. Rückgabewert 0, wenn das Messgerät antwortet, sonst 3.",
          "Asks the meter at the port for its words with one read pass alone: nothing is written "
          "into the meter and nothing into the history. When it answers, it says what the words "
          "give (input (1) to (2) → display (1) to (2), decimal point; the meter does not hold "
          "the input range), else the cause: the port does not open (and why), no interface, "
          "no meter, a wrong answer. Exit code 0 when the meter answers, else 3."},
         {"zorcfg probe --port COM1", "zorcfg probe --port COM1"},
         probe},
        {Command::Fleet,
         "fleet",
         V::None,
         false,
         {{{K::Due}}, {{K::Tag}}, {{K::Interval}}},
         {"jedes Gerät mit seiner letzten Aufgabe und wann es fällig ist",
          "every instrument with its last task and when it is due"},
         {"Nennt jedes Gerät des Verlaufs einmal (Messstelle und Seriennummer, nach den "
          "neuesten Texten seiner Einträge) mit seiner letzten Aufgabe und deren Prüfergebnis, "
          "dem Tag, an dem es zuletzt parametriert oder geprüft hinterlassen wurde, dem "
          "Prüfintervall und dem nächsten Fälligkeitstag; überfällige zuerst, dann nie "
          "geprüfte, bald fällige und die übrigen. Es zählt der neueste Eintrag, der erledigt "
          "und nicht abweichend endete: Parametrieren, Kalibrieren, Wiederherstellen oder "
          "Vergleichen.\n"
          "Das Prüfintervall gilt je Messstelle (Vorgabe 12 Monate; 0: keine wiederkehrende "
          "Prüfung); --tag MESSSTELLE --interval MONATE setzt es, und es geht mit dem Verlauf "
          "auf den Server. --tag allein zeigt die Geräte, deren Messstelle oder Seriennummer "
          "TEXT enthält, --due [TAGE] nur die überfälligen, nie geprüften und in TAGE Tagen "
          "(Vorgabe 30) fälligen.",
          "Lists every instrument of the history once (tag and serial number, by the newest "
          "texts of its records) with its last task and that task's verdict, the day it was "
          "last left configured or checked, the check interval and the next due date; overdue "
          "first, then never checked, due soon and the others. What counts is the newest record "
          "that ended done and not differing: write, calibrate, restore or verify.\n"
          "The check interval is kept per tag (default 12 months; 0: no periodic check); --tag "
          "TAG --interval MONTHS sets it, and it goes to the server with the history. --tag "
          "alone shows the instruments whose tag or serial number contains TEXT, --due [DAYS] "
          "only those overdue, never checked or due within DAYS days (default 30)."},
         {"zorcfg fleet --due\nzorcfg fleet --tag LT-301 --interval 6",
          "zorcfg fleet --due\nzorcfg fleet --tag LT-301 --interval 6"},
         runFleet},
    };
    // The static table lives for the program's life, so the references from commandEntry and the
    // pointers from findCommand into it never dangle.
    return table;
}

// Pairs every exit code zorcfg documents with its meaning in German and English; the named codes
// come from the ExitCode enumeration and the signal codes are written as numbers.
const QList<ExitCodeEntry> &exitCodeTable()
{
    // This table is built once on first use, like the other tables. The last three rows follow 128
    // plus the POSIX signal number: SIGHUP is 1, giving 129; SIGINT is 2, giving 130; SIGTERM is
    // 15, giving 143.
    static const QList<ExitCodeEntry> table{
        {ExitDone, {"erledigt", "done"}},
        {ExitMismatch,
         {"verify oder ein Zurücklesen (--verify, restore) fand Unterschiede",
          "verify or a read-back (--verify, restore) found differences"}},
        {ExitUsage,
         {"Aufruf: ein Argument passt nicht, oder die Kalibrier-Anzeigen gingen aus",
          "usage: an argument does not fit, or the calibration readings ran out"}},
        {ExitDeviceFault,
         {"die Schnittstelle ließ sich nicht öffnen, Interface oder Gerät antwortete nicht oder "
          "falsch, oder das Gerät enthält Werte, die kein parametriertes Gerät haben kann",
          "the port could not be opened, the interface or meter did not answer or answered "
          "wrongly, or the meter holds values no configured meter can hold"}},
        {ExitFileFault,
         {"eine Datei ließ sich nicht lesen, verstehen oder schreiben (auch die Standardausgabe), "
          "oder ihre Konfiguration kann das Gerät nicht aufnehmen",
          "a file could not be read, understood or written (standard output too), or its "
          "configuration is one the meter cannot hold"}},
        // A signal stops a device task at once; zorcfg ends with 128 + its number.
        {ExitCode(129),
         {"SIGHUP hat die Aufgabe abgebrochen; hatte sie ins Gerät geschrieben, bekommt es seine "
          "Wörter wie vorgefunden zurück",
          "SIGHUP stopped the task; where it had written to the meter, the meter gets its words "
          "as found back"}},
        {ExitCode(130),
         {"SIGINT (Strg+C) hat die Aufgabe abgebrochen, sonst wie 129",
          "SIGINT (Ctrl+C) stopped the task, else as 129"}},
        {ExitCode(143),
         {"SIGTERM hat die Aufgabe abgebrochen, sonst wie 129",
          "SIGTERM stopped the task, else as 129"}},
    };
    return table;
}

// Finds an option's row by key with a linear search over the thirty rows of optionTable.
const OptionEntry &optionEntry(OptionKey key)
{
    // The first row with the key is returned; each key appears once in the table, so row order
    // does not change the result.
    for (const OptionEntry &o : optionTable())
        if (o.key == key) return o;
    // A key without a row falls back to the first row, --port, so a valid reference is always
    // returned. A new OptionKey needs its row in optionTable, or it would be shown with --port's
    // names and help.
    return optionTable().first(); // every key has its row
}

// Uses the same linear search as optionEntry, here over the thirteen command rows.
const CommandEntry &commandEntry(Command command)
{
    // Each Command appears in exactly one row, so the first match is the only one.
    for (const CommandEntry &c : commandTable())
        if (c.command == command) return c;
    // A command without a row falls back to the first row, show, so a new Command needs its row in
    // commandTable.
    return commandTable().first(); // every command has its row
}

// Maps the word typed on the command line to its row. The comparison with QLatin1String is exact
// and case-sensitive, so "Show" or "sh" find nothing.
const CommandEntry *findCommand(const QString &name)
{
    // Every name in the table is distinct, so at most one row can match.
    for (const CommandEntry &c : commandTable())
        if (name == QLatin1String(c.name)) return &c;
    // An unknown word, an empty string or an option such as --help all end here, since no command
    // name is empty or starts with a dash; the caller decides what to report.
    return nullptr;
}

// Lists the seven general options: the port and device, the language, JSON, --verify, help and
// version.
const QList<OptionKey> &generalOptions()
{
    static const QList<OptionKey> keys{K::Port,   K::Device, K::Lang,   K::Json,
                                       K::Verify, K::Help,   K::Version};
    return keys;
}

// Lists the six groups withJob appends, one key each, describing the instrument and the job for
// the history and the report. Their order here is the order they are appended.
const QList<OptionGroup> &jobOptions()
{
    static const QList<OptionGroup> groups{{{K::Tag}},      {{K::Serial}},     {{K::Customer}},
                                           {{K::Location}}, {{K::Technician}}, {{K::Company}}};
    return groups;
}

// Lists the three options named as common: Lang, Json and Help.
const QList<OptionKey> &commonOptions()
{
    static const QList<OptionKey> keys{K::Lang, K::Json, K::Help};
    return keys;
}

// Builds the full list of groups a command accepts. For a command that uses a port, the
// Port/Device pair comes first as one group with its second member true. Then come the row's own
// groups, and finally Lang and Json, each in a group of its own. Help and Version are not added.
// For example, probe, whose row has no groups, gets {Port, Device}, {Lang}, {Json}, while show
// gets {Test}, {Lang}, {Json}.
QList<OptionGroup> allOptionGroups(const CommandEntry &command)
{
    // Nothing is cached: each call builds a new list from the table row.
    QList<OptionGroup> groups;
    if (command.usesPort) groups << OptionGroup{{K::Port, K::Device}, true};
    // The row's own groups keep their table order, with withJob's job and reference groups at
    // their end.
    groups << command.options;
    // Lang and Json come last for every command, after any job or reference groups.
    groups << OptionGroup{{K::Lang}} << OptionGroup{{K::Json}};
    return groups;
}

// Picks the placeholder from the row's German and English pair by language; OutputDig, for
// example, gives DATEI.dig or FILE.dig. Flags with V::None hold empty strings in both.
QString valueName(const OptionEntry &option, int language)
{
    return say(option.valueName, language);
}

// Gives the placeholder for a command's operand, spelled as the help texts spell it.
QString operandName(ValueKind operand, int language)
{
    switch (operand) {
    // Only language 1 gives the English FILE.dig; 0 and any other value give the German DATEI.dig.
    case V::SettingsFile:
        return language == 1 ? QStringLiteral("FILE.dig") : QStringLiteral("DATEI.dig");
    // A history ID is written the same way in both languages.
    case V::Record:
        return QStringLiteral("ID");
    // V::None and every other kind have no operand, so the name is empty.
    default:
        return {};
    }
}

} // namespace zor::cli
