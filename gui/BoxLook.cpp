/*
 * Makes fonts with pixel sizes and sizes a box to its design, grown to at least its layout's
 * minimum.
 */
#include "gui/BoxLook.h"

#include <QLayout>
#include <QWidget>

namespace zor::box {

QFont pixelFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void sizeToDesign(QWidget *box, QSize clientSize, bool fixed)
{
    // The box must already have a layout.
    const QSize size = clientSize.expandedTo(box->layout()->minimumSize());
    if (fixed)
        box->setFixedSize(size);
    else
        box->resize(size);
}

} // namespace zor::box
