// zorcfg under a file-size limit (ulimit -f): a write beyond it is an error that is reported,
// not a signal that ends the program after the meter was written. The real program against
// the virtual meter on a pseudo-terminal.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

const QString kBin = QStringLiteral(ZOR_BUILD_DIR "/app/");

TEST(FileSizeLimit, AWriteTaskEndsWithItsResultWhenTheHistoryCannotGrow)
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

} // namespace
