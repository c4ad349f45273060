/*
 * Turns a scenario of rotation segments into a stream of raw device records whose truth is known.
 * The constructor verifies the SCD, builds a RawEncoder from its calibration and prepares one
 * reusable record set. The scenario methods only push Segment entries, while next() walks them
 * period by period: it computes the orientation in closed form from each segment's start and hands
 * the rate, temperature and noise to fillSample, which encodes counts into the single sample_
 * record. rewind() resets the walk and reseeds the noise so a replay matches; the constructor and
 * begin() both call it.
 */
#include "support/MotionTrace.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace vnx::testsupport {

namespace {

// cal_ is declared first and built from this call, so encoder_ and the period fields, initialised
// after it, work from a verified calibration; a non-zero verifyAndInit result aborts construction.
FixedPointCal::Output verifiedCalibration(const scdGen4Float_s& scd)
{
    FixedPointCal cal;
    if (cal.verifyAndInit(&scd.head) != 0)
        throw std::invalid_argument("MotionTrace: the SCD is refused");
    return cal.output();
}

bool isZero(const Vec3d& v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

/// Factory-fresh record: zero bytes, then the type's initialiser.
template <typename Record> void initRecord(Record& record, int (*init)(Record*))
{
    std::memset(&record, 0, sizeof record);
    init(&record);
}

void setCounts(vnx_DeviceSupport_Output_s& output, const RawTriple& raw)
{
    output.x = raw[0];
    output.y = raw[1];
    output.z = raw[2];
}

} // namespace

MotionTrace::MotionTrace(const scdGen4Float_s& scd, const MotionTraceOptions& options)
    : cal_(verifiedCalibration(scd)), encoder_(cal_), options_(options), periodS_(cal_.period),
      periodUs_(static_cast<std::uint32_t>(vnx_scdGetPeriod(&scd.head))), noise_(options.seed)
{
    // Only a field or magnetometer noise needs the magnetometer inverse; with neither asked for,
    // an SCD with a singular magnetometer matrix is accepted and its magnetometer counts stay
    // zero.
    if ((!isZero(options.magneticField) || options.magNoise != 0.0) && !encoder_.hasMagnetometer())
        throw std::invalid_argument("MotionTrace: the SCD's magnetometer matrix is singular");
    // Normalised once here, so rewind() and every segment product start from a unit quaternion.
    options_.initialOrientation = normalized(options.initialOrientation);

    // Each record is set up once; fillSample writes only counts, sample numbers and temperature,
    // so every other field keeps these initial values for the whole trace.
    initRecord(sample_.output6AG, vnx_DeviceSupport6AG_initOutput);
    initRecord(sample_.format6AG, vnx_DeviceSupport6AG_initFormat);
    initRecord(sample_.output9AGM, vnx_DeviceSupport9AGM_initOutput);
    initRecord(sample_.format9AGM, vnx_DeviceSupport9AGM_initFormat);
    initRecord(sample_.format, vnx_DeviceSupport_initFormat);
    initRecord(sample_.accelerometer, vnx_DeviceSupport_initOutput);
    initRecord(sample_.gyroscope, vnx_DeviceSupport_initOutput);
    initRecord(sample_.magnetometer, vnx_DeviceSupport_initOutput);
    // The sensor tags come after the initialisers so that those cannot overwrite them.
    sample_.accelerometer.sensor = VNX_DEVICE_SUPPORT_ACCELEROMETER;
    sample_.gyroscope.sensor = VNX_DEVICE_SUPPORT_GYROSCOPE;
    sample_.magnetometer.sensor = VNX_DEVICE_SUPPORT_MAGNETOMETER;
    rewind();
}

std::int64_t MotionTrace::periodsOf(double seconds) const
{
    // The negated comparison also rejects NaN.
    if (!(seconds >= 0.0) || !std::isfinite(seconds))
        throw std::invalid_argument("MotionTrace: a duration must be finite and not negative");
    // Rounded to the nearest period: with a 0.01 s period, 2.0 s gives 200 periods; anything under
    // half a period gives an empty segment, which next() passes over without a sample.
    return std::llround(seconds / periodS_);
}

MotionTrace& MotionTrace::append(const Vec3d& axis, double rateRadPerS, std::int64_t periods,
                                 bool emitsSamples, double endDegC)
{
    // Temperature is continuous across segments: each starts where the one before ended, and the
    // first starts at the options' temperature.
    const double startDegC = segments_.empty() ? options_.temperature : segments_.back().endDegC;
    segments_.push_back({axis, rateRadPerS, periods, emitsSamples, startDegC, endDegC});
    // Copied at append time, so an offsetStep affects only the segments appended after it.
    segments_.back().offsetShift = offsetShift_;
    return *this;
}

MotionTrace& MotionTrace::still(double seconds)
{
    // The axis is arbitrary; it only has to pass turn's check, since the rate is zero.
    return turn({0.0, 0.0, 1.0}, 0.0, seconds);
}

MotionTrace& MotionTrace::turn(const Vec3d& axis, double rateRadPerS, double seconds)
{
    const double length = norm(axis);
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(rateRadPerS))
        throw std::invalid_argument("MotionTrace: a turn needs a non-zero axis and a finite rate");
    // A turn holds the temperature: it ends where it starts.
    const double degC = segments_.empty() ? options_.temperature : segments_.back().endDegC;
    // The axis is made unit length, so angleAfter's radians and the truth's rate vector need no
    // further scaling.
    return append(scaled(axis, 1.0 / length), rateRadPerS, periodsOf(seconds), true, degC);
}

MotionTrace& MotionTrace::ramp(const Vec3d& axis, double fromRadPerS, double toRadPerS, double seconds)
{
    if (!std::isfinite(toRadPerS))
        throw std::invalid_argument("MotionTrace: a ramp needs finite rates");
    // turn validates the axis, the start rate and the duration; the fields set afterwards turn the
    // constant segment into a ramp, with rateRadPerS kept as the start rate.
    turn(axis, fromRadPerS, seconds);
    segments_.back().profile = Profile::kLinear;
    segments_.back().endRateRadPerS = toRadPerS;
    return *this;
}

MotionTrace& MotionTrace::smoothTurn(const Vec3d& axis, double angleRad, double seconds)
{
    if (!std::isfinite(angleRad))
        throw std::invalid_argument("MotionTrace: a turn needs a finite angle");
    // Rate 0 only serves turn's validation; the half-cosine profile then defines the motion from
    // angleRad.
    turn(axis, 0.0, seconds);
    segments_.back().profile = Profile::kHalfCosine;
    segments_.back().angleRad = angleRad;
    return *this;
}

MotionTrace& MotionTrace::sway(const Vec3d& axis, double amplitudeRad, double frequencyHz, double seconds)
{
    if (!std::isfinite(amplitudeRad) || !std::isfinite(frequencyHz))
        throw std::invalid_argument("MotionTrace: a sway needs a finite amplitude and frequency");
    turn(axis, 0.0, seconds);
    segments_.back().profile = Profile::kSine;
    segments_.back().angleRad = amplitudeRad;
    segments_.back().frequencyHz = frequencyHz;
    return *this;
}

MotionTrace& MotionTrace::offsetStep(const Vec3d& deltaRadPerS)
{
    for (const double v : deltaRadPerS)
        if (!std::isfinite(v))
            throw std::invalid_argument("MotionTrace: an offset step must be finite");
    // Steps accumulate rather than replace.
    offsetShift_ = added(offsetShift_, deltaRadPerS);
    return *this;
}

double MotionTrace::angleAfter(const Segment& segment, std::int64_t periods) const
{
    const double t = periodS_ * static_cast<double>(periods);
    switch (segment.profile) {
    case Profile::kConstant:
        // Exact for a constant rate at every period count.
        return segment.rateRadPerS * periodS_ * static_cast<double>(periods);
    case Profile::kLinear: {
        const double lengthS = periodS_ * static_cast<double>(segment.periods);
        // The zero-length guard avoids a division by zero. Example: from 0 to 2 rad/s over 1 s,
        // the angle at the end is 0.5 x 2 x 1 x 1 = 1 rad.
        const double slope = lengthS > 0.0 ? (segment.endRateRadPerS - segment.rateRadPerS) / lengthS : 0.0;
        return segment.rateRadPerS * t + 0.5 * slope * t * t;
    }
    case Profile::kHalfCosine: {
        // next() calls this only for segments with at least one period, so the division is
        // defined. Halfway, share is 0.5 and the cosine is 0, giving half of angleRad.
        const double share = static_cast<double>(periods) / static_cast<double>(segment.periods);
        return 0.5 * segment.angleRad * (1.0 - std::cos(std::numbers::pi * share));
    }
    case Profile::kSine:
        // After whole cycles the sine is back at 0, so the segment ends at its start orientation.
        return segment.angleRad * std::sin(2.0 * std::numbers::pi * segment.frequencyHz * t);
    }
    // Reached only by a value outside the enumerators.
    return 0.0;
}

MotionTrace& MotionTrace::gap(int samples)
{
    if (samples < 0)
        throw std::invalid_argument("MotionTrace: a gap cannot be negative");
    if (segments_.empty())
        return append({0.0, 0.0, 1.0}, 0.0, samples, false, options_.temperature);
    // The rate the segment before ends with.
    const Segment& before = segments_.back();
    double rate = before.rateRadPerS;
    if (before.profile == Profile::kLinear) {
        rate = before.endRateRadPerS;
    } else if (before.profile == Profile::kHalfCosine) {
        rate = 0.0;
    } else if (before.profile == Profile::kSine) {
        // The derivative of A sin(wt) at the segment's end. Example: 0.1 rad at 1 Hz over 1 s
        // gives 0.1 x 2 pi x cos(2 pi) = 0.628 rad/s.
        const double omega = 2.0 * std::numbers::pi * before.frequencyHz;
        rate = before.angleRad * omega * std::cos(omega * periodS_ * static_cast<double>(before.periods));
    }
    // The gap keeps the axis and the end temperature, with a constant profile, so the orientation
    // after it follows the rate the motion ended with.
    return append(before.axis, rate, samples, false, before.endDegC);
}

MotionTrace& MotionTrace::temperatureDrift(double toDegC, double seconds)
{
    if (!std::isfinite(toDegC))
        throw std::invalid_argument("MotionTrace: the temperature must be finite");
    // Samples are emitted, and progress in next() reaches 1 at the last one, so the last sample
    // carries exactly toDegC.
    return append({0.0, 0.0, 1.0}, 0.0, periodsOf(seconds), true, toDegC);
}

std::int64_t MotionTrace::sampleCount() const
{
    std::int64_t count = 0;
    for (const Segment& segment : segments_)
        if (segment.emitsSamples)
            count += segment.periods;
    return count;
}

void MotionTrace::rewind()
{
    // Reseeding makes a replay give the same noise draws in the same order.
    noise_.reseed(options_.seed);
    segmentIndex_ = 0;
    periodsInSegment_ = 0;
    periodIndex_ = 0;
    segmentStart_ = options_.initialOrientation;
    orientation_ = options_.initialOrientation;
}

const MotionSample* MotionTrace::next()
{
    while (segmentIndex_ < segments_.size()) {
        const Segment& segment = segments_[segmentIndex_];
        // A finished segment hands its end orientation to the next as its start, which lets each
        // segment use a closed form.
        if (periodsInSegment_ == segment.periods) {
            segmentStart_ = orientation_;
            ++segmentIndex_;
            periodsInSegment_ = 0;
            continue;
        }
        // Lost samples are skipped whole: only the orientation at the end of
        // the gap matters.
        const std::int64_t step = segment.emitsSamples ? 1 : segment.periods;
        periodsInSegment_ += step;
        // periodIndex_ also counts lost periods, so the sample number and time after a gap jump by
        // the gap's length.
        periodIndex_ += step;
        // Closed form from the segment's start: exact for a constant rate and
        // free of the rounding a per-sample product would pile up.
        const double angle = angleAfter(segment, periodsInSegment_);
        // The segment's turn is multiplied on the right of its start orientation, and the result
        // is renormalised.
        orientation_ = normalized(multiply(segmentStart_, axisAngle(segment.axis, angle)));
        if (!segment.emitsSamples)
            continue;

        // A changing rate is given as the mean of the sample's period.
        const double rate = segment.profile == Profile::kConstant
                                ? segment.rateRadPerS
                                : (angle - angleAfter(segment, periodsInSegment_ - 1)) / periodS_;
        // Progress is 1 at the last sample and 1/periods at the first, never 0.
        const double progress = static_cast<double>(periodsInSegment_) / static_cast<double>(segment.periods);
        fillSample(segment, rate, segment.startDegC + (segment.endDegC - segment.startDegC) * progress);
        return &sample_;
    }
    return nullptr;
}

void MotionTrace::fillSample(const Segment& segment, double rateRadPerS, double degC)
{
    MotionTruth& truth = sample_.truth;
    truth.orientation = orientation_;
    truth.angularRate = scaled(segment.axis, rateRadPerS);
    // World gravity (0, 0, -g) in body axes; a device lying flat reads (0, 0, -9.80665).
    truth.specificForce = worldToBody(orientation_, {0.0, 0.0, -kGravity});
    truth.magneticField = worldToBody(orientation_, options_.magneticField);
    // Example: with 0.001 rad/s per degC and a temperature 5 degC above the start, 0.005 rad/s is
    // added to the base offset and the accumulated steps.
    truth.gyroOffset = added(added(options_.gyroOffset, segment.offsetShift),
                             scaled(options_.gyroOffsetPerDegC, degC - options_.temperature));
    truth.temperature = degC;

    // Always nine draws in a fixed order, so the noise of one sensor does not
    // depend on the levels chosen for the others.
    Vec3d acc = truth.specificForce;
    // The reading includes the offset; truth.angularRate does not.
    Vec3d rate = added(truth.angularRate, truth.gyroOffset);
    if (options_.vibrationHz > 0.0) {
        const double omega = 2.0 * std::numbers::pi * options_.vibrationHz;
        const double t = periodS_ * static_cast<double>(periodIndex_);
        // The mean of cos(w tau) over the period ending at t is (sin wt - sin w(t - T)) / (wT). It
        // enters only the reading, never the truth.
        const double meanCos = (std::sin(omega * t) - std::sin(omega * (t - periodS_))) / (omega * periodS_);
        rate = added(rate, scaled(options_.vibration, meanCos));
    }
    Vec3d field = truth.magneticField;
    for (double& v : acc)
        v += options_.accNoise * noise_.next();
    for (double& v : rate)
        v += options_.gyroNoise * noise_.next();
    for (double& v : field)
        v += options_.magNoise * noise_.next();

    const RawTriple accRaw = encoder_.accelerometer(acc);
    // The accelerometer counts are passed so that the removed acceleration sensitivity matches
    // exactly what the reader will add back.
    const RawTriple gyroRaw = encoder_.gyroscope(rate, accRaw);
    const RawTriple magRaw = encoder_.magnetometer(field);
    const std::int16_t tempRaw = encoder_.temperature(degC);

    // The device's counter is 32 bits and wraps; so does the engine's clock.
    const auto number = static_cast<std::uint32_t>(options_.firstCounter + static_cast<std::uint64_t>(periodIndex_));
    sample_.sampleNumber = static_cast<std::int32_t>(number);
    // Unsigned 32-bit multiplication wraps modulo 2^32, as the header says the engine's clock
    // does.
    sample_.timeUs = number * periodUs_;

    vnx_DeviceSupport6AG_Output_s& ag = sample_.output6AG;
    vnx_DeviceSupport9AGM_Output_s& agm = sample_.output9AGM;
    // Every form receives the same counts, so any consumer sees identical data for the sample.
    ag.sampleNumber = agm.sampleNumber = sample_.sampleNumber;
    ag.temperature = agm.temperature = tempRaw;
    for (int i = 0; i < 3; ++i) {
        ag.accelerometer[i] = agm.accelerometer[i] = accRaw[i];
        ag.gyroscope[i] = agm.gyroscope[i] = gyroRaw[i];
        agm.magnetometer[i] = magRaw[i];
    }
    sample_.format.sampleNumber = number;
    sample_.format.temperature = tempRaw;
    setCounts(sample_.accelerometer, accRaw);
    setCounts(sample_.gyroscope, gyroRaw);
    setCounts(sample_.magnetometer, magRaw);
}

} // namespace vnx::testsupport
