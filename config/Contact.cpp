#include "config/Contact.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "texts/TextTable.h"

#include <utility>

namespace zor::config {

namespace {

QString thresholdLine(Text entry, const QString &threshold, int decimalPoint)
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

void cycleContactMode(Record &r, Effects &fx)
{
    fx.clearMem();
    Text onEntry = Text::ContactOnAtOrAbove;
    Text offEntry = Text::ContactOffAtOrBelow;
    switch (r.contactMode) {
    case ContactMode::Norm:
        r.contactMode = ContactMode::Inv;
        onEntry = Text::ContactOnAtOrBelow;
        offEntry = Text::ContactOffAtOrAbove;
        break;
    case ContactMode::Inv:
        r.contactMode = ContactMode::No;
        break;
    case ContactMode::No:
        r.contactMode = ContactMode::Norm;
        break;
    }
    fx.appendMem(T(Text::ContactModeLine));
    if (r.contactMode == ContactMode::No) {
        fx.appendMem(T(Text::NotUsed));
    } else {
        // Exchanged on the way into "gwinv" and out of "gwno": a full cycle restores both fields.
        std::swap(r.relaisOn, r.relaisOff);
        fx.appendMem(thresholdLine(onEntry, r.relaisOn, r.decimalPoint));
        fx.appendMem(thresholdLine(offEntry, r.relaisOff, r.decimalPoint));
    }
    RecomputeScaling(r, fx);
}

void togglePolarity(Record &r, Effects &fx)
{
    r.plusOnly = !r.plusOnly;
    RecomputeScaling(r, fx);
}

Text polarityHelp(const Record &r)
{
    return r.plusOnly ? Text::HelpPolarityPositive : Text::HelpPolarityBoth;
}

Text contactModeHelp(const Record &r)
{
    switch (r.contactMode) {
    case ContactMode::Norm:
        return Text::HelpContactNormal;
    case ContactMode::Inv:
        return Text::HelpContactInverted;
    case ContactMode::No:
        break;
    }
    return Text::HelpContactUnused;
}

} // namespace zor::config
