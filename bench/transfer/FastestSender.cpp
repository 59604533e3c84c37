#include "FastestSender.h"

#include <QProcess>

#include <cstdio>

namespace zor::bench {

namespace {

// The silence before each frame, and the sender's wait for a reply byte [ms].
constexpr int kGapMs = 2000;
constexpr int kReplyLimitMs = 500;

// "frame N bytes K exchange_ms T per_byte_ms P wait_mean_ms W wait_max_ms X answer_mean_ms A
// answer_max_ms Y ok|failed"
bool parseLine(const QByteArray &line, SenderFrame &frame)
{
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() != 17 || f[0] != "frame") return false;
    frame.bytes = f[3].toInt();
    frame.exchangeMs = f[5].toDouble();
    frame.perByteMs = f[7].toDouble();
    frame.waitMeanMs = f[9].toDouble();
    frame.waitMaxMs = f[11].toDouble();
    frame.answerMeanMs = f[13].toDouble();
    frame.answerMaxMs = f[15].toDouble();
    frame.ok = f[16] == "ok";
    return true;
}

} // namespace

std::vector<SenderFrame> runFastestSender(const QString &program, const QString &device,
                                          const std::vector<QByteArray> &frames, int pacingMs)
{
    QStringList arguments{QStringLiteral("-p"), QString::number(pacingMs), QStringLiteral("-g"),
                          QString::number(kGapMs), QStringLiteral("-l"),
                          QString::number(kReplyLimitMs), device};
    int limitMs = 10000;
    for (const QByteArray &frame : frames) {
        arguments << QString::fromLatin1(frame.toHex());
        limitMs += kGapMs + int(frame.size()) * (pacingMs + 2 * kReplyLimitMs);
    }
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.start(program, arguments);
    // The benchmark's own event loop stays still meanwhile: the sender has the machine alone.
    if (!sender.waitForFinished(limitMs)) {
        std::fprintf(stderr, "%s did not finish: %s\n", qPrintable(program),
                     qPrintable(sender.errorString()));
        sender.kill();
        sender.waitForFinished(2000);
    }
    std::vector<SenderFrame> results;
    for (const QByteArray &line : sender.readAllStandardOutput().split('\n')) {
        SenderFrame frame;
        if (parseLine(line, frame)) results.push_back(frame);
    }
    return results;
}

} // namespace zor::bench
