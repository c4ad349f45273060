/*
 * Claims the system tray selection of the first screen on an X display through its own xcb
 * connection and announces itself with a MANAGER client message on the root window. The
 * constructor does all of the setup, and holds_ records whether the claim took. iconAskedToDock
 * drains pending events without blocking and latches asked_ once a dock request shows up.
 */
#include "support/FakeSystemTray.h"

#include "support/XcbAtom.h"

#include <cstdlib>

#include <xcb/xcb.h>

namespace {

// The opcode of the request an icon sends to the tray to be docked.
constexpr uint32_t kRequestDock = 0;

} // namespace

FakeSystemTray::FakeSystemTray(const QString& display)
{
    connection_ = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        // On a failed connection holds_ stays false and no window is made.
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_atom_t selection = xcbAtom(connection_, "_NET_SYSTEM_TRAY_S0");
    opcode_ = xcbAtom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);
    // Reading the owner back shows whether the claim took hold.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr);
    holds_ = owner != nullptr && owner->owner == window_;
    std::free(owner);

    // Clients that look for a tray later find the owner; those that run
    // already hear of it.
    xcb_client_message_event_t announcement = {};
    announcement.response_type = XCB_CLIENT_MESSAGE;
    announcement.format = 32;
    announcement.window = screen->root;
    announcement.type = xcbAtom(connection_, "MANAGER");
    // The fields carry a timestamp, the selection atom and the owner window.
    announcement.data.data32[0] = XCB_CURRENT_TIME;
    announcement.data.data32[1] = selection;
    announcement.data.data32[2] = window_;
    xcb_send_event(connection_, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&announcement));
    xcb_flush(connection_);
}

FakeSystemTray::~FakeSystemTray()
{
    xcb_disconnect(connection_);
}

bool FakeSystemTray::iconAskedToDock()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The mask drops the bit that marks events sent by other clients, which is how dock
        // requests arrive.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            asked_ = asked_ || (message->type == opcode_ && message->data.data32[1] == kRequestDock);
        }
        std::free(event);
    }
    return asked_;
}
