#pragma once

// The texts inside a plot: each placed where it covers no other, drawn after every line on a
// light ground so that a line running through one keeps it legible.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QPainter;

namespace zor::plot {

class PlotLabels
{
public:
    // Keeps a text for drawing, moved as little as needed to lie inside bounds.
    QRectF add(const QRectF &wanted, const QString &text, const QColor &colour,
               const QRectF &bounds, bool bold = false);

    // The first candidate inside that covers no label kept so far and that avoid does not
    // refuse; else the first that covers no label; else the first inside; else the first.
    QRectF bestPlace(std::initializer_list<QRectF> candidates, const QRectF &inside,
                     const std::function<bool(const QRectF &)> &avoid) const;

    // Draws the texts in font (the bold ones bold) on a ground margin wider at each side.
    void paint(QPainter &p, const QFont &font, double margin) const;

private:
    struct Label
    {
        QRectF rect;
        QString text;
        QColor colour;
        bool bold = false;
    };
    bool covers(const QRectF &r) const;

    std::vector<Label> m_labels;
};

// A rectangle moved as little as needed to lie inside bounds.
QRectF keptInside(QRectF r, const QRectF &bounds);

} // namespace zor::plot
