// Where the added windows open: beside the main window where the screen has room, always inside
// the screen's available area, shrunk to fit a small screen.
#include "tests/gui/MainWindowFixture.h"

#include "gui/CharacteristicWindow.h"
#include "gui/HistoryWindow.h"
#include "gui/WindowPlacement.h"

#include <QScreen>

using zor::gui::placeBeside;

namespace {

// Frame rectangles: the screen's available area, the main window, the added window's wanted and
// minimum size, and where it goes.
struct Case
{
    const char *name;
    QRect available, main;
    QSize wanted, minimum;
    QRect expected;
};

const Case kCases[] = {
    {"room on the right", QRect(0, 0, 1920, 1040), QRect(52, 41, 650, 550), QSize(944, 690),
     QSize(500, 400), QRect(710, 41, 944, 690)},
    {"1280 × 1024: the history shrinks to the room on the right", QRect(0, 0, 1280, 1024),
     QRect(52, 41, 650, 550), QSize(944, 690), QSize(500, 400), QRect(710, 41, 570, 690)},
    {"1280 × 1024: the characteristic beside the buttons, not over them", QRect(0, 0, 1280, 1024),
     QRect(52, 41, 650, 550), QSize(784, 570), QSize(480, 350), QRect(710, 41, 570, 570)},
    {"the main window at the right: on its left", QRect(0, 0, 1920, 1040),
     QRect(1200, 100, 650, 550), QSize(600, 400), QSize(300, 300), QRect(592, 100, 600, 400)},
    {"a wide main window: below it", QRect(0, 0, 1280, 1024), QRect(0, 0, 1200, 400),
     QSize(800, 500), QSize(300, 300), QRect(0, 408, 800, 500)},
    {"level with the main window unless the screen ends", QRect(0, 0, 1920, 1040),
     QRect(52, 600, 650, 400), QSize(600, 700), QSize(300, 300), QRect(710, 340, 600, 700)},
    {"taller than the screen: as tall as it", QRect(0, 0, 1280, 720), QRect(0, 0, 600, 500),
     QSize(400, 900), QSize(300, 300), QRect(608, 0, 400, 720)},
    {"a second screen", QRect(1920, 0, 1280, 1024), QRect(1950, 50, 650, 550), QSize(500, 400),
     QSize(300, 300), QRect(2608, 50, 500, 400)},
    {"200 % on 1280 × 1024: the whole screen", QRect(0, 0, 640, 512), QRect(26, 20, 650, 550),
     QSize(944, 690), QSize(500, 400), QRect(0, 0, 640, 512)},
    {"no room beside it: at the edge with more room", QRect(0, 0, 1024, 768),
     QRect(52, 41, 650, 550), QSize(600, 500), QSize(500, 400), QRect(424, 41, 600, 500)},
};

TEST(WindowPlacement, BesideWhereThereIsRoomAndAlwaysOnTheScreen)
{
    for (const Case &c : kCases) {
        const QRect placed = placeBeside(c.main, c.wanted, c.minimum, c.available);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(c.available.contains(placed)) << c.name;
    }
}

} // namespace

// The real windows on the screen the test runs on (ctest runs it on 800 × 600, on 1280 × 1024
// and on 1280 × 1024 at 200 %). The port assignment is modal: it may cover the main window.
class PlacedWindows : public MainWindowFixture
{
protected:
    // Inside the screen's available area; a window that cannot be made as small as the screen at
    // its top or left edge, at its least size. Where the window stays open beside the main window
    // (beside), on a screen of 1280 pixels it does not cover the main window.
    void expectPlaced(QWidget &window, const char *name, bool beside)
    {
        const QRect available = form()->screen()->availableGeometry();
        const QRect placed = window.frameGeometry();
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        SCOPED_TRACE(testing::Message() << name << " at " << placed.x() << "," << placed.y() << " "
                                        << placed.width() << "×" << placed.height());
        if (placed.width() <= available.width()) {
            EXPECT_TRUE(placed.left() >= available.left() && placed.right() <= available.right());
        } else {
            EXPECT_EQ(placed.left(), available.left());
            EXPECT_EQ(window.width(), least.width());
        }
        if (placed.height() <= available.height()) {
            EXPECT_TRUE(placed.top() >= available.top() && placed.bottom() <= available.bottom());
        } else {
            EXPECT_EQ(placed.top(), available.top());
            EXPECT_EQ(window.height(), least.height());
        }
        if (beside && available.width() >= 1280) {
            EXPECT_FALSE(placed.intersects(form()->frameGeometry()));
        }
    }
};

TEST_F(PlacedWindows, TheAddedWindowsOpenInsideTheScreen)
{
    writeInitFile(sampleState("0"));
    start();
    form()->Kennlinie1Click();
    expectPlaced(*form()->characteristicWindow(), "characteristic", true);
    form()->characteristicWindow()->close();

    child<QAction>("MenueVerlauf")->trigger();
    auto *history = form()->findChild<HistoryWindow *>();
    ASSERT_NE(history, nullptr);
    expectPlaced(*history, "history", true);
    history->close();

    bool shown = false;
    MainWindow::setModalRunner([&](QDialog &d) {
        d.show();
        QCoreApplication::processEvents();
        expectPlaced(d, "port assignment", false);
        d.hide();
        shown = true;
    });
    child<QAction>("PortAssign1")->trigger();
    EXPECT_TRUE(shown);
}
