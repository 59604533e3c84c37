// The commands without a device: show and plot a settings file.
#include "cli/CommandContext.h"

#include "config/Characteristic.h"
#include "plot/CharacteristicPicture.h"
#include "config/FieldRules.h"
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "meter/FieldComparison.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QJsonObject>

namespace zor::cli {

namespace {

const Phrase kOwnWords{"(die Wörter 0, 2 und 8 gehören dem Gerät: ein Schreiben sendet sie "
                       "zurück, wie sie gelesen wurden)",
                       "(words 0, 2 and 8 are the meter's own: a write sends them back as read)"};
const Phrase kPictureWritten{"Kennlinie gespeichert: %1", "characteristic written: %1"};

// Both '.' and ',' become the separator config gives, so "1.5" and "1,5" are typed alike; with ','
// as separator, "2.75" becomes "2,75". The parameter is a copy, so the caller's string is left
// unchanged.
QString withFieldSeparator(QString value)
{
    const QChar sep = config::decimalSeparator();
    value.replace(u'.', sep);
    value.replace(u',', sep);
    return value;
}

// One fixed English word per picture, used for both the text and the JSON "contact" fields; the
// empty return is reached only for a value outside the three enumerators.
QString contactState(config::ContactPicture picture)
{
    switch (picture) {
    case config::ContactPicture::On:
        return QStringLiteral("on");
    case config::ContactPicture::Off:
        return QStringLiteral("off");
    case config::ContactPicture::NotUsed:
        return QStringLiteral("unused");
    }
    return {};
}

// The display text as a number: "-1,25" → -1.25; null for a text that is none.
QJsonValue displayValue(const QString &text)
{
    bool ok = false;
    const double v = QString(text).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

// --test VALUE typed into Testin1 and left, as in the main window; memo holds what that
// reports. False (with the error shown) when the file's record does not allow it.
bool typeTestInput(Context &c, config::Record &r, QStringList &memo)
{
    // Without --test, the record stays as loaded and the memo keeps the file's own lines.
    if (!c.o.test) return true;
    MemoLines typed;
    // The value is normalised and padded into the field before FieldExit applies the field's
    // rules, as leaving the field would.
    r.testin1 = config::padField(withFieldSeparator(*c.o.test));
    try {
        config::FieldExit(r, config::Field::Testin1, typed);
    } catch (const Error &e) {
        c.p.error(c.o.file + QStringLiteral(": ") + e.message(c.o.language));
        return false;
    }
    // This replaces the memo wholly, so with --test the file's memo lines give way to what the
    // typing reported.
    memo = typed.lines;
    return true;
}

} // namespace

int show(Context &c)
{
    auto file = loadFile(c, false);
    if (!file) return ExitFileFault;
    config::Record &r = file->record;
    QStringList memo = file->memo;
    if (!typeTestInput(c, r, memo)) return ExitFileFault;

    const auto &ranges = config::RangeTable();
    // The index is checked against the table's bounds: a negative or too large rangeIndex, such as
    // -1, gives empty text and a JSON null.
    const bool ranged = r.rangeIndex >= 0 && r.rangeIndex < int(ranges.size());
    const QString range = ranged ? ranges[std::size_t(r.rangeIndex)].itemText : QString();
    c.p.data(QStringLiteral("file: ") + c.o.file);
    // Each entry pairs a label and text for the terminal with a key and value for the JSON form.
    Fields fields{{QStringLiteral("range"), range, QStringLiteral("range"),
                   ranged ? QJsonValue(range) : QJsonValue(QJsonValue::Null)}};
    fields += recordFields(r);
    fields += Fields{
        {QStringLiteral("PortName"), file->PortName, QStringLiteral("port"), file->PortName},
        {QStringLiteral("PowerOn"),
         file->PowerOn ? QStringLiteral("device on") : QStringLiteral("device off"),
         QStringLiteral("power"), file->PowerOn},
        {QStringLiteral("SignalOn"),
         file->SignalOn ? QStringLiteral("signal on") : QStringLiteral("signal off"),
         QStringLiteral("signal"), file->SignalOn},
        {QStringLiteral("Language"), QString::number(file->Language), QStringLiteral("language"),
         file->Language == 1 ? QStringLiteral("en") : QStringLiteral("de")}};
    c.p.fields(fields, QStringLiteral("configuration"));

    c.p.data(QStringLiteral("Slope: ") + config::formatDecimal(r.slope));
    c.p.data(QStringLiteral("ZeroDisplay: ") + QString::number(r.zeroDisplay));
    c.p.data(QStringLiteral("FullScaleDisplay: ") + QString::number(r.fullScaleDisplay));
    c.p.set(QStringLiteral("scaling"), QJsonObject{{QStringLiteral("slope"), r.slope},
                                                   {QStringLiteral("zeroDisplay"), r.zeroDisplay},
                                                   {QStringLiteral("fullScaleDisplay"),
                                                    r.fullScaleDisplay}});

    // The words are encoded from the record alone, with no meter asked, so sayLimited gets an
    // empty DeviceBlock.
    const meter::Words words = meter::configurationWords(r);
    c.p.words(QStringLiteral("words"), QStringLiteral("words"), words);
    c.p.message(say(kOwnWords));
    sayLimited(c, r, meter::DeviceBlock{}, words);

    const QString unit = r.unitLabel.trimmed();
    // Testout1 is given twice in JSON: as the trimmed display text and as a number, or null when
    // it is none.
    c.p.fields({{QStringLiteral("Testin1"), r.testin1.trimmed() + u' ' + unit,
                 QStringLiteral("input"), config::parseDecimal(r.testin1)},
                {QString(), unit, QStringLiteral("unit"), unit},
                {QStringLiteral("Testout1"), r.testout.trimmed(), QStringLiteral("display"),
                 r.testout.trimmed()},
                {QString(), QString(), QStringLiteral("displayValue"), displayValue(r.testout)},
                {QStringLiteral("contact"), contactState(r.contactPicture), QStringLiteral("contact"),
                 contactState(r.contactPicture)}},
               QStringLiteral("test"));
    printMemo(c, memo);
    return ExitDone;
}

int plot(Context &c)
{
    auto file = loadFile(c, false);
    if (!file) return ExitFileFault;
    QStringList memo = file->memo;
    if (!typeTestInput(c, file->record, memo)) return ExitFileFault;
    try {
        // Errors here carry no file prefix, unlike those of typeTestInput.
        plot::exportCharacteristic(config::characteristicOf(file->record), c.o.output,
                                   c.o.language);
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return ExitFileFault;
    }
    // The memo and the written path are only reported once the picture was exported.
    printMemo(c, memo);
    c.p.set(QStringLiteral("output"), c.o.output);
    c.p.message(say(kPictureWritten).arg(c.o.output));
    return ExitDone;
}

} // namespace zor::cli
