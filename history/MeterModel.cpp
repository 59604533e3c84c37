#include "history/MeterModel.h"

#include "config/Numbers.h"

#include <cmath>

namespace zor::history {

namespace {

constexpr double kSlopeUnit = 2048.0;   // word 3 for one display count per 1/2000 of the range
constexpr double kGainUnit = 8196.0;    // the threshold encoding's unit of word 2
constexpr double kRawZero = 2048.0;     // raw units at no input, beside the offset reading
constexpr double kRangeCounts = 2000.0; // measurement of a full-scale input
constexpr double kSame = 1e-9;          // [measurement units] a threshold reached exactly

// A raw threshold (word 6 or 7) as a measurement, with the calibration of the same words.
std::optional<double> thresholdMeasure(const meter::Words &w, int word)
{
    if (meter::contactModeOf(w) == config::ContactMode::No) return std::nullopt;
    const double offset = qint16(w[0]);
    const double gain = w[2] > 0 ? w[2] / kGainUnit : 1.0;
    return (w[std::size_t(word)] - kRawZero - offset) * gain;
}

std::optional<qint32> thresholdDisplay(const meter::Words &w, int word)
{
    const auto m = thresholdMeasure(w, word);
    if (!m) return std::nullopt;
    return config::clampToInt32(
        config::roundHalfEven(-double(qint16(w[1])) + *m * qint16(w[3]) / kSlopeUnit));
}

} // namespace

MeterModel::MeterModel(const meter::Words &words, double fullScale)
    : m_words(words), m_fullScale(fullScale)
{
}

double MeterModel::countsPerUnit() const
{
    return qint16(m_words[3]) / kSlopeUnit * kRangeCounts / m_fullScale;
}

std::optional<double> MeterModel::thresholdInput(int word) const
{
    const auto m = thresholdMeasure(m_words, word);
    if (!m) return std::nullopt;
    return *m / kRangeCounts * m_fullScale;
}

std::optional<double> MeterModel::switchOnInput() const
{
    return thresholdInput(6);
}

std::optional<double> MeterModel::switchOffInput() const
{
    return thresholdInput(7);
}

std::optional<qint32> MeterModel::switchOnDisplay(const meter::Words &words)
{
    return thresholdDisplay(words, 6);
}

std::optional<qint32> MeterModel::switchOffDisplay(const meter::Words &words)
{
    return thresholdDisplay(words, 7);
}

MeterModel::Response MeterModel::at(double input) const
{
    config::Record line;
    line.slope = countsPerUnit();
    line.zeroDisplay = zeroDisplay();
    line.plusOnly = meter::plusOnlyOf(m_words);
    Response r;
    r.reading = config::meterReading(line, input);
    const qint32 shown = r.reading.belowMinimum ? -r.reading.count : r.reading.count;
    r.display = config::FormatDisplayText(shown, decimalPoint());

    const auto on = thresholdMeasure(m_words, 6);
    const auto off = thresholdMeasure(m_words, 7);
    if (!on || !off) return r;
    const double m = measure(input);
    // Closed above the ON threshold ("gwnorm") or below it ("gwinv"); open beyond OFF.
    const bool inverted = meter::contactModeOf(m_words) == config::ContactMode::Inv;
    const double sign = inverted ? -1.0 : 1.0;
    if (sign * (m - *on) >= -kSame)
        r.contact = ContactState::On;
    else if (sign * (*off - m) >= -kSame)
        r.contact = ContactState::Off;
    else
        r.contact = ContactState::Holds;
    return r;
}

} // namespace zor::history
