#pragma once

// One event filter of a kind on the whole application: made with the
// application as its parent, so it lives as long as the application.

#include <QCoreApplication>
#include <QString>

/// Installs a `Filter` (a QObject constructible from its parent) as an event
/// filter of the application; once: a later call finds it there and does
/// nothing, as does a call without an application.
template <typename Filter> void PVInstallApplicationFilter()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || application->findChild<Filter*>(QString(), Qt::FindDirectChildrenOnly)) {
        return;
    }
    application->installEventFilter(new Filter(application));
}
