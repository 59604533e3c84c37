/*
 * Derives the meter's behaviour from a Record: the straight line through the two scaling points,
 * the test display for testin1, the contact picture and the threshold order. The handlers for
 * range, decimal point and first-run defaults set their own fields and then call RecomputeScaling,
 * which parses every field text again, so it has to run after any field change. RecomputeScaling
 * catches failures of the line computation only and reports them in the memo. Its later steps
 * parse unguarded and throw ConvertError, leaving whatever they already wrote in r.
 */
#include "config/Scaling.h"

#include "config/Numbers.h"
#include "platform/Error.h"
#include "texts/TextTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zor::config {

namespace {

// Symmetric, so that the magnitude of every display count fits as well.
constexpr std::int64_t kCountLimit = std::numeric_limits<std::int32_t>::max();

// Button n stores decimal point 4 − n: button 0 stores 4, which FormatDisplayText shows without a
// comma, and button 4 stores 0.
constexpr int kButtons = 5;
int buttonDecimalPoint(int button)
{
    return kButtons - 1 - button;
}

// A step of the straight line that cannot be computed (division by zero, overflow).
struct MathError
{
};

double finiteOrMathError(double v)
{
    if (!std::isfinite(v)) throw MathError{};
    return v;
}

// Rounded and limited to ±(2^31 − 1); NaN gives 0.
std::int32_t displayCount(double v)
{
    // 3e10 gives 2147483647, and -3e10 gives -2147483647 rather than the lowest 32-bit value.
    return std::int32_t(std::clamp(roundHalfEven(v), -kCountLimit, kCountLimit));
}

// Slope, ZeroDisplay, FullScaleDisplay; each is stored as soon as it is known.
void computeLine(Record &r)
{
    const std::int32_t out2 = parseInteger(r.skalout2);
    const std::int32_t out1 = parseInteger(r.skalout1);
    // The difference is taken in 64 bits so that two 32-bit counts cannot overflow. It sits in
    // slope until it is divided, so a later failure leaves the difference, not a slope, in r.
    r.slope = double(std::int64_t(out2) - out1);
    const double in2 = parseDecimal(r.skalin2);
    const double in1 = parseDecimal(r.skalin1);
    const double span = finiteOrMathError(in2 - in1);
    // Equal input points would divide by zero.
    if (span == 0.0) throw MathError{};
    r.slope = finiteOrMathError(r.slope / span);
    // This is the display value at input 0. For 4 … 20 onto 0 … 2000 the slope is 125 and zero is
    // (0·20 − 2000·4)/16 = −500.
    const double zero = finiteOrMathError((double(out1) * in2 - double(out2) * in1) / span);
    r.zeroDisplay = displayCount(zero);
    // Uses the rounded zeroDisplay, so the result is the count at full scale on the stored line:
    // 20 × 125 − 500 = 2000.
    r.fullScaleDisplay = displayCount(r.rangeFullScale * r.slope + r.zeroDisplay);
}

} // namespace

const std::array<RangeRow, 6> &RangeTable()
{
    static const std::array<RangeRow, 6> table{{
        {QStringLiteral("10 mA"), QStringLiteral("mA "), 10.0},
        {QStringLiteral("20 mA"), QStringLiteral("mA "), 20.0},
        {QStringLiteral("100 mA"), QStringLiteral("mA "), 100.0},
        {QStringLiteral("1 V"), QStringLiteral("V "), 1.0},
        {QStringLiteral("10 V"), QStringLiteral("V "), 10.0},
        {QStringLiteral("50 V"), QStringLiteral("V "), 50.0},
    }};
    return table;
}

void ApplyInputRange(Record &r)
{
    const auto &table = RangeTable();
    // An index outside the table keeps the previous unit and full scale.
    if (r.rangeIndex >= 0 && r.rangeIndex < int(table.size())) {
        const RangeRow &row = table[std::size_t(r.rangeIndex)];
        r.unitText = row.unitText;
        r.rangeFullScale = row.fullScale;
    }
    // The upper input point follows the range, so a range change also moves the line's second
    // point; "20 mA" writes "   20".
    r.skalin2 = padField(formatDecimal(r.rangeFullScale));
    r.unitLabel = r.unitText;
}

void SelectRangeChange(Record &r, int index, Effects &fx)
{
    // Any index outside the table is stored as -1.
    r.rangeIndex = index >= 0 && index < int(RangeTable().size()) ? index : -1;
    ApplyInputRange(r);
    RecomputeScaling(r, fx);
    fx.appendMem(T(Text::Hint));
    fx.appendMem(T(Text::HintDeviceTypeOnlyHelps));
}

void DecimalPointClick(Record &r, int button, Effects &fx)
{
    // An unknown button changes no field but still recomputes.
    if (button >= 0 && button < kButtons) {
        r.dp.fill(false);
        r.dp[std::size_t(button)] = true;
        r.decimalPoint = buttonDecimalPoint(button);
    }
    RecomputeScaling(r, fx);
}

void SelectDecimalPoint(Record &r, int decimalPoint, Effects &fx)
{
    r.decimalPoint = decimalPoint;
    int newlyChecked = -1;
    // Only a button that was not checked before counts as newly checked, so a selection that
    // already matches runs no click handling.
    for (int button = kButtons - 1; button >= 0; --button) {
        const bool check = buttonDecimalPoint(button) == decimalPoint;
        if (check && !r.dp[std::size_t(button)]) newlyChecked = button;
        r.dp[std::size_t(button)] = check;
    }
    if (newlyChecked >= 0) DecimalPointClick(r, newlyChecked, fx);
}

bool computeScalingLine(Record &r)
{
    try {
        computeLine(r);
        return true;
    } catch (const ConvertError &) {
    } catch (const MathError &) {
    }
    return false;
}

MeterReading meterReading(const Record &r, double input)
{
    MeterReading m;
    m.exact = input * r.slope + r.zeroDisplay;
    const std::int32_t rounded = displayCount(m.exact);
    // With slope 100 and zero 0, input 150 gives 15000, which is clipped and shown as 9999. Input
    // -25 gives -2500, which is belowMinimum. With polarity "+" a negative count becomes 0 after
    // belowMinimum is set, so both flags can be true.
    m.clipped = rounded > kDisplayMax;
    m.count = std::min(rounded, kDisplayMax);
    m.belowMinimum = m.count < kDisplayMin;
    m.heldAtZero = r.plusOnly && m.count < 0;
    if (m.heldAtZero) m.count = 0;
    return m;
}

ContactPicture contactFor(const Record &r, std::int32_t count)
{
    // Only the magnitude is compared, so -2500 acts like 2500; relaisOff plays no part here.
    const std::int32_t magnitude = std::abs(count);
    switch (r.contactMode) {
    case ContactMode::Norm:
        return magnitude >= parseDecimal(r.relaisOn) ? ContactPicture::On : ContactPicture::Off;
    case ContactMode::Inv:
        return magnitude <= parseDecimal(r.relaisOn) ? ContactPicture::On : ContactPicture::Off;
    case ContactMode::No:
        break;
    }
    return ContactPicture::NotUsed;
}

void keepThresholdOrder(Record &r)
{
    if (r.contactMode == ContactMode::No) return;
    const double on = parseDecimal(r.relaisOn);
    const double off = parseDecimal(r.relaisOff);
    // Norm needs on ≥ off and Inv needs on ≤ off. In Norm, on 500 with off 800 are exchanged.
    if (r.contactMode == ContactMode::Norm ? on < off : on > off)
        std::swap(r.relaisOn, r.relaisOff);
}

void RecomputeScaling(Record &r, Effects &fx)
{
    // A single MathError line is written whatever failed. The partial or earlier line values stay
    // in r and feed the test display.
    if (!computeScalingLine(r)) fx.appendMem(T(Text::MathError));

    // A testin1 text that does not parse throws ConvertError here, before testout changes.
    const MeterReading test = meterReading(r, parseDecimal(r.testin1));
    if (test.belowMinimum || parseInteger(r.skalout1) < kDisplayMin ||
        parseInteger(r.skalout2) < kDisplayMin) {
        fx.beep();
        fx.appendMem(T(Text::NegativeWithoutMinus));
    }
    // The digits first: they stay when a threshold text below is no number.
    r.testout = padField(QString::number(std::abs(test.count)), kTestoutWidth);

    r.modePicture = modePictureOf(r.contactMode);
    r.contactPicture = contactFor(r, test.count);
    keepThresholdOrder(r);

    // Written again with sign and comma once the thresholds have parsed; count -1234 with decimal
    // point 2 shows "-12,34".
    r.testout = padField(FormatDisplayText(test.count, r.decimalPoint), kTestoutWidth);
}

QString FormatDisplayText(std::int32_t value, int decimalPoint)
{
    const std::int64_t wide = value;
    // Negated in 64 bits so that the lowest 32-bit value also has a magnitude.
    QString s = QString::number(wide < 0 ? -wide : wide);
    // Only 0 … 3 place a comma; any other value (4, or garbage from a file) shows the digits.
    if (decimalPoint >= 0 && decimalPoint <= 3) {
        // Leading zeros keep a digit before the comma: 5 with 3 becomes "0005" and then "0,005".
        // Decimal point 0 appends a trailing comma, as in "1234,".
        s = s.rightJustified(decimalPoint + 1, u'0');
        s.insert(s.size() - decimalPoint, u',');
    }
    return value < 0 ? QStringLiteral("-") + s : s;
}

void ApplyFirstRunDefaults(Record &r, Effects &fx)
{
    r.rangeIndex = kFirstRunRangeIndex;
    r.dp = {true, false, false, false, false};
    // This click already recomputes with the fields r held before; the final RecomputeScaling
    // after the defaults gives the actual result.
    DecimalPointClick(r, 0, fx);
    r.skalin1 = padField(QStringLiteral("0"));
    r.skalin2 = padField(QStringLiteral("20"));
    r.skalout1 = padField(QStringLiteral("0"));
    r.skalout2 = padField(QStringLiteral("2000"));
    r.testin1 = padField(QStringLiteral("10"));
    ApplyInputRange(r);
    RecomputeScaling(r, fx);
}

} // namespace zor::config
