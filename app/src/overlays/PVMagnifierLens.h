#pragma once

// The round frame of the magnifier's view for one cut size and pixel ratio:
// the circle's smooth edge and the rim, drawn once, then applied to every
// cut. Each cut costs one pass over the view's pixels on the calling thread
// instead of rasterising three smooth ellipses, which hands its spans to
// helper threads and wakes them for every frame.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

class PVMagnifierLens
{
  public:
    /// The lens for cuts of `cutSizePx` pixels on a screen of pixel ratio
    /// `factor`: the view is the cut enlarged two times (in points).
    PVMagnifierLens(QSize cutSizePx, double factor);

    QSize cutSize() const { return cutSize_; }
    double factor() const { return factor_; }
    QSize viewSize() const { return viewSize_; }

    /// `cut` (of cutSize()) enlarged with bilinear filtering into a circle
    /// with the rim, transparent outside the circle; premultiplied ARGB.
    /// Null when `cut` has another size or the view cannot be allocated.
    QImage view(const QImage& cut) const;

  private:
    // Where a view column (or row) samples the cut: two neighbouring cut
    // pixels and the weight (0..255) of the second, as a texture brush
    // repeating the cut samples it.
    struct Sample
    {
        int first;
        int second;
        uint32_t weight;
    };
    static std::vector<Sample> samples(int viewLength, int cutLength, double scale);

    QSize cutSize_;
    double factor_;
    QSize viewSize_;
    std::vector<Sample> columns_;
    std::vector<Sample> rows_;
    // Per view pixel: the rim (premultiplied, transparent off the rim) and
    // how much of the enlarged cut shows under it (0..255): the circle's
    // coverage times what the rim leaves uncovered.
    std::vector<uint32_t> rim_;
    std::vector<uint8_t> keep_;
};
