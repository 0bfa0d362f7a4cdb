#pragma once
// The resource hooks' rounding of sizes and pitches.

#include <cstdint>

namespace pavik::gpu {

// `value` rounded up to a multiple of `alignment`; an alignment of 0 leaves
// it as it is.
inline uint32_t Align(uint32_t value, uint32_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace pavik::gpu
