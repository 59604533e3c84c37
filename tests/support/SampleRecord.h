#pragma once

// A calibration as the history keeps it, every field set: 0 … 20 mA onto 0,00 … 20,00 with the
// contact on at 10,00 and off at 9,00; the calibration changed words 0 and 2.
#include "history/TaskRecord.h"

namespace zor::test {

inline constexpr meter::Words kFoundWords = {7,     0,     8300,  2049,  128,   2,     3048,  2948,
                                            48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};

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

} // namespace zor::test
