#pragma once

// What the transfer benchmarks share: zor-virtual-meter as a child process, the protocol's
// timeline taken from the cycle's own timers, CPU times.
#include <QProcess>
#include <QString>

class QCoreApplication;
class QCommandLineParser;

namespace zor::link {
class TransferCycle;
}

namespace zor::bench {

// The options the benchmarks share: --meter PATH, --answer-delay-ms MS, --runs N.
struct Options
{
    QString meterProgram;
    int answerDelayMs = 0;
    int runs = 3;
};

// Parses the command line with the shared options added to the caller's own in parser;
// --help prints the options and ends the program.
Options parseOptions(const QCoreApplication &app, QCommandLineParser &parser,
                     const QString &description, int defaultAnswerDelayMs, int defaultRuns);

// zor-virtual-meter on a pseudo-terminal of its own, killed at the end.
class MeterProcess
{
public:
    // Waits until the meter names its device; device() stays empty (and the reason is
    // printed) when it did not.
    explicit MeterProcess(const Options &options);
    ~MeterProcess();
    QString device() const { return m_device; }
    // Its CPU time so far [ms]; -1 when unknown.
    double cpuMs() const;

private:
    QProcess m_process;
    QString m_device;
};

// The protocol's own times [ms], from the cycle's timers and the meter model.
struct Timeline
{
    Timeline(const zor::link::TransferCycle &cycle, int answerDelayMs);
    int resetMs;      // window shown until the transfer phase
    int silenceMs;    // the silence that ends a cycle
    int writeDelayMs; // the write timer
    int answerMs;     // byte written until its second reply byte arrived: echo and answer on
                      // the line, plus the meter's answer delay
    int perByteMs;    // writeDelayMs + answerMs
    // One cycle with bytesSent bytes: reset, exchange, silence.
    int cycleMs(int bytesSent) const { return resetMs + bytesSent * perByteMs + silenceMs; }
};

// This process's CPU time so far [ms].
double ownCpuMs();

// The machine's load average over the last minute, as /proc/loadavg says; -1 when unknown.
double loadAverage();

// This process's scheduling: "SCHED_OTHER nice 0", "SCHED_FIFO priority 50", …
QString schedulingText();

} // namespace zor::bench
