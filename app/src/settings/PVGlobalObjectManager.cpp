/*
 * Keeps a cached copy of the screen layout (all screens, their combined space, the primary screen
 * and the extended ones) and refreshes it whenever the screen provider signals a change, then
 * emits screensUpdated. The free functions map a point through that cached space into desktop
 * coordinates.
 */
#include "settings/PVGlobalObjectManager.h"

#include "platform/PVPrimaryScreen.h"
#include "platform/PVScreenProvider.h"

#include <QCoreApplication>

PVGlobalObjectManager& PVGlobalObjectManager::sharedInstance()
{
    // Made on the first call and parented to the application object.
    static PVGlobalObjectManager* manager = new PVGlobalObjectManager(PVScreenProvider::shared(), qApp);
    return *manager;
}

PVGlobalObjectManager::PVGlobalObjectManager(PVScreenProvider& screens, QObject* parent)
    : QObject(parent), screens_(screens)
{
    connect(&screens_, &PVScreenProvider::changed, this,
            &PVGlobalObjectManager::didChangeScreenParameterNotificationAction);
    // Filled here so that the getters hold the layout before any change signal arrives.
    updateScreenProperties();
}

void PVGlobalObjectManager::updateScreenProperties()
{
    allScreens_ = screens_.screens();
    screenSpace_ = screens_.space();
    primaryScreen_ = primaryScreenOf(screens_);
    // With no extended screens, the list is left empty.
    extendedScreens_ = extendedScreensOf(screens_).value_or(QList<PVScreen>());
    emit screensUpdated();
}

QPointF PVFlipPointOnPrimaryScreen(double x, double y)
{
    return PVFlipPointOnPrimaryScreen(x, y, PVGlobalObjectManager::sharedInstance());
}

QPointF PVFlipPointOnPrimaryScreen(double x, double y, const PVGlobalObjectManager& manager)
{
    return manager.screenSpace().toDesktop(QPointF(x, y));
}
