/*
 * Builds the program's bilingual errors: conversion and file errors in the toolkit's wording, and
 * a German and English cause for a system error number. fileOpenError and fileCreateError attach
 * that cause through withSystemCause, which leaves the error without a cause when the number is 0.
 * File names pass through shownFileName, so a byte that is not UTF-8 appears in the message as
 * U+FFFD.
 */
#include "platform/Error.h"

#include "platform/FileName.h"

#include <cerrno>
#include <cstring>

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

std::pair<QString, QString> systemCause(int errnum)
{
    struct Cause
    {
        int errnum;
        const char *de;
        const char *en;
    };
    // Searched in order for the first matching number; EACCES and EPERM share one wording, so both
    // kinds of refusal read alike to the user.
    static const Cause causes[] = {
        {ENOENT, "Datei oder Ordner nicht vorhanden", "no such file or folder"},
        {EACCES, "keine Berechtigung", "permission denied"},
        {EPERM, "keine Berechtigung", "permission denied"},
        {EISDIR, "ist ein Ordner", "is a folder"},
        {ENOTDIR, "ein Teil des Pfades ist kein Ordner", "a part of the path is not a folder"},
        {ENOSPC, "kein Platz mehr auf dem Gerät", "no space left on the device"},
        {EDQUOT, "Speicherkontingent erschöpft", "disk quota exceeded"},
        {EFBIG, "Datei zu groß (Größengrenze erreicht)", "file too large (size limit reached)"},
        {EROFS, "Dateisystem nur lesbar", "read-only file system"},
        {ELOOP, "zu viele symbolische Verknüpfungen", "too many symbolic links"},
        {ENAMETOOLONG, "Name zu lang", "name too long"},
        {EIO, "Ein-/Ausgabefehler", "input/output error"},
        {EPIPE, "der Leser hat geschlossen", "the reader has closed"},
    };
    for (const Cause &c : causes)
        if (c.errnum == errnum) return {QString::fromUtf8(c.de), QString::fromUtf8(c.en)};
    // Any number not in the table, EBUSY for one, gets the system's own message, decoded from the
    // local 8-bit encoding, as both the German and the English cause.
    const QString text = QString::fromLocal8Bit(std::strerror(errnum));
    return {text, text};
}

Error notAPlainFile(const Error &error)
{
    // Keeps the given error's text and replaces any cause it had, so fileOpenError(path) becomes
    // "file … cannot be opened: not a plain file".
    return error.withCause(QStringLiteral("keine gewöhnliche Datei"),
                           QStringLiteral("not a plain file"));
}

namespace {

Error withSystemCause(const Error &e, int errnum)
{
    // 0 is the default errnum of fileOpenError and fileCreateError: the error then has no cause,
    // and message(language) ends without a colon.
    if (errnum == 0) return e;
    const auto [german, english] = systemCause(errnum);
    return e.withCause(german, english);
}

} // namespace

Error fileOpenError(const QString &path, int errnum)
{
    // shownFileName is used for the text, so the message shows U+FFFD rather than the lone
    // surrogate that keeps a byte that is not UTF-8.
    return withSystemCause(
        Error::toolkit(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(shownFileName(path)),
                       QStringLiteral("file %1 cannot be opened").arg(shownFileName(path))),
        errnum);
}

Error fileCreateError(const QString &path, int errnum)
{
    return withSystemCause(
        Error::toolkit(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(shownFileName(path)),
                       QStringLiteral("file %1 cannot be created").arg(shownFileName(path))),
        errnum);
}

} // namespace zor
