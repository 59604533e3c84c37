#include "platform/Error.h"

namespace zor {

ConvertError integerConvertError(const QString &text)
{
    return Error::toolkit(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text),
                          QStringLiteral("'%1' is not a valid integer value").arg(text));
}

ConvertError floatConvertError(const QString &text)
{
    return Error::toolkit(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text),
                          QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

Error fileOpenError(const QString &path)
{
    return Error::toolkit(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(path),
                          QStringLiteral("file %1 cannot be opened").arg(path));
}

Error fileCreateError(const QString &path)
{
    return Error::toolkit(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path),
                          QStringLiteral("file %1 cannot be created").arg(path));
}

} // namespace zor
