/*
 * Implements the settle wait with a numbered client message sent to a hidden one-by-one window
 * over Qt's own xcb connection, then waits until the native event filter sees that number come
 * back through Qt's event stream. The server handles a connection's requests in order, so a
 * returned number means every earlier request of that connection, and the events it caused, have
 * been read. After each round, posted events and pending events are processed so that the repaints
 * those events asked for are drawn.
 */
#include "support/XServerSettle.h"

#include "support/XcbAtom.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <cstdint>

#include <xcb/xcb.h>

namespace {

// Sends messages to an unmapped window of Qt's own connection, which come
// back through Qt's event stream, and notes the last that came.
class Messenger final : public QAbstractNativeEventFilter
{
  public:
    explicit Messenger(xcb_connection_t* connection)
        : connection_(connection), atom_(xcbAtom(connection, "PELVARO_TEST_SETTLE")),
          window_(xcb_generate_id(connection))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // Input-only and never mapped, the window shows nothing and takes no input; it only serves
        // as the destination the messages name.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool roundTrip(int timeoutMs)
    {
        // Each round gets a fresh serial, so an answer left over from an earlier round that timed
        // out cannot end this wait.
        const uint32_t serial = ++sent_;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = atom_;
        message.data.data32[0] = serial;
        xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        return QTest::qWaitFor([this, serial] { return returned_ == serial; }, timeoutMs);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by a client with SendEvent, as this one is, so it is
        // masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* sent = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (sent->type != atom_ || sent->window != window_) {
            return false;
        }
        returned_ = sent->data.data32[0];
        // Returning true consumes the message, so Qt does not handle it further.
        return true;
    }

  private:
    xcb_connection_t* connection_;
    xcb_atom_t atom_;
    xcb_window_t window_;
    uint32_t sent_ = 0;
    uint32_t returned_ = 0;
};

} // namespace

bool settleWithTheXServer(int rounds, int timeoutMs)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    // Static, so the window and filter are made once per program and reused by every later call.
    static Messenger messenger(x11->connection());
    for (int round = 0; round < rounds; ++round) {
        if (!messenger.roundTrip(timeoutMs)) {
            return false;
        }
        // The repaints the answers asked for.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return true;
}
