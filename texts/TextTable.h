#pragma once

#include "platform/Language.h"
#include "texts/Text.h"

#include <QString>
#include <array>

namespace zor {

// 453 slots; entry N (a multiple of 3) holds German in slot N, English in slot N + 1.
inline constexpr int kTextSlots = 453;
using TextTableType = std::array<QString, kTextSlots>;


const TextTableType &TextTable();
// Fills the 112 entries; every other slot stays empty. Idempotent.
void FillTextTable();
// The entry's text in the current Language.
QString T(Text entry);
// The entry's text in language (0 German, 1 English), whatever the current Language.
QString T(Text entry, int language);
// T(entry) with its "%s" replaced by value (taken literally, so a '%' in a file name stays).
QString FormatText(Text entry, const QString &value);

// The 34 captions the language switch rewrites: objectName (window title: "Form1") and entry.
struct CaptionMapEntry
{
    const char *objectName;
    Text entry;
};
const std::array<CaptionMapEntry, 34> &CaptionMap();

} // namespace zor
