#pragma once
// A frame as the game's sound library submits it: the 256 samples of each
// channel after one another (channel 0 first), big-endian floats.

#include <array>
#include <cstdint>

#include "xrt/audio/audio_driver.h"

namespace xrt::audio {

inline constexpr uint32_t kGuestFrameBytes = kFrameValues * 4;

// The frame at `guest` (kGuestFrameBytes of guest memory) in driver order.
std::array<float, kFrameValues> ReadGuestFrame(const uint8_t* guest);

}  // namespace xrt::audio
