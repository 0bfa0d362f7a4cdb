/*
 * Runs the routines that switch priority tasks on and off through a stored handle word, and those
 * that start such tasks and fill those words. The base fixture makes three tasks and reaches them
 * by walking the manager's linked list in guest memory. Switch tests put a handle in a word, call
 * the routine and compare the states of the whole list, so a write to the wrong task shows.
 * Starter tests go the other way, from the filled word to the task.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An object with a claimed task manager and three priority tasks made by the
// task manager itself.
class OwnTaskTest : public ModuleTest {
 protected:
  // The handles are kept in creation order, which is also the list order the expectations rely on:
  // handles_[0], [1] and [2] belong to priorities 10, 30 and 50. New tasks are in state 1, which
  // the tests that do not call SetStates depend on.
  explicit OwnTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    routine_ = NewRoutine();
    for (uint32_t priority : {10u, 30u, 50u}) {
      const uint32_t parameters = Words({priority, 0xC0FFEE});
      handles_.push_back(
          Call<uint32_t>(sym::CreatePriorityTask, manager_, priority, routine_, parameters));
    }
  }
  // The tasks of the priority list in list order, as (handle, state, first
  // parameter word).
  std::vector<std::vector<uint32_t>> List() {
    std::vector<std::vector<uint32_t>> out;
    // The word at 8840 is the head of the list and the first word of each task links to the next;
    // 0 ends the walk. Handle and state are halfwords, the parameter is a full word.
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      out.push_back({Peek<uint16_t>(at + 92), Peek<uint16_t>(at + 96), Peek<uint32_t>(at + 12)});
    }
    return out;
  }
  std::vector<uint32_t> States() {
    std::vector<uint32_t> out;
    for (const auto& task : List()) out.push_back(task[1]);
    return out;
  }
  void SetStates(uint32_t state) {
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      Poke<uint16_t>(at + 96, static_cast<uint16_t>(state));
    }
  }

  uint32_t object_ = 0, manager_ = 0, routine_ = 0;
  std::vector<uint32_t> handles_;
};

struct AccessorCase {
  std::string name;
  CodeSymbol accessor;
  AssemblyHandleSlot handle_word;
  uint32_t state;  // the state it writes
};

class OwnTaskAccessorTest : public OwnTaskTest,
                            public ::testing::WithParamInterface<AccessorCase> {};

TEST_P(OwnTaskAccessorTest, WritesTheStateOfTheTaskItsWordNames) {
  const AccessorCase& p = GetParam();
  // The starting state is the opposite of the one to be written: 1 when the routine writes 0, and
  // 0 when it writes 1. With equal values a routine that did nothing would pass.
  const uint32_t before = p.state == 0 ? 1 : 0;
  SetStates(before);
  // Only the low 16 bits of the word are the handle.
  SetWord(p.handle_word.symbol, 0xABCD0000 | handles_[1], p.handle_word.index);
  Call(p.accessor, manager_, p.state);
  // Only the middle task may change: for state 0 the list reads 1, 0, 1. A routine that took the
  // whole word for the handle would find no task and leave 1, 1, 1.
  EXPECT_EQ(States(), (std::vector<uint32_t>{before, p.state, before}));
}

TEST_P(OwnTaskAccessorTest, ChangesNothingWithoutItsTask) {
  const AccessorCase& p = GetParam();
  const uint32_t before = p.state == 0 ? 1 : 0;
  SetStates(before);
  const std::vector<uint32_t> unchanged = {before, before, before};
  // Never made (or cleared), no longer in the list, and a list whose count
  // says it is empty.
  SetWord(p.handle_word.symbol, 0, p.handle_word.index);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), unchanged);
  SetWord(p.handle_word.symbol, handles_[2] + 100, p.handle_word.index);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), unchanged);
  SetWord(p.handle_word.symbol, handles_[0], p.handle_word.index);
  // The halfword at 5836 is the task count. The handle is valid and the tasks stay linked, so
  // List() still sees all three; the routine has to go by the count to change nothing.
  Poke<uint16_t>(manager_ + 5836, 0);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), unchanged);
}

// Each row ties a routine to the handle word it reads and the state it leaves. The row names
// become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Accessors, OwnTaskAccessorTest,
    ::testing::Values(
        AccessorCase{"SuspendType1a1Overlay", sym::SuspendType1a1OverlayTask,
                     sym::Type1a1OverlayTaskHandle, 0},
        AccessorCase{"SetType1a1BaseRunning", sym::SetOwnTaskStateA, sym::Type1a1BaseTaskHandle, 1},
        AccessorCase{"SetType1a1BaseSuspended", sym::SetOwnTaskStateA, sym::Type1a1BaseTaskHandle,
                     0},
        AccessorCase{"SuspendType1a8Overlay", sym::SuspendType1a8OverlayTask,
                     sym::Type1a8OverlayTaskHandle, 0},
        AccessorCase{"ResumeType1a8Overlay", sym::ResumeType1a8OverlayTask,
                     sym::Type1a8OverlayTaskHandle, 1},
        AccessorCase{"SuspendType1a8Base", sym::SuspendType1a8BaseTask, sym::Type1a8BaseTaskHandle,
                     0},
        AccessorCase{"SuspendType1a11Overlay", sym::SuspendType1a11OverlayTask,
                     sym::Type1a11OverlayTaskHandle, 0},
        AccessorCase{"ResumeType1a11Overlay", sym::ResumeType1a11OverlayTask,
                     sym::Type1a11OverlayTaskHandle, 1},
        AccessorCase{"SuspendType1a11Base", sym::SetOwnTaskStateB, sym::Type1a11BaseTaskHandle, 0},
        AccessorCase{"SuspendTintedUnitA", sym::SuspendUnitPriorityTaskA, sym::TintedUnitATaskHandle, 0},
        AccessorCase{"ResumeTintedUnitA", sym::ResumeUnitPriorityTaskA, sym::TintedUnitATaskHandle, 1},
        AccessorCase{"SuspendTintedUnitB", sym::SuspendUnitPriorityTaskB, sym::TypeTaskHandleB, 0},
        AccessorCase{"ResumeTintedUnitB", sym::ResumeUnitPriorityTaskB, sym::TypeTaskHandleB, 1},
        // Unit C keeps its picture handle in the second of its type words.
        AccessorCase{"SuspendTintedUnitC", sym::SuspendUnitPriorityTaskC, {sym::UnitCTypeGlobals, 1}, 0},
        AccessorCase{"ResumeTintedUnitC", sym::ResumeUnitPriorityTaskC, {sym::UnitCTypeGlobals, 1}, 1},
        AccessorCase{"SuspendTintedUnitD", sym::SuspendUnitPriorityTaskD, AssemblyTableSlot(kAssembly1OverlayHandle), 0},
        AccessorCase{"StopControllerA", sym::StopControllerA, AssemblyTableSlot(kAssembly3OverlayHandle), 0},
        AccessorCase{"StopControllerB", sym::StopControllerB, AssemblyTableSlot(kAssembly4OverlayHandle), 0},
        AccessorCase{"ResumeControllerB", sym::ResumeControllerB, AssemblyTableSlot(kAssembly4OverlayHandle), 1},
        AccessorCase{"StopControllerC", sym::StopControllerC, AssemblyTableSlot(kAssembly5OverlayHandle), 0},
        AccessorCase{"ColourEffectOn", sym::SetPriorityEffectOn, sym::PriorityEffectHandle, 1},
        AccessorCase{"ColourEffectOff", sym::SetPriorityEffectOff, sym::PriorityEffectHandle, 0},
        AccessorCase{"ColourEffectOffB", sym::SetPriorityEffectOffB, sym::PriorityEffectHandleB, 0},
        AccessorCase{"StopLayerB1", sym::StopLayerPriorityTask, sym::LayerHandleB1, 0}),
    [](const auto& info) { return info.param.name; });

// The fade channels' handles are the type-4A instances' words of the
// assembly handle table: a channel's switch reads its own word only.
TEST_F(OwnTaskTest, FadeChannelSwitchReadsItsChannelsHandleWord) {
  // Three neighbouring words hold three different handles, so reading another channel's word would
  // stop the wrong task. The last one has its upper half filled to check that only the low 16 bits
  // are used.
  SetWord(sym::AssemblyHandleWords, handles_[0], kAssembly4AHandle0);
  SetWord(sym::AssemblyHandleWords, handles_[1], kAssembly4AHandle0 + 1);
  SetWord(sym::AssemblyHandleWords, 0xABCD0000 | handles_[2], kAssembly4AHandle0 + 2);
  Call(sym::StopFadeChannel, manager_, 2u);
  EXPECT_EQ(States(), (std::vector<uint32_t>{1, 1, 0}));
  Call(sym::StopFadeChannel, manager_, 0u);
  EXPECT_EQ(States(), (std::vector<uint32_t>{0, 1, 0}));
}

// A started task's handle, priority and first parameter words, found by the
// handle word its starter filled.
struct StartedTask {
  uint32_t routine, priority;
  std::vector<uint32_t> words;
};

class OwnTaskStarterTest : public OwnTaskTest {
 protected:
  explicit OwnTaskStarterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : OwnTaskTest(build) {}
  // Finds a task by handle and copies its routine at 8, its priority at 94 and the requested
  // number of parameter words from 12 on. The argument is compared at full width with a 16-bit
  // handle, so a starter that left anything in the upper half of its word finds no task here. Zero
  // words will do when only the routine matters.
  StartedTask Started(uint32_t handle, uint32_t words) {
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      if (Peek<uint16_t>(at + 92) != handle) continue;
      StartedTask task{Peek<uint32_t>(at + 8), Peek<uint16_t>(at + 94), {}};
      for (uint32_t i = 0; i < words; ++i) task.words.push_back(Peek<uint32_t>(at + 12 + 4 * i));
      return task;
    }
    ADD_FAILURE() << "no task with handle " << handle;
    return {};
  }
  // A plain base address: the tests that use it compare sums such as work_ + 26044, which is
  // 0x00A065BC, and read nothing behind it themselves.
  uint32_t work_ = 0x00A00000;
};

TEST_F(OwnTaskStarterTest, FadeChannelTaskNamesItsChannelsWordsAndKeepsItsHandle) {
  Call(sym::StartFadeChannel, manager_, work_, 1u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly4AHandle0), 0u);
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly4AHandle0 + 2), 0u);
  const StartedTask task = Started(WordAt(sym::AssemblyHandleWords, kAssembly4AHandle0 + 1), 4);
  EXPECT_EQ(task.routine, Addr(sym::FadeChannelController));
  EXPECT_EQ(task.priority, 40u);
  EXPECT_EQ(task.words, (std::vector<uint32_t>{work_ + 26044, work_ + 26032, work_ + 26056, 0}));
}

// In every library a channel's task is kept in the type-4A instance's word
// of the assembly handle table, whatever the library places.
class FadeChannelLibraryTest : public OwnTaskStarterTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() is static and gtest sets the parameter before it builds the fixture, so it can
  // already choose the build for the base class.
  FadeChannelLibraryTest() : OwnTaskStarterTest(*GetParam()) {}
};

TEST_P(FadeChannelLibraryTest, TheChannelsTaskIsTheTypeFourAInstancesHandle) {
  Call(sym::StartFadeChannel, manager_, work_, 2u);
  const StartedTask task = Started(WordAt(sym::AssemblyHandleWords, kAssembly4AHandle0 + 2), 1);
  EXPECT_EQ(task.routine, Addr(sym::FadeChannelController));
}

INSTANTIATE_TEST_SUITE_P(Libraries, FadeChannelLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(OwnTaskStarterTest, LayerTasksKeepTheirHandles) {
  Call(sym::StartLayerPriorityTasks, manager_, work_);
  const StartedTask first = Started(WordAt(sym::LayerHandleB1), 2);
  EXPECT_EQ(first.routine, Addr(sym::LayerRoutineB1));
  EXPECT_EQ(first.priority, 30u);
  EXPECT_EQ(first.words, (std::vector<uint32_t>{work_ + 34428, 0}));
  const StartedTask second = Started(WordAt(sym::LayerHandleB2), 1);
  EXPECT_EQ(second.routine, Addr(sym::LayerRoutineB2));
  EXPECT_EQ(second.priority, 30u);
}

TEST_F(OwnTaskStarterTest, Type1a11BaseAndCompanionKeepTheirHandles) {
  const uint32_t companion = Call<uint32_t>(sym::StartOwnerPriorityTasksB, manager_, work_);
  EXPECT_EQ(companion, WordAt(sym::Type1a11CompanionTaskHandle));
  const StartedTask base = Started(WordAt(sym::Type1a11BaseTaskHandle), 2);
  EXPECT_EQ(base.routine, Addr(sym::Type1a11DrawTask));
  EXPECT_EQ(base.priority, 30u);
  EXPECT_EQ(base.words, (std::vector<uint32_t>{work_ + 9856, 0}));
  EXPECT_EQ(Started(companion, 0).routine, Addr(sym::GuestReturnOneIdleTask));
}

TEST_F(OwnTaskStarterTest, Type1a11OverlayIsWhiteAtTheLevelTheFadeWordHolds) {
  // The creator writes into the owner's work area, so this one is memory of
  // the test's own.
  const uint32_t work = Alloc(9888);
  // The block is just long enough: the colour word at 9884 is its last. The level at 9880 is set
  // beforehand because the creator must keep it, while the colour is the creator's to fill in.
  Poke<uint32_t>(work + 9880, 0x7F);
  const uint32_t overlay = Call<uint32_t>(sym::CreateType1a11OverlayTask, manager_, work);
  EXPECT_EQ(overlay, WordAt(sym::Type1a11OverlayTaskHandle));
  EXPECT_EQ(Peek<uint32_t>(work + 9884), 0x00FFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(work + 9880), 0x7Fu);
  const StartedTask task = Started(overlay, 2);
  EXPECT_EQ(task.routine, Addr(sym::Type1a11DrawTask));
  EXPECT_EQ(task.priority, 30u);
  EXPECT_EQ(task.words, (std::vector<uint32_t>{work + 9884, work + 9880}));
}

TEST_F(OwnTaskTest, StateTakesTheLowHalfOfItsArgument) {
  SetWord(sym::Type1a1BaseTaskHandle, handles_[0]);
  // The upper half of the argument is not zero, so 0x00010002 has to arrive as 2 in the state
  // halfword.
  Call(sym::SetOwnTaskStateA, manager_, 0x00010002u);
  EXPECT_EQ(States(), (std::vector<uint32_t>{2, 1, 1}));
}

TEST_F(OwnTaskTest, SuspendedInstanceSkipsFramesAndResumesInPlace) {
  SetWord(sym::Type1a11OverlayTaskHandle, handles_[1]);
  // Taken while all three tasks are in state 1. The comparison after the resume covers order,
  // handles, states and first parameters, so suspending must not unlink or move the task.
  const std::vector<std::vector<uint32_t>> list = List();
  Call(sym::SuspendType1a11OverlayTask, manager_);
  Call(sym::RunTasks, object_, manager_);
  EXPECT_EQ(CallsTo(routine_), 2u);
  Call(sym::ResumeType1a11OverlayTask, manager_);
  EXPECT_EQ(List(), list);
  Call(sym::RunTasks, object_, manager_);
  // The count is a running total: 2 calls in the run with the middle task suspended, then 3 in the
  // next, make 5.
  EXPECT_EQ(CallsTo(routine_), 5u);
}

}  // namespace
}  // namespace orvane::module
