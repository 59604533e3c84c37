/*
 * These tests drive a TransferWindow on top of a TransferCycle, a Link and a simulated meter port,
 * all timed by a virtual clock so that the whole transfer runs without real waiting. The fixture
 * builds that chain once per test and hooks the cycle's end to record what the window showed at
 * that moment. Showing the window starts the cycle at once, so everything the cycle needs is set
 * before any test calls show. The tests then check the run and its end, closing by the close box,
 * ownership under a modal dialog, and how the gauge draws its percentage.
 */
#include "sim/VirtualMeter.h"
#include "gui/TransferWindow.h"

#include "link/Link.h"
#include "link/TransferCycle.h"
#include "platform/VirtualClock.h"
#include "texts/TextTable.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>

namespace zor::link::test {
using namespace zor::sim;
namespace {

class TransferWindowTest : public ::testing::Test
{
protected:
    TransferWindowTest()
    {
        // Filled before the window is built, since the tests compare its captions and memo lines
        // with fixed texts.
        zor::FillTextTable();
        // The raw pointer is taken before ownership moves into the link, so the tests can still
        // ask whether the port is open; it stays valid as long as the link lives.
        auto p = std::make_unique<VirtualMeterPort>(clock);
        port = p.get();
        link = std::make_unique<Link>(clock, std::move(p));
        cycle = std::make_unique<TransferCycle>(clock, *link);
        window = std::make_unique<TransferWindow>(*cycle);
        // Visibility and memo are captured at the moment the cycle announces its end, which is the
        // only way to check that the window had already closed by then.
        cycle->onFinished = [this] {
            visibleAtFinish = window->isVisible();
            memoAtFinish = window->TransferMemo->toPlainText();
        };
        // Set before the window is shown, because showing starts the cycle; the run test expects
        // RecCount to reach this ExpectedCount.
        cycle->SendBuffer[0] = 166;
        cycle->ExpectedCount = 66;
        link->SetInterfaceLines(link->PortName, true, true, true);
        clock.advance(1000);
    }

    // Members are destroyed in reverse order, so the window goes before the cycle it refers to,
    // the cycle before the link, and the link before the clock they all use.
    zor::VirtualClock clock;
    VirtualMeterPort *port;
    std::unique_ptr<Link> link;
    std::unique_ptr<TransferCycle> cycle;
    std::unique_ptr<TransferWindow> window;
    // Starts true so that the run test fails if onFinished never ran.
    bool visibleAtFinish = true;
    QString memoAtFinish;
};

TEST_F(TransferWindowTest, ShowingRunsTheCycleAndSilenceClosesTheWindow)
{
    // Before show the button is disabled and reads "cancel".
    EXPECT_FALSE(window->Button11->isEnabled());
    EXPECT_EQ(window->Button11->text(), QStringLiteral("cancel"));

    // The cycle has started on show, yet the port is not open until the clock advances.
    window->show();
    EXPECT_TRUE(cycle->TransferStarted);
    EXPECT_EQ(window->TransferMemo->toPlainText(), QStringLiteral("reset..."));
    EXPECT_EQ(window->Gauge1->value(), 0);
    EXPECT_FALSE(port->isOpen());

    // Runs every pending step of the cycle; the port ends closed and the gauge full.
    clock.runUntilIdle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(visibleAtFinish) << "the end is announced after the window closed";
    EXPECT_EQ(memoAtFinish, QStringLiteral("transfer data..."));
    EXPECT_EQ(window->Gauge1->value(), 100);
    EXPECT_EQ(cycle->RecCount, 66);
    EXPECT_FALSE(port->isOpen());
}

TEST_F(TransferWindowTest, TheCloseBoxClosesThePortWhileTheCycleGoesOn)
{
    window->show();
    // By now the cycle has opened the port, which the assertion requires before closing.
    clock.advance(2600);
    ASSERT_TRUE(port->isOpen());
    // Closing the window closes the port at once; the cycle still runs until the clock drains it,
    // and the window stays hidden.
    window->close();
    EXPECT_FALSE(port->isOpen());
    clock.runUntilIdle();
    EXPECT_FALSE(cycle->running());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TransferWindowTest, ShownOverAModalDialogItBelongsToThatDialog)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    window->show();
    // The transient parent makes the window stay over the modal dialog instead of being blocked
    // behind it.
    EXPECT_EQ(window->windowHandle()->transientParent(), dialog.windowHandle());

    // Closed before the dialog goes out of scope.
    window->close();
}

// Pixels of the gauge's percentage that stand out from what lies under them, counted on the
// bar and beside it. The row just inside the frame, never reached by the text, gives the
// background of each column.
struct TextPixels
{
    int onBar = 0;
    int besideBar = 0;
};

// Qt's gray level weights red, green and blue by 11, 16 and 5 out of 32, so navy is 640/32 = 20; a
// white text pixel at 255 differs by 235 and counts, while bar or navy pixels differ by less than
// 100 and are skipped.
TextPixels percentagePixels(const QImage &image)
{
    const QColor navy(0, 0, 128);
    TextPixels count;
    // The first and last columns and the outer rows are left out, being the frame.
    for (int x = 1; x < image.width() - 1; ++x) {
        const QColor background = image.pixelColor(x, 1);
        const bool onBar = background == navy;
        for (int y = 2; y < image.height() - 2; ++y) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) < 100) continue;
            ++(onBar ? count.onBar : count.besideBar);
        }
    }
    return count;
}

TEST_F(TransferWindowTest, ThePercentageIsReadableOnTheBarAndBesideIt)
{
    const struct
    {
        int percent;
        bool textOnBar, textBeside;
    } rows[] = {{0, false, true}, {50, true, true}, {100, true, false}};
    window->show();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.percent);
        window->Gauge1->setValue(row.percent);
        // Each value is grabbed afresh so that every row is counted on the image drawn for its own
        // percentage.
        const QImage image = window->Gauge1->grab().toImage();
        const TextPixels text = percentagePixels(image);
        EXPECT_EQ(text.onBar > 0, row.textOnBar);
        EXPECT_EQ(text.besideBar > 0, row.textBeside);
    }
    window->close();
}

} // namespace
} // namespace zor::link::test
