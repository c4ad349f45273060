/*
 * Gives each loss its English phrase. A value outside the enumerators falls out of the switch and
 * gets an empty string.
 */
#include "settings/PVSettingsLoss.h"

const char* PVSettingsLossName(PVSettingsLoss loss)
{
    switch (loss) {
    case PVSettingsLoss::ButtonSetting:
        return "the button setting";
    case PVSettingsLoss::PointerSize:
        return "the pointer size";
    case PVSettingsLoss::PointerSpeed:
        return "the pointer speed";
    case PVSettingsLoss::PresentationScreen:
        return "the screen for the pointer";
    case PVSettingsLoss::PointerStyle:
        return "the pointer style";
    case PVSettingsLoss::ImportedPointerImages:
        return "imported pointer images";
    }
    return "";
}
