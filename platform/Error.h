#pragma once

#include <QString>
#include <stdexcept>

namespace zor {

// An error whose message is shown to the user as it stands (the error box's text).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not a number of the required kind.
class ConvertError : public Error
{
public:
    using Error::Error;
};

// "'abc' ist kein gültiger Integerwert": the toolkit's own wording, kept because users know it.
ConvertError integerConvertError(const QString &text);
ConvertError floatConvertError(const QString &text);

} // namespace zor
