#include "runtime/PVPresentationControl.h"

#include "runtime/PVScriptResult.h"

namespace PVPresentationControl {

namespace {

bool answersYes(PVPresentationRole role, PVPresentationOperation operation)
{
    const PVBackendAnswer answer = perform(role, operation);
    return answer.value.has_value() && PVScriptResult(*answer.value).booleanValue();
}

/// The first role's open query checks that its program is installed; the
/// second role's program is asked that on its own, before anything else.
bool asksInstalledApart(PVPresentationRole role)
{
    return role == PVPresentationRole::Second;
}

} // namespace

PVBackendAnswer perform(PVPresentationRole role, PVPresentationOperation operation)
{
    // The copy keeps the backend alive should the call replace it.
    const std::shared_ptr<PVPresentationBackend> backend = PVPresentationBackends::backend(role);
    return backend->perform(operation);
}

void run(PVPresentationRole role, PVPresentationOperation operation)
{
    perform(role, operation);
}

bool isOpen(PVPresentationRole role)
{
    if (asksInstalledApart(role) && !answersYes(role, PVPresentationOperation::Installed)) {
        return false;
    }
    return answersYes(role, PVPresentationOperation::Open);
}

bool isPlaying(PVPresentationRole role)
{
    return answersYes(role, PVPresentationOperation::Playing);
}

bool isFrontmost(PVPresentationRole role)
{
    return answersYes(role, PVPresentationOperation::Frontmost);
}

bool isShowInFront(PVPresentationRole role)
{
    return isOpen(role) && isPlaying(role) && isFrontmost(role);
}

std::optional<PVPresentationRole> openRole()
{
    for (const PVPresentationRole role : {PVPresentationRole::First, PVPresentationRole::Second}) {
        if (isOpen(role)) {
            return role;
        }
    }
    return std::nullopt;
}

std::optional<QString> version(PVPresentationRole role)
{
    if (!answersYes(role, PVPresentationOperation::Installed)) {
        return std::nullopt;
    }
    const PVBackendAnswer answer = perform(role, PVPresentationOperation::Version);
    return answer.value.has_value() ? PVScriptResult(*answer.value).stringValue() : std::nullopt;
}

QRectF showWindow(PVPresentationRole role)
{
    const PVBackendAnswer answer = perform(role, PVPresentationOperation::WindowBounds);
    if (!answer.value.has_value()) {
        return QRectF(0, 0, 0, 0);
    }
    const PVScriptResult bounds(*answer.value);
    const qint64 left = bounds.int32ItemAt(1);
    const qint64 top = bounds.int32ItemAt(2);
    const qint64 right = bounds.int32ItemAt(3);
    const qint64 bottom = bounds.int32ItemAt(4);
    // 64-bit differences: bounds far apart give their true extent instead of
    // a wrapped 32-bit one.
    return QRectF(static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
                  static_cast<double>(bottom - top));
}

} // namespace PVPresentationControl
