// The fourth character's meter target: sixteen hits feed the hitting
// player's meter by a level-dependent step, capped at 48.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kHits = 96, kLastHitWord = 172;
constexpr uint32_t kGameBlock = 128, kMeter = 176, kMeterState = 184, kLevel = 88;

class MeterTargetHitTest : public ModuleTest {
 protected:
  MeterTargetHitTest() : ModuleTest(kVostikRuzareraBuild) {
    Poke<uint32_t>(player_ + kGameBlock, game_);
  }
  uint32_t HitOnce(uint32_t source, uint32_t word = 0) {
    const uint32_t hit = Words({2, 1, source, 0, 0, 0, 0, word});
    return Call<uint32_t>(sym::MeterTargetHit, hit, 0u, work_);
  }
  // Hits until the counter wraps (it starts at `hits`).
  void Feed(uint32_t source) {
    while (true) {
      HitOnce(source);
      if (Peek<int32_t>(work_ + kHits) == 0) return;
    }
  }
  uint32_t work_ = Alloc(256);
  uint32_t player_ = Alloc(256);
  uint32_t game_ = Alloc(512);
};

TEST_F(MeterTargetHitTest, FifteenHitsOnlyCountTheSixteenthFeeds) {
  Poke<int32_t>(player_ + kMeter, 10);
  for (int32_t k = 1; k <= 15; ++k) {
    EXPECT_EQ(HitOnce(player_, 0x1000u + static_cast<uint32_t>(k)), 1u);
    EXPECT_EQ(Peek<int32_t>(work_ + kHits), k);
    EXPECT_EQ(Peek<uint32_t>(work_ + kLastHitWord), 0x1000u + static_cast<uint32_t>(k));
    EXPECT_EQ(Peek<int32_t>(player_ + kMeter), 10);
    EXPECT_EQ(Peek<int32_t>(player_ + kMeterState), 0);
  }
  EXPECT_EQ(HitOnce(player_), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + kHits), 0);
  EXPECT_EQ(Peek<int32_t>(player_ + kMeter), 10 + 2 + 3);  // level 0: step 2
  EXPECT_EQ(Peek<int32_t>(player_ + kMeterState), 1);
}

TEST_F(MeterTargetHitTest, FeedsShrinkWithTheLevel) {
  struct Row {
    int32_t level, first, later;
  };
  const Row rows[] = {{0, 6, 5}, {1, 5, 4}, {4, 4, 3}, {5, 3, 2}, {6, 3, 2}, {9, 1, 0}};
  for (const Row& r : rows) {
    Poke<int32_t>(game_ + kLevel, r.level);
    Poke<int32_t>(player_ + kMeter, 0);
    Feed(player_);
    EXPECT_EQ(Peek<int32_t>(player_ + kMeter), r.first) << r.level;
    Feed(player_);
    EXPECT_EQ(Peek<int32_t>(player_ + kMeter), r.first + r.later) << r.level;
  }
}

TEST_F(MeterTargetHitTest, MeterStopsAtFortyEight) {
  Poke<int32_t>(player_ + kMeter, 46);
  Feed(player_);
  EXPECT_EQ(Peek<int32_t>(player_ + kMeter), 48);
  EXPECT_EQ(Peek<int32_t>(player_ + kMeterState), 3);
  Feed(player_);  // full again: state back to 1 first, then 3
  EXPECT_EQ(Peek<int32_t>(player_ + kMeter), 48);
  EXPECT_EQ(Peek<int32_t>(player_ + kMeterState), 3);
}

// A box no player owns still counts its hit; the sixteenth restarts the
// count without touching any meter.
TEST_F(MeterTargetHitTest, HitWithoutPlayerCountsButFeedsNothing) {
  Poke<int32_t>(work_ + kHits, 15);
  EXPECT_EQ(HitOnce(0), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + kHits), 0);
  EXPECT_EQ(HitOnce(player_), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + kHits), 1);
  EXPECT_EQ(Peek<int32_t>(player_ + kMeter), 0);
}

}  // namespace
}  // namespace orvane::module
