// zor-virtual-meter: the interface box and meter model on a pseudo-terminal, for trying the
// program without hardware: ZOR_COM1=$(first output line) zor48x24, or
// zorcfg read --device $(first output line)

#include "sim/PtyMeterServer.h"
#include "platform/Error.h"
#include "platform/QtScheduler.h"
#include "platform/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>
#include <set>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zor-virtual-meter"));
    QCoreApplication::setApplicationVersion(zor::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a virtual 48x24 panel meter with its programming interface on a "
        "pseudo-terminal.\nThe first output line is the device to open, e.g. "
        "ZOR_COM1=<device> zor48x24 or zorcfg read --device <device>. Runs until killed.\n"
        "A pseudo-terminal has no DTR, so the meter counts as powered from the start; the "
        "pause after a write frame\nstands for the restart that makes the written words its "
        "own. With --lines, DTR and RTS come from\nthe tests' modem-line shim, DTR powers the "
        "meter, and every change is printed as \"<ms> D|R 0|1\"."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption startUp(QStringLiteral("start-up-ms"),
                                     QStringLiteral("Meter start-up time after power-up [ms]."),
                                     QStringLiteral("ms"), QStringLiteral("500"));
    const QCommandLineOption answerDelay(QStringLiteral("answer-delay-ms"),
                                         QStringLiteral("Meter answer time per byte [ms]."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    // A meter set to 4 … 20 mA → 0 … 1000, contact on at 800, off at 750, both signs shown.
    const QCommandLineOption words(
        QStringLiteral("words"), QStringLiteral("The meter's 16 stored words, comma-separated."),
        QStringLiteral("w0,…,w15"),
        QStringLiteral("0,0,8192,2048,128,4,8192,7372,0,10400,12000,10000,11000,10800,10750,1"));
    const QCommandLineOption lines(
        QStringLiteral("lines"),
        QStringLiteral("FIFO where the modem-line shim (LD_PRELOAD in the program) reports DTR "
                       "and RTS."),
        QStringLiteral("fifo"));
    const QCommandLineOption cut(
        QStringLiteral("cut-frames"),
        QStringLiteral("Frames (the n-th since the start, from 1, comma-separated) whose last "
                       "reply byte is lost: the meter takes a write frame, the program sees "
                       "129 of 130 bytes."),
        QStringLiteral("n,…"));
    parser.addOption(cut);
    parser.addOption(startUp);
    parser.addOption(answerDelay);
    parser.addOption(words);
    parser.addOption(lines);
    parser.process(app);

    std::array<quint16, 16> stored{};
    const QStringList wordTexts = parser.value(words).split(QLatin1Char(','));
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

    auto msOption = [&parser](const QCommandLineOption &option) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0 || value > 600000) {
            std::fprintf(stderr, "%s: not a time in ms: %s\n", qPrintable(option.names().first()),
                         qPrintable(parser.value(option)));
            std::exit(2);
        }
        return value;
    };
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
    const int startUpMs = msOption(startUp);
    const int answerDelayMs = msOption(answerDelay);

    zor::QtScheduler scheduler;
    try {
        zor::sim::PtyMeterServer server(scheduler);
        server.meter().startUpMs = startUpMs;
        server.meter().answerDelayMs = answerDelayMs;
        server.meter().setWords(stored);
        server.meter().cutFrames = cutFrames;
        server.powerOn();
        if (parser.isSet(lines)) {
            server.followLineReports(parser.value(lines));
            server.onLineEvent = [](const zor::sim::LineEvent &e) {
                std::printf("%lld %c %d\n", static_cast<long long>(e.ms), e.line, int(e.level));
                std::fflush(stdout);
            };
        }
        std::printf("%s\n", qPrintable(server.slavePath()));
        std::fflush(stdout);
        return app.exec();
    } catch (const zor::Error &e) {
        std::fprintf(stderr, "zor-virtual-meter: %s\n", qPrintable(e.message()));
        return 1;
    }
}
