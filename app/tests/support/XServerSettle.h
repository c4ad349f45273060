#pragma once

// Waits until the X server has carried out everything this program asked of
// it so far, and the program has handled what the server sent back
// (exposures, moves, shapes) and drawn what that asked for. A message the
// program sends to itself through the server, behind its own requests,
// comes back after every event those requests caused; no fixed pause, so a
// loaded machine only takes longer. A second round also covers what the
// first one's drawing sent, and what other connections of the program had
// sent before it.

/// True once `rounds` messages came back, each within `timeoutMs`; false
/// without an X display, or when one did not come.
bool settleWithTheXServer(int rounds = 2, int timeoutMs = 30'000);
