#pragma once

// The main-road clients the benchmarks share, over the bench trace: the
// desktop client's device (vnx_Device_sendInput, then vnx_Domain_process, on
// a ManualDevice hosting the desktop chain) and the SensorFusion module
// alone on the same samples. Each has atEnd(), restart() and step() (0 on
// success); the first sample of a device and the set-up are part of
// restart(). The three engine libraries must be started.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "activityClassification/ActivityClassificationRecords.h"
#include "benchTrace.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "common/moduleType.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/moduleInterface.h"
#include "sensorFusionModule/SensorFusionRecords.h"
#include "support/desktopDevice.h"

namespace vnx::bench {

/// A trace's samples with one Format for all, as the client's reader makes
/// them.
struct Trace
{
    using Motion = testsupport::MotionTrace (*)(const scdGen4Float_s&);
    explicit Trace(Motion motion = benchMotion) : scd(benchDevice()), samples(traceSamples(motion(scd)))
    {
        vnx_DeviceSupport6AG_initFormat(&format);
    }
    scdGen4Float_s scd;
    std::vector<vnx_DeviceSupport6AG_Output_s> samples;
    vnx_DeviceSupport6AG_Format_s format;
};

inline const Trace& trace()
{
    static const Trace shared;
    return shared;
}

/// The device lying still for the whole trace.
inline const Trace& stillTrace()
{
    static const Trace shared(benchStill);
    return shared;
}

/// The desktop device over the trace; a fresh device at the end of it, so
/// the sample numbers never run backwards. The first sample and the set-up
/// are not timed.
class DeviceRoad
{
  public:
    explicit DeviceRoad(bool withGesture = false) : withGesture_(withGesture) { restart(); }

    bool atEnd() const { return next_ == trace().samples.size(); }
    void restart()
    {
        device_.reset();
        device_ = std::make_unique<vnx::testsupport::DesktopDevice>(trace().scd);
        next_ = 0;
        failures_ += device_->start(trace().samples[next_++], trace().format, false) != 0;
        if (withGesture_) {
            failures_ += device_->addGesture(VNX_TYPE_LINEAR_GESTURE) != 0;
            failures_ += step() != 0; // the host takes the new output shape
        }
    }
    int step()
    {
        const uint32_t buttons = next_ % 1000 < 50 ? 1u : 0u;
        const vnx_DeviceSupport6AG_Output_s& sample = trace().samples[next_++];
        return device_->step(sample, trace().format, buttons);
    }
    int failures() const { return failures_; }
    size_t outputs() const { return device_->last().count; }

  private:
    bool withGesture_;
    std::unique_ptr<vnx::testsupport::DesktopDevice> device_;
    size_t next_ = 0;
    int failures_ = 0;
};

/// SensorFusion alone on interface 5, as bench_sensor_fusion runs it, over
/// the bench trace or another.
class FusionAlone
{
  public:
    explicit FusionAlone(const Trace& samples = trace()) : trace_(samples)
    {
        module_ = vnx::ModuleFactory::createModule(nullptr, VNX_TYPE_SENSOR_FUSION);
        vnx_ButtonActivity_initOutput(&button_);
        vnx_ButtonActivity_initFormat(&buttonFormat_);
        vnx_SensorFusion_initOutput(&motion_);
        vnx_SensorFusion_initFormat(&motionFormat_);
        vnx_ActivityClassification_initOutput(&activity_);
        vnx_ActivityClassification_initFormat(&activityFormat_);
        vnx_ButtonActivity_initOutput(&buttons_);
        vnx_ButtonActivity_initFormat(&buttonsFormat_);
        restart();
    }
    ~FusionAlone() { vnx::ModuleFactory::destroyModule(module_); }

    bool atEnd() const { return next_ == trace_.samples.size(); }
    void restart()
    {
        int scdOffset = 0;
        int dcdOffset = 0;
        module_->init(&trace_.scd.head, scdOffset, nullptr, dcdOffset);
        next_ = 0;
    }
    int step()
    {
        button_.buttons = next_ % 1000 < 50 ? 1u : 0u;
        const vnx_StructOutput_s* inputs[] = {&trace_.samples[next_++].output, &button_.output};
        const vnx_StructFormat_s* formats[] = {&trace_.format, &buttonFormat_};
        vnx_StructOutput_s* outputs[] = {&motion_.output, &activity_.output, &buttons_.output};
        vnx_StructFormat_s* outputFormats[] = {&motionFormat_.format, &activityFormat_, &buttonsFormat_};
        return module_->process(5, 2, inputs, formats, 0, 3, outputs, outputFormats);
    }

  private:
    const Trace& trace_;
    vnx::ModuleInterface* module_ = nullptr;
    size_t next_ = 0;
    vnx_ButtonActivity_Output_s button_;
    vnx_ButtonActivity_Format_s buttonFormat_;
    vnx_SensorFusion_Output_s motion_;
    vnx_SensorFusion_Format_s motionFormat_;
    vnx_ActivityClassification_Output_s activity_;
    vnx_ActivityClassification_Format_s activityFormat_;
    vnx_ButtonActivity_Output_s buttons_;
    vnx_ButtonActivity_Format_s buttonsFormat_;
};

} // namespace vnx::bench
