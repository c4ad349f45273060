#pragma once

// The choices of the user's that a damaged settings file can lose: the
// general settings the settings window edits and the pointer images the
// user imported.

enum class PVSettingsLoss
{
    ButtonSetting,
    PointerSize,
    PointerSpeed,
    PresentationScreen,
    PointerStyle,
    ImportedPointerImages,
};

/// The loss in English, as the log names it; also its key in the
/// localisation table.
const char* PVSettingsLossName(PVSettingsLoss loss);
