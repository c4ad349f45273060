/*
 * Tallies one road's outputs twice at once: per kind in kinds_ (keyed by name, so lines come out
 * in name order) and per block of 2500 input samples in blocks_. Each add method gets both tallies
 * from tallies() and feeds the same bytes to both digests. lines() then emits the sample count,
 * the kinds and the blocks in that order.
 */
#include "roadDigests.h"

#include <algorithm>

namespace vnx::reference {

std::pair<RoadDigests::Tally*, RoadDigests::Tally*> RoadDigests::tallies(const std::string& what)
{
    // Set-up output (samples_ 0) and samples 1 to 2500 fall in block 0, and sample 2501 starts
    // block 1.
    const auto block = static_cast<std::size_t>(std::max(samples_ - 1, 0L) / kBlockSamples);
    if (blocks_.size() <= block)
        blocks_.resize(block + 1);
    Tally& kind = kinds_[what];
    Tally& inBlock = blocks_[block];
    ++kind.count;
    ++inBlock.count;
    // The block pointer is valid only until the next call, because resizing blocks_ may move its
    // elements.
    return {&kind, &inBlock};
}

void RoadDigests::addAnswer(int answer)
{
    auto [kind, block] = tallies("answers");
    kind->digest.addValue(answer);
    block->digest.addValue(answer);
}

void RoadDigests::addRecord(const vnx_StructOutput_s& record)
{
    const char* name = recordName(record.header.type);
    if (name == nullptr) {
        // Not counted in any tally, so unknown records change no line.
        unknownTypes_.insert(record.header.type);
        return;
    }
    auto [kind, block] = tallies(name);
    vnx::reference::addRecord(kind->digest, record);
    vnx::reference::addRecord(block->digest, record);
}

void RoadDigests::addMobileOutput(const vnx_Mobile_Output_s& out)
{
    auto [kind, block] = tallies("MobileOutput");
    vnx::reference::addMobileOutput(kind->digest, out);
    vnx::reference::addMobileOutput(block->digest, out);
}

void RoadDigests::addCalibration(const void* bytes, std::size_t size)
{
    auto [kind, block] = tallies("calibration");
    kind->digest.add(bytes, size);
    block->digest.add(bytes, size);
}

std::vector<ReferenceLine> RoadDigests::lines() const
{
    std::vector<ReferenceLine> lines;
    const std::string prefix = road_ + " " + trace_ + " ";
    auto line = [&](const std::string& what, const Tally& tally) {
        lines.push_back({prefix + what, std::to_string(tally.count) + " " + tally.digest.hex()});
    };
    lines.push_back({prefix + "samples", std::to_string(samples_)});
    for (const auto& [what, tally] : kinds_)
        line(what, tally);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const long first = static_cast<long>(i) * kBlockSamples;
        // For example, with 6000 samples the blocks read 0-2499, 2500-4999 and 5000-5999.
        const long last = std::min(first + kBlockSamples, samples_) - 1;
        line("samples_" + std::to_string(first) + "-" + std::to_string(last), blocks_[i]);
    }
    return lines;
}

} // namespace vnx::reference
