/*
 * Defines the shared flags, each starting at 0, and sets the button-only flag from a stored
 * button-mode number by looking up whether its mode uses motion.
 */
#include "device/presenterState.h"

#include "device/PVButtonMode.h"

std::atomic<uint8_t> buttonOnlyMode{0};
std::atomic<uint8_t> receiverOpen{0};
std::atomic<int16_t> presenterPairState{0};
std::atomic<uint64_t> presenterInfoWord{0};
std::atomic<uint8_t> hotButtonState{0};
std::atomic<uint8_t> pointerButtonDown{0};

void setButtonOnlyModeForButtonMode(uint64_t mode)
{
    const std::optional<PVButtonMode> known = buttonModeOf(mode);
    const bool buttonsOnly = known.has_value() && !buttonModeDescriptor(*known).usesMotion;
    buttonOnlyMode.store(buttonsOnly ? 1 : 0, std::memory_order_relaxed);
}
