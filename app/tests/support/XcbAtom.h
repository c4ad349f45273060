#pragma once

// The atom of a name on an xcb connection, for the tests' own X clients.

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

/// The atom of `name`, made when the server has none yet; 0 when the
/// connection is broken.
inline xcb_atom_t xcbAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return atom;
}
