#pragma once

// The promise of every handle family of the flat API: a handle that was
// handed out once is never handed out again, whatever the allocator does
// with the memory behind it, so a stale copy of it can never name a later
// object.

#include <set>

namespace vnx::testsupport {

/// Makes and destroys one object `cycles` times, through `create` (returns
/// the new handle, null on failure) and `destroy` (takes it). Returns how many
/// of the handles were null or had been handed out before: 0 is right.
template <class Create, class Destroy> int reusedHandles(int cycles, Create&& create, Destroy&& destroy)
{
    std::set<const void*> given;
    int reused = 0;
    for (int i = 0; i < cycles; ++i) {
        const auto handle = create();
        if (handle == nullptr || !given.insert(handle).second)
            ++reused;
        destroy(handle);
    }
    return reused;
}

} // namespace vnx::testsupport
