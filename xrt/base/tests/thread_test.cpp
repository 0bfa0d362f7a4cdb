/*
 * Times thread::Sleep with the steady clock for 0, 1.5 and 20 ms and checks only the lower bound,
 * since a busy host may wake the thread later by an amount no test can fix.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "xrt/base/thread.h"

namespace xrt {
namespace {

TEST(ThreadSleep, LastsAtLeastTheGivenMicroseconds) {
  using Clock = std::chrono::steady_clock;
  const std::chrono::microseconds durations[] = {std::chrono::microseconds(0),
                                                 std::chrono::microseconds(1500),
                                                 std::chrono::microseconds(20000)};
  for (const std::chrono::microseconds duration : durations) {
    const Clock::time_point start = Clock::now();
    thread::Sleep(duration);
    EXPECT_GE(Clock::now() - start, duration) << duration.count() << " us";
  }
}

}  // namespace
}  // namespace xrt
