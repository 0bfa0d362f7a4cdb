/*
 * Checks how QueryTick16 turns a performance count into a 16-bit tick: the count divided by
 * frequency times scale, cut toward zero, of which the low 16 bits are stored. Tick sets the
 * counter the fake export will return, calls the routine and reads the result; the frequency and
 * TickScale must be in place before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "generated/default/tests/performance_counter_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// With this frequency and scale one tick is 64 counts.
constexpr int64_t kTickFrequency = 4096;
constexpr double kTickScale = 1.0 / 64;
constexpr int64_t kCountsPerTick = 64;

class PerformanceTickTest : public PerformanceCounterTest {
 protected:
  PerformanceTickTest() {
    frequency_ = kTickFrequency;
    Poke<double>(Addr(sym::TickScale), kTickScale);
  }

  uint16_t Tick(int64_t counter) {
    counter_ = counter;
    const uint32_t out = Alloc(4);
    Poke<uint16_t>(out + 2, 0xA5A5);
    Call(sym::QueryTick16, out);
    EXPECT_EQ(Peek<uint16_t>(out + 2), 0xA5A5) << "only the 16-bit value is written";
    return Peek<uint16_t>(out);
  }
};

TEST_F(PerformanceTickTest, GivesTheLow16BitsOfTheTickCount) {
  struct Case {
    const char* name;
    int64_t counter;
    uint16_t tick;
  };
  // Worked values: 5 * 64 + 63 = 383 counts are 5.98 ticks, cut to 5; -96 counts are -1.5 ticks,
  // cut to -1, whose low 16 bits are 0xFFFF.
  for (const Case& test : {
           Case{"start", 0, 0},
           Case{"cut toward zero", 5 * kCountsPerTick + 63, 5},
           Case{"the last before the wrap", 65535 * kCountsPerTick, 0xFFFF},
           Case{"wraps to 0", 65536 * kCountsPerTick, 0},
           Case{"65,536 ticks later the same", (65536 + 5) * kCountsPerTick, 5},
           Case{"above 32 bits", (int64_t{0x1234} << 32 | 0xBEEF) * kCountsPerTick, 0xBEEF},
           Case{"a negative count cut toward zero", -(kCountsPerTick + kCountsPerTick / 2), 0xFFFF},
       }) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Tick(test.counter), test.tick);
  }
}

TEST_F(PerformanceTickTest, CountsOutsideTheRangeSaturate) {
  struct Case {
    const char* name;
    int64_t frequency;
    int64_t counter;
    uint16_t tick;
  };
  // The result saturates as a 64-bit integer before it is shortened: the largest ends in 0xFFFF
  // and the most negative in 0x0000.
  for (const Case& test : {
           Case{"no frequency: 0 / 0 is not a number, the most negative count", 0, 0, 0x0000},
           Case{"no frequency: a count over 0 is the largest", 0, 5, 0xFFFF},
           Case{"no frequency: a count below 0 is the most negative", 0, -5, 0x0000},
           Case{"a count past 2^63 ticks is the largest", 1, std::numeric_limits<int64_t>::max(), 0xFFFF},
       }) {
    SCOPED_TRACE(test.name);
    frequency_ = test.frequency;
    // At frequency 1 and scale 2^-20 one count is 2^20 ticks, so the largest count lies far past
    // 2^63.
    Poke<double>(Addr(sym::TickScale), test.frequency == 1 ? 0x1p-20 : kTickScale);
    EXPECT_EQ(Tick(test.counter), test.tick);
  }
}

TEST_F(PerformanceTickTest, ReadsTheFrequencyBeforeTheCounter) {
  Tick(0);
  EXPECT_THAT(events_, ElementsAre("frequency", "counter"));
}

}  // namespace
}  // namespace orvane::main_image
