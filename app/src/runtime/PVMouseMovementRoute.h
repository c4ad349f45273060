#pragma once

// Where the presenter's mouse movement (the pointer button not held) goes
// in the current button mode, decided on the main thread and read on the
// thread that reports the movement.

#include <cstdint>

enum class PVMouseMovementTarget : uint8_t
{
    /// It changes nothing (blackout and slide-show modes without control).
    Nowhere,
    /// The main thread handles it: it moves the overlays (magnifier), or
    /// gives control up (blackout and slide-show modes).
    MainThread,
    /// It moves the system pointer (cursor and highlighter modes), on the
    /// reporting thread: the main thread is not woken for it.
    Pointer,
};

struct PVMouseMovementRoute
{
    PVMouseMovementTarget target = PVMouseMovementTarget::MainThread;
    /// The pointer's movement per unit of the presenter's (speed scale ×
    /// movement factor); used with the Pointer target.
    double scale = 1.0;

    bool operator==(const PVMouseMovementRoute&) const = default;
};
