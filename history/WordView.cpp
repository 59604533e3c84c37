#include "history/WordView.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <functional>

namespace zor::history {

namespace {

constexpr double kGainUnit = 8192.0; // word 2 for no correction
const QString kNone = QStringLiteral("—");

// Texts the main window already has.

constexpr Phrase kRange{"Eingangsbereich (im Programm)", "input range (in the program)"};
constexpr Phrase kInput1{"Eingangssignal 1", "input signal 1"};
constexpr Phrase kDisplay1{"Anzeige 1", "display 1"};
constexpr Phrase kInput2{"Eingangssignal 2", "input signal 2"};
constexpr Phrase kDisplay2{"Anzeige 2", "display 2"};
constexpr Phrase kContactOn{"Grenzwert EIN", "limit ON"};
constexpr Phrase kContactOff{"Grenzwert AUS", "limit OFF"};
constexpr Phrase kContactMode{"Kontakt-Art", "contact type"};
constexpr Phrase kPolarity{"Anzeige (Polarität)", "polarity"};
constexpr Phrase kOffset{"Kalibrierung: Offset (Wort 0)", "calibration: offset (word 0)"};
constexpr Phrase kGain{"Kalibrierung: Verstärkung (Wort 2)", "calibration: gain (word 2)"};
constexpr Phrase kWord{"Wort %1", "word %1"};
constexpr Phrase kModeNorm{"geschlossen oberhalb (gwnorm)", "closed above (gwnorm)"};
constexpr Phrase kModeInv{"geschlossen unterhalb (gwinv)", "closed below (gwinv)"};
constexpr Phrase kModeNo{"nicht benutzt (gwno)", "not used (gwno)"};
constexpr Phrase kContactIsOn{"ein", "on"};
constexpr Phrase kContactIsOff{"aus", "off"};

QString unitOf(int rangeIndex)
{
    const auto &ranges = config::RangeTable();
    if (rangeIndex < 0 || rangeIndex >= int(ranges.size())) return {};
    return ranges[std::size_t(rangeIndex)].unitText.trimmed();
}

QString displayValue(const meter::Words &w, int word)
{
    return config::FormatDisplayText(meter::unbiased(w[std::size_t(word)]), meter::decimalPointOf(w));
}

QString inputValue(const meter::Words &w, int word, int rangeIndex)
{
    const QString value = config::formatDecimal(meter::unbiasedHundredths(w[std::size_t(word)]));
    const QString unit = unitOf(rangeIndex);
    return unit.isEmpty() ? value : value + u' ' + unit;
}

QString contactModeText(const meter::Words &w)
{
    switch (meter::contactModeOf(w)) {
    case config::ContactMode::Norm: return say(kModeNorm);
    case config::ContactMode::Inv: return say(kModeInv);
    case config::ContactMode::No: break;
    }
    return say(kModeNo);
}

QString gainText(const meter::Words &w)
{
    const QString factor = QString::number(w[2] / kGainUnit, 'f', 4).replace(u'.', u',');
    return QStringLiteral("%1 (× %2)").arg(w[2]).arg(factor);
}

QString decimalPointText(const meter::Words &w)
{
    const int dp = meter::decimalPointOf(w);
    const QString sample = config::FormatDisplayText(8888, dp);
    return dp <= 4 ? sample : QStringLiteral("%1 (%2)").arg(sample).arg(dp);
}

QString contactText(config::ContactPicture picture)
{
    switch (picture) {
    case config::ContactPicture::On:
        return say(kContactIsOn);
    case config::ContactPicture::Off:
        return say(kContactIsOff);
    case config::ContactPicture::NotUsed:
        return T(Text::NotUsed);
    }
    return {};
}

SideBySide row(const QString &label, const std::optional<meter::Words> &found,
               const std::optional<meter::Words> &left,
               const std::function<QString(const meter::Words &)> &value)
{
    SideBySide r{label, found ? value(*found) : kNone, left ? value(*left) : kNone, false};
    r.differs = found && left && r.found != r.left;
    return r;
}

} // namespace

QString rangeText(int rangeIndex)
{
    const auto &ranges = config::RangeTable();
    if (rangeIndex < 0 || rangeIndex >= int(ranges.size())) return kNone;
    return ranges[std::size_t(rangeIndex)].itemText;
}

QList<SideBySide> configurationRows(const std::optional<meter::Words> &found,
                                    const std::optional<meter::Words> &left, int rangeIndex)
{
    using W = const meter::Words &;
    const QString range = rangeText(rangeIndex);
    return {
        {say(kRange), range, range, false},
        row(say(kInput1), found, left, [&](W w) { return inputValue(w, 9, rangeIndex); }),
        row(say(kDisplay1), found, left, [](W w) { return displayValue(w, 11); }),
        row(say(kInput2), found, left, [&](W w) { return inputValue(w, 10, rangeIndex); }),
        row(say(kDisplay2), found, left, [](W w) { return displayValue(w, 12); }),
        row(T(Text::DecimalPointBoxCaption).trimmed(), found, left, decimalPointText),
        row(say(kContactOn), found, left, [](W w) { return displayValue(w, 13); }),
        row(say(kContactOff), found, left, [](W w) { return displayValue(w, 14); }),
        row(say(kContactMode), found, left, contactModeText),
        row(say(kPolarity), found, left,
            [](W w) { return meter::plusOnlyOf(w) ? QStringLiteral("+") : QStringLiteral("+ / -"); }),
        row(say(kOffset), found, left, [](W w) { return QString::number(qint16(w[0])); }),
        row(say(kGain), found, left, gainText),
    };
}

QList<SideBySide> wordRows(const std::optional<meter::Words> &found,
                           const std::optional<meter::Words> &left)
{
    QList<SideBySide> rows;
    for (int j = 0; j < meter::kWordCount; ++j)
        rows << row(say(kWord).arg(j), found, left,
                    [j](const meter::Words &w) { return QString::number(w[std::size_t(j)]); });
    return rows;
}

QList<TestPoint> testPoints(const meter::Words &words, int rangeIndex)
{
    const auto &ranges = config::RangeTable();
    if (rangeIndex < 0 || rangeIndex >= int(ranges.size())) return {};
    config::NoEffects fx;
    config::Record r;
    r.rangeIndex = rangeIndex;
    config::ApplyInputRange(r);
    meter::DeviceBlock block;
    block.ReadWords = words;
    bool decoded = true;
    try {
        meter::DecodeConfiguration(block, r, fx);
    } catch (const Error &) {
        decoded = false;
    }
    QList<TestPoint> points;
    for (int percent = 0; percent <= 100; percent += 25) {
        const double input = ranges[std::size_t(rangeIndex)].fullScale * percent / 100.0;
        TestPoint p{percent, config::formatDecimal(input) + u' ' + unitOf(rangeIndex), kNone,
                    kNone};
        if (decoded) {
            r.testin1 = config::padField(config::formatDecimal(input));
            try {
                config::RecomputeScaling(r, fx);
                p.display = r.testout.trimmed();
                p.contact = contactText(r.contactPicture);
            } catch (const Error &) {
            }
        }
        points << p;
    }
    return points;
}

} // namespace zor::history
