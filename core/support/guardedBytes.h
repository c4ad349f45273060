#pragma once

// A block of bytes that ends where memory without any access begins, so a
// test proves that code stays inside the size a record declares.
//
// The block starts on an 8-byte boundary (records are read through their
// 8-byte aligned header) and ends at most 7 bytes before a page mapped
// without access. Those few bytes between the block's end and the page hold
// a known pattern, which shows a write past the end in any build; in the
// address-sanitizer build they are poisoned too, so a read of even one byte
// past the end stops the test there.

#include "support/sanitizers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if KINEMORA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace vnx::testsupport {

class GuardedBytes
{
  public:
    static constexpr std::uint8_t kPattern = 0xE5;

    /// `size` bytes, all 0, whose last byte is the last one that may be
    /// touched.
    explicit GuardedBytes(std::size_t size) : size_(size)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t usable = (size / page + 1) * page;
        length_ = usable + page;
        void* mapped = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("no memory for guarded bytes");
        base_ = static_cast<std::uint8_t*>(mapped);
        std::uint8_t* const guard = base_ + usable;
        if (mprotect(guard, page, PROT_NONE) != 0) {
            munmap(base_, length_);
            throw std::runtime_error("guard page refused");
        }
        data_ = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(guard - size) &
                                                ~std::uintptr_t{7});
        slack_ = static_cast<std::size_t>(guard - (data_ + size));
        std::memset(data_ + size, kPattern, slack_);
#if KINEMORA_ADDRESS_SANITIZER
        ASAN_POISON_MEMORY_REGION(data_ + size, slack_);
#endif
    }
    ~GuardedBytes()
    {
#if KINEMORA_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(data_ + size_, slack_);
#endif
        munmap(base_, length_);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::uint8_t* data()
    {
        return data_;
    }
    std::size_t size() const
    {
        return size_;
    }

    /// The bytes seen as a record type, which may be larger than the block:
    /// only its first size() bytes may be touched.
    template <class T> T* as()
    {
        return reinterpret_cast<T*>(data_);
    }

    /// Copies the first size() bytes of `object` in.
    template <class T> void fillFrom(const T& object)
    {
        std::memcpy(data_, &object, size_ < sizeof(T) ? size_ : sizeof(T));
    }

    /// Whether the block holds the same bytes as `other` (size() of them).
    bool sameAs(const std::uint8_t* other) const
    {
        return std::memcmp(data_, other, size_) == 0;
    }

    /// Whether the bytes between the block's end and the guard page still
    /// hold the pattern: false when something wrote past the end.
    bool nothingWrittenPastTheEnd() const
    {
#if KINEMORA_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(data_ + size_, slack_);
#endif
        bool intact = true;
        for (std::size_t i = 0; i < slack_; ++i)
            intact = intact && data_[size_ + i] == kPattern;
#if KINEMORA_ADDRESS_SANITIZER
        ASAN_POISON_MEMORY_REGION(data_ + size_, slack_);
#endif
        return intact;
    }

  private:
    std::size_t size_;
    std::size_t length_ = 0;
    std::size_t slack_ = 0;
    std::uint8_t* base_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

} // namespace vnx::testsupport
