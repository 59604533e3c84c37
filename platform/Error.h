#pragma once

#include <QString>
#include <stdexcept>
#include <utility>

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

    // The German text (the only one where no English was given), without its cause.
    const QString &message() const { return m_german; }
    // 0 German, 1 English; with the cause after a colon where one is known.
    QString message(int language) const
    {
        const QString text = language == 1 && !m_english.isEmpty() ? m_english : m_german;
        const QString cause = language == 1 ? m_causeEnglish : m_causeGerman;
        return cause.isEmpty() ? text : text + QStringLiteral(": ") + cause;
    }
    // What the window's error box shows while the program speaks this language: an error in
    // the toolkit's wording as the toolkit words it, without a cause.
    QString shown(int language) const { return m_toolkit ? m_german : message(language); }
    // The same error with a prefix before the text in both languages ("t.dig: ").
    Error prefixed(const QString &prefix) const
    {
        Error e(prefix + m_german, m_english.isEmpty() ? QString() : prefix + m_english,
                m_toolkit);
        return e.withCause(m_causeGerman, m_causeEnglish);
    }
    // The same error with why it happened ("keine Berechtigung" / "permission denied").
    Error withCause(const QString &german, const QString &english) const
    {
        Error e(*this);
        e.m_causeGerman = german;
        e.m_causeEnglish = english;
        return e;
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
    QString m_causeGerman;
    QString m_causeEnglish;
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

// "Datei %1 kann nicht geöffnet werden" / "… kann nicht erstellt werden", in the toolkit's wording;
// with the system's error number errnum (errno) as the cause where it is known.
Error fileOpenError(const QString &path, int errnum = 0);
Error fileCreateError(const QString &path, int errnum = 0);
// error with the cause "not a plain file" (a FIFO, a device, a socket where a file was meant).
Error notAPlainFile(const Error &error);
// The cause of a failed file operation in German and English: "keine Berechtigung" /
// "permission denied" for EACCES, …; the system's own text where there is no German one.
std::pair<QString, QString> systemCause(int errnum);

} // namespace zor
