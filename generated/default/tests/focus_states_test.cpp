/*
 * Checks the navigator's set-up state and its per-frame input state by calling the image's
 * routines on guest memory and reading back fields, task lists and a log. The set-up tests
 * construct the navigator with or without an input record, run the set-up and compare the children
 * with the fields that name them. The input tests push button words through the real record
 * update, run the input state and compare the log. TakeLog empties the log, so each comparison
 * covers only what happened since the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/routine_task.h"
#include "generated/default/input/player_input_set.h"
#include "generated/default/tests/focus_test.h"
#include "generated/default/widgets/focus_navigator.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Log = std::vector<std::string>;

// Masks over the combined button word, one bit each, so a test can OR them. The order of the
// direction values matters: when two are pressed in the same frame, the tests expect the higher
// bit to decide.
constexpr uint32_t kConfirm = 0x1;
constexpr uint32_t kRight = 0x10;
constexpr uint32_t kLeft = 0x20;
constexpr uint32_t kUp = 0x40;
constexpr uint32_t kDown = 0x80;
constexpr uint32_t kPointer = 0x1000;

// The set-up of a navigator fresh from its constructor. The input set it
// makes is real; its system-object base is a double.
class FocusSetUpTest : public FocusTest {
 protected:
  FocusSetUpTest() {
    // Only the fifth slot gets a routine of the image, the record getter; the four before it get
    // routines from NewRoutine.
    SeedTable(sym::PlayerInputSet_vtable, {NewRoutine(), NewRoutine(), NewRoutine(), NewRoutine(),
                                           Addr(sym::PlayerInputSet_GetRecord)});
    RegisterRoutine(ThisImage(), sym::SystemObject_SystemObject);
    // Takes the place of the base fixture's plain start entry. The text holds the children's state
    // word (offset 8) and hidden byte (offset 12) as they are during the call, so a test can tell
    // whether the start came while the children were suspended and hidden.
    OnSlot(navigator_, kNavigatorSlotStart, [this](PPCContext&, uint8_t*) {
      log_.push_back("start: children in state " + std::to_string(Peek<int32_t>(Children() + 8)) + ", hidden " +
                     std::to_string(Peek<uint8_t>(Children() + 12)));
    });
  }
  // The routines handed to the callback-task factory, in order.
  std::vector<uint32_t> Callbacks() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::NewCallbackTask)) out.push_back(uint32_t(call.r[1]));
    }
    return out;
  }
  // The sequence and the children are lists embedded in the navigator, so these are addresses
  // inside it. The item list and the extra list are separate blocks whose addresses have to be
  // read with Field.
  uint32_t Sequence() { return navigator_ + offsetof(TaskGroup, sequence); }
  uint32_t Children() { return navigator_ + offsetof(TaskGroup, parallel); }
  uint32_t Field(size_t offset) { return Peek<uint32_t>(navigator_ + uint32_t(offset)); }
  // Follows the head link at offset 16 and then each task's next link at offset 4 until a link is
  // 0. An empty list gives an empty vector.
  std::vector<uint32_t> Tasks(uint32_t list) {
    std::vector<uint32_t> out;
    for (uint32_t t = Peek<uint32_t>(list + 16); t; t = Peek<uint32_t>(t + 4)) out.push_back(t);
    return out;
  }
  void RunSetUp() { Call(sym::TaskGroupC_SetUpState, navigator_); }
};

// A given record means no input set is made, so the children are the item list and then the extra
// list. The record is compared by address alone.
TEST_F(FocusSetUpTest, AGivenRecordIsKeptAndTheListsJoinTheChildren) {
  const uint32_t record = Alloc(520);
  ConstructWith(record);
  RunSetUp();
  EXPECT_EQ(Field(offsetof(TaskGroupC, input_record)), record);
  EXPECT_EQ(Field(offsetof(TaskGroupC, input_set)), 0u);
  const uint32_t items = Field(offsetof(TaskGroupC, items));
  const uint32_t extra = Field(offsetof(TaskGroupC, extra_list));
  EXPECT_EQ(Tasks(Children()), (std::vector<uint32_t>{items, extra}));
  for (const uint32_t list : {items, extra}) {
    EXPECT_EQ(Peek<uint32_t>(list), Addr(sym::ParallelList_vtable));
    // An empty list's word at offset 20 points at its own head link at offset 16.
    EXPECT_EQ(Peek<uint32_t>(list + 20), list + 16);
  }
  // Without the entry sequence the set-up calls the start slot itself, once, with the children
  // neither suspended nor hidden.
  EXPECT_EQ(TakeLog(), Log{"start: children in state 0, hidden 0"});
  EXPECT_EQ(Field(offsetof(TaskGroupC, state_routine)), Addr(sym::TaskGroupC_InputState));
}

TEST_F(FocusSetUpTest, WithoutARecordTheNavigatorMakesAnInputSetAndReadsItsFirstRecord) {
  ConstructWith(0);
  RunSetUp();
  const uint32_t set = Field(offsetof(TaskGroupC, input_set));
  // The reads below go through this address, so the test has to stop here if it is 0.
  ASSERT_NE(set, 0u);
  EXPECT_EQ(Peek<uint32_t>(set), Addr(sym::PlayerInputSet_vtable));
  EXPECT_EQ(Field(offsetof(TaskGroupC, input_record)), Peek<uint32_t>(set + offsetof(PlayerInputSet, records)));
  // The input set is a child as well and comes before the two lists.
  EXPECT_EQ(Tasks(Children()),
            (std::vector<uint32_t>{set, Field(offsetof(TaskGroupC, items)), Field(offsetof(TaskGroupC, extra_list))}));
}

// What could not be made stays 0 and joins no list; the rest goes on.
TEST_F(FocusSetUpTest, WhatFindsNoRoomIsLeftOut) {
  const uint32_t record = Alloc(520);
  struct Case {
    const char* what;
    uint32_t input_record;
    uint32_t failing;  // counted from the set-up's first allocation
    bool set, items, extra;
  };
  // The number depends on what is made first. With a record no input set is needed, so the item
  // list is allocation 1 and the extra list allocation 2; with record 0 the input set itself is
  // allocation 1.
  const std::vector<Case> cases = {
      {"input set", 0, 1, false, true, true},
      {"item list", record, 1, false, false, true},
      {"extra list", record, 2, false, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Runs the constructor again over the same memory, so the children of the case before don't
    // show up in this one's comparison.
    ConstructWith(test.input_record);
    {
      // Created after the constructor has run, so counting starts with the set-up. Only the
      // numbered allocation fails: in the first case both lists are still made after the input set
      // is refused.
      xrt::testkit::FailingAllocator fail(test.failing);
      RunSetUp();
    }
    // The expected children are the fields that aren't 0, in the order input set, items, extra
    // list. When the item list fails with a record given, only the extra list remains.
    std::vector<uint32_t> children;
    for (const size_t field : {offsetof(TaskGroupC, input_set), offsetof(TaskGroupC, items),
                               offsetof(TaskGroupC, extra_list)}) {
      if (Field(field)) children.push_back(Field(field));
    }
    EXPECT_EQ(Field(offsetof(TaskGroupC, input_set)) != 0, test.set);
    // Without a record and without an input set there is nowhere to read a record from, so the
    // field stays 0; a given record is kept whatever fails.
    EXPECT_EQ(Field(offsetof(TaskGroupC, input_record)), test.input_record);
    EXPECT_EQ(Field(offsetof(TaskGroupC, items)) != 0, test.items);
    EXPECT_EQ(Field(offsetof(TaskGroupC, extra_list)) != 0, test.extra);
    EXPECT_EQ(Tasks(Children()), children);
    EXPECT_EQ(TakeLog(), Log{"start: children in state 0, hidden 0"});
  }
}

// The items stay suspended and hidden until the derived class has started
// from the sequence's routine task; the tasks are made last first.
TEST_F(FocusSetUpTest, TheEntrySequenceStartsTheMenuWhileItsItemsWait) {
  ConstructWith(Alloc(520));
  // Has to be set between the construction and the set-up, which picks the path by it.
  Poke<uint8_t>(navigator_ + offsetof(TaskGroupC, entry_sequence), 1);
  RunSetUp();
  // On this path the set-up only queues the start; the log stays empty until the sequence is
  // updated below.
  EXPECT_EQ(TakeLog(), Log{});
  EXPECT_EQ(Callbacks(), (std::vector<uint32_t>{Addr(sym::Task_Show), Addr(sym::Task_Resume), Addr(sym::Task_Hide),
                                               Addr(sym::Task_Suspend)}));
  EXPECT_EQ(Peek<uint8_t>(Children() + 15), 1u);
  EXPECT_EQ(Peek<uint8_t>(Sequence() + 15), 1u);

  const std::vector<uint32_t> tasks = Tasks(Sequence());
  ASSERT_EQ(tasks.size(), 5u);
  // The middle task is a RoutineTask with a layout of its own, so it is checked apart. The loop
  // below skips index 2, where in_order holds a 0.
  const uint32_t routine_task = tasks[2];
  EXPECT_EQ(Peek<uint32_t>(routine_task), Addr(sym::RoutineTask_vtable));
  EXPECT_EQ(Peek<uint32_t>(routine_task + offsetof(RoutineTask, param)), 0u);
  EXPECT_EQ(Peek<uint16_t>(routine_task + offsetof(RoutineTask, flag_a)), 0u);
  EXPECT_EQ(Peek<uint32_t>(routine_task + offsetof(RoutineTask, target)), navigator_);
  EXPECT_EQ(Peek<uint32_t>(routine_task + offsetof(RoutineTask, routine)), Addr(sym::TaskGroupC_CallStart));
  const uint32_t in_order[] = {Addr(sym::Task_Suspend), Addr(sym::Task_Hide), 0, Addr(sym::Task_Resume),
                               Addr(sym::Task_Show)};
  for (const size_t i : {0u, 1u, 3u, 4u}) {
    EXPECT_EQ(Peek<uint32_t>(tasks[i] + offsetof(CallbackTask, routine)), in_order[i]);
    EXPECT_EQ(Peek<uint32_t>(tasks[i] + offsetof(CallbackTask, target)), Children());
  }

  // Runs the sequence until its head link is 0. The bound of 10 keeps a sequence that never
  // finishes from hanging the test; the check after the loop then fails instead.
  for (int update = 0; update < 10 && Peek<uint32_t>(Sequence() + 16); ++update) {
    Call(sym::SequenceList_Update, Sequence());
  }
  EXPECT_EQ(Tasks(Sequence()), std::vector<uint32_t>{});
  // State 1 and hidden 1 show that the suspend and hide tasks ran before the start. The zeros read
  // below show that resume and show ran after it.
  EXPECT_EQ(TakeLog(), Log{"start: children in state 1, hidden 1"});
  EXPECT_EQ(Peek<int32_t>(Children() + 8), 0);
  EXPECT_EQ(Peek<uint8_t>(Children() + 12), 0u);
}

TEST_F(FocusSetUpTest, AnEntryTaskWithoutRoomIsLeftOut) {
  ConstructWith(Alloc(520));
  Poke<uint8_t>(navigator_ + offsetof(TaskGroupC, entry_sequence), 1);
  {
    // The item list, the extra list, show, resume, start, then hide.
    xrt::testkit::FailingAllocator fail(6);
    // Allocation 6 is the hide task, which would have been second in the sequence.
    RunSetUp();
  }
  // Five tasks less the hide task leave four in the same order, so suspend stays at index 0 and
  // the routine task moves from index 2 to index 1.
  const std::vector<uint32_t> tasks = Tasks(Sequence());
  ASSERT_EQ(tasks.size(), 4u);
  EXPECT_EQ(Peek<uint32_t>(tasks[0] + offsetof(CallbackTask, routine)), Addr(sym::Task_Suspend));
  EXPECT_EQ(Peek<uint32_t>(tasks[1]), Addr(sym::RoutineTask_vtable));
}

// A navigator in its input state over a cross of items: centre (5, 5) with
// neighbours 20 away in each direction, with a player input record fed
// through its update. The screen is 640 x 480 with its corner at (100, 50).
class FocusInputTest : public FocusTest {
 protected:
  // The base fixture constructed the navigator with record 0 and gave it an item list. Writing the
  // record into its field completes what the input state needs, without running the set-up state.
  FocusInputTest() {
    record_ = HeapAlloc(sizeof(PlayerInput));
    Call(sym::PlayerInput_PlayerInput, record_);
    sample_ = Alloc(sizeof(InputSample));
    Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, input_record), record_);
    const uint32_t context = Alloc(sizeof(DrawContext));
    Poke<uint32_t>(Addr(sym::DrawContextPointer), context);
    // Left, top, right and bottom: 740 - 100 is 640 wide and 530 - 50 is 480 high. With a corner
    // away from (0, 0), a pointer position that had the corner added would land somewhere else.
    const float view[] = {100, 50, 740, 530};
    for (uint32_t i = 0; i < 4; ++i) Poke<float>(context + offsetof(DrawContext, view) + 4 * i, view[i]);
  }
  // The centres are (5, 5), right (25, 5), down (5, 25), left (-15, 5) and up (5, -15). Tests that
  // compare points or distances depend on these numbers.
  void Cross() {
    centre_ = NewItem("centre", {0, 0, 10, 10});
    right_ = NewItem("right", {20, 0, 30, 10});
    down_ = NewItem("down", {0, 20, 10, 30});
    left_ = NewItem("left", {-20, 0, -10, 10});
    up_ = NewItem("up", {0, -20, 10, -10});
  }
  // Two updates of the record: the bits held before, then the bits held
  // now with the analogue pair.
  void Input(uint32_t current, uint32_t previous = 0, float ax = 0, float ay = 0) {
    // The first pass sets what counts as held before, so only bits missing from `previous` are new
    // presses in the second. Input(kRight) presses right; Input(kRight, kRight) presses nothing.
    // Both passes carry the same analogue pair.
    for (const uint32_t bits : {previous, current}) {
      Poke<uint32_t>(sample_ + offsetof(InputSample, combined), bits);
      Poke<float>(sample_ + offsetof(InputSample, analog), ax);
      Poke<float>(sample_ + offsetof(InputSample, analog) + 4, ay);
      Call(sym::PlayerInput_Update, record_, sample_);
    }
  }
  void Run() { Call(sym::TaskGroupC_InputState, navigator_); }
  // Setting the focus writes to the log through the slots, so that part is dropped and the next
  // comparison starts with Run. Item 0 clears the focus.
  void FocusQuietly(uint32_t item) {
    Call(sym::TaskGroupC_SetFocus, navigator_, item);
    TakeLog();
  }

  uint32_t record_ = 0;
  uint32_t sample_ = 0;
  uint32_t centre_ = 0, right_ = 0, down_ = 0, left_ = 0, up_ = 0;
};

// Takes away one condition at a time while the other holds. Even the idle entry has to be missing,
// which tells a skipped frame from a frame that found nothing to do.
TEST_F(FocusInputTest, NothingHappensWhileInactiveOrWithoutARecord) {
  Cross();
  FocusQuietly(centre_);
  // This input would act in a live frame: right is newly pressed while an item has the focus.
  Input(kRight | kPointer, 0, 0.01f, 0.01f);
  Poke<uint8_t>(navigator_ + offsetof(TaskGroupC, active), 0);
  Run();
  EXPECT_EQ(TakeLog(), Log{});
  Poke<uint8_t>(navigator_ + offsetof(TaskGroupC, active), 1);
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, input_record), 0);
  Run();
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(FocusInputTest, AFrameWithoutNewPressesIsIdle) {
  Cross();
  FocusQuietly(centre_);
  // Each mask is held through both updates. Right and confirm would act on the focused centre if
  // they counted as new.
  for (const uint32_t held : {0u, kRight | kConfirm, 0x2000u}) {
    SCOPED_TRACE(held);
    Input(held, held);
    Run();
    EXPECT_EQ(TakeLog(), Log{"idle"});
  }
}

TEST_F(FocusInputTest, DirectionBitsMoveTheFocusWithTheLaterBitWinning) {
  Cross();
  struct Case {
    uint32_t pressed;
    uint32_t target;
  };
  // Two directions don't make a diagonal. kRight | kDown is 0x90 and 0x80 decides, so the focus
  // goes down; kLeft | kUp is 0x60 and goes up.
  const std::vector<Case> cases = {
      {kRight, right_}, {kDown, down_},          {kLeft, left_},         {kUp, up_},
      {kRight | kDown, down_}, {kRight | kLeft, left_}, {kLeft | kUp, up_}, {kUp | kDown, down_},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.pressed);
    FocusQuietly(centre_);
    Input(test.pressed);
    Run();
    EXPECT_EQ(Focused(), test.target);
    // The changing slot hears of the old item, that item loses the focus, the new one gains it,
    // and the changed slot hears of the new item. No idle entry follows a move.
    EXPECT_EQ(TakeLog(), (Log{"changing centre", "centre focus 0", Name(test.target) + " focus 1",
                              "changed " + Name(test.target)}));
  }
}

TEST_F(FocusInputTest, AShortcutFocusesAndActivatesItsItemAndEndsTheFrame) {
  Cross();
  // Gives `up` the shortcut 0x4. The input also presses confirm and right, but the log shows
  // neither an activation of centre nor a move to right.
  Poke<uint32_t>(up_ + offsetof(TaskGroupB, button_mask), 0x4);
  FocusQuietly(centre_);
  Input(0x4 | kConfirm | kRight);
  Run();
  EXPECT_EQ(TakeLog(), (Log{"changing centre", "centre focus 0", "up focus 1", "changed up", "up activate",
                            "activated up"}));
}

TEST_F(FocusInputTest, ThePointerAndTheTopBitsAreNoShortcut) {
  Cross();
  FocusQuietly(centre_);
  // The item's mask equals the pressed bits each time, so only the exclusion of these bits can
  // keep the item from being activated.
  for (const uint32_t bits : {0x1000u, 0x2000u, 0x01000000u, 0x80000000u}) {
    SCOPED_TRACE(bits);
    Poke<uint32_t>(right_ + offsetof(TaskGroupB, button_mask), bits);
    Input(bits, 0, 10, 10);  // the pointer, where held, is off every item
    Run();
    EXPECT_EQ(TakeLog(), Log{"idle"});
  }
}

TEST_F(FocusInputTest, ConfirmActivatesTheFocusedItemFromItsCentre) {
  Cross();
  FocusQuietly(right_);
  // Starts the point far away, so the check below proves that confirm wrote it: right spans 20 to
  // 30 and 0 to 10, which gives (25, 5).
  SetRememberedPoint(-100, -100);
  Input(kConfirm);
  Run();
  EXPECT_EQ(TakeLog(), (Log{"right activate", "activated right"}));
  EXPECT_EQ(RememberedPoint(), (std::pair<float, float>{25, 5}));

  // Without a focused item confirm is no input, unless a direction comes
  // with it.
  FocusQuietly(0);
  // From (-3, 5) the left item lies straight to the left, so confirm with left finds it although
  // nothing has the focus.
  SetRememberedPoint(-3, 5);
  Input(kConfirm);
  Run();
  EXPECT_EQ(TakeLog(), Log{"idle"});
  Input(kConfirm | kLeft);
  Run();
  EXPECT_EQ(Focused(), left_);
}

// An activation whose handler takes the focus away hands it to the item
// nearest the point, as the handler left the point.
TEST_F(FocusInputTest, AfterAnActivationThatDropsTheFocusTheNearestItemTakesIt) {
  Cross();
  struct Case {
    const char* what;
    std::pair<float, float> moved_to;  // where the handler moves the point
    uint32_t focused;
  };
  // With right disabled, centre is 20 from (25, 5), while down and up are about 28 and left is 40.
  // (5, 24) is 1 from down's centre. (5000, 5000) is farther from each item than the search limit
  // of 1000.
  const std::vector<Case> cases = {
      {"point kept: the nearest to right's centre", {25, 5}, centre_},
      {"point moved near down", {5, 24}, down_},
      {"point moved out of reach", {5000, 5000}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The handler below disables right without touching its focused byte, so the bytes are cleared
    // by hand and right is enabled again before each case.
    for (const uint32_t item : {centre_, right_, down_, left_, up_}) {
      Poke<uint8_t>(item + offsetof(TaskGroupB, focused), 0);
    }
    Poke<uint8_t>(right_ + offsetof(TaskGroupB, enabled), 1);
    FocusQuietly(right_);
    OnSlot(right_, kItemSlotOnActivate, [this, test](PPCContext&, uint8_t*) {
      Poke<uint8_t>(right_ + offsetof(TaskGroupB, enabled), 0);
      SetRememberedPoint(test.moved_to.first, test.moved_to.second);
    });
    Input(kConfirm);
    Run();
    EXPECT_EQ(Focused(), test.focused);
    TakeLog();
  }
}

TEST_F(FocusInputTest, TheFocusFollowsThePointer) {
  // The analogue pair (0.5, 0.25) points at (160, 60) on the 640 x 480
  // screen: the corner is not added.
  const uint32_t under = NewItem("under", {150, 50, 170, 70});
  NewItem("offset", {250, 100, 270, 120});  // where the corner would move it
  const uint32_t locked = NewItem("locked", {0, 0, 20, 20});
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 1);

  // A unit of the pair is half the screen, 320 by 240, so 0.5 and 0.25 give 160 and 60. The
  // pointer bit is held in both updates, so nothing is newly pressed and the log still ends in
  // idle after the focus has moved.
  Input(kPointer, kPointer, 0.5f, 0.25f);
  Run();
  EXPECT_EQ(Focused(), under);
  EXPECT_EQ(TakeLog(), (Log{"changing none", "under focus 1", "changed under", "idle"}));
  Run();  // held over the same item: no change
  EXPECT_EQ(TakeLog(), Log{"idle"});

  // An unfocusable item under the pointer doesn't take the focus.
  Input(kPointer, kPointer, 0.03125f, 0.041666668f);  // (10, 10)
  Run();
  EXPECT_EQ(Focused(), under);

  // Off every item an unfocusable focus is dropped; another focus stays.
  Input(kPointer, kPointer, 2, 2);
  Run();
  EXPECT_EQ(Focused(), under);
  TakeLog();
  // Cleared while the item is given the focus and set again afterwards, which leaves a focused
  // item that is unfocusable. The record still points at (640, 480), off every item.
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 0);
  FocusQuietly(locked);
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 1);
  Run();
  EXPECT_EQ(Focused(), 0u);
  EXPECT_EQ(TakeLog(), (Log{"changing locked", "locked focus 0", "changed none", "idle"}));
}

TEST_F(FocusInputTest, WithoutAFocusADirectionSearchesFromTheRememberedPoint) {
  struct Case {
    const char* what;
    std::pair<float, float> point;
    uint32_t pressed;
    const char* focused;
  };
  Cross();
  // Down's centre (5, 25) is straight below (5, 13). From (100, 5) every item lies to the left, so
  // pressing right falls back to the nearest one, right's centre being 75 away.
  const std::vector<Case> cases = {
      {"in the wedge", {5, 13}, kDown, "down"},
      {"nothing in the wedge: the nearest", {100, 5}, kRight, "right"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    FocusQuietly(0);
    // Set after the focus is cleared, so the search starts from this point whatever the focus
    // change did to it.
    SetRememberedPoint(test.point.first, test.point.second);
    Input(test.pressed);
    Run();
    EXPECT_EQ(Name(Focused()), test.focused);
  }
}

// The item list from the base fixture exists but is empty: a new press that finds no target ends
// as an idle frame.
TEST_F(FocusInputTest, WithoutItemsADirectionIsIdle) {
  Input(kRight);
  Run();
  EXPECT_EQ(TakeLog(), Log{"idle"});
}

}  // namespace
}  // namespace orvane::main_image
