// Through a real pseudo-terminal with the QSerialPort backend, in real time: no timing is
// asserted, only what arrives.
#include "RealTime.h"

#include "link/Link.h"
#include "sim/PtyMeterServer.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "platform/Error.h"
#include "platform/QtScheduler.h"
#include "texts/TextTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zor::link::test {
using namespace zor::sim;
namespace {

// An in-process PtyMeterServer serves a simulated meter on a pty slave; the QSerialPort backend is
// mapped to that slave as port 1 and wrapped in a Link, and every report line is collected in
// lines.
class PtyTest : public ::testing::Test
{
protected:
    PtyTest()
    {
        zor::FillTextTable();
        server = std::make_unique<PtyMeterServer>(scheduler);
        // Gives each word distinct low and high bytes: j = 0 gives 0x1181, and j = 15 gives
        // 0x11090, which is truncated to 0x1090.
        for (int j = 0; j < 16; ++j)
            words[j] = quint16(0x1101 * (j + 1) + 0x80);
        server->meter().setWords(words);
        // The meter is powered from the start because a pty carries no DTR to power it.
        server->powerOn();
        auto backend = std::make_unique<QSerialPortBackend>(scheduler);
        backend->setDevicePath(1, server->slavePath());
        // Kept as a non-owning pointer before ownership moves into the Link; it stays valid only
        // while link lives.
        port = backend.get();
        link = std::make_unique<Link>(scheduler, std::move(backend));
        link->reportLine = [this](const QString &line) { lines << line; };
    }
    bool waitFor(const std::function<bool()> &done, int limitMs)
    {
        return runEventsUntil(scheduler, done, limitMs);
    }

    // One cycle from the task dialog's reset on: a read frame, or a write frame with words.
    bool runCycle(TransferCycle &cycle, const std::optional<std::array<quint16, 16>> &written)
    {
        bool finished = false;
        cycle.onFinished = [&] { finished = true; };
        link->SetInterfaceLines(link->PortName, true, true, true);
        // Clearing first means that a read run after a write pass sends zeros, not the previous
        // pass's words.
        cycle.SendBuffer.fill(0);
        cycle.SendBuffer[0] = 166;
        for (int j = 0; written && j < 16; ++j) {
            // Each word is placed low byte first from byte 33 on: word j goes to bytes 33 + 2j and
            // 34 + 2j, so word 15 fills bytes 63 and 64.
            cycle.SendBuffer[33 + 2 * j] = (*written)[j] & 0xFF;
            cycle.SendBuffer[34 + 2 * j] = (*written)[j] >> 8;
        }
        cycle.ExpectedCount = written ? 130 : 66;
        cycle.begin();
        const bool ended = waitFor([&] { return finished; }, 30000);
        // The handler captures the local finished flag, so it must not outlive this call.
        cycle.onFinished = nullptr;
        return ended;
    }

    zor::QtScheduler scheduler;
    std::unique_ptr<PtyMeterServer> server;
    std::array<quint16, 16> words{};
    QSerialPortBackend *port;
    std::unique_ptr<Link> link;
    QStringList lines;
};

TEST_F(PtyTest, ModemLinesMissingOnAPtyDoNotStopTheOpen)
{
    link->SetInterfaceLines(link->PortName, true, true, true);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(lines.isEmpty());
    // Both report the requested levels as on, even though the pty has no modem lines.
    EXPECT_TRUE(port->dtr());
    EXPECT_TRUE(port->rts());
}

TEST_F(PtyTest, ReadPassThroughAPseudoTerminal)
{
    TransferCycle cycle(scheduler, *link);
    ASSERT_TRUE(runCycle(cycle, {}));

    // Bytes 0 and 1 are both 166; each word then comes back with its low byte at 3 + 4j and its
    // high byte at 5 + 4j, so word 15 sits at bytes 63 and 65.
    ASSERT_EQ(cycle.RecCount, 66);
    EXPECT_EQ(cycle.RecBuffer[0], 166);
    EXPECT_EQ(cycle.RecBuffer[1], 166);
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(cycle.RecBuffer[3 + 4 * j], words[j] & 0xFF) << "word " << j;
        EXPECT_EQ(cycle.RecBuffer[5 + 4 * j], words[j] >> 8) << "word " << j;
    }
    // The cycle closes the port itself when it finishes.
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(lines.isEmpty());
}

// A pty has no DTR to restart the meter with: the pause before the next frame does it.
TEST_F(PtyTest, TheNextReadFindsTheWordsOfAWritePass)
{
    std::array<quint16, 16> fresh{};
    for (int j = 0; j < 16; ++j)
        fresh[j] = quint16(0xF00F - 0x0101 * j);
    TransferCycle cycle(scheduler, *link);
    ASSERT_TRUE(runCycle(cycle, fresh));
    ASSERT_EQ(cycle.RecCount, 130);
    // The same cycle object is reused here; runCycle clears SendBuffer, so this pass is a plain
    // read frame.
    ASSERT_TRUE(runCycle(cycle, std::nullopt));
    ASSERT_EQ(cycle.RecCount, 66);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(cycle.RecBuffer[3 + 4 * j] | (cycle.RecBuffer[5 + 4 * j] << 8), fresh[j])
            << "word " << j;
}

TEST_F(PtyTest, LineReportsForTheDeviceSwitchTheMeterAndGarbageIsIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("lines"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    server->followLineReports(fifo);
    std::vector<LineEvent> seen;
    server->onLineEvent = [&seen](const LineEvent &e) { seen.push_back(e); };

    const QByteArray device = QFile::encodeName(server->slavePath());
    // Only three reports are accepted, all naming this device: "0 1", "1 1" and "1 0", which give
    // R1, D1 and R0. The garbage line, the other device, level 2, the line that begins with 300
    // x's, and the line with an extra field are all dropped.
    const QByteArray reports = "garbage\n/dev/pts/99999 1 1\n" + device + " 2 1\n" + device +
                               " 0 1\n" + QByteArray(300, 'x') + ' ' + device + " 0 0\n" + device +
                               " 1 1\n" + device + " 1 0 extra\n" + device + " 1 0\n";
    // A non-blocking open of a FIFO's write end fails when no reader has it open, so this succeeds
    // only because followLineReports has already opened the read end.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, reports.constData(), std::size_t(reports.size())), reports.size());
    ::close(writer);

    ASSERT_TRUE(waitFor([&] { return seen.size() >= 3; }, 5000));
    QStringList names;
    for (const LineEvent &e : seen)
        names << QStringLiteral("%1%2").arg(QLatin1Char(e.line)).arg(int(e.level));
    EXPECT_EQ(names, QStringList({"R1", "D1", "R0"}));
    EXPECT_TRUE(server->meter().dtrSeen());
    EXPECT_TRUE(server->meter().powered());

    // Both a path that does not exist and a plain file that is not a FIFO are rejected with an
    // exception.
    EXPECT_THROW(server->followLineReports(dir.filePath(QStringLiteral("none"))), zor::Error);
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_THROW(server->followLineReports(plain.fileName()), zor::Error);
}

TEST_F(PtyTest, AVanishedDeviceClosesThePort)
{
    link->SetInterfaceLines(link->PortName, true, true, true);
    ASSERT_TRUE(port->isOpen());
    // Destroying the server removes the pty; the backend then closes the port on its own, and any
    // later write throws.
    server.reset();
    EXPECT_TRUE(waitFor([&] { return !port->isOpen(); }, 5000));
    EXPECT_THROW(port->writeByte(1), zor::Error);
}

TEST_F(PtyTest, AMissingDeviceCannotBeOpened)
{
    // Device 2 is mapped to a path that does not exist; the open fails with three report lines,
    // the third naming the port and the path, while probing port 1 still succeeds.
    port->setDevicePath(2, QStringLiteral("/nonexistent/zor-com2"));
    link->PortNumber = 2;
    link->PortName = QStringLiteral("COM2");
    link->SetInterfaceLines(link->PortName, true, true, false);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(
        lines[2].startsWith(QStringLiteral("COM2: kein Adapter an /nonexistent/zor-com2. ")))
        << lines[2].toStdString();
    EXPECT_FALSE(port->isOpen());
    EXPECT_THROW(link->probePort(2), zor::Error);
    EXPECT_NO_THROW(link->probePort(1));
}

} // namespace
} // namespace zor::link::test
