#pragma once

// The instances behind the vnx_ActivityTracker_ handles: made and freed
// through a pool, named by handle values (HandlePool.h), never by address.

#include "activity/ActivityTracker.h"
#include "activity/activityTrackerApi.h"
#include "moduleFactory/HandlePool.h"
#include "moduleFactory/handleTags.h"

namespace vnx::activity {

using ActivityTrackerPool = HandlePool<ActivityTracker, vnx_ActivityTracker_s>;

/// Built on first use, so a client's static initialiser may already create
/// trackers; torn down at exit.
inline ActivityTrackerPool& trackerPool()
{
    static ActivityTrackerPool instances(handleTag::kActivityTracker);
    return instances;
}

/// The tracker behind a live handle, else null.
inline ActivityTracker* trackerOf(vnx_ActivityTracker_Handle handle) noexcept
{
    return trackerPool().find(handle);
}

} // namespace vnx::activity
