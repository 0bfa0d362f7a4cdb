/*
 * Checks how lists, groups and deferred actions of the task model work together in guest memory.
 * Probe tasks are linked into sequence or parallel lists, an update, draw or delete routine is
 * called, and the recorded slot calls are compared with the tasks still linked. A task group holds
 * one list of each kind: its queue runs in order and holds back the group's own step, while its
 * lasting children run on each update. Deferred actions are tasks that change a target when a list
 * reaches them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/routine_task.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Shared by the suites below. In the lists the state is at offset 8, the head at 16 and the tail
// link at 20; in a task the next link is at 4, the state at 8 and the hidden byte at 12.
class TaskModelTest : public MainImageTest {
 protected:
  // The task model is seeded before a derived fixture or a test body builds any list or group.
  TaskModelTest() { SeedTaskModel(); }

  uint32_t NewList(DataSymbol vtable, bool finish_when_empty = false) {
    const uint32_t list = Alloc(sizeof(TaskList));
    GuestContext c = Guest();
    ConstructList(c, gp<TaskList>(list), vtable);
    // Written after construction, so that the constructor cannot replace the value the test asked
    // for.
    Poke<uint8_t>(list + 14, finish_when_empty ? 1 : 0);
    return list;
  }
  uint32_t NewChild(int32_t state = kTaskRunning, bool hidden = false) {
    const uint32_t task = NewProbe(3, sizeof(Task));
    Poke<int32_t>(task + 8, state);
    Poke<uint8_t>(task + 12, hidden ? 1 : 0);
    return task;
  }
  // Links without going through the image's append routine, so the list tests do not depend on
  // TaskList_Append, which ListLinking checks on its own.
  void Link(uint32_t list, uint32_t task) { LinkAtTail(gp<TaskList>(list), gp<Task>(task)); }
  std::vector<uint32_t> Children(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t t = Peek<uint32_t>(list + 16); t; t = Peek<uint32_t>(t + 4)) out.push_back(t);
    return out;
  }
  // The result is the address of a link word, not of a task: list + 16 for an empty list,
  // otherwise the last task's address plus 4.
  uint32_t Tail(uint32_t list) { return Peek<uint32_t>(list + 20); }
  // (child index, slot) of every probe call on the given tasks, in order.
  std::vector<std::pair<int, int>> Log(const std::vector<uint32_t>& tasks) {
    std::vector<std::pair<int, int>> log;
    for (const auto& call : calls()) {
      for (size_t i = 0; i < tasks.size(); ++i) {
        // Slot 0 is the deleting destructor, slot 1 the update and slot 2 the draw. Calls that did
        // not come through a probe slot are dropped.
        if (call.slot >= 0 && call.r[0] == tasks[i]) log.emplace_back(int(i), call.slot);
      }
    }
    return log;
  }
};

struct SequenceCase {
  std::string name;
  std::vector<int32_t> states;
  // Holds one entry per child, at the same index as states; the value is what the child's own
  // update writes to its state.
  std::vector<int32_t> state_after_update;  // -1: unchanged
  std::vector<std::pair<int, int>> calls;
  std::vector<int> remaining;
};

class SequenceListPass : public TaskModelTest, public ::testing::WithParamInterface<SequenceCase> {};

// The queue has one active child at a time. A child that is finished or suspended gives way to the
// next within the same call, and the pass ends at the first child still running after its update.
TEST_P(SequenceListPass, RunsOnlyTheFirstRunningChild) {
  const SequenceCase& p = GetParam();
  const uint32_t list = NewList(sym::SequenceList_vtable);
  std::vector<uint32_t> children;
  for (size_t i = 0; i < p.states.size(); ++i) {
    children.push_back(NewChild(p.states[i]));
    Link(list, children.back());
    if (p.state_after_update[i] >= 0) {
      // The child's address and new state are captured by value, because the vector and the loop
      // index change before the handler runs.
      OnSlot(children.back(), 1, [this, self = children.back(), s = p.state_after_update[i]](PPCContext&, uint8_t*) {
        Poke<int32_t>(self + 8, s);
      });
    }
  }
  Call(sym::SequenceList_Update, list);
  EXPECT_THAT(Log(children), ElementsAreArray(p.calls));
  std::vector<uint32_t> expected;
  for (int i : p.remaining) expected.push_back(children[size_t(i)]);
  EXPECT_THAT(Children(list), ElementsAreArray(expected));
  EXPECT_EQ(Tail(list), expected.empty() ? list + 16 : expected.back() + 4);
}

// With states 0, 0, 0 and child 0 set to 2 by its update, the log is update 0, delete 0, update 1;
// child 2 waits behind child 1. A child in state 1 leaves the queue with no slot 0 call, unlike in
// a parallel list, which keeps it linked.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceListPass,
    ::testing::Values(
        SequenceCase{"FirstOfThreeRuns", {0, 0, 0}, {-1, -1, -1}, {{0, 1}}, {0, 1, 2}},
        SequenceCase{"FinishedFirstStartsTheNextInTheSameFrame", {0, 0, 0}, {2, -1, -1},
                     {{0, 1}, {0, 0}, {1, 1}}, {1, 2}},
        SequenceCase{"SuspendedChildLeavesTheQueueUndeleted", {0, 0}, {1, -1}, {{0, 1}, {1, 1}}, {1}},
        SequenceCase{"ParkedChildIsDroppedWithoutUpdate", {1, 0}, {-1, -1}, {{1, 1}}, {1}},
        SequenceCase{"AllFinishedEmptiesTheQueue", {0, 2}, {2, -1}, {{0, 1}, {0, 0}, {1, 0}}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TaskModelTest, EmptySequenceListFinishesWhenAsked) {
  for (bool finish : {false, true}) {
    const uint32_t list = NewList(sym::SequenceList_vtable, finish);
    Call(sym::SequenceList_Update, list);
    EXPECT_EQ(Tail(list), list + 16);
    // Without the flag an empty queue stays running, so tasks can still be queued on it later.
    EXPECT_EQ(Peek<int32_t>(list + 8), finish ? kTaskFinished : kTaskRunning);
  }
}

enum class Op { kRemove, kAppend, kPrepend };

struct LinkCase {
  std::string name;
  int initial;  // tasks in the list before the operation
  Op op;
  int task;     // index of the task operated on (initial: a new one)
  std::vector<int> order;
};

class ListLinking : public TaskModelTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ListLinking, KeepsHeadAndTailLinkConsistent) {
  const LinkCase& p = GetParam();
  const uint32_t list = NewList(sym::ParallelList_vtable);
  std::vector<uint32_t> tasks;
  // Makes one task more than gets linked. The task at index initial is therefore the new one for
  // append and prepend, and the absent one for a remove.
  for (int i = 0; i <= p.initial; ++i) tasks.push_back(NewChild());
  for (int i = 0; i < p.initial; ++i) Link(list, tasks[size_t(i)]);
  const uint32_t task = tasks[size_t(p.task)];
  switch (p.op) {
    case Op::kRemove:
      Call(sym::TaskList_Remove, list, task);
      break;
    case Op::kAppend:
      Call(sym::TaskList_Append, list, task);
      break;
    case Op::kPrepend:
      Call(sym::TaskList_Prepend, list, task);
      break;
  }
  std::vector<uint32_t> expected;
  for (int i : p.order) expected.push_back(tasks[size_t(i)]);
  EXPECT_THAT(Children(list), ElementsAreArray(expected));
  // The tail link is checked apart from the chain, because a walk from the head would look right
  // even if the tail still pointed into a removed task.
  EXPECT_EQ(Tail(list), expected.empty() ? list + 16 : expected.back() + 4);
  EXPECT_TRUE(calls().empty()) << "linking frees nothing";
}

// RemoveLastMovesTail starts with 0, 1, 2 and removes 2, so the tail link must fall back to task
// 1's next word. RemoveMiddleKeepsTail removes 1, and the tail link stays at task 2's next word.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListLinking,
    ::testing::Values(LinkCase{"AppendToEmpty", 0, Op::kAppend, 0, {0}},
                      LinkCase{"AppendAtTail", 2, Op::kAppend, 2, {0, 1, 2}},
                      LinkCase{"PrependToEmptyMovesTail", 0, Op::kPrepend, 0, {0}},
                      LinkCase{"PrependKeepsTail", 2, Op::kPrepend, 2, {2, 0, 1}},
                      LinkCase{"RemoveOnlyRestoresTailToHead", 1, Op::kRemove, 0, {}},
                      LinkCase{"RemoveLastMovesTail", 3, Op::kRemove, 2, {0, 1}},
                      LinkCase{"RemoveMiddleKeepsTail", 3, Op::kRemove, 1, {0, 2}},
                      LinkCase{"RemoveFirst", 3, Op::kRemove, 0, {1, 2}},
                      LinkCase{"RemoveAbsentChangesNothing", 2, Op::kRemove, 2, {0, 1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TaskModelTest, DrawChildrenSkipsHiddenAndDrawFirstOnlyTheHead) {
  const uint32_t parallel = NewList(sym::ParallelList_vtable);
  const uint32_t sequence = NewList(sym::SequenceList_vtable);
  // The third task is finished but not hidden and is still drawn: drawing goes by the hidden byte
  // at offset 12, not by the state.
  const std::vector<uint32_t> p = {NewChild(0, false), NewChild(0, true), NewChild(2, false)};
  const std::vector<uint32_t> s = {NewChild(0, true), NewChild(0, false)};
  for (uint32_t t : p) Link(parallel, t);
  for (uint32_t t : s) Link(sequence, t);
  Call(sym::TaskList_DrawChildren, parallel, 7u);
  // The second task is visible, yet it is not drawn, because only the head of a sequence is
  // considered.
  Call(sym::SequenceList_DrawFirst, sequence, 7u);
  EXPECT_THAT(Log(p), ElementsAre(std::pair{0, 2}, std::pair{2, 2}));
  EXPECT_TRUE(Log(s).empty()) << "a hidden head hides the whole queue";
  // The draw argument has to reach each drawn child as its second argument.
  for (const auto& call : calls()) EXPECT_EQ(call.r[1], 7u);
}

TEST_F(TaskModelTest, DeleteAllDeletesEveryChildAndEmptiesTheList) {
  const uint32_t list = NewList(sym::ParallelList_vtable);
  // One child each in the running, suspended and finished state: DeleteAll must not choose by
  // state as an update does.
  const std::vector<uint32_t> tasks = {NewChild(), NewChild(1), NewChild(2)};
  for (uint32_t t : tasks) Link(list, t);
  Call(sym::TaskList_DeleteAll, list);
  EXPECT_THAT(Log(tasks), ElementsAre(std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}));
  for (const auto& call : calls()) EXPECT_EQ(call.r[1], kDeleteObject);
  EXPECT_EQ(Peek<uint32_t>(list + 16), 0u);
  EXPECT_EQ(Tail(list), list + 16);
}

TEST_F(TaskModelTest, DestroyedListTakesTheBareTablesAndDeletesItsTasks) {
  const uint32_t list = NewList(sym::ParallelList_vtable);
  const uint32_t task = NewChild();
  Link(list, task);
  // The destructor runs in place, so the list's table word can still be read afterwards. It ends
  // as the plain task table, while the child gets its single slot 0 call.
  Call(sym::TaskList_Destructor, list);
  EXPECT_THAT(SlotsCalledOn(task), ElementsAre(0));
  EXPECT_EQ(Peek<uint32_t>(list), Addr(sym::Task_vtable));
}

// The classes built on the task group that keep a table of their own give
// it the group's four operations: deleting destructor, update, draw, step.
TEST_F(TaskModelTest, OwnGroupTablesHaveRoomForTheGroupOperations) {
  // Four table entries of 4 bytes each, so 16 bytes.
  constexpr uint32_t kGroupTableSize = 4 * 4;
  for (const DataSymbol table : {sym::StorageCheckTask_vtable, sym::LeaderboardReadFlow_vtable,
                                 sym::EntryDownloadFlow_vtable, sym::BackdropLayer_vtable}) {
    EXPECT_TRUE(HasOwnRoom(ThisImage(), Addr(table), kGroupTableSize)) << ThisImage().NameAt(Addr(table));
  }
}

// Adds groups built by the image's own constructor. They come from the heap and hold a sequence
// list at offset 16 and a parallel list at offset 44, so group + 16 and group + 44 can be passed
// wherever a list is expected.
class TaskGroupTest : public TaskModelTest {
 protected:
  uint32_t NewGroup() {
    const uint32_t group = HeapAlloc(sizeof(TaskGroup));
    Call(sym::TaskGroup_TaskGroup, group);
    return group;
  }
  // The group is not a probe, so its step cannot be found by slot number. The fourth table entry,
  // at byte 12, gives the address to look for in the call records.
  uint32_t StepSlot() { return Peek<uint32_t>(Addr(sym::TaskGroup_vtable) + 12); }
};

// Each embedded list takes 28 bytes, hence 16 and 44. Adding the list's own offsets gives heads at
// 32 and 60, tail links at 36 and 64, and the bytes at 29 and 57. The tail links hold addresses
// inside the group, so a group cannot be moved by copying its bytes.
TEST_F(TaskGroupTest, ConstructsBothListsInPlace) {
  const uint32_t group = NewGroup();
  EXPECT_EQ(Peek<uint32_t>(group), Addr(sym::TaskGroup_vtable));
  EXPECT_EQ(Peek<uint32_t>(group + 16), Addr(sym::SequenceList_vtable));
  EXPECT_EQ(Peek<uint32_t>(group + 44), Addr(sym::ParallelList_vtable));
  EXPECT_EQ(Peek<uint32_t>(group + 36), group + 32);
  EXPECT_EQ(Peek<uint32_t>(group + 64), group + 60);
  EXPECT_EQ(Peek<uint8_t>(group + 29), 1);
  EXPECT_EQ(Peek<uint8_t>(group + 57), 1);
}

// The first update finds the queue empty and runs the step, then the lasting child. The second
// finds a queued task and runs that in place of the step; the lasting child is updated both times.
TEST_F(TaskGroupTest, StepRunsOnlyWhileNoActionIsQueued) {
  const uint32_t group = NewGroup();
  const uint32_t queued = NewChild();
  const uint32_t lasting = NewChild();
  Link(group + 44, lasting);
  Call(sym::TaskGroup_Update, group);
  Link(group + 16, queued);
  Call(sym::TaskGroup_Update, group);
  std::vector<std::string> order;
  for (const auto& call : calls()) {
    if (call.address == StepSlot()) order.push_back("step");
    if (call.r[0] == queued && call.slot == 1) order.push_back("queued");
    if (call.r[0] == lasting && call.slot == 1) order.push_back("lasting");
  }
  EXPECT_THAT(order, ElementsAre("step", "lasting", "queued", "lasting"));
}

TEST_F(TaskGroupTest, DrawsQueuedActionsOverTheLastingChildren) {
  const uint32_t group = NewGroup();
  const uint32_t queued = NewChild();
  const uint32_t lasting = NewChild();
  // The queued task is linked first on purpose: the draw order must come from the lists, not from
  // the order of linking.
  Link(group + 16, queued);
  Link(group + 44, lasting);
  Call(sym::TaskGroup_Draw, group, 0u);
  EXPECT_THAT(Log({lasting, queued}), ElementsAre(std::pair{0, 2}, std::pair{1, 2}));
}

TEST_F(TaskGroupTest, QueuedHideActsWhenTheTaskBeforeItFinishes) {
  const uint32_t group = NewGroup();
  const uint32_t running = NewChild();
  const uint32_t target = NewChild();
  const uint32_t after = NewChild();
  Link(group + 16, running);
  Link(group + 16, Call<uint32_t>(sym::NewHideTask, target));
  Link(group + 16, after);
  // The hide action sits behind a task that is still running, so this pass must leave the target
  // visible.
  Call(sym::TaskGroup_Update, group);
  EXPECT_EQ(Peek<uint8_t>(target + 12), 0);
  Poke<int32_t>(running + 8, kTaskFinished);
  // Leaves only the second pass in the records, so the single slot 1 call on the last task is
  // known to come from it.
  ClearCalls();
  Call(sym::TaskGroup_Update, group);
  EXPECT_EQ(Peek<uint8_t>(target + 12), 1);
  EXPECT_THAT(Children(group + 16), ElementsAre(after));
  EXPECT_THAT(SlotsCalledOn(after), ElementsAre(1)) << "the next action starts in the same pass";
}

// The routine task runs, ends and is deleted within one update, and still the step is not called
// in that update although the queue is empty at its end. The step count goes from 0 to 1 only with
// the next update.
TEST_F(TaskGroupTest, RoutineTaskHoldsTheStepUntilItsRoutineHasRun) {
  const uint32_t group = NewGroup();
  const uint32_t target = NewChild();
  GuestContext c = Guest();
  const gp<RoutineTask> task = NewRoutineTask(c, 1, target, sym::Task_Hide);
  ASSERT_TRUE(task);
  EXPECT_EQ(Peek<uint32_t>(task.address()), Addr(sym::RoutineTask_vtable));
  EXPECT_EQ(task->param, 1u);
  EXPECT_EQ(task->routine, Addr(sym::Task_Hide));
  Link(group + 16, task.address());
  Call(sym::TaskGroup_Update, group);
  EXPECT_EQ(Peek<uint8_t>(target + 12), 1) << "the routine ran on its target";
  EXPECT_TRUE(Children(group + 16).empty()) << "the task ended and was deleted";
  EXPECT_FALSE(IsLiveBlock(task.address()));
  EXPECT_EQ(std::count_if(calls().begin(), calls().end(), [&](const auto& call) { return call.address == StepSlot(); }), 0);
  Call(sym::TaskGroup_Update, group);
  EXPECT_EQ(std::count_if(calls().begin(), calls().end(), [&](const auto& call) { return call.address == StepSlot(); }), 1);
}

TEST_F(TaskGroupTest, RoutineTaskGivesItsRoutinesResultAndNeedsMemory) {
  const uint32_t target = NewChild();
  uint32_t seen = 0;
  const uint32_t routine = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    seen = uint32_t(ctx.r3);
    ctx.r3 = 0x1234;
  });
  GuestContext c = Guest();
  const gp<RoutineTask> task = NewRoutineTask(c, 0, target, sym::Task_Hide);
  // Swaps in a routine of the test's own, to see the first argument it is given and to have a
  // result that Invoke must hand back.
  task->routine = routine;
  EXPECT_EQ(Call<uint32_t>(sym::RoutineTask_Invoke, task.address()), 0x1234u);
  EXPECT_EQ(seen, target);
  // Set up after the first task is built, since that task needs memory of its own. From here the
  // factory must give a null pointer.
  xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
  EXPECT_FALSE(NewRoutineTask(c, 0, target, sym::Task_Hide));
}

struct DeferredCase {
  CodeSymbol factory;
  uint32_t offset;
  uint32_t before;
  uint32_t after;
  // Size in bytes of the field the action changes: 4 for the state at offset 8, 1 for the hidden
  // byte at offset 12.
  uint32_t width;
};

class DeferredActions : public TaskModelTest, public ::testing::WithParamInterface<DeferredCase> {};

TEST_P(DeferredActions, ActOnTheirTargetWhenRun) {
  const DeferredCase& p = GetParam();
  const uint32_t list = NewList(sym::ParallelList_vtable);
  // The starting value goes to the state for a 4-byte case. For a 1-byte case the state is running
  // and the value goes to the hidden byte on the next line.
  const uint32_t target = NewChild(int32_t(p.width == 4 ? p.before : 0));
  if (p.width == 1) Poke<uint8_t>(target + 12, uint8_t(p.before));
  // The factory only builds the task; the target changes when the list's update reaches it.
  Link(list, Call<uint32_t>(p.factory, target));
  Call(sym::ParallelList_Update, list);
  // The hidden flag is read as a single byte, so the bytes after it cannot affect the comparison.
  const uint32_t value = p.width == 1 ? Peek<uint8_t>(target + p.offset) : Peek<uint32_t>(target + p.offset);
  EXPECT_EQ(value, p.after);
  EXPECT_TRUE(Children(list).empty()) << "the callback finishes and is deleted in the same pass";
}

// For NewResumeTask the target starts with state 1, the action's update writes 0, and the 4-byte
// read at offset 8 must give 0.
INSTANTIATE_TEST_SUITE_P(Cases, DeferredActions,
                         ::testing::Values(DeferredCase{sym::NewHideTask, 12, 0, 1, 1},
                                           DeferredCase{sym::NewShowTask, 12, 1, 0, 1},
                                           DeferredCase{sym::NewFinishTask, 8, 0, 2, 4},
                                           DeferredCase{sym::NewSuspendTask, 8, 0, 1, 4},
                                           DeferredCase{sym::NewResumeTask, 8, 1, 0, 4}));

// Two lists take part: one is the target to be cleared, the other carries the task. The task keeps
// the routine's address at offset 24, so running it amounts to calling TaskList_DeleteAll on the
// target.
TEST_F(TaskModelTest, DeleteAllTaskClearsItsListWhenRun) {
  const uint32_t target = NewList(sym::ParallelList_vtable);
  const uint32_t child = NewChild();
  Link(target, child);
  const uint32_t task = Call<uint32_t>(sym::NewDeleteAllTask, target);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::CallbackTask_vtable));
  EXPECT_EQ(Peek<uint32_t>(task + 24), Addr(sym::TaskList_DeleteAll));
  const uint32_t list = NewList(sym::ParallelList_vtable);
  Link(list, task);
  Call(sym::ParallelList_Update, list);
  EXPECT_THAT(SlotsCalledOn(child), ElementsAre(0));
  EXPECT_EQ(Peek<uint32_t>(target + 16), 0u);
}

TEST_F(TaskModelTest, FactoriesGiveZeroWithoutMemory) {
  // Allocated before the allocator starts to fail, so only the factories meet the failure.
  const uint32_t target = NewChild();
  xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
  EXPECT_EQ(Call<uint32_t>(sym::NewDeleteAllTask, target), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::NewHideTask, target), 0u);
}

TEST_F(TaskModelTest, LayerStartsHiddenWithItsSize) {
  Poke<float>(Addr(sym::ZeroFloat), 0.0f);
  const uint32_t layer = Alloc(sizeof(Layer));
  Call(sym::Layer_Layer, layer);
  EXPECT_EQ(Peek<uint32_t>(layer), Addr(sym::Layer_vtable));
  EXPECT_EQ(Peek<uint8_t>(layer + 12), 1);
  EXPECT_EQ(Peek<float>(layer + 72), 0.0f);
  const uint32_t sized = Alloc(sizeof(Layer));
  ByValue<Vec2> size{};
  size.value.x = 320.0f;
  size.value.y = 240.0f;
  // The size goes by value, and its x and y must land in the two floats at offsets 72 and 76. Both
  // constructors leave the hidden byte set, so a layer is not drawn by its list until it is shown.
  Call(sym::Layer_LayerWithSize, sized, size);
  EXPECT_EQ(Peek<float>(sized + 72), 320.0f);
  EXPECT_EQ(Peek<float>(sized + 76), 240.0f);
  EXPECT_EQ(Peek<uint8_t>(sized + 12), 1);
}

TEST_F(TaskModelTest, RootGroupRegistersItselfAndKeepsTheWordWhenDestroyed) {
  const uint32_t group = HeapAlloc(sizeof(TaskGroup));
  Call(sym::RootTaskGroup_RootTaskGroup, group);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CurrentRootGroup)), group);
  EXPECT_EQ(Peek<uint32_t>(group), Addr(sym::RootTaskGroup_vtable));
  // The flag makes the destructor free the block as well, which is why the group is taken from the
  // heap.
  Call(sym::RootTaskGroup_DeletingDestructor, group, kDeleteObject);
  EXPECT_FALSE(IsLiveBlock(group));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CurrentRootGroup)), group);
}

}  // namespace
}  // namespace orvane::main_image
