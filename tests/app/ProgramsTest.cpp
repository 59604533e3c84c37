// The programs themselves as child processes: what only their main() decides (signals, the
// command line's bytes), against the virtual meter on a pseudo-terminal where a meter is needed.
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
