#include "cli/ConfigFile.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "link/PortAssignments.h"
#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace zor::cli {

namespace {

constexpr int kRangeLine = 4;
constexpr int kSkalin2Line = 7;
const QByteArray kCsvLineEnd = QByteArrayLiteral("\r\n");

// A meter word as the read task decodes it into its field.
struct MeterField
{
    const char *name;
    const char *key;
    std::function<QString(const meter::Words &)> text;
    std::function<QJsonValue(const meter::Words &)> value;
};

const QList<MeterField> &meterFields()
{
    const auto integer = [](int word) {
        return std::pair{[word](const meter::Words &w) { return QString::number(meter::unbiased(w[word])); },
                         [word](const meter::Words &w) { return QJsonValue(meter::unbiased(w[word])); }};
    };
    const auto input = [](int word) {
        return std::pair{
            [word](const meter::Words &w) { return config::formatDecimal(meter::unbiasedHundredths(w[word])); },
            [word](const meter::Words &w) { return QJsonValue(meter::unbiasedHundredths(w[word])); }};
    };
    static const QList<MeterField> fields{
        {"DecimalPoint", "decimalPoint",
         [](const meter::Words &w) { return QString::number(meter::decimalPointOf(w)); },
         [](const meter::Words &w) { return QJsonValue(meter::decimalPointOf(w)); }},
        {"polaritaet", "polarity",
         [](const meter::Words &w) {
             return meter::plusOnlyOf(w) ? QStringLiteral("+") : QStringLiteral("+ / -");
         },
         [](const meter::Words &w) { return QJsonValue(polarityKey(meter::plusOnlyOf(w))); }},
        {"ContactMode", "contactMode",
         [](const meter::Words &w) { return config::contactModeName(meter::contactModeOf(w)); },
         [](const meter::Words &w) { return QJsonValue(contactModeKey(meter::contactModeOf(w))); }},
        {"Skalin1", "input1", input(9).first, input(9).second},
        {"Skalin2", "input2", input(10).first, input(10).second},
        {"Skalout1", "display1", integer(11).first, integer(11).second},
        {"Skalout2", "display2", integer(12).first, integer(12).second},
        {"RelaisOn", "contactOn", integer(13).first, integer(13).second},
        {"RelaisOff", "contactOff", integer(14).first, integer(14).second},
        // Word 1 holds −ZeroDisplay.
        {"ZeroDisplay", "zeroDisplay",
         [](const meter::Words &w) { return QString::number(-int(qint16(w[1]))); },
         [](const meter::Words &w) { return QJsonValue(-int(qint16(w[1]))); }},
        {"slope word 3", "slopeWord", [](const meter::Words &w) { return QString::number(w[3]); },
         [](const meter::Words &w) { return QJsonValue(int(w[3])); }},
    };
    return fields;
}

QJsonValue decimalOrNull(const QString &text)
{
    try {
        return config::parseDecimal(text);
    } catch (const Error &) {
        return QJsonValue::Null;
    }
}

} // namespace

SettingsFile loadSettings(const QString &path)
{
    const QStringList lines = settings::readSettingsFile(path);
    SettingsFile file;
    MemoLines memo;
    int checkedPortItem = 1;
    settings::SettingsTarget target{file.record,   file.PortName, file.PortNumber, file.PowerOn,
                                 file.SignalOn, file.Language, checkedPortItem};
    try {
        settings::ApplySettingsLines(target, lines, memo);
        config::ApplyInputRange(file.record);
        file.record.skalin2 = config::padField(settings::lineAt(lines, kSkalin2Line));
        // The recompute of the decimal-point button saw the same fields: keep one report.
        memo.lines.clear();
        config::RecomputeScaling(file.record, memo);
    } catch (const Error &e) {
        throw e.prefixed(path + QStringLiteral(": "));
    }
    file.memo = memo.lines;
    file.rangeAsHeld = settings::lineAt(lines, kRangeLine).trimmed();
    return file;
}

config::Record firstRunRecord()
{
    config::Record r;
    MemoLines memo;
    config::ApplyFirstRunDefaults(r, memo);
    return r;
}

void saveMeterSettings(const QString &path, const config::Record &record, int portNumber,
                       int language)
{
    config::Record r = record;
    const config::Record fresh = firstRunRecord();
    r.rangeIndex = fresh.rangeIndex;
    r.testin1 = fresh.testin1;
    QString portName = link::comName(portNumber);
    bool powerOn = true;
    bool signalOn = true;
    int checkedPortItem = portNumber;
    const settings::SettingsTarget target{r,        portName, portNumber,     powerOn,
                                       signalOn, language, checkedPortItem};
    settings::writeSettingsFile(path, settings::BuildSettingsLines(target));
}

void checkWritable(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo dir(file.absolutePath());
    const bool ok = file.exists() ? file.isFile() && file.isWritable() && dir.isWritable()
                                  : dir.isDir() && dir.isWritable();
    if (!ok) throw fileCreateError(path);
}

void appendCsvLine(const QString &path, const QString &header, const QString &line)
{
    const auto failed = [&path] { return fileCreateError(path); };
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        QFile old(path);
        if (!QFileInfo(path).isFile() || !old.open(QIODevice::ReadOnly)) throw failed();
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError) throw failed();
    }
    if (bytes.isEmpty())
        bytes = header.toUtf8() + kCsvLineEnd;
    else if (!bytes.endsWith('\n'))
        bytes += kCsvLineEnd;
    bytes += line.toUtf8() + kCsvLineEnd;
    writeWholeFile(path, bytes);
}

meter::Words wordsToWrite(const config::Record &record)
{
    meter::DeviceBlock block;
    meter::EncodeConfiguration(block, record);
    return block.ParamWords;
}

QString contactModeKey(config::ContactMode mode)
{
    switch (mode) {
    case config::ContactMode::Norm:
        return QStringLiteral("normal");
    case config::ContactMode::Inv:
        return QStringLiteral("inverted");
    case config::ContactMode::No:
        return QStringLiteral("unused");
    }
    return {};
}

QString polarityKey(bool plusOnly)
{
    return plusOnly ? QStringLiteral("positive") : QStringLiteral("both");
}

Fields recordFields(const config::Record &r)
{
    const auto field = [](const char *label, const char *key, const QString &text) {
        return Field{QLatin1String(label), text.trimmed(), QLatin1String(key), decimalOrNull(text)};
    };
    return {
        {QStringLiteral("DecimalPoint"), QString::number(r.decimalPoint), QStringLiteral("decimalPoint"),
         r.decimalPoint},
        field("Skalin1", "input1", r.skalin1),
        field("Skalout1", "display1", r.skalout1),
        field("Skalin2", "input2", r.skalin2),
        field("Skalout2", "display2", r.skalout2),
        {QStringLiteral("polaritaet"), config::polarityCaption(r), QStringLiteral("polarity"),
         polarityKey(r.plusOnly)},
        {QStringLiteral("ContactMode"), config::contactModeName(r.contactMode),
         QStringLiteral("contactMode"), contactModeKey(r.contactMode)},
        field("RelaisOn", "contactOn", r.relaisOn),
        field("RelaisOff", "contactOff", r.relaisOff),
    };
}

QList<Difference> compareMeterFields(const meter::Words &file, const meter::Words &meter)
{
    QList<Difference> differences;
    for (const MeterField &f : meterFields()) {
        const QString fromFile = f.text(file);
        const QString fromMeter = f.text(meter);
        if (fromFile != fromMeter)
            differences.append({QLatin1String(f.name), QLatin1String(f.key), fromFile, fromMeter,
                                f.value(file), f.value(meter)});
    }
    return differences;
}

} // namespace zor::cli
