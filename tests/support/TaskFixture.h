#pragma once

// The task dialog and the transfer window, offscreen, on the virtual clock with the virtual
// meter on COM1, and a small main window stand-in.
#include "tests/support/TaskTestSupport.h"

#include "config/Numbers.h"
#include "meter/DeviceBlock.h"
#include "link/Link.h"
#include "link/TransferCycle.h"
#include "sim/VirtualMeter.h"
#include "gui/TransferWindow.h"
#include "platform/VirtualClock.h"
#include "gui/MaskEdit.h"
#include "gui/TaskDialog.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure messages.
namespace zor::sim {
inline void PrintTo(const LineEvent &e, std::ostream *os)
{
    *os << e.ms << ' ' << e.line << (e.level ? "1" : "0");
}
} // namespace zor::sim

namespace zor::test {

class FakeHost : public tasks::TaskHost
{
public:
    // A main window with a range applied and its scaling computed (0 … 20 mA onto 0 … 2000),
    // as after its first run: a write of a flat scaling is refused.
    FakeHost()
    {
        rec.rangeIndex = 1;
        rec.rangeFullScale = 20.0;
        rec.unitText = QStringLiteral("mA ");
        rec.slope = 100.0;
        rec.fullScaleDisplay = 2000;
    }

    bool taskCalibrate = false;
    bool taskConfigure = false;
    config::Record rec;
    RecordingEffects fx;
    int decoded = 0;
    bool switchpower = true;
    bool switchsignal = true;
    QStringList calls; // what the dialog asked of the main window, in order
    std::optional<meter::Words> restore; // a restore task instead of the selector's
    bool verify = false;                // read back after the write

    bool TaskCalibrate() const override { return taskCalibrate; }
    bool TaskConfigure() const override { return taskConfigure; }
    config::Record &record() override { return rec; }
    config::Effects &effects() override { return fx; }
    void recordDecoded() override { ++decoded; }
    bool switchpowerChecked() const override { return switchpower; }
    bool switchsignalChecked() const override { return switchsignal; }
    void startPowerontimer() override { calls << QStringLiteral("powerontimer"); }
    void startTimer2() override { calls << QStringLiteral("Timer2"); }
    void startTimer3() override { calls << QStringLiteral("Timer3"); }
    void disableSwitchpower() override { calls << QStringLiteral("switchpower off"); }
    void disableSwitchsignal() override { calls << QStringLiteral("switchsignal off"); }
    std::optional<meter::Words> restoreWords() const override { return restore; }
    bool verifyAfterWrite() const override { return verify; }
};

enum class Task { Read, Write, CalibrateAndWrite };

class TaskFixture : public ::testing::Test
{
protected:
    FakeDesktop desktop;
    VirtualClock clock;
    link::Link link{clock, std::make_unique<sim::VirtualMeterPort>(clock)};
    sim::VirtualMeterPort &port = static_cast<sim::VirtualMeterPort &>(link.port());
    sim::VirtualMeter &meter = port.meter();
    link::TransferCycle cycle{clock, link};
    TransferWindow transferWindow{cycle};
    FakeHost host;
    TaskDialog form{clock, link, transferWindow, host};
    QStringList mem; // lines for the main window's memo

    // Words the meter starts with: a plain configuration, calibration data, an odd word 8.
    static constexpr meter::Words kMeterWords = {
        7, 0, 8300, 2049, 128, 2, 3048, 2948, 48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};

    void SetUp() override
    {
        FillTextTable();
        Language = 0;
        config::setDecimalSeparator(u',');
        link.PortName = QStringLiteral("COM1"); // the chosen port
        link.reportLine = [this](const QString &line) { mem << line; };
        link.reportSilenced = [this] { return form.sequence().dialogActive(); };
        clock.setAfterEachFire([] { QCoreApplication::processEvents(); });
        meter.setWords(kMeterWords);
    }

    void TearDown() override
    {
        transferWindow.hide();
        form.hide();
        Language = 0;
        config::resetDecimalSeparator();
    }

    void open(Task task)
    {
        host.taskCalibrate = task == Task::CalibrateAndWrite;
        host.taskConfigure = task != Task::Read;
        form.show();
        QCoreApplication::processEvents();
    }

    // Runs the clock until the running transfer cycle has ended and been evaluated.
    void finishPass()
    {
        ASSERT_TRUE(cycle.running()) << "no transfer cycle is running";
        for (int ms = 0; cycle.running() && ms < 60000; ++ms)
            clock.advance(1);
        ASSERT_FALSE(cycle.running());
    }

    // Start, read pass, pause, write pass: up to the evaluation of the write pass.
    void runReadAndWrite()
    {
        form.weiterbutton->click();
        finishPass();
        clock.advance(1500);
        finishPass();
    }

    // A calibration from o.k. to the evaluation of its final write pass: offset -3, gain 1998,
    // each typed and confirmed; beforeFinalWrite acts just before the last o.k.
    void runCalibration(const std::function<void()> &beforeFinalWrite = {})
    {
        form.weiterbutton->click();
        finishPass();
        clock.advance(1500);
        finishPass();
        const char *const readings[] = {"   -3", " 1998"};
        for (const char *reading : readings) {
            typeReading(QString::fromLatin1(reading));
            if (beforeFinalWrite && reading == readings[1]) beforeFinalWrite();
            form.OKButton->click();
            finishPass();
        }
    }

    void typeReading(const QString &text)
    {
        form.Anzeige->setEditText(text);
        QTest::keyClick(form.Anzeige, Qt::Key_Return);
    }

    QStringList info() const { return form.Info->toPlainText().split(u'\n'); }
    QColor infoColour() const { return form.Info->palette().color(QPalette::Base); }
    bool shown(QWidget *w) const { return w->isVisibleTo(&form); }
    QWidget *focused() const { return form.focusWidget(); }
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

inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);

} // namespace zor::test
