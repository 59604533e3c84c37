#pragma once

// The plane of a picture of values: data to picture coordinates, lines kept inside the plot,
// axis steps and ticks, pens.
#include <QLineF>
#include <QPen>
#include <QRectF>
#include <optional>
#include <vector>

class QPainter;

namespace zor::plot {

// Data (input, display count) to picture coordinates.
struct Frame
{
    QRectF plot;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;

    double px(double x) const { return plot.left() + (x - x0) / (x1 - x0) * plot.width(); }
    double py(double y) const { return plot.bottom() - (y - y0) / (y1 - y0) * plot.height(); }
    QPointF at(double x, double y) const { return {px(x), py(y)}; }
    bool showsY(double y) const { return y >= y0 && y <= y1; }
    bool showsX(double x) const { return x >= x0 && x <= x1; }
};

// The part of a line inside a rectangle (Liang–Barsky); none when it misses it. Qt's SVG
// generator writes no clip paths, so lines are cut here.
std::optional<QLineF> clipLine(const QLineF &l, const QRectF &r);
void drawClipped(QPainter &p, const Frame &f, const QLineF &l);
// 1, 2, 2.5 or 5 times a power of ten, at least raw; whole numbers only when asked.
double niceStep(double raw, bool whole);
// The multiples of step from lo to hi (at most 64).
std::vector<double> ticksOf(double lo, double hi, double step);
QPen pen(const QColor &c, double width, Qt::PenStyle style = Qt::SolidLine);

} // namespace zor::plot
