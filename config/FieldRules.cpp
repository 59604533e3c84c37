/*
 * Carries out what happens when the user leaves one of the seven edit fields of a Record.
 * FieldExit finds the field's text through fieldText and reads it with enteredValue, where a text
 * that does not parse counts as 0. It then hands the value to a rule chosen by the field's kind.
 * Input points are limited to the range and kept apart from each other, display points are rounded
 * and capped at 9999, the test input is only limited, and thresholds are rounded into -1999 …
 * 9999, with the other threshold adjusted by contact mode. Each path writes the padded text back
 * and then calls RecomputeScaling, which reads every field again.
 */
#include "config/FieldRules.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "texts/TextTable.h"

#include <algorithm>

namespace zor::config {

namespace {


// Plain digits with a sign and no separator, right-aligned to the field width; for example -5
// gives "   -5".
QString integerText(std::int64_t v)
{
    return padField(QString::number(v));
}

// A text that does not parse counts as 0, reported without a beep.
double enteredValue(const QString &text, Effects &fx)
{
    try {
        return parseDecimal(text);
    } catch (const ConvertError &) {
        fx.appendMem(T(Text::InputError));
        return 0.0;
    }
}

// Limits an input signal to ±RangeFullScale, with beep and report.
double limitToRange(double v, const Record &r, Effects &fx)
{
    // Clamps to the nearer limit: with a full scale of 20, an entry of 25 becomes 20 and -30
    // becomes -20.
    if (v > r.rangeFullScale || v < -r.rangeFullScale) {
        fx.beep();
        v = v > r.rangeFullScale ? r.rangeFullScale : -r.rangeFullScale;
        fx.appendMem(T(Text::ValueOutOfRange));
    }
    return v;
}

void inputPointExit(Record &r, QString &own, const QString &other, double v, Effects &fx)
{
    v = limitToRange(v, r, fx);
    // Compared as the field will hold it, i.e. after writing and reading back.
    if (parseDecimal(formatDecimal(v)) == parseDecimal(other)) {
        fx.beep();
        fx.appendMem(T(Text::InputsMustDiffer));
        // The replacement is 0, or the full scale when 0 itself collides; for example, both points
        // at 0 puts this one at the full scale.
        v = v == 0.0 ? r.rangeFullScale : 0.0;
    }
    own = padField(formatDecimal(v));
    RecomputeScaling(r, fx);
}

void displayPointExit(Record &r, QString &own, double v, Effects &fx)
{
    // Below the 32-bit range only a text from a file can go; it must stay readable as integer.
    own = integerText(std::min<std::int64_t>(clampToInt32(roundHalfEven(v)), kDisplayMax));
    RecomputeScaling(r, fx);
}

void thresholdExit(Record &r, Field f, double entered, Effects &fx)
{
    // Unlike display points, thresholds are clamped on both sides to the meter's range; for
    // example 12345,6 gives 9999 and -5000 gives -1999.
    const std::int64_t v = std::clamp<std::int64_t>(roundHalfEven(entered), kDisplayMin, kDisplayMax);
    const bool isOn = f == Field::RelaisOn;
    QString &own = isOn ? r.relaisOn : r.relaisOff;
    QString &other = isOn ? r.relaisOff : r.relaisOn;
    // Inv always gives the other threshold the new value. Norm pulls it along only when on ≥ off
    // would break: setting on to 500 while off is 800 sets off to 500. No leaves it alone.
    switch (r.contactMode) {
    case ContactMode::Inv:
        other = integerText(v);
        break;
    case ContactMode::Norm: {
        const std::int64_t o = roundHalfEven(parseDecimal(other));
        if (isOn ? v < o : v > o) other = integerText(v);
        break;
    }
    case ContactMode::No:
        break;
    }
    own = integerText(v);
    RecomputeScaling(r, fx);
    // The memo is cleared after the recompute, so reports from RecomputeScaling and the input
    // error from enteredValue do not remain after a threshold is left.
    fx.clearMem();
}

} // namespace

// RelaisOff and any value outside the listed enumerators both reach the final return, so a
// reference is always returned.
QString &fieldText(Record &r, Field f)
{
    switch (f) {
    case Field::Skalin1:
        return r.skalin1;
    case Field::Skalin2:
        return r.skalin2;
    case Field::Skalout1:
        return r.skalout1;
    case Field::Skalout2:
        return r.skalout2;
    case Field::Testin1:
        return r.testin1;
    case Field::RelaisOn:
        return r.relaisOn;
    case Field::RelaisOff:
        break;
    }
    return r.relaisOff;
}

void FieldExit(Record &r, Field f, Effects &fx)
{
    // own refers into r, so each exit rule writes the field in place.
    QString &own = fieldText(r, f);
    const double v = enteredValue(own, fx);
    switch (f) {
    case Field::Skalin1:
        inputPointExit(r, own, r.skalin2, v, fx);
        break;
    case Field::Skalin2:
        inputPointExit(r, own, r.skalin1, v, fx);
        break;
    case Field::Skalout1:
    case Field::Skalout2:
        displayPointExit(r, own, v, fx);
        break;
    case Field::Testin1:
        own = padField(formatDecimal(limitToRange(v, r, fx)));
        RecomputeScaling(r, fx);
        break;
    case Field::RelaisOn:
    case Field::RelaisOff:
        thresholdExit(r, f, v, fx);
        break;
    }
}

} // namespace zor::config
