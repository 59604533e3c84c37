#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace zor::gui {

// Where an added window opens, as frame rectangles in the screen's logical pixels: beside the
// main window (right, left, below, above) where the screen has room for it; else beside it
// shrunk, where its minimum size fits; else at the screen's edge on the roomier side, covering
// as little of the main window as it can. Always inside the screen's available area, never
// larger than it.
QRect placeBeside(const QRect &mainFrame, const QSize &wanted, const QSize &minimum,
                  const QRect &available);

// Moves window (about to be shown) beside main on main's screen, shrunk to fit where needed.
void placeBeside(QWidget &window, const QWidget &main);

} // namespace zor::gui
