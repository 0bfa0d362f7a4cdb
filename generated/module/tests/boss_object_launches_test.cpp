// The boss's object-launching patterns, frame by frame: the missile fan's
// launch direction, lanes and aimed bullets, the companion, the repeated
// launches' shrinking intervals and sides, and the wobbling streams. The
// launch blocks are whole: every word the pattern doesn't set is 0, whatever
// the stack held.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "generated/module/tests/boss_pattern_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kMissileY = kOriginY - P(44), kMissileShotY = kOriginY - P(68);
constexpr int32_t kStreamMuzzleY = kOriginY - P(72);

using BossObjectLaunchesTest = BossPatternTest;

TEST_F(BossObjectLaunchesTest, StartersFillTheirRecords) {
  const StarterRow rows[] = {
      {"missile fan", sym::MissileFanLaunchStarter, sym::MissileFanLaunchWorker, {5, 1, 3}, true, 0,
       {{0, 3}, {4, 0}, {8, 12}, {12, 4}, {16, 2}, {20, 0}, {24, 5}, {28, 4}, {32, 3}, {36, 176}, {40, 19},
        {44, -4}, {48, 0}, {52, 1}, {56, 16}, {60, 1}, {64, 80}},
       {}},
      {"missile fan", sym::MissileFanLaunchStarter, sym::MissileFanLaunchWorker, {5, 0, 3}, false, 0,
       {{8, 36}, {12, 12}, {16, 6}, {24, 1}, {36, 336}, {60, -1}},
       {}},
      {"missile fan, a negative count", sym::MissileFanLaunchStarter, sym::MissileFanLaunchWorker,
       {static_cast<uint32_t>(-5), 0, 3}, false, 0, {{24, -1}}, {}},
      {"companion", sym::CompanionObjectLaunchStarter, sym::CompanionObjectLaunchWorker, {}, true, 0,
       {{4, 0}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, 1}, {28, 1}, {32, 256}, {44, 0}, {56, 0}},
       {0, 36, 40, 48, 52}},
      {"repeated launches", sym::RepeatedObjectLaunchStarter, sym::RepeatedObjectLaunchWorker, {10, 1}, true, 0,
       {{0, 10}, {4, 0}, {12, 16}, {16, 12}, {20, 4}, {24, 96}, {28, 8}, {32, 64}, {36, 1}, {40, 256}, {44, 0},
        {48, 1}, {52, 0}},
       {8}},
      {"repeated launches, side word 0", sym::RepeatedObjectLaunchStarter, sym::RepeatedObjectLaunchWorker, {10, 0},
       true, 0, {{48, -1}}, {}},
      // The side counter (+44), which the worker reads, starts at 0.
      {"repeated launches B", sym::RepeatedObjectLaunchStarterB, sym::RepeatedObjectLaunchWorkerB, {}, true, 0,
       {{4, 0}, {12, 0}, {16, 12}, {20, 4}, {24, 80}, {28, 8}, {32, 64}, {36, 256}, {40, 0}, {44, 0}, {48, 0}},
       {0, 8}},
      {"repeated launches B", sym::RepeatedObjectLaunchStarterB, sym::RepeatedObjectLaunchWorkerB, {}, false, 0,
       {{16, 24}, {20, 8}, {24, 160}},
       {}},
      // The wobble's phase (+64), which the worker reads, starts at 0.
      {"wobbling stream", sym::WobbleStreamLaunchStarter, sym::WobbleStreamLaunchWorker, {3}, true, 1,
       {{4, 0}, {8, 64}, {12, 0}, {16, 8}, {20, 0}, {24, 10}, {28, 0}, {32, 3}, {36, 3}, {40, 256}, {44, 19},
        {48, -8}, {52, 0}, {56, 2}, {60, SignOf(1)}, {64, 0}},
       {0}},
      {"wobbling stream B", sym::WobbleStreamLaunchStarterB, sym::WobbleStreamLaunchWorkerB, {3}, false, 1,
       {{8, 64}, {16, 16}, {24, 5}, {32, 3}, {36, 3}, {48, 0}, {56, 1}, {60, SignOf(1)}, {64, 0}},
       {0}},
  };
  for (const StarterRow& row : rows) ExpectStarterRow(row);
}

// Up and out to the side of the sign; toward the far side once the target
// is 240.0 or lower.
TEST_F(BossObjectLaunchesTest, MissileFanStarterTurnsItsLaunchesByTheTargetsHeight) {
  struct Row {
    uint32_t side;
    std::optional<int32_t> target_y;
    int32_t direction;
  };
  const Row rows[] = {{1, std::nullopt, 176}, {0, std::nullopt, 336}, {1, P(240), 128},
                      {0, P(240), 384},       {1, P(240) - 1, 176},   {0, P(300), 384}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.side << " " << row.target_y.value_or(-1));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    target_y_ = row.target_y;
    const uint32_t handle = Launch(sym::MissileFanLaunchStarter, {4, row.side, 3});
    EXPECT_EQ(BlockWord(handle, 36), row.direction);
    // Asked once, on the starter's frame.
    EXPECT_EQ(Calls(sym::GetTargetPlayerPosition).size(), 1u);
  }
}

// p0 launches 3 frames apart from the worker's sixth frame, each turned
// 3 x (RandomInt(16) - 8) off the launch direction, from 20.0 out on an odd
// lane and 36.0 on an even one; an aimed bullet with the launches that
// leave an even count, 4 faster each. Clear: p0 / 3 launches 7 frames
// apart from the fourteenth, the bullets 15 slower.
TEST_F(BossObjectLaunchesTest, MissileFanLaunchesItsVolleyAndEnds) {
  struct Case {
    bool players;
    uint32_t side, lane;
    int32_t out;
    int first, period;
    std::vector<int> bullets;  // the launches with a bullet
  };
  const Case cases[] = {{true, 1, 3, P(20), 6, 3, {0, 2}},
                        {true, 0, 2, -P(36), 6, 3, {0, 2}},
                        {false, 1, 3, P(20), 14, 7, {}}};
  SetWord(sym::EmitterShotSpeed, 7);
  const int32_t aim = Aim(kOriginX, kMissileShotY);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.players << " " << k.lane);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(k.players);
    const uint32_t handle = Launch(sym::MissileFanLaunchStarter, {k.players ? 4u : 5u, k.side, k.lane});
    const int32_t direction = BlockWord(handle, 36);
    SetSeed(kSeed);
    DirtyStack();
    const Ending end = RunToItsEnd(handle);
    const int launches = k.players ? 4 : 1;
    EXPECT_EQ(end.frame, k.first + k.period * (launches - 1));
    EXPECT_EQ(end.result, 1u);
    HostSeed seed{kSeed};
    std::vector<Args> expected;
    for (int n = 0; n < launches; ++n) {
      const int32_t turn = 3 * (static_cast<int32_t>(seed.Int(16)) - 8);
      expected.push_back({k.first + k.period * n, 194, kOriginX + k.out, kMissileY, static_cast<int32_t>(k.lane),
                          direction + turn, 7 - 4, Owner(), 0, 0, 0, 0});
    }
    EXPECT_EQ(Launches(), expected);
    EXPECT_EQ(Seed(), seed.seed);
    std::vector<Args> bullets;
    for (size_t b = 0; b < k.bullets.size(); ++b) {
      bullets.push_back({k.first + k.period * k.bullets[b], 19, kOriginX, kMissileShotY,
                         -4 + 4 * static_cast<int32_t>(b), aim, -1});
    }
    EXPECT_EQ(Calls(sym::FireEnemyBulletChecked), bullets);
  }
}

// A volley of no launches (two while clear) re-arms for ever: nothing is
// launched and the task never ends by itself.
TEST_F(BossObjectLaunchesTest, MissileFanWithNoLaunchesPausesForEver) {
  SetPlayers(false);
  const uint32_t handle = Launch(sym::MissileFanLaunchStarter, {2, 1, 3});
  TickUntil(handle, 400);
  EXPECT_NE(Record30(handle), 0u);
  EXPECT_TRUE(Launches().empty());
}

// One companion on the worker's second frame, at (0, 0) with the boss in
// its block; the task ends there (result 1).
TEST_F(BossObjectLaunchesTest, CompanionLaunchesOnceAndEnds) {
  DirtyStack();
  const uint32_t handle = Launch(sym::CompanionObjectLaunchStarter);
  const Ending end = RunToItsEnd(handle);
  EXPECT_EQ(end.frame, 2);
  EXPECT_EQ(end.result, 1u);
  EXPECT_EQ(Launches(), (std::vector<Args>{{2, 199, 0, 0, Owner(), 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(LaunchBlocks().at(0), (Args{0, 0, 0, Owner(), 0, 0, 0, 0, 0, 0, 0}));
}

// Eight launches from the boss's own position, the first on the worker's
// fifth frame, the intervals shrinking launch by launch to a floor (15
// frames longer while the byte is clear for the first pattern); the side
// word alternates. The task ends with its eighth launch (result 1).
TEST_F(BossObjectLaunchesTest, RepeatedLaunchesShrinkTheirIntervals) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    int first;
    int32_t interval, add, shrink, floor;
    int32_t first_side;
  };
  const Case cases[] = {{"first", sym::RepeatedObjectLaunchStarter, true, 5, 96, 0, 8, 32, 1},
                        {"first, clear", sym::RepeatedObjectLaunchStarter, false, 5, 96, 15, 8, 32, 1},
                        {"second", sym::RepeatedObjectLaunchStarterB, true, 5, 80, 0, 12, 24, 0},
                        {"second, clear", sym::RepeatedObjectLaunchStarterB, false, 9, 160, 0, 12, 24, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(k.players);
    DirtyTaskMemory();
    const uint32_t handle = Launch(k.starter, {10, 1});
    const Ending end = RunToItsEnd(handle, 5000);
    EXPECT_EQ(end.result, 1u);
    std::vector<Args> expected;
    int frame = k.first;
    int32_t interval = k.interval;
    for (int32_t n = 0; n < 8; ++n) {
      expected.push_back({frame, 198, kBodyX, kBodyY, Owner(), (k.first_side + n) & 1, 0, 0, 0, 0, 0, 0});
      frame += interval + k.add + 1;
      interval = std::max(interval - k.shrink, k.floor);
    }
    EXPECT_EQ(Launches(), expected);
    EXPECT_EQ(end.frame, expected.back()[0]);
  }
}

// The wobble swings about straight up with the sine of 4 units a frame:
// w = 256 + ((15 x sine) >> 10). Ten shots 9 frames apart, each an object
// aimed give or take 16 and a bullet along the wobble; a 65-frame pause,
// then 20 shots 5 frames apart, faster; the task ends after p0 volleys.
// While the byte is clear only the shot frames on a multiple of 3 launch
// and fire, but every shot frame counts.
TEST_F(BossObjectLaunchesTest, WobblingStreamLaunchesAndFiresAlongTheWobble) {
  const int32_t aim = Aim(kOriginX, kStreamMuzzleY);
  const auto wobble = [](int frame) { return 256 + ((15 * Sin(static_cast<uint32_t>(4 * frame))) >> 10); };
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::WobbleStreamLaunchStarter, {2});
    SetSeed(kSeed);
    const Ending end = RunToItsEnd(handle);
    EXPECT_EQ(end.frame, 157 + 5 * 19);
    EXPECT_EQ(end.result, 1u);
    std::vector<int> frames;
    for (int s = 0; s < 10; ++s) frames.push_back(2 + 9 * s);
    for (int s = 0; s < 20; ++s) frames.push_back(157 + 5 * s);
    HostSeed seed{kSeed};
    std::vector<Args> launches, bullets;
    for (size_t s = 0; s < frames.size(); ++s) {
      const int f = frames[s];
      if (!players && f % 3 != 0) continue;
      const int32_t turn = static_cast<int32_t>(seed.Int(16)), speed = static_cast<int32_t>(seed.Int(24));
      const bool second = s >= 10;
      launches.push_back({f, 195, kOriginX, kStreamMuzzleY, 0, aim + 2 * turn - 16, 48 + speed, wobble(f), Owner(), 0, 0, 0});
      bullets.push_back({f, 19, kOriginX, kStreamMuzzleY, second ? 8 : -8, wobble(f), second ? 3 : 2, -4, 0});
    }
    EXPECT_EQ(Launches(), launches);
    EXPECT_EQ(Calls(sym::FireEnemyBulletVariant5), bullets);
    EXPECT_EQ(bullets.size(), players ? 30u : 7u);
    EXPECT_EQ(Seed(), seed.seed);
  }
}

// The second stream fires every shot, checked, 10 frames slower while
// clear (5 shots a volley then); a volley's end makes the shots 2 frames
// closer (floor 4), the term 8 faster and the next volley twice as long.
TEST_F(BossObjectLaunchesTest, WobblingStreamBFiresEveryShot) {
  const auto wobble = [](int frame) { return 256 + ((15 * Sin(static_cast<uint32_t>(4 * frame))) >> 10); };
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::WobbleStreamLaunchStarterB, {2});
    const int period = players ? 9 : 27, shots = players ? 10 : 5;
    const int last = 2 + period * (shots - 1);
    TickUntil(handle, last);
    std::vector<Args> bullets;
    for (int s = 0; s < shots; ++s) bullets.push_back({2 + period * s, 19, kOriginX, kStreamMuzzleY, 0, wobble(2 + period * s), 0});
    EXPECT_EQ(Calls(sym::FireEnemyBulletChecked), bullets);
    EXPECT_EQ(Launches().size(), static_cast<size_t>(shots));
    ExpectBlock(handle, {{16, players ? 6 : 14}, {20, 0}, {24, players ? 20 : 10}, {32, 1}, {48, 8}, {56, 1}});
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
