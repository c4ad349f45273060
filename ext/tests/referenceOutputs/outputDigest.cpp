/*
 * Turns output records into a running FNV-1a hash over their field bytes only. kLayouts maps each
 * known record type to a name and to the one span of bytes after the header that holds no field,
 * and layoutOf finds an entry by a linear scan. addRecord hashes the header fields one at a time,
 * then passes the record's body to addBytes, which leaves out that span. addMobileOutput does the
 * same for the headerless mobile record, with its span given directly.
 */
#include "outputDigest.h"

#include <cstdio>
#include <cstring>

#include "activityClassification/ActivityClassificationRecords.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "buttonMapper/ButtonMapperRecords.h"
#include "common/moduleType.h"
#include "deviceMotion/DeviceMotionFloatRecords.h"
#include "extCommon/extModuleType.h"
#include "extendedCursor/ExtendedCursorRecords.h"
#include "sensorFusionModule/SensorFusionRecords.h"

namespace vnx::reference {

namespace {

/// Bytes of a record that hold no field.
struct Hole
{
    // Measured from the start of the whole record, header included, so it can be compared directly
    // with the from/to bounds that addBytes takes.
    std::size_t offset = 0;
    std::size_t size = 0;
};

/// A record type's name and the bytes after its header that hold no field
/// (a zero size: none).
struct Layout
{
    std::uint8_t type;
    const char* name;
    Hole hole;
};

// Takes the place and width of the field from the record struct itself, so each hole follows the
// struct's layout if the struct changes.
#define VNX_HOLE(Record, member) Hole{offsetof(Record, member), sizeof(Record::member)}

// A type missing from this table makes addRecord return false. The SensorFusion entry has an empty
// hole, so every byte of its body is hashed.
const Layout kLayouts[] = {
    {VNX_TYPE_SENSOR_FUSION, "SensorFusion", {}},
    {VNX_TYPE_ACTIVITY_CLASSIFICATION, "ActivityClassification",
     VNX_HOLE(vnx_ActivityClassification_Output_s, padding)},
    {VNX_TYPE_BUTTON_ACTIVITY, "ButtonActivity", VNX_HOLE(vnx_ButtonActivity_Output_s, padding)},
    {VNX_TYPE_EXTENDED_CURSOR, "ExtendedCursor", VNX_HOLE(vnx_ExtendedCursor_Output_s, padding)},
    {VNX_TYPE_DEVICE_MOTION_FLOAT, "DeviceMotionFloat", VNX_HOLE(vnx_DeviceMotionFloat_Output_s, padding)},
    {VNX_TYPE_BUTTON_MAPPER, "ButtonMapper", VNX_HOLE(vnx_ButtonMapper_Output_s, unused)},
};

#undef VNX_HOLE

const Layout* layoutOf(std::uint8_t type)
{
    for (const Layout& layout : kLayouts)
        if (layout.type == type)
            return &layout;
    return nullptr;
}

/// Bytes [from, to) of a record, leaving out the hole.
void addBytes(Digest& digest, const std::uint8_t* record, std::size_t from, std::size_t to, const Hole& hole)
{
    // A hole that misses [from, to) hashes the whole range. For example, from 8, to 32 and a hole
    // of 4 bytes at 20 hash bytes 8–19 and then 24–31. A hole that starts at or before `from`
    // skips the first part.
    const std::size_t holeEnd = hole.offset + hole.size;
    if (hole.size == 0 || holeEnd <= from || hole.offset >= to) {
        digest.add(record + from, to - from);
        return;
    }
    if (hole.offset > from)
        digest.add(record + from, hole.offset - from);
    if (holeEnd < to)
        digest.add(record + holeEnd, to - holeEnd);
}

} // namespace

void Digest::add(const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= 1099511628211ull;
    }
}

std::string Digest::hex() const
{
    // Sixteen digits plus the terminating NUL. %016llx pads with zeros, so a small hash still
    // yields sixteen digits.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
}

const char* recordName(std::uint8_t type)
{
    const Layout* layout = layoutOf(type);
    return layout != nullptr ? layout->name : nullptr;
}

bool addRecord(Digest& digest, const vnx_StructOutput_s& record)
{
    const vnx_Struct_s& header = record.header;
    const Layout* layout = layoutOf(header.type);
    if (layout == nullptr)
        return false;
    // Header fields are hashed one at a time, so no padding between them can reach the digest.
    digest.addValue(header.size);
    digest.addValue(header.type);
    digest.addValue(header.kind);
    digest.addValue(header.version);
    digest.addValue(header.instanceId);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    // header.size counts the header, so the body is [sizeof header, header.size). A record no
    // larger than its header adds nothing beyond these fields.
    if (header.size > sizeof(vnx_Struct_s))
        addBytes(digest, bytes, sizeof(vnx_Struct_s), header.size, layout->hole);
    return true;
}

void addMobileOutput(Digest& digest, const vnx_Mobile_Output_s& out)
{
    // The mobile record has no type to look up, so its padding field is passed here as the hole
    // and the whole struct is the range.
    addBytes(digest, reinterpret_cast<const std::uint8_t*>(&out), 0, sizeof out,
             {offsetof(vnx_Mobile_Output_s, padding), sizeof out.padding});
}

} // namespace vnx::reference
