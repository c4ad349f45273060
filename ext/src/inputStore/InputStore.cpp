/*
 * Keeps its own copy of the latest batch of Output records and their Formats, created through
 * ModuleFactory to match the batch's types. store reshapes the record arrays only when an incoming
 * batch no longer fits (isValid), then copies the batch in. It counts batches until retrieve
 * returns that count and resets it, while peek reads without resetting. The arrays can also be
 * shaped ahead of time from type ids or from a module's input or output interface. structSerialize
 * writes the stored batch out, and structDeserialize feeds decoded batches back through store.
 */
#include "inputStore/InputStore.h"

#include <new>

#include "common/statusCode.h"
#include "extCommon/extStatusCode.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/moduleInterface.h"

namespace vnx {

namespace {

// C++ does not convert T** to const T** implicitly, so this cast lets the non-const overloads
// forward to the const ones.
template <class T> const T** asConst(T** records)
{
    return const_cast<const T**>(records);
}

} // namespace

InputStore::InputStore()
{
    // start_ and end_ are both passed to vnx_structArraySerialize, and start_'s streamId also
    // filters incoming streams in structDeserialize.
    vnx_SerializationModule_initOutput(&start_);
    vnx_SerializationModule_initFormat(&end_);
}

InputStore::~InputStore()
{
    clear();
}

void InputStore::clear()
{
    destroyRecords();
    // Only clear resets the batch count; a reshape through init keeps it.
    stored_ = 0;
}

void InputStore::destroyRecords()
{
    for (vnx_StructOutput_s* output : outputs_) {
        ModuleFactory::destroyOutput(output);
    }
    for (vnx_StructFormat_s* format : formats_) {
        ModuleFactory::destroyFormat(format);
    }
    outputs_.clear();
    formats_.clear();
    // With no records there are no default Formats, so a batch without Formats fits again only
    // after a reshape.
    defaultFormats_ = false;
}

template <class TypeOf, class WithFormat>
bool InputStore::shape(unsigned long n, TypeOf typeOf, WithFormat withFormat)
{
    // Old records go first, so a failed shape leaves the store empty rather than part old and part
    // new.
    destroyRecords();
    try {
        outputs_.assign(n, nullptr);
        formats_.assign(n, nullptr);
    } catch (const std::bad_alloc&) {
        destroyRecords();
        return false;
    }
    for (unsigned long i = 0; i < n; ++i) {
        const int type = typeOf(i);
        // A negative type leaves the slot empty, which the check below treats as failure; e.g. one
        // null entry in the outputs given to init fails the whole shape.
        if (type >= 0) {
            outputs_[i] = ModuleFactory::createOutput(static_cast<uint8_t>(type));
        }
        // withFormat decides per slot, and a slot that needs a Format but cannot get one also
        // fails the shape.
        if (outputs_[i] != nullptr && withFormat(i)) {
            formats_[i] = ModuleFactory::createFormat(static_cast<uint8_t>(type));
        }
        if (outputs_[i] == nullptr || (withFormat(i) && formats_[i] == nullptr)) {
            destroyRecords();
            return false;
        }
    }
    return true;
}

bool InputStore::init(unsigned long n, const vnx_StructOutput_s** outputs, const vnx_StructFormat_s** formats)
{
    // A positive count with no outputs cannot be shaped; emptying the store matches what a failed
    // shape leaves.
    if (n > 0 && outputs == nullptr) {
        destroyRecords();
        return false;
    }
    const bool shaped = shape(
        n, [&](unsigned long i) { return outputs[i] != nullptr ? int(outputs[i]->header.type) : -1; },
        [&](unsigned long i) { return formats == nullptr || formats[i] != nullptr; });
    // Formats made for a batch that came without any are marked as defaults, so that isValid
    // accepts later batches of the same shape without Formats.
    defaultFormats_ = shaped && formats == nullptr;
    return shaped;
}

bool InputStore::init(unsigned long n, vnx_StructOutput_s** outputs, vnx_StructFormat_s** formats)
{
    return init(n, asConst(outputs), asConst(formats));
}

bool InputStore::init(unsigned long n, const unsigned char* typeIds)
{
    if (n > 0 && typeIds == nullptr) {
        destroyRecords();
        return false;
    }
    return shape(
        n, [&](unsigned long i) { return int(typeIds[i]); }, [](unsigned long) { return true; });
}

bool InputStore::initFromModuleInput(const ModuleInterface* module, int id)
{
    if (module == nullptr || id < 0 || id >= module->getInputInterfaceCount()) {
        return false;
    }
    size_t count = 0;
    // The first call passes no room in order to learn the count; the second must fill the buffer
    // and report the same count, or nothing is shaped.
    module->getInputInterface(id, 0, nullptr, count);
    std::vector<unsigned char> typeIds(count);
    size_t again = 0;
    if (module->getInputInterface(id, count, typeIds.data(), again) != VNX_STATUS_SUCCESS || again != count) {
        return false;
    }
    return init(count, typeIds.data());
}

bool InputStore::initFromModuleOutput(const ModuleInterface* module, int id)
{
    if (module == nullptr) {
        return false;
    }
    const int interfaces = module->getOutputInterfaceCount();
    // A module without output interfaces accepts id 0 and leaves the store as it is.
    if (interfaces == 0 && id == 0) {
        return true;
    }
    if (id < 0 || id >= interfaces) {
        return false;
    }
    size_t count = 0;
    module->getOutputInterface(id, 0, nullptr, count);
    std::vector<unsigned char> typeIds(count);
    size_t again = 0;
    if (module->getOutputInterface(id, count, typeIds.data(), again) != VNX_STATUS_SUCCESS ||
        again != count) {
        return false;
    }
    return init(count, typeIds.data());
}

bool InputStore::isValid(unsigned long n, const vnx_StructOutput_s** outputs,
                         const vnx_StructFormat_s** formats) const
{
    if (n != outputs_.size()) {
        return false;
    }
    if (n > 0 && outputs == nullptr) {
        return false;
    }
    // A batch without Formats fits a store whose Formats are still the
    // defaults it was given for such a batch, so that a client that sends
    // none keeps the same records sample after sample.
    if (formats == nullptr && !defaultFormats_ && n > 0) {
        return false;
    }
    // Each incoming record must pass vnx_Struct_isSimilar against the stored one; a null incoming
    // record is compared as null.
    for (unsigned long i = 0; i < n; ++i) {
        if (!vnx_Struct_isSimilar(&outputs_[i]->header,
                                  outputs[i] != nullptr ? &outputs[i]->header : nullptr)) {
            return false;
        }
        if (formats == nullptr) {
            continue;
        }
        const vnx_StructFormat_s* format = formats[i];
        // A slot with no stored Format accepts only a null Format, and a slot with one needs a
        // similar Format.
        if (formats_[i] == nullptr ? format != nullptr
                                   : !vnx_Struct_isSimilar(&formats_[i]->header,
                                                           format != nullptr ? &format->header : nullptr)) {
            return false;
        }
    }
    return true;
}

bool InputStore::isValid(unsigned long n, vnx_StructOutput_s** outputs, vnx_StructFormat_s** formats) const
{
    return isValid(n, asConst(outputs), asConst(formats));
}

void InputStore::store(unsigned long n, const vnx_StructOutput_s** outputs,
                       const vnx_StructFormat_s** formats)
{
    // A batch that could not be given a place is not counted as stored.
    if (!isValid(n, outputs, formats) && !init(n, outputs, formats)) {
        return;
    }
    // Formats are copied only where both sides have one; without incoming Formats, the stored ones
    // keep their values.
    for (unsigned long i = 0; i < n; ++i) {
        vnx_StructOutput_copy(&outputs[i]->header, &outputs_[i]->header);
        if (formats_[i] != nullptr && formats != nullptr && formats[i] != nullptr) {
            vnx_StructFormat_copy(&formats[i]->header, &formats_[i]->header);
        }
    }
    // Real Formats have now overwritten any defaults, so batches without Formats no longer fit
    // until init reshapes.
    if (formats != nullptr) {
        defaultFormats_ = false;
    }
    ++stored_;
}

void InputStore::store(unsigned long n, vnx_StructOutput_s** outputs, vnx_StructFormat_s** formats)
{
    store(n, asConst(outputs), asConst(formats));
}

unsigned InputStore::retrieve(unsigned long& n, const vnx_StructOutput_s**& outputs,
                              const vnx_StructFormat_s**& formats)
{
    peek(n, outputs, formats);
    // Three stores followed by retrieve give 3, and a second retrieve straight after gives 0; the
    // pointers always show only the latest batch.
    const unsigned stored = stored_;
    stored_ = 0;
    return stored;
}

unsigned InputStore::retrieve(unsigned long& n, vnx_StructOutput_s**& outputs, vnx_StructFormat_s**& formats)
{
    const vnx_StructOutput_s** constOutputs = nullptr;
    const vnx_StructFormat_s** constFormats = nullptr;
    const unsigned stored = retrieve(n, constOutputs, constFormats);
    outputs = const_cast<vnx_StructOutput_s**>(constOutputs);
    formats = const_cast<vnx_StructFormat_s**>(constFormats);
    return stored;
}

void InputStore::peek(unsigned long& n, const vnx_StructOutput_s**& outputs,
                      const vnx_StructFormat_s**& formats) const
{
    n = outputs_.size();
    // The arrays point into the store and stay valid only until the next reshape or clear.
    outputs = asConst(const_cast<vnx_StructOutput_s**>(outputs_.data()));
    formats = asConst(const_cast<vnx_StructFormat_s**>(formats_.data()));
}

void InputStore::peek(unsigned long& n, vnx_StructOutput_s**& outputs, vnx_StructFormat_s**& formats) const
{
    n = outputs_.size();
    outputs = const_cast<vnx_StructOutput_s**>(outputs_.data());
    formats = const_cast<vnx_StructFormat_s**>(formats_.data());
}

int InputStore::structSerialize(unsigned long capacity, const vnx_Struct_s** records, unsigned long* count)
{
    size_t needed = 0;
    // The size is asked for only when the caller wants a count, and the status is returned
    // unchanged.
    const int status =
        vnx_structArraySerialize(outputs_.size(), asConst(outputs_.data()), asConst(formats_.data()), &start_,
                                 &end_, capacity, records, count != nullptr ? &needed : nullptr);
    if (count != nullptr) {
        *count = needed;
    }
    return status;
}

int InputStore::structDeserialize(const vnx_Struct_s* record)
{
    const int status = deserializer_.handle(record);
    // An inactive answer from the decoder is returned before the stream check.
    if (status == VNX_STATUS_WARNING_DECODE_INACTIVE) {
        return status;
    }
    // Another stream's records pass this store by.
    if (deserializer_.getStart().streamId != start_.streamId) {
        return VNX_STATUS_WARNING_DECODE_INACTIVE;
    }
    // Only a successfully handled record leads to a store; other statuses pass to the caller.
    if (status != VNX_STATUS_SUCCESS) {
        return status;
    }
    size_t n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    const int taken = deserializer_.retrieve(n, outputs, formats);
    // The status returned is the deserializer's, even when store could not shape the batch.
    if (taken == VNX_STATUS_SUCCESS) {
        store(n, outputs, formats);
    }
    return taken;
}

} // namespace vnx
