/*
 * Runs a presentation script by matching its exact source text to a role and an operation, then
 * performing that on PVPresentationControl. The table is built once, on first use. A source
 * differing from a known script in any character fails as unsupported. Success is whatever value
 * the backend's answer carries; its error text reaches the caller only when it is not null.
 */
#include "runtime/PVAppleScriptHelper.h"

#include "runtime/PVPresentationControl.h"

#include <QHash>

namespace {

// The role and operation one script source stands for.
struct Script
{
    PVPresentationRole role;
    PVPresentationOperation operation;
};

const QHash<QString, Script>& knownScripts()
{
    using H = PVAppleScriptHelper;
    using Op = PVPresentationOperation;
    constexpr PVPresentationRole first = PVPresentationRole::First;
    constexpr PVPresentationRole second = PVPresentationRole::Second;
    // A function-local static, built on the first call. The keynote scripts take the first role
    // and the ppt scripts the second.
    static const QHash<QString, Script> scripts = {
        {H::keynoteIsOpenOrNot(), {first, Op::Open}},
        {H::keynoteIsPlayingOrNot(), {first, Op::Playing}},
        {H::keynoteIsFrontmost(), {first, Op::Frontmost}},
        {H::keynotePlay(), {first, Op::Play}},
        {H::keynoteStop(), {first, Op::Stop}},
        {H::keynoteBlack(), {first, Op::Black}},
        {H::keynoteVersion(), {first, Op::Version}},
        {H::pptIsInstalledOrNot(), {second, Op::Installed}},
        {H::pptVersion(), {second, Op::Version}},
        {H::pptIsOpenOrNot(), {second, Op::Open}},
        {H::pptIsPlayingOrNot(), {second, Op::Playing}},
        {H::pptIsFrontmost(), {second, Op::Frontmost}},
        {H::pptPlay(), {second, Op::Play}},
        {H::pptStop(), {second, Op::Stop}},
        {H::pptBlack(), {second, Op::Black}},
        {H::pptPointerModeAuto(), {second, Op::AutomaticPointer}},
        {H::pptPointerModePaint(), {second, Op::Pen}},
        {H::pptWindowBounds(), {second, Op::WindowBounds}},
    };
    return scripts;
}

} // namespace

std::optional<PVScriptResult> PVAppleScriptHelper::runProcess(const QString& source,
                                                              QString* errorDescription)
{
    // Looked up by exact QString equality, so whitespace or line endings must match byte for byte.
    const auto script = knownScripts().constFind(source);
    const PVBackendAnswer answer = script != knownScripts().constEnd()
                                       ? PVPresentationControl::perform(script->role, script->operation)
                                       : PVBackendAnswer::none(QStringLiteral("unsupported script"));
    // Any value counts as success, whatever its type.
    if (answer.value.has_value()) {
        return PVScriptResult(*answer.value);
    }
    // A null error leaves the caller's variable untouched; an empty but non-null one is stored.
    if (errorDescription != nullptr && !answer.error.isNull()) {
        *errorDescription = answer.error;
    }
    return std::nullopt;
}
