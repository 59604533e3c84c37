#pragma once

#include "config/Record.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <span>

namespace zor::meter {

inline constexpr int kWordCount = 16;
inline constexpr int kWordOffset = 10000; // bias of the field words 9 … 14
inline constexpr quint8 kCommandByte = 166; // also the meter's acknowledgement
inline constexpr int kReadFrameBytes = 33;
inline constexpr int kWriteFrameBytes = 65;
inline constexpr int kReadReplyBytes = 66;   // ExpectedCount of a read pass
inline constexpr int kWriteReplyBytes = 130; // ExpectedCount of a write pass
inline constexpr quint16 kWordMax = 65535;

using Words = std::array<quint16, kWordCount>;
using SendBlock = std::array<quint16, 128>;

// Word 4's bits: 128 set for polarity "+ / -", 64 set for the contact closed below the limit.
inline constexpr quint16 kBipolarBit = 128;
inline constexpr quint16 kInvertedBit = 64;
// Word 6 (the ON threshold's raw value) when the contact is not used; word 7 then holds 4500.
inline constexpr quint16 kNoContactRaw = 5000;

// The configuration as the words hold it: what the read pass decodes, without its effects.
inline int decimalPointOf(const Words &w) { return w[5] % 256; }
inline bool plusOnlyOf(const Words &w) { return (w[4] & kBipolarBit) == 0; }
inline config::ContactMode contactModeOf(const Words &w)
{
    if (w[6] == kNoContactRaw) return config::ContactMode::No;
    return (w[4] & kInvertedBit) ? config::ContactMode::Inv : config::ContactMode::Norm;
}
// A field word (9 … 14) without its bias: display counts, or hundredths for the inputs.
inline int unbiased(quint16 word) { return int(word) - kWordOffset; }
inline double unbiasedHundredths(quint16 word) { return unbiased(word) / 100.0; }

// "7 0 8300 …": the 16 words separated by blanks, as zorcfg, the history and its questions show them.
QString wordsText(const Words &words);

// The meter's 16 parameter words and the calibration values of the running program.
struct DeviceBlock
{
    Words ParamWords{};       // written to the meter
    Words ReadWords{};        // unpacked from the last read pass
    qint32 GainFactor = 0;    // 8192 = no correction; 0 until calibrated
    qint16 OffsetReading = 0; // display reading without input signal; 0 until calibrated
};

// Frame: command byte, 32 zero bytes, then low/high byte of every parameter word. Also clears
// reply cells 0 and 1, so a cycle without reply fails the echo check.
void BuildSendBlock(const DeviceBlock &block, SendBlock &sendBuffer, std::span<quint8> recBuffer);
// The stored words at the odd reply positions 3 + 4j (low) and 5 + 4j (high) of a read pass.
void UnpackReply(DeviceBlock &block, std::span<const quint8> recBuffer);
// Words 1, 3 … 7 and 9 … 15 from the configuration and the calibration values; 0, 2, 8 kept.
// Throws ConvertError when a threshold text is no integer (the words before it are written).
void EncodeConfiguration(DeviceBlock &block, const config::Record &record);
// ReadWords into the configuration, then RecomputeScaling (whose errors propagate).
void DecodeConfiguration(const DeviceBlock &block, config::Record &record, config::Effects &fx);
// The words a meter starts its calibration with.
void SetCalibrationStart(DeviceBlock &block);

// A threshold in the meter's raw units before it becomes word 6 or 7: offset + (x − zero)
// scaled back by the slope word and the gain factor.
double thresholdRaw(qint32 x, const Words &words, const DeviceBlock &block);

// A raw threshold as word 6 or 7 holds it: Trunc(raw + 0.5), limited to 0 … 65535. Beyond the
// word it lies beyond what the meter measures; limited, the contact never or always reaches it,
// where the low 16 bits would make it switch at an arbitrary display.
quint16 thresholdWord(double raw);

// Low 16 bits of Trunc(v) (two's complement); 0 for a value that is not finite.
quint16 truncToWord(double v);

} // namespace zor::meter
