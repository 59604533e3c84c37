// The series log as a spreadsheet reads it: a real log of zorcfg series, converted by LibreOffice
// headless (libreoffice-calc-nogui) as its text import reads a CSV file, in English and German.
#include "VirtualEnvironment.h"
#include "tests/support/MeterWords.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace zor;

namespace {

// The cells of a flat OpenDocument spreadsheet: row by row, each its value type and value.
struct Cell
{
    QString type; // office:value-type: "date", "float", "string", …
    QString value;
};

QList<QList<Cell>> cellsOf(const QString &fods)
{
    QFile f(fods);
    QList<QList<Cell>> rows;
    if (!f.open(QIODevice::ReadOnly)) return rows;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("table-row")) rows.append(QList<Cell>());
        if (xml.name() != QLatin1String("table-cell") || rows.isEmpty()) continue;
        const auto a = xml.attributes();
        const QString type = a.value(QStringLiteral("office:value-type")).toString();
        const QString value = type == QLatin1String("date")
                                  ? a.value(QStringLiteral("office:date-value")).toString()
                                  : xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        rows.last().append(Cell{type, value});
    }
    return rows;
}

TEST(SeriesLog, ASpreadsheetReadsTheTimeAsADateInEnglishAndGerman)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is missing (scripts/deps.sh --tests)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dig = dir.filePath(QStringLiteral("tank3.dig"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), dig));
    const QString log = dir.filePath(QStringLiteral("series.csv"));
    test::VirtualEnvironment env;
    env.meterWords = test::kMeterWords;
    QString out;
    QString err;
    ASSERT_EQ(env.zorcfg({QStringLiteral("series"), dig, QStringLiteral("--port"),
                          QStringLiteral("COM1"), QStringLiteral("--log"), log},
                         QStringLiteral("\nq\n"), out, err),
              0)
        << err.toStdString();

    // LibreOffice's CSV filter options: comma, double quote, UTF-8, from line 1, default
    // column formats, the language, quoted fields not as text, special numbers detected.
    for (const auto &[language, name] : {std::pair{1033, "en-US"}, std::pair{1031, "de-DE"}}) {
        SCOPED_TRACE(name);
        const QString converted = dir.filePath(QLatin1String(name));
        QProcess p;
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") +
                              dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"),
                          QStringLiteral("--infilter=CSV:44,34,76,1,,%1,false,true").arg(language),
                          QStringLiteral("--convert-to"), QStringLiteral("fods"),
                          QStringLiteral("--outdir"), converted, log});
        ASSERT_TRUE(p.waitForFinished(180000)) << "LibreOffice did not finish";
        const QList<QList<Cell>> rows = cellsOf(converted + QStringLiteral("/series.fods"));
        ASSERT_GE(rows.size(), 3) << p.readAllStandardError().toStdString();
        ASSERT_FALSE(rows[0].isEmpty());
        EXPECT_EQ(rows[0][0].value, QStringLiteral("time"));
        for (int meter = 1; meter <= 2; ++meter) {
            ASSERT_FALSE(rows[meter].isEmpty());
            EXPECT_EQ(rows[meter][0].type, QStringLiteral("date")) << rows[meter][0].value.toStdString();
            EXPECT_TRUE(rows[meter][0].value.startsWith(QLatin1String("2024-05-06T08:0")))
                << rows[meter][0].value.toStdString();
        }
    }
}

} // namespace
