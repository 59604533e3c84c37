#pragma once

#include "config/Record.h"
#include "config/Scaling.h"
#include "texts/Text.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace zor::config {

// The scaling characteristic: what the meter displays over its input range and where its
// contact switches, worked out by the same steps as the test display.

// How the meter treats a stretch of the line.
enum class Stretch {
    Shown,        // displayed as computed
    Clipped,      // held at 9999
    BelowMinimum, // below -1999: displayed without the minus sign
    HeldAtZero,   // polarity "+": a negative value displayed as 0
};

struct CurvePoint
{
    double input = 0.0;
    MeterReading reading;
};

// A straight stretch of one kind, from the lower input to the higher one.
struct CurveSegment
{
    Stretch kind = Stretch::Shown;
    CurvePoint from, to;
};

// A scaling point (Skalin1/Skalout1 or Skalin2/Skalout2) as configured.
struct ScalePoint
{
    double input = 0.0;
    std::int32_t display = 0;
    QString inputText;   // "4" or "4,5" with the field separator
    QString displayText; // "0,00" with the decimal comma
};

// Which way the display moves when the contact switches at a threshold.
enum class SwitchDirection { Rising, Falling };

struct ThresholdLine
{
    bool on = true;       // RelaisOn, else RelaisOff
    double display = 0.0; // the threshold in display counts
    SwitchDirection direction = SwitchDirection::Rising;
    Text entry = Text::ContactOnAtOrAbove; // the mode line's text
    QString valueText;    // as the mode lines show it ("8,00")
};

struct TestMarker
{
    double input = 0.0;
    QString inputText;
    MeterReading reading;
    QString displayText; // what Testout1 shows
    std::optional<ContactPicture> contact; // none when RelaisOn is no number
};

struct Characteristic
{
    // When no line can be drawn: the math error, with the reason (equal input points, a text
    // that does not parse) where one is known.
    std::optional<Text> problem;
    std::optional<Text> reason;

    double inputFrom = 0.0, inputTo = 0.0; // the x range: 0 … RangeFullScale, widened to the points
    QString unit;                          // "mA", "V"
    int decimalPoint = 4;
    bool plusOnly = false;
    ContactMode contactMode = ContactMode::Norm;

    std::vector<CurveSegment> segments; // in input order, covering inputFrom … inputTo
    std::array<ScalePoint, 2> points;
    std::vector<ThresholdLine> thresholds; // ON, then OFF; none under "gwno"
    std::optional<TestMarker> test;        // none when Testin1 is no number
};

// The characteristic of a configuration as the main window holds it.
Characteristic characteristicOf(const Record &r);

// The lowest and highest display count the curve reaches.
std::pair<std::int32_t, std::int32_t> displaySpan(const Characteristic &c);

} // namespace zor::config
