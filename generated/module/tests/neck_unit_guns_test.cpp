// The segmented neck unit's head guns: the mode-0 gun's arming and its
// shots, the skipped low shot, and the volleys and launches of modes 1 and
// 2 by the player-state byte and the facing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/neck_unit_fixture.h"

namespace orvane::module {
namespace {

// Calls the head gun routines straight from the tests on a unit that has just been initialised,
// without running the unit's update. Position, angle, phase and timers therefore stay as the init
// or the test left them, apart from what the gun itself changes. Each test writes the gate it
// cares about after Init, calls the gun for a number of frames, and reads the result from the
// recorded bullet and launch calls and from the work area's timers and counters.
class NeckGunTest : public NeckUnitTest {
 protected:
  // The head at (100, 150) pixels, turned to `angle`.
  void Aim(int32_t angle) {
    W()->curve_start_x = 120;
    W()->curve_start_y = 60;
    W()->curve_bend_x = 110;
    W()->curve_bend_y = 100;
    W()->curve_end_x = 100;
    W()->curve_end_y = 150;
    W()->head_angle = angle;
  }
  // One call stands for one frame, so a timer moves only as far as the gun itself counts it down.
  void Gun(CodeSymbol gun, int frames) {
    for (int f = 0; f < frames; ++f) Call(gun, object_);
  }
  // The mask wraps the angle into the table's 512 entries, so adding 128 gives the cosine even
  // past a full turn: 384 + 128 reads entry 0.
  int32_t SinOf(int32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(a) & 511)); }
};

TEST_F(NeckGunTest, Mode0ArmsAfterItsDelayAndFiresOnceTheSweepIsOver) {
  Init(0, 1, 0x780000, 0x640000);
  Aim(160);
  W()->shot_timer = 0;
  // Phase 10 is where mode 0's first sweep ends; at phase 0 the gun holds fire even when armed.
  W()->phase = 10;
  Gun(sym::Unit28_201_HeadGunMode0, 10);
  EXPECT_EQ(W()->arm_delay.get(), 64);  // not vulnerable yet: no arming
  W()->vulnerable = 1;
  // The delay of 64 counts only once the body is vulnerable: 63 calls leave it at 1, and the next
  // both arms the gun and fires, because shot_timer is already 0.
  Gun(sym::Unit28_201_HeadGunMode0, 63);
  EXPECT_EQ(W()->gun_armed.get(), 0u);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());
  Gun(sym::Unit28_201_HeadGunMode0, 1);
  EXPECT_EQ(W()->gun_armed.get(), 1u);
  EXPECT_EQ(W()->arm_delay.get(), 0);
  const auto shots = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].r[0], object_);
  EXPECT_EQ(shots[0].r[1], 19u);
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), 100 * 0x10000 + 640 * SinOf(160));
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), 150 * 0x10000 + 640 * SinOf(288));
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), -20);
  EXPECT_EQ(shots[0].r[5], 160u);
  EXPECT_EQ(shots[0].r[6], 4u);
  EXPECT_EQ(shots[0].r[7], 24u);
  // The init starts the count at 4, so the first shot makes it 5.
  EXPECT_EQ(W()->shot_count.get(), 5);
  EXPECT_EQ(W()->shot_timer.get(), 64);

  // Then every 65th frame, with the player-state byte's speed.
  Poke<uint8_t>(game_block_ + 144, 1);
  // The reload of 64 takes 64 calls to reach 0, and the 65th fires.
  Gun(sym::Unit28_201_HeadGunMode0, 65);
  const auto later = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[1].r[4], 8u);
  EXPECT_EQ(later[1].r[6], 5u);
  EXPECT_EQ(later[1].r[7], 26u);
}

TEST_F(NeckGunTest, Mode0HoldsFire) {
  struct Row {
    const char* name;
    int32_t pos_y;
    int32_t phase;
    uint32_t defeated;
  };
  // Each row breaks one condition and leaves the others met. 0x63FFFF is one fixed-point unit
  // short of 100 pixels.
  for (const Row& r : {Row{"high", 0x63FFFF, 10, 0}, Row{"sweeping", 0x640000, 0, 0}, Row{"defeated", 0x640000, 10, 1}}) {
    Init(0);
    Aim(160);
    W()->pos_y = r.pos_y;
    W()->phase = r.phase;
    W()->defeated = r.defeated;
    W()->vulnerable = 1;
    W()->gun_armed = 1;
    W()->shot_timer = 0;
    ClearCalls();
    Gun(sym::Unit28_201_HeadGunMode0, 3);
    EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty()) << r.name;
    // The timer stays at 0 instead of reloading, so the shot is held and not lost.
    EXPECT_EQ(W()->shot_timer.get(), 0) << r.name;
  }
}

// A muzzle below 440 pixels skips the shot after the reload.
TEST_F(NeckGunTest, Mode0SkipsAShotTooLowButReloads) {
  Init(0);
  // At 128 the vertical term is the sine of 256, which is 0, so the muzzle's height is exactly
  // curve_end_y.
  Aim(128);
  W()->curve_end_y = 440;  // the muzzle 640 sin 256 below it: just under the line
  W()->phase = 10;
  // An armed gun needs no vulnerability: that flag is still 0 here, and the shot goes out.
  W()->gun_armed = 1;
  W()->shot_timer = 0;
  Gun(sym::Unit28_201_HeadGunMode0, 1);
  ASSERT_EQ(CallsOf(sym::FireEnemyBullet).size(), 1u);
  W()->curve_end_y = 441;
  W()->shot_timer = 0;
  Gun(sym::Unit28_201_HeadGunMode0, 1);
  EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(W()->shot_timer.get(), 64);
  // The skipped shot is not counted: 5 comes from the first one alone.
  EXPECT_EQ(W()->shot_count.get(), 5);
}

struct NeckVolleyRow {
  const char* name;
  uint32_t mode;
  uint32_t kind;
  uint8_t player_state;
  int32_t speed;
  // Expected as the bullet call's r[6] and r[7].
  uint32_t a, b;
};

class NeckVolleyTest : public NeckGunTest, public ::testing::WithParamInterface<NeckVolleyRow> {};

TEST_P(NeckVolleyTest, FiresItsVolleyAndLaunchesFromTheHead) {
  const NeckVolleyRow& r = GetParam();
  Poke<uint8_t>(game_block_ + 144, r.player_state);
  Init(r.mode, r.kind, 0x780000, 0x640000);
  // Neither angle is the middle of its range, 320 for the mirrored body and 192 for the other, so
  // the launch must differ from the head's own angle.
  Aim(r.kind == 65 ? 340 : 200);
  W()->vulnerable = 1;
  // The init leaves 48 here; clearing it makes the launch due in the same call as the volley.
  W()->launch_timer = 0;
  DirtyStack();
  const CodeSymbol gun = r.mode == 1 ? sym::Unit28_201_HeadGunMode1 : sym::Unit28_201_HeadGunMode2;
  Call(gun, object_);

  const auto volley = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(volley.size(), 1u);
  const int32_t a = W()->head_angle;
  EXPECT_EQ(static_cast<int32_t>(volley[0].r[2]), 100 * 0x10000 + 640 * SinOf(a));
  // The volley starts 16 pixels lower than the launch, from 166 and not 150.
  EXPECT_EQ(static_cast<int32_t>(volley[0].r[3]), 166 * 0x10000 + 640 * SinOf(a + 128));
  EXPECT_EQ(static_cast<int32_t>(volley[0].r[4]), r.speed);
  EXPECT_EQ(volley[0].r[5], static_cast<uint32_t>(a));
  EXPECT_EQ(volley[0].r[6], r.a);
  EXPECT_EQ(volley[0].r[7], r.b);

  // The launch: the head's turn from the middle of its range, half again.
  const int32_t aim = r.kind == 65 ? 340 + 10 : 200 + 4;
  ASSERT_EQ(CallsOf(sym::StartListedObject).size(), 1u);
  const auto launch = CallsOf(sym::StartListedObject)[0];
  EXPECT_EQ(launch.r[0], 69u);
  EXPECT_EQ(static_cast<int32_t>(launch.r[1]), 100 * 0x10000 + 640 * SinOf(aim));
  EXPECT_EQ(static_cast<int32_t>(launch.r[2]), 150 * 0x10000 + 640 * SinOf(aim + 128));
  // Word 4 carries the widened aim and word 6 the firing body.
  const std::vector<uint32_t> block = {0, 0, 0, 64, static_cast<uint32_t>(aim), 0, object_, 0, 0, 0, 0};
  EXPECT_EQ(launch_blocks_, block);
  EXPECT_EQ(W()->launch_count.get(), 1);
  EXPECT_EQ(W()->launch_timer.get(), W()->launch_period.get());
  EXPECT_EQ(W()->volley_timer.get(), W()->volley_period.get());
}

// In mode 2 the facing sets the speed, and the state byte changes the last two values. The mode 1
// rows expect the same volley although both facing and byte differ.
INSTANTIATE_TEST_SUITE_P(
    ModesAndFacings, NeckVolleyTest,
    ::testing::Values(NeckVolleyRow{"Mode1", 1, 1, 0, -8, 12, 32}, NeckVolleyRow{"Mode1Mirrored", 1, 65, 1, -8, 12, 32},
                      NeckVolleyRow{"Mode2Hard", 2, 1, 1, -15, 17, 28}, NeckVolleyRow{"Mode2HardMirrored", 2, 65, 1, -20, 15, 32},
                      NeckVolleyRow{"Mode2", 2, 1, 0, -15, 7, 60}, NeckVolleyRow{"Mode2Mirrored", 2, 65, 0, -20, 5, 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NeckGunTest, VolleyGunsHoldFireAboveTheirLineOrOnceDefeated) {
  struct Row {
    const char* name;
    uint32_t kind;
    int32_t pos_y;
    uint32_t defeated;
    size_t shots;
  };
  // The line depends on the body: 68 pixels for the long one, 100 for the short one. The rows sit
  // on each line and one fixed-point unit above it.
  const Row rows[] = {{"long body at 68", 1, 0x440000, 0, 1}, {"long body above", 1, 0x43FFFF, 0, 0},
                      {"short body at 100", 65, 0x640000, 0, 1}, {"short body above", 65, 0x63FFFF, 0, 0},
                      {"defeated", 1, 0x640000, 1, 0}};
  for (const Row& r : rows) {
    Init(1, r.kind);
    Aim(200);
    W()->pos_y = r.pos_y;
    W()->defeated = r.defeated;
    // Calls add up across rows, so the record is emptied to count this row's shot alone.
    ClearCalls();
    Gun(sym::Unit28_201_HeadGunMode1, 1);
    EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), r.shots) << r.name;
    // Not vulnerable: no launch, its timer untouched.
    EXPECT_TRUE(CallsOf(sym::StartListedObject).empty()) << r.name;
    EXPECT_EQ(W()->launch_timer.get(), 48) << r.name;
  }
}

}  // namespace
}  // namespace orvane::module
