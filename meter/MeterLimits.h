#pragma once

#include "config/Record.h"
#include "meter/DeviceBlock.h"

#include <QList>
#include <QString>

namespace zor {
class Error;
}

namespace zor::meter {

// A value a meter cannot hold: the field, the value as given, and what is allowed; the field
// and what is allowed in German [0] and English [1].
struct LimitViolation
{
    QString field[2];   // "Eingangssignal (1) (Skalin1)", "input signal (1) (Skalin1)"
    QString value;      // as found: "99999999999", "255"
    QString allowed[2]; // "-100 … 100"
    // "field = value, allowed: …" in a language.
    QString line(int language) const;
};

// Every value the words of a write are made from, against what the meter holds: an applied
// range, the decimal point, the two scaling points (distinct, within the widest range), the
// display values, the thresholds, and the record's derived values as the encoding takes them
// (the display at input 0, the thresholds in the meter's raw units with the calibration values
// of block). Empty when all fit.
QList<LimitViolation> checkConfiguration(const config::Record &record, const DeviceBlock &block);

// The calibration readings as words 0 and 2 will hold them: the offset reading as a signed
// 16-bit number, the gain factor made from the gain reading as 1 … 65535 (8192 = 1.0).
QList<LimitViolation> checkOffsetReading(qint64 reading);
QList<LimitViolation> checkGainFactor(qint64 gainFactor, qint64 reading);

// Words read from a meter that no configured meter holds (a garbled reply, a meter never
// configured): the decimal point, the flag bits, the scaling points, display values and
// thresholds. Empty when all fit.
QList<LimitViolation> checkReadWords(const Words &words);

// "Nothing was written …" with one line per violation, in both languages.
Error writeRefused(const QList<LimitViolation> &violations);
// The lines of the warning after a read: a first line, then one per word.
QStringList readWarning(const QList<LimitViolation> &violations, int language);

// After a read-back: "word 13: written 12000, read 11000" for every word that differs, in the
// current Language. Empty when the meter holds what was written.
QStringList wordDifferences(const Words &written, const Words &read);

} // namespace zor::meter
