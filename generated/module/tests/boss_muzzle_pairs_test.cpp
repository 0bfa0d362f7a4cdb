// The boss's paired-muzzle patterns, frame by frame: the converging streams
// closing shot by shot (thinned to every third frame, or slowed and widened,
// while the byte is clear), the aimed pair repeating until asked to stop,
// the alternating volley's sides and cycles, and the turning streams.
#include <cstdint>
#include <vector>

#include "generated/module/tests/boss_pattern_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kPairY = kOriginY + P(41);
constexpr int32_t kRightX = kOriginX + P(45), kLeftX = kOriginX - P(45);
constexpr int32_t kTurnRightX = kOriginX + P(30), kTurnLeftX = kOriginX - P(30);

using BossMuzzlePairsTest = BossPatternTest;

TEST_F(BossMuzzlePairsTest, StartersFillTheirRecords) {
  const StarterRow rows[] = {
      {"converging stream", sym::ConvergingMuzzleStreamStarter, sym::ConvergingMuzzleStreamWorker, {7}, true, 0,
       {{4, 7}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, 24}, {28, 1}, {32, 2}, {36, 256}, {48, 19}, {52, -32},
        {56, 0}, {68, 0}},
       {0, 40, 44, 60, 64}},
      {"converging stream B", sym::ConvergingMuzzleStreamStarterB, sym::ConvergingMuzzleStreamWorkerB, {7}, true, 0,
       {{4, 7}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, 20}, {28, 1}, {32, 2}, {36, 256}, {48, 18}, {52, -16},
        {56, 0}, {60, 2}, {64, 256}, {76, 0}},
       {0, 40, 44, 68, 72}},
      {"converging stream B", sym::ConvergingMuzzleStreamStarterB, sym::ConvergingMuzzleStreamWorkerB, {7}, false, 0,
       {{16, 8}, {24, 20}, {32, 1}},
       {}},
      {"aimed pair", sym::TwinMuzzleAimedPairStarter, sym::TwinMuzzleAimedPairWorker, {5, 1}, true, 0,
       {{0, 5}, {4, 0}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, 3}, {28, 1}, {32, 1}, {36, 256}, {48, 19}, {52, 0},
        {56, 0}, {60, 1}, {64, 1}, {68, 0}},
       {40, 44}},
      {"aimed pair, side word 0", sym::TwinMuzzleAimedPairStarter, sym::TwinMuzzleAimedPairWorker, {5, 0}, true, 0,
       {{60, -1}, {64, -1}},
       {}},
      {"alternating volley", sym::AlternatingMuzzleVolleyStarter, sym::AlternatingMuzzleVolleyWorker, {}, true, 1,
       {{4, 16}, {8, 4}, {12, 0}, {16, 4}, {20, 0}, {24, 4}, {28, 1}, {32, 4}, {36, 4}, {40, 256}, {52, 19},
        {56, -8}, {60, 0}, {64, 1}, {68, 24}, {72, BitOf(1)}, {80, 0}},
       {0, 44, 48, 76}},
      {"alternating volley", sym::AlternatingMuzzleVolleyStarter, sym::AlternatingMuzzleVolleyWorker, {}, false, 1,
       {{4, 32}, {8, 8}, {24, 1}, {32, 1}, {36, 1}, {56, -18}, {72, BitOf(1)}},
       {}},
      {"turning stream", sym::TurningTwinStreamStarter, sym::TurningTwinStreamWorker, {3}, true, 2,
       {{4, 0}, {8, 64}, {12, 0}, {16, 4}, {20, 0}, {24, 4}, {28, 0}, {32, 3}, {36, 3}, {40, 256}, {44, 61},
        {48, -8}, {52, 0}, {56, BitOf(1)}, {60, SignOf(2)}},
       {0}},
      {"turning stream B", sym::TurningTwinStreamStarterB, sym::TurningTwinStreamWorkerB, {3}, false, 1,
       {{4, 0}, {8, 24}, {12, 0}, {16, 2}, {20, 0}, {24, 1}, {28, 0}, {32, 3}, {36, 3}, {40, 256}, {44, 61},
        {48, 12}, {52, 0}, {56, 56}, {60, SignOf(1)}},
       {0}},
  };
  for (const StarterRow& row : rows) ExpectStarterRow(row);
}

// The two streams close by 28 a shot from 320 apart: 24 shots five frames
// apart from frame p0 + 2, aimed once at the first; the task ends with the
// last (result 0). While the byte is clear only the shot frames that fall
// on a multiple of 3 fire, 8 of the 24, and the streams close all the same.
TEST_F(BossMuzzlePairsTest, ConvergingStreamClosesAndEndsAfterOneVolley) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::ConvergingMuzzleStreamStarter, {3});
    const Ending end = RunToItsEnd(handle);
    EXPECT_EQ(end.frame, 5 + 5 * 23);
    EXPECT_EQ(end.result, 0u);
    const int32_t aim = Aim(kOriginX, kPairY);
    std::vector<Args> expected;
    for (int32_t k = 0; k < 24; ++k) {
      const int32_t frame = 5 + 5 * k, spread = 160 - 14 * k;
      if (!players && frame % 3 != 0) continue;
      expected.push_back({frame, 19, kRightX, kPairY, -32, aim - spread, 0});
      expected.push_back({frame, 19, kLeftX, kPairY, -32, aim + spread, 0});
    }
    EXPECT_EQ(Calls(sym::FireEnemyBulletChecked), expected);
    EXPECT_EQ(expected.size(), players ? 48u : 16u);
    EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), (std::vector<int>{5}));
  }
}

// The second stream fires every shot; while the byte is clear it waits 10
// frames longer between shots and fires three times as wide and 10 slower.
TEST_F(BossMuzzlePairsTest, ConvergingStreamBSlowsAndWidensWhileTheByteIsClear) {
  struct Case {
    bool players;
    int period;
    int32_t widen, term;
  };
  for (const Case& k : {Case{true, 5, 1, -16}, Case{false, 19, 3, -26}}) {
    SCOPED_TRACE(k.players);
    log_.clear();
    SetPlayers(k.players);
    const uint32_t handle = Launch(sym::ConvergingMuzzleStreamStarterB, {0});
    const Ending end = RunToItsEnd(handle);
    EXPECT_EQ(end.frame, 2 + k.period * 19);
    EXPECT_EQ(end.result, 0u);
    const int32_t aim = Aim(kOriginX, kPairY);
    const std::vector<Args> shots = Calls(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 40u);
    for (int32_t s = 0; s < 20; s += 19) {
      const int32_t frame = 2 + k.period * s, spread = k.widen * (160 - 14 * s);
      EXPECT_EQ(shots[2 * s], (Args{frame, 18, kRightX, kPairY, k.term, aim - spread, 0}));
      EXPECT_EQ(shots[2 * s + 1], (Args{frame, 18, kLeftX, kPairY, k.term, aim + spread, 0}));
    }
  }
}

// Three pairs along one aim, both muzzles alike but for the fan's second
// word; after a 17-frame pause the next volley (the shot countdown runs
// its 5 frames again). A stop asked for in the pause ends the task at the
// next volley's end, result 0.
TEST_F(BossMuzzlePairsTest, AimedPairRepeatsUntilAskedToStop) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    SetPlayers(players);
    const int period = players ? 5 : 15;
    const uint32_t handle = Launch(sym::TwinMuzzleAimedPairStarter, {0, 1});
    const int first_end = 2 + 2 * period;
    TickUntil(handle, first_end + 1);
    Stop(handle);
    const Ending end = RunToItsEnd(handle);
    const int second = first_end + 17 + period;
    EXPECT_EQ(end.frame, second + 2 * period);
    EXPECT_EQ(end.result, 0u);
    const int32_t aim = Aim(kOriginX, kPairY);
    std::vector<Args> expected;
    for (const int start : {2, second}) {
      for (int s = 0; s < 3; ++s) {
        expected.push_back({start + period * s, 19, kRightX, kPairY, 0, aim, 5, 48, 0});
        expected.push_back({start + period * s, 19, kLeftX, kPairY, 0, aim, 5, 24, 0});
      }
    }
    EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
    EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), (std::vector<int>{2, second}));
  }
}

// One side a volley, the first picked by the starter's bit; after a cycle
// of 4 volleys the next has 5, fans a bullet wider and a pause 32 frames
// longer. While clear: one shot a volley and a cycle of one.
TEST_F(BossMuzzlePairsTest, AlternatingVolleySwitchesSidesAndLengthensItsCycles) {
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::AlternatingMuzzleVolleyStarter);
  const int32_t first_x = BitOf(1) ? kLeftX : kRightX, second_x = BitOf(1) ? kRightX : kLeftX;
  TickUntil(handle, 58);
  std::vector<Args> expected;
  for (int s = 0; s < 4; ++s) {
    expected.push_back({18 + 5 * s, 19, first_x, kPairY, -8, Aim(first_x, kPairY), 1, 24, 0});
  }
  for (int s = 0; s < 4; ++s) {
    expected.push_back({43 + 5 * s, 19, second_x, kPairY, -8, Aim(second_x, kPairY), 1, 24, 0});
  }
  EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
  EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), (std::vector<int>{18, 43}));
  // The fourth volley closes the cycle.
  while (BlockWord(handle, 36) == 4) Tick(handle);
  ExpectBlock(handle, {{4, 4 + 32}, {20, 0}, {32, 5}, {36, 5}, {64, 2}, {72, BitOf(1) + 4}});

  Call<uint32_t>(sym::KillAllTasks30, manager_);
  SetPlayers(false);
  const uint32_t clear = Launch(sym::AlternatingMuzzleVolleyStarter);
  TickUntil(clear, 34);
  ExpectBlock(clear, {{4, 8 + 32}, {32, 2}, {36, 2}, {64, 2}, {56, -18}});
  EXPECT_EQ(Calls(sym::FireEnemyBullet).back().at(0), 34);
}

// The streams swing one unit a shot from straight up toward the aim, the
// fan 4 or 5 wide by the volley's parity; 4 pairs 5 frames apart, 9 frames
// between volleys, a 65-frame pause after a cycle of p0 volleys, the next
// cycle a volley longer. Asked to stop, the task ends at a volley's end.
TEST_F(BossMuzzlePairsTest, TurningStreamSwingsTowardThePlayerVolleyByVolley) {
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::TurningTwinStreamStarter, {2});
  const int32_t parity = BitOf(1);
  TickUntil(handle, 115);
  const std::vector<int> frames = {2, 7, 12, 17, 26, 31, 36, 41, 115};
  std::vector<Args> expected;
  int32_t heading = 256;
  for (size_t s = 0; s < frames.size(); ++s) {
    --heading;  // the aim lies below: the stream turns down by one a shot
    const int32_t ways = 4 + ((parity + static_cast<int32_t>(s / 4)) & 1);
    expected.push_back({frames[s], 61, kTurnLeftX, kOriginY, -8, heading + 56, ways, 24, -1});
    expected.push_back({frames[s], 61, kTurnRightX, kOriginY, -8, heading - 56, ways, 24, -1});
  }
  EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
  ExpectBlock(handle, {{32, 3}, {36, 3}});

  Stop(handle);
  const Ending end = RunToItsEnd(handle);
  EXPECT_EQ(end.frame, 115 + 5 * 3);
  EXPECT_EQ(end.result, 0u);
}

// The second turning stream: a 2-frame shot period, the pair 56 either
// side of the heading at first; clear, fans of 2 at 48 and the left shot at
// half the term. Each cycle closes the pair by one (floor 32) and each
// arming shortens the next pause by 4 (floor 16).
TEST_F(BossMuzzlePairsTest, TurningStreamBHalvesItsLeftTermWhileClearAndClosesEachCycle) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    const uint32_t handle = Launch(sym::TurningTwinStreamStarterB, {1});
    TickUntil(handle, 2);
    const int32_t ways = players ? 4 : 2, spacing = players ? 24 : 48;
    EXPECT_EQ(Calls(sym::FireEnemyBullet),
              (std::vector<Args>{{2, 61, kTurnLeftX, kOriginY, players ? 12 : 6, 255 + 56, ways, spacing, -1},
                                 {2, 61, kTurnRightX, kOriginY, 12, 255 - 56, ways, spacing, -1}}));
    // The one volley closed the cycle; the pause of 24 runs out on frame 27.
    ExpectBlock(handle, {{8, 20}, {20, 0}, {32, 2}, {36, 2}, {56, 55}});
    TickUntil(handle, 27);
    ExpectBlock(handle, {{4, 20}, {8, 16}, {20, 1}});
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
