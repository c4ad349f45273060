#pragma once

// Counts heap allocations of the whole test or benchmark program, so a check
// can show that per-sample work allocates nothing, and makes them fail on
// request, so a check can show that running out of memory is answered inside
// the library. Linking this library replaces the global allocation
// functions; the count only grows.

#include <cstddef>

namespace vnx::test {

/// Number of calls to any form of global operator new, and (except under
/// AddressSanitizer, which owns them) to malloc, calloc and realloc, so far.
long allocationCount() noexcept;

/// Whether malloc, calloc and realloc are counted in this build.
bool countsCAllocations() noexcept;

/// Allocations made while running `work`.
template <typename Work> long allocationsDuring(Work&& work)
{
    const long before = allocationCount();
    work();
    return allocationCount() - before;
}

/// Every global operator new throws std::bad_alloc (the nothrow forms give
/// null) while the object lives.
class FailingAllocations
{
  public:
    FailingAllocations() noexcept;
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

/// While the object lives, global operator new grants at most `bytes` in all
/// (blocks freed meanwhile are not given back); a request beyond what is
/// left throws std::bad_alloc (the nothrow forms give null), as a memory
/// limit of the process would. Unlike an address-space limit it holds under
/// AddressSanitizer too.
class AllocationLimit
{
  public:
    explicit AllocationLimit(std::size_t bytes) noexcept;
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

} // namespace vnx::test
