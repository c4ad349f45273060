/*
 * Writes capture logs in the DSF format through DsfWriter. It writes a raw-input log with one
 * channel per sensor, button or tick source in ADC counts, and an output log with one multi-column
 * channel in physical units. The open functions close the writer, pick an unused file name, write
 * shared header properties and declare the channels. The log functions then look up records by
 * type in a deserialized batch of parallel Output and Format arrays and append data points. Each
 * log function does nothing while the writer is closed. Times are seconds since a caller-given
 * start in vnx_time_ns nanoseconds.
 */
#include "captureLog/captureLog.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "bundleCommon/bundleVersion.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "common/moduleType.h"
#include "common/properties.h"
#include "common/stringTable.h"
#include "common/timeSource.h"
#include "common/valueEncoding.h"
#include "common/version.h"
#include "deviceSupport/DeviceSupport.h"
#include "deviceSupport/DeviceSupport6AG.h"
#include "deviceSupport/DeviceSupport9AGM.h"
#include "extCommon/extVersion.h"
#include "sensorFusionModule/SensorFusionRecords.h"

namespace vnx::capture {

namespace {

using Column = DsfWriter::ColumnType_e;
using Unit = DsfWriter::Units_e;

// Raw-input channels, numbered in the order they are defined.
enum RawChannel : int
{
    // These values serve as channel ids in reportChannel and reportEvent, so each must match the
    // 1-based position of its entry in kRawChannels, which openRawInputLog declares in that order.
    RAW_ACCELEROMETER = 1,
    RAW_GYROSCOPE = 2,
    RAW_MAGNETOMETER = 3,
    RAW_TEMPERATURE = 4,
    RAW_BUTTONS = 5,
    RAW_WHEEL = 6,
    RAW_TICK_INPUT = 7,
    RAW_TICK_FUSION = 8,
};

struct ChannelDefinition
{
    Column type;
    Unit unit;
};

// Raw samples are logged as ADC counts, not converted; the order must stay in step with
// RawChannel.
constexpr ChannelDefinition kRawChannels[] = {
    {DsfWriter::LIN_ACC_GRAVITY, DsfWriter::UNIT_ADC},
    {DsfWriter::ANG_VEL, DsfWriter::UNIT_ADC},
    {DsfWriter::MAG, DsfWriter::UNIT_ADC},
    {DsfWriter::TEMPERATURE, DsfWriter::UNIT_ADC},
    {DsfWriter::BUTTON_STATE, DsfWriter::UNIT_NONE},
    {DsfWriter::DELTA_WHEEL, DsfWriter::UNIT_NONE},
    {DsfWriter::TICK_INPUT, DsfWriter::UNIT_NONE},
    {DsfWriter::TICK_FUSION, DsfWriter::UNIT_NONE},
};

// The order of these 13 columns must match the 13 nextColumn calls in logMotionOutput, one by one.
constexpr ChannelDefinition kOutputColumns[] = {
    {DsfWriter::TIME, DsfWriter::UNIT_S},
    {DsfWriter::SAMPLE_ID, DsfWriter::UNIT_SAMPLES},
    {DsfWriter::LIN_ACC_GRAVITY, DsfWriter::UNIT_M_PER_S2},
    {DsfWriter::LIN_ACC, DsfWriter::UNIT_M_PER_S2},
    {DsfWriter::ANG_VEL, DsfWriter::UNIT_RAD_PER_S},
    {DsfWriter::MAG, DsfWriter::UNIT_MICROTESLA},
    {DsfWriter::ANG_POS_GLOBAL, DsfWriter::UNIT_QUATERNION},
    {DsfWriter::CURSOR_POS, DsfWriter::UNIT_PX},
    {DsfWriter::CURSOR_OFFSCREEN_DISTANCE, DsfWriter::UNIT_PX},
    {DsfWriter::CURSOR_VEL, DsfWriter::UNIT_MICKEYS},
    {DsfWriter::POINTER_STATE, DsfWriter::UNIT_NONE},
    {DsfWriter::BUTTON_STATE, DsfWriter::UNIT_NONE},
    {DsfWriter::DELTA_WHEEL, DsfWriter::UNIT_NONE},
};

// Names of the bound properties, in the order of the SetBounds data.
constexpr const char* kBoundNames[] = {
    "device.command.ExtendedCursor.SetBounds.osdBounds.x",
    "device.command.ExtendedCursor.SetBounds.osdBounds.y",
    "device.command.ExtendedCursor.SetBounds.osdBounds.width",
    "device.command.ExtendedCursor.SetBounds.osdBounds.height",
    "device.command.ExtendedCursor.SetBounds.pointerLimits.x",
    "device.command.ExtendedCursor.SetBounds.pointerLimits.y",
    "device.command.ExtendedCursor.SetBounds.pointerLimits.width",
    "device.command.ExtendedCursor.SetBounds.pointerLimits.height",
};

// Largest SCD and DCD a host keeps.
constexpr uint16_t kMaxScdSize = 272;
// Larger declared sizes are cut to these limits when the blocks are stored as properties.
constexpr uint16_t kMaxDcdSize = 260;
// Names tried after the first one is taken ("-1" ... before ".dsf").
constexpr unsigned kMaxNameSuffix = 999;

double secondsSince(int64_t startNs)
{
    // The unsigned clock is cast to signed before subtracting, so a start later than now gives
    // negative seconds instead of wrapping; for example, now 1.5e9 ns and start 0.5e9 ns give 1.0
    // s.
    return static_cast<double>(static_cast<int64_t>(vnx_time_ns()) - startNs) * 1e-9;
}

// The record of `type` among the first n, at least as large as T; its index
// in `index`.
template <class T, class Record>
const T* findRecord(size_t n, const Record* const* records, uint8_t type, size_t* index = nullptr)
{
    for (size_t i = 0; records != nullptr && i < n; ++i) {
        const Record* record = records[i];
        // Only the first match counts; null entries and records smaller than T are skipped, so a
        // short record is never read as the larger struct.
        if (record != nullptr && record->header.type == type && record->header.size >= sizeof(T)) {
            if (index != nullptr) {
                *index = i;
            }
            return reinterpret_cast<const T*>(record);
        }
    }
    return nullptr;
}

// The Format beside output `index`, when it is a T of `type`.
template <class T> const T* formatAt(size_t index, const vnx_StructFormat_s* const* formats, uint8_t type)
{
    if (formats == nullptr) {
        return nullptr;
    }
    // Formats run parallel to outputs, so the index is the one findRecord reported for the
    // matching Output.
    const vnx_StructFormat_s* format = formats[index];
    if (format == nullptr || format->header.type != type || format->header.size < sizeof(T)) {
        return nullptr;
    }
    return reinterpret_cast<const T*>(format);
}

struct OpenedFile
{
    // If localtime_r fails, started stays empty and the file name starts directly with "-".
    std::tm local{};
    char started[32] = "";
};

// Makes the next free file name of the log and opens it exclusively: a log
// re-created within the same second gets "-1", "-2", ... and never replaces
// the file just closed.
bool openNewFile(DsfWriter& writer, const log::Logger& log, const char* deviceName, const char* suffix,
                 OpenedFile& opened)
{
    writer.close();
    const std::time_t now = std::time(nullptr);
    if (localtime_r(&now, &opened.local) != nullptr) {
        // The local start time is both the file name's prefix and the info.started property.
        std::strftime(opened.started, sizeof opened.started, "%Y-%m-%d-%H%M%S", &opened.local);
    }
    std::string name = deviceName != nullptr ? deviceName : "";
    // Spaces become underscores: a device called "Demo Device" with suffix rawInput gives the stem
    // LOGGING_DIR/<started>-Demo_Device-rawInput.
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::string stem = std::string(vnx_properties_getAsString("LOGGING_DIR", ".")) + "/" +
                             opened.started + "-" + name + "-" + suffix;
    // Attempt 0 tries stem.dsf, then stem-1.dsf up to stem-999.dsf: at most 1000 names.
    for (unsigned attempt = 0; attempt <= kMaxNameSuffix; ++attempt) {
        const std::string path = attempt == 0 ? stem + ".dsf" : stem + "-" + std::to_string(attempt) + ".dsf";
        // Later suffixes only make the path longer, so an over-long path ends the search.
        if (path.size() > kMaxPathLength) {
            break;
        }
        // The size limit is set again before each open, so LOG_SIZE_LIMIT_MB changes apply to
        // every new file.
        writer.setSizeLimit(sizeLimitBytes());
        const int result = writer.openNew(path.c_str(), kStreamBufferSize);
        if (result == 0) {
            VNX_LOGF(log, log::NOTICE, "Logging to: %s", path.c_str());
            return true;
        }
        // Only -3 moves on to the next name; any other failure ends the search and gives the
        // warning below.
        if (result != -3) {
            break;
        }
    }
    VNX_LOGF(log, log::WARN, "Error creating log file: check LOGGING_DIR property");
    return false;
}

int clampToInt(uint64_t value)
{
    // maxBufferedSamplesToProcess is 64-bit; for example, 5000000000 is stored as INT_MAX instead
    // of a truncated value.
    return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

void writeCommonHeader(DsfWriter& writer, const Subject& subject, const OpenedFile& opened)
{
    writer.setProperty("logVersion", "v1.2");
    writer.setProperty("info.core.version", vnx_core_get_version());
    writer.setProperty("info.bundle.version", vnx_bundle_get_version());
    writer.setProperty("info.ext.version", vnx_ext_get_version());
    writer.setProperty("info.bundle", vnx_typeToString(subject.moduleType));
    vnx_Device_Config_s defaults;
    const vnx_Device_Config_s* config = subject.config;
    // Without a device config, the defaults from vnx_Device_initConfig are written, so both logs
    // always carry the same device keys.
    if (config == nullptr) {
        vnx_Device_initConfig(&defaults);
        config = &defaults;
    }
    writer.setProperty("device.typeId", static_cast<int>(config->typeId));
    writer.setProperty("device.inputId", static_cast<int>(config->inputId));
    writer.setProperty("device.outputId", static_cast<int>(config->outputId));
    writer.setProperty("device.sampleBaseWidth", static_cast<int>(config->sampleBaseWidth));
    writer.setProperty("device.maxBufferedSamplesToProcess", clampToInt(config->maxBufferedSamplesToProcess));
    writer.setProperty("info.device", subject.deviceName != nullptr ? subject.deviceName : "");
    writer.setProperty("info.started", opened.started);
}

// The three words of a SensorFusion group as reals (0 when absent).
struct Triple
{
    double x, y, z;
};

Triple group(const vnx_Number32_u* words, int8_t q)
{
    float values[3];
    for (int i = 0; i < 3; ++i) {
        // Each word is decoded with the group's Q format; a word that cannot be read becomes 0
        // instead of failing the row.
        vnx_getFloat32WithDefault(words[i], q, &values[i], 0.0f);
    }
    return {values[0], values[1], values[2]};
}

} // namespace

uint64_t sizeLimitBytes()
{
    const int megabytes = vnx_properties_getAsInt("LOG_SIZE_LIMIT_MB", kDefaultSizeLimitMb);
    // The property is in megabytes and zero or negative falls back to the default; shifting by 20
    // multiplies by 1048576, so 64 gives 67108864 bytes.
    return static_cast<uint64_t>(megabytes > 0 ? megabytes : kDefaultSizeLimitMb) << 20;
}

bool openRawInputLog(DsfWriter& writer, const log::Logger& log, const Subject& subject,
                     const vnx_scdData_s* scd, const vnx_dcdData_s* dcd,
                     const vnx_ExtendedCursor_SetBoundsData_s* bounds, uint32_t periodUs)
{
    OpenedFile opened;
    if (!openNewFile(writer, log, subject.deviceName, "rawInput", opened)) {
        return false;
    }
    writeCommonHeader(writer, subject, opened);
    if (scd != nullptr) {
        // The SCD and DCD are stored as raw bytes of their declared size, capped as above.
        writer.setProperty("scd", reinterpret_cast<const unsigned char*>(scd),
                           std::min(scd->size, kMaxScdSize));
    }
    if (dcd != nullptr) {
        writer.setProperty("dcd", reinterpret_cast<const unsigned char*>(dcd),
                           std::min(dcd->size, kMaxDcdSize));
    }
    if (bounds != nullptr) {
        logBoundsData(writer, *bounds);
    }
    for (const ChannelDefinition& channel : kRawChannels) {
        writer.addChannel(channel.type, channel.unit, true);
    }
    const double periodS = static_cast<double>(periodUs) * 1e-6;
    // Every raw channel gets a "period" event at time 0; for example, periodUs 8000 gives 0.008 s
    // for each of the eight channels.
    for (int channel = RAW_ACCELEROMETER; channel <= RAW_TICK_FUSION; ++channel) {
        writer.reportEvent(channel, 0.0, "period", periodS, periodS);
    }
    return true;
}

bool openOutputLog(DsfWriter& writer, const log::Logger& log, const Subject& subject)
{
    OpenedFile opened;
    if (!openNewFile(writer, log, subject.deviceName, "Output", opened)) {
        return false;
    }
    writeCommonHeader(writer, subject, opened);
    int channel = -1;
    // addMultiColumnChannel fills in the channel id; the output log has just this one channel.
    writer.addMultiColumnChannel(&channel);
    for (const ChannelDefinition& column : kOutputColumns) {
        writer.addColumn(column.type, column.unit, nullptr);
    }
    writer.addMultiColumnChannelEnd();
    return true;
}

void logRawInput(DsfWriter& writer, int64_t startNs, size_t n, const vnx_StructOutput_s* const* outputs,
                 const vnx_StructFormat_s* const* formats, std::optional<uint32_t> sampleNumber)
{
    if (!writer.isOpen()) {
        return;
    }
    const double time = secondsSince(startNs);
    // Sensor layouts are tried in priority order: a 6AG record, then a 9AGM record, then the
    // per-sensor DeviceSupport records. Only one layout is logged per batch.
    if (const auto* six =
            findRecord<vnx_DeviceSupport6AG_Output_s>(n, outputs, VNX_TYPE_DEVICE_SUPPORT_6AG)) {
        // The sample number goes through uint32_t to int, so it may come out negative in the log.
        const int id = static_cast<int>(static_cast<uint32_t>(six->sampleNumber));
        writer.reportChannel(RAW_ACCELEROMETER, time, six->accelerometer[0], six->accelerometer[1],
                             six->accelerometer[2], true, id);
        writer.reportChannel(RAW_GYROSCOPE, time, six->gyroscope[0], six->gyroscope[1], six->gyroscope[2],
                             true, id);
        writer.reportChannel(RAW_TEMPERATURE, time, static_cast<int>(six->temperature), true, id);
    } else if (const auto* nine =
                   findRecord<vnx_DeviceSupport9AGM_Output_s>(n, outputs, VNX_TYPE_DEVICE_SUPPORT_9AGM)) {
        const int id = static_cast<int>(static_cast<uint32_t>(nine->sampleNumber));
        writer.reportChannel(RAW_ACCELEROMETER, time, nine->accelerometer[0], nine->accelerometer[1],
                             nine->accelerometer[2], true, id);
        writer.reportChannel(RAW_GYROSCOPE, time, nine->gyroscope[0], nine->gyroscope[1], nine->gyroscope[2],
                             true, id);
        writer.reportChannel(RAW_MAGNETOMETER, time, nine->magnetometer[0], nine->magnetometer[1],
                             nine->magnetometer[2], true, id);
        writer.reportChannel(RAW_TEMPERATURE, time, static_cast<int>(nine->temperature), true, id);
    } else {
        // In this layout each record carries one sensor: 1, 2 and 3 map to accelerometer,
        // gyroscope and magnetometer, and any other sensor value is skipped.
        for (size_t i = 0; outputs != nullptr && i < n; ++i) {
            const vnx_StructOutput_s* record = outputs[i];
            if (record == nullptr || record->header.type != VNX_TYPE_DEVICE_SUPPORT ||
                record->header.size < sizeof(vnx_DeviceSupport_Output_s)) {
                continue;
            }
            const auto* sensor = reinterpret_cast<const vnx_DeviceSupport_Output_s*>(record);
            const auto* format = formatAt<vnx_DeviceSupport_Format_s>(i, formats, VNX_TYPE_DEVICE_SUPPORT);
            // Without a matching Format, the id is 0 and no temperature is logged.
            const int id = format != nullptr ? static_cast<int>(format->sampleNumber) : 0;
            int channel = 0;
            switch (sensor->sensor) {
            case 1:
                channel = RAW_ACCELEROMETER;
                break;
            case 2:
                channel = RAW_GYROSCOPE;
                break;
            case 3:
                channel = RAW_MAGNETOMETER;
                break;
            default:
                continue;
            }
            writer.reportChannel(channel, time, sensor->x, sensor->y, sensor->z, true, id);
            if (channel == RAW_GYROSCOPE && format != nullptr) {
                // Temperature comes from the gyroscope's Format, so it is logged once per
                // gyroscope record.
                writer.reportChannel(RAW_TEMPERATURE, time, static_cast<int>(format->temperature), true, id);
            }
        }
    }
    // Buttons, wheel and the input tick use the batch's sample number (0 when absent), not a
    // sensor's.
    const int batchId = static_cast<int>(sampleNumber.value_or(0));
    if (const auto* buttons = findRecord<vnx_ButtonActivity_Output_s>(n, outputs, VNX_TYPE_BUTTON_ACTIVITY)) {
        writer.reportChannel(RAW_BUTTONS, time, static_cast<int>(buttons->buttons), true, batchId);
        writer.reportChannel(RAW_WHEEL, time, static_cast<int>(buttons->wheel), true, batchId);
    }
    // The input tick is logged on every call, even when the batch held no sensor or button record.
    writer.reportChannel(RAW_TICK_INPUT, time, 1, true, batchId);
}

void logFusionTick(DsfWriter& writer, int64_t startNs, uint32_t sampleNumber)
{
    if (writer.isOpen()) {
        writer.reportChannel(RAW_TICK_FUSION, secondsSince(startNs), 1, true, static_cast<int>(sampleNumber));
    }
}

void logMotionOutput(DsfWriter& writer, int64_t startNs, uint32_t periodUs, size_t n,
                     const vnx_StructOutput_s* const* outputs, const vnx_StructFormat_s* const* formats)
{
    if (!writer.isOpen()) {
        return;
    }
    size_t fusionIndex = 0;
    const auto* fusion =
        findRecord<vnx_SensorFusion_Output_s>(n, outputs, VNX_TYPE_SENSOR_FUSION, &fusionIndex);
    const auto* fusionFormat =
        fusion != nullptr ? formatAt<vnx_SensorFusion_Format_s>(fusionIndex, formats, VNX_TYPE_SENSOR_FUSION)
                          : nullptr;
    const auto* cursor = findRecord<vnx_ExtendedCursor_Output_s>(n, outputs, VNX_TYPE_EXTENDED_CURSOR);
    const auto* buttons = findRecord<vnx_ButtonActivity_Output_s>(n, outputs, VNX_TYPE_BUTTON_ACTIVITY);
    // A row needs the fusion Output with its Format, a cursor and a buttons record; when any is
    // missing nothing is written, so every row is complete.
    if (fusionFormat == nullptr || cursor == nullptr || buttons == nullptr) {
        return;
    }
    // One row in kOutputColumns order; for example, cursor->sample 16000 with periodUs 8000 gives
    // sample id 2.
    writer.reportMultiColumnBegin(1);
    writer.nextColumn(secondsSince(startNs));
    // No period yet (no SCD with one and no fusion format seen): no sample id.
    writer.nextColumn(periodUs != 0 ? cursor->sample / periodUs : 0u);
    const Triple acceleration = group(fusion->acceleration, fusionFormat->accelerationQ);
    writer.nextColumn(acceleration.x, acceleration.y, acceleration.z);
    const Triple linear = group(fusion->linearAcceleration, fusionFormat->linearAccelerationQ);
    writer.nextColumn(linear.x, linear.y, linear.z);
    const Triple rate = group(fusion->angularVelocity, fusionFormat->angularVelocityQ);
    writer.nextColumn(rate.x, rate.y, rate.z);
    const Triple field = group(fusion->magneticField, fusionFormat->magneticFieldQ);
    writer.nextColumn(field.x, field.y, field.z);
    float q[4];
    for (int i = 0; i < 4; ++i) {
        // The quaternion has its own Q format, separate from the vector groups.
        vnx_getFloat32WithDefault(fusion->quaternion[i], fusionFormat->quaternionQ, &q[i], 0.0f);
    }
    writer.nextColumn(q[0], q[1], q[2], q[3]);
    writer.nextColumn(static_cast<int>(cursor->x), static_cast<int>(cursor->y));
    writer.nextColumn(static_cast<double>(cursor->distance));
    writer.nextColumn(static_cast<int>(cursor->dx), static_cast<int>(cursor->dy));
    writer.nextColumn(static_cast<unsigned>(cursor->pointerState));
    writer.nextColumn(static_cast<unsigned>(buttons->buttons));
    writer.nextColumn(static_cast<int>(buttons->wheel));
    writer.reportMultiColumnEnd();
}

void logBoundsData(DsfWriter& writer, const vnx_ExtendedCursor_SetBoundsData_s& bounds)
{
    const int32_t values[] = {bounds.osdBounds.x,         bounds.osdBounds.y,         bounds.osdBounds.width,
                              bounds.osdBounds.height,    bounds.pointerLimits.x,     bounds.pointerLimits.y,
                              bounds.pointerLimits.width, bounds.pointerLimits.height};
    // Keeps the value list and the property names the same length, so each value gets the name at
    // its index.
    static_assert(std::size(values) == std::size(kBoundNames));
    for (size_t i = 0; i < std::size(values); ++i) {
        writer.setProperty(kBoundNames[i], static_cast<int>(values[i]));
    }
}

} // namespace vnx::capture
