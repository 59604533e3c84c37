/*
 * Compares two sets of parameter words field by field, as the read pass would decode them, and
 * supplies the bilingual labels and number texts used to report the result. A static table pairs
 * each field's name, JSON key and label with two extractors, one for the shown text and one for
 * the JSON value. fieldDifferences walks the table in order and records both forms wherever the
 * texts differ. configurationWords gives the file side by encoding a record into a fresh
 * DeviceBlock, and FieldDifference finds its label again by name in the same table.
 */
#include "meter/FieldComparison.h"

#include "config/Numbers.h"
#include "texts/Phrase.h"

#include <functional>

namespace zor::meter {

namespace {

constexpr Phrase kLine{"%1: Datei %2, Gerät %3", "%1: file %2, meter %3"};
constexpr Phrase kNoPoint{"keiner", "none"};
constexpr Phrase kPlaces{"%1 Stellen", "%1 digits"};
constexpr Phrase kOnePlace{"1 Stelle", "1 digit"};
constexpr Phrase kInvalidPoint{"ungültig: %1", "invalid: %1"};
constexpr int kNoDecimalPoint = 4;

// A value of the words as the read task decodes it into its field.
struct MeterField
{
    const char *name;
    const char *key;
    Phrase label;
    std::function<QString(const Words &)> text;
    std::function<QJsonValue(const Words &)> value;
};

// Word 1 holds −ZeroDisplay.
int zeroDisplayOf(const Words &w)
{
    // Word 1 is sign-extended before the negation: 65531 reads as −5 and gives 5.
    return -int(qint16(w[1]));
}

MeterField integerField(const char *name, const char *key, Phrase label, int word)
{
    // Word 11 holding 11000 gives the text and value 1000.
    return {name, key, label,
            [word](const Words &w) { return QString::number(unbiased(w[std::size_t(word)])); },
            [word](const Words &w) { return QJsonValue(unbiased(w[std::size_t(word)])); }};
}

MeterField inputField(const char *name, const char *key, Phrase label, int word)
{
    return {
        name, key, label,
        [word](const Words &w) {
            // Inputs are in hundredths: a word of 10400 gives 4.
            return config::formatDecimal(unbiasedHundredths(w[std::size_t(word)]));
        },
        [word](const Words &w) { return QJsonValue(unbiasedHundredths(w[std::size_t(word)])); }};
}

const QList<MeterField> &meterFields()
{
    // Built once on first use; its order is the order of the differences returned.
    static const QList<MeterField> fields{
        {"DecimalPoint",
         "decimalPoint",
         {"Dezimalpunkt (DecimalPoint)", "decimal point (DecimalPoint)"},
         [](const Words &w) { return QString::number(decimalPointOf(w)); },
         [](const Words &w) { return QJsonValue(decimalPointOf(w)); }},
        {"polaritaet",
         "polarity",
         {"Anzeige (Polarität) (polaritaet)", "polarity (polaritaet)"},
         [](const Words &w) {
             return plusOnlyOf(w) ? QStringLiteral("+") : QStringLiteral("+ / -");
         },
         [](const Words &w) { return QJsonValue(polarityKey(plusOnlyOf(w))); }},
        {"ContactMode",
         "contactMode",
         {"Kontakt-Art (ContactMode)", "contact type (ContactMode)"},
         [](const Words &w) { return config::contactModeName(contactModeOf(w)); },
         [](const Words &w) { return QJsonValue(contactModeKey(contactModeOf(w))); }},
        inputField("Skalin1", "input1",
                   {"Eingangssignal (1) (Skalin1)", "input signal (1) (Skalin1)"}, 9),
        inputField("Skalin2", "input2",
                   {"Eingangssignal (2) (Skalin2)", "input signal (2) (Skalin2)"}, 10),
        integerField("Skalout1", "display1", {"Anzeige (1) (Skalout1)", "display (1) (Skalout1)"},
                     11),
        integerField("Skalout2", "display2", {"Anzeige (2) (Skalout2)", "display (2) (Skalout2)"},
                     12),
        integerField("RelaisOn", "contactOn", {"Grenzwert ON (RelaisOn)", "limit ON (RelaisOn)"},
                     13),
        integerField("RelaisOff", "contactOff",
                     {"Grenzwert OFF (RelaisOff)", "limit OFF (RelaisOff)"}, 14),
        {"ZeroDisplay",
         "zeroDisplay",
         {"Nullpunkt-Anzeige (Wort 1)", "zero display (word 1)"},
         [](const Words &w) { return QString::number(zeroDisplayOf(w)); },
         [](const Words &w) { return QJsonValue(zeroDisplayOf(w)); }},
        {"slope word 3",
         "slopeWord",
         {"Steigung (Wort 3)", "slope (word 3)"},
         [](const Words &w) { return QString::number(w[3]); },
         [](const Words &w) { return QJsonValue(int(w[3])); }},
    };
    return fields;
}

const MeterField *fieldNamed(const QString &name)
{
    // Linear search by name, giving nullptr for a name not in the table.
    for (const MeterField &f : meterFields())
        if (name == QLatin1String(f.name)) return &f;
    return nullptr;
}

} // namespace

Words configurationWords(const config::Record &record)
{
    // A fresh block has gain factor and offset 0, so the thresholds take the uncalibrated path of
    // thresholdRaw.
    DeviceBlock block;
    EncodeConfiguration(block, record);
    return block.ParamWords;
}

QString numberText(double value, int decimals, int language)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        // Trailing zeros are cut only when a point is present, so 100 with 0 decimals stays 100,
        // while 2.500 becomes 2.5 and 3.000 becomes 3.
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // A small negative value can round to -0: −0.001 with 2 decimals gives -0.00, trimmed to -0
    // and shown as 0.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    // Language 1 keeps the point, and any other language gets a comma.
    return language == 1 ? text : text.replace(u'.', u',');
}

QString decimalPointName(int decimalPoint, int language)
{
    if (decimalPoint == kNoDecimalPoint) return say(kNoPoint, language);
    if (decimalPoint < 0 || decimalPoint > kNoDecimalPoint)
        return say(kInvalidPoint, language).arg(decimalPoint);
    // 4 is checked before the range, so it names no places; 0 gives "0 Stellen" / "0 digits".
    return decimalPoint == 1 ? say(kOnePlace, language) : say(kPlaces, language).arg(decimalPoint);
}

QString contactModeKey(config::ContactMode mode)
{
    switch (mode) {
    case config::ContactMode::Inv:
        return QStringLiteral("inverted");
    case config::ContactMode::No:
        return QStringLiteral("unused");
    case config::ContactMode::Norm:
        break;
    }
    // Norm and any value outside the listed cases end as "normal".
    return QStringLiteral("normal");
}

QString polarityKey(bool plusOnly)
{
    return plusOnly ? QStringLiteral("positive") : QStringLiteral("both");
}

QString FieldDifference::label(int language) const
{
    const MeterField *f = fieldNamed(field);
    // A name missing from the table is shown as it stands.
    return f ? say(f->label, language) : field;
}

QString FieldDifference::line(int language) const
{
    return say(kLine, language).arg(label(language), file, meter);
}

QList<FieldDifference> fieldDifferences(const Words &file, const Words &meter)
{
    QList<FieldDifference> differences;
    for (const MeterField &f : meterFields()) {
        const QString fromFile = f.text(file);
        const QString fromMeter = f.text(meter);
        // Fields differ when their texts differ; the JSON values are carried along but not
        // compared.
        if (fromFile != fromMeter)
            differences.append({QLatin1String(f.name), QLatin1String(f.key), fromFile, fromMeter,
                                f.value(file), f.value(meter)});
    }
    return differences;
}

} // namespace zor::meter
