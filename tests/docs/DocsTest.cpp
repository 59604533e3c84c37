// The manual pages the build makes: pages that man shows without a warning and that name
// everything the table holds.
#include "app/ProgramHelp.h"
#include "cli/CommandTable.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <utility>

using namespace zor;

namespace {

const QString kOut = QStringLiteral(ZOR_BUILD_DIR "/docs/out");
const QStringList kPages{
    QStringLiteral("man/man1/zorcfg.1"), QStringLiteral("man/de/man1/zorcfg.1"),
    QStringLiteral("man/man1/zor48x24.1"), QStringLiteral("man/man1/zor-virtual-meter.1")};

struct ProcessRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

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
    if (groff.isEmpty() || mandoc.isEmpty()) return;
    for (const QString &page : kPages) {
        SCOPED_TRACE(page.toStdString());
        const QString path = QDir(kOut).filePath(page);
        ASSERT_TRUE(QFile::exists(path));
        const ProcessRun g = run(groff, {"-ww", "-man", "-Tutf8", path});
        EXPECT_EQ(g.exitCode, 0);
        EXPECT_EQ(g.err, QString());
        const ProcessRun m = run(mandoc, {"-T", "lint", path});
        EXPECT_EQ(m.exitCode, 0);
        EXPECT_EQ(m.out + m.err, QString());
    }
}

// The page as man shows it, without hyphenation or adjustment, so that words stay whole.
QString shown(const QString &page)
{
    const QString mandoc = QStandardPaths::findExecutable(QStringLiteral("mandoc"));
    return mandoc.isEmpty()
               ? QString()
               : run(mandoc, {"-T", "utf8", "-O", "width=400", QDir(kOut).filePath(page)})
                     .out.remove(QRegularExpression(QStringLiteral(".\b")));
}

TEST(ManualPages, ZorcfgsPageNamesEveryCommandOptionAndExitCode)
{
    for (const QString &page : {kPages[0], kPages[1]}) {
        SCOPED_TRACE(page.toStdString());
        const int l = page.contains(QLatin1String("/de/")) ? 0 : 1;
        const QString text = shown(page);
        ASSERT_FALSE(text.isEmpty());
        for (const cli::CommandSpec &c : cli::commandTable()) {
            EXPECT_TRUE(text.contains(QStringLiteral("zorcfg %1 ").arg(QLatin1String(c.name))))
                << c.name;
            EXPECT_TRUE(text.contains(say(c.examples, l).section(u'\n', 0, 0))) << c.name;
        }
        for (const cli::OptionSpec &o : cli::optionTable()) {
            const QRegularExpression whole(QRegularExpression::escape(QLatin1String(o.name)) +
                                           QStringLiteral("(?![\\w-])"));
            EXPECT_TRUE(text.contains(whole)) << o.name;
        }
        for (const cli::ExitCodeSpec &e : cli::exitCodeTable())
            EXPECT_TRUE(text.contains(say(e.meaning, l).section(u' ', 0, 2))) << int(e.code);
        EXPECT_TRUE(text.contains(QStringLiteral("support@")));
    }
}

TEST(ManualPages, TheOtherProgramsPagesNameEveryOption)
{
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

} // namespace
