// The third character's enemy attacks (its versions of common ones, run at
// their symbols) on the landed task manager with a recording bullet pool: the twin spread's fixed pairs and its end, the
// growing burst's burst lengths, sides, speed reset and part workers, the
// two-pattern attack's formation bursts and eight-bullet volleys, and the
// no-fire word, which holds the bullets and not the counters.

#include "generated/module/composites/unit3b_attacks.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/common_attack_fixture.h"

namespace orvane::module {
namespace {

using common_attack_tests::CommonAttackTest;
using common_attack_tests::kOriginX;
using common_attack_tests::kOriginY;
using common_attack_tests::Shot;
using sub_task_tests::Aim;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;

class AmbrelEnemyAttacksTest : public CommonAttackTest {
 protected:
  explicit AmbrelEnemyAttacksTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : CommonAttackTest(build) {}
  // The frames on which the task fired, one entry per bullet.
  std::vector<int> ShotFrames() const {
    std::vector<int> out;
    for (const Shot& s : shots_) out.push_back(s.frame);
    return out;
  }
};

// Pause 1, interval 1, two shots a burst: the pair leaves on frames 3 and 5
// from 45 pixels either side of the centre, 23 above it, turned 16 out of
// direction 256; the task ends on frame 5.
// The twin spread runs at G2C's twin scatter shot's symbol.
TEST_F(AmbrelEnemyAttacksTest, TheTwinSpreadFiresFixedPairsAndEnds) {
  for (const bool no_fire : {false, true}) {
    shots_.clear();
    SetNoFire(no_fire);
    const uint32_t handle = StartWorkerOn(sym::G2CTwinScatterShot, 60,
                                          {{4, 1}, {8, 1}, {12, 0}, {16, 1}, {24, 2}, {36, 99}, {48, 7}, {52, 10}, {56, 1}});
    std::vector<uint32_t> results;
    for (int f = 0; f < 5; ++f) results.push_back(Run(handle));
    EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 1, 1, 0})) << no_fire;
    EXPECT_FALSE(Alive(handle));
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    ASSERT_EQ(shots_.size(), 4u);
    EXPECT_EQ(ShotFrames(), (std::vector<int>{3, 3, 5, 5}));
    for (size_t i = 0; i < 4; ++i) {
      const Shot& s = shots_[i];
      const bool right = i % 2 == 0;
      EXPECT_EQ(s.kind, 7);
      EXPECT_EQ(s.x, kOriginX + (right ? 45 : -45) * kPx);
      EXPECT_EQ(s.y, kOriginY - 23 * kPx);
      EXPECT_EQ(s.speed, 10);
      EXPECT_EQ(s.angle, right ? 240 : 272);
      EXPECT_TRUE(s.copied);
      EXPECT_EQ(s.template_owner, object_);
    }
  }
}

// Bursts of 3, 3, 4, 4 and 5 shots, each burst a frame after the last shot
// of the one before; even bursts from 80 pixels right of the unit, odd ones
// from 80 left, 120 above; the speed goes back to its reset value after
// the first burst. After the fifth the task ends and starts both part
// workers.
TEST_F(AmbrelEnemyAttacksTest, TheGrowingBurstGrowsEverySecondBurstAndStartsThePartWorkers) {
  Record(sym::StartTask20, 3);
  Poke<int32_t>(area_ + 8, kAnchorX);
  Poke<int32_t>(area_ + 12, kAnchorY);
  const uint32_t handle = StartWorkerOn(sym::AmbrelGrowingBurstWorker, 64,
                                        {{20, 3}, {24, 5}, {40, 9}, {44, 12}, {48, 20}, {60, 2}});
  int frames = 0;
  while (Alive(handle) && frames < 100) {
    EXPECT_EQ(Run(handle), 1u);
    ++frames;
  }
  std::vector<int> lengths;
  int last = -10;
  for (const Shot& s : shots_) {
    if (s.frame != last + 1) lengths.push_back(0);
    ++lengths.back();
    last = s.frame;
  }
  EXPECT_EQ(lengths, (std::vector<int>{3, 3, 4, 4, 5}));
  size_t shot = 0;
  for (size_t burst = 0; burst < lengths.size(); ++burst) {
    const int32_t x = kAnchorX + (burst % 2 == 0 ? 80 : -80) * kPx, y = kAnchorY - 120 * kPx;
    for (int k = 0; k < lengths[burst]; ++k, ++shot) {
      const Shot& s = shots_[shot];
      EXPECT_EQ(s.x, x) << burst;
      EXPECT_EQ(s.y, y) << burst;
      EXPECT_EQ(s.angle, Aim(x, y)) << burst;
      EXPECT_EQ(s.speed, burst == 0 ? 12 : 20) << burst;
      EXPECT_EQ(s.kind, 9);
    }
  }
  const auto starts = Of(sym::StartTask20);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].args, (std::vector<int32_t>{static_cast<int32_t>(manager_),
                                                  static_cast<int32_t>(Addr(sym::StartPartWorkerA)), 0}));
  EXPECT_EQ(starts[1].args, (std::vector<int32_t>{static_cast<int32_t>(manager_),
                                                  static_cast<int32_t>(Addr(sym::StartPartWorkerB)), 0}));
}

// Every shot aims again, but a burst flies along the aim of its first shot;
// the next burst takes its own first aim.
TEST_F(AmbrelEnemyAttacksTest, AGrowingBurstKeepsTheAimOfItsFirstShot) {
  int32_t aims = 0;
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&aims](PPCContext& ctx, uint8_t*) { ctx.r3 = 100 + aims++; });
  Poke<int32_t>(area_ + 8, kAnchorX);
  Poke<int32_t>(area_ + 12, kAnchorY);
  const uint32_t handle = StartWorkerOn(sym::AmbrelGrowingBurstWorker, 64,
                                        {{20, 3}, {24, 2}, {40, 9}, {44, 12}, {48, 20}, {60, 2}});
  for (int frames = 0; Alive(handle) && frames < 100; ++frames) Run(handle);
  std::vector<int32_t> angles;
  for (const Shot& s : shots_) angles.push_back(s.angle);
  EXPECT_EQ(angles, (std::vector<int32_t>{100, 100, 100, 103, 103, 103}));
}

class AmbrelTwoPatternTest : public AmbrelEnemyAttacksTest {
 protected:
  static constexpr int32_t kX = 100 * kPx, kY = 200 * kPx;
  void SetUpUnit(int32_t y, int32_t formation) {
    for (uint32_t i = 0; i < 120; i += 4) Poke<int32_t>(area_ + i, 0);
    Poke<int32_t>(area_ + 4, kX);
    Poke<int32_t>(area_ + 8, y);
    Poke<int32_t>(area_ + 48, 2);   // aimed pause reload
    Poke<int32_t>(area_ + 64, 2);   // shots per aimed burst
    Poke<int32_t>(area_ + 76, formation);
    Poke<int32_t>(area_ + 84, 5);   // volley pause reload
    Poke<int32_t>(area_ + 100, 1);  // volleys per series
  }
  void Attack() {
    ++frame_;
    Call(sym::UnitJAttackMode2, object_);
  }
  int32_t W(uint32_t offset) { return Peek<int32_t>(area_ + offset); }
};

TEST_F(AmbrelTwoPatternTest, NothingHappensAtOrAbove112) {
  SetUpUnit(112 * kPx, 1);
  for (int f = 0; f < 4; ++f) Attack();
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(60), 0);
  EXPECT_EQ(W(96), 0);
  EXPECT_EQ(W(44), 0);
  EXPECT_TRUE(Of(sym::AimAtTargetPlayer).empty());
}

// Frame 1 starts both patterns; frame 2 fires the first aimed shot (a
// formation of the current length) and the one volley of eight; frame 3 the
// second aimed shot, which ends the burst.
TEST_F(AmbrelTwoPatternTest, TheAimedFormationsAndTheVolley) {
  SetUpUnit(kY, 4);
  Attack();
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(68), -4);
  EXPECT_EQ(W(60), 2);
  EXPECT_EQ(W(44), 2);
  EXPECT_EQ(W(96), 1);
  EXPECT_EQ(W(116), 16);

  Attack();
  ASSERT_EQ(shots_.size(), 9u);
  const int32_t muzzle = kY - 24 * kPx;
  EXPECT_EQ(W(72), Aim(kX, muzzle));
  const Shot& aimed = shots_[0];
  EXPECT_EQ(aimed.kind, 18);
  EXPECT_EQ(aimed.x, kX);
  EXPECT_EQ(aimed.y, muzzle);
  EXPECT_EQ(aimed.speed, -10);
  EXPECT_EQ(aimed.angle, Aim(kX, muzzle));
  EXPECT_EQ(Peek<uint8_t>(aimed.entry), 2);
  EXPECT_EQ(Half(aimed.entry, 18), 4);
  EXPECT_EQ(Half(aimed.entry, 20), 20);
  EXPECT_EQ(aimed.template_owner, object_);

  const int32_t vy = kY - 16 * kPx, lx = kX - 48 * kPx, rx = kX + 48 * kPx;
  const int32_t l = Aim(lx, vy) + 192, r = Aim(rx, vy) - 192;
  struct Expected {
    int32_t x, angle, speed;
  };
  const Expected volley[] = {{lx, l, -6},       {lx, l, -8},       {lx, l + 256, -6}, {lx, l + 256, -8},
                             {rx, r - 2, -6},   {rx, r - 4, -8},   {rx, r + 254, -6}, {rx, r + 252, -8}};
  for (size_t i = 0; i < 8; ++i) {
    const Shot& s = shots_[1 + i];
    EXPECT_EQ(s.kind, 18) << i;
    EXPECT_EQ(s.x, volley[i].x) << i;
    EXPECT_EQ(s.y, vy) << i;
    EXPECT_EQ(s.angle, volley[i].angle & 0xFFFF) << i;
    EXPECT_EQ(s.speed, volley[i].speed) << i;
  }
  EXPECT_EQ(W(104), l - 14);
  EXPECT_EQ(W(108), r + 14);
  EXPECT_EQ(W(112), 1);
  EXPECT_EQ(W(116), 25);
  EXPECT_EQ(W(96), 0);
  EXPECT_EQ(W(60), 1);
  EXPECT_EQ(W(40), 0);

  Attack();
  ASSERT_EQ(shots_.size(), 10u);
  EXPECT_EQ(Half(shots_[9].entry, 18), 4);
  EXPECT_EQ(W(60), 0);
  EXPECT_EQ(W(76), 5);
  EXPECT_EQ(W(40), 1);
}

TEST_F(AmbrelTwoPatternTest, TheFormationStaysAt5AndTheNoFireWordHoldsOnlyTheBullets) {
  SetUpUnit(kY, 5);
  SetNoFire(true);
  for (int f = 0; f < 3; ++f) Attack();
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(76), 5);
  EXPECT_EQ(W(40), 1);
  EXPECT_EQ(W(112), 1);
  EXPECT_EQ(W(116), 25);
}

// The third character's attacks are versions of common ones: the twin
// spread is their twin scatter shot of G2C, the two-pattern attack their
// enemy J weapon of mode 2, and the growing burst their split fan, the
// common build's version of the composite unit's wing worker, which the
// base library keeps at its symbol.
class AmbrelEnemyAttacksLibraries : public AmbrelEnemyAttacksTest,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelEnemyAttacksLibraries() : AmbrelEnemyAttacksTest(*GetParam()) {}
};

TEST_P(AmbrelEnemyAttacksLibraries, TheGrowingBurstIsTheCommonSplitFan) {
  ASSERT_NE(ThisImage().RoutineOf(sym::AttackTask3CWingWorker), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::AttackTask3CWingWorker) ==
             &::xrt::kit::Entry<&CompositeUnit3BSplitFanWorker, &ThisImage>),
            GetParam()->unit3b_tasks == CompositeTaskVersion::kCommon);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelEnemyAttacksLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
