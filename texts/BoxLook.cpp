/*
 * Helpers that give a box its look: pixel-sized fonts, palette colours and a starting size that
 * the layout may only enlarge.
 */
#include "texts/BoxLook.h"

#include <QLayout>
#include <QPalette>
#include <QWidget>

namespace zor::box {

QFont pixelFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto fill, the widget does not paint its Window colour, so the set background would
    // not show.
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    // WindowText colours labels and Text colours text-entry widgets, so one call serves both
    // kinds.
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void sizeToDesign(QWidget *box, QSize clientSize, bool fixed)
{
    // The box must already have a layout. Each dimension takes the larger value, so a design of
    // 476x250 with a layout minimum of 500x200 becomes 500x250.
    const QSize size = clientSize.expandedTo(box->layout()->minimumSize());
    if (fixed)
        box->setFixedSize(size);
    else
        box->resize(size);
}

} // namespace zor::box
