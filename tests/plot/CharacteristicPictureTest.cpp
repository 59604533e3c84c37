// The characteristic's exported pictures: what their text says, their size, refused names.
#include "tests/config/ConfigTestSupport.h"

#include "plot/CharacteristicLegend.h"
#include "plot/CharacteristicPicture.h"
#include "platform/Error.h"

#include <QFile>
#include <functional>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

namespace zor::config::test {
namespace {

// Each test gets a fresh record r holding a rising characteristic and a temporary folder that
// receives the exported files.
class Picture : public ConfigFixture
{
protected:
    // 4 … 20 mA onto 0,00 … 10,00, test input 12 (5,00), contact ON from 8,00, OFF from 5,00.
    void SetUp() override
    {
        ConfigFixture::SetUp();
        r.skalin1 = padField(QStringLiteral("4"));
        // With two decimal places, 1000 displays as 10,00; the test input 12 mA lies at (12 − 4) /
        // (20 − 4) = 0,5 of the span and so shows 5,00.
        r.skalout2 = padField(QStringLiteral("1000"));
        r.testin1 = padField(QStringLiteral("12"));
        r.decimalPoint = 2;
        r.relaisOn = padField(QStringLiteral("800"));
        r.relaisOff = padField(QStringLiteral("500"));
        // If the temporary folder could not be made, the fixture stops here and the test fails.
        ASSERT_TRUE(m_dir.isValid());
    }

    // Writes the picture into the temporary folder under this name and returns the file read back
    // as UTF-8; language 0 gives German labels and 1 gives English.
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
    // The SVG text escapes > and < as the XML entities &gt; and &lt;, so the expected labels are
    // written that way.
    for (const char *label : {"(1) 4 mA → 0,00", "(2) 20 mA → 10,00", "Kontakt ON bei Anzeige &gt;= 8,00",
                              "Kontakt OFF bei Anzeige &lt;= 5,00", "Test: 12 mA → 5,00,  Kontakt OFF",
                              "Eingangssignal [mA]"})
        EXPECT_TRUE(de.contains(QString::fromUtf8(label))) << label;
    const QString en = svgText(QStringLiteral("en.svg"), 1);
    for (const char *label : {"(1) 4 mA → 0,00", "contact ON at display &gt;= 8,00", "input signal [mA]"})
        EXPECT_TRUE(en.contains(QString::fromUtf8(label))) << label;
}

TEST_F(Picture, EqualInputPointsSayWhy)
{
    // The first input point now equals the second (20 mA), so no line can be computed: the picture
    // must give the reason and show no numbered points.
    r.skalin1 = padField(QStringLiteral("20"));
    const QString svg = svgText(QStringLiteral("equal.svg"), 0);
    EXPECT_TRUE(svg.contains(QStringLiteral("keine Berechnung möglich")));
    EXPECT_TRUE(svg.contains(QStringLiteral("die Eingangswerte müssen unterschiedlich sein!")));
    EXPECT_FALSE(svg.contains(QStringLiteral("(1)")));
}

// A paint device that draws nothing and keeps where each upright text went.
class TextPlaces : public QPaintDevice
{
public:
    // Holds one upright text and the rectangle it covers in device coordinates.
    struct Place
    {
        QString text;
        QRectF rect;
    };

    explicit TextPlaces(QSize size) : m_size(size) {}
    // paintEngine() is const but hands out the engine that records places, which is why m_engine
    // is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<Place> &places() const { return m_engine.places; }

protected:
    // A fixed 96 dpi keeps the font's pixel sizes equal to device pixels; any metric not listed
    // answers 0.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Only the transform is kept, so that text positions given in painter coordinates can be
        // mapped into device coordinates.
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        // Images, polygons and paths are ignored; only text is recorded.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            if (transform.m12() != 0 || transform.m21() != 0) return; // the rotated axis title
            // The rectangle starts at the baseline point: its top is the baseline minus the ascent
            // and its height is ascent plus descent, so a baseline at y 100 with ascent 10 and
            // descent 3 spans y 90 to 103.
            const QRectF r(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            places.push_back({item.text(), transform.mapRect(r)});
        }
        Type type() const override { return User; }

        QTransform transform;
        std::vector<Place> places;
    };

    QSize m_size;
    mutable Engine m_engine;
};

// One characteristic to lay out: the point and threshold strings are passed through padField as in
// the fixture.
struct Layout
{
    const char *name;
    int rangeIndex; // 1: 20 mA, 4: 10 V
    const char *skalin1, *skalout1, *skalin2, *skalout2, *testin1;
    int decimalPoint;
    bool plusOnly;
    const char *relaisOn, *relaisOff;
};

// The labels lie closest where a point sits at the display's limit with the test marker
// beside it, and at the smallest size of the window.
TEST_F(Picture, NoTextCoversAnother)
{
    const Layout layouts[] = {
        {"rising", 1, "4", "0", "20", "1000", "12", 2, false, "800", "500"},
        {"falling", 4, "0", "1000", "10", "-1000", "7", 1, true, "200", "400"},
        {"steep", 4, "0", "0", "2", "9999", "3", 4, false, "5000", "4000"},
        {"test on a point", 4, "0", "0", "2", "9999", "2", 4, false, "5000", "4000"},
        {"close thresholds", 1, "0", "-1999", "20", "9999", "10", 4, false, "101", "100"},
    };
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    // Each layout is drawn at the export size with the export font and at the window's smallest
    // size with a 12 px font.
    const std::pair<QSize, QFont> sizes[] = {{plot::kExportSize, plot::exportFont()}, {QSize(460, 320), small}};
    for (const Layout &l : layouts) {
        r.rangeIndex = l.rangeIndex;
        ApplyInputRange(r);
        setPoints(r, l.skalin1, l.skalout1, l.skalin2, l.skalout2);
        r.testin1 = padField(QString::fromLatin1(l.testin1));
        r.decimalPoint = l.decimalPoint;
        r.plusOnly = l.plusOnly;
        r.relaisOn = padField(QString::fromLatin1(l.relaisOn));
        r.relaisOff = padField(QString::fromLatin1(l.relaisOff));
        for (int language : {0, 1})
            for (const auto &[size, font] : sizes) {
                TextPlaces device(size);
                {
                    // The painter lives in its own scope so that painting has ended before the
                    // recorded places are read.
                    QPainter p(&device);
                    plot::paintCharacteristic(p, QRectF(QPointF(0, 0), size), characteristicOf(r), language, font);
                }
                const auto &places = device.places();
                // More than ten upright labels shows that the drawing reached the engine at all.
                ASSERT_GT(places.size(), 10u) << l.name;
                for (std::size_t i = 0; i < places.size(); ++i)
                    for (std::size_t j = i + 1; j < places.size(); ++j) {
                        // A pixel of touching is no overlap.
                        const QRectF a = places[i].rect.adjusted(1, 1, -1, -1);
                        // Each rectangle shrinks by one pixel on every side before the pairwise
                        // test, so two labels that only share an edge do not count as overlapping.
                        EXPECT_FALSE(a.intersects(places[j].rect.adjusted(1, 1, -1, -1)))
                            << l.name << ", language " << language << ", " << size.width() << " x "
                            << size.height() << ": \"" << places[i].text.toStdString() << "\" and \""
                            << places[j].text.toStdString() << "\"";
                    }
            }
    }
}

TEST_F(Picture, PngAtTwiceTheSize)
{
    // The suffix is upper case, so this checks that the PNG format is chosen regardless of case.
    const QString path = m_dir.filePath(QStringLiteral("c.PNG"));
    plot::exportCharacteristic(characteristicOf(r), path, 0);
    const QImage image(path);
    EXPECT_EQ(image.size(), plot::kExportSize * 2);
    // 192 dpi, so that it prints at the size of the 96 dpi picture it doubles.
    EXPECT_EQ(image.dotsPerMeterX(), 7559);
    EXPECT_EQ(image.dotsPerMeterY(), 7559);
}

TEST_F(Picture, RefusedNamesLeaveNoFile)
{
    // One name has a suffix the export refuses; the other points into a folder that does not
    // exist.
    const QString wrongSuffix = m_dir.filePath(QStringLiteral("c.jpg"));
    const QString noFolder = m_dir.filePath(QStringLiteral("missing/c.svg"));
    for (const QString &path : {wrongSuffix, noFolder}) {
        try {
            plot::exportCharacteristic(characteristicOf(r), path, 1);
            // Reaching this line means the export did not throw, which counts as a failure for
            // that path.
            ADD_FAILURE() << path.toStdString();
        } catch (const Error &e) {
            // The English message (language 1) must name the path it refused.
            EXPECT_TRUE(e.message(1).contains(path)) << e.message(1).toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

// The text alternative of the window's picture: what the picture shows, in one paragraph.
TEST_F(Picture, InWords)
{
    struct Case
    {
        const char *name;
        std::function<void(Record &)> change;
        int language;
        const char *words;
    };
    const Case cases[] = {
        {"rising, contact and test", [](Record &) {}, 0,
         "Kennlinie: Eingang 0 bis 20 mA. Anzeige 0,00 bei 4 mA und 10,00 bei 20 mA. Polarität + / -. Kontakt geschlossen oberhalb der Grenze, Kontakt ON bei Anzeige >= 8,00, Kontakt OFF bei Anzeige <= 5,00. Test: 12 mA wird als 5,00 angezeigt, Kontakt OFF."},
        {"in English", [](Record &) {}, 1,
         "characteristic: input 0 to 20 mA. display 0,00 at 4 mA and 10,00 at 20 mA. polarity + / -. contact closed above the limit, contact ON at display >= 8,00, contact OFF at display <= 5,00. test: 12 mA is displayed as 5,00, contact OFF."},
        {"limited and held at zero", [](Record &r) {
             // -5000 and 9999 with two decimals give -50,00 and 99,99; the test input of 25 mA
             // lies beyond the 0 to 20 mA range, so the display is held at 99,99 and the contact
             // is reported as unused.
             r.skalout1 = padField(QStringLiteral("-5000"));
             r.skalout2 = padField(QStringLiteral("9999"));
             r.skalin2 = padField(QStringLiteral("10"));
             r.plusOnly = true;
             r.contactMode = ContactMode::No;
             r.testin1 = padField(QStringLiteral("25"));
         }, 0,
         "Kennlinie: Eingang 0 bis 20 mA. Anzeige -50,00 bei 4 mA und 99,99 bei 10 mA. begrenzt auf 99,99. Polarität „+“: negativ als 0 angezeigt. Polarität +. Grenzwertkontakt nicht benutzt. Test: 25 mA wird als 99,99 angezeigt, Kontakt nicht benutzt (außerhalb des Eingangsbereichs)."},
        {"no line", [](Record &r) { r.skalin1 = padField(QStringLiteral("20")); }, 1,
         "characteristic: math error. the input values have to be different."},
    };
    for (const Case &c : cases) {
        // The record is reset and SetUp runs again, so each case starts from the fixture's values
        // and not from the previous case's changes.
        r = Record();
        SetUp();
        c.change(r);
        EXPECT_EQ(plot::describeCharacteristic(characteristicOf(r), c.language), QString::fromUtf8(c.words))
            << c.name;
    }
}

} // namespace
} // namespace zor::config::test
