/*
 * Builds the magnifier's round view. The constructor does the costly work once: it works out where
 * each view column and row samples the cut, and it turns an antialiased circle and rim drawing
 * into per-pixel rim colours and keep weights. view() then makes a single pass, mixing four cut
 * pixels bilinearly for each view pixel, scaling the result by its keep weight and adding the rim.
 */
#include "overlays/PVMagnifierLens.h"

#include "overlays/PVMagnifierGeometry.h"

#include <QPainter>
#include <QPen>

namespace {

// `a` and `b` (premultiplied ARGB) mixed with `weight`/256 of `b`, two
// channels at a time.
inline uint32_t lensMix(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t rest = 256 - weight;
    // Red and blue sit in separate bytes, so a product of up to 255 × 256 stays in its own 16
    // bits. Alpha and green are shifted down to multiply, then masked in place without a shift
    // back. Example: channels 100 and 200 with weight 128 give 150.
    const uint32_t redBlue = ((((a & 0x00ff00ffU) * rest) + ((b & 0x00ff00ffU) * weight)) >> 8) & 0x00ff00ffU;
    const uint32_t alphaGreen = ((((a >> 8) & 0x00ff00ffU) * rest) + (((b >> 8) & 0x00ff00ffU) * weight)) & 0xff00ff00U;
    return redBlue | alphaGreen;
}

// `pixel` (premultiplied ARGB) times `amount`/255, rounded.
inline uint32_t lensScaled(uint32_t pixel, uint32_t amount)
{
    uint32_t redBlue = (pixel & 0x00ff00ffU) * amount;
    // Approximates t / 255 as (t + t / 256 + 128) / 256. Example: 255 × 255 = 65025, and (65025 +
    // 254 + 128) >> 8 = 255.
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffU) + 0x00800080U) >> 8) & 0x00ff00ffU;
    uint32_t alphaGreen = ((pixel >> 8) & 0x00ff00ffU) * amount;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00ff00ffU) + 0x00800080U) & 0xff00ff00U;
    return redBlue | alphaGreen;
}

QImage lensCanvas(QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

} // namespace

PVMagnifierLens::PVMagnifierLens(QSize cutSizePx, double factor) : cutSize_(cutSizePx), factor_(factor)
{
    const QSizeF viewPt = PVMagnifierGeometry::viewSize(cutSizePx, factor);
    // Sizes are truncated. Scale is view pixels per cut pixel: at factor 1 a 100-pixel cut gives a
    // 200-pixel view, two view pixels for each cut pixel.
    viewSize_ = QSize(static_cast<int>(viewPt.width()), static_cast<int>(viewPt.height()));
    // An empty size leaves viewSize_ empty, so view() returns null.
    if (viewSize_.isEmpty() || cutSize_.isEmpty()) {
        return;
    }
    const double scale = PVMagnifierGeometry::kEnlargement / factor;
    columns_ = samples(viewSize_.width(), cutSize_.width(), scale);
    rows_ = samples(viewSize_.height(), cutSize_.height(), scale);

    // The circle filled opaque, smooth-edged, and the rim over nothing: the
    // view is the enlarged cut through the circle with the rim over it.
    QImage circle = lensCanvas(viewSize_);
    QImage rim = lensCanvas(viewSize_);
    if (circle.isNull() || rim.isNull()) {
        // If an image cannot be allocated, viewSize_ is cleared and view() returns null.
        viewSize_ = QSize();
        return;
    }
    const QPointF centre(viewSize_.width() / 2.0, viewSize_.height() / 2.0);
    // Cuts are square, so the width gives the radius.
    const double radius = viewSize_.width() / 2.0;
    {
        QPainter painter(&circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, radius, radius);
    }
    {
        // Dark with a light line inside it: the view stands apart from the
        // screen around it over any colour, a plain one included.
        QPainter painter(&rim);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(PVMagnifierGeometry::kRimColor, PVMagnifierGeometry::kRimWidthPt));
        // A pen straddles its path, so half the width in puts the band's outer edge on the
        // circle's edge. The light line sits just inside the band.
        const double bandRadius = radius - PVMagnifierGeometry::kRimWidthPt / 2.0;
        painter.drawEllipse(centre, bandRadius, bandRadius);
        painter.setPen(QPen(PVMagnifierGeometry::kRimLineColor, PVMagnifierGeometry::kRimLineWidthPt));
        const double lineRadius =
            radius - PVMagnifierGeometry::kRimWidthPt - PVMagnifierGeometry::kRimLineWidthPt / 2.0;
        painter.drawEllipse(centre, lineRadius, lineRadius);
    }
    const size_t count = static_cast<size_t>(viewSize_.width()) * static_cast<size_t>(viewSize_.height());
    rim_.resize(count);
    keep_.resize(count);
    size_t at = 0;
    for (int y = 0; y < viewSize_.height(); ++y) {
        const auto* circleLine = reinterpret_cast<const uint32_t*>(circle.constScanLine(y));
        const auto* rimLine = reinterpret_cast<const uint32_t*>(rim.constScanLine(y));
        for (int x = 0; x < viewSize_.width(); ++x, ++at) {
            const uint32_t coverage = circleLine[x] >> 24;
            const uint32_t rimAlpha = rimLine[x] >> 24;
            rim_[at] = rimLine[x];
            // Coverage × (255 − rim alpha) / 255, rounded. Under an opaque rim or outside the
            // circle it is 0. With full coverage and no rim it is 255.
            keep_[at] = static_cast<uint8_t>((coverage * (255 - rimAlpha) + 127) / 255);
        }
    }
}

std::vector<PVMagnifierLens::Sample> PVMagnifierLens::samples(int viewLength, int cutLength, double scale)
{
    // The centre of each view pixel in cut pixels, in 16.16 fixed point,
    // less half a pixel: between the two cut pixel centres around it.
    std::vector<Sample> result(static_cast<size_t>(viewLength));
    for (int i = 0; i < viewLength; ++i) {
        // Example: scale 2, i = 0: 0.25 × 65536 − 32768 = −16384, so whole is −1 and the fraction
        // is 49152. Weight 192 then blends the last cut pixel with pixel 0, as a repeating brush
        // would.
        const int fixed = static_cast<int>(((i + 0.5) / scale) * 65536.0) - 32768;
        const int whole = fixed >> 16;
        // The second modulo turns a negative index into a wrapped one.
        const int first = ((whole % cutLength) + cutLength) % cutLength;
        result[static_cast<size_t>(i)] =
            Sample{first, (first + 1) % cutLength, static_cast<uint32_t>((fixed & 0xffff) >> 8)};
    }
    return result;
}

QImage PVMagnifierLens::view(const QImage& cut) const
{
    // A cut of any other size gives null.
    if (cut.size() != cutSize_ || viewSize_.isEmpty()) {
        return QImage();
    }
    const QImage source =
        cut.format() == QImage::Format_ARGB32_Premultiplied ? cut : cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(viewSize_, QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull()) {
        return QImage();
    }
    size_t at = 0;
    for (int y = 0; y < viewSize_.height(); ++y) {
        const Sample& row = rows_[static_cast<size_t>(y)];
        const auto* upper = reinterpret_cast<const uint32_t*>(source.constScanLine(row.first));
        const auto* lower = reinterpret_cast<const uint32_t*>(source.constScanLine(row.second));
        auto* out = reinterpret_cast<uint32_t*>(result.scanLine(y));
        for (int x = 0; x < viewSize_.width(); ++x, ++at) {
            const uint32_t keep = keep_[at];
            // Outside the circle or under an opaque rim only the rim shows, and sampling is
            // skipped.
            if (keep == 0) {
                out[x] = rim_[at];
                continue;
            }
            const Sample& column = columns_[static_cast<size_t>(x)];
            // Bilinear: mixed across each of the two rows, then between them.
            const uint32_t top = lensMix(upper[column.first], upper[column.second], column.weight);
            const uint32_t bottom = lensMix(lower[column.first], lower[column.second], column.weight);
            // Premultiplied rim channels are at most its alpha, and keep is at most 255 − that
            // alpha, so the sum stays within each byte.
            out[x] = rim_[at] + lensScaled(lensMix(top, bottom, row.weight), keep);
        }
    }
    return result;
}
