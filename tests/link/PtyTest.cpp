// Through a real pseudo-terminal with the QSerialPort backend, in real time: no timing is
// asserted, only what arrives.
#include "link/Link.h"
#include "link/PtyMeterServer.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "platform/Error.h"
#include "platform/QtScheduler.h"
#include "texts/Ulanguage.h"

#include <QEventLoop>
#include <gtest/gtest.h>

namespace zor::link::test {
namespace {

class PtyTest : public ::testing::Test
{
protected:
    PtyTest()
    {
        zor::FillTextTable();
        server = std::make_unique<PtyMeterServer>(scheduler);
        for (int j = 0; j < 16; ++j)
            words[j] = quint16(0x1101 * (j + 1) + 0x80);
        server->meter().setWords(words);
        server->powerOn();
        m_savedCom1 = qgetenv("ZOR_COM1");
        qputenv("ZOR_COM1", server->slavePath().toLocal8Bit());
        auto backend = std::make_unique<QSerialPortBackend>(scheduler);
        port = backend.get();
        link = std::make_unique<Link>(scheduler, std::move(backend));
        link->reportLine = [this](const QString &line) { lines << line; };
    }
    ~PtyTest() override { qputenv("ZOR_COM1", m_savedCom1); }

    // Runs the event loop until done() or the safety limit [ms].
    bool waitFor(const std::function<bool()> &done, int limitMs)
    {
        QEventLoop loop;
        bool timedOut = false;
        auto limit = scheduler.createTimer(limitMs, [&] {
            timedOut = true;
            loop.quit();
        });
        std::unique_ptr<zor::OneShotTimer> poll;
        poll = scheduler.createTimer(10, [&] {
            if (done())
                loop.quit();
            else
                poll->start();
        });
        limit->start();
        poll->start();
        loop.exec();
        return !timedOut;
    }

    zor::QtScheduler scheduler;
    std::unique_ptr<PtyMeterServer> server;
    std::array<quint16, 16> words{};
    QSerialPortBackend *port;
    std::unique_ptr<Link> link;
    QStringList lines;

private:
    QByteArray m_savedCom1;
};

TEST_F(PtyTest, ModemLinesMissingOnAPtyDoNotStopTheOpen)
{
    link->SetInterfaceLines(link->PortName, true, true, true);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(port->dtr());
    EXPECT_TRUE(port->rts());
}

TEST_F(PtyTest, ReadPassThroughAPseudoTerminal)
{
    TransferCycle cycle(scheduler, *link);
    bool finished = false;
    cycle.onFinished = [&] { finished = true; };
    link->SetInterfaceLines(link->PortName, true, true, true);
    cycle.SendBuffer[0] = 166;
    cycle.ExpectedCount = 66;
    cycle.begin();
    ASSERT_TRUE(waitFor([&] { return finished; }, 30000));

    ASSERT_EQ(cycle.RecCount, 66);
    EXPECT_EQ(cycle.RecBuffer[0], 166);
    EXPECT_EQ(cycle.RecBuffer[1], 166);
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(cycle.RecBuffer[3 + 4 * j], words[j] & 0xFF) << "word " << j;
        EXPECT_EQ(cycle.RecBuffer[5 + 4 * j], words[j] >> 8) << "word " << j;
    }
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(PtyTest, AVanishedDeviceClosesThePort)
{
    link->SetInterfaceLines(link->PortName, true, true, true);
    ASSERT_TRUE(port->isOpen());
    server.reset();
    EXPECT_TRUE(waitFor([&] { return !port->isOpen(); }, 5000));
    EXPECT_THROW(port->writeByte(1), zor::Error);
}

TEST_F(PtyTest, AMissingDeviceCannotBeOpened)
{
    const QByteArray saved = qgetenv("ZOR_COM2");
    qputenv("ZOR_COM2", "/nonexistent/zor-com2");
    link->PortNumber = 2;
    link->PortName = QStringLiteral("COM2");
    link->SetInterfaceLines(link->PortName, true, true, false);
    EXPECT_EQ(lines.size(), 2);
    EXPECT_FALSE(port->isOpen());
    EXPECT_THROW(link->probePort(2), zor::Error);
    EXPECT_NO_THROW(link->probePort(1));
    qputenv("ZOR_COM2", saved);
}

} // namespace
} // namespace zor::link::test
