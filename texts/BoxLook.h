#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

class QWidget;

// Colours, fonts and sizing shared by the help and About boxes.
namespace zor::box {

inline const QColor kPaleGreen(193, 211, 152); // the main window's background too
inline const QColor kYellow(255, 255, 0);
inline const QColor kNavy(0, 0, 128);
inline const QColor kDarkBlue(0, 0, 64);
inline const QColor kSilver(192, 192, 192);
inline const QColor kButtonFace(240, 240, 240);

QFont pixelFont(const QString &family, int pixelSize);
void setBackground(QWidget *widget, const QColor &colour);
void setTextColour(QWidget *widget, const QColor &colour);
// Starts at the design's client size, grown to what the laid-out texts need.
void sizeToDesign(QWidget *box, QSize clientSize, bool fixed);

} // namespace zor::box
