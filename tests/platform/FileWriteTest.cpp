// Whole-file writes: atomic where the folder allows, in place where it does not, and never a
// half-written file reported as written.
#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "tests/support/FileConditions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace zor;

namespace {

// On a failed open this returns a marker instead of empty bytes, so an unreadable file never
// matches expected content.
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
// kOld is 26 bytes and kNew 40, so a new file cut short at the old length cannot pass for the new
// one.
const QByteArray kNew = "new contents, longer than the old ones\r\n";

// written tells which outcome is expected: the new content, or the old content left untouched with
// the create error.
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
        // The lambda accepts either success or exactly the create error's text. The content check
        // at 597 then decides which of the two outcomes was right for the case.
        const bool threw = !test::asOrdinaryUser({folder, path}, [&path] {
            try {
                writeWholeFile(path, kNew);
                return true;
            } catch (const Error &e) {
                return e.message() == fileCreateError(path).message();
            }
        });
        EXPECT_FALSE(threw) << "wrong outcome or error text";
        // Write permission is restored so the listing can be taken and the temporary folder can be
        // removed.
        QFile::setPermissions(folder, rx | QFile::WriteOwner);
        EXPECT_EQ(bytesOf(path), c.written ? kNew : kOld);
        // Exactly one file means nothing temporary was left beside the target.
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
        // The limit is 26 + 4 = 30 bytes, below the 40 bytes of kNew, so the write has to fail
        // partway.
        test::FileSizeLimit limit(kOld.size() + 4);
        ASSERT_TRUE(limit.active());
        try {
            writeWholeFile(path, kNew);
        } catch (const Error &e) {
            error = e.message(1);
        }
    }
    // The create error is expected with the size-limit reason added after it.
    EXPECT_EQ(error, fileCreateError(path).message(1) + QStringLiteral(": file too large (size limit reached)"));
    EXPECT_EQ(bytesOf(path), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

// lstat reports a link itself, not its target. A missing path gives 0, which matches no expected
// type.
mode_t typeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// What a write into something that is no regular file must leave: the same kind of file,
// and the content with whoever reads it.
struct SpecialCase
{
    const char *name;
    bool needsRoot; // mknod
    // Makes the file at path; a reader where one reads.
    std::function<std::unique_ptr<test::PathReader>(const QString &path)> make;
    mode_t type;
    // A non-empty cause is expected after the create error's text and a colon.
    const char *cause; // empty: written
};

TEST(WriteWholeFile, DevicesFifosAndSocketsAreWrittenIntoAndNeverReplaced)
{
    const auto node = [](dev_t device) {
        return [device](const QString &path) {
            EXPECT_EQ(::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, device), 0);
            return std::unique_ptr<test::PathReader>();
        };
    };
    const auto reader = [](test::PathReader::Kind kind) {
        return [kind](const QString &path) {
            auto r = std::make_unique<test::PathReader>(path, kind);
            EXPECT_TRUE(r->ready());
            return r;
        };
    };
    const SpecialCase cases[] = {
        {"a character device that takes everything (/dev/null)", true, node(makedev(1, 3)),
         S_IFCHR, ""},
        {"a character device that is full (/dev/full)", true, node(makedev(1, 7)), S_IFCHR,
         "no space left on the device"},
        {"a FIFO with a reader", false, reader(test::PathReader::Kind::Fifo), S_IFIFO, ""},
        {"a FIFO nobody reads", false,
         [](const QString &path) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
             return std::unique_ptr<test::PathReader>();
         },
         S_IFIFO, "a FIFO that no program reads from"},
        {"a socket with a listener", false, reader(test::PathReader::Kind::Socket), S_IFSOCK, ""},
        {"a folder", false,
         [](const QString &path) {
             EXPECT_TRUE(QDir().mkdir(path));
             return std::unique_ptr<test::PathReader>();
         },
         S_IFDIR, "is a folder"},
    };
    // More than a pipe holds: the writer must wait for its reader, not give up.
    const QByteArray big = kNew.repeated(8000);
    for (const SpecialCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The case is skipped rather than failed, because only root can call mknod.
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("skipped, needs root for mknod: %s\n", c.name);
            continue;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out"));
        const std::unique_ptr<test::PathReader> r = c.make(path);
        QString error;
        try {
            writeWholeFile(path, big);
        } catch (const Error &e) {
            error = e.message(1);
        }
        EXPECT_EQ(error, *c.cause ? fileCreateError(path).message(1) + QStringLiteral(": ") +
                                        QLatin1String(c.cause)
                                  : QString());
        // The same file type shows the write went into the node rather than replacing it with a
        // regular file.
        EXPECT_EQ(typeOf(path), c.type) << "replaced";
        if (r) {
            // The reader must have received every byte of the content, not just the part a pipe
            // holds at once.
            EXPECT_EQ(r->take(), big);
        }
        // Hidden and system entries are listed too, so a leftover temporary file or node would
        // show up.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                             QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("out")})
            << "no temporary file left";
    }
}

struct LinkCase
{
    const char *name;
    QStringList links; // each "name -> target", made in order
    const char *written; // the file the content lands in
};

TEST(WriteWholeFile, ALinkKeepsPointingWhereItDidAndItsTargetGetsTheContent)
{
    const LinkCase cases[] = {
        {"to a file by its absolute path", {"out -> @/real"}, "real"},
        {"to a file by a relative path", {"out -> sub/real"}, "sub/real"},
        {"to a link to a file", {"hop -> real", "out -> hop"}, "real"},
        {"to a file not there yet", {"out -> sub/new"}, "sub/new"},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // Both possible targets exist beforehand with the old content. Only the one named in
        // written must change.
        for (const char *file : {"real", "sub/real"})
            put(dir.filePath(QLatin1String(file)), kOld);
        for (const QString &link : c.links) {
            const QStringList parts = link.split(QStringLiteral(" -> "));
            QString target = parts[1];
            target.replace(u'@', dir.path());
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                                QFile::encodeName(dir.filePath(parts[0])).constData()),
                      0);
        }
        const QString out = dir.filePath(QStringLiteral("out"));
        // The target recorded before the write must read the same afterwards, so the link is
        // neither retargeted nor replaced.
        const QString before = QFile::symLinkTarget(out);
        writeWholeFile(out, kNew);
        EXPECT_EQ(typeOf(out), mode_t(S_IFLNK));
        EXPECT_EQ(QFile::symLinkTarget(out), before);
        EXPECT_EQ(bytesOf(dir.filePath(QLatin1String(c.written))), kNew);
    }
}

TEST(AppendToFile, AppendsWholeLinesOrLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite-pending.jsonl"));
    appendToFile(path, "{\"a\":1}\n"); // made when missing
    appendToFile(path, "{\"b\":2}\n");
    EXPECT_EQ(bytesOf(path), QByteArray("{\"a\":1}\n{\"b\":2}\n"));
    {
        // The file already holds 16 bytes, so a 20-byte limit leaves 4 bytes. The 34-byte line
        // must fail without any of it being appended.
        test::FileSizeLimit full(20);
        ASSERT_TRUE(full.active());
        EXPECT_THROW(appendToFile(path, "{\"c\":\"longer than the room left\"}\n"), Error);
    }
    EXPECT_EQ(bytesOf(path), QByteArray("{\"a\":1}\n{\"b\":2}\n")) << "no half line";
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Even with a reader ready on the FIFO, appending is refused because the path is not a plain
    // file.
    test::PathReader reader(fifo, test::PathReader::Kind::Fifo);
    try {
        appendToFile(fifo, "x\n");
        ADD_FAILURE() << "appended to a FIFO";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(1), fileCreateError(fifo).message(1) + QStringLiteral(": not a plain file"));
    }
}

} // namespace
