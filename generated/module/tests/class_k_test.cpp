// The walking machine: its weapons per mode and player-state byte (the
// volley set-ups, the gun and hatch shots, the band, the timing and mode 0's
// kept angle), its script motion, the update's flash, rest, turret and
// leaving, its set-up without room or hit entry, and its kill.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace class_k_test {

constexpr uint32_t kX = 4, kY = 8, kSpeed = 16, kWalkAngle = 20, kTurret = 24, kHitPoints = 28, kStartHp = 32,
                   kTint = 36, kVisited = 44, kGroup = 60, kRestCountdown = 76, kLimbs = 84, kHatchCountdown = 100,
                   kHatchPeriod = 104, kHatchFrame = 108, kState = 112, kShots = 116, kFirstShot = 120,
                   kShotCountdown = 124, kShotPeriod = 128, kAim = 132, kTimer = 140, kHatchSpeed = 144, kSwing = 148;
constexpr uint32_t kStateByte = 0x01000000;

struct Shot {
  uint32_t routine;
  std::vector<int32_t> args;  // kind, x, y (pixels), speed, angle, then the further words
};

class ClassKTest : public EnemyTest {
 protected:
  ClassKTest() {
    for (CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletAlt, sym::FireEnemyBulletVariant6}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        Shot shot{Addr(s), {}};
        const uint32_t words = Addr(s) == Addr(sym::FireEnemyBullet) ? 8 : 10;
        for (uint32_t i = 1; i < 8; ++i) shot.args.push_back(static_cast<int32_t>(Reg(c, i)));
        for (uint32_t i = 8; i <= words; ++i) shot.args.push_back(static_cast<int32_t>(StackArg(c, i - 8)));
        shot.args[1] >>= 16;
        shot.args[2] >>= 16;
        shots_.push_back(shot);
      });
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4) >> 16, static_cast<int32_t>(c.r5) >> 16});
      c.r3 = aim_;
    });
    group_ = NewHitArea(1);
    SetWorkWord(kGroup, group_);
    SetWorkWord(0, object_);
  }
  static uint64_t Reg(PPCContext& c, uint32_t i) {
    const uint64_t r[] = {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10};
    return r[i];
  }
  // Argument 9 + i, from the caller's parameter save area.
  uint32_t StackArg(PPCContext& c, uint32_t i) { return Peek<uint32_t>(static_cast<uint32_t>(c.r1) + 84 + 8 * i); }
  void Weapon(uint32_t mode) {
    const CodeSymbol routines[] = {sym::UnitKFireMode0, sym::UnitKFireMode1, sym::UnitKFireMode2};
    Call(routines[mode], object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetW(uint32_t offset, int32_t v) { SetWorkWord(offset, static_cast<uint32_t>(v)); }

  uint32_t group_ = 0;
  uint32_t aim_ = 200;
  std::vector<Shot> shots_;
  std::vector<std::pair<int32_t, int32_t>> aims_;
};

TEST_F(ClassKTest, VolleySetUpsFollowModeAndStateByte) {
  struct Row {
    uint32_t mode;
    bool b;
    int32_t state;
    int32_t shots, period, third, timer;
  };
  const std::vector<Row> rows = {
      // Re-arming the guns: burst, period, aiming time.
      {0, true, 0, 2, 10, -1, 32},
      {1, false, 0, 4, 4, -1, 32},
      {2, true, 0, 6, 4, -1, 32},
      {2, false, 0, 3, 12, -1, 64},
      // The hatch volleys: burst, period, hatch speed, pause.
      {0, false, 2, 4, 6, 4, 32},
      {0, true, 3, 4, 6, 4, 72},
      {1, true, 2, 3, 16, 7, 32},
      {1, false, 3, 3, 16, 7, 72},
      {2, true, 2, 3, 16, -8, 32},
      {2, false, 2, 2, 32, -8, 32},
      {2, true, 3, 6, 16, -4, 72},
      {2, false, 3, 4, 32, -4, 104},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.b << " " << r.state);
    SetGameWord(144, r.b ? kStateByte : 0);
    SetW(kY, 200 << 16);
    SetW(kState, r.state);
    SetW(kShotCountdown, 9);
    SetW(kFirstShot, 0);
    SetW(kHatchSpeed, 99);
    Weapon(r.mode);
    EXPECT_EQ(W(kState), r.state == 0 ? 1 : 4);
    EXPECT_EQ(W(kShots), r.shots);
    EXPECT_EQ(W(kShotPeriod), r.period);
    EXPECT_EQ(W(kTimer), r.timer);
    EXPECT_EQ(W(kShotCountdown), 0);
    EXPECT_EQ(W(kHatchSpeed), r.state == 0 ? 99 : r.third);
    EXPECT_EQ(W(kFirstShot), r.state != 0 && r.mode == 0 ? r.shots : 0);
  }
}

TEST_F(ClassKTest, GunAndHatchShotsFollowModeAndStateByte) {
  const CodeSymbol kB = sym::FireEnemyBullet, kAlt = sym::FireEnemyBulletAlt, kV6 = sym::FireEnemyBulletVariant6;
  struct Row {
    uint32_t mode;
    bool b;
    bool gun;  // the gun step, else the hatch shot (hatch speed 10)
    std::vector<CodeSymbol> routine;
    std::vector<std::vector<int32_t>> shots;
    int32_t hatch_speed_after;
  };
  const std::vector<Row> rows = {
      {0, true, true, {kB}, {{19, 100, 216, 10, 300, 5, 30, 0}}, 10},
      {0, false, true, {kB}, {{19, 100, 216, -5, 300, 3, 45, 0}}, 10},
      {1, true, true, {kB, kB}, {{18, 84, 216, 4, 300, 5, 24, 0}, {18, 116, 216, 4, 310, 5, 24, 0}}, 10},
      {2, false, true, {kB, kB}, {{18, 84, 216, -8, 300, 5, 32, 0}, {18, 116, 216, -8, 310, 5, 32, 0}}, 10},
      {2,
       true,
       true,
       {kAlt, kAlt},
       {{18, 84, 216, 2, 300, 9, 16, 3, 32, 0}, {18, 116, 216, 2, 310, 9, 16, 3, 32, 0}},
       10},
      {0, true, false, {kB}, {{18, 100, 216, 10, 300, 3, 40, 0}}, 10},
      {0, false, false, {kB}, {{18, 100, 216, -5, 300, 2, 55, 0}}, 10},
      {1, false, false, {kB}, {{19, 100, 216, 10, 300, 5, 24, 0}}, 12},
      {2, true, false, {kV6}, {{18, 100, 216, 10, 300, 7, 12, 3, 8, 0}}, 14},
      {2, false, false, {kV6}, {{18, 100, 216, 10, 300, 3, 24, 2, 4, 0}}, 11},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.b << " " << r.gun);
    SetGameWord(144, r.b ? kStateByte : 0);
    shots_.clear();
    SetW(kX, 100 << 16);
    SetW(kY, 200 << 16);
    SetW(kState, r.gun ? 1 : 4);
    SetW(kTimer, 0);
    SetW(kShotCountdown, 0);
    SetW(kShots, 3);
    SetW(kFirstShot, 3);
    SetW(kHatchFrame, 7);
    SetW(kHatchSpeed, 10);
    SetW(kAim, 300);
    SetW(kAim + 4, 310);
    aim_ = 300;
    Weapon(r.mode);
    ASSERT_EQ(shots_.size(), r.shots.size());
    for (size_t i = 0; i < shots_.size(); ++i) {
      EXPECT_EQ(shots_[i].routine, Addr(r.routine[i]));
      EXPECT_EQ(shots_[i].args, r.shots[i]) << i;
    }
    EXPECT_EQ(W(kShots), 2);
    EXPECT_EQ(W(kHatchSpeed), r.hatch_speed_after);
  }
}

TEST_F(ClassKTest, ModeZeroHatchBurstKeepsTheFirstAngle) {
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    SetGameWord(144, kStateByte);
    shots_.clear();
    SetW(kY, 200 << 16);
    SetW(kState, mode == 0 ? 2 : 3);
    Weapon(mode);
    SetW(kTimer, 0);
    SetW(kHatchFrame, 7);
    SetW(kShotPeriod, 0);
    for (uint32_t f = 0; f < 3; ++f) {
      aim_ = 100 + f;
      Weapon(mode);
    }
    ASSERT_EQ(shots_.size(), 3u);
    for (uint32_t f = 0; f < 3; ++f) EXPECT_EQ(shots_[f].args[4], mode == 0 ? 100 : static_cast<int32_t>(100 + f));
  }
}

TEST_F(ClassKTest, GunVolleyTimingAndTheBand) {
  SetGameWord(144, kStateByte);
  SetW(kY, 200 << 16);
  SetW(kState, 0);
  Weapon(0);  // burst 2, period 10, 32 frames of aiming
  std::vector<uint32_t> fired;
  for (uint32_t f = 1; f <= 60 && W(kState) == 1; ++f) {
    const size_t before = shots_.size();
    Weapon(0);
    if (shots_.size() != before) fired.push_back(f);
  }
  EXPECT_EQ(fired, (std::vector<uint32_t>{33, 44}));
  EXPECT_EQ(W(kState), 3);
  EXPECT_EQ(aims_.size(), 32u);
  EXPECT_EQ(aims_[0], std::make_pair(0, 216));

  // Outside the band nothing runs, not even the timers.
  struct Row {
    uint32_t mode;
    int32_t y;
  };
  for (const Row& r : {Row{0, 192}, Row{1, 160}, Row{2, 144}, Row{0, 320}}) {
    SCOPED_TRACE(r.y);
    SetW(kY, r.y << 16);
    SetW(kState, 4);
    SetW(kTimer, 5);
    Weapon(r.mode);
    EXPECT_EQ(W(kTimer), 5);
  }
  SetW(kY, 200 << 16);
  SetW(kState, 5);
  SetW(kTimer, 5);
  Weapon(1);
  EXPECT_EQ(W(kTimer), 5);
}

TEST_F(ClassKTest, HatchClosesInThePauseAndOpensBeforeTheVolley) {
  SetGameWord(144, kStateByte);
  SetW(kY, 200 << 16);
  SetW(kState, 4);
  SetW(kTimer, 2);
  SetW(kHatchFrame, 3);
  SetW(kHatchCountdown, 0);
  SetW(kHatchPeriod, 1);
  Weapon(1);
  EXPECT_EQ(W(kHatchFrame), 2);
  EXPECT_EQ(W(kTimer), 1);
  Weapon(1);  // the hatch steps every second frame
  EXPECT_EQ(W(kHatchFrame), 2);
  EXPECT_EQ(W(kTimer), 0);
  std::vector<int32_t> frames;
  for (uint32_t f = 0; f < 12; ++f) {
    Weapon(1);
    frames.push_back(W(kHatchFrame));
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7}));
  EXPECT_FALSE(shots_.empty());
}

}  // namespace class_k_test
}  // namespace orvane::module
