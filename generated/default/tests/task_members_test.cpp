/*
 * Checks single task routines by calling them on raw guest blocks and looking at the bytes, calls
 * and results they leave. Blocks are filled with known patterns first, so that fields a routine
 * must not touch can be told from those it sets. Heap blocks are used where a test asks whether
 * the memory is still live.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/task_group.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Byte offset in the task of the word that holds the address of the current state routine.
constexpr uint32_t kStateRoutineWord = 72;

using TaskMembersTest = MainImageTest;

TEST_F(TaskMembersTest, TheStateStepRunsTheStoredRoutineWithItsArgumentsAndResult) {
  for (CodeSymbol step : {sym::StateMachineTask_Update, sym::StateMachineTask_Update2}) {
    SCOPED_TRACE(Addr(step));
    const uint32_t task = Alloc(96);
    std::vector<std::string> runs;
    // Captured by reference: it is still 0 when the first routine is made and gets its address
    // before any step runs.
    uint32_t second = 0;
    const uint32_t first = NewRoutine([&](PPCContext& ctx, uint8_t*) {
      runs.push_back("first");
      EXPECT_EQ(uint32_t(ctx.r3), task);
      EXPECT_EQ(uint32_t(ctx.r4), 0x1234u);
      EXPECT_EQ(ctx.f1, 2.5);
      Poke<uint32_t>(task + kStateRoutineWord, second);  // moves on
      ctx.r3 = 0x77;
    });
    second = NewRoutine([&](PPCContext& ctx, uint8_t*) {
      runs.push_back("second");
      ctx.r3 = 0x88;
    });
    Poke<uint32_t>(task + kStateRoutineWord, first);

    // Only the task is passed through Call, so these two registers must reach the stored routine
    // unchanged.
    ctx().r4 = 0x1234;
    ctx().f1 = 2.5;
    EXPECT_EQ(Call<uint32_t>(step, task), 0x77u);
    EXPECT_THAT(runs, ElementsAre("first")) << "the successor waits for the next step";
    EXPECT_EQ(Call<uint32_t>(step, task), 0x88u);
    EXPECT_THAT(runs, ElementsAre("first", "second"));
  }
}

TEST_F(TaskMembersTest, TheEmptyDestructorOnlyInstallsTheTaskTable) {
  const uint32_t task = HeapAlloc(24);
  // Each byte holds its own offset, so a stray write after the table word shows up along with its
  // place.
  for (uint32_t i = 4; i < 24; ++i) Poke<uint8_t>(task + i, uint8_t(i));
  Call(sym::Task_EmptyDestructor, task);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::Task_vtable));
  for (uint32_t i = 4; i < 24; ++i) ASSERT_EQ(Peek<uint8_t>(task + i), uint8_t(i)) << i;
  EXPECT_TRUE(IsLiveBlock(task));
}

TEST_F(TaskMembersTest, StepAndFinishEndsFinishedWhateverTheStepDid) {
  const uint32_t task = NewProbe(4, 72);
  // The step leaves the task suspended, which proves that the finished state is written after the
  // step returns.
  OnSlot(task, kTaskGroupSlotStep, [this, task](PPCContext&, uint8_t*) { Poke<int32_t>(task + 8, kTaskSuspended); });
  Call(sym::Task_StepAndFinish, task);
  EXPECT_THAT(SlotsCalledOn(task), ElementsAre(int(kTaskGroupSlotStep)));
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskFinished);
}

TEST_F(TaskMembersTest, ASignalTaskIsDoneWhenMarkedOrDeleted) {
  const uint32_t task = HeapAlloc(28);
  // Bytes still 0xEE after construction were not written: the words at offsets 4 and 16 stay,
  // while 12, 24 and 25 become 0.
  for (uint32_t i = 0; i < 28; ++i) Poke<uint8_t>(task + i, 0xEE);
  EXPECT_EQ(Call<uint32_t>(sym::SignalTask_SignalTask, task, 0xABCD), task);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::SignalTask_vtable));
  EXPECT_EQ(Peek<uint32_t>(task + 4), 0xEEEEEEEEu) << "the list's link is the list's";
  EXPECT_EQ(Peek<int32_t>(task + 8), kTaskRunning);
  EXPECT_EQ(Peek<uint8_t>(task + 12), 0);
  EXPECT_EQ(Peek<uint32_t>(task + 16), 0xEEEEEEEEu);
  EXPECT_EQ(Peek<uint32_t>(task + 20), 0xABCDu);
  EXPECT_EQ(Peek<uint8_t>(task + 24), 0);
  EXPECT_EQ(Peek<uint8_t>(task + 25), 0);

  Call(sym::SignalTask_MarkDone, task);
  EXPECT_EQ(Peek<uint8_t>(task + 25), 1);

  struct Case {
    const char* name;
    uint32_t flags;
    bool freed;
  };
  for (const Case& test : {Case{"destroyed in place", 0, false}, Case{"deleted", 1, true}}) {
    SCOPED_TRACE(test.name);
    const uint32_t signal = HeapAlloc(28);
    Call(sym::SignalTask_SignalTask, signal, 1);
    EXPECT_EQ(Call<uint32_t>(sym::SignalTask_DeletingDestructor, signal, test.flags), signal);
    EXPECT_EQ(IsLiveBlock(signal), !test.freed);
    // Fields are read only when flags is 0, since with flags 1 the block has been freed.
    // Destruction in place also sets the byte at offset 25, the same one that MarkDone sets.
    if (!test.freed) {
      EXPECT_EQ(Peek<uint8_t>(signal + 25), 1);
      EXPECT_EQ(Peek<uint32_t>(signal), Addr(sym::Task_vtable));
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
