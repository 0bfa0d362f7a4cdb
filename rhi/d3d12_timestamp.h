// Converting Direct3D 12 timestamp ticks to nanoseconds.
#pragma once

#include <cstdint>

namespace rhi {

// ticks / frequency * 1e9, computed in double precision and truncated;
// saturated at the largest 64-bit value, so no tick count a GPU can report
// overflows; a frequency of 0 counts as 1.
uint64_t TimestampTicksToNanoseconds(uint64_t ticks, uint64_t frequency);

}  // namespace rhi
