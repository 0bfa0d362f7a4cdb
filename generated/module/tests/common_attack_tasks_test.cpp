// The composite enemies' common attack tasks: the starters' blocks,
// the workers' timelines against the task manager, their bullets in a
// recording pool, and the values of each library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/common_attack_fixture.h"

namespace orvane::module {
namespace {

using common_attack_tests::CommonAttackTest;
using common_attack_tests::Shot;
using sub_task_tests::Logged;

// ---- the starters -----------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t bytes;
  std::vector<uint32_t> params;
  std::vector<std::pair<uint32_t, int32_t>> words;  // the words written
  int draws;                                        // steps of the shared generator
};

constexpr uint32_t kSeed = 4321;
// The upper half of the seed after one step from kSeed.
uint32_t FirstHalf() { return NextSeed(kSeed) >> 16; }

std::vector<StarterRow> StarterRows() {
  const int32_t sign76 = (FirstHalf() & 1) != 0 ? -1 : 1;
  const int32_t bit68 = static_cast<int32_t>(FirstHalf() & 1);
  const int32_t side52 = FirstHalf() % 11 < 5 ? 1 : -1;
  return {
      {"Group2A", sym::Group2AttackStarterA, sym::Group2AttackWorkerA, 84, {7, 1, 9},
       {{0, 7}, {4, 30}, {8, 16}, {12, 0}, {16, 2}, {20, 0}, {24, 16}, {28, 0}, {32, 9}, {36, 64}, {40, 49},
        {44, -16}, {48, 0}, {52, 1}, {56, 0}, {60, 0}, {64, 1}, {68, 11}, {76, 1}, {80, 1}},
       0},
      {"Group2ANoSide", sym::Group2AttackStarterA, sym::Group2AttackWorkerA, 84, {7, 0, 9}, {{52, -1}}, 0},
      // The same starter serves the narrowing pairs' own place.
      {"Group2AAtTheNarrowingPairs", sym::G2CNarrowingPairsStarter, sym::Group2AttackWorkerA, 84, {7, 1, 9},
       {{0, 7}, {4, 30}, {8, 16}, {12, 0}, {16, 2}, {20, 0}, {24, 16}, {28, 0}, {32, 9}, {36, 64}, {40, 49},
        {44, -16}, {48, 0}, {52, 1}, {56, 0}, {60, 0}, {64, 1}, {68, 11}, {76, 1}, {80, 1}},
       0},
      {"Group2B", sym::Group2AttackStarterB, sym::Group2AttackWorkerB, 100, {5, 6, 3},
       {{4, 24}, {8, 28}, {12, 0}, {16, 2}, {20, 0}, {24, 6}, {28, 0}, {32, 5}, {36, 5}, {48, 12}, {52, 18},
        {56, -16}, {64, 0}, {68, 1}, {72, 7}, {76, sign76}, {80, 6}, {84, 0}, {88, 2}, {92, 2}},
       1},
      {"Group3A", sym::Group3AttackStarterA, sym::Group3AttackWorkerA, 96, {1, 2, 3, 4},
       {{4, 0}, {8, 56}, {12, 4}, {16, 3}, {20, 0}, {24, 9}, {28, 0}, {32, 1}, {36, 8}, {40, 8}, {44, 0},
        {48, 4}, {52, 256}, {56, 21}, {60, 2}, {64, 0}, {68, bit68}, {72, 0}, {80, 3}, {84, 6}, {88, 8}, {92, 1}},
       1},
      {"Group3B", sym::Group3AttackStarterB, sym::Group3AttackWorkerB, 56, {8},
       {{0, 8}, {4, 0}, {8, 40}, {12, 4}, {16, 1}, {20, 0}, {24, 10}, {28, 0}, {32, 2}, {36, 256}, {40, 18},
        {44, -4}, {48, 0}, {52, side52}},
       1},
      {"Group3C", sym::Group3AttackStarterC, sym::Group3AttackWorkerC, 52, {1, 2, 3, 4, 5},
       {{0, 1}, {4, 0}, {8, 32}, {12, 0}, {16, 3}, {20, 0}, {24, 2}, {28, 1}, {32, 256}, {36, 34}, {40, -6},
        {44, 4}, {48, 5}},
       0},
      {"ScatterSpawn", sym::StartScatterSpawnTask, sym::ScatterSpawnTask, 60, {},
       {{0, 0}, {4, 40}, {8, 4}, {12, 2}, {16, 0}, {20, 16}, {24, 8}, {28, 2}, {32, 256}, {36, 18}, {40, -8},
        {44, 0}, {48, side52}, {52, 0}, {56, 0}},
       1},
      {"ObjectFanRight", sym::StartObjectFanTask, sym::ObjectFanTask, 56, {7, 1, 3},
       {{0, 0}, {4, 7}, {8, 128}, {12, 0}, {16, 24}, {20, 0}, {24, 1}, {28, 1}, {32, 32}, {36, 36}, {40, 1},
        {44, 0x200000}, {48, 0}, {52, 3}},
       0},
      {"ObjectFanLeft", sym::StartObjectFanTask, sym::ObjectFanTask, 56, {7, 0, 3},
       {{32, 480}, {40, -1}, {44, -0x200000}},
       0},
      {"UnitBurst", sym::StartUnitBurstTask, sym::UnitBurstTask, 80, {9},
       {{0, 0}, {4, 2}, {8, 0}, {12, 1}, {16, 0}, {20, 4}, {24, 9}, {44, 40}, {48, 0}, {52, 0}, {60, bit68},
        {64, 2}, {68, 0}, {72, 12}, {76, 24}},
       1},
  };
}

class CommonAttackStarters : public CommonAttackTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(CommonAttackStarters, WriteTheFullSetAndSwitchToTheWorker) {
  const StarterRow& row = GetParam();
  for (bool players : {false, true}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetPlayers(players);
    SetSeed(kSeed);
    const uint32_t handle = Launch(row.starter, row.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Seed(), SeedAfter(kSeed, row.draws));
    // The block's size in 64-byte units of the task memory, as the manager
    // counts them for the size asked.
    const TaskRecord& record = *gp<TaskRecord>(Record30(handle));
    EXPECT_EQ(record.memory.count.get(), row.bytes / 64 + 1);
    const uint32_t block = Block(handle);
    for (const auto& [offset, value] : row.words) EXPECT_EQ(Peek<int32_t>(block + offset), value) << "+" << offset;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CommonAttackStarters, ::testing::ValuesIn(StarterRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommonAttackTest, CommonStarterWithoutTaskMemoryEndsItsTask) {
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::Group2AttackStarterB, {1, 2, 3});
  EXPECT_EQ(starter_result_, 0u);
  EXPECT_FALSE(Alive(handle));
  EXPECT_EQ(Seed(), kSeed);  // nothing drawn
}

// The unit burst's starter hands the owner's target to the other player;
// the attack starters of groups 2 and 3 and the others leave it.
TEST_F(CommonAttackTest, OnlyTheUnitBurstStarterFlipsTheTargetPlayer) {
  struct Row {
    CodeSymbol starter;
    std::vector<uint32_t> params;
    bool flips;
  };
  const Row rows[] = {
      {sym::StartUnitBurstTask, {1}, true},           {sym::Group3AttackStarterA, {1, 2, 3, 4}, false},
      {sym::Group3AttackStarterB, {8}, false},        {sym::Group3AttackStarterC, {1, 2, 3, 4, 5}, false},
      {sym::Group3AttackStarterD, {1, 1, 3}, false},  {sym::Group2AttackStarterA, {7, 1, 9}, false},
      {sym::Group2AttackStarterB, {5, 6, 3}, false},  {sym::StartObjectFanTask, {1, 1, 1}, false},
      {sym::StartScatterSpawnTask, {}, false},
  };
  for (const Row& row : rows) {
    for (uint32_t target : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "row " << (&row - rows) << ", target " << target);
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      Poke<uint32_t>(object_ + 8, target);
      Launch(row.starter, row.params);
      ASSERT_EQ(starter_result_, 1u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 8), row.flips ? 1 - target : target);
    }
  }
}

// The third starter's side and the scatter starter's sign: +1 for draws
// whose remainder by 11 is 0 to 4.
TEST_F(CommonAttackTest, CommonSideDrawFavoursFiveOfEleven) {
  struct Draw {
    CodeSymbol starter;
    uint32_t offset;
  };
  for (const Draw& d : {Draw{sym::Group3AttackStarterB, 52}, Draw{sym::StartScatterSpawnTask, 48}}) {
    int ones = 0, others = 0;
    for (uint32_t seed = 1; seed < 40; ++seed) {
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      SetSeed(seed);
      const uint32_t handle = Launch(d.starter, {0});
      const int32_t want = (NextSeed(seed) >> 16) % 11 < 5 ? 1 : -1;
      EXPECT_EQ(BlockWord(handle, d.offset), want) << "+" << d.offset << " seed " << seed;
      (want == 1 ? ones : others)++;
    }
    EXPECT_GT(ones, 0);
    EXPECT_GT(others, 0);
  }
}

// The gun starter reads the module's span word and points at the gun table.
TEST_F(CommonAttackTest, CommonGunStarterTakesItsSideRecords) {
  SetWord(sym::Group3GunSpan, static_cast<uint32_t>(-7));
  const uint32_t records = Addr(sym::Group3GunRecords);
  struct Side {
    uint32_t p1;
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const int32_t dirty = static_cast<int32_t>(0xDEADBEEF);
  const std::vector<Side> sides = {
      {0,
       {{36, 268}, {40, 256}, {56, -1}, {60, -0x180000}, {84, 4}, {88, static_cast<int32_t>(records)},
        {92, static_cast<int32_t>(records + 16)}, {96, static_cast<int32_t>(records + 32)}}},
      {1,
       {{36, 244}, {40, 256}, {56, 1}, {60, 0x180000}, {84, 4}, {88, static_cast<int32_t>(records + 48)},
        {92, static_cast<int32_t>(records + 64)}, {96, static_cast<int32_t>(records + 80)}}},
      {2, {{36, dirty}, {40, dirty}, {56, dirty}, {60, dirty}, {84, dirty}, {88, dirty}, {92, dirty}, {96, dirty}}},
  };
  for (const Side& side : sides) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    const uint32_t dirt = Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 120u);
    for (uint32_t i = 0; i < 120; i += 4) Poke<uint32_t>(dirt + i, 0xDEADBEEF);
    Call<uint32_t>(sym::KillTask30, manager_, hog);
    const uint32_t handle = Launch(sym::Group3AttackStarterD, {11, side.p1, 13});
    ASSERT_EQ(starter_result_, 1u);
    const uint32_t block = Block(handle);
    // -7 / 2 is -3: -(-3) - 8 - (-7) = 2.
    const std::vector<std::pair<uint32_t, int32_t>> fixed = {
        {0, 11}, {4, 16}, {8, 20}, {12, 0}, {16, 1}, {20, 0}, {24, 4}, {28, 1}, {32, 1}, {44, 25}, {48, 0},
        {52, 13}, {68, -11}, {72, 2}, {76, 2}, {80, 0}};
    for (const auto& [offset, value] : fixed) EXPECT_EQ(Peek<int32_t>(block + offset), value) << "+" << offset;
    for (const auto& [offset, value] : side.words) {
      EXPECT_EQ(Peek<int32_t>(block + offset), value) << "P1 " << side.p1 << " +" << offset;
    }
  }
}

// ---- the library rows -------------------------------------------------------------------

class CommonAttackLibraries : public CommonAttackTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonAttackLibraries() : CommonAttackTest(*GetParam()) {}
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

// The ring burst stands at the G2C ring burst's worker, the aimed shot at the
// G2C pause shot's and the part ring burst at the 3C ring pair's, which the
// base library runs there in their own forms.
TEST_P(CommonAttackLibraries, RegisterTheTasksInEveryLibraryButTheBase) {
  EXPECT_NE(ThisImage().RoutineOf(sym::RingBurstTask), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::AimedShotTask), nullptr);
  const RecompiledFunction part_ring = &xrt::kit::Entry<&PartRingBurstTask, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::AttackTask3CRingWorker) == part_ring, !Base());
  // The unit burst and its starter run at the 3C twin fan's symbols.
  // The cone launcher runs at the first tracking turret's worker.
  const RecompiledFunction cone = &xrt::kit::Entry<&ConeLauncherTask, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::TrackingTurretWorker) == cone, !Base());
  const RecompiledFunction unit_burst_starter = &xrt::kit::Entry<&StartUnitBurstTask, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::StartUnitBurstTask) == unit_burst_starter, !Base());
  // The triple fan spawn's starter is the base library's alone: the others
  // carry only its worker.
  EXPECT_EQ(ThisImage().RoutineOf(sym::G2CTripleFanSpawnStarter) != nullptr, Base());
  // The others stand at the base workers that their starters install there.
  const struct {
    CodeSymbol worker;
    RecompiledFunction common;
  } versions[] = {
      {sym::G2CArcVolley, &xrt::kit::Entry<&SweepVolleyTaskA, &ThisImage>},
      {sym::G2CArcStream, &xrt::kit::Entry<&SweepVolleyTaskB, &ThisImage>},
      {sym::G2CTwinTurretFans, &xrt::kit::Entry<&RotatingFanTask, &ThisImage>},
      {sym::G2CAimedPairStream, &xrt::kit::Entry<&AimedBurstTaskA, &ThisImage>},
      {sym::G2CAimedStream, &xrt::kit::Entry<&AimedBurstTaskB, &ThisImage>},
      {sym::AttackTask3B1StreamWorker, &xrt::kit::Entry<&TwinGunTrackTask, &ThisImage>},
      {sym::AttackTask3B2FanWorker, &xrt::kit::Entry<&PartSpiralTask, &ThisImage>},
      {sym::AttackTask3B3AimedWorker, &xrt::kit::Entry<&PartGunTask, &ThisImage>},
      {sym::Composite3CVolleyStep, &xrt::kit::Entry<&SpinFanTaskWide, &ThisImage>},
      {sym::AttackTask3ASwayWorker, &xrt::kit::Entry<&SpinFanTaskNarrow, &ThisImage>},
      {sym::AttackTask3ATwinFanWorker, &xrt::kit::Entry<&TwinAimedBurstTask, &ThisImage>},
      {sym::AttackTask3AStagedFanWorker, &xrt::kit::Entry<&SweepingBurstTask, &ThisImage>},
      {sym::AttackTask3B6EmitterBurstWorker, &xrt::kit::Entry<&ScatterSpawnTask, &ThisImage>},
      {sym::AttackTask3B7LauncherWorker, &xrt::kit::Entry<&ObjectFanTask, &ThisImage>},
      {sym::SpeedRampBurstStarter, &xrt::kit::Entry<&LaggingAimBurstStarter, &ThisImage>},
      {sym::SpeedRampBurstWorker, &xrt::kit::Entry<&LaggingAimBurstTask, &ThisImage>},
  };
  for (const auto& v : versions) {
    ASSERT_NE(ThisImage().RoutineOf(v.worker), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(v.worker) == v.common, !Base());
  }
}

// The base build's 3B6 emitter burst and 3B7 launcher starters with the
// byte clear over dirty task memory: the base library's store the clear
// byte's words and install their own workers; the common libraries' are
// the scatter drop and object fan starters, with the set byte's words (the
// fourth character's shorter pause); the scatter drops run at the emitter
// burst's worker and the object fans at the launcher's. Neither flips the
// target player.
TEST_P(CommonAttackLibraries, ScatterAndLauncherStartersInstallTheLibrarysTasks) {
  using Words = std::vector<std::pair<uint32_t, int32_t>>;
  const int32_t side52 = FirstHalf() % 11 < 5 ? 1 : -1;
  struct Row {
    const char* name;
    CodeSymbol starter, base_worker, common_worker;
    std::vector<uint32_t> params;
    int draws;
    Words base_words, common_words;
  };
  const Words scatter = {{0, 0},   {4, 40}, {8, 4},   {12, 2},  {16, 0},      {20, 16}, {24, 8}, {28, 2},
                         {32, 256}, {36, 18}, {40, -8}, {44, 0}, {48, side52}, {52, 0},  {56, 0}};
  const Row rows[] = {
      {"3B6 emitter burst", sym::AttackTask3B6EmitterBurstStarter, sym::AttackTask3B6EmitterBurstWorker,
       sym::AttackTask3B6EmitterBurstWorker, {}, 1, scatter, scatter},
      {"3B7 launcher",
       sym::AttackTask3B7LauncherStarter,
       sym::AttackTask3B7LauncherWorker,
       sym::AttackTask3B7LauncherWorker,
       {7, 1, 3},
       0,
       {{0, 0},   {4, 14}, {8, 256}, {12, 0}, {16, 48},       {20, 0}, {24, 1},
        {28, 1},  {32, 32}, {36, 18}, {40, 1}, {44, 0x200000}, {48, 0}, {52, 3}},
       {{0, 0},   {4, 7},   {8, Vostik() ? 64 : 128}, {12, 0}, {16, 24},       {20, 0}, {24, 1},
        {28, 1},  {32, 32}, {36, 36},                 {40, 1}, {44, 0x200000}, {48, 0}, {52, 3}}},
  };
  SetPlayers(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    Poke<uint32_t>(object_ + 8, 1);
    SetSeed(kSeed);
    const uint32_t handle = Launch(row.starter, row.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)),
              Addr(Base() ? row.base_worker : row.common_worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), SeedAfter(kSeed, row.draws));
    for (const auto& [offset, value] : Base() ? row.base_words : row.common_words) {
      EXPECT_EQ(BlockWord(handle, offset), value) << "+" << offset;
    }
  }
}

// The group-2 and group-3 starters take the places of base-build starters
// that the drivers start: there the common libraries run them (installing
// their workers, with the full set of values while the player-state byte
// is clear) and the base library keeps its own starter and worker, which
// write the gentler values; neither hands the owner's target on.
TEST_P(CommonAttackLibraries, DriversStartTheLibrarysStarterAtEachPlace) {
  struct Place {
    const char* name;
    CodeSymbol driven, common;  // what the driver starts; the common starter there
    CodeSymbol base_worker, common_worker;
    std::vector<uint32_t> params;
    uint32_t offset;  // a word the two starters write differently
    int32_t base_value, common_value;
  };
  const Place places[] = {
      {"sway burst", sym::G2CAimedSweepStarter, sym::Group2AttackStarterA, sym::G2CAimedSweep,
       sym::Group2AttackWorkerA, {20, 0, 5}, 24, 8, 16},
      {"sway narrowing pairs", sym::G2CNarrowingPairsStarter, sym::G2CNarrowingPairsStarter, sym::G2CNarrowingPairs,
       sym::Group2AttackWorkerA, {20, 0, 3}, 8, 32, 16},
      {"volley burst", sym::QuadVolleyBurst2, sym::Group2AttackStarterB, sym::G2CSplitFanVolley,
       sym::Group2AttackWorkerB, {2, 1, 3}, 4, 40, 24},
      {"side volley", sym::StartSideVolleyTaskC, sym::Group3AttackStarterA, sym::AttackTask3B4TwoChannelWorker,
       sym::Group3AttackWorkerA, {0, 1, 3, 4}, 24, 4, 9},
      {"swing summon", sym::TrioSwingSummon0, sym::Group3AttackStarterB, sym::AttackTask3B7ScatterWorker,
       sym::Group3AttackWorkerB, {10}, 8, 80, 40},
      {"tour fire", sym::TrioTourFire0, sym::Group3AttackStarterC, sym::AttackTask3B7VeeWorker,
       sym::Group3AttackWorkerC, {10, 2, 1, 7, 44}, 8, 96, 32},
      {"swing side fire", sym::TrioSwingSideFire0, sym::Group3AttackStarterD, sym::AttackTask3B7SweepWorker,
       sym::Group3AttackWorkerD, {5, 1, 3}, 8, 40, 20},
  };
  SetPlayers(false);
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    EXPECT_EQ(Addr(place.driven), Addr(place.common));
    ASSERT_NE(ThisImage().RoutineOf(place.driven), nullptr);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetSeed(kSeed);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(place.driven, place.params);
    ASSERT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)),
              Addr(Base() ? place.base_worker : place.common_worker));
    EXPECT_EQ(BlockWord(handle, place.offset), Base() ? place.base_value : place.common_value);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  }
}

// The names under which the three-pattern unit's tour, volley and swing
// and the third family-B driver's pair and cover attacks start their
// sub-tasks are the family starters of the variant they run: started with
// the driver's words, each installs the worker and writes the block that
// the starter itself does in this library (the base build's worker named).
TEST_P(CommonAttackLibraries, DriversTaskNamesRunTheFamilyStarters) {
  struct Row {
    CodeSymbol driven, starter, base_worker;
    std::vector<uint32_t> params;  // the words the driver fills
    uint32_t bytes;                // the starter's block
  };
  const uint32_t minus1 = static_cast<uint32_t>(-1);
  const Row rows[] = {
      {sym::TrioTourFire1, sym::AttackTask3B6StreamStarter, sym::AttackTask3B6StreamWorker, {5, 1, 12}, 64},
      {sym::TrioTourFire2, sym::AttackTask3B5StreamStarter, sym::AttackTask3B5StreamWorker, {4, 1, 16}, 64},
      {sym::TrioTourSideFire1, sym::AttackTask3B6ArmStarter, sym::AttackTask3B6ArmWorker, {minus1, 1}, 76},
      {sym::TrioTourSummon1, sym::AttackTask3B6EmitterStarter, sym::AttackTask3B6EmitterWorker, {10}, 36},
      {sym::TrioTourSummon2, sym::AttackTask3B5EmitterStarter, sym::AttackTask3B5EmitterWorker, {10}, 36},
      {sym::TrioTourStream0, sym::AttackTask3B7SprayStarter, sym::AttackTask3B7SprayWorker, {0}, 60},
      {sym::TrioVolleyLaunch0, sym::AttackTask3B7LauncherStarter, sym::AttackTask3B7LauncherWorker, {8, 1, 2}, 56},
      {sym::TrioVolleyLaunch1, sym::AttackTask3B6VolleyStarter, sym::AttackTask3B6VolleyWorker, {8, 1, 3}, 56},
      {sym::TrioVolleyLaunch2, sym::AttackTask3B5VolleyStarter, sym::AttackTask3B5VolleyWorker, {0, 0, 4}, 56},
      {sym::TrioSwingSummon1, sym::AttackTask3B6EmitterBurstStarter, sym::AttackTask3B6EmitterBurstWorker, {}, 60},
      {sym::TrioSwingSummon2, sym::AttackTask3B5EmitterBurstStarter, sym::AttackTask3B5EmitterBurstWorker, {}, 60},
      {sym::TrioSwingSideFire1, sym::AttackTask3B6SweepStarter, sym::AttackTask3B6SweepWorker, {0, 1, 20}, 84},
      {sym::TrioSwingSideFire2, sym::AttackTask3B5SweepStarter, sym::AttackTask3B5SweepWorker, {0, 0, 16}, 84},
      {sym::StartPairVolleyTaskC, sym::AttackTask3B4AimedStarter, sym::AttackTask3B4AimedWorker, {30, 1, 4}, 80},
      {sym::StartCoverVolleyTask, sym::AttackTask3B4BodyShotStarter, sym::AttackTask3B4BodyShotWorker, {}, 60},
      {sym::StartTwinVolleyTaskC, sym::AttackTask3B4SubTaskStarter, sym::AttackTask3B4SubTaskWorker, {10, 1}, 68},
  };
  SetPlayers(false);
  // The routine word and the block's words that `starter` leaves over
  // dirty task memory.
  const auto start = [&](CodeSymbol starter, const Row& row) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetSeed(kSeed);
    const uint32_t handle = Launch(starter, row.params);
    EXPECT_EQ(starter_result_, 1u);
    std::vector<uint32_t> words{Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine))};
    for (uint32_t offset = 0; offset < row.bytes; offset += 4) words.push_back(BlockWord(handle, offset));
    return words;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "row " << &row - rows);
    ASSERT_NE(ThisImage().RoutineOf(row.driven), nullptr);
    const std::vector<uint32_t> own = start(row.starter, row);
    const std::vector<uint32_t> driven = start(row.driven, row);
    if (Base()) {
      EXPECT_EQ(driven[0], Addr(row.base_worker));
    }
    EXPECT_EQ(driven, own);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, CommonAttackLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

// The libraries that carry the tasks.
std::vector<const BuildDescriptor*> CarryingBuilds() {
  std::vector<const BuildDescriptor*> out;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b != &kSelaRuzareraBuild) out.push_back(b);
  }
  return out;
}

using CommonAttackValues = CommonAttackLibraries;

TEST_P(CommonAttackValues, StartersTakeTheLibrarysValues) {
  SetSeed(kSeed);
  const uint32_t b = Launch(sym::Group2AttackStarterB, {1, 2, 3});
  EXPECT_EQ(BlockWord(b, 8), Vostik() ? 20 : 28);
  const uint32_t a = Launch(sym::Group3AttackStarterA, {1, 2, 3, 4});
  EXPECT_EQ(BlockWord(a, 16), Vostik() ? 4 : 3);
  EXPECT_EQ(BlockWord(a, 60), Vostik() ? 12 : 2);
  EXPECT_EQ(BlockWord(a, 84), Vostik() ? 8 : 6);
  const uint32_t fan = Launch(sym::StartObjectFanTask, {1, 1, 1});
  EXPECT_EQ(BlockWord(fan, 8), Vostik() ? 64 : 128);
}

// The second sweep's longest burst and restart spread; the aimed shot's
// +18 and +20; the ring's marks; the spiral's +28.
TEST_P(CommonAttackValues, WorkersTakeTheLibrarysValues) {
  const uint32_t sweep = StartWorkerOn(sym::SweepVolleyTaskB, 80,
                                       {{4, -1}, {8, 5}, {16, 0}, {20, 0}, {24, 33}, {28, 1}, {36, 10}, {76, 1}});
  Run(sweep);  // the wait runs out: 33 volleys
  for (int i = 0; i < 33; ++i) Run(sweep);
  EXPECT_EQ(BlockWord(sweep, 20), 0);
  EXPECT_EQ(BlockWord(sweep, 24), Vostik() ? 34 : 29);
  EXPECT_EQ(BlockWord(sweep, 36), Vostik() ? 64 : 80);

  shots_.clear();
  const uint32_t aimed = StartWorkerOn(sym::AimedShotTask, 80, {{4, -1}, {16, 0}, {24, 2}, {64, 1}});
  Run(aimed);
  Run(aimed);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(Half(shots_[0].entry, 18), Vostik() ? 18 : 10);
  EXPECT_EQ(Half(shots_[0].entry, 20), Vostik() ? 6 : 12);

  shots_.clear();
  SetNoFire(true);
  const uint32_t ring = StartWorkerOn(sym::RingBurstTask, 68, {{4, -1}, {16, 0}, {24, 1}, {32, 5}, {44, 19}, {56, 3}});
  Run(ring);
  Run(ring);
  ASSERT_EQ(shots_.size(), Vostik() ? 16u : 0u);
  if (Vostik()) {
    EXPECT_EQ(Peek<uint8_t>(shots_[0].entry), 2);
    EXPECT_EQ(Half(shots_[0].entry, 26), 3);
    EXPECT_EQ(Half(shots_[0].entry, 28), -4);
    EXPECT_EQ(Half(shots_[0].entry, 16), -1);
  }

  shots_.clear();
  const uint32_t spiral = StartWorkerOn(sym::PartSpiralTask, 84, {{4, -1}, {16, 0}, {24, 1}, {32, 2}, {52, 1}});
  Run(spiral);
  Run(spiral);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(Half(shots_[0].entry, 28), Ambrel() ? 3 : 5);

  // The narrow spinning fan's first bullet: 40 units apart in the fourth
  // character's modules.
  shots_.clear();
  SetNoFire(false);
  const uint32_t fan = StartWorkerOn(sym::SpinFanTaskNarrow, 80, {{0, -1}, {20, 1}, {40, 100}, {48, 100}});
  Run(fan);
  Run(fan);
  ASSERT_EQ(shots_.size(), 10u);
  const int32_t w = (Sin(0) * 64) >> 22;
  // Each bullet's direction before the swing and its template +16, the
  // left muzzle's five first.
  using NarrowFan = std::vector<std::pair<int32_t, uint32_t>>;
  const NarrowFan narrow = Vostik() ? NarrowFan{{240, 3}, {200, 4}, {160, 3}, {280, 2}, {320, 3},
                                                {272, 2}, {232, 4}, {192, 2}, {312, 3}, {352, 2}}
                                    : NarrowFan{{248, 2}, {176, 3}, {128, 2}, {320, 3}, {368, 2},
                                                {264, 2}, {192, 3}, {144, 2}, {336, 3}, {384, 2}};
  for (size_t k = 0; k < narrow.size(); ++k) {
    EXPECT_EQ(shots_[k].angle, (narrow[k].first + (k < 5 ? w : -w)) & 0xFFFF) << k;
    EXPECT_EQ(shots_[k].template_words[4], narrow[k].second) << k;
  }

  // The twin burst's pair words: 11 and 14 in the first character's normal
  // module, 3 and 32 in the others.
  shots_.clear();
  const bool sela = GetParam() == &kSelaNormalBuild;
  const uint32_t twin = StartWorkerOn(sym::TwinAimedBurstTask, 64, {{0, -1}, {20, 1}});
  Run(twin);
  Run(twin);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(Half(shots_[1].entry, 18), sela ? 11 : 3);
  EXPECT_EQ(Half(shots_[1].entry, 20), sela ? 14 : 32);

  // The part ring: 12 pairs 42 apart, the pair's second bullet 21 on, in
  // the third character's modules; 32 pairs 16 apart, 8 on, elsewhere.
  shots_.clear();
  SetSeed(kSeed);
  Poke<int32_t>(area_ + 7052, 496);
  const uint32_t part_ring = StartWorkerOn(sym::PartRingBurstTask, 60, {});
  Run(part_ring);
  const int32_t s = static_cast<int32_t>(FirstHalf());
  ASSERT_EQ(shots_.size(), Ambrel() ? 24u : 64u);
  EXPECT_EQ(shots_[1].angle, (s + (Ambrel() ? 21 : 8)) & 0xFFFF);
  EXPECT_EQ(shots_[2].angle, (s + (Ambrel() ? 42 : 16)) & 0xFFFF);

  // The lagging burst's speed falls by 3 a shot in the third character's
  // modules and climbs by 3 elsewhere.
  shots_.clear();
  const uint32_t lagging = StartWorkerOn(sym::LaggingAimBurstTask, 60, {{0, -1}, {20, 2}, {36, 10}});
  for (int f = 0; f < 3; ++f) Run(lagging);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[1].speed, Ambrel() ? 7 : 13);

  // The cone launcher's pairs on an even pair count: the first pattern
  // still in the third character's modules, one faster with word +18 12
  // elsewhere.
  shots_.clear();
  const uint32_t cone = StartWorkerOn(sym::ConeLauncherTask, 92, {{0, 9}, {44, 256}, {60, 12}, {72, 1}});
  Run(cone);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].speed, Ambrel() ? 12 : 13);
  EXPECT_EQ(Half(shots_[0].entry, 18), Ambrel() ? 13 : 12);
}

// The group-2 and group-3 starters hand their tasks to workers that the
// library registers: from the next frame on the worker runs the block the
// starter filled, and its first volley comes when the block's countdowns
// say (a unit entry for the scatter, bullets for the others; the fourth
// character's fixed-aim pair fires one bullet a volley).
TEST_P(CommonAttackValues, GroupStartersHandOverToRegisteredWorkers) {
  struct HandOver {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int first_volley;
    size_t made, made_by_the_fourth_character;
  };
  const HandOver rows[] = {
      {"Group2A", sym::Group2AttackStarterA, sym::Group2AttackWorkerA, {7, 1, 2}, 32, 2, 2},
      {"Group2B", sym::Group2AttackStarterB, sym::Group2AttackWorkerB, {2, 1, 3}, 26, 6, 6},
      {"Group3A", sym::Group3AttackStarterA, sym::Group3AttackWorkerA, {0, 1, 3, 4}, 6, 1, 1},
      {"Group3B", sym::Group3AttackStarterB, sym::Group3AttackWorkerB, {8}, 6, 1, 1},
      {"Group3C", sym::Group3AttackStarterC, sym::Group3AttackWorkerC, {1, 2, 1, 7, 3}, 2, 2, 1},
      {"Group3D", sym::Group3AttackStarterD, sym::Group3AttackWorkerD, {0, 1, 5}, 18, 1, 1},
  };
  Record(sym::SpawnUnitEntry, 8);
  for (const HandOver& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(ThisImage().RoutineOf(row.worker), nullptr);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    shots_.clear();
    log_.clear();
    const uint32_t handle = Launch(row.starter, row.params);
    ASSERT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    for (int f = 1; f <= row.first_volley; ++f) Run(handle);
    // Nothing is made before the first volley.
    const std::vector<Logged> entries = Of(sym::SpawnUnitEntry);
    const size_t on_time = ShotsOn(row.first_volley).size() +
                           std::count_if(entries.begin(), entries.end(),
                                         [&](const Logged& l) { return l.frame == row.first_volley; });
    EXPECT_EQ(on_time, Vostik() ? row.made_by_the_fourth_character : row.made);
    EXPECT_EQ(shots_.size() + entries.size(), on_time);
  }
}

INSTANTIATE_TEST_SUITE_P(CarryingLibraries, CommonAttackValues, ::testing::ValuesIn(CarryingBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
