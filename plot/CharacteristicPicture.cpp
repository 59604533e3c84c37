#include "plot/CharacteristicPicture.h"

#include "config/Numbers.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotLabels.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace zor::plot {

using namespace zor::config;

namespace {

const Phrase kPolarity{"Polarität", "polarity"};
const Phrase kModeNorm{"Kontakt geschlossen oberhalb der Grenze", "contact closed above the limit"};
const Phrase kModeInv{"Kontakt geschlossen unterhalb der Grenze", "contact closed below the limit"};
const Phrase kModeNo{"Grenzwertkontakt nicht benutzt", "limit contact not used"};
const Phrase kClipped{"begrenzt auf %1", "limited to %1"};
const Phrase kBelowMinimum{"unter %1: Anzeige ohne Minus", "below %1: shown without minus"};
const Phrase kHeldAtZero{"Polarität „+“: negativ als 0 angezeigt",
                         "polarity \"+\": negative shown as 0"};
const Phrase kUnlimited{"Gerade ohne Begrenzung", "line without limits"};
const Phrase kHysteresis{"Hysterese", "hysteresis"};
const Phrase kMagnitude{"Kontakt wertet den Betrag der Anzeige aus",
                        "contact works on the display's magnitude"};
const Phrase kDisplayLimit{"Anzeigegrenze", "display limit"};
const Phrase kTest{"Test", "test"};
const Phrase kContactOn{"Kontakt ON", "contact ON"};
const Phrase kContactOff{"Kontakt OFF", "contact OFF"};
const Phrase kContactNotUsed{"Kontakt nicht benutzt", "contact not used"};
const Phrase kOutsideRange{"außerhalb des Eingangsbereichs", "outside the input range"};


const QColor kInk(30, 30, 30);
const QColor kMuted(110, 110, 110);
const QColor kGrid(228, 228, 228);
const QColor kFrame(160, 160, 160);
const QColor kShownColour(31, 78, 156);
const QColor kClippedColour(224, 112, 0);
const QColor kBelowColour(200, 16, 46);
const QColor kWarningFill(200, 16, 46, 26);
const QColor kHeldColour(120, 60, 170);
const QColor kGhostColour(140, 140, 140);
const QColor kOnColour(36, 128, 46);
const QColor kOffColour(150, 96, 40);
const QColor kBandFill(255, 193, 7, 56);
const QColor kTestColour(214, 0, 0); // Testout1's red

QString modeText(ContactMode mode, int language)
{
    switch (mode) {
    case ContactMode::Norm: return say(kModeNorm, language);
    case ContactMode::Inv: return say(kModeInv, language);
    case ContactMode::No: break;
    }
    return say(kModeNo, language);
}

QString contactText(const std::optional<ContactPicture> &contact, int language)
{
    if (!contact) return {};
    switch (*contact) {
    case ContactPicture::On: return say(kContactOn, language);
    case ContactPicture::Off: return say(kContactOff, language);
    case ContactPicture::NotUsed: break;
    }
    return say(kContactNotUsed, language);
}

QString withUnit(const QString &value, const QString &unit)
{
    return unit.isEmpty() ? value : value + u' ' + unit;
}

// A legend entry: its sample and its text.
struct LegendItem
{
    enum Sample { Line, Band, Diamond } sample;
    QPen pen;
    QColor fill;
    QString text;
};

void drawDiamond(QPainter &p, QPointF c, double r, const QColor &fill)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r),
                             c + QPointF(-r, 0)}));
    p.setBrush(Qt::NoBrush);
}

void drawArrow(QPainter &p, QPointF from, double length, bool up, const QColor &colour)
{
    const QPointF tip = from + QPointF(0, up ? -length : length);
    const double head = length * 0.35;
    p.setPen(pen(colour, 1.6));
    p.drawLine(from, tip);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    const double back = up ? head : -head;
    p.drawPolygon(QPolygonF({tip, tip + QPointF(-head * 0.6, back), tip + QPointF(head * 0.6, back)}));
    p.setBrush(Qt::NoBrush);
}

class Painter
{
public:
    Painter(QPainter &p, const QRectF &area, const Characteristic &c, int language, const QFont &font)
        : m_p(p), m_area(area), m_c(c), m_lang(language), m_font(font), m_bold(font),
          m_fm(font, p.device())
    {
        m_bold.setBold(true);
        m_lh = m_fm.height();
        m_pad = std::round(m_lh * 0.8);
    }

    void paint()
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing);
        m_p.setRenderHint(QPainter::TextAntialiasing);
        m_p.fillRect(m_area, Qt::white);
        m_p.setFont(m_font);
        const double top = paintTitle();
        if (m_c.problem) {
            paintProblem(QRectF(m_area.left() + m_pad, top, m_area.width() - 2 * m_pad,
                                m_area.bottom() - m_pad - top));
        } else {
            m_span = displaySpan(m_c);
            m_mirrors = mirrorsThresholds();
            collectLegend();
            const auto rows = legendRows();
            const double legendTop = m_area.bottom() - m_pad - double(rows.size()) * m_lh * 1.25;
            layout(top, legendTop - m_pad * 0.5);
            paintPlot();
            paintLegend(rows, legendTop);
        }
        m_p.restore();
    }

private:
    QString displayText(double count) const
    {
        return FormatDisplayText(clampToInt32(roundHalfEven(count)), m_c.decimalPoint);
    }

    double paintTitle()
    {
        const double base = m_area.top() + m_pad;
        m_p.setPen(kInk);
        m_p.setFont(m_bold);
        const QString title = say(kCharacteristicTitle, m_lang);
        const double w = QFontMetricsF(m_bold, m_p.device()).horizontalAdvance(title);
        m_p.drawText(QRectF(m_area.left() + m_pad, base, w + 1, m_lh), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
        m_p.setFont(m_font);
        const QString polarity = m_c.plusOnly ? QStringLiteral("+") : QStringLiteral("+ / -");
        const QString summary = QStringLiteral("%1 %2   ·   %3")
                                    .arg(say(kPolarity, m_lang), polarity,
                                         modeText(m_c.contactMode, m_lang));
        const double left = m_area.left() + m_pad + w + m_lh;
        const double room = m_area.right() - m_pad - left;
        m_p.setPen(kMuted);
        m_p.drawText(QRectF(left, base, std::max(0.0, room), m_lh), Qt::AlignRight | Qt::AlignVCenter,
                     m_fm.elidedText(summary, Qt::ElideRight, std::max(0.0, room)));
        return base + m_lh + m_pad * 0.6;
    }

    void paintProblem(const QRectF &box)
    {
        m_p.setPen(pen(kFrame, 1));
        m_p.drawRect(box);
        QString text = T(*m_c.problem, m_lang);
        if (m_c.reason) text += u'\n' + T(*m_c.reason, m_lang);
        m_p.setPen(kBelowColour);
        m_p.setFont(m_bold);
        m_p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
        m_p.setFont(m_font);
    }

    bool has(Stretch kind) const
    {
        return std::any_of(m_c.segments.begin(), m_c.segments.end(),
                           [kind](const CurveSegment &s) { return s.kind == kind; });
    }

    // The contact compares the display's magnitude: a threshold above zero also acts at its
    // negative, drawn where the curve reaches it.
    bool mirrorsThresholds() const
    {
        const double lowest = m_span.first;
        return std::any_of(m_c.thresholds.begin(), m_c.thresholds.end(),
                           [lowest](const ThresholdLine &t) { return t.display > 0 && lowest <= -t.display; });
    }

    void collectLegend()
    {
        m_legend.push_back({LegendItem::Line, segmentPen(Stretch::Shown), {}, T(Text::Display, m_lang)});
        if (has(Stretch::Clipped))
            m_legend.push_back({LegendItem::Line, segmentPen(Stretch::Clipped), {},
                                say(kClipped, m_lang).arg(displayText(kDisplayMax))});
        if (has(Stretch::BelowMinimum))
            m_legend.push_back({LegendItem::Line, segmentPen(Stretch::BelowMinimum), kWarningFill,
                                say(kBelowMinimum, m_lang).arg(displayText(kDisplayMin))});
        if (has(Stretch::HeldAtZero))
            m_legend.push_back(
                {LegendItem::Line, segmentPen(Stretch::HeldAtZero), {}, say(kHeldAtZero, m_lang)});
        if (has(Stretch::Clipped) || has(Stretch::HeldAtZero))
            m_legend.push_back({LegendItem::Line, pen(kGhostColour, 1.4, Qt::DotLine), {},
                                say(kUnlimited, m_lang)});
        if (m_c.thresholds.size() == 2 && m_c.thresholds[0].display != m_c.thresholds[1].display)
            m_legend.push_back({LegendItem::Band, QPen(Qt::NoPen), kBandFill, say(kHysteresis, m_lang)});
        if (m_mirrors)
            m_legend.push_back({LegendItem::Line, pen(kOnColour, 1.2, Qt::DotLine), {},
                                say(kMagnitude, m_lang)});
        if (m_c.test) {
            const TestMarker &t = *m_c.test;
            QString text = QStringLiteral("%1: %2 → %3")
                               .arg(say(kTest, m_lang), withUnit(t.inputText, m_c.unit), t.displayText);
            if (t.contact) text += QStringLiteral(",  ") + contactText(t.contact, m_lang);
            if (!(t.input >= m_c.inputFrom && t.input <= m_c.inputTo))
                text += QStringLiteral("  (") + say(kOutsideRange, m_lang) + u')';
            m_legend.push_back({LegendItem::Diamond, {}, contactFill(t.contact), text});
        }
    }

    static QColor contactFill(const std::optional<ContactPicture> &contact)
    {
        if (contact == ContactPicture::On) return kOnColour;
        if (contact == ContactPicture::NotUsed) return kGhostColour;
        return Qt::white;
    }

    double sampleWidth() const { return m_lh * 2.2; }

    // Rows of legend entries, each entry [sample][gap][text], flowing across the width.
    std::vector<std::vector<std::size_t>> legendRows() const
    {
        std::vector<std::vector<std::size_t>> rows(1);
        const double width = m_area.width() - 2 * m_pad;
        double x = 0;
        for (std::size_t i = 0; i < m_legend.size(); ++i) {
            const double w = itemWidth(i);
            if (x > 0 && x + w > width) {
                rows.emplace_back();
                x = 0;
            }
            rows.back().push_back(i);
            x += w + m_lh * 1.4;
        }
        return rows;
    }
    double itemWidth(std::size_t i) const
    {
        return sampleWidth() + m_lh * 0.4 + m_fm.horizontalAdvance(m_legend[i].text);
    }

    void paintLegend(const std::vector<std::vector<std::size_t>> &rows, double top)
    {
        double y = top;
        for (const auto &row : rows) {
            double x = m_area.left() + m_pad;
            for (std::size_t i : row) {
                const LegendItem &item = m_legend[i];
                const QRectF sample(x, y + m_lh * 0.2, sampleWidth(), m_lh * 0.6);
                const double mid = sample.center().y();
                switch (item.sample) {
                case LegendItem::Line:
                    if (item.fill.isValid()) m_p.fillRect(sample, item.fill);
                    m_p.setPen(item.pen);
                    m_p.drawLine(QPointF(sample.left(), mid), QPointF(sample.right(), mid));
                    break;
                case LegendItem::Band:
                    m_p.fillRect(sample, item.fill);
                    break;
                case LegendItem::Diamond:
                    drawDiamond(m_p, sample.center(), m_lh * 0.32, item.fill);
                    break;
                }
                m_p.setPen(kInk);
                const double tx = sample.right() + m_lh * 0.4;
                const double tw = m_fm.horizontalAdvance(item.text);
                m_p.drawText(QRectF(tx, y, tw + 1, m_lh), Qt::AlignLeft | Qt::AlignVCenter, item.text);
                x = tx + tw + m_lh * 1.4;
            }
            y += m_lh * 1.25;
        }
    }

    // The ranges, ticks and the plot rectangle between the title and the legend.
    void layout(double top, double bottom)
    {
        const auto [spanLo, spanHi] = m_span;
        double lo = std::min<double>(spanLo, 0), hi = std::max<double>(spanHi, 0);
        for (const ScalePoint &pt : m_c.points) {
            lo = std::min<double>(lo, pt.display);
            hi = std::max<double>(hi, pt.display);
        }
        for (const ThresholdLine &t : m_c.thresholds) {
            lo = std::min(lo, t.display);
            hi = std::max(hi, t.display);
        }
        if (hi - lo < 10) hi = lo + 10;
        const double margin = (hi - lo) * 0.07;
        m_frame.y0 = lo - margin;
        m_frame.y1 = hi + margin;
        m_frame.x0 = m_c.inputFrom;
        m_frame.x1 = m_c.inputTo > m_c.inputFrom ? m_c.inputTo : m_c.inputFrom + 1;

        const double plotTop = top + m_lh * 0.5;
        const double plotBottom = bottom - m_lh * 2.6; // x tick labels and the axis title
        const double height = std::max(plotBottom - plotTop, m_lh * 4);
        m_yStep = niceStep((m_frame.y1 - m_frame.y0) / std::max(2.0, height / (m_lh * 2.2)), true);
        m_yTicks = ticksOf(m_frame.y0, m_frame.y1, m_yStep);
        // No tick for a value the four digits cannot show, while two others remain.
        std::vector<double> showable;
        std::copy_if(m_yTicks.begin(), m_yTicks.end(), std::back_inserter(showable),
                     [](double t) { return std::abs(t) <= kDisplayMax; });
        if (showable.size() >= 2) m_yTicks = showable;
        double labelWidth = 0;
        for (double t : m_yTicks)
            labelWidth = std::max(labelWidth, m_fm.horizontalAdvance(displayText(t)));
        const double left = m_area.left() + m_pad + m_lh * 1.3 + labelWidth + m_lh * 0.7;
        const double right = m_area.right() - m_pad;
        m_frame.plot = QRectF(left, plotTop, std::max(right - left, m_lh * 4), height);

        const double xLabel =
            std::max(m_fm.horizontalAdvance(formatDecimal(m_frame.x0)),
                     m_fm.horizontalAdvance(formatDecimal(m_frame.x1))) + m_lh * 2.5;
        m_xStep = niceStep((m_frame.x1 - m_frame.x0) / std::max(1.0, m_frame.plot.width() / xLabel), false);
        m_xTicks = ticksOf(m_frame.x0, m_frame.x1, m_xStep);
    }

    void paintPlot()
    {
        const QRectF &plot = m_frame.plot;
        paintAxes();
        // The warning region: the meter shows values below -1999 without the minus sign.
        if (m_frame.y0 < kDisplayMin) {
            const QRectF region(QPointF(plot.left(), std::max(plot.top(), m_frame.py(kDisplayMin))),
                                plot.bottomRight());
            m_p.fillRect(region, kWarningFill);
        }
        paintLimits();
        paintThresholds();
        paintCurve();
        paintPoints();
        paintTest();
        m_labels.paint(m_p, m_font, m_lh * 0.15);
        m_p.setPen(pen(kFrame, 1));
        m_p.drawRect(plot);
    }

    void paintAxes()
    {
        const QRectF &plot = m_frame.plot;
        m_p.setPen(pen(kGrid, 1));
        for (double t : m_yTicks)
            m_p.drawLine(QPointF(plot.left(), m_frame.py(t)), QPointF(plot.right(), m_frame.py(t)));
        for (double t : m_xTicks)
            m_p.drawLine(QPointF(m_frame.px(t), plot.top()), QPointF(m_frame.px(t), plot.bottom()));
        if (m_frame.showsY(0)) {
            m_p.setPen(pen(kFrame, 1));
            m_p.drawLine(QPointF(plot.left(), m_frame.py(0)), QPointF(plot.right(), m_frame.py(0)));
        }
        m_p.setPen(kInk);
        for (double t : m_yTicks) {
            const QString s = displayText(t);
            const double w = m_fm.horizontalAdvance(s);
            m_p.drawText(QRectF(plot.left() - m_lh * 0.6 - w, m_frame.py(t) - m_lh / 2, w + 1, m_lh),
                         Qt::AlignRight | Qt::AlignVCenter, s);
        }
        for (double t : m_xTicks) {
            const QString s = formatDecimal(t);
            const double w = m_fm.horizontalAdvance(s);
            m_p.drawText(QRectF(m_frame.px(t) - w / 2, plot.bottom() + m_lh * 0.2, w + 1, m_lh),
                         Qt::AlignCenter, s);
        }
        const QString xTitle = m_c.unit.isEmpty()
                                   ? T(Text::InputSignal, m_lang)
                                   : QStringLiteral("%1 [%2]").arg(T(Text::InputSignal, m_lang), m_c.unit);
        m_p.drawText(QRectF(plot.left(), plot.bottom() + m_lh * 1.3, plot.width(), m_lh), Qt::AlignCenter,
                     xTitle);
        m_p.save();
        m_p.translate(m_area.left() + m_pad, plot.center().y());
        m_p.rotate(-90);
        m_p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), m_lh), Qt::AlignCenter,
                     T(Text::Display, m_lang));
        m_p.restore();
    }

    void paintLimits()
    {
        const QRectF &plot = m_frame.plot;
        for (std::int32_t limit : {kDisplayMax, kDisplayMin}) {
            if (!m_frame.showsY(limit)) continue;
            const double y = m_frame.py(limit);
            m_p.setPen(pen(kMuted, 1.2, Qt::DashLine));
            m_p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            const QString s = say(kDisplayLimit, m_lang) + u' ' + displayText(limit);
            const double w = m_fm.horizontalAdvance(s);
            const double ty = limit == kDisplayMax ? y + m_lh * 0.1 : y - m_lh * 1.1;
            m_labels.add(QRectF(plot.right() - w - m_lh * 0.4, ty, w + 1, m_lh), s, kMuted, plot);
        }
    }

    void paintThresholds()
    {
        if (m_c.thresholds.size() != 2) return;
        const QRectF &plot = m_frame.plot;
        const double a = m_c.thresholds[0].display, b = m_c.thresholds[1].display;
        const double upper = std::max(a, b), lower = std::min(a, b);
        m_p.fillRect(QRectF(QPointF(plot.left(), m_frame.py(upper)), QPointF(plot.right(), m_frame.py(lower))),
                     kBandFill);
        if (m_mirrors)
            for (const ThresholdLine &t : m_c.thresholds)
                if (t.display > 0 && m_frame.showsY(-t.display)) {
                    m_p.setPen(pen(t.on ? kOnColour : kOffColour, 1.2, Qt::DotLine));
                    const double y = m_frame.py(-t.display);
                    m_p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
                }
        for (std::size_t i = 0; i < 2; ++i) {
            const ThresholdLine &t = m_c.thresholds[i];
            const QColor colour = t.on ? kOnColour : kOffColour;
            const double y = m_frame.py(t.display);
            m_p.setPen(pen(colour, 1.8, t.on ? Qt::SolidLine : Qt::DashLine));
            m_p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            // The switching direction beside the line's right end; ON and OFF side by side.
            const double ax = plot.right() - m_lh * (t.on ? 2.4 : 1.2);
            drawArrow(m_p, QPointF(ax, y), m_lh * 1.1, t.direction == SwitchDirection::Rising, colour);
            // The label above the upper line and below the lower one; both above the upper
            // line, stacked, when the lines lie closer than a text line.
            const bool above = t.display > m_c.thresholds[1 - i].display ||
                               (t.display == m_c.thresholds[1 - i].display && t.on);
            const double yUpper = m_frame.py(upper);
            const bool close = m_frame.py(lower) - yUpper < m_lh * 1.1;
            const double top = close ? yUpper - m_lh * (above ? 2.1 : 1.05)
                                     : (above ? y - m_lh * 1.05 : y + m_lh * 0.05);
            const QString s = T(t.entry, m_lang).trimmed() + u' ' + t.valueText;
            // At the left end, or before the arrows at the right where the curve crosses it there.
            const QSizeF size(m_fm.horizontalAdvance(s) + 1, m_lh);
            QRectF label(QPointF(plot.left() + m_lh * 0.4, top), size);
            const QRectF right(QPointF(plot.right() - m_lh * 3.2 - size.width(), top), size);
            if (crossesCurve(label) && !crossesCurve(right)) label = right;
            m_labels.add(label, s, colour, plot);
        }
    }

    // The curve's height in the picture at an input, between the ends of its stretch.
    double curveY(double input) const
    {
        for (const CurveSegment &s : m_c.segments)
            if (input <= s.to.input || &s == &m_c.segments.back()) {
                const double span = s.to.input - s.from.input;
                const double t = span > 0 ? std::clamp((input - s.from.input) / span, 0.0, 1.0) : 0.0;
                return m_frame.py(s.from.reading.count +
                                  t * (double(s.to.reading.count) - s.from.reading.count));
            }
        return m_frame.plot.bottom();
    }

    // The curve passes through the rectangle (it is monotone, so its ends there tell).
    bool crossesCurve(const QRectF &r) const
    {
        auto inputAt = [this](double x) {
            return m_frame.x0 + (x - m_frame.plot.left()) / m_frame.plot.width() * (m_frame.x1 - m_frame.x0);
        };
        const double a = curveY(inputAt(r.left())), b = curveY(inputAt(r.right()));
        return std::max(a, b) >= r.top() && std::min(a, b) <= r.bottom();
    }

    static QPen segmentPen(Stretch kind)
    {
        switch (kind) {
        case Stretch::Clipped: return pen(kClippedColour, 3.2);
        case Stretch::BelowMinimum: return pen(kBelowColour, 2.4, Qt::DashLine);
        case Stretch::HeldAtZero: return pen(kHeldColour, 3.2);
        case Stretch::Shown: break;
        }
        return pen(kShownColour, 2.4);
    }

    void paintCurve()
    {
        // Where the display is held, the straight line it would follow, faintly.
        m_p.setPen(pen(kGhostColour, 1.4, Qt::DotLine));
        for (const CurveSegment &s : m_c.segments)
            if (s.kind == Stretch::Clipped || s.kind == Stretch::HeldAtZero)
                drawClipped(m_p, m_frame,
                            QLineF(m_frame.at(s.from.input, s.from.reading.exact),
                                   m_frame.at(s.to.input, s.to.reading.exact)));
        for (const CurveSegment &s : m_c.segments) {
            m_p.setPen(segmentPen(s.kind));
            drawClipped(m_p, m_frame,
                        QLineF(m_frame.at(s.from.input, s.from.reading.count),
                               m_frame.at(s.to.input, s.to.reading.count)));
        }
    }

    // A label beside a point, on the side away from the line: above-left of a rising line
    // (above-right of a falling one), else below on the other side, else the other corners,
    // else a line further off (past the limit's label when the point sits on a limit).
    void labelBeside(QPointF at, const QString &text, bool rising)
    {
        const QSizeF size(m_fm.horizontalAdvance(text) + 1, m_lh);
        const double gap = m_lh * 0.35;
        const double away = rising ? at.x() - gap - size.width() : at.x() + gap;
        const double toward = rising ? at.x() + gap : at.x() - gap - size.width();
        const double above = at.y() - gap - size.height(), below = at.y() + gap;
        const double higher = above - m_lh * 1.05, lower = below + m_lh * 1.05;
        const QRectF inside = m_frame.plot.adjusted(2, 2, -2, -2);
        const QRectF place =
            placeOffCurve({QRectF(QPointF(away, above), size), QRectF(QPointF(toward, below), size),
                           QRectF(QPointF(away, below), size), QRectF(QPointF(toward, above), size),
                           QRectF(QPointF(away, lower), size), QRectF(QPointF(toward, lower), size),
                           QRectF(QPointF(away, higher), size), QRectF(QPointF(toward, higher), size)},
                          inside);
        m_labels.add(place, text, kInk, inside);
    }

    // Where a label beside the curve covers no other and, if it can, keeps off the curve.
    QRectF placeOffCurve(std::initializer_list<QRectF> candidates, const QRectF &inside) const
    {
        return m_labels.bestPlace(candidates, inside, [this](const QRectF &r) { return crossesCurve(r); });
    }

    bool rising() const
    {
        return (m_c.points[1].display >= m_c.points[0].display) ==
               (m_c.points[1].input >= m_c.points[0].input);
    }

    void paintPoints()
    {
        for (std::size_t i = 0; i < 2; ++i) {
            const ScalePoint &pt = m_c.points[i];
            if (!m_frame.showsX(pt.input) || !m_frame.showsY(pt.display)) continue;
            const QPointF at = m_frame.at(pt.input, pt.display);
            m_p.setPen(pen(kInk, 1.4));
            m_p.setBrush(Qt::white);
            m_p.drawEllipse(at, m_lh * 0.28, m_lh * 0.28);
            m_p.setBrush(Qt::NoBrush);
            labelBeside(at, QStringLiteral("(%1) %2 → %3")
                                .arg(QString::number(i + 1), withUnit(pt.inputText, m_c.unit), pt.displayText),
                        rising());
        }
    }

    void paintTest()
    {
        if (!m_c.test) return;
        const TestMarker &t = *m_c.test;
        if (!m_frame.showsX(t.input) || !m_frame.showsY(t.reading.count)) return;
        const QPointF at = m_frame.at(t.input, t.reading.count);
        m_p.setPen(pen(kTestColour, 1.0, Qt::DotLine));
        m_p.drawLine(QPointF(at.x(), m_frame.plot.bottom()), at);
        m_p.drawLine(QPointF(m_frame.plot.left(), at.y()), at);
        drawDiamond(m_p, at, m_lh * 0.42, contactFill(t.contact));
        const QString text = t.displayText;
        const QSizeF size(QFontMetricsF(m_bold, m_p.device()).horizontalAdvance(text) + 1, m_lh);
        // Below-right of the marker; else above it, or left of it, or a line lower, where a
        // label or an edge is.
        const double right = at.x() + m_lh * 0.6, left = at.x() - m_lh * 0.6 - size.width();
        const double below = at.y() + m_lh * 0.3, above = at.y() - m_lh * 1.3, lower = below + m_lh * 1.1;
        const QRectF inside = m_frame.plot.adjusted(2, 2, -2, -2);
        const QRectF place =
            placeOffCurve({QRectF(QPointF(right, below), size), QRectF(QPointF(right, above), size),
                           QRectF(QPointF(left, below), size), QRectF(QPointF(left, above), size),
                           QRectF(QPointF(right, lower), size), QRectF(QPointF(left, lower), size)},
                          inside);
        m_labels.add(place, text, kTestColour, inside, true);
    }

    QPainter &m_p;
    QRectF m_area;
    const Characteristic &m_c;
    int m_lang;
    QFont m_font, m_bold;
    QFontMetricsF m_fm;
    double m_lh = 0, m_pad = 0;
    Frame m_frame;
    double m_xStep = 1, m_yStep = 1;
    std::vector<double> m_xTicks, m_yTicks;
    std::vector<LegendItem> m_legend;
    PlotLabels m_labels; // drawn last, over the lines
    std::pair<std::int32_t, std::int32_t> m_span; // the lowest and highest display over the range
    bool m_mirrors = false;                       // mirrorsThresholds(), once per picture
};

} // namespace

void paintCharacteristic(QPainter &painter, const QRectF &area, const Characteristic &c, int language,
                         const QFont &font)
{
    Painter(painter, area, c, language, font).paint();
}

} // namespace zor::plot
