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

// Range, input points, display values, the zero display (word 1) and the slope (word 3) in
// display terms, decimal point with its display pattern, thresholds with where the meter's raw
// thresholds switch, contact mode, polarity and calibration, as the meter's words give them (the
// range is the program's, not the meter's), in the current language.
QList<SideBySide> configurationRows(const std::optional<meter::Words> &found,
                                    const std::optional<meter::Words> &left, int rangeIndex);
// The 16 words, "word 0" … "word 15".
QList<SideBySide> wordRows(const std::optional<meter::Words> &found,
                           const std::optional<meter::Words> &left);

// What the meter displays and its contact does at a test input, with the words as found and as
// left (MeterModel); "—" for a side without words.
struct TestRow
{
    QString what;  // "0 %" … "100 %" of the configured span, or the contact's ON or OFF
    QString input; // "4 mA"
    QString foundDisplay;
    QString foundContact;
    QString leftDisplay;
    QString leftContact;
    bool differs = false;
};
// Input (1) … input (2) of the configured words (as left, else as found) at 0, 25, 50, 75 and
// 100 %, then the inputs at which their contact switches on and off. None without a range.
QList<TestRow> testRows(const std::optional<meter::Words> &found,
                        const std::optional<meter::Words> &left, int rangeIndex);

// "20 mA", or "—" without a range.
QString rangeText(int rangeIndex);
// "keiner (8888)", "2 Stellen (88,88)" …: the decimal point of word 5 in the current language.
QString decimalPointText(int decimalPoint);
// A number with the current language's decimal point, up to decimals places, no trailing zeros.
QString numberText(double value, int decimals);

} // namespace zor::history
