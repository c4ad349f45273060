#include "platform/X11ErrorTrap.h"
#include "platform/X11OverlayWindow.h"
#include "support/LogCapture.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>
#include <string>

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

QImage solidImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

/// Shows a picture of `size` at `at`, all of it, and sends it.
void showPicture(X11OverlayWindow& window, QSize size, QPoint at)
{
    window.show(solidImage(size), QRegion(QRect(QPoint(0, 0), size)), at);
    X11OverlayWindow::flush();
}

/// Whether the server shows the window of that id, asked on a connection of
/// the test's own.
bool viewableOnTheServer(unsigned long id)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    bool viewable = false;
    {
        X11ErrorTrap trap(display); // a window that is gone: BadWindow
        XWindowAttributes attributes{};
        viewable = XGetWindowAttributes(display, id, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    XCloseDisplay(display);
    return viewable;
}

TEST(OverlayWindow, APictureTheServerCannotTakeIsNotShownAndSaidSoOnce)
{
    const struct
    {
        const char* name;
        QSize size;
        std::string says;
    } cases[] = {
        {"wider than the server makes pixmaps", {32768, 1},
         "The X server refused an overlay of 32768 x 1 pixels ("},
        {"taller than the server makes pixmaps", {1, 40000},
         "The X server refused an overlay of 1 x 40000 pixels ("},
        {"wider than X's sizes reach", {70000, 1},
         "An overlay of 70000 x 1 pixels is larger than X allows: it is not shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        X11OverlayWindow window;
        showPicture(window, {40, 30}, {100, 100});
        const unsigned long shown = window.id();
        ASSERT_TRUE(viewableOnTheServer(shown));

        // The refused picture, at two frames: the window that showed the
        // last one goes, rather than show what lies beneath.
        showPicture(window, c.size, {100, 100});
        showPicture(window, c.size, {120, 100});
        EXPECT_FALSE(window.isMapped());
        EXPECT_EQ(window.id(), 0u);
        EXPECT_FALSE(viewableOnTheServer(shown));
        EXPECT_EQ(window.picturesSent(), 1u);
        int warnings = 0;
        for (const DXLogEntry& entry : log.entries()) {
            warnings += entry.level == DXLogLevelWarn && entry.text.rfind(c.says, 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(warnings, 1);

        // A picture of another size shows again.
        showPicture(window, {50, 50}, {200, 200});
        EXPECT_TRUE(window.isMapped());
        EXPECT_EQ(window.geometry(), QRect(200, 200, 50, 50));
        EXPECT_EQ(window.picturesSent(), 2u);
        EXPECT_TRUE(viewableOnTheServer(window.id()));
    }
}

} // namespace
