#pragma once

#include "config/Record.h"

namespace zor::config {

// One step of the contact mode cycle gwnorm → gwinv → gwno → gwnorm with the memo report.
void GrenzwertartClick(Record &r, Effects &fx);
// "+ / -" ↔ "+", then RecomputeScaling.
void polaritaetClick(Record &r, Effects &fx);
// A threshold as the mode lines show it: rounded, with the decimal comma. Throws ConvertError
// when the text is no number.
QString thresholdText(const QString &threshold, int decimalPoint);
// Help bar text entry over the two buttons.
int polaritaetHelpEntry(const Record &r);  // 210 or 213
int GrenzwertartHelpEntry(const Record &r); // 216, 219 or 222

} // namespace zor::config
