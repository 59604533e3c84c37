#include "gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <array>

namespace zor::gui {

namespace {

constexpr int kGap = 8; // between the main window and the one beside it

enum class Side { Right, Left, Below, Above };

// The screen's room on one side of the main window.
QRect roomOn(Side side, const QRect &main, const QRect &available)
{
    switch (side) {
    case Side::Right:
        return QRect(QPoint(main.right() + 1 + kGap, available.top()), available.bottomRight());
    case Side::Left:
        return QRect(available.topLeft(), QPoint(main.left() - 1 - kGap, available.bottom()));
    case Side::Below:
        return QRect(QPoint(available.left(), main.bottom() + 1 + kGap), available.bottomRight());
    case Side::Above:
        break;
    }
    return QRect(available.topLeft(), QPoint(available.right(), main.top() - 1 - kGap));
}

// start, moved as little as needed for length to fit between from and to.
int within(int start, int length, int from, int to)
{
    return std::max(from, std::min(start, to - length + 1));
}

// A window of size in room, next to the main window: level with its top beside it, with its
// left edge above or below it.
QRect placedIn(Side side, const QSize &size, const QRect &room, const QRect &main)
{
    const bool beside = side == Side::Right || side == Side::Left;
    const int x = side == Side::Left ? room.right() - size.width() + 1
                  : beside           ? room.left()
                                     : within(main.left(), size.width(), room.left(), room.right());
    const int y = !beside ? (side == Side::Above ? room.bottom() - size.height() + 1 : room.top())
                          : within(main.top(), size.height(), room.top(), room.bottom());
    return QRect(QPoint(x, y), size);
}

bool fits(const QSize &size, const QRect &room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

} // namespace

QRect placeBeside(const QRect &mainFrame, const QSize &wanted, const QSize &minimum,
                  const QRect &available)
{
    const QSize size = wanted.boundedTo(available.size());
    constexpr std::array sides{Side::Right, Side::Left, Side::Below, Side::Above};
    for (Side side : sides) {
        const QRect room = roomOn(side, mainFrame, available);
        if (fits(size, room)) return placedIn(side, size, room, mainFrame);
    }
    for (Side side : sides) {
        const QRect room = roomOn(side, mainFrame, available);
        if (fits(minimum.boundedTo(size), room))
            return placedIn(side, size.boundedTo(room.size()), room, mainFrame);
    }
    // No room beside it: at the screen's edge where the main window leaves more, over part of it.
    const bool right = roomOn(Side::Right, mainFrame, available).width() >=
                       roomOn(Side::Left, mainFrame, available).width();
    const int x = right ? available.right() - size.width() + 1 : available.left();
    const int y = within(mainFrame.top(), size.height(), available.top(), available.bottom());
    return QRect(QPoint(x, y), size);
}

void placeBeside(QWidget &window, const QWidget &main)
{
    const QScreen *screen = main.screen();
    if (!screen) return;
    // The window manager frames both windows alike; the main window's frame tells how much.
    const QRect outer = main.frameGeometry(), inner = main.geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // A window manager that has not told its frame yet (seen with a main window larger than the
    // screen) still draws one: room for a title bar and a border, lest the title end off screen.
    if (frame.isNull() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        frame = QMargins(1, title, 1, 1);
    }
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // A window never resized takes its size hint when shown.
    const QSize size = window.testAttribute(Qt::WA_Resized)
                           ? window.size()
                           : window.sizeHint().expandedTo(window.minimumSize());
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()).boundedTo(size);
    const QRect placed =
        placeBeside(outer, size + frameSize, minimum + frameSize, screen->availableGeometry());
    const QSize client = placed.size() - frameSize;
    if (client != size) window.resize(client);
    window.move(placed.topLeft());
}

} // namespace zor::gui
