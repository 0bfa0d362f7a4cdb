// The chain-hook enemy's attack routines as the common build carries them,
// frame by frame on a pool of fire requests, with a row per library: the
// player-state byte is clear throughout, and the common build takes the set
// byte's values all the same; the base library still reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/tests/enemy_fixture.h"
#include "generated/module/tests/request_pool_fixture.h"

namespace orvane::module {
namespace common_large_enemy_test {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kAim = 300;
constexpr uint32_t kRandomEight = 3;  // what the RandomInt double draws from 0..8

class CommonChainHookTest : public WithRequestPool<EnemyTest>,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonChainHookTest() : WithRequestPool<EnemyTest>(*GetParam()) {
    UseModuleRoutine(sym::TurnAngleToward);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAim; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& c, uint8_t*) { c.r3 = c.r3 == 8 ? kRandomEight : 0; });
  }

  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }

  ChainHookEnemyWork& Work() { return *gp<ChainHookEnemyWork>(work_); }
  // The unit in `mode` with the player-state byte clear and play mode 1,
  // the body at (120, 80), the core below it, the hook further down and
  // every machine idle.
  void Arm(uint32_t mode) {
    mode_ = mode;
    SetMode(1, false);
    std::memset(HostOf(work_), 0, kChainHookWorkSize);
    ChainHookEnemyWork& w = Work();
    w.owner = object_;
    w.anchor_x = 120 * kPx;
    w.anchor_y = 80 * kPx;
    w.core_x = 120 * kPx;
    w.core_y = 100 * kPx;
    w.hook_x = 110 * kPx;
    w.hook_y = 180 * kPx;
    for (uint32_t n = 0; n < kChainHookMounts; ++n) {
      w.mount[n].x = static_cast<int32_t>(60 + 40 * n) * kPx;
      w.mount[n].y = 90 * kPx;
      w.mount[n].aim = 200 + 10 * n;
    }
    w.first_form_step = 2;
    w.second_form_step = 2;
    w.cannon_state = 2;
    w.hook_gun_state = 2;
    frame_ = 0;
  }
  void SecondForm() { Work().second_form = 1; }

  std::vector<PoolRequest> Frame() {
    const CodeSymbol routines[] = {sym::Batch7EnemyHMotion0, sym::Batch7EnemyHMotion1, sym::Batch7EnemyHMotion2};
    Call(routines[mode_], object_);
    return Collect(++frame_);
  }

  int32_t MountX(uint32_t n) {
    const uint32_t a = Work().mount[n].aim & 511;
    return Work().mount[n].x + static_cast<int32_t>(WordAt(sym::SineTable512, a) << 7);
  }
  int32_t MountY(uint32_t n) {
    const uint32_t a = (Work().mount[n].aim + 128) & 511;
    return Work().mount[n].y + static_cast<int32_t>(WordAt(sym::SineTable512, a) << 7);
  }
  int32_t Sway(uint32_t phase) {
    return static_cast<int32_t>(WordAt(sym::SineTable512, phase & 511) << 4) >> 11;
  }

  uint32_t mode_ = 0;
  int frame_ = 0;
};

// A request as the rows give it: kind, x, y, V12, angle, +0, +16 .. +28,
// and whether FireEnemyBullet made it.
struct Want {
  uint32_t kind;
  int32_t x, y;
  int16_t v12;
  uint16_t angle;
  uint8_t state;
  uint16_t w16, w18, w20, w22, w24, w26, w28;
  bool fired;
};
// A moving request with its two words, as the pool leaves the others.
Want Moving(uint32_t kind, int32_t x, int32_t y, int16_t v12, uint32_t angle, uint16_t w18, uint16_t w20,
            bool fired = false, uint16_t w16 = 0) {
  return {kind, x, y, v12, static_cast<uint16_t>(angle), 2, w16, w18, w20, 1, 0, 1, 0, fired};
}

void ExpectRequests(const std::vector<PoolRequest>& got, const std::vector<Want>& want, uint32_t owner) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const PoolRequest& g = got[i];
    const Want& w = want[i];
    EXPECT_EQ(g.kind, w.kind);
    EXPECT_EQ(g.x, w.x);
    EXPECT_EQ(g.y, w.y);
    EXPECT_EQ(g.v12, w.v12);
    EXPECT_EQ(g.angle, w.angle);
    EXPECT_EQ(g.state, w.state);
    EXPECT_EQ(g.w16, w.w16);
    EXPECT_EQ(g.w18, w.w18);
    EXPECT_EQ(g.w20, w.w20);
    EXPECT_EQ(g.w22, w.w22);
    EXPECT_EQ(g.w24, w.w24);
    EXPECT_EQ(g.w26, w.w26);
    EXPECT_EQ(g.w28, w.w28);
    EXPECT_EQ(g.fired, w.fired);
    EXPECT_EQ(g.owner, owner);
  }
}

// Mode 1's second form, one frame of all three machines: the four mounts'
// volley, the cannon pair and the hook gun's aimed shot. The common build
// takes each from the pool itself, the hook gun's at speed -8 although the
// byte is clear; the base library fires them all through FireEnemyBullet,
// the hook gun's at -18.
TEST_P(CommonChainHookTest, ModeOneSecondFormFiresItsOwnShots) {
  Arm(1);
  SecondForm();
  ChainHookEnemyWork& w = Work();
  w.second_form_step = 1;
  w.volley_ticks_left = 2;
  w.cannon_state = 1;
  w.cannon_shots_left = 1;
  w.hook_gun_state = 1;
  w.hook_gun_shots_left = 1;
  const bool f = !Common();
  std::vector<Want> want;
  for (uint32_t n = 0; n < 4; ++n) {
    want.push_back(Moving(33, MountX(n), MountY(n), -4, 200 + 10 * n, n < 2 ? 2 : 3, 40, f));
  }
  const int32_t s = Sway(2);
  want.push_back(Moving(53, 62 * kPx, 44 * kPx, -28, 272 + s, 4, 32, f));
  want.push_back(Moving(53, 178 * kPx, 44 * kPx, -28, 240 - s, 4, 32, f));
  want.push_back(Moving(59, 110 * kPx, 180 * kPx, Common() ? -8 : -18, kAim + kRandomEight - 4, 32, 16, f));
  ExpectRequests(Frame(), want, object_);
  EXPECT_EQ(w.volley_ticks_left, 1);
  for (const ChainHookMount& m : w.mount) EXPECT_EQ(m.aim_lock, 1u);
  EXPECT_EQ(w.cannon_shots_left, 0);
  EXPECT_EQ(w.hook_gun_shots_left, 0);
  // The marker follows the hook gun 48 units below the body.
  EXPECT_EQ(w.hook_speed, 8);
  EXPECT_EQ(w.hook_target_y, 128 * kPx);
}

// Mode 1's first form: a line volley of three along the last aim, then the
// first aimed shot of a burst, which takes a new aim, from 24 units above
// the core.
TEST_P(CommonChainHookTest, ModeOneFirstFormFiresLineAndAimedShots) {
  Arm(1);
  ChainHookEnemyWork& w = Work();
  w.first_form_step = 1;
  w.gun_a_shots_left = 1;
  w.gun_b_shots_left = 2;
  w.gun_b_burst_size = 2;
  w.gun_b_bursts_left = 3;
  w.gun_b_aim = 100;
  const bool f = !Common();
  const int32_t x = 120 * kPx, y = 76 * kPx;
  ExpectRequests(Frame(),
                 {Moving(19, x, y, -28, 100, 9, 20, f), Moving(19, x, y, -24, 100, 9, 20, f),
                  Moving(19, x, y, -20, 100, 9, 20, f), Moving(19, x, y, 4, kAim, 10, 20, f)},
                 object_);
  EXPECT_EQ(w.gun_a_shot_count, 1u);
  EXPECT_EQ(w.gun_a_shots_left, 0);
  EXPECT_EQ(w.gun_b_shots_left, 1);
  EXPECT_EQ(w.gun_b_aim, kAim);
  EXPECT_EQ(w.hook_target_y, 208 * kPx);
}

// Mode 0's mount volley: mounts 2 and 3 fire plain bullets as the pool
// gives them (the vostik modules' moving ones with words 3 and 4), at
// speed -4 and with the interval as it stands although the byte is clear;
// the volley's last tick fires nothing.
TEST_P(CommonChainHookTest, ModeZeroMountVolley) {
  Arm(0);
  SecondForm();
  ChainHookEnemyWork& w = Work();
  w.second_form_step = 1;
  w.volley_ticks_left = 2;
  w.volley_tick_interval = 1;
  SetWord(sym::ChainModeCounter, 0);
  std::vector<Want> want;
  for (uint32_t n : {2u, 3u}) {
    if (!Common()) {
      want.push_back({19, MountX(n), MountY(n), -14, static_cast<uint16_t>(200 + 10 * n), 0, 0, 0, 0, 0, 0, 0, 0, false});
    } else if (Vostik()) {
      want.push_back(Moving(19, MountX(n), MountY(n), -4, 200 + 10 * n, 3, 4));
    } else {
      want.push_back({19, MountX(n), MountY(n), -4, static_cast<uint16_t>(200 + 10 * n), 1, 0, 1, 0, 1, 0, 1, 0, false});
    }
  }
  if (!Common()) {
    // The base library fires them through the checked service (a double
    // that takes nothing from the pool here).
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(w.volley_tick_timer, 11);
    return;
  }
  ExpectRequests(Frame(), want, object_);
  EXPECT_EQ(w.volley_tick_timer, 1);
  EXPECT_EQ(w.volley_ticks_left, 1);
  EXPECT_EQ(w.mount[2].aim_lock, 1u);
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(w.volley_ticks_left, 0);
  for (const ChainHookMount& m : w.mount) EXPECT_EQ(m.aim_lock, 0u);
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 300000u);
}

// Mode 0's spiral from the hook: 12 units on per shot, at speed -6 with
// words 4 and 128, the interval as it stands; 64 units on between bursts.
TEST_P(CommonChainHookTest, ModeZeroSpiral) {
  if (!Common()) GTEST_SKIP() << "the base library's spiral follows the byte";
  Arm(0);
  SecondForm();
  ChainHookEnemyWork& w = Work();
  w.hook_gun_state = 1;
  w.hook_gun_shots_left = 2;
  w.hook_gun_interval = 0;
  w.hook_gun_aim = 10;
  ExpectRequests(Frame(), {Moving(59, 110 * kPx, 180 * kPx, -6, 10, 4, 128)}, object_);
  ExpectRequests(Frame(), {Moving(59, 110 * kPx, 180 * kPx, -6, 22, 4, 128)}, object_);
  EXPECT_EQ(w.hook_gun_timer, 0);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(w.hook_gun_aim, 98u);
}

// Mode 2's mount volleys through FireEnemyBullet (extra word -2): the aim
// offset alternates 0, step, 0 within a burst; in the vostik modules it
// grows by the step, which flips as the burst starts. The burst's end adds
// 4 volleys, up to 36, although the byte is clear.
TEST_P(CommonChainHookTest, ModeTwoVolleyOffsetsAndGrowth) {
  if (!Common()) GTEST_SKIP() << "the base library's volleys follow the byte";
  struct Case {
    int32_t length, grown;
  };
  for (const Case& k : {Case{3, 7}, Case{34, 36}}) {
    SCOPED_TRACE(k.length);
    Arm(2);
    SecondForm();
    ChainHookEnemyWork& w = Work();
    w.second_form_step = 1;
    w.volley_length = k.length;
    w.volley_aim_step = 5;
    w.volley_speed = 9;
    EXPECT_TRUE(Frame().empty());  // the burst starts
    EXPECT_EQ(w.volley_speed, -4);
    EXPECT_EQ(w.volley_aim_offset, 0);
    EXPECT_EQ(w.volley_aim_step, Vostik() ? -5 : 5);
    const std::vector<int32_t> offsets = Vostik() ? std::vector<int32_t>{0, -5, -10} : std::vector<int32_t>{0, 5, 0};
    for (int32_t offset : offsets) {
      SCOPED_TRACE(offset);
      std::vector<Want> want;
      for (uint32_t n = 0; n < 4; ++n) {
        want.push_back(Moving(33, MountX(n), MountY(n), -4, 200 + 10 * n + offset, n < 2 ? 6 : 7, 32, true, 0xFFFE));
      }
      ExpectRequests(Frame(), want, object_);
    }
    for (int f = 3; f < k.length; ++f) Frame();
    EXPECT_EQ(w.volley_ticks_left, 0);
    EXPECT_EQ(w.volley_length, k.grown);
  }
}

// Mode 2's other shots, all through FireEnemyBullet with their extra words:
// the cannon pair (-1) and the hook gun (-3) in the second form, and a
// one-shot aimed burst of the heavy kind (-3) in the first. The common
// build keeps the set byte's directions and speeds; the base library, with
// the byte clear, spreads the cannons and speeds the shots up.
TEST_P(CommonChainHookTest, ModeTwoCannonsHookAndHeavyShot) {
  const bool c = Common();
  Arm(2);
  SecondForm();
  ChainHookEnemyWork& w = Work();
  w.cannon_state = 1;
  w.cannon_shots_left = 1;
  w.hook_gun_state = 1;
  w.hook_gun_shots_left = 1;
  const int32_t s = Sway(2);
  ExpectRequests(Frame(),
                 {Moving(53, 62 * kPx, 44 * kPx, -28, (c ? 272 : 347) + s, 9, 16, true, 0xFFFF),
                  Moving(53, 178 * kPx, 44 * kPx, -28, (c ? 240 : 165) - s, 9, 16, true, 0xFFFF),
                  Moving(59, 110 * kPx, 180 * kPx, c ? -8 : -23, kAim + kRandomEight - 4, 64, 8, true, 0xFFFD)},
                 object_);

  Arm(2);
  w.first_form_step = 1;
  w.gun_b_shots_left = 1;
  w.gun_b_burst_size = 1;
  w.gun_b_bursts_left = 2;
  ExpectRequests(Frame(), {Moving(80, 120 * kPx, 76 * kPx, c ? 4 : -20, kAim, 10, c ? 20 : 30, true, 0xFFFD)},
                 object_);
  EXPECT_EQ(w.gun_b_bursts_left, 1);
}

// With the no-fire word set, or no room in the pool, no request is made,
// and every machine counts on as it would have fired.
TEST_P(CommonChainHookTest, NoFireAndFullPoolMakeNoRequests) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    for (bool no_fire : {true, false}) {
      SCOPED_TRACE(testing::Message() << mode << (no_fire ? " no-fire" : " full pool"));
      Arm(mode);
      SecondForm();
      SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
      room_ = no_fire ? 1000 : 0;
      ChainHookEnemyWork& w = Work();
      w.second_form_step = 1;
      w.volley_ticks_left = 3;
      w.cannon_state = 1;
      w.cannon_shots_left = 2;
      w.hook_gun_state = 1;
      w.hook_gun_shots_left = 2;
      EXPECT_TRUE(Frame().empty());
      EXPECT_EQ(w.volley_ticks_left, 2);
      EXPECT_EQ(w.mount[3].aim_lock, 1u);
      EXPECT_EQ(w.cannon_shots_left, 1);
      EXPECT_EQ(w.hook_gun_shots_left, 1);
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonChainHookTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace common_large_enemy_test
}  // namespace orvane::module
