#pragma once

// A button keeps a pause between two actions (PVButton::kActionInterval),
// ended by a timer of the main queue. A test that clicks again waits for
// that timer rather than sleeping for the pause's length: on a loaded
// machine the timer may start late and run later still.

#include "platform/PVMainQueue.h"
#include "ui/controls/PVButton.h"

#include <QTest>
#include <memory>

/// Waits until every button clicked before the call acts again: work given
/// to the main queue now with the pause's length runs after the ends of
/// their pauses, whose timers were started before its own.
inline bool waitForTheButtonsPause(int timeoutMs = 30'000)
{
    const auto ended = std::make_shared<bool>(false);
    PVMainQueue::after(PVButton::kActionInterval, [ended] { *ended = true; });
    return QTest::qWaitFor([&ended] { return *ended; }, timeoutMs);
}
