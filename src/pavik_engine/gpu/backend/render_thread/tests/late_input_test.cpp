#include "src/pavik_engine/gpu/backend/render_thread/late_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pavik::gpu::render_thread {
namespace {

constexpr int64_t kUs = 1000;  // nanoseconds

// Frames `period` µs apart, each with the game blocked `blocked` µs.
void Frames(LateInput& input, int count, uint64_t period, int64_t blocked, uint64_t& now) {
  for (int i = 0; i < count; ++i) {
    now += period;
    input.NoteFrame(blocked * kUs, now);
  }
}

TEST(LateInputTest, DelayFromTheLeastSlackOfTheLastSixteenFrames) {
  struct Case {
    const char* name;
    uint64_t period;
    int64_t blocked;
    uint32_t delay;
  };
  const Case cases[] = {
      {"slack at the margin", 16'667, 2'000, 0},
      {"slack less the margin", 16'667, 5'000, 3'000},
      {"four fifths of the frame", 16'667, 16'000, 13'333},
      {"never more than 60 ms", 200'000, 150'000, 60'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateInput input;
    uint64_t now = 1;
    Frames(input, 15, c.period, c.blocked, now);
    EXPECT_EQ(input.Delay(true), 0u);  // fifteen frames are not enough
    Frames(input, 1, c.period, c.blocked, now);
    EXPECT_EQ(input.Delay(false), 0u);  // the feature is off
    EXPECT_EQ(input.Delay(true), c.delay);
  }
}

TEST(LateInputTest, APeriodAboveASecondEntersTheAverageAsOneSecond) {
  LateInput input;
  uint64_t now = 1;
  Frames(input, 1, 0, 70'000, now);
  Frames(input, 1, 3'000'000, 70'000, now);
  Frames(input, 50, 16'667, 70'000, now);
  // The average fell from 1 s (not 3 s) towards the frame period.
  EXPECT_EQ(input.Delay(true), 44'552u);
}

TEST(LateInputTest, TheGivenDelayCountsAsSlackOfTheNextFrameOnly) {
  LateInput input;
  uint64_t now = 1;
  Frames(input, 16, 16'667, 8'000, now);
  EXPECT_EQ(input.Delay(true), 6'000u);
  // The delayed read left the game 6 ms less to wait: the slack stays.
  Frames(input, 1, 16'667, 2'000, now);
  EXPECT_EQ(input.Delay(true), 6'000u);
  Frames(input, 1, 16'667, 2'000, now);
  Frames(input, 1, 16'667, 2'000, now);  // no delay was given to this one
  EXPECT_EQ(input.Delay(true), 0u);
}

TEST(LateInputTest, SummaryCountsEveryDelayCallOnceMeasured) {
  LateInput input;
  EXPECT_EQ(input.Summary(), "late input: no delay");
  uint64_t now = 1;
  Frames(input, 15, 16'667, 5'000, now);
  input.Delay(true);  // not measured yet: not counted
  Frames(input, 1, 16'667, 5'000, now);
  EXPECT_EQ(input.Delay(true), 3'000u);
  Frames(input, 16, 16'667, 1'000, now);
  EXPECT_EQ(input.Delay(true), 0u);  // a delay of 0 is counted too
  EXPECT_EQ(input.Summary(),
            "late input: the first controller read of a frame delayed 1.5 ms on average (2 "
            "frames)");
  EXPECT_EQ(input.Summary(), "late input: no delay");
}

}  // namespace
}  // namespace pavik::gpu::render_thread
