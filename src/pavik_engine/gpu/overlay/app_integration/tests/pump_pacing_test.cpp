// The overlay pump's pacing before the game presents, on a clock the tests
// move by hand: how many frames, at which times, and when the pump looks
// again.

#include "src/pavik_engine/gpu/overlay/app_integration/pump_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace pavik::gpu {
namespace {

constexpr uint64_t kPeriod60 = 16'666'667;

TEST(FramePeriodTest, FromTheDisplaysRateAndNeverBelowThePumpsTick) {
  struct Case {
    double refresh_hz;
    uint64_t period_ns;
  };
  const Case cases[] = {
      {60.0, kPeriod60},
      {0.0, kPeriod60},  // the display reports none
      {-1.0, kPeriod60},
      {144.0, 16'000'000},  // no faster than the pump's 16 ms tick
      {62.5, 16'000'000},
      {50.0, 20'000'000},
      {59.94, 16'683'350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refresh_hz);
    EXPECT_EQ(FramePeriodNs(c.refresh_hz), c.period_ns);
  }
}

// A pump that looks when the pacer asks it to, on a clock of its own.
class PumpPacerTest : public testing::Test {
 protected:
  static constexpr uint64_t kStart = 5'000'000'000;

  PumpStep Look(bool input = false, bool wants_frame = false) {
    PumpLook look;
    look.now_ns = now_;
    look.refresh_hz = refresh_hz_;
    look.input = input;
    look.wants_frame = wants_frame;
    const PumpStep step = pacer_.Next(look);
    if (step.draw) frames_.push_back(now_);
    return step;
  }
  // Looks when each step asks to until `until`; the frames drawn on the way
  // are in frames_.
  void RunUntil(uint64_t until, bool wants_frame = false) {
    while (now_ < until) {
      const PumpStep step = Look(false, wants_frame);
      now_ = step.next_look_ns;
    }
  }
  // The window's first frames, which settle as after a change.
  void PassTheFirstFrames() {
    RunUntil(now_ + 10 * kPeriod60);
    frames_.clear();
  }

  PumpPacer pacer_;
  uint64_t now_ = kStart;
  double refresh_hz_ = 60.0;
  std::vector<uint64_t> frames_;
};

TEST_F(PumpPacerTest, TheFirstFramesSettleAndThenThePumpWaits) {
  RunUntil(kStart + 10 * kPeriod60);
  const std::vector<uint64_t> settling = {kStart, kStart + kPeriod60, kStart + 2 * kPeriod60};
  EXPECT_EQ(frames_, settling);

  const PumpStep idle = Look();
  EXPECT_FALSE(idle.draw);
  EXPECT_EQ(idle.next_look_ns, now_ + kPeriod60);
  EXPECT_TRUE(idle.look_on_input);
}

TEST_F(PumpPacerTest, NothingIsDrawnWhileNothingChanges) {
  PassTheFirstFrames();
  RunUntil(now_ + 10'000'000'000);
  EXPECT_TRUE(frames_.empty());
}

TEST_F(PumpPacerTest, InputIsDrawnAtOnceAndSettles) {
  PassTheFirstFrames();
  now_ += 5'000'000;  // input comes between two looks
  const uint64_t input_at = now_;
  const PumpStep step = Look(true);
  EXPECT_TRUE(step.draw);
  EXPECT_EQ(step.next_look_ns, input_at + kPeriod60);
  EXPECT_FALSE(step.look_on_input);
  now_ = step.next_look_ns;
  RunUntil(input_at + 20 * kPeriod60);
  const std::vector<uint64_t> drawn = {input_at, input_at + kPeriod60, input_at + 2 * kPeriod60,
                                       input_at + 3 * kPeriod60};
  EXPECT_EQ(frames_, drawn);
}

TEST_F(PumpPacerTest, InputWithinARefreshWaitsForTheNextOne) {
  PassTheFirstFrames();
  const uint64_t first = now_;
  ASSERT_TRUE(Look(true).draw);
  // More input a few milliseconds later: no second frame in this refresh,
  // and the input is not lost.
  now_ = first + 4'000'000;
  const PumpStep early = Look(true);
  EXPECT_FALSE(early.draw);
  EXPECT_EQ(early.next_look_ns, first + kPeriod60);
  EXPECT_FALSE(early.look_on_input);
  now_ = early.next_look_ns;
  EXPECT_TRUE(Look().draw);
}

TEST_F(PumpPacerTest, WhatAnimatesIsDrawnOnceARefreshWithoutDrift) {
  struct Case {
    double refresh_hz;
    uint64_t period_ns;
  };
  const Case cases[] = {{60.0, kPeriod60}, {0.0, kPeriod60}, {144.0, kPumpTickNs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refresh_hz);
    pacer_ = PumpPacer();
    frames_.clear();
    refresh_hz_ = c.refresh_hz;
    const uint64_t begin = now_;
    RunUntil(begin + 1'000'000'000, true);
    ASSERT_FALSE(frames_.empty());
    for (size_t i = 0; i < frames_.size(); ++i) {
      ASSERT_EQ(frames_[i], begin + i * c.period_ns) << "frame " << i;
    }
    EXPECT_EQ(frames_.size(), (1'000'000'000 + c.period_ns - 1) / c.period_ns);
  }
}

TEST_F(PumpPacerTest, ALateLookStartsTheCadenceAnewInsteadOfCatchingUp) {
  PassTheFirstFrames();
  ASSERT_TRUE(Look(false, true).draw);
  // The UI thread was busy for five refreshes.
  now_ += 5 * kPeriod60 + 1'000'000;
  const uint64_t late = now_;
  const PumpStep step = Look(false, true);
  EXPECT_TRUE(step.draw);
  EXPECT_EQ(step.next_look_ns, late + kPeriod60);
  now_ += 1'000'000;
  EXPECT_FALSE(Look(false, true).draw);
}

TEST_F(PumpPacerTest, ADialogThatStopsAnimatingSettlesThenWaits) {
  PassTheFirstFrames();
  RunUntil(now_ + 3 * kPeriod60, true);
  ASSERT_EQ(frames_.size(), 3u);
  frames_.clear();
  RunUntil(now_ + 20 * kPeriod60, false);
  EXPECT_EQ(frames_.size(), static_cast<size_t>(kSettleFrames));
}

}  // namespace
}  // namespace pavik::gpu
