// The commands that run device tasks: read, verify, write, calibrate, series and restore.
#include "cli/CommandContext.h"

#include "cli/DeviceSession.h"
#include "cli/HistoryCommands.h"
#include "cli/SeriesLog.h"
#include "cli/TaskRecording.h"
#include "history/HistoryStore.h"
#include "history/TaskRecorder.h"
#include "link/OpenFailure.h"
#include "link/Port.h"
#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "platform/FileName.h"
#include "platform/SignalWatch.h"
#include "tasks/TaskTexts.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QJsonObject>

#include <cstdlib>

namespace zor::cli {

namespace {

// Said by sayDevicePath: %1 is the port name, %2 the device path.
const Phrase kDeviceIs{"%1 ist %2", "%1 is %2"};
using Result = TaskOutcome::Result;
using tasks::TaskKind;


// Used for input that ended or an interruption: port, command name and the outcome's reason.
const Phrase kStopped{"%1: %2 abgebrochen: %3", "%1: %2 stopped: %3"};
const Phrase kDoneThenInterrupted{"%1: %2 erledigt, danach unterbrochen durch %3",
                                  "%1: %2 done, then interrupted by %3"};
// %3 is the text of the words the meter acknowledged last, %4 the record ID or "last" for zorcfg
// restore.
const Phrase kNotGivenBack{"%1: Zurückschreiben gescheitert: %2; das Gerät hält womöglich die "
                           "zuletzt bestätigten Wörter (%3); seine Wörter wie vorgefunden "
                           "stehen im Verlauf: zorcfg restore %4",
                           "%1: writing back failed: %2; the meter may hold the words it "
                           "acknowledged last (%3); its words as found are in the history: "
                           "zorcfg restore %4"};
const Phrase kNotStored{"%1: das Gerät hat nicht alle Wörter gespeichert: %2",
                        "%1: the meter did not store every word: %2"};
const Phrase kNoWordsAsFound{"Eintrag %1 hat keine Wörter wie vorgefunden (sein Lesen misslang)",
                             "record %1 has no words as found (its read failed)"};
const Phrase kUnreadableWords{"die Wörter wie vorgefunden von Eintrag %1 sind im Verlauf nicht "
                              "lesbar (beschädigt)",
                              "the words as found of record %1 cannot be read from the history "
                              "(damaged)"};
const Phrase kRecordRefused{"Eintrag %1: ", "record %1: "};
const Phrase kRestored{"%1: das Gerät hält die Wörter wie vorgefunden von Eintrag %2",
                       "%1: the meter holds the words as found of record %2"};
const Phrase kDiffers{"%1: das Gerät weicht in %3 Feld(ern) von %2 ab",
                      "%1: the meter differs from %2 in %3 field(s)"};
const Phrase kEqual{"gleich: das Gerät enthält die Konfiguration von %1",
                    "equal: the meter holds the configuration of %1"};
const Phrase kNextMeter{"Enter für das nächste Gerät, q zum Aufhören:",
                        "Enter for the next meter, q to stop:"};
const Phrase kMeterNumber{"Gerät %1", "meter %1"};
const Phrase kMeterWritten{"Gerät %1: geschrieben", "meter %1: written"};
const Phrase kMeterLine{"Gerät %1: %2", "meter %1: %2"};
const Phrase kSeriesSummary{"%1 Gerät(e): %2 geschrieben, %3 gescheitert",
                            "%1 meter(s): %2 written, %3 failed"};

// The names for JSON, the series entries and the series log; a value outside the enum gives an
// empty string.
QString resultName(Result r)
{
    switch (r) {
    case Result::Succeeded:
        return QStringLiteral("ok");
    case Result::Failed:
        return QStringLiteral("failed");
    case Result::InputEnded:
        return QStringLiteral("inputEnded");
    case Result::Stalled:
        return QStringLiteral("stalled");
    case Result::Interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

// How a meter of a series ended, on standard output.
Phrase resultWords(Result r)
{
    switch (r) {
    case Result::Succeeded:
        return {"ok", "ok"};
    case Result::Failed:
        return {"gescheitert", "failed"};
    case Result::InputEnded:
        return {"Eingabe zu Ende", "inputEnded"};
    case Result::Stalled:
        return {"hängt", "stalled"};
    case Result::Interrupted:
        return {"unterbrochen", "interrupted"};
    }
    return {};
}

// ISO 8601 with the UTC offset: "2024-05-06T08:00:00+02:00".
QString isoTime(const QDateTime &t)
{
    // Converting to a fixed offset of the same size keeps the clock time while the ISO text
    // carries the offset.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

// Builds the session on the chosen port, sets up task recording with the range index and the
// file's record, sets verify-after-write, reports port and device, then probes. On a failed probe
// it prints why and gives null, which each caller turns into ExitDeviceFault.
std::unique_ptr<DeviceSession> openSession(Context &c, int rangeIndex = -1,
                                           const config::Record *file = nullptr)
{
    auto session = std::make_unique<DeviceSession>(c.env, *c.o.port, c.o.portName(), c.p);
    recordTasks(c, *session, rangeIndex, file);
    session->setVerifyAfterWrite(c.o.verify);
    c.p.set(QStringLiteral("port"), c.o.portName());
    c.p.set(QStringLiteral("device"), session->deviceName());
    sayDevicePath(c);
    try {
        // A PortOpenError gets a line with its cause; any other Error prints its message in the
        // chosen language.
        session->probe();
    } catch (const link::PortOpenError &e) {
        c.p.error(link::causeLine(e.failure(), c.o.portName())); // why, and what to do
        return nullptr;
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return nullptr;
    }
    return session;
}

QString verifyName(const TaskOutcome &outcome)
{
    // Empty when there was no read-back: the series log gets an empty field, and the series entry
    // uses null.
    if (!outcome.readBack) return {};
    return outcome.readBackDiffers() ? QStringLiteral("differs") : QStringLiteral("equal");
}

// "word 13: written 12000, read 11000; …"
QString differingWords(const TaskOutcome &outcome)
{
    // Dereferences both written and readBack; it is called only where readBackDiffers() holds.
    return meter::wordDifferences(*outcome.written, *outcome.readBack).join(QStringLiteral("; "));
}

bool giveBack(Context &c, DeviceSession &session, const TaskOutcome &task);

// Reports the outcome; the exit code for a task that did not succeed, or that a signal stopped.
// A read-back that found words the meter did not store is a difference (exit 1). A task that
// stopped after writing to the meter gives it its words as found back first.
std::optional<int> taskFailure(Context &c, DeviceSession &session, const TaskOutcome &outcome)
{
    // Result and signal are set before any branch, so the JSON output has them on success and
    // failure alike.
    c.p.set(QStringLiteral("result"), resultName(outcome.result));
    if (outcome.signal) c.p.set(QStringLiteral("signal"), SignalWatch::name(outcome.signal));
    if (outcome.readBack) {
        c.p.set(QStringLiteral("verify"), verifyName(outcome));
        c.p.words(QStringLiteral("read back"), QStringLiteral("readBack"), *outcome.readBack);
    }
    std::optional<int> code;
    // Success gives no code, a signal after it is only reported; a read-back that differs gives
    // ExitMismatch; ended input or an interruption gives ExitUsage; anything else gives
    // ExitDeviceFault.
    if (outcome.result == Result::Succeeded) {
        if (outcome.signal)
            c.p.error(say(kDoneThenInterrupted)
                          .arg(c.o.portName(), commandName(c.o.command),
                               SignalWatch::name(outcome.signal)));
    } else if (outcome.readBackDiffers()) {
        c.p.error(say(kNotStored).arg(c.o.portName(), differingWords(outcome)));
        code = ExitMismatch;
    } else if (outcome.result == Result::InputEnded || outcome.result == Result::Interrupted) {
        c.p.error(say(kStopped).arg(c.o.portName(), commandName(c.o.command), outcome.reason));
        code = ExitUsage; // an interruption exits by its signal below
    } else {
        c.p.error(outcome.reason);
        code = ExitDeviceFault;
    }
    // Runs on every outcome, success included; it does nothing when the session holds no words to
    // give back.
    const bool givenBack = giveBack(c, session, outcome);
    // A caught signal decides the exit code, even after a task that succeeded.
    if (outcome.signal) return SignalWatch::exitCode(outcome.signal);
    if (!code) return std::nullopt;
    // A failed give-back turns the code into ExitDeviceFault, except a mismatch, which keeps its
    // code; for example ended input with a failed give-back exits ExitDeviceFault instead of
    // ExitUsage.
    return givenBack || *code == ExitMismatch ? *code : int(ExitDeviceFault);
}

// Words read that no configured meter holds: named on standard error; the read counts as failed.
bool readWordsHold(Context &c, const meter::Words &words)
{
    // Only when there are violations are the warnings replaced; otherwise the empty array set by
    // read or verify stays.
    const auto violations = meter::checkReadWords(words);
    if (violations.isEmpty()) return true;
    const QStringList lines = meter::readWarning(violations, c.o.language);
    QJsonArray warnings;
    for (const QString &line : lines)
        warnings.append(line);
    c.p.set(QStringLiteral("warnings"), warnings);
    for (const QString &line : lines)
        c.p.error(c.o.portName() + QStringLiteral(": ") + line);
    return false;
}

} // namespace

// Called from openSession before the probe, so the path is named even when opening the port fails.
void sayDevicePath(Context &c)
{
    // A device given by its path stands in for COM1: say so once, then messages say COM1.
    if (!c.o.port->devicePath.isEmpty())
        c.p.message(say(kDeviceIs).arg(c.o.portName(), c.o.port->devicePath));
}

int read(Context &c)
{
    // Set first so the JSON output always has a warnings key.
    c.p.set(QStringLiteral("warnings"), QJsonArray()); // until the words read say otherwise
    // The output file is checked before the meter is touched, so a task is not run for a file that
    // cannot be written.
    if (!c.o.output.isEmpty() && !writable(c, c.o.output)) return ExitFileFault;
    auto session = openSession(c);
    if (!session) return ExitDeviceFault;
    // The read fills a first-run record, so fields the meter does not hold keep their first-run
    // values.
    config::Record r = firstRunRecord();
    const TaskOutcome outcome = session->run(TaskKind::Read, r);
    if (const auto failed = taskFailure(c, *session, outcome)) return *failed;
    printMemo(c, session->memo());
    c.p.fields(recordFields(r), QStringLiteral("configuration"));
    c.p.words(QStringLiteral("words"), QStringLiteral("words"), session->block().ReadWords);
    // Fields and words are printed before this check, so a read whose words fail it still shows
    // them.
    if (!readWordsHold(c, session->block().ReadWords)) return ExitDeviceFault;
    if (c.o.output.isEmpty()) return ExitDone;
    try {
        saveMeterSettings(c.o.output, r, c.o.port->number, c.o.language);
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return ExitFileFault;
    }
    c.p.set(QStringLiteral("output"), c.o.output);
    c.p.message(T(Text::SettingsSaved) + QStringLiteral(": ") + c.o.output);
    return ExitDone;
}

int verify(Context &c)
{
    c.p.set(QStringLiteral("warnings"), QJsonArray()); // until the words read say otherwise
    // The file is loaded before the port is opened; a file that cannot be loaded ends with
    // ExitFileFault and no device task.
    const auto file = loadFile(c, false);
    if (!file) return ExitFileFault;
    auto session = openSession(c, file->record.rangeIndex, &file->record);
    if (!session) return ExitDeviceFault;
    config::Record r = firstRunRecord();
    const TaskOutcome outcome = session->run(TaskKind::Read, r);
    if (const auto failed = taskFailure(c, *session, outcome)) return *failed;

    const meter::Words &read = session->block().ReadWords;
    // The file's configuration is turned into words and compared with the words read; each
    // difference gives one data line and one JSON object.
    const auto differences = meter::fieldDifferences(meter::configurationWords(file->record), read);
    QJsonArray list;
    for (const meter::FieldDifference &d : differences) {
        c.p.data(QStringLiteral("differs: %1: file %2, meter %3").arg(d.field, d.file, d.meter));
        list.append(QJsonObject{{QStringLiteral("field"), d.key},
                                {QStringLiteral("file"), d.fileValue},
                                {QStringLiteral("meter"), d.meterValue}});
    }
    c.p.words(QStringLiteral("words"), QStringLiteral("words"), read);
    c.p.set(QStringLiteral("equal"), differences.isEmpty());
    c.p.set(QStringLiteral("differences"), list);
    // Words, equal and differences are set before this check, so JSON has the whole comparison;
    // words no meter holds give ExitDeviceFault before any difference gives ExitMismatch.
    if (!readWordsHold(c, read)) return ExitDeviceFault;
    if (!differences.isEmpty()) {
        // The port and file fill %1 and %2, the count of differences %3.
        c.p.error(say(kDiffers).arg(c.o.portName(), c.o.file).arg(differences.size()));
        return ExitMismatch;
    }
    c.p.data(QStringLiteral("equal"));
    c.p.message(say(kEqual).arg(c.o.file));
    return ExitDone;
}

int write(Context &c)
{
    auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    auto session = openSession(c, file->record.rangeIndex, &file->record);
    if (!session) return ExitDeviceFault;
    const TaskOutcome outcome = session->run(TaskKind::Write, file->record);
    // Called before taskFailure so the notice about limited values appears even when the write
    // failed.
    sayLimited(c, file->record, session->block(), outcome.written);
    if (const auto failed = taskFailure(c, *session, outcome)) return *failed;
    c.p.words(QStringLiteral("written"), QStringLiteral("written"), *outcome.written);
    return ExitDone;
}

int calibrate(Context &c)
{
    auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    auto session = openSession(c, file->record.rangeIndex, &file->record);
    if (!session) return ExitDeviceFault;
    // Each prompt of the calibration is printed and answered by one line read from the command's
    // input.
    const LineSource readings = [&c](const QString &prompt) {
        c.p.prompt(prompt);
        return c.env.readLine(c.in);
    };
    const TaskOutcome outcome =
        session->run(TaskKind::CalibrateAndWrite, file->record, readings);
    sayLimited(c, file->record, session->block(), outcome.written);
    if (const auto failed = taskFailure(c, *session, outcome)) return *failed;
    const meter::DeviceBlock &block = session->block();
    // The calibration's results go out both as data lines and as JSON values.
    c.p.data(QStringLiteral("OffsetReading: %1").arg(block.OffsetReading));
    c.p.data(QStringLiteral("GainFactor: %1").arg(block.GainFactor));
    c.p.set(QStringLiteral("offsetReading"), block.OffsetReading);
    c.p.set(QStringLiteral("gainFactor"), block.GainFactor);
    c.p.words(QStringLiteral("written"), QStringLiteral("written"), *outcome.written);
    return ExitDone;
}

int series(Context &c)
{
    auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    if (!c.o.log.isEmpty() && !writable(c, c.o.log)) return ExitFileFault;
    auto session = openSession(c, file->record.rangeIndex, &file->record);
    if (!session) return ExitDeviceFault;

    QJsonArray meters;
    int failed = 0;
    int differing = 0; // written, but the read-back found a word not stored
    int exitCode = ExitDone;
    // Meters are counted from 1; the loop ends on a stall, a caught signal, the end of the input,
    // a q or a failed log write.
    for (int meter = 1;; ++meter) {
        c.p.message(say(kMeterNumber).arg(meter));
        const TaskOutcome outcome = session->run(TaskKind::Write, file->record);
        // The record is the same for every meter, so the notice about limited values is given
        // once, for the first.
        if (meter == 1) sayLimited(c, file->record, session->block(), outcome.written);
        const bool ok = outcome.result == Result::Succeeded;
        const QDateTime now = c.env.now();
        const QString time = isoTime(now);
        // A read-back that differs is counted apart from failures, so the series can exit with
        // ExitMismatch rather than ExitDeviceFault.
        if (outcome.readBackDiffers()) {
            ++differing;
            c.p.error(say(kMeterLine).arg(meter).arg(say(kNotStored).arg(c.o.portName(), differingWords(outcome))));
        } else if (outcome.result == Result::Interrupted) {
            ++failed;
            c.p.error(say(kMeterLine).arg(meter).arg(outcome.reason));
            // Only an interrupted meter gets its words given back here; it counts as failed
            // whatever the give-back does.
            giveBack(c, *session, outcome);
        } else if (!ok) {
            ++failed;
            c.p.error(say(kMeterLine).arg(meter).arg(outcome.reason));
        } else {
            c.p.message(say(kMeterWritten).arg(meter));
        }
        c.p.data(say(kMeterLine).arg(meter).arg(say(resultWords(outcome.result))));
        QJsonObject entry{{QStringLiteral("number"), meter},
                          {QStringLiteral("time"), time},
                          {QStringLiteral("result"), resultName(outcome.result)},
                          {QStringLiteral("verify"), outcome.readBack
                                                         ? QJsonValue(verifyName(outcome))
                                                         : QJsonValue(QJsonValue::Null)},
                          {QStringLiteral("written"), outcome.written
                                                          ? QJsonValue(wordsJson(*outcome.written))
                                                          : QJsonValue(QJsonValue::Null)}};
        // The entry is added before the log is written, so a failing log still leaves this meter
        // in the JSON list.
        meters.append(entry);
        if (!c.o.log.isEmpty()) {
            try {
                appendCsvLine(c.o.log, seriesLogHeader(),
                              seriesLogLine({now, c.o.file, resultName(outcome.result),
                                             verifyName(outcome), outcome.written}));
            } catch (const Error &e) {
                c.p.error(e.message(c.o.language));
                exitCode = ExitFileFault;
                // A log that cannot be written ends the series at once with ExitFileFault.
                break;
            }
        }
        // A stalled meter or a caught signal ends the series without asking for the next meter.
        if (outcome.result == Result::Stalled || c.env.interruption().signal) break;
        c.p.prompt(say(kNextMeter));
        const std::optional<QString> answer = c.env.readLine(c.in);
        // The answer is trimmed and compared ignoring case, so " Q " stops too; any other line
        // goes on with the next meter.
        if (!answer || answer->trimmed().compare(u'q', Qt::CaseInsensitive) == 0) break;
    }
    c.p.set(QStringLiteral("meters"), meters);
    // Each meter counts once: with 5 meters, 1 failed and 1 differing, written is 3 and failed is
    // 2.
    c.p.set(QStringLiteral("written"), meters.size() - failed - differing);
    c.p.set(QStringLiteral("failed"), failed + differing);
    c.p.message(say(kSeriesSummary)
                    .arg(meters.size())
                    .arg(meters.size() - failed - differing)
                    .arg(failed + differing));
    // A file fault outranks a device fault, which outranks a mismatch; a caught signal outranks
    // all of them.
    if (exitCode == ExitDone && failed > 0) exitCode = ExitDeviceFault;
    if (exitCode == ExitDone && differing > 0) exitCode = ExitMismatch;
    if (const int signal = c.env.interruption().signal) return SignalWatch::exitCode(signal);
    return exitCode;
}

int restore(Context &c)
{
    // Without the record there is nothing to restore, and the command ends with ExitFileFault.
    const std::optional<history::TaskRecord> record = findRecord(c.o, c.p, c.history);
    if (!record) return ExitFileFault;
    c.p.set(QStringLiteral("record"), double(record->id));
    // A record whose words as found are damaged is told apart from one whose read failed.
    if (!record->asFound) {
        c.p.error(
            say(record->asFoundUnreadable ? kUnreadableWords : kNoWordsAsFound).arg(record->id));
        return ExitFileFault;
    }
    // The checks of a write: words no configured meter holds are not sent.
    if (const auto violations = meter::checkReadWords(*record->asFound); !violations.isEmpty()) {
        const Error refused = meter::writeRefused(violations);
        c.p.error(say(kRecordRefused).arg(record->id) + refused.message(c.o.language));
        return ExitFileFault;
    }
    // Only the record's range index is passed on for recording; there is no file record here.
    auto session = openSession(c, record->rangeIndex);
    if (!session) return ExitDeviceFault;
    // The words are written through restore, not through a configuration task.
    const TaskOutcome outcome = session->restore(*record->asFound);
    if (const auto failed = taskFailure(c, *session, outcome)) return *failed;
    c.p.words(QStringLiteral("written"), QStringLiteral("written"), *outcome.written);
    c.p.message(say(kRestored).arg(c.o.portName()).arg(record->id));
    return ExitDone;
}

namespace {

// A calibration that stopped, or a task a signal interrupted, after writing to the meter gives
// the meter its words as found back at once, and says what the meter holds then. False when
// that failed.
bool giveBack(Context &c, DeviceSession &session, const TaskOutcome &task)
{
    // No words to give back counts as success, so taskFailure keeps its own code.
    const std::optional<meter::Words> words = session.wordsToGiveBack();
    if (!words) return true;
    // Read before the write-back runs; when there is none, the message offers restore with "last".
    const std::optional<qint64> calibrationRecord = c.lastRecord;
    const auto onPort = [&c](const QString &text) {
        return c.o.portName() + QStringLiteral(": ") + text;
    };
    c.p.message(onPort(tasks::givingBack(task.result == Result::Interrupted)));
    const TaskOutcome back = session.restore(*words);
    // Forgotten whatever the result, so the same words are not given back twice.
    session.forgetWordsToGiveBack();
    const bool ok = back.result == Result::Succeeded;
    c.p.set(QStringLiteral("givenBack"),
            QJsonObject{{QStringLiteral("result"), resultName(back.result)},
                        {QStringLiteral("words"), wordsJson(*words)}});
    if (ok) {
        c.p.message(onPort(tasks::givenBack()));
    } else {
        // The meter holds what it acknowledged last: the words of the write-back if it got that
        // far, else of the task's last pass that succeeded.
        const std::optional<meter::Words> &last = back.acknowledged ? back.acknowledged
                                                  : task.acknowledged ? task.acknowledged
                                                                      : task.written;
        c.p.error(say(kNotGivenBack)
                      .arg(c.o.portName(), back.readBackDiffers() ? differingWords(back) : back.reason,
                           last ? meter::wordsText(*last) : QString(),
                           calibrationRecord ? QString::number(*calibrationRecord)
                                             : QStringLiteral("last")));
    }
    return ok;
}

} // namespace

} // namespace zor::cli
