// The callback routines that show, hide and delete a task, the widget state
// operations and the release of a loaded-data record.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Builds real task lists in guest memory and fills them with recording children, so order, removal
// and freeing can be observed from outside.
class TaskCallbacksTest : public MainImageTest {
 protected:
  TaskCallbacksTest() { SeedTaskModel(); }

  // The table passed in decides how the list behaves; the caller must later use the update routine
  // that matches it.
  uint32_t NewList(DataSymbol table) {
    const uint32_t list = Alloc(sizeof(TaskList));
    GuestContext c = Guest();
    ConstructList(c, gp<TaskList>(list), table);
    return list;
  }
  // A heap task that records its updates and frees itself when deleted.
  uint32_t NewChild() {
    // The task comes from the heap, unlike its table, because the list frees it through the first
    // slot and IsLiveBlock must see that.
    const uint32_t task = HeapAlloc(sizeof(Task));
    const uint32_t table = Alloc(12);
    Poke<uint32_t>(table, FreeingDestructor());
    // The second slot is the update; it logs the task's address, so updates_ shows which children
    // ran and in what order.
    Poke<uint32_t>(table + 4, NewRoutine([this, task](PPCContext&, uint8_t*) { updates_.push_back(task); }));
    Poke<uint32_t>(table + 8, NewRoutine());
    Poke<uint32_t>(task, table);
    return task;
  }
  // The routine is stored as a guest address and acts on the target when the list updates the
  // callback.
  uint32_t NewCallbackOn(uint32_t target, CodeSymbol routine) {
    return Call<uint32_t>(sym::NewCallbackTask, target, Addr(routine));
  }
  void Append(uint32_t list, uint32_t task) { LinkAtTail(gp<TaskList>(list), gp<Task>(task)); }
  void Update(uint32_t list, CodeSymbol update) { Call(update, list); }

  std::vector<uint32_t> updates_;
};

// One callback routine with the target's hidden byte before it runs, and the hidden byte and state
// expected afterwards.
struct TargetCase {
  std::string name;
  CodeSymbol routine;
  uint8_t hidden_before;
  uint8_t hidden;
  int32_t state;
};

class TargetRoutines : public TaskCallbacksTest, public ::testing::WithParamInterface<TargetCase> {};

// The target itself is in no list; it is reached only through the callback's pointer, so whatever
// changes in it comes from the routine.
TEST_P(TargetRoutines, ActOnTheTargetOnlyWhenTheQueueReachesThem) {
  const TargetCase& row = GetParam();
  const uint32_t queue = NewList(sym::SequenceList_vtable);
  const uint32_t ahead = NewChild();
  const uint32_t target = NewChild();
  Poke<uint8_t>(target + offsetof(Task, hidden), row.hidden_before);
  Append(queue, ahead);
  Append(queue, NewCallbackOn(target, row.routine));

  // A sequence list updates only its front task, so the callback behind it must not have run yet.
  Update(queue, sym::SequenceList_Update);
  EXPECT_EQ(Peek<uint8_t>(target + offsetof(Task, hidden)), row.hidden_before) << "the task ahead still runs";
  EXPECT_EQ(Peek<int32_t>(target + offsetof(Task, state)), kTaskRunning);

  // Marking the front task finished lets the next update remove it and go on to the callback in
  // the same pass.
  Poke<int32_t>(ahead + offsetof(Task, state), kTaskFinished);
  Update(queue, sym::SequenceList_Update);
  EXPECT_EQ(Peek<uint8_t>(target + offsetof(Task, hidden)), row.hidden);
  EXPECT_EQ(Peek<int32_t>(target + offsetof(Task, state)), row.state);
  EXPECT_EQ(Peek<uint32_t>(queue + offsetof(TaskList, head)), 0u) << "the callback ran once and went";
}

// Show and Hide start from the opposite hidden value, so a routine that did nothing would be
// noticed. Delete changes the state and leaves the byte at 0.
INSTANTIATE_TEST_SUITE_P(Routines, TargetRoutines,
                         ::testing::Values(TargetCase{"Show", sym::ShowTargetRoutine, 1, 0, kTaskRunning},
                                           TargetCase{"Hide", sym::HideTargetRoutine, 0, 1, kTaskRunning},
                                           TargetCase{"Delete", sym::DeleteTargetRoutine, 0, 0, kTaskFinished}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TaskCallbacksTest, DeletedTaskOfAParallelListIsUpdatedNoMoreAndGoesAtTheEndOfThePass) {
  const uint32_t list = NewList(sym::ParallelList_vtable);
  const uint32_t first = NewChild();
  const uint32_t doomed = NewChild();
  const uint32_t last = NewChild();
  Append(list, first);
  // The callback stands ahead of its target, so the target is already marked finished when the
  // pass comes to it.
  Append(list, NewCallbackOn(doomed, sym::DeleteTargetRoutine));
  Append(list, doomed);
  Append(list, last);

  Update(list, sym::ParallelList_Update);
  // The target is missing from the log although it was still linked when the pass began.
  EXPECT_THAT(updates_, ElementsAre(first, last));
  EXPECT_FALSE(IsLiveBlock(doomed));
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(TaskList, head)), first);
  // Both the callback and the deleted task are gone from between the two survivors.
  EXPECT_EQ(Peek<uint32_t>(first + offsetof(Task, next)), last);
}

// Uses a probe widget whose two notification slots are hooked, to show the order of notification
// and state change.
class WidgetStatesTest : public MainImageTest {
 protected:
  // The probe gets one slot more than the widget's slot set and enough memory for a whole Widget,
  // since the tests read its state_routine field.
  WidgetStatesTest() : widget_(NewProbe(kWidgetSlotSetSize + 1, sizeof(Widget))) {
    for (int slot : {int(kWidgetSlotOpening), int(kWidgetSlotCloseNotice)}) {
      OnSlot(widget_, slot, [this, slot](PPCContext&, uint8_t*) {
        // The notification sees the state routine as it was.
        states_seen_.push_back(Peek<uint32_t>(widget_ + offsetof(Widget, state_routine)));
        slots_.push_back(slot);
      });
    }
    Poke<uint32_t>(widget_ + offsetof(Widget, state_routine), Addr(sym::Widget_IdleState));
  }
  uint32_t widget_;
  std::vector<uint32_t> states_seen_;
  std::vector<int> slots_;
};

// Opening and closing notify through their own slot, while entering the closing state directly
// calls neither hooked slot.
TEST_F(WidgetStatesTest, OperationsNotifyFirstThenMoveTheStateMachine) {
  struct Row {
    CodeSymbol operation;
    std::vector<int> slots;
    CodeSymbol state;
  };
  for (const Row& row : {Row{sym::Widget_EnterClosingState, {}, sym::Widget_ClosingState},
                         Row{sym::Widget_BeginOpen, {int(kWidgetSlotOpening)}, sym::Widget_OpenedState},
                         Row{sym::Widget_BeginClose, {int(kWidgetSlotCloseNotice)}, sym::Widget_ClosingState}}) {
    // Each row must start from idle again, because the previous one left the widget in another
    // state.
    Poke<uint32_t>(widget_ + offsetof(Widget, state_routine), Addr(sym::Widget_IdleState));
    slots_.clear();
    states_seen_.clear();
    Call(row.operation, widget_);
    EXPECT_EQ(slots_, row.slots);
    // This loop passes when nothing was recorded; the slot comparison above is what proves the
    // number of notifications.
    for (uint32_t seen : states_seen_) EXPECT_EQ(seen, Addr(sym::Widget_IdleState));
    EXPECT_EQ(Peek<uint32_t>(widget_ + offsetof(Widget, state_routine)), Addr(row.state));
  }
}

// The kind stored in the record and which of its two buffers must be freed with it.
struct ReleaseCase {
  std::string name;
  uint32_t kind;
  bool first_freed;
  bool second_freed;
};

class DataBlockRelease : public MainImageTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Both buffers are allocated for every kind, so a buffer the kind doesn't own can be seen to
// survive the release.
TEST_P(DataBlockRelease, FreesTheBuffersItsKindOwnsThenTheRecord) {
  const ReleaseCase& row = GetParam();
  GuestContext c = Guest();
  const uint32_t record = HeapAlloc(sizeof(PackedTree));
  // The buffers come from the guest's array allocation and the record from its heap, and
  // IsLiveBlock is asked about all three.
  const uint32_t first = GuestNewArray(c, 16).address();
  const uint32_t second = GuestNewArray(c, 16).address();
  Poke<uint32_t>(record + offsetof(PackedTree, data), first);
  Poke<uint32_t>(record + offsetof(PackedTree, mode), row.kind);
  Poke<uint32_t>(record + offsetof(PackedTree, blob_data), second);

  Call(sym::DataBlock_Release, record);
  EXPECT_FALSE(IsLiveBlock(record));
  EXPECT_EQ(!IsLiveBlock(first), row.first_freed);
  EXPECT_EQ(!IsLiveBlock(second), row.second_freed);
}

// Kinds 0 and 2 give up only the first buffer, kind 3 gives up both, and kind 1 leaves both alive;
// the record goes in each case.
INSTANTIATE_TEST_SUITE_P(Kinds, DataBlockRelease,
                         ::testing::Values(ReleaseCase{"OneBuffer", 0, true, false},
                                           ReleaseCase{"NoBuffer", 1, false, false},
                                           ReleaseCase{"OneOwnedBuffer", 2, true, false},
                                           ReleaseCase{"BothBuffers", 3, true, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::main_image
