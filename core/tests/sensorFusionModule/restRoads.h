#pragma once

// The two roads of the fusion (the SensorFusion module and vnx_Mobile_*),
// fed the same samples, and the test device of the rest-rule tables: its
// noise, its offset and the ways its SCD describes the offset's temperature
// behaviour.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "fusionRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/orientationError.h"

namespace sensorFusionTest {
namespace restRoads {

namespace ts = vnx::testsupport;

inline constexpr double kRadPerDeg = std::numbers::pi / 180.0;
/// rad/s per degC: the offset temperature coefficient the devices have.
inline constexpr double kCoefficient = 0.03 * kRadPerDeg;
inline constexpr float kDeclared = static_cast<float>(kCoefficient);
/// The device's own offset before anything moves it, rad/s.
inline const ts::Vec3d kOffset{0.002, 0.004, -0.003};

/// The drift at rest is read over this part of a rest (s from its start):
/// within a minute of rest it must be down to kLargestDriftDegPerMin.
inline constexpr double kReadFromS = 60.0;
inline constexpr double kReadToS = 75.0;
inline constexpr double kLargestDriftDegPerMin = 1.0;
/// deg of heading a road may lose beyond what a reference filter (VQF 6D,
/// default parameters) loses on the same row.
inline constexpr double kReferenceMarginDeg = 2.0;

/// Both roads, fed the same samples.
struct Roads
{
    explicit Roads(const scdGen4Float_s& scd) : mobile(scd)
    {
        EXPECT_EQ(module.init(scd), VNX_STATUS_SUCCESS);
        EXPECT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
    }
    /// Both engines' dynamic-calibration bits, as a client sets them after init.
    void setDynamicCalibration(std::uint8_t bits)
    {
        EXPECT_EQ(module.setDynamicCalibration(bits), VNX_STATUS_SUCCESS);
        EXPECT_EQ(mobile.setDynamicCalibration(bits), VNX_STATUS_SUCCESS);
    }
    void process(const ts::MotionSample& s)
    {
        module.process(s);
        mobile.process(s);
    }
    ts::Quatd orientation(int road) const { return road == 0 ? module.orientation() : mobile.orientation(); }

    static constexpr int kCount = 2;
    static constexpr const char* kNames[kCount] = {"SensorFusion", "vnx_Mobile"};
    ts::SensorFusionDriver module;
    ts::MobileDriver mobile;
};

/// The heading each road has gained over the truth (deg), followed sample by
/// sample so that it counts whole turns, from zero at the first sample.
class HeadingGain
{
  public:
    void add(const Roads& roads, const ts::Quatd& truth)
    {
        for (int r = 0; r < Roads::kCount; ++r) {
            const double now = ts::headingDrift(truth, roads.orientation(r)) / kRadPerDeg;
            if (started_)
                gainDeg_[r] += std::remainder(now - lastDeg_[r], 360.0);
            lastDeg_[r] = now;
        }
        started_ = true;
    }
    double deg(int road) const { return gainDeg_[road]; }

  private:
    bool started_ = false;
    double lastDeg_[Roads::kCount]{};
    double gainDeg_[Roads::kCount]{};
};

/// What each road shows at the end of a trace that ends in a rest.
struct RestOutcome
{
    double lostDeg[Roads::kCount]{};        ///< heading, from the sample counted from to the last
    double driftDegPerMin[Roads::kCount]{}; ///< over the last seconds read (the read window by default)
};

/// Feeds the trace to both roads: the heading each loses from sample `from`
/// (counted from 1) to the last, and its drift over the last `readS` seconds
/// (the read window unless told otherwise). `dynamicCalibration` replaces the
/// engines' default switches where given.
inline RestOutcome restAtEnd(const scdGen4Float_s& scd, ts::MotionTrace& trace, long from,
                             double readS = kReadToS - kReadFromS,
                             std::optional<std::uint8_t> dynamicCalibration = std::nullopt)
{
    const long last = static_cast<long>(trace.sampleCount());
    const long readFrom = last - std::lround(readS / trace.periodS());
    Roads roads(scd);
    if (dynamicCalibration)
        roads.setDynamicCalibration(*dynamicCalibration);
    HeadingGain gain;
    double atFrom[Roads::kCount]{}, atRead[Roads::kCount]{};
    long n = 0;
    for (const ts::MotionSample& s : trace) {
        roads.process(s);
        gain.add(roads, s.truth.orientation);
        ++n;
        for (int r = 0; r < Roads::kCount; ++r) {
            if (n == from)
                atFrom[r] = gain.deg(r);
            if (n == readFrom)
                atRead[r] = gain.deg(r);
        }
    }
    RestOutcome out;
    for (int r = 0; r < Roads::kCount; ++r) {
        out.lostDeg[r] = gain.deg(r) - atFrom[r];
        out.driftDegPerMin[r] = (gain.deg(r) - atRead[r]) / readS * 60.0;
    }
    return out;
}

/// White noise at the level the test device declares: 2 counts on the
/// gyroscope (1 mrad/s each), 4 on the accelerometer.
inline ts::MotionTraceOptions declaredNoise(const ts::Vec3d& offsetPerDegC = {}, double startDegC = 25.0)
{
    return {.seed = 3,
            .gyroOffset = kOffset,
            .accNoise = 4.0 * 19.6133 / 32768.0,
            .gyroNoise = 0.002,
            .temperature = startDegC,
            .gyroOffsetPerDegC = offsetPerDegC};
}

/// How the SCD describes the offset's temperature behaviour. The test
/// device (two gyroscope channels y and z, unit offset terms).
struct Terms
{
    const char* name;
    ScdBuilder scd;
};

inline ScdBuilder withReading(ScdBuilder b)
{
    return b.tempScale(0.0625f).tempNoise(0.05f);
}

/// The offset terms left at the calibration's defaults.
inline Terms defaultTerms()
{
    return {"default terms", testDevice().zroTerms(0.0f, 0.0f)};
}
/// A declared temperature coefficient, with the temperature read.
inline Terms declaredWithReading()
{
    return {"declared 0.03 + reading", withReading(testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared))};
}

} // namespace restRoads
} // namespace sensorFusionTest
