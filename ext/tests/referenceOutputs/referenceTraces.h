#pragma once

// The traces the reference outputs are taken over: the bench trace (ten
// minutes of presenter motion at 125 Hz, as bench/instructions.sh counts
// it) and a short irregular one that takes the roads off their smooth path:
// lost samples, the device's counter and the engine's clock wrapping,
// gyroscope readings at the range end (on one axis, and on all three, which
// reads as no reading), a pause of seconds, temperature ramps, and a
// restart from the calibration learned so far.

#include <string>

#include "calibration/scdData.h"
#include "support/MotionTrace.h"

namespace vnx::reference {

struct ReferenceTrace
{
    std::string name;
    scdGen4Float_s scd;
    testsupport::MotionTrace motion;
    /// After the sample of this index (from 0) each road is started again
    /// from the calibration it has learned; -1: never.
    long restartAfter = -1;
};

ReferenceTrace benchTrace();
ReferenceTrace irregularTrace();

/// The buttons the client holds down at the sample of this index: the first
/// button for 50 samples of every 1000, as the benchmarks press it.
inline std::uint32_t buttonsAt(long index)
{
    return index % 1000 < 50 ? 1u : 0u;
}

} // namespace vnx::reference
