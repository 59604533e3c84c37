#pragma once

// A calibration as the history keeps it, every field set: 0 … 20 mA onto 0,00 … 20,00 with the
// contact on at 10,00 and off at 9,00; the calibration changed words 0 and 2.
#include "config/Scaling.h"
#include "history/TaskRecord.h"
#include "meter/FieldComparison.h"
#include "tests/support/MeterWords.h"
#include "tests/support/RecordingEffects.h"

namespace zor::test {

inline constexpr meter::Words kFoundWords = kMeterWords;

inline history::TaskRecord sampleRecord()
{
    history::TaskRecord r;
    r.id = 42;
    r.timeUtc = QDateTime(QDate(2024, 5, 6), QTime(8, 0, 1, 250), Qt::UTC);
    r.utcOffsetS = 7200;
    r.program = QStringLiteral("zor48x24");
    r.task = history::TaskName::Calibrate;
    r.portName = QStringLiteral("COM1");
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.done = true;
    r.rangeIndex = 1; // 20 mA
    r.asFound = kFoundWords;
    meter::Words left = kFoundWords;
    left[0] = 65533;
    left[2] = 8200;
    r.asLeft = left;
    r.asLeftAcknowledged = true;
    r.readBack = left;
    r.offsetReading = -3;
    r.gainReading = 1998;
    r.digPath = QStringLiteral("/tmp/tank3.dig");
    r.digText = QStringLiteral("4824-1\r\nV6.0\r\n");
    return r;
}

// A customer's tank gauge: 4 … 20 mA onto 0 … 1000 without a decimal point, the contact on at
// 800 and off at 780.
inline config::Record tank3Configuration()
{
    config::Record r;
    RecordingEffects fx;
    config::SelectRangeChange(r, 1, fx); // 20 mA
    config::SelectDecimalPoint(r, 4, fx);
    r.skalin1 = config::padField(QStringLiteral("4"));
    r.skalout1 = config::padField(QStringLiteral("0"));
    r.skalout2 = config::padField(QStringLiteral("1000"));
    r.relaisOn = config::padField(QStringLiteral("800"));
    r.relaisOff = config::padField(QStringLiteral("780"));
    config::RecomputeScaling(r, fx);
    return r;
}

// A write of tank3 into a meter whose zero display and slope (words 1 and 3) were those of
// 0 … 20 mA onto 0 … 2000 while its scaling points already said 4 … 20 mA onto 0 … 1000: only
// the behaviour changed, checked against the file by the read-back.
inline history::TaskRecord changedBehaviourRecord()
{
    history::TaskRecord r = sampleRecord();
    r.task = history::TaskName::Write;
    r.offsetReading.reset();
    r.gainReading.reset();
    const meter::Words left = meter::configurationWords(tank3Configuration());
    meter::Words found = left;
    found[1] = 0;
    found[3] = 2048;
    r.asFound = found;
    r.asLeft = left;
    r.readBack = left;
    r.expected = left;
    return r;
}

} // namespace zor::test
