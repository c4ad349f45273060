#pragma once

// The tag each kind of handle carries in its values (HandleRegistry.h). No
// two kinds share a tag, so a live handle of one kind given to a call of
// another kind names nothing there and is refused like any stale value.

#include <cstdint>

namespace vnx::handleTag {

inline constexpr std::uint8_t kModule = 0x00;
inline constexpr std::uint8_t kMobileEngine = 0x01;
inline constexpr std::uint8_t kPointerEngine = 0x02;
inline constexpr std::uint8_t kActivityTracker = 0x03;
/// Detector n of the detector family (activity/detectorMembers.h) takes
/// kFirstDetector + n.
inline constexpr std::uint8_t kFirstDetector = 0x10;
inline constexpr std::uint8_t kDomain = 0xD0;
inline constexpr std::uint8_t kDevice = 0xDE;

} // namespace vnx::handleTag
