// zorcfg's device tasks against the virtual meter on the virtual clock: what the calibration
// does with readings, and what a read says on the command line.
#include "VirtualEnvironment.h"

#include "tests/support/MeterWords.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace zor;
using zor::test::kMeterWords;

namespace {

class DeviceTask : public ::testing::Test
{
protected:
    test::VirtualEnvironment env;
    QTemporaryDir dir;
    QString input; // standard input
    QString out;
    QString err;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.meterWords = kMeterWords;
    }

    int run(const QStringList &args) { return env.zorcfg(args, input, out, err); }

    // A settings file as the first-run dialog leaves it.
    QString dig() const
    {
        const QString path = dir.filePath(QStringLiteral("t.dig"));
        QFile::remove(path);
        QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), path);
        return path;
    }
};

TEST_F(DeviceTask, ACalibrationReadingTheDisplayCannotShowIsAskedForAgain)
{
    input = "40000\n-3\n-2000\n1998\n";
    ASSERT_EQ(run({"calibrate", dig(), "--port", "COM1", "--lang", "en"}), cli::ExitDone)
        << err.toStdString();
    EXPECT_TRUE(err.contains("'40000' is not a display reading")) << err.toStdString();
    EXPECT_TRUE(err.contains("'-2000' is not a display reading")) << err.toStdString();
    EXPECT_TRUE(out.contains("OffsetReading: -3\nGainFactor: 8200\n")) << out.toStdString();
    EXPECT_EQ(env.meterWords[0], 65533);
    EXPECT_EQ(env.meterWords[2], 8200);
}

} // namespace
