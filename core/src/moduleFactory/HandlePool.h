#pragma once

// The objects of one exported plain-function family that clients hold by
// handle: made and freed through an instance pool, named by the values of a
// handle registry (HandleRegistry.h). The client's opaque pointer carries the
// value, never the object's address, so a finalized handle finds nothing,
// also when a later object was placed at the old address, and a value that
// was never handed out finds nothing either.
//
// `find` takes no lock and allocates nothing, so per-sample calls may use it;
// `create` and `destroy` take the pool's and the registry's locks.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "common/statusCode.h"
#include "moduleFactory/HandleRegistry.h"
#include "moduleFactory/StaticMemoryManager.h"

namespace vnx {

/// T: the object class; Opaque: the incomplete type whose pointer is the
/// client's handle type.
template <class T, class Opaque> class HandlePool
{
  public:
    using Handle = Opaque*;

    /// A pool whose handle values carry `tag` (handleTags.h).
    explicit HandlePool(std::uint8_t tag) noexcept : registry_(tag) {}
    HandlePool(const HandlePool&) = delete;
    HandlePool& operator=(const HandlePool&) = delete;

    /// Makes a T from `args`, lets `setUp` prepare it (it returns a status: a
    /// negative one destroys the object again) and registers it. On a status of
    /// 0 or more `*handle` is the new handle; on any failure nothing stays
    /// behind and `*handle` is not written. OUT_OF_MEMORY when memory runs out,
    /// INTERNAL_ERROR for any other exception.
    template <class SetUp, class... Args> int create(Handle* handle, SetUp&& setUp, Args&&... args) noexcept
    {
        T* object = nullptr;
        try {
            object = pool_.create(std::forward<Args>(args)...);
            if (object == nullptr) {
                return VNX_STATUS_OUT_OF_MEMORY;
            }
            const int status = setUp(*object);
            if (status < 0) {
                pool_.destroy(object);
                return status;
            }
            const HandleValue value = registry_.add(object);
            if (value == 0) {
                pool_.destroy(object);
                return VNX_STATUS_OUT_OF_MEMORY;
            }
            *handle = opaqueHandle<Opaque>(value);
            return status;
        } catch (const std::bad_alloc&) {
            discard(object);
            return VNX_STATUS_OUT_OF_MEMORY;
        } catch (...) {
            discard(object);
            return VNX_STATUS_INTERNAL_ERROR;
        }
    }

    /// The object of a live handle; null for null, a destroyed handle or any
    /// value this pool never handed out.
    T* find(Handle handle) const noexcept { return registry_.find(handleValueOf(handle)); }

    /// Unregisters and destroys the object of a live handle; false, and
    /// nothing happens, for any other value (null included).
    bool destroy(Handle handle) noexcept
    {
        T* object = registry_.remove(handleValueOf(handle));
        return object != nullptr && discard(object);
    }

    /// How many objects are live (made and not yet destroyed).
    std::size_t size() const { return pool_.size(); }

  private:
    bool discard(T* object) noexcept
    {
        try {
            return pool_.destroy(object);
        } catch (...) {
            return false;
        }
    }

    StaticMemoryManager<T, -1> pool_;
    HandleRegistry<T> registry_;
};

} // namespace vnx
