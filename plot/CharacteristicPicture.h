#pragma once

#include "config/Characteristic.h"
#include "texts/Phrase.h"

#include <QFont>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace zor::plot {

// The picture of a characteristic, drawn with QPainter as vectors: the same drawing on the
// screen, in a PNG and in an SVG.

// Draws the whole picture (title, axes, curve, contact, test marker, legend) into area, with
// texts in language (0 German, 1 English) in font.
void paintCharacteristic(QPainter &painter, const QRectF &area, const config::Characteristic &c,
                         int language, const QFont &font);

// The picture's title, also the window's and an exported picture's.
inline constexpr Phrase kCharacteristicTitle{"Kennlinie", "characteristic"};

// Exported pictures: this size in logical pixels, PNG at twice the pixels for sharp prints.
inline constexpr QSize kExportSize(960, 600);
QFont exportFont();

enum class PictureFormat { Png, Svg };
// By the file name's suffix (case ignored); none for any other.
std::optional<PictureFormat> pictureFormatOf(const QString &path);
// Writes the picture with texts in language to path as a whole file (zor::writeWholeFile).
// Throws zor::Error naming the file.
void exportCharacteristic(const config::Characteristic &c, const QString &path, int language);

} // namespace zor::plot
