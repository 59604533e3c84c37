/*
 * Renders a characteristic through one QPainter. paintCharacteristic builds a short-lived Painter
 * and calls paint, which fills the area white, draws the title line, and then draws either a
 * framed problem message or the plot with its legend. The order inside paint matters. The legend
 * is laid out first so that its height fixes where the plot ends. layout then derives the value
 * frame, the ticks and the plot rectangle. paintPlot draws fills, lines, curve and marks, and
 * CurveLabels places all their texts at the end so they avoid each other and the curve.
 */
#include "plot/CharacteristicPicture.h"

#include "config/Numbers.h"
#include "plot/CharacteristicLegend.h"
#include "plot/CharacteristicStyle.h"
#include "plot/CurveLabels.h"
#include "plot/PlotGeometry.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zor::plot {

using namespace zor::config;

namespace {

const Phrase kDisplayLimit{"Anzeigegrenze", "display limit"};

// Takes the font by value, so only the copy turns bold and the caller's font is untouched.
QFont bolded(QFont font)
{
    font.setBold(true);
    return font;
}

// Draws the title, the axes, the lines and marks, then the texts placed among them, then the
// legend.
class Painter
{
public:
    // Both metrics measure against the painter's device so that widths match what is drawn there.
    // m_lh, the line height, scales every gap and size in the picture. The pad is that height
    // times 0.8, rounded: a 15-pixel line gives a 12-pixel pad.
    Painter(QPainter &p, const QRectF &area, const Characteristic &c, int language,
            const QFont &font)
        : m_p(p), m_area(area), m_c(c), m_lang(language), m_font(font), m_bold(bolded(font)),
          m_fm(font, p.device()), m_boldFm(m_bold, p.device())
    {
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
        // A problem replaces the whole plot. Its text goes in a frame filling the space below the
        // title, and no span, legend or layout is computed.
        if (m_c.problem) {
            paintProblem(QRectF(m_area.left() + m_pad, top, m_area.width() - 2 * m_pad,
                                m_area.bottom() - m_pad - top));
        } else {
            // The span must be set before mirrorsThresholds and layout read it. m_mirrors must be
            // known before the legend is built, because the legend receives it as an argument.
            m_span = displaySpan(m_c);
            m_mirrors = mirrorsThresholds();
            CharacteristicLegend legend(m_c, m_lang, m_mirrors, m_fm);
            legend.layOut(m_area.width() - 2 * m_pad);
            // The legend sits on the bottom padding, and the plot gets whatever height remains
            // above it, less half a pad.
            const double legendTop = m_area.bottom() - m_pad - legend.height();
            layout(top, legendTop - m_pad * 0.5);
            paintPlot();
            legend.paint(m_p, m_area.left() + m_pad, legendTop);
        }
        m_p.restore();
    }

private:
    QString displayText(double count) const { return plot::displayText(count, m_c.decimalPoint); }

    // Puts the bold title at the top left and the polarity and mode summary right-aligned in the
    // remaining width, elided when it does not fit. Returns where the content below may start. On
    // a narrow area the room can go negative, so it is clamped to zero for both the rectangle and
    // the eliding.
    double paintTitle()
    {
        const double base = m_area.top() + m_pad;
        m_p.setPen(kInk);
        m_p.setFont(m_bold);
        const QString title = say(kCharacteristicTitle, m_lang);
        const double w = m_boldFm.horizontalAdvance(title);
        m_p.drawText(QRectF(m_area.left() + m_pad, base, w + 1, m_lh),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
        m_p.setFont(m_font);
        const QString summary = QStringLiteral("%1   ·   %2")
                                    .arg(polarityText(m_c.plusOnly, m_lang),
                                         modeText(m_c.contactMode, m_lang));
        const double left = m_area.left() + m_pad + w + m_lh;
        const double room = m_area.right() - m_pad - left;
        m_p.setPen(kMuted);
        m_p.drawText(QRectF(left, base, std::max(0.0, room), m_lh),
                     Qt::AlignRight | Qt::AlignVCenter,
                     m_fm.elidedText(summary, Qt::ElideRight, std::max(0.0, room)));
        return base + m_lh + m_pad * 0.6;
    }

    void paintProblem(const QRectF &box)
    {
        m_p.setPen(pen(kFrame, 1));
        m_p.drawRect(box);
        QString text = T(*m_c.problem, m_lang);
        // The reason, when there is one, goes on its own line under the problem, and both are
        // wrapped inside the box.
        if (m_c.reason) text += u'\n' + T(*m_c.reason, m_lang);
        m_p.setPen(kBelowColour);
        m_p.setFont(m_bold);
        m_p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
        m_p.setFont(m_font);
    }

    // The contact compares the display's magnitude: a threshold above zero also acts at its
    // negative, drawn where the curve reaches it.
    bool mirrorsThresholds() const
    {
        // Only positive thresholds qualify, and only when the span reaches their negative. With a
        // span starting at -500, a threshold of 300 mirrors and one of 600 does not.
        const double lowest = m_span.first;
        return std::any_of(
            m_c.thresholds.begin(), m_c.thresholds.end(),
            [lowest](const ThresholdLine &t) { return t.display > 0 && lowest <= -t.display; });
    }

    // The ranges, ticks and the plot rectangle between the title and the legend.
    void layout(double top, double bottom)
    {
        // Widens the value range to take in zero, both scaling points and every threshold, so all
        // of them fall inside the frame.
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
        // A range narrower than 10 counts is stretched upward to 10, so a flat curve still gets a
        // usable axis. Then 7 % is added at each end, so 0..100 becomes -7..107.
        if (hi - lo < 10) hi = lo + 10;
        const double margin = (hi - lo) * 0.07;
        m_frame.y0 = lo - margin;
        m_frame.y1 = hi + margin;
        m_frame.x0 = m_c.inputFrom;
        // An empty or reversed input range becomes one unit wide starting at inputFrom, so the
        // frame's input width stays positive.
        m_frame.x1 = m_c.inputTo > m_c.inputFrom ? m_c.inputTo : m_c.inputFrom + 1;

        const double plotTop = top + m_lh * 0.5;
        const double plotBottom = bottom - m_lh * 2.6; // x tick labels and the axis title
        // The plot keeps at least four lines of height even when the title and legend leave less
        // room.
        const double height = std::max(plotBottom - plotTop, m_lh * 4);
        // Aims for a y tick about every 2.2 lines, with at least two intervals. With a 300-pixel
        // plot, a 15-pixel line and a range of 1000, 300 / 33 gives about 9.1 intervals, a raw
        // step near 110 that niceStep turns into the step used.
        m_yStep = niceStep((m_frame.y1 - m_frame.y0) / std::max(2.0, height / (m_lh * 2.2)), true);
        m_yTicks = ticksOf(m_frame.y0, m_frame.y1, m_yStep);
        // No tick for a value the four digits cannot show, while two others remain.
        std::vector<double> showable;
        std::copy_if(m_yTicks.begin(), m_yTicks.end(), std::back_inserter(showable),
                     [](double t) { return std::abs(t) <= kDisplayMax; });
        if (showable.size() >= 2) m_yTicks = showable;
        // The widest y label decides where the plot starts. Before it come 1.3 lines for the
        // rotated axis title and a gap of 0.7 lines.
        double labelWidth = 0;
        for (double t : m_yTicks)
            labelWidth = std::max(labelWidth, m_fm.horizontalAdvance(displayText(t)));
        const double left = m_area.left() + m_pad + m_lh * 1.3 + labelWidth + m_lh * 0.7;
        const double right = m_area.right() - m_pad;
        m_frame.plot = QRectF(left, plotTop, std::max(right - left, m_lh * 4), height);

        // Each x label needs the width of the wider end value plus 2.5 lines. A 600-pixel plot
        // with 50-pixel labels allows 12 intervals, and there is always at least one.
        const double xLabel = std::max(m_fm.horizontalAdvance(formatDecimal(m_frame.x0)),
                                       m_fm.horizontalAdvance(formatDecimal(m_frame.x1))) +
                              m_lh * 2.5;
        m_xStep = niceStep((m_frame.x1 - m_frame.x0) / std::max(1.0, m_frame.plot.width() / xLabel),
                           false);
        m_xTicks = ticksOf(m_frame.x0, m_frame.x1, m_xStep);
    }

    void paintPlot()
    {
        const QRectF &plot = m_frame.plot;
        // CurveLabels only collects texts while the steps below draw. labels.paint draws them
        // after every line, so texts lie on top, and the frame is stroked last so it covers any
        // fill at its edge.
        CurveLabels labels(m_c, m_frame, m_fm, m_boldFm);
        paintAxes();
        // The warning region: the meter shows values below -1999 without the minus sign.
        if (m_frame.y0 < kDisplayMin) {
            // The region runs from the limit down to the plot's bottom. Its top is clamped to the
            // plot's top when the limit lies above the frame.
            const QRectF region(QPointF(plot.left(), std::max(plot.top(), m_frame.py(kDisplayMin))),
                                plot.bottomRight());
            m_p.fillRect(region, kWarningFill);
        }
        paintLimits(labels);
        paintThresholds(labels);
        paintCurve();
        paintPoints(labels);
        paintTest(labels);
        labels.paint(m_p, m_font, m_lh * 0.15);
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
        // The zero line is drawn darker than the grid, and only when zero lies inside the frame.
        if (m_frame.showsY(0)) {
            m_p.setPen(pen(kFrame, 1));
            m_p.drawLine(QPointF(plot.left(), m_frame.py(0)), QPointF(plot.right(), m_frame.py(0)));
        }
        m_p.setPen(kInk);
        for (double t : m_yTicks) {
            const QString s = displayText(t);
            const double w = m_fm.horizontalAdvance(s);
            m_p.drawText(
                QRectF(plot.left() - m_lh * 0.6 - w, m_frame.py(t) - m_lh / 2, w + 1, m_lh),
                Qt::AlignRight | Qt::AlignVCenter, s);
        }
        for (double t : m_xTicks) {
            const QString s = formatDecimal(t);
            const double w = m_fm.horizontalAdvance(s);
            m_p.drawText(QRectF(m_frame.px(t) - w / 2, plot.bottom() + m_lh * 0.2, w + 1, m_lh),
                         Qt::AlignCenter, s);
        }
        const QString xTitle =
            m_c.unit.isEmpty()
                ? T(Text::InputSignal, m_lang)
                : QStringLiteral("%1 [%2]").arg(T(Text::InputSignal, m_lang), m_c.unit);
        m_p.drawText(QRectF(plot.left(), plot.bottom() + m_lh * 1.3, plot.width(), m_lh),
                     Qt::AlignCenter, xTitle);
        // The y axis title is rotated a quarter turn counterclockwise about a point at the left
        // pad, level with the plot's centre. save and restore keep the rotation from reaching
        // later drawing.
        m_p.save();
        m_p.translate(m_area.left() + m_pad, plot.center().y());
        m_p.rotate(-90);
        m_p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), m_lh), Qt::AlignCenter,
                     T(Text::Display, m_lang));
        m_p.restore();
    }

    void paintLimits(CurveLabels &labels)
    {
        const QRectF &plot = m_frame.plot;
        // Each display limit inside the frame gets a dashed line and a label in the corner. Limits
        // outside the frame are skipped.
        for (std::int32_t limit : {kDisplayMax, kDisplayMin}) {
            if (!m_frame.showsY(limit)) continue;
            const double y = m_frame.py(limit);
            m_p.setPen(pen(kMuted, 1.2, Qt::DashLine));
            m_p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            labels.addLimit(limit, say(kDisplayLimit, m_lang) + u' ' + displayText(limit));
        }
    }

    void paintThresholds(CurveLabels &labels)
    {
        // The band, the mirrored lines and the arrows all need exactly two thresholds; any other
        // count draws none of them.
        if (m_c.thresholds.size() != 2) return;
        const QRectF &plot = m_frame.plot;
        const double a = m_c.thresholds[0].display, b = m_c.thresholds[1].display;
        const double upper = std::max(a, b), lower = std::min(a, b);
        // The band fills between the two thresholds, whichever of them is higher.
        m_p.fillRect(QRectF(QPointF(plot.left(), m_frame.py(upper)),
                            QPointF(plot.right(), m_frame.py(lower))),
                     kBandFill);
        // Mirrored lines are dotted and drawn before the real lines. They appear only for positive
        // thresholds whose negative lies in the frame.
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
            drawArrow(m_p, QPointF(ax, y), m_lh * 1.1, t.direction == SwitchDirection::Rising,
                      colour);
            // Each label is given the other threshold as well, so CurveLabels can stack the two
            // above the band when they lie close together.
            labels.addThreshold(t, m_c.thresholds[1 - i],
                                T(t.entry, m_lang).trimmed() + u' ' + t.valueText, colour);
        }
    }

    // The ghost lines use each end's exact reading and are drawn first. The real curve, drawn from
    // the counts with each stretch's own pen, then lies over them.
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

    // True when display and input move the same way between the two points. Input rising from 4 to
    // 20 while the display falls gives false, and equal displays count as rising. Needs at least
    // two points.
    bool rising() const
    {
        return (m_c.points[1].display >= m_c.points[0].display) ==
               (m_c.points[1].input >= m_c.points[0].input);
    }

    void paintPoints(CurveLabels &labels)
    {
        // A scaling point outside the frame gets neither a marker nor a label.
        for (std::size_t i = 0; i < 2; ++i) {
            const ScalePoint &pt = m_c.points[i];
            if (!m_frame.showsX(pt.input) || !m_frame.showsY(pt.display)) continue;
            const QPointF at = m_frame.at(pt.input, pt.display);
            m_p.setPen(pen(kInk, 1.4));
            m_p.setBrush(Qt::white);
            m_p.drawEllipse(at, m_lh * 0.28, m_lh * 0.28);
            m_p.setBrush(Qt::NoBrush);
            // The label reads like "(1) 4 mA → …". rising tells CurveLabels on which side of the
            // point the curve leaves room.
            labels.addPoint(
                at,
                QStringLiteral("(%1) %2 → %3")
                    .arg(QString::number(i + 1), withUnit(pt.inputText, m_c.unit), pt.displayText),
                rising());
        }
    }

    void paintTest(CurveLabels &labels)
    {
        if (!m_c.test) return;
        const TestMarker &t = *m_c.test;
        // A test reading outside the frame draws nothing. Otherwise dotted lines run from the
        // bottom and left edges to the diamond, whose fill shows the contact's state.
        if (!m_frame.showsX(t.input) || !m_frame.showsY(t.reading.count)) return;
        const QPointF at = m_frame.at(t.input, t.reading.count);
        m_p.setPen(pen(kTestColour, 1.0, Qt::DotLine));
        m_p.drawLine(QPointF(at.x(), m_frame.plot.bottom()), at);
        m_p.drawLine(QPointF(m_frame.plot.left(), at.y()), at);
        drawDiamond(m_p, at, m_lh * 0.42, contactFill(t.contact));
        labels.addTest(at, t.displayText);
    }

    QPainter &m_p;
    QRectF m_area;
    const Characteristic &m_c;
    int m_lang;
    QFont m_font, m_bold;
    QFontMetricsF m_fm, m_boldFm;
    double m_lh = 0, m_pad = 0;
    Frame m_frame;
    double m_xStep = 1, m_yStep = 1;
    std::vector<double> m_xTicks, m_yTicks;
    std::pair<std::int32_t, std::int32_t> m_span; // the lowest and highest display over the range
    bool m_mirrors = false;                       // mirrorsThresholds(), once per picture
};

} // namespace

void paintCharacteristic(QPainter &painter, const QRectF &area, const Characteristic &c,
                         int language, const QFont &font)
{
    // A new Painter for each call. It keeps references to painter and c only while it draws.
    Painter(painter, area, c, language, font).paint();
}

} // namespace zor::plot
