#pragma once

#include "config/Scaling.h"
#include "meter/DeviceBlock.h"

#include <optional>

namespace zor::history {

// What the limit contact does at an input.
enum class ContactState {
    On,      // closed
    Off,     // open
    Holds,   // between the OFF and the ON threshold: it keeps the state it had
    NotUsed, // contact mode "gwno"
};

// What a meter does with its words, for inputs of a range: the display from the zero-point word 1
// and the slope word 3 (2048 = one display count per 1/2000 of the range), with the decimal
// point, the display's limits and the polarity; the contact from the raw thresholds of words 6
// and 7, which the meter compares with its measurement corrected by its calibration words 0 and
// 2. It assumes a meter whose calibration is right: an input of full scale measures 2000.
class MeterModel
{
public:
    MeterModel(const meter::Words &words, double fullScale);

    // The display for no input signal.
    qint32 zeroDisplay() const { return -qint32(qint16(m_words[1])); }
    // Display counts per unit of the input signal.
    double countsPerUnit() const;
    int decimalPoint() const { return meter::decimalPointOf(m_words); }

    // The input at which the contact switches on or off; none when the contact is not used.
    std::optional<double> switchOnInput() const;
    std::optional<double> switchOffInput() const;
    // The display at which the contact switches on or off, as the meter's raw thresholds give
    // it (none when the contact is not used); needs no range.
    static std::optional<qint32> switchOnDisplay(const meter::Words &words);
    static std::optional<qint32> switchOffDisplay(const meter::Words &words);

    struct Response
    {
        config::MeterReading reading;
        QString display; // as the meter shows it: "10,00"; no minus sign below -1999
        ContactState contact = ContactState::NotUsed;
    };
    Response at(double input) const;

private:
    // The measurement for an input, in 1/2000 of the range.
    double measure(double input) const { return input / m_fullScale * 2000.0; }
    std::optional<double> thresholdInput(int word) const;

    meter::Words m_words;
    double m_fullScale;
};

} // namespace zor::history
