#include "update/PVNetworkReachability.h"

#include <QNetworkInformation>

// The shared monitor of PVReachabilityMonitor is kept here, beside the
// platform's monitor it falls back to, so the interface knows nothing of its
// implementation.

namespace {

PVReachabilityMonitor* installed = nullptr;

} // namespace

PVReachabilityMonitor& PVReachabilityMonitor::sharedManager()
{
    if (installed != nullptr) {
        return *installed;
    }
    // Never destroyed: the platform's backend may outlive the application
    // object at exit.
    static PVNetworkReachability* platform = new PVNetworkReachability;
    return *platform;
}

PVReachabilityMonitor* PVReachabilityMonitor::setSharedManager(PVReachabilityMonitor* monitor)
{
    PVReachabilityMonitor* previous = installed;
    installed = monitor;
    return previous;
}

PVNetworkReachability::PVNetworkReachability(QObject* parent) : PVReachabilityMonitor(parent) {}

void PVNetworkReachability::startWatching()
{
    // The default backend of Linux is NetworkManager's; any backend that
    // knows reachability will do when that one cannot load.
    hasBackend_ = QNetworkInformation::loadDefaultBackend() ||
                  QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (hasBackend_) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this] { reportChange(); });
    }
}

PVReachabilityStatus PVNetworkReachability::status() const
{
    const QNetworkInformation* information = hasBackend_ ? QNetworkInformation::instance() : nullptr;
    if (information == nullptr) {
        return isMonitoring() ? PVReachabilityStatus::Reachable : PVReachabilityStatus::Unknown;
    }
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return PVReachabilityStatus::Unknown;
    case QNetworkInformation::Reachability::Disconnected:
        return PVReachabilityStatus::NotReachable;
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        return PVReachabilityStatus::Reachable;
    }
    return PVReachabilityStatus::Unknown;
}
