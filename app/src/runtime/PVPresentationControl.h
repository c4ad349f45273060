#pragma once

// Where the runtime asks the presentation programs: which role's document
// is open, whether its show plays or is in front, and a named operation on
// the backend of a role. The operation reaches the program only when its
// backend has it (PVPresentationBackend::operations). Every call asks anew,
// synchronously, on the caller's thread (the main thread); a query that
// gets no answer, or an answer of another type, reads as NO.

#include "runtime/PVPresentationBackend.h"

#include <QRectF>
#include <QString>
#include <optional>

namespace PVPresentationControl {

/// Runs `operation` on the backend serving `role`: its answer, or no result
/// with the reason (for one the backend lacks, without asking the program).
PVBackendAnswer perform(PVPresentationRole role, PVPresentationOperation operation);
/// Runs an action whose answer changes nothing for the caller.
void run(PVPresentationRole role, PVPresentationOperation operation);

/// A document of the role's program is open. The second role is asked
/// whether its program is installed first, and only then whether a document
/// is open; the first role's open query covers its installation itself.
bool isOpen(PVPresentationRole role);
/// The role's show plays (running, black, white or paused).
bool isPlaying(PVPresentationRole role);
/// The role's program is the one in front.
bool isFrontmost(PVPresentationRole role);
/// Open, playing and in front, asked in that order as far as needed: a show
/// the pen can draw on.
bool isShowInFront(PVPresentationRole role);

/// The role whose document is open, the first role asked first; nothing
/// when neither has one.
std::optional<PVPresentationRole> openRole();

/// The version text of the role's program, asked only when it is installed;
/// nothing when it is not, or gives no text.
std::optional<QString> version(PVPresentationRole role);

/// The role's show window as (left, top, right - left, bottom - top), taken
/// as the program gives it (top-left origin); (-99, -99, 0, 0) while no show
/// runs, (0, 0, 0, 0) when the program gives no bounds.
QRectF showWindow(PVPresentationRole role);

} // namespace PVPresentationControl
