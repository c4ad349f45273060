#pragma once

// The engine's three roads run over a reference trace, every output they
// give digested:
//   main_road      the SensorFusion module on raw counts (interface 5) with
//                  its motion, activity and button outputs
//   mobile_road    the mobile fusion engine through vnx_Mobile_* (six axes),
//                  every record vnx_Mobile_process fills
//   desktop_chain  the desktop client's device (vnx_Device_sendInput, then
//                  vnx_Domain_process) hosting the desktop chain, every
//                  output record its listener gets
// The three engine libraries must be started, the engine clock must be a
// SteppedClock (the roads move it by the samples' periods, so the device
// host's clock checks see the trace's time, not the machine's), and
// VNX_DCD_PATH must name a scratch folder (the desktop chain keeps its
// learned calibration there across its restart).

#include "referenceTraces.h"
#include "roadDigests.h"
#include "support/steppedClock.h"

namespace vnx::reference {

RoadDigests runMainRoad(ReferenceTrace& trace, testsupport::SteppedClock& clock);
RoadDigests runMobileRoad(ReferenceTrace& trace, testsupport::SteppedClock& clock);
RoadDigests runDesktopChain(ReferenceTrace& trace, testsupport::SteppedClock& clock);

} // namespace vnx::reference
