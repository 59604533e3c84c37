#pragma once

#include "config/Record.h"

#include <QString>
#include <array>

namespace zor::config {

struct RangeRow
{
    QString itemText;  // "20 mA"
    QString unitText;  // "mA "
    double fullScale;  // 20.0
};
const std::array<RangeRow, 6> &RangeTable();

// UnitText, RangeFullScale from the selected range (unchanged without one), Skalin2 := full
// scale, unit labels := UnitText. The window also refreshes ComInfo.
void ApplyInputRange(Record &r);
// The range combo box changed: ApplyInputRange, RecomputeScaling, the two hint lines.
void SelectRangeChange(Record &r, int index, Effects &fx);
// DPnClick for n = 0 … 4 (the button has just been clicked and is checked).
void DecimalPointClick(Record &r, int button, Effects &fx);
// Checks the button matching decimalPoint in the order DP4 … DP0, unchecking the others; a
// button that becomes checked runs its click handling. Outside 0 … 4 none is checked and
// DecimalPoint keeps the value.
void SelectDecimalPoint(Record &r, int decimalPoint, Effects &fx);
// Derived values, test display, pictures, threshold order. Throws ConvertError from the
// unguarded steps; what earlier steps wrote stays in r.
void RecomputeScaling(Record &r, Effects &fx);

// The parts of RecomputeScaling that the characteristic shares with the test display.

// The straight line through the two scaling points: Slope, ZeroDisplay, FullScaleDisplay, each
// stored as soon as it is known. False when it cannot be computed (a text that does not parse,
// equal input points, an overflow); what was stored before the failure stays.
bool computeScalingLine(Record &r);

// What the meter displays for an input signal on the record's line and polarity.
struct MeterReading
{
    double exact = 0.0;        // input × Slope + ZeroDisplay, before rounding and limits
    std::int32_t count = 0;    // the display count, with its sign
    bool clipped = false;      // rounded above 9999: held at 9999
    bool belowMinimum = false; // below -1999: the meter shows it without the minus sign
    bool heldAtZero = false;   // polarity "+": a negative value shown as 0
};
MeterReading meterReading(const Record &r, double input);
// The contact for a display count, decided on its magnitude against RelaisOn. Throws
// ConvertError when RelaisOn is no number.
ContactPicture contactFor(const Record &r, std::int32_t count);
// RelaisOn and RelaisOff exchanged when they are out of the order the contact mode needs.
// Throws ConvertError when one is no number.
void keepThresholdOrder(Record &r);
// The configuration a first run starts with: "20 mA", no decimal point (DP0 with its click
// handling), 0 … 20 onto 0 … 2000, test input 10; then ApplyInputRange and RecomputeScaling.
inline constexpr int kFirstRunRangeIndex = 1;
void ApplyFirstRunDefaults(Record &r, Effects &fx);

// "12,34", "-0,125", "1234," … always with ",".
QString FormatDisplayText(std::int32_t value, int decimalPoint);

} // namespace zor::config
