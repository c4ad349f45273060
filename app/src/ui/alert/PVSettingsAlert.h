#pragma once

// What the user is told about the settings file: that it could not be used,
// or which of the user's choices it lost, and where it is kept; that the
// image of the chosen pointer style is gone; that a file edited while the
// program ran is kept beside, where not all of the edit could stay; or that
// changes cannot be saved and why. Each shows once per run as the
// application's alert, queued on the main queue so that it never interrupts
// the launch or the write that found the problem.

#include <QString>

class PVPlistManager;
struct PVSettingsNotice;

/// Title and message keys of the alerts; the message's "%1" is the
/// path of the kept file, or what failed and why. A file set aside for some
/// of the user's choices says which in "%2".
inline constexpr const char* kPVSettingsSetAsideTitleKey = "Settings file set aside";
inline constexpr const char* kPVSettingsSetAsideMessageKey = "Settings file kept as";
inline constexpr const char* kPVSettingsPartlyLostMessageKey = "Settings partly lost";
/// "%1 and %2": the end of a list of lost choices.
inline constexpr const char* kPVSettingsListEndKey = "List of lost settings ends";
/// A file edited while the program ran that is kept beside: "%1" is where.
inline constexpr const char* kPVSettingsEditKeptTitleKey = "Settings file edited meanwhile";
inline constexpr const char* kPVSettingsEditKeptMessageKey = "Edited settings file kept as";
inline constexpr const char* kPVSettingsNotSavedTitleKey = "Settings cannot be saved";
inline constexpr const char* kPVSettingsNotSavedMessageKey = "Settings not saved because";
/// The image of the chosen pointer style is gone; "%1" is its path.
inline constexpr const char* kPVChosenStyleGoneTitleKey = "Chosen pointer style removed";
inline constexpr const char* kPVChosenStyleGoneMessageKey = "Chosen pointer image gone";

/// The alert's title and message for `notice`, every word of them from the
/// localisation table; the path in the message is one unit of a line.
QString PVSettingsAlertTitle(const PVSettingsNotice& notice);
QString PVSettingsAlertMessage(const PVSettingsNotice& notice);

/// Shows the store's notices from now on, and those it gathered before.
void PVSettingsAlertsInstall(PVPlistManager& store);
