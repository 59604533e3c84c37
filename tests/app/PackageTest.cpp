// The Debian package as a user gets it: made from this build by packaging/make-deb.sh (as
// scripts/package.sh makes it), unpacked into a scratch root and checked with the tools a
// distribution checks packages with.
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// Outcome of one child process, kept so that a failing assertion can print everything it wrote.
struct Ran
{
    // True only when the process ended within the wait and exited normally, not by a signal or
    // crash.
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks for up to 120000 ms and decodes both streams as UTF-8; a program that cannot start or
// ends by a signal leaves finished false.
Ran run(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    r.finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Formats a result for failure messages as "exit <code>", a newline, then standard output followed
// by standard error.
std::string shown(const Ran &r)
{
    return QStringLiteral("exit %1\n%2%3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// The attribute or text of the first element of that name in an XML file.
QString xmlValue(const QString &path, const QString &element, const QString &attribute = {})
{
    // Empty when the file cannot be opened or no element has that name; with an attribute given, a
    // missing attribute also gives empty.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            return attribute.isEmpty() ? xml.readElementText()
                                       : xml.attributes().value(attribute).toString();
    }
    return {};
}

// Builds and unpacks the .deb once per suite; SetUp asserts s_made, so when packaging failed every
// test fails at once and prints the whole log.
class Package : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Holds the .deb and, under "root", its unpacked tree; removed in TearDownTestSuite.
        s_dir = new QTemporaryDir;
        const Ran made = run(QStringLiteral("bash"),
                             {QStringLiteral(ZOR_SOURCE_DIR "/packaging/make-deb.sh"),
                              QStringLiteral(ZOR_BUILD_DIR), s_dir->path()});
        s_log = shown(made);
        // make-deb.sh prints the path of the package it made on standard output; on failure the
        // suite returns early with s_made still false.
        if (!made.finished || made.exitCode != 0) return;
        s_deb = made.out.trimmed();
        // dpkg-deb -x extracts the file tree without installing it or running any package scripts.
        const Ran unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), s_deb, root()});
        s_made = unpacked.finished && unpacked.exitCode == 0;
        if (!s_made) s_log += shown(unpacked);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_made) << s_log; }

    static QString root() { return s_dir->filePath(QStringLiteral("root")); }
    // e.g. installed("bin/zorcfg") gives "<dir>/root/usr/bin/zorcfg".
    static QString installed(const QString &path) { return root() + QStringLiteral("/usr/") + path; }
    // dpkg-deb -f prints the value of one control field, trimmed of surrounding whitespace.
    static QString field(const char *name)
    {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QLatin1String(name)})
            .out.trimmed();
    }
    // Empty unless exactly one *.metainfo.xml is installed, so both zero files and two files fail
    // the tests that assert it is not empty.
    static QString metainfo()
    {
        const QStringList found = QDir(installed(QStringLiteral("share/metainfo")))
                                      .entryList({QStringLiteral("*.metainfo.xml")}, QDir::Files);
        return found.size() == 1 ? installed(QStringLiteral("share/metainfo/") + found.first())
                                 : QString();
    }

    static QTemporaryDir *s_dir;
    static bool s_made;
    static QString s_deb;
    static std::string s_log;
};

QTemporaryDir *Package::s_dir = nullptr;
bool Package::s_made = false;
QString Package::s_deb;
std::string Package::s_log;

TEST_F(Package, TheVersionIsTheProjectsEverywhere)
{
    // e.g. "amd64" gives the expected file name "zor48x24_<version>_amd64.deb".
    const QString arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
    EXPECT_EQ(QFileInfo(s_deb).fileName(), QStringLiteral("zor48x24_" ZOR_VERSION "_") + arch + QStringLiteral(".deb"));
    EXPECT_EQ(field("Package"), QStringLiteral("zor48x24"));
    EXPECT_EQ(field("Version"), QStringLiteral(ZOR_VERSION));
    EXPECT_EQ(field("Architecture"), arch);
    ASSERT_FALSE(metainfo().isEmpty());
    EXPECT_EQ(xmlValue(metainfo(), QStringLiteral("release"), QStringLiteral("version")),
              QStringLiteral(ZOR_VERSION));
}

TEST_F(Package, TheDependenciesAreTheLibrariesTheProgramsLink)
{
    // Found by dpkg-shlibdeps, with versions from the libraries' symbols; the SQLite driver is a
    // plugin no binary names.
    const QString depends = field("Depends");
    // "(>=" demands a versioned dependency for each linked library; the SQLite plugin is matched
    // by its name alone.
    for (const char *library : {"libc6 (>=", "libqt6core6 (>=", "libqt6widgets6 (>=",
                                "libqt6serialport6 (>=", "libqt6svg6 (>=", "libqt6sql6 (>=",
                                "libqt6sql6-sqlite"})
        EXPECT_TRUE(depends.contains(QLatin1String(library))) << library << " in " << depends.toStdString();
}

TEST_F(Package, TheInstalledProgramsRunOnTheSystemsQt)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropped so the installed programs cannot pick up libraries from the build tree and must run
    // on the system's Qt.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    for (const char *program : {"zorcfg", "zor48x24", "zor-virtual-meter"}) {
        const Ran version = run(installed(QStringLiteral("bin/")) + QLatin1String(program),
                                {QStringLiteral("--version")}, env);
        EXPECT_EQ(version.exitCode, 0) << program << ": " << shown(version);
        EXPECT_EQ(version.out.trimmed(), QLatin1String(program) + QStringLiteral(" " ZOR_VERSION));
    }
}

TEST_F(Package, TheIconIsThereAtEveryThemeSize)
{
    EXPECT_TRUE(QFile::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/zor48x24.svg"))));
    // The fixed-size PNG directories of the hicolor theme, beside the scalable SVG.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/zor48x24.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        // Drawn, not blank: the tile's corner is transparent, its middle is not.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        // The centre pixel, e.g. (8, 8) for the 16-pixel icon, must be fully opaque.
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    }
}

TEST_F(Package, TheMetainfoNamesTheInstalledEntryAndType)
{
    ASSERT_FALSE(metainfo().isEmpty());
    // The launchable element's text names the desktop entry, which must exist under
    // share/applications.
    const QString entry = xmlValue(metainfo(), QStringLiteral("launchable"));
    EXPECT_TRUE(QFile::exists(installed(QStringLiteral("share/applications/")) + entry)) << entry.toStdString();
    EXPECT_EQ(xmlValue(metainfo(), QStringLiteral("mediatype")),
              xmlValue(installed(QStringLiteral("share/mime/packages/zor48x24.xml")),
                       QStringLiteral("mime-type"), QStringLiteral("type")));
    // The file must be named after the component id, e.g. id "x" gives "x.metainfo.xml".
    EXPECT_EQ(QFileInfo(metainfo()).fileName(),
              xmlValue(metainfo(), QStringLiteral("id")) + QStringLiteral(".metainfo.xml"));
}

TEST_F(Package, TheDistributionsCheckersAcceptIt)
{
    // Each checker with the lines of its output that reject the package.
    const struct
    {
        QString program;
        QStringList args;
        // Matched against standard output only; a match fails the checker even when its exit code
        // is 0.
        QRegularExpression rejects;
    } checkers[] = {
        {QStringLiteral("desktop-file-validate"),
         {installed(QStringLiteral("share/applications/zor48x24.desktop"))},
         QRegularExpression(QStringLiteral("\\S"))},
        // --strict: infos fail too (the component id not a reverse domain name was one).
        {QStringLiteral("appstreamcli"),
         {QStringLiteral("validate"), QStringLiteral("--strict"), QStringLiteral("--no-net"),
          metainfo()},
         QRegularExpression(QStringLiteral("^[EWI]: "), QRegularExpression::MultilineOption)},
        // Errors, warnings and pedantic tags fail; each override in
        // packaging/debian/zor48x24.lintian-overrides says why. Infos are shown.
        {QStringLiteral("lintian"),
         {QStringLiteral("--pedantic"), QStringLiteral("--display-info"),
          QStringLiteral("--fail-on"), QStringLiteral("error,warning,pedantic"), s_deb},
         QRegularExpression(QStringLiteral("^[EWP]: "), QRegularExpression::MultilineOption)},
    };
    // For each checker: it must run to its end, exit with 0, and print no rejecting line.
    for (const auto &c : checkers) {
        SCOPED_TRACE(c.program.toStdString());
        const Ran r = run(c.program, c.args);
        // A checker that is not installed cannot run, so this fails with the hint to install it.
        ASSERT_TRUE(r.finished) << c.program.toStdString() << " did not run (scripts/deps.sh --package)";
        EXPECT_EQ(r.exitCode, 0) << shown(r);
        EXPECT_FALSE(c.rejects.match(r.out).hasMatch()) << shown(r);
        // Warnings a package can live with, in the log for whoever looks.
        if (!r.out.trimmed().isEmpty()) std::cout << r.out.toStdString();
    }
}

// Two makes of the same build give the same bytes: every file time is the changelog's date, the
// owners are root, the files stand in sorted order.
TEST_F(Package, IsReproducible)
{
    // UTC so that the times tar lists are in the same zone as the date derived from the changelog.
    QProcessEnvironment utc = QProcessEnvironment::systemEnvironment();
    utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    QTemporaryDir again;
    const Ran made =
        run(QStringLiteral("bash"), {QStringLiteral(ZOR_SOURCE_DIR "/packaging/make-deb.sh"),
                                     QStringLiteral(ZOR_BUILD_DIR), again.path()});
    ASSERT_EQ(made.exitCode, 0) << shown(made);
    QFile first(s_deb);
    QFile second(made.out.trimmed());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // Byte-for-byte comparison of the suite's package and this second one.
    EXPECT_TRUE(first.readAll() == second.readAll()) << "two makes differ";

    // -STimestamp prints the changelog entry's time as seconds since the epoch.
    const QString changelog =
        run(QStringLiteral("dpkg-parsechangelog"),
            {QStringLiteral("-l"), QStringLiteral(ZOR_BUILD_DIR "/packaging/debian/changelog"),
             QStringLiteral("-STimestamp")})
            .out.trimmed();
    // Formatted like the date and time fields of tar --full-time, so the two can be compared as
    // strings.
    const QString date = QDateTime::fromSecsSinceEpoch(changelog.toLongLong(), Qt::UTC)
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const Ran listed =
        run(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("dpkg-deb --fsys-tarfile \"$0\" | tar -tv --full-time"), s_deb},
            utc);
    ASSERT_EQ(listed.exitCode, 0) << shown(listed);
    QStringList names;
    // After simplified(), a tar -tv line splits into permissions, owner/group, size, date, time,
    // then name; fields 3 and 4 are the date and the time.
    for (const QString &line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(u' ');
        ASSERT_GE(fields.size(), 6) << line.toStdString();
        EXPECT_EQ(fields[1], QStringLiteral("root/root")) << line.toStdString();
        // A string comparison suffices because the format has fixed width and orders like time;
        // any file time after the changelog's fails.
        EXPECT_LE(fields[3] + u' ' + fields[4], date) << line.toStdString();
        names << fields[5];
    }
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Entries must appear in the archive in sorted order of their names.
    EXPECT_EQ(names, sorted);
}

// The programs are built with Debian's hardening: fortified C library functions, the stack
// protector, position independence, relocations read-only after they are bound at start-up.
TEST_F(Package, TheProgramsAreHardened)
{
    // Reads each program's ELF header, program headers, dynamic section and dynamic symbols with
    // readelf, and checks one hardening mark in each.
    for (const char *program : {"zorcfg", "zor48x24", "zor-virtual-meter"}) {
        SCOPED_TRACE(program);
        const QString path = installed(QStringLiteral("bin/")) + QLatin1String(program);
        const QString header = run(QStringLiteral("readelf"), {QStringLiteral("-h"), path}).out;
        const QString segments = run(QStringLiteral("readelf"), {QStringLiteral("-lW"), path}).out;
        const QString dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-dW"), path}).out;
        const QString symbols = run(QStringLiteral("readelf"),
                                    {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), path})
                                    .out;
        // Type DYN marks a position-independent executable.
        EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral("Type:\\s+DYN")))) << "PIE";
        EXPECT_TRUE(segments.contains(QStringLiteral("GNU_RELRO"))) << "relro";
        // Bind-now shows either as BIND_NOW in FLAGS or as NOW in FLAGS_1.
        EXPECT_TRUE(dynamic.contains(
            QRegularExpression(QStringLiteral("\\(FLAGS\\).*BIND_NOW|\\(FLAGS_1\\).*NOW"))))
            << "bind-now";
        EXPECT_TRUE(symbols.contains(QStringLiteral("__stack_chk_fail"))) << "stack protector";
        // Any imported __<name>_chk symbol proves that at least one fortified function is used.
        EXPECT_TRUE(symbols.contains(QRegularExpression(QStringLiteral("__\\w+_chk\\b"))))
            << "fortified functions";
    }
}

TEST_F(Package, ASettingsFileIsKnownByItsFirstLineOrItsName)
{
    const QString mime = installed(QStringLiteral("share/mime"));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    // The unpacked share comes first in XDG_DATA_DIRS, so its MIME data is found before the
    // system's in /usr/share.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    // xdg-mime asks GIO, which reads the shared MIME database as file managers do.
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    // Builds the MIME cache from the package's share/mime/packages so xdg-mime can read it.
    const Ran updated = run(QStringLiteral("update-mime-database"), {mime}, env);
    ASSERT_EQ(updated.exitCode, 0) << shown(updated);

    QFile sample(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray settings = sample.readAll();
    // The fixture must begin with the settings header for the content-only case to mean anything.
    ASSERT_TRUE(settings.startsWith("4824-1"));
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *type;
    } files[] = {
        {"tank3", settings, "application/x-zor48x24-dig"},
        {"tank3.dig", settings, "application/x-zor48x24-dig"},
        {"notes", "4823-1\r\nV6.0\r\n", "text/plain"},
    };
    for (const auto &f : files) {
        const QString path = home.filePath(QLatin1String(f.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
        out.close();
        const Ran query = run(QStringLiteral("xdg-mime"),
                              {QStringLiteral("query"), QStringLiteral("filetype"), path}, env);
        // "tank3", which has no extension, must be known by its content; "notes", whose first line
        // differs, must fall back to text/plain.
        EXPECT_EQ(query.out.trimmed(), QString::fromLatin1(f.type)) << f.name << ": " << shown(query);
    }
}

// The packaged manual names the schema where the package puts it, under /usr.
TEST_F(Package, TheManualNamesTheSchemaWhereThePackagePutsIt)
{
    ASSERT_TRUE(QFile::exists(installed(QStringLiteral("share/zor48x24/zorcfg.schema.json"))));
    // The packaged pages are gzip-compressed, so they are decompressed to standard output before
    // they are searched.
    for (const char *page : {"share/man/man1/zorcfg.1.gz", "share/man/de/man1/zorcfg.1.gz"}) {
        const Ran text =
            run(QStringLiteral("gzip"), {QStringLiteral("-dc"), installed(QLatin1String(page))});
        ASSERT_EQ(text.exitCode, 0) << page << ": " << shown(text);
        EXPECT_TRUE(text.out.contains(QStringLiteral("/usr/share/zor48x24/zorcfg.schema.json")))
            << page;
        EXPECT_FALSE(text.out.contains(QStringLiteral("/usr/local"))) << page;
    }
}

TEST_F(Package, EveryManualPageRenders)
{
    QStringList pages;
    // Collects every file under share/man, across all languages and sections.
    QDirIterator it(installed(QStringLiteral("share/man")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    // The pages come with their own install rules; once there are any, zorcfg has one.
    if (pages.isEmpty()) {
        std::cout << "no manual pages installed yet\n";
        return;
    }
    // Requires the compressed zorcfg page in a man1 directory of some language.
    const auto zorcfg = QRegularExpression(QStringLiteral("/man1/zorcfg\\.1\\.gz$"));
    EXPECT_FALSE(pages.filter(zorcfg).isEmpty()) << pages.join(u' ').toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width of 80 keeps the output independent of the terminal; cat as pager keeps man
    // from waiting for input.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    for (const QString &page : pages) {
        // --warnings: groff's warnings on standard error, a clean page has none.
        const Ran man = run(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, env);
        EXPECT_EQ(man.exitCode, 0) << page.toStdString() << ": " << shown(man);
        // Any groff warning on standard error fails the page, even with exit code 0.
        EXPECT_TRUE(man.err.isEmpty()) << page.toStdString() << ": " << man.err.toStdString();
        EXPECT_FALSE(man.out.trimmed().isEmpty()) << page.toStdString();
    }
}

} // namespace
