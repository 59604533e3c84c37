/*
 * Converts file names between the system's raw bytes and QString without losing any byte:
 * well-formed UTF-8 decodes as usual, and every other byte becomes a lone surrogate that
 * fileNameBytes turns back into that byte. shownFileName puts U+FFFD in place of those surrogates
 * for display. recoverFileName undoes that loss by matching each path part that names nothing
 * against the entries of its folder, read with opendir. The existence checks call stat on the
 * converted bytes.
 */
#include "platform/FileName.h"

#include <QDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zor {

namespace {

// Only bytes of 0x80 or more can fail to decode, since utf8At takes anything below as one
// character; 0xFF therefore becomes U+DCFF, and the whole range is U+DC80 … U+DCFF.
constexpr char16_t kKeptByte = 0xDC00; // + the byte: 0xDC80 … 0xDCFF

// The code point of the well-formed UTF-8 sequence at bytes[i] and its length; length 0 when
// there is none (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
std::pair<char32_t, int> utf8At(const QByteArray &bytes, qsizetype i)
{
    // Reads past the end as 0, which fails the continuation test, so a sequence cut off at the end
    // of bytes gives length 0.
    const auto byte = [&](qsizetype k) { return k < bytes.size() ? quint8(bytes[k]) : 0u; };
    const unsigned lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    for (int k = 1; k < length; ++k) {
        const unsigned next = byte(i + k);
        if ((next & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms by the least value each length may encode: C0 80 decodes to 0, below
    // 0x80, so both bytes are kept one by one. Encoded surrogates are refused too, so a lone
    // surrogate in the result can only come from a kept byte.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, length};
}

bool isKeptByte(QChar c)
{
    // Only lone low surrogates in the kept range count; callers skip real surrogate pairs before
    // asking.
    return c.unicode() >= kKeptByte + 0x80 && c.unicode() <= kKeptByte + 0xFF;
}

bool existsAt(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0;
}

// The entry of folder whose name shows as shown; empty unless exactly one does.
QString entryShownAs(const QString &folder, const QString &shown)
{
    // An empty folder stands for the current directory, which is where the first part of a
    // relative name is looked up.
    DIR *dir = ::opendir(fileNameBytes(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir) return {};
    QString found;
    int matches = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = fileNameFromBytes(QByteArray(entry->d_name));
        // Compares shown forms, so any byte that is not UTF-8 matches a U+FFFD in shown; when two
        // entries look alike, the empty result stops a guess between them.
        if (shownFileName(name) == shown) {
            found = name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? found : QString();
}

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto [c, length] = utf8At(bytes, i);
        if (length == 0) {
            // Each byte of a failed sequence is kept on its own, and decoding starts again at the
            // next byte: E2 82 followed by "a" keeps two bytes, then decodes "a".
            name += QChar(char16_t(kKeptByte + quint8(bytes[i])));
            ++i;
            continue;
        }
        const char32_t one[] = {c};
        name += QString::fromUcs4(one, 1);
        i += length;
    }
    return name;
}

QByteArray fileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        const QChar c = name[i];
        // A pair is one character above U+FFFF and goes to toUtf8 whole; only a lone surrogate in
        // the kept range turns back into its byte, so U+DCFF minus 0xDC00 gives 0xFF.
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (!pair && isKeptByte(c)) {
            bytes += char(c.unicode() - kKeptByte);
            ++i;
            continue;
        }
        const qsizetype length = pair ? 2 : 1;
        bytes += name.mid(i, length).toUtf8();
        i += length;
    }
    return bytes;
}

QString shownFileName(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The low half of a pair is stepped over, so it is never mistaken for a kept byte.
        if (shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate())
            ++i;
        else if (isKeptByte(shown[i]))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

QString recoverFileName(const QString &name)
{
    // A name without U+FFFD, or one that already names something, is returned as it is; only a
    // missing name is rebuilt part by part.
    if (!name.contains(QChar::ReplacementCharacter) || existsAt(fileNameBytes(name))) return name;
    const QStringList parts = name.split(u'/');
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        const QString candidate = i == 0 ? part : path + u'/' + part;
        // A part is replaced only if it holds U+FFFD and the path built so far plus that part
        // names nothing; the replacement is the single entry of that folder that shows the same.
        if (part.contains(QChar::ReplacementCharacter) && !existsAt(fileNameBytes(candidate))) {
            // For "/a/b", parts[0] is empty, so path stays empty and the root folder "/" is
            // searched for "a".
            part = entryShownAs(i == 0 ? QString() : path.isEmpty() ? QStringLiteral("/") : path,
                                part);
            // If any part does not match exactly one entry, the whole original name is returned
            // unchanged.
            if (part.isEmpty()) return name;
        }
        path = i == 0 ? part : path + u'/' + part;
    }
    return path;
}

QString absoluteFileName(const QString &name)
{
    if (name.startsWith(u'/')) return QDir::cleanPath(name);
    QByteArray here(4096, '\0');
    // When getcwd fails, for instance on a working folder longer than the 4096-byte buffer, name
    // is only cleaned and stays relative.
    if (!::getcwd(here.data(), size_t(here.size()))) return QDir::cleanPath(name);
    // Cuts the buffer at its terminating zero before the bytes are decoded, so no padding reaches
    // the name.
    here.truncate(qsizetype(qstrlen(here.constData())));
    return QDir::cleanPath(fileNameFromBytes(here) + u'/' + name);
}

bool fileExists(const QString &name)
{
    return existsAt(fileNameBytes(name));
}

bool isPlainFile(const QString &name)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts as plain, while a missing file gives
    // false.
    return ::stat(fileNameBytes(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace zor
