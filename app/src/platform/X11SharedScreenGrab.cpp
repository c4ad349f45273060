#include "platform/X11SharedScreenGrab.h"

#include "platform/X11DisplayLoss.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11QtConnection.h"

#include <QScreen>
#include <QSysInfo>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// The layout QImage::Format_RGB32 has on this machine.
bool isRgb32(const XImage& image)
{
    const int hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst;
    return image.bits_per_pixel == 32 && image.byte_order == hostOrder && image.red_mask == 0xFF0000 &&
           image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

void detachSegment(void* address)
{
    shmdt(address);
}

} // namespace

QImage X11GrabScreenShared(const QScreen& screen)
{
    Display* display = X11QtDisplay();
    // One X screen: every Qt screen is a part of its root window.
    if (display == nullptr || X11DisplayLoss::heard() || ScreenCount(display) != 1 ||
        screen.devicePixelRatio() != 1.0 ||
        !XShmQueryExtension(display)) {
        return QImage();
    }
    const QRect area = screen.geometry();
    if (area.isEmpty()) {
        return QImage();
    }
    const int number = DefaultScreen(display);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, number),
                                    static_cast<unsigned>(DefaultDepth(display, number)), ZPixmap, nullptr,
                                    &segment, static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    if (image == nullptr) {
        return QImage();
    }
    // The image record only describes the picture: its data is the segment,
    // which it must not free.
    auto dropRecord = [image] {
        image->data = nullptr;
        XDestroyImage(image);
    };
    if (!isRgb32(*image)) {
        dropRecord();
        return QImage();
    }
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        dropRecord();
        return QImage();
    }
    void* address = shmat(segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        dropRecord();
        return QImage();
    }
    segment.shmaddr = static_cast<char*>(address);
    image->data = segment.shmaddr;
    segment.readOnly = False;

    bool grabbed = false;
    {
        X11ErrorTrap trap(display);
        // A server on another machine cannot attach: the trap sees it.
        if (XShmAttach(display, &segment) && trap.sync()) {
            grabbed = XShmGetImage(display, DefaultRootWindow(display), image, area.x(), area.y(), AllPlanes) &&
                      trap.sync();
            XShmDetach(display, &segment);
            trap.sync();
        }
    }
    // Gone once the last process lets go of it, this program included.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    const int bytesPerLine = image->bytes_per_line;
    dropRecord();
    if (!grabbed) {
        shmdt(address);
        return QImage();
    }
    return QImage(static_cast<uchar*>(address), area.width(), area.height(), bytesPerLine, QImage::Format_RGB32,
                  detachSegment, address);
}
