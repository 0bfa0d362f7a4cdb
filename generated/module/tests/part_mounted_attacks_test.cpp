// The part-mounted attack tasks through their entries, on the owner's own
// task manager: the starters' blocks in both states of the player-state
// byte, each worker's schedule as the worker frames of its calls, the words
// of the shots, launches and effect entries, the workers whose records are
// set up by the game's data, the seed each draws, the blocks handed on, and
// the per-library switch of the part-table effects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Args;
using sub_task_tests::Logged;
using sub_task_tests::SubTaskTest;

int32_t AimFrom(int32_t x, int32_t y) { return sub_task_tests::Aim(x, y); }

// The owner's points: main position (200, 120), emitter (180, 100), mount i
// at (100 + 10 i, 50 + 5 i), limb j at (20 + 10 j, 150 + j), the part the
// part shots fire from at (60, 70) pixels.
constexpr int32_t kX = 200 * kPx, kY = 120 * kPx;
constexpr int32_t kEmitterX = 180 * kPx, kEmitterY = 100 * kPx;
int32_t MountX(uint32_t i) { return static_cast<int32_t>(100 + 10 * i) * kPx; }
int32_t MountY(uint32_t i) { return static_cast<int32_t>(50 + 5 * i) * kPx; }
int32_t LimbX(uint32_t j) { return static_cast<int32_t>(20 + 10 * j) * kPx; }
int32_t LimbY(uint32_t j) { return static_cast<int32_t>(150 + j) * kPx; }
constexpr int32_t kPartX = 60 * kPx, kPartY = 70 * kPx;

// Stand-ins in the rows for values only known at run time.
constexpr int64_t kThePart = 0x100000001, kIndicesA = 0x100000002, kIndicesAOther = 0x100000003,
                  kIndicesB = 0x100000004, kIndicesBOther = 0x100000005;
constexpr uint32_t kDropWord = 35228;  // cleared by the listed-object launch's starter

// A seed whose first draw has its low bit clear (the sweep's step starts
// positive) or set.
uint32_t SeedWithBit(uint32_t bit) {
  for (uint32_t s = 1;; ++s) {
    if ((HostSeed{s}.Next() & 1) == bit) return s;
  }
}

class PartMountedTest : public SubTaskTest {
 protected:
  explicit PartMountedTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    work_ = Alloc(ThreePhaseCoreWork::kSize);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);  // the turret turns on the owner itself
    Poke<int32_t>(work_ + 8, kX);
    Poke<int32_t>(work_ + 12, kY);
    Poke<int32_t>(work_ + 8000, kEmitterX);
    Poke<int32_t>(work_ + 8004, kEmitterY);
    for (uint32_t i = 0; i < 6; ++i) {
      Poke<int32_t>(work_ + 6992 + 84 * i, MountX(i));
      Poke<int32_t>(work_ + 6996 + 84 * i, MountY(i));
    }
    for (uint32_t j = 0; j < 8; ++j) {
      Poke<int32_t>(Limb(j), LimbX(j));
      Poke<int32_t>(Limb(j) + 4, LimbY(j));
    }
    part_ = Alloc(16);
    Poke<int32_t>(part_ + 8, kPartX);
    Poke<int32_t>(part_ + 12, kPartY);
    SetTable(sym::PartEffectIndices, {3, 1, 4, 2});
    SetTable(sym::PartEffectIndicesOtherSide, {6, 7, 5, 0});
    SetTable(sym::PartEffectIndicesB, {2, 5, 0, 7});
    SetTable(sym::PartEffectIndicesBOtherSide, {1, 1, 2, 2});
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    Record(sym::StartSatellite, 8);
    // The started swing tasks: manager, routine, then their 20 first words.
    Record(sym::StartTask20, 3, [this](Logged& l) {
      for (uint32_t i = 0; i < 20; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[2]) + 4 * i));
    });
  }

  uint32_t Limb(uint32_t j) const { return work_ + 1692 + 2216 * j + 8; }
  void SetTable(DataSymbol table, std::vector<uint32_t> words) {
    for (uint32_t k = 0; k < words.size(); ++k) SetWord(table, words[k], k);
  }
  int32_t Resolve(int64_t v) {
    if (v == kThePart) return static_cast<int32_t>(part_);
    if (v == kIndicesA) return static_cast<int32_t>(Addr(sym::PartEffectIndices));
    if (v == kIndicesAOther) return static_cast<int32_t>(Addr(sym::PartEffectIndicesOtherSide));
    if (v == kIndicesB) return static_cast<int32_t>(Addr(sym::PartEffectIndicesB));
    if (v == kIndicesBOther) return static_cast<int32_t>(Addr(sym::PartEffectIndicesBOtherSide));
    return static_cast<int32_t>(v);
  }
  std::vector<uint32_t> Params(const std::vector<int64_t>& words) {
    std::vector<uint32_t> out;
    for (int64_t w : words) out.push_back(static_cast<uint32_t>(Resolve(w)));
    return out;
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasTask30, manager_, handle) != 0; }

  // Runs the worker for at most `frames` frames, the stage's frame counter
  // at the frame's number; the owner asks the task to stop before frame
  // `stop_before` (0: never). The frame the task ended on, 0 for none.
  int RunFor(uint32_t handle, int frames, int stop_before = 0) {
    while (frame_ < frames) {
      if (frame_ + 1 == stop_before) Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1);
      SetWord(sym::StageFrameCounter, static_cast<uint32_t>(frame_ + 1));
      last_result_ = Run(handle);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  // A 30-pool task of `worker` whose block holds `words` (offset, value),
  // as a starter in the game's data would leave it.
  uint32_t Seeded(CodeSymbol worker, const std::vector<std::pair<uint32_t, int32_t>>& words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 128u);
    for (uint32_t k = 0; k < 32; ++k) Poke<uint32_t>(block + 4 * k, 0);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    frame_ = 0;
    return handle;
  }
  std::vector<int> Frames(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
  // The first `n` arguments of each call of `routine`.
  std::vector<Args> Calls(CodeSymbol routine, size_t n) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) out.emplace_back(l.args.begin(), l.args.begin() + static_cast<long>(n));
    return out;
  }
  int32_t Owner() const { return static_cast<int32_t>(object_); }
  int32_t Manager() const { return static_cast<int32_t>(manager_); }

  uint32_t work_ = 0, part_ = 0, last_result_ = 0;
};

std::vector<int> Every(int first, int gap, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}
std::vector<int> Join(std::vector<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<int> Times(int n, const std::vector<int>& frames) {
  std::vector<int> out;
  for (int f : frames) out.insert(out.end(), static_cast<size_t>(n), f);
  return out;
}

// ---- starters ------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<int64_t> params;
  bool set;
  bool flips;  // the starter flips the owner's target player
  std::vector<std::pair<uint32_t, int64_t>> words;
  int draws;
  bool clears_drop = false;
};

class PartMountedStarterTest : public PartMountedTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(PartMountedStarterTest, FillsTheBlockAndSwitchesToItsWorker) {
  const StarterRow& row = GetParam();
  DirtyTaskMemory();
  SetPlayers(row.set);
  Poke<uint32_t>(object_ + 8, 1);
  Poke<uint32_t>(work_ + kDropWord, 0x1234);
  SetSeed(kStarterSeed);
  const uint32_t handle = Launch(row.starter, Params(row.params));
  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), row.flips ? 0u : 1u);
  EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, row.draws));
  EXPECT_EQ(Peek<uint32_t>(work_ + kDropWord), row.clears_drop ? 0u : 0x1234u);
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), Resolve(value));
  }
}

// The fixture's starter seed gives the sweep its first step.
const int32_t kStarterStep = (HostSeed{4321}.Next() & 1) ? -5 : 5;
const int32_t kEmitterAim = AimFrom(kEmitterX, kEmitterY);

std::vector<std::pair<uint32_t, int64_t>> SweepWords(bool set) {
  return {{0, 0},
          {4, set ? 9 : 3},
          {8, 0},
          {12, set ? 12 : 4},
          {16, 0},
          {20, kStarterStep},
          {24, kEmitterAim},
          {28, 0},
          {32, 3},
          {36, 3},
          {40, 0},
          {44, 1},
          {48, 7},
          {52, 2},
          {64, 64},
          {68, 30 - 18},
          {72, -18}};
}
std::vector<std::pair<uint32_t, int64_t>> HomingWords(bool set) {
  return {{0, 0},  {4, 2},  {8, 0},  {12, 3},  {16, 0},   {20, set ? 5 : 3}, {24, 0},
          {28, 3}, {32, 0}, {36, 2}, {40, 33}, {44, -12}, {48, -12}};
}
std::vector<std::pair<uint32_t, int64_t>> TwinFanWords(bool set, int32_t layout) {
  return {{0, 0},       {4, set ? 16 : 32},
          {8, 0},       {12, set ? 2 : 4},
          {16, 0},      {20, set ? 3 : 2},
          {24, 6},      {32, 128},
          {36, 384},    {44, 0},
          {48, 4},      {52, kEmitterAim},
          {56, 0},      {60, 3},
          {64, 2},      {68, 2},
          {72, 3},      {84, 59},
          {92, -12},    {96, 5},
          {100, layout}};
}
// The part shots' record: the shared words and the starter's own.
std::vector<std::pair<uint32_t, int64_t>> PartShotWords(int32_t countdown, int32_t interval, int32_t shots,
                                                        int32_t kind, int32_t term, int32_t step) {
  return {{0, 0},     {4, 8},   {8, countdown}, {12, interval}, {16, 0},       {20, shots},
          {24, 0},    {28, 1},  {32, 256},      {36, kind},     {40, term},    {44, 0},
          {52, step}, {56, 77}, {60, 1},        {64, 0},        {68, kThePart}};
}
std::vector<std::pair<uint32_t, int64_t>> TableWordsA(bool set, int32_t mode, bool other) {
  return {{0, mode},
          {4, mode == 11 ? (set ? 8 : 16) : 0},
          {8, set ? 8 : 16},
          {12, 4},
          {16, 2},
          {20, 0},
          {24, set ? 4 : 3},
          {28, 0},
          {32, 3},
          {36, 256},
          {40, 0},
          {44, 0},
          {48, set ? -16 : -26},
          {52, set ? -20 : -30},
          {56, 0},
          {60, other ? 1 : -1},
          {64, 0},
          {72, 32},
          {76, other ? kIndicesAOther : kIndicesA}};
}
std::vector<std::pair<uint32_t, int64_t>> TableWordsB(int32_t mode, bool other) {
  return {{0, mode},
          {4, mode == 11 ? 8 : 0},
          {8, 8},
          {12, 4},
          {16, 2},
          {20, 0},
          {24, 4},
          {28, 0},
          {32, 3},
          {36, 256},
          {40, 0},
          {48, 0},
          {52, other ? 1 : -1},
          {56, 0},
          {64, 32},
          {68, other ? kIndicesBOther : kIndicesB}};
}
std::vector<std::pair<uint32_t, int64_t>> DropWords(int32_t side) {
  return {{4, 0},  {8, 8},    {12, 0},  {16, 0}, {20, 0},  {24, 1},    {28, 0},
          {32, 1}, {36, 256}, {40, 66}, {44, 0}, {48, 55}, {52, side}, {56, 0}};
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PartMountedStarterTest,
    ::testing::Values(
        StarterRow{
            "SweepSet", sym::SweepVolleyStarter, sym::SweepVolleyWorker, {3, 7, 30}, true, true, SweepWords(true), 1},
        StarterRow{"SweepClear",
                   sym::SweepVolleyStarter,
                   sym::SweepVolleyWorker,
                   {3, 7, 30},
                   false,
                   true,
                   SweepWords(false),
                   1},
        StarterRow{
            "HomingSet", sym::HomingBurstStarter, sym::HomingBurstWorker, {2, 3}, true, true, HomingWords(true), 0},
        StarterRow{
            "HomingClear", sym::HomingBurstStarter, sym::HomingBurstWorker, {2, 3}, false, true, HomingWords(false), 0},
        StarterRow{"TwinFanSet",
                   sym::TwinGunFanStarter,
                   sym::TwinGunFanWorker,
                   {3, 5, 0},
                   true,
                   true,
                   TwinFanWords(true, 0),
                   0},
        StarterRow{"TwinFanClearClose",
                   sym::TwinGunFanStarter,
                   sym::TwinGunFanWorker,
                   {3, 5, 1},
                   false,
                   true,
                   TwinFanWords(false, 1),
                   0},
        StarterRow{"SixPoint",
                   sym::SixPointSpawnStarter,
                   sym::SixPointSpawnWorker,
                   {},
                   true,
                   true,
                   {{0, 0},
                    {4, 4},
                    {8, 0},
                    {12, 4},
                    {16, 1},
                    {24, 3},
                    {28, 64},
                    {32, 0xF00000},
                    {36, 4},
                    {44, 0},
                    {56, 64},
                    {60, -16},
                    {64, -16}},
                   0},
        StarterRow{"PartHomingSet",
                   sym::PartHomingBurstStarter,
                   sym::PartHomingBurstWorker,
                   {kThePart, 0, 77},
                   true,
                   false,
                   PartShotWords(40, 1, 12, 61, -28, -8),
                   0},
        StarterRow{"PartHomingClearOtherSide",
                   sym::PartHomingBurstStarter,
                   sym::PartHomingBurstWorker,
                   {kThePart, 1, 77},
                   false,
                   false,
                   PartShotWords(40, 1, 8, 61, -38, 8),
                   0},
        StarterRow{"PartHomingBSet",
                   sym::PartHomingBurstStarterB,
                   sym::PartHomingBurstWorkerB,
                   {kThePart, 0, 77},
                   true,
                   false,
                   PartShotWords(40, 1, 9, 61, -28, -8),
                   0},
        StarterRow{"PartHomingBClear",
                   sym::PartHomingBurstStarterB,
                   sym::PartHomingBurstWorkerB,
                   {kThePart, 0, 77},
                   false,
                   false,
                   PartShotWords(40, 1, 4, 61, -28, -8),
                   0},
        StarterRow{"PartSweepSet",
                   sym::PartSweepStreamStarter,
                   sym::PartSweepStreamWorker,
                   {kThePart, 0, 77},
                   true,
                   false,
                   PartShotWords(0, 4, 30, 44, -40, -8),
                   0},
        StarterRow{"PartSweepClear",
                   sym::PartSweepStreamStarter,
                   sym::PartSweepStreamWorker,
                   {kThePart, 0, 77},
                   false,
                   false,
                   PartShotWords(0, 48, 2, 44, -40, -8),
                   0},
        StarterRow{"PartSweepBClear",
                   sym::PartSweepStreamStarterB,
                   sym::PartSweepStreamWorkerB,
                   {kThePart, 2, 77},
                   false,
                   false,
                   PartShotWords(0, 12, 10, 53, -28, 8),
                   0},
        StarterRow{"TableSet",
                   sym::PartTableEffectStarter,
                   sym::PartTableEffectWorker,
                   {0, 0},
                   true,
                   false,
                   TableWordsA(true, 0, false),
                   0},
        StarterRow{"TableClearLate",
                   sym::PartTableEffectStarter,
                   sym::PartTableEffectWorker,
                   {11, 0},
                   false,
                   false,
                   TableWordsA(false, 11, false),
                   0},
        StarterRow{"TableSetLateOtherSide",
                   sym::PartTableEffectStarter,
                   sym::PartTableEffectWorker,
                   {11, 4},
                   true,
                   false,
                   TableWordsA(true, 11, true),
                   0},
        StarterRow{"TableB",
                   sym::PartTableEffectStarterB,
                   sym::PartTableEffectWorkerB,
                   {3, 0},
                   true,
                   false,
                   TableWordsB(3, false),
                   0},
        StarterRow{"TableBLateOtherSide",
                   sym::PartTableEffectStarterB,
                   sym::PartTableEffectWorkerB,
                   {11, 1},
                   false,
                   false,
                   TableWordsB(11, true),
                   0},
        StarterRow{"Drop",
                   sym::ListedObjectLaunchStarter,
                   sym::ListedObjectLaunchWorker,
                   {0, 1, 55, 66},
                   true,
                   false,
                   DropWords(1),
                   0,
                   true},
        StarterRow{"DropB",
                   sym::ListedObjectLaunchStarterB,
                   sym::ListedObjectLaunchWorkerB,
                   {0, 0, 55, 66},
                   false,
                   false,
                   DropWords(-1),
                   0,
                   true}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// Every starter: without task memory its task ends at once; the owner's
// target player, the seed and the owner's words are left as they were, and
// nothing is aimed or fired.
TEST_F(PartMountedTest, AStarterWithoutTaskMemoryEndsItsTaskAndTouchesNothing) {
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  for (CodeSymbol starter :
       {sym::SweepVolleyStarter, sym::HomingBurstStarter, sym::TwinGunFanStarter, sym::SixPointSpawnStarter,
        sym::PartHomingBurstStarter, sym::PartHomingBurstStarterB, sym::PartSweepStreamStarter,
        sym::PartSweepStreamStarterB, sym::PartTableEffectStarter, sym::PartTableEffectStarterB,
        sym::ListedObjectLaunchStarter, sym::ListedObjectLaunchStarterB}) {
    SCOPED_TRACE(Addr(starter));
    Poke<uint32_t>(object_ + 8, 1);
    Poke<uint32_t>(work_ + kDropWord, 0x1234);
    SetSeed(kStarterSeed);
    log_.clear();
    const uint32_t handle = Launch(starter, Params({kThePart, 1, 2, 3}));
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), kStarterSeed);
    EXPECT_EQ(Peek<uint32_t>(work_ + kDropWord), 0x1234u);
    EXPECT_TRUE(log_.empty());
  }
}

// ---- schedules -----------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  CodeSymbol starter;
  std::vector<int64_t> params;
  bool set;
  CodeSymbol calls;
  std::vector<int> frames;  // the worker frames of the calls
  int ended;                // the frame the task ended on, 0 for none
  uint32_t ended_result = 0;
  int stop_before = 0;
  int limit = 200;
  uint32_t seed_bit = 0;  // of the sweep's first draw: 0 sweeps to the positive end first
};

class PartMountedScheduleTest : public PartMountedTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(PartMountedScheduleTest, CallsOnItsFramesAndEnds) {
  const ScheduleRow& row = GetParam();
  SetPlayers(row.set);
  SetSeed(SeedWithBit(row.seed_bit));
  const uint32_t handle = Launch(row.starter, Params(row.params));
  EXPECT_EQ(RunFor(handle, row.limit, row.stop_before), row.ended);
  if (row.ended != 0) {
    EXPECT_EQ(last_result_, row.ended_result);
  }
  EXPECT_EQ(Frames(row.calls), row.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Workers, PartMountedScheduleTest,
    ::testing::Values(
        // A shot every 5 frames (13 with the byte set); sweep ends at 20, 60
        // and 100; the fans at the second and third; the third sweep's
        // stream goes to the fifth variant.
        ScheduleRow{"SweepStreamClear",
                    sym::SweepVolleyStarter,
                    {3, 7, 30},
                    false,
                    sym::FireEnemyBulletChecked,
                    Every(1, 5, 12),
                    100},
        ScheduleRow{"SweepThirdStreamClear",
                    sym::SweepVolleyStarter,
                    {3, 7, 30},
                    false,
                    sym::FireEnemyBulletVariant5,
                    Every(61, 5, 8),
                    100},
        ScheduleRow{"SweepStreamSet",
                    sym::SweepVolleyStarter,
                    {3, 7, 30},
                    true,
                    sym::FireEnemyBulletChecked,
                    Every(1, 13, 5),
                    100},
        ScheduleRow{"SweepThirdStreamSet",
                    sym::SweepVolleyStarter,
                    {3, 7, 30},
                    true,
                    sym::FireEnemyBulletVariant5,
                    Every(66, 13, 3),
                    100},
        ScheduleRow{"SweepFans", sym::SweepVolleyStarter, {3, 7, 30}, false, sym::FireEnemyBullet, {60, 100}, 100},
        ScheduleRow{"SweepFansNegativeFirst",
                    sym::SweepVolleyStarter,
                    {3, 7, 30},
                    true,
                    sym::FireEnemyBullet,
                    {60, 100},
                    100,
                    0,
                    0,
                    200,
                    1},
        // One sweep end: the task ends at the first, which fires no fan.
        ScheduleRow{"SweepOneEnd", sym::SweepVolleyStarter, {1, 7, 30}, false, sym::FireEnemyBullet, {}, 20},
        // Bursts of 3 (5) shots 4 frames apart, the next burst 3 frames
        // after the last shot, its first shot 4 frames later.
        ScheduleRow{"HomingClear",
                    sym::HomingBurstStarter,
                    {2, 3},
                    false,
                    sym::FireEnemyBullet,
                    Join({Every(2, 4, 3), Every(17, 4, 3)}),
                    25},
        ScheduleRow{"HomingSet",
                    sym::HomingBurstStarter,
                    {2, 3},
                    true,
                    sym::FireEnemyBullet,
                    Join({Every(2, 4, 5), Every(25, 4, 5)}),
                    41},
        ScheduleRow{"HomingNoBursts", sym::HomingBurstStarter, {0, 3}, false, sym::FireEnemyBullet, Every(2, 4, 3), 10},
        // Pairs every 20 frames (3 with the byte set), then the closing
        // volleys with the last pair.
        ScheduleRow{"TwinFanPairsClear",
                    sym::TwinGunFanStarter,
                    {3, 5, 0},
                    false,
                    sym::FireEnemyBulletChecked,
                    Times(2, {2, 22}),
                    22},
        ScheduleRow{"TwinFanPairsSet",
                    sym::TwinGunFanStarter,
                    {3, 5, 0},
                    true,
                    sym::FireEnemyBulletChecked,
                    Times(2, {2, 5, 8}),
                    8},
        ScheduleRow{"TwinFanVolleys", sym::TwinGunFanStarter, {3, 5, 0}, true, sym::FireEnemyBullet, {8, 8}, 8},
        ScheduleRow{"SixPoint", sym::SixPointSpawnStarter, {}, true, sym::StartListedObject, Times(6, {1}), 1},
        // A homing burst's first shot 41 frames after it starts, then one
        // every 2 frames; the last shot ends the task (the worker still
        // returns 1).
        ScheduleRow{"PartHomingClear",
                    sym::PartHomingBurstStarter,
                    {kThePart, 0, 77},
                    false,
                    sym::FireEnemyBullet,
                    Every(42, 2, 8),
                    56,
                    1},
        ScheduleRow{"PartHomingSet",
                    sym::PartHomingBurstStarter,
                    {kThePart, 0, 77},
                    true,
                    sym::FireEnemyBullet,
                    Every(42, 2, 12),
                    64,
                    1},
        ScheduleRow{"PartHomingBClear",
                    sym::PartHomingBurstStarterB,
                    {kThePart, 0, 77},
                    false,
                    sym::FireEnemyBullet,
                    Every(42, 2, 4),
                    48,
                    1},
        ScheduleRow{"PartHomingBSet",
                    sym::PartHomingBurstStarterB,
                    {kThePart, 0, 77},
                    true,
                    sym::FireEnemyBullet,
                    Every(42, 2, 9),
                    58,
                    1},
        // The streams: 2 shots 49 frames apart per burst with the byte
        // clear, bursts back to back; the stop request counts after a shot.
        ScheduleRow{"PartSweepClear",
                    sym::PartSweepStreamStarter,
                    {kThePart, 0, 77},
                    false,
                    sym::FireEnemyBulletChecked,
                    Every(2, 49, 4),
                    0,
                    0,
                    0,
                    150},
        ScheduleRow{"PartSweepClearStopped",
                    sym::PartSweepStreamStarter,
                    {kThePart, 0, 77},
                    false,
                    sym::FireEnemyBulletChecked,
                    Every(2, 49, 3),
                    100,
                    0,
                    60},
        ScheduleRow{"PartSweepSetStopped",
                    sym::PartSweepStreamStarter,
                    {kThePart, 0, 77},
                    true,
                    sym::FireEnemyBulletChecked,
                    Every(2, 5, 3),
                    12,
                    0,
                    10},
        // The second stream turns every 13 frames and, with the byte clear,
        // fires only on frames that are a multiple of 3.
        ScheduleRow{"PartSweepBClear",
                    sym::PartSweepStreamStarterB,
                    {kThePart, 0, 77},
                    false,
                    sym::FireEnemyBulletChecked,
                    {15, 54, 93},
                    0,
                    0,
                    0,
                    100},
        ScheduleRow{"PartSweepBClearTurns",
                    sym::PartSweepStreamStarterB,
                    {kThePart, 0, 77},
                    false,
                    sym::AimAtTargetPlayer,
                    Join({{1}, Every(2, 13, 8)}),
                    0,
                    0,
                    0,
                    100},
        ScheduleRow{"PartSweepBSetStopped",
                    sym::PartSweepStreamStarterB,
                    {kThePart, 0, 77},
                    true,
                    sym::FireEnemyBulletChecked,
                    Every(2, 13, 3),
                    28,
                    0,
                    20},
        // Three bursts of 3 (4) shots 3 frames apart, two entries a shot.
        ScheduleRow{"TableClear",
                    sym::PartTableEffectStarter,
                    {0, 0},
                    false,
                    sym::StartSatellite,
                    Times(2, Join({Every(6, 3, 3), Every(32, 3, 3), Every(58, 3, 3)})),
                    64,
                    1},
        ScheduleRow{"TableSet",
                    sym::PartTableEffectStarter,
                    {0, 0},
                    true,
                    sym::StartSatellite,
                    Times(2, Join({Every(6, 3, 4), Every(27, 3, 4), Every(48, 3, 4)})),
                    57,
                    1},
        ScheduleRow{"TableClearLate",
                    sym::PartTableEffectStarter,
                    {11, 0},
                    false,
                    sym::StartSatellite,
                    Times(2, Join({Every(22, 3, 3), Every(48, 3, 3), Every(74, 3, 3)})),
                    80,
                    1},
        ScheduleRow{"TableB",
                    sym::PartTableEffectStarterB,
                    {0, 0},
                    false,
                    sym::StartSatellite,
                    Join({Every(6, 3, 4), Every(27, 3, 4), Every(48, 3, 4)}),
                    57,
                    1},
        ScheduleRow{"TableBLate",
                    sym::PartTableEffectStarterB,
                    {11, 0},
                    true,
                    sym::StartSatellite,
                    Join({Every(14, 3, 4), Every(35, 3, 4), Every(56, 3, 4)}),
                    65,
                    1},
        ScheduleRow{"Drop", sym::ListedObjectLaunchStarter, {0, 1, 55, 66}, false, sym::StartListedObject, {2}, 2, 1},
        ScheduleRow{"DropB", sym::ListedObjectLaunchStarterB, {0, 1, 55, 66}, true, sym::StartListedObject, {2}, 2, 1}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

// ---- the words of the shots ------------------------------------------------------

// The sweep's stream follows the unclamped direction, the turret is held to
// 192..320, and each end re-aims the base direction; the fans' values come
// from the end's side and index.
TEST_F(PartMountedTest, TheSweepTurnsTheTurretWithinItsRangeAndFiresTheEndsFans) {
  SetPlayers(false);
  // An aim of 300 from the emitter, so the sweep pushes the turret past 320.
  Poke<int32_t>(work_ + 8000, 100 * kPx);
  Poke<int32_t>(work_ + 8004, 0);
  ASSERT_EQ(AimFrom(100 * kPx, 0), 300);
  SetSeed(SeedWithBit(0));
  const uint32_t handle = Launch(sym::SweepVolleyStarter, {3, 7, 30});
  RunFor(handle, 1);
  EXPECT_EQ(Peek<int32_t>(work_ + 60), 3);
  EXPECT_EQ(Peek<int32_t>(work_ + 56), 305);
  RunFor(handle, 16);
  EXPECT_EQ(Peek<int32_t>(work_ + 56), 320);  // 380 held to 320
  RunFor(handle, 100);
  const int32_t x = 100 * kPx, y = -8 * kPx;
  const std::vector<Args> stream = Calls(sym::FireEnemyBulletChecked, 7);
  ASSERT_EQ(stream.size(), 12u);
  EXPECT_EQ(stream[0], (Args{Owner(), 26, x, y, 12 - 20, 300, 0}));
  EXPECT_EQ(stream[3], (Args{Owner(), 26, x, y, 12 - 20, 375, 0}));  // frame 16: 300 + 75
  // After the positive end at 20 the base is aimed afresh from the emitter
  // (still 300) and the sweep runs back: frame 21 fires at 300 + 100, frame
  // 61, after the negative end, at 300 - 100.
  EXPECT_EQ(stream[4], (Args{Owner(), 26, x, y, 12 - 20, 400, 0}));
  EXPECT_EQ(Calls(sym::FireEnemyBulletVariant5, 9)[0], (Args{Owner(), 26, x, y, 12, 200, 2, 4, 0}));
  // Frame 60 is the negative end (index 1), frame 100 the positive (index 2).
  const int32_t aim = AimFrom(x, y);
  EXPECT_EQ(Calls(sym::FireEnemyBullet, 9),
            (std::vector<Args>{{Owner(), 52, x, y, -16, aim, 3, 54, 1}, {Owner(), 52, x, y, -30, aim, 5, 40, 1}}));
}

TEST_F(PartMountedTest, TheSweepsFansWithTheByteSetAndTheNegativeEndFirst) {
  SetPlayers(true);
  SetSeed(SeedWithBit(1));
  const uint32_t handle = Launch(sym::SweepVolleyStarter, {3, 7, 30});
  EXPECT_EQ(RunFor(handle, 200), 100);
  const int32_t x = kEmitterX, y = kEmitterY - 8 * kPx, aim = AimFrom(x, y);
  // Frame 60 is the positive end (index 1), frame 100 the negative (index 2).
  EXPECT_EQ(Calls(sym::FireEnemyBullet, 9),
            (std::vector<Args>{{Owner(), 52, x, y, -10, aim, 5, 24, 1}, {Owner(), 52, x, y, 4, aim, 7, 20, 1}}));
  EXPECT_EQ(Calls(sym::FireEnemyBulletChecked, 7)[0], (Args{Owner(), 26, kEmitterX, y, 12, kEmitterAim, 0}));
}

// A record with a second cycle (no starter in the module sets one): after
// the first cycle's last end the sweep rests 64 frames, then sweeps one end
// more than before, the end index still counting on.
TEST_F(PartMountedTest, ASweepWithAnotherCycleRestsThenSweepsOneEndMore) {
  SetPlayers(false);
  const uint32_t handle =
      Seeded(sym::SweepVolleyWorker, {{12, 4}, {20, 5}, {24, 256}, {32, 1}, {36, 1}, {44, 2}, {52, 2}, {68, 12}});
  RunFor(handle, 21);
  EXPECT_EQ(BlockWord(handle, 28), 63);
  EXPECT_EQ(BlockWord(handle, 32), 2);
  EXPECT_EQ(BlockWord(handle, 36), 2);
  EXPECT_EQ(RunFor(handle, 300), 164);
  EXPECT_EQ(last_result_, 0u);
  EXPECT_EQ(Frames(sym::FireEnemyBullet), (std::vector<int>{124, 164}));
  // No shot while resting: the last before it at 16, the first after at 85.
  const std::vector<int> shots = Frames(sym::FireEnemyBulletChecked);
  ASSERT_GE(shots.size(), 6u);
  EXPECT_EQ(shots[3], 16);
  EXPECT_EQ(shots[4], 85);
}

// Within a burst the direction turns by at most 2 toward a target that has
// moved; each shot is faster, and the next burst's fans are wider.
TEST_F(PartMountedTest, TheHomingBurstTurnsTowardTheTargetAndGrowsBurstByBurst) {
  SetPlayers(true);
  const uint32_t handle = Launch(sym::HomingBurstStarter, {2, 3});
  RunFor(handle, 1);                                  // the burst aims at 128
  Poke<int32_t>(work_ + 8000, kEmitterX + 10 * kPx);  // the aim is now 158
  const int32_t aim = AimFrom(kEmitterX + 10 * kPx, kEmitterY);
  EXPECT_EQ(RunFor(handle, 100), 41);
  const int32_t x = kEmitterX + 10 * kPx, y = kEmitterY - 8 * kPx;
  EXPECT_EQ(Calls(sym::FireEnemyBullet, 9), (std::vector<Args>{{Owner(), 33, x, y, -12, kEmitterAim + 2, 3, 48, 0},
                                                               {Owner(), 33, x, y, -8, kEmitterAim + 4, 3, 48, 0},
                                                               {Owner(), 33, x, y, -4, kEmitterAim + 6, 3, 48, 0},
                                                               {Owner(), 33, x, y, 0, kEmitterAim + 8, 3, 48, 0},
                                                               {Owner(), 33, x, y, 4, kEmitterAim + 10, 3, 48, 0},
                                                               {Owner(), 33, x, y, -4, aim, 4, 48, 0},
                                                               {Owner(), 33, x, y, 0, aim, 4, 48, 0},
                                                               {Owner(), 33, x, y, 4, aim, 4, 48, 0},
                                                               {Owner(), 33, x, y, 8, aim, 4, 48, 0},
                                                               {Owner(), 33, x, y, 12, aim, 4, 48, 0}}));
}

TEST_F(PartMountedTest, TheHomingBurstWithTheByteClearIsSlowerAndWider) {
  SetPlayers(false);
  const uint32_t handle = Launch(sym::HomingBurstStarter, {1, 3});
  EXPECT_EQ(RunFor(handle, 100), 10);
  const int32_t y = kEmitterY - 8 * kPx;
  EXPECT_EQ(Calls(sym::FireEnemyBullet, 9),
            (std::vector<Args>{{Owner(), 33, kEmitterX, y, -27, kEmitterAim, 3, 78, 0},
                               {Owner(), 33, kEmitterX, y, -26, kEmitterAim, 3, 78, 0},
                               {Owner(), 33, kEmitterX, y, -25, kEmitterAim, 3, 78, 0}}));
}

// The fan's pairs open by 32 a gun per pair from the burst's aim; the
// closing volleys are aimed from their own points, 32.0 out and down.
TEST_F(PartMountedTest, TheTwinGunFanOpensItsPairsAndClosesWithTwoAimedVolleys) {
  struct Case {
    bool set;
    uint32_t layout;
    std::vector<std::pair<int32_t, int32_t>> offsets;  // left, right, off the aim
    int32_t term, volley_term, volley_spread;
  };
  for (const Case& k : {Case{false, 0, {{24 + 25, 8 - 25}, {56 + 25, -24 - 25}}, -7 - 10, 5 - 11, 68},
                        Case{true, 1, {{8, -8}, {40, -40}, {72, -72}}, -7, 5 + 4, 48}}) {
    SCOPED_TRACE(k.layout);
    log_.clear();
    SetPlayers(k.set);
    const uint32_t handle = Launch(sym::TwinGunFanStarter, {3, 5, k.layout});
    ASSERT_NE(RunFor(handle, 100), 0);
    const int32_t aim = AimFrom(kX, kY + 16 * kPx), gun_y = kY + 16 * kPx;
    std::vector<Args> pairs;
    for (const auto& [left, right] : k.offsets) {
      pairs.push_back({Owner(), 59, kX - 14 * kPx, gun_y, k.term, aim + left, 0});
      pairs.push_back({Owner(), 59, kX + 14 * kPx, gun_y, k.term, aim + right, 0});
    }
    EXPECT_EQ(Calls(sym::FireEnemyBulletChecked, 7), pairs);
    const int32_t vy = kY + 32 * kPx;
    EXPECT_EQ(
        Calls(sym::FireEnemyBullet, 9),
        (std::vector<Args>{
            {Owner(), 19, kX + 32 * kPx, vy, k.volley_term, AimFrom(kX + 32 * kPx, vy), 3, k.volley_spread, -1},
            {Owner(), 19, kX - 32 * kPx, vy, k.volley_term, AimFrom(kX - 32 * kPx, vy), 3, k.volley_spread, -1}}));
  }
}

// The three converging workers have no starter in the module: a record set
// up the way the game's data would gets the same behaviour from each.
TEST_F(PartMountedTest, EachConvergingWorkerClosesItsStreamsBurstByBurstUntilAsked) {
  for (CodeSymbol worker :
       {sym::ConvergingTwinStreamWorker, sym::ConvergingTwinStreamWorkerB, sym::ConvergingTwinStreamWorkerC}) {
    SCOPED_TRACE(Addr(worker));
    log_.clear();
    const uint32_t handle = Seeded(worker, {{0, 0}, {4, 5}, {8, 0}, {12, 1}, {16, 0}, {20, 3}, {76, 40}, {80, -20}});
    // Pairs at 2, 4, 6; the next burst starts at 12; the request set before
    // frame 15 (between two pairs) ends the task after the pair of frame 16.
    EXPECT_EQ(RunFor(handle, 100, 15), 16);
    EXPECT_EQ(last_result_, 0u);
    EXPECT_EQ(Frames(sym::FireEnemyBulletChecked), Times(2, {2, 4, 6, 14, 16}));
    const int32_t gun_y = kY + 32 * kPx, aim = AimFrom(kX, gun_y);
    const std::vector<Args> shots = Calls(sym::FireEnemyBulletChecked, 7);
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(shots[2 * k], (Args{Owner(), 40, kX - 4 * kPx, gun_y, -20, aim - 128 + 12 * k, 0}));
      EXPECT_EQ(shots[2 * k + 1], (Args{Owner(), 40, kX + 4 * kPx, gun_y, -20, aim + 128 - 12 * k, 0}));
    }
  }
}

// All six mount points launch at once with their swing tasks, on zeroed
// blocks; 13 draws: the spread, then two for each mount point.
TEST_F(PartMountedTest, TheSixPointSpawnLaunchesFromEveryMountPointOnZeroedBlocks) {
  constexpr uint32_t kSeed = 0x2468ACE;
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::SixPointSpawnStarter, {});
  DirtyStack();
  EXPECT_EQ(RunFor(handle, 5), 1);
  EXPECT_EQ(last_result_, 0u);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 13));
  HostSeed s{kSeed};
  const int32_t d = AimFrom(kX, kY) + 10 * static_cast<int32_t>(s.Int(16)) - 80;
  const CodeSymbol swings[6] = {sym::SwingStarterF, sym::SwingStarterE, sym::SwingStarterD,
                                sym::SwingStarterC, sym::SwingStarterB, sym::SwingStarterA};
  const std::vector<Logged> tasks = Of(sym::StartTask20), objects = Of(sym::StartListedObject);
  ASSERT_EQ(tasks.size(), 6u);
  ASSERT_EQ(objects.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int32_t u1 = static_cast<int32_t>(s.Mod(25)), u2 = static_cast<int32_t>(s.Mod(21));
    const int32_t a = (u2 + 35 * static_cast<int32_t>(i) - 10) * kPx, b = (u1 - 12) * kPx + 0xF00000;
    Args p(20, 0);
    p[0] = a;
    p[1] = b;
    p[3] = d;
    EXPECT_EQ(tasks[i].args, Join({{Manager(), static_cast<int32_t>(Addr(swings[i])), tasks[i].args[2]}, p}));
    EXPECT_EQ(objects[i].args,
              (Args{7, MountX(i), MountY(i), objects[i].args[3], 0, 0, 0, a, b, 0, d, Owner(), 0, 0, 0}));
  }
}

// The repeating pair launch: pauses 8 shorter each time down to 16, two
// launches a burst from mount points 0 and 1 with the offsets of indices 0
// and 5; the swing tasks get a zeroed block; 7 draws a launch; the stop
// request counts when a burst ends.
TEST_F(PartMountedTest, TheRepeatingPairSpawnShortensItsPausesAndStopsWhenABurstEnds) {
  constexpr uint32_t kSeed = 0x1357;
  SetSeed(kSeed);
  const uint32_t handle =
      Seeded(sym::RepeatingPairSpawnWorker, {{0, 0}, {4, 40}, {8, 0}, {12, 2}, {16, 0}, {20, 2}, {44, 0x50000}});
  DirtyStack();
  RunFor(handle, 1);
  EXPECT_EQ(BlockWord(handle, 0), 40);
  EXPECT_EQ(BlockWord(handle, 4), 32);
  EXPECT_EQ(RunFor(handle, 200, 50), 52);
  EXPECT_EQ(last_result_, 0u);
  EXPECT_EQ(Frames(sym::StartListedObject), Times(2, {2, 5, 49, 52}));
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 4 * 7));
  HostSeed s{kSeed};
  const std::vector<Logged> tasks = Of(sym::StartTask20), objects = Of(sym::StartListedObject);
  ASSERT_EQ(objects.size(), 8u);
  ASSERT_EQ(tasks.size(), 8u);
  for (uint32_t launch = 0; launch < 4; ++launch) {
    SCOPED_TRACE(launch);
    s.Int(16);
    int32_t a[6];
    for (int32_t i = 0; i < 6; ++i) a[i] = (static_cast<int32_t>(s.Mod(21)) + 35 * i - 10) * kPx;
    for (uint32_t m = 0; m < 2; ++m) {
      const Logged& o = objects[2 * launch + m];
      EXPECT_EQ(o.args, (Args{8, MountX(m), MountY(m), o.args[3], 0, 0, 0, a[m == 0 ? 0 : 5], 0x50000, 256, 256,
                              Owner(), 0, 0, 0}));
      const Logged& t = tasks[2 * launch + m];
      EXPECT_EQ(
          t.args,
          Join({{Manager(), static_cast<int32_t>(Addr(m == 0 ? sym::SwingStarterF : sym::SwingStarterE)), t.args[2]},
                Args(20, 0)}));
    }
  }
}

// The part's homing burst: the first shot goes along the aim, later ones
// turn toward a moved target by the worker's step.
TEST_F(PartMountedTest, ThePartHomingBurstsTurnFromTheirFirstAimByTheirStep) {
  struct Case {
    CodeSymbol starter;
    bool set;
    int32_t turn, count, spread, term, rise;
  };
  for (const Case& k : {Case{sym::PartHomingBurstStarter, false, 4, 5, 64, -38, 1},
                        Case{sym::PartHomingBurstStarter, true, 2, 7, 24, -28, 3},
                        Case{sym::PartHomingBurstStarterB, false, 2, 3, 64, -28, 3}}) {
    SCOPED_TRACE(k.turn * 10 + k.count);
    log_.clear();
    Poke<int32_t>(part_ + 8, kPartX);
    SetPlayers(k.set);
    const uint32_t handle = Launch(k.starter, Params({kThePart, 0, 77}));
    RunFor(handle, 42);
    Poke<int32_t>(part_ + 8, kPartX + 10 * kPx);  // the aim moves on by 30
    RunFor(handle, 46);
    const int32_t aim0 = AimFrom(kPartX, kPartY);
    EXPECT_EQ(
        Calls(sym::FireEnemyBullet, 9),
        (std::vector<Args>{
            {Owner(), 61, kPartX, kPartY, k.term, aim0, k.count, k.spread, 0},
            {Owner(), 61, kPartX + 10 * kPx, kPartY, k.term + k.rise, aim0 + k.turn, k.count, k.spread, 0},
            {Owner(), 61, kPartX + 10 * kPx, kPartY, k.term + 2 * k.rise, aim0 + 2 * k.turn, k.count, k.spread, 0}}));
  }
}

// The part's streams: aimed from 88.0 above the owner at each burst, the
// direction walking by the sweep step, the term lowered by a fresh draw per
// shot; the second stream aims from the part on every turn and draws only
// when it fires.
TEST_F(PartMountedTest, ThePartStreamsWalkFromTheirAimAndDrawAFreshTermPerShot) {
  constexpr uint32_t kSeed = 0xBEEF;
  const int32_t aim = AimFrom(kX, kY - 88 * kPx);
  struct Case {
    CodeSymbol starter;
    bool set;
    uint32_t draw;  // 0: the second stream's thinned turns
    int32_t kind, term, extra;
  };
  for (const Case& k :
       {Case{sym::PartSweepStreamStarter, false, 4, 44, -40, 1}, Case{sym::PartSweepStreamStarter, true, 8, 44, -40, 1},
        Case{sym::PartSweepStreamStarterB, true, 8, 53, -28, 0}}) {
    SCOPED_TRACE(k.kind * 10 + k.draw);
    log_.clear();
    SetPlayers(k.set);
    SetSeed(kSeed);
    const uint32_t handle = Launch(k.starter, Params({kThePart, 1, 77}));
    RunFor(handle, k.set ? 30 : 100);
    HostSeed s{kSeed};
    const std::vector<Args> shots = Calls(sym::FireEnemyBulletChecked, 7);
    ASSERT_GE(shots.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(shots[i], (Args{Owner(), k.kind, kPartX, kPartY, k.term - static_cast<int32_t>(s.Int(k.draw)),
                                aim + 8 * static_cast<int32_t>(i), k.extra}));
    }
    EXPECT_EQ(Seed(), SeedAfter(kSeed, static_cast<int>(shots.size())));
  }
  // The first stream with the byte clear: a burst of 2, then a fresh aim.
  log_.clear();
  SetPlayers(false);
  Poke<int32_t>(work_ + 12, kY + 10 * kPx);
  const uint32_t handle = Launch(sym::PartSweepStreamStarter, Params({kThePart, 0, 77}));
  RunFor(handle, 110);
  const int32_t moved = AimFrom(kX, kY + 10 * kPx - 88 * kPx);
  const std::vector<Args> shots = Calls(sym::FireEnemyBulletChecked, 7);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[1][5], moved - 8);
  EXPECT_EQ(shots[2][5], moved);
}

TEST_F(PartMountedTest, TheSecondPartStreamDrawsNothingOnTheTurnsItDoesNotFire) {
  constexpr uint32_t kSeed = 0xC0FFEE;
  SetPlayers(false);
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::PartSweepStreamStarterB, Params({kThePart, 0, 77}));
  RunFor(handle, 41);  // turns at 2, 15, 28 and 41; only 15 fires
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
  const std::vector<Args> shots = Calls(sym::FireEnemyBulletChecked, 7);
  ASSERT_EQ(shots.size(), 1u);
  HostSeed s{kSeed};
  const int32_t aim = AimFrom(kX, kY - 88 * kPx);
  EXPECT_EQ(shots[0], (Args{Owner(), 53, kPartX, kPartY, -28 - static_cast<int32_t>(s.Int(8)), aim - 8, 0}));
  // Every turn asked for the aim from the part, the burst start from above
  // the owner.
  std::vector<Args> aims = Calls(sym::AimAtTargetPlayer, 3);
  ASSERT_EQ(aims.size(), 5u);
  EXPECT_EQ(aims[0], (Args{Owner(), kX, kY - 88 * kPx}));
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(aims[i], (Args{Owner(), kPartX, kPartY}));
}

// The part-table entries: the limb from the table for each shot of a burst,
// the burst's aim from its first shot's limb; the sweeping entries start one
// step off the aim and their word falls without reset.
TEST_F(PartMountedTest, ThePartTableEntriesFollowTheTableAndTheBurstsAim) {
  constexpr uint32_t kSeed = 0x777;
  struct Case {
    bool set;
    uint32_t side;
    std::vector<uint32_t> limbs;  // of the first shots
    int32_t step, fall, aimed, sweep;
  };
  for (const Case& k :
       {Case{false, 0, {3, 1, 4, 3}, -1, 1, -26, -30}, Case{true, 5, {6, 7, 5, 0, 6}, 5, 2, -16, -20}}) {
    SCOPED_TRACE(k.set);
    log_.clear();
    SetPlayers(k.set);
    SetSeed(kSeed);
    const uint32_t handle = Launch(sym::PartTableEffectStarter, {0, k.side});
    EXPECT_NE(RunFor(handle, 100), 0);
    const std::vector<Args> entries = Calls(sym::StartSatellite, 8);
    EXPECT_EQ(Seed(), SeedAfter(kSeed, static_cast<int>(entries.size() / 2)));
    const size_t shots_per_burst = k.set ? 4 : 3;
    int32_t burst_aim = 0, sweep = 0, word = k.sweep;
    for (size_t i = 0; i < k.limbs.size(); ++i) {
      SCOPED_TRACE(i);
      const uint32_t j = k.limbs[i];
      if (i % shots_per_burst == 0) burst_aim = sweep = AimFrom(LimbX(j), LimbY(j));
      sweep += k.step;
      EXPECT_EQ(entries[2 * i], (Args{Owner(), 14, LimbX(j), LimbY(j), 130, sweep, word, 18}));
      EXPECT_EQ(entries[2 * i + 1], (Args{Owner(), 14, LimbX(j), LimbY(j), 130, burst_aim, k.aimed, 19}));
      word -= k.fall;
    }
  }
}

TEST_F(PartMountedTest, TheAimedPartTableEntriesTakeARandomWordLessTheLevelAndTheMode) {
  constexpr uint32_t kSeed = 0x31415;
  SetWord(sym::EmitterShotSpeed, 5);
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::PartTableEffectStarterB, {3, 0});
  RunFor(handle, 28);  // the first burst and the first shot of the second
  const std::vector<Args> entries = Calls(sym::StartSatellite, 8);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 2 * 5));
  HostSeed s{kSeed};
  const uint32_t limbs[5] = {2, 5, 0, 7, 2};
  const int32_t aim = AimFrom(LimbX(2), LimbY(2));
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    s.Int(64);
    const int32_t r = static_cast<int32_t>(s.Int(4));
    EXPECT_EQ(entries[i], (Args{Owner(), 14, LimbX(limbs[i]), LimbY(limbs[i]), 130, aim, r - 5, 3}));
  }
}

// A table entry naming no limb of the work area (the work area holds 8)
// adds nothing for that shot; the shot is still counted and draws as any
// other, and a burst whose first shot has no limb keeps the starter's aim.
TEST_F(PartMountedTest, APartTableEntryOutsideTheLimbsAddsNothingForItsShot) {
  SetTable(sym::PartEffectIndices, {9, 1, 0xFFFFFFFF, 2});
  SetTable(sym::PartEffectIndicesB, {2, 8, 0x80000000, 1});
  constexpr uint32_t kSeed = 0x5151;
  SetPlayers(false);
  SetSeed(kSeed);
  const uint32_t a = Launch(sym::PartTableEffectStarter, {0, 0});
  EXPECT_EQ(RunFor(a, 100), 64);
  const std::vector<Args> entries = Calls(sym::StartSatellite, 8);
  ASSERT_EQ(entries.size(), 6u);  // one shot of three adds its pair, in each burst
  EXPECT_EQ(entries[0], (Args{Owner(), 14, LimbX(1), LimbY(1), 130, -1, -30, 18}));
  EXPECT_EQ(entries[1], (Args{Owner(), 14, LimbX(1), LimbY(1), 130, 0, -26, 19}));
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 9));
  EXPECT_TRUE(Of(sym::AimAtTargetPlayer).empty());

  log_.clear();
  SetSeed(kSeed);
  const uint32_t b = Launch(sym::PartTableEffectStarterB, {0, 0});
  EXPECT_EQ(RunFor(b, 100), 57);
  const std::vector<Args> aimed = Calls(sym::StartSatellite, 8);
  ASSERT_EQ(aimed.size(), 6u);
  EXPECT_EQ(aimed[1][2], LimbX(1));
  EXPECT_EQ(aimed[1][5], AimFrom(LimbX(2), LimbY(2)));
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 2 * 12));
}

// The drop: one object of kind 185 from 56.0 above the core, on a zeroed
// block; one draw.
TEST_F(PartMountedTest, TheDropLaunchesOneObjectAboveTheCoreOnAZeroedBlock) {
  for (CodeSymbol starter : {sym::ListedObjectLaunchStarter, sym::ListedObjectLaunchStarterB}) {
    SCOPED_TRACE(Addr(starter));
    log_.clear();
    constexpr uint32_t kSeed = 0x4242;
    SetSeed(kSeed);
    const uint32_t handle = Launch(starter, {0, 1, 55, 66});
    DirtyStack();
    EXPECT_EQ(RunFor(handle, 10), 2);
    EXPECT_EQ(Seed(), SeedAfter(kSeed, 1));
    HostSeed s{kSeed};
    const int32_t look = 232 + 3 * static_cast<int32_t>(s.Int(16));
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].args,
              (Args{185, kX, kY - 56 * kPx, objects[0].args[3], 0, 0, 0, look, 1, 66, Owner(), 55, 0, 0, 0}));
  }
}

// ---- libraries ----------------------------------------------------------------------

// No library is known to drop the byte from the part-table entries' steps:
// with the byte clear every library takes the clear steps.
class PartMountedBuildTest : public PartMountedTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PartMountedBuildTest() : PartMountedTest(*GetParam()) {}
};

TEST_P(PartMountedBuildTest, ThePartTableEntriesReadTheByteInEveryLibrary) {
  SetPlayers(false);
  const uint32_t handle = Launch(sym::PartTableEffectStarter, {0, 0});
  RunFor(handle, 9);
  const int32_t aim = AimFrom(LimbX(3), LimbY(3));
  EXPECT_EQ(Calls(sym::StartSatellite, 8), (std::vector<Args>{{Owner(), 14, LimbX(3), LimbY(3), 130, aim - 1, -30, 18},
                                                              {Owner(), 14, LimbX(3), LimbY(3), 130, aim, -26, 19},
                                                              {Owner(), 14, LimbX(1), LimbY(1), 130, aim - 2, -31, 18},
                                                              {Owner(), 14, LimbX(1), LimbY(1), 130, aim, -26, 19}}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, PartMountedBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
