#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "rhi/d3d12_timestamp.h"

namespace rhi {
namespace {

TEST(D3D12Timestamp, TicksBecomeNanosecondsInDoublePrecisionWithoutOverflow) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const struct {
    uint64_t ticks;
    uint64_t frequency;
    uint64_t nanoseconds;
  } cases[] = {
      {12345, 10000000, 1234500},
      {10, 24000000, 416},  // the fraction is dropped
      // In double precision 157 / 1e7 * 1e9 comes out just below 15700.
      {157, 10000000, 15699},
      {0, 24000000, 0},
      // A GPU clock at 24 MHz after 30 days: ticks x 1e9 no longer fits 64 bits.
      {62208000000000ull, 24000000, 2592000000000000ull},
      // Nanosecond ticks of a clock running for centuries round up past the
      // 64-bit range in double precision: saturate.
      {kMax, 1000000000, kMax},
      // A device that could not read its frequency keeps 1: saturate.
      {20000000000ull, 1, kMax},
      {5, 0, 5000000000ull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimestampTicksToNanoseconds(c.ticks, c.frequency), c.nanoseconds) << c.ticks << " @ " << c.frequency;
  }
}

}  // namespace
}  // namespace rhi
