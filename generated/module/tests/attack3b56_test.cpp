// Attack task families 3B5 and 3B6 frame by frame through the entries, on
// the owner's 30-record pool with the sub-task doubles (aim, fans, checked
// and grouped bullets): the starters' blocks with the player-state byte set
// and clear and the side from parameter word 1, the idle and burst timing of
// every member, the rings' requests and turning angle, the streams' shaken
// angles, the sweeps' angles and closing ring, 3B6's thinning by the stage
// frame's parity, and tasks without task memory.
#include <cstdint>
#include <functional>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace attack3b56_tests {
namespace {

using g2b_sub_task_tests::StarterCase;
using sub_task_tests::Aim;
using sub_task_tests::Args;

// The unit's position in its work area (+8, +12).
constexpr int32_t kUnitX = 100 * kPx, kUnitY = 300 * kPx;
constexpr int32_t kRingY = kUnitY + 8 * kPx, kStreamY = kUnitY - 64 * kPx, kSweepY = kUnitY + 36 * kPx;

std::vector<int> Series(int first, int n, int gap) {
  std::vector<int> out;
  for (int k = 0; k < n; ++k) out.push_back(first + gap * k);
  return out;
}

class Attack3B56Test : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  Attack3B56Test() {
    MoveBody(kUnitX, kUnitY);
    Record(sym::FireEnemyBulletAlt, 11);
  }
  // One worker frame, with the stage frame counter as `counter` says for
  // the frame's number.
  void Tick(uint32_t handle) {
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(counter_(frame_ + 1)));
    EXPECT_EQ(Run(handle), 1u) << frame_;
  }
  // Runs the worker until its task ends; the frame it ended on, or 0
  // within `limit`.
  int RunUntilEnded(uint32_t handle, int limit) {
    while (frame_ < limit) {
      Tick(handle);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  void Restart() {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    MoveBody(kUnitX, kUnitY);
  }

  std::function<int32_t(int)> counter_ = [](int frame) { return frame; };
};

// ---- [starters] -----------------------------------------------------------------------

TEST_F(Attack3B56Test, StartersFillTheirBlocksAndSwitchToTheirWorkers) {
  constexpr int32_t kSide = 24 * kPx;
  constexpr int32_t kDirty = static_cast<int32_t>(0xDEADBEEF);
  const std::vector<StarterCase> cases = {
      // The shot count (+44) is not written: it keeps what the block held.
      {"3B5 double ring, byte set",
       sym::AttackTask3B5DoubleRingStarter,
       sym::AttackTask3B5DoubleRingWorker,
       {5},
       true,
       0,
       {{4, 32}, {8, 8}, {12, 0}, {16, 4}, {20, 0}, {24, 5}, {28, 1}, {32, 256}, {40, -20}, {44, kDirty}}},
      {"3B5 double ring, byte clear",
       sym::AttackTask3B5DoubleRingStarter,
       sym::AttackTask3B5DoubleRingWorker,
       {5},
       false,
       0,
       {{4, 48}, {8, 20}, {16, 8}, {40, -35}, {44, kDirty}}},
      {"3B5 alternate ring, byte set",
       sym::AttackTask3B5AlternateRingStarter,
       sym::AttackTask3B5AlternateRingWorker,
       {5},
       true,
       0,
       {{4, 8}, {8, 8}, {12, 0}, {16, 8}, {20, 0}, {24, 5}, {28, 3}, {32, 256}, {40, -20}, {44, kDirty}}},
      {"3B5 alternate ring, byte clear",
       sym::AttackTask3B5AlternateRingStarter,
       sym::AttackTask3B5AlternateRingWorker,
       {5},
       false,
       0,
       {{4, 40}, {8, 40}, {16, 40}, {40, -35}}},
      {"3B6 double ring, byte set",
       sym::AttackTask3B6DoubleRingStarter,
       sym::AttackTask3B6DoubleRingWorker,
       {5},
       true,
       0,
       {{4, 32}, {8, 8}, {12, 0}, {16, 4}, {20, 0}, {24, 5}, {28, 1}, {32, 256}, {40, -20}, {44, kDirty}}},
      {"3B6 double ring, byte clear",
       sym::AttackTask3B6DoubleRingStarter,
       sym::AttackTask3B6DoubleRingWorker,
       {5},
       false,
       0,
       {{4, 32}, {8, 8}, {16, 4}, {40, -20}}},
      {"3B6 alternate ring, byte set",
       sym::AttackTask3B6AlternateRingStarter,
       sym::AttackTask3B6AlternateRingWorker,
       {5},
       true,
       0,
       {{4, 8}, {8, 8}, {12, 0}, {16, 8}, {20, 0}, {24, 5}, {28, 3}, {32, 256}, {40, -16}, {44, kDirty}}},
      {"3B6 alternate ring, byte clear",
       sym::AttackTask3B6AlternateRingStarter,
       sym::AttackTask3B6AlternateRingWorker,
       {5},
       false,
       0,
       {{4, 8}, {8, 8}, {16, 8}, {40, -16}}},
      {"3B5 stream, byte set",
       sym::AttackTask3B5StreamStarter,
       sym::AttackTask3B5StreamWorker,
       {6, 2, 3},
       true,
       0,
       {{4, 8}, {8, 32}, {12, 0}, {16, 3}, {20, 0}, {24, 6}, {28, 2}, {36, 18}, {40, -28}, {56, 5}, {60, 4}}},
      {"3B5 stream, byte clear",
       sym::AttackTask3B5StreamStarter,
       sym::AttackTask3B5StreamWorker,
       {6, 2, 3},
       false,
       0,
       {{40, -38}, {56, 3}, {60, 3}}},
      {"3B6 stream, byte set",
       sym::AttackTask3B6StreamStarter,
       sym::AttackTask3B6StreamWorker,
       {6, 2, 3},
       true,
       0,
       {{4, 8}, {8, 32}, {12, 0}, {16, 3}, {20, 0}, {24, 6}, {28, 2}, {36, 18}, {40, -24}, {56, 9}, {60, 24}}},
      {"3B6 stream, byte clear",
       sym::AttackTask3B6StreamStarter,
       sym::AttackTask3B6StreamWorker,
       {6, 2, 3},
       false,
       0,
       {{40, -24}, {56, 9}, {60, 24}}},
      {"3B5 sweep, side 1",
       sym::AttackTask3B5SweepStarter,
       sym::AttackTask3B5SweepWorker,
       {0, 1, 10},
       true,
       0,
       {{0, 16},
        {4, 20},
        {8, 0},
        {12, 0},
        {16, 0},
        {20, 16},
        {24, 1},
        {28, 1},
        {36, 256},
        {40, 25},
        {44, -16},
        {48, 10},
        {52, 1},
        {56, kSide},
        {64, 0},
        {68, 4}}},
      {"3B5 sweep, side 0",
       sym::AttackTask3B5SweepStarter,
       sym::AttackTask3B5SweepWorker,
       {0, 0, 10},
       false,
       0,
       {{52, -1}, {56, -kSide}}},
      // Any side word but 0 is the right side.
      {"3B5 sweep, side 7",
       sym::AttackTask3B5SweepStarter,
       sym::AttackTask3B5SweepWorker,
       {0, 7, 10},
       true,
       0,
       {{52, 1}, {56, kSide}}},
      {"3B6 sweep, side 1",
       sym::AttackTask3B6SweepStarter,
       sym::AttackTask3B6SweepWorker,
       {0, 1, 10},
       true,
       0,
       {{0, 16}, {4, 20}, {12, 1}, {20, 8}, {32, 244}, {40, 25}, {44, -12}, {48, 10}, {52, 1}, {56, kSide}, {68, 4}}},
      {"3B6 sweep, side 0",
       sym::AttackTask3B6SweepStarter,
       sym::AttackTask3B6SweepWorker,
       {0, 0, 10},
       false,
       0,
       {{32, 268}, {52, -1}, {56, -kSide}}},
      {"3B6 sweep, side -3",
       sym::AttackTask3B6SweepStarter,
       sym::AttackTask3B6SweepWorker,
       {0, static_cast<uint32_t>(-3), 10},
       true,
       0,
       {{32, 244}, {52, 1}, {56, kSide}}},
  };
  // The starters leave the owner's target player alone.
  for (const StarterCase& k : cases) CheckStarter(k, 0);
}

TEST_F(Attack3B56Test, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndTouchNothing) {
  for (CodeSymbol routine :
       {sym::AttackTask3B5DoubleRingStarter, sym::AttackTask3B5DoubleRingWorker, sym::AttackTask3B6DoubleRingStarter,
        sym::AttackTask3B6DoubleRingWorker, sym::AttackTask3B5AlternateRingStarter,
        sym::AttackTask3B5AlternateRingWorker, sym::AttackTask3B6AlternateRingStarter,
        sym::AttackTask3B6AlternateRingWorker, sym::AttackTask3B5StreamStarter, sym::AttackTask3B5StreamWorker,
        sym::AttackTask3B6StreamStarter, sym::AttackTask3B6StreamWorker, sym::AttackTask3B5SweepStarter,
        sym::AttackTask3B5SweepWorker, sym::AttackTask3B6SweepStarter, sym::AttackTask3B6SweepWorker}) {
    CheckEndsWithoutTaskMemory(routine);
  }
}

// ---- [timing] -------------------------------------------------------------------------

// Every member's shots (the frames of its first call of each shot) and the
// frame its task ends on (0: still running after 200 frames).
TEST_F(Attack3B56Test, EveryMemberIdlesThenFiresItsBurstsOnItsTimingAndEndsAfterTheLast) {
  struct Case {
    const char* name;
    CodeSymbol starter, marker;
    std::vector<uint32_t> params;
    bool players;
    std::vector<int> shots;
    int ends;
  };
  const std::vector<Case> cases = {
      {"3B5 double ring, set", sym::AttackTask3B5DoubleRingStarter, sym::FireEnemyBullet, {3}, true, {34, 39, 44}, 44},
      {"3B5 double ring, clear",
       sym::AttackTask3B5DoubleRingStarter,
       sym::FireEnemyBullet,
       {3},
       false,
       {50, 59, 68},
       68},
      // A burst of no shots: every idle expiry leaves it idle.
      {"3B5 double ring, no shots",
       sym::AttackTask3B5DoubleRingStarter,
       sym::AimAtTargetPlayer,
       {0},
       true,
       Series(33, 19, 9),
       0},
      {"3B6 double ring, set", sym::AttackTask3B6DoubleRingStarter, sym::FireEnemyBullet, {3}, true, {34, 39, 44}, 44},
      // 5 frames more between shots with the byte clear.
      {"3B6 double ring, clear",
       sym::AttackTask3B6DoubleRingStarter,
       sym::FireEnemyBullet,
       {3},
       false,
       {34, 44, 54},
       54},
      {"3B5 alternate ring, set",
       sym::AttackTask3B5AlternateRingStarter,
       sym::FireEnemyBullet,
       {3},
       true,
       {10, 19, 28},
       28},
      {"3B5 alternate ring, clear",
       sym::AttackTask3B5AlternateRingStarter,
       sym::FireEnemyBullet,
       {3},
       false,
       {42, 83, 124},
       124},
      {"3B6 alternate ring, set",
       sym::AttackTask3B6AlternateRingStarter,
       sym::FireEnemyBullet,
       {3},
       true,
       {10, 19, 28},
       28},
      // The stream never counts its shots down.
      {"3B5 stream, set",
       sym::AttackTask3B5StreamStarter,
       sym::FireEnemyBulletAlt,
       {2, 1, 3},
       true,
       Series(10, 48, 4),
       0},
      {"3B5 stream, clear",
       sym::AttackTask3B5StreamStarter,
       sym::FireEnemyBulletAlt,
       {2, 1, 3},
       false,
       Series(10, 14, 14),
       0},
      {"3B5 stream, no shots", sym::AttackTask3B5StreamStarter, sym::FireEnemyBulletAlt, {0, 1, 3}, true, {}, 0},
      // Two bursts of two, 33 idle frames between them (15 to 47); the shot
      // countdown was reloaded by the first burst's last shot, so the second
      // burst's first shot waits for it.
      {"3B6 stream, two bursts",
       sym::AttackTask3B6StreamStarter,
       sym::FireEnemyBullet,
       {2, 2, 3},
       true,
       {10, 14, 51, 55},
       55},
      {"3B6 stream, one burst", sym::AttackTask3B6StreamStarter, sym::FireEnemyBullet, {2, 1, 3}, true, {10, 14}, 14},
      {"3B6 stream, no bursts word",
       sym::AttackTask3B6StreamStarter,
       sym::FireEnemyBullet,
       {2, 0, 3},
       true,
       {10, 14},
       14},
      {"3B5 sweep",
       sym::AttackTask3B5SweepStarter,
       sym::FireEnemyBulletChecked,
       {0, 1, 0},
       true,
       Series(18, 16, 1),
       33},
      {"3B6 sweep", sym::AttackTask3B6SweepStarter, sym::FireEnemyBulletChecked, {0, 1, 0}, true, Series(18, 8, 2), 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Restart();
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter, k.params);
    EXPECT_EQ(RunUntilEnded(handle, 200), k.ends);
    EXPECT_EQ(FramesOf(k.marker), k.shots);
  }
}

// ---- [rings] --------------------------------------------------------------------------

// The requests of a burst of two shots from a unit that stays put, so the
// burst's angle is the aim A from 8 pixels below it.
TEST_F(Attack3B56Test, RingsFireFullRingsFromTheirSidesOrWithTheirKindsInTurn) {
  const int32_t a = Aim(kUnitX, kRingY);
  const int32_t o = Owner();
  const int32_t right = kUnitX + 16 * kPx, left = kUnitX - 16 * kPx;
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    std::vector<Args> requests;
  };
  const std::vector<Case> cases = {
      {"3B5 double ring, set",
       sym::AttackTask3B5DoubleRingStarter,
       true,
       {{o, 42, right, kRingY, -20, a, 16, 32, 0},
        {o, 59, right, kRingY, -14, a + 16, 16, 32, 0},
        {o, 42, left, kRingY, -20, a, 16, 32, 0},
        {o, 59, left, kRingY, -14, a + 16, 16, 32, 0}}},
      {"3B5 double ring, clear",
       sym::AttackTask3B5DoubleRingStarter,
       false,
       {{o, 42, right, kRingY, -35, a + 32, 8, 64, 0},
        {o, 59, right, kRingY, -33, a + 32, 8, 64, 0},
        {o, 42, left, kRingY, -35, a + 32, 8, 64, 0},
        {o, 59, left, kRingY, -33, a + 32, 8, 64, 0}}},
      {"3B6 double ring, set",
       sym::AttackTask3B6DoubleRingStarter,
       true,
       {{o, 42, right, kRingY, -20, a, 16, 32, 0},
        {o, 59, right, kRingY, -14, a + 16, 16, 32, 0},
        {o, 42, left, kRingY, -20, a, 16, 32, 0},
        {o, 59, left, kRingY, -14, a + 16, 16, 32, 0}}},
      {"3B6 double ring, clear",
       sym::AttackTask3B6DoubleRingStarter,
       false,
       {{o, 42, right, kRingY, -20, a, 16, 32, 0}, {o, 42, left, kRingY, -20, a, 16, 32, 0}}},
      {"3B5 alternate ring, set",
       sym::AttackTask3B5AlternateRingStarter,
       true,
       {{o, 59, kUnitX, kRingY, -14, a + 4, 64, 8, 4}, {o, 42, kUnitX, kRingY, -20, a, 64, 8, 4}}},
      {"3B5 alternate ring, clear",
       sym::AttackTask3B5AlternateRingStarter,
       false,
       {{o, 59, kUnitX, kRingY, -35, a + 8, 32, 16, 4}, {o, 42, kUnitX, kRingY, -35, a, 32, 16, 4}}},
      {"3B6 alternate ring, set",
       sym::AttackTask3B6AlternateRingStarter,
       true,
       {{o, 59, kUnitX, kRingY, -10, a + 8, 32, 16, 0}, {o, 42, kUnitX, kRingY, -16, a, 32, 16, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Restart();
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter, {2});
    EXPECT_NE(RunUntilEnded(handle, 200), 0);
    EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), k.requests);
  }
  // The shot count keeps what the block held: an odd one starts the double
  // ring on the left and the alternate ring with kind A.
  Restart();
  SetPlayers(true);
  DirtyTaskMemory();
  const uint32_t odd = Launch(sym::AttackTask3B5DoubleRingStarter, {1});
  EXPECT_NE(RunUntilEnded(odd, 200), 0);
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), (std::vector<Args>{{o, 42, left, kRingY, -20, a, 16, 32, 0},
                                                             {o, 59, left, kRingY, -14, a + 16, 16, 32, 0}}));
  Restart();
  DirtyTaskMemory();
  const uint32_t alternate = Launch(sym::AttackTask3B5AlternateRingStarter, {1});
  EXPECT_NE(RunUntilEnded(alternate, 200), 0);
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), (std::vector<Args>{{o, 42, kUnitX, kRingY, -20, a, 64, 8, 4}}));
}

// The burst's angle is the aim as the burst starts; the unit then moves so
// the aim lies 21 units on, and each shot turns at most 4 toward it.
TEST_F(Attack3B56Test, RingBurstAnglesLagBehindAMovingAimByFourUnitsAShot) {
  const int32_t start = Aim(kUnitX, kRingY);
  const uint32_t handle = Launch(sym::AttackTask3B5AlternateRingStarter, {3});
  for (int f = 0; f < 9; ++f) Tick(handle);
  EXPECT_EQ(BlockWord(handle, 32), start);
  MoveBody(kUnitX + 7 * kPx, kUnitY);
  EXPECT_EQ(RunUntilEnded(handle, 200), 28);
  std::vector<int32_t> angles;
  for (const Args& a : ArgsOf(sym::FireEnemyBullet)) angles.push_back(a[5]);
  // Kind B's even shots go 4 units past the burst's angle.
  EXPECT_EQ(angles, (std::vector<int32_t>{start + 8, start + 8, start + 16}));
}

// ---- [streams] ------------------------------------------------------------------------

// Each shot draws its offset: 3B5 shakes the aim by 3 units a step, in
// groups with the byte set and a single wide fan with it clear.
TEST_F(Attack3B56Test, The3B5StreamShakesTheCurrentAimAtEveryShot) {
  const int32_t a = Aim(kUnitX, kStreamY);
  const int32_t o = Owner();
  struct Case {
    bool players;
    int32_t speed, groups, group_spacing, ways, spacing;
  };
  for (const Case& k : {Case{true, -28, 5, 4, 9, 32}, Case{false, -38, 1, 3, 7, 64}}) {
    SCOPED_TRACE(k.players);
    Restart();
    SetPlayers(k.players);
    SetSeed(777);
    const uint32_t handle = Launch(sym::AttackTask3B5StreamStarter, {1, 0, 0});
    EXPECT_EQ(RunUntilEnded(handle, 40), 0);
    HostSeed drawn{777};
    std::vector<Args> expected;
    for (size_t n = 0; n < Of(sym::FireEnemyBulletAlt).size(); ++n) {
      const int32_t r = static_cast<int32_t>(drawn.Int(16));
      expected.push_back(
          {o, 18, kUnitX, kStreamY, k.speed, a + 3 * (r - 8), k.groups, k.group_spacing, k.ways, k.spacing, 1});
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(ArgsOf(sym::FireEnemyBulletAlt), expected);
    EXPECT_EQ(Seed(), drawn.seed);
  }
}

// 3B6 takes the aim at a burst's first shot and then follows it by 1 unit
// a shot; the unit moves after the first shot so the aim lies 30 on.
TEST_F(Attack3B56Test, The3B6StreamFollowsTheAimOneUnitAShotAndShakesIt) {
  const int32_t a = Aim(kUnitX, kStreamY);
  const int32_t o = Owner();
  SetSeed(555);
  const uint32_t handle = Launch(sym::AttackTask3B6StreamStarter, {3, 1, 0});
  for (int f = 0; f < 10; ++f) Tick(handle);
  MoveBody(kUnitX + 10 * kPx, kUnitY);
  EXPECT_EQ(RunUntilEnded(handle, 40), 12);
  HostSeed drawn{555};
  std::vector<Args> expected;
  for (int32_t base : {a, a + 1, a + 2}) {
    const int32_t r = static_cast<int32_t>(drawn.Int(16));
    const int32_t x = base == a ? kUnitX : kUnitX + 10 * kPx;
    expected.push_back({o, 18, x, kStreamY, -24, base + 2 * (r - 8), 9, 24, 0});
  }
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), expected);
  EXPECT_EQ(Seed(), drawn.seed);
}

// ---- [sweeps] -------------------------------------------------------------------------

// The sweep angles from the aim A at the unit itself: shot k at A - s w2 -
// s step k, from 24 pixels to side s; 3B5 closes with a ring along A.
TEST_F(Attack3B56Test, SweepsStepAwayFromTheAimOnTheirSideAndThe3B5SweepClosesWithARing) {
  const int32_t a = Aim(kUnitX, kUnitY);
  const int32_t o = Owner();
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    uint32_t side_word, offset;
    int32_t sign, step, shots, speed;
    Args ring;  // empty: none
  };
  const int32_t right = kUnitX + 24 * kPx, left = kUnitX - 24 * kPx;
  const std::vector<Case> cases = {
      {"3B5, side 1, set",
       sym::AttackTask3B5SweepStarter,
       true,
       1,
       10,
       1,
       12,
       16,
       -16,
       {o, 46, right, kSweepY, -32, a, 32, 16, -1}},
      {"3B5, side 0, clear",
       sym::AttackTask3B5SweepStarter,
       false,
       0,
       10,
       -1,
       8,
       16,
       -16,
       {o, 46, left, kSweepY, -32, a, 8, 64, -1}},
      {"3B5, side 7, straight at the player",
       sym::AttackTask3B5SweepStarter,
       true,
       7,
       0,
       1,
       12,
       16,
       -16,
       {o, 46, right, kSweepY, -32, a, 32, 16, -1}},
      {"3B6, side 0, set", sym::AttackTask3B6SweepStarter, true, 0, 5, -1, 12, 8, -12, {}},
      {"3B6, side 2, set", sym::AttackTask3B6SweepStarter, true, 2, 5, 1, 12, 8, -12, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Restart();
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter, {0, k.side_word, k.offset});
    EXPECT_NE(RunUntilEnded(handle, 100), 0);
    std::vector<Args> expected;
    const int32_t x = k.sign > 0 ? right : left;
    for (int32_t n = 0; n < k.shots; ++n) {
      const int32_t w2 = static_cast<int32_t>(k.offset);
      expected.push_back({o, 25, x, kSweepY, k.speed, a - k.sign * w2 - k.sign * k.step * n, 1});
    }
    EXPECT_EQ(ArgsOf(sym::FireEnemyBulletChecked), expected);
    EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), k.ring.empty() ? std::vector<Args>{} : std::vector<Args>{k.ring});
  }
}

// The closing ring goes along the aim of the first shot, from where the
// unit is at the last.
TEST_F(Attack3B56Test, The3B5ClosingRingKeepsTheFirstShotsAim) {
  const int32_t a = Aim(kUnitX, kUnitY);
  const uint32_t handle = Launch(sym::AttackTask3B5SweepStarter, {0, 1, 0});
  for (int f = 0; f < 18; ++f) Tick(handle);
  MoveBody(kUnitX + 30 * kPx, kUnitY);
  EXPECT_EQ(RunUntilEnded(handle, 100), 33);
  EXPECT_EQ(ArgsOf(sym::FireEnemyBullet),
            (std::vector<Args>{{Owner(), 46, kUnitX + 54 * kPx, kSweepY, -32, a, 32, 16, -1}}));
  EXPECT_EQ(ArgsOf(sym::FireEnemyBulletChecked).back()[5], a - 12 * 15);
}

// ---- [3B6 thinning] -------------------------------------------------------------------

// With the byte clear, 3B6 skips the shots of odd stage frames; the skipped
// shots still count (the burst ends on time and the next shot keeps its
// place). With the byte set nothing is skipped.
TEST_F(Attack3B56Test, The3B6MembersSkipOddStageFramesWhileTheByteIsClear) {
  const int32_t a = Aim(kUnitX, kUnitY);
  struct Case {
    const char* name;
    CodeSymbol starter, marker;
    std::vector<uint32_t> params;
    bool players;
    std::function<int32_t(int)> counter;
    int ends;
    std::vector<int> made;
    int angle_index;  // of the argument checked below
    std::vector<int32_t> angles;
    int draws;
  };
  const std::vector<Case> cases = {
      // Shots on frames 10, 19, 28 and 37: kind B, A, B, A.
      {"alternate ring",
       sym::AttackTask3B6AlternateRingStarter,
       sym::FireEnemyBullet,
       {4},
       false,
       [](int f) { return f; },
       37,
       {10, 28},
       1,
       {59, 59},
       0},
      {"alternate ring, byte set",
       sym::AttackTask3B6AlternateRingStarter,
       sym::FireEnemyBullet,
       {4},
       true,
       [](int) { return 1; },
       37,
       {10, 19, 28, 37},
       1,
       {59, 42, 59, 42},
       0},
      // Shots on frames 10, 13 and 16, each drawing its offset, made or not.
      {"stream",
       sym::AttackTask3B6StreamStarter,
       sym::FireEnemyBullet,
       {3, 1, 2},
       false,
       [](int f) { return f; },
       16,
       {10, 16},
       1,
       {18, 18},
       3},
      // Shots on frames 18, 20, ..., 32 on stage frames 9, 10, ..., 16.
      {"sweep",
       sym::AttackTask3B6SweepStarter,
       sym::FireEnemyBulletChecked,
       {0, 1, 0},
       false,
       [](int f) { return (f + 1) / 2; },
       32,
       {20, 24, 28, 32},
       5,
       {a - 12, a - 36, a - 60, a - 84},
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Restart();
    SetPlayers(k.players);
    counter_ = k.counter;
    SetSeed(31);
    const uint32_t handle = Launch(k.starter, k.params);
    EXPECT_EQ(RunUntilEnded(handle, 100), k.ends);
    EXPECT_EQ(FramesOf(k.marker), k.made);
    std::vector<int32_t> got;
    for (const Args& r : ArgsOf(k.marker)) got.push_back(r[static_cast<size_t>(k.angle_index)]);
    EXPECT_EQ(got, k.angles);
    EXPECT_EQ(Seed(), SeedAfter(31, k.draws));
  }
}

}  // namespace
}  // namespace attack3b56_tests
}  // namespace orvane::module
