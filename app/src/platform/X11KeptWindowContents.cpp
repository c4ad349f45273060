/*
 * An application-wide event filter asks the X server to keep the contents of each shown top-level
 * window or dialog that has a native window id, setting its backing store to when-mapped through
 * Qt's xcb connection; it always returns false, so no event is consumed.
 */
#include "platform/X11KeptWindowContents.h"

#include "platform/PVApplicationFilter.h"
#include "platform/X11QtConnection.h"

#include <QEvent>
#include <QWidget>

// xcb last: its names would clash with Qt's.
#include <xcb/xcb.h>

void X11KeptWindowContents::install()
{
    PVInstallApplicationFilter<X11KeptWindowContents>();
}

bool X11KeptWindowContents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // Windows and dialogs only: menus and tool tips last a moment.
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog) || widget->internalWinId() == 0) {
        return false;
    }
    xcb_connection_t* connection = X11QtConnection();
    if (connection == nullptr) {
        return false;
    }
    const uint32_t whenMapped = XCB_BACKING_STORE_WHEN_MAPPED;
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(widget->internalWinId()),
                                 XCB_CW_BACKING_STORE, &whenMapped);
    // Sent at once rather than left in xcb's buffer until something else flushes the connection.
    xcb_flush(connection);
    return false;
}
