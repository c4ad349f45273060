#pragma once

// Where the presenter's mouse movement (the pointer button not held) goes
// in the current button mode, decided on the main thread and read on the
// thread that reports the movement.

#include <cstdint>
#include <optional>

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
    /// The pointer overlays' movement per unit of the presenter's while the
    /// pointer button is held; with it the reporting thread moves them, as
    /// it moves the system pointer. Without it the main thread does.
    std::optional<double> overlayScale;

    bool operator==(const PVMouseMovementRoute&) const = default;
};
