// zorcfg probe: one read pass that asks the meter what it holds; nothing written, nothing
// recorded.
#include "cli/CommandContext.h"

#include "cli/ConfigFile.h"
#include "link/Port.h"
#include "meter/DeviceBlock.h"
#include "platform/Error.h"
#include "tasks/MeterProbe.h"
#include "texts/Phrase.h"

#include <QJsonArray>

namespace zor::cli {

namespace {

const Phrase kHalted{"die Anfrage kam zum Stillstand", "the probe came to a halt"};

} // namespace

int probe(Context &c)
{
    // Dereferences o.port, so the caller must have chosen a port before calling probe.
    std::unique_ptr<link::Port> port = c.env.makePort(*c.o.port);
    const QString device = port->deviceName(c.o.port->number);
    c.p.set(QStringLiteral("port"), c.o.portName());
    c.p.set(QStringLiteral("device"), device);
    sayDevicePath(c);
    // The probe takes ownership of the port; the device name was read from it beforehand because
    // the port is moved here.
    tasks::MeterProbe probe(c.env.scheduler(), std::move(port), c.o.port->number, c.o.portName());
    std::optional<tasks::ProbeResult> result;
    probe.onFinished = [&result](const tasks::ProbeResult &r) { result = r; };
    probe.onProgress = [&c](int percent) { c.p.transferProgress(percent); };
    c.p.transferStatus(QStringLiteral("probe..."));
    probe.start();
    // The wait ends as soon as onFinished has filled result, or earlier if the environment stops
    // waiting for its own reasons.
    c.env.runUntil([&result] { return result.has_value(); });
    c.p.transferEnd();
    // An empty result means the wait ended without onFinished. cancel stops the probe before the
    // probe and the callbacks that capture result go out of scope.
    if (!result) {
        probe.cancel();
        c.p.error(c.o.portName() + QStringLiteral(": ") + say(kHalted));
        return ExitDeviceFault;
    }
    // Any answer other than Meter counts as failed: the text lines go to the error stream and the
    // exit code is ExitDeviceFault.
    const bool answered = result->answer == tasks::ProbeResult::Answer::Meter;
    c.p.set(QStringLiteral("result"), answered ? QStringLiteral("ok") : QStringLiteral("failed"));
    c.p.set(QStringLiteral("answer"), tasks::answerKey(result->answer));
    const QStringList lines = tasks::probeText(*result, c.o.portName(), c.o.language);
    if (!answered) {
        for (const QString &line : lines)
            c.p.error(line);
        return ExitDeviceFault;
    }
    for (const QString &line : lines)
        c.p.data(line);
    // result->words is dereferenced without a check here, on the path where the answer was Meter.
    c.p.words(QStringLiteral("words"), QStringLiteral("words"), *result->words);
    // Decoding starts from the firstRunRecord values, so any fields the words never reach keep
    // those values.
    config::Record r = firstRunRecord();
    MemoLines memo;
    meter::DeviceBlock block;
    block.ReadWords = *result->words;
    try {
        meter::DecodeConfiguration(block, r, memo);
    } catch (const Error &) {
        // The fields hold what the words gave up to there.
    }
    // The fields are printed even if decoding threw partway through.
    c.p.fields(recordFields(r), QStringLiteral("configuration"));
    QJsonArray summary;
    for (const QString &line : lines)
        summary.append(line);
    c.p.set(QStringLiteral("summary"), summary);
    return ExitDone;
}

} // namespace zor::cli
