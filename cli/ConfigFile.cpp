#include "cli/ConfigFile.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>

namespace zor::cli {

namespace {

constexpr int kSkalin2Line = 7;
constexpr int kWordOffset = 10000;
const QByteArray kCsvLineEnd = QByteArrayLiteral("\r\n");

QString trimmed(const QString &field)
{
    return field.trimmed();
}

// A meter word as the read task decodes it into its field.
struct MeterField
{
    const char *name;
    std::function<QString(const link::Words &)> text;
};

QString offsetInteger(quint16 w)
{
    return QString::number(int(w) - kWordOffset);
}

const QList<MeterField> &meterFields()
{
    static const QList<MeterField> fields{
        {"DecimalPoint", [](const link::Words &w) { return QString::number(w[5] % 256); }},
        {"polaritaet",
         [](const link::Words &w) {
             return (w[4] & 128) ? QStringLiteral("+ / -") : QStringLiteral("+");
         }},
        {"ContactMode",
         [](const link::Words &w) {
             if (w[6] == 5000) return config::contactModeName(config::ContactMode::No);
             return config::contactModeName((w[4] & 64) ? config::ContactMode::Inv
                                                        : config::ContactMode::Norm);
         }},
        {"Skalin1",
         [](const link::Words &w) { return config::formatDecimal((w[9] - kWordOffset) / 100.0); }},
        {"Skalin2",
         [](const link::Words &w) { return config::formatDecimal((w[10] - kWordOffset) / 100.0); }},
        {"Skalout1", [](const link::Words &w) { return offsetInteger(w[11]); }},
        {"Skalout2", [](const link::Words &w) { return offsetInteger(w[12]); }},
        {"RelaisOn", [](const link::Words &w) { return offsetInteger(w[13]); }},
        {"RelaisOff", [](const link::Words &w) { return offsetInteger(w[14]); }},
        // Word 1 holds −ZeroDisplay.
        {"ZeroDisplay", [](const link::Words &w) { return QString::number(-int(qint16(w[1]))); }},
        {"slope word 3", [](const link::Words &w) { return QString::number(w[3]); }},
    };
    return fields;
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
        throw Error(path + QStringLiteral(": ") + e.message());
    }
    file.memo = memo.lines;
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
    QString portName = QStringLiteral("COM%1").arg(portNumber);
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
    if (!ok) throw Error(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path));
}

void appendCsvLine(const QString &path, const QString &header, const QString &line)
{
    const auto failed = [&path] {
        return Error(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path));
    };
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failed();
}

link::Words wordsToWrite(const config::Record &record)
{
    link::DeviceBlock block;
    link::EncodeConfiguration(block, record);
    return block.ParamWords;
}

Fields recordFields(const config::Record &r)
{
    return {
        {QStringLiteral("DecimalPoint"), QString::number(r.decimalPoint)},
        {QStringLiteral("Skalin1"), trimmed(r.skalin1)},
        {QStringLiteral("Skalout1"), trimmed(r.skalout1)},
        {QStringLiteral("Skalin2"), trimmed(r.skalin2)},
        {QStringLiteral("Skalout2"), trimmed(r.skalout2)},
        {QStringLiteral("polaritaet"), config::polarityCaption(r)},
        {QStringLiteral("ContactMode"), config::contactModeName(r.contactMode)},
        {QStringLiteral("RelaisOn"), trimmed(r.relaisOn)},
        {QStringLiteral("RelaisOff"), trimmed(r.relaisOff)},
    };
}

QList<Difference> compareMeterFields(const link::Words &file, const link::Words &meter)
{
    QList<Difference> differences;
    for (const MeterField &f : meterFields()) {
        const QString fromFile = f.text(file);
        const QString fromMeter = f.text(meter);
        if (fromFile != fromMeter) differences.append({QLatin1String(f.name), fromFile, fromMeter});
    }
    return differences;
}

} // namespace zor::cli
