/*
 * Holds every program text in both languages and hands out the one for the current or a given
 * language. FillTextTable copies the German and English strings of kTexts into a single static
 * table: an entry's German text goes to slotOf(entry) and its English text to the next slot. T and
 * FormatText then only read that table, so FillTextTable must run first, or they return whatever
 * the table held when it was default-constructed. CaptionMap separately pairs widget object names
 * with table entries for whatever code applies captions by name.
 */
#include "texts/TextTable.h"

namespace zor {



namespace {

// One row of the source list: the entry and its two UTF-8 texts. The texts are converted to
// QString only when FillTextTable runs.
struct TextEntry
{
    Text entry;
    const char *german; // UTF-8
    const char *english;
};

// RoundingErrors has no English text; its English slot is written empty on purpose.
constexpr TextEntry kTexts[] = {
    {Text::WindowTitle, "ZOR digitales Messgerät 48x24   Programmierung  V6.0",
     "ZOR digital display 48x24    configuration  V6.0"},
    {Text::MenuFile, "&Datei", "&File"},
    {Text::MenuCommunication, "&Kommunikation", "&communication"},
    {Text::MenuLanguage, "Sprache/language: D", "language/Sprache: E"},
    {Text::MenuHelp, "&Hilfe", "&Help"},
    {Text::MenuLoad, "&Laden Einstellung", "&load configuration"},
    {Text::MenuSave, "&Speichern Einstellung", "&save configuration"},
    {Text::MenuExit, "E&xit Programm (Ende)", "e&xit program (quit)"},
    {Text::MenuRead, "&Lesen Geräteparameter", "&read device configuration"},
    {Text::MenuWrite, "&Parameter neu programmieren", "&write device configuration"},
    {Text::MenuCalibrate, "&Kalibrieren und neu parametrieren", "&calibrate and write device configuration"},
    {Text::MenuHelpItem, "&Hilfe", "&Help"},
    {Text::MenuAbout, "&Info", "&about"},
    {Text::RangeBoxCaption, " Eingangsbereich ", " input range "},
    {Text::DeviceTypeLabel, "Geräte-Typ:", "type:"},
    {Text::DecimalPointBoxCaption, " Dezimalpunkt ", " decimal point "},
    {Text::NoDecimalPoint, "ohne", "none"},
    {Text::ContactBoxCaption, " Grenzwert-Kontakt/LED ", " limit contact/LED "},
    {Text::ScalingBoxCaption, " Anzeige-Parametrierung ", " display scaling "},
    {Text::ContactTypeLabel, "Art:", "type:"},
    {Text::PolarityLabel, "Anzeige:", "polarity:"},
    {Text::InputSignal, "Eingangssignal", "input signal"},
    {Text::Display, "Anzeige", "display"},
    {Text::DisplayedAs, "wird angezeigt als:", "to be displayed as:"},
    {Text::TestCaption, "Test der gewählten Konfiguration", "test of desired configuration"},
    {Text::PowerSwitch, "Messgerät an", "device power on"},
    {Text::SignalSwitch, "ext. Signal an", "ext. signal pass"},
    {Text::ReadButton, "Parameter auslesen", "read configuration"},
    {Text::WriteButton, "Gerät parametrieren", "write configuration"},
    {Text::CalibrateButton, "Gerät kalibrieren und parametrieren", "calibrate and write device configuration"},
    {Text::HelpConfigurationFile, " aktuelles Parameterfile", " configuration file"},
    {Text::HelpDeviceType, " Gerätetyp auswählen (maximaler analoger Eingangswert - siehe Typenschild)",
     " choose device type (max. signal input - see manual)"},
    {Text::HelpDecimalPoint, " Position des Dezimalpunktes festsetzen", " set position of decimal point"},
    {Text::Hint, " Hinweis:", " hint:"},
    {Text::HintDeviceTypeOnlyHelps,
     "die Geräte-Typ-Angabe hat keinen Einfluß auf die Gerätefunktion sondern ist nur eine "
     "Hilfsgröße für die Parametereingabe!",
     "choosing the type has no influence on the device functionality! It just eases the "
     "configuration!"},
    {Text::ChosenLanguage, "gewählte Spracheinstellung: Deutsch", "chosen language: english"},
    {Text::MathError, "keine Berechnung möglich", "math error"},
    {Text::NegativeWithoutMinus,
     "!!!WARNUNG!!! Werte negativer als -1999 werden am Gerät baurtbedingt ohne MINUS angezeigt "
     "!!!",
     "!!!WARNING!!! values below -1999 are shown without\"-\""},
    {Text::ValueOutOfRange, "Wert war außerhalb des gültigen Bereichs!", "value exceeds valid data!"},
    {Text::InputsMustDiffer, "die Eingangswerte müssen unterschiedlich sein!",
     "the input values have to be different"},
    {Text::InputError, "Eingabefehler", "no valid input data"},
    {Text::HelpInput1, " hier einen analogen Eingangswert (1) eingeben!", " choose value of analog input (1)!"},
    {Text::HelpInput2, " hier einen analogen Eingangswert (2) eingeben!", " choose value of analog input (2)!"},
    {Text::HelpDisplay1, " digitale Anzeige bei analogem Eingangswert (1)",
     " displayed value at analog input (1)!"},
    {Text::HelpDisplay2, " digitale Anzeige bei analogem Eingangswert (2)",
     " displayed value at analog input (2)!"},
    {Text::HelpMessages, "Anzeige von Statusmeldungen", "general information"},
    {Text::HelpTestInput,
     " beliebiger analoger Eingangswert zur Überprüfung der aktuellen Einstellungen (Parameter)",
     " check displayed data at this analog input"},
    {Text::HelpCalibrate, " Meßgerät kalibrieren (ohne Parameter zu verändern)",
     " calibrate device (without changing the configuration)"},
    {Text::HelpWrite, " Meßgerät parametrieren (angezeigte Konfiguration als Paramter übernehmen)",
     " configure device (send this configuration to device)"},
    {Text::HelpCalibrateAndWrite, " Meßgerät kalibrieren und mit angezeigter Konfiguration paramtrieren",
     " calibrate device and send this configuration to the device"},
    {Text::HelpTestDisplay, " parametrierte Anzeige für gewählten Eingangswert",
     " displayed data at device for the selected input value"},
    {Text::SelectedPort, " ausgewählte Schnittstelle seriell: ", " selected serial COMport: "},
    {Text::HelpPortPanel, " momentan ausgewählte serielle Schnittstelle",
     " selected serial port for communication to the device"},
    {Text::OverwriteQuestion, " Die Datei %s  existiert bereits !!!  Überschreiben ?",
     " the file %s already exists ! Overwrite ?"},
    {Text::SettingsSaved, "Einstellungen wurden gespeichert", "configuration saved"},
    {Text::SettingsLoaded, "Einstellungen geladen", "reading configuration ready"},
    {Text::HelpContactOn, " digitale Anzeige, ab welcher der Grenzkontakt einschaltet",
     " displayed data when limit contact is switching on"},
    {Text::HelpContactOff, " digitale Anzeige, ab welcher der Grenzkontakt ausschaltet",
     " displayed data when limit contact is switching off"},
    {Text::HelpContactOnWithoutPoint, " digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt einschaltet",
     " displayed data (dezimal point ignored) when limit contact is switching on"},
    {Text::HelpContactOffWithoutPoint, " digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt ausschaltet",
     " displayed data (dezimal point ignored) when limit contact is switching off"},
    {Text::HelpPolarityBoth, " Anzeigebereich  -  Momentan: positive und negative Werte",
     " diplayed data range - currently: positive and negative values"},
    {Text::HelpPolarityPositive,
     " Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!",
     " displayed data range - currently: only positive values; negative values are shown as \"0\""},
    {Text::HelpContactNormal,
     " Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen oberhalb der "
     "Einstellgrenze",
     " usage of limit contact - currently: closed above the limit"},
    {Text::HelpContactInverted,
     " Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen unterhalb der "
     "Einstellgrenze",
     " usage of limit contact - currently: closed below the limit"},
    {Text::HelpContactUnused, " Verhalten des Grenzwertkontaktes  -  Momentan: Grenzwertkontakt deaktiviert",
     " usage of limit contact - currently: not used -> no action"},
    {Text::ContactModeLine, "gewähltes Verhalten des Grenzkontaktes:", "usage of limit contact:"},
    {Text::ContactOnAtOrBelow, "  Kontakt ON bei Anzeige <= ", "  contact ON at display <= "},
    {Text::ContactOffAtOrAbove, "  Kontakt OFF bei Anzeige >= ", "  contact OFF at display >= "},
    {Text::ContactOnAtOrAbove, "  Kontakt ON bei Anzeige >= ", "  contact ON at display >= "},
    {Text::ContactOffAtOrBelow, "  Kontakt OFF bei Anzeige <= ", "  contact OFF at display <= "},
    {Text::HelpContactState, " Grenzwert-Kontaktzustand (und LED-Anzeige) bei angegebenem Wert",
     " state of limit contact (and LED) at tested value"},
    {Text::HelpRead, " Meßgeräteparameter auslesen (und als Vorgabeparameter übernehmen)",
     " read device configuration"},
    {Text::CannotBeOpened, "  kann nicht geöffnet werden", "  -error opening port-"},
    {Text::PerhapsInUse, " (eventuell bereits belegt)", " (perhaps already in use)"},
    {Text::HelpPowerSwitch,
     " wenn diese Funktion ausgewählt ist, dann wird das Messgerät an die Betriebsspannung gelegt",
     " device is powered if checkbox selected"},
    {Text::HelpSignalSwitch,
     " wenn diese Funktion ausgewählt ist, dann wird das externe Kalibriersignal zum Meßgerät "
     "durchgeschalten",
     " external calibration signal is connected to the device, if checkbox selected"},
    {Text::CancelCaption, "Abbruch", "cancel"},
    {Text::RepeatCaption, "nochmal", "repeat"},
    {Text::ReadyCaption, "fertig", "ready"},
    {Text::QuestionCalibrateAndWrite, "Kalibrier- und Parametrierdaten neu programmieren?",
     "calibrate device and transfer new configuration?"},
    {Text::QuestionWrite, "Parametrierdaten neu programmieren?", "transfer new configuration?"},
    {Text::QuestionCalibrate, "Kalibrierdaten neu programmieren?", "calibrate device?"},
    {Text::QuestionRead, "Gerät auslesen?", "read device configuration?"},
    {Text::ReadingFrom, "Lese Daten von ", "reading data from "},
    {Text::TaskRead, "Gerät auslesen", "read device configuration"},
    {Text::TaskCalibrateAndWrite, "Kalibrier- und Parametrierdaten neu programmieren",
     "calibrate device and transfer new configuration"},
    {Text::TaskWrite, "Parametrierdaten neu programmieren", "transfer new configuration"},
    {Text::ConnectionOkUnused, "Übertragungsstrecke... O.K.", "connection... o.k."},
    {Text::DataOkUnused, "Daten... O.K.", "data... o.k."},
    {Text::ConnectionOk, "Übertragungsstrecke... O.K.", "connection... o.k."},
    {Text::DataOk, "Daten... O.K.", "data... o.k."},
    {Text::ReceiveError, "Fehler Empfang", "receive error"},
    {Text::TransmissionError, "Fehler auf Übertragungsstrecke", "transmission error"},
    {Text::NoInterfaceAt, "kein Interface gefunden auf ", "could not find interface at "},
    {Text::ReadTakenOver, "ausgelesene Daten wurden als Vorgabeparameter übernommen",
     "received configuration transfered to desktop"},
    {Text::RoundingErrors, "Rundungsfehler möglich!", ""},
    {Text::WriteSucceeded, "Das Gerät wurde mit den Vorgabewerten erfolgreich parametriert!",
     "device configuration successfull"},
    {Text::AdjustOffset, "Offset-Abgleich", "adjust offset"},
    {Text::WaitForStableReading, "Bitte auf einen stabilen Anzeigewert warten (dauert wenige Sekunden)!",
     "please wait for the reading to stabilize! "},
    {Text::ConfirmWithEnter, "Danach mit Eingabetaste (ENTER) bestätigen!", "Then press ENTER"},
    {Text::CalibrationSucceeded, "Gerät erfolgreich kalibriert und parametriert",
     "device calibration and configuration successfull"},
    {Text::AdjustGain, "Verstärkungs-Abgleich", "adjust scale factor"},
    {Text::Reprogram, "Gerät reprogrammieren...", "reprogram device..."},
    {Text::Initialise, "Gerät initialisieren...", "initialize device"},
    {Text::WriteConfiguration, "Gerät parametrieren...", "write configuration..."},
    {Text::WriteDataTo, "Schreibe Daten auf ", "write data to "},
    {Text::CalibratingOffset, "Offset wird kalibriert...", "calibrating offset..."},
    {Text::CalibratingGain, "Verstärkung wird kalibriert...", "calibrating scale factor..."},
    {Text::ConfigurationReceived, "Vorgabeparameter werden übernommen", "configuration received"},
    {Text::CalibratingOffsetShort, "Offset wird kalibriert...", "calibrating offset"},
    {Text::ReadTheDisplay, "Bitte Anzeige am Gerät ablesen:", "fill in displayed data at device:"},
    {Text::NotUsed, "nicht benutzt", "not used"},
};

// A function-local static is created on first use, so FillTextTable, TextTable and T all share one
// table without depending on the order in which globals are initialised.
TextTableType &table()
{
    static TextTableType texts;
    return texts;
}

} // namespace

// Read-only access to the table, so callers outside this file cannot change texts after filling.
const TextTableType &TextTable()
{
    return table();
}

// Each entry takes two adjacent slots, German then English. If two rows named the same entry, the
// later row would overwrite the earlier one. Calling this again rewrites the same slots with the
// same texts.
void FillTextTable()
{
    TextTableType &texts = table();
    for (const TextEntry &t : kTexts) {
        // fromUtf8 is needed because the German literals contain umlauts and ß, stored as UTF-8
        // bytes.
        texts[slotOf(t.entry)] = QString::fromUtf8(t.german);
        texts[slotOf(t.entry) + 1] = QString::fromUtf8(t.english);
    }
}

// Language is read at each call, so changing it switches every later lookup without refilling the
// table.
QString T(Text entry) { return T(entry, Language); }

QString T(Text entry, int language)
{
    // Only language 1 picks the English slot, and every other value falls back to German. For
    // example, if slotOf gives 10, language 1 reads slot 11 and languages 0 or 2 read slot 10.
    const int slot = slotOf(entry) + (language == 1 ? 1 : 0);
    // An entry with no slot (negative) or one that would run past the table gives an empty string
    // instead of reading out of bounds. Checking slotOf alone covers the low end, because slot is
    // never smaller than it.
    if (slotOf(entry) < 0 || slot >= kTextSlots) return {};
    return table()[slot];
}

QString FormatText(Text entry, const QString &value)
{
    QString text = T(entry);
    // Only the first "%s" is replaced, and a text without one is returned unchanged. For example,
    // with a value of a.ini, the English overwrite question becomes " the file a.ini already
    // exists ! Overwrite ?". Because the replacement is done once at a fixed position, a "%s"
    // inside the value itself is not expanded again.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) text.replace(at, 2, value);
    return text;
}

// The size 34 is part of the return type and of the array below, so adding or removing a pair
// means changing both and keeping the number of initialisers in step.
const std::array<CaptionMapEntry, 34> &CaptionMap()
{
    // Names may share an entry: Label1 and Label7 both get InputSignal, Label2 and Label9 both get
    // Display, and Label5, Label6 and Label10 all get DisplayedAs. Being constexpr, the table
    // needs no run-time setup and can be used before FillTextTable, although the texts it points
    // to appear only after filling.
    static constexpr std::array<CaptionMapEntry, 34> map{{
        {"Form1", Text::WindowTitle},          {"Datei1", Text::MenuFile},
        {"Kommunikation1", Text::MenuCommunication}, {"MLanguage", Text::MenuLanguage},
        {"Hilfe1", Text::MenuHelp},        {"Laden1", Text::MenuLoad},
        {"Speichern1", Text::MenuSave},    {"Quit1", Text::MenuExit},
        {"MenueAuslesen", Text::MenuRead}, {"MenueParametrieren", Text::MenuWrite},
        {"MenueKalPar", Text::MenuCalibrate},   {"Hilfe2", Text::MenuHelpItem},
        {"About1", Text::MenuAbout},        {"RangeBox", Text::RangeBoxCaption},
        {"Typ", Text::DeviceTypeLabel},           {"PunktBox", Text::DecimalPointBoxCaption},
        {"ohnelabel", Text::NoDecimalPoint},     {"GrenzkontaktBox", Text::ContactBoxCaption},
        {"Skalierbox", Text::ScalingBoxCaption},    {"artlabel", Text::ContactTypeLabel},
        {"anzeigelabel", Text::PolarityLabel},  {"Label1", Text::InputSignal},
        {"Label2", Text::Display},        {"Label5", Text::DisplayedAs},
        {"Label6", Text::DisplayedAs},        {"Label8", Text::TestCaption},
        {"Label7", Text::InputSignal},        {"Label9", Text::Display},
        {"Label10", Text::DisplayedAs},       {"switchpower", Text::PowerSwitch},
        {"switchsignal", Text::SignalSwitch},  {"Readbutt", Text::ReadButton},
        {"Skalbutt", Text::WriteButton},     {"KalParButt", Text::CalibrateButton},
    }};
    return map;
}

} // namespace zor
