#include "rhi/d3d12_timestamp.h"

#include <limits>

namespace rhi {

uint64_t TimestampTicksToNanoseconds(uint64_t ticks, uint64_t frequency) {
  // A frequency of 0 would divide by zero: it counts as 1.
  if (frequency == 0) {
    frequency = 1;
  }
  const double nanoseconds = double(ticks) / double(frequency) * 1000000000.0;
  // A value past the 64-bit range (a device left at frequency 1 multiplies
  // every tick by 1e9) has no 64-bit integer to truncate to: it saturates
  // instead of converting out of range.
  constexpr double kLimit = 18446744073709551616.0;  // 2^64
  if (nanoseconds >= kLimit) {
    return std::numeric_limits<uint64_t>::max();
  }
  return uint64_t(nanoseconds);
}

}  // namespace rhi
