// The port assignment window: the ports found, a device for each COMn kept at once, the test
// that opens it, and adapters plugged in or out while the window is open.
#include "gui/PortAssignmentWindow.h"
#include "link/PortAssignments.h"
#include "platform/VirtualClock.h"
#include "sim/VirtualMeter.h"
#include "tasks/MeterProbe.h"
#include "tests/support/MeterWords.h"
#include "tests/support/PortsSupport.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using zor::link::assignDevice;
using zor::link::assignedDevice;
using zor::link::OpenFailure;

namespace {

// One window over a fake catalogue and a virtual clock; members are built in declaration order, so
// the window is made after every member above it, including the clock and catalogue it is given.
class AssignmentWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text table is filled and German chosen before each test, since both the window's
        // texts and the expected strings depend on them.
        zor::FillTextTable();
        zor::Language = 0;
    }
    void TearDown() override
    {
        // Hiding ends the window's polling; Language is global and reset because SpeaksEnglish
        // changes it.
        window.hide();
        zor::Language = 0;
    }

    template <class W> W *child(PortAssignmentWindow &w, const QString &name)
    {
        auto *found = w.findChild<W *>(name);
        // A missing child fails the test but still returns null, so the streamed name says which
        // one was not found.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template <class W> W *child(const QString &name) { return child<W>(window, name); }
    QComboBox *device(int n) { return child<QComboBox>(QStringLiteral("device%1").arg(n)); }
    QString opens(int n) { return child<QLabel>(QStringLiteral("opens%1").arg(n))->text(); }

    // The table's cells of one column, a port's path (under its row) as column 5.
    QStringList column(int c)
    {
        QStringList cells;
        auto *table = child<QTableWidget>(QStringLiteral("foundPorts"));
        // Each port fills two rows: a data row with columns 0 to 4 and, beneath it, its path in
        // column 0; asking for column 5 walks the odd rows, so two ports give rows 1 and 3.
        for (int row = c < 5 ? 0 : 1; row < table->rowCount(); row += 2)
            cells << table->item(row, c < 5 ? c : 0)->text();
        return cells;
    }
    QStringList choices(int n)
    {
        QStringList texts;
        for (int i = 0; i < device(n)->count(); ++i)
            texts << device(n)->itemText(i);
        return texts;
    }
    // As the user picks an entry.
    void choose(int n, const QString &deviceToKeep)
    {
        QComboBox *box = device(n);
        // Entries carry the device to keep as item data; the default entry carries an empty
        // string.
        const int index = box->findData(deviceToKeep);
        ASSERT_GE(index, 0) << deviceToKeep.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal of a user's pick, so it is
        // sent by hand.
        emit box->activated(index);
    }
    QStringList messages()
    {
        const QString text = child<QPlainTextEdit>(QStringLiteral("messages"))->toPlainText();
        // An empty log gives an empty list rather than one empty string, so tests can compare with
        // QStringList().
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    void show(PortAssignmentWindow &w)
    {
        w.show();
        // Processing events lets the shown window lay itself out and fill its widgets before they
        // are read.
        QCoreApplication::processEvents();
    }

    zor::test::PortsUser user;
    zor::test::FakeDesktop desktop;
    zor::VirtualClock clock;
    zor::test::FakePortCatalogue catalogue;
    const zor::link::PortInfo adapter = zor::test::ftdiAdapter(0);
    PortAssignmentWindow window{clock, catalogue};
};

TEST_F(AssignmentWindowTest, ShowsThePortsFoundAndWhereEachComLeads)
{
    // An adapter and a board port are listed and COM3 is set by its environment variable, so each
    // source of a device shows at once.
    catalogue.list = {adapter, zor::test::onBoardPort(0)};
    user.com(3).set(QStringLiteral("/dev/pts/4"));
    show(window);

    EXPECT_EQ(column(0), (QStringList{QStringLiteral("ttyUSB0"), QStringLiteral("ttyS0")}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("FT232R USB UART"), QString()}));
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("A10K3Z0"), QString()}));
    EXPECT_EQ(column(4), (QStringList{QStringLiteral("0403:6001"), QString()}));
    EXPECT_EQ(column(5), (QStringList{adapter.stablePath, QStringLiteral("/dev/ttyS0")}));
    EXPECT_FALSE(child<QLabel>(QStringLiteral("noPorts"))->isVisible());

    // With neither assignment nor variable, COMn opens its default; here COM1 gives /dev/ttyUSB0,
    // and COM2 and COM4 below show /dev/ttyUSB1 and /dev/ttyUSB3.
    EXPECT_EQ(opens(1), QStringLiteral("öffnet /dev/ttyUSB0 (Vorgabe)"));
    EXPECT_EQ(opens(3), QStringLiteral("öffnet /dev/pts/4 (Umgebungsvariable ZOR_COM3)"));
    // The default comes first, then every listed port; with nothing assigned the default stays
    // selected.
    EXPECT_EQ(choices(2), (QStringList{QStringLiteral("Vorgabe: /dev/ttyUSB1"),
                                       QStringLiteral("ttyUSB0 (FT232R USB UART) #A10K3Z0"),
                                       QStringLiteral("ttyS0")}));
    EXPECT_EQ(device(2)->currentIndex(), 0);
    EXPECT_TRUE(desktop.errors.isEmpty());
}

TEST_F(AssignmentWindowTest, AChoiceIsKeptAtOnceAndAnAdapterByItsStableName)
{
    catalogue.list = {adapter};
    show(window);
    // The adapter is kept by its stablePath, not by the ttyUSB0 name shown in column 0.
    choose(2, adapter.stablePath);
    EXPECT_EQ(assignedDevice(2), adapter.stablePath);
    EXPECT_EQ(opens(2), QStringLiteral("öffnet %1 (Zuordnung)").arg(adapter.stablePath));

    // Another window, as at the next start of the program, shows the choice.
    PortAssignmentWindow next(clock, catalogue);
    // A fresh window reads the kept assignment, so its box selects the adapter's path.
    show(next);
    EXPECT_EQ(child<QComboBox>(next, QStringLiteral("device2"))->currentData().toString(),
              adapter.stablePath);
    next.hide();

    choose(2, QString()); // the default again
    EXPECT_EQ(assignedDevice(2), QString());
    EXPECT_EQ(opens(2), QStringLiteral("öffnet /dev/ttyUSB1 (Vorgabe)"));
}

TEST_F(AssignmentWindowTest, AChoiceThatCannotBeSavedSaysWhyAndShowsWhatStillHolds)
{
    catalogue.list = {adapter};
    // The config file gets a valid assignment plus a line that is no setting; saving must then
    // fail and name the file, the line number and its text.
    const QString file = user.configFolder() + QStringLiteral("/zor48x24/zor48x24.conf");
    ASSERT_TRUE(QDir().mkpath(user.configFolder() + QStringLiteral("/zor48x24")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ports]\nCOM2=/dev/pts/2\nsomething weird\n");
    }
    show(window);
    choose(2, adapter.stablePath);
    ASSERT_EQ(desktop.errors.size(), 1);
    EXPECT_TRUE(desktop.errors[0].startsWith(
        QStringLiteral("Die Zuordnung der Schnittstellen lässt sich nicht speichern: %1 enthält "
                       "Zeilen, die keine Einstellungen sind (Zeile 3: something weird)")
            .arg(file)))
        << desktop.errors[0].toStdString();
    // After the failed save the box shows what the file still says, /dev/pts/2, not the choice
    // just made.
    EXPECT_EQ(device(2)->currentData().toString(), QStringLiteral("/dev/pts/2"));
    EXPECT_EQ(opens(2), QStringLiteral("öffnet /dev/pts/2 (Zuordnung)"));
}

TEST_F(AssignmentWindowTest, AChoiceOfWhatIsNoSerialPortIsWarnedAbout)
{
    assignDevice(2, QStringLiteral("/dev/null")); // as zorcfg may have done
    show(window);
    // Choosing the default logs nothing; only picking a device that is no terminal brings the
    // warning, and neither raises an error box.
    choose(2, QString());
    EXPECT_EQ(messages(), QStringList());
    choose(2, QStringLiteral("/dev/null"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "COM2: /dev/null ist keine serielle Schnittstelle (ein Gerät, das "
                              "kein Terminal ist); die Zuordnung gilt, aber der Port wird sich so "
                              "nicht öffnen lassen.")});
    EXPECT_TRUE(desktop.errors.isEmpty());
}

TEST_F(AssignmentWindowTest, TestOpensTheChosenDeviceAndSaysWhatHappened)
{
    catalogue.list = {adapter};
    // The adapter is assigned and set to refuse with a permission cause naming a group, so its
    // message can give the remedy.
    assignDevice(2, adapter.stablePath);
    OpenFailure denied;
    denied.cause = OpenFailure::Cause::NoPermission;
    denied.device = adapter.stablePath;
    denied.group = QStringLiteral("dialout");
    catalogue.failures[adapter.stablePath] = denied;
    show(window);

    child<QPushButton>(QStringLiteral("test2"))->click();
    child<QPushButton>(QStringLiteral("test1"))->click();
    // The tries follow the order of the clicks: COM2's assigned path first, then COM1's default.
    EXPECT_EQ(catalogue.tried, (QStringList{adapter.stablePath, QStringLiteral("/dev/ttyUSB0")}));
    EXPECT_EQ(messages(),
              (QStringList{QStringLiteral("COM2: keine Berechtigung für %1 (Gruppe dialout). "
                                          "Abhilfe: sudo usermod -aG dialout $USER, danach neu "
                                          "anmelden.")
                               .arg(adapter.stablePath),
                           QStringLiteral("COM1: /dev/ttyUSB0 geöffnet und wieder geschlossen, "
                                          "kein Byte gesendet.")}));
}

TEST_F(AssignmentWindowTest, FollowsAdaptersPluggedInAndOutWhileShownOnly)
{
    assignDevice(1, adapter.stablePath); // assigned earlier, not plugged in now
    show(window);
    EXPECT_TRUE(column(0).isEmpty());
    EXPECT_TRUE(child<QLabel>(QStringLiteral("noPorts"))->isVisible());
    EXPECT_EQ(device(1)->currentText(),
              QStringLiteral("%1 (nicht angeschlossen)").arg(adapter.stablePath));

    catalogue.list = {adapter}; // plugged in
    // Listing happens once per kPollMs: a millisecond short, the new adapter is not yet shown; at
    // the full period it is.
    clock.advance(PortAssignmentWindow::kPollMs - 1);
    EXPECT_TRUE(column(0).isEmpty());
    clock.advance(1);
    EXPECT_EQ(column(0), QStringList{QStringLiteral("ttyUSB0")});
    EXPECT_FALSE(child<QLabel>(QStringLiteral("noPorts"))->isVisible());
    // Once listed, the kept path is matched to the adapter and shown by its descriptive text,
    // while the data stays the path.
    EXPECT_EQ(device(1)->currentText(), QStringLiteral("ttyUSB0 (FT232R USB UART) #A10K3Z0"));
    EXPECT_EQ(device(1)->currentData().toString(), adapter.stablePath);

    catalogue.list = {}; // pulled out
    clock.advance(PortAssignmentWindow::kPollMs);
    EXPECT_TRUE(column(0).isEmpty());

    window.hide();
    // listings counts catalogue lookups; ten periods while hidden must add none.
    const int listings = catalogue.listings;
    clock.advance(10 * PortAssignmentWindow::kPollMs);
    EXPECT_EQ(catalogue.listings, listings) << "no looking while hidden";
    EXPECT_EQ(assignedDevice(1), adapter.stablePath) << "the assignment stays";
}

TEST_F(AssignmentWindowTest, SpeaksEnglish)
{
    zor::Language = 1;
    catalogue.list = {adapter};
    show(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Assign ports"));
    EXPECT_EQ(child<QGroupBox>(QStringLiteral("foundBox"))->title(), QStringLiteral("Ports found"));
    EXPECT_EQ(child<QTableWidget>(QStringLiteral("foundPorts"))->horizontalHeaderItem(3)->text(),
              QStringLiteral("Serial number"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("test3"))->text(), QStringLiteral("Test"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("closeButton"))->text(), QStringLiteral("close"));
    EXPECT_EQ(opens(1), QStringLiteral("opens /dev/ttyUSB0 (default)"));
    EXPECT_EQ(choices(4).first(), QStringLiteral("default: /dev/ttyUSB3"));
}

// A device the catalogue does not list is typed or browsed for, kept like a choice, and an
// assignment made elsewhere (zorcfg ports --assign) shows at the next look.
TEST_F(AssignmentWindowTest, AnyDeviceCanBeTypedOrBrowsedAndChangesElsewhereShow)
{
    show(window);
    QComboBox *box = device(2);
    // setText emits neither modified nor editingFinished, so both are set by hand to act like a
    // user's typing.
    box->lineEdit()->setText(QStringLiteral("/dev/pts/7"));
    box->lineEdit()->setModified(true);
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(assignedDevice(2), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("/dev/pts/7"));
    EXPECT_TRUE(opens(2).contains(QStringLiteral("/dev/pts/7"))) << opens(2).toStdString();

    // One file name is queued for the browse dialog, so only the first click on browse3 gets a
    // device.
    desktop.fileNames.push_back(QStringLiteral("/dev/pts/9"));
    child<QPushButton>(QStringLiteral("browse3"))->click();
    EXPECT_EQ(assignedDevice(3), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(device(3)->currentData().toString(), QStringLiteral("/dev/pts/9"));
    child<QPushButton>(QStringLiteral("browse3"))->click(); // cancelled: stays
    EXPECT_EQ(assignedDevice(3), QStringLiteral("/dev/pts/9"));

    assignDevice(4, QStringLiteral("/dev/pts/11")); // by zorcfg meanwhile
    // A single period is enough for an assignment made outside the window to show, with its opens
    // label.
    clock.advance(PortAssignmentWindow::kPollMs);
    EXPECT_EQ(device(4)->currentData().toString(), QStringLiteral("/dev/pts/11"));
    EXPECT_TRUE(opens(4).contains(QStringLiteral("/dev/pts/11"))) << opens(4).toStdString();
}

// "Testen" asks the meter with a read pass and nothing else: what the words give, or the cause.
TEST_F(AssignmentWindowTest, TestAsksTheMeterAndWritesNothing)
{
    // Each row builds a fresh virtual meter through the port maker and makes it misbehave one way;
    // the second logged line must start with what the row says, and the meter's words must be the
    // same afterwards.
    const struct
    {
        const char *name;
        std::function<void(zor::sim::VirtualMeter &)> misbehave;
        const char *says;
    } rows[] = {
        {"answers", [](zor::sim::VirtualMeter &) {},
         "COM1: Messgerät antwortet: 0–20 → 0,00…20,00, Dezimalpunkt 2 Stellen"},
        {"no interface", [](zor::sim::VirtualMeter &m) { m.noInterface = true; },
         "kein Interface gefunden auf COM1"},
        {"no meter", [](zor::sim::VirtualMeter &m) { m.noMeter = true; },
         "COM1: das Interface antwortet, aber kein Messgerät"},
        {"wrong answer", [](zor::sim::VirtualMeter &m) { m.acknowledgement = 99; },
         "COM1: falsche Antwort des Messgeräts (Quittung 99 statt 166)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zor::sim::VirtualMeter *meter = nullptr;
        // The maker runs when the test opens a port; meter keeps a pointer to that port's meter so
        // its words can be checked after the pass.
        window.setPortMaker([&] {
            auto port = std::make_unique<zor::sim::VirtualMeterPort>(clock);
            meter = &port->meter();
            meter->setWords(zor::test::kMeterWords);
            row.misbehave(*meter);
            return port;
        });
        show(window);
        child<QPushButton>(QStringLiteral("test1"))->click();
        // While COM1's test runs, the other test buttons are disabled.
        EXPECT_FALSE(child<QPushButton>(QStringLiteral("test2"))->isEnabled()) << "one at a time";
        // A second past the probe's duration lets the pass end, which enables the buttons again.
        clock.advance(zor::tasks::MeterProbe::kDurationMs + 1000);
        EXPECT_TRUE(child<QPushButton>(QStringLiteral("test1"))->isEnabled());
        const QStringList said = messages();
        // The first logged line is left unchecked; the result is on the second.
        ASSERT_GE(said.size(), 2);
        EXPECT_TRUE(said[1].startsWith(QString::fromUtf8(row.says))) << said.join(u'\n').toStdString();
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->words(), zor::test::kMeterWords) << "nothing written";
        // Hidden again so the next row's show starts over with that row's port maker.
        window.hide();
    }
}

} // namespace
