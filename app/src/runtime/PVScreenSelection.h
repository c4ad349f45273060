#pragma once

// Which screen counts as the presenter's primary one and which screens
// extend it. Nothing is kept: every call reads the provider's current
// screens anew. Main thread only.

#include "platform/PVScreen.h"
#include "platform/PVScreenProvider.h"

#include <QList>
#include <optional>

class PVScreenSelection
{
  public:
    PVScreenSelection() = delete;

    /// The presenter's primary screen (primaryScreenOf, which the run-time
    /// facts of the settings use too).
    static std::optional<PVScreen>
    primaryScreen(const PVScreenProvider& provider = PVScreenProvider::shared());
    /// Every screen but the primary one (extendedScreensOf).
    static std::optional<QList<PVScreen>>
    extendedScreens(const PVScreenProvider& provider = PVScreenProvider::shared());
};
