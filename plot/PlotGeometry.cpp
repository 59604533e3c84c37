/*
 * Helpers in picture coordinates: clipLine cuts a segment to a rectangle for drawClipped, which
 * uses the Frame's plot area; niceStep rounds an axis step that ticksOf turns into positions; pen
 * makes pens.
 */
#include "plot/PlotGeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zor::plot {

std::optional<QLineF> clipLine(const QLineF &l, const QRectF &r)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = l.dx(), dy = l.dy();
    auto edge = [&](double p, double q) {
        // Parallel to this edge: the line is kept only if its start lies on the edge's inner side.
        if (p == 0.0) return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    // Example: (−10,5)–(10,5) in a 0..20 square gives t0 0.5 from the left edge, so (0,5)–(10,5).
    if (edge(-dx, l.x1() - r.left()) && edge(dx, r.right() - l.x1()) &&
        edge(-dy, l.y1() - r.top()) && edge(dy, r.bottom() - l.y1()))
        return QLineF(l.pointAt(t0), l.pointAt(t1));
    return std::nullopt;
}

void drawClipped(QPainter &p, const Frame &f, const QLineF &l)
{
    if (const auto part = clipLine(l, f.plot)) p.drawLine(*part);
}

double niceStep(double raw, bool whole)
{
    if (!(raw > 0.0) || !std::isfinite(raw)) return 1.0;
    // raw 37: mag 10, so 10, 20 and 25 fall short and 50 is returned; with whole, raw 3 skips 2.5
    // and gives 5.
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double step = m * mag;
        if (whole && step != std::floor(step)) continue;
        if (step >= raw * (1 - 1e-9)) return whole ? std::max(step, 1.0) : step;
    }
    return 10.0 * mag;
}

std::vector<double> ticksOf(double lo, double hi, double step)
{
    std::vector<double> out;
    // The 1e-9 keeps a lo that is a multiple up to rounding: lo 0.5, hi 3, step 1 gives 1, 2, 3.
    const double first = std::ceil(lo / step - 1e-9);
    for (double k = first; k * step <= hi + step * 1e-9 && out.size() < 64; ++k)
        out.push_back(k * step);
    return out;
}

QPen pen(const QColor &c, double width, Qt::PenStyle style)
{
    QPen p(c, width, style, Qt::FlatCap, Qt::RoundJoin);
    return p;
}

} // namespace zor::plot
