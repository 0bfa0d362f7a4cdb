#pragma once
// Fixture of the timers' tests: the performance-counter exports give the
// values the test sets and log their reads in the test's event list.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

class PerformanceCounterTest : public MainImageTest {
 protected:
  PerformanceCounterTest() {
    FakeImport("QueryPerformanceFrequency", [this](PPCContext& ctx, uint8_t* base) {
      events_.push_back("frequency");
      xrt::StoreBE<int64_t>(base, uint32_t(ctx.r3), frequency_);
      ctx.r3 = 1;
    });
    FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t* base) {
      events_.push_back("counter");
      xrt::StoreBE<int64_t>(base, uint32_t(ctx.r3), counter_);
      ctx.r3 = 1;
    });
  }

  int64_t frequency_ = 0;
  int64_t counter_ = 0;
  std::vector<std::string> events_;
};

}  // namespace orvane::main_image
