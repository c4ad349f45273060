#pragma once

// When the moves of the pointer go to the X server: about one a display
// frame, each with the newest position, while the presenter reports faster
// (125 Hz) than a screen shows frames (typically 60 Hz): a move the screen
// never shows costs the program and the server a wake-up each.
//
// A position that comes at least three quarters of a frame after the last
// move goes out at once; one that comes sooner is held, and goes out a
// frame after the last move unless a newer one took its place first. With
// reports every 8 ms and 60 Hz frames that is every second report: a move
// every 16 ms, sent as the report is handled, so that no timer wakes the
// thread while reports keep coming. A late report holds nothing back: the
// position held before it goes out at its deadline, a frame after the last
// move, and the next move goes out with the first report three quarters of
// a frame after that one, the report due 16 ms after the late one. When
// reports stop, the last position goes out a frame after the last move at
// the latest, which is within a frame of its report. Times are nanoseconds
// of the steady clock. Not locked.

#include <chrono>
#include <cstdint>
#include <optional>

class PVMovePacer
{
  public:
    explicit PVMovePacer(std::chrono::nanoseconds frame) : frameNs_(frame.count()) {}

    /// A new position at `nowNs`: true when it goes out now (the caller
    /// sends it), false when it is held until deadline().
    bool offer(int64_t nowNs);
    /// When the held position must go out; nothing while none is held.
    std::optional<int64_t> deadline() const;
    /// The held position went out at `nowNs` (at its deadline, or before a
    /// button that must land where the pointer was moved).
    void sentHeld(int64_t nowNs);

    void setFrame(std::chrono::nanoseconds frame) { frameNs_ = frame.count(); }

  private:
    int64_t frameNs_;
    std::optional<int64_t> lastSentNs_;
    bool holding_ = false;
};
