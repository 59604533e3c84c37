// The characteristic as a PNG or SVG file, for a report or a wiki.
#include "plot/CharacteristicPicture.h"

#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "texts/Phrase.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace zor::plot {

namespace {

const Phrase kUnknownFormat{"%1: nur .png und .svg", "%1: only .png and .svg"};

} // namespace

QFont exportFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(14);
    return f;
}

std::optional<PictureFormat> pictureFormatOf(const QString &path)
{
    // Case is ignored, so a.PNG counts as PNG; a name without a suffix gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return PictureFormat::Png;
    if (suffix == QLatin1String("svg")) return PictureFormat::Svg;
    return std::nullopt;
}

void exportCharacteristic(const config::Characteristic &c, const QString &path, int language)
{
    const auto format = pictureFormatOf(path);
    // The format is checked before any drawing, so an unknown suffix writes nothing.
    if (!format) throw Error(say(kUnknownFormat, 0).arg(path), say(kUnknownFormat, 1).arg(path));
    const QRectF area(QPointF(0, 0), QSizeF(kExportSize));
    QByteArray bytes;
    // The picture is rendered into memory first, so writeWholeFile gets the whole file at once and
    // a failed rendering leaves the target untouched.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (*format == PictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(kExportSize);
        svg.setViewBox(area);
        svg.setTitle(say(kCharacteristicTitle, language));
        svg.setResolution(96); // one picture pixel is one CSS pixel
        // The painter and the generator both end with this branch, and only then are the SVG's
        // bytes complete in the buffer.
        QPainter p(&svg);
        paintCharacteristic(p, area, c, language, exportFont());
    } else {
        // Twice the logical size at device pixel ratio 2: painting in the logical coordinates of
        // area covers every physical pixel.
        QImage image(kExportSize * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        // Twice the pixels of a 96 dpi picture: printed at 192 dpi it keeps its intended size.
        const int dotsPerMeter = qRound(2 * 96 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            paintCharacteristic(p, area, c, language, exportFont());
        }
        image.save(&buffer, "PNG");
    }
    // No bytes means the rendering produced nothing; this is reported as the file not being made.
    if (bytes.isEmpty()) throw fileCreateError(path);
    writeWholeFile(path, bytes);
}

} // namespace zor::plot
