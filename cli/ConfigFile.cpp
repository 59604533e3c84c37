/*
 * Turns settings files into SettingsFile values and back, and keeps the CSV log and the field list
 * of a record. loadSettings reads the lines and applies them through a SettingsTarget bound to the
 * SettingsFile's own members, then sets the input range, takes Skalin2 from the file and
 * recomputes the scaling. saveMeterSettings builds the same kind of target around a copy of a
 * meter's record, with first-run values for what the meter does not hold. appendCsvLine rewrites
 * the whole log on each call, and recordFields pairs each value shown with its JSON key.
 */
#include "cli/ConfigFile.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "link/PortAssignments.h"
#include "meter/FieldComparison.h"
#include "platform/Error.h"
#include "platform/FileName.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <functional>
#include <limits>

namespace zor::cli {

namespace {

// Index of the line holding the range; its trimmed text is kept in rangeAsHeld even when the
// record holds no range for it.
constexpr int kRangeLine = 4;
// Skalin2 is set from this line after ApplyInputRange, so the file's text replaces whatever
// applying the range left in it.
constexpr int kSkalin2Line = 7;
const QByteArray kCsvLineEnd = QByteArrayLiteral("\r\n");

// parseDecimal throws zor::Error on text it cannot read; that gives JSON null for the one field
// instead of failing the whole field list.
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
    // The target needs a checked port item to write into; loading keeps it in this local and drops
    // it.
    int checkedPortItem = 1;
    settings::SettingsTarget target{file.record,   file.PortName, file.PortNumber, file.PowerOn,
                                 file.SignalOn, file.Language, checkedPortItem};
    try {
        settings::ApplySettingsLines(target, lines, memo);
        // The order is needed: the range is applied, Skalin2 is then taken from the file, and only
        // then the recompute runs, so it sees the file's Skalin2.
        config::ApplyInputRange(file.record);
        file.record.skalin2 = config::padField(settings::lineAt(lines, kSkalin2Line));
        // The recompute of the decimal-point button saw the same fields: keep one report.
        memo.lines.clear();
        config::RecomputeScaling(file.record, memo);
    } catch (const Error &e) {
        // Any Error from the steps above is rethrown with the path in front, so the message names
        // the file.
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
    // The range index and Testin1 come from the first-run record, not from the record read.
    const config::Record fresh = firstRunRecord();
    r.rangeIndex = fresh.rangeIndex;
    r.testin1 = fresh.testin1;
    QString portName = link::comName(portNumber);
    // Power and signal are always saved as on, and the checked port item is the port number
    // itself.
    bool powerOn = true;
    bool signalOn = true;
    int checkedPortItem = portNumber;
    const settings::SettingsTarget target{r,        portName, portNumber,     powerOn,
                                       signalOn, language, checkedPortItem};
    settings::writeSettingsFile(path, settings::BuildSettingsLines(target));
}

void checkWritable(const QString &path)
{
    checkWholeFileWritable(path);
}

void appendCsvLine(const QString &path, const QString &header, const QString &line)
{
    QByteArray bytes;
    // A device or FIFO as the log gets the lines written into it, as a new log.
    if (isPlainFile(path)) bytes = readWholeFile(path, std::numeric_limits<qint64>::max());
    // A new or empty log gets the header first; a log whose last line lacks '\n' gets CRLF first,
    // so "a,b" becomes "a,b\r\n" followed by the new line and its CRLF.
    if (bytes.isEmpty())
        bytes = header.toUtf8() + kCsvLineEnd;
    else if (!bytes.endsWith('\n'))
        bytes += kCsvLineEnd;
    bytes += line.toUtf8() + kCsvLineEnd;
    writeWholeFile(path, bytes);
}

Fields recordFields(const config::Record &r)
{
    // Each numeric field keeps its text trimmed for display and its parsed value, or null, for
    // JSON.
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
         meter::polarityKey(r.plusOnly)},
        {QStringLiteral("ContactMode"), config::contactModeName(r.contactMode),
         QStringLiteral("contactMode"), meter::contactModeKey(r.contactMode)},
        field("RelaisOn", "contactOn", r.relaisOn),
        field("RelaisOff", "contactOff", r.relaisOff),
    };
}

} // namespace zor::cli
