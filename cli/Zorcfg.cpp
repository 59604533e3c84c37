#include "cli/Zorcfg.h"

#include "cli/ConfigFile.h"
#include "cli/DeviceSession.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "config/FieldRules.h"
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "texts/TextTable.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zor::cli {

namespace {

using Result = TaskOutcome::Result;
using tasks::TaskKindValue;

constexpr int kMathError = 138;   // "keine Berechnung möglich"
constexpr int kConfigSaved = 192; // "Einstellungen wurden gespeichert"

// The table's texts in the language of --lang while a command runs.
class LanguageScope
{
public:
    explicit LanguageScope(int language) : m_saved(zor::Language)
    {
        FillTextTable();
        zor::Language = language;
    }
    ~LanguageScope() { zor::Language = m_saved; }

private:
    int m_saved;
};

struct Context
{
    const Options &o;
    QTextStream &in;
    Environment &env;
    Printer &p;
};

QString wordsCsv(const std::optional<link::Words> &words)
{
    QStringList cells;
    for (int i = 0; i < link::kWordCount; ++i)
        cells << (words ? QString::number((*words)[std::size_t(i)]) : QString());
    return cells.join(u',');
}

QString resultName(Result r)
{
    switch (r) {
    case Result::Succeeded:
        return QStringLiteral("ok");
    case Result::Failed:
        return QStringLiteral("failed");
    case Result::InputEnded:
        return QStringLiteral("input ended");
    case Result::Stalled:
        return QStringLiteral("stalled");
    }
    return {};
}

void printMemo(Context &c, const QStringList &memo)
{
    for (const QString &line : memo)
        c.p.message(line);
}

// The file as the desktop program restores it. Device commands also need a computable
// scaling and integer thresholds: a meter is never sent words made from a broken file. Their
// warnings (values below -1999) are shown.
std::optional<SettingsFile> loadFile(Context &c, bool needsScaling)
{
    c.p.set(QStringLiteral("file"), c.o.file);
    try {
        SettingsFile file = loadSettings(c.o.file);
        if (needsScaling && file.memo.contains(T(kMathError)))
            throw Error(QStringLiteral("%1: %2: Skalin1 and Skalin2 give no scaling")
                            .arg(c.o.file, T(kMathError)));
        try {
            wordsToWrite(file.record);
        } catch (const Error &e) {
            throw Error(c.o.file + QStringLiteral(": ") + e.message());
        }
        if (needsScaling) printMemo(c, file.memo);
        return file;
    } catch (const Error &e) {
        c.p.error(e.message());
        return std::nullopt;
    }
}

// An output file is checked before a long task, not found unwritable after it.
bool writable(Context &c, const QString &path)
{
    try {
        checkWritable(path);
        return true;
    } catch (const Error &e) {
        c.p.error(e.message());
        return false;
    }
}

std::unique_ptr<DeviceSession> openSession(Context &c)
{
    c.p.set(QStringLiteral("port"), c.o.portName);
    auto session = std::make_unique<DeviceSession>(c.env, *c.o.port, c.o.portName, c.p);
    try {
        session->probe();
    } catch (const Error &e) {
        c.p.error(e.message());
        return nullptr;
    }
    return session;
}

// Reports the outcome; the exit code for a task that did not succeed.
std::optional<int> taskFailure(Context &c, const TaskOutcome &outcome)
{
    c.p.set(QStringLiteral("result"), resultName(outcome.result));
    if (outcome.result == Result::Succeeded) return std::nullopt;
    if (outcome.result == Result::InputEnded) {
        c.p.error(QStringLiteral("%1: %2 stopped: %3; the meter keeps the words written so far")
                      .arg(c.o.portName, commandName(c.o.command), outcome.reason));
        return ExitUsage;
    }
    c.p.error(outcome.reason);
    return ExitDeviceFault;
}

QString withFieldSeparator(QString value)
{
    const QChar sep = config::decimalSeparator();
    value.replace(u'.', sep);
    value.replace(u',', sep);
    return value;
}

QString contactState(config::ContactPicture picture)
{
    switch (picture) {
    case config::ContactPicture::On:
        return QStringLiteral("on");
    case config::ContactPicture::Off:
        return QStringLiteral("off");
    case config::ContactPicture::NotUsed:
        return QStringLiteral("not used");
    }
    return {};
}

int show(Context &c)
{
    auto file = loadFile(c, false);
    if (!file) return ExitFileFault;
    config::Record &r = file->record;
    QStringList memo = file->memo;
    if (c.o.test) {
        MemoLines typed;
        r.testin1 = config::padField(withFieldSeparator(*c.o.test));
        try {
            config::FieldExit(r, config::Field::Testin1, typed);
        } catch (const Error &e) {
            c.p.error(c.o.file + QStringLiteral(": ") + e.message());
            return ExitFileFault;
        }
        memo = typed.lines;
    }

    const auto &ranges = config::RangeTable();
    const bool ranged = r.rangeIndex >= 0 && r.rangeIndex < int(ranges.size());
    c.p.line(QStringLiteral("file: ") + c.o.file);
    Fields fields{
        {QStringLiteral("range"), ranged ? ranges[std::size_t(r.rangeIndex)].itemText : QString()}};
    fields += recordFields(r);
    fields += Fields{{QStringLiteral("PortName"), file->PortName},
                     {QStringLiteral("PowerOn"),
                      file->PowerOn ? QStringLiteral("device on") : QStringLiteral("device off")},
                     {QStringLiteral("SignalOn"),
                      file->SignalOn ? QStringLiteral("signal on") : QStringLiteral("signal off")},
                     {QStringLiteral("Language"), QString::number(file->Language)}};
    c.p.fields(fields, QStringLiteral("configuration"));

    c.p.line(QStringLiteral("Slope: ") + config::formatDecimal(r.slope));
    c.p.line(QStringLiteral("ZeroDisplay: ") + QString::number(r.zeroDisplay));
    c.p.line(QStringLiteral("FullScaleDisplay: ") + QString::number(r.fullScaleDisplay));
    c.p.set(QStringLiteral("Slope"), r.slope);
    c.p.set(QStringLiteral("ZeroDisplay"), r.zeroDisplay);
    c.p.set(QStringLiteral("FullScaleDisplay"), r.fullScaleDisplay);

    c.p.words(QStringLiteral("words"), wordsToWrite(r));
    c.p.line(QStringLiteral("(words 0, 2 and 8 are the meter's own: a write sends them back "
                            "as read)"));

    c.p.fields({{QStringLiteral("Testin1"), r.testin1.trimmed() + u' ' + r.unitLabel.trimmed()},
                {QStringLiteral("Testout1"), r.testout.trimmed()},
                {QStringLiteral("contact"), contactState(r.contactPicture)}},
               QStringLiteral("test"));
    printMemo(c, memo);
    return ExitDone;
}

int read(Context &c)
{
    if (!c.o.output.isEmpty() && !writable(c, c.o.output)) return ExitFileFault;
    auto session = openSession(c);
    if (!session) return ExitDeviceFault;
    config::Record r = firstRunRecord();
    const TaskOutcome outcome = session->run(TaskKindValue::Read, r);
    if (const auto failed = taskFailure(c, outcome)) return *failed;
    printMemo(c, session->memo());
    c.p.fields(recordFields(r), QStringLiteral("configuration"));
    c.p.words(QStringLiteral("words"), session->block().ReadWords);
    if (c.o.output.isEmpty()) return ExitDone;
    try {
        saveMeterSettings(c.o.output, r, c.o.port->number, c.o.language);
    } catch (const Error &e) {
        c.p.error(e.message());
        return ExitFileFault;
    }
    c.p.set(QStringLiteral("output"), c.o.output);
    c.p.line(T(kConfigSaved) + QStringLiteral(": ") + c.o.output);
    return ExitDone;
}

int verify(Context &c)
{
    const auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    auto session = openSession(c);
    if (!session) return ExitDeviceFault;
    config::Record r = firstRunRecord();
    const TaskOutcome outcome = session->run(TaskKindValue::Read, r);
    if (const auto failed = taskFailure(c, outcome)) return *failed;

    const auto differences =
        compareMeterFields(wordsToWrite(file->record), session->block().ReadWords);
    QJsonArray list;
    for (const Difference &d : differences) {
        c.p.line(QStringLiteral("differs: %1: file %2, meter %3").arg(d.field, d.file, d.meter));
        list.append(QJsonObject{{QStringLiteral("field"), d.field},
                                {QStringLiteral("file"), d.file},
                                {QStringLiteral("meter"), d.meter}});
    }
    c.p.words(QStringLiteral("words"), session->block().ReadWords);
    c.p.set(QStringLiteral("equal"), differences.isEmpty());
    c.p.set(QStringLiteral("differences"), list);
    if (!differences.isEmpty()) {
        c.p.error(QStringLiteral("%1: the meter differs from %2 in %3 field(s)")
                      .arg(c.o.portName, c.o.file)
                      .arg(differences.size()));
        return ExitMismatch;
    }
    c.p.line(QStringLiteral("equal: the meter holds the configuration of ") + c.o.file);
    return ExitDone;
}

int write(Context &c)
{
    auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    auto session = openSession(c);
    if (!session) return ExitDeviceFault;
    const TaskOutcome outcome = session->run(TaskKindValue::Write, file->record);
    if (const auto failed = taskFailure(c, outcome)) return *failed;
    c.p.words(QStringLiteral("written"), *outcome.written);
    return ExitDone;
}

int calibrate(Context &c)
{
    auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    auto session = openSession(c);
    if (!session) return ExitDeviceFault;
    const LineSource readings = [&c](const QString &prompt) {
        c.p.prompt(prompt);
        return c.env.readLine(c.in);
    };
    const TaskOutcome outcome =
        session->run(TaskKindValue::CalibrateAndWrite, file->record, readings);
    if (const auto failed = taskFailure(c, outcome)) return *failed;
    const link::DeviceBlock &block = session->block();
    c.p.line(QStringLiteral("OffsetReading: %1").arg(block.OffsetReading));
    c.p.line(QStringLiteral("GainFactor: %1").arg(block.GainFactor));
    c.p.set(QStringLiteral("OffsetReading"), block.OffsetReading);
    c.p.set(QStringLiteral("GainFactor"), block.GainFactor);
    c.p.words(QStringLiteral("written"), *outcome.written);
    return ExitDone;
}

int series(Context &c)
{
    auto file = loadFile(c, true);
    if (!file) return ExitFileFault;
    if (!c.o.log.isEmpty() && !writable(c, c.o.log)) return ExitFileFault;
    auto session = openSession(c);
    if (!session) return ExitDeviceFault;

    QString header = QStringLiteral("time,result");
    for (int i = 0; i < link::kWordCount; ++i)
        header += QStringLiteral(",word%1").arg(i);

    QJsonArray meters;
    int failed = 0;
    int exitCode = ExitDone;
    for (int meter = 1;; ++meter) {
        c.p.line(QStringLiteral("meter %1").arg(meter));
        const TaskOutcome outcome = session->run(TaskKindValue::Write, file->record);
        const bool ok = outcome.result == Result::Succeeded;
        const QString time = c.env.now().toString(Qt::ISODate);
        if (!ok) {
            ++failed;
            c.p.error(QStringLiteral("meter %1: %2").arg(meter).arg(outcome.reason));
        } else {
            c.p.line(QStringLiteral("meter %1: written").arg(meter));
        }
        QJsonObject entry{{QStringLiteral("time"), time},
                          {QStringLiteral("result"), resultName(outcome.result)}};
        if (outcome.written) {
            QJsonArray words;
            for (quint16 w : *outcome.written)
                words.append(int(w));
            entry.insert(QStringLiteral("written"), words);
        }
        meters.append(entry);
        if (!c.o.log.isEmpty()) {
            try {
                appendCsvLine(c.o.log, header,
                              time + u',' + resultName(outcome.result) + u',' +
                                  wordsCsv(outcome.written));
            } catch (const Error &e) {
                c.p.error(e.message());
                exitCode = ExitFileFault;
                break;
            }
        }
        if (outcome.result == Result::Stalled) break;
        c.p.prompt(QStringLiteral("Enter for the next meter, q to stop:"));
        const std::optional<QString> answer = c.env.readLine(c.in);
        if (!answer || answer->trimmed().compare(u'q', Qt::CaseInsensitive) == 0) break;
    }
    c.p.set(QStringLiteral("meters"), meters);
    c.p.line(QStringLiteral("%1 meter(s): %2 written, %3 failed")
                 .arg(meters.size())
                 .arg(meters.size() - failed)
                 .arg(failed));
    if (exitCode == ExitDone && failed > 0) exitCode = ExitDeviceFault;
    return exitCode;
}

} // namespace

int runZorcfg(const QStringList &args, QTextStream &in, QTextStream &out, QTextStream &err,
              Environment &env)
{
    const ParsedArguments parsed = parseArguments(args);
    if (!parsed.error.isEmpty()) {
        err << "zorcfg: " << parsed.error << '\n';
        err.flush();
        return ExitUsage;
    }
    if (!parsed.options) {
        out << parsed.help;
        out.flush();
        return ExitDone;
    }
    const Options &o = *parsed.options;
    LanguageScope language(o.language);
    Printer printer(out, err, o.json, env.outputIsTerminal());
    printer.set(QStringLiteral("command"), commandName(o.command));
    Context c{o, in, env, printer};

    int exitCode = ExitUsage;
    switch (o.command) {
    case Command::Show:
        exitCode = show(c);
        break;
    case Command::Read:
        exitCode = read(c);
        break;
    case Command::Write:
        exitCode = write(c);
        break;
    case Command::Verify:
        exitCode = verify(c);
        break;
    case Command::Calibrate:
        exitCode = calibrate(c);
        break;
    case Command::Series:
        exitCode = series(c);
        break;
    }
    printer.finish(exitCode);
    return exitCode;
}

} // namespace zor::cli
