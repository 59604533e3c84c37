// Whole-file writes: atomic where the folder allows, in place where it does not, and never a
// half-written file reported as written.
#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "tests/support/FileConditions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace zor;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kOld = "old contents of the file\r\n";
const QByteArray kNew = "new contents, longer than the old ones\r\n";

struct FolderCase
{
    const char *name;
    QFile::Permissions folder;
    QFile::Permissions file;
    bool written;
};

TEST(WriteWholeFile, WritesAtomicallyOrInPlaceAndElseLeavesTheOldFile)
{
    const auto rx = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                    QFile::ReadOther | QFile::ExeOther;
    const auto rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto r = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const FolderCase cases[] = {
        {"writable folder", rx | QFile::WriteOwner, rw, true},
        {"folder not writable, file writable", rx, rw, true},
        {"neither writable", rx, r, false},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile::setPermissions(dir.path(), rx | QFile::WriteOwner); // the user below must get in
        const QString folder = dir.filePath(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/initdig.txt");
        put(path, kOld);
        ASSERT_TRUE(QFile::setPermissions(path, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        const bool threw = !test::asOrdinaryUser({folder, path}, [&path] {
            try {
                writeWholeFile(path, kNew);
                return true;
            } catch (const Error &e) {
                return e.message() == fileCreateError(path).message();
            }
        });
        EXPECT_FALSE(threw) << "wrong outcome or error text";
        QFile::setPermissions(folder, rx | QFile::WriteOwner);
        EXPECT_EQ(bytesOf(path), c.written ? kNew : kOld);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << "no temporary file left";
    }
}

TEST(WriteWholeFile, AFullDiskKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("series.csv"));
    put(path, kOld);
    std::optional<QString> error;
    {
        test::FileSizeLimit limit(kOld.size() + 4);
        ASSERT_TRUE(limit.active());
        try {
            writeWholeFile(path, kNew);
        } catch (const Error &e) {
            error = e.message(1);
        }
    }
    EXPECT_EQ(error, fileCreateError(path).message(1));
    EXPECT_EQ(bytesOf(path), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

} // namespace
