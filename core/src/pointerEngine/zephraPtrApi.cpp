/*
 * Implements the flat C entry points of the pointer engine over one process-wide handle pool, so
 * clients hold handle values rather than engine addresses. Every call except init and trace first
 * resolves its handle through zephraPtrEngineOf, which looks it up in that pool, and rejects a
 * null or non-live handle before any engine is touched. Calls on a live engine run inside
 * vnx::guardStatus, and zephraPtr_run checks the command and result, then dispatches the command
 * code to the matching engine method.
 */
#include "moduleFactory/HandlePool.h"
#include "moduleFactory/handleTags.h"
#include "moduleFactory/flatApiGuard.h"
#include "pointerEngine/ZephraPtr.h"

using vnx::ZephraPtr;

namespace {

/// The engines of the flat API; clients hold handle values, not addresses.
vnx::HandlePool<ZephraPtr, ZephraPtr>& engines()
{
    // Built on first use as a function-local static; every handle of this API is created in,
    // looked up in and destroyed through this one pool.
    static vnx::HandlePool<ZephraPtr, ZephraPtr> pool(vnx::handleTag::kPointerEngine);
    return pool;
}

/// Runs `call` on the engine of a live handle: -1001 for null, -2 for a
/// handle that is not live, which is not followed.
template <class Call> int withEngine(ZephraPtr* handle, Call&& call) noexcept
{
    // Null is tested before the pool lookup so that it gets its own status instead of the one for
    // a non-live handle.
    if (handle == nullptr)
        return ZEPHRA_PTR_ERROR_NULL_HANDLE;
    ZephraPtr* engine = vnx::zephraPtrEngineOf(handle);
    if (engine == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    // The engine reference is used only inside the guarded call, after the lookup has shown the
    // handle is live.
    return vnx::guardStatus([&] { return call(*engine); });
}

} // namespace

ZephraPtr* vnx::zephraPtrEngineOf(ZephraPtr* handle) noexcept
{
    return engines().find(handle);
}

extern "C" int zephraPtr_init(ZephraPtr_TimeSource timeSource, ZephraPtr** handle)
{
    // A null place is rejected first; *handle is then cleared so that every later failure leaves
    // the caller holding null.
    if (handle == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *handle = nullptr;
    if (timeSource == nullptr)
        return ZEPHRA_PTR_ERROR_NULL_TIME_SOURCE;
    // The pool builds the engine from timeSource and writes its handle value to *handle; the
    // lambda answers 0 for the new engine.
    return engines().create(handle, [](ZephraPtr&) { return 0; }, timeSource);
}

extern "C" int zephraPtr_exit(ZephraPtr* handle)
{
    if (handle == nullptr)
        return ZEPHRA_PTR_ERROR_NULL_HANDLE;
    // Only a handle that destroy finds live answers 0; any other non-null handle answers
    // INVALID_PARAMETER.
    return engines().destroy(handle) ? 0 : VNX_STATUS_INVALID_PARAMETER;
}

extern "C" int zephraPtr_getConfig(ZephraPtr* handle, ZephraPtr_Config* config)
{
    return withEngine(handle, [&](ZephraPtr& engine) -> int {
        // config is checked inside the lambda, so a bad handle is reported ahead of a null config.
        return config != nullptr ? engine.getConfig(*config) : VNX_STATUS_INVALID_PARAMETER;
    });
}

extern "C" int zephraPtr_setConfig(ZephraPtr* handle, const ZephraPtr_Config* config)
{
    return withEngine(handle, [&](ZephraPtr& engine) -> int {
        return config != nullptr ? engine.setConfig(*config) : VNX_STATUS_INVALID_PARAMETER;
    });
}

extern "C" int zephraPtr_run(ZephraPtr* handle, const ZephraPtr_Command* command,
                             ZephraPtr_ProcessResult* result)
{
    return withEngine(handle, [&](ZephraPtr& engine) -> int {
        if (command == nullptr)
            return VNX_STATUS_INVALID_PARAMETER;
        // The range check comes before the result check, so an unknown code with a null result
        // still answers UNKNOWN_COMMAND.
        if (command->code > ZEPHRA_PTR_TICK)
            return ZEPHRA_PTR_ERROR_UNKNOWN_COMMAND;
        // The bodyframe command is the only one that never writes a result, so it alone may pass
        // null; every other case dereferences result.
        if (result == nullptr && command->code != ZEPHRA_PTR_PROCESS_DELTA_BODYFRAME)
            return VNX_STATUS_INVALID_PARAMETER;
        // Each case reads only the member of data that belongs to its command code.
        const auto& d = command->data;
        switch (command->code) {
        case ZEPHRA_PTR_PROCESS_DELTA:
            return engine.processDelta(d.delta, *result);
        case ZEPHRA_PTR_PROCESS_DELTA_HINTED:
            return engine.processDeltaHinted(d.hinted, *result);
        case ZEPHRA_PTR_PROCESS_DELTA_USERFRAME:
            return engine.processDeltaUserframe(d.userframe, *result);
        case ZEPHRA_PTR_PROCESS_DELTA_BODYFRAME:
            return engine.processDeltaBodyframe(d.bodyframe);
        case ZEPHRA_PTR_PROCESS_DELTA_USERFRAME_CAMERA:
            return engine.processDeltaUserframeCamera(d.camera, *result);
        case ZEPHRA_PTR_FORCE_LOCATION:
            return engine.forceLocation(d.forceLocation, *result);
        case ZEPHRA_PTR_FORCE_HIDE:
            return engine.forceHide(*result);
        case ZEPHRA_PTR_FORCE_SHOW:
            return engine.forceShow(*result);
        case ZEPHRA_PTR_RECENTER:
            return engine.recenter(*result);
        case ZEPHRA_PTR_REPORT_IDLE:
            return engine.reportIdle(*result);
        case ZEPHRA_PTR_GET_LOCATION:
            return engine.getLocation(*result);
        case ZEPHRA_PTR_SET_BOUNDS:
            return engine.setBounds(d.setBounds, *result);
        // Any code that passes the range check and matches no case above runs tick.
        default:
            return engine.tick(*result);
        }
    });
}

extern "C" void zephraPtr_trace(int level, ZephraPtr_TraceCallback callback)
{
    // Tracing is process-wide and static, so it needs no handle and works before any engine
    // exists.
    ZephraPtr::trace(level, callback);
}
