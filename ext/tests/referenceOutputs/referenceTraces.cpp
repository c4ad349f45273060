#include "referenceTraces.h"

#include "benchTrace.h"
#include "support/fusionScenarios.h"

namespace vnx::reference {

namespace {

// The counter of time 0: the signed counter and the 32-bit microsecond
// clock both wrap 10 s into the trace (2^31 periods of 8 ms are a whole
// number of 2^32 us).
constexpr std::uint32_t kFirstCounter = 0x80000000u - 1250u;

} // namespace

ReferenceTrace benchTrace()
{
    const scdGen4Float_s scd = bench::benchDevice();
    return {"bench", scd, bench::benchMotion(scd)};
}

ReferenceTrace irregularTrace()
{
    const scdGen4Float_s scd = bench::benchDevice();
    testsupport::MotionTrace motion(scd, {.seed = 3,
                                          .gyroOffset = {0.012, -0.008, 0.02},
                                          .accNoise = 0.02,
                                          .gyroNoise = 0.002,
                                          .temperature = 25.0,
                                          .gyroOffsetPerDegC = {2e-4, -1e-4, 1.5e-4},
                                          .firstCounter = kFirstCounter});
    motion.still(4.0).turn({1, 0, 0}, 0.8, 1.0).gap(3);
    testsupport::handMotion(motion, 6.0); // the wraps fall in here
    motion.gap(1);
    // 40 rad/s on x is beyond the 32.8 rad/s range; 70 rad/s about the
    // diagonal puts all three axes there.
    motion.turn({1, 0, 0}, 40.0, 0.2).turn({1, 1, 1}, 70.0, 0.2).still(3.0);
    motion.gap(500); // a pause of 4 s
    motion.temperatureDrift(35.0, 15.0).turn({0, 0, 1}, 1.0, 2.0);
    const long restartAfter = static_cast<long>(motion.sampleCount()) - 1;
    motion.still(3.0);
    testsupport::handMotion(motion, 6.0);
    motion.temperatureDrift(30.0, 8.0);
    return {"irregular", scd, std::move(motion), restartAfter};
}

} // namespace vnx::reference
