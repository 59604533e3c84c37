#include "config/Contact.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "texts/TextTable.h"

#include <utility>

namespace zor::config {

namespace {

QString thresholdLine(int entry, const QString &threshold, int decimalPoint)
{
    return T(entry) + thresholdText(threshold, decimalPoint);
}

} // namespace

// A non-integer text (only a file can bring one) is rounded rather than refused; a text that is
// no number at all still fails as an integer would.
QString thresholdText(const QString &threshold, int decimalPoint)
{
    double v = 0.0;
    try {
        v = parseDecimal(threshold);
    } catch (const ConvertError &) {
        throw integerConvertError(threshold);
    }
    return FormatDisplayText(clampToInt32(roundHalfEven(v)), decimalPoint);
}

void GrenzwertartClick(Record &r, Effects &fx)
{
    fx.clearMem();
    int onEntry = 0;
    int offEntry = 0;
    switch (r.contactMode) {
    case ContactMode::Norm:
        r.contactMode = ContactMode::Inv;
        onEntry = 228;
        offEntry = 231;
        break;
    case ContactMode::Inv:
        r.contactMode = ContactMode::No;
        break;
    case ContactMode::No:
        r.contactMode = ContactMode::Norm;
        onEntry = 234;
        offEntry = 237;
        break;
    }
    fx.appendMem(T(225));
    if (r.contactMode == ContactMode::No) {
        fx.appendMem(T(405));
    } else {
        // Exchanged on the way into "gwinv" and out of "gwno": a full cycle restores both fields.
        std::swap(r.relaisOn, r.relaisOff);
        fx.appendMem(thresholdLine(onEntry, r.relaisOn, r.decimalPoint));
        fx.appendMem(thresholdLine(offEntry, r.relaisOff, r.decimalPoint));
    }
    RecomputeScaling(r, fx);
}

void polaritaetClick(Record &r, Effects &fx)
{
    r.plusOnly = !r.plusOnly;
    RecomputeScaling(r, fx);
}

int polaritaetHelpEntry(const Record &r)
{
    return r.plusOnly ? 213 : 210;
}

int GrenzwertartHelpEntry(const Record &r)
{
    switch (r.contactMode) {
    case ContactMode::Norm:
        return 216;
    case ContactMode::Inv:
        return 219;
    case ContactMode::No:
        break;
    }
    return 222;
}

} // namespace zor::config
