// The widget base: construction, the state machine under the queue rule,
// the result report, the definition look-up, the size and position
// operations, destruction and the state stubs.

#include <gtest/gtest.h>

#include "generated/default/engine/task_group.h"
#include "generated/default/tests/widget_layer_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using WidgetBaseTest = WidgetLayerTest;
using Floats = std::pair<float, float>;

// A new widget is visible to the task system in both cases, as the task's hidden byte stays 0. The
// start_hidden argument only decides the widget's own shown byte, which is its opposite.
TEST_F(WidgetBaseTest, ConstructionStartsInLoadDefinitionWithTheImageDefaults) {
  struct Case {
    uint8_t start_hidden;
    uint8_t shown;
  };
  for (const Case test : {Case{0, 1}, Case{1, 0}}) {
    SCOPED_TRACE(int(test.start_hidden));
    const uint32_t result = Alloc(4);
    const uint32_t widget = NewWidget(result, test.start_hidden);
    EXPECT_EQ(Peek<uint32_t>(widget), widget_table_);
    EXPECT_EQ(Peek<int32_t>(widget + offsetof(Task, state)), kTaskRunning);
    EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Task, hidden)), 0);
    EXPECT_EQ(State(widget), Addr(sym::Widget_LoadDefinitionStub));
    EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), test.shown);
    // The first word of the widget's own part is the address where its result will be reported.
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, first)), result);
    for (const size_t zero : {offsetof(Widget, display_node), offsetof(Widget, name_word), offsetof(Widget, definition),
                              offsetof(Widget, parts_object), offsetof(Widget, named_item),
                              offsetof(Widget, content_list), offsetof(Widget, hide_animator),
                              offsetof(Widget, animator_frames)}) {
      EXPECT_EQ(Peek<uint32_t>(widget + uint32_t(zero)), 0u) << zero;
    }
    EXPECT_EQ(ReadString(widget + offsetof(Widget, name)), "");
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), (Floats{kDefaultSize, kDefaultSize}));
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, position)), (Floats{kNeutral, kNeutral}));
    EXPECT_EQ(Offset(widget), (Floats{kRestOffset, kRestOffset}));
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, hidden_offset)), (Floats{kNeutral, kNeutral}));
    // The current offset starts equal to the shown offset, while the hidden offset starts at the
    // neutral value.
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, shown_offset)), (Floats{kRestOffset, kRestOffset}));
  }
}

TEST_F(WidgetBaseTest, ALifeRunsLoadDefinitionBuildAndThirteenAppearStepsIntoIdle) {
  // Slot 3 gets id 7 and definition 0x7000; the widget's name word below has to match the id, not
  // the slot.
  SetTextTable(3, 7, 0x7000);
  const uint32_t widget = NewWidget();
  Poke<int32_t>(widget + offsetof(Widget, name_word), 7);
  GivePicture(widget);

  // One update runs one state. This one finds the definition and selects the build state, but the
  // build itself waits for the next update, so no event is logged yet.
  UpdateParent();
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, definition)), 0x7000u);
  EXPECT_EQ(State(widget), Addr(sym::Widget_BuildStub));
  EXPECT_TRUE(events_.empty());
  UpdateParent();
  EXPECT_EQ(events_, std::vector<std::string>{"build"});
  // The state is checked before each update, so the thirteenth update is the one that switches to
  // idle. The first idle event then comes from the update after it.
  for (int frame = 0; frame < 13; ++frame) {
    EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub)) << frame;
    UpdateParent();
  }
  EXPECT_EQ(State(widget), Addr(sym::Widget_IdleStub));
  UpdateParent();
  UpdateParent();
  EXPECT_EQ(events_, (std::vector<std::string>{"build", "idle", "idle"}));
}

TEST_F(WidgetBaseTest, LoadDefinitionTakesTheFirstSlotWithTheWidgetsId) {
  struct Case {
    std::string name;
    int32_t id;
    uint32_t definition;
  };
  // Id 9 is in slots 2 and 6, and the lower slot must win, which gives 0x9200. Id 0 is an ordinary
  // id when a slot holds it. The slot for id 105 is not set here and comes from the fixture.
  SetTextTable(2, 9, 0x9200);
  SetTextTable(6, 9, 0x9600);
  SetTextTable(4, 0, 0x4000);
  for (const Case& test : {Case{"one slot", 105, 0x1005}, Case{"the first of two", 9, 0x9200},
                           Case{"id 0", 0, 0x4000}, Case{"no slot", 42, 0}}) {
    SCOPED_TRACE(test.name);
    const uint32_t widget = NewWidget();
    // A stale definition is planted so that the "no slot" case shows the look-up writing a zero,
    // not just leaving the word alone.
    Poke<uint32_t>(widget + offsetof(Widget, definition), 0xDEAD);
    Poke<int32_t>(widget + offsetof(Widget, name_word), test.id);
    Call(sym::Widget_LoadDefinition, widget);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, definition)), test.definition);
    EXPECT_EQ(State(widget), Addr(sym::Widget_BuildStub));
  }
}

TEST_F(WidgetBaseTest, NoSlotWithIdZeroGivesNoDefinition) {
  const uint32_t widget = NewWidget();
  // The name word of a new widget is 0. With no slot of that id the search must fail, not settle
  // for an unused slot.
  Call(sym::Widget_LoadDefinition, widget);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, definition)), 0u);
}

TEST_F(WidgetBaseTest, CancelAndConfirmReportAndEndTheWidgetInTheNextUpdate) {
  struct Case {
    std::string name;
    CodeSymbol operation;
    bool has_result;
    int32_t reported;
  };
  for (const Case& test : {Case{"cancel", sym::Widget_Cancel, true, -1}, Case{"confirm", sym::Widget_Confirm, true, 0},
                           Case{"cancel, no result", sym::Widget_Cancel, false, 77},
                           Case{"confirm, no result", sym::Widget_Confirm, false, 77}}) {
    SCOPED_TRACE(test.name);
    const uint32_t result = Alloc(4);
    // The 77 is a mark for an untouched result. Cancel must replace it with -1 and confirm with 0.
    Poke<int32_t>(result, 77);
    // Without a result address nothing is reported, but the widget must still go on to its finish
    // state.
    const uint32_t widget = NewWidget(test.has_result ? result : 0);
    SetState(widget, sym::Widget_IdleStub);

    Call(test.operation, widget);
    EXPECT_EQ(Peek<int32_t>(result), test.reported);
    EXPECT_EQ(State(widget), Addr(sym::Widget_FinishStub));

    EXPECT_TRUE(IsLiveBlock(widget)) << "the report does not end the widget";
    // Finish queues the widget's end, its queue runs it right after the
    // state step and the parent deletes the widget as its update returns.
    UpdateParent();
    EXPECT_FALSE(IsLiveBlock(widget));
    EXPECT_TRUE(ListChildren(parent_).empty());
  }
}

TEST_F(WidgetBaseTest, AQueuedTaskHoldsTheStateMachine) {
  const uint32_t widget = NewWidget();
  SetState(widget, sym::Widget_IdleStub);
  // The blocker goes into the sequence list, the queue that has to be empty before the widget's
  // state runs.
  LinkAtTail(gp<TaskList>(widget + offsetof(TaskGroup, sequence)), gp<Task>(NewBlocker()));
  for (int frame = 0; frame < 20; ++frame) UpdateParent();
  EXPECT_TRUE(events_.empty());
  release_ = true;
  UpdateParent();  // the blocker ends; the state still waits for the next update
  EXPECT_TRUE(events_.empty());
  UpdateParent();
  EXPECT_EQ(events_, std::vector<std::string>{"idle"});
}

TEST_F(WidgetBaseTest, FinishWithoutRoomForItsEndTriesAgainNextUpdate) {
  const uint32_t widget = NewWidget();
  SetState(widget, sym::Widget_FinishStub);
  {
    // The failed allocation is the task that would end the widget. The state must stay at finish,
    // or the widget would live on with nothing left to end it.
    xrt::testkit::FailingAllocator fail(1);
    UpdateParent();
  }
  EXPECT_TRUE(ListChildren(widget + offsetof(TaskGroup, sequence)).empty());
  EXPECT_EQ(State(widget), Addr(sym::Widget_FinishStub));
  EXPECT_TRUE(IsLiveBlock(widget));
  UpdateParent();
  EXPECT_FALSE(IsLiveBlock(widget));
}

TEST_F(WidgetBaseTest, OperationsThroughTheVirtualTable) {
  const uint32_t widget = NewWidget();
  Poke<uint32_t>(widget + offsetof(Widget, aux_word), 0xABCD);
  Call(sym::Widget_NotifyAux, widget);
  // The height loses 6 on the way, 50.5 to 44.5, and the width passes unchanged. The 43981 in the
  // first event is 0xABCD in decimal. Both events come from the widget's virtual table, so a
  // derived class's version would be the one called.
  Call(sym::Widget_SetSizeTrimmed, widget, ByValue<Vec2>{MakeVec2(100.0f, 50.5f)});
  EXPECT_EQ(events_, (std::vector<std::string>{"aux 0 43981", "size 100.000000 44.500000"}));
}

TEST_F(WidgetBaseTest, SetPositionStoresOnlyThePosition) {
  const uint32_t widget = NewWidget();
  GivePicture(widget);
  Call(sym::Widget_SetPosition, widget, ByValue<Vec2>{MakeVec2(12.0f, -3.0f)});
  EXPECT_EQ(PeekVec(widget + offsetof(Widget, position)), (Floats{12.0f, -3.0f}));
  // The display node keeps its old offset and position although the widget has one, so a changed
  // position does not reach the picture through this call.
  EXPECT_EQ(NodeOffset(widget), (Floats{0.0f, 0.0f}));
  EXPECT_EQ(PeekVec(Node(widget) + offsetof(DisplayNode, position)), (Floats{0.0f, 0.0f}));
}

TEST_F(WidgetBaseTest, DestructionDeletesBothListsAndTheName) {
  struct Case {
    uint32_t flags;
    bool freed;
  };
  for (const Case test : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(test.flags);
    const uint32_t widget = NewWidget();
    GuestContext c = Guest();
    // The 34 characters do not fit inline, so the name has a heap block whose release can be seen.
    AssignChars(c, gp<GuestString>(widget + offsetof(Widget, name)), String("a widget name past the inline room"), 34);
    const uint32_t name_block = Peek<uint32_t>(widget + offsetof(Widget, name) + 4);
    // One task goes into each list, since the destructor has to empty both.
    const uint32_t side = NewBlocker(), queued = NewBlocker();
    LinkAtTail(gp<TaskList>(widget + offsetof(TaskGroup, parallel)), gp<Task>(side));
    LinkAtTail(gp<TaskList>(widget + offsetof(TaskGroup, sequence)), gp<Task>(queued));

    Call(sym::Widget_DeletingDestructor, widget, test.flags);
    EXPECT_FALSE(IsLiveBlock(side));
    EXPECT_FALSE(IsLiveBlock(queued));
    EXPECT_FALSE(IsLiveBlock(name_block));
    EXPECT_EQ(IsLiveBlock(widget), !test.freed);
    // The table pointer is that of the base class, whose destructor runs last.
    EXPECT_EQ(Peek<uint32_t>(widget), Addr(sym::Task_vtable));
    // The widget was destroyed directly and not by its parent's update, so the parent's list is
    // emptied by hand before the next case. An empty list has a zero head and a tail link that
    // holds the address of the head.
    Poke<uint32_t>(parent_ + offsetof(TaskList, head), 0);
    Poke<uint32_t>(parent_ + offsetof(TaskList, tail_link), parent_ + offsetof(TaskList, head));
  }
}

TEST_F(WidgetBaseTest, EachStateStubRunsItsSlotOfTheObjectsOwnTable) {
  struct Case {
    CodeSymbol stub;
    std::string seen;
  };
  const uint32_t widget = NewWidget();
  // Several state names share a slot: the build stub and the opened state both run "build", and
  // two names each lead to slots 17 and 18. The names therefore do not tell states apart by what
  // they run; the object's table decides that.
  for (const Case& test : {Case{sym::Widget_BuildStub, "build"}, Case{sym::Widget_IdleStub, "idle"},
                           Case{sym::CompositeWidget_DoneState, "slot 15"},
                           Case{sym::CompositeWidget_ChildState, "slot 17"},
                           // The widget states the screens name run their slot's stub.
                           Case{sym::Widget_OpenedState, "build"}, Case{sym::Widget_DecidedState, "slot 14"},
                           Case{sym::Widget_WaitForSaveState, "slot 17"},
                           Case{sym::Widget_WaitForChildState, "slot 18"},
                           Case{sym::ContainerWidget_SubScreenStateStub, "slot 18"},
                           Case{sym::Widget_RestartingState, "slot 19"}}) {
    events_.clear();
    Call(test.stub, widget);
    EXPECT_EQ(events_, std::vector<std::string>{test.seen});
  }
}

}  // namespace
}  // namespace orvane::main_image
