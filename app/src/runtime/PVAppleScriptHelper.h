#pragma once

// The presentation programs' scripts, byte for byte, and a runner for them:
// it recognises a source and performs its operation on the backend of the
// program's role (PVPresentationControl, where the runtime asks by role and
// operation). No state: every call runs anew, synchronously, on the caller's
// thread (the main thread).

#include "runtime/PVScriptResult.h"

#include <QString>
#include <optional>

class PVAppleScriptHelper
{
  public:
    PVAppleScriptHelper() = delete;

    /// Runs `source`: the result, or nothing when it failed. On failure the
    /// reason is stored through `errorDescription` when there is one to store
    /// and the pointer is not null; otherwise the variable stays untouched.
    /// A source that is none of the scripts below fails as "unsupported
    /// script".
    static std::optional<PVScriptResult> runProcess(const QString& source, QString* errorDescription);

    // The first role's scripts: booleans, then actions.
    static const QString& keynoteIsOpenOrNot();
    static const QString& keynoteIsPlayingOrNot();
    static const QString& keynoteIsFrontmost();
    static const QString& keynotePlay();
    static const QString& keynoteStop();
    static const QString& keynoteBlack();
    /// Its version as text.
    static const QString& keynoteVersion();

    // The second role's scripts: booleans, the version text, actions,
    // and the bounds of the show's window as a list of four integers.
    static const QString& pptIsInstalledOrNot();
    static const QString& pptVersion();
    static const QString& pptIsOpenOrNot();
    static const QString& pptIsPlayingOrNot();
    static const QString& pptIsFrontmost();
    static const QString& pptPlay();
    static const QString& pptStop();
    static const QString& pptBlack();
    static const QString& pptPointerModeAuto();
    static const QString& pptPointerModePaint();
    static const QString& pptWindowBounds();
};
