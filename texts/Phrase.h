#pragma once

#include "texts/TextTable.h"

#include <QString>

namespace zor {

// A text of the program's additions beyond the text table: German and English side by side
// where it is used, shown in the current Language like every table entry.
struct Phrase
{
    const char *de; // UTF-8
    const char *en;
};

inline QString say(const Phrase &p, int language)
{
    return QString::fromUtf8(language == 1 ? p.en : p.de);
}

inline QString say(const Phrase &p) { return say(p, Language); }

} // namespace zor
