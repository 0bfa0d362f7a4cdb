// The two-bar attacker's sweep emitters: the start into the first free
// record of eight, and the two runners' timelines (shots, turn, end), the
// firing rules of the direct one and its bullet template.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEmitterSize = 14;

class TwoBarSweepTest : public TwoBarTest {
 protected:
  TwoBarSweepTest() {
    Spawn();
    Init(1, 1);
    array_ = work_ + kSweepLeft;
    point_ = Alloc(8);
    SetPoint(40 * kUnit, 200 * kUnit);
  }
  void SetPoint(int32_t x, int32_t y) {
    Poke<int32_t>(point_, x);
    Poke<int32_t>(point_ + 4, y);
  }
  uint16_t Emitter(uint32_t i, uint32_t word) { return Peek<uint16_t>(array_ + kEmitterSize * i + 2 * word); }
  void SetHalf(uint32_t i, uint16_t half) { Poke<uint16_t>(array_ + kEmitterSize * i, half); }

  // Runs `steps` steps of a runner; the steps (from 1) on which it shot and
  // the angles of the shots.
  struct Timeline {
    std::vector<uint32_t> steps;
    std::vector<int16_t> angles;
  };
  Timeline Run(CodeSymbol runner, CodeSymbol shot, uint32_t steps, uint32_t angle_arg) {
    Timeline t;
    for (uint32_t s = 1; s <= steps; ++s) {
      ClearShots();
      Call(runner, array_, object_, point_);
      for (const TwoBarShot& b : ShotsOf(shot)) {
        t.steps.push_back(s);
        t.angles.push_back(static_cast<int16_t>(b.args[angle_arg]));
      }
    }
    return t;
  }

  uint32_t array_ = 0, point_ = 0;
};

struct StarterRow {
  CodeSymbol starter;
  uint16_t shots, timer, period;
};
const StarterRow kStarters[] = {{sym::Unit29_132_StartSweepEmitter28, 28, 0, 2},
                                {sym::Unit29_132_StartSweepEmitter20, 20, 8, 1}};

TEST_F(TwoBarSweepTest, StartTakesTheFirstFreeRecord) {
  for (const StarterRow& r : kStarters) {
    for (uint32_t i = 0; i < 8; ++i) SetHalf(i, 0);
    SetHalf(0, 1);
    SetHalf(1, 2);
    Call(r.starter, array_, 0x12345u, 0xFFFFFFFDu);  // both stored as 16-bit words
    EXPECT_EQ(Emitter(2, 0), 1u);
    EXPECT_EQ(Emitter(2, 1), 0x2345u);
    EXPECT_EQ(static_cast<int16_t>(Emitter(2, 2)), -3);
    EXPECT_EQ(Emitter(2, 3), 0u);
    EXPECT_EQ(Emitter(2, 4), r.shots);
    EXPECT_EQ(Emitter(2, 5), r.timer);
    EXPECT_EQ(Emitter(2, 6), r.period);
    EXPECT_EQ(Emitter(3, 0), 0u);
  }
}

TEST_F(TwoBarSweepTest, StartWithEightBusyRecordsDoesNothing) {
  for (const StarterRow& r : kStarters) {
    for (uint32_t i = 0; i < 8; ++i) SetHalf(i, static_cast<uint16_t>(1 + i % 2));
    std::vector<uint8_t> before;
    for (uint32_t b = 0; b < 8 * kEmitterSize; ++b) before.push_back(Peek<uint8_t>(array_ + b));
    Call(r.starter, array_, 7u, 1u);
    for (uint32_t b = 0; b < 8 * kEmitterSize; ++b) EXPECT_EQ(Peek<uint8_t>(array_ + b), before[b]) << b;
    // The record after the eight is left alone too.
    EXPECT_EQ(Peek<uint16_t>(array_ + 8 * kEmitterSize), 0u);
  }
}

// The direct runner fires on its first step and every third, 28 shots one
// way and 28 back, then frees the record.
TEST_F(TwoBarSweepTest, DirectRunnerSweepsOutAndBack) {
  DirtyStack();
  Call(sym::Unit29_132_StartSweepEmitter28, array_, 100u, 3u);
  const Timeline t = Run(sym::Unit29_132_RunSweepEmitters25, sym::AllocBullet, 200, 4);
  ASSERT_EQ(t.steps.size(), 56u);
  for (uint32_t k = 0; k < 56; ++k) {
    EXPECT_EQ(t.steps[k], 1 + 3 * k) << k;
    EXPECT_EQ(t.angles[k], k < 28 ? 100 + 3 * static_cast<int32_t>(k) : 184 - 3 * static_cast<int32_t>(k - 28)) << k;
  }
  EXPECT_EQ(Emitter(0, 0), 0u);
  // Each bullet: kind 25 at the point with word 12, and a template that is
  // zero but for the shooter.
  ASSERT_EQ(templates_.size(), 56u);
  Call(sym::Unit29_132_StartSweepEmitter28, array_, 0u, 1u);
  ClearShots();
  templates_.clear();
  Call(sym::Unit29_132_RunSweepEmitters25, array_, object_, point_);
  const auto alloc = ShotsOf(sym::AllocBullet);
  ASSERT_EQ(alloc.size(), 1u);
  EXPECT_EQ(alloc[0].args[0], 25u);
  EXPECT_EQ(alloc[0].Arg(1), 40 * kUnit);
  EXPECT_EQ(alloc[0].Arg(2), 200 * kUnit);
  EXPECT_EQ(alloc[0].args[3], 12u);
  ASSERT_EQ(templates_.size(), 1u);
  EXPECT_NE(templates_[0][0], 0u);
  EXPECT_EQ(templates_[0][1], object_);
  for (uint32_t i = 2; i < templates_[0].size(); ++i) EXPECT_EQ(templates_[0][i], 0u) << i;
}

// The direct runner's own firing rules: a held shot still moves the sweep
// on; a full bullet pool hands the template over with no bullet.
TEST_F(TwoBarSweepTest, DirectRunnerHoldsFireByTheModuleRules) {
  struct Row {
    uint32_t no_fire;
    uint8_t state;
    int32_t y;
    bool fires;
  };
  const Row rows[] = {
      {0, 1, 100 * kUnit, true},  {1, 1, 200 * kUnit, false}, {0, 0, 0x9FFFFF, false},
      {0, 0, 0xA00000, true},     {0, 1, -8 * kUnit, true},
  };
  for (const Row& r : rows) {
    SetHalf(0, 0);
    Call(sym::Unit29_132_StartSweepEmitter28, array_, 10u, 2u);
    SetWord(sym::NoFireTimer, r.no_fire);
    SetPlayerState(r.state);
    SetPoint(40 * kUnit, r.y);
    ClearShots();
    Call(sym::Unit29_132_RunSweepEmitters25, array_, object_, point_);
    EXPECT_EQ(ShotsOf(sym::AllocBullet).size(), r.fires ? 1u : 0u) << r.y;
    EXPECT_EQ(Emitter(0, 1), 12u) << r.y;
    EXPECT_EQ(Emitter(0, 3), 1u) << r.y;
  }
  SetWord(sym::NoFireTimer, 0);
  SetPlayerState(1);
  bullets_full_ = true;
  templates_.clear();
  Call(sym::Unit29_132_RunSweepEmitters25, array_, object_, point_);  // timer 2: not yet
  Call(sym::Unit29_132_RunSweepEmitters25, array_, object_, point_);
  Call(sym::Unit29_132_RunSweepEmitters25, array_, object_, point_);
  ASSERT_EQ(templates_.size(), 1u);
  EXPECT_EQ(templates_[0][0], 0u);
}

// The bullet-family runner fires on its ninth step, then every second, 20
// shots, turns after step 47, fires again from step 56 and frees the record
// after the 40th shot on step 94.
TEST_F(TwoBarSweepTest, FamilyRunnerWaitsAtTheTurn) {
  Call(sym::Unit29_132_StartSweepEmitter20, array_, 50u, static_cast<uint32_t>(-2));
  const Timeline t = Run(sym::Unit29_132_RunSweepEmitters34, sym::FireEnemyBullet, 120, 5);
  ASSERT_EQ(t.steps.size(), 40u);
  for (uint32_t k = 0; k < 40; ++k) {
    EXPECT_EQ(t.steps[k], k < 20 ? 9 + 2 * k : 56 + 2 * (k - 20)) << k;
    EXPECT_EQ(t.angles[k], k < 20 ? 50 - 2 * static_cast<int32_t>(k) : 10 + 2 * static_cast<int32_t>(k - 20)) << k;
  }
  EXPECT_EQ(Emitter(0, 0), 0u);
  Call(sym::Unit29_132_StartSweepEmitter20, array_, 0u, 1u);
  ClearShots();
  for (int s = 0; s < 9; ++s) Call(sym::Unit29_132_RunSweepEmitters34, array_, object_, point_);
  const auto shots = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 1u);
  const std::vector<uint32_t> args(shots[0].args, shots[0].args + 9);
  EXPECT_EQ(args, (std::vector<uint32_t>{object_, 34, 40 * kUnit, 200 * kUnit, 17, 0, 9, 24, 0}));
}

}  // namespace
}  // namespace orvane::module
