#pragma once
// The graphics device's state values that the drawing code sets on its
// sampler and blend states, the dirty bit of the first sampler, and the
// primitive types it draws.

#include <cstdint>

namespace orvane::main_image {

inline constexpr uint32_t kSampler0 = 0;
// The device record's dirty bit for sampler 0's states.
inline constexpr uint64_t kSampler0Pending = 0x80000000;
inline constexpr uint32_t kFilterLinear = 1;
inline constexpr uint32_t kFilterCached = 32;
// Matches no blend mode, so that the first request always reaches the device.
inline constexpr uint32_t kBlendModeUnset = 0x27;

// Primitive types of the device's draws.
inline constexpr uint32_t kTriangleFan = 5;
inline constexpr uint32_t kTriangleStrip = 6;

}  // namespace orvane::main_image
