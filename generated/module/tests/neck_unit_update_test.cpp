// The segmented neck unit's update: the hit flash and the low-health
// blink, the chaser's turn and jitter, the curve points, the leave above the
// view, the rise and the arrival burst, and the head swing of each mode as
// frame timelines.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/neck_unit_fixture.h"

namespace orvane::module {
namespace {

class NeckUpdateTest : public NeckUnitTest {
 protected:
  // The body high on the screen, past its arrival.
  void Start(uint32_t mode, uint32_t kind = 1, int32_t y = 0x800000) {
    Init(mode, kind, 0x780000, y);
    W()->emerged = 1;
  }
  uint32_t Box() { return Peek<uint32_t>(entry_ + 28); }
};

TEST_F(NeckUpdateTest, HitFlagsInTheMaskFlashEveryOtherFrame) {
  Start(1);
  W()->pos_y = 0x1000000;  // below the sweep: nothing but the flash
  struct Row {
    uint32_t flags;
    uint32_t tint;
    uint32_t count;
  };
  const Row rows[] = {{0x400, 0x808080, 1}, {0x800, 0xC0C000, 2}, {0x40, 0x808080, 2}, {0x001, 0x808080, 3},
                      {0x020, 0xC0C000, 4}, {0, 0x808080, 4}};
  for (const Row& r : rows) {
    Poke<uint32_t>(Box() + 20, r.flags);
    Update();
    EXPECT_EQ(W()->tint.get(), r.tint) << r.flags;
    EXPECT_EQ(W()->hit_flash_count.get(), r.count) << r.flags;
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u) << r.flags;
  }
}

TEST_F(NeckUpdateTest, LowHitPointsBlinkOnlyOnQuietFrames) {
  Start(1);
  W()->pos_y = 0x1000000;
  struct Row {
    int32_t hit_points;
    uint32_t frame;
    int32_t state;
    uint32_t tint;
  };
  // A quarter of 4608 is 1152.
  const Row rows[] = {{1151, 0x10, 0, 0xFF1010}, {1151, 0x11, 0, 0xFF1010}, {1151, 0x12, 0, 0x808080},
                      {1151, 0x18, 0, 0x808080}, {1152, 0x10, 0, 0x808080}, {1151, 0x10, 6, 0x808080}};
  for (const Row& r : rows) {
    W()->hit_points = r.hit_points;
    W()->state = r.state;
    SetWord(sym::StageFrameCounter, r.frame);
    Update();
    EXPECT_EQ(W()->tint.get(), r.tint) << r.hit_points << " " << r.frame << " " << r.state;
  }
}

TEST_F(NeckUpdateTest, ChaserTurnsAtMostFourUnitsAFrame) {
  Start(3);
  struct Row {
    int32_t from;
    uint32_t target;
    int32_t to;
  };
  const Row rows[] = {{0, 0, 0},   {0, 3, 3},       {0, 4, 4},     {0, 5, 4},    {0, 255, 4},
                      {0, 256, 508}, {0, 507, 508}, {0, 508, 508}, {10, 2, 6},  {510, 2, 2}};
  for (const Row& r : rows) {
    W()->chaser_angle = r.from;
    chase_angle_ = r.target;
    Update();
    EXPECT_EQ(W()->chaser_angle.get(), r.to) << r.from << " -> " << r.target;
  }
}

TEST_F(NeckUpdateTest, ChaserMovesAndTheCurveFollows) {
  Start(3);
  const gp<NeckWork> w = W();
  w->chaser_x = 0x500000;
  w->chaser_y = 0xA00000;
  w->chaser_angle = 128;
  chase_angle_ = 128;
  w->script_speed = 2;
  w->script_angle = 0;
  w->rise = 0;
  Update();
  EXPECT_EQ(w->pos_y.get(), 0x800000 + 2 * 4096);
  EXPECT_EQ(w->chaser_x.get(), 0x500000 + 12 * 4096);
  EXPECT_EQ(w->chaser_y.get(), 0xA00000);
  EXPECT_EQ(w->curve_start_x.get(), 0x78);
  EXPECT_EQ(w->curve_start_y.get(), 0x80);
  EXPECT_EQ(w->curve_end_x.get(), (0x500000 + 12 * 4096) / 0x10000);
  EXPECT_EQ(w->curve_end_y.get(), 0xA0);
  EXPECT_EQ(w->curve_bend_x.get(), w->curve_end_x.get());
  EXPECT_EQ(w->curve_bend_y.get(), (0x802000 - (0x802000 - 0xA00000) / 2) / 0x10000);
  // Both points travel with the layer.
  const auto scrolls = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].r[0], 2u);
  EXPECT_EQ(scrolls[0].r[1], work_ + 4);
  EXPECT_EQ(scrolls[0].r[2], work_ + 4);
  EXPECT_EQ(scrolls[0].r[3], work_ + 8);
  EXPECT_EQ(scrolls[1].r[1], work_ + 128);
  EXPECT_EQ(scrolls[1].r[3], work_ + 132);
  // The chase target: below the base by the long body's drop.
  EXPECT_EQ(w->chase_target_x.get(), 0x780000);
  EXPECT_EQ(w->chase_target_y.get(), 0x802000 + 0x820000);  // the head at 128: no sway term
}

TEST_F(NeckUpdateTest, JitterIsRedrawnNearTheTargetOnlyAfterTheFirstSweep) {
  for (int32_t phase : {0, 1}) {
    Start(3);
    W()->phase = phase;
    W()->rise = 0;
    W()->chaser_x = 0x780000;
    W()->chaser_y = 0x800000 + 128 * 4096 + 0x820000 - 12 * 4096;
    const uint32_t before = WordAt(sym::RandomSeed);
    Update();
    NeckDraws d{before};
    if (phase == 0) {
      EXPECT_EQ(WordAt(sym::RandomSeed), before);
      continue;
    }
    const int32_t jx = static_cast<int32_t>(d.Step() % 5) - 2, jy = static_cast<int32_t>(d.Step() % 5) - 2;
    EXPECT_EQ(W()->jitter_x.get(), jx * 0x80000);
    EXPECT_EQ(W()->jitter_y.get(), jy * 0x80000);
    EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
  }
}

// Each group keeps its last six values; groups 0 to 4 oscillate with
// falling gains, group 5's current value is held at 0 and group 6 only ages.
TEST_F(NeckUpdateTest, SwayRecordsAgeAndOscillate) {
  Start(3);
  const gp<NeckWork> w = W();
  for (uint32_t g = 0; g < 7; ++g) {
    w->sway[g][0].phase = 0;
    w->sway[g][0].sway_x = 7;
    w->sway[g][0].sway_y = 100;
  }
  Update();
  Update();
  const int32_t cos4 = static_cast<int32_t>(WordAt(sym::SineTable512, 132));
  const int32_t cos8 = static_cast<int32_t>(WordAt(sym::SineTable512, 136));
  struct Row {
    uint32_t group;
    int32_t gain;  // 0: no oscillator
  };
  for (const Row& r : {Row{0, 20}, Row{2, 18}, Row{4, 16}, Row{6, 0}}) {
    SCOPED_TRACE(r.group);
    const auto& g = w->sway[r.group];
    const int32_t step = r.gain == 0 ? 0 : 4;
    EXPECT_EQ(g[2].phase.get(), 0);
    EXPECT_EQ(g[2].sway_y.get(), 100);
    EXPECT_EQ(g[2].sway_x.get(), 7);
    EXPECT_EQ(g[1].phase.get(), step);
    EXPECT_EQ(g[1].sway_y.get(), 100 + r.gain * cos4);
    EXPECT_EQ(g[0].phase.get(), 2 * step);
    EXPECT_EQ(g[0].sway_y.get(), 100 + r.gain * (cos4 + cos8));
    EXPECT_EQ(g[3].sway_y.get(), 0);
  }
  EXPECT_EQ(w->sway[5][0].sway_x.get(), 0);
  EXPECT_EQ(w->sway[5][0].sway_y.get(), 0);
  EXPECT_EQ(w->sway[5][1].sway_y.get(), 0);
  EXPECT_EQ(w->sway[5][2].sway_x.get(), 7);
}

TEST_F(NeckUpdateTest, LeavingAboveTheViewEndsTheFrameEvenWhileBreakingApart) {
  Start(1);
  W()->state = 3;
  W()->pos_y = -0x700000;
  Poke<uint32_t>(entry_ + 8, 0);
  const int32_t end_x = W()->curve_end_x;
  Update();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(W()->curve_end_x.get(), end_x);
  EXPECT_EQ(W()->state_timer.get(), 0);
  EXPECT_TRUE(CallsOf(sym::AngleBetweenPoints).empty());
}

TEST_F(NeckUpdateTest, RisesAndThrowsItsArrivalBurstOnce) {
  Init(3, 65, 0x780000, 0x1500000);
  Poke<int32_t>(object_ + 184, 2);
  Update();  // at 336 pixels: still below both lines
  EXPECT_EQ(W()->emerged.get(), 0u);
  EXPECT_EQ(W()->rise.get(), 1024);
  W()->pos_y = 0x14FFFFF;
  Update();
  EXPECT_EQ(W()->emerged.get(), 1u);
  EXPECT_EQ(W()->rise.get(), 1024);
  const auto pieces = CallsOf(sym::SpawnListObject);
  ASSERT_EQ(pieces.size(), 2u * (6 + 12 + 8));
  // The mirrored body's burst goes 10 further up the draw order.
  EXPECT_EQ(pieces[0].r[1], 101u + 2 + 10 + 1);
  EXPECT_EQ(pieces[12].r[1], 101u + 2 + 10);
  EXPECT_EQ(pieces[36].r[1], 101u + 2 + 10 + 1);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 6u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0x6666u);

  W()->pos_y = 0x13FFFFF;
  Update();
  EXPECT_EQ(W()->rise.get(), 1024 - 12);  // twelve less a frame above 20 pixels
  for (int f = 0; f < 99; ++f) Update();
  EXPECT_EQ(CallsOf(sym::SpawnListObject).size(), 2u * (6 + 12 + 8));
  EXPECT_EQ(W()->rise.get(), 0);
}

TEST_F(NeckUpdateTest, Mode1AddsToTheChainCounterEveryFrame) {
  Start(1);
  SetWord(sym::ChainModeCounter, 5);
  Update();
  Update();
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 405u);
  Start(2);
  Update();
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 405u);
}

// The head's phase and angle frame by frame: the first sweep, then by mode
// the tracking of mode 0 or the swing of modes 1 and 2.
struct SwingRow {
  const char* name;
  uint32_t mode;
  uint32_t kind;
  std::vector<std::pair<int, int32_t>> phase_changes;  // frame, new phase
  int32_t angle_at_200;
};

class NeckSwingTest : public NeckUpdateTest, public ::testing::WithParamInterface<SwingRow> {};

TEST_P(NeckSwingTest, FollowsItsPhaseTimeline) {
  const SwingRow& r = GetParam();
  Start(r.mode, r.kind);
  aim_ = r.kind == 65 ? 300 : 200;
  std::vector<std::pair<int, int32_t>> changes;
  int32_t phase = W()->phase;
  for (int f = 0; f < 400; ++f) {
    Update();
    if (W()->phase.get() != phase) {
      phase = W()->phase;
      changes.push_back({f, phase});
      EXPECT_GE(W()->swing_coin.get(), 1);
      EXPECT_LE(W()->swing_coin.get(), 2);
    }
    if (f == 200) {
      EXPECT_EQ(W()->head_angle.get(), r.angle_at_200);
    }
  }
  EXPECT_EQ(changes, r.phase_changes);
  EXPECT_EQ(W()->vulnerable.get(), 1u);
  EXPECT_EQ(WordAt(sym::NeckLowOnScreen), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NeckSwingTest,
    ::testing::Values(
        // Mode 0 sweeps by 2 and then tracks the aim a unit a frame.
        SwingRow{"Mode0", 0, 1, {{63, 10}}, 200}, SwingRow{"Mode0Mirrored", 0, 65, {{63, 10}}, 300},
        // Modes 1 and 2 sweep by 1, then swing back and forth.
        SwingRow{"Mode1", 1, 1, {{127, 1}, {128, 2}, {256, 1}, {384, 2}}, 184},
        SwingRow{"Mode2Mirrored", 2, 65, {{127, 1}, {128, 2}, {256, 1}, {384, 2}}, 328},
        // Other modes only mark the body vulnerable.
        SwingRow{"Mode3", 3, 1, {}, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NeckUpdateTest, TheSweepGunFiresEveryNinthFrameByThePlayerStateByte) {
  for (uint8_t hard : {0, 1}) {
    Start(0);
    Poke<uint8_t>(game_block_ + 144, hard);
    ClearCalls();
    for (int f = 0; f < 10; ++f) Update();
    const auto checked = CallsOf(sym::FireEnemyBulletChecked);
    const auto plain = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(checked.size(), 2u) << int(hard);  // frames 0 and 9
    EXPECT_EQ(plain.size(), hard ? 2u : 0u);
    // Frame 0: the head at 130, aimed past it by a third of its turn from 192.
    EXPECT_EQ(checked[0].r[1], 19u);
    EXPECT_EQ(static_cast<int32_t>(checked[0].r[4]), hard ? 8 : -20);
    EXPECT_EQ(checked[0].r[5], static_cast<uint32_t>(130 + (130 - 192) / 3));
    if (hard) {
      EXPECT_EQ(plain[0].r[4], 4u);
      EXPECT_EQ(plain[0].r[6], 2u);
      EXPECT_EQ(plain[0].r[7], 8u);
    }
  }
}

TEST_F(NeckUpdateTest, Mode0WaitsBelowTheScreen) {
  Start(0, 1, 0xF00000);
  for (int f = 0; f < 5; ++f) Update();
  EXPECT_EQ(W()->head_angle.get(), 128);
  EXPECT_EQ(W()->vulnerable.get(), 0u);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
}

// Near the top of the view the head parks and turns towards the player by
// two units, inside its range.
TEST_F(NeckUpdateTest, ParksNearTheTopTurningTowardsThePlayer) {
  struct Row {
    uint32_t kind;
    int32_t y;
    int32_t head;
    uint32_t aim;
    int32_t phase, to;
  };
  const Row rows[] = {
      {1, 0x3FFFF, 200, 250, 3, 202}, {1, 0x3FFFF, 200, 201, 3, 201}, {1, 0x3FFFF, 250, 300, 3, 252},
      {1, 0x3FFFF, 255, 300, 3, 256}, {1, 0x40000, 200, 250, 0, 200}, {65, 0x63FFFF, 300, 100, 3, 298},
      {65, 0x63FFFF, 257, 100, 3, 256},
  };
  for (const Row& r : rows) {
    Start(3, r.kind, r.y);
    W()->head_angle = r.head;
    aim_ = r.aim;
    Update();
    EXPECT_EQ(W()->phase.get(), r.phase) << r.kind << " " << r.head << " " << r.aim;
    EXPECT_EQ(W()->head_angle.get(), r.to) << r.kind << " " << r.head << " " << r.aim;
  }
}

}  // namespace
}  // namespace orvane::module
