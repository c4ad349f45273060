/*
 * Stands up a bare X system tray on a display connection of its own. The constructor creates an
 * unmapped 1x1 window on the root, makes it owner of the per-screen tray selection, broadcasts the
 * MANAGER message, and waits for a server round trip. owns asks the server who holds the selection
 * now. iconAskedToDock drains the queued events and latches once a dock request arrives. The
 * destructor destroys the window, which frees the selection.
 */
#include "program/FakeTray.h"

#include "support/XcbAtom.h"

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

namespace {

// The opcode of the request an icon sends to the tray to be docked.
constexpr uint32_t kRequestDock = 0;

} // namespace

FakeTray::FakeTray(const QString& display)
{
    int screenNumber = 0;
    // An empty name passes nullptr, so xcb reads $DISPLAY and fills screenNumber with the
    // display's default screen.
    connection_ = xcb_connect(display.isEmpty() ? nullptr : display.toLatin1().constData(), &screenNumber);
    // On a failed connection nothing is taken; the destructor checks the same error state before
    // touching the window.
    if (xcb_connection_has_error(connection_) != 0) {
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the connection's screen: for ":1.1" screenNumber is 1, so one step.
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    // Screen 0 gives "_NET_SYSTEM_TRAY_S0".
    selection_ = xcbAtom(connection_, ("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)).c_str());
    opcode_ = xcbAtom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);

    // The announcement every tray sends to the root window once it owns the
    // selection.
    xcb_client_message_event_t announce = {};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = screen->root;
    announce.type = xcbAtom(connection_, "MANAGER");
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection_;
    announce.data.data32[2] = window_;
    // Sent to the root with StructureNotify, so any client listening for structure changes on the
    // root hears the new tray.
    xcb_send_event(connection_, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&announce));
    // A round trip: the server has carried all of it out once it answers.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

FakeTray::~FakeTray()
{
    // A dead connection cannot carry requests, but xcb_disconnect still frees it below.
    if (xcb_connection_has_error(connection_) == 0) {
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
    xcb_disconnect(connection_);
}

bool FakeTray::owns() const
{
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    // A null reply, as on a broken connection, counts as not owned.
    const bool owned = owner != nullptr && owner->owner == window_;
    std::free(owner);
    return owned;
}

bool FakeTray::iconAskedToDock()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Masking with 0x7F drops the sent-event bit, so messages sent with SendEvent match too.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // Tray messages carry a timestamp in data32[0] and the opcode in data32[1]; once
            // asked_ is set it stays set.
            asked_ = asked_ || (message->type == opcode_ && message->data.data32[1] == kRequestDock);
        }
        std::free(event);
    }
    return asked_;
}
