/*
 * Dragging the window by its background pauses while the pointer is over the button.
 */
#include "ui/alert/PVAlertButton.h"

#include "ui/base/PVWindow.h"

void PVAlertButton::setMouseIn(bool inside)
{
    PVRoundButton::setMouseIn(inside);
    if (auto* frame = qobject_cast<PVWindow*>(window())) {
        frame->setMovableByWindowBackground(!inside);
    }
}
