/*
 * Checks configuration texts, calibration values and read-back words against the ranges the meter
 * can hold, and words each finding in German and English. A local Checker collects LimitViolation
 * entries with the field's label, the offending value and the allowed span. checkConfiguration,
 * checkOffsetReading, checkGainFactor and checkReadWords each fill a fresh Checker and return its
 * list. writeRefused and readWarning turn such lists into an Error or into warning lines under a
 * heading. limitedThresholds encodes the record to find thresholds whose raw value was limited to
 * the word, and limitNotes keeps those the written words carry; wordDifferences lists each word
 * read back differently from how it was written.
 */
#include "meter/MeterLimits.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace zor::meter {

namespace {

constexpr double kInputLimit = 100.0; // the widest input range, 100 mA
using config::kDecimalPointMax;
using config::kDisplayFieldMin;
using config::kDisplayMax;
constexpr qint32 kThresholdMin = config::kDisplayMin;
// Both flag bits of word 4, 128 | 64 = 192; any other bit set in a read word is reported.
constexpr quint16 kFlagBits = kBipolarBit | kInvertedBit;

// The fields as the user knows them, in both languages, with their names in the program.
struct Field
{
    Phrase label;
    const char *name;
};
constexpr Field kRange{{"Geräte-Typ", "type"}, "SelectRange"};
constexpr Field kDecimalPoint{{"Dezimalpunkt", "decimal point"}, "DecimalPoint"};
constexpr Field kSkalin1{{"Eingangssignal (1)", "input signal (1)"}, "Skalin1"};
constexpr Field kSkalin2{{"Eingangssignal (2)", "input signal (2)"}, "Skalin2"};
constexpr Field kSkalout1{{"Anzeige (1)", "display (1)"}, "Skalout1"};
constexpr Field kSkalout2{{"Anzeige (2)", "display (2)"}, "Skalout2"};
constexpr Field kRelaisOn{{"Grenzwert ON", "limit ON"}, "RelaisOn"};
constexpr Field kRelaisOff{{"Grenzwert OFF", "limit OFF"}, "RelaisOff"};
constexpr int kRawOnWord = 6;  // RelaisOn in raw units; its field word is 13
constexpr int kRawOffWord = 7; // RelaisOff; field word 14
// A raw word plus this distance gives its field word: 6 + 7 = 13 and 7 + 7 = 14.
constexpr int kThresholdFieldDistance = 7;
constexpr Field kOffsetReading{{"Offset-Abgleich", "offset reading"}, "OffsetReading"};
constexpr Field kGainFactor{{"Verstärkungsfaktor", "gain factor"}, "GainFactor"};
constexpr Field kFlags{{"Polarität und Kontaktart", "polarity and contact mode"}, "word 4"};
constexpr Phrase kWordDiffers{"Wort %1: geschrieben %2, gelesen %3", "word %1: written %2, read %3"};
constexpr Phrase kNoNumber{"keine Zahl", "no number"};
constexpr Phrase kNotWhole{"keine ganze Zahl", "not a whole number"};
constexpr Phrase kDistinct{"verschieden von Eingangssignal (1)", "different from input signal (1)"};
constexpr Phrase kFlagsAllowed{"nur die Bits 128 und 64", "only the bits 128 and 64"};
constexpr Phrase kRefusedHead{
    "Das Gerät wurde nicht beschrieben: diese Werte kann das Gerät nicht aufnehmen.",
    "Nothing was written to the device: it cannot hold these values."};
constexpr Phrase kReadHead{
    "Achtung: das Gerät enthält Werte, die ein parametriertes Gerät nicht haben kann "
    "(Übertragungsfehler oder nie parametriert). Bitte prüfen, bevor sie weiterverwendet werden.",
    "Warning: the device holds values no configured device can hold (a transfer fault, or it "
    "was never configured). Check them before you use them."};
constexpr Phrase kLine{"%1 = %2, erlaubt: %3", "%1 = %2, allowed: %3"};
constexpr Phrase kLimitedLine{
    "%1 = %2 liegt außerhalb dessen, was das Gerät messen kann (%3 in Geräte-Einheiten; %4): "
    "Wort %5 = %6 geschrieben",
    "%1 = %2 lies beyond what the device can measure (%3 in device units; %4): word %5 "
    "written as %6"};
constexpr Phrase kNeverReached{"das Eingangssignal erreicht ihn nie", "the input never reaches it"};
constexpr Phrase kAlwaysAbove{"das Eingangssignal liegt immer darüber",
                              "the input always lies above it"};

QString span(double low, double high)
{
    // Integer bounds take the overload below: span(qint64(0), qint64(5)) gives "0 … 5".
    return config::formatDecimal(low) + QStringLiteral(" … ") + config::formatDecimal(high);
}

QString span(qint64 low, qint64 high)
{
    return QString::number(low) + QStringLiteral(" … ") + QString::number(high);
}

// A text in both languages.
struct Both
{
    QString de, en;
    Both(const QString &same) : de(same), en(same) {}
    // A phrase is rendered once in language 0 and once in language 1.
    Both(const Phrase &p) : de(say(p, 0)), en(say(p, 1)) {}
    Both(const QString &german, const QString &english) : de(german), en(english) {}
};

Both operator+(const Both &a, const QString &b)
{
    // The same suffix, such as a number span, is appended in both languages.
    return {a.de + b, a.en + b};
}

// "Anzeige (1) (Skalout1)"; after a read with the word: "Anzeige (1) (Skalout1, Wort 11)".
Both named(const Field &f, int word = -1)
{
    // With no word, named(kSkalout1) gives "Anzeige (1) (Skalout1)"; with word 11 the name part
    // becomes "Skalout1, Wort 11", or "Skalout1, word 11" in English.
    const auto one = [&f, word](int language) {
        QString name = QLatin1String(f.name);
        if (word >= 0)
            name += (language == 1 ? QStringLiteral(", word %1") : QStringLiteral(", Wort %1")).arg(word);
        return say(f.label, language) + QStringLiteral(" (") + name + u')';
    };
    return {one(0), one(1)};
}

class Checker
{
public:
    QList<LimitViolation> found;

    void add(const Both &field, const QString &value, const Both &allowed)
    {
        // The value is one text for both languages, while the label and the allowed span each
        // carry a text per language.
        found.append({{field.de, field.en}, value, {allowed.de, allowed.en}});
    }

    // Returns a value only when the text parses and its magnitude stays within limit, so callers
    // can skip comparisons for a value already reported.
    std::optional<double> decimal(const Field &field, const QString &text, double limit)
    {
        double v = 0;
        try {
            v = config::parseDecimal(text);
        } catch (const Error &) {
            add(named(field), text.trimmed(), Both(kNoNumber) + QStringLiteral("; ") + span(-limit, limit));
            return std::nullopt;
        }
        if (std::fabs(v) > limit) {
            add(named(field), text.trimmed(), span(-limit, limit));
            return std::nullopt;
        }
        return v;
    }

    std::optional<qint32> whole(const Field &field, const QString &text, qint32 low, qint32 high)
    {
        const QString allowed = span(qint64(low), qint64(high));
        double v = 0;
        try {
            // Parsing as a decimal first lets "12.5" be reported as not whole rather than as no
            // number.
            v = config::parseDecimal(text);
        } catch (const Error &) {
            add(named(field), text.trimmed(), Both(kNoNumber) + QStringLiteral("; ") + allowed);
            return std::nullopt;
        }
        if (v != std::trunc(v)) {
            add(named(field), text.trimmed(), Both(kNotWhole) + QStringLiteral("; ") + allowed);
            return std::nullopt;
        }
        if (v < low || v > high) {
            add(named(field), text.trimmed(), allowed);
            return std::nullopt;
        }
        // The range check before the cast keeps the value within qint32.
        return qint32(v);
    }

    // A word holding a field value: value = (word − 10000) / divisor, shown as the field shows it.
    void fieldWord(const Field &field, const Words &w, int i, double divisor, double low, double high)
    {
        // Word 9 holding 20500 with divisor 100 gives 105, which lies outside ±100 and is reported
        // with its word number.
        const double v = unbiased(w[std::size_t(i)]) / divisor;
        if (v < low || v > high) add(named(field, i), config::formatDecimal(v), span(low, high));
    }
};

// "0 … 5 (10 mA, 20 mA, …)": the index a settings file stores, with the ranges' names.
QString rangeNames()
{
    QStringList names;
    // The names follow the table order, so each index in the span matches its position in the
    // list.
    for (const auto &row : config::RangeTable())
        names << row.itemText;
    return span(qint64(0), qint64(names.size() - 1)) + QStringLiteral(" (") +
           names.join(QStringLiteral(", ")) + u')';
}

} // namespace

QList<LimitViolation> checkConfiguration(const config::Record &record)
{
    Checker c;
    // The full scale of the range applied last gives FullScaleDisplay; without one the display
    // would be flat.
    if (!(record.rangeFullScale > 0))
        c.add(named(kRange), QString::number(record.rangeIndex), rangeNames());
    if (record.decimalPoint < 0 || record.decimalPoint > kDecimalPointMax)
        c.add(named(kDecimalPoint), QString::number(record.decimalPoint),
              span(qint64(0), qint64(kDecimalPointMax)));
    // A text that fails here yields no value, and the equality test below is skipped for it.
    const auto in1 = c.decimal(kSkalin1, record.skalin1, kInputLimit);
    const auto in2 = c.decimal(kSkalin2, record.skalin2, kInputLimit);
    // Compared as the field rule compares them: equal points give no scaling at all.
    if (in1 && in2 && *in1 == *in2) c.add(named(kSkalin2), record.skalin2.trimmed(), kDistinct);
    // The parsed results are not needed; only the violations these checks add matter.
    c.whole(kSkalout1, record.skalout1, kDisplayFieldMin, kDisplayMax);
    c.whole(kSkalout2, record.skalout2, kDisplayFieldMin, kDisplayMax);
    c.whole(kRelaisOn, record.relaisOn, kThresholdMin, kDisplayMax);
    c.whole(kRelaisOff, record.relaisOff, kThresholdMin, kDisplayMax);
    return c.found;
}

QList<LimitedThreshold> limitedThresholds(const config::Record &record, const DeviceBlock &block)
{
    // With the contact unused, words 6 and 7 get fixed values, so nothing is limited.
    if (record.contactMode == config::ContactMode::No) return {};
    // The copy leaves the caller's words untouched while its calibration values still enter
    // thresholdRaw.
    DeviceBlock encoded = block;
    qint32 on = 0, off = 0;
    try {
        EncodeConfiguration(encoded, record);
        on = config::parseInteger(record.relaisOn);
        off = config::parseInteger(record.relaisOff);
    } catch (const Error &) {
        return {}; // thresholds that are no numbers are refused before anything is written
    }
    QList<LimitedThreshold> limited;
    const std::pair<int, qint32> thresholds[] = {{kRawOnWord, on}, {kRawOffWord, off}};
    for (const auto &[word, display] : thresholds) {
        // This is the same rounding as thresholdWord, done before limiting: a raw 70000 is written
        // as 65535 and a raw −300 as 0.
        const double raw = std::trunc(thresholdRaw(display, encoded.ParamWords, encoded) + 0.5);
        if (raw < 0 || raw > kWordMax)
            limited.append({word, display, qint64(raw), thresholdWord(raw)});
    }
    return limited;
}

bool LimitedThreshold::carriedBy(const Words &w) const
{
    const auto i = std::size_t(word);
    // Both the limited raw word and its field word must match, so a note applies only to words
    // written from this threshold.
    return w[i] == written && unbiased(w[i + kThresholdFieldDistance]) == display;
}

QString LimitedThreshold::line(int language) const
{
    // Any language other than 1 is treated as German.
    const int l = language == 1 ? 1 : 0;
    const Both field = named(word == kRawOnWord ? kRelaisOn : kRelaisOff);
    // A negative raw value lies below all input, so the input is always above it; a value past the
    // word's top is never reached.
    return say(kLimitedLine, l)
        .arg(l == 1 ? field.en : field.de)
        .arg(display)
        .arg(raw)
        .arg(say(raw < 0 ? kAlwaysAbove : kNeverReached, l))
        .arg(word)
        .arg(written);
}

QStringList limitNotes(const config::Record &record, const DeviceBlock &block, const Words &written,
                       int language)
{
    QStringList lines;
    for (const LimitedThreshold &t : limitedThresholds(record, block))
        if (t.carriedBy(written)) lines << t.line(language);
    return lines;
}

QList<LimitViolation> checkOffsetReading(qint64 reading)
{
    Checker c;
    // The range of a signed 16-bit value, the type DeviceBlock keeps OffsetReading in.
    if (reading < -32768 || reading > 32767)
        c.add(named(kOffsetReading, 0), QString::number(reading),
              span(qint64(-32768), qint64(32767)));
    return c.found;
}

QList<LimitViolation> checkGainFactor(qint64 gainFactor, qint64 reading)
{
    Checker c;
    // The word shown is 2, and the value text repeats the factor together with the reading it came
    // from.
    if (gainFactor < 1 || gainFactor > 65535)
        c.add(named(kGainFactor, 2),
              QStringLiteral("%1 (2000 / %2 × 8192)").arg(gainFactor).arg(reading),
              span(qint64(1), qint64(65535)));
    return c.found;
}

QList<LimitViolation> checkReadWords(const Words &w)
{
    Checker c;
    // Word 5 is unsigned, so only the upper bound needs checking.
    if (w[5] > kDecimalPointMax)
        c.add(named(kDecimalPoint, 5), QString::number(w[5]), span(qint64(0), qint64(kDecimalPointMax)));
    if (w[4] & ~kFlagBits) c.add(named(kFlags), QString::number(w[4]), kFlagsAllowed);
    c.fieldWord(kSkalin1, w, 9, 100, -kInputLimit, kInputLimit);
    c.fieldWord(kSkalin2, w, 10, 100, -kInputLimit, kInputLimit);
    // Equal words give equal inputs, and the finding is reported on input (2) at word 10.
    if (w[9] == w[10])
        c.add(named(kSkalin2, 10), config::formatDecimal(unbiasedHundredths(w[10])), kDistinct);
    c.fieldWord(kSkalout1, w, 11, 1, kDisplayFieldMin, kDisplayMax);
    c.fieldWord(kSkalout2, w, 12, 1, kDisplayFieldMin, kDisplayMax);
    // The threshold field words are checked only when word 6 does not mark the contact unused.
    if (w[6] != kNoContactRaw) {
        c.fieldWord(kRelaisOn, w, 13, 1, kThresholdMin, kDisplayMax);
        c.fieldWord(kRelaisOff, w, 14, 1, kThresholdMin, kDisplayMax);
    }
    return c.found;
}

QString LimitViolation::line(int language) const
{
    const int l = language == 1 ? 1 : 0;
    // The field label and the allowed span are indexed by the language, 0 for German and 1 for
    // English.
    return say(kLine, l).arg(field[l], value, allowed[l]);
}

Error writeRefused(const QList<LimitViolation> &violations)
{
    QStringList de{say(kRefusedHead, 0)};
    QStringList en{say(kRefusedHead, 1)};
    for (const LimitViolation &v : violations) {
        de << v.line(0);
        en << v.line(1);
    }
    // Each language gets its own text, the heading followed by one line per violation, joined by
    // newlines.
    return Error(de.join(u'\n'), en.join(u'\n'));
}

QStringList wordDifferences(const Words &written, const Words &read)
{
    QStringList lines;
    for (int j = 0; j < kWordCount; ++j) {
        const auto i = std::size_t(j);
        // The lines use the program's Language setting, and only differing words appear, so
        // matching words give an empty list.
        if (read[i] != written[i]) lines << wordDifferenceLine(j, written[i], read[i], Language);
    }
    return lines;
}

QString wordDifferenceLine(int word, quint16 written, quint16 read, int language)
{
    // Fills in the word number, the written value and the read value, in that order.
    return say(kWordDiffers, language).arg(word).arg(written).arg(read);
}

QStringList readWarning(const QList<LimitViolation> &violations, int language)
{
    // The heading comes first, followed by one line per violation.
    QStringList lines{say(kReadHead, language)};
    for (const LimitViolation &v : violations)
        lines << v.line(language);
    return lines;
}

} // namespace zor::meter
