// Attack task families 3B1, 3B3 and 3B4 through their entries, on the
// owner's 30-record pool with doubles at the firing services, the unit
// entries and the listed objects: the starters' blocks by side and
// player-state byte on dirty task memory, the burst timing, the spiral's
// sweep and turret, the sub-task chains' waits and intervals, the body
// shot's stop word, the spread's mirrored objects and tasks without task
// memory.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace attack3b14_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

constexpr int32_t kBodyX = 200 * kPx, kBodyY = 300 * kPx;
// The side turrets' records lie at the work area's start, 804 bytes apart.
constexpr uint32_t kSideStride = 804;

class Attack3B14Test : public sub_task_tests::SubTaskTest {
 protected:
  explicit Attack3B14Test(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    area_ = Alloc(ThreePhaseCoreWork::kSize);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 8, kBodyX);
    Poke<int32_t>(area_ + 12, kBodyY);
    Poke<uint32_t>(area_ + 36, manager_);
    for (uint32_t side = 0; side < 2; ++side) {
      Poke<int32_t>(Side(side) + 84, (100 + 200 * static_cast<int32_t>(side)) * kPx);
      Poke<int32_t>(Side(side) + 88, 250 * kPx);
    }
    SetRampSine();
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::SpawnUnitEntry, 8);
  }
  // The parameter words of the 20-pool tasks running `routine`.
  std::vector<Args> SubTasksOf(CodeSymbol routine) {
    std::vector<Args> out;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0 ||
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) != Addr(routine)) {
        continue;
      }
      out.push_back({Peek<int32_t>(record + 16), Peek<int32_t>(record + 20), Peek<int32_t>(record + 24)});
    }
    return out;
  }
  uint32_t Side(uint32_t side) const { return area_ + kSideStride * side; }
  // Leaves two dirty units at the head of the task memory for the next
  // block.
  void DirtyTwoUnits() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 128u);
    for (uint32_t i = 0; i < 32; ++i) Poke<uint32_t>(block + 4 * i, 0xDEADBEEF);
    Call<uint32_t>(sym::KillTask30, manager_, hog);
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  // Runs the worker until its task is gone; the frame it ended on, or 0.
  int RunUntilGone(uint32_t handle, int limit = 3000) {
    while (frame_ < limit) {
      Run(handle);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
};

// ---- [starters] -----------------------------------------------------------------------

struct Word {
  uint32_t offset;
  int32_t value;
};
struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players;
  std::vector<Word> words;
};

TEST_F(Attack3B14Test, StartersFillTheirBlocksBySideAndPlayerState) {
  SetWord(sym::BulletSpeedWord, 7);
  const uint32_t other = 5;
  constexpr int32_t kDirty = static_cast<int32_t>(0xDEADBEEF);
  const std::vector<StarterRow> rows = {
      {"burst",
       sym::AttackTask3B1BurstStarter,
       sym::AttackTask3B1BurstWorker,
       {3, 0},
       true,
       {{0, 3},
        {4, 0},
        {8, 12},
        {12, 4},
        {16, 2},
        {20, 0},
        {24, 3},
        {28, 0},
        {32, 3},
        {44, 0},
        {52, 0},
        {64, static_cast<int32_t>(Addr(sym::AttackTask3B1LeftParts))}}},
      {"burst delayed, right",
       sym::AttackTask3B1BurstStarter,
       sym::AttackTask3B1BurstWorker,
       {11, other},
       true,
       {{4, 8}, {64, static_cast<int32_t>(Addr(sym::AttackTask3B1RightParts))}}},
      {"stream",
       sym::AttackTask3B1StreamStarter,
       sym::AttackTask3B1StreamWorker,
       {},
       true,
       {{0, 0}, {4, 12}, {8, 0}, {12, 4}, {16, 0}, {20, 3}, {36, 33}, {40, 24}, {60, 96}}},
      {"drop B set, side 0",
       sym::AttackTask3B1DropStarter,
       sym::AttackTask3B1DropWorker,
       {0, 0, 70, 80},
       true,
       {{4, 0}, {8, 8}, {12, 0}, {16, 0}, {20, 0}, {24, 1}, {28, kDirty}, {32, kDirty}, {40, 80}, {48, 70}, {52, -1}}},
      {"drop B clear, other",
       sym::AttackTask3B1DropStarter,
       sym::AttackTask3B1DropWorker,
       {0, other},
       false,
       {{8, 24}, {52, 1}}},
      {"3B2 fan B set, side 0",
       sym::AttackTask3B2FanStarter,
       sym::AttackTask3B2FanWorker,
       {4, 0},
       true,
       {{0, 4},
        {8, 56},
        {16, 0},
        {24, 32},
        {32, 1},
        {36, 320},
        {40, 19},
        {44, -38},
        {48, 0},
        {52, -1},
        {56, 0},
        {64, 1},
        {68, 24},
        {72, 2},
        {76, 10},
        {80, 0}}},
      {"3B2 fan B clear, other",
       sym::AttackTask3B2FanStarter,
       sym::AttackTask3B2FanWorker,
       {4, other},
       false,
       {{24, 16}, {36, 192}, {44, -41}, {52, 1}, {72, 1}, {76, 31}, {80, 1}}},
      {"3B2 aim B set",
       sym::AttackTask3B2AimStarter,
       sym::AttackTask3B2AimWorker,
       {0, 1},
       true,
       {{16, 20}, {24, 13}, {36, 256}, {40, 76}, {44, -16}, {64, 9}, {68, 24}, {72, 4}, {76, 1}}},
      {"3B2 aim B clear",
       sym::AttackTask3B2AimStarter,
       sym::AttackTask3B2AimWorker,
       {0, 0},
       false,
       {{16, 30}, {24, 9}, {44, -24}, {64, 7}, {68, 40}, {76, 0}}},
      {"3B2 spray B clear, other",
       sym::AttackTask3B2SprayStarter,
       sym::AttackTask3B2SprayWorker,
       {0, other},
       false,
       {{16, 3},
        {24, 10},
        {32, 1},
        {36, 256},
        {44, 16},
        {48, 19},
        {52, 54},
        {56, -18},
        {60, -16},
        {64, 0},
        {68, 1},
        {72, 0},
        {80, 1}}},
      {"3B2 spray B set",
       sym::AttackTask3B2SprayStarter,
       sym::AttackTask3B2SprayWorker,
       {0, 0},
       true,
       {{24, 14}, {56, -12}, {60, -8}, {68, -1}, {80, 0}}},
      {"3B2 triple B set",
       sym::AttackTask3B2TripleStarter,
       sym::AttackTask3B2TripleWorker,
       {2, 1, 6},
       true,
       {{0, 2}, {16, 2}, {24, 6}, {32, 0}, {40, 58}, {44, -44}, {64, 3}, {68, 8}, {72, 0}, {76, 0}, {80, 1}}},
      {"3B2 triple B clear",
       sym::AttackTask3B2TripleStarter,
       sym::AttackTask3B2TripleWorker,
       {2, 0, 6},
       false,
       {{44, -38}, {80, 0}}},
      {"3B2 chain B clear, side 0",
       sym::AttackTask3B2ChainStarter,
       sym::AttackTask3B2ChainWorker,
       {1, 0},
       false,
       {{0, 1},
        {4, 0},
        {8, 56},
        {12, 4},
        {16, 48},
        {24, 2},
        {32, 2},
        {36, 256},
        {40, 11},
        {44, 0},
        {48, -1},
        {52, 0},
        {60, 0}}},
      {"3B2 chain B set, other",
       sym::AttackTask3B2ChainStarter,
       sym::AttackTask3B2ChainWorker,
       {1, other},
       true,
       {{4, 2}, {8, 40}, {16, 32}, {24, 4}, {48, 1}}},
      {"3B3 spiral side 0",
       sym::AttackTask3B3SpiralStarter,
       sym::AttackTask3B3SpiralWorker,
       {9, 0},
       true,
       {{0, 9}, {8, 56}, {16, 0}, {24, 32}, {32, 1}, {36, 320}, {40, 19}, {44, -32}, {52, -1}, {72, 16}, {76, 0}}},
      {"3B3 spiral side 1",
       sym::AttackTask3B3SpiralStarter,
       sym::AttackTask3B3SpiralWorker,
       {9, 1},
       true,
       {{36, 192}, {52, 1}, {76, 1}}},
      {"3B3 aimed",
       sym::AttackTask3B3AimedStarter,
       sym::AttackTask3B3AimedWorker,
       {0, other},
       true,
       {{16, 20}, {24, 13}, {36, 256}, {40, 37}, {44, -16}, {64, 9}, {68, 24}, {76, 1}}},
      {"3B3 cross side 0",
       sym::AttackTask3B3CrossStarter,
       sym::AttackTask3B3CrossWorker,
       {0, 0},
       true,
       {{16, 7}, {24, 7}, {36, 256}, {44, 20}, {48, 19}, {52, 54}, {56, -8}, {60, -4}, {68, -1}, {72, 0}, {80, 0}}},
      {"3B3 twin",
       sym::AttackTask3B3TwinStarter,
       sym::AttackTask3B3TwinWorker,
       {4, 1},
       true,
       {{0, 4}, {16, 2}, {24, 1}, {40, 19}, {44, -16}, {64, 3}, {72, 0}, {76, 1}}},
      {"3B3 spread side 0",
       sym::AttackTask3B3SpreadStarter,
       sym::AttackTask3B3SpreadWorker,
       {0, 0, 6},
       true,
       {{0, 0},
        {4, 56},
        {8, 4},
        {12, 2},
        {20, 1},
        {28, 1},
        {32, 48},
        {36, 5},
        {40, 6},
        {44, -1},
        {48, 0x200000},
        {56, 1},
        {60, 24},
        {68, 0},
        {72, 960},
        {76, 0},
        {80, 1},
        {84, -1}}},
      {"3B3 spread side 1",
       sym::AttackTask3B3SpreadStarter,
       sym::AttackTask3B3SpreadWorker,
       {0, other},
       true,
       {{44, 1}, {48, -0x200000}, {68, 1}}},
      {"3B3 sub-task side 1",
       sym::AttackTask3B3SubTaskStarter,
       sym::AttackTask3B3SubTaskWorker,
       {2, 1},
       true,
       {{0, 2}, {4, 2}, {8, 40}, {16, 32}, {24, 4}, {32, 2}, {40, 11}, {48, 1}, {60, 0}}},
      {"3B4 spiral B set",
       sym::AttackTask3B4SpiralStarter,
       sym::AttackTask3B4SpiralWorker,
       {12, 0},
       true,
       {{24, 16}, {36, 320}, {44, 12}, {72, 16}}},
      {"3B4 spiral B clear",
       sym::AttackTask3B4SpiralStarter,
       sym::AttackTask3B4SpiralWorker,
       {12, 1},
       false,
       {{24, 8}, {36, 192}, {72, 32}}},
      {"3B4 aimed B set",
       sym::AttackTask3B4AimedStarter,
       sym::AttackTask3B4AimedWorker,
       {0, 0, 3},
       true,
       {{12, 8}, {16, 14}, {24, 10}, {40, 21}, {44, -10}, {64, 7}, {68, 28}, {72, 3}}},
      {"3B4 aimed B clear", sym::AttackTask3B4AimedStarter, sym::AttackTask3B4AimedWorker, {0, 0, 3}, false, {{24, 5}}},
      {"3B4 two-channel B clear",
       sym::AttackTask3B4TwoChannelStarter,
       sym::AttackTask3B4TwoChannelWorker,
       {0, 1, 5, 2},
       false,
       {{16, 3}, {24, 4}, {36, 8}, {40, 8}, {44, 0}, {48, 2}, {52, 256}, {56, 21}, {60, 2}, {80, 5}, {84, 6}, {92, 1}}},
      {"3B4 two-channel B set",
       sym::AttackTask3B4TwoChannelStarter,
       sym::AttackTask3B4TwoChannelWorker,
       {0, 0, 5, 2},
       true,
       {{24, 9}, {92, 0}}},
      {"3B4 body shot",
       sym::AttackTask3B4BodyShotStarter,
       sym::AttackTask3B4BodyShotWorker,
       {},
       true,
       {{0, 0}, {4, 40}, {8, 96}, {12, 96}, {16, 0}, {20, 1}, {28, 1}, {32, 256}, {36, -32}}},
      {"3B4 turret shot B set",
       sym::AttackTask3B4TurretShotStarter,
       sym::AttackTask3B4TurretShotWorker,
       {5, 0},
       true,
       {{16, 2}, {24, 1}, {40, 19}, {44, -19}, {64, 5}, {76, 0}}},
      {"3B4 sub-task B clear",
       sym::AttackTask3B4SubTaskStarter,
       sym::AttackTask3B4SubTaskWorker,
       {3, 0},
       false,
       {{0, 3}, {4, 0}, {8, 80}, {12, 8}, {16, 96}, {24, 10}, {48, -1}, {60, 0}, {64, 0}}},
      {"3B4 sub-task B set",
       sym::AttackTask3B4SubTaskStarter,
       sym::AttackTask3B4SubTaskWorker,
       {3, other},
       true,
       {{4, 2}, {8, 40}, {12, 4}, {16, 48}, {48, 1}}},
  };
  for (const StarterRow& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTwoUnits();
    SetPlayers(row.players);
    SetSeed(kStarterSeed);
    Poke<int32_t>(area_ + 35228, 0x1234);
    const uint32_t handle = Launch(row.starter, row.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    for (const Word& w : row.words) EXPECT_EQ(BlockWord(handle, w.offset), w.value) << "+" << w.offset;
    const bool two_channel = Addr(row.starter) == Addr(sym::AttackTask3B4TwoChannelStarter);
    EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, two_channel ? 1 : 0));
    if (two_channel) {
      EXPECT_EQ(BlockWord(handle, 68), static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1));
    }
    EXPECT_EQ(Peek<int32_t>(area_ + 35228), Addr(row.starter) == Addr(sym::AttackTask3B1DropStarter) ? 0 : 0x1234);
  }
}

// The starters ask the task memory for their blocks' sizes (80 and 84
// bytes take the same two units, so the request itself is checked).
TEST_F(Attack3B14Test, StartersAskForTheirBlocksSizes) {
  const struct {
    const char* name;
    CodeSymbol starter;
    uint32_t bytes;
  } rows[] = {
      {"3B2 aim", sym::AttackTask3B2AimStarter, 80},
  };
  const uint32_t scratch = Alloc(128);
  uint32_t asked = 0;
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [&](PPCContext& ctx, uint8_t*) {
    asked = static_cast<uint32_t>(ctx.r5);
    ctx.r3 = scratch;
  });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    asked = 0;
    Launch(row.starter, {0, 1});
    EXPECT_EQ(asked, row.bytes);
  }
}

// The starters whose common-build copies install that build's twin gun,
// part spiral, part gun, part spread, part orbit and stoppable aimed
// workers, with the byte clear over dirty task memory: the base library's
// store the clear byte's words, leave the owner's target player and install
// the family's workers; the common libraries' store the set byte's words
// (the twin guns four more, the third character's a faster bullet, the
// part orbit on the first part whatever the side, and the fourth
// character's own two-stage first stage), flip the target player and
// install their own workers.
class Attack3B14BuildTest : public Attack3B14Test, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Attack3B14BuildTest() : Attack3B14Test(*GetParam()) {}
};

TEST_P(Attack3B14BuildTest, CommonCopiesOfTheStartersInstallTheLibrarysWorkers) {
  constexpr int32_t kDirty = static_cast<int32_t>(0xDEADBEEF);
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool third = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const bool fourth = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  const int32_t phase = static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1);
  struct Row {
    const char* name;
    CodeSymbol starter, base_worker, common_worker;
    std::vector<uint32_t> params;
    std::vector<Word> base_words, common_words;
    // The common copies flip the owner's target player, but for the 3B4
    // two-channel starter, which doesn't read the owner at all.
    bool common_flips_target = true;
  };
  const Row rows[] = {
      {"3B1 stream",
       sym::AttackTask3B1StreamStarter,
       sym::AttackTask3B1StreamWorker,
       sym::TwinGunTrackTask,
       {},
       {{0, 0}, {4, 12}, {8, 0}, {12, 4}, {16, 0}, {20, 3}, {24, kDirty}, {28, kDirty}, {32, kDirty}, {36, 33},
        {40, 24}, {44, kDirty}, {48, kDirty}, {60, 96}},
       {{0, 0}, {4, 12}, {8, 0}, {12, 4}, {16, 0}, {20, 3}, {24, 0}, {28, 3}, {32, 256}, {36, 33},
        {40, third ? 48 : 24}, {44, 0}, {48, kDirty}, {60, 96}}},
      {"3B2 fan, other side",
       sym::AttackTask3B2FanStarter,
       sym::AttackTask3B2FanWorker,
       sym::PartSpiralTask,
       {4, 1},
       {{0, 4},  {4, 0},  {8, 56},   {12, 4},  {16, 0}, {20, 0}, {24, 16}, {28, 0},  {32, 1},  {36, 192}, {40, 19},
        {44, -41}, {48, 0}, {52, 1}, {56, 0}, {60, kDirty}, {64, 1}, {68, 24}, {72, 1}, {76, 31}, {80, 1}},
       {{0, 4},  {4, 0},  {8, 56},   {12, 4},  {16, 0}, {20, 0}, {24, 32}, {28, 0},  {32, 1},  {36, 192}, {40, 19},
        {44, -38}, {48, 0}, {52, 1}, {56, 0}, {60, kDirty}, {64, 1}, {68, 24}, {72, 2}, {76, 10}, {80, 1}}},
      {"3B3 aimed",
       sym::AttackTask3B3AimedStarter,
       sym::AttackTask3B3AimedWorker,
       sym::PartGunTask,
       {0, 0},
       {{0, kDirty}, {4, 0},   {8, 56},  {12, 4}, {16, 20}, {20, 0},      {24, 13}, {28, 0},  {32, 1},  {36, 256},
        {40, 37},    {44, -16}, {48, 0}, {52, -1}, {56, 0},  {60, kDirty}, {64, 9},  {68, 24}, {72, 4},  {76, 0}},
       {{0, kDirty}, {4, 0},   {8, 56},  {12, 4}, {16, 20}, {20, 0},      {24, 13}, {28, 0},  {32, 1},  {36, 256},
        {40, 37},    {44, -16}, {48, 0}, {52, -1}, {56, 0},  {60, kDirty}, {64, 9},  {68, 24}, {72, 4},  {76, 0}}},
      {"3B2 spray, other side",
       sym::AttackTask3B2SprayStarter,
       sym::AttackTask3B2SprayWorker,
       sym::CompositeUnit3APartSpreadWorker,
       {0, 1},
       {{4, 0},   {8, 56},  {12, 4},  {16, 3},  {20, 0},  {24, 10}, {28, 0},  {32, 1},  {36, 256}, {44, 16},
        {48, 19}, {52, 54}, {56, -18}, {60, -16}, {64, 0}, {68, 1},  {72, 0},  {80, 1}},
       {{4, 0},   {8, 56},  {12, 4},  {16, 3},  {20, 0},  {24, 14}, {28, 0},  {32, 1},  {36, 256}, {44, 16},
        {48, 19}, {52, 54}, {56, -12}, {60, -8}, {64, 0}, {68, 1},  {72, 0},  {80, 1}}},
      {"3B2 triple, other side",
       sym::AttackTask3B2TripleStarter,
       sym::AttackTask3B2TripleWorker,
       sym::CompositeUnit3APartOrbitWorker,
       {6, 1, 5},
       {{0, 6},    {4, 0},   {8, 56},  {12, 4}, {16, 2}, {20, 0},      {24, 5}, {28, 0}, {32, 0},  {36, 256},
        {40, 58},  {44, -38}, {48, 0}, {52, 1}, {56, 0}, {60, kDirty}, {64, 3}, {68, 8}, {72, 0},  {76, 0}, {80, 1}},
       {{0, 6},    {4, 0},   {8, 56},  {12, 4}, {16, 2}, {20, 0},      {24, 5}, {28, 0}, {32, 0},  {36, 256},
        {40, 58},  {44, -44}, {48, 0}, {52, 1}, {56, 0}, {60, kDirty}, {64, 3}, {68, 8}, {72, 0},  {76, 0}, {80, 0}}},
      {"3B3 twin, other side",
       sym::AttackTask3B3TwinStarter,
       sym::AttackTask3B3TwinWorker,
       sym::CompositeUnit3APartOrbitWorkerB,
       {6, 1},
       {{0, 6},   {4, 0},   {8, 56}, {12, 4}, {16, 2}, {20, 0},  {24, 1},  {28, 0},  {32, 1},
        {36, 256}, {40, 19}, {44, -16}, {48, 0}, {52, 1}, {56, 0}, {64, 3}, {68, 40}, {72, 0}, {76, 1}},
       {{0, 6},   {4, 0},   {8, 56}, {12, 4}, {16, 2}, {20, 0},  {24, 1},  {28, 0},  {32, 1},
        {36, 256}, {40, 19}, {44, -16}, {48, 0}, {52, 1}, {56, 0}, {64, 3}, {68, 40}, {72, 0}, {76, 1}}},
      {"3B4 two-channel, other side",
       sym::AttackTask3B4TwoChannelStarter,
       sym::AttackTask3B4TwoChannelWorker,
       sym::CompositeUnit3APartTwoStageWorker,
       {0, 1, 5, 7},
       {{4, 0},   {8, 56},  {12, 4}, {16, 3},  {20, 0},      {24, 4}, {28, 0}, {32, 1},  {36, 8},  {40, 8}, {44, 0},
        {48, 7},  {52, 256}, {56, 21}, {60, 2}, {64, 0}, {68, phase}, {72, 0}, {76, kDirty}, {80, 5}, {84, 6},
        {88, 8},  {92, 1}},
       {{4, 0},   {8, 56},  {12, 4}, {16, fourth ? 4 : 3}, {20, 0}, {24, 9}, {28, 0}, {32, 1},  {36, 8},  {40, 8},
        {44, 0},  {48, 7},  {52, 256}, {56, 21}, {60, fourth ? 12 : 2}, {64, 0}, {68, phase}, {72, 0}, {76, kDirty},
        {80, 5},  {84, fourth ? 8 : 6}, {88, 8}, {92, 1}},
       false},
      {"3B4 body shot",
       sym::AttackTask3B4BodyShotStarter,
       sym::AttackTask3B4BodyShotWorker,
       sym::CompositeUnit3AStoppableAimedWorker,
       {},
       {{0, 0}, {4, 40}, {8, 96}, {12, 96}, {16, 0}, {20, 1}, {24, 0}, {28, 1}, {32, 256}, {36, -32}, {40, 0},
        {44, kDirty}, {56, 0}},
       {{0, 0}, {4, 40}, {8, 96}, {12, 96}, {16, 0}, {20, 1}, {24, 0}, {28, 1}, {32, 256}, {36, -32}, {40, 0},
        {44, kDirty}, {56, 0}}},
  };
  SetPlayers(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTwoUnits();
    SetSeed(kStarterSeed);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, row.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)),
              Addr(base ? row.base_worker : row.common_worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), base || !row.common_flips_target ? 1u : 0u);
    for (const Word& w : base ? row.base_words : row.common_words) {
      EXPECT_EQ(BlockWord(handle, w.offset), w.value) << "+" << w.offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Attack3B14BuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(Attack3B14Test, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndTouchNothing) {
  for (CodeSymbol routine :
       {sym::AttackTask3B1BurstStarter, sym::AttackTask3B1BurstWorker, sym::AttackTask3B1DropStarter,
        sym::AttackTask3B1StreamWorker, sym::AttackTask3B3SpiralStarter, sym::AttackTask3B3SpiralWorker,
        sym::AttackTask3B3SpreadStarter, sym::AttackTask3B3SubTaskWorker, sym::AttackTask3B4TwoChannelStarter,
        sym::AttackTask3B4BodyShotWorker, sym::AttackTask3B4SubTaskWorker, sym::AttackTask3B2DropStarter,
        sym::AttackTask3B2DropWorker}) {
    SCOPED_TRACE(Addr(routine));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    SetSeed(99);
    Poke<int32_t>(area_ + 35228, 0x1234);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Seed(), 99u);
    EXPECT_EQ(Peek<int32_t>(area_ + 35228), 0x1234);
    EXPECT_EQ(Peek<int32_t>(Side(0) + 168), 0);
    EXPECT_TRUE(log_.empty());
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

// ---- [3B1] ----------------------------------------------------------------------------

// Three bursts of three unit entries from the listed parts, drawn angle
// first, then speed, less the bullet speed word.
TEST_F(Attack3B14Test, BurstFiresThreeBurstsFromTheListedPartsAndEnds) {
  SetWord(sym::BulletSpeedWord, 2);
  const uint32_t parts[4] = {3, 1, 2, 0};
  for (uint32_t i = 0; i < 4; ++i) SetWord(sym::AttackTask3B1LeftParts, parts[i], i);
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<int32_t>(area_ + 1700 + 2216 * i, static_cast<int32_t>(10 + i) * kPx);
    Poke<int32_t>(area_ + 1704 + 2216 * i, static_cast<int32_t>(20 + i) * kPx);
  }
  SetSeed(777);
  const uint32_t handle = Launch(sym::AttackTask3B1BurstStarter, {5, 0});
  EXPECT_EQ(RunUntilGone(handle), 56);
  EXPECT_EQ(FramesOf(sym::SpawnUnitEntry), (std::vector<int>{6, 9, 12, 28, 31, 34, 50, 53, 56}));
  HostSeed s{777};
  const std::vector<Logged> shots = Of(sym::SpawnUnitEntry);
  ASSERT_EQ(shots.size(), 9u);
  for (uint32_t n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    const uint32_t part = parts[n % 3];
    const int32_t angle = static_cast<int32_t>((s.Int(64) + 224) & 511);
    const int32_t speed = static_cast<int32_t>(s.Int(4)) - 2;
    EXPECT_EQ(shots[n].args, (Args{static_cast<int32_t>(object_), 14, static_cast<int32_t>(10 + part) * kPx,
                                   static_cast<int32_t>(20 + part) * kPx, 130, angle, speed, 5}));
  }
  EXPECT_EQ(Seed(), s.seed);
}

// The stream's pair closes by 3 a pair from 96 and stays at 8; the guns sit
// at their offsets, 32 units up.
TEST_F(Attack3B14Test, StreamPairsCloseInAndGoOnUntilKilled) {
  Poke<int32_t>(area_ + 19452, -20 * kPx);
  Poke<int32_t>(area_ + 19456, 4 * kPx);
  Poke<int32_t>(area_ + 19460, 20 * kPx);
  Poke<int32_t>(area_ + 19464, 6 * kPx);
  const uint32_t handle = Launch(sym::AttackTask3B1StreamStarter);
  for (int f = 0; f < 200; ++f) Run(handle);
  EXPECT_TRUE(Alive(handle));
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
  ASSERT_GE(shots.size(), 64u);
  const int32_t aim = Aim(kBodyX, kBodyY);
  for (uint32_t pair = 0; pair < 32; ++pair) {
    SCOPED_TRACE(pair);
    const int32_t spread = std::max(96 - 3 * static_cast<int32_t>(pair), 8);
    EXPECT_EQ(shots[2 * pair].frame, 2 + 5 * static_cast<int>(pair));
    EXPECT_EQ(shots[2 * pair].args, (Args{static_cast<int32_t>(object_), 33, kBodyX - 20 * kPx,
                                          kBodyY + 4 * kPx - 32 * kPx, 24, aim + spread, -1}));
    EXPECT_EQ(shots[2 * pair + 1].args, (Args{static_cast<int32_t>(object_), 33, kBodyX + 20 * kPx,
                                              kBodyY + 6 * kPx - 32 * kPx, 24, aim - spread, -1}));
  }
}

// The 3B2 fan's shots come from the muzzle of side 0's part, 1024 out along
// its facing (in steps of 8) and 128 along the sweep, which starts at 320
// and steps down by 10 (31 with the byte clear); the aimed fans of side 1's
// part fire a fan and a stepped fan of kind 37 along the aim.
TEST_F(Attack3B14Test, PartAttacksFireFromTheirMuzzlesWithTheirWords) {
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetPlayers(set);
    log_.clear();
    const uint32_t fan = Launch(sym::AttackTask3B2FanStarter, {0, 0});
    // The facing each shot's muzzle is taken from: the part's as the frame
    // of the shot begins (it turns after the shot).
    std::vector<int32_t> facings;
    while (Of(sym::FireEnemyBulletVariant5).size() < 2 && frame_ < 200) {
      const int32_t facing = Peek<int32_t>(Side(0) + 164);
      const size_t before = Of(sym::FireEnemyBulletVariant5).size();
      Run(fan);
      if (Of(sym::FireEnemyBulletVariant5).size() > before) facings.push_back(facing);
    }
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(shots.size(), 2u);
    const int32_t o = static_cast<int32_t>(object_);
    const int32_t second = set ? 310 : 289;
    for (size_t n = 0; n < 2; ++n) {
      SCOPED_TRACE(n);
      const int32_t sweep = n == 0 ? 320 : second;
      const uint32_t q8 = static_cast<uint32_t>(facings[n] / 8 * 8);
      EXPECT_EQ(shots[n].args[2], 100 * kPx + 1024 * Sin(q8) + 128 * Sin(static_cast<uint32_t>(sweep)));
      EXPECT_EQ(shots[n].args[3], 250 * kPx + 1024 * Sin(q8 + 128) + 128 * Sin(static_cast<uint32_t>(sweep + 128)));
      EXPECT_EQ(shots[n].args[1], 19);
      EXPECT_EQ(shots[n].args[4], (set ? -38 : -41) + static_cast<int32_t>(n));
      EXPECT_EQ(shots[n].args[5], sweep);
      EXPECT_EQ(shots[n].args[6], set ? 2 + static_cast<int32_t>(n) : 3);
      EXPECT_EQ(shots[n].args[7], set ? 5 : 3);
    }

    log_.clear();
    const uint32_t aim = Launch(sym::AttackTask3B2AimStarter, {0, 1});
    while (Of(sym::FireEnemyBulletVariant6).size() < 2 && frame_ < 400) Run(aim);
    const int32_t x = 300 * kPx, y = 250 * kPx, a = Aim(x, y);
    const int32_t speed = set ? -16 : -24, ways = set ? 9 : 7, spacing = set ? 24 : 40;
    std::vector<Logged> fans;
    for (const Logged& l : Of(sym::FireEnemyBullet))
      if (l.args[1] == 76) fans.push_back(l);
    const std::vector<Logged> stepped = Of(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(stepped.size(), 2u);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(fans[0].args, (Args{o, 76, x, y, speed, a, ways, spacing, 0}));
    EXPECT_EQ(stepped[0].args, (Args{o, 37, x, y, speed, a, ways, spacing, 3, set ? 2 : 1, -1}));
    // With the byte set the fan narrows after an odd count of shots left.
    EXPECT_EQ(fans[1].args[7], set ? spacing - 1 : spacing);
    EXPECT_EQ(Peek<int32_t>(Side(1) + 192), (a - 256) & 511);
  }
}

// The 3B3 aimed stream: a fan and a stepped fan of kind 37 from the side's
// part along the aim (10 slower with the byte clear), the fan narrowing by
// one a shot; the 3B3 twin: two fans from the turret's muzzle along the aim
// taken from the muzzle's base.
TEST_F(Attack3B14Test, TurretAttacksFireAlongTheirAims) {
  const int32_t o = static_cast<int32_t>(object_);
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetPlayers(set);
    log_.clear();
    const uint32_t aimed = Launch(sym::AttackTask3B3AimedStarter, {0, 0});
    while (Of(sym::FireEnemyBulletVariant6).size() < 2 && frame_ < 200) Run(aimed);
    const int32_t x = 100 * kPx, y = 250 * kPx, a = Aim(x, y);
    std::vector<Logged> fans;
    for (const Logged& l : Of(sym::FireEnemyBullet))
      if (l.args[1] == 37) fans.push_back(l);
    const std::vector<Logged> stepped = Of(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(fans.size(), 2u);
    ASSERT_EQ(stepped.size(), 2u);
    EXPECT_EQ(fans[0].args, (Args{o, 37, x, y, set ? -16 : -6, a, 9, 24, 0}));
    EXPECT_EQ(stepped[0].args, (Args{o, 37, x, y, -16, a, 9, 24, 3, 2, 0xFFFF}));
    EXPECT_EQ(fans[1].args[7], 23);
  }
  // The 3B4 aimed fan drifts by the starter's word 2 after each shot, and
  // narrows and speeds up by one; with the byte clear it is 15 slower with
  // half the ways at twice the spacing.
  for (bool set : {true, false}) {
    SCOPED_TRACE(set);
    SetPlayers(set);
    log_.clear();
    const uint32_t aimed = Launch(sym::AttackTask3B4AimedStarter, {0, 0, 3});
    while (Of(sym::FireEnemyBullet).size() < 2 && frame_ < 200) Run(aimed);
    const int32_t x = 100 * kPx, y = 250 * kPx, a = Aim(x, y);
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(fans[0].args, set ? (Args{o, 21, x, y, -10, a, 7, 28, 0}) : (Args{o, 21, x, y, -25, a, 3, 56, 0}));
    // The second shot turns back from the drifted aim (3 off) onto it.
    EXPECT_EQ(fans[1].args[5], a);
    EXPECT_EQ(Peek<int32_t>(Block(aimed) + 36), a + 3);
    EXPECT_EQ(fans[1].args[4], set ? -9 : -24);
    EXPECT_EQ(fans[1].args[7], set ? 27 : 54);
  }
  log_.clear();
  SetPlayers(true);
  const uint32_t twin = Launch(sym::AttackTask3B3TwinStarter, {0, 1});
  const uint32_t j = static_cast<uint32_t>(Peek<int32_t>(Side(1) + 164) / 8 * 8) & 504;
  while (Of(sym::FireEnemyBullet).size() < 2 && frame_ < 200) Run(twin);
  const int32_t bx = 300 * kPx + Sin(j) * 1024, by = 250 * kPx + Sin((j + 128) & 504) * 1024;
  const int32_t a = Aim(bx, by);
  const int32_t mx = bx + Sin(static_cast<uint32_t>(a)) * 128, my = by + Sin(static_cast<uint32_t>(a) + 128) * 128;
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].args, (Args{o, 19, mx, my, -8, a, 7, 24, 0}));
  EXPECT_EQ(shots[1].args, (Args{o, 19, mx, my, -16, a, 6, 24, 0}));
}

// The drop's object, 24 units above the body, on its second frame.
TEST_F(Attack3B14Test, DropStartsOneListedObjectAndEnds) {
  SetSeed(31);
  const uint32_t handle = Launch(sym::AttackTask3B1DropStarter, {0, 0, 70, 80});
  EXPECT_EQ(RunUntilGone(handle), 2);
  const std::vector<Logged> drops = Of(sym::StartListedObject);
  ASSERT_EQ(drops.size(), 1u);
  HostSeed s{31};
  const int32_t angle = static_cast<int32_t>(s.Int(16) * 3 + 232);
  const int32_t y = kBodyY - 24 * kPx;
  EXPECT_EQ(drops[0].args, (Args{185, kBodyX, y, drops[0].args[3], 0, 0, 0, angle, -1, 80,
                                 static_cast<int32_t>(object_), 70, 0, 0, 0}));
  EXPECT_EQ(Seed(), s.seed);
}

// The 3B2 drop from side 1's muzzle: four drops 17 frames apart along a row
// to the right, each with an aimed ring (64 ways while the byte is set, 16
// while it is clear), then the task ends; the dropped objects' blocks carry
// the owner, the drift away from the row and the fall words.
TEST_F(Attack3B14Test, DropLaysFourObjectsAlongARowEachWithARing) {
  struct Row {
    bool players;
    uint32_t side;
    int32_t step, drift, fall, speed, ways, spacing;
    size_t drops;
  };
  for (const Row& r :
       {Row{true, 1, 24, -0x20000, 960, -32, 64, 8, 4}, Row{false, 0, -24, 0x20000, 840, -36, 16, 32, 3}}) {
    SCOPED_TRACE(r.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTwoUnits();
    log_.clear();
    SetPlayers(r.players);
    const uint32_t handle = Launch(sym::AttackTask3B2DropStarter, {0, r.side, 7});
    const int gone = RunUntilGone(handle);
    const std::vector<Logged> drops = Of(sym::StartListedObject);
    const std::vector<Logged> rings = Of(sym::FireEnemyBullet);
    ASSERT_EQ(drops.size(), r.drops);
    ASSERT_EQ(rings.size(), r.drops);
    EXPECT_EQ(gone, drops.back().frame);
    const int32_t x0 = Peek<int32_t>(Side(r.side) + 84), y0 = Peek<int32_t>(Side(r.side) + 88);
    for (size_t i = 0; i < drops.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drops[i].frame, 6 + 17 * static_cast<int>(i));
      const int32_t x = x0 + r.step * static_cast<int32_t>(i) * kPx;
      EXPECT_EQ(drops[i].args, (Args{182, x, y0, drops[i].args[3], 0, 0, 0, static_cast<int32_t>(object_), r.drift,
                                     r.fall, 256, 0, 0, 0, 0}));
      const Args& ring = rings[i].args;
      EXPECT_EQ((Args{ring[0], ring[1], ring[2], ring[3], ring[4], ring[6], ring[7], ring[8]}),
                (Args{static_cast<int32_t>(object_), 18, x, y0, r.speed, r.ways, r.spacing, 0}));
      EXPECT_EQ(ring[5], Aim(x, y0));
    }
  }
}

// ---- [3B3 and 3B4] --------------------------------------------------------------------

// The spiral's 32 shots on consecutive frames cover the whole circle; the
// turret follows the sweep 8 units a frame and is released as the task ends.
// Held back while the byte is clear and the suppress flag is up.
TEST_F(Attack3B14Test, SpiralSweepsTheWholeCircleAndReleasesTheTurret) {
  struct Row {
    bool players;
    uint32_t suppress;
    size_t fired;
  };
  for (const Row& row : {Row{true, 1, 32}, Row{false, 0, 32}, Row{false, 1, 0}}) {
    SCOPED_TRACE(row.fired);
    log_.clear();
    SetPlayers(row.players);
    SetWord(sym::FireSuppressFlags, row.suppress);
    Poke<int32_t>(Side(0) + 164, 0);
    const uint32_t handle = Launch(sym::AttackTask3B3SpiralStarter, {0, 0});
    Run(handle);
    EXPECT_EQ(Peek<int32_t>(Side(0) + 164), 504);
    EXPECT_EQ(Peek<int32_t>(Side(0) + 168), 1);
    EXPECT_EQ(RunUntilGone(handle), 37);
    EXPECT_EQ(Peek<int32_t>(Side(0) + 168), 0);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(shots.size(), row.fired);
    std::vector<int32_t> angles;
    for (uint32_t k = 0; k < shots.size(); ++k) {
      EXPECT_EQ(shots[k].frame, 6 + static_cast<int>(k));
      EXPECT_EQ(shots[k].args[5], (320 - 16 * static_cast<int32_t>(k)) & 511);
      EXPECT_EQ(shots[k].args[4], -32 + static_cast<int32_t>(k));
      angles.push_back(shots[k].args[5]);
    }
    std::sort(angles.begin(), angles.end());
    if (row.fired) {
      EXPECT_EQ(std::unique(angles.begin(), angles.end()) - angles.begin(), 32);
    }
  }
}

// The 3B4 spiral sweeps half a turn either way: 16 shots of 16 with the
// byte set, 8 of 32 at a third of the speed with it clear.
TEST_F(Attack3B14Test, HalfTurnSpiralByPlayerState) {
  struct Row {
    bool players;
    size_t shots;
    int32_t step, speed, steps;
  };
  for (const Row& row : {Row{true, 16, 16, 30, 2}, Row{false, 8, 32, 10, 1}}) {
    SCOPED_TRACE(row.shots);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::AttackTask3B4SpiralStarter, {30, 1});
    RunUntilGone(handle);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(shots.size(), row.shots);
    EXPECT_EQ(shots[0].args[4], row.speed);
    EXPECT_EQ(shots[0].args[6], row.steps);
    EXPECT_EQ(shots[0].args[7], -4);
    EXPECT_EQ(shots.back().args[5], (192 + row.step * static_cast<int32_t>(row.shots - 1)) & 511);
    EXPECT_EQ(Peek<int32_t>(Side(1) + 168), 0);
  }
}

// A chain never starts a sub-task while the last one runs, its countdowns
// standing still; the side's starter by direction, its parameter words, and
// the 3B4 interval shrinking by 3 a sub-task.
TEST_F(Attack3B14Test, SubTaskChainsWaitForTheRunningSubTask) {
  const uint32_t handle = Launch(sym::AttackTask3B3SubTaskStarter, {0, 0});
  for (int f = 0; f < 6; ++f) Run(handle);
  EXPECT_EQ(SubTasksOf(sym::SideSubTaskStarter0), (std::vector<Args>{{1, 2, 0}}));
  const int32_t countdown = BlockWord(handle, 12);
  for (int f = 0; f < 100; ++f) Run(handle);
  EXPECT_EQ(SubTasksOf(sym::SideSubTaskStarter0).size(), 1u);
  EXPECT_EQ(BlockWord(handle, 12), countdown);
  Call<uint32_t>(sym::KillAllTasks20, manager_);
  Call<uint32_t>(sym::KillAllTasks30, manager_);

  SetPlayers(false);
  const uint32_t chain = Launch(sym::AttackTask3B4SubTaskStarter, {0, 1});
  std::vector<int32_t> intervals;
  std::vector<Args> words;
  while (Alive(chain) && frame_ < 3000) {
    Run(chain);
    const std::vector<Args> running = SubTasksOf(sym::SideSubTaskStarter1);
    if (running.empty()) continue;
    words.push_back(running[0]);
    if (Alive(chain)) intervals.push_back(BlockWord(chain, 12));
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
  EXPECT_EQ(intervals, (std::vector<int32_t>{96, 93, 90, 87, 84, 81, 78, 75, 72}));
  ASSERT_EQ(words.size(), 10u);
  for (int32_t n = 0; n < 10; ++n) EXPECT_EQ(words[static_cast<size_t>(n)], (Args{6, 0, n}));
}

// The interval bottoms out at 4 once it would drop below 5.
TEST_F(Attack3B14Test, SubTaskIntervalStaysAtFour) {
  const uint32_t chain = Launch(sym::AttackTask3B4SubTaskStarter, {0, 0});
  Poke<int32_t>(Block(chain) + 16, 7);
  while (Alive(chain) && SubTasksOf(sym::SideSubTaskStarter0).empty()) Run(chain);
  EXPECT_EQ(BlockWord(chain, 16), 4);
  EXPECT_EQ(BlockWord(chain, 12), 7);
}

// The body shot fires every 97 frames from 88 units above the body until
// its stop word is set.
TEST_F(Attack3B14Test, BodyShotFiresUntilItsStopWord) {
  const uint32_t handle = Launch(sym::AttackTask3B4BodyShotStarter);
  for (int f = 0; f < 300; ++f) EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{98, 195, 292}));
  const int32_t y = kBodyY - 88 * kPx;
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args,
            (Args{static_cast<int32_t>(object_), 46, kBodyX, y, -32, Aim(kBodyX, y), 9, 8, 0}));
  Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_FALSE(Alive(handle));
}

// The two-channel task ends after its follow-up count of fans, whose way
// count alternates; with a count of 0 it never ends by itself.
TEST_F(Attack3B14Test, TwoChannelEndsAfterItsFollowUps) {
  SetSeed(0);
  const uint32_t handle = Launch(sym::AttackTask3B4TwoChannelStarter, {0, 0, 5, 3});
  const int32_t phase = BlockWord(handle, 68);
  int end = 0;
  while (frame_ < 500 && end == 0) {
    if (Run(handle) == 0) end = frame_;
  }
  EXPECT_NE(end, 0);
  EXPECT_FALSE(Alive(handle));
  const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
  ASSERT_EQ(fans.size(), 9u + 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    const Args& a = fans[9 + k].args;
    EXPECT_EQ(a[1], 18);
    EXPECT_EQ(a[6], 7 + ((phase + static_cast<int32_t>(k)) & 1));
  }
  EXPECT_EQ(fans.back().frame, end);

  const uint32_t endless = Launch(sym::AttackTask3B4TwoChannelStarter, {0, 0, 5, 0});
  for (int f = 0; f < 2000; ++f) EXPECT_EQ(Run(endless), 1u);
  EXPECT_TRUE(Alive(endless));
}

// One object per shot with no mirror; with it a second, mirrored, and the
// word 9 the starter wrote (0 when it had no mirror to write for).
TEST_F(Attack3B14Test, SpreadMirrorsItsObjectOnlyWithTheMirrorWord) {
  struct Row {
    uint32_t mirror_at_start, mirror_at_shot;
    size_t objects;
    int32_t word9;
  };
  for (const Row& row : {Row{0, 0, 1, 0}, Row{1, 1, 2, 384}, Row{0, 1, 2, 0}}) {
    SCOPED_TRACE(row.objects);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTwoUnits();
    Poke<uint32_t>(area_ + 50660, row.mirror_at_start);
    const uint32_t handle = Launch(sym::AttackTask3B3SpreadStarter, {0, 0, 3});
    Poke<uint32_t>(area_ + 50660, row.mirror_at_shot);
    RunUntilGone(handle);
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_EQ(objects.size(), row.objects);
    // Word 3 onward: 50, heading, 3 * 8 + 5 - 8, owner, mirror, direction, word 9, 960.
    const int32_t f = (256 - 48) & 511;
    EXPECT_EQ(
        Args(objects[0].args.begin() + 7, objects[0].args.end()),
        (Args{50, f, 21, static_cast<int32_t>(object_), static_cast<int32_t>(row.mirror_at_shot), -1, row.word9, 960}));
    if (row.objects == 2) {
      EXPECT_EQ(objects[1].args[8], (-f) & 511);
      EXPECT_EQ(objects[1].args[12], 1);
    }
  }
}

}  // namespace
}  // namespace attack3b14_tests
}  // namespace orvane::module

namespace orvane::module {
namespace attack3b14_tests {
namespace {

// The cross and the spray keep the burst's first aim for their group
// patterns while their single shots follow a moving target 2 units a shot.
TEST_F(Attack3B14Test, CrossShapedAttacksLatchTheFirstAimAndTurnTheSingles) {
  for (CodeSymbol starter : {sym::AttackTask3B3CrossStarter, sym::AttackTask3B2SprayStarter}) {
    SCOPED_TRACE(Addr(starter));
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<int32_t>(Side(0) + 84, 100 * kPx);
    const int32_t first = Aim(100 * kPx, 250 * kPx);
    const uint32_t handle = Launch(starter, {0, 0});
    while (Of(sym::FireEnemyBulletAlt).empty()) Run(handle);
    Poke<int32_t>(Side(0) + 84, 150 * kPx);
    RunUntilGone(handle);
    const std::vector<Logged> groups = Of(sym::FireEnemyBulletAlt);
    const std::vector<Logged> singles = Of(sym::FireEnemyBulletChecked);
    ASSERT_GE(groups.size(), 7u);
    for (uint32_t k = 0; k < groups.size(); ++k) {
      EXPECT_EQ(groups[k].args[5], first) << k;
      // The spray fires three checked shots a shot, the first along the aim.
      const Logged& single = singles[k * (singles.size() / groups.size())];
      EXPECT_EQ(single.args[5], first + 2 * static_cast<int32_t>(k)) << k;
    }
  }
}

}  // namespace
}  // namespace attack3b14_tests
}  // namespace orvane::module
