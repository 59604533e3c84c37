#include "cli/CommandContext.h"

#include "config/Numbers.h"
#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

namespace zor::cli {

namespace {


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
    for (const auto &[name, text] : {std::pair{"Skalin1", r.skalin1}, {"Skalin2", r.skalin2}}) {
        try {
            config::parseDecimal(text);
            continue;
        } catch (const Error &) {
        }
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
    c.p.set(QStringLiteral("file"), c.o.file);
    try {
        SettingsFile file = loadSettings(c.o.file);
        if (file.memo.contains(T(Text::MathError))) {
            const auto [german, english] = separatorCause(file.record);
            throw Error(say(kNoScaling, 0).arg(c.o.file, T(Text::MathError)),
                        say(kNoScaling, 1).arg(c.o.file, T(Text::MathError)))
                .withCause(german, english);
        }
        try {
            wordsToWrite(file.record);
        } catch (const Error &e) {
            throw e.prefixed(c.o.file + QStringLiteral(": "));
        }
        if (writes) {
            // A calibration makes its own calibration values; a write uses none.
            const auto violations = meter::checkConfiguration(file.record, meter::DeviceBlock{});
            if (!violations.isEmpty())
                throw meter::writeRefused(violations).prefixed(c.o.file + QStringLiteral(": "));
        }
        return file;
    } catch (const Error &e) {
        c.p.error(e.message(c.o.language));
        return std::nullopt;
    }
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
