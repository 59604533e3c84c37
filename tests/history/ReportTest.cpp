// The service report: its text holds the figures of the record in the program's language,
// and it becomes a PDF.
#include "history/ServiceReport.h"
#include "config/Numbers.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace zor;
using namespace zor::history;

namespace {

// 0 … 20 mA onto 0,00 … 20,00; the contact on at 10,00, off at 9,00.
constexpr link::Words kFound = {7,     0,     8300,  2049,  128,   2,     3048,  2948,
                                48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};

// A done calibration at 08:00 UTC with a +7200 s offset, so the report shows 10:00:00; only words
// 0 and 2 change.
TaskRecord calibrated()
{
    TaskRecord r;
    r.id = 42;
    r.timeUtc = QDateTime(QDate(2024, 5, 6), QTime(8, 0), Qt::UTC);
    r.utcOffsetS = 7200;
    r.program = QStringLiteral("zor48x24");
    r.task = TaskName::Calibrate;
    r.portName = QStringLiteral("COM1");
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.done = true;
    r.rangeIndex = 1; // 20 mA
    r.asFound = kFound;
    link::Words left = kFound;
    // 65533 as an unsigned 16-bit word is 65536 − 3, i.e. −3, matching offsetReading and the
    // report's "7|-3".
    left[0] = 65533;
    left[2] = 8200;
    r.asLeft = left;
    r.asLeftAcknowledged = true;
    r.offsetReading = -3;
    r.gainReading = 1998;
    return r;
}

class Report : public ::testing::Test
{
protected:
    // A comma separator makes figures print as 20,00; TearDown puts it back and sets Language to
    // 0.
    void SetUp() override { config::setDecimalSeparator(u','); }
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
         {QStringLiteral("Servicebericht ZOR 48x24"), QStringLiteral("2024-05-06 10:00:00"),
          QStringLiteral("COM1 (/dev/ttyUSB0)"), QStringLiteral("Kalibrieren und parametrieren"),
          QStringLiteral("Kalibrierung: Offset (Wort 0)|7|-3|≠"),
          QStringLiteral("8300 (× 1,0132)|8200 (× 1,0010)|≠"),
          QStringLiteral("Eingangssignal 2|20 mA|20 mA"), QStringLiteral("Anzeige 2|20,00|20,00"),
          QStringLiteral("Anzeige ohne Signal (Offset):|-3"),
          QStringLiteral("Anzeige mit Kalibriersignal:|1998"),
          QStringLiteral("25|5 mA|5,00|aus"), QStringLiteral("75|15 mA|15,00|ein"),
          QStringLiteral("100|20 mA|20,00|ein"), QStringLiteral("Wort 2|8300|8200|≠"),
          QStringLiteral("Unterschrift: ____")}},
        {1,
         {QStringLiteral("service report ZOR 48x24"), QStringLiteral("calibrate and write"),
          QStringLiteral("as found|as left"), QStringLiteral("0|0 mA|0,00|off"),
          QStringLiteral("signature: ____")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        Language = row.language;
        // Table cells are lines of the text: "|" between them.
        const QString text =
            reportDocument(calibrated())->toPlainText().split(u'\n').join(u'|');
        // Each part must appear in the joined text of the row's language; on failure the whole
        // text is printed.
        for (const QString &part : row.parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(Report, BecomesAPdfFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    writeReportPdf(calibrated(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A PDF starts with "%PDF-"; more than 2000 bytes shows the pages were written, not just a
    // header.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 2000);
    // The folder "none" does not exist, so writing the PDF there throws.
    EXPECT_THROW(writeReportPdf(calibrated(), dir.filePath(QStringLiteral("none/report.pdf"))),
                 Error);
}

} // namespace
