// The list screen base: construction, the input step on the active pad, the
// slides, the reports and the entry queries.

#include <gtest/gtest.h>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/screens_test.h"
#include "generated/default/widgets/slide_task.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

// Fixture that fills the guest tables a list screen works with. Virtual calls of interest go to
// host routines that append to events_, so a test can compare both the calls and their order.
class ListScreenTest : public ScreensTest {
 protected:
  ListScreenTest() {
    PokeText(sym::ListWidget_Name, "listwid");
    PokeText(sym::ListScreen_ListCaption, "list caption");
    // The list screen's table: its 23 slots end where the next class's table begins.
    std::vector<uint32_t> slots(23, 0);
    // Every slot first gets a routine of its own, and the lines below replace those the tests need
    // to be real or recorded.
    for (uint32_t& slot : slots) slot = NewRoutine();
    slots[0] = Addr(sym::ListScreen_DeletingDestructor);
    slots[1] = Addr(sym::TaskGroup_Update);
    slots[2] = Addr(sym::TaskGroup_Draw);
    slots[3] = Addr(sym::Widget_RunState);
    // By the PowerPC calling convention r3 holds the object, so r4 and r5 are the two arguments.
    // They are recorded as signed numbers, which is why -1 shows up in the expected texts.
    slots[kListSlotCursorMoved] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      events_.push_back("moved " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(int32_t(ctx.r5)));
    });
    slots[kListSlotConfirm] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("confirm"); });
    slots[kListSlotSetResult] = Addr(sym::ListScreen_SetResult);
    for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(Addr(sym::ListScreen_vtable) + 4 * i, slots[i]);
    SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});
    SeedTable(sym::SlideTask_vtable, {Addr(sym::SlideTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::TaskGroup_Draw), Addr(sym::SlideTask_Update)});
    result_ = Alloc(4);
    // 77 is neither an entry key (they start at 20) nor the -1 of a cancel, so an untouched result
    // word can be recognised.
    Poke<int32_t>(result_, 77);
  }

  // Builds a screen whose entries have the keys 20, 21, 22 and so on, so that a key can't be
  // mistaken for an index. The screen is on the guest heap because the deleting destructor frees
  // it.
  uint32_t NewScreen(uint32_t entries = 3) {
    const uint32_t screen = HeapAlloc(sizeof(ListScreen));
    Call(sym::ListScreen_ListScreen, screen, result_);
    const uint32_t array = Alloc(entries * uint32_t(sizeof(MenuEntry)));
    for (uint32_t i = 0; i < entries; ++i) {
      // A MenuEntry begins with its string, which has to be a valid empty one before the entries
      // are handed over.
      MakeEmpty(gp<GuestString>(array + i * uint32_t(sizeof(MenuEntry))));
      Poke<int32_t>(array + i * uint32_t(sizeof(MenuEntry)) + offsetof(MenuEntry, value), int32_t(20 + i));
    }
    Call(sym::SetMenuEntries, screen + offsetof(ListScreen, rows), array, int32_t(entries));
    return screen;
  }
  // The state is the address of the routine that runs the next step, so tests compare it with the
  // address of a routine or of a slot's stub.
  uint32_t StateOf(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(ListScreen, state_routine)); }
  int32_t Cursor(uint32_t screen) { return Peek<int32_t>(screen + offsetof(ListScreen, cursor)); }

  uint32_t result_ = 0;
};

TEST_F(ListScreenTest, ConstructionMakesTheListAndStartsWithTheDefinition) {
  const uint32_t screen = NewScreen();
  EXPECT_EQ(Peek<uint32_t>(screen), Addr(sym::ListScreen_vtable));
  EXPECT_EQ(StateOf(screen), Addr(sym::ListScreen_LoadDefinitionStub));
  EXPECT_EQ(Cursor(screen), 0);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(ListScreen, shown_cursor)), -1);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(ListScreen, opener_result)), result_);
  const uint32_t list = Peek<uint32_t>(screen + offsetof(ListScreen, list_widget));
  ASSERT_NE(list, 0u);
  EXPECT_EQ(ReadString(list + offsetof(ListWidget, caption)), "list caption");
  EXPECT_EQ(ListChildren(screen + offsetof(TaskGroup, parallel)), (std::vector<uint32_t>{list}));
}

TEST_F(ListScreenTest, TheInputStepTakesNewPressesOfTheActivePad) {
  // With three entries the cursor wraps at both ends: left from 0 gives 2 and right from 2 gives
  // 0. The cursor is reported in every case, moved or not, and after a move the report has the new
  // position.
  struct Case {
    const char* name;
    int32_t active_pad;
    uint32_t pressed;
    int32_t cursor_before, cursor_after;
    // Left and up write 0, right and down write 1.
    uint32_t direction;  // 9: not written
    Events events;
    // Otherwise the number of the virtual slot whose stub becomes the next state.
    uint32_t state;  // 0: unchanged
  };
  const Case cases[] = {
      {"left from the first wraps to the last", 0, kButtonLeft, 0, 2, 0, {"moved 2 -1"}, 0},
      {"up moves back", 0, kButtonUp, 2, 1, 0, {"moved 1 -1"}, 0},
      {"right from the last wraps to the first", 0, kButtonRight, 2, 0, 1, {"moved 0 -1"}, 0},
      {"down moves on", 4, kButtonDown, 0, 1, 1, {"moved 1 -1"}, 0},
      {"a held button alone does not move", 0, 0, 1, 1, 9, {"moved 1 -1"}, 0},
      {"no active pad: no input", -1, kButtonDown | kButtonConfirm, 1, 1, 9, {"moved 1 -1"}, 0},
      {"confirm", 0, kButtonConfirm, 1, 1, 9, {"moved 1 -1", "confirm"}, kListSlotSlideOut},
      {"confirm wins over back", 0, kButtonConfirm | kButtonBack, 1, 1, 9, {"moved 1 -1", "confirm"}, kListSlotSlideOut},
      // A back-out goes to the last entry, the way back, after the report of
      // the cursor.
      {"back", 0, kButtonBack, 0, 2, 9, {"moved 0 -1", "sound 4"}, kListSlotReportCancel},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const uint32_t screen = NewScreen();
    Poke<int32_t>(screen + offsetof(ListScreen, cursor), row.cursor_before);
    Poke<uint32_t>(screen + offsetof(ListScreen, direction), 9);
    SetActivePad(row.active_pad);
    // The last argument has extra high bits in every case. On their own they must do nothing, as
    // the case without a new press shows.
    Press(row.active_pad, row.pressed, row.pressed | 0xFFFF0000u);
    // Drops what building the screen recorded, so that only the events of the input step are
    // compared.
    TakeEvents();
    Call(sym::ListScreen_HandleInput, screen);
    EXPECT_EQ(TakeEvents(), row.events);
    EXPECT_EQ(Cursor(screen), row.cursor_after);
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(ListScreen, direction)), row.direction);
    EXPECT_EQ(StateOf(screen), row.state ? Addr(SlotStub(row.state)) : Addr(sym::ListScreen_LoadDefinitionStub));
  }
}

TEST_F(ListScreenTest, TheStatesRunFromTheDefinitionToTheReport) {
  const uint32_t screen = NewScreen();
  // The table sits in slot 3 under id 5. The screen's kind_word of 5 therefore finds it by id and
  // not by slot number.
  SetTextTable(3, 5, 0x5555);
  Poke<uint32_t>(screen + offsetof(ListScreen, kind_word), 5);
  Call(sym::ListScreen_LoadDefinition, screen);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(ListScreen, definition)), 0x5555u);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kListSlotBuild)));

  const uint32_t model = NewModel("model");
  Poke<uint32_t>(screen + offsetof(ListScreen, model), model);
  Call(sym::ListScreen_SlideIn, screen);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kListSlotInput)));
  // Sliding in queues exactly one slide task for the model, with closing 0, and moves on to the
  // input state. The sliding out below does the same with closing 1.
  const std::vector<uint32_t> queued = ListChildren(screen + offsetof(TaskGroup, sequence));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(queued[0] + offsetof(SlideTask, target)), model);
  EXPECT_EQ(Peek<uint8_t>(queued[0] + offsetof(SlideTask, closing)), 0);

  // Removes the opening slide, so the task counted after SlideOut can only be the closing one.
  Call(sym::TaskList_DeleteAll, screen + offsetof(TaskGroup, sequence));
  // The cursor at 1 selects the entry with key 20 + 1 = 21, which ReportChoice must write to the
  // opener's result.
  Poke<int32_t>(screen + offsetof(ListScreen, cursor), 1);
  TakeEvents();
  Call(sym::ListScreen_SlideOut, screen);
  EXPECT_EQ(TakeEvents(), (Events{"row text -1 0"}));
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kListSlotReportChoice)));
  const std::vector<uint32_t> closing = ListChildren(screen + offsetof(TaskGroup, sequence));
  ASSERT_EQ(closing.size(), 1u);
  EXPECT_EQ(Peek<uint8_t>(closing[0] + offsetof(SlideTask, closing)), 1);

  Call(sym::ListScreen_ReportChoice, screen);
  EXPECT_EQ(Peek<int32_t>(result_), 21) << "the key of the entry, not its index";
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kListSlotRest)));
  // Called straight after the choice on the same screen: -1 replaces the 21, and this way out ends
  // in the rest state too.
  Call(sym::ListScreen_ReportCancel, screen);
  EXPECT_EQ(Peek<int32_t>(result_), -1);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kListSlotRest)));
}

TEST_F(ListScreenTest, EntryQueriesAndTheCursorSoundStayInsideTheEntries) {
  const uint32_t screen = NewScreen();
  // Indices just outside the three entries, -1 and 3, give the key -1 and no sound. Those inside
  // give 20 + index and sound 2.
  struct Case {
    int32_t index, key;
    Events sound;
  };
  for (const Case& row : {Case{-1, -1, {}}, Case{0, 20, {"sound 2"}}, Case{2, 22, {"sound 2"}}, Case{3, -1, {}}}) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(Call<int32_t>(sym::ListScreen_EntryKeyAt, screen, row.index), row.key);
    Call(sym::ListScreen_PlayCursorSound, screen, row.index);
    EXPECT_EQ(TakeEvents(), row.sound);
    Call(sym::DialogWidget_ScrollTo, screen, row.index);
    EXPECT_EQ(TakeEvents(), row.sound) << "the choice dialog's cursor move";
  }
  // Without the opener's address SetResult has nowhere to write, so the word must still hold the
  // 77 of the fixture.
  Poke<uint32_t>(screen + offsetof(ListScreen, opener_result), 0);
  Call(sym::ListScreen_SetResult, screen, int32_t{5});
  EXPECT_EQ(Peek<int32_t>(result_), 77) << "no result word: nothing written";
}

TEST_F(ListScreenTest, DeletingTheScreenDeletesItsListAndEntries) {
  const uint32_t screen = NewScreen();
  // The addresses must be read before the delete, as the screen that holds them is gone
  // afterwards.
  const uint32_t entries = Peek<uint32_t>(screen + offsetof(ListScreen, rows) + offsetof(GuestVector, first));
  const uint32_t list = Peek<uint32_t>(screen + offsetof(ListScreen, list_widget));
  // A task is still queued when the screen goes, so destruction is tested with a group that isn't
  // empty.
  QueueTask(gp<TaskGroup>(screen), gp<Task>(NewBlocker()));
  // Flag 1 asks the destructor to free the screen's own block as well as what it owns.
  Call(sym::ListScreen_DeletingDestructor, screen, uint32_t{1});
  for (const uint32_t block : {entries, list, screen}) EXPECT_FALSE(IsLiveBlock(block));
}

}  // namespace
}  // namespace orvane::main_image
