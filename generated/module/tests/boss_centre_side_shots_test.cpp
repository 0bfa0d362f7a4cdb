// The boss's centre and side muzzle patterns, frame by frame: the centre
// shots re-aimed shot by shot until asked to stop, the second one gaining a
// shot a volley, the rotating stream, the mirrored pairs with their extra
// shots, and the side muzzles handing the aim to the other player.
#include <cstdint>
#include <vector>

#include "generated/module/tests/boss_pattern_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kCentreY = kOriginY - P(72), kLowCentreY = kOriginY - P(24);
constexpr int32_t kSideY = kOriginY - P(80);

using BossCentreSideShotsTest = BossPatternTest;

TEST_F(BossCentreSideShotsTest, StartersFillTheirRecords) {
  const StarterRow rows[] = {
      {"centre shot", sym::CenterAimedShotStarter, sym::CenterAimedShotWorker, {}, true, 0,
       {{4, 0}, {8, 32}, {12, 0}, {16, 8}, {20, 0}, {24, 3}, {28, 1}, {32, 256}, {36, 59}, {40, -12}, {44, 0}},
       {0, 48, 52, 56}},
      {"centre shot B", sym::CenterAimedShotStarterB, sym::CenterAimedShotWorkerB, {}, true, 0,
       {{4, 64}, {8, 16}, {12, 0}, {16, 16}, {20, 0}, {24, 3}, {28, 1}, {32, 1}, {36, 256}, {48, 37}, {52, -16},
        {56, 0}, {68, 0}},
       {0, 40, 44, 60, 64}},
      {"centre shot B", sym::CenterAimedShotStarterB, sym::CenterAimedShotWorkerB, {}, false, 0,
       {{16, 32}, {24, 1}},
       {}},
      {"rotating stream", sym::RotatingCenterShotStarter, sym::RotatingCenterShotWorker, {}, true, 0,
       {{4, 0}, {8, 32}, {12, 0}, {16, 8}, {20, 0}, {24, 2}, {28, 0}, {32, 1}, {36, 256}, {40, 59}, {44, 26},
        {48, -12}, {52, 0}},
       {0, 56}},
      {"rotating stream", sym::RotatingCenterShotStarter, sym::RotatingCenterShotWorker, {}, false, 0, {{24, 1}}, {}},
      // The extra shots' side (+84), which the workers read, starts at 0.
      {"mirror pairs", sym::MirrorPairVolleyStarter, sym::MirrorPairVolleyWorker, {3, 1}, true, 1,
       {{4, 24}, {8, 2}, {12, 0}, {16, 4}, {20, 0}, {24, 3}, {28, 0}, {32, 3}, {36, 3}, {40, 256}, {44, 18},
        {48, -4}, {52, 0}, {56, 3}, {60, 40}, {64, SignOf(1)}, {68, 1}, {72, 0}, {76, 2}, {80, 2}, {84, 0}},
       {0}},
      {"mirror pairs B", sym::MirrorPairVolleyStarterB, sym::MirrorPairVolleyWorkerB, {3, 0}, false, 1,
       {{24, 1}, {32, 3}, {36, 3}, {44, 19}, {48, -16}, {56, 3}, {60, 24}, {64, SignOf(1)}, {68, 0}, {72, 0},
        {76, 1}, {80, 1}, {84, 0}},
       {0}},
      {"mirror pairs B", sym::MirrorPairVolleyStarterB, sym::MirrorPairVolleyWorkerB, {3, 0}, true, 1, {{24, 3}}, {}},
      {"side shot", sym::SideMuzzleAimedShotStarter, sym::SideMuzzleAimedShotWorker, {9, 1, 5}, true, 0,
       {{0, 9}, {4, 0}, {8, 32}, {12, 4}, {16, 8}, {20, 0}, {24, 1}, {28, 0}, {32, 3}, {36, 256}, {40, 40},
        {44, -16}, {48, 5}, {52, 1}},
       {}},
      {"side shot, side word 0", sym::SideMuzzleAimedShotStarter, sym::SideMuzzleAimedShotWorker, {9, 0, 5}, true, 0,
       {{52, -1}},
       {}},
      {"side shot B", sym::SideMuzzleAimedShotStarterB, sym::SideMuzzleAimedShotWorkerB, {9, 0, 5, 2, 3}, false, 0,
       {{0, 9}, {4, 0}, {8, 32}, {12, 4}, {16, 8}, {20, 0}, {24, 3}, {28, 0}, {32, 3}, {36, 256}, {40, 40},
        {44, -12}, {48, 5}, {52, 2}, {56, 16}, {60, -1}},
       {}},
  };
  for (const StarterRow& row : rows) ExpectStarterRow(row);
}

// Three shots 9 frames apart, each aimed afresh from where the boss is
// then; a 33-frame pause before the next volley; asked to stop, the task
// ends at the end of a volley (result 0).
TEST_F(BossCentreSideShotsTest, CentreShotReaimsEveryShotAndRepeatsUntilAskedToStop) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    SetOrigin(kOriginX, kOriginY);
    SetPlayers(players);
    const uint32_t handle = Launch(sym::CenterAimedShotStarter);
    TickUntil(handle, 2);
    SetOrigin(kOriginX + P(10), kOriginY);  // the boss moves
    TickUntil(handle, 62);
    Stop(handle);
    const Ending end = RunToItsEnd(handle);
    EXPECT_EQ(end.frame, 80);
    EXPECT_EQ(end.result, 0u);
    const int32_t c = players ? 7 : 2, x = kOriginX + P(10);
    std::vector<Args> expected = {{2, 59, kOriginX, kCentreY, -12, Aim(kOriginX, kCentreY), c, 16, 0}};
    for (const int frame : {11, 20, 62, 71, 80}) expected.push_back({frame, 59, x, kCentreY, -12, Aim(x, kCentreY), c, 16, 0});
    EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
    EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), (std::vector<int>{2, 11, 20, 62, 71, 80}));
  }
}

// After a delay of 65 frames, shots 17 frames apart (33 while clear, and one
// a volley, 10 slower, narrower); the term rises by 2 a shot and each
// volley has one shot more.
TEST_F(BossCentreSideShotsTest, CentreShotBGainsAShotEachVolley) {
  const int32_t aim = Aim(kOriginX, kCentreY);
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    const uint32_t handle = Launch(sym::CenterAimedShotStarterB);
    TickUntil(handle, players ? 100 : 66);
    std::vector<Args> expected;
    if (players) {
      for (int s = 0; s < 3; ++s) expected.push_back({66 + 17 * s, 37, kOriginX, kCentreY, -16 + 2 * s, aim, 3, 8, -1});
    } else {
      expected.push_back({66, 37, kOriginX, kCentreY, -26, aim, 1, 4, -1});
    }
    EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
    ExpectBlock(handle, {{20, 0}, {24, players ? 4 : 2}, {52, players ? -10 : -14}});
  }
}

// The term never rises past 12.
TEST_F(BossCentreSideShotsTest, CentreShotBTermStopsAtTwelve) {
  const uint32_t handle = Launch(sym::CenterAimedShotStarterB);
  Poke<int32_t>(Block(handle) + 52, 11);
  TickUntil(handle, 83);
  const std::vector<Args> shots = Calls(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0][4], 11);
  EXPECT_EQ(shots[1][4], 12);
  EXPECT_EQ(BlockWord(handle, 52), 12);
}

// Aimed at a volley's first shot, then 16 units on a shot; the term rises
// by 2 a volley. While clear: one shot a volley, 19 frames between shots
// at the reload.
TEST_F(BossCentreSideShotsTest, RotatingStreamTurnsSixteenUnitsAShot) {
  const int32_t aim = Aim(kOriginX, kLowCentreY);
  SetPlayers(true);
  uint32_t handle = Launch(sym::RotatingCenterShotStarter);
  TickUntil(handle, 53);
  EXPECT_EQ(Calls(sym::FireEnemyBullet),
            (std::vector<Args>{{2, 59, kOriginX, kLowCentreY, -12, aim, 16, 32, 0},
                               {11, 59, kOriginX, kLowCentreY, -12, aim + 16, 16, 32, 0},
                               {53, 59, kOriginX, kLowCentreY, -10, aim, 16, 32, 0}}));

  log_.clear();
  Call<uint32_t>(sym::KillAllTasks30, manager_);
  SetPlayers(false);
  handle = Launch(sym::RotatingCenterShotStarter);
  TickUntil(handle, 2 + 33 + 19);
  EXPECT_EQ(Calls(sym::FireEnemyBullet),
            (std::vector<Args>{{2, 59, kOriginX, kLowCentreY, -22, aim, 8, 64, 0},
                               {54, 59, kOriginX, kLowCentreY, -20, aim, 8, 64, 0}}));
}

// Pairs mirrored about straight down from 8.0 either side of the centre
// muzzle, aimed as each volley is armed and 4 faster a shot from -4; p0
// volleys of 3, 4, ... pairs; with the switch word set an extra shot on
// every third shot frame, left, right, left. The task ends after its last
// volley, result 1.
TEST_F(BossCentreSideShotsTest, MirrorPairsGrowVolleyByVolleyWithExtraShots) {
  const int32_t aim = Aim(kOriginX, kCentreY);
  const int32_t right = kOriginX + P(8), left = kOriginX - P(8);
  for (const bool players : {true, false}) {
    for (const uint32_t extra_switch : {1u, 0u}) {
      SCOPED_TRACE(testing::Message() << players << " " << extra_switch);
      log_.clear();
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      SetPlayers(players);
      const uint32_t handle = Launch(sym::MirrorPairVolleyStarter, {2, extra_switch});
      const Ending end = RunToItsEnd(handle);
      EXPECT_EQ(end.frame, 59);
      EXPECT_EQ(end.result, 1u);
      std::vector<Args> expected;
      const int frames[] = {26, 31, 36, 44, 49, 54, 59};
      int extras = 0;
      for (int s = 0; s < 7; ++s) {
        const int32_t term = -4 + 4 * (s < 3 ? s : s - 3), ways = s < 3 ? 3 : 4;
        expected.push_back({frames[s], 18, right, kCentreY, term, -aim, ways, 40, 0});
        expected.push_back({frames[s], 18, left, kCentreY, term, aim, ways, 40, 0});
        if (extra_switch != 0 && s % 3 == 0) {
          expected.push_back({frames[s], 19, extras % 2 ? right : left, kCentreY, -10, aim, players ? 9 : 6, 24, 1});
          ++extras;
        }
      }
      EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
      EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), (std::vector<int>{25, 39}));
    }
  }
}

// One shot from the centre muzzle; while clear 15 slower, a single bullet
// fanned three times as wide, the term rising by 6 rather than 12.
TEST_F(BossCentreSideShotsTest, MirrorPairsBFireOneShotAFrame) {
  const int32_t aim = Aim(kOriginX, kCentreY);
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    const uint32_t handle = Launch(sym::MirrorPairVolleyStarterB, {2, 1});
    const Ending end = RunToItsEnd(handle);
    EXPECT_EQ(end.result, 1u);
    std::vector<Args> expected;
    if (players) {
      EXPECT_EQ(end.frame, 59);
      const int frames[] = {26, 31, 36, 44, 49, 54, 59};
      for (int s = 0; s < 7; ++s) {
        const int32_t term = -16 + 12 * (s < 3 ? s : s - 3), ways = s < 3 ? 3 : 4;
        expected.push_back({frames[s], 19, kOriginX, kCentreY, term, aim, ways, 24, 0});
      }
    } else {
      EXPECT_EQ(end.frame, 39);
      for (const int frame : {26, 34}) expected.push_back({frame, 19, kOriginX, kCentreY, -31, aim, 1, 72, 0});
      expected.push_back({39, 19, kOriginX, kCentreY, -25, aim, 1, 72, 0});
    }
    EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
  }
}

// One aimed shot from 24.0 beside the reference point, 80.0 above it, on
// the worker's sixth frame; the task ends on that frame (result 1) and the
// boss aims at the other player from then on.
TEST_F(BossCentreSideShotsTest, SideShotFiresOnceAndHandsTheAimOver) {
  for (const uint32_t side : {1u, 0u}) {
    SCOPED_TRACE(side);
    log_.clear();
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(sym::SideMuzzleAimedShotStarter, {0, side, 5});
    const Ending end = RunToItsEnd(handle);
    EXPECT_EQ(end.frame, 6);
    EXPECT_EQ(end.result, 1u);
    const int32_t x = kOriginX + (side ? P(24) : -P(24));
    EXPECT_EQ(Calls(sym::FireEnemyBullet), (std::vector<Args>{{6, 40, x, kSideY, -11, Aim(x, kSideY), 13, 16, 0}}));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  }
}

// p4 shots 9 frames apart, the fan one wider on the odd shots left, the
// aim handed over after every shot; clear: 15 slower, a 72-wide fan.
TEST_F(BossCentreSideShotsTest, SideShotBFiresItsVolleyHandingTheAimOverEachShot) {
  const int32_t x = kOriginX + P(24), aim = Aim(x, kSideY);
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(sym::SideMuzzleAimedShotStarterB, {0, 1, 5, 2, 3});
    std::vector<uint32_t> targets;
    Ending end{0, 1};
    while (end.frame == 0 && frame_ < 100) {
      const uint32_t result = Tick(handle);
      if (!Calls(sym::FireEnemyBullet).empty() && Calls(sym::FireEnemyBullet).back()[0] == frame_) {
        targets.push_back(Peek<uint32_t>(object_ + 8));
      }
      if (Record30(handle) == 0) end = {frame_, result};
    }
    EXPECT_EQ(end.frame, 24);
    EXPECT_EQ(end.result, 1u);
    std::vector<Args> expected;
    for (int s = 0; s < 3; ++s) {
      if (players) {
        expected.push_back({6 + 9 * s, 40, x, kSideY, -7, aim, 2 + ((3 - s) & 1), 24, 0});
      } else {
        expected.push_back({6 + 9 * s, 40, x, kSideY, -22, aim, 2, 72, 0});
      }
    }
    EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
    EXPECT_EQ(targets, (std::vector<uint32_t>{0, 1, 0}));
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
