// The service report: its text holds the figures of the record in the program's language,
// and it becomes a PDF.
#include "tests/support/SampleRecord.h"

#include "report/ServiceReport.h"
#include "config/Numbers.h"
#include "platform/Error.h"
#include "tests/support/FileConditions.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace zor;
using namespace zor::history;
using namespace zor::report;

namespace {

class Report : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillTextTable();
        config::setDecimalSeparator(u',');
    }
    void TearDown() override
    {
        Language = 0;
        config::resetDecimalSeparator();
    }
};

TEST_F(Report, TheTextHoldsTheFiguresInTheProgramsLanguage)
{
    const struct
    {
        int language;
        QStringList parts;
    } rows[] = {
        {0,
         {QStringLiteral("Servicebericht ZOR 48x24"), QStringLiteral("2024-05-06 10:00:01"),
          QStringLiteral("COM1 (/dev/ttyUSB0)"), QStringLiteral("Kalibrieren und parametrieren"),
          QStringLiteral("Kalibrierung: Offset (Wort 0)|7|-3|≠"),
          QStringLiteral("8300 (× 1,0132)|8200 (× 1,0010)|≠"),
          QStringLiteral("Eingangssignal 2|20 mA|20 mA"), QStringLiteral("Anzeige 2|20,00|20,00"),
          QStringLiteral("Anzeige ohne Signal (Offset):|-3"),
          QStringLiteral("Anzeige mit Kalibriersignal:|1998"),
          QStringLiteral("25|5 mA|5,00|aus"), QStringLiteral("75|15 mA|15,00|ein"),
          QStringLiteral("100|20 mA|20,00|ein"), QStringLiteral("Wort 2|8300|8200|≠"),
          QStringLiteral("Zurückgelesen:|alle 16 Wörter wie hinterlassen"),
          QStringLiteral("Parameterfile:|/tmp/tank3.dig"), QStringLiteral("Unterschrift: ____"),
          QStringLiteral("%|Eingangssignal|Anzeige|Grenzwert-Kontakt"), QStringLiteral("|Dezimalpunkt|")}},
        {1,
         {QStringLiteral("service report ZOR 48x24"), QStringLiteral("calibrate and write"),
          QStringLiteral("as found|as left"), QStringLiteral("0|0 mA|0,00|off"),
          QStringLiteral("signature: ____"), QStringLiteral("%|input signal|display|limit contact"),
          QStringLiteral("|decimal point|")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        Language = row.language;
        // Table cells are lines of the text: "|" between them.
        const QString text =
            reportDocument(test::sampleRecord())->toPlainText().split(u'\n').join(u'|');
        for (const QString &part : row.parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(Report, BecomesAPdfFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    writeReportPdf(test::sampleRecord(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 2000);
    // The Creator names the program that made the file, as a PDF text string in UTF-16.
    QStringEncoder utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    const QByteArray creator = "/Creator (" +
        QByteArray(utf16(QCoreApplication::applicationName() + QStringLiteral(" " ZOR_VERSION))) + ')';
    EXPECT_TRUE(bytes.contains(creator)) << bytes.mid(bytes.indexOf("/Creator"), 60).toHex(' ').toStdString();
    EXPECT_THROW(writeReportPdf(test::sampleRecord(), dir.filePath(QStringLiteral("none/report.pdf"))),
                 Error);
}

TEST_F(Report, ADiskThatFillsUpIsAFailureAndLeavesTheOldReport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the report of last week");
    }
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    writeReportPdf(test::sampleRecord(), whole);
    // The disk fills up at a report's last bytes, the ones only the final flush writes, and
    // one at its first.
    for (const qint64 room : {QFileInfo(whole).size() - 100, qint64(1000)}) {
        test::FileSizeLimit limit{rlim_t(room)};
        ASSERT_TRUE(limit.active());
        EXPECT_THROW(writeReportPdf(test::sampleRecord(), path), Error) << room;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the report of last week"));
}

} // namespace
