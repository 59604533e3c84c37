// zor-virtual-meter: the interface box and meter model on a pseudo-terminal, for trying the
// program without hardware: ZOR_COM1=$(first output line) zor48x24, or
// zorcfg read --device $(first output line)

#include "app/ProgramHelp.h"
#include "platform/Error.h"
#include "platform/FileName.h"
#include "platform/QtScheduler.h"
#include "sim/PtyMeterServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>
#include <set>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    // Read before the application object exists: --help, --version and a bad option end here with
    // the returned code.
    if (const auto code = zor::app::processCommandLine(parser, zor::app::virtualMeterHelp(),
                                                       zor::argumentsOf(argc, argv)))
        return *code;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zor-virtual-meter"));
    const QString words = QStringLiteral("words");
    const QString lines = QStringLiteral("lines");
    const QString cut = QStringLiteral("cut-frames");

    std::array<quint16, 16> stored{};
    const QStringList wordTexts = parser.value(words).split(QLatin1Char(','));
    // Exactly 16 fields are needed. Base 0 takes 0x hex and leading-zero octal as well as decimal,
    // so 0x2000 and 8192 give the same word. The loop stops at the first field that fails or
    // exceeds 0xFFFF.
    bool wordsOk = wordTexts.size() == 16;
    for (int j = 0; wordsOk && j < 16; ++j) {
        const uint value = wordTexts[j].trimmed().toUInt(&wordsOk, 0);
        wordsOk = wordsOk && value <= 0xFFFF;
        stored[j] = quint16(value);
    }
    if (!wordsOk) {
        std::fprintf(stderr, "words: 16 numbers 0 … 65535 expected: %s\n",
                     qPrintable(parser.value(words)));
        return 2;
    }

    // Accepts 0 … 600000 ms. Anything else ends the process at once with exit 2, the usage code.
    auto msOption = [&parser](const QString &option) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0 || value > 600000) {
            std::fprintf(stderr, "%s: not a time in ms: %s\n", qPrintable(option),
                         qPrintable(parser.value(option)));
            std::exit(2);
        }
        return value;
    };
    // A set, so a repeated frame number counts once. An empty option leaves it empty, so no frame
    // is cut.
    std::set<int> cutFrames;
    for (const QString &n : parser.value(cut).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int frame = n.trimmed().toInt(&ok);
        if (!ok || frame < 1) {
            std::fprintf(stderr, "cut-frames: frame numbers from 1 expected: %s\n",
                         qPrintable(parser.value(cut)));
            return 2;
        }
        cutFrames.insert(frame);
    }
    // Read after the cut frames, so a bad cut-frames value is reported before a bad time.
    const int startUpMs = msOption(QStringLiteral("start-up-ms"));
    const int answerDelayMs = msOption(QStringLiteral("answer-delay-ms"));

    zor::QtScheduler scheduler;
    // A zor::Error thrown during setup or the event loop ends the program with exit 1.
    try {
        zor::sim::PtyMeterServer server(scheduler);
        server.meter().startUpMs = startUpMs;
        server.meter().answerDelayMs = answerDelayMs;
        server.meter().setWords(stored);
        server.meter().cutFrames = cutFrames;
        // The meter is fully set up before power-on, and powered before its device is announced.
        server.powerOn();
        if (parser.isSet(lines)) {
            server.followLineReports(parser.value(lines));
            server.onLineEvent = [](const zor::sim::LineEvent &e) {
                std::printf("%lld %c %d\n", static_cast<long long>(e.ms), e.line, int(e.level));
                std::fflush(stdout);
            };
        }
        // The device path is the first output line and is flushed at once. Standard output to a
        // file or pipe is buffered, and a reader such as head -1 waits for this line while the
        // process keeps running.
        std::printf("%s\n", qPrintable(server.slavePath()));
        std::fflush(stdout);
        return app.exec();
    } catch (const zor::Error &e) {
        std::fprintf(stderr, "zor-virtual-meter: %s\n", qPrintable(e.message()));
        return 1;
    }
}
