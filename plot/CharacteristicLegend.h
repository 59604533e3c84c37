#pragma once

// The legend under the characteristic: one entry per kind of line, band and marker the plot
// shows, each a sample and its text, flowing in rows across the picture's width.
#include "config/Characteristic.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPen>
#include <QString>
#include <vector>

class QPainter;

namespace zor::plot {

class CharacteristicLegend
{
public:
    // mirrors: the plot draws the thresholds' negatives too (the contact works on magnitudes).
    CharacteristicLegend(const config::Characteristic &c, int language, bool mirrors,
                         const QFontMetricsF &fm);

    // Breaks the entries into rows no wider than width.
    void layOut(double width);
    double height() const;
    // Draws the rows with the first one's top left at left, top.
    void paint(QPainter &p, double left, double top) const;

private:
    struct Item
    {
        enum Sample { Line, Band, Diamond } sample;
        QPen pen;
        QColor fill;
        QString text;
    };

    double sampleWidth() const { return m_lh * 2.2; }
    double itemWidth(const Item &item) const;

    const QFontMetricsF &m_fm;
    double m_lh;
    std::vector<Item> m_items;
    std::vector<std::vector<std::size_t>> m_rows; // indices into m_items
};

// The picture in words, for those who cannot see it: the input range, the scaling points, where
// the display is limited, the polarity, the contact's mode and thresholds, the test value.
QString describeCharacteristic(const config::Characteristic &c, int language);

} // namespace zor::plot
