// The third character's forms of two carriers' routines: the brood
// carrier's update, which never fires its wreck's volley but flashes and
// animates as the common one does, and the turret carrier's attack, quiet
// down to 160 pixels, with its pool-fired bursts and its five-point
// volleys.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/common_batch4_5_fixture.h"

namespace orvane::module::ambrel_carrier_variants_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// ---- the brood carrier's update --------------------------------------------

// Work area words of the brood carrier.
constexpr uint32_t kOwner = 0, kX = 4, kY = 8, kGroundX = 12, kGroundY = 16, kSpeed = 24, kAnimCountdown = 44,
                   kAnimReload = 48, kAnimFrame = 52, kColour = 96, kHitTarget = 120, kLife = 148, kMode = 172,
                   kVolley = 176;

class AmbrelBroodCarrierTest : public CommonBatch45Test {
 protected:
  AmbrelBroodCarrierTest() : CommonBatch45Test(kAmbrelRuzareraBuild) {
    Log(sym::RandomInt, 1, [] { return 10u; });
    Log(sym::ApplyLayerScroll, 4);
    Log(sym::EnlistObject, 1);
    Log(sym::StartListedObject, 4);
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    SetWorkWord(kOwner, object_);
    for (uint32_t w : {kX, kGroundX}) SetWorkInt(w, 100 * kPx);
    entry_ = Alloc(48);
    box_ = Alloc(104);
    Poke<uint32_t>(entry_ + 28, box_);
    SetWorkWord(kHitTarget, entry_);
  }
  void SetHeight(int32_t y) {
    SetWorkInt(kY, y);
    SetWorkInt(kGroundY, y);
  }
  uint32_t entry_ = 0, box_ = 0;
};

// The wreck keeps its volley countdown and fires nothing, whatever its mode,
// its height or the player-state byte.
TEST_F(AmbrelBroodCarrierTest, TheWreckNeverFiresItsVolley) {
  struct Row {
    uint32_t mode;
    bool state_byte;
    int32_t y;
  };
  const Row rows[] = {
      {1, true, 80 * kPx - 1}, {1, true, 80 * kPx}, {1, false, 200 * kPx}, {2, true, 200 * kPx}, {2, false, 80 * kPx},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.state_byte << " " << row.y);
    SetMode(row.mode, row.state_byte);
    SetWorkWord(kMode, row.mode);
    SetWorkWord(kLife, 1);
    SetWorkInt(kVolley, 1);
    SetHeight(row.y);
    Run(sym::Enemy42BUpdate, 3);
    EXPECT_TRUE(taken_.empty());
    EXPECT_TRUE(Logged(sym::FireEnemyBullet).empty());
    EXPECT_TRUE(Logged(sym::FireEnemyBulletChecked).empty());
    EXPECT_EQ(WorkInt(kVolley), 1);
  }
}

// A hit flashes the colour word; while the carrier moves its animation frame
// steps through six frames as its countdown runs out.
TEST_F(AmbrelBroodCarrierTest, FlashesOnAHitAndAnimatesWhileMoving) {
  SetHeight(100 * kPx);
  Poke<uint32_t>(box_ + 20, 1);
  Run(sym::Enemy42BUpdate, 1);
  EXPECT_EQ(WorkWord(kColour), 0x00C0C000u);

  struct Row {
    const char* what;
    int32_t speed, countdown, frame;
    int32_t countdown_after, frame_after;
  };
  const Row rows[] = {
      {"runs out: the next frame and the reload", 3, 0, 4, 2, 5},
      {"the sixth frame wraps to the first", 3, 0, 5, 2, 0},
      {"counts down", 3, 2, 1, 1, 1},
      {"standing still: no step", 0, 0, 1, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetWorkInt(kSpeed, row.speed);
    SetWorkInt(kAnimCountdown, row.countdown);
    SetWorkInt(kAnimReload, 2);
    SetWorkInt(kAnimFrame, row.frame);
    Run(sym::Enemy42BUpdate, 1);
    EXPECT_EQ(WorkInt(kAnimCountdown), row.countdown_after);
    EXPECT_EQ(WorkInt(kAnimFrame), row.frame_after);
  }
}

// ---- the turret carrier's attack -------------------------------------------

// Work area words of the third character's turret carrier.
constexpr uint32_t kCarrierX = 4, kCarrierY = 8, kAnchorX = 12, kAnchorY = 16, kTurret = 28, kBurst = 40,
                   kBurstWait = 96, kBurstWaitInterval = 100, kShotCountdown = 104, kShotInterval = 108,
                   kShotsLeft = 112, kShotsPerBurst = 116, kTurretSpeed = 128, kVolleyCountdown = 152,
                   kVolleyInterval = 156, kVolleysLeft = 160, kVolleysPerBurst = 164, kAims = 168, kVolleyCount = 188,
                   kVolleyLock = 192, kAimCountdown = 196, kAimInterval = 200, kHitEntry = 240;

// The volley's points off the body (pixels) and the aim word each keeps.
struct Point5 {
  int32_t dx, dy;
  uint32_t aim;
};
constexpr Point5 kPoints[5] = {{0, -36, 168}, {-24, -16, 176}, {24, -16, 184}, {-40, -24, 172}, {40, -24, 180}};

class AmbrelCarrierAttackTest : public CommonBatch45Test {
 protected:
  AmbrelCarrierAttackTest() : CommonBatch45Test(kAmbrelRuzareraBuild) {
    // Each aim names its point: the sum of its whole pixels.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = AimFrom(static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5));
    });
    // The turret turns straight onto its target.
    Log(sym::TurnAngleToward, 3, [this] { return log_.back().args[0]; });
    Log(sym::FireBulletFromPoolCommon, 9);
    entry_ = Alloc(48);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kHitEntry, entry_);
    SetWorkInt(kCarrierX, 120 * kPx);
    SetWorkInt(kAnchorX, 120 * kPx);
    SetHeight(200 * kPx);
    // Idle guns: a long burst wait, no volleys left.
    SetWorkInt(kBurstWait, 100);
  }
  static uint32_t AimFrom(int32_t x, int32_t y) { return static_cast<uint32_t>((x >> 16) + (y >> 16)) & 511; }
  void SetHeight(int32_t y) {
    SetWorkInt(kCarrierY, y);
    SetWorkInt(kAnchorY, y + 12 * kPx);
  }
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
  void Attack(uint32_t frames) { Run(sym::AmbrelAttackLargeEnemyD, frames); }
  uint32_t entry_ = 0;
};

// Down to 160 pixels the turret may turn but neither gun counts; one unit
// lower both run. A switched-off hit entry stops everything.
TEST_F(AmbrelCarrierAttackTest, NothingCountsAtOrAboveTheQuietLine) {
  struct Row {
    const char* what;
    int32_t y;
    uint32_t entry_on, burst;
    size_t turns;
    uint32_t burst_after;
    int32_t wait_after, aim_countdown_after;
  };
  const Row rows[] = {
      {"at 160 pixels", 160 * kPx, 1, 0, 1, 0, 100, 5},
      {"at 160 pixels in a burst: no turn, the burst ends", 160 * kPx, 1, 1, 0, 0, 100, 5},
      {"one unit lower", 160 * kPx + 1, 1, 0, 1, 0, 99, 4},
      {"the hit entry off", 200 * kPx, 0, 1, 0, 1, 100, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    SetHeight(row.y);
    Poke<uint32_t>(entry_ + 8, row.entry_on);
    SetWorkWord(kBurst, row.burst);
    SetWorkInt(kBurstWait, 100);
    SetWorkInt(kAimCountdown, 5);
    Attack(1);
    EXPECT_EQ(Logged(sym::TurnAngleToward).size(), row.turns);
    EXPECT_EQ(WorkWord(kBurst), row.burst_after);
    EXPECT_EQ(WorkInt(kBurstWait), row.wait_after);
    EXPECT_EQ(WorkInt(kAimCountdown), row.aim_countdown_after);
  }
  EXPECT_TRUE(taken_.empty());
  EXPECT_TRUE(Logged(sym::FireBulletFromPoolCommon).empty());
}

// A burst starts with speed value 8 and arms the volleys; each shot leaves
// the muzzle ahead of the turret's nearest of 32 directions along the
// turret's own, and the turret holds still until the burst's last shot.
TEST_F(AmbrelCarrierAttackTest, ABurstFiresFromTheMuzzleAndHoldsTheTurret) {
  SetWorkInt(kBurstWait, 0);
  SetWorkInt(kBurstWaitInterval, 10);
  SetWorkInt(kShotsPerBurst, 2);
  SetWorkInt(kShotInterval, 1);
  SetWorkInt(kVolleysPerBurst, 3);
  SetWorkInt(kVolleyCountdown, 50);
  SetWorkInt(kAimCountdown, 50);
  Attack(1);
  EXPECT_EQ(WorkInt(kTurretSpeed), 8);
  EXPECT_EQ(WorkInt(kShotsLeft), 2);
  EXPECT_EQ(WorkInt(kVolleysLeft), 3);
  EXPECT_EQ(WorkInt(kBurstWait), 10);

  Attack(3);
  const uint32_t turret = AimFrom(120 * kPx, 212 * kPx);  // 332: the muzzle's direction is 336
  EXPECT_EQ(WorkWord(kTurret), turret);
  const auto shots = Logged(sym::FireBulletFromPoolCommon);
  ASSERT_EQ(shots.size(), 2u);
  const int32_t mx = 120 * kPx + Sine(336) * 128, my = 212 * kPx + Sine(336 + 128) * 128;
  for (const auto& s : shots) {
    EXPECT_EQ(s, (std::vector<uint32_t>{object_, 33, U(mx), U(my), 8, turret, 5, 26, U(-2)}));
  }
  // Frames 1 and 2 turn the turret; the burst holds it through frames 3 and
  // 4, and its last shot frees it.
  EXPECT_EQ(Logged(sym::TurnAngleToward).size(), 2u);
  EXPECT_EQ(WorkInt(kShotsLeft), 0);
  EXPECT_EQ(WorkWord(kBurst), 0u);
}

// The five aims are taken from their five points when the aim countdown
// runs out; a volley fires five kind-25 bullets from the points along their
// aims, and the lock holds the aims until the last volley of the run.
TEST_F(AmbrelCarrierAttackTest, FiveBulletVolleysFromFivePointsHoldTheirAims) {
  SetWorkWord(kBurst, 1);  // the turret holds still and takes no aim
  SetWorkInt(kVolleysLeft, 2);
  SetWorkInt(kVolleyInterval, 1);
  SetWorkInt(kAimInterval, 0);
  Attack(1);
  ASSERT_EQ(aims_.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const Point5& p = kPoints[k];
    const int32_t x = 120 * kPx + p.dx * kPx, y = 200 * kPx + p.dy * kPx;
    EXPECT_EQ(aims_[k].x, x);
    EXPECT_EQ(aims_[k].y, y);
    EXPECT_EQ(WorkWord(p.aim), AimFrom(x, y));
    ASSERT_EQ(taken_.size(), 5u);
    EXPECT_EQ(taken_[k].kind, 25u);
    EXPECT_EQ(taken_[k].x, x);
    EXPECT_EQ(taken_[k].y, y);
    EXPECT_EQ(taken_[k].parameter, -4);
    EXPECT_EQ(taken_[k].angle, AimFrom(x, y));
    EXPECT_EQ(taken_[k].owner, object_);
    EXPECT_EQ(taken_[k].stray, 0u);
  }
  EXPECT_EQ(WorkWord(kVolleyLock), 1u);
  EXPECT_EQ(WorkInt(kVolleyCount), 1);
  EXPECT_EQ(WorkInt(kVolleysLeft), 1);

  // Locked: no new aims; the second volley two frames on uses the same.
  Attack(2);
  EXPECT_EQ(aims_.size(), 5u);
  ASSERT_EQ(taken_.size(), 10u);
  EXPECT_EQ(Frames(), (std::vector<uint32_t>{1, 3}));
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(taken_[5 + k].angle, taken_[k].angle);
  EXPECT_EQ(WorkInt(kVolleysLeft), 0);
  EXPECT_EQ(WorkWord(kVolleyLock), 0u);
  EXPECT_EQ(WorkInt(kVolleyCount), 2);

  // The run is over: the next frame aims anew and fires nothing.
  Attack(1);
  EXPECT_EQ(aims_.size(), 10u);
  EXPECT_EQ(taken_.size(), 10u);
  EXPECT_EQ(WorkInt(kVolleysLeft), 0);
}

// The no-fire word holds the volley's bullets; the volley still counts and
// locks the aims. A full pool takes no bullet and the template call gets
// no request.
TEST_F(AmbrelCarrierAttackTest, HeldFireOrAFullPoolStillCountsTheVolley) {
  struct Row {
    const char* what;
    uint32_t no_fire;
    bool pool_full;
    size_t taken;
  };
  const Row rows[] = {{"the no-fire word", 1, false, 0}, {"a full pool", 0, true, 5}};
  SetWorkWord(kBurst, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    taken_.clear();
    SetWord(sym::NoFireTimer, row.no_fire);
    pool_full_ = row.pool_full;
    SetWorkInt(kVolleysLeft, 2);
    SetWorkInt(kVolleyCountdown, 0);
    SetWorkInt(kVolleyCount, 0);
    SetWorkWord(kVolleyLock, 0);
    Attack(1);
    ASSERT_EQ(taken_.size(), row.taken);
    for (const Taken& t : taken_) EXPECT_EQ(t.copied, 1u);  // the call was given no request
    EXPECT_EQ(WorkInt(kVolleyCount), 1);
    EXPECT_EQ(WorkInt(kVolleysLeft), 1);
    EXPECT_EQ(WorkWord(kVolleyLock), 1u);
  }
}

}  // namespace
}  // namespace orvane::module::ambrel_carrier_variants_tests
