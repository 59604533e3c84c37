#pragma once

// Where the texts inside the characteristic's plot go: the display limits, the contact
// thresholds, the scaling points and the test value, each placed off the curve and off the
// texts placed before it where it can be.
#include "config/Characteristic.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotLabels.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPointF>
#include <QString>
#include <initializer_list>

class QFont;
class QPainter;

namespace zor::plot {

class CurveLabels
{
public:
    // frame: the plot's coordinates once laid out; bold: the metrics of the test value's font.
    CurveLabels(const config::Characteristic &c, const Frame &frame, const QFontMetricsF &fm,
                const QFontMetricsF &bold);

    // At the right end of a display limit's line: under the upper limit, over the lower one.
    void addLimit(std::int32_t limit, const QString &text);
    // Above the upper threshold's line and below the lower one (both above, stacked, when
    // the lines lie closer than a text line); at the left end, or before the arrows at the
    // right where the curve crosses the left end.
    void addThreshold(const config::ThresholdLine &t, const config::ThresholdLine &other,
                      const QString &text, const QColor &colour);
    // Beside a scaling point, on the side away from the line where it can.
    void addPoint(QPointF at, const QString &text, bool rising);
    // Beside the test marker, in bold.
    void addTest(QPointF at, const QString &text);

    // Draws the texts; call after every line so that they stay legible.
    void paint(QPainter &p, const QFont &font, double margin) const;

private:
    double curveY(double input) const;
    bool crossesCurve(const QRectF &r) const;
    QRectF placeOffCurve(std::initializer_list<QRectF> candidates, const QRectF &inside) const;

    const config::Characteristic &m_c;
    const Frame &m_frame;
    const QFontMetricsF &m_fm, &m_bold;
    double m_lh;
    PlotLabels m_labels;
};

} // namespace zor::plot
