#pragma once

// When one step channel's recent steps were confirmed: a ring of its last
// changes of total, each with the filter sample it came on. It tells what
// the total was a given time ago, so that steps a channel confirmed while
// the user was not known to be on foot are taken over by their age, not by
// how long the run they belong to has lasted; and how long ago the channel
// last confirmed a step. Fixed size: nothing is allocated per sample.

#include <algorithm>
#include <cstdint>

namespace vnx::activity {

class StepTimeline
{
  public:
    /// Changes kept: more than a channel confirms in the longest span asked
    /// about (10 s of peaks at least 0.3 s apart, some confirming several
    /// steps at once); an older total is answered as the oldest one kept.
    static constexpr int kCapacity = 64;

    void clear() { *this = StepTimeline{}; }

    /// The channel's total changed from `before` on filter sample `sample`.
    void note(std::int64_t sample, std::uint32_t before)
    {
        newest_ = (newest_ + 1) % kCapacity;
        changes_[newest_] = {sample, before};
        if (kept_ < kCapacity)
            ++kept_;
    }

    /// The channel's total as it stood at the end of filter sample `sample`,
    /// `current` being its total now.
    std::uint32_t totalAt(std::int64_t sample, std::uint32_t current) const
    {
        std::uint32_t total = current;
        for (int k = 0; k < kept_; ++k) {
            const Change& c = changes_[(newest_ - k + kCapacity) % kCapacity];
            if (c.sample <= sample)
                break;
            total = c.before;
        }
        return total;
    }

    /// Of the steps that took the total from `from` to `to` (`current`
    /// being the total now), those confirmed by a change that came a
    /// spacing `spacedSo(samples)` accepts after the channel's change before
    /// it. The oldest change kept has no known spacing: its steps are not
    /// among them.
    template <typename Accepts>
    std::uint32_t stepsSpaced(std::uint32_t from, std::uint32_t to, std::uint32_t current,
                              Accepts spacedSo) const
    {
        std::uint32_t steps = 0;
        std::uint32_t after = current;
        for (int k = 0; k + 1 < kept_ && after > from; ++k) {
            const Change& c = changes_[(newest_ - k + kCapacity) % kCapacity];
            const Change& previous = changes_[(newest_ - k - 1 + kCapacity) % kCapacity];
            const std::uint32_t first = std::max(c.before, from);
            const std::uint32_t last = std::min(after, to);
            const std::int64_t spacing = c.sample - previous.sample;
            if (last > first && spacedSo(spacing))
                steps += last - first;
            after = c.before;
        }
        return steps;
    }

    /// The filter sample of the channel's last change; -1 before any.
    std::int64_t lastChange() const { return kept_ == 0 ? -1 : changes_[newest_].sample; }

  private:
    struct Change
    {
        std::int64_t sample = 0;
        std::uint32_t before = 0;
    };

    Change changes_[kCapacity] = {};
    int newest_ = kCapacity - 1;
    int kept_ = 0;
};

} // namespace vnx::activity
