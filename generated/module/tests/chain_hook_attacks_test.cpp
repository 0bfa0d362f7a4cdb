// The chain-hook enemy's attack routines, frame by frame through their
// entries, from the starting values its init gives each mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace chain_hook_attack_test {
namespace {

constexpr int32_t kPx = 0x10000;
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

struct Shot {
  uint32_t routine, kind;
  int32_t x, y, speed;
  uint32_t direction;
  uint32_t p1, p2;  // FireEnemyBullet's pattern values, 0 for the checked routine
  int32_t extra;
  int frame;
};

class ChainHookAttackTest : public EnemyTest {
 protected:
  ChainHookAttackTest() {
    UseGameSineTable();
    SetWord(sym::RandomSeed, 0x1234567);
    UseModuleRoutine(sym::TurnAngleToward);
    UseModuleRoutine(sym::RandomInt);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    Poke<uint32_t>(work_, object_);
  }

  ChainHookEnemyWork& Work() { return *gp<ChainHookEnemyWork>(work_); }
  void SetP(bool p) { Poke<uint8_t>(game_block_ + 144, p ? 1 : 0); }

  // The starting values the init gives `mode` with the player-state byte
  // `p` at spawn, with the body at (120, 80) and the core below it.
  void Arm(uint32_t mode, bool p) {
    mode_ = mode;
    SetMode(mode, p);
    std::memset(HostOf(work_ + 4), 0, kChainHookWorkSize - 4);
    ChainHookEnemyWork& w = Work();
    w.anchor_x = 120 * kPx;
    w.anchor_y = 80 * kPx;
    w.core_x = 120 * kPx;
    w.core_y = 100 * kPx;
    w.hook_x = 120 * kPx;
    w.hook_y = 180 * kPx;
    for (uint32_t n = 0; n < kChainHookMounts; ++n) {
      w.mount[n].x = static_cast<int32_t>(60 + 40 * n) * kPx;
      w.mount[n].y = 90 * kPx;
      w.mount[n].aim = 200 + 10 * n;
    }
    const struct {
      int32_t a_interval, a_burst, b_burst, cannon_rest, volley_rest, tick, length, hook_rest, hook_interval,
          hook_burst;
    } v[3][2] = {
        {{2, 2, 1, 12, 32, 8, 2, 48, 2, 64}, {2, 4, 2, 12, 32, 8, 2, 48, 2, 64}},
        {{8, 1, 4, 16, 47, 3, 2, 64, 6, 16}, {8, 1, 4, 16, 32, 3, 5, 64, 6, 16}},
        {{8, 1, 2, 4, 32, 1, 6, 64, 6, 8}, {8, 1, 4, 4, 32, 1, 12, 64, 6, 16}},
    };
    const auto& r = v[mode][p ? 1 : 0];
    w.gun_a_timer = 0;
    w.gun_a_interval = r.a_interval;
    w.gun_a_burst_size = r.a_burst;
    w.gun_b_rest_timer = 32;
    w.gun_b_rest = 40;
    w.gun_b_long_rest = 40;
    w.gun_b_interval = 4;
    w.gun_b_burst_size = r.b_burst;
    w.gun_b_bursts_left = 5;
    w.gun_b_bursts_per_cycle = 5;
    w.cannon_step_timer = 16;
    w.cannon_step_interval = 2;
    w.cannon_rest = r.cannon_rest;
    w.cannon_interval = 8;
    w.cannon_burst_size = 1;
    w.volley_rest_timer = 32;
    w.volley_rest = r.volley_rest;
    w.volley_tick_interval = r.tick;
    w.volley_length = r.length;
    w.volley_aim_step = 1;
    w.hook_gun_delay = 64;
    w.hook_gun_rest = r.hook_rest;
    w.hook_gun_interval = r.hook_interval;
    w.hook_gun_burst_size = r.hook_burst;
    frame_ = 0;
    shots_.clear();
    log_.clear();
    aims_.clear();
  }
  // The second form with only the machines named left running.
  void SecondForm(bool volleys, bool cannons, bool hook) {
    ChainHookEnemyWork& w = Work();
    w.second_form = 1;
    w.second_form_step = volleys ? 1 : 2;
    w.cannon_state = cannons ? 0 : 2;
    w.hook_gun_state = hook ? 0 : 2;
  }

  // One call of the mode's attack routine; the shots it made.
  std::vector<Shot> Frame() {
    ++frame_;
    log_.clear();
    const CodeSymbol routines[] = {sym::ChainHookEnemy_AttackMode0, sym::ChainHookEnemy_AttackMode1,
                                   sym::ChainHookEnemy_AttackMode2};
    Call(routines[mode_], object_);
    std::vector<Shot> out;
    for (const LoggedCall& call : log_) {
      const auto& a = call.args;
      const bool checked = call.routine == Addr(sym::FireEnemyBulletChecked);
      out.push_back({call.routine, a[1], static_cast<int32_t>(a[2]), static_cast<int32_t>(a[3]),
                     static_cast<int32_t>(a[4]), a[5], checked ? 0 : a[6], checked ? 0 : a[7],
                     static_cast<int32_t>(checked ? a[6] : a[8]), frame_});
    }
    shots_.insert(shots_.end(), out.begin(), out.end());
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  std::vector<Shot> ShotsOfKind(uint32_t kind) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.kind == kind) out.push_back(s);
    }
    return out;
  }
  uint32_t Counter() { return WordAt(sym::ChainModeCounter); }

  struct Point {
    int32_t x, y;
  };
  uint32_t mode_ = 0;
  uint32_t aim_ = 256;
  int frame_ = 0;
  std::vector<Shot> shots_;
  std::vector<Point> aims_;
};

// ---- the first form -------------------------------------------------------

// The first frame holds the hook 128 pixels below the body and, with no
// opening wait, opens the cover; nothing fires. A wait is counted down
// first. Only mode 0 counts the shared counter.
TEST_F(ChainHookAttackTest, FirstFrame) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    for (int32_t wait : {0, 3}) {
      SCOPED_TRACE(testing::Message() << mode << "/" << wait);
      Arm(mode, false);
      SetWord(sym::ChainModeCounter, 0xFFFF0000);
      ChainHookEnemyWork& w = Work();
      w.opening_wait = wait;
      w.hook_speed_row = 3;
      w.hook_mode = 6;
      EXPECT_TRUE(Frame().empty());
      EXPECT_EQ(w.hook_speed_row, 0u);
      EXPECT_EQ(w.hook_speed, 8);
      EXPECT_EQ(w.hook_target_x, 120 * kPx);
      EXPECT_EQ(w.hook_target_y, 208 * kPx);
      EXPECT_EQ(w.hook_mode, 0u);
      EXPECT_EQ(w.opening_wait, wait ? wait - 1 : 0);
      EXPECT_EQ(w.cover_state, wait ? 0u : 1u);
      EXPECT_EQ(w.first_form_step, wait ? 0u : 1u);
      EXPECT_EQ(Counter(), mode == 0 ? 0xFFFF0000u + 1000000u : 0xFFFF0000u);
      EXPECT_TRUE(aims_.empty());
    }
  }
}

// A unit in its death sequence runs none of its machines.
TEST_F(ChainHookAttackTest, DeathStateStopsEverything) {
  for (uint32_t form : {0u, 1u}) {
    SCOPED_TRACE(form);
    Arm(0, true);
    SetWord(sym::ChainModeCounter, 5);
    ChainHookEnemyWork& w = Work();
    w.second_form = form;
    w.first_form_step = 1;
    w.gun_b_shots_left = 1;
    w.death_state = 1;
    w.hook_mode = 6;
    const std::vector<uint8_t> before(HostOf(work_), HostOf(work_) + kChainHookWorkSize);
    Frames(3);
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(std::vector<uint8_t>(HostOf(work_), HostOf(work_) + kChainHookWorkSize), before);
    EXPECT_EQ(Counter(), 5u);
  }
}

// Mode 0 with one-shot gun B bursts: each burst is aimed at its first shot
// from the core gun point and followed 17 frames later by gun A's burst of
// two aimed shots; the shots alternate by gun B's shot count.
TEST_F(ChainHookAttackTest, Mode0CoreGunsFrameByFrame) {
  Arm(0, false);
  aim_ = 300;
  Frames(130);
  const auto b = ShotsOfKind(19);
  const auto a = ShotsOfKind(25);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].frame, 35);
  // The next burst is armed after the rest, and its shot waits out the
  // interval left from the last one.
  EXPECT_EQ(b[1].frame, 81);
  EXPECT_EQ(b[2].frame, 127);
  ASSERT_EQ(a.size(), 4u);
  const int a_frames[] = {52, 55, 98, 101};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a[i].frame, a_frames[i]);
  for (const Shot& s : b) {
    EXPECT_EQ(s.x, 120 * kPx);
    EXPECT_EQ(s.y, 76 * kPx);
    EXPECT_EQ(s.direction, 300u);
    EXPECT_EQ(s.p2, 44u);
  }
  EXPECT_EQ(b[0].speed, -46);
  EXPECT_EQ(b[0].p1, 4u);
  EXPECT_EQ(b[1].speed, -22);
  EXPECT_EQ(b[1].p1, 5u);
  EXPECT_EQ(b[2].speed, -46);
  EXPECT_EQ(Work().gun_b_shot_count, 3u);
  EXPECT_EQ(Work().gun_b_bursts_left, 2);
  EXPECT_EQ(a[0].speed, -6);
  EXPECT_EQ(a[0].p1, 3u);
  EXPECT_EQ(a[0].p2, 47u);
}

// Gun A's aim turns by at most 4 toward each new aim after its first shot,
// and the player-state byte is read at each shot, also mid-burst.
TEST_F(ChainHookAttackTest, Mode0GunAAimAndByteMidBurst) {
  Arm(0, false);
  aim_ = 300;
  Frames(51);
  ASSERT_TRUE(ShotsOfKind(25).empty());
  const auto first = Frame();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].direction, 300u);
  EXPECT_EQ(first[0].speed, -6);
  aim_ = 320;
  SetP(true);
  Frames(2);
  const auto second = Frame();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, 25u);
  EXPECT_EQ(second[0].direction, 304u);
  EXPECT_EQ(second[0].speed, 4);
  EXPECT_EQ(second[0].p1, 5u);
  EXPECT_EQ(second[0].p2, 32u);
  EXPECT_EQ(Work().gun_a_shots_left, 0);
}

// In modes 1 and 2 gun A's burst starts with gun B's (its first shot the
// frame after), three shots at a time along gun B's aim as it was armed;
// gun B takes its aim at its first shot and keeps it. Mode 2's gun B burst
// ends with the heavy kind, and without the byte turns its light shots 10
// off the aim and lengthens gun A's wait by 15.
TEST_F(ChainHookAttackTest, Modes1And2CoreGuns) {
  const struct {
    uint32_t mode;
    bool p;
    std::vector<uint32_t> b_kinds;
    int32_t b_speed;
    std::vector<uint32_t> b_directions, b_p2;
    std::vector<int32_t> a_speeds;
    uint32_t a_p1, a_p2;
    int32_t extra, a_wait;
  } rows[] = {
      {1, false, {19, 19, 19, 19}, 4, {100, 100, 100, 100}, {20, 20, 20, 20}, {-28, -24, -20}, 9, 20, 0, 8},
      {2, true, {19, 19, 19, 80}, 4, {100, 100, 100, 100}, {20, 20, 20, 20}, {-28, -24, -20}, 9, 20, -3, 8},
      {2, false, {19, 80}, -20, {110, 100}, {20, 30}, {-38, -34, -30}, 4, 35, -3, 23},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << r.p);
    Arm(r.mode, r.p);
    aim_ = 280;
    Frames(34);
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(Work().gun_a_shots_left, 1);
    EXPECT_EQ(Work().gun_b_aim, 280u);
    aim_ = 100;
    Frame();
    aim_ = 50;
    Frames(30);
    std::vector<Shot> a;
    std::vector<uint32_t> kinds, directions, p2;
    std::vector<int> frames;
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.x, 120 * kPx);
      EXPECT_EQ(s.y, 76 * kPx);
      EXPECT_EQ(s.extra, r.extra);
      if (s.p1 != 10) {
        a.push_back(s);
        continue;
      }
      kinds.push_back(s.kind);
      directions.push_back(s.direction);
      p2.push_back(s.p2);
      frames.push_back(s.frame);
      EXPECT_EQ(s.speed, r.b_speed);
    }
    EXPECT_EQ(kinds, r.b_kinds);
    EXPECT_EQ(directions, r.b_directions);
    EXPECT_EQ(p2, r.b_p2);
    const std::vector<int> b_frames = {35, 40, 45, 50};
    EXPECT_EQ(frames, std::vector<int>(b_frames.begin(), b_frames.begin() + static_cast<long>(kinds.size())));
    ASSERT_EQ(a.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a[i].kind, 19u);
      EXPECT_EQ(a[i].speed, r.a_speeds[i]);
      EXPECT_EQ(a[i].direction, 280u);
      EXPECT_EQ(a[i].p1, r.a_p1);
      EXPECT_EQ(a[i].p2, r.a_p2);
      EXPECT_EQ(a[i].frame, 35);
    }
    EXPECT_EQ(Work().gun_a_shot_count, 1u);
    EXPECT_EQ(Work().gun_a_shots_left, 0);
    EXPECT_EQ(Work().gun_a_timer, r.a_wait);
    EXPECT_EQ(Work().gun_b_bursts_left, 4);
  }
}

// The end of a gun B burst: the cycle's last burst reloads the bursts and
// takes the long rest, another only counts down; in mode 0 it also arms gun
// A's burst.
TEST_F(ChainHookAttackTest, GunBBurstEnd) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    for (int32_t bursts : {1, 3}) {
      SCOPED_TRACE(testing::Message() << mode << "/" << bursts);
      Arm(mode, true);
      ChainHookEnemyWork& w = Work();
      w.first_form_step = 1;
      w.gun_a_timer = 5;
      w.gun_a_shot_count = 9;
      w.gun_b_shots_left = 1;
      w.gun_b_burst_size = 4;
      w.gun_b_bursts_left = bursts;
      w.gun_b_rest_timer = 99;
      w.gun_b_long_rest = 70;
      ASSERT_EQ(Frame().size(), 1u);
      EXPECT_EQ(w.gun_b_shots_left, 0);
      EXPECT_EQ(w.gun_b_bursts_left, bursts == 1 ? 5 : bursts - 1);
      EXPECT_EQ(w.gun_b_rest_timer, bursts == 1 ? 70 : 99);
      EXPECT_EQ(w.gun_a_timer, mode == 0 ? 16 : 5);
      EXPECT_EQ(w.gun_a_shot_count, mode == 0 ? 0u : 9u);
      EXPECT_EQ(w.gun_a_shots_left, mode == 0 ? w.gun_a_burst_size.get() : 0);
    }
  }
}

// ---- the second form ------------------------------------------------------

// The rise: 1 pixel up a frame for 128 frames with the core shielded, 16
// frames of shield left when it ends; mode 0 counts 100,000 a frame.
TEST_F(ChainHookAttackTest, Rise) {
  for (uint32_t mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    Arm(mode, true);
    SecondForm(false, false, false);
    SetWord(sym::ChainModeCounter, 0);
    ChainHookEnemyWork& w = Work();
    w.second_form_step = 0;
    for (int i = 1; i <= 128; ++i) {
      SCOPED_TRACE(i);
      Frame();
      EXPECT_EQ(w.anchor_y, (80 - i) * kPx);
      EXPECT_EQ(w.second_form_step, i == 128 ? 1u : 0u);
      EXPECT_EQ(w.core_shield, i == 128 ? 16 : 256);
    }
    EXPECT_EQ(Counter(), mode == 0 ? 128u * 100000u : 0u);
  }
}

// The cannons open one frame step on the 17th call and every 3rd after,
// firing from the 59th; each pair sways by the phase's sine and the pair
// follows the mode and byte; the body's fall stops them and their sway.
TEST_F(ChainHookAttackTest, TwinCannons) {
  const struct {
    uint32_t mode;
    bool p;
    uint32_t kind;
    int32_t speed;
    uint32_t left, right, p1, p2;
    int32_t extra;
    uint32_t phase_step;
  } rows[] = {
      {0, true, 46, -40, 272, 240, 3, 32, 0, 4},   {0, false, 46, -50, 302, 210, 2, 52, 0, 4},
      {1, false, 53, -28, 272, 240, 4, 32, 0, 2},  {2, true, 53, -28, 272, 240, 9, 16, -1, 2},
      {2, false, 53, -28, 347, 165, 9, 16, -1, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << r.p);
    Arm(r.mode, r.p);
    SecondForm(false, true, false);
    ChainHookEnemyWork& w = Work();
    for (int i = 1; i <= 59; ++i) {
      Frame();
      EXPECT_EQ(w.cannon_state, i == 59 ? 1u : 0u) << i;
    }
    EXPECT_EQ(w.cannon_frame_a, 15);
    EXPECT_EQ(w.cannon_frame_b, 15);
    Frames(2);
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_EQ(shots_[0].frame, 61);
    const uint32_t phase = 2 * r.phase_step;
    EXPECT_EQ(w.cannon_sway_phase, phase);
    const int32_t sway = static_cast<int32_t>(static_cast<uint32_t>(GameSine(phase)) << 4) >> 11;
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.kind, r.kind);
      EXPECT_EQ(s.y, 44 * kPx);
      EXPECT_EQ(s.speed, r.speed);
      EXPECT_EQ(s.p1, r.p1);
      EXPECT_EQ(s.p2, r.p2);
      EXPECT_EQ(s.extra, r.extra);
    }
    EXPECT_EQ(shots_[0].x, 62 * kPx);
    EXPECT_EQ(shots_[0].direction, r.left + U(sway));
    EXPECT_EQ(shots_[1].x, 178 * kPx);
    EXPECT_EQ(shots_[1].direction, r.right - U(sway));
    // The next pair after the cannon rest.
    w.body_down = 1;
    Frames(40);
    EXPECT_EQ(shots_.size(), 2u);
    EXPECT_EQ(w.cannon_sway_phase, phase);
  }
}

// The hook returns once its delay has run out and it is within 16 pixels
// of the point 48 below the body; then it fires in bursts. In mode 0 its
// aim steps by 17 or 12 per shot as the byte is at that shot, and by 64 at
// each new burst.
TEST_F(ChainHookAttackTest, HookGunMode0) {
  Arm(0, false);
  SecondForm(false, false, true);
  ChainHookEnemyWork& w = Work();
  w.hook_y = 145 * kPx;  // 17 pixels off
  w.hook_gun_aim = 10;
  Frames(64);
  EXPECT_EQ(w.hook_gun_delay, 0);
  EXPECT_EQ(w.hook_speed, 0);
  Frame();
  EXPECT_EQ(w.hook_speed, 16);
  EXPECT_EQ(w.hook_target_y, 128 * kPx);
  EXPECT_EQ(w.hook_gun_state, 0u);
  w.hook_y = 144 * kPx;
  Frame();
  EXPECT_EQ(w.hook_gun_state, 1u);
  Frame();  // the burst is armed
  EXPECT_EQ(w.hook_speed, 8);
  EXPECT_EQ(w.hook_gun_aim, 74u);
  EXPECT_EQ(w.hook_gun_shots_left, 64);
  EXPECT_TRUE(shots_.empty());
  Frame();  // without the byte the next shot waits 5 frames more
  SetP(true);
  Frames(8);
  SetP(false);
  Frames(3);
  ASSERT_EQ(shots_.size(), 3u);
  const struct {
    int frame;
    uint32_t direction;
    int32_t speed;
    uint32_t p1, p2;
  } expected[] = {{68, 74, -25, 3, 170}, {76, 91, -6, 4, 128}, {79, 103, -25, 3, 170}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots_[i].kind, 59u);
    EXPECT_EQ(shots_[i].frame, expected[i].frame);
    EXPECT_EQ(shots_[i].x, 120 * kPx);
    EXPECT_EQ(shots_[i].y, 144 * kPx);
    EXPECT_EQ(shots_[i].direction, expected[i].direction);
    EXPECT_EQ(shots_[i].speed, expected[i].speed);
    EXPECT_EQ(shots_[i].p1, expected[i].p1);
    EXPECT_EQ(shots_[i].p2, expected[i].p2);
  }
}

// In modes 1 and 2 the hook fires at the player, spread by RandomInt(8).
TEST_F(ChainHookAttackTest, HookGunModes1And2) {
  for (uint32_t mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    Arm(mode, false);
    SecondForm(false, false, true);
    ChainHookEnemyWork& w = Work();
    w.hook_y = 128 * kPx;
    w.hook_gun_delay = 0;
    w.hook_gun_state = 1;
    w.hook_gun_shots_left = 1;
    aim_ = 250;
    uint32_t seed = 0x1234567;
    SetWord(sym::RandomSeed, seed);
    const auto shots = Frame();
    ASSERT_EQ(shots.size(), 1u);
    const uint32_t r = Draw(seed, 8);
    EXPECT_EQ(shots[0].direction, 250 + r - 4);
    EXPECT_EQ(shots[0].speed, mode == 1 ? -18 : -23);
    EXPECT_EQ(shots[0].p1, mode == 1 ? 32u : 64u);
    EXPECT_EQ(shots[0].p2, mode == 1 ? 16u : 8u);
    EXPECT_EQ(shots[0].extra, mode == 1 ? 0 : -3);
    EXPECT_EQ(w.hook_gun_timer, 6);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
}

// Mode 0's volleys: two ticks, then three, then four from then on, the
// last tick of each firing nothing; mounts 2 and 3 fire through the
// checked routine from the point their aim reaches, keep their aim to the
// volley's end and are freed then.
TEST_F(ChainHookAttackTest, Mode0Volleys) {
  Arm(0, true);
  SecondForm(true, false, false);
  ChainHookEnemyWork& w = Work();
  std::vector<size_t> volleys;
  size_t shots = 0;
  bool locked = false;
  for (int i = 0; i < 400; ++i) {
    const bool resting = w.volley_ticks_left == 0;
    const auto fired = Frame();
    shots += fired.size();
    if (!fired.empty()) locked = w.mount[2].aim_lock != 0 && w.mount[3].aim_lock != 0;
    if (!resting && w.volley_ticks_left == 0) {
      volleys.push_back(shots);
      shots = 0;
      EXPECT_TRUE(locked);
      EXPECT_EQ(w.mount[2].aim_lock, 0u);
    }
  }
  ASSERT_GE(volleys.size(), 4u);
  EXPECT_EQ(volleys[0], 2u);
  EXPECT_EQ(volleys[1], 4u);
  EXPECT_EQ(volleys[2], 6u);
  EXPECT_EQ(volleys[3], 6u);
  const Shot& s = shots_[0];
  EXPECT_EQ(s.routine, Addr(sym::FireEnemyBulletChecked));
  EXPECT_EQ(s.kind, 19u);
  EXPECT_EQ(s.x, 140 * kPx + U(GameSine(220)) * 128);
  EXPECT_EQ(s.y, 90 * kPx + U(GameSine(348)) * 128);
  EXPECT_EQ(s.speed, -4);
  EXPECT_EQ(s.direction, 220u);
  EXPECT_EQ(shots_[1].x, 180 * kPx + GameSine(230) * 128);
}

// Mode 2's volleys: all four mounts on every tick, the direction offset
// going 0, +s, 0, +s; the length grows by 4 at each end while the byte is
// set, up to 36, and stays with it clear.
TEST_F(ChainHookAttackTest, Mode2Volleys) {
  for (int32_t step : {1, -1}) {
    for (bool p : {true, false}) {
      SCOPED_TRACE(testing::Message() << step << "/" << p);
      Arm(2, p);
      SecondForm(true, false, false);
      ChainHookEnemyWork& w = Work();
      w.volley_aim_step = step;
      std::vector<int32_t> lengths;
      for (int i = 0; i < 3000 && lengths.size() < 8; ++i) {
        const bool resting = w.volley_ticks_left == 0;
        Frame();
        if (resting && w.volley_ticks_left != 0) lengths.push_back(w.volley_ticks_left);
      }
      EXPECT_EQ(lengths, p ? (std::vector<int32_t>{12, 16, 20, 24, 28, 32, 36, 36})
                           : (std::vector<int32_t>{6, 6, 6, 6, 6, 6, 6, 6}));
      ASSERT_GE(shots_.size(), 8u);
      for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const uint32_t n = static_cast<uint32_t>(i % 4);
        const uint32_t offset = (i / 4) % 2 == 0 ? 0 : U(step);
        EXPECT_EQ(shots_[i].kind, 33u);
        EXPECT_EQ(shots_[i].direction, 200 + 10 * n + offset);
        EXPECT_EQ(shots_[i].speed, p ? -4 : -19);
        EXPECT_EQ(shots_[i].p1, p ? (n < 2 ? 6u : 7u) : (n < 2 ? 4u : 5u));
        EXPECT_EQ(shots_[i].p2, p ? 32u : 52u);
        EXPECT_EQ(shots_[i].extra, -2);
      }
    }
  }
}

// Mode 1's volleys fire all four mounts on every tick.
TEST_F(ChainHookAttackTest, Mode1Volleys) {
  Arm(1, true);
  SecondForm(true, false, false);
  Frames(33 + 4 * 5);
  ASSERT_EQ(shots_.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    const uint32_t n = static_cast<uint32_t>(i % 4);
    EXPECT_EQ(shots_[i].frame, 34 + 4 * static_cast<int>(i / 4));
    EXPECT_EQ(shots_[i].kind, 33u);
    EXPECT_EQ(shots_[i].direction, 200 + 10 * n);
    EXPECT_EQ(shots_[i].p1, n < 2 ? 2u : 3u);
    EXPECT_EQ(shots_[i].p2, 40u);
  }
}

}  // namespace
}  // namespace chain_hook_attack_test
}  // namespace orvane::module
