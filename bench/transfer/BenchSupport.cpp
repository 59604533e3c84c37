#include "BenchSupport.h"

#include "link/TransferCycle.h"
#include "link/VirtualMeter.h"
#include "platform/QtScheduler.h"

#include <QFile>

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
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

MeterProcess::MeterProcess(const QString &program, int answerDelayMs)
{
    m_process.setProgram(program);
    m_process.setArguments({QStringLiteral("--answer-delay-ms"), QString::number(answerDelayMs)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(kStartLimitMs)) return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(kStartLimitMs)) {
    }
    if (m_process.canReadLine())
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

MeterProcess::~MeterProcess()
{
    m_process.kill();
    m_process.waitForFinished(2000);
}

double MeterProcess::cpuMs() const
{
    return processCpuMs(m_process.processId());
}

Timeline::Timeline(const zor::link::TransferCycle &cycle, int answerDelayMs)
{
    resetMs = cycle.veryfirsttimer->interval() + cycle.firsttimer->interval() +
              cycle.inittimer->interval() + cycle.inittimer1->interval() +
              cycle.inittimer2->interval();
    silenceMs = cycle.Timer1->interval();
    // The meter's model: echo and answer each take one byte time on the line.
    zor::QtScheduler scheduler;
    const zor::link::VirtualMeter model(scheduler);
    answerMs = 2 * model.byteTimeMs + answerDelayMs;
    perByteMs = cycle.writetimer->interval() + answerMs;
}

double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

QString defaultMeterProgram()
{
    return QStringLiteral(ZOR_VIRTUAL_METER);
}

} // namespace zor::bench
