// Every output bit of the engine's roads held against stored digests
// (referenceOutputs.txt beside this file): a change that moves any of them
// fails here until the reference is renewed on purpose, with
//   KINEMORA_RENEW_REFERENCE_OUTPUTS=1 <this test program>
// which rewrites the stored file and lists the lines that moved.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "referenceFile.h"
#include "referenceRoads.h"
#include "support/extLibraries.h"
#include "support/scopedEnv.h"
#include "support/scopedTempDir.h"
#include "support/steppedClock.h"

/// The stored reference outputs, in the source tree (defined in a source
/// CMake generates, kinemora_build_paths).
extern const char kReferenceOutputsFile[];

namespace vnx::reference {
namespace {

class ReferenceOutputs : public ::testing::Test
{
  protected:
    /// Every road over `trace`, appended to `lines`.
    void runRoads(ReferenceTrace trace, std::vector<ReferenceLine>& lines)
    {
        for (auto run : {runMainRoad, runMobileRoad, runDesktopChain}) {
            const RoadDigests digests = run(trace, clock_);
            EXPECT_TRUE(digests.unknownTypes().empty())
                << "an output type without a layout in outputDigest.cpp: " << *digests.unknownTypes().begin();
            EXPECT_EQ(digests.samples(), trace.motion.sampleCount());
            const std::vector<ReferenceLine> road = digests.lines();
            lines.insert(lines.end(), road.begin(), road.end());
        }
    }

    // Logs off and learned calibration in a scratch folder before the
    // libraries start, as the properties are read then.
    ScopedEnv logsOff_{"VNX_LOG_GLOBAL_LEVEL", "OFF"};
    ScopedTempDir scratch_;
    ScopedEnv dcdPath_{"VNX_DCD_PATH", scratch_.path().c_str()};
    ScopedEnv noRawLog_{"VNX_LOG_RAWINPUT", nullptr};
    ScopedEnv noOutputLog_{"VNX_LOG_OUTPUT", nullptr};
    testsupport::ExtLibraries libraries_;
    testsupport::SteppedClock clock_;
};

TEST_F(ReferenceOutputs, EveryOutputBitOfEveryRoadIsTheStoredOne)
{
    std::vector<ReferenceLine> fresh;
    runRoads(benchTrace(), fresh);
    runRoads(irregularTrace(), fresh);

    const std::vector<ReferenceLine> stored = readReference(kReferenceOutputsFile);
    const std::vector<std::string> moved = differences(stored, fresh);
    const char* renew = std::getenv("KINEMORA_RENEW_REFERENCE_OUTPUTS");
    if (renew != nullptr && *renew != '\0') {
        ASSERT_TRUE(writeReference(kReferenceOutputsFile, fresh)) << kReferenceOutputsFile;
        std::printf("renewed %s; %zu lines moved\n", kReferenceOutputsFile, moved.size());
        for (const std::string& line : moved)
            std::printf("  %s\n", line.c_str());
        return;
    }
    ASSERT_FALSE(stored.empty()) << "no stored reference at " << kReferenceOutputsFile;
    std::string report;
    for (const std::string& line : moved)
        report += "  " + line + "\n";
    EXPECT_TRUE(moved.empty()) << moved.size()
                               << " reference lines moved; if that is meant, renew the reference "
                                  "(KINEMORA_RENEW_REFERENCE_OUTPUTS=1) and say why in the commit:\n"
                               << report;
}

} // namespace
} // namespace vnx::reference
