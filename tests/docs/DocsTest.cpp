// The manual pages and the bash completion the build makes: pages that man shows without a
// warning and that name everything the table holds, and a completion that offers what fits.
#include "app/ProgramHelp.h"
#include "cli/CommandTable.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

using namespace zor;

namespace {

// The build output directory, taken from the compile definition, that holds the generated manual
// pages and the completion script.
const QString kOut = QStringLiteral(ZOR_BUILD_DIR "/docs/out");
// Tests address pages by position: 0 and 1 are zorcfg's English and German pages, and 2 and 3
// belong to the other two programs.
const QStringList kPages{
    QStringLiteral("man/man1/zorcfg.1"), QStringLiteral("man/de/man1/zorcfg.1"),
    QStringLiteral("man/man1/zor48x24.1"), QStringLiteral("man/man1/zor-virtual-meter.1")};

struct ProcessRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Returns exitCode −1 with empty texts when waitForFinished fails, which happens after 60 seconds
// or when the program never started. Both streams are decoded as UTF-8.
ProcessRun run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ProcessRun r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A missing tool records a non-fatal failure and returns an empty path, which the caller checks.
QString tool(const char *name, const char *package)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is missing (Debian: " << package
                                 << "; scripts/test.sh installs it)";
    return path;
}

TEST(ManualPages, RenderWithoutAWarning)
{
    const QString groff = tool("groff", "groff-base");
    const QString mandoc = tool("mandoc", "mandoc");
    // The failure is already recorded by tool, and returning keeps the test from starting empty
    // program paths.
    if (groff.isEmpty() || mandoc.isEmpty()) return;
    for (const QString &page : kPages) {
        SCOPED_TRACE(page.toStdString());
        const QString path = QDir(kOut).filePath(page);
        ASSERT_TRUE(QFile::exists(path));
        // -ww turns on all groff warnings, so any text on stderr, not only the exit code, fails
        // the page.
        const ProcessRun g = run(groff, {"-ww", "-man", "-Tutf8", path});
        EXPECT_EQ(g.exitCode, 0);
        EXPECT_EQ(g.err, QString());
        // mandoc lint writes its findings to either stream, so both together must be empty.
        const ProcessRun m = run(mandoc, {"-T", "lint", path});
        EXPECT_EQ(m.exitCode, 0);
        EXPECT_EQ(m.out + m.err, QString());
    }
}

// The page as man shows it, without hyphenation or adjustment, so that words stay whole.
QString shown(const QString &page)
{
    const QString mandoc = QStandardPaths::findExecutable(QStringLiteral("mandoc"));
    // The regex drops each character that is followed by a backspace, removing man's overstrike
    // bold and underline so plain text can be searched. A width of 400 keeps lines from wrapping.
    // An empty result when mandoc is missing is caught by the callers' ASSERT_FALSE.
    return mandoc.isEmpty()
               ? QString()
               : run(mandoc, {"-T", "utf8", "-O", "width=400", QDir(kOut).filePath(page)})
                     .out.remove(QRegularExpression(QStringLiteral(".\b")));
}

TEST(ManualPages, ZorcfgsPageNamesEveryCommandOptionAndExitCode)
{
    for (const QString &page : {kPages[0], kPages[1]}) {
        SCOPED_TRACE(page.toStdString());
        // The language index handed to say: 0 for the German page and 1 otherwise.
        const int l = page.contains(QLatin1String("/de/")) ? 0 : 1;
        const QString text = shown(page);
        ASSERT_FALSE(text.isEmpty());
        for (const cli::CommandEntry &c : cli::commandTable()) {
            // The trailing blank makes the command match only as a whole word after "zorcfg".
            EXPECT_TRUE(text.contains(QStringLiteral("zorcfg %1 ").arg(QLatin1String(c.name))))
                << c.name;
            // Only the first line of each example has to appear.
            EXPECT_TRUE(text.contains(say(c.examples, l).section(u'\n', 0, 0))) << c.name;
        }
        for (const cli::OptionEntry &o : cli::optionTable()) {
            // The lookahead rejects a match that continues with a word character or a hyphen, so
            // an option that is a prefix of a longer one is not counted by accident.
            const QRegularExpression whole(QRegularExpression::escape(QLatin1String(o.name)) +
                                           QStringLiteral("(?![\\w-])"));
            EXPECT_TRUE(text.contains(whole)) << o.name;
        }
        for (const cli::ExitCodeEntry &e : cli::exitCodeTable())
            EXPECT_TRUE(text.contains(say(e.meaning, l).section(u' ', 0, 2))) << int(e.code);
        EXPECT_TRUE(text.contains(QStringLiteral("support@")));
    }
}

TEST(ManualPages, TheOtherProgramsPagesNameEveryOption)
{
    // Pairs each page with its program's help table. Every option is looked up by its last name,
    // prefixed with "--".
    for (const auto &[page, help] : {std::pair{kPages[2], &app::desktopProgramHelp()},
                                     std::pair{kPages[3], &app::virtualMeterHelp()}}) {
        SCOPED_TRACE(page.toStdString());
        const QString text = shown(page);
        ASSERT_FALSE(text.isEmpty());
        for (const app::ProgramOption &o : help->options)
            EXPECT_TRUE(text.contains(QStringLiteral("--") + o.names.last()))
                << o.names.last().toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("support@")));
    }
}

// ---- completion ------------------------------------------------------------------------------

struct CompletionCase
{
    const char *line;     // the words before the cursor and the word at it, blank-separated;
                          // "_" for an empty word
    const char *expected; // the replies, sorted and blank-separated
    bool atLeast = false; // the replies include these (the machine's devices vary)
};

class Completion : public ::testing::Test
{
protected:
    // The working directory for the completion. QTemporaryDir deletes it when the fixture is
    // destroyed.
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // File names with mixed case extensions and of several kinds, so the cases can show which
        // files each option offers: .dig and .DIG for commands, .svg for --output, .csv for --log.
        for (const char *file : {"tank3.dig", "old.DIG", "notes.txt", "curve.svg", "log.csv"}) {
            QFile f(dir.filePath(QLatin1String(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // zorcfg history as the completion asks it: an ID first on every line.
        QFile stub(dir.filePath(QStringLiteral("zorcfg")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The stub answers only "history" and exits 2 otherwise. Its two lines supply the IDs 17
        // and 9 that report completion offers.
        stub.write("#!/bin/sh\n"
                   "[ \"$1\" = history ] || exit 2\n"
                   "echo '17  2024-05-06 08:00:00  zorcfg  write  COM1  done'\n"
                   "echo '9  2024-05-06 07:00:00  zor48x24  read  COM2  done'\n");
        stub.close();
        // Without the owner execute bit, the stub could not be run.
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }

    // The replies to the line, sorted.
    QStringList complete(const QString &line)
    {
        // "_" becomes an empty word, the state of a word at the cursor when nothing has been typed
        // yet.
        QStringList words = line.split(u' ');
        for (QString &w : words)
            if (w == QLatin1String("_")) w.clear();
        // The first word becomes the stub's path, so the command line the completion sees names
        // the stub written in SetUp.
        words[0] = dir.filePath(QStringLiteral("zorcfg"));
        // Positional arguments carry the inputs: $1 is the completion file and $2 the directory to
        // cd into, so file completion lists the test files. $3 is the cursor word's index, and the
        // remaining arguments become COMP_WORDS. Replies print one per line.
        const QString script =
            QStringLiteral("source \"$1\"; cd \"$2\"; COMP_CWORD=$3; shift 3; COMP_WORDS=(\"$@\"); "
                           "_zorcfg; printf '%s\\n' \"${COMPREPLY[@]}\"");
        const ProcessRun r =
            run(QStringLiteral("bash"),
                QStringList{"-c", script, "bash", kOut + QStringLiteral("/completion/zorcfg"),
                            dir.path(), QString::number(words.size() - 1)} +
                    words);
        EXPECT_EQ(r.err, QString()) << line.toStdString();
        // SkipEmptyParts turns no replies into an empty list, which matches rows whose expected
        // text is "".
        QStringList replies = r.out.split(u'\n', Qt::SkipEmptyParts);
        replies.sort();
        return replies;
    }
};

// Rows with a separate "=" mirror how bash splits COMP_WORDS, because '=' is in its default
// COMP_WORDBREAKS.
TEST_F(Completion, OffersWhatFitsWhereTheCursorIs)
{
    // clang-format off
    const CompletionCase cases[] = {
        {"zorcfg _",                          "calibrate fleet history plot ports probe read report restore series show verify write"},
        {"zorcfg wr",                         "write"},
        {"zorcfg --lang en --json s",         "series show"},
        {"zorcfg --lang _",                   "de en"},
        {"zorcfg --l",                        "--lang"},
        {"zorcfg write --port _",             "COM1 COM2 COM3 COM4"},
        {"zorcfg write --port = C",           "COM1 COM2 COM3 COM4"},
        {"zorcfg ports --unassign _",         "COM1 COM2 COM3 COM4"},
        {"zorcfg ports --assign _",           "COM1= COM2= COM3= COM4="},
        {"zorcfg ports --assign COM2 = /dev/tt", "/dev/tty", true},
        {"zorcfg read --device /dev/tt",      "/dev/tty", true},
        {"zorcfg write _",                    "old.DIG sub tank3.dig"},
        {"zorcfg --port COM2 write t",        "tank3.dig"},
        {"zorcfg write tank3.dig _",          ""},
        {"zorcfg write tank3.dig --v",        "--verify"},
        {"zorcfg show tank3.dig --",          "--help --json --lang --test"},
        {"zorcfg read -o _",                  "old.DIG sub tank3.dig"},
        {"zorcfg plot tank3.dig --output _",  "curve.svg sub"},
        {"zorcfg series tank3.dig --log _",   "log.csv sub"},
        {"zorcfg report -o _",                "sub"},
        {"zorcfg report _",                   "17 9 last"},
        {"zorcfg restore --port COM1 l",      "last"},
        {"zorcfg history -n _",               ""},
        {"zorcfg show -- _",                  "old.DIG sub tank3.dig"},
    };
    // clang-format on
    for (const CompletionCase &c : cases) {
        SCOPED_TRACE(c.line);
        const QStringList replies = complete(QString::fromUtf8(c.line));
        const QStringList expected = QString::fromUtf8(c.expected).split(u' ', Qt::SkipEmptyParts);
        // Exact rows must match the sorted list in full. atLeast rows accept extra replies as long
        // as each expected one is present.
        if (!c.atLeast) {
            EXPECT_EQ(replies, expected);
            continue;
        }
        for (const QString &e : expected)
            EXPECT_TRUE(replies.contains(e)) << e.toStdString();
    }
}

} // namespace
