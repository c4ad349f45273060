/*
 * Both accessors go through Qt's X11 native interface and return null when no QGuiApplication
 * exists or the platform offers no X11 interface.
 */
#include "platform/X11QtConnection.h"

#include <QGuiApplication>

namespace {

auto* qtX11()
{
    return qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

} // namespace

Display* X11QtDisplay()
{
    auto* x11 = qtX11();
    return x11 != nullptr ? x11->display() : nullptr;
}

xcb_connection_t* X11QtConnection()
{
    auto* x11 = qtX11();
    return x11 != nullptr ? x11->connection() : nullptr;
}
