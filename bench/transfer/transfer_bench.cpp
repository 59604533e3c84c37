// Runs write cycles (65 bytes sent, 130 expected) with the QSerialPort backend and the Qt
// scheduler against zor-virtual-meter on a pseudo-terminal, and prints the duration against
// the protocol's own timeline and the CPU time spent waiting.

#include "BenchSupport.h"

#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "platform/QtScheduler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

// Each byte sent is answered by two, so a cycle expects 130 reply bytes (set below as
// ExpectedCount).
constexpr int kBytesSent = 65;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const zor::bench::Options options = zor::bench::parseOptions(
        app, parser, QStringLiteral("Times write cycles against zor-virtual-meter."), 0, 3);
    const int answerDelayMs = options.answerDelayMs;
    const zor::bench::MeterProcess meter(options);
    if (meter.device().isEmpty()) return 1;

    zor::QtScheduler scheduler;
    QEventLoop loop;
    // Caps a run at 60 s: on timeout the loop ends with code 1, which marks that run failed rather
    // than hanging the benchmark.
    auto limit = scheduler.createTimer(60000, [&loop] { loop.exit(1); });
    auto port = std::make_unique<zor::link::QSerialPortBackend>(scheduler);
    port->setDevicePath(1, meter.device());
    zor::link::Link link(scheduler, std::move(port));
    link.reportLine = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    zor::link::TransferCycle cycle(scheduler, link);
    // Fills the same frame on every run: slot 0, then the sixteen value pairs in slots 33 to 64.
    cycle.SendBuffer[0] = 166;
    for (int j = 0; j < 16; ++j) {
        cycle.SendBuffer[33 + 2 * j] = quint16(0x10 + j);
        cycle.SendBuffer[34 + 2 * j] = quint16(0x20 + j);
    }
    cycle.ExpectedCount = 2 * kBytesSent;
    // A finished cycle ends the loop with code 0; only this or the limit ends exec().
    cycle.onFinished = [&loop] { loop.quit(); };

    const zor::bench::Timeline timeline(cycle, answerDelayMs);
    // The expected duration of one cycle for 65 bytes; each run's time is printed as a ratio to
    // it, so 1.0 means exactly on the protocol's timeline.
    const int protocolMs = timeline.cycleMs(kBytesSent);
    std::printf("device %s, answer delay %d ms\n", qPrintable(meter.device()), answerDelayMs);
    std::printf("protocol timeline: %d ms reset + %d x %d ms + %d ms silence = %d ms\n",
                timeline.resetMs, kBytesSent, timeline.perByteMs, timeline.silenceMs, protocolMs);

    int failures = 0;
    for (int run = 1; run <= options.runs; ++run) {
        link.SetInterfaceLines(link.PortName, true, true, true);
        const double cpu0 = zor::bench::ownCpuMs();
        const double meterCpu0 = meter.cpuMs();
        QElapsedTimer clock;
        clock.start();
        cycle.begin();
        // Restarted for each run and stopped right after, so every run gets the full 60 s.
        limit->start();
        const int rc = loop.exec();
        limit->stop();
        const double elapsedMs = clock.nsecsElapsed() / 1e6;
        const double cpuMs = zor::bench::ownCpuMs() - cpu0;
        const double meterCpuMs = meter.cpuMs() - meterCpu0;
        // A run counts only if the limit did not fire and every expected reply byte arrived.
        const bool ok = rc == 0 && cycle.RecCount == cycle.ExpectedCount;
        failures += ok ? 0 : 1;
        // The CPU share is this process's CPU time over wall time, e.g. 13 ms over 1300 ms prints
        // 1.00 %.
        std::printf("run %d: %.1f ms, ratio %.4f, received %d of %d, CPU %.1f ms (%.2f %%), "
                    "meter CPU %.1f ms%s\n",
                    run, elapsedMs, elapsedMs / protocolMs, cycle.RecCount, cycle.ExpectedCount,
                    cpuMs, 100.0 * cpuMs / elapsedMs, meterCpuMs, ok ? "" : "  FAILED");
        std::fflush(stdout);
    }
    // Exit status 1 if any run failed.
    return failures == 0 ? 0 : 1;
}
