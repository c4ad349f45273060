#pragma once

// A connection of the program's own to its X display that asks for nothing
// and serves only to hear the display go: it hangs up when the X server ends
// or when the connection to a remote display drops. No one else reads it, so
// a thread of its own can wait on it while the main thread is busy (starting
// up, or waiting for a child program), and whether it hung up can be asked
// from anywhere, a signal handler included. Opened before the program's
// other connections, it is also the first the X server closes as it ends.

namespace X11DisplayWitness {

/// Connects to `displayName` (null: $DISPLAY); false when the display
/// cannot be reached. Later calls only say whether the first connected.
bool open(const char* displayName);

/// Whether the connection has hung up, waiting for that at most `waitMs`.
/// False when it is not open. Async-signal-safe.
bool hungUp(int waitMs);

/// Calls `onLoss` once, on a thread of its own (the program's leave stops
/// and joins it), when the connection hangs up or breaks. Nothing when it
/// is not open; later calls do nothing. Main thread.
void watch(void (*onLoss)());

} // namespace X11DisplayWitness
