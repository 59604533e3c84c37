#include "plot/CurveLabels.h"

#include "plot/CharacteristicStyle.h"

#include <algorithm>

namespace zor::plot {

using namespace zor::config;

CurveLabels::CurveLabels(const Characteristic &c, const Frame &frame, const QFontMetricsF &fm,
                         const QFontMetricsF &bold)
    : m_c(c), m_frame(frame), m_fm(fm), m_bold(bold), m_lh(fm.height())
{
}

void CurveLabels::addLimit(std::int32_t limit, const QString &text)
{
    const QRectF &plot = m_frame.plot;
    const double y = m_frame.py(limit);
    const double w = m_fm.horizontalAdvance(text);
    const double ty = limit == kDisplayMax ? y + m_lh * 0.1 : y - m_lh * 1.1;
    m_labels.add(QRectF(plot.right() - w - m_lh * 0.4, ty, w + 1, m_lh), text, kMuted, plot);
}

void CurveLabels::addThreshold(const ThresholdLine &t, const ThresholdLine &other,
                               const QString &text, const QColor &colour)
{
    const QRectF &plot = m_frame.plot;
    const double upper = std::max(t.display, other.display);
    const double lower = std::min(t.display, other.display);
    const double y = m_frame.py(t.display);
    const bool above = t.display > other.display || (t.display == other.display && t.on);
    const double yUpper = m_frame.py(upper);
    const bool close = m_frame.py(lower) - yUpper < m_lh * 1.1;
    const double top =
        close ? yUpper - m_lh * (above ? 2.1 : 1.05) : (above ? y - m_lh * 1.05 : y + m_lh * 0.05);
    const QSizeF size(m_fm.horizontalAdvance(text) + 1, m_lh);
    QRectF label(QPointF(plot.left() + m_lh * 0.4, top), size);
    const QRectF right(QPointF(plot.right() - m_lh * 3.2 - size.width(), top), size);
    if (crossesCurve(label) && !crossesCurve(right)) label = right;
    m_labels.add(label, text, colour, plot);
}

// Above-left of a rising line (above-right of a falling one), else below on the other side,
// else the other corners, else a line further off (past the limit's label when the point sits
// on a limit).
void CurveLabels::addPoint(QPointF at, const QString &text, bool rising)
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

// Below-right of the marker; else above it, or left of it, or a line lower, where a label or
// an edge is.
void CurveLabels::addTest(QPointF at, const QString &text)
{
    const QSizeF size(m_bold.horizontalAdvance(text) + 1, m_lh);
    const double right = at.x() + m_lh * 0.6, left = at.x() - m_lh * 0.6 - size.width();
    const double below = at.y() + m_lh * 0.3, above = at.y() - m_lh * 1.3,
                 lower = below + m_lh * 1.1;
    const QRectF inside = m_frame.plot.adjusted(2, 2, -2, -2);
    const QRectF place =
        placeOffCurve({QRectF(QPointF(right, below), size), QRectF(QPointF(right, above), size),
                       QRectF(QPointF(left, below), size), QRectF(QPointF(left, above), size),
                       QRectF(QPointF(right, lower), size), QRectF(QPointF(left, lower), size)},
                      inside);
    m_labels.add(place, text, kTestColour, inside, true);
}

void CurveLabels::paint(QPainter &p, const QFont &font, double margin) const
{
    m_labels.paint(p, font, margin);
}

// The curve's height in the picture at an input, between the ends of its stretch.
double CurveLabels::curveY(double input) const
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
bool CurveLabels::crossesCurve(const QRectF &r) const
{
    auto inputAt = [this](double x) {
        return m_frame.x0 +
               (x - m_frame.plot.left()) / m_frame.plot.width() * (m_frame.x1 - m_frame.x0);
    };
    const double a = curveY(inputAt(r.left())), b = curveY(inputAt(r.right()));
    return std::max(a, b) >= r.top() && std::min(a, b) <= r.bottom();
}

// Where a label beside the curve covers no other and, if it can, keeps off the curve.
QRectF CurveLabels::placeOffCurve(std::initializer_list<QRectF> candidates,
                                  const QRectF &inside) const
{
    return m_labels.bestPlace(candidates, inside,
                              [this](const QRectF &r) { return crossesCurve(r); });
}

} // namespace zor::plot
