// The transfer cycle on the link's own thread with the QSerialPort backend, against
// zor-virtual-meter on a pseudo-terminal, in real time. The windows' thread is held still in the
// middle of the exchange until the link has taken a dozen more bytes: the link must not wait for
// it. No time is asserted; the order of what the link's thread noted is.
#include "RealTime.h"

#include "link/Link.h"
#include "link/LinkThread.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "platform/QtScheduler.h"
#include "texts/TextTable.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace zor::link::test {
namespace {

constexpr int kSafetyMs = 10000; // only a hang waits this long
constexpr int kHeldAtByte = 10;  // the window's thread is held at this reply byte shown
constexpr int kTakenWhileHeld = 12;

using LinkEvent = TransferCycle::LinkEvent;

bool onUi()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What happened, in the order noted, and on which thread.
struct Noted
{
    enum class What { Phase, Written, Stored, WindowHeld, WindowFree } what;
    quint8 byte;
    bool onUi;
};

class PtyThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zor::FillTextTable();
        QStringList stored;
        for (int j = 0; j < 16; ++j) {
            words[j] = quint16(0x1101 * (j + 1) + 0x80);
            stored << QString::number(words[j]);
        }
        meter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        meter.start(QStringLiteral(ZOR_VIRTUAL_METER),
                    {QStringLiteral("--words"), stored.join(QLatin1Char(','))});
        ASSERT_TRUE(runEventsUntil(
            scheduler, [this] { return meter.canReadLine(); }, kSafetyMs));
        const QString device = QString::fromLocal8Bit(meter.readLine()).trimmed();

        link = std::make_unique<Link>(thread.scheduler(),
                                      thread.makePort([&device](zor::Scheduler &s) {
                                          auto port = std::make_unique<QSerialPortBackend>(s);
                                          port->setDevicePath(1, device);
                                          return port;
                                      }),
                                      thread);
        link->reportLine = [this](const QString &line) { lines << line; };
        cycle = std::make_unique<TransferCycle>(thread.scheduler(), *link);
        cycle->onLinkEvent = [this](LinkEvent event, quint8 byte) {
            note(event == LinkEvent::TransferPhase ? Noted::What::Phase
                 : event == LinkEvent::ByteWritten ? Noted::What::Written
                                                   : Noted::What::Stored,
                 byte);
            if (event == LinkEvent::ByteStored && held) takenWhileHeld.release();
        };
        cycle->onStatus = [this](const QString &s) { exchanging = s == "transfer data..."; };
        cycle->onFinished = [this] { finished = true; };
    }

    void TearDown() override
    {
        cycle.reset();
        link.reset();
        meter.kill();
        meter.waitForFinished(kSafetyMs);
    }

    void note(Noted::What what, quint8 byte = 0)
    {
        const QMutexLocker lock(&notedLock);
        noted.push_back({what, byte, onUi()});
    }

    // A read pass from the task dialog's reset on; false when it never ended.
    bool runReadPass()
    {
        link->SetInterfaceLines(link->PortName, true, true, true);
        cycle->SendBuffer.fill(0);
        cycle->SendBuffer[0] = 166;
        cycle->ExpectedCount = 66;
        cycle->begin();
        return runEventsUntil(
            scheduler, [this] { return finished; }, 30000);
    }

    std::vector<Noted> notedBy(bool (*pick)(const Noted &))
    {
        const QMutexLocker lock(&notedLock);
        std::vector<Noted> out;
        for (const Noted &n : noted)
            if (pick(n)) out.push_back(n);
        return out;
    }

    zor::QtScheduler scheduler; // the windows' thread
    LinkThread thread;
    QProcess meter;
    std::array<quint16, 16> words{};
    std::unique_ptr<Link> link;
    std::unique_ptr<TransferCycle> cycle;
    QStringList lines;
    bool exchanging = false;
    bool finished = false;

    QMutex notedLock;
    std::vector<Noted> noted;
    std::atomic<bool> held = false;
    QSemaphore takenWhileHeld;
};

TEST_F(PtyThread, TheLinkGoesOnWhileTheWindowsThreadIsHeld)
{
    int shown = 0;
    bool linkWentOn = false;
    cycle->onProgress = [&](int) {
        if (!exchanging || ++shown != kHeldAtByte) return;
        note(Noted::What::WindowHeld);
        held = true;
        linkWentOn = takenWhileHeld.tryAcquire(kTakenWhileHeld, kSafetyMs);
        held = false;
        note(Noted::What::WindowFree);
    };
    ASSERT_TRUE(runReadPass());
    EXPECT_TRUE(linkWentOn) << "the link waited for the windows' thread";

    // Bytes were written and taken between the hold and its end.
    int writtenWhileHeld = 0;
    int takenWhileHeldCount = 0;
    bool inHold = false;
    for (const Noted &n : notedBy([](const Noted &) { return true; })) {
        if (n.what == Noted::What::WindowHeld) inHold = true;
        if (n.what == Noted::What::WindowFree) inHold = false;
        if (inHold && n.what == Noted::What::Written) ++writtenWhileHeld;
        if (inHold && n.what == Noted::What::Stored) ++takenWhileHeldCount;
    }
    EXPECT_GE(takenWhileHeldCount, kTakenWhileHeld);
    EXPECT_GE(writtenWhileHeld, kTakenWhileHeld / 2 - 1);

    // Everything of the link on its own thread, the hold on the windows'.
    for (const Noted &n : notedBy([](const Noted &) { return true; })) {
        const bool window = n.what == Noted::What::WindowHeld || n.what == Noted::What::WindowFree;
        EXPECT_EQ(n.onUi, window) << int(n.what);
    }

    // The bytes: the read frame out, the meter's words back.
    QByteArray sent;
    for (const Noted &n : notedBy([](const Noted &n) { return n.what == Noted::What::Written; }))
        sent.append(char(n.byte));
    EXPECT_EQ(sent, QByteArray(1, char(166)) + QByteArray(32, '\0'));
    ASSERT_EQ(cycle->RecCount, 66);
    EXPECT_EQ(cycle->RecBuffer[0], 166);
    EXPECT_EQ(cycle->RecBuffer[1], 166);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(cycle->RecBuffer[3 + 4 * j] | (cycle->RecBuffer[5 + 4 * j] << 8), words[j])
            << "word " << j;
    EXPECT_FALSE(link->port().isOpen());
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

TEST_F(PtyThread, AVanishedDeviceEndsTheCycleBySilenceWithThePortClosed)
{
    int shown = 0;
    cycle->onProgress = [&](int) {
        if (exchanging && ++shown == kHeldAtByte) meter.kill();
    };
    ASSERT_TRUE(runReadPass());
    EXPECT_GE(cycle->RecCount, kHeldAtByte);
    EXPECT_LT(cycle->RecCount, 66);
    EXPECT_FALSE(link->port().isOpen());
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

} // namespace
} // namespace zor::link::test
