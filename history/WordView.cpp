/*
 * Turns a record's words as found and as left into side-by-side text rows: decoded configuration
 * rows, one raw row per word, and test rows that simulate each side's display and contact at
 * chosen inputs. Each row's value comes from one function applied to each side, with "—" for a
 * missing side. differs is set only when both sides exist and their texts differ. The range index
 * selects a RangeTable row for units and full scale; an index outside the table leaves units off,
 * gives the slope in span terms and yields no test rows.
 */
#include "history/WordView.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "history/MeterModel.h"
#include "meter/FieldComparison.h"
#include "texts/Phrase.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zor::history {

namespace {

constexpr double kGainUnit = 8192.0; // word 2 for no correction
const QString kNone = QStringLiteral("—");

// Texts the main window already has.

constexpr Phrase kRange{"Eingangsbereich (im Programm)", "input range (in the program)"};
constexpr Phrase kInput1{"Eingangssignal 1", "input signal 1"};
constexpr Phrase kDisplay1{"Anzeige 1", "display 1"};
constexpr Phrase kInput2{"Eingangssignal 2", "input signal 2"};
constexpr Phrase kDisplay2{"Anzeige 2", "display 2"};
constexpr Phrase kZero{"Nullpunkt: Anzeige bei Eingang 0 (Wort 1)", "zero: display at input 0 (word 1)"};
constexpr Phrase kSlope{"Steigung (Wort 3)", "slope (word 3)"};
constexpr Phrase kPerUnit{"%1 je %2 (%3)", "%1 per %2 (%3)"};
constexpr Phrase kPerSpan{"%1 je 1/2000 des Bereichs (%2)",
                          "%1 per 1/2000 of the range (%2)"};
constexpr Phrase kContactOn{"Grenzwert EIN", "limit ON"};
constexpr Phrase kContactOff{"Grenzwert AUS", "limit OFF"};
constexpr Phrase kSwitchesOn{"Kontakt schaltet ein bei (Wort 6)", "contact switches on at (word 6)"};
constexpr Phrase kSwitchesOff{"Kontakt schaltet aus bei (Wort 7)", "contact switches off at (word 7)"};
constexpr Phrase kContactMode{"Kontakt-Art", "contact type"};
constexpr Phrase kPolarity{"Anzeige (Polarität)", "polarity"};
constexpr Phrase kOffset{"Kalibrierung: Offset (Wort 0)", "calibration: offset (word 0)"};
constexpr Phrase kGain{"Kalibrierung: Verstärkung (Wort 2)", "calibration: gain (word 2)"};
constexpr Phrase kWord{"Wort %1", "word %1"};
constexpr Phrase kModeNorm{"geschlossen oberhalb (gwnorm)", "closed above (gwnorm)"};
constexpr Phrase kModeInv{"geschlossen unterhalb (gwinv)", "closed below (gwinv)"};
constexpr Phrase kModeNo{"nicht benutzt (gwno)", "not used (gwno)"};
constexpr Phrase kContactIsOn{"ein", "on"};
constexpr Phrase kContactIsOff{"aus", "off"};
constexpr Phrase kContactHolds{"bleibt (Hysterese)", "stays (hysteresis)"};
// Test points as percentages of the way from input 1 to input 2.
constexpr int kTestPercents[] = {0, 25, 50, 75, 100};

// nullptr for -1 or for any index past the table's end.
const config::RangeRow *rangeOf(int rangeIndex)
{
    const auto &ranges = config::RangeTable();
    if (rangeIndex < 0 || rangeIndex >= int(ranges.size())) return nullptr;
    return &ranges[std::size_t(rangeIndex)];
}

QString unitOf(int rangeIndex)
{
    const config::RangeRow *range = rangeOf(rangeIndex);
    return range ? range->unitText.trimmed() : QString();
}

// Always two decimals, with the range's unit when there is one: 4.5 in a range with unit "mA"
// gives "4.50 mA" (decimal sign by language), and with no range just the number.
QString withUnit(double input, int rangeIndex)
{
    const QString value = numberText(input, 2);
    const QString unit = unitOf(rangeIndex);
    return unit.isEmpty() ? value : value + u' ' + unit;
}

// A display value as the meter shows it with the words' decimal point.
QString displayText(const meter::Words &w, qint32 value)
{
    return config::FormatDisplayText(value, meter::decimalPointOf(w));
}

QString displayValue(const meter::Words &w, int word)
{
    return displayText(w, meter::unbiased(w[std::size_t(word)]));
}

QString inputValue(const meter::Words &w, int word, int rangeIndex)
{
    return withUnit(meter::unbiasedHundredths(w[std::size_t(word)]), rangeIndex);
}

// gwno, and any value the switch does not name, falls to "not used".
QString contactModeText(const meter::Words &w)
{
    switch (meter::contactModeOf(w)) {
    case config::ContactMode::Norm: return say(kModeNorm);
    case config::ContactMode::Inv: return say(kModeInv);
    case config::ContactMode::No: break;
    }
    return say(kModeNo);
}

QString gainText(const meter::Words &w)
{
    // Example: w[2] = 8192 gives "8192 (× 1.0000)", and 12288 gives "12288 (× 1.5000)".
    return QStringLiteral("%1 (× %2)").arg(w[2]).arg(numberText(w[2] / kGainUnit, 4));
}

// Five significant digits: a slope word resolves one part in 2048.
QString significant(double value)
{
    const double magnitude = std::abs(value);
    // Digits before the point set the decimals: 12.345 has whole 2 and gets 3 decimals, anything
    // below 1 gets 4, and 10000 or more gets none.
    const int whole = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 1;
    return numberText(value, std::clamp(5 - whole, 0, 6));
}

// Display counts per unit of input in the display's own terms, with its decimal point.
QString slopeText(const meter::Words &w, int rangeIndex)
{
    const int dp = meter::decimalPointOf(w);
    // A decimal point outside 0..3 leaves the value unscaled.
    const double shift = dp >= 0 && dp <= 3 ? std::pow(10.0, dp) : 1.0;
    const config::RangeRow *range = rangeOf(rangeIndex);
    // Without a range, word 3 is read as a signed count over 2048 per 1/2000 of the span: w[3] =
    // 4096 with decimal point 1 gives 4096 / 2048 / 10 = 0.2.
    if (!range) return say(kPerSpan).arg(significant(qint16(w[3]) / 2048.0 / shift)).arg(w[3]);
    // With a range, MeterModel derives the counts per unit from the words and the range's full
    // scale.
    const MeterModel model(w, range->fullScale);
    return say(kPerUnit)
        .arg(significant(model.countsPerUnit() / shift), unitOf(rangeIndex))
        .arg(w[3]);
}

QString switchText(const meter::Words &w, const std::optional<qint32> &display)
{
    // No display value gives the shared "not used" text.
    return display ? displayText(w, *display) : T(Text::NotUsed);
}

QString contactText(ContactState state)
{
    switch (state) {
    case ContactState::On:
        return say(kContactIsOn);
    case ContactState::Off:
        return say(kContactIsOff);
    case ContactState::Holds:
        return say(kContactHolds);
    case ContactState::NotUsed:
        return T(Text::NotUsed);
    }
    return {};
}

SideBySide row(const QString &label, const std::optional<meter::Words> &found,
               const std::optional<meter::Words> &left,
               const std::function<QString(const meter::Words &)> &value)
{
    // A missing side shows "—" and its function is not called.
    SideBySide r{label, found ? value(*found) : kNone, left ? value(*left) : kNone, false};
    // Only when both sides exist: a record with one side missing never marks a difference.
    r.differs = found && left && r.found != r.left;
    return r;
}

} // namespace

QString numberText(double value, int decimals)
{
    return meter::numberText(value, decimals, Language);
}

QString rangeText(int rangeIndex)
{
    const config::RangeRow *range = rangeOf(rangeIndex);
    return range ? range->itemText : kNone;
}

QString decimalPointText(int dp)
{
    const QString name = meter::decimalPointName(dp, Language);
    if (dp < 0 || dp > config::kDecimalPointMax) return name;
    return QStringLiteral("%1 (%2)").arg(name, config::FormatDisplayText(8888, dp));
}

QList<SideBySide> configurationRows(const std::optional<meter::Words> &found,
                                    const std::optional<meter::Words> &left, int rangeIndex)
{
    using W = const meter::Words &;
    // The range is the program's, not the words', so its row shows the same text on both sides and
    // never differs.
    const QString range = rangeText(rangeIndex);
    // row() calls each lambda at once, so capturing rangeIndex by reference is enough. The zero
    // row negates signed word 1: a word of -10 shows 10 with the words' decimal point.
    return {
        {say(kRange), range, range, false},
        row(say(kInput1), found, left, [&](W w) { return inputValue(w, 9, rangeIndex); }),
        row(say(kDisplay1), found, left, [](W w) { return displayValue(w, 11); }),
        row(say(kInput2), found, left, [&](W w) { return inputValue(w, 10, rangeIndex); }),
        row(say(kDisplay2), found, left, [](W w) { return displayValue(w, 12); }),
        row(say(kZero), found, left, [](W w) { return displayText(w, -qint32(qint16(w[1]))); }),
        row(say(kSlope), found, left, [&](W w) { return slopeText(w, rangeIndex); }),
        row(T(Text::DecimalPointBoxCaption).trimmed(), found, left,
            [](W w) { return decimalPointText(meter::decimalPointOf(w)); }),
        row(say(kContactOn), found, left, [](W w) { return displayValue(w, 13); }),
        row(say(kContactOff), found, left, [](W w) { return displayValue(w, 14); }),
        row(say(kSwitchesOn), found, left,
            [](W w) { return switchText(w, MeterModel::switchOnDisplay(w)); }),
        row(say(kSwitchesOff), found, left,
            [](W w) { return switchText(w, MeterModel::switchOffDisplay(w)); }),
        row(say(kContactMode), found, left, contactModeText),
        row(say(kPolarity), found, left,
            [](W w) { return meter::plusOnlyOf(w) ? QStringLiteral("+") : QStringLiteral("+ / -"); }),
        row(say(kOffset), found, left, [](W w) { return QString::number(qint16(w[0])); }),
        row(say(kGain), found, left, gainText),
    };
}

// One row per word as raw unsigned decimals, so differs shows exactly which words changed.
QList<SideBySide> wordRows(const std::optional<meter::Words> &found,
                           const std::optional<meter::Words> &left)
{
    QList<SideBySide> rows;
    for (int j = 0; j < meter::kWordCount; ++j)
        rows << row(say(kWord).arg(j), found, left,
                    [j](const meter::Words &w) { return QString::number(w[std::size_t(j)]); });
    return rows;
}

QList<TestRow> testRows(const std::optional<meter::Words> &found,
                        const std::optional<meter::Words> &left, int rangeIndex)
{
    const config::RangeRow *range = rangeOf(rangeIndex);
    // Test inputs come from the words as left when present, else as found, so both sides are
    // probed at the same points.
    const std::optional<meter::Words> &configured = left ? left : found;
    // No range or no words on either side: no rows.
    if (!range || !configured) return {};
    const double fullScale = range->fullScale;
    const MeterModel model(*configured, fullScale);
    const double in1 = meter::unbiasedHundredths((*configured)[9]);
    const double in2 = meter::unbiasedHundredths((*configured)[10]);

    QList<std::pair<QString, double>> inputs;
    // Example: input 1 of 4.00 and input 2 of 20.00 give test points 4, 8, 12, 16 and 20.
    for (int percent : kTestPercents)
        inputs.append({QStringLiteral("%1 %").arg(percent), in1 + (in2 - in1) * percent / 100.0});
    // Switch points join the list only when the model gives one for the configured words.
    if (const auto on = model.switchOnInput()) inputs.append({say(kContactOn), *on});
    if (const auto off = model.switchOffInput()) inputs.append({say(kContactOff), *off});

    const auto side = [fullScale](const std::optional<meter::Words> &w, double input) {
        // A missing side shows "—" for both display and contact.
        if (!w) return std::pair{kNone, kNone};
        const MeterModel::Response r = MeterModel(*w, fullScale).at(input);
        return std::pair{r.display, contactText(r.contact)};
    };
    QList<TestRow> rows;
    for (const auto &[what, input] : inputs) {
        // A non-finite input is skipped rather than shown.
        if (!std::isfinite(input)) continue;
        const auto [foundDisplay, foundContact] = side(found, input);
        const auto [leftDisplay, leftContact] = side(left, input);
        TestRow r{what, withUnit(input, rangeIndex), foundDisplay, foundContact,
                  leftDisplay, leftContact, false};
        // A row differs when both sides exist and either the display or the contact state
        // disagrees.
        r.differs = found && left && (foundDisplay != leftDisplay || foundContact != leftContact);
        rows << r;
    }
    return rows;
}

} // namespace zor::history
