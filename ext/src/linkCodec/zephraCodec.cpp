// The exported codec functions: the two dispatchers and one thin function per
// message type, all driven by the message table.

#include <cstdint>
#include <cstring>

#include "linkCodec/decodeRoutes.h"
#include "linkCodec/messageTable.h"
#include "linkCodec/zephraMessage.h"

namespace vnx::linkCodec {
namespace {

constexpr int kDecoded = 0;
constexpr int kNothingToDo = -1;
constexpr int kNullArgument = -2;
constexpr int kTooShort = -24;
constexpr int kUnknownReport = -26;
constexpr int kVersionUnsupported = -27;

constexpr uint8_t kHostSource = 0;

enum class Caller
{
    Dispatcher,
    Direct,
};

uint8_t* bytesOf(zephra_message* message)
{
    return reinterpret_cast<uint8_t*>(message);
}

// The whole argument names the version: cut to its low byte, 256 or -256
// would pass for version 0 and 257 for version 1.
bool isKnownVersion(int version)
{
    return version >= 0 && version < kVersionCount;
}

// Precondition: `type` must index kMessageLayouts; the dispatcher passes a routed code and each
// per-type decoder passes its own. The checks run in this order: null pointers, version, whether
// the type has a form in that version, length, report id, sub-id. Only when all of them pass are
// the form's fields decoded into the message bytes.
int decodeAs(uint32_t type, const uint8_t* report, int length, zephra_message* message, int versionArg,
             Caller caller)
{
    if (report == nullptr || message == nullptr) {
        return kNullArgument;
    }
    // The message keeps the version it was asked for where its byte can hold
    // it, also when the version is then refused.
    if (versionArg >= 0 && versionArg <= UINT8_MAX) {
        message->protocolVersion = static_cast<uint8_t>(versionArg);
    }
    if (!isKnownVersion(versionArg)) {
        return kVersionUnsupported;
    }
    // The cast is exact here because isKnownVersion has kept the value below kVersionCount.
    const auto version = static_cast<uint8_t>(versionArg);
    const MessageLayout& layout = kMessageLayouts[type];
    const Form& form = layout.forms[version];
    if (!form.exists()) {
        return kVersionUnsupported;
    }
    if (length < form.length) {
        return kTooShort;
    }
    if (report[0] != form.reportId) {
        return kUnknownReport;
    }
    // Header bytes are copied before the sub-id check, so a report refused with -26 for its sub-id
    // still leaves its length, destination and source in the message. Per-type decoders copy them
    // only when the layout asks for it with headerWhenDirect.
    if (version == 2 && (caller == Caller::Dispatcher || layout.headerWhenDirect)) {
        message->length = report[1];
        message->destination = report[2];
        message->source = report[3];
    }
    // A negative subId means the form has no sub-id byte to match.
    if (form.subId >= 0 && report[subIdByte(version)] != form.subId) {
        return kUnknownReport;
    }
    decodeFields(form.fields, report, bytesOf(message));
    return kDecoded;
}

// Per-type encoders call this directly, so it sets the source byte itself before it checks `out`.
int encodeAs(uint32_t type, zephra_message* message, uint8_t* out, int capacity)
{
    if (message == nullptr) {
        return kNullArgument;
    }
    message->source = kHostSource;
    if (out == nullptr) {
        return kNullArgument;
    }
    const uint8_t version = message->protocolVersion;
    // The version is unsigned, so only the upper bound needs checking.
    if (version >= kVersionCount) {
        return kVersionUnsupported;
    }
    const Form& form = kMessageLayouts[type].forms[version];
    if (!form.exists()) {
        return kVersionUnsupported;
    }
    if (capacity < form.length) {
        return kTooShort;
    }
    out[0] = form.reportId;
    // Unlike decoding, encoding always writes the version-2 header, using the form's fixed length
    // as the length byte.
    if (version == 2) {
        out[1] = form.length;
        out[2] = message->destination;
        out[3] = message->source;
    }
    if (form.subId >= 0) {
        out[subIdByte(version)] = static_cast<uint8_t>(form.subId);
    }
    encodeFields(form.fields, bytesOf(message), out);
    // The answer is the form's length, which is also the minimum capacity checked above.
    return form.length;
}

} // namespace
} // namespace vnx::linkCodec

using vnx::linkCodec::Caller;
using vnx::linkCodec::DecodeRoutes;
using vnx::linkCodec::kDecodeRoutes;

extern "C" int zephra_decode_message(const uint8_t* report, int length, zephra_message* message,
                                     int versionArg)
{
    using namespace vnx::linkCodec;
    if (report == nullptr || message == nullptr) {
        return kNullArgument;
    }
    if (length <= 0) {
        return kNothingToDo;
    }
    if (!isKnownVersion(versionArg)) {
        return kVersionUnsupported;
    }
    const auto version = static_cast<uint8_t>(versionArg);
    // byReport gives one of three things: kUnknown, a type code, or a value at or above kBySubId
    // that picks a sub-id table. Reading report[0] is allowed because length was checked to be
    // positive above.
    int16_t type = kDecodeRoutes.byReport[version][report[0]];
    if (type >= DecodeRoutes::kBySubId) {
        // The sub-id must be inside the report before it can name the type.
        const unsigned at = subIdByte(version);
        // The sub-id at byte `at` exists only when length exceeds `at`; a report of exactly `at`
        // bytes ends just before it and answers -24.
        if (static_cast<unsigned>(length) <= at) {
            return kTooShort;
        }
        type = kDecodeRoutes.bySubId[type - DecodeRoutes::kBySubId][report[at]];
    }
    if (type == DecodeRoutes::kUnknown) {
        return kUnknownReport;
    }
    // The routed type is written before decodeAs runs, so a report decodeAs then refuses still
    // keeps its type code.
    message->messageType = static_cast<uint32_t>(type);
    return decodeAs(static_cast<uint32_t>(type), report, length, message, versionArg, Caller::Dispatcher);
}

extern "C" int zephra_encode_message(zephra_message* message, uint8_t* out, int capacity)
{
    using namespace vnx::linkCodec;
    if (message == nullptr) {
        return kNullArgument;
    }
    // Set here as well as in encodeAs, so that the -1 answers below also leave source 0.
    message->source = kHostSource;
    if (out == nullptr) {
        return kNullArgument;
    }
    const uint32_t type = message->messageType;
    // Codes past the table and incoming types answer -1 without writing anything to `out`.
    if (type >= kMessageLayouts.size() || kMessageLayouts[type].direction != Direction::Out) {
        return kNothingToDo;
    }
    return encodeAs(type, message, out, capacity);
}

// Expanded once per table entry: incoming types get a decoder that calls decodeAs as a direct
// caller and never sets messageType, and outgoing types get an encoder.
#define ZEPHRA_DEFINE_IN(Name)                                                                               \
    extern "C" int zephra_decode##Name(const uint8_t* report, int length, zephra_message* message,           \
                                       int version)                                                          \
    {                                                                                                        \
        return vnx::linkCodec::decodeAs(zephra_type##Name, report, length, message, version,                 \
                                        Caller::Direct);                                                     \
    }
#define ZEPHRA_DEFINE_OUT(Name)                                                                              \
    extern "C" int zephra_encode##Name(zephra_message* message, uint8_t* out, int capacity)                  \
    {                                                                                                        \
        return vnx::linkCodec::encodeAs(zephra_type##Name, message, out, capacity);                          \
    }
// The entry's direction token is pasted on to select ZEPHRA_DEFINE_IN or ZEPHRA_DEFINE_OUT.
#define ZEPHRA_DEFINE(code, Name, dir) ZEPHRA_DEFINE_##dir(Name)
ZEPHRA_MESSAGE_TYPES(ZEPHRA_DEFINE)
