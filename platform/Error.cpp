#include "platform/Error.h"

namespace zor {

ConvertError integerConvertError(const QString &text)
{
    return ConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
}

ConvertError floatConvertError(const QString &text)
{
    return ConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text));
}

} // namespace zor
