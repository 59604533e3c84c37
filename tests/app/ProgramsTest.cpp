// The programs themselves as child processes: what only their main() decides (signals, the
// command line's bytes, standard output), against the virtual meter on a pseudo-terminal where a
// meter is needed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kBin = QStringLiteral(ZOR_BUILD_DIR "/app/");
const QString kVersion = QStringLiteral(" " ZOR_VERSION "\n");

// As on a build host or in a package build: no display, no platform chosen, English.
QProcessEnvironment withoutDisplay(const QTemporaryDir &home)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_MESSAGES"})
        e.remove(QLatin1String(name));
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    e.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    return e;
}

struct Ran
{
    int exitCode = -1; // -1: ended by a signal or not at all
    QString out;
    QString err;
};

// program with args; its standard output into outputFile when one is named, which may grow to
// outputLimit bytes at most (ulimit -f) when one is given.
Ran run(const QString &program, const QStringList &args, const QProcessEnvironment &environment,
        const QString &outputFile = {}, rlim_t outputLimit = RLIM_INFINITY)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!outputFile.isEmpty()) p.setStandardOutputFile(outputFile);
    p.setChildProcessModifier([outputLimit] {
        const rlimit limit{outputLimit, outputLimit};
        if (outputLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(kBin + program, args);
    Ran r;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// zor-virtual-meter while it lives: the device it serves.
class VirtualMeter
{
public:
    VirtualMeter()
    {
        m_process.start(kBin + QStringLiteral("zor-virtual-meter"), {});
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~VirtualMeter()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    QString device;

private:
    QProcess m_process;
};

// Every program reads its command line before it needs a display: a version, the help and a
// usage error need none, one version option is spelt alike in all three, and a command line
// that is not understood ends with 2.
TEST(Programs, TheCommandLineIsReadBeforeADisplayIsNeeded)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = withoutDisplay(home);
    for (const char *name : {"zor48x24", "zorcfg", "zor-virtual-meter"}) {
        const QString program = QLatin1String(name);
        const struct
        {
            QStringList args;
            int exitCode;
            QString out; // what standard output is, or holds for the help
        } rows[] = {
            {{QStringLiteral("-V")}, 0, program + kVersion},
            {{QStringLiteral("--version")}, 0, program + kVersion},
            {{QStringLiteral("--help")}, 0, QStringLiteral("-V, --version")},
            {{QStringLiteral("--bogus")}, 2, QString()},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(program.toStdString() + ' ' + row.args.join(u' ').toStdString());
            const Ran r = run(program, row.args, environment);
            EXPECT_EQ(r.exitCode, row.exitCode) << r.err.toStdString();
            if (row.args.first() == QLatin1String("--help")) {
                EXPECT_TRUE(r.out.contains(row.out)) << r.out.toStdString();
                for (const QString &line : r.out.split(u'\n'))
                    EXPECT_LE(line.size(), 80) << line.toStdString();
            } else
                EXPECT_EQ(r.out.toStdString(), row.out.toStdString());
            // A usage error names the program and the argument at fault, and nothing of Qt's.
            if (row.exitCode == 2) {
                EXPECT_TRUE(r.err.startsWith(program + QStringLiteral(": ")))
                    << r.err.toStdString();
                EXPECT_TRUE(r.err.contains(QStringLiteral("bogus"))) << r.err.toStdString();
                EXPECT_FALSE(r.err.contains(QStringLiteral("qt."))) << r.err.toStdString();
            } else {
                EXPECT_EQ(r.err.toStdString(), "");
            }
        }
    }
}

// Standard output is checked as any file: what does not arrive (/dev/full, a disk that fills
// up) ends with 4 and says why, instead of ending as if it had arrived.
TEST(Programs, OutputThatDoesNotArriveIsAnErrorThatSaysWhy)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = withoutDisplay(home);
    const QString dig = home.filePath(QStringLiteral("t.dig"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), dig));
    VirtualMeter meter;
    ASSERT_TRUE(meter.device.startsWith(QLatin1String("/dev/pts/"))) << meter.device.toStdString();
    const QString full = QStringLiteral("/dev/full");
    const QString noSpace = QStringLiteral("standard output: no space left on the device\n");
    const QString tooLarge =
        QStringLiteral("standard output: file too large (size limit reached)\n");
    const struct
    {
        const char *program;
        QStringList args;
        QString output;
        rlim_t limit;
        QString cause;
    } rows[] = {
        {"zorcfg", {QStringLiteral("show"), dig}, full, RLIM_INFINITY, noSpace},
        {"zorcfg", {QStringLiteral("--help")}, full, RLIM_INFINITY, noSpace},
        {"zorcfg", {QStringLiteral("--version")}, full, RLIM_INFINITY, noSpace},
        {"zorcfg",
         {QStringLiteral("history"), QStringLiteral("--json")},
         full,
         RLIM_INFINITY,
         noSpace},
        {"zorcfg",
         {QStringLiteral("read"), QStringLiteral("--json"), QStringLiteral("--device"),
          meter.device},
         full,
         RLIM_INFINITY,
         noSpace},
        // The disk fills up after 100 bytes of the object.
        {"zorcfg",
         {QStringLiteral("show"), dig, QStringLiteral("--json")},
         home.filePath(QStringLiteral("show.json")),
         100,
         tooLarge},
        {"zor48x24", {QStringLiteral("--help")}, full, RLIM_INFINITY, noSpace},
        {"zor48x24", {QStringLiteral("--version")}, full, RLIM_INFINITY, noSpace},
        {"zor-virtual-meter", {QStringLiteral("--help")}, full, RLIM_INFINITY, noSpace},
        {"zor-virtual-meter", {QStringLiteral("-V")}, full, RLIM_INFINITY, noSpace},
    };
    for (const auto &row : rows) {
        const QString program = QLatin1String(row.program);
        SCOPED_TRACE(program.toStdString() + ' ' + row.args.join(u' ').toStdString());
        const Ran r = run(program, row.args, environment, row.output, row.limit);
        EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(program + QStringLiteral(": ") + row.cause))
            << r.err.toStdString();
    }
    // Where everything arrives, nothing is said of it.
    const Ran fine =
        run(QStringLiteral("zorcfg"), {QStringLiteral("show"), dig, QStringLiteral("--json")},
            environment, home.filePath(QStringLiteral("fine.json")));
    EXPECT_EQ(fine.exitCode, 0) << fine.err.toStdString();
    EXPECT_FALSE(fine.err.contains(QStringLiteral("standard output"))) << fine.err.toStdString();
}

// plot and report draw offscreen without a runtime folder (XDG_RUNTIME_DIR unset, as under
// cron or a plain su): no notice of Qt's on standard error, and every error line is zorcfg's.
TEST(Programs, DrawingWithoutARuntimeFolderSaysNothingOfQts)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = withoutDisplay(home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString dig = home.filePath(QStringLiteral("t.dig"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), dig));
    const struct
    {
        QStringList args;
        int exitCode;
        QString message; // the one line that is no error, or "" for error lines only
    } rows[] = {
        {{QStringLiteral("plot"), dig, QStringLiteral("-o"),
          home.filePath(QStringLiteral("c.svg"))},
         0,
         QStringLiteral("characteristic written: ") + home.filePath(QStringLiteral("c.svg"))},
        // An empty history: nothing to report.
        {{QStringLiteral("report"), QStringLiteral("-o"), home.filePath(QStringLiteral("r.pdf"))},
         4,
         QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.first().toStdString());
        const Ran r = run(QStringLiteral("zorcfg"), row.args, environment);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err.toStdString();
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString &line : lines)
            EXPECT_TRUE(line == row.message || line.startsWith(QLatin1String("zorcfg: ")))
                << line.toStdString();
    }
}

// zorcfg under a file-size limit (ulimit -f): a write beyond it is an error that is reported,
// not a signal that ends the program after the meter was written.
TEST(Programs, AWriteTaskEndsWithItsResultWhenTheHistoryCannotGrow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dig = dir.filePath(QStringLiteral("t.dig"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), dig));

    QProcess meter;
    meter.start(kBin + QStringLiteral("zor-virtual-meter"), {});
    ASSERT_TRUE(meter.waitForStarted(10000));
    ASSERT_TRUE(meter.waitForReadyRead(10000));
    const QString device = QString::fromLocal8Bit(meter.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/pts/"))) << device.toStdString();

    QProcess zorcfg;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    zorcfg.setProcessEnvironment(environment);
    // ulimit -f 4: 4 KiB, less than the history's database needs.
    zorcfg.setChildProcessModifier([] {
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    zorcfg.start(kBin + QStringLiteral("zorcfg"),
                 {QStringLiteral("write"), dig, QStringLiteral("--device"), device,
                  QStringLiteral("--lang"), QStringLiteral("en")});
    ASSERT_TRUE(zorcfg.waitForFinished(60000));
    const std::string err = zorcfg.readAllStandardError().toStdString();
    meter.kill();
    meter.waitForFinished(10000);

    EXPECT_EQ(zorcfg.exitStatus(), QProcess::NormalExit) << "ended by a signal\n" << err;
    EXPECT_EQ(zorcfg.exitCode(), 0) << err;
    EXPECT_NE(err.find("device configuration successfull"), std::string::npos) << err;
}

TEST(Programs, AFileNameThatIsNotUtf8ReachesTheFileSystemAsItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/n\xffn.dig";
    QFile file(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);

    // The shell hands the bytes over as they are; QProcess's arguments are text.
    QProcess zorcfg;
    zorcfg.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec \"$0\" show \"$1/$(printf 'n\\377n.dig')\" --lang en"),
                  kBin + QStringLiteral("zorcfg"), dir.path()});
    ASSERT_TRUE(zorcfg.waitForFinished(60000));
    const QString out = QString::fromUtf8(zorcfg.readAllStandardOutput());
    const QString err = QString::fromUtf8(zorcfg.readAllStandardError());
    EXPECT_EQ(zorcfg.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Skalout2"))) << out.toStdString();

    // A file that is not there is named with U+FFFD for the byte.
    zorcfg.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec \"$0\" show \"$1/$(printf 'x\\377x.dig')\" --lang en"),
                  kBin + QStringLiteral("zorcfg"), dir.path()});
    ASSERT_TRUE(zorcfg.waitForFinished(60000));
    EXPECT_EQ(zorcfg.exitCode(), 4);
    EXPECT_EQ(QString::fromUtf8(zorcfg.readAllStandardError()),
              QStringLiteral("zorcfg: file %1/x\uFFFDx.dig cannot be opened: no such file or "
                             "folder\n")
                  .arg(dir.path()));
}

} // namespace
