#pragma once

#include "history/TaskRecord.h"
#include "meter/DeviceBlock.h"

#include <QList>
#include <QString>
#include <optional>

namespace zor::history {

// One line of "as found" beside "as left": a value in configuration terms, or a raw word.
// A side without words shows "—".
struct SideBySide
{
    QString label;
    QString found;
    QString left;
    bool differs = false;
};

// Range, input points, display values, decimal point, thresholds, contact mode, polarity and
// calibration, as the meter's words give them (the range is the program's, not the meter's),
// in the current language.
QList<SideBySide> configurationRows(const std::optional<meter::Words> &found,
                                    const std::optional<meter::Words> &left, int rangeIndex);
// The 16 words, "word 0" … "word 15".
QList<SideBySide> wordRows(const std::optional<meter::Words> &found,
                           const std::optional<meter::Words> &left);

// The display and contact the configuration of the words gives for an input.
struct TestPoint
{
    int percent;     // of the range
    QString input;   // "5 mA"
    QString display; // "  5,00", or "—" when the words give no display
    QString contact; // "ein", "aus", "nicht benutzt"
};
// 0, 25, 50, 75 and 100 % of the range; none without a range.
QList<TestPoint> testPoints(const meter::Words &words, int rangeIndex);

// "20 mA", or "—" without a range.
QString rangeText(int rangeIndex);

} // namespace zor::history
