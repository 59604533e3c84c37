/*
 * Works out, from a configuration Record, what is needed to draw its scaling characteristic: the
 * two scale points, the input range, the curve split into stretches by how the meter treats them,
 * the test marker and the contact thresholds. Every reading comes from meterReading on a copy of
 * the record whose scaling line computeScalingLine has set, so the curve matches the test display.
 * When no line can be computed, only problem and reason are filled. A text that fails to parse
 * drops only the part that needs it: the test marker, its contact, or the thresholds.
 */
#include "config/Characteristic.h"

#include "config/Contact.h"
#include "config/Numbers.h"
#include "platform/Error.h"

#include <algorithm>
#include <cmath>

namespace zor::config {

namespace {


Stretch stretchOf(const MeterReading &m)
{
    // The order of the checks decides a reading that carries several flags: Clipped comes first,
    // then HeldAtZero, then BelowMinimum.
    if (m.clipped) return Stretch::Clipped;
    if (m.heldAtZero) return Stretch::HeldAtZero;
    if (m.belowMinimum) return Stretch::BelowMinimum;
    return Stretch::Shown;
}

CurvePoint pointAt(const Record &line, double input)
{
    return {input, meterReading(line, input)};
}

// The line is straight, so each kind of stretch covers one interval of the input: from each
// start, bisect to the last input of the same kind, then go on from the first of the next.
std::vector<CurveSegment> segmentsOf(const Record &line, double from, double to)
{
    std::vector<CurveSegment> out;
    double start = from;
    // At most eight segments are produced; the loop ends early once a segment reaches the end of
    // the range.
    for (int guard = 0; guard < 8; ++guard) {
        const CurvePoint first = pointAt(line, start);
        const Stretch kind = stretchOf(first.reading);
        double same = to;
        double next = to;
        // If the end of the range is already of the same kind, the whole remaining range is one
        // segment and no bisection is needed.
        if (stretchOf(meterReading(line, to)) != kind) {
            same = start;
            // Bisection keeps same inside the current kind and next beyond it, and stops once the
            // midpoint no longer lies strictly between them. For example, on 0…20 with clipping
            // from 16, same ends just below 16 and next at 16 or just above.
            for (int i = 0; i < 2000; ++i) {
                const double mid = same + (next - same) / 2;
                if (mid <= same || mid >= next) break;
                (stretchOf(meterReading(line, mid)) == kind ? same : next) = mid;
            }
        }
        out.push_back({kind, first, pointAt(line, same)});
        // The next segment starts at next, the first input found to be of the new kind.
        if (same >= to) break;
        start = next;
    }
    return out;
}

// Why the scaling points give no line: a text that does not parse, or equal inputs.
std::optional<Text> reasonWithoutLine(const Record &r)
{
    try {
        parseInteger(r.skalout1);
        parseInteger(r.skalout2);
        // The outputs are parsed only so that a parse failure is caught. Any parse failure gives
        // InputError; otherwise equal inputs give InputsMustDiffer; otherwise there is no reason.
        return parseDecimal(r.skalin1) == parseDecimal(r.skalin2) ? std::optional(Text::InputsMustDiffer) : std::nullopt;
    } catch (const ConvertError &) {
        return Text::InputError;
    }
}

ScalePoint scalePoint(const QString &input, const QString &display, int decimalPoint)
{
    ScalePoint p;
    p.input = parseDecimal(input);
    p.display = parseInteger(display);
    p.inputText = formatDecimal(p.input);
    p.displayText = FormatDisplayText(p.display, decimalPoint);
    return p;
}

std::vector<ThresholdLine> thresholdLines(const Record &r)
{
    struct Row
    {
        bool on;
        SwitchDirection direction;
        Text entry;
    };
    // gwnorm switches on rising to RelaisOn and off falling to RelaisOff; gwinv the other way.
    static const Row norm[2] = {{true, SwitchDirection::Rising, Text::ContactOnAtOrAbove},
                                {false, SwitchDirection::Falling, Text::ContactOffAtOrBelow}};
    static const Row inv[2] = {{true, SwitchDirection::Falling, Text::ContactOnAtOrBelow},
                               {false, SwitchDirection::Rising, Text::ContactOffAtOrAbove}};
    // Under ContactMode::No there are no threshold lines. Otherwise the ON row comes first, then
    // the OFF row.
    if (r.contactMode == ContactMode::No) return {};
    std::vector<ThresholdLine> out;
    for (const Row &row : r.contactMode == ContactMode::Norm ? norm : inv) {
        const QString &text = row.on ? r.relaisOn : r.relaisOff;
        out.push_back({row.on, parseDecimal(text), row.direction, row.entry,
                       thresholdText(text, r.decimalPoint)});
    }
    return out;
}

} // namespace

Characteristic characteristicOf(const Record &r)
{
    Characteristic c;
    c.unit = r.unitText.trimmed();
    c.decimalPoint = r.decimalPoint;
    c.plusOnly = r.plusOnly;
    c.contactMode = r.contactMode;

    // The copy leaves r untouched; line receives the computed scaling, and later the threshold
    // reordering.
    Record line = r;
    if (!computeScalingLine(line)) {
        c.problem = Text::MathError;
        c.reason = reasonWithoutLine(r);
        return c;
    }
    c.points = {scalePoint(r.skalin1, r.skalout1, r.decimalPoint),
                scalePoint(r.skalin2, r.skalout2, r.decimalPoint)};

    std::optional<double> test;
    try {
        test = parseDecimal(r.testin1);
    } catch (const ConvertError &) {
    }

    // 0 … RangeFullScale, widened to the points and the test input within the accepted range.
    const double bound = r.rangeFullScale > 0
                             ? r.rangeFullScale
                             : std::max(std::abs(c.points[0].input), std::abs(c.points[1].input));
    c.inputFrom = 0.0;
    c.inputTo = std::max(r.rangeFullScale, 0.0);
    for (const std::optional<double> &v :
         {std::optional<double>(c.points[0].input), std::optional<double>(c.points[1].input), test})
        if (v && std::abs(*v) <= bound) {
            c.inputFrom = std::min(c.inputFrom, *v);
            c.inputTo = std::max(c.inputTo, *v);
        }
    c.segments = segmentsOf(line, c.inputFrom, c.inputTo);

    if (test) {
        TestMarker m;
        m.input = *test;
        m.inputText = formatDecimal(*test);
        m.reading = meterReading(line, *test);
        m.displayText = FormatDisplayText(m.reading.count, r.decimalPoint);
        // Decided before the thresholds are put in order, as the test display decides it.
        try {
            // The contact is taken from line before keepThresholdOrder changes it; a RelaisOn that
            // does not parse leaves contact empty.
            m.contact = contactFor(line, m.reading.count);
        } catch (const ConvertError &) {
        }
        c.test = m;
    }
    try {
        // The thresholds are drawn from the reordered line; a parse failure leaves them empty.
        keepThresholdOrder(line);
        c.thresholds = thresholdLines(line);
    } catch (const ConvertError &) {
    }
    return c;
}

std::pair<std::int32_t, std::int32_t> displaySpan(const Characteristic &c)
{
    // With no segments, as after a math error, the span is {0, 0}.
    if (c.segments.empty()) return {0, 0};
    std::int32_t lo = c.segments.front().from.reading.count;
    std::int32_t hi = lo;
    for (const CurveSegment &s : c.segments)
        for (const CurvePoint &p : {s.from, s.to}) {
            lo = std::min(lo, p.reading.count);
            hi = std::max(hi, p.reading.count);
        }
    return {lo, hi};
}

} // namespace zor::config
