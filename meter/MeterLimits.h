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

// Every value of the configuration that no field rule lets through, against what the meter
// holds: an applied range, the decimal point, the two scaling points (distinct, within the
// widest range), the display values and the thresholds as whole numbers in their fields'
// ranges. What the encoding derives from valid fields is written whatever it is (see
// limitedThresholds). Empty when all fit.
QList<LimitViolation> checkConfiguration(const config::Record &record);

// A contact threshold whose raw value lies beyond what the meter measures: its word holds the
// raw value limited to 0 or 65535.
struct LimitedThreshold
{
    int word = 6;        // 6 (RelaisOn) or 7 (RelaisOff)
    qint32 display = 0;  // the threshold as its field holds it
    qint64 raw = 0;      // Trunc(raw + 0.5) in the meter's units, beyond 0 … 65535
    quint16 written = 0; // 0 or 65535
    // The words of a write pass hold it: its word limited beside its own field word.
    bool carriedBy(const Words &words) const;
    // "limit ON (RelaisOn) = 9999 lies beyond what the device can measure (…): word 6 written
    // as 65535" in a language.
    QString line(int language) const;
};

// The thresholds EncodeConfiguration limits for record with the calibration values of block;
// none under "gwno" or when a threshold is no number.
QList<LimitedThreshold> limitedThresholds(const config::Record &record, const DeviceBlock &block);
// The lines of those the written words carry, for zorcfg's messages and the history.
QStringList limitNotes(const config::Record &record, const DeviceBlock &block, const Words &written,
                       int language);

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
// "Wort 3: geschrieben 2049, gelesen 2048" in a language.
QString wordDifferenceLine(int word, quint16 written, quint16 read, int language);

} // namespace zor::meter
