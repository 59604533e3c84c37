#pragma once

#include <QString>
#include <stdexcept>

namespace zor {

// An error whose message is shown to the user as it stands (the error box's text).
// It may carry an English text beside the German one: the window's own additions show the
// current language; errors in the toolkit's wording ("Datei … kann nicht geöffnet werden")
// stay German in the window, as its users know them, and follow --lang in zorcfg.
class Error : public std::runtime_error
{
public:
    // The same text in every language.
    explicit Error(const QString &message) : Error(message, QString(), false) {}
    Error(const QString &german, const QString &english) : Error(german, english, false) {}
    // An error in the toolkit's wording.
    static Error toolkit(const QString &german, const QString &english)
    {
        return Error(german, english, true);
    }

    // The German text (the only one where no English was given).
    const QString &message() const { return m_german; }
    // 0 German, 1 English.
    QString message(int language) const
    {
        return language == 1 && !m_english.isEmpty() ? m_english : m_german;
    }
    // What the window's error box shows while the program speaks this language.
    QString shown(int language) const { return m_toolkit ? m_german : message(language); }
    // The same error with a prefix before the text in both languages ("t.dig: ").
    Error prefixed(const QString &prefix) const
    {
        return Error(prefix + m_german, m_english.isEmpty() ? QString() : prefix + m_english,
                     m_toolkit);
    }

protected:
    Error(const QString &german, const QString &english, bool toolkit)
        : std::runtime_error(german.toStdString()), m_german(german), m_english(english),
          m_toolkit(toolkit)
    {
    }

private:
    QString m_german;
    QString m_english;
    bool m_toolkit;
};

// A text that is not a number of the required kind.
class ConvertError : public Error
{
public:
    using Error::Error;
    ConvertError(const Error &e) : Error(e) {}
};

// "'abc' ist kein gültiger Integerwert": the toolkit's own wording, kept because users know it.
ConvertError integerConvertError(const QString &text);
ConvertError floatConvertError(const QString &text);

// "Datei %1 kann nicht geöffnet werden" / "… kann nicht erstellt werden", in the toolkit's wording.
Error fileOpenError(const QString &path);
Error fileCreateError(const QString &path);

} // namespace zor
