#pragma once

// The virtual meter on COM1 on the virtual clock, as every device task test starts: the text
// table in German, the decimal comma, the meter holding kMeterWords.
#include "config/Numbers.h"
#include "config/Record.h"
#include "link/Link.h"
#include "link/TransferCycle.h"
#include "platform/VirtualClock.h"
#include "sim/VirtualMeter.h"
#include "tests/support/MeterWords.h"
#include "tests/support/TaskTestSupport.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// Readable failure messages.
namespace zor::sim {
inline void PrintTo(const LineEvent &e, std::ostream *os)
{
    *os << e.ms << ' ' << e.line << (e.level ? "1" : "0");
}
} // namespace zor::sim

namespace zor::test {

// The main window's configuration after its first run: 0 … 20 mA onto 0 … 2000 with its
// scaling computed (a write of a flat scaling is refused).
inline config::Record mainWindowRecord()
{
    config::Record rec;
    rec.rangeIndex = 1;
    rec.rangeFullScale = 20.0;
    rec.unitText = QStringLiteral("mA ");
    rec.slope = 100.0;
    rec.fullScaleDisplay = 2000;
    return rec;
}

// The words a completed calibration leaves in a meter from its start values with the offset
// reading -3 and the gain reading 1998 (gain factor 8200), the configuration encoded with them.
inline meter::Words calibratedWords(const config::Record &record)
{
    meter::DeviceBlock block;
    block.ParamWords = kCalibrationStartWords;
    block.ParamWords[0] = 65533;
    block.ParamWords[2] = 8200;
    block.OffsetReading = -3;
    block.GainFactor = 8200;
    meter::EncodeConfiguration(block, record);
    return block.ParamWords;
}

class VirtualMeterFixture : public ::testing::Test
{
protected:
    VirtualClock clock;
    link::Link link{clock, std::make_unique<sim::VirtualMeterPort>(clock)};
    sim::VirtualMeterPort &port = static_cast<sim::VirtualMeterPort &>(link.port());
    sim::VirtualMeter &meter = port.meter();
    link::TransferCycle cycle{clock, link};

    void SetUp() override
    {
        FillTextTable();
        Language = 0;
        config::setDecimalSeparator(u',');
        link.PortName = QStringLiteral("COM1"); // the chosen port
        meter.setWords(kMeterWords);
    }
    void TearDown() override
    {
        Language = 0;
        config::resetDecimalSeparator();
    }

    // Runs the clock until the running transfer cycle has ended and been evaluated.
    void finishPass()
    {
        ASSERT_TRUE(cycle.running()) << "no transfer cycle is running";
        for (int ms = 0; cycle.running() && ms < 60000; ++ms)
            clock.advance(1);
        ASSERT_FALSE(cycle.running());
    }
    // How the task is driven: through the dialog's controls, or by the sequence's verbs.
    virtual void startTask() = 0;
    virtual void enterReading(const QString &text) = 0;
    virtual void confirmReading() = 0;

    // Start, read pass, pause, write pass: up to the evaluation of the write pass.
    void runReadAndWrite()
    {
        startTask();
        finishPass();
        clock.advance(1500);
        finishPass();
    }
    // A calibration from its start to the evaluation of its final write pass: offset -3, gain
    // 1998, each entered and confirmed; beforeFinalWrite acts just before the last confirmation.
    void runCalibration(const std::function<void()> &beforeFinalWrite = {})
    {
        runReadAndWrite();
        const char *const readings[] = {"   -3", " 1998"};
        for (const char *reading : readings) {
            enterReading(QString::fromLatin1(reading));
            if (beforeFinalWrite && reading == readings[1]) beforeFinalWrite();
            confirmReading();
            finishPass();
        }
    }

    // The meter starts with written words at its next power-up.
    meter::Words meterWordsAfterRestart()
    {
        clock.advance(2500);
        return meter.words();
    }
    std::vector<sim::LineEvent> linesSince(qint64 ms) const
    {
        std::vector<sim::LineEvent> out;
        for (const auto &e : meter.lineEvents)
            if (e.ms >= ms) out.push_back(e);
        return out;
    }
};

// A text entry followed by the port name.
inline QString com1(Text entry)
{
    return T(entry) + QStringLiteral("COM1");
}

} // namespace zor::test
