#pragma once

#include "config/Record.h"
#include "texts/Text.h"

namespace zor::config {

// One step of the contact mode cycle gwnorm → gwinv → gwno → gwnorm with the memo report.
void cycleContactMode(Record &r, Effects &fx);
// "+ / -" ↔ "+", then RecomputeScaling.
void togglePolarity(Record &r, Effects &fx);
// A threshold as the mode lines show it: rounded, with the decimal comma. Throws ConvertError
// when the text is no number.
QString thresholdText(const QString &threshold, int decimalPoint);
// The help bar's text over the polarity and the contact mode buttons.
Text polarityHelp(const Record &r);
Text contactModeHelp(const Record &r);

} // namespace zor::config
