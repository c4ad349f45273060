// The part of the overlay manager the reporting thread runs: the pointer
// overlays follow the presenter's movement while the pointer button is held.

#include "overlays/PVExtraWindowManager.h"

void PVExtraWindowManager::screensChanged()
{
    const Lock lock(mutex_);
    screens_ = globals_.allScreens();
    if (frameInterval_) {
        pacer_.setFrame(frameInterval_());
    }
}

void PVExtraWindowManager::followPresenter(QPointF displacement)
{
    const Lock lock(mutex_);
    if (!waiting_.empty()) {
        // Made once the event before it is handled: a press shows the
        // overlays where it says, and this movement starts from there.
        waiting_.back() += displacement;
        return;
    }
    placeCenter(currentCenter_ + displacement, false);
    if (pacer_.offer(nowNs_())) {
        showMoveOfReportingThread(lock);
    } else {
        moveHeld_ = true;
    }
}

std::optional<int64_t> PVExtraWindowManager::dueTime() const
{
    const Lock lock(mutex_);
    return moveHeld_ ? pacer_.deadline() : std::nullopt;
}

void PVExtraWindowManager::showDueMove()
{
    const Lock lock(mutex_);
    const std::optional<int64_t> deadline = moveHeld_ ? pacer_.deadline() : std::nullopt;
    const int64_t now = nowNs_();
    if (deadline.has_value() && now >= *deadline) {
        showMoveOfReportingThread(lock);
        pacer_.sentHeld(now);
    }
}

void PVExtraWindowManager::presenterEventQueued()
{
    const Lock lock(mutex_);
    waiting_.emplace_back();
}

void PVExtraWindowManager::presenterEventHandled()
{
    const Lock lock(mutex_);
    if (waiting_.empty()) {
        return;
    }
    const QPointF displacement = waiting_.front();
    waiting_.pop_front();
    if (!displacement.isNull()) {
        placeCenter(currentCenter_ + displacement, false);
        showMoveOfReportingThread(lock);
        pacer_.sentHeld(nowNs_());
    }
}

void PVExtraWindowManager::showMoveOfReportingThread(const Lock&)
{
    moveHeld_ = false;
    if (pwcs_.has_value()) {
        for (const auto& controller : *pwcs_) {
            controller->setPointerCenter(currentCenter_);
        }
    }
    // The magnified capture draws with the toolkit: the main thread shows
    // it, at the centre of that moment.
    if (mwcs_.has_value()) {
        QMetaObject::invokeMethod(
            this, [this] { showCenter(); }, Qt::QueuedConnection);
    }
}
