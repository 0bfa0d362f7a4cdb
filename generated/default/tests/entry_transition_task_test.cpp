// The list screen's build and cursor move, and the entry transition forward
// and backward.

#include <gtest/gtest.h>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/screens_test.h"
#include "generated/default/widgets/entry_transition_task.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

// Negative, so that a block plays from its end towards its start.
constexpr float kRewindSpeed = -2.0f;

// Runs a list screen of three entries whose model carries one block per entry. Build creates the
// model and the transition list, so a test calls it first, then Move, and then sets the play
// position by hand before each UpdateTransitions.
class EntryTransitionTest : public ScreensTest {
 protected:
  EntryTransitionTest() {
    PokeText(sym::ListWidget_Name, "listwid");
    PokeText(sym::ListScreen_ListCaption, "list caption");
    // The backward move takes its play speed from this guest constant, as the speed check in the
    // rewind test shows.
    Poke<float>(Addr(sym::WidgetIndentFactor), kRewindSpeed);
    // The destructor slot frees the block, so deletions made by the screen show up in the heap;
    // the other slots are given fresh routines of the test.
    SeedTable(sym::VisualList_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
    SeedTable(sym::PositionNode_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
    SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});
    SeedTable(sym::EntryTransitionTask_vtable,
              {Addr(sym::EntryTransitionTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
               Addr(sym::TaskGroup_Draw), Addr(sym::EntryTransitionTask_Update)});
    RegisterRoutine(ThisImage(), sym::FourPartObject_FourPartObject, [](PPCContext&, uint8_t*) {});
    RegisterRoutine(ThisImage(), sym::BuildObjectsFromDefinition, [](PPCContext&, uint8_t*) {});
    // Runs when Build constructs the picture. It notes the object's address from r3 and fills in
    // the three blocks with their lengths, which later appear as seek targets: 30 for e0 and 12
    // for e1.
    RegisterRoutine(ThisImage(), sym::NamedItem_NamedItem, [this](PPCContext& ctx, uint8_t*) {
      model_ = uint32_t(ctx.r3);
      InitModel(model_, "model");
      for (const auto& [block, frames] : std::vector<std::pair<std::string, int32_t>>{{"e0", 30}, {"e1", 12}, {"e2", 8}}) {
        Carry(ListOf(model_), block, frames);
      }
    });

    screen_ = HeapAlloc(sizeof(ListScreen));
    Call(sym::ListScreen_ListScreen, screen_, uint32_t{0});
    Poke<uint32_t>(screen_ + offsetof(ListScreen, definition), 0x5000);
    const uint32_t array = Alloc(3 * uint32_t(sizeof(MenuEntry)));
    GuestContext c = Guest();
    // Entry names match the block names, so entry i plays block "e" plus i. Values run from 50,
    // and only entry 2 is disabled.
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t entry = array + i * uint32_t(sizeof(MenuEntry));
      MakeEmpty(gp<GuestString>(entry));
      AssignText(c, gp<GuestString>(entry), String("e" + std::to_string(i)));
      Poke<int32_t>(entry + offsetof(MenuEntry, value), int32_t(50 + i));
      Poke<uint32_t>(entry + offsetof(MenuEntry, unavailable), i == 2 ? 1 : 0);
    }
    Call(sym::SetMenuEntries, screen_ + offsetof(ListScreen, rows), array, int32_t{3});
  }

  // Read from the screen on each call, since a test may build the screen more than once; it is
  // meaningful only after Build.
  uint32_t Transitions() { return Peek<uint32_t>(screen_ + offsetof(ListScreen, transition_list)); }
  // What the input step does around the move: the cursor, the direction
  // and the shown entry.
  void Move(int32_t to, int32_t from, uint32_t direction) {
    Poke<int32_t>(screen_ + offsetof(ListScreen, cursor), to);
    Poke<uint32_t>(screen_ + offsetof(ListScreen, direction), direction);
    // While the move runs, the shown entry is still the one being left; it follows the cursor only
    // afterwards, ready for the next move.
    Poke<int32_t>(screen_ + offsetof(ListScreen, shown_cursor), from);
    Call(sym::ListScreen_MoveCursor, screen_, to, from);
    Poke<int32_t>(screen_ + offsetof(ListScreen, shown_cursor), to);
  }
  // Updates the transition list alone, so the screen's own state routine doesn't run between the
  // checks.
  void UpdateTransitions() { Call(sym::ParallelList_Update, Transitions()); }

  uint32_t screen_ = 0, model_ = 0;
};

TEST_F(EntryTransitionTest, TheBuildParksTheHiddenPictureOnTheFirstEntrysLastFrame) {
  // The picture is prepared but not shown: block e0 is set and sought to 30, its length, while the
  // model and its part 0 stay hidden.
  Call(sym::ListScreen_Build, screen_);
  EXPECT_EQ(TakeEvents(), (Events{"block model e0 0", "seek model 30"}));
  ASSERT_NE(model_, 0u);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(ListScreen, model)), model_);
  EXPECT_EQ(ModelHiddenByte(model_), 1);
  EXPECT_EQ(PartVisible(model_, 0), 0);
  const uint32_t transitions = Transitions();
  ASSERT_NE(transitions, 0u);
  EXPECT_EQ(Peek<uint32_t>(transitions), Addr(sym::ParallelList_vtable));
  EXPECT_EQ(Peek<uint8_t>(transitions + offsetof(Task, finish_when_empty)), 0) << "it stays when empty";
  const std::vector<uint32_t> children = ListChildren(screen_ + offsetof(TaskGroup, parallel));
  // The list is a child of the screen's parallel list, so updating the screen's children also
  // updates the running transitions.
  EXPECT_EQ(children.back(), transitions);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(ListScreen, state_routine)), Addr(SlotStub(kListSlotSlideIn)));
}

TEST_F(EntryTransitionTest, TheFirstDisplayShowsTheTextsOnly) {
  Call(sym::ListScreen_Build, screen_);
  TakeEvents();
  // An old index of -1 means nothing was shown before, so there is no block to play, no sound and
  // no transition task.
  Move(0, -1, 1);
  EXPECT_EQ(TakeEvents(), (Events{"row text 50 0"}));
  EXPECT_TRUE(ListChildren(Transitions()).empty());
  // Index 3 is one past the last of the three entries. The routine is called directly, which
  // leaves the cursor and the shown entry at 0.
  Call(sym::ListScreen_MoveCursor, screen_, int32_t{3}, int32_t{0});
  EXPECT_TRUE(TakeEvents().empty()) << "a move outside the entries is ignored";
}

TEST_F(EntryTransitionTest, AForwardMovePlaysTheArrivingBlockToItsEnd) {
  Call(sym::ListScreen_Build, screen_);
  TakeEvents();
  Move(1, 0, 1);
  EXPECT_EQ(TakeEvents(), (Events{"block model e1 0", "sound 6", "row text 51 0"}));
  const std::vector<uint32_t> running = ListChildren(Transitions());
  ASSERT_EQ(running.size(), 1u);
  const uint32_t task = running[0];
  // The task keeps both names even on a forward move, though only the arriving block has been
  // played here.
  EXPECT_EQ(ReadString(task + offsetof(EntryTransitionTask, arriving_name)), "e1");
  EXPECT_EQ(ReadString(task + offsetof(EntryTransitionTask, leaving_name)), "e0");
  // Block e1 has 12 frames: at 11.5 the task goes on, at 12.0 it ends and is freed in the same
  // update, without a further event.
  SetPlayPosition(ListOf(model_), 11.5f);
  UpdateTransitions();
  EXPECT_TRUE(IsLiveBlock(task));
  SetPlayPosition(ListOf(model_), 12.0f);
  UpdateTransitions();
  EXPECT_FALSE(IsLiveBlock(task));
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(EntryTransitionTest, ABackwardMoveRewindsTheLeavingBlockThenParksOnTheArrivingOne) {
  struct Case {
    const char* name;
    float position;
    bool playing;
    bool switches;
  };
  // The rewind counts as run down before it reaches zero: 1.9 is low enough and 5.0 is not. A
  // block that no longer plays also ends the rewind, whatever its position, or the task would wait
  // for ever.
  const Case cases[] = {
      {"still rewinding", 5.0f, true, false},
      {"the rewind has run down", 1.9f, true, true},
      {"the block stopped before it ran down", 6.0f, false, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The first case leaves its task running, so each case builds afresh and gets a new model and
    // transition list.
    Call(sym::ListScreen_Build, screen_);
    // Shows entry 1 as a first display, which starts no transition, so the task found below comes
    // from the backward move.
    Move(1, -1, 1);
    TakeEvents();
    // Direction 0 rewinds the block being left: e1 is set, sought to its end at 12 and given the
    // negative speed. Block e0 is not touched until the rewind is over.
    Move(0, 1, 0);
    // The disabled flag is the shown entry's; entry 2 is disabled.
    EXPECT_EQ(TakeEvents(), (Events{"block model e1 4", "seek model 12", "sound 6", "row text 50 0"}));
    EXPECT_EQ(PlaySpeed(ListOf(model_)), kRewindSpeed);
    const uint32_t task = ListChildren(Transitions()).at(0);
    EXPECT_EQ(Peek<uint8_t>(task + offsetof(EntryTransitionTask, rewind)), 1);
    SetPlayPosition(ListOf(model_), row.position);
    SetPlaying(ListOf(model_), row.playing);
    UpdateTransitions();
    if (!row.switches) {
      EXPECT_TRUE(TakeEvents().empty());
      EXPECT_TRUE(IsLiveBlock(task));
      continue;
    }
    // Parked at the rewound block's length (12), which the seek clamps.
    EXPECT_EQ(TakeEvents(), (Events{"block model e0 2", "seek model 12"}));
    // The negative speed must not outlast the rewind, or the next block set on this model would
    // run backwards.
    EXPECT_EQ(PlaySpeed(ListOf(model_)), kRestOffset);
    EXPECT_FALSE(IsLiveBlock(task));
  }
}

TEST_F(EntryTransitionTest, AShortBlockEndsAtOnceAndANewMoveDropsTheRunningOne) {
  Call(sym::ListScreen_Build, screen_);
  // Shortens e1 from 12 frames to 1 for the last part of this test.
  Carry(ListOf(model_), "e1", 1);
  Move(0, -1, 1);
  Move(1, 0, 1);
  // No update runs between the moves, so the transition to e1 is still pending when this one
  // starts. Only the newer task remains in the list.
  Move(2, 1, 1);
  ASSERT_EQ(ListChildren(Transitions()).size(), 1u);
  const uint32_t second = ListChildren(Transitions()).at(0);
  EXPECT_EQ(ReadString(second + offsetof(EntryTransitionTask, arriving_name)), "e2");

  // The direction is given as 1 although the index falls from 2 to 1; the arriving block is the
  // one-frame e1.
  Move(1, 2, 1);
  const uint32_t short_one = ListChildren(Transitions()).at(0);
  SetPlayPosition(ListOf(model_), 0.0f);
  UpdateTransitions();
  EXPECT_FALSE(IsLiveBlock(short_one)) << "a block under two frames ends at the first update";
}

TEST_F(EntryTransitionTest, ATransitionWithoutTargetOrArrivingNameEndsUntouched) {
  const uint32_t model = NewModel("model");
  // Either lack is enough: a null target with a valid name, or a valid model with an empty
  // arriving name. In both cases the constructor itself marks the task finished, so no update is
  // needed.
  for (const auto& [target, arriving] : std::vector<std::pair<uint32_t, std::string>>{{0, "e1"}, {model, ""}}) {
    const uint32_t task = HeapAlloc(sizeof(EntryTransitionTask));
    // More than fifteen characters don't fit inside the string object, so this text has a heap
    // block whose release can be checked.
    const uint32_t a = NewString(arriving), l = NewString("leaving name longer than fifteen");
    Call(sym::EntryTransitionTask_EntryTransitionTask, task, target, a, l, uint8_t{1});
    EXPECT_EQ(Peek<int32_t>(task + offsetof(Task, state)), kTaskFinished);
    // The constructor takes over both argument strings and leaves them empty, even when the task
    // is finished from the start.
    EXPECT_EQ(ReadString(a), "");
    EXPECT_EQ(ReadString(l), "");
    EXPECT_TRUE(TakeEvents().empty());
    // The address of the text must be read now, since the task's memory is released by the next
    // call.
    const uint32_t text = Peek<uint32_t>(task + offsetof(EntryTransitionTask, leaving_name) + 4);
    // The flag 1 makes the deleting destructor free the task's block as well as destroy its
    // members.
    Call(sym::EntryTransitionTask_DeletingDestructor, task, uint32_t{1});
    EXPECT_FALSE(IsLiveBlock(text));
    EXPECT_FALSE(IsLiveBlock(task));
  }
}

}  // namespace
}  // namespace orvane::main_image
