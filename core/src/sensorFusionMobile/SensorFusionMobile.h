#pragma once

// Mobile fusion engine: raw accelerometer, gyroscope and magnetometer samples
// of one device in, calibrated motion and three orientations out (rotation
// vector, game rotation vector without magnetometer, geomagnetic rotation
// vector without gyroscope), with gravity, linear acceleration, a stability
// class and the learned calibration (DCD).
//
// Calling order: init; enableOutputPeriodsAndDeriveInputPeriods (or the
// client's own choice) and setInputPeriods; then per batch of samples the
// report* calls followed by process until it returns non-zero, consuming the
// output record after every SUCCESS. process runs one step of a staged
// scheduler per call, so no call does much work; a caller that stops early
// resumes at the stored stage.
//
// Times are unsigned 32-bit microseconds that wrap; a gyroscope stamp before
// the previous one (a step back of up to 2^31 us) is a pause of unknown
// length, from which the fusion restarts as after a reset. One thread drives
// an instance; nothing is allocated after construction.

#include <cstddef>
#include <cstdint>

#include "accCalibration/AccelCalibration.h"
#include "accCalibration/AccelPlanarCalibration.h"
#include "calibration/FixedPointCal.h"
#include "calibration/dcdAcceptance.h"
#include "gyroBias/BiasCorrectMin.h"
#include "gyroBias/ZroFromStable.h"
#include "log/DefaultLogger.h"
#include "magCalibration/MagnetometerAmplitudeCal.h"
#include "moduleFactory/StaticMemoryManager.h"
#include "numerics/numericConstants.h"
#include "numerics/qdVectorFixed.h"
#include "sensorFusion/GyroIntegrator.h"
#include "sensorFusion/GyroStabilizedFilter.h"
#include "sensorFusion/InclAngFromStable.h"
#include "sensorFusion/SensorFusionTwoRotation9AM.h"
#include "sensorFusion/SensorFusionWeightedFusion.h"
#include "sensorFusionMobile/IIR_DoubleAlphaFilterClass.h"
#include "sensorFusionMobile/mobileGroupDelay.h"
#include "sensorFusionMobile/mobileParams.h"
#include "sensorFusionMobile/mobileRecords.h"
#include "sensorInterpretation/Interpret.h"
#include "statistics/IsStableMultiRate.h"

namespace vnx {

class SensorFusionMobile
{
    VNX_LOG_DEFAULT(SensorFusionMobile);

  public:
    using Vector3 = qdVectorFixed::Vector3;
    using Quaternion = qdVectorFixed::Quaternion;

    /// Dynamic-calibration enable bits.
    enum DynamicCalibration_e : std::uint8_t
    {
        kLearnAccelerometerOffset = 0x1, ///< AccelCalibration may learn
        kAlwaysUseBiasCorrectMin = 0x2,  ///< corrected rate always from BiasCorrectMin
        kUseMagnetometer = 0x4,          ///< the magnetometer takes part
        kUsePlanarCalibration = 0x8,     ///< AccelPlanarCalibration instead of AccelCalibration
    };

    /// Tare modes and sensors.
    static constexpr std::uint8_t kTareHeading = 4;
    static constexpr std::uint8_t kTareAllAxes = 7;
    static constexpr std::uint8_t kTareRotationVector = 0;
    static constexpr std::uint8_t kTareGameRotationVector = 1;
    static constexpr std::uint8_t kTareGeomagneticRotationVector = 2;

    /// Delta marks: no valid interval (sensor off or a gap), and the first
    /// report after an invalid one (for the gyroscope: after a reset).
    static constexpr std::uint32_t kDeltaInvalid = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDeltaFirst = 0xFFFFFFFEu;
    /// A report this far or further after the previous one of its sensor, as
    /// the wrapping difference of the stamps, lies before it: a step back
    /// in time, which restarts the fusion as a pause of unknown length.
    static constexpr std::uint32_t kStepBackUs = 0x80000000u;

    /// New-data flags.
    static constexpr std::uint8_t kNewAccelerometer = 0x1;
    static constexpr std::uint8_t kNewMagnetometer = 0x2;
    static constexpr std::uint8_t kNewGyroscope = 0x4;
    static constexpr std::uint8_t kFusionTickPending = 0x20;

    SensorFusionMobile();
    ~SensorFusionMobile();
    SensorFusionMobile(const SensorFusionMobile&) = delete;
    SensorFusionMobile& operator=(const SensorFusionMobile&) = delete;

    /// The default configuration (reserved bytes are left as they are).
    static int getDefaults(vnx_Mobile_Configuration_s* config);

    /// SUCCESS, WARNING_DCD_SCD_MISMATCH (a DCD of another device, ignored),
    /// WARNING_INVALID_DCD (a corrupt DCD, ignored) or INVALID_SCD (nothing
    /// changed).
    int init(const vnx_Mobile_Configuration_s& config);

    /// Both refuse (INVALID_CONFIG, nothing changed) a period that is on but
    /// outside 50 us up to 1 s, the band an SCD may carry.
    int enableOutputPeriodsAndDeriveInputPeriods(const vnx_Mobile_VirtualSensorPeriods_s& requested,
                                                 vnx_Mobile_PhysicalSensorPeriods_s* derived);
    int setInputPeriods(const vnx_Mobile_PhysicalSensorPeriods_s& periods);
    int getEffectiveOutputPeriods(const vnx_Mobile_PhysicalSensorPeriods_s& periods,
                                  vnx_Mobile_VirtualSensorPeriods_s* effective) const;

    /// One raw sample; NOT_ACTIVE when the sensor's period is below 1.
    int reportAcc(std::uint32_t timeUs, std::int16_t x, std::int16_t y, std::int16_t z);
    int reportMag(std::uint32_t timeUs, std::int16_t x, std::int16_t y, std::int16_t z);
    int reportGyro(std::uint32_t timeUs, std::int16_t x, std::int16_t y, std::int16_t z,
                   std::int16_t temperature);
    int reportFusionTick(std::uint32_t timeUs);

    /// One scheduler step: SUCCESS (the output holds this step's results;
    /// call again) or WARNING_WAITING_FOR_FUSION (nothing left to do).
    /// *flag is always set to 0.
    int process(vnx_Mobile_Output_s* out, std::uint8_t* flag);
    /// process() until nothing is left to do, in one call: the valid bits of
    /// every step are added to validBits, and stationary is set when a step
    /// flags the device stationary. `out` holds what the steps wrote, the
    /// last step's header fields. Returns the first result other than SUCCESS.
    int drain(vnx_Mobile_Output_s& out, std::uint32_t& validBits, bool& stationary);

    /// INVALID_PARAMETER for a mode other than kTareHeading and
    /// kTareAllAxes or an unknown sensor.
    int tareNow(std::uint8_t mode, std::uint8_t sensor);
    int getReorientation(vnx_Mobile_Quaternion_s* q) const;
    int setReorientation(const vnx_Mobile_Quaternion_s& q);

    int setDynamicCalibrationEnable(std::uint8_t bits);
    int getDynamicCalibrationEnable(std::uint8_t* bits) const;
    /// Writes the 260-byte version-27 DCD; SIZE_TOO_SMALL below 260 bytes
    /// (the buffer is then untouched).
    int getDynamicCalibration(std::uint8_t* buffer, std::size_t size, std::size_t* written);

    /// Clears the heading of the rotation vector's fusion.
    int tareAngPosZ();
    /// Nothing to log.
    int processLogOutputs(const vnx_Mobile_Output_s& out) const;

    // Read access for owners and tests.
    std::uint32_t enabledOutputs() const { return enabledOutputs_; }
    std::uint8_t decimation() const { return state_.decimation; }
    std::uint8_t stage() const { return state_.stage; }
    const vnx_Mobile_PhysicalSensorPeriods_s& inputPeriods() const { return state_.periods; }
    const mobile::GroupDelay& accelerometerDelay() const { return state_.accDelay; }
    const mobile::GroupDelay& magnetometerDelay() const { return state_.magDelay; }
    std::uint32_t accelerometerDelta() const { return state_.accDelta; }
    std::uint32_t gyroscopeDelta() const { return state_.gyroDelta; }
    std::uint32_t magnetometerDelta() const { return state_.magDelta; }
    Fp32 integrationErrorScale() const { return state_.errorScale; }
    std::int32_t saturationCounter() const { return state_.saturationCounter; }
    Fp32 gyroscopeError() const { return state_.gyroError; }
    const Vector3& correctedRate() const { return state_.correctedRate; }
    const ZroFromStable::Output& zroOutput() const { return state_.zro; }
    const BiasCorrectMin& biasCorrector() const { return biasCorrectMin_; }
    const ZroFromStable& stillPeriodEstimator() const { return zroFromStable_; }
    const Quaternion& outputReorientation() const { return state_.reorientation; }
    const FixedPointCal::Output& calibration() const { return cal_.output(); }
    const SensorFusionWeightedFusion& rotationVectorFusion() const { return sf_; }
    const SensorFusionWeightedFusion& gameRotationVectorFusion() const { return sf6AG_; }
    const SensorFusionTwoRotation9AM& geomagneticFusion() const { return sf9AM_; }

    /// Every engine is made and destroyed through this pool.
    using Pool = StaticMemoryManager<SensorFusionMobile, -1>;

  private:
    bool enabled(std::uint32_t bit) const { return (enabledOutputs_ & bit) != 0; }
    bool dynamicCalibration(std::uint8_t bit) const { return (state_.dynamicCalibration & bit) != 0; }
    bool stillnessNeedsMagnetometer() const { return state_.stillnessNeedsMagnetometer; }
    /// Follows the switches and the periods into the flag above.
    void refreshStillnessNeedsMagnetometer()
    {
        state_.stillnessNeedsMagnetometer = dynamicCalibration(kUseMagnetometer) && state_.periods.magnetometerUs > 0;
    }
    /// Sensor period in seconds.
    static Fp32 seconds(std::int32_t periodUs) { return Fp32(static_cast<float>(periodUs) * 1e-6f); }
    /// Decimated gyroscope period in seconds.
    Fp32 decimatedStepS() const
    {
        return Fp32(static_cast<float>(state_.decimation) * static_cast<float>(state_.periods.gyroscopeUs) *
                    1e-6f);
    }

    // Init steps.
    /// The DCD status and the parts a DCD of this device supplies.
    AcceptedDcd chooseDcd(const vnx_Mobile_Configuration_s& config) const;
    static int dcdStatus(const vnx_Mobile_Configuration_s& config, const AcceptedDcd& chosen);
    void warmUpBiasCorrectMin(const dcdAlg4MinFixedInnards_s& innards);
    void refreshMagnetometerNoise();

    // Reports.
    /// Stores the report time and the sensor's delta (rounded to whole
    /// periods unless raw time stamps are configured).
    void stampReport(std::uint32_t timeUs, std::int32_t periodUs, std::uint32_t& sensorTimeUs,
                     std::uint32_t& sensorDelta);
    /// round(periodUs x periodScale): the gyroscope period as the calibration
    /// scales it.
    float scaledGyroPeriodUs(std::uint32_t periodUs, float periodScale);
    void integrate();
    void restartAfterReset();
    /// Makes the next interval every stage measures from its last run a pause.
    void forgetStageRuns(std::uint32_t timeUs);

    // Processing stages.
    void processDecimatedGyroPreAcc();
    /// Whether the rest the corrector holds could have the temperature fit's
    /// offset. Out of line: only the mode that takes the fit's offset asks,
    /// and inlined it costs the default road instructions on every sample.
    [[gnu::noinline]] bool fittedOffsetAgreesWithRest() const;
    void processAccel();
    void processDecimatedGyroPreMag();
    void processMag();
    void processDecimatedGyro();
    // Once per pass, from processDecimatedGyro: inlined into it.
    [[gnu::always_inline]] inline void updateGyroIntegrationQuality();
    // Out of line: taken into runStage, the records they build on the stack
    // give runStage a stack frame with a guard that every stage call (six a
    // sample on a client's road) sets up and checks.
    [[gnu::noinline]] void runRotationVector(std::uint32_t intervalUs);
    [[gnu::noinline]] void runGameRotationVector(std::uint32_t intervalUs);
    // One step; inlined into process and drain, so a drained step costs no call.
    [[gnu::always_inline]] inline int step(vnx_Mobile_Output_s& out);
    /// The header every step starts the output record with.
    static void startStep(vnx_Mobile_Output_s& out);
    /// Whether the decimated gyroscope stages run in this pass.
    bool stageDue() const;
    /// Runs the first stage from the stored stage on whose condition holds and returns
    /// true; when none is left, writes the decimated outputs if due and
    /// returns false.
    bool runStage(vnx_Mobile_Output_s& out, bool due);
    /// The steps from the stored stage to the end of the pass in one call, for drain.
    int finishPass(vnx_Mobile_Output_s& out);
    /// Every stage due in a pass from the first one on, then the decimated
    /// outputs if due; the stage is left for finishStep to set. Beside the
    /// stages, which it takes in whole (flatten): a drained pass calls no
    /// stage.
    [[gnu::flatten]] void runAllStages(vnx_Mobile_Output_s& out, bool due);
    int finishStep(vnx_Mobile_Output_s& out);
    int runBackground();

    // Output writers.
    void outputFusion(vnx_Mobile_Output_s& out);
    void outputGyro(vnx_Mobile_Output_s& out);
    void outputDecimatedGyro(vnx_Mobile_Output_s& out);
    void outputAccel(vnx_Mobile_Output_s& out);
    void outputMag(vnx_Mobile_Output_s& out);

    // Children, in the order of their nodes.
    Interpret interpret_;
    ZroFromStable zroFromStable_;
    BiasCorrectMin biasCorrectMin_;
    FixedPointCal cal_;
    MagnetometerAmplitudeCal magCal_;
    GyroStabilizedFilter magFilt_;
    AccelCalibration accCal_;
    AccelPlanarCalibration accPlanarCal_;
    GyroStabilizedFilter accFilt_;
    GyroIntegrator gyroInteg_;
    SensorFusionWeightedFusion sf_;
    SensorFusionWeightedFusion sf6AG_;
    SensorFusionTwoRotation9AM sf9AM_;
    InclAngFromStable inclAngFromStable_;
    IsStableMultiRate isStable_;

    /// What init derives from the configuration and the device's
    /// calibration; fixed until the next init.
    struct Coefficients
    {
        bool rawTimestamps = false; ///< report intervals are taken as given, not rounded to the period
        Fp32 accFullScaleMps2{};    ///< accelerometer range: a sample at it is disturbed
        Fp32 restRateBandRadPerS{}; ///< a rate this far from the offset held at rest is motion
    };

    /// Everything the engine tracks and learns from the samples. init starts
    /// from a fresh State (resetState); the tunables are mobile::kParams.
    struct State
    {
        // Periods and scheduling.
        vnx_Mobile_PhysicalSensorPeriods_s periods{};
        std::uint8_t newData = 0;               ///< kNew* flags of reports not yet processed
        std::uint8_t dynamicCalibration = 0xFF; ///< DynamicCalibration_e bits
        /// Whether the still-period estimator waits for the magnetometer to
        /// hold still too: only when it takes part and the client feeds it
        /// (a stream switched off never reports, so its stillness could never
        /// confirm a rest). Kept beside the switches and the periods it
        /// follows, so a sample reads one flag.
        bool stillnessNeedsMagnetometer = false;
        std::uint8_t decimation = 1;            ///< gyroscope samples per decimated step
        std::uint8_t decimationCounter = 0;
        std::uint8_t pendingGyroOutputs = 0;
        std::uint8_t stage = 0; ///< the scheduler stage the next step starts at
        std::uint8_t pendingFusionTicks = 0;

        // Report times and deltas, us.
        std::uint32_t accTimeUs = 0;
        std::uint32_t gyroTimeUs = 0;
        std::uint32_t magTimeUs = 0;
        std::uint32_t lastReportUs = 0; ///< of any sensor
        std::uint32_t accDelta = kDeltaInvalid;
        std::uint32_t gyroDelta = kDeltaInvalid;
        std::uint32_t magDelta = kDeltaInvalid;
        std::uint32_t lastRunSfUs = 0;
        std::uint32_t lastRunSf6AGUs = 0;
        std::uint32_t lastRunStabilityUs = 0;
        std::uint32_t lastRunPreAccUs = 0;
        std::uint32_t lastRunPreMagUs = 0;
        std::uint16_t rawAccOr = 0; ///< OR of every raw accelerometer count since the sensor was switched on
        /// The last scaled gyroscope period (us) and the period and scale bits
        /// it is of: round(0 x 0.0f) to start with.
        struct
        {
            std::uint32_t periodUs = 0;
            std::uint32_t scaleBits = 0;
        } scaledPeriodFor;
        float scaledGyroPeriodUs = 0.0f;

        // The current sample: accelerometer (clamped to +-19.6 m/s^2 in acc,
        // calibrated and unclamped in accCalibrated), rate, temperature,
        // magnetometer and the Interpret flags.
        Interpret::Output sample{};
        Vector3 correctedRate{}; ///< rad/s, rate - bias
        Vector3 filteredMag{};
        Vector3 filteredAcc{}; ///< m/s^2
        // Noise levels handed to the fusions.
        Fp32 gyroError{}; ///< rad/s
        Fp32 accResidual{};
        Fp32 magResidual{};
        Fp32 magNoise{}; ///< the zero-rate estimator's magnetometer noise level

        // The children's last outputs.
        ZroFromStable::Output zro{};
        BiasCorrectMin::Output bcm{};
        MagnetometerAmplitudeCal::Output mag = unknownField();
        Fp32 previousFieldStrength = Fp32(1.0f);

        // Adaptive group delays of the accelerometer and magnetometer filters.
        mobile::GroupDelay accDelay{};
        mobile::GroupDelay magDelay{};

        // Reorientation: configured (applied to the calibration) and output.
        Quaternion configuredReorientation = Quaternion::identity();
        Quaternion reorientation = Quaternion::identity();

        // Gyroscope integration quality.
        Fp32 accumulatedAngleRad{};
        std::int32_t saturationCounter = 0;
        bool previousCalibrated = false;
        std::uint8_t previousAccFilterState = 0;
        /// Integration error scale k, shared with the weighted fusions and
        /// stored in the DCD.
        Fp32 errorScale = Fp32(mobile::kParams.integration.defaultErrorScale);

        // Inclination, accuracy hysteresis and stability class.
        InclAngFromStable::Output incl = defaultInclination();
        std::uint8_t rotationVectorAccuracy = 0;
        std::uint8_t magnetometerAccuracy = 0;
        std::uint8_t stabilityClass = 0;

        // Geomagnetic rotation vector: its pre-filters and their vectors.
        IIR_DoubleAlphaFilterClass accIir;
        IIR_DoubleAlphaFilterClass magIir;
        Vector3 geoAcc{};
        Vector3 geoMag{};
        Vector3 geoMagPrevious{};
    };

    /// The magnetometer output of no field: nothing known, accuracies pi.
    static MagnetometerAmplitudeCal::Output unknownField()
    {
        MagnetometerAmplitudeCal::Output field{};
        field.externalAccuracy = Fp32(kPiF);
        field.internalAccuracy = Fp32(kPiF);
        return field;
    }
    /// The inclination output before anything is learned.
    static InclAngFromStable::Output defaultInclination()
    {
        InclAngFromStable::Output incl{};
        incl.estimate = InclAngFromStable::kDefaultCosine;
        return incl;
    }
    static Coefficients coefficientsFor(const FixedPointCal::Output& cal,
                                        const vnx_Mobile_Configuration_s& config);
    /// state_ = a fresh State, but for what init has always carried over.
    void resetState();

    Coefficients coefficients_;
    State state_;
    /// Enabled-output bits: the client's choice, kept by init.
    std::uint32_t enabledOutputs_ = 0;
};

} // namespace vnx
