/*
 * Rebuilds one serialized batch from records offered one at a time, keeping a malloc'd copy of
 * each record. A serialization-module Output record (the head) resets all state and opens
 * collection, ordinary records join the batch, and a serialization-module Format record closes it.
 * retrieve then runs vnx_structArrayDeserialize over the kept copies, first to learn the slot
 * count and then to fill parallel Output and Format pointer arrays that point into those copies.
 * Because of this, clear or a new head record invalidates any arrays handed out earlier. The
 * expected order of calls is head, members, closing record, then retrieve.
 */
#include "base/StructDeserializer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/statusCode.h"
#include "extCommon/extModuleType.h"
#include "extCommon/extStatusCode.h"

namespace vnx {

namespace {

// Head and closing records are both serialization-module records; only the kind tells them apart.
bool isSerialization(const vnx_Struct_s* record, uint8_t kind)
{
    return record->type == VNX_TYPE_SERIALIZATION_MODULE && record->kind == kind;
}

} // namespace

StructDeserializer::StructDeserializer()
{
    // Gives start_ and end_ defined contents before any batch arrives, so getStart has something
    // to return from the start.
    vnx_SerializationModule_initOutput(&start_);
    vnx_SerializationModule_initFormat(&end_);
}

StructDeserializer::~StructDeserializer()
{
    freeCopies();
}

void StructDeserializer::freeCopies()
{
    // The copies come from malloc in keep, so they are released with free rather than delete.
    for (vnx_Struct_s* copy : records_) {
        std::free(copy);
    }
    records_.clear();
}

void StructDeserializer::clear()
{
    freeCopies();
    clearReturn();
    collecting_ = false;
}

void StructDeserializer::clearReturn()
{
    // shrink_to_fit releases the vectors' storage as well as their elements.
    outputs_.clear();
    outputs_.shrink_to_fit();
    formats_.clear();
    formats_.shrink_to_fit();
}

void StructDeserializer::keep(const vnx_Struct_s* record)
{
    // The copy is exactly record->size bytes; handle has already checked that this covers at least
    // a header (or a whole head struct). An allocation failure throws instead of returning a
    // status.
    auto* copy = static_cast<vnx_Struct_s*>(std::malloc(record->size));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, record, record->size);
    records_.push_back(copy);
}

int StructDeserializer::handle(const vnx_Struct_s* record)
{
    if (record == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // A head record always starts over, also after a batch that overran
    // its count: otherwise such a batch would block the stream for good.
    if (isSerialization(record, VNX_KIND_OUTPUT)) {
        clear();
        // The state is cleared before this check, so a head record that is too short still
        // discards the unfinished batch.
        if (record->size < sizeof start_) {
            return VNX_STATUS_INVALID_MESSAGE;
        }
        vnx_SerializationModule_Output_s head;
        // The count is checked on a local copy, so start_ still holds the previous head when this
        // one is rejected.
        std::memcpy(&head, record, sizeof head);
        // The count decides how much room the batch takes: a head record
        // that lies about it cannot make the deserializer allocate at will.
        if (head.recordCount < 2 || head.recordCount > kMaxRecords) {
            return VNX_STATUS_INVALID_MESSAGE;
        }
        start_ = head;
        records_.reserve(start_.recordCount);
        keep(record);
        collecting_ = true;
        return VNX_STATUS_WARNING_DECODE_INCOMPLETE;
    }
    if (!collecting_) {
        return VNX_STATUS_WARNING_DECODE_INACTIVE;
    }
    // With a count of 3, once head and two other records are kept, a further record (even a
    // closing one) is rejected. collecting_ stays true, so only a new head record gets the stream
    // going again.
    if (records_.size() >= start_.recordCount) {
        return VNX_STATUS_INVALID_MESSAGE;
    }
    // Every later reader of the copy reads its whole header.
    if (record->size < sizeof(vnx_Struct_s)) {
        return VNX_STATUS_INVALID_MESSAGE;
    }
    if (isSerialization(record, VNX_KIND_FORMAT)) {
        if (record->size < sizeof end_) {
            return VNX_STATUS_INVALID_MESSAGE;
        }
        // The closing record is kept too and counts towards the announced total.
        std::memcpy(&end_, record, sizeof end_);
        keep(record);
        collecting_ = false;
        return VNX_STATUS_SUCCESS;
    }
    keep(record);
    return VNX_STATUS_WARNING_DECODE_INCOMPLETE;
}

int StructDeserializer::retrieve(size_t& n, const vnx_StructOutput_s**& outputs, const vnx_StructFormat_s**& formats)
{
    // These are reset first so that every failing return below leaves n at 0 and both arrays null.
    n = 0;
    outputs = nullptr;
    formats = nullptr;
    clearReturn();

    const auto** sequence = const_cast<const vnx_Struct_s**>(records_.data());
    size_t slots = 0;
    // First pass: with a capacity of 0 and null arrays it only reports the slot count, so
    // SIZE_TOO_SMALL is the expected answer here.
    int status = vnx_structArrayDeserialize(records_.size(), sequence, 0, nullptr, nullptr, &slots);
    if (status != VNX_STATUS_SUCCESS && status != VNX_STATUS_SIZE_TOO_SMALL) {
        return status;
    }
    // Bounds the two allocations below no matter what the records claim.
    if (slots > kMaxRecords) {
        return VNX_STATUS_INVALID_MESSAGE;
    }
    outputs_.resize(slots);
    formats_.resize(slots);
    // Second pass fills both arrays; on any failure they are freed again.
    status = vnx_structArrayDeserialize(records_.size(), sequence, slots, outputs_.data(), formats_.data(), &slots);
    if (status != VNX_STATUS_SUCCESS) {
        clearReturn();
        return status;
    }
    n = slots;
    outputs = outputs_.data();
    formats = formats_.data();
    return status;
}

int StructDeserializer::retrieve(size_t& n, vnx_StructOutput_s**& outputs, vnx_StructFormat_s**& formats)
{
    // Forwards to the const overload; the pointers it hands out still refer to copies this object
    // owns.
    const vnx_StructOutput_s** constOutputs = nullptr;
    const vnx_StructFormat_s** constFormats = nullptr;
    const int status = retrieve(n, constOutputs, constFormats);
    outputs = const_cast<vnx_StructOutput_s**>(constOutputs);
    formats = const_cast<vnx_StructFormat_s**>(constFormats);
    return status;
}

} // namespace vnx
