#pragma once

// Closes a window as the desktop's window manager does when the user closes
// it there (its title bar, its task bar entry, Alt+F4): a WM_DELETE_WINDOW
// message of the WM_PROTOCOLS sent to the window, over an X connection of
// the test's own.

#include "support/XcbAtom.h"

#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

/// Sends `window` the window manager's close request; false when it could
/// not be sent. The window closes once the event loop has read it.
inline bool askToCloseAsTheDesktopDoes(QWidget* window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool sent = false;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window->winId());
        message.type = xcbAtom(connection, "WM_PROTOCOLS");
        message.data.data32[0] = xcbAtom(connection, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        // A round trip: the server has handled the message before the
        // connection closes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        sent = message.type != 0 && xcb_connection_has_error(connection) == 0;
    }
    xcb_disconnect(connection);
    return sent;
}
