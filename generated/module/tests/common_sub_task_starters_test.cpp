// The composite units' common sub-task starters and the twin-stream shot
// task, run through the owner's 30-record pool: each starter's block on a
// dirty task memory, its draw and the target-player flip; the twin streams'
// timeline with the pool, the template copy, the aimed shots and the aiming
// doubled; held fire; tasks without task memory; and which libraries carry
// the routines.
#include "generated/module/composites/common_sub_task_starters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;
using sub_task_tests::Logged;

constexpr int32_t kDirty = static_cast<int32_t>(0xDEADBEEF);
constexpr int32_t kBit = 0x7B170000;  // stands for the starter's random bit in a table
constexpr int32_t kNotBit = 0x7B170001;  // 1 when the bit is 0, else -1
constexpr uint32_t kAimPointX = 8000, kAimPointY = 8004;

class CommonSubTaskStarterTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit CommonSubTaskStarterTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    entry_ = Alloc(256);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      ctx.r3 = pool_full_ ? 0 : entry_;
    });
    // The template copy logs the entry, the template's owner and selector
    // and whether the rest of the template is clear.
    Record(sym::CopyBulletTemplate, 2, [this](Logged& l) {
      const uint32_t t = static_cast<uint32_t>(l.args[1]);
      bool clear = Peek<uint16_t>(t + 4) == 0;
      for (uint32_t at = 8; at < 72; at += 4) clear = clear && Peek<uint32_t>(t + at) == 0;
      l.args.push_back(Peek<int32_t>(t));
      l.args.push_back(Peek<uint16_t>(t + 6));
      l.args.push_back(clear ? 1 : 0);
    });
    Poke<int32_t>(area_ + kAimPointX, 70 * kPx);
    Poke<int32_t>(area_ + kAimPointY, 90 * kPx);
  }

  void SetNoFire(bool held) { SetWord(sym::NoFireTimer, held ? 5u : 0u); }
  // Takes every unit of the task memory, so that no task gets a block.
  void FillTaskMemory30() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
    const uint32_t other = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, other, 0u), 0u);
  }
  std::vector<Args> On(CodeSymbol routine, int frame) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) {
      if (l.frame == frame) out.push_back(l.args);
    }
    return out;
  }

  // The stream bullets of a volley: (x, y, speed, angle) of each.
  std::vector<Args> Streams(int frame) const {
    std::vector<Args> out;
    for (const Args& a : On(sym::AllocBullet, frame)) {
      EXPECT_EQ(a[0], 59);
      out.push_back({a[1], a[2], a[3], a[4]});
    }
    return out;
  }
  // Runs the worker until its task is gone (it returns 1 on every frame,
  // its last too); that frame, or 0 within `limit`.
  int RunUntilGone(uint32_t handle, int limit) {
    while (frame_ < limit && Record30(handle) != 0) {
      EXPECT_EQ(Run(handle), 1u);
      if (Record30(handle) == 0) return frame_;
    }
    return 0;
  }

  uint32_t entry_ = 0;
  bool pool_full_ = false;
};

// ---- the starters ---------------------------------------------------------------

struct StarterCase {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool flips;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value (kBit, kNotBit)
  std::vector<uint32_t> untouched;                  // words left as the memory held them
};

const std::vector<StarterCase>& StarterCases() {
  static const std::vector<StarterCase> cases = {
      {"A",
       sym::SubTaskStartA,
       sym::SubTaskA,
       {11, 22},
       true,
       {{0, 0}, {4, 0}, {8, 0}, {12, 1}, {16, 0}, {20, 12}, {48, 256}, {52, 0}, {56, kBit}, {60, 16}, {64, 11},
        {68, 22}, {92, 20}, {96, -36}, {100, -36}},
       {24, 44, 72, 88, 104}},
      {"B, positive turn",
       sym::SubTaskStartB,
       sym::SubTaskB,
       {11, 22, 5, 44},
       true,
       {{0, 0}, {4, 2}, {8, 0}, {12, 1}, {16, 0}, {20, 2}, {32, 0}, {40, 11}, {44, 11}, {48, 22}, {52, 40},
        {56, 0}, {64, kBit}, {68, 5}, {72, 12}, {76, 44}, {92, 19}, {96, -10}, {100, -10}},
       {24, 36, 60, 80}},
      {"B, turn 0", sym::SubTaskStartB, sym::SubTaskB, {11, 22, 0, 44}, true, {{68, 0}, {72, -12}}, {}},
      {"B, negative turn",
       sym::SubTaskStartB,
       sym::SubTaskB,
       {11, 22, static_cast<uint32_t>(-3), 44},
       true,
       {{68, -3}, {72, -12}},
       {}},
      {"C",
       sym::SubTaskStartC,
       sym::SubTaskC,
       {11, 22, 33, 44},
       true,
       {{0, 0}, {4, 128}, {8, 0}, {12, 33}, {16, 0}, {20, 11}, {32, 44}, {36, kBit}, {40, 256}, {44, 22}, {52, 40},
        {56, -2}, {60, -2}},
       {24, 28, 48}},
      {"D",
       sym::SubTaskStartD,
       sym::SubTaskD,
       {11, 22},
       false,
       {{4, 0}, {8, 24}, {12, 0}, {16, 32}, {20, 0}, {24, 4}, {28, 2}, {32, 3}, {40, 77}, {44, -16}, {48, 0},
        {52, 11}, {56, 36}, {60, kNotBit}, {64, 22}},
       {0, 36}},
      {"F",
       sym::SubTaskStartF,
       sym::SubTaskF,
       {11},
       true,
       {{0, 0}, {4, 4}, {8, 0}, {12, 1}, {16, 0}, {20, 1}, {24, 11}, {44, 37}, {48, 10}, {52, 10}, {60, kBit},
        {64, 2}, {68, 32}, {72, 0}, {76, 10}, {80, 28}},
       {28, 40, 56}},
      {"G",
       sym::SubTaskStartG,
       sym::SubTaskG,
       {11, 22, 33, 44},
       true,
       {{0, 11}, {4, 44}, {8, 0}, {12, 2}, {16, 0}, {20, 3}, {24, 22}, {40, 49}, {44, 31}, {48, 31}, {56, kBit},
        {60, 2}, {68, 0}},
       {28, 32, 36, 52, 64}},
  };
  return cases;
}

TEST_F(CommonSubTaskStarterTest, StartersFillTheirBlocksDrawOnceAndSwitchToTheirWorkers) {
  for (const StarterCase& k : StarterCases()) {
    for (const uint32_t seed : {4321u, 1u}) {
      SCOPED_TRACE(std::string(k.name) + " seed " + std::to_string(seed));
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      DirtyTaskMemory();
      Poke<uint32_t>(object_ + 8, 0);
      SetSeed(seed);
      const uint32_t handle = Launch(k.starter, k.params);
      EXPECT_EQ(starter_result_, 1u);
      EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(k.worker));
      EXPECT_EQ(Peek<uint32_t>(object_ + 8), k.flips ? 1u : 0u);
      EXPECT_EQ(Seed(), SeedAfter(seed, 1));
      HostSeed drawn{seed};
      const int32_t bit = static_cast<int32_t>(drawn.Next() % 2);
      for (const auto& [offset, value] : k.words) {
        SCOPED_TRACE(offset);
        const int32_t want = value == kBit ? bit : value == kNotBit ? (bit == 0 ? 1 : -1) : value;
        EXPECT_EQ(BlockWord(handle, offset), want);
      }
      for (const uint32_t offset : k.untouched) EXPECT_EQ(BlockWord(handle, offset), kDirty) << offset;
    }
  }
}

TEST_F(CommonSubTaskStarterTest, TheFlipTurnsTheTargetPlayerWordAndTheFourthStarterLeavesItAlone) {
  const std::vector<std::pair<uint32_t, uint32_t>> flips = {{0, 1}, {1, 0}, {2, 1}, {5, 0}, {0xFFFFFFFF, 0}};
  for (const auto& [before, after] : flips) {
    SCOPED_TRACE(before);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<uint32_t>(object_ + 8, before);
    Launch(sym::SubTaskStartA, {1, 2});
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), after);
    Launch(sym::SubTaskStartC, {1, 2, 3, 4});
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), (after - 1) & 1);
    Poke<uint32_t>(object_ + 8, before);
    Launch(sym::SubTaskStartD, {1, 2});
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), before);
  }
}

TEST_F(CommonSubTaskStarterTest, TheTwinStreamStarterAimsFromTheWorkAreasAimPoint) {
  Poke<uint32_t>(object_ + 8, 1);
  DirtyTaskMemory();
  const uint32_t handle = Launch(sym::StartTwinStreamShotTask, {7, 20, 1});
  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::TwinStreamShotTask));
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  const std::vector<std::pair<uint32_t, int32_t>> words = {
      {0, 0},   {4, 16},  {8, 0},   {12, 2},  {16, 0},  {20, 3},   {24, 6},   {32, 128},
      {36, 384}, {44, 0},  {48, 4},  {52, Aim(70 * kPx, 90 * kPx)}, {56, 0},   {60, 7},
      {64, 2},  {68, 2},  {72, 3},  {84, 59}, {88, -12}, {92, -12}, {96, 20}, {100, 1}};
  for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
  for (const uint32_t offset : {28u, 40u, 76u, 80u, 104u, 108u}) EXPECT_EQ(BlockWord(handle, offset), kDirty) << offset;
  const auto aims = Of(sym::AimAtTargetPlayer);
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].args, (Args{static_cast<int32_t>(object_), 70 * kPx, 90 * kPx}));
}

TEST_F(CommonSubTaskStarterTest, StartersWithoutTaskMemoryEndTheirTaskAndLeaveTheOwnerAlone) {
  FillTaskMemory30();
  const std::vector<CodeSymbol> starters = {sym::SubTaskStartA, sym::SubTaskStartB, sym::SubTaskStartC,
                                            sym::SubTaskStartD, sym::StartTwinStreamShotTask, sym::SubTaskStartF,
                                            sym::SubTaskStartG};
  for (const CodeSymbol starter : starters) {
    SCOPED_TRACE(ThisImage().Address(starter));
    Poke<uint32_t>(object_ + 8, 0);
    SetSeed(99);
    const uint32_t block = Alloc(80);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(starter), block);
    ASSERT_NE(handle, 0u);
    Run(handle);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Seed(), 99u);
  }
  EXPECT_TRUE(Of(sym::AimAtTargetPlayer).empty());
}

// ---- the twin-stream shot task ------------------------------------------------------

class TwinStreamShotTaskTest : public CommonSubTaskStarterTest {
 protected:
  explicit TwinStreamShotTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : CommonSubTaskStarterTest(build) {}

};

constexpr int32_t kStreamY = kAnchorY + 16 * kPx;
constexpr int32_t kLeftX = kAnchorX - 14 * kPx, kRightX = kAnchorX + 14 * kPx;

TEST_F(TwinStreamShotTaskTest, FiresThreeTurningVolleysThenTwoAimedBulletsAndEnds) {
  struct Case {
    const char* name;
    uint32_t narrow;
    int32_t left[3], right[3];
  };
  const Case cases[] = {{"wide", 0, {24, 56, 88}, {8, -24, -56}}, {"narrow", 5, {8, 40, 72}, {-8, -40, -72}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    const uint32_t handle = Launch(sym::StartTwinStreamShotTask, {7, 20, k.narrow});
    log_.clear();
    EXPECT_EQ(RunUntilGone(handle, 20), 8);

    // Frame 1 takes the aim from below the unit's middle; the volleys come on
    // frames 2, 5 and 8.
    const int32_t aim = Aim(kAnchorX, kStreamY);
    const auto aims = Of(sym::AimAtTargetPlayer);
    ASSERT_FALSE(aims.empty());
    EXPECT_EQ(aims[0].frame, 1);
    EXPECT_EQ(aims[0].args, (Args{static_cast<int32_t>(object_), kAnchorX, kStreamY}));
    const int volley_frames[3] = {2, 5, 8};
    std::vector<int> frames;
    for (const Logged& l : Of(sym::AllocBullet)) frames.push_back(l.frame);
    EXPECT_EQ(frames, (std::vector<int>{2, 2, 5, 5, 8, 8}));
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(v);
      EXPECT_EQ(Streams(volley_frames[v]),
                (std::vector<Args>{{kLeftX, kStreamY, 8, (k.left[v] + aim) & 0xFFFF},
                                   {kRightX, kStreamY, 8, (k.right[v] + aim) & 0xFFFF}}));
    }
    // Every stream bullet gets the owner's template with selector 0, the
    // rest clear.
    const auto copies = Of(sym::CopyBulletTemplate);
    ASSERT_EQ(copies.size(), 6u);
    for (const Logged& l : copies) {
      EXPECT_EQ(l.args, (Args{static_cast<int32_t>(entry_), l.args[1], static_cast<int32_t>(object_), 0, 1}));
    }
    // The closing aimed pair, from the lower corners, in the last volley's
    // frame.
    const int32_t low = kAnchorY + 32 * kPx, right = kAnchorX + 32 * kPx, left = kAnchorX - 32 * kPx;
    const auto shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].frame, 8);
    EXPECT_EQ(shots[0].args, (Args{static_cast<int32_t>(object_), 19, right, low, 24, Aim(right, low), 7, 48, 0xFFFF}));
    EXPECT_EQ(shots[1].args, (Args{static_cast<int32_t>(object_), 19, left, low, 24, Aim(left, low), 7, 48, 0xFFFF}));
  }
}

TEST_F(TwinStreamShotTaskTest, HeldFirePlacesNoStreamBulletButTheStreamsStillTurnAndTheAimedPairFollows) {
  const uint32_t handle = Launch(sym::StartTwinStreamShotTask, {7, 20, 0});
  log_.clear();
  SetNoFire(true);
  Run(handle);  // the aim
  Run(handle);  // volley 1, held
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
  EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
  SetNoFire(false);
  Run(handle);
  Run(handle);
  Run(handle);  // volley 2
  const int32_t aim = Aim(kAnchorX, kStreamY);
  EXPECT_EQ(Streams(5), (std::vector<Args>{{kLeftX, kStreamY, 8, (56 + aim) & 0xFFFF},
                                           {kRightX, kStreamY, 8, (-24 + aim) & 0xFFFF}}));
  SetNoFire(true);
  Run(handle);
  Run(handle);
  Run(handle);  // volley 3, held: the aimed pair is the firing routine's to hold
  EXPECT_TRUE(Streams(8).empty());
  EXPECT_EQ(On(sym::FireEnemyBullet, 8).size(), 2u);
  EXPECT_EQ(Record30(handle), 0u);
}

TEST_F(TwinStreamShotTaskTest, AFullPoolStillHandsTheTemplateCallNoEntry) {
  pool_full_ = true;
  const uint32_t handle = Launch(sym::StartTwinStreamShotTask, {7, 20, 0});
  for (int f = 0; f < 2; ++f) Run(handle);
  const auto copies = Of(sym::CopyBulletTemplate);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].args[0], 0);
}

// A worker without its block writes nothing and ends its task at once.
TEST_F(TwinStreamShotTaskTest, AWorkerWithoutItsBlockWritesNothingAndEndsItsTask) {
  FillTaskMemory30();
  const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::TwinStreamShotTask), Alloc(80));
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ(Record30(handle), 0u);
  EXPECT_TRUE(log_.empty());
}

// ---- which libraries carry them -------------------------------------------------------

class CommonSubTaskLibraryTest : public CommonSubTaskStarterTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonSubTaskLibraryTest() : CommonSubTaskStarterTest(*GetParam()) {}
};

TEST_P(CommonSubTaskLibraryTest, EveryLibraryButTheBaseCarriesThemAndTheFourthCharactersAimedPairIsFaster) {
  const std::string library = BuildName({GetParam(), 0});
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool vostik = library.find("vostik") != std::string::npos;
  // Starters A, B, D and F and the twin streams stand at the base starters
  // and worker of the same sub-tasks, which the base library keeps.
  struct Standing {
    CodeSymbol base;
    RecompiledFunction common;
  };
  for (const Standing& s : {Standing{sym::StartOpeningSideSweepG5B, &xrt::kit::Entry<&SubTaskStartA, &ThisImage>},
                            Standing{sym::StartRotatingSweepBurstG5B, &xrt::kit::Entry<&SubTaskStartB, &ThisImage>},
                            Standing{sym::TwinMuzzleTemplateVolleyStarter,
                                     &xrt::kit::Entry<&SubTaskStartD, &ThisImage>},
                            Standing{sym::PairedAimedWaveStarter, &xrt::kit::Entry<&SubTaskStartF, &ThisImage>},
                            Standing{sym::TwinGunFanStarter, &xrt::kit::Entry<&StartTwinStreamShotTask, &ThisImage>},
                            Standing{sym::TwinGunFanWorker, &xrt::kit::Entry<&TwinStreamShotTask, &ThisImage>}}) {
    ASSERT_NE(ThisImage().RoutineOf(s.base), nullptr) << ThisImage().Address(s.base);
    EXPECT_EQ(ThisImage().RoutineOf(s.base) == s.common, !base) << ThisImage().Address(s.base);
  }
  EXPECT_NE(ThisImage().RoutineOf(sym::SubTaskA), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::SubTaskB), nullptr);
  {
    // With the player-state byte 0 the base template volley starter writes
    // its clear-byte delay, period, round and value d; starter D the set
    // byte's, and it leaves the target player alone too.
    SetPlayers(false);
    Poke<uint32_t>(object_ + 8, 0);
    const uint32_t handle = Launch(sym::TwinMuzzleTemplateVolleyStarter, {5, 9});
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::SubTaskD));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ((Args{BlockWord(handle, 8), BlockWord(handle, 16), BlockWord(handle, 24), BlockWord(handle, 56)}),
              base ? (Args{40, 64, 3, 56}) : (Args{24, 32, 4, 36}));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(true);
  }
  // What the starters and their launchers hand on to is the shared routine
  // of every library: task C is the twin-muzzle aimed pair, task G the
  // second wing volley, the part sequence starts as the opening animation,
  // the ring shot is the element ring's.
  for (const CodeSymbol routine : {sym::SubTaskStartC, sym::SubTaskC, sym::SubTaskStartG, sym::SubTaskG,
                                   sym::StartPartSequenceTask, sym::AddWorkRingRecordA}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr) << ThisImage().Address(routine);
  }
  if (base) return;
  const uint32_t handle = Launch(sym::StartTwinStreamShotTask, {7, 20, 0});
  EXPECT_EQ(RunUntilGone(handle, 9), 8);
  const auto shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 2u);
  for (const Logged& l : shots) EXPECT_EQ(l.args[4], vostik ? 28 : 24);
  EXPECT_EQ(Streams(2).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonSubTaskLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
