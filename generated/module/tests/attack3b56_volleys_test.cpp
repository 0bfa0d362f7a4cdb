// Attack task families 3B5 and 3B6's object volleys, unit-entry emitters and
// arm burst frame by frame through the entries, on the owner's 30-record
// pool with the sub-task doubles: the starters' blocks by the player-state
// byte and the side, the volleys' spreads and object words, the emitters'
// single entry, the emitter bursts' growing and quickening bursts, spreads,
// angles, thinning by the stage frame mod 3 and stop word, the arm's tip,
// closing angle, parity thinning and parking, and tasks without task memory.
#include <cstdint>
#include <vector>

#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace attack3b56_volleys_tests {
namespace {

using g2b_sub_task_tests::kAreaOwner;
using g2b_sub_task_tests::StarterCase;
using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

constexpr int32_t kX = 100 * kPx, kY = 300 * kPx;  // the unit, at work +8 and +12
constexpr uint32_t kArmRecords = 30204;            // the unit's 88-byte part records

std::vector<int> Series(int first, int n, int gap) {
  std::vector<int> out;
  for (int k = 0; k < n; ++k) out.push_back(first + gap * k);
  return out;
}

class Attack3B56VolleysTest : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  Attack3B56VolleysTest() {
    // A work area that reaches the arms' part records.
    area_ = Alloc(kArmRecords + 88 * 3);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_, kAreaOwner);
    MoveBody(kX, kY);
    Record(sym::SpawnUnitEntry, 8);
  }
  uint32_t Arm(uint32_t index) const { return area_ + kArmRecords + 88 * index; }
  // A fresh start of `starter` with the byte as `players` says; the stage
  // frame counter follows the worker frames.
  uint32_t Fresh(CodeSymbol starter, std::vector<uint32_t> params, bool players = true) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    return Launch(starter, params);
  }
  void Tick(uint32_t handle) {
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(frame_ + 1));
    EXPECT_EQ(Run(handle), 1u) << frame_;
  }
  int RunUntilEnded(uint32_t handle, int limit) {
    while (frame_ < limit) {
      Tick(handle);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  std::vector<int> FramesOfCalls(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
};

// ---- [starters] -----------------------------------------------------------------------

TEST_F(Attack3B56VolleysTest, StartersFillTheirBlocksAndLeaveTheTargetPlayer) {
  const int32_t sign = (SeedAfter(4321, 1) >> 16) % 11 < 5 ? 1 : -1;
  const std::vector<StarterCase> cases = {
      {"3B5 volley, side 1, byte set",
       sym::AttackTask3B5VolleyStarter,
       sym::AttackTask3B5VolleyWorker,
       {5, 1, 3},
       true,
       0,
       {{0, 0},
        {4, 5},
        {8, 64},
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
      {"3B5 volley, side 0, byte clear",
       sym::AttackTask3B5VolleyStarter,
       sym::AttackTask3B5VolleyWorker,
       {5, 0, 3},
       false,
       0,
       {{32, 464}, {40, -1}, {44, -32 * kPx}}},
      {"3B5 volley, side 2, byte clear",
       sym::AttackTask3B5VolleyStarter,
       sym::AttackTask3B5VolleyWorker,
       {5, 2, 3},
       false,
       0,
       {{32, 48}, {40, 1}, {44, 32 * kPx}}},
      {"3B6 volley, side 0, byte clear",
       sym::AttackTask3B6VolleyStarter,
       sym::AttackTask3B6VolleyWorker,
       {5, 0, 3},
       false,
       0,
       {{4, 5}, {8, 64}, {32, 480}, {40, -1}, {44, -32 * kPx}, {52, 3}}},
      {"3B6 volley, side 1, byte clear",
       sym::AttackTask3B6VolleyStarter,
       sym::AttackTask3B6VolleyWorker,
       {5, 1, 3},
       false,
       0,
       {{32, 32}, {44, 32 * kPx}}},
      {"3B5 emitter",
       sym::AttackTask3B5EmitterStarter,
       sym::AttackTask3B5EmitterWorker,
       {},
       false,
       0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 48}, {16, 0}, {20, 1}, {24, 1}, {28, 256}, {32, 4}}},
      {"3B6 emitter",
       sym::AttackTask3B6EmitterStarter,
       sym::AttackTask3B6EmitterWorker,
       {},
       true,
       0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 48}, {16, 0}, {20, 1}, {24, 1}, {28, 256}, {32, 4}}},
      {"3B5 emitter burst, byte set",
       sym::AttackTask3B5EmitterBurstStarter,
       sym::AttackTask3B5EmitterBurstWorker,
       {},
       true,
       1,
       {{0, 0},
        {4, 40},
        {8, 4},
        {12, 2},
        {16, 0},
        {20, 16},
        {24, 8},
        {28, 2},
        {32, 256},
        {36, 18},
        {40, -8},
        {44, 0},
        {48, sign},
        {52, 0},
        {56, 0}}},
      {"3B5 emitter burst, byte clear",
       sym::AttackTask3B5EmitterBurstStarter,
       sym::AttackTask3B5EmitterBurstWorker,
       {},
       false,
       1,
       {{20, 6}, {48, sign}}},
      {"3B6 emitter burst, byte clear",
       sym::AttackTask3B6EmitterBurstStarter,
       sym::AttackTask3B6EmitterBurstWorker,
       {},
       false,
       1,
       {{4, 40}, {20, 16}, {24, 8}, {48, sign}}},
      {"arm, word 1 non-zero",
       sym::AttackTask3B6ArmStarter,
       sym::AttackTask3B6ArmWorker,
       {0, 3},
       false,
       0,
       {{4, 0},
        {8, 8},
        {12, 0},
        {16, 2},
        {20, 0},
        {24, 12},
        {28, 1},
        {32, -48},
        {36, 37},
        {40, -8},
        {44, 1},
        {48, 48 * kPx},
        {56, 256},
        {60, -1},
        {64, 2},
        {68, 1},
        {72, 0}}},
      {"arm, word 1 zero",
       sym::AttackTask3B6ArmStarter,
       sym::AttackTask3B6ArmWorker,
       {0, 0},
       true,
       0,
       {{32, 48}, {44, -1}, {48, -48 * kPx}, {60, 1}, {64, 1}}},
  };
  for (const StarterCase& k : cases) CheckStarter(k, 0);
}

TEST_F(Attack3B56VolleysTest, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndTouchNothing) {
  for (CodeSymbol routine :
       {sym::AttackTask3B5VolleyStarter, sym::AttackTask3B5VolleyWorker, sym::AttackTask3B6VolleyStarter,
        sym::AttackTask3B6VolleyWorker, sym::AttackTask3B5EmitterStarter, sym::AttackTask3B5EmitterWorker,
        sym::AttackTask3B6EmitterStarter, sym::AttackTask3B6EmitterWorker, sym::AttackTask3B5EmitterBurstStarter,
        sym::AttackTask3B5EmitterBurstWorker, sym::AttackTask3B6EmitterBurstStarter,
        sym::AttackTask3B6EmitterBurstWorker, sym::AttackTask3B6ArmStarter, sym::AttackTask3B6ArmWorker}) {
    CheckEndsWithoutTaskMemory(routine);
  }
}

// ---- [object volleys] -----------------------------------------------------------------

// Every object's parameter words: 0 but for +16 the angle, +20 (36), +24
// the owner, +28 four times the ring index and +32 the aim from the unit.
TEST_F(Attack3B56VolleysTest, VolleysReleaseSpreadsPerRingAndEndOnTheirFiringFrame) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    uint32_t side, rings;
    int32_t x, offset;
    std::vector<int32_t> spread;
  };
  const std::vector<Case> cases = {
      {"3B5, byte set, three rings",
       sym::AttackTask3B5VolleyStarter,
       true,
       1,
       3,
       kX + 32 * kPx,
       32,
       {0, 48, -48, 96, -96}},
      {"3B6, byte set, side 0", sym::AttackTask3B6VolleyStarter, true, 0, 1, kX - 32 * kPx, 480, {0, 48, -48, 96, -96}},
      {"3B5, byte clear", sym::AttackTask3B5VolleyStarter, false, 0, 2, kX - 32 * kPx, 464, {0, 48, -48}},
      {"3B6, byte clear", sym::AttackTask3B6VolleyStarter, false, 1, 2, kX + 32 * kPx, 32, {0, 96, -96}},
      {"no rings", sym::AttackTask3B5VolleyStarter, true, 1, 0, kX + 32 * kPx, 32, {}},
  };
  const int32_t aim = Aim(kX, kY);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, {3, k.side, k.rings}, k.players);
    DirtyStack();
    EXPECT_EQ(RunUntilEnded(handle, 20), 5);
    std::vector<Args> expected;
    for (int32_t i = 0; i < static_cast<int32_t>(k.rings); ++i) {
      for (int32_t turn : k.spread) {
        expected.push_back({180, k.x, kY, 0, 0, 0, 0, 0, aim - k.offset + turn, 36, Owner(), 4 * i, aim, 0, 0});
      }
    }
    std::vector<Args> made = ArgsOf(sym::StartListedObject);
    for (Args& a : made) a[3] = 0;  // the block's address
    EXPECT_EQ(made, expected);
    for (const Logged& l : Of(sym::StartListedObject)) EXPECT_EQ(l.frame, 5);
  }
}

// ---- [emitters] -----------------------------------------------------------------------

TEST_F(Attack3B56VolleysTest, EmittersAddOneKindElevenEntryAndEndOnTheirSecondFrame) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players, adds;
  };
  const std::vector<Case> cases = {
      {"3B5, byte set", sym::AttackTask3B5EmitterStarter, true, true},
      {"3B5, byte clear", sym::AttackTask3B5EmitterStarter, false, true},
      {"3B6, byte set", sym::AttackTask3B6EmitterStarter, true, true},
      {"3B6, byte clear", sym::AttackTask3B6EmitterStarter, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Fresh(k.starter, {}, k.players);
    EXPECT_EQ(RunUntilEnded(handle, 20), 2);
    std::vector<Args> expected;
    if (k.adds) expected.push_back({Owner(), 11, kX, kY - 64 * kPx, 130, 0, 4, 0});
    EXPECT_EQ(ArgsOf(sym::SpawnUnitEntry), expected);
  }
}

// ---- [emitter bursts] -----------------------------------------------------------------

// Three bursts: 16 entries 3 frames apart from frame 6, a pause of 41
// frames and 24 entries, a pause of 37 frames and from then on 16 entries
// a frame, the first 33 frames after the burst's start.
TEST_F(Attack3B56VolleysTest, EmitterBurstsGrowThenSettleToSixteenEntriesAFrameApart) {
  std::vector<int> frames = Series(6, 16, 3);
  for (int f : Series(95, 24, 3)) frames.push_back(f);
  for (int f : Series(234, 16, 1)) frames.push_back(f);
  for (CodeSymbol starter : {sym::AttackTask3B5EmitterBurstStarter, sym::AttackTask3B6EmitterBurstStarter}) {
    SCOPED_TRACE(Addr(starter));
    const uint32_t handle = Fresh(starter, {});
    while (frame_ < 249) Tick(handle);
    EXPECT_EQ(FramesOfCalls(sym::SpawnUnitEntry), frames);
    EXPECT_TRUE(Alive(handle));
  }
}

// The points scatter around the unit; 3B5 aims each entry from its point,
// exactly in the first burst and within the growing spread after it (10
// slower with the byte clear); 3B6 turns them by 2 more each burst.
TEST_F(Attack3B56VolleysTest, EmitterBurstEntriesAimWithAGrowingSpreadOrTurnByTwoABurst) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    int first_burst;  // entries in it
  };
  const std::vector<Case> cases = {
      {"3B5, byte set", sym::AttackTask3B5EmitterBurstStarter, true, 16},
      {"3B5, byte clear", sym::AttackTask3B5EmitterBurstStarter, false, 6},
      {"3B6, byte set", sym::AttackTask3B6EmitterBurstStarter, true, 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSeed(555);
    const uint32_t handle = Fresh(k.starter, {}, k.players);
    HostSeed s{Seed()};
    const bool family5 = Addr(k.starter) == Addr(sym::AttackTask3B5EmitterBurstStarter);
    std::vector<Args> expected;
    for (int n = 0; n < k.first_burst + 3; ++n) {
      const int burst = n < k.first_burst ? 0 : 1;
      const int32_t x = kX + (static_cast<int32_t>(s.Int(64)) - 32) * kPx;
      const int32_t y = kY - (static_cast<int32_t>(s.Int(16)) + 56) * kPx;
      int32_t angle = family5 ? Aim(x, y) : 2 * burst;
      if (family5 && burst == 1) angle += 2 * static_cast<int32_t>(s.Int(1));
      expected.push_back({Owner(), 9, x, y, 130, angle, k.players || !family5 ? -8 : -18, 18});
    }
    while (ArgsOf(sym::SpawnUnitEntry).size() < expected.size() && frame_ < 400) Tick(handle);
    EXPECT_EQ(ArgsOf(sym::SpawnUnitEntry), expected);
    EXPECT_EQ(BlockWord(handle, 52), family5 ? 1 : 2);
    EXPECT_EQ(Seed(), s.seed);
  }
}

// With the byte clear 3B6 waits 2 frames more between entries and adds one
// only on stage frames divisible by 3; the points are drawn all the same.
TEST_F(Attack3B56VolleysTest, The3B6EmitterBurstThinsByTheStageFrameModThree) {
  SetSeed(31);
  const uint32_t handle = Fresh(sym::AttackTask3B6EmitterBurstStarter, {}, false);
  while (frame_ < 81) Tick(handle);
  std::vector<int> frames;
  for (int f : Series(6, 16, 5)) {
    if (f % 3 == 0) frames.push_back(f);
  }
  EXPECT_EQ(FramesOfCalls(sym::SpawnUnitEntry), frames);
  EXPECT_EQ(Seed(), SeedAfter(31, 1 + 2 * 16));
}

// A stop asked for while the task idles is noticed at the next entry, which
// is still made.
TEST_F(Attack3B56VolleysTest, EmitterBurstsEndAtTheFirstEntryAfterTheirStopWord) {
  for (CodeSymbol starter : {sym::AttackTask3B5EmitterBurstStarter, sym::AttackTask3B6EmitterBurstStarter}) {
    SCOPED_TRACE(Addr(starter));
    const uint32_t handle = Fresh(starter, {});
    while (frame_ < 60) Tick(handle);
    Stop(handle);
    EXPECT_EQ(RunUntilEnded(handle, 200), 95);
    EXPECT_EQ(FramesOfCalls(sym::SpawnUnitEntry).back(), 95);
  }
}

// ---- [arm burst] ----------------------------------------------------------------------

// The arm is turned to the bare offset by the starter and to the aim plus
// the offset as the burst starts, holds that through the burst and is
// parked after the 12th shot; the shots leave the tip 128 units from the
// pivot as the firing angle closes in by 3 a shot.
TEST_F(Attack3B56VolleysTest, TheArmFiresFromItsTipClosingInOnTheAimAndIsParked) {
  struct Case {
    const char* name;
    uint32_t word1;
    bool players;
    uint32_t arm;
    int32_t pivot_x, offset, step, parked;
  };
  const std::vector<Case> cases = {
      {"right arm", 1, true, 2, kX + 48 * kPx, -48, 3, 208},
      {"left arm", 0, true, 1, kX - 48 * kPx, 48, -3, 304},
      {"right arm, byte clear", 4, false, 2, kX + 48 * kPx, -48, 3, 208},
  };
  const int32_t aim = Aim(kX, kY - 48 * kPx);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<int32_t>(Arm(k.arm) + 76, 0);
    const uint32_t handle = Fresh(sym::AttackTask3B6ArmStarter, {0, k.word1}, k.players);
    EXPECT_EQ(Peek<int32_t>(Arm(k.arm) + 52), k.offset);
    EXPECT_EQ(Peek<int32_t>(Arm(k.arm) + 76), 1);
    std::vector<Args> expected;
    for (int n = 0; n < 12; ++n) {
      const int frame = 2 + 3 * n;
      if (!k.players && frame % 2 != 0) continue;
      const int32_t a = aim + k.offset + k.step * n;
      const uint32_t u = static_cast<uint32_t>(a);
      expected.push_back({kAreaOwner, 37, k.pivot_x + Sin(u) * 128, kY - 48 * kPx + Cos(u) * 128, -8, a, -1});
    }
    while (frame_ < 20) Tick(handle);
    EXPECT_EQ(Peek<int32_t>(Arm(k.arm) + 52), aim + k.offset);
    EXPECT_EQ(RunUntilEnded(handle, 100), 35);
    EXPECT_EQ(ArgsOf(sym::FireEnemyBulletChecked), expected);
    EXPECT_EQ(Peek<int32_t>(Arm(k.arm) + 52), k.parked);
  }
}

}  // namespace
}  // namespace attack3b56_volleys_tests
}  // namespace orvane::module
