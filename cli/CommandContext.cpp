/*
 * Handles the steps the zorcfg commands share: loading a settings file and refusing it before any
 * device work, printing memo lines, reporting thresholds the written words had to limit, and
 * checking an output path. Each step prints its own error through the Printer in the chosen
 * language and returns nullopt or false instead of letting an Error escape. loadFile checks in a
 * fixed order: scaling first, then the configuration words, then, for writing commands only, the
 * meter's limits.
 */
#include "cli/CommandContext.h"

#include "config/Numbers.h"
#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QJsonObject>

namespace zor::cli {

namespace {

// %1 is the settings file's path and %2 the memo text that reported the math error, as loadFile
// fills them.
const Phrase kNoScaling{"%1: %2: Skalin1 und Skalin2 ergeben keine Skalierung",
                        "%1: %2: Skalin1 and Skalin2 give no scaling"};
// %1 field, %2 its text, %3 the separator it has, %4 the system's
const Phrase kOtherSeparator{
    "%1 '%2' hat '%3' als Dezimaltrennzeichen, dieses System nimmt '%4' (die Spracheinstellung "
    "LC_NUMERIC/LANG bestimmt es)",
    "%1 '%2' has '%3' as its decimal separator, this system takes '%4' (the locale setting "
    "LC_NUMERIC/LANG decides it)"};

// Why the input fields give no scaling when one of them is a number with the other decimal
// separator ("0,5" where the system takes "."); empty otherwise.
std::pair<QString, QString> separatorCause(const config::Record &r)
{
    const QChar ours = config::decimalSeparator();
    const QChar other = ours == u'.' ? u',' : u'.';
    // Skalin1 is checked before Skalin2, and only the first field found to be the cause is named.
    for (const auto &[name, text] : {std::pair{"Skalin1", r.skalin1}, {"Skalin2", r.skalin2}}) {
        try {
            config::parseDecimal(text);
            continue;
        } catch (const Error &) {
        }
        // A field is the cause only when it fails as typed but parses after the other separator is
        // swapped for ours. For example, with '.' as ours, "0,5" becomes "0.5" and is named, while
        // "abc" still fails and is skipped.
        try {
            config::parseDecimal(QString(text).replace(other, ours));
        } catch (const Error &) {
            continue;
        }
        const auto line = [&](int language) {
            return say(kOtherSeparator, language)
                .arg(QLatin1String(name), text.trimmed(), other, ours);
        };
        return {line(0), line(1)};
    }
    return {};
}

} // namespace

void printMemo(Context &c, const QStringList &memo)
{
    for (const QString &line : memo)
        c.p.message(line);
}

std::optional<SettingsFile> loadFile(Context &c, bool writes)
{
    // The path is set before loading, so the output names the file even when the load fails.
    c.p.set(QStringLiteral("file"), c.o.file);
    try {
        SettingsFile file = loadSettings(c.o.file);
        // When the scaling cannot be computed, the memo holds the math error text. The file is
        // then refused, with a cause naming the separator when separatorCause finds one.
        if (file.memo.contains(T(Text::MathError))) {
            const auto [german, english] = separatorCause(file.record);
            throw Error(say(kNoScaling, 0).arg(c.o.file, T(Text::MathError)),
                        say(kNoScaling, 1).arg(c.o.file, T(Text::MathError)))
                .withCause(german, english);
        }
        // The configuration words are built only as a check and then dropped; a failure gets the
        // file's path in front.
        try {
            meter::configurationWords(file.record);
        } catch (const Error &e) {
            throw e.prefixed(c.o.file + QStringLiteral(": "));
        }
        // Only writing commands check the meter's limits, so a file whose values do not fit can
        // still be shown or verified.
        if (writes) {
            auto violations = meter::checkConfiguration(file.record);
            // A range beyond the table is no range in the record: name what the file holds.
            for (meter::LimitViolation &v : violations)
                if (v.field[1].endsWith(QLatin1String("(SelectRange)")) &&
                    !file.rangeAsHeld.isEmpty())
                    v.value = file.rangeAsHeld;
            if (!violations.isEmpty())
                throw meter::writeRefused(violations).prefixed(c.o.file + QStringLiteral(": "));
        }
        return file;
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return std::nullopt;
    }
}

void sayLimited(Context &c, const config::Record &record, const meter::DeviceBlock &block,
                const std::optional<meter::Words> &written)
{
    if (!written) return;
    QJsonArray limited;
    for (const meter::LimitedThreshold &t : meter::limitedThresholds(record, block)) {
        // Only thresholds the written words carry are reported; with no written words, nothing is
        // said.
        if (!t.carriedBy(*written)) continue;
        c.p.message(t.line(c.o.language));
        limited.append(QJsonObject{{QStringLiteral("word"), t.word},
                                   {QStringLiteral("threshold"), t.display},
                                   {QStringLiteral("raw"), double(t.raw)},
                                   {QStringLiteral("written"), t.written}});
    }
    if (!limited.isEmpty()) c.p.set(QStringLiteral("limited"), limited);
}

bool writable(Context &c, const QString &path)
{
    try {
        checkWritable(path);
        return true;
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return false;
    }
}

} // namespace zor::cli
