// Runs write cycles (65 bytes sent, 130 expected) with the QSerialPort backend and the Qt
// scheduler against zor-virtual-meter on a pseudo-terminal, and prints the duration against
// the protocol's own timeline and the CPU time spent waiting.

#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "platform/QtScheduler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kResetMs = 2500;
constexpr int kWriteDelayMs = 30;
constexpr int kSilenceMs = 500;
constexpr int kBytesSent = 65;
constexpr int kByteTimeMs = 1; // the virtual meter's line time per byte at 9600 baud

double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// CPU time of another process from /proc [ms]; -1 when unknown.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name in parentheses; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times write cycles against zor-virtual-meter."));
    parser.addHelpOption();
    const QCommandLineOption meterPath(QStringLiteral("meter"),
                                       QStringLiteral("Path of zor-virtual-meter."),
                                       QStringLiteral("path"), QStringLiteral(ZOR_VIRTUAL_METER));
    const QCommandLineOption answerDelay(QStringLiteral("answer-delay-ms"),
                                         QStringLiteral("Meter answer time per byte [ms]."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Number of cycles."),
                                  QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({meterPath, answerDelay, runs});
    parser.process(app);
    const int answerDelayMs = qMax(0, parser.value(answerDelay).toInt());
    const int runCount = qMax(1, parser.value(runs).toInt());

    zor::QtScheduler scheduler;
    QEventLoop loop;
    auto limit = scheduler.createTimer(60000, [&loop] { loop.exit(1); });

    QProcess meter;
    meter.setProgram(parser.value(meterPath));
    meter.setArguments({QStringLiteral("--answer-delay-ms"), QString::number(answerDelayMs)});
    meter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString device;
    QObject::connect(&meter, &QProcess::readyReadStandardOutput, [&] {
        if (meter.canReadLine()) {
            device = QString::fromLocal8Bit(meter.readLine()).trimmed();
            loop.quit();
        }
    });
    QObject::connect(&meter, &QProcess::finished, [&loop] { loop.exit(1); });
    meter.start();
    limit->start();
    if (loop.exec() != 0 || device.isEmpty()) {
        std::fprintf(stderr, "zor-bench-transfer: %s did not start\n",
                     qPrintable(parser.value(meterPath)));
        return 1;
    }
    limit->stop();
    QObject::disconnect(&meter, nullptr, nullptr, nullptr);

    auto port = std::make_unique<zor::link::QSerialPortBackend>(scheduler);
    port->setDevicePath(1, device);
    zor::link::Link link(scheduler, std::move(port));
    link.reportLine = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    zor::link::TransferCycle cycle(scheduler, link);
    cycle.SendBuffer[0] = 166;
    for (int j = 0; j < 16; ++j) {
        cycle.SendBuffer[33 + 2 * j] = quint16(0x10 + j);
        cycle.SendBuffer[34 + 2 * j] = quint16(0x20 + j);
    }
    cycle.ExpectedCount = 2 * kBytesSent;
    cycle.onFinished = [&loop] { loop.quit(); };

    const int perByteMs = kWriteDelayMs + 2 * kByteTimeMs + answerDelayMs;
    const int protocolMs = kResetMs + kBytesSent * perByteMs + kSilenceMs;
    std::printf("device %s, answer delay %d ms\n", qPrintable(device), answerDelayMs);
    std::printf("protocol timeline: %d ms reset + %d x %d ms + %d ms silence = %d ms\n", kResetMs,
                kBytesSent, perByteMs, kSilenceMs, protocolMs);

    int failures = 0;
    for (int run = 1; run <= runCount; ++run) {
        link.SetInterfaceLines(link.PortName, true, true, true);
        const double cpu0 = ownCpuMs();
        const double meterCpu0 = processCpuMs(meter.processId());
        QElapsedTimer clock;
        clock.start();
        cycle.begin();
        limit->start();
        const int rc = loop.exec();
        limit->stop();
        const double elapsedMs = clock.nsecsElapsed() / 1e6;
        const double cpuMs = ownCpuMs() - cpu0;
        const double meterCpuMs = processCpuMs(meter.processId()) - meterCpu0;
        const bool ok = rc == 0 && cycle.RecCount == cycle.ExpectedCount;
        failures += ok ? 0 : 1;
        std::printf("run %d: %.1f ms, ratio %.4f, received %d of %d, CPU %.1f ms (%.2f %%), "
                    "meter CPU %.1f ms%s\n",
                    run, elapsedMs, elapsedMs / protocolMs, cycle.RecCount, cycle.ExpectedCount,
                    cpuMs, 100.0 * cpuMs / elapsedMs, meterCpuMs, ok ? "" : "  FAILED");
        std::fflush(stdout);
    }

    meter.kill();
    meter.waitForFinished(2000);
    return failures == 0 ? 0 : 1;
}
