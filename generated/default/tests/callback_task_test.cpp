// The callback task over the real task lists and groups: when its routine
// runs, what it leaves behind, and the routines it is given.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Tests share two records filled by the guest routines built here: log_ keeps the order in which
// routines ran, and targets_ keeps the argument each logging routine received. Tests clear log_
// between updates so that an expectation covers one pass only.
class CallbackTaskTest : public MainImageTest {
 protected:
  CallbackTaskTest() { SeedTaskClasses(); }

  uint32_t NewGroup() {
    const uint32_t group = HeapAlloc(sizeof(TaskGroup));
    Call(sym::TaskGroup_TaskGroup, group);
    return group;
  }
  // A heap task that logs its updates and draws under `name` and frees
  // itself when deleted.
  uint32_t NewChild(const std::string& name) {
    // No constructor runs on this block, so the table, the state and the hidden flag are all
    // written by hand. The task starts running and visible, and its logging update never changes
    // its state, so it stays in its list until a test finishes it or a callback deletes it.
    const uint32_t task = HeapAlloc(sizeof(Task));
    const uint32_t table = Alloc(12);
    // The three words of the table are the deleting destructor at 0, the update at 4 and the draw
    // at 8.
    Poke<uint32_t>(table, FreeingDestructor());
    Poke<uint32_t>(table + 4, NewRoutine([this, name](PPCContext&, uint8_t*) { log_.push_back(name); }));
    Poke<uint32_t>(table + 8, NewRoutine([this, name](PPCContext&, uint8_t*) { log_.push_back("draw " + name); }));
    Poke<uint32_t>(task, table);
    Poke<int32_t>(task + offsetof(Task, state), kTaskRunning);
    Poke<uint8_t>(task + offsetof(Task, hidden), 0);
    return task;
  }
  // Returns the guest address of the new task, or 0 when its allocation fails. The task is not
  // linked anywhere; a test appends it to a list or calls its update directly.
  uint32_t NewCallback(uint32_t target, uint32_t routine) {
    return Call<uint32_t>(sym::NewCallbackTask, target, routine);
  }
  uint32_t NewCallback(uint32_t target, CodeSymbol routine) { return NewCallback(target, Addr(routine)); }
  // A routine that logs `name` and the target it was given.
  uint32_t LoggingRoutine(const std::string& name) {
    // The name is captured by value because the routine runs long after the caller's string is
    // gone. The target arrives as the first guest argument, in r3.
    return NewRoutine([this, name](PPCContext& ctx, uint8_t*) {
      log_.push_back(name);
      targets_.push_back(static_cast<uint32_t>(ctx.r3));
    });
  }
  // Both lists are embedded in the group, so these give addresses inside the group's own block,
  // not pointers read from it.
  static uint32_t First(uint32_t group) { return group + offsetof(TaskGroup, sequence); }
  static uint32_t Second(uint32_t group) { return group + offsetof(TaskGroup, parallel); }
  void Append(uint32_t list, uint32_t task) { LinkAtTail(gp<TaskList>(list), gp<Task>(task)); }
  int32_t State(uint32_t task) { return Peek<int32_t>(task + offsetof(Task, state)); }

  std::vector<std::string> log_;
  std::vector<uint32_t> targets_;
};

TEST_F(CallbackTaskTest, NewTaskBindsTargetAndRoutineAndWaitsUnlinked) {
  const uint32_t routine = LoggingRoutine("routine");
  // The target is an arbitrary number, not an object. That works because the logging routine only
  // records it and never reads through it.
  const uint32_t task = NewCallback(0x1234, routine);
  ASSERT_NE(task, 0u);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::CallbackTask_vtable));
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(CallbackTask, target)), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(CallbackTask, routine)), routine);
  EXPECT_EQ(State(task), kTaskRunning);
  EXPECT_EQ(Peek<uint8_t>(task + offsetof(Task, hidden)), 0);
  EXPECT_TRUE(log_.empty()) << "nothing runs before a list reaches the task";

}

TEST_F(CallbackTaskTest, FailedAllocationGivesNoTask) {
  // The argument picks which allocation fails, here the first, which leaves the callback task
  // without a block.
  xrt::testkit::FailingAllocator fail(1);
  EXPECT_EQ(NewCallback(0x1234, LoggingRoutine("routine")), 0u);
}

TEST_F(CallbackTaskTest, UpdateRunsTheRoutineOnceWithTheTargetThenFinishes) {
  const uint32_t task = NewCallback(0x5678, LoggingRoutine("routine"));
  // Called directly with the task in no list, so the finished state seen below is set by the
  // update itself.
  Call(sym::CallbackTask_Update, task);
  EXPECT_THAT(log_, ElementsAre("routine"));
  EXPECT_THAT(targets_, ElementsAre(0x5678u));
  EXPECT_EQ(State(task), kTaskFinished);
}

TEST_F(CallbackTaskTest, FirstListRunsCallbacksOnlyOnceTheTaskAheadHasFinished) {
  const uint32_t group = NewGroup();
  const uint32_t worker = NewChild("worker");
  // Order matters in this list: a task gets its turn only after those ahead of it have finished,
  // so the worker has to go in first.
  Append(First(group), worker);
  Append(First(group), NewCallback(1, LoggingRoutine("first")));
  Append(First(group), NewCallback(2, LoggingRoutine("second")));

  Call(sym::TaskGroup_Update, group);
  EXPECT_THAT(log_, ElementsAre("worker"));

  log_.clear();
  // The worker never finishes by itself, so the test sets its state. The next update then passes
  // it, runs the first callback, which finishes at once, and goes on to the second.
  Poke<int32_t>(worker + offsetof(Task, state), kTaskFinished);
  Call(sym::TaskGroup_Update, group);
  EXPECT_THAT(log_, ElementsAre("first", "second")) << "both callbacks run in the same update";
  EXPECT_THAT(targets_, ElementsAre(1u, 2u));
  EXPECT_EQ(Peek<uint32_t>(First(group) + offsetof(TaskList, head)), 0u) << "and are freed after their turns";
}

TEST_F(CallbackTaskTest, DeletionTakesEffectWhenTheTargetsListIsNextUpdated) {
  struct Row {
    std::string name;
    bool target_in_earlier_group;
    bool deleted_this_frame;
  };
  // In the first row the holder is updated before the asker, so the target has had its turn when
  // the request arrives and lives until the next frame. In the second row the asker goes first,
  // and the holder's list finds the request in the same frame.
  for (const Row& row : {Row{"list updated earlier this frame", true, false},
                         Row{"list updated later this frame", false, true}}) {
    SCOPED_TRACE(row.name);
    log_.clear();
    // Two groups updated in order from one parallel list; the callback sits
    // in the first list of `asker`, the target in the second list of the
    // other group.
    const uint32_t frame = HeapAlloc(sizeof(TaskList));
    GuestContext c = Guest();
    ConstructList(c, gp<TaskList>(frame), sym::ParallelList_vtable);
    const uint32_t asker = NewGroup();
    const uint32_t holder = NewGroup();
    Append(frame, row.target_in_earlier_group ? holder : asker);
    Append(frame, row.target_in_earlier_group ? asker : holder);
    const uint32_t target = NewChild("target");
    Append(Second(holder), target);
    // The routine is the ordinary delete request of a task, called with the target as its object.
    // It only marks the target; the list that holds the target frees it.
    Append(First(asker), NewCallback(target, sym::Task_RequestDelete));

    Call(sym::ParallelList_Update, frame);
    EXPECT_EQ(!IsLiveBlock(target), row.deleted_this_frame);
    // A second frame settles both rows: the target is gone and unlinked, whichever group came
    // first.
    Call(sym::ParallelList_Update, frame);
    EXPECT_FALSE(IsLiveBlock(target));
    EXPECT_EQ(Peek<uint32_t>(Second(holder) + offsetof(TaskList, head)), 0u);
  }
}

TEST_F(CallbackTaskTest, TwoCallbacksOnOneTargetBothRunAndADoubleDeletionIsHarmless) {
  const uint32_t group = NewGroup();
  const uint32_t target = NewChild("target");
  Append(Second(group), target);
  Append(First(group), NewCallback(target, sym::Task_RequestDelete));
  // Both callbacks run while the first list is updated, before the second list frees anything, so
  // the second request still reaches a live task.
  Append(First(group), NewCallback(target, sym::Task_RequestDelete));

  Call(sym::TaskGroup_Update, group);
  EXPECT_TRUE(log_.empty()) << "the target's deletion comes before its turn";
  EXPECT_FALSE(IsLiveBlock(target));
  EXPECT_EQ(Peek<uint32_t>(First(group) + offsetof(TaskList, head)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Second(group) + offsetof(TaskList, head)), 0u);
}

TEST_F(CallbackTaskTest, PauseStopsUpdatesAndHideStopsDrawing) {
  struct Row {
    std::string name;
    std::vector<CodeSymbol> routines;
    // What one update followed by one draw should log once the callbacks have taken effect.
    std::vector<std::string> frame;
  };
  for (const Row& row : {Row{"Pause", {sym::Task_Pause}, {"draw target"}},
                         Row{"Hide", {sym::Task_Hide}, {"target"}},
                         Row{"Pause then Resume", {sym::Task_Pause, sym::Task_Resume}, {"target", "draw target"}},
                         Row{"Hide then Show", {sym::Task_Hide, sym::Task_Show}, {"target", "draw target"}}}) {
    SCOPED_TRACE(row.name);
    const uint32_t group = NewGroup();
    const uint32_t target = NewChild("target");
    Append(Second(group), target);
    // Callbacks finish on their first update, so a pair such as Pause and Resume runs in order
    // within a single group update.
    for (CodeSymbol routine : row.routines) Append(First(group), NewCallback(target, routine));
    Call(sym::TaskGroup_Update, group);  // the callbacks run before the second list
    // The settling update may already have logged the target, as in the Hide row, so the log is
    // emptied before the measured frame.
    log_.clear();

    Call(sym::TaskGroup_Update, group);
    Call(sym::TaskGroup_Draw, group, 0u);
    EXPECT_EQ(log_, row.frame);
    EXPECT_TRUE(IsLiveBlock(target)) << "neither routine deletes";
  }
}

TEST_F(CallbackTaskTest, PausingASecondListHoldsItsChildrenUntilResumed) {
  const uint32_t group = NewGroup();
  const uint32_t child = NewChild("child");
  const uint32_t worker = NewChild("worker");
  Append(Second(group), child);
  // The target here is the second list itself, not a child. The list takes the same pause and
  // resume routines as a task, and pausing it holds back everything it contains.
  Append(First(group), NewCallback(Second(group), sym::Task_Pause));
  Append(First(group), worker);
  // The worker stands between the two callbacks, so the list stays paused for as long as the
  // worker runs.
  Append(First(group), NewCallback(Second(group), sym::Task_Resume));

  Call(sym::TaskGroup_Update, group);
  EXPECT_THAT(log_, ElementsAre("worker")) << "the paused list's child waits";
  log_.clear();
  Poke<int32_t>(worker + offsetof(Task, state), kTaskFinished);
  // With the worker finished, the resume runs in the first list, and the second list, updated
  // after it, reaches its child in the same update.
  Call(sym::TaskGroup_Update, group);
  EXPECT_THAT(log_, ElementsAre("child"));
}

}  // namespace
}  // namespace orvane::main_image
