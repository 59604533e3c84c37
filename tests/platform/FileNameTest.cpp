// File names that are not UTF-8 keep every byte on their way from the command line, a stored
// list or a dialog to the file system, and show with U+FFFD.
#include "platform/Error.h"
#include "platform/FileName.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace zor;

namespace {

// The names in folder as the system has them.
QList<QByteArray> entries(const QString &folder)
{
    QList<QByteArray> names;
    // A folder that cannot be opened leaves dir null, so the loop never runs and the list comes
    // back empty rather than failing.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    // Each name is kept as raw bytes, never decoded, so the test sees exactly what the file system
    // stores, including bytes that are not UTF-8.
    while (const dirent *entry = dir ? ::readdir(dir) : nullptr)
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    if (dir) ::closedir(dir);
    return names;
}

// Pairs the bytes a name has on disk with the text shownFileName must give for them, where each
// byte that cannot be decoded shows as U+FFFD.
struct NameCase
{
    const char *name;
    QByteArray bytes;
    QString shown;
};

TEST(FileName, KeepsEveryByteAndShowsWhatIsNotUtf8AsTheReplacementCharacter)
{
    const QString r = QString(QChar::ReplacementCharacter);
    const NameCase cases[] = {
        {"plain", "tank3.dig", QStringLiteral("tank3.dig")},
        {"UTF-8", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x93\x88.dig",
         QString::fromUtf8("Größe € 📈.dig")},
        {"a Latin-1 byte", "n\xffn.dig", "n" + r + "n.dig"},
        {"a lone continuation byte", "a\x80" "b", "a" + r + "b"},
        {"an overlong slash", "a\xc0\xaf" "b", "a" + r + r + "b"},
        {"an encoded surrogate", "\xed\xb3\xbf", r + r + r},
        {"a sequence cut short at the end", "x\xe2\x82", "x" + r + r},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = fileNameFromBytes(c.bytes);
        EXPECT_EQ(fileNameBytes(name), c.bytes);
        EXPECT_EQ(shownFileName(name), c.shown);
        // Joining text before and after the name must not disturb the undecodable bytes inside it.
        EXPECT_EQ(fileNameBytes(QStringLiteral("/d/") + name + QStringLiteral(".bak")),
                  "/d/" + c.bytes + ".bak")
            << "kept through string operations";
    }
    // A hand-built argv stands in for the command line, so argumentsOf must keep the byte in the
    // third argument that is not UTF-8.
    char arg0[] = "zorcfg", arg1[] = "show", arg2[] = "n\xffn.dig";
    char *argv[] = {arg0, arg1, arg2};
    EXPECT_EQ(fileNameBytes(argumentsOf(3, argv).at(2)), QByteArray("n\xffn.dig"));
}

TEST(FileName, AFileWithSuchANameIsWrittenReadAndFoundAgainByItsShownName)
{
    QTemporaryDir dir;
    // The path is built from bytes, so the byte that is not UTF-8 reaches the name unchanged.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/n\xffn.dig";
    const QString name = fileNameFromBytes(bytes);
    writeWholeFile(name, "20 lines\r\n");
    // The folder must hold the raw byte itself, not a U+FFFD written out as UTF-8.
    EXPECT_EQ(entries(dir.path()), QList<QByteArray>{"n\xffn.dig"});
    EXPECT_TRUE(fileExists(name));
    EXPECT_EQ(readWholeFile(name, 100), "20 lines\r\n");
    EXPECT_EQ(absoluteFileName(name), name);

    // As Qt's dialogs and stored lists hand it back: U+FFFD for the byte.
    const QString lossy = dir.path() + QStringLiteral("/n\uFFFDn.dig");
    // Only one file in the folder shows as this lossy name, so recoverFileName can map it back to
    // the real bytes.
    EXPECT_EQ(recoverFileName(lossy), name);
    EXPECT_EQ(readWholeFile(lossy, 100), "20 lines\r\n");
    // The error for a missing file names it as it is shown, with U+FFFD in place of the raw byte.
    try {
        readWholeFile(name + QStringLiteral(".gone"), 100);
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.message(1).contains(QStringLiteral("n\uFFFDn.dig.gone cannot be opened")))
            << e.what();
    }

    // Two files that show alike: neither is guessed.
    writeWholeFile(fileNameFromBytes(QFile::encodeName(dir.path()) + "/n\xfen.dig"), "other\r\n");
    // Once a second file shows with the same lossy name, recoverFileName cannot choose between
    // them and returns the lossy text unchanged.
    EXPECT_EQ(recoverFileName(lossy), lossy);
}

} // namespace
