/*
 * Picks the primary screen by a fixed order of preference and lists the rest. Each call reads the
 * provider's screens anew, and extendedScreensOf also calls primaryScreenOf, so its screens are
 * read twice.
 */
#include "platform/PVPrimaryScreen.h"

#include "log/DXLog.h"

std::optional<PVScreen> primaryScreenOf(const PVScreenProvider& provider)
{
    const QList<PVScreen> screens = provider.screens();
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    for (const PVScreen& screen : screens) {
        if (screen.builtIn) {
            return screen;
        }
    }
    for (const PVScreen& screen : screens) {
        // This is an exact comparison: only a frame that starts precisely at the coordinate origin
        // matches.
        if (screen.frame.x() == 0.0 && screen.frame.y() == 0.0) {
            return screen;
        }
    }
    DXLogWarn("No reasonable screen!");
    // This can still be nothing when the provider reports no main screen.
    return provider.mainScreen();
}

std::optional<QList<PVScreen>> extendedScreensOf(const PVScreenProvider& provider)
{
    const QList<PVScreen> screens = provider.screens();
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<PVScreen> primary = primaryScreenOf(provider);
    QList<PVScreen> extended;
    for (const PVScreen& screen : screens) {
        // Screens are matched by display number; with no primary, every screen is returned.
        if (!primary.has_value() || screen.displayID != primary->displayID) {
            extended.append(screen);
        }
    }
    return extended;
}
