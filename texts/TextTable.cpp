#include "texts/TextTable.h"

namespace zor {



namespace {

struct TextEntry
{
    int entry;
    const char *german; // UTF-8
    const char *english;
};

// Entry 357 has no English text; its English slot is written empty on purpose.
constexpr TextEntry kTexts[] = {
    {0, "ZOR digitales Messgerät 48x24   Programmierung  V6.0",
     "ZOR digital display 48x24    configuration  V6.0"},
    {3, "&Datei", "&File"},
    {6, "&Kommunikation", "&communication"},
    {9, "Sprache/language: D", "language/Sprache: E"},
    {12, "&Hilfe", "&Help"},
    {15, "&Laden Einstellung", "&load configuration"},
    {18, "&Speichern Einstellung", "&save configuration"},
    {21, "E&xit Programm (Ende)", "e&xit program (quit)"},
    {24, "&Lesen Geräteparameter", "&read device configuration"},
    {27, "&Parameter neu programmieren", "&write device configuration"},
    {30, "&Kalibrieren und neu parametrieren", "&calibrate and write device configuration"},
    {36, "&Hilfe", "&Help"},
    {39, "&Info", "&about"},
    {60, " Eingangsbereich ", " input range "},
    {63, "Geräte-Typ:", "type:"},
    {66, " Dezimalpunkt ", " decimal point "},
    {69, "ohne", "none"},
    {72, " Grenzwert-Kontakt/LED ", " limit contact/LED "},
    {75, " Anzeige-Parametrierung ", " display scaling "},
    {78, "Art:", "type:"},
    {81, "Anzeige:", "polarity:"},
    {84, "Eingangssignal", "input signal"},
    {87, "Anzeige", "display"},
    {90, "wird angezeigt als:", "to be displayed as:"},
    {93, "Test der gewählten Konfiguration", "test of desired configuration"},
    {96, "Messgerät an", "device power on"},
    {99, "ext. Signal an", "ext. signal pass"},
    {102, "Parameter auslesen", "read configuration"},
    {105, "Gerät parametrieren", "write configuration"},
    {108, "Gerät kalibrieren und parametrieren", "calibrate and write device configuration"},
    {120, " aktuelles Parameterfile", " configuration file"},
    {123, " Gerätetyp auswählen (maximaler analoger Eingangswert - siehe Typenschild)",
     " choose device type (max. signal input - see manual)"},
    {126, " Position des Dezimalpunktes festsetzen", " set position of decimal point"},
    {129, " Hinweis:", " hint:"},
    {132,
     "die Geräte-Typ-Angabe hat keinen Einfluß auf die Gerätefunktion sondern ist nur eine "
     "Hilfsgröße für die Parametereingabe!",
     "choosing the type has no influence on the device functionality! It just eases the "
     "configuration!"},
    {135, "gewählte Spracheinstellung: Deutsch", "chosen language: english"},
    {138, "keine Berechnung möglich", "math error"},
    {141,
     "!!!WARNUNG!!! Werte negativer als -1999 werden am Gerät baurtbedingt ohne MINUS angezeigt "
     "!!!",
     "!!!WARNING!!! values below -1999 are shown without\"-\""},
    {144, "Wert war außerhalb des gültigen Bereichs!", "value exceeds valid data!"},
    {147, "die Eingangswerte müssen unterschiedlich sein!",
     "the input values have to be different"},
    {150, "Eingabefehler", "no valid input data"},
    {153, " hier einen analogen Eingangswert (1) eingeben!", " choose value of analog input (1)!"},
    {156, " hier einen analogen Eingangswert (2) eingeben!", " choose value of analog input (2)!"},
    {159, " digitale Anzeige bei analogem Eingangswert (1)",
     " displayed value at analog input (1)!"},
    {162, " digitale Anzeige bei analogem Eingangswert (2)",
     " displayed value at analog input (2)!"},
    {165, "Anzeige von Statusmeldungen", "general information"},
    {168,
     " beliebiger analoger Eingangswert zur Überprüfung der aktuellen Einstellungen (Parameter)",
     " check displayed data at this analog input"},
    {171, " Meßgerät kalibrieren (ohne Parameter zu verändern)",
     " calibrate device (without changing the configuration)"},
    {174, " Meßgerät parametrieren (angezeigte Konfiguration als Paramter übernehmen)",
     " configure device (send this configuration to device)"},
    {177, " Meßgerät kalibrieren und mit angezeigter Konfiguration paramtrieren",
     " calibrate device and send this configuration to the device"},
    {180, " parametrierte Anzeige für gewählten Eingangswert",
     " displayed data at device for the selected input value"},
    {183, " ausgewählte Schnittstelle seriell: ", " selected serial COMport: "},
    {186, " momentan ausgewählte serielle Schnittstelle",
     " selected serial port for communication to the device"},
    {189, " Die Datei %s  existiert bereits !!!  Überschreiben ?",
     " the file %s already exists ! Overwrite ?"},
    {192, "Einstellungen wurden gespeichert", "configuration saved"},
    {195, "Einstellungen geladen", "reading configuration ready"},
    {198, " digitale Anzeige, ab welcher der Grenzkontakt einschaltet",
     " displayed data when limit contact is switching on"},
    {201, " digitale Anzeige, ab welcher der Grenzkontakt ausschaltet",
     " displayed data when limit contact is switching off"},
    {204, " digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt einschaltet",
     " displayed data (dezimal point ignored) when limit contact is switching on"},
    {207, " digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt ausschaltet",
     " displayed data (dezimal point ignored) when limit contact is switching off"},
    {210, " Anzeigebereich  -  Momentan: positive und negative Werte",
     " diplayed data range - currently: positive and negative values"},
    {213,
     " Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!",
     " displayed data range - currently: only positive values; negative values are shown as \"0\""},
    {216,
     " Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen oberhalb der "
     "Einstellgrenze",
     " usage of limit contact - currently: closed above the limit"},
    {219,
     " Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen unterhalb der "
     "Einstellgrenze",
     " usage of limit contact - currently: closed below the limit"},
    {222, " Verhalten des Grenzwertkontaktes  -  Momentan: Grenzwertkontakt deaktiviert",
     " usage of limit contact - currently: not used -> no action"},
    {225, "gewähltes Verhalten des Grenzkontaktes:", "usage of limit contact:"},
    {228, "  Kontakt ON bei Anzeige <= ", "  contact ON at display <= "},
    {231, "  Kontakt OFF bei Anzeige >= ", "  contact OFF at display >= "},
    {234, "  Kontakt ON bei Anzeige >= ", "  contact ON at display >= "},
    {237, "  Kontakt OFF bei Anzeige <= ", "  contact OFF at display <= "},
    {240, " Grenzwert-Kontaktzustand (und LED-Anzeige) bei angegebenem Wert",
     " state of limit contact (and LED) at tested value"},
    {243, " Meßgeräteparameter auslesen (und als Vorgabeparameter übernehmen)",
     " read device configuration"},
    {246, "  kann nicht geöffnet werden", "  -error opening port-"},
    {249, " (eventuell bereits belegt)", " (perhaps already in use)"},
    {252,
     " wenn diese Funktion ausgewählt ist, dann wird das Messgerät an die Betriebsspannung gelegt",
     " device is powered if checkbox selected"},
    {255,
     " wenn diese Funktion ausgewählt ist, dann wird das externe Kalibriersignal zum Meßgerät "
     "durchgeschalten",
     " external calibration signal is connected to the device, if checkbox selected"},
    {300, "Abbruch", "cancel"},
    {303, "nochmal", "repeat"},
    {306, "fertig", "ready"},
    {309, "Kalibrier- und Parametrierdaten neu programmieren?",
     "calibrate device and transfer new configuration?"},
    {312, "Parametrierdaten neu programmieren?", "transfer new configuration?"},
    {315, "Kalibrierdaten neu programmieren?", "calibrate device?"},
    {318, "Gerät auslesen?", "read device configuration?"},
    {321, "Lese Daten von ", "reading data from "},
    {324, "Gerät auslesen", "read device configuration"},
    {327, "Kalibrier- und Parametrierdaten neu programmieren",
     "calibrate device and transfer new configuration"},
    {330, "Parametrierdaten neu programmieren", "transfer new configuration"},
    {333, "Übertragungsstrecke... O.K.", "connection... o.k."},
    {336, "Daten... O.K.", "data... o.k."},
    {339, "Übertragungsstrecke... O.K.", "connection... o.k."},
    {342, "Daten... O.K.", "data... o.k."},
    {345, "Fehler Empfang", "receive error"},
    {348, "Fehler auf Übertragungsstrecke", "transmission error"},
    {351, "kein Interface gefunden auf ", "could not find interface at "},
    {354, "ausgelesene Daten wurden als Vorgabeparameter übernommen",
     "received configuration transfered to desktop"},
    {357, "Rundungsfehler möglich!", ""},
    {360, "Das Gerät wurde mit den Vorgabewerten erfolgreich parametriert!",
     "device configuration successfull"},
    {363, "Offset-Abgleich", "adjust offset"},
    {366, "Bitte auf einen stabilen Anzeigewert warten (dauert wenige Sekunden)!",
     "please wait for the reading to stabilize! "},
    {369, "Danach mit Eingabetaste (ENTER) bestätigen!", "Then press ENTER"},
    {372, "Gerät erfolgreich kalibriert und parametriert",
     "device calibration and configuration successfull"},
    {375, "Verstärkungs-Abgleich", "adjust scale factor"},
    {378, "Gerät reprogrammieren...", "reprogram device..."},
    {381, "Gerät initialisieren...", "initialize device"},
    {384, "Gerät parametrieren...", "write configuration..."},
    {387, "Schreibe Daten auf ", "write data to "},
    {390, "Offset wird kalibriert...", "calibrating offset..."},
    {393, "Verstärkung wird kalibriert...", "calibrating scale factor..."},
    {396, "Vorgabeparameter werden übernommen", "configuration received"},
    {399, "Offset wird kalibriert...", "calibrating offset"},
    {402, "Bitte Anzeige am Gerät ablesen:", "fill in displayed data at device:"},
    {405, "nicht benutzt", "not used"},
};

TextTableType &table()
{
    static TextTableType texts;
    return texts;
}

} // namespace

const TextTableType &TextTable()
{
    return table();
}

void FillTextTable()
{
    TextTableType &texts = table();
    for (const TextEntry &t : kTexts) {
        texts[t.entry] = QString::fromUtf8(t.german);
        texts[t.entry + 1] = QString::fromUtf8(t.english);
    }
}

QString T(int entry) { return T(entry, Language); }

QString T(int entry, int language)
{
    const int slot = entry + (language == 1 ? 1 : 0);
    if (entry < 0 || slot >= kTextSlots) return {};
    return table()[slot];
}

QString FormatText(int entry, const QString &value)
{
    QString text = T(entry);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) text.replace(at, 2, value);
    return text;
}

const std::array<CaptionMapEntry, 34> &CaptionMap()
{
    static constexpr std::array<CaptionMapEntry, 34> map{{
        {"Form1", 0},          {"Datei1", 3},
        {"Kommunikation1", 6}, {"MLanguage", 9},
        {"Hilfe1", 12},        {"Laden1", 15},
        {"Speichern1", 18},    {"Quit1", 21},
        {"MenueAuslesen", 24}, {"MenueParametrieren", 27},
        {"MenueKalPar", 30},   {"Hilfe2", 36},
        {"About1", 39},        {"RangeBox", 60},
        {"Typ", 63},           {"PunktBox", 66},
        {"ohnelabel", 69},     {"GrenzkontaktBox", 72},
        {"Skalierbox", 75},    {"artlabel", 78},
        {"anzeigelabel", 81},  {"Label1", 84},
        {"Label2", 87},        {"Label5", 90},
        {"Label6", 90},        {"Label8", 93},
        {"Label7", 84},        {"Label9", 87},
        {"Label10", 90},       {"switchpower", 96},
        {"switchsignal", 99},  {"Readbutt", 102},
        {"Skalbutt", 105},     {"KalParButt", 108},
    }};
    return map;
}

} // namespace zor
