#include "rhi/d3d12_timestamp.h"

#include <limits>

namespace rhi {

uint64_t TimestampTicksToNanoseconds(uint64_t ticks, uint64_t frequency) {
  constexpr unsigned __int128 kNanosecondsPerSecond = 1000000000u;
  if (frequency == 0) {
    frequency = 1;
  }
  const unsigned __int128 seconds = ticks / frequency;
  const unsigned __int128 remainder = ticks % frequency;
  const unsigned __int128 nanoseconds = seconds * kNanosecondsPerSecond + remainder * kNanosecondsPerSecond / frequency;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  return nanoseconds > kMax ? kMax : uint64_t(nanoseconds);
}

}  // namespace rhi
