// The help texts of zorcfg, German and English.
#include "cli/HelpTexts.h"

namespace zor::cli {

namespace {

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

const Phrase kShowHelp{"Aufruf: zorcfg show DATEI.dig [--test WERT] [--lang de|en] [--json]\n"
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
          "  zorcfg show tank3.dig --test 12.5\n"};

const Phrase kReadHelp{"Aufruf: zorcfg read (--port COMn | --device PFAD) [-o DATEI.dig] [--lang de|en] "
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
          "  zorcfg read --port COM1 -o from-meter.dig\n"};

const Phrase kWriteHelp{"Aufruf: zorcfg write DATEI.dig (--port COMn | --device PFAD) [--verify] [--lang de|en] "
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
          "  zorcfg write tank3.dig --port COM2\n"};

const Phrase kVerifyHelp{"Aufruf: zorcfg verify DATEI.dig (--port COMn | --device PFAD) [--lang de|en] "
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
          "  zorcfg verify tank3.dig --port COM2 || echo \"meter differs\"\n"};

const Phrase kCalibrateHelp{"Aufruf: zorcfg calibrate DATEI.dig (--port COMn | --device PFAD) [--verify]\n"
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
          "  printf '3\\n1998\\n' | zorcfg calibrate tank3.dig --port COM1\n"};

const Phrase kSeriesHelp{"Aufruf: zorcfg series DATEI.dig (--port COMn | --device PFAD) [--log DATEI.csv]\n"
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
          "  zorcfg series tank3.dig --port COM2 --log tank3-series.csv\n"};

const Phrase kPortsHelp{"Aufruf: zorcfg ports [--assign COMn=GERÄT | --unassign COMn] [--lang de|en] [--json]\n"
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
          "  zorcfg ports --assign COM2=/dev/ttyUSB0\n"};

const Phrase kPlotHelp{"Aufruf: zorcfg plot DATEI.dig -o BILD.svg|BILD.png [--test WERT] [--lang de|en] "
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
          "  zorcfg plot tank3.dig -o tank3.svg --test 12.5\n"};

const Phrase kHistoryHelp{"Aufruf: zorcfg history [-n N] [--lang de|en] [--json]\n"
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
          "  zorcfg history -n 5\n"};

const Phrase kReportHelp{"Aufruf: zorcfg report ID -o DATEI.pdf [--lang de|en] [--json]\n"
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
          "  zorcfg report last -o report.pdf\n"};

const Phrase kRestoreHelp{"Aufruf: zorcfg restore ID (--port COMn | --device PFAD) [--lang de|en] [--json]\n"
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
          "  zorcfg restore 17 --port COM1\n"};

} // namespace

const Phrase &generalHelp()
{
    return kGeneralHelp;
}

const Phrase &commandHelp(Command c)
{
    switch (c) {
    case Command::Show:
        return kShowHelp;
    case Command::Read:
        return kReadHelp;
    case Command::Write:
        return kWriteHelp;
    case Command::Verify:
        return kVerifyHelp;
    case Command::Calibrate:
        return kCalibrateHelp;
    case Command::Series:
        return kSeriesHelp;
    case Command::Ports:
        return kPortsHelp;
    case Command::Plot:
        return kPlotHelp;
    case Command::History:
        return kHistoryHelp;
    case Command::Report:
        return kReportHelp;
    case Command::Restore:
        return kRestoreHelp;
    }
    return kGeneralHelp;
}

} // namespace zor::cli
