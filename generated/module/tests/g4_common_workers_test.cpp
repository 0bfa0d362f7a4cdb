// Five attack workers of the group-4 composite enemy as the common build
// carries them: blocks as their starters leave them, the shots a run of
// frames makes, the kills and the libraries that carry each worker.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/g4_common_attack_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

using sub_task_tests::AimAt;
using sub_task_tests::Args;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;
using sub_task_tests::SegX;
using sub_task_tests::SegY;

class G4AttackWorkers : public G4CommonAttackTest {
 protected:
  G4AttackWorkers() {
    SetMuzzleRow();
    SetRampSine();
    Record(sym::FireEnemyBullet, 9);
  }
  uint32_t StartGunBurst(int32_t shots) {
    return StartWorkerOn(sym::MainGunSeriesG4Worker, 92,
                         {{4, 32}, {12, 8}, {20, shots}, {36, 256}, {76, -4}, {80, -4}});
  }
};

// The main gun's bursts: a shot every 9 frames along the gun's own angle
// (the aim taken, not flown), the task killed with the last; a burst of 0
// shots only ever reloads its delay.
TEST_F(G4AttackWorkers, GunBurstFiresAlongTheGunAndEndsWithItsLastShot) {
  for (const bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    shots_.clear();
    log_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
    const uint32_t handle = StartGunBurst(3);
    EXPECT_EQ(RunUntilEnded(handle), 20);
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 3u);
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    ASSERT_EQ(shots_.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const Shot& s = shots_[i];
      EXPECT_EQ(s.frame, 2 + 9 * static_cast<int>(i));
      EXPECT_EQ((Args{s.kind, s.x, s.y, s.parameter, s.angle}), (Args{19, SegX(0), SegY(0), -4, 300}));
      EXPECT_EQ(State(s), 2);
      EXPECT_EQ(Half(s, 18), 7);
      EXPECT_EQ(Half(s, 20), 24);
    }
  }
  SetWord(sym::NoFireTimer, 0);
  shots_.clear();
  const uint32_t idle = StartGunBurst(0);
  for (int f = 0; f < 100; ++f) EXPECT_EQ(Run(idle), 1u);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(BlockWord(idle, 0), 32 - (100 - 1) % 33);
}

TEST_F(G4AttackWorkers, SpinStreamTurnsBackAtTheFirstPairAndEndsAfterTheBurst) {
  const uint32_t handle = StartWorkerOn(sym::RotorAndRowG4Worker, 128,
                                        {{0, 64},
                                         {4, 64},
                                         {12, 16},
                                         {20, 14},
                                         {28, -1},
                                         {32, 1},
                                         {48, 256},
                                         {56, 64},
                                         {60, 4},
                                         {64, 0},
                                         {68, 16},
                                         {104, 46},
                                         {108, -36},
                                         {112, -36},
                                         {120, -20}});
  const int end = RunUntilEnded(handle);
  EXPECT_EQ(end, 65 + 1 + 17 * 13);
  const auto pairs = Of(sym::FireEnemyBullet), alts = Of(sym::FireEnemyBulletAlt);
  ASSERT_EQ(pairs.size(), 14u);
  ASSERT_EQ(alts.size(), 14u);
  for (int32_t i = 0; i < 14; ++i) {
    const Args& p = pairs[static_cast<size_t>(i)].args;
    const Args& a = alts[static_cast<size_t>(i)].args;
    const int32_t speed = -36 + 4 * i;
    EXPECT_EQ(Args(p.begin() + 1, p.end()), (Args{46, SegX(i + 1), SegY(i + 1), speed, AimAt(i + 1), 1, 4, 0xFFFF}));
    EXPECT_EQ(Args(a.begin() + 1, a.end()),
              (Args{46, SegX(i + 1), SegY(i + 1), speed - 4, AimAt(i + 1), 2, 32, 2, 96, 0xFFFF}));
  }
  const std::vector<Shot> stream = ShotsOfKind(19);
  ASSERT_GE(stream.size(), 3u);
  // Every 5 frames from frame 65, 128 sine units round the gun, the angle
  // stepping 16 until the first pair turns it back.
  EXPECT_EQ(stream[0].frame, 65);
  EXPECT_EQ(stream[0].x, SegX(0) + Sin(0) * 128);
  EXPECT_EQ(stream[0].y, SegY(0) + Cos(0) * 128);
  EXPECT_EQ((Args{stream[0].parameter, stream[0].angle, Half(stream[0], 18), Half(stream[0], 20)}),
            (Args{-20, 0, 3, 170}));
  EXPECT_EQ(stream[1].angle, 16);
  const Shot& turned = stream.back();
  EXPECT_EQ(turned.parameter, -12);
}

TEST_F(G4AttackWorkers, TurningStreamSpraysTwoCyclesAndItsFieldCounterStopsAtZero) {
  const uint32_t handle = StartWorkerOn(sym::SweepAndRowG4Worker, 148,
                                        {{0, 64},
                                         {4, 64},
                                         {12, 8},
                                         {28, 64},
                                         {32, 3},
                                         {44, -16},
                                         {48, 33},
                                         {56, 64},
                                         {72, 256},
                                         {76, 2},
                                         {112, 46},
                                         {116, -18},
                                         {120, -18},
                                         {128, -16}});
  SetSeed(77);
  const int end = RunUntilEnded(handle);
  EXPECT_GT(end, 0);
  const std::vector<Shot> stream = ShotsOfKind(33);
  ASSERT_GT(stream.size(), 66u);
  for (size_t i = 0; i < stream.size(); ++i) {
    EXPECT_EQ(Half(stream[i], 18), 4);
    EXPECT_EQ(Half(stream[i], 20), i < 64 ? 128 - static_cast<int32_t>(i) : 64) << i;
  }
  // Two cycles of 19 sprays; the odd muzzles add a shot of kind 53.
  const std::vector<Shot> spray = ShotsOfKind(46), odd = ShotsOfKind(53);
  ASSERT_EQ(spray.size(), 38u);
  EXPECT_EQ(odd.size(), 18u);
  const int32_t slots[] = {0, 1, 2, 17, 18, 18, 17, 1, 0};
  const size_t at[] = {0, 1, 2, 17, 18, 19, 20, 36, 37};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(spray[at[i]].x, SegX(slots[i] + 1)) << i;
    EXPECT_EQ(spray[at[i]].angle, AimAt(slots[i] + 1)) << i;
    EXPECT_EQ(State(spray[at[i]]), 0);
  }
  EXPECT_EQ(spray.back().frame, end);
}

TEST_F(G4AttackWorkers, AimedRampFiresFiveShotsWithARisingRamp) {
  // The ninth word is the template block the step hands on: logged as its
  // owner word, or -1 when none was given.
  Record(sym::FireEnemyBulletKind2, 9, [this](sub_task_tests::Logged& l) {
    const auto t = static_cast<uint32_t>(l.args[8]);
    l.args[8] = t >= 0x10000 ? Peek<int32_t>(t) : -1;
  });
  const uint32_t handle = StartWorkerOn(
      sym::AimedShotsWorker, 56, {{12, 48}, {20, 5}, {28, 75}, {32, -16}, {36, -16}, {44, 12}, {48, 3}, {52, -1}});
  EXPECT_EQ(RunUntilEnded(handle), 2 + 4 * 49);
  const auto shots = Of(sym::FireEnemyBulletKind2);
  ASSERT_EQ(shots.size(), 5u);
  const int32_t y = kAnchorY - 0x100000;
  const int32_t aim = Aim(kAnchorX, y);
  for (int32_t i = 0; i < 5; ++i) {
    const Args& a = shots[static_cast<size_t>(i)].args;
    EXPECT_EQ(Args(a.begin() + 1, a.end()), (Args{75, kAnchorX, y, -16, aim, 3 + i, 32, static_cast<int32_t>(object_)}));
  }
}

TEST_F(G4AttackWorkers, SwingStreamBurstsGrowToThirtyTwoAndSwingBothWays) {
  const uint32_t handle = StartWorkerOn(sym::TrackingStreamWorker, 44,
                                        {{4, 28}, {12, 4}, {20, 16}, {24, 17}, {28, -32}, {32, -32}, {40, 8}});
  for (int f = 0; f < 1200; ++f) ASSERT_EQ(Run(handle), 1u);
  const std::vector<Shot> shots = ShotsOfKind(17);
  std::vector<std::vector<Shot>> bursts;
  for (const Shot& s : shots) {
    if (bursts.empty() || s.frame - bursts.back().back().frame > 5) bursts.emplace_back();
    bursts.back().push_back(s);
  }
  ASSERT_GE(bursts.size(), 6u);
  const int32_t aim = Aim(kAnchorX, kAnchorY - 0x100000);
  const size_t sizes[] = {16, 20, 24, 28, 32, 32};
  for (size_t b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    ASSERT_EQ(bursts[b].size(), sizes[b]);
    // The stream starts on the aim and swings off it by 8 a shot, pulled
    // back 1 a shot toward the aim.
    const int32_t sense = b % 2 == 0 ? 7 : -7;
    EXPECT_EQ(bursts[b][0].angle, aim);
    EXPECT_EQ(bursts[b][1].angle, (aim + sense) & 511);
    EXPECT_EQ(Half(bursts[b][0], 18), 16);
    EXPECT_EQ(Half(bursts[b][0], 20), 32);
  }
}

// Which worker each library runs at the five symbols: the base build's
// through its firing routines, the common one with pool bullets; the third
// character has no aimed ramp and no swinging stream.
class G4AttackWorkerLibraries : public G4CommonAttackLibraryTest {};

TEST_P(G4AttackWorkerLibraries, CarryTheirOwnWorkers) {
  EXPECT_EQ(ThisImage().RoutineOf(sym::AimedShotsWorker) != nullptr, !ambrel());
  EXPECT_EQ(ThisImage().RoutineOf(sym::TrackingStreamWorker) != nullptr, !ambrel());
  SetMuzzleRow();
  Record(sym::FireEnemyBullet, 9);
  const uint32_t handle =
      StartWorkerOn(sym::MainGunSeriesG4Worker, 92, {{4, 32}, {12, 8}, {20, 1}, {76, -4}, {80, -4}});
  Run(handle);
  Run(handle);
  EXPECT_EQ(shots_.size(), base() ? 0u : 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), base() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G4AttackWorkerLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
