/*
 * Builds the legend and the written description of a characteristic plot. The constructor turns
 * the characteristic into items, each holding a sample kind (line, band or diamond), a pen, a fill
 * and a text. layOut breaks the items into rows for a given width, and height and paint both read
 * those rows, so layOut must run before either of them. describeCharacteristic states the same
 * facts as sentences.
 */
#include "plot/CharacteristicLegend.h"

#include "config/Numbers.h"
#include "plot/CharacteristicPicture.h"
#include "plot/CharacteristicStyle.h"
#include "plot/PlotGeometry.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QPainter>

#include <algorithm>

namespace zor::plot {

using namespace zor::config;

namespace {

const Phrase kClipped{"begrenzt auf %1", "limited to %1"};
const Phrase kBelowMinimum{"unter %1: Anzeige ohne Minus", "below %1: shown without minus"};
const Phrase kHeldAtZero{"Polarität „+“: negativ als 0 angezeigt",
                         "polarity \"+\": negative shown as 0"};
const Phrase kUnlimited{"Gerade ohne Begrenzung", "line without limits"};
const Phrase kHysteresis{"Hysterese", "hysteresis"};
const Phrase kMagnitude{"Kontakt wertet den Betrag der Anzeige aus",
                        "contact works on the display's magnitude"};
const Phrase kTest{"Test", "test"};
const Phrase kContactOn{"Kontakt ON", "contact ON"};
const Phrase kContactOff{"Kontakt OFF", "contact OFF"};
const Phrase kContactNotUsed{"Kontakt nicht benutzt", "contact not used"};
const Phrase kOutsideRange{"außerhalb des Eingangsbereichs", "outside the input range"};

QString contactText(const std::optional<ContactPicture> &contact, int language)
{
    // No contact state gives an empty string; the callers here append the text only when a contact
    // is set.
    if (!contact) return {};
    switch (*contact) {
    case ContactPicture::On:
        return say(kContactOn, language);
    case ContactPicture::Off:
        return say(kContactOff, language);
    // NotUsed breaks out to the shared return after the switch, and so does any value outside the
    // listed cases.
    case ContactPicture::NotUsed:
        break;
    }
    return say(kContactNotUsed, language);
}

// True when any segment has the given kind; an empty segment list gives false.
bool has(const Characteristic &c, Stretch kind)
{
    return std::any_of(c.segments.begin(), c.segments.end(),
                       [kind](const CurveSegment &s) { return s.kind == kind; });
}

const Phrase kInputSpan{"Eingang %1 bis %2", "input %1 to %2"};
const Phrase kScalePoints{"Anzeige %1 bei %2 und %3 bei %4", "display %1 at %2 and %3 at %4"};
const Phrase kTestShown{"Test: %1 wird als %2 angezeigt", "test: %1 is displayed as %2"};

QString testText(const Characteristic &c, int language)
{
    // The caller must make sure c.test is set; the constructor calls this only when it is.
    const TestMarker &t = *c.test;
    QString text = QStringLiteral("%1: %2 → %3")
                       .arg(say(kTest, language), withUnit(t.inputText, c.unit), t.displayText);
    if (t.contact) text += QStringLiteral(",  ") + contactText(t.contact, language);
    // Written as a negated range test, so a NaN input also counts as outside the range.
    if (!(t.input >= c.inputFrom && t.input <= c.inputTo))
        text += QStringLiteral("  (") + say(kOutsideRange, language) + u')';
    return text;
}

} // namespace

CharacteristicLegend::CharacteristicLegend(const Characteristic &c, int language, bool mirrors,
                                           const QFontMetricsF &fm)
    : m_fm(fm), m_lh(fm.height())
{
    const int dp = c.decimalPoint;
    // The display line always comes first; each later item appears only when the characteristic
    // has that kind of stretch or feature.
    m_items.push_back({Item::Line, segmentPen(Stretch::Shown), {}, T(Text::Display, language)});
    if (has(c, Stretch::Clipped))
        m_items.push_back({Item::Line,
                           segmentPen(Stretch::Clipped),
                           {},
                           say(kClipped, language).arg(displayText(kDisplayMax, dp))});
    if (has(c, Stretch::BelowMinimum))
        m_items.push_back({Item::Line, segmentPen(Stretch::BelowMinimum), kWarningFill,
                           say(kBelowMinimum, language).arg(displayText(kDisplayMin, dp))});
    if (has(c, Stretch::HeldAtZero))
        m_items.push_back(
            {Item::Line, segmentPen(Stretch::HeldAtZero), {}, say(kHeldAtZero, language)});
    // The dotted unlimited line is listed once, when either a clipped stretch or a held-at-zero
    // stretch exists.
    if (has(c, Stretch::Clipped) || has(c, Stretch::HeldAtZero))
        m_items.push_back(
            {Item::Line, pen(kGhostColour, 1.4, Qt::DotLine), {}, say(kUnlimited, language)});
    // A hysteresis band needs exactly two thresholds with different display values: for example,
    // 50 and 45 give a band, while 50 and 50 do not.
    if (c.thresholds.size() == 2 && c.thresholds[0].display != c.thresholds[1].display)
        m_items.push_back({Item::Band, QPen(Qt::NoPen), kBandFill, say(kHysteresis, language)});
    if (mirrors)
        m_items.push_back(
            {Item::Line, pen(kOnColour, 1.2, Qt::DotLine), {}, say(kMagnitude, language)});
    if (c.test)
        m_items.push_back({Item::Diamond, {}, contactFill(c.test->contact), testText(c, language)});
}

double CharacteristicLegend::itemWidth(const Item &item) const
{
    // The width of one item is its sample, a gap of 0.4 line heights, then the measured text.
    return sampleWidth() + m_lh * 0.4 + m_fm.horizontalAdvance(item.text);
}

void CharacteristicLegend::layOut(double width)
{
    // Starts with one empty row, so that back() always exists inside the loop.
    m_rows.assign(1, {});
    double x = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const double w = itemWidth(m_items[i]);
        // Wraps only when the row already holds an item, so an item wider than width gets a row of
        // its own and no empty row comes before it.
        if (x > 0 && x + w > width) {
            m_rows.emplace_back();
            x = 0;
        }
        m_rows.back().push_back(i);
        // The step equals paint's step of x, so rows laid out here fit when painted. Example:
        // width 300, items 120 wide, m_lh 10: items sit at 0 and 134, and the third (268 + 120 >
        // 300) starts a new row.
        x += w + m_lh * 1.4;
    }
}

double CharacteristicLegend::height() const
{
    // Each row takes 1.25 line heights, the same step that paint uses to advance y.
    return double(m_rows.size()) * m_lh * 1.25;
}

void CharacteristicLegend::paint(QPainter &p, double left, double top) const
{
    double y = top;
    for (const auto &row : m_rows) {
        double x = left;
        for (std::size_t i : row) {
            const Item &item = m_items[i];
            // The sample occupies the middle 60 % of the line height, starting 0.2 line heights
            // below the row's top.
            const QRectF sample(x, y + m_lh * 0.2, sampleWidth(), m_lh * 0.6);
            const double mid = sample.center().y();
            switch (item.sample) {
            case Item::Line:
                // A fill goes under the line as a background; among the line items, only the
                // below-minimum one has a fill.
                if (item.fill.isValid()) p.fillRect(sample, item.fill);
                p.setPen(item.pen);
                p.drawLine(QPointF(sample.left(), mid), QPointF(sample.right(), mid));
                break;
            case Item::Band:
                p.fillRect(sample, item.fill);
                break;
            case Item::Diamond:
                drawDiamond(p, sample.center(), m_lh * 0.32, item.fill);
                break;
            }
            // The pen goes back to ink because the sample may have changed it.
            p.setPen(kInk);
            const double tx = sample.right() + m_lh * 0.4;
            const double tw = m_fm.horizontalAdvance(item.text);
            p.drawText(QRectF(tx, y, tw + 1, m_lh), Qt::AlignLeft | Qt::AlignVCenter, item.text);
            x = tx + tw + m_lh * 1.4;
        }
        y += m_lh * 1.25;
    }
}

QString describeCharacteristic(const Characteristic &c, int language)
{
    QStringList parts;
    const auto sentences = [&parts, language] {
        QString text = say(kCharacteristicTitle, language) + QStringLiteral(": ") +
                       parts.join(QStringLiteral(". "));
        // Adds a final full stop unless the text already ends with '!', so a problem text ending
        // in '!' gets no extra dot.
        return text.endsWith(u'!') ? text : text + u'.';
    };
    // A characteristic with a problem is described only by the problem and its reason; no other
    // fields are read.
    if (c.problem) {
        parts << T(*c.problem, language).trimmed();
        if (c.reason) parts << T(*c.reason, language).trimmed();
        return sentences();
    }
    parts << say(kInputSpan, language)
                 .arg(formatDecimal(c.inputFrom), withUnit(formatDecimal(c.inputTo), c.unit));
    // At least two scale points must exist here, and only the first two are described.
    const ScalePoint &p1 = c.points[0], &p2 = c.points[1];
    parts << say(kScalePoints, language)
                 .arg(p1.displayText, withUnit(p1.inputText, c.unit), p2.displayText,
                      withUnit(p2.inputText, c.unit));
    if (has(c, Stretch::Clipped))
        parts << say(kClipped, language).arg(displayText(kDisplayMax, c.decimalPoint));
    if (has(c, Stretch::BelowMinimum))
        parts << say(kBelowMinimum, language).arg(displayText(kDisplayMin, c.decimalPoint));
    if (has(c, Stretch::HeldAtZero)) parts << say(kHeldAtZero, language);
    parts << polarityText(c.plusOnly, language);
    // The contact sentence starts with the mode, then adds each threshold's entry text and value,
    // all joined with commas.
    QStringList contact{modeText(c.contactMode, language)};
    for (const ThresholdLine &t : c.thresholds)
        contact << T(t.entry, language).trimmed() + u' ' + t.valueText;
    parts << contact.join(QStringLiteral(", "));
    if (c.test) {
        const TestMarker &t = *c.test;
        QString test = say(kTestShown, language).arg(withUnit(t.inputText, c.unit), t.displayText);
        if (t.contact) test += QStringLiteral(", ") + contactText(t.contact, language);
        // Negated like the legend's test, so a NaN input is also reported as outside the input
        // range.
        if (!(t.input >= c.inputFrom && t.input <= c.inputTo))
            test += QStringLiteral(" (") + say(kOutsideRange, language) + u')';
        parts << test;
    }
    return sentences();
}

} // namespace zor::plot
