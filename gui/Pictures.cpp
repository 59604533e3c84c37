/*
 * Draws the main window's pictures with QPainter from fixed geometry, each in its own logical
 * design box whose size comes from pictureSize. paintPicture is the single entry point: it scales
 * that box uniformly into the target, centres it, and hands over to the painter for that picture.
 * The logo and the icon are built from shared helpers (tile, lettering, meter front), and the
 * meter front reuses the digit display. PictureIconEngine and picturePixmap both go through
 * paintPicture, so an icon or pixmap is drawn fresh at the size and device pixel ratio asked for.
 */
#include "gui/Pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace zor {
namespace {

// Geometry of Digits8888, in logical pixels. DP1 … DP4 are laid out from digitGapX().
constexpr QSizeF kDigitsSize(120, 36);
constexpr qreal kDigitsLeft = 6;
// Distance from one digit's left edge to the next; the 9 px beyond kDigitWidth is the gap that
// holds the decimal point.
constexpr qreal kDigitPitch = 28;
constexpr qreal kDigitWidth = 19;
constexpr qreal kDigitTop = 5;
constexpr qreal kDigitHeight = 26;
constexpr qreal kSegmentWidth = 3.4;
// Trims each bar's ends so neighbouring segments do not touch at their pointed tips.
constexpr qreal kSegmentGap = 0.7;
constexpr qreal kDigitSlant = 0.08; // rightward lean per unit of height, as on LED displays
constexpr qreal kPointRadius = 2.1;

const QColor kLedRed(255, 38, 22);
const QColor kLedDark(26, 10, 10);
const QColor kInk(24, 24, 24);
const QColor kContactRed(214, 0, 0);
const QColor kContactGrey(140, 140, 140);
const QColor kBrandBlueLight(48, 112, 206);
const QColor kBrandBlueDark(20, 62, 134);
const QColor kBrandNavy(12, 30, 66);
const QColor kWhite(255, 255, 255);

struct DigitColors
{
    QColor background;
    QColor lit;
};

qreal digitGapCentre(int n)
{
    return kDigitsLeft + (n - 1) * kDigitPitch + kDigitWidth + (kDigitPitch - kDigitWidth) / 2;
}

// A bar with pointed ends from a to b, as a seven-segment display draws its segments.
QPolygonF segmentBar(QPointF a, QPointF b, qreal width)
{
    const qreal half = width / 2;
    // along has length half and points from a to b; across is its perpendicular. The hexagon is
    // full width in the middle and narrows to points at a and b over half a width.
    const QPointF along = (b - a) / QLineF(a, b).length() * half;
    const QPointF across(-along.y(), along.x());
    return QPolygonF(
        {a, a + along + across, b - along + across, b, b - along - across, a + along - across});
}

// All seven segments of one digit in cell, upright; the caller leans the painter.
void paintEight(QPainter &painter, const QRectF &cell)
{
    // Inset by half a segment width so the bars stay inside the cell.
    const qreal inset = kSegmentWidth / 2;
    const qreal left = cell.left() + inset;
    const qreal right = cell.right() - inset;
    const qreal top = cell.top() + inset;
    const qreal middle = cell.center().y();
    const qreal bottom = cell.bottom() - inset;
    const qreal g = kSegmentGap;
    // Three horizontal bars; the four vertical ones below are split at the middle, each end pulled
    // in by the gap.
    for (qreal y : {top, middle, bottom})
        painter.drawPolygon(segmentBar({left + g, y}, {right - g, y}, kSegmentWidth));
    for (qreal x : {left, right}) {
        painter.drawPolygon(segmentBar({x, top + g}, {x, middle - g}, kSegmentWidth));
        painter.drawPolygon(segmentBar({x, middle + g}, {x, bottom - g}, kSegmentWidth));
    }
}

// "8.8.8.8." in the 120 x 36 design box; the logo and the icon reuse it scaled.
void paintDigitDisplay(QPainter &painter, const DigitColors &colors)
{
    // Vertical gradient from a lightened background at the top to the plain colour at the bottom.
    QLinearGradient glass(0, 0, 0, kDigitsSize.height());
    glass.setColorAt(0, colors.background.lighter(160));
    glass.setColorAt(1, colors.background);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(glass);
    // The half-pixel offset puts the 1 px outline on whole pixels at scale 1.
    painter.drawRoundedRect(QRectF(QPointF(0.5, 0.5), kDigitsSize - QSizeF(1, 1)), 3, 3);

    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.lit);

    // The shear is applied about the baseline, so the digit bottoms stay in place and the tops
    // move right by 0.08 × 26 ≈ 2.1 px.
    const qreal baseline = kDigitTop + kDigitHeight;
    painter.save();
    painter.translate(0, baseline);
    painter.shear(-kDigitSlant, 0);
    painter.translate(0, -baseline);
    for (int n = 1; n <= 4; ++n) {
        const qreal x = kDigitsLeft + (n - 1) * kDigitPitch;
        paintEight(painter, QRectF(x, kDigitTop, kDigitWidth, kDigitHeight));
    }
    // Restored before the points are drawn, so they stay unsheared at exactly the x that digitGapX
    // reports, their centres one radius above the baseline.
    painter.restore();

    for (int n = 1; n <= 4; ++n)
        painter.drawEllipse(QPointF(digitGapCentre(n), baseline - kPointRadius), kPointRadius,
                            kPointRadius);
}

// Maps the digit design box onto area, stretched to fill it.
void paintDigitDisplay(QPainter &painter, const QRectF &area, const DigitColors &colors)
{
    // Unlike paintPicture this scales each axis separately. A logo bezel of 50 x 25 with a 2.5 rim
    // leaves 45 x 20, which scales x by 0.375 and y by about 0.56.
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(area.width() / kDigitsSize.width(), area.height() / kDigitsSize.height());
    paintDigitDisplay(painter, colors);
    painter.restore();
}

// Rising characteristic: off below the lower threshold, on above the upper one (30 x 20).
void paintRisingCharacteristic(QPainter &painter)
{
    // y grows downward, so low = 16 is the bottom level and high = 4.5 the top. The loop switches
    // on at x = 19 and off at x = 11; mid = 10.25 is where the arrows sit.
    constexpr qreal low = 16, high = 4.5, offAt = 11, onAt = 19, mid = (low + high) / 2;
    painter.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{1.5, low}, {onAt, low}, {onAt, high}}));
    painter.drawPolyline(QPolygonF({{28.5, high}, {offAt, high}, {offAt, low}}));

    constexpr qreal halfWidth = 2.6, length = 4.2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    // Upward arrow on the switch-on edge; the next one points down on the switch-off edge.
    painter.drawPolygon(QPolygonF({{onAt, mid - length / 2},
                                   {onAt + halfWidth, mid + length / 2},
                                   {onAt - halfWidth, mid + length / 2}}));
    painter.drawPolygon(QPolygonF({{offAt, mid + length / 2},
                                   {offAt + halfWidth, mid - length / 2},
                                   {offAt - halfWidth, mid - length / 2}}));
}

// A word between dashes above a bar (30 x 20); the font's outline is fitted to the box.
void paintLettering(QPainter &painter, const QString &word)
{
    // The outline is built at 40 px and then shrunk to fit, so its shape does not depend on how
    // the font renders at small sizes.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(40);
    QPainterPath text;
    text.addText(0, 0, font, QLatin1Char('-') + word + QLatin1Char('-'));

    const QRectF box(1, 1.5, 28, 11);
    const QRectF bounds = text.boundingRect();
    // A font that yields no outline leaves the bounds empty; the check keeps the scale from
    // dividing by zero, and then only the bar is drawn.
    if (!bounds.isEmpty()) {
        const qreal sx = box.width() / bounds.width();
        // Slightly taller than the font's proportions so the small word stays legible.
        const qreal sy = std::min(box.height() / bounds.height(), sx * 1.35);
        // Applied to points in reverse order: the bounds centre is moved to the origin, scaled,
        // then moved to the box centre.
        QTransform fit;
        fit.translate(box.center().x(), box.center().y());
        fit.scale(sx, sy);
        fit.translate(-bounds.center().x(), -bounds.center().y());
        painter.fillPath(fit.map(text), kInk);
    }
    // The bar beneath the word.
    painter.fillRect(QRectF(3, 15, 24, 3), kInk);
}

// Switch symbol (36 x 20): leads, a pivot on the left, a fixed contact on the right, the lever.
void paintContact(QPainter &painter, bool closed, const QColor &color)
{
    constexpr qreal line = 14, pivotX = 10, fixedX = 26;
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawLine(QPointF(1.5, line), QPointF(pivotX, line));
    painter.drawLine(QPointF(fixedX, line), QPointF(34.5, line));
    // Short post rising from the fixed contact; the closed lever ends just past its top.
    painter.drawLine(QPointF(fixedX, line), QPointF(fixedX, 10.5));
    painter.drawEllipse(QPointF(pivotX, line), 1.6, 1.6);
    // Closed: the lever lies down onto the post. Open: it points almost straight up.
    const QPointF leverEnd = closed ? QPointF(fixedX + 2.5, 10) : QPointF(fixedX + 1, 2.5);
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(pivotX, line), leverEnd);
}

// "ZOR" in plain geometric strokes, independent of installed fonts.
void paintZorLettering(QPainter &painter, const QRectF &box, qreal stroke, const QColor &color)
{
    const qreal h = box.height();
    const qreal space = stroke * 0.9;
    // Three letters of equal width with two gaps. For the logo (76 wide, stroke 6), each gap is
    // 5.4 and each letter about 21.7 wide.
    const qreal w = (box.width() - 2 * space) / 3;
    const qreal y0 = box.top();
    const qreal y1 = box.bottom();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);

    qreal x = box.left();
    const qreal d = stroke * 1.3; // horizontal width of the diagonal
    // Z as one outline: top bar, a diagonal of horizontal width d down to the left, then the
    // bottom bar.
    painter.drawPolygon(QPolygonF({{x, y0},
                                   {x + w, y0},
                                   {x + w, y0 + stroke},
                                   {x + d, y1 - stroke},
                                   {x + w, y1 - stroke},
                                   {x + w, y1},
                                   {x, y1},
                                   {x, y1 - stroke},
                                   {x + w - d, y0 + stroke},
                                   {x, y0 + stroke}}));

    x += w + space;
    QPainterPath ring;
    // Odd-even fill of the outer and inner rounded rectangles leaves a ring one stroke thick.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(QRectF(x, y0, w, h), w / 2, w / 2);
    ring.addRoundedRect(QRectF(x + stroke, y0 + stroke, w - 2 * stroke, h - 2 * stroke),
                        w / 2 - stroke, w / 2 - stroke);
    painter.drawPath(ring);

    x += w + space;
    // The bowl of the R takes the upper 56% of the height.
    const qreal bowl = h * 0.56;
    const qreal r = bowl / 2;
    const QPointF centre(x + w - r, y0 + r);
    QPainterPath bowlPath;
    bowlPath.setFillRule(Qt::OddEvenFill);
    bowlPath.moveTo(x, y0);
    bowlPath.lineTo(centre.x(), y0);
    // Starts at the top (90°) and sweeps 180° clockwise, drawing the right half of a circle.
    bowlPath.arcTo(QRectF(centre.x() - r, y0, 2 * r, 2 * r), 90, -180);
    bowlPath.lineTo(x, y0 + bowl);
    bowlPath.closeSubpath();
    const qreal ri = r - stroke;
    // Inner outline of the bowl; with odd-even fill it cuts the counter out of the outer shape.
    bowlPath.moveTo(x + stroke, y0 + stroke);
    bowlPath.lineTo(centre.x(), y0 + stroke);
    bowlPath.arcTo(QRectF(centre.x() - ri, centre.y() - ri, 2 * ri, 2 * ri), 90, -180);
    bowlPath.lineTo(x + stroke, y0 + bowl - stroke);
    bowlPath.closeSubpath();
    painter.drawPath(bowlPath);
    painter.drawRect(QRectF(x, y0, stroke, h));
    const qreal legTop = y0 + bowl - stroke;
    // The leg starts under the bowl, 38% of the letter width in, and runs to the bottom right
    // corner.
    const qreal legLeft = x + w * 0.38;
    painter.drawPolygon(
        QPolygonF({{legLeft, legTop}, {legLeft + d, legTop}, {x + w, y1}, {x + w - d, y1}}));
}

// A blue tile with a gradient, the ground of the logo and the icon.
void paintBrandTile(QPainter &painter, const QRectF &rect, qreal radius)
{
    QLinearGradient blue(rect.topLeft(), rect.bottomLeft());
    blue.setColorAt(0, kBrandBlueLight);
    blue.setColorAt(1, kBrandBlueDark);
    painter.setPen(QPen(kBrandNavy, 1));
    painter.setBrush(blue);
    painter.drawRoundedRect(rect, radius, radius);
}

// A 48 x 24 panel meter front: white bezel around a display.
void paintMeterFront(QPainter &painter, const QRectF &bezel, qreal rim, const DigitColors &colors)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWhite);
    painter.drawRoundedRect(bezel, rim, rim);
    paintDigitDisplay(painter, bezel.adjusted(rim, rim, -rim, -rim), colors);
}

void paintLogo(QPainter &painter)
{
    // 0.5 + 128 and 0.5 + 72 fill the 129 x 73 box that pictureSize gives the logo.
    paintBrandTile(painter, QRectF(0.5, 0.5, 128, 72), 7);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1));
    painter.setBrush(Qt::NoBrush);
    // A half-transparent white line inset 3 px, as a highlight inside the tile edge.
    painter.drawRoundedRect(QRectF(3.5, 3.5, 122, 66), 5, 5);
    paintZorLettering(painter, QRectF(26.5, 9, 76, 27), 6, kWhite);
    // White digits on navy in the logo; the icon uses the red LED colours.
    paintMeterFront(painter, QRectF(39.5, 42, 50, 25), 2.5, {kBrandNavy, kWhite});
}

void paintAppIcon(QPainter &painter)
{
    paintBrandTile(painter, QRectF(2.5, 2.5, 59, 59), 11);
    paintMeterFront(painter, QRectF(7, 9, 50, 27), 3, {kLedDark, kLedRed});
    paintZorLettering(painter, QRectF(14, 42, 36, 13), 3, kWhite);
}

QPixmap disabledLook(const QPixmap &pixmap)
{
    // The disabled effect needs a widget style; without a QApplication the pixmap comes back
    // unchanged.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return pixmap;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
}

// Draws the picture afresh for every size asked, so nothing is ever scaled up from a bitmap.
class PictureIconEngine : public QIconEngine
{
public:
    explicit PictureIconEngine(Picture picture) : m_picture(picture) {}

    // Fits the design box inside size. Logo asked for 64 x 64 gives 64 x 36, AppIcon asked for 32
    // x 48 gives 32 x 32.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return pictureSize(m_picture).scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize fitted = actualSize(size, mode, state);
        // A zero size requested gives a null pixmap before any painting starts.
        if (fitted.isEmpty()) return {};
        QPixmap result(fitted);
        result.fill(Qt::transparent);
        {
            QPainter painter(&result);
            paintPicture(painter, QRectF(QPointF(), fitted), m_picture);
        }
        return mode == QIcon::Disabled ? disabledLook(result) : result;
    }

    // size is in device pixels here.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Normal modes draw vectors straight into the target. The disabled look works on a pixmap,
        // so it is rendered in device pixels and then centred in rect.
        if (mode != QIcon::Disabled) {
            paintPicture(*painter, rect, m_picture);
            return;
        }
        const qreal dpr = painter->device()->devicePixelRatioF();
        // A 16 x 16 rect at ratio 2 renders 32 x 32 pixels, which show as 16 x 16 logical once the
        // ratio is set.
        QPixmap shown = pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state);
        shown.setDevicePixelRatio(dpr);
        const QSizeF shownSize = shown.deviceIndependentSize();
        painter->drawPixmap(QRectF(QPointF(rect.x() + (rect.width() - shownSize.width()) / 2,
                                           rect.y() + (rect.height() - shownSize.height()) / 2),
                                   shownSize),
                            shown, QRectF(shown.rect()));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Only the design size is reported; other sizes are still drawn on request.
        return {pictureSize(m_picture)};
    }

    QString key() const override { return QStringLiteral("zor-picture"); }
    QIconEngine *clone() const override { return new PictureIconEngine(m_picture); }

private:
    Picture m_picture;
};

} // namespace

const char *pictureName(Picture picture)
{
    // Each enumerator has a case; the empty result after the switch covers values outside the
    // enum.
    switch (picture) {
    case Picture::Digits8888:
        return "Digits8888";
    case Picture::ModeInitial:
        return "ModeInitial";
    case Picture::ModeNorm:
        return "ModeNorm";
    case Picture::ModeInv:
        return "ModeInv";
    case Picture::ModeNo:
        return "ModeNo";
    case Picture::ContactOff:
        return "ContactOff";
    case Picture::ContactOn:
        return "ContactOn";
    case Picture::ContactNotUsed:
        return "ContactNotUsed";
    case Picture::Logo:
        return "Logo";
    case Picture::AppIcon:
        return "AppIcon";
    }
    return "";
}

QSize pictureSize(Picture picture)
{
    switch (picture) {
    case Picture::Digits8888:
        return kDigitsSize.toSize();
    case Picture::ModeInitial:
    case Picture::ModeNorm:
    case Picture::ModeInv:
    case Picture::ModeNo:
        return {30, 20};
    case Picture::ContactOff:
    case Picture::ContactOn:
    case Picture::ContactNotUsed:
        return {36, 20};
    case Picture::Logo:
        return {129, 73};
    case Picture::AppIcon:
        return {64, 64};
    }
    // An empty size makes paintPicture and picturePixmap draw nothing.
    return {};
}

int digitGapX(int n)
{
    if (n < 1 || n > 4) return -1;
    return qRound(digitGapCentre(n));
}

void paintPicture(QPainter &painter, const QRectF &target, Picture picture)
{
    const QSizeF design = pictureSize(picture);
    // An invalid target or an empty design box draws nothing.
    if (!target.isValid() || design.isEmpty()) return;
    const qreal scale =
        std::min(target.width() / design.width(), target.height() / design.height());
    // Guards against targets with non-finite sizes.
    if (!std::isfinite(scale)) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Puts the scaled box's centre on the target centre. AppIcon in a 100 x 50 target is drawn at
    // scale 50/64 as 50 x 50, offset 25 px from the left.
    painter.translate(target.center() - QPointF(design.width(), design.height()) * scale / 2);
    painter.scale(scale, scale);
    switch (picture) {
    case Picture::Digits8888:
        paintDigitDisplay(painter, {kLedDark, kLedRed});
        break;
    case Picture::ModeInitial:
        paintLettering(painter, QStringLiteral("ohne"));
        break;
    case Picture::ModeNorm:
        paintRisingCharacteristic(painter);
        break;
    case Picture::ModeInv:
        // Mirrors within the design box (x becomes 30 − x), turning the rising characteristic into
        // the falling one.
        painter.translate(design.width(), 0);
        painter.scale(-1, 1);
        paintRisingCharacteristic(painter);
        break;
    case Picture::ModeNo:
        paintLettering(painter, QStringLiteral("none"));
        break;
    case Picture::ContactOff:
        paintContact(painter, false, kContactRed);
        break;
    case Picture::ContactOn:
        paintContact(painter, true, kContactRed);
        break;
    case Picture::ContactNotUsed:
        paintContact(painter, false, kContactGrey);
        break;
    case Picture::Logo:
        paintLogo(painter);
        break;
    case Picture::AppIcon:
        paintAppIcon(painter);
        break;
    }
    painter.restore();
}

QIcon pictureIcon(Picture picture)
{
    return QIcon(new PictureIconEngine(picture));
}

QPixmap picturePixmap(Picture picture, qreal devicePixelRatio)
{
    constexpr qreal maxRatio = 16; // beyond any display; keeps a bad value from eating memory
    qreal dpr = devicePixelRatio;
    // A non-finite, zero or negative ratio falls back to 1.
    if (!std::isfinite(dpr) || dpr <= 0) dpr = 1;
    dpr = std::min(dpr, maxRatio);

    const QSize logical = pictureSize(picture);
    if (logical.isEmpty()) return {};
    // Rounded up so fractional ratios still cover the picture. Logo at 1.5 becomes 194 x 110
    // pixels.
    QPixmap result(QSize(qCeil(logical.width() * dpr), qCeil(logical.height() * dpr)));
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // With the ratio set on the pixmap, the painter works in logical pixels, so the logical-size
    // target draws at scale 1.
    paintPicture(painter, QRectF(QPointF(), QSizeF(logical)), picture);
    return result;
}

} // namespace zor
