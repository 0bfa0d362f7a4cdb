#pragma once
// The graphics device's state values that the drawing code sets on its
// sampler and blend states, and the dirty bit of the first sampler.

#include <cstdint>

namespace orvane::main_image {

inline constexpr uint32_t kSampler0 = 0;
// The device record's dirty bit for sampler 0's states.
inline constexpr uint64_t kSampler0Pending = 0x80000000;
inline constexpr uint32_t kFilterLinear = 1;
inline constexpr uint32_t kFilterCached = 32;
// Matches no blend mode, so that the first request always reaches the device.
inline constexpr uint32_t kBlendModeUnset = 0x27;

}  // namespace orvane::main_image
