/*
 * Collects a plot's texts and draws them last: add clamps a rectangle into bounds and stores it,
 * and bestPlace checks candidates against the stored ones, so texts added earlier keep their
 * places. paint then draws them in the order they were added.
 */
#include "plot/PlotLabels.h"

#include <QPainter>

#include <algorithm>

namespace zor::plot {

namespace {
const QColor kGround(255, 255, 255, 200);
}

QRectF keptInside(QRectF r, const QRectF &bounds)
{
    // The max keeps std::clamp's upper limit at or above the lower one, so a rectangle wider than
    // bounds sits at their left edge.
    r.moveLeft(
        std::clamp(r.left(), bounds.left(), std::max(bounds.left(), bounds.right() - r.width())));
    r.moveTop(
        std::clamp(r.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - r.height())));
    return r;
}

QRectF PlotLabels::add(const QRectF &wanted, const QString &text, const QColor &colour,
                       const QRectF &bounds, bool bold)
{
    m_labels.push_back({keptInside(wanted, bounds), text, colour, bold});
    return m_labels.back().rect;
}

bool PlotLabels::covers(const QRectF &r) const
{
    return std::any_of(m_labels.begin(), m_labels.end(),
                       [&r](const Label &l) { return l.rect.intersects(r); });
}

QRectF PlotLabels::bestPlace(std::initializer_list<QRectF> candidates, const QRectF &inside,
                             const std::function<bool(const QRectF &)> &avoid) const
{
    const std::function<bool(const QRectF &)> tiers[] = {
        [&](const QRectF &r) { return inside.contains(r) && !covers(r) && !avoid(r); },
        [&](const QRectF &r) { return inside.contains(r) && !covers(r); },
        [&](const QRectF &r) { return inside.contains(r); },
    };
    // Tiers outside, candidates inside: a later candidate that meets a stricter tier wins over an
    // earlier one that meets only a looser tier.
    for (const auto &fits : tiers)
        for (const QRectF &r : candidates)
            if (fits(r)) return r;
    return *candidates.begin();
}

void PlotLabels::paint(QPainter &p, const QFont &font, double margin) const
{
    QFont bold(font);
    bold.setBold(true);
    for (const Label &l : m_labels) {
        // Ground of alpha 200 behind each text, widened only sideways.
        p.fillRect(l.rect.adjusted(-margin, 0, margin, 0), kGround);
        p.setFont(l.bold ? bold : font);
        p.setPen(l.colour);
        p.drawText(l.rect, Qt::AlignLeft | Qt::AlignVCenter, l.text);
    }
    p.setFont(font);
}

} // namespace zor::plot
