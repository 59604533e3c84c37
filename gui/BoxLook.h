#pragma once

#include <QFont>
#include <QSize>

class QWidget;

// Fonts and sizing shared by the help and About boxes; their colours are in the forms.
namespace zor::box {

// A form holds point sizes only, so the boxes' pixel fonts are made here.
QFont pixelFont(const QString &family, int pixelSize);
// Starts at the design's client size, grown to what the laid-out texts need.
void sizeToDesign(QWidget *box, QSize clientSize, bool fixed);

} // namespace zor::box
