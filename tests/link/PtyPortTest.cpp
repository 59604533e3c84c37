// The QSerialPort backend on a pseudo-terminal whose far end the test holds, in real time: a
// written byte leaves at once, and the data notification follows the port's rules.
#include "RawPty.h"
#include "RealTime.h"

#include "link/QSerialPortBackend.h"
#include "platform/QtScheduler.h"

#include <QList>
#include <gtest/gtest.h>

namespace zor::link::test {
namespace {

class PtyPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        port.setDevicePath(1, pty.slavePath());
        port.open();
        ASSERT_TRUE(port.isOpen());
    }

    // Runs the event loop for ms [ms].
    void runEvents(int ms)
    {
        runEventsUntil(
            scheduler, [] { return false; }, ms);
    }

    zor::QtScheduler scheduler;
    RawPty pty;
    QSerialPortBackend port{scheduler};
};

TEST_F(PtyPort, AWrittenByteIsOnTheLineWhenWriteByteReturns)
{
    for (quint8 byte : {quint8(166), quint8(0), quint8(0xA5)})
        port.writeByte(byte);
    // No event loop runs from here on: a byte still queued in the program would never leave.
    EXPECT_EQ(pty.receive(3, 2000), QByteArray("\xA6\x00\xA5", 3));
}

TEST_F(PtyPort, TheNotificationComesPerArrivalAndRepeatsOnlyWhileTheHandlerTakes)
{
    QList<int> counts;
    bool take = false;
    port.onDataReceived = [&](int count) {
        counts << count;
        if (take) port.readByte();
    };

    // A handler that takes nothing: called once per arrival, never again on its own.
    pty.send("\x01");
    ASSERT_TRUE(runEventsUntil(
        scheduler, [&] { return !counts.isEmpty(); }, 2000));
    runEvents(300);
    EXPECT_EQ(counts, QList<int>({1}));
    pty.send("\x02");
    ASSERT_TRUE(runEventsUntil(
        scheduler, [&] { return counts.size() >= 2; }, 2000));
    runEvents(300);
    EXPECT_EQ(counts, QList<int>({1, 2}));

    // A handler that takes a byte per call: everything waiting, at once.
    take = true;
    pty.send("\x03");
    ASSERT_TRUE(runEventsUntil(
        scheduler, [&] { return port.bytesWaiting() == 0; }, 2000));
    EXPECT_EQ(counts, QList<int>({1, 2, 3, 2, 1}));
}

} // namespace
} // namespace zor::link::test
