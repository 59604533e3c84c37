/*
 * Converts between field texts and numbers. Parsing goes through cDecimalForm, which checks the
 * field grammar with the current separator and rewrites the text into the '.' form that
 * std::from_chars reads, independent of the C locale. The separator comes from the system locale
 * unless setDecimalSeparator stored an override, which stays until resetDecimalSeparator.
 * parseDecimal and formatDecimal both read it, so a text written under one separator parses only
 * under the same one. The rounding and clamping helpers turn doubles into the 64- and 32-bit
 * counts the display works with.
 */
#include "config/Numbers.h"

#include "platform/Error.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace zor::config {

namespace {

// Empty means the system locale decides. It is shared by every parse and format call in the
// process.
std::optional<QChar> g_separatorOverride;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Checks the field grammar and returns the text in C form ('.' separator, no '+' sign), or
// nothing: [sign] digits [sep digits] [e [sign] digits], at least one mantissa digit.
std::optional<std::string> cDecimalForm(const QString &text, QChar sep)
{
    // With ',' as separator, "-12,5e+3" gives "-12.5e+3" and "+7" gives "7"; "," alone and "1e"
    // give nothing.
    std::string out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') out += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            out += char(c.unicode());
            ++mantissaDigits;
        } else if (c == sep && !seenSeparator) {
            out += '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    // A lone sign or separator has no digit, so it is refused.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) out += char(text[i++].unicode());
        int exponentDigits = 0;
        for (; i < n && isAsciiDigit(text[i]); ++i, ++exponentDigits)
            out += char(text[i].unicode());
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left after the number, such as a unit, makes the whole text invalid.
    if (i != n) return std::nullopt;
    return out;
}

} // namespace

QChar decimalSeparator()
{
    if (g_separatorOverride) return *g_separatorOverride;
    // Only the first character of the locale's decimal point is used; an empty one falls back to
    // '.'.
    const QString sep = QLocale::system().decimalPoint();
    return sep.isEmpty() ? QChar(u'.') : sep.at(0);
}

void setDecimalSeparator(QChar sep)
{
    g_separatorOverride = sep;
}

void resetDecimalSeparator()
{
    g_separatorOverride.reset();
}

double parseDecimal(const QString &text)
{
    // The blanks that padField adds are trimmed first, so "   20" reads as 20.
    const auto form = cDecimalForm(text.trimmed(), decimalSeparator());
    if (!form) throw floatConvertError(text);
    double v = 0.0;
    const char *end = form->data() + form->size();
    const auto [ptr, ec] = std::from_chars(form->data(), end, v);
    // Out of range (either way) is refused rather than read as infinity or a silent zero.
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) throw floatConvertError(text);
    return v;
}

std::int32_t parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // A sign alone or an empty text is refused just below.
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    if (i == t.size()) throw integerConvertError(text);
    std::int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i])) throw integerConvertError(text);
        magnitude = magnitude * 10 + (t[i].unicode() - u'0');
        // The magnitude may reach 2^31 so that -2147483648 parses; a positive 2147483648 is
        // refused after the loop. Stopping early also keeps long digit strings from overflowing
        // the product.
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            throw integerConvertError(text);
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<std::int32_t>::max()) throw integerConvertError(text);
    return std::int32_t(v);
}

QString formatDecimal(double v)
{
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Both +0 and -0 give "0".
    if (v == 0.0) return QStringLiteral("0");

    // 15 significant digits, correctly rounded: "d.dddddddddddddde±x".
    char buf[64];
    // A precision of 14 after the point gives 15 significant digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const std::size_t ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < ePos; ++k)
        if (sci[k] != '.') digits += sci[k];
    // Trailing zeros of the mantissa are dropped, and at least one digit remains.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const QChar sep = decimalSeparator();

    QString out = negative ? QStringLiteral("-") : QString();
    const int nDigits = int(digits.size());
    // 2000 has digits "2" and exponent 3, so it is padded to "2000". 12,5 splits into "12" and
    // "5". 0,125 has exponent -1 and gives "0,125". 1e-6 takes the E form "1E-6".
    if (exponent < -5 || exponent >= 15) {
        out += QChar(digits[0]);
        if (nDigits > 1) out += sep + QString::fromLatin1(digits.substr(1));
        out += QStringLiteral("E%1").arg(exponent);
    } else if (exponent < 0) {
        out +=
            QStringLiteral("0") + sep + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
    } else if (nDigits <= exponent + 1) {
        out += QString::fromLatin1(digits) + QString(exponent + 1 - nDigits, u'0');
    } else {
        out += QString::fromLatin1(digits.substr(0, exponent + 1)) + sep +
               QString::fromLatin1(digits.substr(exponent + 1));
    }
    return out;
}

std::int64_t roundHalfEven(double v)
{
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Values at or beyond ±2^63 saturate instead of overflowing the cast.
    if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (v < -kLimit) return std::numeric_limits<std::int64_t>::min();
    const double floor = std::floor(v);
    const double diff = v - floor;
    double r = floor;
    // Exact halves go to the even neighbour: 2,5 gives 2, 3,5 gives 4 and -2,5 gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) r = floor + 1.0;
    // The limit is checked again after rounding up, before the cast.
    if (r >= kLimit) return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(r);
}

std::int32_t clampToInt32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

} // namespace zor::config
