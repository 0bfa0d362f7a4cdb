#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

// One core's controller pair: its routines, where the core keeps the level
// (the tint follows it), the controller and its handle word and stop.
struct FadingRow {
  const char* name;
  CodeSymbol starter, fade;
  uint32_t level;
  CodeSymbol controller;
  AssemblyHandleSlot handle;
  CodeSymbol stop;
  CodeSymbol overlay_suspend;  // the run-state accessor of the overlay the controller is
};
const FadingRow kRows[] = {
    {"timed twin-block core", sym::StartFadingControllerA, sym::FadeControllerA, 7620, sym::PriorityControllerA,
     AssemblyTableSlot(kAssembly3OverlayHandle), sym::StopControllerA, sym::SuspendAssembly3Overlay},
    {"three-block core", sym::StartFadingControllerB, sym::FadeControllerB, 15584, sym::PriorityControllerB,
     AssemblyTableSlot(kAssembly4OverlayHandle), sym::StopControllerB, sym::SuspendAssembly4Overlay},
    {"two-block core", sym::StartFadingControllerC, sym::FadeControllerC, 9028, sym::PriorityControllerC,
     AssemblyTableSlot(kAssembly5OverlayHandle), sym::StopControllerC, sym::SuspendAssembly5Overlay},
};

class FadingControllerTest : public CoreSubTaskTest, public ::testing::WithParamInterface<FadingRow> {
 protected:
  FadingControllerTest() {
    for (const FadingRow& row : kRows) RegisterRoutine(ThisImage(), row.stop, [](PPCContext&, uint8_t*) {});
  }
  // The priority task of `handle`, or 0.
  uint32_t PriorityTaskOf(uint32_t handle) {
    for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
      const uint32_t entry = manager_ + offsetof(TaskManager, entries) + sizeof(PriorityTask) * i;
      if (Peek<uint16_t>(entry + offsetof(PriorityTask, handle)) == handle) return entry;
    }
    return 0;
  }
  int32_t Level() { return Work(GetParam().level); }
  // A pattern below r1 that a block handed on unzeroed would carry.
  void DirtyStack() {
    const auto sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }
};

TEST_P(FadingControllerTest, TheStarterLightsTheControllerInWhiteAndTurnsIntoTheFade) {
  const FadingRow& row = GetParam();
  SetWork(row.level, 3);
  SetWork(row.level + 4, 0x123456);
  SetWord(row.handle.symbol, 0xDEAD, row.handle.index);
  DirtyStack();
  const uint32_t task = Start(row.starter);
  EXPECT_EQ(RunTask(task), 1u);

  EXPECT_EQ(Level(), 255);
  EXPECT_EQ(Work(row.level + 4), 0x00FFFFFF);
  const uint32_t handle = WordAt(row.handle.symbol, row.handle.index);
  ASSERT_NE(handle, 0u);
  ASSERT_LT(handle, 0x10000u);
  const uint32_t controller = PriorityTaskOf(handle);
  ASSERT_NE(controller, 0u);
  EXPECT_EQ(Peek<uint32_t>(controller + offsetof(PriorityTask, routine)), Addr(row.controller));
  EXPECT_EQ(Peek<uint16_t>(controller + offsetof(PriorityTask, priority)), 30u);
  EXPECT_EQ(Peek<uint16_t>(controller + offsetof(PriorityTask, state)), 1u);
  // Tint first, then level; the rest of the block zeroed.
  const uint32_t params = controller + offsetof(PriorityTask, parameters);
  EXPECT_EQ(Peek<uint32_t>(params), work_ + row.level + 4);
  EXPECT_EQ(Peek<uint32_t>(params + 4), work_ + row.level);
  for (uint32_t i = 8; i < kTaskParameterSize; i += 4) {
    EXPECT_EQ(Peek<uint32_t>(params + i), 0u) << i;
  }
  EXPECT_EQ(RoutineOf(task), Addr(row.fade));
  EXPECT_TRUE(CallsOf(row.stop).empty());
}

// From 255 the level falls by 8 a run for 31 runs; the 32nd run takes it
// below 0, stores 0, stops the controller and ends the task.
TEST_P(FadingControllerTest, TheFadeLowersTheLevelThenStopsTheControllerAndEnds) {
  const FadingRow& row = GetParam();
  const uint32_t task = Start(row.starter);
  RunTask(task);
  std::vector<int32_t> levels;
  int ended = 0;
  for (int run = 1; run <= 40 && ended == 0; ++run) {
    if (RunTask(task) == 0) {
      ended = run;
    } else {
      levels.push_back(Level());
    }
  }
  EXPECT_EQ(ended, 32);
  ASSERT_EQ(levels.size(), 31u);
  EXPECT_EQ(levels.front(), 247);
  EXPECT_EQ(levels.back(), 7);
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(Work(row.level + 4), 0x00FFFFFF);
  EXPECT_FALSE(Running(task));
  const auto stops = CallsOf(row.stop);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].r[0], manager_);
}

// Others may move the level: the fade goes on from there, and a level of 8
// or less ends it on the next run.
TEST_P(FadingControllerTest, TheFadeGoesOnFromALevelOthersMoved) {
  const FadingRow& row = GetParam();
  struct Case {
    int32_t level;
    uint32_t result;
    int32_t after;
  };
  for (const Case& k : {Case{100, 1, 92}, Case{9, 1, 1}, Case{8, 0, 0}, Case{-50, 0, 0}}) {
    SCOPED_TRACE(k.level);
    const uint32_t task = Start(row.starter);
    RunTask(task);
    SetWork(row.level, k.level);
    EXPECT_EQ(RunTask(task), k.result);
    EXPECT_EQ(Level(), k.after);
    EXPECT_EQ(Running(task), k.result == 1);
    if (k.result == 1) Call<uint32_t>(sym::KillTask20, manager_, task);
  }
}

// With all 30 priority tasks in use the handle word takes 0 and the fade
// runs its course all the same.
TEST_P(FadingControllerTest, AFullPriorityListLeavesHandleZeroAndTheFadeRuns) {
  const FadingRow& row = GetParam();
  for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
    ASSERT_NE(Call<uint32_t>(sym::CreatePriorityTask, manager_, 1u, 0x1000u, 0u), 0u);
  }
  SetWord(row.handle.symbol, 0xDEAD, row.handle.index);
  const uint32_t task = Start(row.starter);
  EXPECT_EQ(RunTask(task), 1u);
  EXPECT_EQ(WordAt(row.handle.symbol, row.handle.index), 0u);
  EXPECT_EQ(RoutineOf(task), Addr(row.fade));
  EXPECT_EQ(RunToEnd(task), 32);
  EXPECT_EQ(CallsOf(row.stop).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cores, FadingControllerTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FadingRow>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ' || ch == '-') ch = '_';
                           }
                           return name;
                         });

// In every library a controller is its core's assembly overlay: the
// handle its starter keeps is the word that the overlay's run-state
// accessor and the controller's own stop read, so both find the task.
class FadingControllerLibraryTest : public CoreSubTaskTest,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FadingControllerLibraryTest() : CoreSubTaskTest(*GetParam()) {}
  uint32_t ControllerState() {
    const uint32_t entry = Peek<uint32_t>(manager_ + offsetof(TaskManager, head));
    return entry == 0 ? ~0u : Peek<uint16_t>(entry + offsetof(PriorityTask, state));
  }
};

TEST_P(FadingControllerLibraryTest, TheOverlaysAccessorAndTheStopFindTheController) {
  for (const FadingRow& row : kRows) {
    SCOPED_TRACE(row.name);
    for (CodeSymbol accessor : {row.overlay_suspend, row.stop}) {
      const uint32_t task = Start(row.starter);
      RunTask(task);
      ASSERT_EQ(ControllerState(), 1u);
      Call(accessor, manager_);
      EXPECT_EQ(ControllerState(), 0u);
      Call<uint32_t>(sym::KillTask20, manager_, task);
      Call(sym::ClearPriorityList, manager_);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, FadingControllerLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
