/*
 * Forwards both screen queries unchanged to primaryScreenOf and extendedScreensOf, adding no logic
 * of its own.
 */
#include "runtime/PVScreenSelection.h"

#include "platform/PVPrimaryScreen.h"

std::optional<PVScreen> PVScreenSelection::primaryScreen(const PVScreenProvider& provider)
{
    return primaryScreenOf(provider);
}

std::optional<QList<PVScreen>> PVScreenSelection::extendedScreens(const PVScreenProvider& provider)
{
    return extendedScreensOf(provider);
}
