#include "cli/Options.h"

#include "config/CharacteristicPicture.h"
#include "platform/Version.h"
#include "texts/Phrase.h"

#include <QRegularExpression>
#include <array>

namespace zor::cli {

namespace {

struct CommandInfo
{
    Command command;
    const char *name;
    bool takesFile;
    bool usesPort;
    QStringList ownOptions; // beyond --lang, --json and --help
    Phrase help;
    bool takesRecord = false; // the positional argument is a history ID, not a file
};

const Phrase kGeneralHelp{
    "zorcfg - das Einbaumessgerät 48x24 von der Kommandozeile\n"
    "\n"
    "Aufruf: zorcfg BEFEHL [DATEI.dig] [OPTIONEN]\n"
    "\n"
    "Befehle:\n"
    "  show DATEI.dig [--test WERT]      Konfiguration, Skalierung, Wörter und Testanzeige der "
    "Datei (ohne Gerät)\n"
    "  read --port COMn [-o DATEI.dig]   die Konfiguration des Geräts lesen\n"
    "  write DATEI.dig --port COMn       die Konfiguration der Datei ins Gerät schreiben\n"
    "  verify DATEI.dig --port COMn      das Gerät lesen und mit der Datei vergleichen\n"
    "  calibrate DATEI.dig --port COMn   das Gerät mit eingetippten Anzeigen kalibrieren, dann "
    "die Datei schreiben\n"
    "  series DATEI.dig --port COMn [--log DATEI.csv]\n"
    "                                    die Datei in ein Gerät nach dem anderen schreiben\n"
    "  ports [--assign COMn=GERÄT | --unassign COMn]\n"
    "                                    die gefundenen Schnittstellen und wohin COM1 bis COM4\n"
    "                                    führen\n"
    "  plot DATEI.dig -o BILD.svg|BILD.png [--test WERT]\n"
    "                                    die Kennlinie der Datei als Bild (ohne Gerät)\n"
    "  history [-n N]                    die letzten Aufgaben aus dem Verlauf\n"
    "  report ID -o DATEI.pdf            der Servicebericht einer Aufgabe des Verlaufs\n"
    "  restore ID --port COMn            die Wörter einer Aufgabe wie vorgefunden zurückschreiben\n"
    "\n"
    "Optionen:\n"
    "  --port COMn     Schnittstelle COM1 bis COM4: das Gerät in $ZOR_COMn, sonst das\n"
    "                  COMn zugeordnete (zorcfg ports), sonst /dev/ttyUSB<n-1>\n"
    "  --device PFAD   diese serielle Schnittstelle statt --port (heißt in Meldungen und "
    "Dateien COM1)\n"
    "  --lang de|en    Sprache aller Meldungen (Vorgabe: aus LC_ALL, LC_MESSAGES, LANG)\n"
    "  --json          ein JSON-Objekt auf der Standardausgabe statt Text\n"
    "  --verify        write, calibrate, series: das Gerät nach dem Schreiben zurücklesen und\n"
    "                  alle 16 Wörter vergleichen (Unterschiede: Rückgabewert 1)\n"
    "  --help          dieser Text; zorcfg BEFEHL --help erklärt einen Befehl\n"
    "  --version       die Version\n"
    "\n"
    "Daten gehen auf die Standardausgabe, Fortschritt und Meldungen auf die "
    "Standardfehlerausgabe.\n"
    "Jede Aufgabe mit dem Gerät kommt in den Verlauf (~/.local/share/zor48x24/history.sqlite).\n"
    "Rückgabewerte: 0 erledigt, 1 verify fand Unterschiede, 2 Aufruf, 3 Schnittstelle, Interface\n"
    "oder Gerät antwortete nicht oder falsch, 4 eine Datei ließ sich nicht lesen oder schreiben.\n"
    "\n"
    "Beispiel:\n"
    "  zorcfg write tank3.dig --port COM2\n",
    "zorcfg - the 48x24 panel meter from the command line\n"
    "\n"
    "Usage: zorcfg COMMAND [FILE.dig] [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  show FILE.dig [--test VALUE]      the file's configuration, scaling, words and test "
    "display (no device)\n"
    "  read --port COMn [-o FILE.dig]    read the meter's configuration\n"
    "  write FILE.dig --port COMn        write the file's configuration into the meter\n"
    "  verify FILE.dig --port COMn       read the meter and compare it with the file\n"
    "  calibrate FILE.dig --port COMn    calibrate the meter with typed readings, then write "
    "the file\n"
    "  series FILE.dig --port COMn [--log FILE.csv]\n"
    "                                    write the file into one meter after another\n"
    "  ports [--assign COMn=DEVICE | --unassign COMn]\n"
    "                                    the serial ports found and where COM1 to COM4 lead\n"
    "  plot FILE.dig -o OUT.svg|OUT.png [--test VALUE]\n"
    "                                    the file's characteristic as a picture (no device)\n"
    "  history [-n N]                    the latest tasks from the history\n"
    "  report ID -o FILE.pdf             the service report of a task in the history\n"
    "  restore ID --port COMn            write a task's words as found back\n"
    "\n"
    "Options:\n"
    "  --port COMn     serial port COM1 to COM4: the device in $ZOR_COMn, else the one\n"
    "                  assigned to COMn (zorcfg ports), else /dev/ttyUSB<n-1>\n"
    "  --device PATH   this serial device instead of --port (called COM1 in messages and "
    "files)\n"
    "  --lang de|en    language of every message (default: from LC_ALL, LC_MESSAGES, LANG)\n"
    "  --json          one JSON object on standard output instead of text\n"
    "  --verify        write, calibrate, series: read the meter back after the write and\n"
    "                  compare all 16 words (differences: exit code 1)\n"
    "  --help          this text; zorcfg COMMAND --help explains a command\n"
    "  --version       the version\n"
    "\n"
    "Data goes to standard output, progress and messages to standard error.\n"
    "Every task with the meter goes into the history (~/.local/share/zor48x24/history.sqlite).\n"
    "Exit codes: 0 done, 1 verify found differences, 2 usage, 3 port, interface or meter\n"
    "did not answer or answered wrongly, 4 a file could not be read or written.\n"
    "\n"
    "Example:\n"
    "  zorcfg write tank3.dig --port COM2\n"};

const std::array<CommandInfo, 11> &commands()
{
    static const std::array<CommandInfo, 11> table{{
        {Command::Show,
         "show",
         true,
         false,
         {QStringLiteral("--test")},
         {"Aufruf: zorcfg show DATEI.dig [--test WERT] [--lang de|en] [--json]\n"
          "\n"
          "Zeigt die Konfiguration aus DATEI.dig ohne Gerät: die Felder, die daraus\n"
          "berechneten Werte Slope, ZeroDisplay und FullScaleDisplay und die 16 Wörter, die\n"
          "ein Schreiben senden würde (die Wörter 0, 2 und 8 gehören dem Gerät und gehen zurück,\n"
          "wie sie gelesen wurden). Für das Testsignal (--test WERT, sonst Testin1 der Datei)\n"
          "zeigt er die Anzeige und den Grenzwertkontakt wie das Testfeld des Hauptfensters.\n"
          "WERT nimmt '.' oder ','. Eine Datei, deren Skalierung sich nicht berechnen lässt,\n"
          "gibt den Rückgabewert 4.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg show tank3.dig --test 12.5\n",
          "Usage: zorcfg show FILE.dig [--test VALUE] [--lang de|en] [--json]\n"
          "\n"
          "Shows the configuration stored in FILE.dig without a device: the fields, the\n"
          "derived Slope, ZeroDisplay and FullScaleDisplay, and the 16 words a write task\n"
          "would send (words 0, 2 and 8 are the meter's own and go back as read). For the\n"
          "test input (--test VALUE, else the file's Testin1) it shows the display text and\n"
          "the limit contact as the main window's test panel does. VALUE takes '.' or ','.\n"
          "A file whose scaling cannot be computed gives exit code 4.\n"
          "\n"
          "Example:\n"
          "  zorcfg show tank3.dig --test 12.5\n"}},
        {Command::Read,
         "read",
         false,
         true,
         {QStringLiteral("-o"), QStringLiteral("--output")},
         {"Aufruf: zorcfg read (--port COMn | --device PFAD) [-o DATEI.dig] [--lang de|en] "
          "[--json]\n"
          "\n"
          "Liest die Konfiguration des Geräts und gibt sie aus. Wie im Desktop-Programm\n"
          "werden die gelesenen Wörter unverändert zurückgeschrieben und das Gerät neu\n"
          "gestartet. Mit -o wird die Konfiguration als Einstellungsdatei gespeichert; was das\n"
          "Gerät nicht enthält, kommt aus den Werten des ersten Starts (Bereich 20 mA, die\n"
          "Schnittstelle von --port, Gerät und Signal an, Testin1 10, die Sprache von --lang).\n"
          "Enthält das Gerät Werte, die ein parametriertes Gerät nicht haben kann, werden sie\n"
          "genannt, nichts wird gespeichert, und der Rückgabewert ist 3.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg read --port COM1 -o vom-geraet.dig\n",
          "Usage: zorcfg read (--port COMn | --device PATH) [-o FILE.dig] [--lang de|en] "
          "[--json]\n"
          "\n"
          "Reads the meter's configuration and prints it. As in the desktop program the\n"
          "words read are written back unchanged and the meter is restarted. With -o the\n"
          "configuration is saved as a settings file; what the meter does not hold takes the\n"
          "first-run values (range 20 mA, the port of --port, device and signal on, Testin1\n"
          "10, the language of --lang). When the meter holds values no configured meter can\n"
          "hold, they are named, nothing is saved, and the exit code is 3.\n"
          "\n"
          "Example:\n"
          "  zorcfg read --port COM1 -o from-meter.dig\n"}},
        {Command::Write,
         "write",
         true,
         true,
         {QStringLiteral("--verify")},
         {"Aufruf: zorcfg write DATEI.dig (--port COMn | --device PFAD) [--verify] [--lang de|en] "
          "[--json]\n"
          "\n"
          "Schreibt die Konfiguration aus DATEI.dig ins Gerät: das Gerät wird zuerst gelesen,\n"
          "seine Kalibrierwörter bleiben, dann werden die Konfigurationswörter geschrieben\n"
          "und das Gerät neu gestartet. Eine Konfiguration, die das Gerät nicht aufnehmen\n"
          "kann, wird abgelehnt, bevor etwas gesendet wird (Rückgabewert 4). Mit --verify\n"
          "wird das Gerät danach zurückgelesen; ein Wort, das es nicht gespeichert hat, gibt\n"
          "den Rückgabewert 1.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg write tank3.dig --port COM2\n",
          "Usage: zorcfg write FILE.dig (--port COMn | --device PATH) [--verify] [--lang de|en]\n"
          "       [--json]\n"
          "\n"
          "Writes the configuration of FILE.dig into the meter: the meter is read first,\n"
          "its calibration words are kept, then the configuration words are written and the\n"
          "meter is restarted. A configuration the meter cannot hold is refused before\n"
          "anything is sent (exit code 4). With --verify the meter is read back afterwards;\n"
          "a word it did not store gives exit code 1.\n"
          "\n"
          "Example:\n"
          "  zorcfg write tank3.dig --port COM2\n"}},
        {Command::Verify,
         "verify",
         true,
         true,
         {},
         {"Aufruf: zorcfg verify DATEI.dig (--port COMn | --device PFAD) [--lang de|en] "
          "[--json]\n"
          "\n"
          "Liest das Gerät (seine Wörter werden unverändert zurückgeschrieben) und vergleicht\n"
          "seine Konfiguration Feld für Feld mit DATEI.dig, in der Auflösung des Geräts.\n"
          "Rückgabewert 0, wenn sie gleich sind, 1 mit den abweichenden Feldern.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg verify tank3.dig --port COM2 || echo \"Gerät weicht ab\"\n",
          "Usage: zorcfg verify FILE.dig (--port COMn | --device PATH) [--lang de|en] [--json]\n"
          "\n"
          "Reads the meter (its words are written back unchanged) and compares its\n"
          "configuration with FILE.dig field by field, at the meter's resolution. Exit code\n"
          "0 when they are equal, 1 with the differing fields listed.\n"
          "\n"
          "Example:\n"
          "  zorcfg verify tank3.dig --port COM2 || echo \"meter differs\"\n"}},
        {Command::Calibrate,
         "calibrate",
         true,
         true,
         {QStringLiteral("--verify")},
         {"Aufruf: zorcfg calibrate DATEI.dig (--port COMn | --device PFAD) [--verify]\n"
          "       [--lang de|en] [--json]\n"
          "\n"
          "Kalibriert das Gerät gegen das über RTS geschaltete Referenzsignal und schreibt\n"
          "dann die Konfiguration aus DATEI.dig. Zweimal fragt er nach der Anzeige des Geräts:\n"
          "der Offset-Anzeige (ohne Eingangssignal) und der Verstärkungs-Anzeige (mit Signal),\n"
          "jede als ganze Zahl in einer Zeile der Standardeingabe; eine ungültige wird bis zu\n"
          "dreimal neu erfragt. Endet die Kalibrierung, nachdem sie ins Gerät geschrieben hat,\n"
          "vorzeitig (Eingabe zu Ende, fehlgeschlagener Durchgang), werden die Wörter wie\n"
          "vorgefunden sofort zurückgeschrieben. --verify wie bei write.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg calibrate tank3.dig --port COM1\n"
          "  printf '3\\n1998\\n' | zorcfg calibrate tank3.dig --port COM1\n",
          "Usage: zorcfg calibrate FILE.dig (--port COMn | --device PATH) [--verify]\n"
          "       [--lang de|en] [--json]\n"
          "\n"
          "Calibrates the meter against the reference signal switched by RTS, then writes\n"
          "the configuration of FILE.dig. It asks twice for what the meter's display shows:\n"
          "the offset reading (no input signal) and the gain reading (signal applied), each a\n"
          "whole number typed as one line on standard input; an invalid one is asked again up\n"
          "to three times. When the calibration stops after it has written to the meter (the\n"
          "input ended, a pass failed), the meter's words as found are written back at once.\n"
          "--verify as for write.\n"
          "\n"
          "Example:\n"
          "  zorcfg calibrate tank3.dig --port COM1\n"
          "  printf '3\\n1998\\n' | zorcfg calibrate tank3.dig --port COM1\n"}},
        {Command::Series,
         "series",
         true,
         true,
         {QStringLiteral("--log"), QStringLiteral("--verify")},
         {"Aufruf: zorcfg series DATEI.dig (--port COMn | --device PFAD) [--log DATEI.csv]\n"
          "       [--verify] [--lang de|en] [--json]\n"
          "\n"
          "Schreibt DATEI.dig in ein Gerät nach dem anderen. Nach jedem Gerät Enter für das\n"
          "nächste, oder q und Enter zum Aufhören. Mit --log kommt je Gerät eine CSV-Zeile\n"
          "(Zeit mit UTC-Abstand, die .dig-Datei, das Ergebnis, die 16 geschriebenen Wörter)\n"
          "in DATEI.csv, unter einer Kopfzeile. Rückgabewert 0, wenn jedes Gerät geschrieben\n"
          "wurde, 3, wenn eines scheiterte. Mit --verify wird jedes Gerät zurückgelesen\n"
          "(Spalte verify: equal oder differs; Unterschiede allein geben Rückgabewert 1).\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg series tank3.dig --port COM2 --log tank3-serie.csv\n",
          "Usage: zorcfg series FILE.dig (--port COMn | --device PATH) [--log FILE.csv]\n"
          "       [--verify] [--lang de|en] [--json]\n"
          "\n"
          "Writes FILE.dig into one meter after another. After each meter press Enter for\n"
          "the next one, or q and Enter to stop. With --log one CSV line per meter (time with\n"
          "its UTC offset, the .dig file, the result, the 16 words written) is appended to\n"
          "FILE.csv, under a header line. Exit code 0 when every meter was written, 3 when\n"
          "one failed. With --verify every meter is read back (column verify: equal or\n"
          "differs; differences alone give exit code 1).\n"
          "\n"
          "Example:\n"
          "  zorcfg series tank3.dig --port COM2 --log tank3-series.csv\n"}},
        {Command::Ports,
         "ports",
         false,
         false,
         {QStringLiteral("--assign"), QStringLiteral("--unassign")},
         {"Aufruf: zorcfg ports [--assign COMn=GERÄT | --unassign COMn] [--lang de|en] [--json]\n"
          "\n"
          "Nennt die seriellen Schnittstellen dieses Rechners (keine wird geöffnet) und das\n"
          "Gerät, das COM1 bis COM4 öffnen, mit seiner Herkunft: $ZOR_COMn, wenn gesetzt,\n"
          "sonst das COMn zugeordnete Gerät, sonst /dev/ttyUSB<n-1>. --assign ordnet GERÄT\n"
          "für diesen Benutzer COMn zu; ein USB-Adapter wird unter seinem Namen in\n"
          "/dev/serial/by-id behalten und bleibt so COMn an jeder Buchse. --unassign gibt COMn\n"
          "seine Vorgabe zurück. zor48x24 und jedes --port nutzen dieselbe Zuordnung.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg ports --assign COM2=/dev/ttyUSB0\n",
          "Usage: zorcfg ports [--assign COMn=DEVICE | --unassign COMn] [--lang de|en] [--json]\n"
          "\n"
          "Lists the serial ports found on this machine (none is opened) and the device each\n"
          "of COM1 to COM4 opens, with where it comes from: $ZOR_COMn when set, else the\n"
          "device assigned to COMn, else /dev/ttyUSB<n-1>. --assign keeps DEVICE for COMn for\n"
          "this user; a USB adapter is kept by its /dev/serial/by-id name, so that it stays\n"
          "COMn in any socket. --unassign gives COMn back to its default. zor48x24 and every\n"
          "--port use the same assignments.\n"
          "\n"
          "Example:\n"
          "  zorcfg ports --assign COM2=/dev/ttyUSB0\n"}},
        {Command::Plot,
         "plot",
         true,
         false,
         {QStringLiteral("-o"), QStringLiteral("--output"), QStringLiteral("--test")},
         {"Aufruf: zorcfg plot DATEI.dig -o BILD.svg|BILD.png [--test WERT] [--lang de|en] "
          "[--json]\n"
          "\n"
          "Zeichnet die Kennlinie aus DATEI.dig, wie das Kennlinien-Fenster des Desktop-\n"
          "Programms sie zeigt: die Anzeige über dem Eingangsbereich mit ihren Grenzen, die\n"
          "beiden Skalierpunkte, die Schwellen ON und OFF des Grenzwertkontakts und das\n"
          "Testsignal (--test WERT, sonst Testin1 der Datei). Die Endung von -o wählt SVG oder\n"
          "PNG (960 x 600, das PNG mit doppelt so vielen Bildpunkten); die Texte folgen --lang.\n"
          "Eine Datei, deren Skalierung sich nicht berechnen lässt, gibt den Rückgabewert 4.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg plot tank3.dig -o tank3.svg --test 12.5\n",
          "Usage: zorcfg plot FILE.dig -o OUT.svg|OUT.png [--test VALUE] [--lang de|en] "
          "[--json]\n"
          "\n"
          "Draws the characteristic of FILE.dig as the desktop program's characteristic\n"
          "window shows it: the display over the input range with its limits, the two\n"
          "scaling points, the limit contact's ON and OFF thresholds and the test input\n"
          "(--test VALUE, else the file's Testin1). The suffix of -o picks SVG or PNG\n"
          "(960 x 600, the PNG at twice the pixels); the texts follow --lang. A file whose\n"
          "scaling cannot be computed gives exit code 4.\n"
          "\n"
          "Example:\n"
          "  zorcfg plot tank3.dig -o tank3.svg --test 12.5\n"}},
        {Command::History,
         "history",
         false,
         false,
         {QStringLiteral("-n")},
         {"Aufruf: zorcfg history [-n N] [--lang de|en] [--json]\n"
          "\n"
          "Zeigt die letzten N Aufgaben mit dem Gerät (Vorgabe 20), die neueste zuerst: ID,\n"
          "Zeit, Programm, Aufgabe, Schnittstelle, Ergebnis. Mit --json jede mit den Wörtern\n"
          "wie vorgefunden und wie hinterlassen, den Kalibrier-Anzeigen und der .dig-Datei.\n"
          "zor48x24 und zorcfg schreiben in denselben Verlauf.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg history -n 5\n",
          "Usage: zorcfg history [-n N] [--lang de|en] [--json]\n"
          "\n"
          "Shows the latest N tasks with the meter (default 20), newest first: ID, time,\n"
          "program, task, port, result. With --json each with the words as found and as\n"
          "left, the calibration readings and the .dig file. zor48x24 and zorcfg write into\n"
          "the same history.\n"
          "\n"
          "Example:\n"
          "  zorcfg history -n 5\n"}},
        {Command::Report,
         "report",
         true,
         false,
         {QStringLiteral("-o"), QStringLiteral("--output")},
         {"Aufruf: zorcfg report ID -o DATEI.pdf [--lang de|en] [--json]\n"
          "\n"
          "Schreibt den Servicebericht der Aufgabe ID aus dem Verlauf (last: die neueste) als\n"
          "PDF: Datum und Zeit, Schnittstelle und Gerät, die Werte wie vorgefunden und wie\n"
          "hinterlassen mit markierten Unterschieden, die Kalibrier-Anzeigen, fünf Prüfpunkte\n"
          "und Zeilen für Name und Unterschrift, in der Sprache von --lang.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg report last -o bericht.pdf\n",
          "Usage: zorcfg report ID -o FILE.pdf [--lang de|en] [--json]\n"
          "\n"
          "Writes the service report of task ID from the history (last: the newest) as a\n"
          "PDF: date and time, port and device, the values as found and as left with the\n"
          "differences marked, the calibration readings, five test inputs, and lines for\n"
          "name and signature, in the language of --lang.\n"
          "\n"
          "Example:\n"
          "  zorcfg report last -o report.pdf\n"},
         true},
        {Command::Restore,
         "restore",
         true,
         true,
         {},
         {"Aufruf: zorcfg restore ID (--port COMn | --device PFAD) [--lang de|en] [--json]\n"
          "\n"
          "Schreibt die Wörter, die die Aufgabe ID des Verlaufs (last: die neueste) im Gerät\n"
          "vorfand, genau so zurück, die Kalibrierwörter eingeschlossen, liest sie zurück und\n"
          "vergleicht alle 16. Rückgabewert 0, wenn das Gerät sie hält, 1, wenn es ein Wort\n"
          "nicht gespeichert hat, 3 bei einem Fehler der Übertragung.\n"
          "\n"
          "Beispiel:\n"
          "  zorcfg restore 17 --port COM1\n",
          "Usage: zorcfg restore ID (--port COMn | --device PATH) [--lang de|en] [--json]\n"
          "\n"
          "Writes the words that task ID of the history (last: the newest) found in the\n"
          "meter back exactly, calibration words included, reads them back and compares all\n"
          "16. Exit code 0 when the meter holds them, 1 when it did not store a word, 3 when\n"
          "the transfer failed.\n"
          "\n"
          "Example:\n"
          "  zorcfg restore 17 --port COM1\n"},
         true},
    }};
    return table;
}

const CommandInfo *findCommand(const QString &name)
{
    for (const CommandInfo &info : commands())
        if (name == QLatin1String(info.name)) return &info;
    return nullptr;
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

const QStringList kValueOptions{
    QStringLiteral("--port"), QStringLiteral("--device"), QStringLiteral("--lang"),
    QStringLiteral("-o"),     QStringLiteral("--output"), QStringLiteral("--log"),
    QStringLiteral("--test"), QStringLiteral("--assign"), QStringLiteral("--unassign"),
    QStringLiteral("-n")};

std::optional<int> comPortNumber(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-4])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// The usage errors, "%1" the argument at fault.
const Phrase kNoCommand{"kein Befehl angegeben; zorcfg --help nennt die Befehle",
                        "no command given; zorcfg --help lists the commands"};
const Phrase kUnknownCommand{"unbekannter Befehl '%1'; zorcfg --help nennt die Befehle",
                             "unknown command '%1'; zorcfg --help lists the commands"};
const Phrase kUnknownOption{"unbekannte Option %1", "unknown option %1"};
const Phrase kNotAnOptionOf{"%1 ist keine Option von %2", "%1 is not an option of %2"};
const Phrase kGivenTwice{"%1 ist doppelt angegeben", "%1 is given twice"};
const Phrase kTakesNoValue{"%1 nimmt keinen Wert", "%1 takes no value"};
const Phrase kNeedsValue{"%1 braucht einen Wert", "%1 needs a value"};
const Phrase kLanguageValue{"--lang nimmt de oder en, nicht '%1'", "--lang takes de or en, not '%1'"};
const Phrase kTestValue{"--test nimmt eine Zahl, nicht '%1'", "--test takes a number, not '%1'"};
const Phrase kUnexpected{"unerwartetes Argument '%1'", "unexpected argument '%1'"};
const Phrase kFileMissing{"die Einstellungsdatei DATEI.dig fehlt",
                          "the settings file FILE.dig is missing"};
const Phrase kPortAndDevice{"entweder --port oder --device angeben, nicht beides",
                            "give either --port or --device, not both"};
const Phrase kPortNeeded{"--port COMn oder --device PFAD wird gebraucht",
                         "--port COMn or --device PATH is needed"};
const Phrase kRecordMissing{"die ID fehlt: eine Nummer aus zorcfg history, oder last",
                            "the ID is missing: a number from zorcfg history, or last"};
const Phrase kRecordValue{"ID nimmt eine Nummer aus zorcfg history oder last, nicht '%1'",
                          "ID takes a number from zorcfg history or last, not '%1'"};
const Phrase kCountValue{"-n nimmt eine Anzahl ab 1, nicht '%1'",
                         "-n takes a count from 1, not '%1'"};
const Phrase kOutputNeeded{"-o DATEI.pdf wird gebraucht", "-o FILE.pdf is needed"};
const Phrase kPortValue{"--port nimmt COM1 bis COM4, nicht '%1'",
                        "--port takes COM1 to COM4, not '%1'"};
const Phrase kAssignAndUnassign{"entweder --assign oder --unassign angeben, nicht beides",
                                "give either --assign or --unassign, not both"};
const Phrase kAssignValue{"--assign nimmt COMn=GERÄT (COM1 bis COM4), nicht '%1'",
                          "--assign takes COMn=DEVICE (COM1 to COM4), not '%1'"};
const Phrase kUnassignValue{"--unassign nimmt COM1 bis COM4, nicht '%1'",
                            "--unassign takes COM1 to COM4, not '%1'"};
const Phrase kPictureNeeded{"-o BILD.svg oder -o BILD.png wird gebraucht",
                            "-o OUT.svg or -o OUT.png is needed"};
const Phrase kPictureSuffix{"-o nimmt einen Namen auf .svg oder .png, nicht '%1'",
                            "-o takes a name ending in .svg or .png, not '%1'"};

// --lang as given anywhere in the arguments, so that even a usage error speaks it.
std::optional<int> givenLanguage(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QLatin1String("--lang") && i + 1 < args.size())
            value = args[i + 1];
        else if (args[i].startsWith(QLatin1String("--lang=")))
            value = args[i].mid(7);
        else
            continue;
        if (value == QLatin1String("de")) return 0;
        if (value == QLatin1String("en")) return 1;
    }
    return std::nullopt;
}

} // namespace

QString commandName(Command c)
{
    for (const CommandInfo &info : commands())
        if (info.command == c) return QLatin1String(info.name);
    return {};
}

int languageFromEnvironment(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    for (const QString &value : {lcAll, lcMessages, lang})
        if (!value.isEmpty()) return value.startsWith(QLatin1String("de")) ? 0 : 1;
    return 1;
}

std::optional<double> parseTestValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

ParsedArguments parseArguments(const QStringList &args, int defaultLanguage)
{
    ParsedArguments p;
    p.language = givenLanguage(args).value_or(defaultLanguage);
    p.json = args.contains(QStringLiteral("--json"));
    const int l = p.language;
    const auto usage = [&p](const QString &line) {
        p.error = line;
        return p;
    };

    if (args.isEmpty()) return usage(say(kNoCommand, l));
    if (isHelp(args.first())) {
        p.help = say(kGeneralHelp, l);
        return p;
    }
    if (args.first() == QLatin1String("--version")) {
        p.help = QStringLiteral("zorcfg ") + programVersion() + u'\n';
        return p;
    }
    const CommandInfo *info = findCommand(args.first());
    if (!info) return usage(say(kUnknownCommand, l).arg(args.first()));
    const QString prefix = QLatin1String(info->name) + QStringLiteral(": ");
    for (const QString &arg : args)
        if (isHelp(arg)) {
            p.help = say(info->help, l);
            return p;
        }

    Options o;
    o.command = info->command;
    o.language = l;
    QStringList positional;
    QStringList seen;
    QString device;
    QString port;
    QString assign;
    QString unassign;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (!arg.startsWith(u'-') || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        std::optional<QString> value;
        const qsizetype eq = arg.indexOf(u'=');
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg.truncate(eq);
        }
        const bool common = arg == QLatin1String("--lang") || arg == QLatin1String("--json");
        const bool portOption = arg == QLatin1String("--port") || arg == QLatin1String("--device");
        const bool flag = arg == QLatin1String("--json") || arg == QLatin1String("--verify");
        const bool known = common || portOption || flag || kValueOptions.contains(arg);
        if (!known) return usage(prefix + say(kUnknownOption, l).arg(arg));
        if (!common && !(portOption && info->usesPort) && !info->ownOptions.contains(arg))
            return usage(prefix + say(kNotAnOptionOf, l).arg(arg, QLatin1String(info->name)));
        const QString key = arg == QLatin1String("--output") ? QStringLiteral("-o") : arg;
        if (seen.contains(key)) return usage(prefix + say(kGivenTwice, l).arg(arg));
        seen << key;

        if (flag) {
            if (value) return usage(prefix + say(kTakesNoValue, l).arg(arg));
            (arg == QLatin1String("--json") ? o.json : o.verify) = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) return usage(prefix + say(kNeedsValue, l).arg(arg));
            value = args.at(++i);
        }
        if (value->isEmpty()) return usage(prefix + say(kNeedsValue, l).arg(arg));
        if (arg == QLatin1String("--lang")) {
            if (*value != QLatin1String("de") && *value != QLatin1String("en"))
                return usage(prefix + say(kLanguageValue, l).arg(*value));
        } else if (arg == QLatin1String("--port")) {
            port = *value;
        } else if (arg == QLatin1String("--device")) {
            device = *value;
        } else if (key == QLatin1String("-o")) {
            o.output = *value;
        } else if (arg == QLatin1String("--log")) {
            o.log = *value;
        } else if (arg == QLatin1String("-n")) {
            bool ok = false;
            o.count = value->toInt(&ok);
            if (!ok || o.count < 1) return usage(prefix + say(kCountValue, l).arg(*value));
        } else if (arg == QLatin1String("--test")) {
            if (!parseTestValue(*value)) return usage(prefix + say(kTestValue, l).arg(*value));
            o.test = *value;
        } else if (arg == QLatin1String("--assign")) {
            assign = *value;
        } else if (arg == QLatin1String("--unassign")) {
            unassign = *value;
        }
    }

    const int wanted = info->takesFile ? 1 : 0;
    if (positional.size() > wanted)
        return usage(prefix + say(kUnexpected, l).arg(positional.at(wanted)));
    if (positional.size() < wanted)
        return usage(prefix + say(info->takesRecord ? kRecordMissing : kFileMissing, l));
    if (info->takesRecord) {
        o.record = positional.first();
        static const QRegularExpression id(QStringLiteral("^([1-9][0-9]{0,17}|last)$"));
        if (!id.match(o.record).hasMatch()) return usage(prefix + say(kRecordValue, l).arg(o.record));
    } else if (wanted) {
        o.file = positional.first();
    }
    if (o.command == Command::Report && o.output.isEmpty())
        return usage(prefix + say(kOutputNeeded, l));

    if (o.command == Command::Plot) {
        if (o.output.isEmpty()) return usage(prefix + say(kPictureNeeded, l));
        if (!plot::pictureFormatOf(o.output)) return usage(prefix + say(kPictureSuffix, l).arg(o.output));
    }

    if (info->usesPort) {
        if (!port.isEmpty() && !device.isEmpty()) return usage(prefix + say(kPortAndDevice, l));
        if (port.isEmpty() && device.isEmpty()) return usage(prefix + say(kPortNeeded, l));
        PortChoice choice;
        if (!device.isEmpty()) {
            // The device stands in for COM1, as a file saved from it says.
            choice.devicePath = device;
        } else {
            const auto n = comPortNumber(port);
            if (!n) return usage(prefix + say(kPortValue, l).arg(port));
            choice.number = *n;
        }
        o.portName = QStringLiteral("COM%1").arg(choice.number);
        o.port = choice;
    }

    if (!assign.isEmpty() && !unassign.isEmpty()) return usage(prefix + say(kAssignAndUnassign, l));
    if (!assign.isEmpty()) {
        const qsizetype eq = assign.indexOf(u'=');
        const auto n = comPortNumber(assign.left(eq));
        if (eq < 0 || !n || eq + 1 >= assign.size())
            return usage(prefix + say(kAssignValue, l).arg(assign));
        o.assign = std::make_pair(*n, assign.mid(eq + 1));
    }
    if (!unassign.isEmpty()) {
        const auto n = comPortNumber(unassign);
        if (!n) return usage(prefix + say(kUnassignValue, l).arg(unassign));
        o.unassign = *n;
    }

    p.options = o;
    return p;
}

} // namespace zor::cli
