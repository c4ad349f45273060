/*
 * Prepares overlay images for a window whose every pixel is opaque. PVAtDrawnPixels gives an image
 * the pixels a view of that side draws without scaling, so edges hardened afterwards stay whole
 * pixels on screen. PVHardEdges turns each pixel's coverage into all or nothing, and
 * PVHardEdgesWithOutline adds a one-pixel rim in the clear pixels around what stays covered.
 */
#include "overlays/PVHardEdges.h"

#include <algorithm>
#include <cmath>

QImage PVAtDrawnPixels(const QImage& image, double sidePt, double scale)
{
    if (image.isNull()) {
        return image;
    }
    // A scale of zero or below counts as 1.
    const double factor = scale > 0.0 ? scale : 1.0;
    const QSizeF natural = image.deviceIndependentSize();
    // As the view scales: proportionally down to fit, never up.
    const double fit = std::min({1.0, sidePt / natural.width(), sidePt / natural.height()});
    // Example: 200 × 100 points, side 50, scale 2: fit is 0.25, giving 50 × 25 points and 100 × 50
    // pixels; each side is at least one pixel.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(natural.width() * fit * factor))),
                       std::max(1, static_cast<int>(std::lround(natural.height() * fit * factor))));
    // An image already at that size is returned without resampling.
    QImage drawn = image.size() == pixels ? image : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drawn.setDevicePixelRatio(factor);
    return drawn;
}

QImage PVHardEdges(const QImage& image)
{
    if (image.isNull()) {
        return image;
    }
    // Unpremultiplied: a pixel's colour without the black its coverage
    // mixes in.
    QImage hard = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < hard.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(hard.scanLine(y));
        for (int x = 0; x < hard.width(); ++x) {
            // Alpha 128 to 255 becomes 255 with the colour bits kept, and alpha 0 to 127 becomes
            // fully clear.
            line[x] = qAlpha(line[x]) >= 128 ? (line[x] | 0xff000000u) : 0u;
        }
    }
    hard.setDevicePixelRatio(image.devicePixelRatio());
    return hard;
}

QImage PVHardEdgesWithOutline(const QImage& image, const QColor& outline)
{
    const QImage hard = PVHardEdges(image);
    QImage outlined = hard;
    const auto covered = [&hard](int x, int y) {
        return x >= 0 && y >= 0 && x < hard.width() && y < hard.height() && qAlpha(hard.pixel(x, y)) != 0;
    };
    // Round the shape, not into it: a thin dark line keeps its width.
    for (int y = 0; y < hard.height(); ++y) {
        for (int x = 0; x < hard.width(); ++x) {
            // Reads from `hard` and writes into `outlined`, so a rim pixel just set never counts
            // as covered and the rim does not spread. Pixels past the image count as clear, so a
            // shape touching the image's edge gets no rim there.
            if (!covered(x, y) && (covered(x - 1, y) || covered(x + 1, y) || covered(x, y - 1) || covered(x, y + 1))) {
                outlined.setPixel(x, y, outline.rgb());
            }
        }
    }
    return outlined;
}
