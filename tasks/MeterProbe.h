#pragma once

#include "meter/DeviceBlock.h"
#include "platform/Scheduler.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zor::link {
class Link;
class Port;
class TransferCycle;
} // namespace zor::link

namespace zor::tasks {

// What a meter said to a probe.
struct ProbeResult
{
    enum class Answer {
        Meter,       // interface and meter answered: words holds what the meter holds
        PortNotOpen, // cause says why
        NoInterface, // nothing came back
        NoMeter,     // only the interface's echo came back
        WrongAnswer, // an acknowledgement other than 166, or a reply not of a read's length
    };
    Answer answer = Answer::NoInterface;
    QString cause;                     // PortNotOpen: why, and what to do
    std::optional<meter::Words> words; // Meter
    int received = 0;                  // reply bytes
    quint8 acknowledgement = 0;        // the meter's second reply byte
};

// Asks the meter on one port for its words with a read pass alone: the meter is restarted by
// its supply and sent the read frame (33 bytes); nothing is written into it and nothing is
// recorded. Runs on the scheduler; the port is its own and reserved while it runs.
class MeterProbe
{
public:
    // port: opened as portNumber; portName names it in messages ("COM1").
    MeterProbe(zor::Scheduler &scheduler, std::unique_ptr<link::Port> port, int portNumber,
               const QString &portName);
    ~MeterProbe();
    MeterProbe(const MeterProbe &) = delete;
    MeterProbe &operator=(const MeterProbe &) = delete;

    // The result comes through onFinished, at once when the port does not open.
    void start();
    // Stops a running probe; onFinished is not called.
    void cancel();
    bool running() const;

    std::function<void(const ProbeResult &)> onFinished;
    // Reply bytes received, 0 … 100 [%].
    std::function<void(int)> onProgress;

    // [ms] from start() to the result when the meter answers at once: the restart by the supply
    // (2.5 s), 33 bytes, the silence that ends the pass (0.5 s).
    static constexpr int kDurationMs = 4500;

private:
    void finished();
    ProbeResult evaluate() const;

    std::unique_ptr<link::Link> m_link;
    std::unique_ptr<link::TransferCycle> m_cycle;
};

// The probe's answer in a language: "Messgerät antwortet: 4–20 → 0…1000, Dezimalpunkt keiner
// (…)", or what went wrong ("kein Interface gefunden auf COM1" …); then warnings about words no
// configured meter holds.
QStringList probeText(const ProbeResult &result, const QString &portName, int language);
// "meter", "portNotOpen", "noInterface", "noMeter", "wrongAnswer"
QString answerKey(ProbeResult::Answer answer);

} // namespace zor::tasks
