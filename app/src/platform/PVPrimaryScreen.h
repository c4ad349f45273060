#pragma once

// Which screen counts as the presenter's primary one and which screens
// extend it, from a provider's current screens. Nothing is kept: every call
// reads the screens anew. Main thread only.

#include "platform/PVScreen.h"
#include "platform/PVScreenProvider.h"

#include <QList>
#include <optional>

/// A laptop's own panel first, else the screen at the origin, else (with
/// the Alert "No reasonable screen!") the main screen; nothing without
/// screens.
std::optional<PVScreen> primaryScreenOf(const PVScreenProvider& provider);

/// Every screen but the primary one, in the provider's order; nothing
/// without screens.
std::optional<QList<PVScreen>> extendedScreensOf(const PVScreenProvider& provider);
