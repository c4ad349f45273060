/*
 * Builds sealed calibration records, a test device description and raw samples, and implements the
 * rig that owns one factory-made SensorInterpretation module. A test constructs the rig, calls
 * init with the SCD and an optional DCD, and then feeds samples. feedThrough turns one RawSample
 * into the record set of the chosen input interface. run hands those records to the module's
 * process, together with the rig's own Output and Format, which each call overwrites. getDcd reads
 * the module's current DCD back into a full-size record.
 */
#include "sensorInterpretationRig.h"

#include "common/crc32.h"

namespace vnx::sitest {

dcdAlg49AxisFixed_s sealedFullDcd(const dcdAlg4MinFixedInnards_s& innards, const dcdAccOffsetCal_s& acc,
                                  std::uint32_t scdCrc)
{
    dcdAlg49AxisFixed_s dcd;
    // Zeroing first also clears any padding, so the CRC over the raw bytes comes out the same each
    // time.
    std::memset(&dcd, 0, sizeof dcd);
    dcd.head = {VNX_DCD_ALG49AXISFIXED_SIZE, VNX_DCD_ALG49AXISFIXED_VERSION};
    dcd.innards = innards;
    dcd.accOffsetCal = acc;
    dcd.scdCrc = scdCrc;
    // The CRC covers every byte before the crc field, so it must be computed after all the other
    // fields are set.
    dcd.crc = crc32_process(&dcd, offsetof(dcdAlg49AxisFixed_s, crc));
    return dcd;
}

dcdAlg4MinFixed_s sealedShortDcd(const dcdAlg4MinFixedInnards_s& innards, std::uint32_t scdCrc)
{
    dcdAlg4MinFixed_s dcd;
    std::memset(&dcd, 0, sizeof dcd);
    dcd.head = {VNX_DCD_ALG4MINFIXED_SIZE, VNX_DCD_ALG4MINFIXED_VERSION};
    dcd.innards = innards;
    dcd.scdCrc = scdCrc;
    dcd.crc = crc32_process(&dcd, offsetof(dcdAlg4MinFixed_s, crc));
    return dcd;
}

dcdAlg4MinFixedInnards_s learnedInnards(float zro, float temperature)
{
    dcdAlg4MinFixedInnards_s innards;
    // Starts from the empty state, then overwrites the offset, its variance and the second offset
    // on all three axes.
    dcdAlg4MinFixedInnardsSetEmpty(&innards);
    for (int i = 0; i < 3; ++i) {
        innards.zro[i] = zro;
        innards.zroVariance[i] = 1e-6f;
        innards.zro2[i] = zro;
    }
    innards.temperature = temperature;
    innards.state = 28;
    return innards;
}

ScdBuilder traceDevice(double periodS)
{
    return ScdBuilder()
        .period(periodS)
        .accelMatrix(kAccScale * I)
        .accelNoise(4, 4, 4)
        .gyroMatrix(0.001f * I)
        .gyroNoise(2, 2, 2)
        .zroTerms(0.005f, 0.005f)
        .zroInitSigma(0.02f)
        .deviceKind(1);
}

RawSample rawOf(const testsupport::MotionSample& s)
{
    RawSample raw;
    raw.sampleNumber = static_cast<std::uint32_t>(s.sampleNumber);
    raw.temperature = s.output6AG.temperature;
    for (int i = 0; i < 3; ++i) {
        raw.acc[i] = s.output6AG.accelerometer[i];
        raw.gyro[i] = s.output6AG.gyroscope[i];
    }
    return raw;
}

std::uint32_t scdCrcOf(const scdGen4Float_s& scd)
{
    // This is a CRC over the whole struct, padding included, and it is the value to pass as scdCrc
    // when sealing a DCD for this SCD.
    return crc32_process(&scd, sizeof scd);
}

namespace {

// The records that carry a whole sample share their field names.
template <class Record> void fillCombined(Record& record, const RawSample& s)
{
    // Both the DeviceSupport6AG and DeviceSupport9AGM records are filled here. The sample number
    // goes into a signed 32-bit field.
    record.sampleNumber = static_cast<std::int32_t>(s.sampleNumber);
    record.temperature = s.temperature;
    for (int i = 0; i < 3; ++i) {
        record.accelerometer[i] = s.acc[i];
        record.gyroscope[i] = s.gyro[i];
    }
    // The glitch flag becomes 1 or 0.
    record.gyroscopeGlitch = s.glitch ? 1 : 0;
}

} // namespace

SensorInterpretationRig::SensorInterpretationRig()
{
    // The factory supplies the module. The core library must already be running, which
    // CoreLibraryTest ensures in SetUp.
    module_ = vnx::ModuleFactory::createModule(VNX_TYPE_SENSOR_INTERPRETATION);
    vnx_SensorInterpretation_initOutput(&output);
    vnx_SensorInterpretation_initFormat(&format);
}

SensorInterpretationRig::~SensorInterpretationRig()
{
    // The module goes back to the factory, so the rig must be destroyed before the library is
    // finalised.
    vnx::ModuleFactory::destroyModule(module_);
}

int SensorInterpretationRig::init(const scdGen4Float_s& scd, const void* dcd)
{
    // The offsets are locals, and their values after the call are not used.
    int scdOffset = 0;
    int dcdOffset = 0;
    // With dcd null, the module starts without stored state, and tests then expect
    // VNX_STATUS_WARNING_INVALID_DCD.
    return module_->init(&scd.head, scdOffset, static_cast<const vnx_dcdData_s*>(dcd), dcdOffset);
}

int SensorInterpretationRig::run(int index, std::size_t count, const vnx_StructOutput_s** inputs,
                                 const vnx_StructFormat_s** formats)
{
    // There is one output slot on output interface 0, and it points at the rig's own Output and
    // Format.
    vnx_StructOutput_s* outputs[] = {vnx_SensorInterpretation_upCastOutput(&output)};
    vnx_StructFormat_s* outputFormats[] = {vnx_SensorInterpretation_upCastFormat(&format)};
    return module_->process(index, count, inputs, formats, 0, 1, outputs, outputFormats);
}

int SensorInterpretationRig::feed(const RawSample& sample)
{
    return feedThrough(2, sample);
}

int SensorInterpretationRig::feedThrough(int index, const RawSample& s)
{
    switch (index) {
    case 0:
    case 1: {
        // One format is shared by all three records and carries the sample number, glitch flag and
        // temperature.
        vnx_DeviceSupport_Format_s format;
        vnx_DeviceSupport_initFormat(&format);
        format.sampleNumber = s.sampleNumber;
        format.flags = s.glitch ? VNX_DEVICE_SUPPORT_FLAG_GYROSCOPE_GLITCH : 0u;
        format.temperature = s.temperature;
        vnx_DeviceSupport_Output_s records[3];
        const std::uint8_t sensors[3] = {VNX_DEVICE_SUPPORT_GYROSCOPE, VNX_DEVICE_SUPPORT_MAGNETOMETER,
                                         VNX_DEVICE_SUPPORT_ACCELEROMETER};
        const vnx_StructOutput_s* inputs[3];
        const vnx_StructFormat_s* formats[3];
        for (int i = 0; i < 3; ++i) {
            vnx_DeviceSupport_initOutput(&records[i]);
            records[i].sensor = sensors[i];
            // Every record other than the gyroscope's takes the accelerometer counts, the
            // magnetometer record included.
            const Raw3& raw = sensors[i] == VNX_DEVICE_SUPPORT_GYROSCOPE ? s.gyro : s.acc;
            records[i].x = raw[0];
            records[i].y = raw[1];
            records[i].z = raw[2];
            inputs[i] = vnx_DeviceSupport_upCastConstOutput(&records[i]);
            formats[i] = vnx_DeviceSupport_upCastConstFormat(&format);
        }
        if (index == 0) {
            // Accelerometer and gyroscope only, in that order.
            inputs[1] = inputs[2];
            return run(0, 2, inputs, formats);
        }
        // Interface 1 gets all three records, in the order gyroscope, magnetometer, accelerometer.
        return run(1, 3, inputs, formats);
    }
    case 2: {
        vnx_DeviceSupport6AG_Output_s record;
        vnx_DeviceSupport6AG_initOutput(&record);
        fillCombined(record, s);
        const vnx_StructOutput_s* inputs[] = {vnx_DeviceSupport6AG_upCastConstOutput(&record)};
        // No format array is passed with the combined record.
        return run(2, 1, inputs, nullptr);
    }
    // Any index other than 0 to 2 sends one DeviceSupport9AGM record through that same interface
    // number.
    default: {
        vnx_DeviceSupport9AGM_Output_s record;
        vnx_DeviceSupport9AGM_initOutput(&record);
        fillCombined(record, s);
        const vnx_StructOutput_s* inputs[] = {vnx_DeviceSupport9AGM_upCastConstOutput(&record)};
        return run(index, 1, inputs, nullptr);
    }
    }
}

int SensorInterpretationRig::getDcd(dcdAlg49AxisFixed_s& dcd)
{
    int offset = 0;
    // The buffer size given is that of the full-size record.
    return module_->getDcd(&dcd.head, sizeof dcd, offset);
}

} // namespace vnx::sitest
