/*
 * Gives the transfer benchmarks their shared pieces. parseOptions reads the common options into
 * Options, which MeterProcess uses to start the virtual meter as a child; the child's first output
 * line is taken as the device. Timeline derives the expected protocol times from a TransferCycle's
 * timer intervals and the meter model's byte time. The CPU-time, load and scheduling helpers read
 * /proc and the process's own resource and scheduler state for the reports.
 */
#include "BenchSupport.h"

#include "link/TransferCycle.h"
#include "sim/VirtualMeter.h"
#include "platform/QtScheduler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zor::bench {

namespace {

constexpr int kStartLimitMs = 10000;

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
    // /proc counts in clock ticks; with 100 ticks per second, 250 ticks are 2500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

Options parseOptions(const QCoreApplication &app, QCommandLineParser &parser,
                     const QString &description, int defaultAnswerDelayMs, int defaultRuns)
{
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption meter(QStringLiteral("meter"),
                                   QStringLiteral("Path of zor-virtual-meter."),
                                   QStringLiteral("path"), QStringLiteral(ZOR_VIRTUAL_METER));
    const QCommandLineOption answerDelay(
        QStringLiteral("answer-delay-ms"), QStringLiteral("Meter answer time per byte [ms]."),
        QStringLiteral("ms"), QString::number(defaultAnswerDelayMs));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Number of runs."),
                                  QStringLiteral("n"), QString::number(defaultRuns));
    parser.addOptions({meter, answerDelay, runs});
    // process handles --help and an unknown option by printing and exiting.
    parser.process(app);
    Options options;
    options.meterProgram = parser.value(meter);
    // An unparsable value reads as 0, so the delay falls to 0 and the run count rises to 1.
    options.answerDelayMs = qMax(0, parser.value(answerDelay).toInt());
    options.runs = qMax(1, parser.value(runs).toInt());
    return options;
}

MeterProcess::MeterProcess(const Options &options)
{
    m_process.setProgram(options.meterProgram);
    // Only the answer delay is passed; the meter's other options keep their defaults.
    m_process.setArguments(
        {QStringLiteral("--answer-delay-ms"), QString::number(options.answerDelayMs)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (m_process.waitForStarted(kStartLimitMs)) {
        // Waits until a whole line is buffered. Each wait ends after 10 s without new data, and a
        // failed start skips the wait, leaving the device empty.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(kStartLimitMs)) {
        }
        if (m_process.canReadLine())
            m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    if (m_device.isEmpty())
        std::fprintf(stderr, "%s: %s did not start\n",
                     qPrintable(QCoreApplication::applicationName()),
                     qPrintable(options.meterProgram));
}

MeterProcess::~MeterProcess()
{
    // The meter runs until killed, so it is killed before the wait.
    m_process.kill();
    m_process.waitForFinished(2000);
}

double MeterProcess::cpuMs() const
{
    return processCpuMs(m_process.processId());
}

Timeline::Timeline(const zor::link::TransferCycle &cycle, int answerDelayMs)
{
    // Everything before the transfer phase is the sum of these five timer intervals.
    resetMs = cycle.veryfirsttimer->interval() + cycle.firsttimer->interval() +
              cycle.inittimer->interval() + cycle.inittimer1->interval() +
              cycle.inittimer2->interval();
    silenceMs = cycle.Timer1->interval();
    writeDelayMs = cycle.writetimer->interval();
    // Echo and answer each take one byte time on the line.
    zor::QtScheduler scheduler;
    // The model is built only to read its byte time. Example: with a byte time of 1 ms and an
    // answer delay of 3 ms, answerMs is 2·1+3 = 5.
    const zor::sim::VirtualMeter model(scheduler);
    answerMs = 2 * model.byteTimeMs + answerDelayMs;
    perByteMs = writeDelayMs + answerMs;
}

double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Example: 1 s 250000 µs of user time plus 500000 µs of system time give 1000 + 750 = 1750 ms.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    // The first field of the file is the one-minute average; a file that cannot be opened or read
    // as a number gives -1.
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

QString schedulingText()
{
    const int policy = sched_getscheduler(0);
    // Real-time policies report their priority; every other policy reports the nice value.
    if (policy == SCHED_FIFO || policy == SCHED_RR) {
        sched_param param{};
        sched_getparam(0, &param);
        return QStringLiteral("%1 priority %2")
            .arg(policy == SCHED_FIFO ? QLatin1String("SCHED_FIFO") : QLatin1String("SCHED_RR"))
            .arg(param.sched_priority);
    }
    const QLatin1String name = policy == SCHED_BATCH ? QLatin1String("SCHED_BATCH")
                               : policy == SCHED_IDLE ? QLatin1String("SCHED_IDLE")
                                                      : QLatin1String("SCHED_OTHER");
    return QStringLiteral("%1 nice %2").arg(name).arg(getpriority(PRIO_PROCESS, 0));
}

} // namespace zor::bench
