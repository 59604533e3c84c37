/*
 * Converts between the configuration record, the meter's 16 parameter words and the byte frames
 * exchanged with the meter. EncodeConfiguration fills ParamWords from the record and the
 * calibration values, and BuildSendBlock lays them into a send frame. UnpackReply takes a read
 * reply into ReadWords and ParamWords, and DecodeConfiguration turns ReadWords back into record
 * fields. thresholdRaw reads words 1 and 3, so the encoder sets those before words 6 and 7.
 */
#include "meter/DeviceBlock.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"

#include <QStringList>

#include <cmath>

namespace zor::meter {

namespace {

constexpr int kFrameWordsStart = 33; // first word byte of the frame
constexpr int kSlopeLimit = 32767;

quint16 lowWord(qint64 v)
{
    // Two's complement low 16 bits: −5 gives 65531.
    return static_cast<quint16>(static_cast<quint64>(v) & 0xFFFF);
}

quint8 replyByte(std::span<const quint8> recBuffer, std::size_t i)
{
    // Bytes past the end of a short reply read as 0.
    return i < recBuffer.size() ? recBuffer[i] : 0;
}

} // namespace

quint16 thresholdWord(double raw)
{
    // Rounds half up and limits: 70000.2 gives 65535, and −3 gives 0.
    const double t = std::trunc(raw + 0.5);
    if (!(t > 0)) return 0; // below the word (or NaN)
    return t > kWordMax ? kWordMax : quint16(t);
}

double thresholdRaw(qint32 x, const Words &words, const DeviceBlock &block)
{
    const qint64 s = static_cast<qint16>(words[1]);
    const double d = words[3]; // read back unsigned: a negative slope is not sign-extended
    double t = static_cast<double>(x + s);
    // With word 1 = 0, word 3 = 2048, no gain factor and offset 0, x = 100 gives t = 100 and a
    // result of 2148; a zero slope word or gain factor skips its step.
    if (d != 0) t = t * 2048 / d;
    if (block.GainFactor > 0) t = t * 8196 / block.GainFactor; // deliberately 8196, not 8192
    return block.OffsetReading + t + 2048;
}

quint16 truncToWord(double v)
{
    if (!std::isfinite(v)) return 0;
    // fmod is exact, so this is the low 16 bits of the truncated value at any magnitude.
    double r = std::fmod(std::trunc(v), 65536.0);
    // fmod keeps the sign, so a negative remainder is shifted up: −1 becomes 65535.
    if (r < 0) r += 65536.0;
    return static_cast<quint16>(r);
}

void BuildSendBlock(const DeviceBlock &block, SendBlock &sendBuffer, std::span<quint8> recBuffer)
{
    for (std::size_t i = 0; i < 2 && i < recBuffer.size(); ++i)
        recBuffer[i] = 0;
    sendBuffer[0] = kCommandByte;
    for (int i = 1; i < kFrameWordsStart; ++i)
        sendBuffer[i] = 0;
    for (int j = 0; j < kWordCount; ++j) {
        // Word j's low byte goes to 33 + 2j and its high byte to 34 + 2j, so word 15 ends at byte
        // 64, the last of a 65-byte write frame.
        sendBuffer[kFrameWordsStart + 2 * j] = block.ParamWords[j] % 256;
        sendBuffer[kFrameWordsStart + 2 * j + 1] = block.ParamWords[j] / 256;
    }
}

void UnpackReply(DeviceBlock &block, std::span<const quint8> recBuffer)
{
    for (int j = 0; j < kWordCount; ++j) {
        // Word 15 reads bytes 63 and 65, the last positions of a 66-byte read reply.
        const quint16 low = replyByte(recBuffer, 3 + 4 * j);
        const quint16 high = replyByte(recBuffer, 5 + 4 * j);
        block.ReadWords[j] = static_cast<quint16>(low + 256 * high);
        // ParamWords takes the read value too, so a later write sends back what was read.
        block.ParamWords[j] = block.ReadWords[j];
    }
}

void EncodeConfiguration(DeviceBlock &block, const config::Record &record)
{
    Words &w = block.ParamWords;
    const qint64 zero = record.zeroDisplay;
    const qint64 fullScale = record.fullScaleDisplay;

    w[1] = lowWord(-zero);

    // Zero 0 and full scale 2000 give v = 2048.512, stored as 2049 after the rounding below; the
    // limits keep v within ±32767.
    double v = (static_cast<double>(fullScale - zero) + 0.5) / 2000 * 2048;
    if (v > kSlopeLimit) v = kSlopeLimit;
    if (v < -kSlopeLimit) v = -kSlopeLimit;
    w[3] = truncToWord(v + 0.5);

    w[4] = 0;
    if (!record.plusOnly) w[4] += kBipolarBit;
    if (record.contactMode == config::ContactMode::Inv) w[4] += kInvertedBit;

    w[5] = lowWord(record.decimalPoint);

    const qint32 relaisOn = config::parseInteger(record.relaisOn);
    // Words 1 and 3 are already set here, as thresholdRaw needs; if parseInteger throws, the words
    // from here on keep their previous values.
    w[6] = thresholdWord(thresholdRaw(relaisOn, w, block));
    const qint32 relaisOff = config::parseInteger(record.relaisOff);
    w[7] = thresholdWord(thresholdRaw(relaisOff, w, block));

    // The scaling group ends silently at its first bad text; later words keep their values.
    try {
        const auto scaled = [](const QString &text, double factor) {
            const double t = config::parseDecimal(text) * factor + kWordOffset;
            if (!std::isfinite(t)) throw ConvertError(text);
            return t;
        };
        // An input text of 4 becomes 4 × 100 + 10000 = 10400.
        w[9] = truncToWord(scaled(record.skalin1, 100) + 0.5);
        w[10] = truncToWord(scaled(record.skalin2, 100) + 0.5);
        w[11] = truncToWord(scaled(record.skalout1, 1));
        w[12] = truncToWord(scaled(record.skalout2, 1));
    } catch (const Error &) {
    }

    w[13] = lowWord(qint64(relaisOn) + kWordOffset);
    w[14] = lowWord(qint64(relaisOff) + kWordOffset);

    if (record.contactMode == config::ContactMode::No) {
        // The threshold texts are still parsed above when the contact is unused, so bad texts
        // throw in this mode too.
        w[6] = kNoContactRaw;
        w[7] = 4500;
    }
    w[15] = 1;
}

QString wordsText(const Words &words)
{
    QStringList cells;
    for (quint16 w : words)
        cells << QString::number(w);
    return cells.join(u' ');
}

void DecodeConfiguration(const DeviceBlock &block, config::Record &record, config::Effects &fx)
{
    const Words &w = block.ReadWords;

    config::SelectDecimalPoint(record, decimalPointOf(w), fx);

    record.plusOnly = plusOnlyOf(w);
    record.contactMode = contactModeOf(w);

    const auto field = [&w](int word, double divisor) {
        return config::padField(config::formatDecimal(unbiased(w[word]) / divisor));
    };
    record.skalin1 = field(9, 100);
    record.skalin2 = field(10, 100);
    record.skalout1 = field(11, 1);
    record.skalout2 = field(12, 1);

    record.relaisOn = config::padField(QString::number(unbiased(w[13])));
    record.relaisOff = config::padField(QString::number(unbiased(w[14])));

    config::RecomputeScaling(record, fx);
}

void SetCalibrationStart(DeviceBlock &block)
{
    block.ParamWords = {0, 0, 8192, 2048, 128, 0, 8192, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

} // namespace zor::meter
