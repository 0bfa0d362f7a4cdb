// The fourth character's task starters on the owner's own task manager:
// each fills its block, steps the generator as often as it says and
// switches its task; the unit's break entry switches off the unit's hit
// entry and raises the break signal; a task without room in the task
// memory installs nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using ExpectedWords = std::vector<std::pair<uint32_t, int32_t>>;

class FourthCharacterStarters : public sub_task_tests::SubTaskTest {
 protected:
  FourthCharacterStarters() : SubTaskTest(kVostikNormalBuild) {
    // The installed routines are doubles that count their frames.
    for (const CodeSymbol worker : {sym::Group5AttackWorker, sym::FamilyATaskWorker, sym::CompositeBBreakPhase1}) {
      RegisterRoutine(ThisImage(), worker, [this](PPCContext& ctx, uint8_t*) {
        ++worker_frames_;
        ctx.r3 = 1;
      });
    }
  }

  uint32_t Record5(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord5, manager_, handle); }
  uint32_t Routine5(uint32_t handle) { return Peek<uint32_t>(Record5(handle) + offsetof(TaskRecord, routine)); }
  int32_t BlockWord5(uint32_t handle, uint32_t offset) {
    return Peek<int32_t>(Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u) + offset);
  }
  // Starts `starter` on the 5-pool on dirty task memory and runs it once.
  uint32_t Launch5(CodeSymbol starter) {
    const uint32_t hog = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u);
    const uint32_t dirty = Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 120u);
    for (uint32_t i = 0; i < 32; ++i) Poke<uint32_t>(dirty + 4 * i, 0xDEADBEEF);
    Call<uint32_t>(sym::KillTask5, manager_, hog);
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), 0u);
    EXPECT_NE(handle, 0u);
    GuestContext c = Guest();
    const uint32_t record = Record5(handle);
    starter_result_ = c.Call<uint32_t>(Routine5(handle), object_, manager_, handle,
                                       record + offsetof(TaskRecord, parameters));
    return handle;
  }

  int worker_frames_ = 0;
};

TEST_F(FourthCharacterStarters, Group5AttackFillsItsBlockAndFlipsTheTargetEachStart) {
  const int32_t r = static_cast<int32_t>(SeedAfter(kStarterSeed, 1) >> 16 & 1);
  // Started twice on one owner: its target goes from 0 to 1 and back.
  for (const uint32_t target : {0u, 1u}) {
    SCOPED_TRACE(target);
    const uint32_t task = LaunchStarter(sym::Group5AttackStarter, sym::Group5AttackWorker, {77u}, false, target, 1);
    const ExpectedWords words = {{0, 0},   {4, 128}, {8, 0},   {12, 3},  {16, 0}, {20, 77},
                         {32, r},  {36, 256}, {44, 58}, {48, 0}, {52, 0}};
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(task, offset), value) << offset;
    // The words it doesn't fill keep what the task memory held.
    for (const uint32_t offset : {24u, 28u, 40u}) EXPECT_EQ(Peek<uint32_t>(Block(task) + offset), 0xDEADBEEFu);
    Run(task);
    EXPECT_EQ(worker_frames_, static_cast<int>(target) + 1);
  }
}

TEST_F(FourthCharacterStarters, FamilyATaskFillsItsBlockInTheFivePoolAndLeavesTheOwner) {
  Poke<uint32_t>(object_ + 8, 1);
  SetSeed(kStarterSeed);
  const uint32_t task = Launch5(sym::StartSalvoPhaseThreeA);
  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Routine5(task), Addr(sym::FamilyATaskWorker));
  EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, 1));
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  const int32_t r = static_cast<int32_t>(SeedAfter(kStarterSeed, 1) >> 16 & 1);
  const ExpectedWords words = {{0, 0},  {4, 0},  {16, 0}, {20, 48}, {24, 40}, {28, 0}, {32, 8},
                       {36, 0}, {40, 3}, {44, 3}, {48, 3},  {52, r},  {56, 0}};
  for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord5(task, offset), value) << offset;
  // The words the worker writes before it reads them (+8) or never uses
  // (+12) keep what the task memory held.
  for (const uint32_t offset : {8u, 12u}) {
    EXPECT_EQ(static_cast<uint32_t>(BlockWord5(task, offset)), 0xDEADBEEFu) << offset;
  }
}

TEST_F(FourthCharacterStarters, UnitStageEntryStopsTheHitsRaisesTheSignalAndLeavesTheBox) {
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked);
    const uint32_t entry = Alloc(40), shape = Alloc(100);
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(entry + 28, shape);
    Poke<int32_t>(shape + offsetof(HitShape, params) + offsetof(HitShapeParams, extent_up), 12);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<uint32_t>(area_ + 9736, linked ? entry : 0);
    SetWord(sym::BreakUpSignal, 0);
    SetSeed(kStarterSeed);
    // Started at the common starter's symbol, which the unit's phase end
    // starts: the fourth character's entry runs there.
    const uint32_t task = Launch5(sym::StartCompositeBBreakPhase1);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Routine5(task), Addr(sym::CompositeBBreakPhase1));
    EXPECT_EQ(BlockWord5(task, 0), 0);
    EXPECT_EQ(static_cast<uint32_t>(BlockWord5(task, 4)), 0xDEADBEEFu);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), linked ? 0u : 1u);
    EXPECT_EQ(Peek<int32_t>(shape + offsetof(HitShape, params) + offsetof(HitShapeParams, extent_up)), 12);
    EXPECT_EQ(WordAt(sym::BreakUpSignal), 1u);
    EXPECT_EQ(Seed(), kStarterSeed);
    Call<uint32_t>(sym::KillTask5, manager_, task);
  }
}

// Without room in the task memory a starter writes nothing, installs, flips
// or raises nothing and ends its task at once: the fourth character's own
// starters and the salvo cycle's bursting phase, whose common starter these
// libraries run, alike.
TEST_F(FourthCharacterStarters, AStarterWithoutTaskMemoryEndsItsTask) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    bool pool5;
  };
  const Row rows[] = {
      {"group-5 attack", sym::Group5AttackStarter, false},
      {"family-A task", sym::StartSalvoPhaseThreeA, true},
      {"unit stage entry", sym::StartCompositeBBreakPhase1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const CodeSymbol alloc : {sym::AllocTaskMemory5, sym::AllocTaskMemory30}) {
      RegisterRoutine(ThisImage(), alloc, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    }
    const uint32_t entry = Alloc(40);
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(area_ + 9736, entry);
    Poke<uint32_t>(object_ + 8, 0);
    SetWord(sym::BreakUpSignal, 0);
    const uint32_t parameters = Alloc(80);
    const uint32_t handle = Call<uint32_t>(row.pool5 ? sym::StartTask5 : sym::StartTask30, manager_,
                                           Addr(row.starter), parameters);
    ASSERT_NE(handle, 0u);
    GuestContext c = Guest();
    EXPECT_EQ(c.Call<uint32_t>(Addr(row.starter), object_, manager_, handle, parameters), 0u);
    EXPECT_EQ(row.pool5 ? Record5(handle) : Record30(handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(WordAt(sym::BreakUpSignal), 0u);
    EXPECT_EQ(worker_frames_, 0);
  }
}

// What the starters install is shared with the other modules: the attack
// worker is the swinging pair's, the family-A routine the salvo cycle's
// third phase of its first member, whose common starter is the family-A
// starter.
class FourthCharacterInstalledRoutines : public ModuleTest {
 protected:
  FourthCharacterInstalledRoutines() : ModuleTest(kVostikNormalBuild) {}
};

TEST_F(FourthCharacterInstalledRoutines, TheWorkersAreTheSharedOnes) {
  ExpectSameRoutine(sym::Group5AttackWorker, sym::SwingingPairWorker);
  ExpectSameRoutine(sym::FamilyATaskWorker, sym::SalvoPhaseThreeA);
  ExpectSameRoutine(sym::FamilyATaskStarter, sym::StartSalvoPhaseThreeA);
}

}  // namespace
}  // namespace orvane::module
