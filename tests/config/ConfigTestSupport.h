#pragma once

#include "config/Numbers.h"
#include "config/Record.h"
#include "tests/support/RecordingEffects.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"
#include "config/Scaling.h"
#include "texts/TextTable.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>


namespace zor::config::test {

// Markers in expected event lists next to text entry numbers.
// What the memo and the beep show, in order: a text entry, a beep, or the memo cleared.
struct Event
{
    enum class Kind { Text, Beep, Clear };
    Kind kind = Kind::Text;
    Text entry = Text::WindowTitle;
    constexpr Event() = default;
    constexpr Event(Text e) : entry(e) {}
    constexpr explicit Event(Kind k) : kind(k) {}
};
inline constexpr Event kBeep{Event::Kind::Beep};
inline constexpr Event kClear{Event::Kind::Clear};

// Memo and beeps as the user meets them, in order.
using zor::test::RecordingEffects;

// Events spelled as text entries (German) and markers.
inline QStringList expectedEvents(const std::vector<Event> &events)
{
    QStringList out;
    for (const Event &e : events)
        out << (e.kind == Event::Kind::Beep    ? QStringLiteral("<beep>")
                : e.kind == Event::Kind::Clear ? QStringLiteral("<clear>")
                                               : T(e.entry));
    return out;
}

// German texts, a ',' system, and the first-run record: "20 mA", DP0, 0/0 … 20/2000, Testin1 10.
class ConfigFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillTextTable();
        Language = 0;
        setDecimalSeparator(u',');
        r.rangeIndex = 1;
        ApplyInputRange(r);
        r.dp[0] = true;
        r.decimalPoint = 4;
        r.testin1 = padField(QStringLiteral("10"));
    }
    void TearDown() override { resetDecimalSeparator(); }

    Record r;
    RecordingEffects fx;
};

// The two scaling points as typed into Skalin1/Skalout1 and Skalin2/Skalout2.
inline void setPoints(Record &r, const char *skalin1, const char *skalout1, const char *skalin2,
                      const char *skalout2)
{
    r.skalin1 = padField(QString::fromUtf8(skalin1));
    r.skalout1 = padField(QString::fromUtf8(skalout1));
    r.skalin2 = padField(QString::fromUtf8(skalin2));
    r.skalout2 = padField(QString::fromUtf8(skalout2));
}

using zor::test::RowName;

template <class Row>
requires requires(const Row &row)
{
    row.name;
}
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace zor::config::test
