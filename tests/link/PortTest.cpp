/*
 * Tests the port layer and the link that drives it through the LinkTest fixture, whose simulated
 * port logs each operation (ops, opNames) and whose meter records every line change it sees
 * (lineEvents). The port's own rules come first: remembered line levels, port number changes, and
 * data notification driven by inject and the virtual clock. Then come device paths from the
 * environment, SetInterfaceLines in its normal and failing sequences, and port probing. Each
 * parameterized suite takes a case struct whose name field also names the generated test.
 */
#include "tests/link/LinkFixture.h"

#include "link/QSerialPortBackend.h"
#include "platform/Error.h"

#include <set>

namespace zor::link::test {
using namespace zor::sim;
namespace {

// Shortens each recorded line change to the line's letter and its level, so a DTR raise recorded
// as 'D' at level 1 reads "D1", and a whole sequence compares against one QStringList in order.
QStringList eventNames(const std::vector<LineEvent> &events)
{
    QStringList names;
    for (const LineEvent &e : events)
        names << QStringLiteral("%1%2").arg(QLatin1Char(e.line)).arg(int(e.level));
    return names;
}

// --- The port's own rules -------------------------------------------------------------------

TEST_F(LinkTest, LineLevelsAreRememberedAcrossCloseAndAppliedAtOpen)
{
    port->setRts(true);
    port->setDtr(true);
    EXPECT_TRUE(meter->lineEvents.empty()) << "a closed port only remembers";

    // Opening applies the remembered levels RTS first and then DTR (R1 D1), closing drops both (R0
    // D0), and the second open raises them again, which gives six events in all.
    port->open();
    port->close();
    port->open();
    EXPECT_EQ(eventNames(meter->lineEvents), QStringList({"R1", "D1", "R0", "D0", "R1", "D1"}));
    EXPECT_TRUE(port->dtr());
    EXPECT_TRUE(port->rts());
}

TEST_F(LinkTest, TheSameLevelTwiceSendsNothing)
{
    port->open();
    port->setDtr(true);
    port->setDtr(true);
    // RTS has not been raised since the open, so asking for low sends nothing, and the repeated
    // DTR request adds nothing after the first D1.
    port->setRts(false);
    EXPECT_EQ(eventNames(meter->lineEvents), QStringList({"D1"}));
}

// One row of the port number table: whether the port is opened first, the number selected, the
// operations expected once the log is cleared, and whether the port is open afterwards.
struct SelectCase
{
    const char *name;
    bool open;
    int n;
    QStringList ops;
    bool openAfter;
};

class SelectPortNumber : public LinkTest, public ::testing::WithParamInterface<SelectCase>
{
};

TEST_P(SelectPortNumber, ReopensOnlyAnOpenPortMovingToAnotherNumber)
{
    const SelectCase &c = GetParam();
    if (c.open) port->open();
    port->ops.clear();
    port->selectPortNumber(c.n);
    EXPECT_EQ(port->opNames(), c.ops);
    EXPECT_EQ(port->isOpen(), c.openAfter);
    EXPECT_EQ(port->portNumber(), c.n);
}

// An open port asked for its own number records only the select. An open port moved to 2 closes
// and reopens there. A closed port records the select and stays closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectPortNumber,
    ::testing::Values(SelectCase{"open_same_number", true, 1, {"select 1"}, true},
                      SelectCase{"open_other_number", true, 2, {"select 2", "close", "open"}, true},
                      SelectCase{"closed_other_number", false, 2, {"select 2"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The handler takes one byte per call and is called again at once with what is left (3, 2, then
// 1), all inside inject and without the clock moving.
TEST_F(LinkTest, NotificationRepeatsAtOnceWhileTheHandlerTakesBytes)
{
    QList<int> counts;
    port->onDataReceived = [&](int count) {
        counts << count;
        port->readByte();
    };
    port->open();
    port->inject({1, 2, 3});
    EXPECT_EQ(counts, QList<int>({3, 2, 1})) << "all in the pass that reported them";
}

// Advancing the clock with the same bytes waiting brings no further call. The next byte brings one
// call with 3: the two untaken bytes plus the new one.
TEST_F(LinkTest, AHandlerThatTakesNothingIsCalledAgainOnlyForNewBytes)
{
    QList<int> counts;
    port->onDataReceived = [&](int count) { counts << count; };
    port->open();
    port->inject({1, 2});
    clock.advance(100);
    EXPECT_EQ(counts, QList<int>({2}));
    port->inject({3});
    clock.advance(100);
    EXPECT_EQ(counts, QList<int>({2, 3}));
}

// The first call injects a byte and takes nothing, so the same pass calls again with 2. The size
// check keeps the second call from injecting again.
TEST_F(LinkTest, BytesArrivingWhileTheHandlerRunsAreNotifiedInTheSamePass)
{
    QList<int> counts;
    port->onDataReceived = [&](int count) {
        counts << count;
        if (counts.size() == 1) port->inject({2}); // takes nothing, but a byte comes
    };
    port->open();
    port->inject({1});
    EXPECT_EQ(counts, QList<int>({1, 2}));
}

// Close discards the waiting byte and the echo still due, stops all calls, and makes reading and
// writing throw.
TEST_F(LinkTest, NoNotificationAfterClose)
{
    int calls = 0;
    port->onDataReceived = [&](int) { ++calls; }; // takes nothing: the byte stays waiting
    port->open();
    port->inject({1});
    EXPECT_EQ(calls, 1) << "at its arrival";
    port->writeByte(166); // the echo is on its way
    port->close();
    clock.advance(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(port->bytesWaiting(), 0);
    EXPECT_THROW(port->readByte(), zor::Error);
    EXPECT_THROW(port->writeByte(0), zor::Error);
}

TEST(DevicePathForPort, EnvironmentOverridesTheUsbAdapterName)
{
    // COM3 has no variable, so port 3 falls back to /dev/ttyUSB2. Both variables are put back at
    // the end.
    const QByteArray saved2 = qgetenv("ZOR_COM2"), saved3 = qgetenv("ZOR_COM3");
    qputenv("ZOR_COM2", "/dev/pts/77");
    qunsetenv("ZOR_COM3");
    EXPECT_EQ(devicePathForPort(2), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(devicePathForPort(3), QStringLiteral("/dev/ttyUSB2"));
    qputenv("ZOR_COM2", saved2);
    qputenv("ZOR_COM3", saved3);
}

TEST(DevicePathForPort, AGivenPathOverridesOnlyItsOwnPortUntilCleared)
{
    const QByteArray saved = qgetenv("ZOR_COM2");
    qputenv("ZOR_COM2", "/dev/pts/77");
    zor::VirtualClock clock;
    QSerialPortBackend port(clock);
    // The given path changes only what this backend opens for COM2 and leaves the environment as
    // it was. An empty path brings back the environment's value.
    port.setDevicePath(2, QStringLiteral("/dev/pts/5"));
    EXPECT_EQ(port.deviceName(2), QStringLiteral("/dev/pts/5"));
    EXPECT_EQ(port.deviceName(1), devicePathForPort(1));
    EXPECT_EQ(qgetenv("ZOR_COM2"), QByteArray("/dev/pts/77")) << "the environment is left alone";
    port.setDevicePath(2, QString());
    EXPECT_EQ(port.deviceName(2), QStringLiteral("/dev/pts/77"));
    qputenv("ZOR_COM2", saved);
}

// --- SetInterfaceLines ----------------------------------------------------------------------

struct LinesCase
{
    const char *name;
    bool startOpen; // opened before with power and signal on
    int portNumber;
    // power is checked against DTR afterwards and signal against RTS. reopen asks for a close, an
    // open and a purge of received bytes even on an open port.
    bool power, signal, reopen;
    QStringList ops;
    QStringList events; // at the meter on COM1
};

class SetInterfaceLinesSequence : public LinkTest, public ::testing::WithParamInterface<LinesCase>
{
};

TEST_P(SetInterfaceLinesSequence, OpensThenSetsRtsThenDtr)
{
    const LinesCase &c = GetParam();
    if (c.startOpen) link->SetInterfaceLines(link->PortName, true, true, false);
    port->ops.clear();
    meter->lineEvents.clear();

    link->PortNumber = c.portNumber;
    link->SetInterfaceLines(link->PortName, c.power, c.signal, c.reopen);

    EXPECT_EQ(port->opNames(), c.ops);
    EXPECT_EQ(eventNames(meter->lineEvents), c.events);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->portNumber(), c.portNumber);
    EXPECT_EQ(port->dtr(), c.power);
    EXPECT_EQ(port->rts(), c.signal);
    EXPECT_TRUE(lines.isEmpty());
}

// With power off on an open port, RTS stays high, so the ops list rts1 but the meter sees only D0.
// On reopen, the close drops both lines (R0 D0), the open restores them (R1 D1), then rts0 sends
// R0 and dtr1 sends nothing. Moving to port 2 reopens there before the sequence's own open, so the
// meter on COM1 sees only its lines drop.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetInterfaceLinesSequence,
    ::testing::Values(LinesCase{"closed_port_opens",
                                false,
                                1,
                                true,
                                true,
                                false,
                                {"select 1", "open", "rts1", "dtr1"},
                                {"R1", "D1"}},
                      LinesCase{"open_port_only_changed_lines_move",
                                true,
                                1,
                                false,
                                true,
                                false,
                                {"select 1", "open", "rts1", "dtr0"},
                                {"D0"}},
                      LinesCase{"same_levels_again_send_nothing",
                                true,
                                1,
                                true,
                                true,
                                false,
                                {"select 1", "open", "rts1", "dtr1"},
                                {}},
                      LinesCase{"reopen_closes_opens_and_purges",
                                true,
                                1,
                                true,
                                false,
                                true,
                                {"close", "select 1", "open", "purgeRx", "rts0", "dtr1"},
                                {"R0", "D0", "R1", "D1", "R0"}},
                      LinesCase{"other_port_number_moves_the_open_port",
                                true,
                                2,
                                true,
                                true,
                                false,
                                {"select 2", "close", "open", "open", "rts1", "dtr1"},
                                {"R0", "D0"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailureCase
{
    const char *name;
    int language;
    QString portName; // PortNumber stays 1
    // silenced stands for the active task dialog, and then no line is reported. language 0 gives
    // German texts and 1 gives English.
    bool silenced;
    bool linesFail; // the port opens, then its lines fail
    QStringList lines;
};

class SetInterfaceLinesFailure : public LinkTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SetInterfaceLinesFailure, ReportsTwoLinesAndTheCauseUnlessTheTaskDialogIsActive)
{
    const FailureCase &c = GetParam();
    zor::Language = c.language;
    silenced = c.silenced;
    // With linesFail, the port opens and vanishAfter(0, IoFails) makes its next I/O fail, so the
    // RTS step fails. Otherwise port 1 refuses to open.
    if (c.linesFail) {
        port->open();
        port->vanishAfter(0, VirtualMeterPort::Vanish::IoFails);
    } else {
        port->cannotOpen = {1};
    }
    port->ops.clear();

    EXPECT_NO_THROW(link->SetInterfaceLines(c.portName, true, true, false));

    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(port->isOpen(), c.linesFail);
    EXPECT_FALSE(port->ops.contains(QStringLiteral("0 dtr1")))
        << "the steps after the failing one are skipped";
    EXPECT_TRUE(meter->lineEvents.empty());
}

// Each unsilenced row gives two fixed lines naming PortName, then the cause. A failing line is
// named as RTS, the first line set, so DTR is never tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetInterfaceLinesFailure,
    ::testing::Values(
        FailureCase{"german",
                    0,
                    "COM1",
                    false,
                    false,
                    {"COM1  kann nicht geöffnet werden", "COM1 (eventuell bereits belegt)",
                     "COM1: virtual meter lässt sich nicht öffnen: device cannot be opened"}},
        FailureCase{"english",
                    1,
                    "COM1",
                    false,
                    false,
                    {"COM1  -error opening port-", "COM1 (perhaps already in use)",
                     "COM1: virtual meter cannot be opened: device cannot be opened"}},
        FailureCase{"messages_name_PortName_not_PortNumber",
                    0,
                    "COM3",
                    false,
                    false,
                    {"COM3  kann nicht geöffnet werden", "COM3 (eventuell bereits belegt)",
                     "COM3: virtual meter lässt sich nicht öffnen: device cannot be opened"}},
        FailureCase{"silenced_while_the_task_dialog_is_active", 0, "COM1", true, false, {}},
        FailureCase{"a_line_that_cannot_be_set",
                    0,
                    "COM1",
                    false,
                    true,
                    {"COM1  kann nicht geöffnet werden", "COM1 (eventuell bereits belegt)",
                     "COM1: RTS: device gone"}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Port probe -----------------------------------------------------------------------------

TEST_F(LinkTest, ProbeOpensAndClosesThePortAndLeavesItClosed)
{
    // The probe closes the open COM1, opens and closes port 3, and leaves the port closed.
    link->SetInterfaceLines(link->PortName, true, true, false);
    port->ops.clear();
    link->probePort(3);
    EXPECT_EQ(port->opNames(), QStringList({"close", "select 3", "open", "close"}));
    EXPECT_FALSE(port->isOpen());
}

TEST_F(LinkTest, ProbeOfAPortThatCannotOpenThrowsAndWritesNoMessage)
{
    // A failed probe throws instead of reporting lines, and a later probe of another port still
    // works.
    port->cannotOpen = {2};
    EXPECT_THROW(link->probePort(2), zor::Error);
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_NO_THROW(link->probePort(1));
}

} // namespace
} // namespace zor::link::test
