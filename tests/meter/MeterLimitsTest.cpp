// What a meter can hold: the values a write is made from, and the words a read brings back.
#include "meter/MeterLimits.h"
#include "tests/support/MeterWords.h"
#include "config/Contact.h"
#include "config/FieldRules.h"
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "tests/support/RecordingEffects.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace zor;

namespace {

// "20 mA", DP2, 0 … 20 onto 0 … 2000, contact 1000 / 900, as a first run leaves it.
config::Record plainRecord()
{
    config::Record r;
    test::RecordingEffects fx;
    config::ApplyFirstRunDefaults(r, fx);
    r.decimalPoint = 2;
    r.relaisOn = config::padField(QStringLiteral("1000"));
    r.relaisOff = config::padField(QStringLiteral("900"));
    config::RecomputeScaling(r, fx);
    return r;
}

struct WriteCase
{
    const char *name;
    std::function<void(config::Record &)> change;
    const char *named; // part of the line that names the value; nullptr: nothing to refuse
};

class MeterLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillTextTable();
        Language = 1;
        config::setDecimalSeparator(u'.');
    }
    void TearDown() override
    {
        Language = 0;
        config::resetDecimalSeparator();
    }
};

TEST_F(MeterLimits, AWriteIsRefusedForEveryValueTheMeterCannotHold)
{
    const auto text = [](QString config::Record::*field, const char *value) {
        return [field, value](config::Record &r) { r.*field = QString::fromUtf8(value); };
    };
    const WriteCase cases[] = {
        {"plain", [](config::Record &) {}, nullptr},
        {"decimal point 99", [](config::Record &r) { r.decimalPoint = 99; }, "DecimalPoint"},
        {"decimal point 65536", [](config::Record &r) { r.decimalPoint = 65536; }, "DecimalPoint"},
        {"decimal point -1", [](config::Record &r) { r.decimalPoint = -1; }, "DecimalPoint"},
        // A file's range line 9 or -7 on a fresh start: no range was ever applied.
        {"no range applied",
         [](config::Record &r) {
             r.rangeIndex = 9;
             r.rangeFullScale = 0;
         },
         "SelectRange"},
        // The same line after a range was applied: the scaling still has that range's span.
        {"range line 9 after a range", [](config::Record &r) { r.rangeIndex = 9; }, nullptr},
        {"input huge", text(&config::Record::skalin1, "99999999999"), "Skalin1"},
        {"input inf", text(&config::Record::skalin1, "inf"), "Skalin1"},
        {"input beyond every range", text(&config::Record::skalin2, "100.5"), "Skalin2"},
        {"input 100 on the widest range", text(&config::Record::skalin2, "100"), nullptr},
        {"equal inputs", text(&config::Record::skalin2, "    0"), "Skalin2"},
        {"equal as numbers", text(&config::Record::skalin2, "0.000"), "Skalin2"},
        // The field rule lets 0 and 0,001 through; the meter keeps both as 0,00.
        {"equal only at the meter's hundredths", text(&config::Record::skalin2, "0.001"), nullptr},
        {"display with decimals", text(&config::Record::skalout2, "12.5"), "Skalout2"},
        {"display below five places", text(&config::Record::skalout1, "-10000"), "Skalout1"},
        {"display -9999", text(&config::Record::skalout1, "-9999"), nullptr},
        // The recompute keeps RelaisOn above RelaisOff, so either field may hold it then.
        {"threshold lowest int", text(&config::Record::relaisOn, "-2147483648"), "-2147483648"},
        {"threshold below -1999", text(&config::Record::relaisOff, "-2000"), "RelaisOff"},
        {"threshold no number", text(&config::Record::relaisOff, "abc"), "RelaisOff"},
        // What the encoding derives from valid fields is written, whatever it is.
        // 4 → 0 and 4,01 → 9999: the display at input 0 is about −4 million (low 16 bits).
        {"zero display beyond 16 bits",
         [](config::Record &r) {
             r.skalin1 = QStringLiteral("    4");
             r.skalin2 = QStringLiteral(" 4.01");
             r.skalout2 = QStringLiteral(" 9999");
         },
         nullptr},
        // 0 … 100 onto 0 … 1: a threshold of 9999 is millions of raw units (limited).
        {"raw threshold beyond 16 bits",
         [](config::Record &r) {
             r.rangeIndex = 2;
             config::ApplyInputRange(r);
             r.skalout2 = QStringLiteral("    1");
             r.relaisOn = QStringLiteral(" 9999");
         },
         nullptr},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        config::Record r = plainRecord();
        c.change(r);
        test::RecordingEffects fx;
        try {
            config::RecomputeScaling(r, fx); // as the window has it after the edit
        } catch (const Error &) {
            // a text that is no number: the window keeps what was computed before
        }
        const auto found = meter::checkConfiguration(r);
        if (!c.named) {
            EXPECT_TRUE(found.isEmpty()) << found.value(0).line(1).toStdString();
            continue;
        }
        ASSERT_FALSE(found.isEmpty());
        const auto named = std::find_if(found.begin(), found.end(), [&c](const auto &v) {
            return v.line(1).contains(QLatin1String(c.named));
        });
        EXPECT_NE(named, found.end()) << found.first().line(1).toStdString();
        EXPECT_FALSE(found.first().allowed[1].isEmpty());
    }
}

TEST_F(MeterLimits, TheRefusalNamesFieldValueAndRangeInBothLanguages)
{
    config::Record r = plainRecord();
    r.decimalPoint = 99;
    const Error e = meter::writeRefused(meter::checkConfiguration(r));
    EXPECT_TRUE(e.message(0).startsWith("Das Gerät wurde nicht beschrieben")) << e.message(0).toStdString();
    EXPECT_TRUE(e.message(0).contains("Dezimalpunkt (DecimalPoint) = 99, erlaubt: 0 … 4"));
    EXPECT_TRUE(e.message(1).contains("decimal point (DecimalPoint) = 99, allowed: 0 … 4"));
}

// A configuration a technician can leave in the window: random texts typed into every field in
// a random order, each through its leave handling, on a random range, decimal point, polarity
// and contact mode. Now and then a value at an edge, where derived values leave their words.
class TypedConfigurations
{
public:
    explicit TypedConfigurations(unsigned seed) : m_rng(seed) {}

    config::Record next()
    {
        config::Record r;
        config::NoEffects fx;
        config::ApplyFirstRunDefaults(r, fx);
        config::SelectRangeChange(r, pick(0, 5), fx);
        const int button = pick(0, 4);
        r.dp.fill(false);
        r.dp[std::size_t(button)] = true;
        config::DecimalPointClick(r, button, fx);
        for (int i = pick(0, 2); i > 0; --i)
            config::cycleContactMode(r, fx);
        if (pick(0, 1)) config::togglePolarity(r, fx);
        using F = config::Field;
        std::vector<F> fields{F::Skalin1,  F::Skalin2,   F::Skalout1, F::Skalout2,
                              F::RelaisOn, F::RelaisOff, F::Testin1};
        std::shuffle(fields.begin(), fields.end(), m_rng);
        for (F f : fields) {
            const bool input = f == F::Skalin1 || f == F::Skalin2 || f == F::Testin1;
            config::fieldText(r, f) =
                config::padField(input ? inputText(r.rangeFullScale) : displayText());
            config::FieldExit(r, f, fx);
        }
        return r;
    }

    // Calibration values of the running program: none yet, or those of a calibration.
    meter::DeviceBlock calibration()
    {
        meter::DeviceBlock b;
        if (pick(0, 1)) {
            b.OffsetReading = qint16(pick(-300, 300));
            b.GainFactor = pick(4096, 16384);
        }
        return b;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // What the mask takes: five characters, a decimal number with up to three decimals.
    QString inputText(double fullScale)
    {
        if (pick(0, 3) == 0) {
            const double edges[] = {0, fullScale, -fullScale, 0.01, -0.01, fullScale - 0.01};
            return config::formatDecimal(edges[pick(0, 5)]);
        }
        const double v = std::uniform_real_distribution<double>(-1.2, 1.2)(m_rng) * fullScale;
        for (int decimals = pick(0, 3);; --decimals) {
            const QString t = QString::number(v, 'f', decimals);
            if (t.size() <= config::kFieldWidth || decimals == 0)
                return t.left(config::kFieldWidth);
        }
    }

    QString displayText()
    {
        if (pick(0, 3) == 0) {
            const int edges[] = {0, 1, -1, 9999, -9999, -1999, -1647};
            return QString::number(edges[pick(0, 6)]);
        }
        return QString::number(pick(-9999, 9999));
    }

    std::mt19937 m_rng;
};

QString describe(const config::Record &r, const meter::DeviceBlock &b)
{
    return QStringLiteral(
               "range %1 dp %2 [%3|%4] -> [%5|%6] on %7 off %8 mode %9 %10 offset %11 gain %12")
        .arg(r.rangeIndex)
        .arg(r.decimalPoint)
        .arg(r.skalin1, r.skalin2, r.skalout1, r.skalout2, r.relaisOn, r.relaisOff,
             config::contactModeName(r.contactMode), config::polarityCaption(r))
        .arg(b.OffsetReading)
        .arg(b.GainFactor);
}

// Every configuration the field rules let through is accepted, encodes, and reads back as the
// fields were at the meter's resolution; a threshold beyond what the meter measures is written
// as the nearest end of its word.
TEST_F(MeterLimits, EveryConfigurationTheFieldRulesLetThroughIsWrittenAndReadBack)
{
    TypedConfigurations configurations(20240521);
    QStringList faults;
    int limited = 0;
    for (int i = 0; i < 600; ++i) {
        const config::Record r = configurations.next();
        const meter::DeviceBlock calibration = configurations.calibration();
        const QString what = describe(r, calibration) + QStringLiteral(": ");
        if (const auto refused = meter::checkConfiguration(r); !refused.isEmpty()) {
            faults << what + QStringLiteral("refused: ") + refused.first().line(1);
            continue;
        }
        meter::DeviceBlock written = calibration;
        try {
            meter::EncodeConfiguration(written, r);
        } catch (const Error &e) {
            faults << what + QStringLiteral("does not encode: ") + e.message(1);
            continue;
        }
        const meter::Words &w = written.ParamWords;
        const auto limits = meter::limitedThresholds(r, calibration);
        limited += int(limits.size());
        if (r.contactMode != config::ContactMode::No) {
            const qint32 thresholds[] = {config::parseInteger(r.relaisOn),
                                         config::parseInteger(r.relaisOff)};
            for (int k = 0; k < 2; ++k) {
                const int word = 6 + k;
                const double raw =
                    std::trunc(meter::thresholdRaw(thresholds[k], w, calibration) + 0.5);
                const double expected = std::clamp(raw, 0.0, 65535.0);
                const bool listed = std::any_of(limits.begin(), limits.end(), [&](const auto &t) {
                    return t.word == word && t.carriedBy(w);
                });
                if (w[std::size_t(word)] != expected || listed != (raw != expected))
                    faults << what + QStringLiteral("word %1 = %2 for raw %3")
                                         .arg(word)
                                         .arg(w[std::size_t(word)])
                                         .arg(raw);
            }
        }

        meter::DeviceBlock read;
        read.ReadWords = w;
        config::Record back;
        config::NoEffects fx;
        meter::DecodeConfiguration(read, back, fx);
        const auto hundredths = [](const QString &t) {
            return std::floor(config::parseDecimal(t) * 100 + 0.5);
        };
        const auto same = [](const QString &a, const QString &b) {
            return config::parseInteger(a) == config::parseInteger(b);
        };
        // Raw 5000 in word 6 is the meter's mark for an unused contact.
        const bool modeKept =
            back.contactMode == r.contactMode ||
            (w[6] == meter::kNoContactRaw && back.contactMode == config::ContactMode::No);
        if (back.decimalPoint != r.decimalPoint || back.plusOnly != r.plusOnly || !modeKept ||
            hundredths(back.skalin1) != hundredths(r.skalin1) ||
            hundredths(back.skalin2) != hundredths(r.skalin2) || !same(back.skalout1, r.skalout1) ||
            !same(back.skalout2, r.skalout2) || !same(back.relaisOn, r.relaisOn) ||
            !same(back.relaisOff, r.relaisOff))
            faults << what + QStringLiteral("reads back as ") + describe(back, read);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of 600, the first: "
                                  << faults.mid(0, 5).join(u'\n').toStdString();
    EXPECT_GT(limited, 0) << "no configuration reached a threshold beyond the meter";
}

struct LimitedCase
{
    const char *name;
    int rangeIndex;
    const char *skalout2; // 0 … full scale onto 0 … this
    const char *relaisOn, *relaisOff;
    std::vector<std::pair<int, quint16>> words; // the limited thresholds: word, as written
    const char *german;                         // part of the first note
};

TEST_F(MeterLimits, AThresholdBeyondTheMeterIsWrittenAtTheEndOfItsWordAndSaidSo)
{
    // clang-format off
    const LimitedCase cases[] = {
        // 0 … 10 V onto 0 … 22: -1647 is about -144600 raw units.
        {"far below", 4, "   22", "-1647", "-1647", {{6, 0}, {7, 0}},
         "Grenzwert ON (RelaisOn) = -1647 liegt außerhalb dessen, was das Gerät messen kann"},
        // 0 … 100 mA onto 0 … 1: 9999 is about a million raw units; 0 fits.
        {"far above", 2, "    1", " 9999", "    0", {{6, 65535}},
         "das Eingangssignal erreicht ihn nie): Wort 6 = 65535 geschrieben"},
        {"within the word", 1, " 2000", " 1000", "  900", {}, nullptr},
    };
    // clang-format on
    for (const LimitedCase &c : cases) {
        SCOPED_TRACE(c.name);
        config::Record r = plainRecord();
        r.rangeIndex = c.rangeIndex;
        config::ApplyInputRange(r);
        r.skalout2 = QString::fromLatin1(c.skalout2);
        r.relaisOn = QString::fromLatin1(c.relaisOn);
        r.relaisOff = QString::fromLatin1(c.relaisOff);
        config::NoEffects fx;
        config::RecomputeScaling(r, fx);
        EXPECT_TRUE(meter::checkConfiguration(r).isEmpty());
        meter::DeviceBlock block;
        meter::EncodeConfiguration(block, r);

        std::vector<std::pair<int, quint16>> limited;
        for (const auto &t : meter::limitedThresholds(r, meter::DeviceBlock{}))
            limited.emplace_back(t.word, t.written);
        EXPECT_EQ(limited, c.words);
        for (const auto &[word, value] : c.words)
            EXPECT_EQ(block.ParamWords[std::size_t(word)], value);

        const QStringList notes = meter::limitNotes(r, meter::DeviceBlock{}, block.ParamWords, 0);
        ASSERT_EQ(notes.size(), qsizetype(c.words.size()));
        if (c.german) {
            EXPECT_TRUE(notes.first().contains(QString::fromUtf8(c.german)))
                << notes.first().toStdString();
        }
        // The words of a calibration's first pass carry none of the configuration's thresholds.
        meter::DeviceBlock start;
        meter::SetCalibrationStart(start);
        EXPECT_TRUE(meter::limitNotes(r, meter::DeviceBlock{}, start.ParamWords, 0).isEmpty());
    }
    // Unused under "gwno": words 6 and 7 hold the mark, nothing is limited.
    config::Record unused = plainRecord();
    unused.relaisOn = QStringLiteral(" 9999");
    unused.skalout2 = QStringLiteral("    1");
    unused.contactMode = config::ContactMode::No;
    EXPECT_TRUE(meter::limitedThresholds(unused, meter::DeviceBlock{}).isEmpty());
}

struct ReadCase
{
    const char *name;
    int word;
    quint16 value;
    const char *field; // nullptr: a meter may hold it
};

TEST_F(MeterLimits, WordsNoConfiguredMeterHoldsAreNamedAfterARead)
{
    // DP2, 0 … 20 onto 0 … 2000, contact 1000 / 900, calibrated.
    const meter::Words plain = zor::test::kMeterWords;
    const ReadCase cases[] = {
        {"plain", 0, 7, nullptr},
        {"decimal point 255", 5, 255, "(DecimalPoint, word 5)"},
        {"decimal point 4", 5, 4, nullptr},
        {"input 555.35", 9, 65535, "(Skalin1, word 9)"},
        {"input -100", 9, 0, nullptr},
        {"inputs equal", 10, 10000, "(Skalin2, word 10)"},
        {"display 55535", 11, 65535, "(Skalout1, word 11)"},
        {"display -9999", 12, 1, nullptr},
        {"unknown flag bit", 4, 129, "(word 4)"},
        {"threshold 55535", 13, 65535, "(RelaisOn, word 13)"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        meter::Words w = plain;
        w[std::size_t(c.word)] = c.value;
        const auto found = meter::checkReadWords(w);
        if (!c.field) {
            EXPECT_TRUE(found.isEmpty()) << found.value(0).line(1).toStdString();
            continue;
        }
        ASSERT_EQ(found.size(), 1);
        EXPECT_TRUE(found.first().field[1].contains(QLatin1String(c.field)))
            << found.first().line(1).toStdString();
    }
    // The value as the field would show it, not the raw word.
    meter::Words garbled = plain;
    garbled[11] = 65535;
    EXPECT_EQ(meter::checkReadWords(garbled).value(0).line(1),
              QStringLiteral("display (1) (Skalout1, word 11) = 55535, allowed: -9999 … 9999"));
    // Thresholds do not matter when the contact is not used (raw word 6 = 5000).
    meter::Words unused = plain;
    unused[6] = 5000;
    unused[13] = 0;
    EXPECT_TRUE(meter::checkReadWords(unused).isEmpty());
    // A meter left with the calibration's start values holds no configuration at all.
    meter::DeviceBlock start;
    meter::SetCalibrationStart(start);
    EXPECT_GE(meter::checkReadWords(start.ParamWords).size(), 4);
}

} // namespace
