// The appear and hide motions, showing and hiding, the hide task, the
// model's direct switch and the offset and scale widget.

#include <gtest/gtest.h>

#include "generated/default/engine/task_group.h"
#include "generated/default/tests/widget_layer_test.h"
#include "generated/default/widgets/offset_scale_widget.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// All four numbers differ, so a swapped axis or a swapped end shows up in the results. Both axes
// travel 32: 42 - 10 in x and 12 - (-20) in y.
constexpr float kHiddenX = 10.0f, kHiddenY = -20.0f;
constexpr float kShownX = 42.0f, kShownY = 12.0f;

class WidgetMotionTest : public WidgetLayerTest {
 protected:
  // A built widget resting in the given state, moving between the chosen
  // offsets.
  uint32_t NewBuiltWidget(CodeSymbol state = sym::Widget_AppearStub, uint8_t shown = 1) {
    // The second argument is the inverse of `shown`: a shown widget passes 0, a hidden one 1.
    const uint32_t widget = NewWidget(0, shown ? 0 : 1);
    GivePicture(widget);
    SetPair(widget + offsetof(Widget, hidden_offset), kHiddenX, kHiddenY);
    SetPair(widget + offsetof(Widget, shown_offset), kShownX, kShownY);
    // The state is set last, so it replaces whatever state the construction left, and the next
    // update starts from the chosen one.
    SetState(widget, state);
    return widget;
  }
  // The child list in which the tests look for the hide task.
  uint32_t ParallelOf(uint32_t widget) { return widget + offsetof(TaskGroup, parallel); }
};

// Thirteen updates write thirteen offsets with twelve steps between them. The first write is the
// hidden offset itself, and the model stays visible throughout.
TEST_F(WidgetMotionTest, AppearWritesThirteenOffsetsFromTheHiddenOneAndRestsInIdle) {
  const uint32_t widget = NewBuiltWidget();
  std::vector<Floats> written;
  for (int frame = 0; frame < 13; ++frame) {
    // The node gets an offset that lies on neither end of the path before each update, so a frame
    // that writes nothing can't pass with the value of the frame before.
    SetPair(Node(widget) + offsetof(DisplayNode, offset), -1.0f, -1.0f);
    UpdateParent();
    written.push_back(NodeOffset(widget));
    EXPECT_EQ(Offset(widget), written.back());
    EXPECT_EQ(ModelHidden(widget), 0);
    EXPECT_EQ(EntryVisible(widget), 1);
  }
  EXPECT_EQ(written.front(), (Floats{kHiddenX, kHiddenY}));
  // The first write is at t = 0, so the thirteenth is at twelve steps, not thirteen. In x that
  // gives 10 + t * 32, in y -20 + t * 32.
  const float t = 12.0f * kStep;
  EXPECT_EQ(written.back(), (Floats{kHiddenX + t * (kShownX - kHiddenX), kHiddenY + t * (kShownY - kHiddenY)}));
  EXPECT_EQ(State(widget), Addr(sym::Widget_IdleStub));
  // The counter is back at 0, so a later appear begins at the hidden offset again.
  EXPECT_EQ(Frame(widget), 0);
}

// The appear state looks at `shown` first: with 0 there, one update ends it.
TEST_F(WidgetMotionTest, AppearOfAHiddenWidgetHidesTheModelAndGoesIdleAtOnce) {
  const uint32_t widget = NewBuiltWidget(sym::Widget_AppearStub, 0);
  // Both flags start as visible, the opposite of what is expected, so the test sees that the
  // update itself hides the picture.
  Poke<uint8_t>(Model(widget) + offsetof(NamedItemEntries, hidden), 0);
  Poke<uint8_t>(Entry(widget) + kItemEntryShown, 1);
  UpdateParent();
  EXPECT_EQ(ModelHidden(widget), 1);
  EXPECT_EQ(EntryVisible(widget), 0);
  EXPECT_EQ(State(widget), Addr(sym::Widget_IdleStub));
  // The offset is still at rest, which shows that no motion step ran.
  EXPECT_EQ(Offset(widget), (Floats{kRestOffset, kRestOffset}));
  EXPECT_EQ(Frame(widget), 0);
}

// Without GivePicture there is nothing to draw, yet the appear must run through its thirteen
// frames and still reach idle.
TEST_F(WidgetMotionTest, AnUnbuiltWidgetAppearsWithoutWritingAPicture) {
  const uint32_t widget = NewWidget();
  SetState(widget, sym::Widget_AppearStub);
  for (int frame = 0; frame < 13; ++frame) UpdateParent();
  EXPECT_EQ(State(widget), Addr(sym::Widget_IdleStub));
}

// The task's whole life takes fifteen updates: one to start, thirteen that move the widget and one
// that ends it.
TEST_F(WidgetMotionTest, HideRunsOneHideTaskThatMovesTheWidgetOutAndDeletesItself) {
  const uint32_t widget = NewBuiltWidget(sym::Widget_IdleStub);
  Call(sym::Widget_Hide, widget);
  // The second call finds a hide already under way and must not add another task; the list below
  // holds exactly one.
  Call(sym::Widget_Hide, widget);
  const uint32_t hide = HideTask(widget);
  ASSERT_NE(hide, 0u);
  EXPECT_EQ(ListChildren(ParallelOf(widget)), std::vector<uint32_t>{hide});
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 0);
  // A leftover count of 7 makes the reset by the task's start visible.
  Poke<int32_t>(widget + offsetof(Widget, animator_frames), 7);

  UpdateParent();  // the start puts the frame counter back to 0
  EXPECT_EQ(Frame(widget), 0);
  // The picture is set visible again after the start, so the flags checked at the end can only
  // come from the last step.
  Poke<uint8_t>(Model(widget) + offsetof(NamedItemEntries, hidden), 0);
  Poke<uint8_t>(Entry(widget) + kItemEntryShown, 1);
  std::vector<Floats> written;
  for (int frame = 0; frame < 13; ++frame) {
    // The check stands before the update, so even in round 12 it sees the state left by the
    // twelfth write, not the thirteenth.
    EXPECT_EQ(ModelHidden(widget), 0) << "the picture shows until the last step, " << frame;
    UpdateParent();
    written.push_back(NodeOffset(widget));
  }
  EXPECT_EQ(written.front(), (Floats{kShownX, kShownY}));
  // The way out is measured from the shown end: 42 - t * 32 in x and 12 - t * 32 in y.
  const float t = 12.0f * kStep;
  EXPECT_EQ(written.back(), (Floats{kShownX - t * (kShownX - kHiddenX), kShownY - t * (kShownY - kHiddenY)}));
  EXPECT_EQ(ModelHidden(widget), 1);
  EXPECT_EQ(EntryVisible(widget), 0);
  EXPECT_EQ(Frame(widget), 0);
  EXPECT_EQ(State(widget), Addr(sym::Widget_IdleStub)) << "a hide leaves the state alone";

  // The last step leaves the block allocated; the task needs one more update to be taken off the
  // list and freed.
  EXPECT_TRUE(IsLiveBlock(hide));
  UpdateParent();  // the end queues the task's own end, which runs at once
  EXPECT_FALSE(IsLiveBlock(hide));
  EXPECT_EQ(HideTask(widget), 0u);
  EXPECT_TRUE(ListChildren(ParallelOf(widget)).empty());
}

TEST_F(WidgetMotionTest, ShowAfterHideInTheSameFrameLeavesNoHideTask) {
  const uint32_t widget = NewBuiltWidget(sym::Widget_IdleStub);
  Call(sym::Widget_Hide, widget);
  // The address is kept before the show, because Show clears the widget's own link to the task.
  const uint32_t hide = HideTask(widget);
  Call(sym::Widget_Show, widget);
  EXPECT_EQ(HideTask(widget), 0u);
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 1);
  EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
  // The link is gone at once, but the block and the list entry are checked only after an update
  // has run.
  UpdateParent();
  EXPECT_FALSE(IsLiveBlock(hide));
  EXPECT_TRUE(ListChildren(ParallelOf(widget)).empty());
}

// Each row sets `shown` and the state before the call. Only a hidden widget in idle changes state;
// one that is appearing or building keeps its course, and one already shown stays idle.
TEST_F(WidgetMotionTest, ShowRestartsTheAppearOnlyFromIdle) {
  struct Case {
    std::string name;
    CodeSymbol state;
    uint8_t shown;
    CodeSymbol after;
  };
  for (const Case& test : {Case{"hidden, idle", sym::Widget_IdleStub, 0, sym::Widget_AppearStub},
                           Case{"hidden, appearing", sym::Widget_AppearStub, 0, sym::Widget_AppearStub},
                           Case{"hidden, building", sym::Widget_BuildStub, 0, sym::Widget_BuildStub},
                           Case{"shown, idle", sym::Widget_IdleStub, 1, sym::Widget_IdleStub}}) {
    SCOPED_TRACE(test.name);
    const uint32_t widget = NewBuiltWidget(test.state, test.shown);
    // A count of 5 that survives the call proves that Show doesn't touch the frame counter.
    Poke<int32_t>(widget + offsetof(Widget, animator_frames), 5);
    Call(sym::Widget_Show, widget);
    EXPECT_EQ(State(widget), Addr(test.after));
    EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 1);
    EXPECT_EQ(Frame(widget), 5) << "an appear goes on from the frame reached";
  }
}

TEST_F(WidgetMotionTest, HideWithoutRoomForItsTaskOnlyMarksTheWidgetHidden) {
  const uint32_t widget = NewBuiltWidget(sym::Widget_IdleStub);
  {
    // The block limits the failure to the Hide call; the widget was built before it, and the
    // checks run after it.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::Widget_Hide, widget);
  }
  // The flag changes even though no task could be made, so the widget counts as hidden without any
  // motion.
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 0);
  EXPECT_EQ(HideTask(widget), 0u);
  EXPECT_TRUE(ListChildren(ParallelOf(widget)).empty());
}

TEST_F(WidgetMotionTest, AHideTaskWithoutOwnerEndsAtOnce) {
  const uint32_t hide = HeapAlloc(sizeof(WidgetGroup));
  // The zero is the owner. No widget links this task, so the test puts it on the parent's list by
  // hand to get it updated.
  Call(sym::WidgetGroup_WidgetGroup, hide, uint32_t{0});
  LinkAtTail(gp<TaskList>(parent_), gp<Task>(hide));
  UpdateParent();
  // The first update only switches the task to its end routine; the second one runs that and frees
  // the block.
  EXPECT_EQ(Peek<uint32_t>(hide + offsetof(WidgetGroup, state_routine)), Addr(sym::WidgetGroup_End));
  UpdateParent();
  EXPECT_FALSE(IsLiveBlock(hide));
}

TEST_F(WidgetMotionTest, DeletingTheWidgetDeletesItsHideTask) {
  const uint32_t widget = NewBuiltWidget(sym::Widget_IdleStub);
  Call(sym::Widget_Hide, widget);
  const uint32_t hide = HideTask(widget);
  // No update runs between the hide and the check, so the destructor itself must free the task.
  Call(sym::Widget_DeletingDestructor, widget, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(hide));
}

// Also under the name the ranking pages call it by.
TEST_F(WidgetMotionTest, SetModelVisibleSwitchesTheModelWithoutMotion) {
  struct Case {
    CodeSymbol name;
    uint8_t visible;
    uint8_t hidden;
    Floats offset;
  };
  // Each of the two routine names is tried with both values. Visible puts the widget's offset at
  // the shown end, hidden puts it back to rest.
  for (const Case& test : {Case{sym::Widget_SetModelVisible, 1, 0, {kShownX, kShownY}},
                           Case{sym::Widget_SetModelVisible, 0, 1, {kRestOffset, kRestOffset}},
                           Case{sym::Widget_ResetAnimation, 1, 0, {kShownX, kShownY}},
                           Case{sym::Widget_ResetAnimation, 0, 1, {kRestOffset, kRestOffset}}}) {
    SCOPED_TRACE(int(test.visible));
    const uint32_t widget = NewBuiltWidget(sym::Widget_IdleStub);
    // The hidden flag starts opposite to the expected result, so a call that does nothing fails.
    Poke<uint8_t>(Model(widget) + offsetof(NamedItemEntries, hidden), test.visible ? 1 : 0);
    Call(test.name, widget, test.visible);
    EXPECT_EQ(ModelHidden(widget), test.hidden);
    EXPECT_EQ(EntryVisible(widget), test.visible);
    EXPECT_EQ(Offset(widget), test.offset);
    EXPECT_EQ(NodeOffset(widget), (Floats{0.0f, 0.0f})) << "the node is not written";
  }
  // A widget without a picture must accept the call too, and its offset stays at rest.
  const uint32_t bare = NewWidget();
  Call(sym::Widget_SetModelVisible, bare, uint8_t{1});
  EXPECT_EQ(Offset(bare), (Floats{kRestOffset, kRestOffset}));
}

// ---- The offset and scale widget ------------------------------------------

class OffsetScaleWidgetTest : public WidgetLayerTest {
 protected:
  // Construction installs this table's address in the object, so its 24 slots of 4 bytes, 96 in
  // all, are filled from the plain widget's table before a virtual call can go through them.
  OffsetScaleWidgetTest() {
    for (uint32_t slot = 0; slot < 24; ++slot) {
      Poke<uint32_t>(Addr(sym::OffsetScaleWidget_vtable) + 4 * slot, Peek<uint32_t>(widget_table_ + 4 * slot));
    }
  }
  uint32_t NewScaleWidget() {
    const uint32_t widget = HeapAlloc(sizeof(OffsetScaleWidget));
    Call(sym::OffsetScaleWidget_OffsetScaleWidget, widget);
    return widget;
  }
};

// `kNeutral` in both axes of the base size means that no base size is set yet, the mark SetSize
// checks for.
TEST_F(OffsetScaleWidgetTest, ConstructionGivesAHiddenWidgetWithoutResultAndAnUnsetBaseSize) {
  const uint32_t widget = NewScaleWidget();
  EXPECT_EQ(Peek<uint32_t>(widget), Addr(sym::OffsetScaleWidget_vtable));
  EXPECT_EQ(Peek<uint8_t>(widget + offsetof(Widget, shown)), 0);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, first)), 0u);
  EXPECT_EQ(State(widget), Addr(sym::Widget_LoadDefinitionStub));
  EXPECT_EQ(PeekVec(widget + offsetof(OffsetScaleWidget, base_size)), (Floats{kNeutral, kNeutral}));
  EXPECT_EQ(PeekVec(widget + offsetof(OffsetScaleWidget, model_scale)), (Floats{kRestOffset, kRestOffset}));
}

// The scale is the size divided by the base, per axis: 100 / 8 = 12.5 and 40 / 5 = 8. With either
// axis unset, the call changes neither size nor scale and causes no event.
TEST_F(OffsetScaleWidgetTest, SetSizeScalesTheModelByTheBaseSizeOnceItIsSet) {
  struct Case {
    std::string name;
    Floats base;
    Floats size;
    Floats scale;
    std::vector<std::string> events;
  };
  for (const Case& test :
       {Case{"unset", {kNeutral, kNeutral}, {kDefaultSize, kDefaultSize}, {kRestOffset, kRestOffset}, {}},
        Case{"width unset", {kNeutral, 8.0f}, {kDefaultSize, kDefaultSize}, {kRestOffset, kRestOffset}, {}},
        Case{"height unset", {8.0f, kNeutral}, {kDefaultSize, kDefaultSize}, {kRestOffset, kRestOffset}, {}},
        Case{"set", {8.0f, 5.0f}, {100.0f, 40.0f}, {12.5f, 8.0f}, {"model scale 12.500000 8.000000"}}}) {
    SCOPED_TRACE(test.name);
    // The event list is shared by the rows, so it is emptied before each one.
    events_.clear();
    const uint32_t widget = NewScaleWidget();
    SetPair(widget + offsetof(OffsetScaleWidget, base_size), test.base.first, test.base.second);
    Call(sym::OffsetScaleWidget_SetSize, widget, ByValue<Vec2>{MakeVec2(100.0f, 40.0f)});
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), test.size);
    EXPECT_EQ(PeekVec(widget + offsetof(OffsetScaleWidget, model_scale)), test.scale);
    EXPECT_EQ(events_, test.events);
  }
}

// With a picture the scale goes both to the widget and to the model's first entry; without one the
// widget still keeps it.
TEST_F(OffsetScaleWidgetTest, SetModelScaleScalesTheFirstEntryOfABuiltModel) {
  const uint32_t built = NewScaleWidget();
  GivePicture(built);
  Call(sym::OffsetScaleWidget_SetModelScale, built, ByValue<Vec2>{MakeVec2(2.0f, 0.5f)});
  EXPECT_EQ(PeekVec(built + offsetof(OffsetScaleWidget, model_scale)), (Floats{2.0f, 0.5f}));
  EXPECT_EQ(PeekVec(Entry(built) + kItemEntryScale), (Floats{2.0f, 0.5f}));

  const uint32_t bare = NewScaleWidget();
  Call(sym::OffsetScaleWidget_SetModelScale, bare, ByValue<Vec2>{MakeVec2(3.0f, 4.0f)});
  EXPECT_EQ(PeekVec(bare + offsetof(OffsetScaleWidget, model_scale)), (Floats{3.0f, 4.0f}));
}

}  // namespace
}  // namespace orvane::main_image
