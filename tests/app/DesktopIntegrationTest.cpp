// What `cmake --install` gives the desktop: the entry that opens .dig files with the program and
// the type that makes a file a .dig file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Installs the build once for the whole suite into a scratch prefix that every test reads files
// from; when the install fails, each test stops at its first assertion and shows the install's
// standard error.
class Installed : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite; the install runs to its end here, so every
    // test sees a finished tree.
    static void SetUpTestSuite()
    {
        s_prefix = new QTemporaryDir;
        QProcess install;
        install.start(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), QStringLiteral(ZOR_BUILD_DIR),
                       QStringLiteral("--prefix"), s_prefix->path()});
        // True only when cmake ended within 120000 ms (two minutes) and exited with 0; a timeout
        // makes waitForFinished return false, so the tests treat the install as failed.
        s_installed = install.waitForFinished(120000) && install.exitCode() == 0;
        // Kept so that each test's failing assertion can print why the install failed.
        s_installLog = QString::fromLocal8Bit(install.readAllStandardError());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the prefix and all that was installed into it.
        delete s_prefix;
        s_prefix = nullptr;
    }
    static QString installed(const QString &relative)
    {
        // Joins a path under the prefix, e.g. "bin/zorcfg" gives "<prefix>/bin/zorcfg"; only valid
        // between set-up and tear-down, while s_prefix is not null.
        return QDir(s_prefix->path()).filePath(relative);
    }

    // Static because gtest builds a new fixture object for each test, while the install is shared
    // by all of them.
    static QTemporaryDir *s_prefix;
    static bool s_installed;
    static QString s_installLog;
};

QTemporaryDir *Installed::s_prefix = nullptr;
bool Installed::s_installed = false;
QString Installed::s_installLog;

TEST_F(Installed, TheDesktopEntryIsValidAndOpensDigFiles)
{
    ASSERT_TRUE(s_installed) << s_installLog.toStdString();
    const QString entry = installed(QStringLiteral("share/applications/zor48x24.desktop"));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails the test instead of skipping it, so the entry is never passed
    // unchecked.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing (Debian: desktop-file-utils)";
    QProcess validate;
    validate.start(validator, {entry});
    ASSERT_TRUE(validate.waitForFinished(30000));
    const QString report = QString::fromLocal8Bit(validate.readAllStandardOutput() +
                                                  validate.readAllStandardError());
    EXPECT_EQ(validate.exitCode(), 0) << report.toStdString();
    // The validator must be silent: a hint or warning printed with exit code 0 still fails.
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();

    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Whole lines are compared, so each key must stand alone on its line with nothing after it; a
    // file with CRLF endings would keep '\r' on each line and fail.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=zor48x24 %f")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=application/x-zor48x24-dig;")));
}

TEST_F(Installed, TheTypeOfDigFilesIsWellFormed)
{
    ASSERT_TRUE(s_installed) << s_installLog.toStdString();
    QFile f(installed(QStringLiteral("share/mime/packages/zor48x24.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString type;
    QStringList globs;
    // Walks every start element: the last mime-type's type attribute is kept, and every glob
    // pattern is collected in file order.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QStringLiteral("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs << xml.attributes().value(QStringLiteral("pattern")).toString();
    }
    // Checked after the loop because a malformed file stops the reader early with only part of the
    // elements seen.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-zor48x24-dig"));
    // Exactly one pattern, "*.dig"; any second glob makes the list differ.
    EXPECT_EQ(globs, QStringList{QStringLiteral("*.dig")});
}

TEST_F(Installed, TheProgramsIconManualPagesAndCompletionAreThere)
{
    ASSERT_TRUE(s_installed) << s_installLog.toStdString();
    // Only presence is checked here; the content of these files is checked by other tests.
    for (const char *file : {"bin/zor48x24", "bin/zorcfg", "bin/zor-virtual-meter",
                             "share/icons/hicolor/scalable/apps/zor48x24.svg",
                             "share/man/man1/zorcfg.1", "share/man/de/man1/zorcfg.1",
                             "share/man/man1/zor48x24.1", "share/man/man1/zor-virtual-meter.1",
                             "share/bash-completion/completions/zorcfg",
                             "share/zor48x24/zorcfg.schema.json"})
        EXPECT_TRUE(QFile::exists(installed(QString::fromLatin1(file)))) << file;
}

// The manual names the schema where this install put it, under its prefix.
TEST_F(Installed, TheManualNamesTheSchemaUnderTheInstallsPrefix)
{
    ASSERT_TRUE(s_installed) << s_installLog.toStdString();
    // The absolute schema path under this scratch prefix must appear in both pages, so their text
    // has to come from the prefix given to the install and not from CMake's default of /usr/local.
    const QString schema = installed(QStringLiteral("share/zor48x24/zorcfg.schema.json"));
    ASSERT_TRUE(QFile::exists(schema));
    for (const char *page : {"share/man/man1/zorcfg.1", "share/man/de/man1/zorcfg.1"}) {
        QFile f(installed(QLatin1String(page)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page;
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(schema)) << page;
        EXPECT_FALSE(text.contains(QStringLiteral("/usr/local/"))) << page;
    }
}

TEST_F(Installed, EveryProgramAnswersVersionAndHelpWithoutADisplay)
{
    ASSERT_TRUE(s_installed) << s_installLog.toStdString();
    // As on a build host or in a man-page tool: no display and no platform chosen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed, a program that needs a GUI platform before it answers --version or
    // --help cannot start, and the test fails.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    for (const char *program : {"zor48x24", "zorcfg", "zor-virtual-meter"}) {
        SCOPED_TRACE(program);
        const QString path = installed(QStringLiteral("bin/") + QLatin1String(program));
        QProcess version;
        version.setProcessEnvironment(environment);
        version.start(path, {QStringLiteral("--version")});
        ASSERT_TRUE(version.waitForFinished(30000));
        EXPECT_EQ(version.exitCode(), 0);
        // Expected output is the program's name, one space and the project version, e.g. "zorcfg "
        // ZOR_VERSION.
        EXPECT_EQ(QString::fromLocal8Bit(version.readAllStandardOutput()).trimmed(),
                  QLatin1String(program) + QStringLiteral(" " ZOR_VERSION));
        QProcess help;
        QProcessEnvironment english = environment;
        english.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // zorcfg's language
        help.setProcessEnvironment(english);
        help.start(path, {QStringLiteral("--help")});
        ASSERT_TRUE(help.waitForFinished(30000));
        EXPECT_EQ(help.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("--version")));
        // As GNU tools do, the help ends with where to report problems.
        EXPECT_TRUE(text.trimmed().section(u'\n', -2).startsWith(QStringLiteral("Report bugs to: ")))
            << text.toStdString();
    }
}

} // namespace
