#include "gyroBias/CalcPeak2Peak.h"

#include <cmath>

#include "numerics/sampleRate.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vnx {

void CalcPeak2Peak::init(const FixedPointCal::Output& cal, std::uint8_t rsChannels)
{
    rsChannels_ = clampRsChannels(rsChannels);
    fill_ = 1;
    position_ = 0;
    const std::int32_t n = roundWindowLength(cal.rate * gyroBias::kShortWindowS);
    // At least one entry, so a very low rate cannot leave the ring empty.
    entries_ = n < 1 ? 1u : (n > kMaxEntries ? kMaxEntries : static_cast<std::uint32_t>(n));
    // The mean is over the entries the window sums: above 218.75 samples
    // per second the ring is capped at 35 and holds less than 0.16 s.
    meanScale_ = Fp32(1.0f) / Fp32(static_cast<float>(entries_));
    const int channels = channelCount();
    for (auto& entry : ring_)
        for (int ch = 0; ch < channels; ++ch)
            entry[ch] = 0.0f;
}

// The statistics are those of one pass over the ring in its order, from
// entry 0 on, with the selects v > hi ? v : hi and v < lo ? v : lo (what the
// vector max and min compute): a NaN entry is passed over unless it is entry
// 0, and of equal values (+0 and -0 among them) the first one stands. The
// pass is kept in two parts. The entries written since the ring last came
// round (0 to the newest) are folded in as they arrive. For the older ones
// after them, the smallest and largest from each entry to the end of the
// ring are taken when the ring comes round, passing over NaN and keeping the
// first of equals; an empty end holds -inf and +inf, which any entry
// replaces. Joining the two with the same selects gives what the one pass
// gives. The sums of the rate lanes follow the pass's order, so they run on
// over the older entries at every sample.
#if defined(__SSE__)
namespace {

/// e >= s ? e : s, per lane (a NaN entry leaves s).
__m128 firstLargest(__m128 e, __m128 s)
{
    const __m128 take = _mm_cmpge_ps(e, s);
    return _mm_or_ps(_mm_and_ps(take, e), _mm_andnot_ps(take, s));
}

/// e <= s ? e : s, per lane (a NaN entry leaves s).
__m128 firstSmallest(__m128 e, __m128 s)
{
    const __m128 take = _mm_cmple_ps(e, s);
    return _mm_or_ps(_mm_and_ps(take, e), _mm_andnot_ps(take, s));
}

} // namespace

void CalcPeak2Peak::foldNewest(std::uint32_t index)
{
    const __m128 v0 = _mm_loadu_ps(&ring_[index][0]);
    const __m128 v1 = _mm_loadu_ps(&ring_[index][4]);
    if (index == 0) {
        _mm_storeu_ps(&newerMin_[0], v0);
        _mm_storeu_ps(&newerMin_[4], v1);
        _mm_storeu_ps(&newerMax_[0], v0);
        _mm_storeu_ps(&newerMax_[4], v1);
        _mm_storeu_ps(newerSum_, _mm_add_ps(_mm_setzero_ps(), v0));
        return;
    }
    _mm_storeu_ps(&newerMin_[0], _mm_min_ps(v0, _mm_loadu_ps(&newerMin_[0])));
    _mm_storeu_ps(&newerMin_[4], _mm_min_ps(v1, _mm_loadu_ps(&newerMin_[4])));
    _mm_storeu_ps(&newerMax_[0], _mm_max_ps(v0, _mm_loadu_ps(&newerMax_[0])));
    _mm_storeu_ps(&newerMax_[4], _mm_max_ps(v1, _mm_loadu_ps(&newerMax_[4])));
    _mm_storeu_ps(newerSum_, _mm_add_ps(_mm_loadu_ps(newerSum_), v0));
}

void CalcPeak2Peak::takeOlderEnds()
{
    __m128 lo0 = _mm_set1_ps(INFINITY), lo1 = lo0;
    __m128 hi0 = _mm_set1_ps(-INFINITY), hi1 = hi0;
    for (std::uint32_t i = entries_ + 1; i-- > 0;) {
        if (i < entries_) {
            const __m128 v0 = _mm_loadu_ps(&ring_[i][0]);
            const __m128 v1 = _mm_loadu_ps(&ring_[i][4]);
            lo0 = firstSmallest(v0, lo0);
            lo1 = firstSmallest(v1, lo1);
            hi0 = firstLargest(v0, hi0);
            hi1 = firstLargest(v1, hi1);
        }
        _mm_storeu_ps(&olderMin_[i][0], lo0);
        _mm_storeu_ps(&olderMin_[i][4], lo1);
        _mm_storeu_ps(&olderMax_[i][0], hi0);
        _mm_storeu_ps(&olderMax_[i][4], hi1);
    }
}

void CalcPeak2Peak::join(std::uint32_t newest, float* lo, float* hi)
{
    const std::uint32_t older = newest + 1;
    _mm_storeu_ps(&lo[0], _mm_min_ps(_mm_loadu_ps(&olderMin_[older][0]), _mm_loadu_ps(&newerMin_[0])));
    _mm_storeu_ps(&lo[4], _mm_min_ps(_mm_loadu_ps(&olderMin_[older][4]), _mm_loadu_ps(&newerMin_[4])));
    _mm_storeu_ps(&hi[0], _mm_max_ps(_mm_loadu_ps(&olderMax_[older][0]), _mm_loadu_ps(&newerMax_[0])));
    _mm_storeu_ps(&hi[4], _mm_max_ps(_mm_loadu_ps(&olderMax_[older][4]), _mm_loadu_ps(&newerMax_[4])));
    __m128 sum = _mm_loadu_ps(newerSum_);
    for (std::uint32_t i = older; i < entries_; ++i)
        sum = _mm_add_ps(sum, _mm_loadu_ps(&ring_[i][0]));
    _mm_storeu_ps(rsSum_, sum);
}
#else
void CalcPeak2Peak::foldNewest(std::uint32_t index)
{
    const float* v = ring_[index];
    for (int ch = 0; ch < kRingLanes; ++ch) {
        newerMin_[ch] = index == 0 || v[ch] < newerMin_[ch] ? v[ch] : newerMin_[ch];
        newerMax_[ch] = index == 0 || v[ch] > newerMax_[ch] ? v[ch] : newerMax_[ch];
    }
    for (int ch = 0; ch < kSumLanes; ++ch)
        newerSum_[ch] = (index == 0 ? 0.0f : newerSum_[ch]) + v[ch];
}

void CalcPeak2Peak::takeOlderEnds()
{
    for (int ch = 0; ch < kRingLanes; ++ch) {
        olderMin_[entries_][ch] = INFINITY;
        olderMax_[entries_][ch] = -INFINITY;
    }
    for (std::uint32_t i = entries_; i-- > 0;) {
        for (int ch = 0; ch < kRingLanes; ++ch) {
            const float v = ring_[i][ch];
            olderMin_[i][ch] = v <= olderMin_[i + 1][ch] ? v : olderMin_[i + 1][ch];
            olderMax_[i][ch] = v >= olderMax_[i + 1][ch] ? v : olderMax_[i + 1][ch];
        }
    }
}

void CalcPeak2Peak::join(std::uint32_t newest, float* lo, float* hi)
{
    const std::uint32_t older = newest + 1;
    for (int ch = 0; ch < kRingLanes; ++ch) {
        lo[ch] = olderMin_[older][ch] < newerMin_[ch] ? olderMin_[older][ch] : newerMin_[ch];
        hi[ch] = olderMax_[older][ch] > newerMax_[ch] ? olderMax_[older][ch] : newerMax_[ch];
    }
    for (int ch = 0; ch < kSumLanes; ++ch) {
        rsSum_[ch] = newerSum_[ch];
        for (std::uint32_t i = older; i < entries_; ++i)
            rsSum_[ch] += ring_[i][ch];
    }
}
#endif

void CalcPeak2Peak::process(const Fp32* input, Output& out)
{
    if (rsChannels_ == 3)
        processChannels<6>(input, out);
    else
        processChannels<5>(input, out);
}

template <int kChannels> void CalcPeak2Peak::processChannels(const Fp32* input, Output& out)
{
    const std::uint32_t newest = position_;
    for (int ch = 0; ch < kChannels; ++ch)
        ring_[newest][ch] = input[ch].value();
    foldNewest(newest);
    if (++position_ >= entries_) {
        position_ = 0;
        takeOlderEnds();
    }

    if (fill_ < entries_) {
        out.valid = 0;
        ++fill_;
        return;
    }
    out.valid = 1;
    float lo[kRingLanes];
    float hi[kRingLanes];
    join(newest, lo, hi);
    for (int ch = 0; ch < kChannels; ++ch) {
        out.min[ch] = Fp32::raw(lo[ch]);
        out.max[ch] = Fp32::raw(hi[ch]);
        out.spread[ch] = out.max[ch] - out.min[ch];
    }
}

void CalcPeak2Peak::calcRsMean(Fp32* mean) const
{
    // Two or three rate channels.
    mean[0] = Fp32::raw(rsSum_[0]) * meanScale_;
    mean[1] = Fp32::raw(rsSum_[1]) * meanScale_;
    if (rsChannels_ == 3)
        mean[2] = Fp32::raw(rsSum_[2]) * meanScale_;
}

} // namespace vnx
