/*
 * Sets an image view's border colour and width from a button's selected, pressed and hover state,
 * in three steps from strongest to idle.
 */
#include "ui/controls/PVStateBorder.h"

#include "platform/PVImageView.h"
#include "ui/controls/PVButton.h"
#include "ui/controls/PVColorTheme.h"

void showStateBorder(const PVButton& button, PVImageView& border)
{
    if (button.selected() || (button.mouseDown() && button.mouseIn())) {
        border.setBorderColor(themeBlueColor());
        border.setBorderWidth(kStateBorderThickWidth);
    } else if (button.mouseDown() || button.mouseIn()) {
        border.setBorderColor(themeBlueHighlightedColor());
        border.setBorderWidth(kStateBorderThinWidth);
    } else {
        border.setBorderColor(Qt::transparent);
    }
}
