#pragma once
// The renderer's monotonic time: the host's performance counter in
// nanoseconds. The pacing, the statistics and the timing all measure in it.

#include <cstdint>

namespace orvane::pavik_vblank {

// `count` ticks of a counter running at `frequency` Hz in nanoseconds,
// without overflow (whole seconds and the remainder apart); exact for the
// common 24 MHz and 10 MHz counters.
uint64_t CounterToNanoseconds(uint64_t count, uint64_t frequency);

// Now, in nanoseconds of the monotonic performance counter.
uint64_t MonotonicNanoseconds();

}  // namespace orvane::pavik_vblank
