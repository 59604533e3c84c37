// The added windows behave as dialogs do: Escape closes them, Enter presses the focused button;
// a box one of them asks for opens over it and leaves it in front.
#include "tests/gui/MainWindowFixture.h"

#include "gui/CharacteristicWindow.h"
#include "gui/HistoryWindow.h"
#include "gui/QtDesktop.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

class WindowKeysTest : public MainWindowFixture
{
protected:
    // Opens the window, presses key on its close button, and says whether the button was
    // pressed and whether the window is still open.
    struct Outcome
    {
        int pressed;
        bool open;
    };
    // The outcome starts at -1 presses and open, so a missing button, or a dialog runner that
    // never ran, fails both checks.
    Outcome press(const char *window, Qt::Key key)
    {
        Outcome out{-1, true};
        // The button gets focus as by Tab before the key goes to it; the spy counts clicks, and
        // visibility is read after the key has been handled.
        const auto keyOn = [&](QWidget &w, const char *buttonName) {
            auto *button = w.findChild<QPushButton *>(QLatin1String(buttonName));
            EXPECT_NE(button, nullptr) << window;
            if (!button) return;
            button->setFocus(Qt::TabFocusReason);
            QSignalSpy clicks(button, &QPushButton::clicked);
            QTest::keyClick(button, key);
            out = {int(clicks.count()), w.isVisible()};
        };
        const QByteArray name(window);
        if (name == "characteristic") {
            form()->Kennlinie1Click();
            keyOn(*form()->characteristicWindow(), "closeButton");
        } else if (name == "history") {
            child<QAction>("MenueVerlauf")->trigger();
            keyOn(*form()->findChild<HistoryWindow *>(), "CloseButton");
        } else {
            // The modal run is replaced by show, key and hide, so the port assignment dialog is
            // tested without blocking; hiding keeps it from staying open for the next press.
            MainWindow::setModalRunner([&](QDialog &d) {
                d.show();
                keyOn(d, "closeButton");
                d.hide();
            });
            child<QAction>("PortAssign1")->trigger();
        }
        return out;
    }
};

TEST_F(WindowKeysTest, EscapeClosesEnterPressesTheFocusedButton)
{
    start();
    // Each window is opened three times, once per key, since each key is expected to close it.
    for (const char *window : {"characteristic", "history", "port assignment"}) {
        const Outcome escape = press(window, Qt::Key_Escape);
        EXPECT_EQ(escape.pressed, 0) << window << ": Escape presses nothing";
        EXPECT_FALSE(escape.open) << window << ": Escape closes";
        // Both the main Return key and the keypad Enter are tried.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            const Outcome enter = press(window, key);
            EXPECT_EQ(enter.pressed, 1) << window << ": Enter presses the focused button";
            EXPECT_FALSE(enter.open) << window << ": its close button closed it";
        }
    }
}

TEST_F(WindowKeysTest, AQuestionOpensOverTheWindowThatAsksAndLeavesItInFront)
{
    start();
    zor::QtDesktop desktop;
    // With the main window as its parent, the desktop opens its boxes over whichever window is
    // active.
    desktop.setParentWindow(form());
    form()->Kennlinie1Click();
    QWidget *characteristic = form()->characteristicWindow();
    // Events are processed so that activation takes effect before it is asserted.
    characteristic->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), characteristic);

    QWidget *boxOwner = nullptr;
    // A zero-delay timer runs inside the event loop of the box that askYesNoCancel blocks on; it
    // records the box's parent and answers No.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxOwner = box->parentWidget();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(desktop.askYesNoCancel(QStringLiteral("?")), zor::Desktop::Answer::No);
    EXPECT_EQ(boxOwner, characteristic);
    // The box's closing is processed before checking that focus went back to the asking window.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), characteristic);
}
