// Times the desktop program's write task with its windows shown: the real windows (offscreen
// unless QT_QPA_PLATFORM names another platform), the QSerialPort backend and the Qt scheduler
// against zor-virtual-meter on a pseudo-terminal, started from an empty working directory.
// After each task, zor-fastest-sender sends the same two frames to the same meter: the write
// frame's exchange per byte over the sender's is the figure that matters, since the meter and
// the machine's load weigh on both alike. Also prints each pass's exchange against the
// protocol's (write delay + the meter's answer time), the whole task against its timeline, and
// the CPU time spent. The link runs on its own thread as in the program; its bytes are timed
// there, and the windows' showing of them on theirs. With --stress the main and the
// characteristic window are resized and repainted without pause while the task runs.

#include "BenchSupport.h"
#include "FastestSender.h"
#include "WindowStress.h"

#include "gui/CharacteristicWindow.h"
#include "meter/DeviceBlock.h"
#include "link/Link.h"
#include "link/LinkThread.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "gui/QtDesktop.h"
#include "platform/QtScheduler.h"
#include "gui/MainWindow.h"
#include "gui/ProgramStart.h"
#include "gui/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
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

using LinkEvent = zor::link::TransferCycle::LinkEvent;

// What the link's thread told, with its time [ms since the benchmark started].
struct LinkTime
{
    LinkEvent event;
    quint8 byte;
    double ms;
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

double maximum(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// One transfer cycle as the program saw it [ms since the benchmark started].
struct Pass
{
    int expected = 0;
    double exchangeBegun = -1;
    std::vector<double> writes;  // each byte handed to the port
    std::vector<double> replies; // each reply byte taken by the cycle
    std::vector<double> shown;   // each reply byte's progress shown by the transfer window
    QByteArray sent;             // the frame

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
    // Per byte: from its write until its last reply: line, pseudo-terminal, meter, and the
    // program's way from the port to the cycle.
    std::vector<double> answers() const
    {
        std::vector<double> times;
        for (int k = 0; k < expected / 2; ++k)
            times.push_back(replies[2 * k + 1] - writes[k]);
        return times;
    }
    // Per reply byte: how long after the link took it the window showed it.
    std::vector<double> windowLags() const
    {
        std::vector<double> times;
        for (std::size_t i = 0; i < shown.size() && i < replies.size(); ++i)
            times.push_back(shown[i] - replies[i]);
        return times;
    }
};

// The passes of one task from what the link's thread told; shown: the window's progress times
// per pass.
std::vector<Pass> passesFrom(const std::vector<LinkTime> &told,
                             const std::vector<std::vector<double>> &shown)
{
    std::vector<Pass> passes;
    for (const LinkTime &t : told) {
        if (t.event == LinkEvent::TransferPhase) {
            passes.push_back({});
            passes.back().expected = passes.size() == 1 ? zor::meter::kReadReplyBytes
                                                        : zor::meter::kWriteReplyBytes;
            passes.back().exchangeBegun = t.ms;
        } else if (passes.empty()) {
            continue;
        } else if (t.event == LinkEvent::ByteWritten) {
            passes.back().writes.push_back(t.ms);
            passes.back().sent.append(char(t.byte));
        } else {
            passes.back().replies.push_back(t.ms);
        }
    }
    for (std::size_t i = 0; i < passes.size() && i < shown.size(); ++i)
        passes[i].shown = shown[i];
    return passes;
}

struct Run
{
    std::vector<Pass> passes;
    double endMs = -1; // the task told its end
    bool ok = false;
    double cpuMs = 0;
    double meterCpuMs = 0;

    bool complete() const
    {
        return ok && passes.size() == 2 && passes[0].complete() && passes[1].complete();
    }
};

// The summary's figures over all runs.
struct Figures
{
    std::vector<double> senderRatios; // program's write exchange over the sender's
    std::vector<double> programPerByte;
    std::vector<double> senderPerByte;
    std::vector<double> protocolRatios; // program's write exchange over the protocol's
    std::vector<double> taskRatios;
    int failedTransfers = 0;
    int failedSenders = 0;
};

// "best 1.0123, median 1.0234, worst 1.0345"
QString spread(const std::vector<double> &v)
{
    return QStringLiteral("best %1, median %2, worst %3")
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 4)
        .arg(median(v), 0, 'f', 4)
        .arg(maximum(v), 0, 'f', 4);
}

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
    QCommandLineParser parser;
    const QCommandLineOption senderOption(
        QStringLiteral("sender"), QStringLiteral("Path of zor-fastest-sender."),
        QStringLiteral("path"), QStringLiteral(ZOR_FASTEST_SENDER));
    const QCommandLineOption stressOption(
        QStringLiteral("stress"),
        QStringLiteral("Resize and repaint the main and the characteristic window in turn while "
                       "the task runs."));
    const QCommandLineOption stressIntervalOption(
        QStringLiteral("stress-interval-ms"),
        QStringLiteral("Time between two resizes with --stress [ms]; 0: whenever the event "
                       "loop is idle."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption labelOption(
        QStringLiteral("label"),
        QStringLiteral("Names the display in the summary (default: the Qt platform)."),
        QStringLiteral("text"));
    parser.addOptions({senderOption, stressOption, stressIntervalOption, labelOption});
    const zor::bench::Options options = zor::bench::parseOptions(
        app, parser,
        QStringLiteral("Times the desktop program's write task against zor-virtual-meter and "
                       "the fastest possible sender."),
        1, 5);
    const QString senderProgram = parser.value(senderOption);
    const bool stressed = parser.isSet(stressOption);
    const int stressIntervalMs = qMax(0, parser.value(stressIntervalOption).toInt());
    const QString label = parser.isSet(labelOption) ? parser.value(labelOption)
                                                    : QGuiApplication::platformName();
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
    zor::link::LinkThread linkThread;
    zor::link::Link link(linkThread.scheduler(), linkThread.makePort([](zor::Scheduler &s) {
        return std::make_unique<zor::link::QSerialPortBackend>(s);
    }), linkThread);
    ProgramWindows windows(scheduler, link);
    windows.mainWindow->show();
    windows.mainWindow->activateWindow();

    zor::link::TransferCycle &cycle = *windows.cycle;
    TaskDialog &dialog = *windows.taskDialog;
    auto *skalbutt = windows.mainWindow->findChild<QPushButton *>(QStringLiteral("Skalbutt"));
    if (!skalbutt) return 1;

    std::optional<zor::bench::WindowStress> stress;
    if (stressed) {
        // Datei → Kennlinie…, as a user opens it.
        auto *kennlinie = windows.mainWindow->findChild<QAction *>(QStringLiteral("Kennlinie1"));
        if (!kennlinie) return 1;
        kennlinie->trigger();
        stress.emplace(std::vector<QWidget *>{windows.mainWindow.get(),
                                              windows.mainWindow->characteristicWindow()},
                       stressIntervalMs);
    }

    // The bytes as the link's thread handles them; the window's showing of them through its
    // own hooks.
    QElapsedTimer clock;
    clock.start();
    const auto now = [&clock] { return clock.nsecsElapsed() / 1e6; };
    Run run;
    double runBegun = 0;
    QMutex toldLock;
    std::vector<LinkTime> told;
    cycle.onLinkEvent = [&](LinkEvent event, quint8 byte) {
        const double ms = now();
        const QMutexLocker lock(&toldLock);
        told.push_back({event, byte, ms});
    };
    std::vector<std::vector<double>> shown; // per pass
    bool exchanging = false; // only the transfer phase counts: the reset shows the last count
    const auto windowStatus = cycle.onStatus;
    cycle.onStatus = [&, windowStatus](const QString &line) {
        if (windowStatus) windowStatus(line);
        exchanging = line != QLatin1String("reset...");
        if (exchanging) shown.emplace_back();
    };
    const auto windowProgress = cycle.onProgress;
    cycle.onProgress = [&, windowProgress](int percent) {
        if (windowProgress) windowProgress(percent);
        if (exchanging) shown.back().push_back(now());
    };
    double cpu0 = 0;
    double meterCpu0 = 0;
    // The end of the task, as the dialog shows it.
    struct TaskEnd : zor::tasks::TaskObserver
    {
        std::function<void(bool)> ended;
        void taskEnded(bool ok, const QString &) override { ended(ok); }
    } taskEnd;
    taskEnd.ended = [&](bool ok) {
        run.endMs = now() - runBegun;
        run.ok = ok;
        run.cpuMs = zor::bench::ownCpuMs() - cpu0;
        run.meterCpuMs = meter.cpuMs() - meterCpu0;
        if (stress) stress->stop();
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    };
    dialog.sequence().addObserver(&taskEnd);
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(kTaskLimitMs);
    QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog] { dialog.close(); });

    const zor::bench::Timeline timeline(cycle, answerDelayMs);
    const int pausesMs = zor::tasks::TaskSequence::kWaitMs + zor::tasks::TaskSequence::kResetMs;
    const int taskMs =
        timeline.cycleMs(kReadBytesSent) + pausesMs + timeline.cycleMs(kWriteBytesSent);
    std::printf("desktop program on %s (%s), %s, device %s, answer delay %d ms, load %.2f\n",
                qPrintable(label), qPrintable(QGuiApplication::platformName()),
                qPrintable(zor::bench::schedulingText()), qPrintable(meter.device()),
                answerDelayMs, zor::bench::loadAverage());
    std::printf("per byte: program %d ms write delay + meter side %d ms answer = %d ms\n",
                timeline.writeDelayMs, timeline.answerMs, timeline.perByteMs);
    std::printf("task timeline: read cycle %d ms + %d ms pauses + write cycle %d ms = %d ms\n",
                timeline.cycleMs(kReadBytesSent), pausesMs, timeline.cycleMs(kWriteBytesSent),
                taskMs);
    if (stress) {
        const QWidget *characteristic = windows.mainWindow->characteristicWindow();
        std::printf("stress: main window (%dx%d, %s) and characteristic window (%dx%d, %s) "
                    "resized and repainted in turn, every %d ms\n",
                    windows.mainWindow->width(), windows.mainWindow->height(),
                    windows.mainWindow->isVisible() ? "shown" : "hidden", characteristic->width(),
                    characteristic->height(), characteristic->isVisible() ? "shown" : "hidden",
                    stressIntervalMs);
    }
    std::fflush(stdout);

    const auto pause = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };

    Figures figures;
    QByteArray readFrame;  // the program's, for the sender
    QByteArray writeFrame;
    for (int r = 1; r <= options.runs; ++r) {
        run = Run{};
        shown.clear();
        {
            const QMutexLocker lock(&toldLock);
            told.clear();
        }
        QTimer::singleShot(0, &dialog, [&] {
            runBegun = now();
            cpu0 = zor::bench::ownCpuMs();
            meterCpu0 = meter.cpuMs();
            limit.start();
            if (stress) stress->start();
            dialog.weiterbutton->click();
        });
        skalbutt->click(); // the task dialog, modal until it closes
        limit.stop();
        if (stress) stress->stop();
        {
            const QMutexLocker lock(&toldLock);
            run.passes = passesFrom(told, shown);
        }

        std::optional<double> programPerByte;
        if (!run.complete()) {
            ++figures.failedTransfers;
            std::printf("run %d program: TRANSFER FAILED (%zu passes, task %s)\n", r,
                        run.passes.size(), run.ok ? "ended well" : "failed or unfinished");
        } else {
            const Pass &read = run.passes[0];
            const Pass &write = run.passes[1];
            readFrame = read.sent.left(kReadBytesSent);
            writeFrame = write.sent.left(kWriteBytesSent);
            programPerByte = write.perByteMs();
            const double taskRatio = run.endMs / taskMs;
            figures.programPerByte.push_back(*programPerByte);
            figures.protocolRatios.push_back(*programPerByte / timeline.perByteMs);
            figures.taskRatios.push_back(taskRatio);
            const std::vector<double> waits = write.programWaits();
            const std::vector<double> answers = write.answers();
            const std::vector<double> window = write.windowLags();
            std::printf("run %d program: write %.3f ms/byte = wait %.3f + answer %.3f (means; "
                        "max %.1f, %.1f; the window shows a byte %.3f ms after the link took "
                        "it, max %.1f), read %.3f ms/byte; protocol ratio %.4f; task %.1f ms, "
                        "ratio %.4f; CPU %.0f ms, meter CPU %.0f ms\n",
                        r, *programPerByte, mean(waits), mean(answers), maximum(waits),
                        maximum(answers), mean(window), maximum(window), read.perByteMs(),
                        *programPerByte / timeline.perByteMs, run.endMs, taskRatio, run.cpuMs,
                        run.meterCpuMs);
            if (stress)
                std::printf("run %d stress: %d resizes and repaints, %.0f %% of the task's "
                            "time, longest %.1f ms\n",
                            r, stress->ticks(), 100.0 * stress->busyMs() / run.endMs,
                            stress->longestMs());
        }
        std::fflush(stdout);
        pause(kPauseBetweenRunsMs);

        // The fastest sender, interleaved: the same frames, the same meter, the same moment.
        if (writeFrame.isEmpty()) continue;
        // The link's thread would read the sender's replies; the next task opens the port again.
        link.port().close();
        const std::vector<zor::bench::SenderFrame> sent = zor::bench::runFastestSender(
            senderProgram, meter.device(), {readFrame, writeFrame}, timeline.writeDelayMs);
        if (sent.size() != 2 || !sent[0].ok || !sent[1].ok) {
            ++figures.failedSenders;
            std::printf("run %d sender: FAILED (%zu frames answered)\n", r, sent.size());
            std::fflush(stdout);
            continue;
        }
        const zor::bench::SenderFrame &w = sent[1];
        figures.senderPerByte.push_back(w.perByteMs);
        std::printf("run %d sender:  write %.3f ms/byte = wait %.3f + answer %.3f (means; "
                    "max %.1f, %.1f), read %.3f ms/byte\n",
                    r, w.perByteMs, w.waitMeanMs, w.answerMeanMs, w.waitMaxMs, w.answerMaxMs,
                    sent[0].perByteMs);
        if (programPerByte) {
            const double ratio = *programPerByte / w.perByteMs;
            figures.senderRatios.push_back(ratio);
            std::printf("run %d: write frame %.4f x the fastest sender (%+.3f ms/byte)\n", r,
                        ratio, *programPerByte - w.perByteMs);
        }
        std::fflush(stdout);
        pause(kPauseBetweenRunsMs);
    }

    if (!figures.protocolRatios.empty()) {
        std::printf("write exchange over the protocol's: %s\n",
                    qPrintable(spread(figures.protocolRatios)));
        std::printf("task over its timeline:             %s\n",
                    qPrintable(spread(figures.taskRatios)));
    }
    if (!figures.senderRatios.empty())
        std::printf("write frame over the fastest sender: %s\n",
                    qPrintable(spread(figures.senderRatios)));
    // The line to quote.
    const QString mode =
        label + (stress ? QStringLiteral(", window kept busy (resize and repaint every %1 ms)")
                              .arg(stressIntervalMs)
                        : QStringLiteral(", window idle"));
    if (figures.senderRatios.empty())
        std::printf("SUMMARY %s: no ratio to the fastest sender; %d of %d transfers failed, "
                    "%d sender runs failed; load %.2f\n",
                    qPrintable(mode), figures.failedTransfers, options.runs,
                    figures.failedSenders, zor::bench::loadAverage());
    else
        std::printf("SUMMARY %s: write frame %.4f x the fastest sender (median of %zu runs, best "
                    "%.4f; %.2f vs %.2f ms/byte); %d of %d transfers failed; %s, load %.2f\n",
                    qPrintable(mode), median(figures.senderRatios), figures.senderRatios.size(),
                    *std::min_element(figures.senderRatios.begin(), figures.senderRatios.end()),
                    median(figures.programPerByte), median(figures.senderPerByte),
                    figures.failedTransfers, options.runs,
                    qPrintable(zor::bench::schedulingText()), zor::bench::loadAverage());
    std::fflush(stdout);
    dialog.sequence().removeObserver(&taskEnd);
    link.dispatch().call([&cycle] { cycle.onLinkEvent = nullptr; });
    zor::setDesktop(nullptr);
    return figures.failedTransfers == 0 && figures.failedSenders == 0 ? 0 : 1;
}
