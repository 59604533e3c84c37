#pragma once

#include "meter/DeviceBlock.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace zor::meter {

// A configuration value the meter holds, where the words a file asks for and the words a meter
// holds differ, each as the meter reads back: what a check against a file compares.
struct FieldDifference
{
    QString field; // the control's name ("Skalout2"), "ZeroDisplay" or "slope word 3"
    QString key;   // its JSON key: "display2", "zeroDisplay", "slopeWord"
    QString file;  // as the file asks for it
    QString meter; // as the meter holds it
    QJsonValue fileValue;
    QJsonValue meterValue;
    // "Anzeige (2) (Skalout2)", "Steigung (Wort 3)" in a language.
    QString label(int language) const;
    // "Anzeige (2) (Skalout2): Datei 1000, Gerät 2000" in a language.
    QString line(int language) const;
};

// The words a write of the configuration sends, with the calibration values of a fresh program
// (words 0, 2 and 8 are the meter's own and stay 0 here). Throws ConvertError from the
// thresholds.
Words configurationWords(const config::Record &record);

// The values of the configuration in which the meter's words differ from the words a write of
// the file sends, at the meter's resolution (inputs in hundredths): decimal point, polarity,
// contact mode, the scaling points, the thresholds, the zero display (word 1) and the slope
// word 3. The calibration words 0 and 2, the thresholds in raw units 6 and 7 (they depend on the
// calibration values of the program that wrote them), word 8 and the marker 15 are not compared.
QList<FieldDifference> fieldDifferences(const Words &file, const Words &meter);

// A number with the language's decimal point (',' German, '.' English), up to decimals places,
// without trailing zeros.
QString numberText(double value, int decimals, int language);

// "keiner" / "none", "1 Stelle" / "1 digit", "2 Stellen" / "2 digits" …: the decimal point of
// word 5 (digits after the comma, 4 = none) in a language; "ungültig: 9" beyond 4.
QString decimalPointName(int decimalPoint, int language);

// The contact mode ("normal", "inverted", "unused") and the polarity ("both", "positive") as
// JSON values.
QString contactModeKey(config::ContactMode mode);
QString polarityKey(bool plusOnly);

} // namespace zor::meter
