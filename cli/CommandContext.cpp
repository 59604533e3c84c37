#include "cli/CommandContext.h"

#include "meter/MeterLimits.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

namespace zor::cli {

namespace {


const Phrase kNoScaling{"%1: %2: Skalin1 und Skalin2 ergeben keine Skalierung",
                        "%1: %2: Skalin1 and Skalin2 give no scaling"};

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
        if (file.memo.contains(T(Text::MathError)))
            throw Error(say(kNoScaling, 0).arg(c.o.file, T(Text::MathError)),
                        say(kNoScaling, 1).arg(c.o.file, T(Text::MathError)));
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
