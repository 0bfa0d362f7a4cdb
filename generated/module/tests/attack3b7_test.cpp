// Attack task family 3B7 frame by frame through the entries, on the owner's
// 30-record pool with the sub-task doubles (aim, fans, checked bullets,
// listed objects and unit entries): the starters' blocks with the
// player-state byte set and clear and the sides, the burst timing of every
// member, the scatter's points and shortening pauses, the spray's deviation
// and speed steps, the vee's latched aim and spacings, the sweep's steps
// away from the aim, the launcher's volleys, stop words and tasks without
// task memory.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace attack3b7_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;
using sub_task_tests::Logged;

constexpr int32_t kX = kAnchorX, kY = kAnchorY;  // the unit, at work +8 and +12
constexpr int32_t kMuzzleY = kY - 64 * kPx;
constexpr int32_t kDirty = static_cast<int32_t>(0xDEADBEEF);  // a word the starter leaves
constexpr int32_t kSign = -100;                               // the scatter's drawn sign
constexpr uint32_t kStarterSeed = 4321;

class Attack3B7Test : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  Attack3B7Test() { Record(sym::SpawnUnitEntry, 8); }
  // Runs the worker, checking every frame returns 1, until its task ends;
  // the worker frame it ended on, or 0 within `limit`.
  int RunUntilEnded(uint32_t handle, int limit) {
    while (frame_ < limit) {
      EXPECT_EQ(Run(handle), 1u) << frame_;
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  // A fresh start of `starter` with the byte as `players` says.
  uint32_t Fresh(CodeSymbol starter, std::vector<uint32_t> params, bool players = true) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    MoveBody(kX, kY);
    return Launch(starter, std::move(params));
  }
};

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// ---- [starters] -----------------------------------------------------------------------

TEST_F(Attack3B7Test, StartersFillTheirBlocksLeaveTheTargetPlayerAndSwitchToTheirWorkers) {
  SetWord(sym::BulletSpeedWord, U(-7));  // -7 / 2 is -3, toward 0
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    bool players;
    int draws;
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const std::vector<Case> cases = {
      {"scatter, byte set",
       sym::AttackTask3B7ScatterStarter,
       sym::AttackTask3B7ScatterWorker,
       {7},
       true,
       1,
       {{0, 7},
        {4, 0},
        {8, 40},
        {12, 4},
        {16, 1},
        {20, 0},
        {24, 10},
        {28, 0},
        {32, 2},
        {36, 256},
        {40, 18},
        {44, -4},
        {48, 0},
        {52, kSign}}},
      {"scatter, byte clear",
       sym::AttackTask3B7ScatterStarter,
       sym::AttackTask3B7ScatterWorker,
       {7},
       false,
       1,
       {{8, 80}, {12, 8}, {16, 2}, {24, 5}, {44, -1}, {52, kSign}}},
      {"spray, byte set",
       sym::AttackTask3B7SprayStarter,
       sym::AttackTask3B7SprayWorker,
       {5},
       true,
       0,
       {{0, kDirty},
        {4, 5},
        {8, 8},
        {12, 0},
        {16, 10},
        {20, 0},
        {24, 3},
        {28, 7},
        {32, 256},
        {36, 19},
        {40, -16},
        {44, 2},
        {48, 3},
        {52, 0},
        {56, 4}}},
      {"spray, byte clear",
       sym::AttackTask3B7SprayStarter,
       sym::AttackTask3B7SprayWorker,
       {5},
       false,
       0,
       {{4, 10}, {8, 16}, {16, 20}, {24, 1}, {40, -8}}},
      {"vee, byte set",
       sym::AttackTask3B7VeeStarter,
       sym::AttackTask3B7VeeWorker,
       {7, 3, 2, 9, 5},
       true,
       0,
       {{0, 7},
        {4, 0},
        {8, 32},
        {12, 0},
        {16, 2},
        {20, 0},
        {24, 3},
        {28, 1},
        {32, 256},
        {36, 34},
        {40, -6},
        {44, 9},
        {48, 5}}},
      {"vee, byte clear",
       sym::AttackTask3B7VeeStarter,
       sym::AttackTask3B7VeeWorker,
       {7, 3, 2, 9, 5},
       false,
       0,
       {{8, 96}, {16, 6}, {24, 3}, {28, 0}, {40, -2}}},
      {"sweep side 0, byte set",
       sym::AttackTask3B7SweepStarter,
       sym::AttackTask3B7SweepWorker,
       {7, 0, 6},
       true,
       0,
       {{0, 7},       {4, 16},   {8, 20},   {12, 0},  {16, 1}, {20, 0}, {24, 4},  {28, 1},
        {32, 1},      {36, 268}, {40, 256}, {44, 25}, {48, 0}, {52, 6}, {56, -1}, {60, -24 * kPx},
        {64, kDirty}, {68, -11}, {72, 2},   {76, 2},  {80, 0}, {84, 4}}},
      {"sweep side 1, byte clear",
       sym::AttackTask3B7SweepStarter,
       sym::AttackTask3B7SweepWorker,
       {7, 1, 6},
       false,
       0,
       {{4, 32}, {8, 40}, {16, 2}, {24, 2}, {28, 0}, {32, 0}, {36, 244}, {40, 256}, {56, 1}, {60, 24 * kPx}, {84, 4}}},
      // A side word other than 0 or 1 takes side 0's words.
      {"sweep side 5",
       sym::AttackTask3B7SweepStarter,
       sym::AttackTask3B7SweepWorker,
       {7, 5, 6},
       true,
       0,
       {{36, 268}, {40, 256}, {56, -1}, {60, -24 * kPx}, {84, 4}}},
      {"launcher side 1, byte set",
       sym::AttackTask3B7LauncherStarter,
       sym::AttackTask3B7LauncherWorker,
       {5, 1, 3},
       true,
       0,
       {{0, 0},
        {4, 5},
        {8, 128},
        {12, 0},
        {16, 24},
        {20, 0},
        {24, 1},
        {28, 1},
        {32, 32},
        {36, 36},
        {40, 1},
        {44, 32 * kPx},
        {48, 0},
        {52, 3}}},
      {"launcher side 0, byte clear",
       sym::AttackTask3B7LauncherStarter,
       sym::AttackTask3B7LauncherWorker,
       {5, 0, 3},
       false,
       0,
       {{4, 10}, {8, 256}, {16, 48}, {32, 480}, {36, 18}, {40, -1}, {44, -32 * kPx}}},
      {"launcher side 7",
       sym::AttackTask3B7LauncherStarter,
       sym::AttackTask3B7LauncherWorker,
       {5, 7, 3},
       true,
       0,
       {{32, 32}, {40, 1}, {44, 32 * kPx}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(k.players);
    SetSeed(kStarterSeed);
    Poke<int32_t>(object_ + 8, 1);
    DirtyTaskMemory();
    const uint32_t handle = Launch(k.starter, k.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(k.worker));
    EXPECT_EQ(Selector(), 1);
    EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, k.draws));
    const int32_t sign = (SeedAfter(kStarterSeed, 1) >> 16) % 11 <= 4 ? 1 : -1;
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value == kSign ? sign : value);
    }
  }
}

TEST_F(Attack3B7Test, TheScattersSignFollowsTheSeed) {
  // Seeds whose step gives an upper half of 4 and 5 mod 11.
  uint32_t seeds[2] = {0, 0};
  for (uint32_t s = 1; seeds[0] == 0 || seeds[1] == 0; ++s) {
    const uint32_t r = (SeedAfter(s, 1) >> 16) % 11;
    if (r == 4) seeds[0] = s;
    if (r == 5) seeds[1] = s;
  }
  for (const auto& [seed, sign] : {std::pair{seeds[0], 1}, std::pair{seeds[1], -1}}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetSeed(seed);
    const uint32_t handle = Launch(sym::AttackTask3B7ScatterStarter, {0});
    EXPECT_EQ(BlockWord(handle, 52), sign) << seed;
  }
}

TEST_F(Attack3B7Test, TheSweepNotesItsSidesThreeTableEntries) {
  const uint32_t table = Addr(sym::AttackTask3B7SweepEntries);
  for (const auto& [side, first] : {std::pair{0u, table}, std::pair{1u, table + 48}, std::pair{2u, table}}) {
    const uint32_t handle = Fresh(sym::AttackTask3B7SweepStarter, {0, side, 0});
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(U(BlockWord(handle, 88 + 4 * i)), first + 16 * i) << side;
  }
}

TEST_F(Attack3B7Test, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndTouchNothing) {
  for (CodeSymbol routine :
       {sym::AttackTask3B7ScatterStarter, sym::AttackTask3B7ScatterWorker, sym::AttackTask3B7SprayStarter,
        sym::AttackTask3B7SprayWorker, sym::AttackTask3B7VeeStarter, sym::AttackTask3B7VeeWorker,
        sym::AttackTask3B7SweepStarter, sym::AttackTask3B7SweepWorker, sym::AttackTask3B7LauncherStarter,
        sym::AttackTask3B7LauncherWorker}) {
    CheckEndsWithoutTaskMemory(routine);
  }
}

// ---- [burst timing] -------------------------------------------------------------------

// Every member's volleys (the frames of its firing calls) and the frame its
// task ends on; a stop request comes after frame `stop_after` (0: none).
TEST_F(Attack3B7Test, EveryMemberFiresOnTheFamilysBurstTimingAndEndsAsItShould) {
  struct Case {
    const char* name;
    CodeSymbol starter, marker;
    std::vector<uint32_t> params;
    bool players;
    int stop_after;
    std::vector<int> volleys;
    int ends;
  };
  const std::vector<Case> cases = {
      // The burst starts on frame 1; the first volley 5 frames later, then
      // every other frame. Asked to stop mid-burst, it ends at the burst's
      // last volley.
      {"scatter",
       sym::AttackTask3B7ScatterStarter,
       sym::SpawnUnitEntry,
       {0},
       true,
       10,
       {6, 8, 10, 12, 14, 16, 18, 20, 22, 24},
       24},
      {"scatter, byte clear",
       sym::AttackTask3B7ScatterStarter,
       sym::SpawnUnitEntry,
       {0},
       false,
       1,
       {10, 13, 16, 19, 22},
       22},
      // After a delay of 2 the spray fires every 11 frames until asked to
      // stop.
      {"spray", sym::AttackTask3B7SprayStarter, sym::FireEnemyBulletChecked, {2}, true, 30, {4, 15, 26, 37}, 37},
      {"spray, byte clear",
       sym::AttackTask3B7SprayStarter,
       sym::FireEnemyBulletChecked,
       {2},
       false,
       30,
       {6, 27, 48},
       48},
      // Stop requests don't reach the one-burst members.
      {"vee", sym::AttackTask3B7VeeStarter, sym::FireEnemyBullet, {0, 3, 2, 0, 0}, true, 1, {2, 2, 5, 5, 8, 8}, 8},
      {"vee, byte clear",
       sym::AttackTask3B7VeeStarter,
       sym::FireEnemyBullet,
       {0, 2, 2, 0, 0},
       false,
       0,
       {2, 2, 9, 9},
       9},
      {"sweep", sym::AttackTask3B7SweepStarter, sym::FireEnemyBulletChecked, {0, 0, 0}, true, 1, {18, 20, 22, 24}, 24},
      {"sweep, byte clear",
       sym::AttackTask3B7SweepStarter,
       sym::FireEnemyBulletChecked,
       {0, 1, 0},
       false,
       0,
       {34, 37},
       37},
      {"launcher", sym::AttackTask3B7LauncherStarter, sym::StartListedObject, {5, 1, 1}, true, 1, {7, 7, 7, 7, 7}, 7},
      {"launcher, byte clear",
       sym::AttackTask3B7LauncherStarter,
       sym::StartListedObject,
       {5, 1, 2},
       false,
       0,
       {12, 12, 12},
       12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, k.params, k.players);
    int ended = 0;
    while (ended == 0 && frame_ < 200) {
      EXPECT_EQ(Run(handle), 1u);
      if (frame_ == k.stop_after) Stop(handle);
      if (!Alive(handle)) ended = frame_;
    }
    EXPECT_EQ(ended, k.ends);
    std::vector<int> frames;
    for (const Logged& l : Of(k.marker)) frames.push_back(l.frame);
    EXPECT_EQ(frames, k.volleys);
  }
}

TEST_F(Attack3B7Test, AVeeWithNoVolleysPerBurstNeverFires) {
  const uint32_t handle = Fresh(sym::AttackTask3B7VeeStarter, {0, 0, 2, 0, 0});
  for (int f = 0; f < 300; ++f) Run(handle);
  EXPECT_TRUE(Alive(handle));
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

// ---- [scatter] ------------------------------------------------------------------------

TEST_F(Attack3B7Test, TheScatterAddsKindNineEntriesAtRandomPointsAboveTheUnit) {
  SetSeed(777);
  const uint32_t handle = Fresh(sym::AttackTask3B7ScatterStarter, {0});
  HostSeed s{Seed()};
  for (int f = 0; f < 10; ++f) Run(handle);  // volleys on frames 6, 8 and 10
  std::vector<Args> expected;
  for (int v = 0; v < 3; ++v) {
    const int32_t x = kX + (static_cast<int32_t>(s.Int(64)) - 32) * kPx;
    const int32_t y = kY - (static_cast<int32_t>(s.Int(16)) + 56) * kPx;
    expected.push_back({Owner(), 9, x, y, 130, 256, -4, 18});
  }
  EXPECT_EQ(ArgsOf(sym::SpawnUnitEntry), expected);
  EXPECT_EQ(Seed(), s.seed);
}

// Each burst's pause is 4 frames shorter than the one before, down to 17
// frames: the reload the next pause takes, noted at each burst's first
// volley, and the frames between one burst's last volley and the next
// one's first.
TEST_F(Attack3B7Test, TheScattersPausesShortenToSeventeenFrames) {
  const uint32_t handle = Fresh(sym::AttackTask3B7ScatterStarter, {0});
  std::vector<int32_t> reloads;
  std::vector<int> gaps;
  int last = 0;
  size_t seen = 0;
  while (reloads.size() < 8 && frame_ < 2000) {
    Run(handle);
    const std::vector<Logged> entries = Of(sym::SpawnUnitEntry);
    if (entries.size() == seen) continue;
    seen = entries.size();
    if (seen % 10 == 1) {
      reloads.push_back(BlockWord(handle, 8));
      if (last != 0) gaps.push_back(frame_ - last);
    }
    last = frame_;
  }
  EXPECT_EQ(reloads, (std::vector<int32_t>{36, 32, 28, 24, 20, 16, 16, 16}));
  // A pause of reload + 1 frames, then the volley countdown of 1.
  EXPECT_EQ(gaps, (std::vector<int>{43, 39, 35, 31, 27, 23, 19}));
}

// ---- [spray] --------------------------------------------------------------------------

TEST_F(Attack3B7Test, TheSprayDeviatesAroundTheAimAndSpeedsUpEveryFourthShot) {
  SetSeed(99);
  const uint32_t handle = Fresh(sym::AttackTask3B7SprayStarter, {0});
  HostSeed s{Seed()};
  Run(handle);  // the burst starts: the aim is noted
  EXPECT_EQ(BlockWord(handle, 32), Aim(kX, kMuzzleY));
  const int32_t aim = Aim(kX, kMuzzleY);
  std::vector<Args> expected;
  for (int32_t speed : {-16, -16, -16, -16, -15, -15, -15, -15, -14}) {
    const int32_t r = static_cast<int32_t>(s.Int(30));
    expected.push_back({Owner(), 19, kX, kMuzzleY, speed, aim + 3 * r - 45, 0});
  }
  while (Of(sym::FireEnemyBulletChecked).size() < expected.size()) Run(handle);
  EXPECT_EQ(ArgsOf(sym::FireEnemyBulletChecked), expected);
  EXPECT_EQ(Seed(), s.seed);
}

// ---- [vee] ----------------------------------------------------------------------------

// Both fans leave along the first volley's aim as the work area's object,
// from 64 above the moving unit; the spacings follow the byte at each
// volley.
TEST_F(Attack3B7Test, TheVeeFiresTwoFansAlongItsFirstAimWithSpacingsByTheByte) {
  const uint32_t handle = Fresh(sym::AttackTask3B7VeeStarter, {0, 3, 2, 0, 5});
  const int32_t first_aim = Aim(kX + 2 * kPx, kMuzzleY);
  std::vector<Args> expected;
  for (int f = 1; Alive(handle); ++f) {
    const int32_t x = kX + f * kPx;
    MoveBody(x, kY);
    SetPlayers(f != 5);
    Run(handle);
    if (f == 2 || f == 5 || f == 8) {
      const int32_t c = f == 5 ? 106 : 16;
      expected.push_back({g2b_sub_task_tests::kAreaOwner, 52, x, kMuzzleY, -6, first_aim, 2, 10 + c, 0});
      expected.push_back({g2b_sub_task_tests::kAreaOwner, 52, x, kMuzzleY, -6, first_aim, 2, 20 + c, 0});
    }
  }
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), expected);
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 3u);  // the aim is taken at every volley
}

// ---- [sweep] --------------------------------------------------------------------------

TEST_F(Attack3B7Test, TheSweepStepsAwayFromTheAimOnTheSideOppositeItsDirection) {
  struct Case {
    const char* name;
    uint32_t side, offset;
    int32_t gun_x;
    std::vector<int32_t> turns;  // from the aim
  };
  const std::vector<Case> cases = {
      {"side 0", 0, 6, kX - 24 * kPx, {6, 8, 10, 12}},
      {"side 1", 1, 6, kX + 24 * kPx, {-6, -8, -10, -12}},
      {"side 1, on the aim", 1, 0, kX + 24 * kPx, {0, -2, -4, -6}},
      {"side 3", 3, 6, kX - 24 * kPx, {6, 8, 10, 12}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(sym::AttackTask3B7SweepStarter, {0, k.side, k.offset});
    EXPECT_EQ(RunUntilEnded(handle, 100), 24);
    std::vector<Args> expected;
    for (int32_t turn : k.turns) expected.push_back({Owner(), 25, k.gun_x, kY + 36 * kPx, 0, Aim(kX, kY) + turn, 1});
    EXPECT_EQ(ArgsOf(sym::FireEnemyBulletChecked), expected);
    EXPECT_EQ(ArgsOf(sym::AimAtTargetPlayer), (std::vector<Args>{{Owner(), kX, kY}}));
  }
}

// ---- [launcher] -----------------------------------------------------------------------

// Every object's parameter words: 0 but for +12 (block +0), +16 the angle,
// +20, +24 the owner, +28 the group's word, +32 the aim, +36 the group.
TEST_F(Attack3B7Test, TheLauncherReleasesGroupsOfListedObjectsAroundTheAim) {
  struct Case {
    const char* name;
    bool players;
    uint32_t side, groups;
    int32_t x, start;
    std::vector<int32_t> spread;
    int32_t word20, group_step, groups_made;
  };
  const std::vector<Case> cases = {
      {"byte set, three groups", true, 1, 3, kX + 32 * kPx, 32, {0, 64, -64, 128, -128}, 36, 4, 3},
      {"byte clear, three groups", false, 0, 3, kX - 32 * kPx, 480, {0, 128, -128}, 18, 2, 1},
      {"byte clear, four groups", false, 1, 4, kX + 32 * kPx, 32, {0, 128, -128}, 18, 2, 2},
      {"byte clear, one group", false, 1, 1, kX + 32 * kPx, 32, {}, 18, 2, 0},
      {"byte set, no groups", true, 1, 0, kX + 32 * kPx, 32, {}, 36, 4, 0},
  };
  const int32_t aim = Aim(kX, kY);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(sym::AttackTask3B7LauncherStarter, {0, k.side, k.groups}, k.players);
    DirtyStack();
    EXPECT_EQ(RunUntilEnded(handle, 10), 2);
    std::vector<Args> expected;
    for (int32_t g = 0; g < k.groups_made; ++g) {
      for (int32_t turn : k.spread) {
        expected.push_back(
            {180, k.x, kY, 0, 0, 0, 0, 0, aim - k.start + turn, k.word20, Owner(), 32 + k.group_step * g, aim, g, 0});
      }
    }
    std::vector<Args> made = ArgsOf(sym::StartListedObject);
    for (Args& a : made) a[3] = 0;  // the block's address
    EXPECT_EQ(made, expected);
    // The aim is taken on both frames.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 2u);
  }
}

}  // namespace
}  // namespace attack3b7_tests
}  // namespace orvane::module
