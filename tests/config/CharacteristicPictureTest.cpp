// The characteristic's exported pictures: what their text says, their size, refused names.
#include "ConfigTestSupport.h"

#include "config/CharacteristicPicture.h"
#include "platform/Error.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace zor::config::test {
namespace {

// Fixture whose record has two scale points, a test input and both contact thresholds, so each
// exported picture has labels to look for; m_dir receives every written file.
class Picture : public ConfigFixture
{
protected:
    // 4 … 20 mA onto 0,00 … 10,00, test input 12 (5,00), contact ON from 8,00, OFF from 5,00.
    void SetUp() override
    {
        ConfigFixture::SetUp();
        // The fixture's second input point stays 20, and with two decimals 1000 reads 10,00 while
        // 800 and 500 read 8,00 and 5,00.
        r.skalin1 = padField(QStringLiteral("4"));
        r.skalout2 = padField(QStringLiteral("1000"));
        r.testin1 = padField(QStringLiteral("12"));
        r.decimalPoint = 2;
        r.relaisOn = padField(QStringLiteral("800"));
        r.relaisOff = padField(QStringLiteral("500"));
        ASSERT_TRUE(m_dir.isValid());
    }

    // Writes the picture of the current record under name in the given language, as the tests use
    // 0 for German and 1 for English, then returns the file's text; a failed open only marks the
    // test failed.
    QString svgText(const QString &name, int language)
    {
        const QString path = m_dir.filePath(name);
        plot::exportCharacteristic(characteristicOf(r), path, language);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir m_dir;
};

TEST_F(Picture, SvgHoldsPointsThresholdsAndTest)
{
    const QString de = svgText(QStringLiteral("de.svg"), 0);
    // The SVG escapes >= and <= as &gt;= and &lt;=, so the threshold labels are matched in that
    // escaped form.
    for (const char *label : {"(1) 4 mA → 0,00", "(2) 20 mA → 10,00", "Kontakt ON bei Anzeige &gt;= 8,00",
                              "Kontakt OFF bei Anzeige &lt;= 5,00", "Test: 12 mA → 5,00,  Kontakt OFF",
                              "Eingangssignal [mA]"})
        EXPECT_TRUE(de.contains(QString::fromUtf8(label))) << label;
    // Point labels keep the ',' separator in English too; only the words change.
    const QString en = svgText(QStringLiteral("en.svg"), 1);
    for (const char *label : {"(1) 4 mA → 0,00", "contact ON at display &gt;= 8,00", "input signal [mA]"})
        EXPECT_TRUE(en.contains(QString::fromUtf8(label))) << label;
}

TEST_F(Picture, EqualInputPointsSayWhy)
{
    // An input point of 20 now equals the second one, so no line can be computed.
    r.skalin1 = padField(QStringLiteral("20"));
    const QString svg = svgText(QStringLiteral("equal.svg"), 0);
    EXPECT_TRUE(svg.contains(QStringLiteral("keine Berechnung möglich")));
    EXPECT_TRUE(svg.contains(QStringLiteral("die Eingangswerte müssen unterschiedlich sein!")));
    // With no line there are no point labels either.
    EXPECT_FALSE(svg.contains(QStringLiteral("(1)")));
}

TEST_F(Picture, PngAtTwiceTheSize)
{
    // The suffix is matched regardless of case, so .PNG still yields a raster picture.
    const QString path = m_dir.filePath(QStringLiteral("c.PNG"));
    plot::exportCharacteristic(characteristicOf(r), path, 0);
    const QImage image(path);
    // The raster picture is twice kExportSize in each direction.
    EXPECT_EQ(image.size(), plot::kExportSize * 2);
}

TEST_F(Picture, RefusedNamesLeaveNoFile)
{
    const QString wrongSuffix = m_dir.filePath(QStringLiteral("c.jpg"));
    const QString noFolder = m_dir.filePath(QStringLiteral("missing/c.svg"));
    // Neither a wrong suffix nor a missing folder may leave a file, and the thrown Error's English
    // message must name the path.
    for (const QString &path : {wrongSuffix, noFolder}) {
        try {
            plot::exportCharacteristic(characteristicOf(r), path, 1);
            // Reached only when the export did not throw.
            ADD_FAILURE() << path.toStdString();
        } catch (const Error &e) {
            EXPECT_TRUE(e.message(1).contains(path)) << e.message(1).toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
} // namespace zor::config::test
