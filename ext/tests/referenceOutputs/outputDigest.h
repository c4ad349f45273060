#pragma once

// Digests of the records the engine's roads put out, over their defined
// bytes only: every field, never a byte a record keeps as padding (those are
// left as they were, so a producer that copies a record made on its stack
// carries stray bytes there, and a digest over them would change from run to
// run).

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/record.h"
#include "sensorFusionMobile/mobileRecords.h"

namespace vnx::reference {

/// 64-bit FNV-1a over the bytes added, in order.
class Digest
{
  public:
    void add(const void* bytes, std::size_t size);
    template <class T> void addValue(const T& value) { add(&value, sizeof value); }
    std::uint64_t value() const { return hash_; }
    /// Sixteen lower-case hexadecimal digits.
    std::string hex() const;

  private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

/// The name of an output record type this digest knows the layout of, else
/// null.
const char* recordName(std::uint8_t type);

/// Adds the header fields (size, type, kind, version, instance id) and the
/// module fields of a record whose type recordName knows; false, nothing
/// added, for another type.
bool addRecord(Digest& digest, const vnx_StructOutput_s& record);

/// Adds every field of a mobile output record.
void addMobileOutput(Digest& digest, const vnx_Mobile_Output_s& out);

} // namespace vnx::reference
