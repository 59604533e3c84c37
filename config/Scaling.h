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
// The configuration a first run starts with: "20 mA", no decimal point (DP0 with its click
// handling), 0 … 20 onto 0 … 2000, test input 10; then ApplyInputRange and RecomputeScaling.
inline constexpr int kFirstRunRangeIndex = 1;
void ApplyFirstRunDefaults(Record &r, Effects &fx);

// "12,34", "-0,125", "1234," … always with ",".
QString FormatDisplayText(std::int32_t value, int decimalPoint);

} // namespace zor::config
