// Output writers of the mobile fusion engine: each fills the fields of its
// virtual sensors in the output record, in the client's frame, with their
// valid bits and accuracies.

#include <algorithm>

#include "numerics/numericConstants.h"
#include "sensorFusion/frameRotation.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "sensorFusionMobile/mobileAccuracy.h"
#include "sensorFusionMobile/mobileOutputFrame.h"
#include "sensorFusionMobile/mobileParams.h"
#include "sensorFusionMobile/mobileStability.h"

namespace vnx {

namespace {

using mobile::kParams;
using mobile::updateAccuracy;
using mobile::writeQuaternion;
using mobile::writeVector;
using qdVectorFixed::Quaternion;
using qdVectorFixed::Vector3;

// Turns the radian accuracies of the fusion and the magnetometer into degrees, the unit the 2-bit
// accuracy hysteresis and the heading-error output take.
constexpr float kDegPerRad = 57.29578f; // 180 / pi

// Internal magnetometer unit to uT.
constexpr float kMicroTeslaPerUnit = 100.0f;

// Keeps an angle in [0, pi]: a negative value becomes 0 and anything above pi becomes pi. For
// example, -0.1 gives 0, 1.0 stays 1.0 and 4.0 gives pi. `!(a >= 0)` holds for NaN as well as for
// negatives, and the inner test tells the two apart.
Fp32 clampAngle(Fp32 a)
{
    // NaN counts as unknown (pi).
    if (!(a >= Fp32(0.0f)))
        return a < Fp32(0.0f) ? Fp32(0.0f) : Fp32(kPiF);
    // Here a is known to be neither NaN nor negative, so only the upper bound is left to apply.
    return min(a, Fp32(kPiF));
}

} // namespace

// Both orientations are written in the client's frame through state_.reorientation. Only the
// rotation vector carries a learned accuracy, taken from sf_ with the current magnetometer output.
void SensorFusionMobile::outputFusion(vnx_Mobile_Output_s& out)
{
    if (enabled(VNX_MOBILE_BIT_ROTATION_VECTOR)) {
        writeQuaternion(state_.reorientation, sf_.quaternion(), out.rotationVector);
        const Fp32 accuracy = clampAngle(sf_.getAccuracy(state_.mag));
        out.rotationVectorAccuracy = accuracy.value();
        // out keeps the clamped accuracy in radians. The 2-bit class is taken in degrees and
        // depends on its previous value, which state_ holds across calls, so it does not flicker
        // near a class boundary.
        state_.rotationVectorAccuracy = mobile::get2BitAccuracyWithHysteresis(accuracy.value() * kDegPerRad,
                                                                              state_.rotationVectorAccuracy);
        updateAccuracy(out, VNX_MOBILE_BIT_ROTATION_VECTOR, state_.rotationVectorAccuracy);
        out.validBits |= VNX_MOBILE_BIT_ROTATION_VECTOR;
    }
    if (enabled(VNX_MOBILE_BIT_GAME_ROTATION_VECTOR)) {
        writeQuaternion(state_.reorientation, sf6AG_.quaternion(), out.gameRotationVector);
        // The game rotation vector's accuracy field is always 0 here.
        out.gameRotationVectorAccuracy = 0.0f;
        out.validBits |= VNX_MOBILE_BIT_GAME_ROTATION_VECTOR;
    }
}

void SensorFusionMobile::outputGyro(vnx_Mobile_Output_s& out)
{
    // A single class, derived from the zero-rate estimate's weight, serves both rate outputs.
    const std::uint8_t accuracy = mobile::get2BitZroAccuracy(state_.zro.estimateWeight.value());
    if (enabled(VNX_MOBILE_BIT_UNCALIBRATED_ROTATION_RATE)) {
        // The uncalibrated rate is the raw sample, and its bias is the zero-rate offset. Both are
        // rotated, so a client can subtract one from the other in its own frame.
        writeVector(state_.reorientation, state_.sample.rs, out.uncalibratedRotationRate);
        writeVector(state_.reorientation, state_.zro.zro, out.rotationRateBias);
        updateAccuracy(out, VNX_MOBILE_BIT_UNCALIBRATED_ROTATION_RATE, accuracy);
        out.validBits |= VNX_MOBILE_BIT_UNCALIBRATED_ROTATION_RATE;
    }
    if (enabled(VNX_MOBILE_BIT_CALIBRATED_ROTATION_RATE)) {
        writeVector(state_.reorientation, state_.correctedRate, out.rotationRate);
        updateAccuracy(out, VNX_MOBILE_BIT_CALIBRATED_ROTATION_RATE, accuracy);
        out.validBits |= VNX_MOBILE_BIT_CALIBRATED_ROTATION_RATE;
    }
}

void SensorFusionMobile::outputDecimatedGyro(vnx_Mobile_Output_s& out)
{
    const bool gravityOn = enabled(VNX_MOBILE_BIT_GRAVITY);
    const bool linearOn = enabled(VNX_MOBILE_BIT_LINEAR_ACCELERATION);
    // g is worked out once for both outputs, so gravity plus linear acceleration always equals the
    // calibrated accelerometer reading.
    if (gravityOn || linearOn) {
        // Until the filter has settled, gravity comes from the orientation.
        const Vector3 g =
            state_.accDelay.isSettled()
                ? state_.filteredAcc
                : sensorFusion::rotateByConjugate(
                      sf_.quaternion(), Vector3{Fp32(0.0f), Fp32(0.0f), Fp32(-kParams.outputs.gravityMps2)});
        if (gravityOn) {
            writeVector(state_.reorientation, g, out.gravity);
            out.validBits |= VNX_MOBILE_BIT_GRAVITY;
        }
        if (linearOn) {
            writeVector(state_.reorientation, state_.sample.accCalibrated - g, out.linearAcceleration);
            out.validBits |= VNX_MOBILE_BIT_LINEAR_ACCELERATION;
        }
    }
    // The initializer reads isStable_'s verdict before the process call below, so the class is
    // built from the decision of the previous pass.
    if (enabled(VNX_MOBILE_BIT_STABILITY)) {
        const mobile::StabilityInputs in{state_.zro.onTableOverride != 0, isStable_.getIsStable(),
                                         state_.zro.motion != 0, state_.zro.windowReported != 0,
                                         state_.zro.windowWeight};
        state_.stabilityClass = mobile::updateStabilityClassification(state_.stabilityClass, in);
        out.stabilityClass = state_.stabilityClass;
        bool event = false;
        // The interval comes from a wrapping subtraction of gyroscope stamps. For example,
        // gyroTimeUs 10000 after a run at 5000 gives 5000 us; the stamp is stored only after the
        // call.
        isStable_.process(state_.gyroTimeUs - state_.lastRunStabilityUs, state_.correctedRate, &event);
        state_.lastRunStabilityUs = state_.gyroTimeUs;
        out.stabilityFlags = static_cast<std::uint8_t>(
            (state_.zro.onTableOverride != 0 ? VNX_MOBILE_STABILITY_STATIONARY : 0) |
            (event ? VNX_MOBILE_STABILITY_EVENT : 0));
        out.validBits |= VNX_MOBILE_BIT_STABILITY;
    }
}

// When the geomagnetic vector is enabled, its accelerometer pre-filter runs even if the
// accelerometer output is off. Its alpha comes from the accelerometer period and the geomagnetic
// time constant, and it receives accDelta, which may carry the kDeltaInvalid or kDeltaFirst marks.
void SensorFusionMobile::outputAccel(vnx_Mobile_Output_s& out)
{
    if (enabled(VNX_MOBILE_BIT_GEOMAGNETIC_ROTATION_VECTOR)) {
        const Fp32 alpha = IIR_DoubleAlphaFilterClass::alphaFor(seconds(state_.periods.accelerometerUs),
                                                                Fp32(kParams.outputs.geomagneticTauS));
        state_.accIir.process(state_.accDelta, static_cast<std::uint32_t>(state_.periods.accelerometerUs),
                              alpha, state_.sample.accCalibrated, state_.geoAcc);
    }
    if (enabled(VNX_MOBILE_BIT_ACCELEROMETER)) {
        writeVector(state_.reorientation, state_.sample.accCalibrated, out.accelerometer);
        // Accuracy 3 once an offset was learned, else 2.
        updateAccuracy(out, VNX_MOBILE_BIT_ACCELEROMETER, accCal_.calibrated() ? 3 : 2);
        out.validBits |= VNX_MOBILE_BIT_ACCELEROMETER;
    }
}

// The heading error in degrees is derived from the external accuracy. The stored magnetometer
// class only moves while a magnetometer output is on, so it stays frozen while both are off.
void SensorFusionMobile::outputMag(vnx_Mobile_Output_s& out)
{
    const Fp32 headingErrorDeg = state_.mag.externalAccuracy * Fp32(kDegPerRad);
    const bool calibratedOn = enabled(VNX_MOBILE_BIT_CALIBRATED_MAGNETOMETER);
    const bool uncalibratedOn = enabled(VNX_MOBILE_BIT_UNCALIBRATED_MAGNETOMETER);
    if (calibratedOn || uncalibratedOn) {
        state_.magnetometerAccuracy =
            mobile::get2BitAccuracyWithHysteresis(headingErrorDeg.value(), state_.magnetometerAccuracy);
    }
    const Fp32 toMicroTesla(kMicroTeslaPerUnit);
    if (calibratedOn) {
        writeVector(state_.reorientation, state_.mag.calibratedField * toMicroTesla, out.magnetometer);
        out.magnetometerHeadingErrorDeg = headingErrorDeg.value();
        updateAccuracy(out, VNX_MOBILE_BIT_CALIBRATED_MAGNETOMETER, state_.magnetometerAccuracy);
        out.validBits |= VNX_MOBILE_BIT_CALIBRATED_MAGNETOMETER;
    }
    if (uncalibratedOn) {
        // The uncalibrated field is the calibrated field with its offset added back, and the
        // offset is reported as the bias. All three vectors are scaled from internal units to uT.
        writeVector(state_.reorientation, (state_.mag.calibratedField + state_.mag.offset) * toMicroTesla,
                    out.uncalibratedMagnetometer);
        writeVector(state_.reorientation, state_.mag.offset * toMicroTesla, out.magnetometerBias);
        updateAccuracy(out, VNX_MOBILE_BIT_UNCALIBRATED_MAGNETOMETER, state_.magnetometerAccuracy);
        out.validBits |= VNX_MOBILE_BIT_UNCALIBRATED_MAGNETOMETER;
    }
    if (enabled(VNX_MOBILE_BIT_GEOMAGNETIC_ROTATION_VECTOR)) {
        const Fp32 periodS = seconds(state_.periods.magnetometerUs);
        // The filtered field from before this sample is kept so getAccuracy can weigh how much the
        // field changed between the two.
        state_.geoMagPrevious = state_.geoMag;
        state_.magIir.process(
            state_.magDelta, static_cast<std::uint32_t>(state_.periods.magnetometerUs),
            IIR_DoubleAlphaFilterClass::alphaFor(periodS, Fp32(kParams.outputs.geomagneticTauS)),
            state_.mag.calibratedField, state_.geoMag);
        // The inclination is learned only while the heading error is within the threshold.
        // Otherwise sf9AM_ keeps the last estimate, which is the default cosine until one is
        // learned.
        if (headingErrorDeg <= Fp32(kParams.outputs.inclinationHeadingDeg)) {
            inclAngFromStable_.updateMagWorstDrift(state_.mag.fieldStrength);
            inclAngFromStable_.process(state_.mag.calibratedField, state_.sample.accCalibrated, &state_.incl);
        }
        Quaternion q;
        // geoAcc is the vector that outputAccel's pre-filter last produced, so the accelerometer
        // and magnetometer inputs can come from samples taken at different times.
        sf9AM_.process(periodS, state_.magDelta, headingErrorDeg, Fp32(state_.incl.estimate), state_.geoAcc,
                       state_.geoMag, q);
        writeQuaternion(state_.reorientation, q, out.geomagneticRotationVector);
        Fp32 accuracy;
        SensorFusionTwoRotation9AM::getAccuracy(periodS, Fp32(kParams.outputs.fieldChangeWeight),
                                                headingErrorDeg, state_.geoMag, state_.geoMagPrevious,
                                                accuracy);
        // The accuracy from getAccuracy is clamped to [0, pi] like the rotation vector's.
        out.geomagneticRotationVectorAccuracy = clampAngle(accuracy).value();
        out.validBits |= VNX_MOBILE_BIT_GEOMAGNETIC_ROTATION_VECTOR;
    }
}

} // namespace vnx
