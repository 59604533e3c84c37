// The port menu, its probe, and the two interface switches with their locks.
#include "tests/gui/MainWindowFixture.h"

#include "link/PortAssignments.h"
#include "link/QSerialPortBackend.h"
#include "tests/support/PortsSupport.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

using zor::sim::LineEvent;

namespace {

QByteArray saved()
{
    // Saved settings in the program's line format with COM1 as port; "   17" appears only once,
    // and a later test expects it in Skalin2.
    return QByteArray("4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    0\r\n    0\r\n   17\r\n 2000\r\n   10\r\n"
                      "device on\r\nsignal on\r\n 2000\r\n 2000\r\ngwnorm\r\n+ / -\r\n0\r\n\r\n\r\n\r\n");
}

} // namespace

class PortsAndSwitchesTest : public MainWindowFixture
{
protected:
    // Every test starts with the window running and a second passed, past the 400 and 600 ms
    // switch locks that the activation test below shows.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeInitFile(saved());
        start();
        m_clock.advance(1000);
    }
    std::vector<LineEvent> linesSince(qint64 ms) const
    {
        std::vector<LineEvent> out;
        // Only events at or after ms are kept, so the lines driven while starting are left out.
        for (const auto &e : m_port->meter().lineEvents)
            if (e.ms >= ms)
                out.push_back(e);
        return out;
    }
};

TEST_F(PortsAndSwitchesTest, ProbeGreysThePortsThatCannotBeOpenedAndLeavesThePortClosed)
{
    // Ports 2 to 4 refuse to open; the menu's probe must grey exactly those items.
    m_port->cannotOpen = {2, 3, 4};
    emit child<QMenu>("Kommunikation1")->aboutToShow();
    EXPECT_TRUE(child<QAction>("COM11")->isEnabled());
    for (const char *item : {"COM21", "COM31", "COM41"})
        EXPECT_FALSE(child<QAction>(item)->isEnabled()) << item;
    EXPECT_FALSE(m_port->isOpen());
    // The probe leaves the message list empty.
    EXPECT_TRUE(mem().isEmpty());
    // The next probe asks again.
    m_port->cannotOpen = {};
    // Greying is not remembered: the next probe asks every port again.
    emit child<QMenu>("Kommunikation1")->aboutToShow();
    EXPECT_TRUE(child<QAction>("COM41")->isEnabled());
}

TEST_F(PortsAndSwitchesTest, ChoosingAPortThatCannotBeOpenedKeepsTheChoiceAndTheUsersSkalin2)
{
    m_port->cannotOpen = {3};
    child<QAction>("COM31")->trigger();
    EXPECT_TRUE(child<QAction>("COM31")->isChecked());
    EXPECT_EQ(text("ComInfo"), QStringLiteral("COM3"));
    // A failed choice still selects COM3 and logs two fixed lines, the backend's reason and then
    // the selection.
    EXPECT_EQ(mem(), (QStringList{QStringLiteral("COM3  kann nicht geöffnet werden"),
                                  QStringLiteral("COM3 (eventuell bereits belegt)"),
                                  QStringLiteral("COM3: virtual port, nothing connected lässt sich "
                                                 "nicht öffnen: device cannot be opened"),
                                  QStringLiteral(" ausgewählte Schnittstelle seriell: COM3")}));
    // Skalin2 keeps the saved value although the chosen port could not be opened.
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   17"));
    EXPECT_FALSE(child<QLabel>("ComInfo")->toolTip().isEmpty());

    // The same port again: closed, reopened, and the line once more.
    child<QAction>("COM11")->trigger();
    // Picking the port already chosen still closes, reopens and logs it; mid(4) skips the four
    // lines left by COM3.
    child<QAction>("COM11")->trigger();
    EXPECT_EQ(mem().mid(4),
              (QStringList{QStringLiteral(" ausgewählte Schnittstelle seriell: COM1"),
                           QStringLiteral(" ausgewählte Schnittstelle seriell: COM1")}));
    EXPECT_TRUE(m_port->isOpen());
    EXPECT_EQ(m_port->portNumber(), 1);
}

TEST_F(PortsAndSwitchesTest, PowerSwitchLocksAndBringsRtsBackAfter500ms)
{
    auto *power = child<QCheckBox>("switchpower");
    auto *signal = child<QCheckBox>("switchsignal");
    signal->click(); // signal off: RTS off
    m_clock.advance(400);
    const qint64 t0 = m_clock.nowMs();
    power->click(); // power off, and RTS on whatever the signal switch says
    power->click(); // locked: not taken
    EXPECT_FALSE(power->isChecked());
    EXPECT_FALSE(m_port->dtr());
    EXPECT_TRUE(m_port->rts());
    // RTS stays forced on for exactly 500 ms: at 499 it holds, at 500 it follows the signal switch
    // again.
    m_clock.advance(499);
    EXPECT_TRUE(m_port->rts());
    m_clock.advance(1);
    EXPECT_FALSE(m_port->rts()); // follows the unchecked signal switch again
    // The power switch stays locked until 600 ms after the click, 100 ms after RTS comes back.
    EXPECT_FALSE(power->isEnabled());
    m_clock.advance(100);
    EXPECT_TRUE(power->isEnabled());
    // At the click RTS goes on and DTR off, and 500 ms later RTS goes off, with no other line
    // change between.
    EXPECT_EQ(linesSince(t0), (std::vector<LineEvent>{{t0, 'R', true}, {t0, 'D', false},
                                                       {t0 + 500, 'R', false}}));
}

TEST_F(PortsAndSwitchesTest, ReturningFromAnyOfOurWindowsDrivesTheLinesAgain)
{
    // Every dialog is rejected at once, so triggering About returns at once and the activation
    // that follows reopens the port.
    MainWindow::setModalRunner([](QDialog &d) { d.reject(); });
    m_port->close(); // as after a probe
    child<QAction>("About1")->trigger();
    EXPECT_TRUE(m_port->isOpen());
    EXPECT_FALSE(child<QCheckBox>("switchsignal")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("switchpower")->isEnabled());
    // After returning, the signal switch unlocks at 400 ms and the power switch at 600 ms.
    m_clock.advance(400);
    EXPECT_TRUE(child<QCheckBox>("switchsignal")->isEnabled());
    m_clock.advance(200);
    EXPECT_TRUE(child<QCheckBox>("switchpower")->isEnabled());
}

TEST_F(PortsAndSwitchesTest, ClosingTheTaskDialogLocksBothSwitchesAndGivesThePortTheirLevels)
{
    auto *power = child<QCheckBox>("switchpower");
    auto *signal = child<QCheckBox>("switchsignal");
    signal->click(); // signal off; power stays ticked
    m_clock.advance(600);
    bool closed = false;
    // The checks run inside the modal runner, after the task dialog is closed but before the
    // runner returns.
    MainWindow::setModalRunner([&](QDialog &d) {
        d.show();
        EXPECT_TRUE(m_port->rts()) << "the task has the signal on";
        d.close();
        closed = true;
        EXPECT_FALSE(power->isEnabled());
        EXPECT_FALSE(signal->isEnabled());
        for (const char *timer : {"powerontimer", "Timer2", "Timer3"})
            EXPECT_TRUE(form()->timer(timer).isActive()) << timer;
        EXPECT_TRUE(m_port->dtr()) << "the ticked power switch";
        EXPECT_FALSE(m_port->rts()) << "an unticked switch keeps the level it gave";
    });
    child<QPushButton>("Readbutt")->click();
    ASSERT_TRUE(closed);
    // After 600 ms both locks are over, and RTS keeps the off level of the unticked signal switch.
    m_clock.advance(600);
    EXPECT_TRUE(power->isEnabled());
    EXPECT_TRUE(signal->isEnabled());
    EXPECT_FALSE(m_port->rts());
}

TEST_F(PortsAndSwitchesTest, AssignmentWindowFollowsComPortSetupAndOpensOnComInfoToo)
{
    EXPECT_EQ(text("PortAssign1"), QStringLiteral("Schnittstellen &zuordnen…"));

    QStringList shown;
    MainWindow::setModalRunner([&](QDialog &d) {
        // Each dialog is recorded by name with the port's state at the moment it is shown.
        shown << d.objectName() + (m_port->isOpen() ? QStringLiteral(" port open")
                                                    : QStringLiteral(" port closed"));
    });
    child<QAction>("PortAssign1")->trigger();
    EXPECT_TRUE(m_port->isOpen()) << "the activation afterwards opens the port again";
    // A double click on the port panel opens the same window, and in both cases the port is closed
    // while it shows.
    QTest::mouseDClick(child<QLabel>("ComInfo"), Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("PortAssignmentWindow port closed"),
                                  QStringLiteral("PortAssignmentWindow port closed")}));

    // The language item switches every text, the menu item's included.
    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(text("PortAssign1"), QStringLiteral("&assign ports…"));
}

// The real port layer on devices that are not there: nothing is opened.
TEST_F(MainWindowFixture, PortTipsAndFailuresNameTheDeviceAndWhereItCameFrom)
{
    // COM1 and COM4 come from environment variables, COM2 from an assignment and COM3 from its
    // default, all on paths that do not exist, so nothing opens.
    zor::test::PortsUser user;
    user.com(1).set(QStringLiteral("/nonexistent/zor-com1"));
    user.com(4).set(QStringLiteral("/nonexistent/zor-com4"));
    zor::link::assignDevice(2, QStringLiteral("/nonexistent/by-id/usb-adapter"));
    writeInitFile(saved());
    startWith(std::make_unique<zor::link::QSerialPortBackend>(m_clock));

    EXPECT_EQ(child<QLabel>("ComInfo")->toolTip(),
              QStringLiteral("/nonexistent/zor-com1 (Umgebungsvariable ZOR_COM1)"));
    EXPECT_EQ(child<QAction>("COM21")->toolTip(),
              QStringLiteral("/nonexistent/by-id/usb-adapter (Zuordnung)"));
    EXPECT_EQ(child<QAction>("COM31")->toolTip(), QStringLiteral("/dev/ttyUSB2 (Vorgabe)"));
    // The activation could not open COM1: the two lines, then why.
    ASSERT_EQ(mem().size(), 3);
    EXPECT_EQ(mem().mid(0, 2), (QStringList{QStringLiteral("COM1  kann nicht geöffnet werden"),
                                            QStringLiteral("COM1 (eventuell bereits belegt)")}));
    // Only the start of the reason is fixed; what follows the device is not compared.
    EXPECT_TRUE(
        mem()[2].startsWith(QStringLiteral("COM1: kein Adapter an /nonexistent/zor-com1. ")))
        << mem()[2].toStdString();

    // The same tooltips are rebuilt in English after the language switch.
    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(child<QLabel>("ComInfo")->toolTip(),
              QStringLiteral("/nonexistent/zor-com1 (environment variable ZOR_COM1)"));
    EXPECT_EQ(child<QAction>("COM41")->toolTip(),
              QStringLiteral("/nonexistent/zor-com4 (environment variable ZOR_COM4)"));
}
