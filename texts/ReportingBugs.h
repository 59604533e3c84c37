#pragma once

// Where to report problems: the last lines of every program's --help, as GNU tools end theirs,
// and the manual pages' REPORTING BUGS.
#include "texts/Maker.h"
#include "texts/Phrase.h"

#include <QString>

namespace zor {

inline QString reportingBugs(int language)
{
    static constexpr Phrase kLines{"Fehler melden an: %1\nHomepage: <%2>",
                                   "Report bugs to: %1\nHome page: <%2>"};
    return say(kLines, language).arg(kMakerSupportEmail, kMakerWebAddress);
}

} // namespace zor
