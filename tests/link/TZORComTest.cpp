/*
 * Runs the transfer window over a virtual clock and a simulated meter: the fixture chains the
 * port, a Link, a TransferCycle and the TZORCom window, and records the window's state at the
 * moment the cycle reports its end. Showing the window starts the cycle, and advancing the clock
 * carries it through its phases to that end.
 */
#include "link/VirtualMeter.h"
#include "link/ZORCOMU1.h"

#include "link/Link.h"
#include "link/TransferCycle.h"
#include "platform/VirtualClock.h"
#include "texts/Ulanguage.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace zor::link::test {
namespace {

class TZORComTest : public ::testing::Test
{
protected:
    TZORComTest()
    {
        zor::FillTextTable();
        // The raw pointer is taken before ownership moves into the Link, which keeps the port
        // alive for the whole test.
        auto p = std::make_unique<VirtualMeterPort>(clock);
        port = p.get();
        link = std::make_unique<Link>(clock, std::move(p));
        cycle = std::make_unique<TransferCycle>(clock, *link);
        window = std::make_unique<TZORCom>(*cycle);
        // Read inside the end callback, so the tests can tell whether the window was already
        // hidden when the end was announced.
        cycle->onFinished = [this] {
            visibleAtFinish = window->isVisible();
            memoAtFinish = window->TransferMemo->toPlainText();
        };
        cycle->SendBuffer[0] = 166;
        cycle->ExpectedCount = 66;
        link->SetInterfaceLines(link->PortName, true, true, true);
        clock.advance(1000);
    }

    // Declared first, so it is destroyed last, after the window, cycle and link that were built on
    // it.
    zor::VirtualClock clock;
    VirtualMeterPort *port;
    std::unique_ptr<Link> link;
    std::unique_ptr<TransferCycle> cycle;
    std::unique_ptr<TZORCom> window;
    // Starts true, so a false value proves that the end callback ran with the window hidden.
    bool visibleAtFinish = true;
    QString memoAtFinish;
};

TEST_F(TZORComTest, ShowingRunsTheCycleAndSilenceClosesTheWindow)
{
    EXPECT_FALSE(window->Button11->isEnabled());
    EXPECT_EQ(window->Button11->text(), QStringLiteral("cancel"));

    window->show();
    EXPECT_TRUE(cycle->TransferStarted);
    EXPECT_EQ(window->TransferMemo->toPlainText(), QStringLiteral("reset..."));
    EXPECT_EQ(window->Gauge1->value(), 0);
    EXPECT_FALSE(port->isOpen());

    clock.runUntilIdle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(visibleAtFinish) << "the end is announced after the window closed";
    EXPECT_EQ(memoAtFinish, QStringLiteral("transfer data..."));
    EXPECT_EQ(window->Gauge1->value(), 100);
    EXPECT_EQ(cycle->RecCount, 66);
    EXPECT_FALSE(port->isOpen());
}

TEST_F(TZORComTest, TheCloseBoxClosesThePortWhileTheCycleGoesOn)
{
    window->show();
    // 2600 ms lies past the first write at 2530 ms, inside the exchange.
    clock.advance(2600);
    ASSERT_TRUE(port->isOpen());
    window->close();
    EXPECT_FALSE(port->isOpen());
    clock.runUntilIdle();
    EXPECT_FALSE(cycle->running());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TZORComTest, ShownOverAModalDialogItBelongsToThatDialog)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    window->show();
    EXPECT_EQ(window->windowHandle()->transientParent(), dialog.windowHandle());

    window->close();
}

} // namespace
} // namespace zor::link::test
