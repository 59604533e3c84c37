#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

namespace zor::config {

// The decimal separator of field texts: the system locale's, unless a test set one.
QChar decimalSeparator();
void setDecimalSeparator(QChar sep); // tests: '.' or ','
void resetDecimalSeparator();        // back to the system locale's

// A decimal number with the field separator; surrounding blanks ignored. Throws ConvertError.
double parseDecimal(const QString &text);
// A signed decimal integer; surrounding blanks ignored. Throws ConvertError.
std::int32_t parseInteger(const QString &text);
// Shortest form, up to 15 significant digits, no trailing zeros, field separator ("0,5").
QString formatDecimal(double v);
// Nearest integer, halves to the even one; NaN gives 0; limited to the 64-bit range.
std::int64_t roundHalfEven(double v);
// Limits a wide value to the 32-bit signed range.
std::int32_t clampToInt32(std::int64_t v);

} // namespace zor::config
