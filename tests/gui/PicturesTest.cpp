/*
 * Checks the drawn pictures pixel by pixel: each picture is rendered through picturePixmap or
 * pictureIcon, turned by imageOf into ARGB32, and judged by small scanners for any ink, for red
 * pixels and for equality within a per-channel tolerance. A parameterized suite crosses every
 * picture in kAllPictures with the ratios 1, 1.5 and 2, checking device size, ratio and that the
 * icon draws the same pixels as the pixmap. Single tests cover aspect ratio in a wider button, the
 * disabled icon mode, unusable ratios, the contact and mode pictures, and the decimal points
 * between the digits.
 */
#include "gui/Pictures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <tuple>

namespace zor {
namespace {

QImage imageOf(const QPixmap &pixmap)
{
    // ARGB32 gives pixel() one known layout with alpha, whatever format the pixmap was stored in.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool hasInk(const QImage &image)
{
    // Any pixel with nonzero alpha counts as drawn; an empty image has no ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

bool isRed(QRgb pixel)
{
    // The thresholds leave room for antialiased edges: a pixel counts only when mostly opaque,
    // strongly red and weak in green and blue, so (200, 40, 40, 255) is red and (200, 100, 40,
    // 255) is not.
    return qAlpha(pixel) > 128 && qRed(pixel) >= 150 && qGreen(pixel) <= 80 && qBlue(pixel) <= 80;
}

// Equal pixels within tolerance per channel, or an account of how far apart the images are.
testing::AssertionResult sameImage(const QImage &a, const QImage &b, int tolerance = 0)
{
    if (a.size() != b.size()) return testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // Only differences above the tolerance are counted, but largest tracks the worst
            // channel difference of all pixels, including those within tolerance.
            differing += d > tolerance;
            largest = std::max(largest, d);
        }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << differing << " pixels differ, by up to " << largest << " per channel";
}

int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isRed(image.pixel(x, y));
    return count;
}

// Every picture at the scales of common displays.
class PictureAtScale : public testing::TestWithParam<std::tuple<Picture, qreal>>
{
};

TEST_P(PictureAtScale, PixmapAndIconAreDrawnAtDeviceResolution)
{
    const auto [picture, dpr] = GetParam();
    const QSize logical = pictureSize(picture);
    // Device size is rounded up: a 36×20 picture at 1.5 gives 54×30, and a logical width of 35
    // would give ceil(52.5) = 53.
    const QSize device(qCeil(logical.width() * dpr), qCeil(logical.height() * dpr));

    const QPixmap pixmap = picturePixmap(picture, dpr);
    EXPECT_EQ(pixmap.size(), device);
    EXPECT_EQ(pixmap.devicePixelRatio(), dpr);
    EXPECT_TRUE(hasInk(imageOf(pixmap)));

    // Drawn afresh at the device size, not a 1x bitmap scaled up: same pixels as the pixmap
    // wherever the device size is whole (else the two fit the picture to rounded sizes).
    const QPixmap fromIcon = pictureIcon(picture).pixmap(logical, dpr);
    EXPECT_EQ(fromIcon.size(), device);
    EXPECT_EQ(fromIcon.devicePixelRatio(), dpr);
    // The comparison runs only when logical size times ratio is whole, as 36×20 at 1.5 is; with a
    // fractional product both sides fit the picture to rounded sizes and may differ.
    if (QSizeF(logical) * dpr == QSizeF(device)) {
        EXPECT_TRUE(sameImage(imageOf(fromIcon), imageOf(pixmap)));
    }
}

INSTANTIATE_TEST_SUITE_P(AllPictures, PictureAtScale,
                         testing::Combine(testing::ValuesIn(kAllPictures),
                                          testing::Values(1.0, 1.5, 2.0)),
                         [](const auto &info) {
                             // Test names allow only letters, digits and underscores, so the ratio
                             // is written in percent: 1.5 becomes "_at150percent".
                             const qreal dpr = std::get<1>(info.param);
                             return std::string(pictureName(std::get<0>(info.param))) + "_at" +
                                    std::to_string(qRound(dpr * 100)) + "percent";
                         });

TEST(PictureIcon, KeepsAspectRatioInALargerButton)
{
    const QIcon icon = pictureIcon(Picture::ModeNorm);
    // In a 46×24 button the height limits the picture, which is fitted to 36×24 instead of being
    // stretched to the full width.
    EXPECT_EQ(icon.actualSize(QSize(46, 24)), QSize(36, 24));
    const QPixmap pixmap = icon.pixmap(QSize(46, 24), 2.0);
    // At ratio 2 the fitted 36×24 doubles to 72×48 device pixels.
    EXPECT_EQ(pixmap.size(), QSize(72, 48));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

TEST(PictureIcon, DisabledContactIsNotRed)
{
    const QIcon icon = pictureIcon(Picture::ContactOn);
    EXPECT_GT(redPixels(imageOf(icon.pixmap(QSize(36, 20), QIcon::Normal))), 0);
    // The normal mode must keep some red, and the disabled mode none at all.
    EXPECT_EQ(redPixels(imageOf(icon.pixmap(QSize(36, 20), QIcon::Disabled))), 0);
}

TEST(PicturePixmap, UnusableRatioFallsBackToOne)
{
    const struct
    {
        const char *name;
        qreal dpr;
    } cases[] = {
        {"zero", 0.0},
        {"negative", -2.0},
        {"not a number", std::numeric_limits<qreal>::quiet_NaN()},
        {"infinite", std::numeric_limits<qreal>::infinity()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = picturePixmap(Picture::ContactOn, c.dpr);
        // With the ratio treated as 1, the device size is the logical 36×20 of ContactOn.
        EXPECT_EQ(pixmap.size(), QSize(36, 20));
        EXPECT_EQ(pixmap.devicePixelRatio(), 1.0);
    }
}

TEST(ContactPictures, RedOnlyWhileTheContactIsUsed)
{
    const struct
    {
        Picture picture;
        bool red;
    } cases[] = {
        {Picture::ContactOff, true},
        {Picture::ContactOn, true},
        {Picture::ContactNotUsed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(pictureName(c.picture));
        // Ratio 2 gives more pixels to judge; ContactNotUsed must have no red pixel, the other two
        // at least one.
        EXPECT_EQ(redPixels(imageOf(picturePixmap(c.picture, 2.0))) > 0, c.red);
    }
}

TEST(ContactPictures, OpenAndClosedDiffer)
{
    // QImage equality compares pixels, so the two states must differ in at least one.
    EXPECT_NE(imageOf(picturePixmap(Picture::ContactOff, 1.0)),
              imageOf(picturePixmap(Picture::ContactOn, 1.0)));
}

TEST(ModePictures, FallingIsTheMirrorImageOfRising)
{
    for (qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QImage rising = imageOf(picturePixmap(Picture::ModeNorm, dpr));
        const QImage falling = imageOf(picturePixmap(Picture::ModeInv, dpr));
        // Antialiasing rounds coverage a little differently on the two sides.
        EXPECT_TRUE(sameImage(falling, rising.mirrored(true, false), 8));
        EXPECT_FALSE(sameImage(falling, rising, 8)); // else the mirror check proves nothing
    }
}

TEST(DigitsPicture, GapsIncreaseInsideThePicture)
{
    const int width = pictureSize(Picture::Digits8888).width();
    int previous = 0;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // The gaps must be strictly increasing x positions inside the picture's width, starting
        // above 0.
        EXPECT_GT(digitGapX(n), previous);
        EXPECT_LT(digitGapX(n), width);
        previous = digitGapX(n);
    }
    // Only gaps 1 to 4 exist; indexes on either side give -1.
    EXPECT_EQ(digitGapX(0), -1);
    EXPECT_EQ(digitGapX(5), -1);
}

TEST(DigitsPicture, DecimalPointIsLitAtEachGap)
{
    const QImage digits = imageOf(picturePixmap(Picture::Digits8888, 1.0));
    const int pointRow = digits.height() - 8; // the dots sit on the digits' baseline
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // At ratio 1 a logical x is also a device x, so each gap's position can be read straight
        // from the image at the baseline row.
        EXPECT_TRUE(isRed(digits.pixel(digitGapX(n), pointRow)));
    }
}

} // namespace

// Readable test parameters in failure messages.
void PrintTo(Picture picture, std::ostream *out)
{
    *out << pictureName(picture);
}

} // namespace zor
