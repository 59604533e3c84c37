#pragma once

#include "config/Record.h"

namespace zor::config {

enum class Field { Skalin1, Skalin2, Skalout1, Skalout2, Testin1, RelaisOn, RelaisOff };

// The text of a field in the record.
QString &fieldText(Record &r, Field f);

// The leave handling of a field (Skalin1Exit … RelaisOffExit): parse, limit, report, write the
// field back, recompute. Throws ConvertError where the other field's text does not parse.
void FieldExit(Record &r, Field f, Effects &fx);

} // namespace zor::config
