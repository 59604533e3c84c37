#pragma once

#include "meter/DeviceBlock.h"

namespace zor::test {

// A meter holding a plain configuration (DP2, 0 … 20 onto 0 … 2000, contact on at 1000, off at
// 900), calibration data in words 0 and 2 and an odd word 8.
inline constexpr meter::Words kMeterWords = {7,     0,     8300,  2049,  128,   2,     3048,  2948,
                                             48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};

// The words a meter starts its calibration with.
inline constexpr meter::Words kCalibrationStartWords = {0, 0, 8192, 2048, 128, 0, 8192, 0,
                                                        0, 0, 0,    0,    0,   0, 0,    0};

} // namespace zor::test
