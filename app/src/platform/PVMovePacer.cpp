/*
 * Paces pointer moves using the time of the last move sent and a flag for a held position.
 */
#include "platform/PVMovePacer.h"

bool PVMovePacer::offer(int64_t nowNs)
{
    // With a 16 ms frame, a report arriving 12 ms or more after the last send goes out at once.
    if (!lastSentNs_.has_value() || nowNs - *lastSentNs_ >= frameNs_ * 3 / 4) {
        lastSentNs_ = nowNs;
        holding_ = false;
        return true;
    }
    holding_ = true;
    return false;
}

std::optional<int64_t> PVMovePacer::deadline() const
{
    if (!holding_ || !lastSentNs_.has_value()) {
        return std::nullopt;
    }
    return *lastSentNs_ + frameNs_;
}

void PVMovePacer::sentHeld(int64_t nowNs)
{
    lastSentNs_ = nowNs;
    holding_ = false;
}
