#pragma once

#include "link/Link.h"
#include "link/LinkDispatch.h"
#include "link/TransferCycle.h"
#include "sim/VirtualMeter.h"
#include "platform/VirtualClock.h"
#include "texts/TextTable.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <vector>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace zor::link::test {
using namespace zor::sim;

// The virtual meter's port, logging every operation the program asks for with its time [ms].
class RecordingPort : public VirtualMeterPort
{
public:
    explicit RecordingPort(zor::VirtualClock &clock) : VirtualMeterPort(clock), m_clock(clock) {}

    void close() override
    {
        log(QStringLiteral("close"));
        VirtualMeterPort::close();
    }
    void selectPortNumber(int n) override
    {
        log(QStringLiteral("select %1").arg(n));
        VirtualMeterPort::selectPortNumber(n);
    }
    void open() override
    {
        log(QStringLiteral("open"));
        VirtualMeterPort::open();
    }
    void purgeReceive() override
    {
        log(QStringLiteral("purgeRx"));
        VirtualMeterPort::purgeReceive();
    }
    void purgeTransmit() override
    {
        log(QStringLiteral("purgeTx"));
        VirtualMeterPort::purgeTransmit();
    }
    void setDtr(bool level) override
    {
        log(QStringLiteral("dtr%1").arg(int(level)));
        VirtualMeterPort::setDtr(level);
    }
    void setRts(bool level) override
    {
        log(QStringLiteral("rts%1").arg(int(level)));
        VirtualMeterPort::setRts(level);
    }
    void writeByte(quint8 byte) override
    {
        log(QStringLiteral("write %1").arg(byte));
        VirtualMeterPort::writeByte(byte);
    }

    // Bytes arriving together from the line, as if the meter had sent them.
    void inject(std::initializer_list<quint8> bytes) { arriveTogether(bytes); }

    QStringList ops; // "<ms> <operation>"

    // The operations without their times.
    QStringList opNames() const
    {
        QStringList names;
        for (const QString &op : ops)
            names << op.section(QLatin1Char(' '), 1);
        return names;
    }

private:
    void log(const QString &op) { ops << QStringLiteral("%1 %2").arg(m_clock.nowMs()).arg(op); }
    zor::VirtualClock &m_clock;
};

// The link's own thread played on one thread: news of the link's own steps (its timers, its
// data) wait until deliver(), as they wait for the windows' event loop; news raised by a call()
// run before it returns.
class QueuedDispatch : public LinkDispatch
{
public:
    void call(const std::function<void()> &work) override
    {
        if (m_callNews) {
            work();
            return;
        }
        std::vector<std::function<void()>> news;
        m_callNews = &news;
        work();
        m_callNews = nullptr;
        for (const auto &n : news)
            n();
    }
    void toUi(std::function<void()> news) override
    {
        if (m_callNews)
            m_callNews->push_back(std::move(news));
        else
            m_queued.push_back(std::move(news));
    }
    // The windows' event loop runs: the news queued so far.
    void deliver()
    {
        const auto queued = std::move(m_queued);
        m_queued.clear();
        for (const auto &n : queued)
            n();
    }

private:
    std::vector<std::function<void()>> *m_callNews = nullptr;
    std::vector<std::function<void()>> m_queued;
};

// The link with the virtual meter on COM1 under the virtual clock, its messages collected.
class LinkTest : public ::testing::Test
{
protected:
    LinkTest()
    {
        zor::FillTextTable();
        zor::Language = 0;
        auto p = std::make_unique<RecordingPort>(clock);
        port = p.get();
        meter = &p->meter();
        link = std::make_unique<Link>(clock, std::move(p));
        link->reportLine = [this](const QString &line) { lines << line; };
        link->reportSilenced = [this] { return silenced; };
    }
    ~LinkTest() override { zor::Language = 0; }

    zor::VirtualClock clock;
    RecordingPort *port;
    VirtualMeter *meter;
    std::unique_ptr<Link> link;
    QStringList lines;
    bool silenced = false;
};

using Words = std::array<quint16, 16>;

inline Words sampleWords()
{
    Words w{};
    for (int j = 0; j < 16; ++j)
        w[j] = quint16(0x1101 * (j + 1) + 0x80); // distinct low and high bytes, none zero
    return w;
}

// Command 166 and 32 zeros; with words, the 16 words behind it (low byte first).
inline std::vector<quint8> frame(const Words *words = nullptr)
{
    std::vector<quint8> f(33, 0);
    f[0] = 166;
    if (words) {
        for (quint16 w : *words) {
            f.push_back(quint8(w & 0xFF));
            f.push_back(quint8(w >> 8));
        }
    }
    return f;
}

// A transfer cycle on the link; records what the window would show, with times [ms].
class CycleTest : public LinkTest
{
protected:
    CycleTest() : cycle(clock, *link)
    {
        cycle.onStatus = [this](const QString &s) {
            status << QStringLiteral("%1 %2").arg(clock.nowMs()).arg(s);
        };
        cycle.onProgress = [this](int p) { progress = p; };
        cycle.onCloseWindow = [this] { windowClosedAt = clock.nowMs(); };
        cycle.onFinished = [this] {
            ++finished;
            finishedAt = clock.nowMs();
            portOpenAtFinish = port->isOpen();
        };
    }

    // The task dialog's reset: port reopened with power and signal on, the meter started.
    void prepare()
    {
        link->SetInterfaceLines(link->PortName, true, true, true);
        clock.advance(1000);
        port->ops.clear();
        meter->lineEvents.clear();
        meter->written.clear();
    }

    // Shows the window at t0 and runs the cycle to its end. Returns t0.
    qint64 run(const std::vector<quint8> &bytes, int expected)
    {
        for (size_t k = 0; k < bytes.size(); ++k)
            cycle.SendBuffer[k] = bytes[k];
        cycle.ExpectedCount = expected;
        const qint64 t0 = clock.nowMs();
        cycle.begin();
        clock.runUntilIdle(60 * 1000);
        return t0;
    }

    TransferCycle cycle;
    QStringList status;
    int progress = -1;
    qint64 windowClosedAt = -1;
    int finished = 0;
    qint64 finishedAt = -1;
    bool portOpenAtFinish = true;
};

} // namespace zor::link::test
