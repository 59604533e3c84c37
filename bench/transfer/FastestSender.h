#pragma once

// zor-fastest-sender (fastest_sender.c) run from a benchmark: the same frames as the program
// sent, on the same meter, with nothing between the bytes but the pacing.
#include <QByteArray>
#include <QString>

#include <vector>

namespace zor::bench {

// One frame as the sender saw it [ms], the fields of its output line.
struct SenderFrame
{
    int bytes = 0;
    double exchangeMs = 0; // start of the first byte's pacing until the last reply byte
    double perByteMs = 0;  // exchangeMs / bytes = waitMeanMs + answerMeanMs
    double waitMeanMs = 0; // previous reply until the write: the pacing
    double waitMaxMs = 0;
    double answerMeanMs = 0; // write until the second reply byte
    double answerMaxMs = 0;
    bool ok = false; // every byte answered
};

// Sends frames one after the other on device, pacingMs before each byte; one result per frame,
// fewer when the sender failed to start or ended early (its reason printed).
std::vector<SenderFrame> runFastestSender(const QString &program, const QString &device,
                                          const std::vector<QByteArray> &frames, int pacingMs);

} // namespace zor::bench
