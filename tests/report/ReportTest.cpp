// The service report: its text holds the figures of the record in the program's language,
// and it becomes a PDF.
#include "tests/support/SampleRecord.h"

#include "config/Numbers.h"
#include "platform/Error.h"
#include "report/ReportPages.h"
#include "report/ServiceReport.h"
#include "tests/support/FileConditions.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

// What a poppler tool (pdftotext, pdffonts, pdfinfo) says of a PDF: its standard output, with
// standard error after a line "stderr:" when it has something to say.
QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("%1 did not run (poppler-utils)").arg(tool);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()) +
           (err.isEmpty() ? QString() : QStringLiteral("stderr:\n") + err);
}

// Table cells are lines of the text: "|" between them.
QString reportText(const TaskRecord &record)
{
    return reportDocument(record)->toPlainText().split(u'\n').join(u'|');
}

TEST_F(Report, TheTextHoldsTheFiguresInTheProgramsLanguage)
{
    const struct
    {
        int language;
        QStringList parts;
    } rows[] = {
        {0,
         {QStringLiteral("Servicebericht ZOR 48x24"), QStringLiteral("Bericht Nr. 42"),
          QStringLiteral("2024-05-06 10:00:01 +02:00"), QStringLiteral("PRÜFERGEBNIS: NICHT GEPRÜFT"),
          QStringLiteral("COM1 (/dev/ttyUSB0)"), QStringLiteral("Kalibrieren und parametrieren"),
          QStringLiteral("Kalibrierung: Offset (Wort 0)|7|-3|≠"),
          QStringLiteral("8300 (× 1,0132)|8200 (× 1,001)|≠"),
          QStringLiteral("Eingangssignal 2|20 mA|20 mA"), QStringLiteral("Anzeige 2|20,00|20,00"),
          QStringLiteral("Nullpunkt: Anzeige bei Eingang 0 (Wort 1)|0,00|0,00"),
          QStringLiteral("Dezimalpunkt|2 Stellen (88,88)|2 Stellen (88,88)"),
          QStringLiteral("Anzeige ohne Signal (Offset):|-3"),
          QStringLiteral("Anzeige mit Kalibriersignal:|1998"),
          QStringLiteral("25 %|5 mA|5,00|aus|5,00|aus"), QStringLiteral("Wort 2|8300|8200|≠"),
          QStringLiteral("Zurückgelesen:|alle 16 Wörter wie hinterlassen"),
          QStringLiteral("Parameterdatei:|/tmp/tank3.dig"), QStringLiteral("Unterschrift: ____")}},
        {1,
         {QStringLiteral("Service Report ZOR 48x24"), QStringLiteral("Report No. 42"),
          QStringLiteral("VERDICT: NOT CHECKED"), QStringLiteral("calibrate and write"),
          QStringLiteral("Configuration as Found and as Left"), QStringLiteral("Test Inputs"),
          QStringLiteral("8300 (× 1.0132)|8200 (× 1.001)|≠"),
          QStringLiteral("Slope (word 3)|1.0005 per mA (2049)"),
          QStringLiteral("0 %|0 mA|0,00|off|0,00|off"), QStringLiteral("Signature: ____"),
          QStringLiteral("Configuration file:|/tmp/tank3.dig")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        Language = row.language;
        const QString text = reportText(test::sampleRecord());
        for (const QString &part : row.parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
}

// A record's instrument and job completed later: the report names the text version it was made
// from, its revision and who added it; the record's own texts are revision 1.
TEST_F(Report, NamesTheTextVersionAndItsRevision)
{
    Language = 1;
    TaskRecord r = test::sampleRecord();
    r.originCode = QStringLiteral("K7Q2MX");
    r.sequence = 12;
    r.job.tag = QStringLiteral("LT-301");
    const QString own = reportText(r);
    for (const char *part : {"Report No. K7Q2MX-12 · Revision 1 ·", "Tag:|LT-301",
                             "Text version:|revision 1, recorded with the task"})
        EXPECT_TRUE(own.contains(QString::fromUtf8(part))) << part << "\n" << own.toStdString();

    TextVersion v;
    v.id = QStringLiteral("0c1d7e2a-1111-4222-8333-444455556666");
    v.revision = 2;
    v.timeUtc = QDateTime(QDate(2024, 5, 7), QTime(7, 30), Qt::UTC);
    v.utcOffsetS = 7200;
    v.user = QStringLiteral("anna");
    v.host = QStringLiteral("laptop-3");
    v.job.tag = QStringLiteral("LT-302");
    r.job = v.job;
    r.text = v;
    const QString later = reportText(r);
    for (const char *part :
         {"Report No. K7Q2MX-12 · Revision 2 ·", "Tag:|LT-302",
          "Text version:|revision 2, completed 2024-05-07 09:30:00 +02:00 by anna on laptop-3 "
          "(version 0c1d7e2a-1111-4222-8333-444455556666); the record itself is unchanged"})
        EXPECT_TRUE(later.contains(QString::fromUtf8(part))) << part << "\n" << later.toStdString();
    EXPECT_FALSE(later.contains(QStringLiteral("LT-301")));
}

// The meter's zero display and slope changed while its scaling points stayed: the report shows
// the changed rows and what the meter displays at the span's test inputs before and after.
TEST_F(Report, AChangedBehaviourShowsWhereTheScalingPointsDoNot)
{
    Language = 1;
    const QString text = reportText(test::changedBehaviourRecord());
    for (const char *part : {"VERDICT: PASSED", "Input signal 1|4 mA|4 mA||",
                             "Display 2|1000|1000||",
                             "Zero: display at input 0 (word 1)|0|-250|≠",
                             "Slope (word 3)|100 per mA (2048)|62.549 per mA (1281)|≠", "Decimal point|none (8888)",
                             "0 %|4 mA|400|", "|0|", "25 %|8 mA|800|", "|250|",
                             "50 %|12 mA|1200|", "|501|", "75 %|16 mA|1600|", "|751|",
                             "100 %|20 mA|2000|", "|1000|"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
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

// A paragraph that would cross a page's end goes on the next page whole: no line of it is drawn
// on two pages (Qt drew the last line of a page once more, clipped away, on the next one, where
// text extraction found it twice). Paragraphs of 1 to 7 lines over several pages: every word,
// each its own, is in the text once.
TEST_F(Report, EveryLineIsOnOnePageOnly)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QStringList paragraphs;
    for (int p = 0; p < 80; ++p) {
        QStringList words;
        for (int w = 0; w < 12 * (1 + p % 7); ++w)
            words << QStringLiteral("p%1w%2").arg(p).arg(w);
        paragraphs << words.join(u' ');
    }
    document->setPlainText(paragraphs.join(u'\n'));
    std::vector<PdfPart> parts;
    parts.push_back({std::move(document), QStringLiteral("page %1 of %2")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.pdf"));
    writePdf(parts, {QStringLiteral("lines"), {}}, path);

    const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("page 3 of"))) << "several pages";
    QMap<QString, int> seen;
    for (const QString &word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (word.startsWith(u'p')) ++seen[word];
    for (const QString &paragraph : paragraphs)
        for (const QString &word : paragraph.split(u' '))
            EXPECT_EQ(seen.value(word), 1) << word.toStdString();
}

// The fonts are embedded as subsets named with the subset tag PDF wants (six capitals and '+',
// in the font and its descriptor alike); the file reads without a complaint, with its author.
TEST_F(Report, TheFontsAreSubsetsNamedWithTheirTag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    TaskRecord record = test::sampleRecord();
    record.job.technician = QStringLiteral("Max Muster");
    writeReportPdf(record, path);

    const QStringList fonts = poppler(QStringLiteral("pdffonts"), {path}).split(u'\n').mid(2);
    static const QRegularExpression font(
        QStringLiteral("^[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s"));
    ASSERT_GE(fonts.filter(QRegularExpression(QStringLiteral("\\S"))).size(), 1);
    for (const QString &line : fonts)
        EXPECT_TRUE(line.trimmed().isEmpty() || font.match(line).hasMatch()) << line.toStdString();
    const QString info = poppler(QStringLiteral("pdfinfo"), {path});
    EXPECT_FALSE(info.contains(QStringLiteral("stderr:"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Max Muster\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:"))) << info.toStdString();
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
