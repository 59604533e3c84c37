// Times the desktop program's write task with its windows shown: the real windows (offscreen
// unless QT_QPA_PLATFORM names another platform), the QSerialPort backend and the Qt scheduler
// against zor-virtual-meter on a pseudo-terminal, started from an empty working directory.
// Prints each pass's exchange per byte against the protocol's (write delay + the meter's
// answer time), the whole task against its timeline (two cycles and the pauses between them)
// and the CPU time spent, most of it waiting.

#include "BenchSupport.h"

#include "meter/DeviceBlock.h"
#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "gui/QtDesktop.h"
#include "platform/QtScheduler.h"
#include "gui/MainWindow.h"
#include "gui/ProgramStart.h"
#include "gui/TaskDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

// Each byte sent is answered by two.
constexpr int kReadBytesSent = zor::meter::kReadReplyBytes / 2;
constexpr int kWriteBytesSent = zor::meter::kWriteReplyBytes / 2;
constexpr int kTaskLimitMs = 60000;
constexpr int kPauseBetweenRunsMs = 1000;

// The program's desktop, but an error is printed instead of waiting in a box for a person.
class PrintingDesktop : public zor::QtDesktop
{
public:
    void errorBox(const QString &message) override
    {
        std::fprintf(stderr, "error box: %s\n", qPrintable(message));
    }
};

// The program's port, noting when the program hands it a byte to send.
class TimedPort : public zor::link::QSerialPortBackend
{
public:
    using QSerialPortBackend::QSerialPortBackend;
    void writeByte(quint8 byte) override
    {
        if (onWrite) onWrite();
        QSerialPortBackend::writeByte(byte);
    }
    std::function<void()> onWrite;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double> &v)
{
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// One transfer cycle as the program saw it [ms since the task started].
struct Pass
{
    int expected = 0;
    double exchangeBegun = -1;
    std::vector<double> writes;  // each byte handed to the port
    std::vector<double> replies; // each reply byte taken by the cycle

    bool complete() const
    {
        return exchangeBegun >= 0 && int(replies.size()) >= expected &&
               int(writes.size()) >= expected / 2;
    }
    double perByteMs() const { return (replies[expected - 1] - exchangeBegun) / (expected / 2); }
    // Per byte: from the previous byte's last reply (the transfer phase's start for the first)
    // until the program wrote it: the write delay and the program's own time.
    std::vector<double> programWaits() const
    {
        std::vector<double> waits;
        for (int k = 0; k < expected / 2; ++k)
            waits.push_back(writes[k] - (k == 0 ? exchangeBegun : replies[2 * k - 1]));
        return waits;
    }
    // Per byte: from its write until its last reply: line, pseudo-terminal and meter.
    std::vector<double> answers() const
    {
        std::vector<double> times;
        for (int k = 0; k < expected / 2; ++k)
            times.push_back(replies[2 * k + 1] - writes[k]);
        return times;
    }
};

struct Run
{
    std::vector<Pass> passes;
    double endMs = -1; // the task told its end
    bool ok = false;
    double cpuMs = 0;
    double meterCpuMs = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, initdig.txt in the working directory and the runtime files go to a folder of
    // their own.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));

    QApplication app(argc, argv);
    const zor::bench::Options options = zor::bench::parseOptions(
        app, QStringLiteral("Times the desktop program's write task against zor-virtual-meter."),
        1);
    const int answerDelayMs = options.answerDelayMs;
    const zor::bench::MeterProcess meter(options);
    if (meter.device().isEmpty()) return 1;
    QDir::setCurrent(home.path());
    if (!QFile::copy(QStringLiteral(ZOR_INIT_FILE), QStringLiteral("initdig.txt"))) return 1;
    qputenv("ZOR_COM1", QFile::encodeName(meter.device()));
    for (int n = 2; n <= 4; ++n)
        qputenv(("ZOR_COM" + QByteArray::number(n)).constData(),
                QFile::encodeName(home.filePath(QStringLiteral("no-port"))));

    PrintingDesktop desktop;
    zor::setDesktop(&desktop);
    zor::QtScheduler scheduler;
    auto timedPort = std::make_unique<TimedPort>(scheduler);
    TimedPort &port = *timedPort;
    zor::link::Link link(scheduler, std::move(timedPort));
    ProgramWindows windows(scheduler, link);
    windows.mainWindow->show();
    windows.mainWindow->activateWindow();

    zor::link::TransferCycle &cycle = *windows.cycle;
    TaskDialog &dialog = *windows.taskDialog;
    auto *skalbutt = windows.mainWindow->findChild<QPushButton *>(QStringLiteral("Skalbutt"));
    if (!skalbutt) return 1;

    // Watch the cycle through the transfer window's own hooks.
    QElapsedTimer clock;
    Run run;
    const auto now = [&clock] { return clock.nsecsElapsed() / 1e6; };
    const auto windowStatus = cycle.onStatus;
    cycle.onStatus = [&, windowStatus](const QString &line) {
        if (windowStatus) windowStatus(line);
        if (line == QLatin1String("reset..."))
            run.passes.push_back({cycle.ExpectedCount, -1, {}, {}});
        else if (!run.passes.empty())
            run.passes.back().exchangeBegun = now();
    };
    // Only the transfer phase counts: the reset shows the previous cycle's count.
    const auto exchanging = [&run] {
        return !run.passes.empty() && run.passes.back().exchangeBegun >= 0;
    };
    const auto windowProgress = cycle.onProgress;
    cycle.onProgress = [&, windowProgress](int percent) {
        // Taken as the byte arrives: the window's painting counts as the program's time.
        if (exchanging()) run.passes.back().replies.push_back(now());
        if (windowProgress) windowProgress(percent);
    };
    port.onWrite = [&] {
        if (exchanging()) run.passes.back().writes.push_back(now());
    };
    double cpu0 = 0;
    double meterCpu0 = 0;
    dialog.sequence().onTaskEnded = [&](bool ok) {
        run.endMs = now();
        run.ok = ok;
        run.cpuMs = zor::bench::ownCpuMs() - cpu0;
        run.meterCpuMs = meter.cpuMs() - meterCpu0;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    };
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(kTaskLimitMs);
    QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog] { dialog.close(); });

    const zor::bench::Timeline timeline(cycle, answerDelayMs);
    const int pausesMs = zor::tasks::TaskSequence::kWaitMs + zor::tasks::TaskSequence::kResetMs;
    const int taskMs =
        timeline.cycleMs(kReadBytesSent) + pausesMs + timeline.cycleMs(kWriteBytesSent);
    std::printf("desktop program on %s, device %s, answer delay %d ms\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(meter.device()),
                answerDelayMs);
    std::printf("per byte: program %d ms write delay + meter side %d ms answer = %d ms\n",
                timeline.writeDelayMs, timeline.answerMs, timeline.perByteMs);
    std::printf("task timeline: read cycle %d ms + %d ms pauses + write cycle %d ms = %d ms\n",
                timeline.cycleMs(kReadBytesSent), pausesMs, timeline.cycleMs(kWriteBytesSent),
                taskMs);

    std::vector<double> exchangeRatios;
    std::vector<double> taskRatios;
    int failures = 0;
    for (int r = 1; r <= options.runs; ++r) {
        run = Run{};
        QTimer::singleShot(0, &dialog, [&] {
            clock.start();
            cpu0 = zor::bench::ownCpuMs();
            meterCpu0 = meter.cpuMs();
            limit.start();
            dialog.weiterbutton->click();
        });
        skalbutt->click(); // the task dialog, modal until it closes
        limit.stop();

        const bool complete = run.ok && run.passes.size() == 2 && run.passes[0].complete() &&
                              run.passes[1].complete();
        if (!complete) {
            ++failures;
            std::printf("run %d: FAILED (%zu passes, task %s)\n", r, run.passes.size(),
                        run.ok ? "ended well" : "failed or unfinished");
            std::fflush(stdout);
            continue;
        }
        const Pass &read = run.passes[0];
        const Pass &write = run.passes[1];
        const double taskRatio = run.endMs / taskMs;
        exchangeRatios.push_back(write.perByteMs() / timeline.perByteMs);
        taskRatios.push_back(taskRatio);
        std::printf("run %d: write exchange %.2f ms/byte, ratio %.4f; task %.1f ms, ratio %.4f; "
                    "CPU %.1f ms (%.2f %%), meter CPU %.0f ms\n",
                    r, write.perByteMs(), write.perByteMs() / timeline.perByteMs, run.endMs,
                    taskRatio, run.cpuMs, 100.0 * run.cpuMs / run.endMs, run.meterCpuMs);
        const std::vector<double> program = write.programWaits();
        const std::vector<double> meterSide = write.answers();
        std::printf("       write bytes, median/mean/max: program %.2f/%.2f/%.1f ms, meter side "
                    "%.2f/%.2f/%.1f ms; read exchange ratio %.4f\n",
                    median(program), mean(program),
                    *std::max_element(program.begin(), program.end()), median(meterSide),
                    mean(meterSide), *std::max_element(meterSide.begin(), meterSide.end()),
                    read.perByteMs() / timeline.perByteMs);
        std::fflush(stdout);

        QEventLoop pause;
        QTimer::singleShot(kPauseBetweenRunsMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    if (!exchangeRatios.empty()) {
        std::printf("write exchange ratio: best %.4f, median %.4f, worst %.4f (target <= 1.03)\n",
                    *std::min_element(exchangeRatios.begin(), exchangeRatios.end()),
                    median(exchangeRatios),
                    *std::max_element(exchangeRatios.begin(), exchangeRatios.end()));
        std::printf("task ratio:           best %.4f, median %.4f, worst %.4f (target <= 1.02)\n",
                    *std::min_element(taskRatios.begin(), taskRatios.end()), median(taskRatios),
                    *std::max_element(taskRatios.begin(), taskRatios.end()));
    }
    zor::setDesktop(nullptr);
    return failures == 0 ? 0 : 1;
}
