/*
 * Maps the characteristic's stretch kinds and contact states to pens and fills, and draws the
 * small diamond and arrow marks. It also turns counts, units, polarity and contact mode into the
 * texts that the plot and legend show, taking words from phrases in the requested language.
 */
#include "plot/CharacteristicStyle.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "plot/PlotGeometry.h"
#include "texts/Phrase.h"

#include <QPainter>
#include <QPolygonF>

namespace zor::plot {

using namespace zor::config;

namespace {
const QColor kShownColour(31, 78, 156);
const QColor kClippedColour(224, 112, 0);
const QColor kHeldColour(120, 60, 170);

const Phrase kPolarity{"Polarität", "polarity"};
const Phrase kModeNorm{"Kontakt geschlossen oberhalb der Grenze", "contact closed above the limit"};
const Phrase kModeInv{"Kontakt geschlossen unterhalb der Grenze", "contact closed below the limit"};
const Phrase kModeNo{"Grenzwertkontakt nicht benutzt", "limit contact not used"};
} // namespace

// Clipped and held stretches get thicker pens, and below-minimum stretches are dashed. Shown
// stretches, and any kind the switch does not name, fall through to the shown colour.
QPen segmentPen(Stretch kind)
{
    switch (kind) {
    case Stretch::Clipped:
        return pen(kClippedColour, 3.2);
    case Stretch::BelowMinimum:
        return pen(kBelowColour, 2.4, Qt::DashLine);
    case Stretch::HeldAtZero:
        return pen(kHeldColour, 3.2);
    case Stretch::Shown:
        break;
    }
    return pen(kShownColour, 2.4);
}

QColor contactFill(const std::optional<ContactPicture> &contact)
{
    // An empty optional, and every state other than On and NotUsed, leave the marker white.
    if (contact == ContactPicture::On) return kOnColour;
    if (contact == ContactPicture::NotUsed) return kGhostColour;
    return Qt::white;
}

void drawDiamond(QPainter &p, QPointF c, double r, const QColor &fill)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(fill);
    p.drawPolygon(
        QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)}));
    p.setBrush(Qt::NoBrush);
}

void drawArrow(QPainter &p, QPointF from, double length, bool up, const QColor &colour)
{
    // Screen y grows downward, so up subtracts. The head is a filled triangle 35 % of the length
    // deep, spreading 0.6 of that to each side: a 20-pixel arrow gets a 7-pixel head 8.4 pixels
    // wide.
    const QPointF tip = from + QPointF(0, up ? -length : length);
    const double head = length * 0.35;
    p.setPen(pen(colour, 1.6));
    p.drawLine(from, tip);
    p.setBrush(colour);
    // The pen is cleared while the head is filled, so the triangle has no outline.
    p.setPen(Qt::NoPen);
    const double back = up ? head : -head;
    p.drawPolygon(
        QPolygonF({tip, tip + QPointF(-head * 0.6, back), tip + QPointF(head * 0.6, back)}));
    p.setBrush(Qt::NoBrush);
}

QString displayText(double count, int decimalPoint)
{
    // The count is rounded and then clamped into the int32 range before formatting, so values
    // beyond that range still produce a text.
    return FormatDisplayText(clampToInt32(roundHalfEven(count)), decimalPoint);
}

QString withUnit(const QString &value, const QString &unit)
{
    return unit.isEmpty() ? value : value + u' ' + unit;
}

QString polarityText(bool plusOnly, int language)
{
    return say(kPolarity, language) + (plusOnly ? QStringLiteral(" +") : QStringLiteral(" + / -"));
}

QString modeText(ContactMode mode, int language)
{
    switch (mode) {
    case ContactMode::Norm:
        return say(kModeNorm, language);
    case ContactMode::Inv:
        return say(kModeInv, language);
    case ContactMode::No:
        break;
    }
    return say(kModeNo, language);
}

} // namespace zor::plot
