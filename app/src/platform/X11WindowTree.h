#pragma once

// Reads a display's top-level windows and their facts with the questions
// sent in batches: the questions of one step (the children of the windows
// of one level of the tree, the class of each child, the facts of the top
// levels), for up to 64 windows at a time, go to the server before the
// first answer is awaited. Asked one at
// a time, a desktop of a few dozen windows costs hundreds of waits for the
// server, each a sleep and a wake-up of the asking thread, at every question
// a presenter's button asks ("is a slide show open?"). Errors come back with
// the answers: a window that closes on the way reads as absent, and no
// error reaches Xlib's handler.

#include "platform/X11WindowFacts.h"

#include <optional>
#include <vector>

struct xcb_connection_t;

namespace X11WindowTree {

/// The atoms the facts are read with, interned by the caller.
struct Atoms
{
    unsigned long netWmName = 0;
    unsigned long utf8String = 0;
    unsigned long netWmState = 0;
    unsigned long netWmStateFullScreen = 0;
};

/// Every top-level window under `root`, bottom of the stack first: the
/// root's children, or inside a reparenting window manager's frames the
/// client windows (the nearest ones with a WM_CLASS, at most `frameDepth`
/// levels down). Windows that close during the walk are left out.
/// `resourceMask`: the id bits a client chooses (X11WindowFacts::client).
std::vector<X11WindowFacts> topLevels(xcb_connection_t* connection, unsigned long root, const Atoms& atoms,
                                      unsigned long resourceMask, int frameDepth);

/// The facts of `windows` (nothing for one that is gone), in their order.
std::vector<std::optional<X11WindowFacts>> factsOf(xcb_connection_t* connection,
                                                   const std::vector<unsigned long>& windows,
                                                   unsigned long root, const Atoms& atoms,
                                                   unsigned long resourceMask);

} // namespace X11WindowTree
