#pragma once

#include "platform/Language.h"

#include <QString>
#include <array>

namespace zor {

// 453 slots; entry N (a multiple of 3) holds German in slot N, English in slot N + 1.
inline constexpr int kTextSlots = 453;
using TextTableType = std::array<QString, kTextSlots>;


const TextTableType &TextTable();
// Fills the 112 entries; every other slot stays empty. Idempotent.
void FillTextTable();
// The text of entry N in the current Language.
QString T(int entry);
// The text of entry N in language (0 German, 1 English), whatever the current Language.
QString T(int entry, int language);
// T(entry) with its "%s" replaced by value (taken literally, so a '%' in a file name stays).
QString FormatText(int entry, const QString &value);

// The 34 captions the language switch rewrites: objectName (window title: "Form1") and entry.
struct CaptionMapEntry
{
    const char *objectName;
    int entry;
};
const std::array<CaptionMapEntry, 34> &CaptionMap();

} // namespace zor
