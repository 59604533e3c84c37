// Arbitrary bytes as a settings file: split, applied to a record, saved and loaded again.
// Besides the sanitizers' findings it aborts when a load/save round trip changes anything.
#include "settings/SettingsFile.h"

#include "config/Record.h"
#include "platform/Error.h"
#include "tests/settings/SettingsState.h"
#include "texts/TextTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct State : SettingsState
{
    zor::config::NoEffects fx;

    void apply(const QStringList &lines) { SettingsState::apply(lines, fx); }
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zor::FillTextTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = zor::settings::readLines(bytes);
    if (zor::settings::readLines(zor::settings::writeLines(lines)) != lines)
        fail("lines changed by a write and a read");

    State first;
    try {
        first.apply(lines);
    } catch (const zor::Error &) {
        return 0; // a described failure: a line that is no number
    }
    const QStringList saved = first.lines();
    if (saved.size() != zor::settings::kSettingsLineCount) fail("a save is not 20 lines");

    State second;
    try {
        second.apply(zor::settings::readLines(zor::settings::writeLines(saved)));
    } catch (const zor::Error &e) {
        fail(qPrintable(QStringLiteral("a saved state does not load: ") + e.message()));
    }
    if (second.lines() != saved) fail("a saved state loads differently");
    return 0;
}
