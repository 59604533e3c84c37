#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;
class QRectF;

namespace zor {

// The main window's pictures, drawn as vectors so they stay sharp at any display scale.
enum class Picture {
    Digits8888,     // four red seven-segment "8." digits on a dark display (Image2)
    ModeInitial,    // "-ohne-" above a bar: Grenzwertart before the first recompute
    ModeNorm,       // rising switching characteristic with hysteresis (gwnorm)
    ModeInv,        // falling characteristic, the mirror image of ModeNorm (gwinv)
    ModeNo,         // "-none-" above a bar (gwno)
    ContactOff,     // open switch contact, red (kontaktoffbild)
    ContactOn,      // closed switch contact, red (kontaktonbild)
    ContactNotUsed, // open switch contact, grey (kontaktnobild)
    Logo,           // the maker's logo (Image1)
    AppIcon,        // the program's window icon
};

inline constexpr Picture kAllPictures[] = {
    Picture::Digits8888, Picture::ModeInitial, Picture::ModeNorm,  Picture::ModeInv,
    Picture::ModeNo,     Picture::ContactOff,  Picture::ContactOn, Picture::ContactNotUsed,
    Picture::Logo,       Picture::AppIcon,
};

// The enumerator's name ("ModeNorm"), for file names and messages.
const char *pictureName(Picture picture);

// Logical size in device-independent pixels.
QSize pictureSize(Picture picture);

// x of the gap (decimal point) after digit n = 1 … 4 within Digits8888, for placing DP1 … DP4
// under it; -1 for any other n.
int digitGapX(int n);

// Draws the picture into target, keeping its aspect ratio, centred. The one drawing routine.
void paintPicture(QPainter &painter, const QRectF &target, Picture picture);

// An icon that draws the picture at whatever size and device pixel ratio it is asked for.
QIcon pictureIcon(Picture picture);

// The picture at its logical size, rendered for the given device pixel ratio.
QPixmap picturePixmap(Picture picture, qreal devicePixelRatio);

} // namespace zor
