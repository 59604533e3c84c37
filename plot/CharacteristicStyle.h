#pragma once

// The characteristic's colours, pens and marks, shared by its plot and its legend.
#include "config/Characteristic.h"

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QString>
#include <optional>

class QPainter;

namespace zor::plot {

inline const QColor kInk(30, 30, 30);
inline const QColor kMuted(110, 110, 110);
inline const QColor kGrid(228, 228, 228);
inline const QColor kFrame(160, 160, 160);
inline const QColor kBelowColour(200, 16, 46);
inline const QColor kWarningFill(200, 16, 46, 26);
inline const QColor kGhostColour(140, 140, 140);
inline const QColor kOnColour(36, 128, 46);
inline const QColor kOffColour(150, 96, 40);
inline const QColor kBandFill(255, 193, 7, 56);
inline const QColor kTestColour(214, 0, 0); // Testout1's red

// The curve's pen for a stretch of that kind.
QPen segmentPen(config::Stretch kind);
// The test marker's fill for the contact's state there.
QColor contactFill(const std::optional<config::ContactPicture> &contact);

void drawDiamond(QPainter &p, QPointF centre, double radius, const QColor &fill);
// A vertical arrow of length from its foot, pointing up or down.
void drawArrow(QPainter &p, QPointF from, double length, bool up, const QColor &colour);

// A display count as the meter shows it with that decimal point ("9999", "99,99").
QString displayText(double count, int decimalPoint);
// "4 mA"; the value alone when there is no unit.
QString withUnit(const QString &value, const QString &unit);
// "Polarität + / -", "polarity +".
QString polarityText(bool plusOnly, int language);
// What the contact mode does: "Kontakt geschlossen oberhalb der Grenze".
QString modeText(config::ContactMode mode, int language);

} // namespace zor::plot
