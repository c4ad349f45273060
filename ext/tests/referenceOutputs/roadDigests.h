#pragma once

// What one road put out over one trace, as digests: one per kind of output
// (each record type, the calls' answers, the learned calibration) over the
// whole trace, and one per block of input samples over everything the
// samples of that block brought out, so that a change shows which outputs
// moved and from which sample on.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "outputDigest.h"

namespace vnx::reference {

/// One line of the reference: "<road> <trace> <what>" and "<count> <digest>".
struct ReferenceLine
{
    std::string key;
    std::string value;
    bool operator==(const ReferenceLine&) const = default;
};

class RoadDigests
{
  public:
    /// Input samples per block.
    static constexpr long kBlockSamples = 2500;

    RoadDigests(std::string road, std::string trace) : road_(std::move(road)), trace_(std::move(trace)) {}

    /// The next input sample starts; what is added from here on belongs to
    /// it (before the first, to the set-up, counted with the first block).
    void startSample() { ++samples_; }
    /// The answer of one call into the road.
    void addAnswer(int answer);
    /// One output record; a type whose layout the digest does not know is
    /// noted in unknownTypes() instead.
    void addRecord(const vnx_StructOutput_s& record);
    /// One record of the mobile engine.
    void addMobileOutput(const vnx_Mobile_Output_s& out);
    /// A learned calibration block, every byte (it is zeroed before filling
    /// and carries a check sum over all of them).
    void addCalibration(const void* bytes, std::size_t size);

    const std::set<int>& unknownTypes() const { return unknownTypes_; }
    long samples() const { return samples_; }
    std::vector<ReferenceLine> lines() const;

  private:
    struct Tally
    {
        long count = 0;
        Digest digest;
    };
    /// The tallies of kind `what` and of the current block.
    std::pair<Tally*, Tally*> tallies(const std::string& what);

    std::string road_;
    std::string trace_;
    long samples_ = 0;
    std::map<std::string, Tally> kinds_;
    std::vector<Tally> blocks_;
    std::set<int> unknownTypes_;
};

} // namespace vnx::reference
