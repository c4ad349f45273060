/*
 * Starts watching once, queues a first state report, then forwards later changes only while
 * monitoring.
 */
#include "update/PVReachabilityMonitor.h"

#include <QPointer>
#include <QTimer>

PVReachabilityMonitor::PVReachabilityMonitor(QObject* parent) : QObject(parent) {}

void PVReachabilityMonitor::startMonitoring()
{
    if (monitoring_) {
        return;
    }
    monitoring_ = true;
    startWatching();
    // Queued, so listeners connected right after this call still get the first report.
    QTimer::singleShot(0, this, [this] { emit reachabilityChanged(status()); });
}

void PVReachabilityMonitor::reportChange()
{
    if (monitoring_) {
        emit reachabilityChanged(status());
    }
}
