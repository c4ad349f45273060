/*
 * Creates delegates: the shared one is allocated once with the program's upgrade facts and never
 * deleted; others own their facts or borrow given ones, and each releases its windows when
 * destroyed.
 */
#include "application/PVAppDelegate.h"

#include "ui/pages/PVMainViewModel.h"
#include "ui/window/PVMainWindowController.h"

#include <QMenu>
#include <QSystemTrayIcon>

PVAppDelegate& PVAppDelegate::shareInstance()
{
    static PVAppDelegate* const delegate =
        new PVAppDelegate(PVLaunchParts::application(), PVUpgradeFacts::shared());
    return *delegate;
}

PVAppDelegate::PVAppDelegate() : PVAppDelegate(PVLaunchParts::application()) {}

// upgrade_ points into ownUpgrade_, which the header declares first, so the owned facts exist
// before their address is taken.
PVAppDelegate::PVAppDelegate(PVLaunchParts parts)
    : launchParts(std::move(parts)), ownUpgrade_(std::make_unique<PVUpgradeFacts>()), upgrade_(ownUpgrade_.get())
{
}

PVAppDelegate::PVAppDelegate(PVLaunchParts parts, PVUpgradeFacts& upgrade)
    : launchParts(std::move(parts)), upgrade_(&upgrade)
{
}

PVAppDelegate::~PVAppDelegate()
{
    releaseWindows();
}
