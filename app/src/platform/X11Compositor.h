#pragma once

// Whether a compositing manager runs on the program's X display: one owns
// the selection "_NET_WM_CM_S<screen>". Without one, a window's
// half-transparent pixels are not blended with what lies beneath; they show
// blended with black.

/// True while a compositing manager runs; false without one and on a
/// display that is not X11.
bool X11CompositorRuns();
