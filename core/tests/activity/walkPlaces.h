#pragma once

// The places and gaits on which the step count is measured as walks start
// and stop: a walk on the trunk, in a trouser pocket and in a hand (phone),
// on a wrist that swings with the stride (watch), and a run on the trunk.

#include <cstdint>

#include "bodyMotion.h"

namespace vnx::activitytest {

struct WalkPlace
{
    const char* name;
    std::int32_t device; ///< 0 phone, 1 watch
    BodyMotion motion;
};

inline const WalkPlace kWalkPlaces[] = {
    {"trunk walk 1.8 Hz", 0, {Movement::Walk, Carriage::Trunk, 1.8, 2.2, 2.0}},
    {"pocket walk 2.0 Hz", 0, {Movement::Walk, Carriage::Pocket, 2.0, 2.5, 2.0}},
    {"hand walk 1.8 Hz", 0, {Movement::Walk, Carriage::Hand, 1.8, 2.2, 2.0}},
    {"swinging wrist walk 1.8 Hz", 1, {Movement::Walk, Carriage::SwingingWrist, 1.8, 2.2, 2.0}},
    {"trunk run 2.8 Hz", 0, {Movement::Run, Carriage::Trunk, 2.8, 12.0, 5.0}},
};

/// The same device standing still where the place carries it.
inline BodyMotion standing(const BodyMotion& m)
{
    return {Movement::Still, m.carriage};
}

} // namespace vnx::activitytest
