// What a meter can hold: the values a write is made from, and the words a read brings back.
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "tests/support/RecordingEffects.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
        {"equal at the meter's hundredths", text(&config::Record::skalin2, "0.001"), "Skalin2"},
        {"display with decimals", text(&config::Record::skalout2, "12.5"), "Skalout2"},
        {"display below five places", text(&config::Record::skalout1, "-10000"), "Skalout1"},
        {"display -9999", text(&config::Record::skalout1, "-9999"), nullptr},
        // The recompute keeps RelaisOn above RelaisOff, so either field may hold it then.
        {"threshold lowest int", text(&config::Record::relaisOn, "-2147483648"), "-2147483648"},
        {"threshold below -1999", text(&config::Record::relaisOff, "-2000"), "RelaisOff"},
        {"threshold no number", text(&config::Record::relaisOff, "abc"), "RelaisOff"},
        // 4 → 0 and 4,01 → 9999: the display at input 0 is about −4 million.
        {"zero display beyond 16 bits",
         [](config::Record &r) {
             r.skalin1 = QStringLiteral("    4");
             r.skalin2 = QStringLiteral(" 4.01");
             r.skalout2 = QStringLiteral(" 9999");
         },
         "ZeroDisplay"},
        // 0 … 100 onto 0 … 1: a threshold of 9999 is millions of raw units.
        {"raw threshold beyond 16 bits",
         [](config::Record &r) {
             r.rangeIndex = 2;
             config::ApplyInputRange(r);
             r.skalout2 = QStringLiteral("    1");
             r.relaisOn = QStringLiteral(" 9999");
         },
         "word 6"},
        {"raw thresholds unused under gwno",
         [](config::Record &r) {
             r.rangeIndex = 2;
             config::ApplyInputRange(r);
             r.skalout2 = QStringLiteral("    1");
             r.relaisOn = QStringLiteral(" 9999");
             r.contactMode = config::ContactMode::No;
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
        const auto found = meter::checkConfiguration(r, meter::DeviceBlock{});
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
    const Error e = meter::writeRefused(meter::checkConfiguration(r, meter::DeviceBlock{}));
    EXPECT_TRUE(e.message(0).startsWith("Das Gerät wurde nicht beschrieben")) << e.message(0).toStdString();
    EXPECT_TRUE(e.message(0).contains("Dezimalpunkt (DecimalPoint) = 99, erlaubt: 0 … 4"));
    EXPECT_TRUE(e.message(1).contains("decimal point (DecimalPoint) = 99, allowed: 0 … 4"));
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
    const meter::Words plain = {7,     0,     8300,  2049,  128,   2,     3048,  2948,
                               48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};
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
