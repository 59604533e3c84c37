// The link's own thread with real threads: a call runs there while the caller waits, news reach
// the windows' thread, and a port made there is used from here. No timing: only where things
// ran and in what order.
#include "link/LinkThread.h"
#include "link/Port.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <gtest/gtest.h>

#include <deque>

namespace zor::link::test {
namespace {

constexpr int kSafetyMs = 10000; // only a hang waits this long

bool onUi()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(LinkThread, ACallRunsThereAndItsNewsRunHereBeforeItReturns)
{
    LinkThread thread;
    QStringList seen;
    thread.call([&] {
        thread.toUi(
            [&] { seen << QStringLiteral("news 1, on the windows' thread: %1").arg(onUi()); });
        thread.toUi(
            [&] { seen << QStringLiteral("news 2, on the windows' thread: %1").arg(onUi()); });
        // The caller waits meanwhile: nothing else touches seen.
        seen << QStringLiteral("work, on the link's thread: %1").arg(thread.onLinkThread());
    });
    seen << QStringLiteral("returned");
    EXPECT_EQ(seen,
              QStringList({"work, on the link's thread: 1", "news 1, on the windows' thread: 1",
                           "news 2, on the windows' thread: 1", "returned"}));
}

TEST(LinkThread, WhatTheWorkThrowsReachesTheCallerAndTheThreadGoesOn)
{
    LinkThread thread;
    try {
        thread.call([] { throw zor::Error(QStringLiteral("kaputt"), QStringLiteral("broken")); });
        FAIL() << "nothing thrown";
    } catch (const zor::Error &e) {
        EXPECT_EQ(e.message(0), QStringLiteral("kaputt"));
        EXPECT_EQ(e.message(1), QStringLiteral("broken"));
    }
    bool ran = false;
    thread.call([&] { ran = thread.onLinkThread(); });
    EXPECT_TRUE(ran);
}

TEST(LinkThread, ACallFromTheLinksThreadRunsAtOnce)
{
    LinkThread thread;
    bool inner = false;
    thread.call([&] { thread.call([&] { inner = thread.onLinkThread(); }); });
    EXPECT_TRUE(inner);
}

TEST(LinkThread, NewsOfTheLinksOwnWorkWaitForTheWindowsEventLoop)
{
    LinkThread thread;
    QSemaphore posted;
    bool delivered = false;
    bool deliveredOnUi = false;
    thread.post([&] {
        thread.toUi([&] {
            delivered = true;
            deliveredOnUi = onUi();
        });
        posted.release();
    });
    ASSERT_TRUE(posted.tryAcquire(1, kSafetyMs));
    EXPECT_FALSE(delivered) << "run on the link's thread instead of queued";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(deliveredOnUi);
}

// A backend that notes the thread of everything done to it.
struct Threads
{
    QMutex lock;
    QStringList offLink; // operations that ran elsewhere
    QStringList ops;
    bool destroyedOnLink = false;

    void note(const QString &op, bool onLink)
    {
        const QMutexLocker l(&lock);
        ops << op;
        if (!onLink) offLink << op;
    }
};

class ThreadNotingPort : public Port
{
public:
    ThreadNotingPort(zor::Scheduler &scheduler, LinkThread &thread, Threads &threads)
        : Port(scheduler), m_thread(thread), m_threads(threads)
    {
        note(QStringLiteral("made"));
    }
    ~ThreadNotingPort() override { m_threads.destroyedOnLink = m_thread.onLinkThread(); }

    void purgeReceive() override { note(QStringLiteral("purgeRx")); }
    void purgeTransmit() override { note(QStringLiteral("purgeTx")); }
    int bytesWaiting() const override
    {
        note(QStringLiteral("waiting"));
        return int(m_in.size());
    }
    quint8 readByte() override
    {
        note(QStringLiteral("read"));
        if (m_in.empty()) throw zor::Error(QStringLiteral("no byte"));
        const quint8 b = m_in.front();
        m_in.pop_front();
        return b;
    }
    void writeByte(quint8 byte) override { note(QStringLiteral("write %1").arg(byte)); }
    QString deviceName(int n) const override
    {
        note(QStringLiteral("name"));
        return QStringLiteral("/dev/fake%1").arg(n);
    }
    void reserve(bool on) override { note(QStringLiteral("reserve %1").arg(on)); }

    // Bytes from the line.
    void arrive(quint8 byte)
    {
        m_in.push_back(byte);
        dataArrived();
    }

protected:
    void openDevice(int n) override
    {
        note(QStringLiteral("open %1").arg(n));
        m_open = true;
    }
    void closeDevice() override
    {
        note(QStringLiteral("close"));
        m_open = false;
    }
    bool deviceOpen() const override { return m_open; }
    void applyDtr(bool level) override { note(QStringLiteral("dtr %1").arg(level)); }
    void applyRts(bool level) override { note(QStringLiteral("rts %1").arg(level)); }

private:
    void note(const QString &op) const { m_threads.note(op, m_thread.onLinkThread()); }

    LinkThread &m_thread;
    Threads &m_threads;
    bool m_open = false;
    std::deque<quint8> m_in;
};

TEST(ThreadedPort, EveryOperationAndTheNotificationRunOnTheLinksThread)
{
    Threads threads;
    {
        LinkThread thread;
        ThreadNotingPort *backend = nullptr;
        std::unique_ptr<Port> port = thread.makePort([&](zor::Scheduler &scheduler) {
            auto made = std::make_unique<ThreadNotingPort>(scheduler, thread, threads);
            backend = made.get();
            return made;
        });

        QList<int> taken;
        bool notifiedOnLink = false;
        port->onDataReceived = [&](int) {
            notifiedOnLink = thread.onLinkThread();
            taken << port->readByte();
        };
        port->reserve(true);
        port->selectPortNumber(3);
        port->setRts(true);
        port->setDtr(true);
        port->open();
        EXPECT_TRUE(port->isOpen());
        EXPECT_EQ(port->portNumber(), 3);
        EXPECT_TRUE(port->dtr());
        EXPECT_TRUE(port->rts());
        EXPECT_EQ(port->deviceName(3), QStringLiteral("/dev/fake3"));
        port->writeByte(166);
        thread.call([&] {
            backend->arrive(166);
            backend->arrive(7);
        });
        EXPECT_EQ(taken, QList<int>({166, 7}));
        EXPECT_TRUE(notifiedOnLink);
        EXPECT_THROW(port->readByte(), zor::Error);
        port->purgeReceive();
        port->purgeTransmit();
        port->close();
        EXPECT_FALSE(port->isOpen());
        port.reset();
        EXPECT_TRUE(threads.destroyedOnLink);
    }
    EXPECT_EQ(threads.offLink, QStringList()) << "ran off the link's thread";
    EXPECT_EQ(threads.ops.mid(0, 6),
              QStringList({"made", "reserve 1", "open 3", "rts 1", "dtr 1", "name"}));
}

} // namespace
} // namespace zor::link::test
