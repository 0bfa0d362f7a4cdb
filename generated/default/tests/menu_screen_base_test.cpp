// The menu screen base: construction with its list widget, the entries and
// their values, the input step under both controllers, the highlight of an
// entry, the closing state and destruction.

#include <gtest/gtest.h>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/screens_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

// A host-side picture of one menu entry, used both to build guest entries and to read them back.
// The field names cross over: `key` goes to `MenuEntry::value`, and `value` goes to
// `MenuEntry::unavailable`, so a `value` of 1 marks an entry that cannot be chosen.
struct EntrySpec {
  std::string text;
  int32_t key;
  uint32_t value;
};

// Sets up the guest strings and the dispatch table that the screen code reads, with real routines
// in the slots under test and recording routines in the overridable ones. Tests compare the
// recorded events in order, so a missing, extra or reordered call fails.
class MenuScreenBaseTest : public ScreensTest {
 protected:
  MenuScreenBaseTest() {
    PokeText(sym::ListWidget_Name, "listwid");
    PokeText(sym::MenuScreen_ListCaption, "menu list");
    PokeText(sym::MenuScreen_HighlightBlock, "entry highlighted");
    PokeText(sym::MenuScreen_CloseBlock, "close");
    PokeText(sym::MenuScreen_ClosedName, "shut!");
    // The menu screen's table: its 22 slots end where the next class's table begins.
    std::vector<uint32_t> slots(22, 0);
    // Every slot first gets a routine of its own, so a slot not replaced below still holds a
    // callable address instead of 0.
    for (uint32_t& slot : slots) slot = NewRoutine();
    slots[0] = Addr(sym::MenuScreen_DeletingDestructor);
    slots[1] = Addr(sym::TaskGroup_Update);
    slots[2] = Addr(sym::TaskGroup_Draw);
    slots[3] = Addr(sym::Widget_RunState);
    // The result is read at call time, so a test can change `hook_result_` after the table is
    // built. It goes back to the caller in r3.
    slots[kMenuSlotInputHook] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      events_.push_back("hook");
      ctx.r3 = hook_result_;
    });
    // The arguments after the object arrive in r4 and r5. Both are cast to signed so that "none"
    // is recorded as -1 and not as 4294967295.
    slots[kMenuSlotCursorMoved] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      events_.push_back("moved " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(int32_t(ctx.r5)));
    });
    slots[kMenuSlotChoice] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      events_.push_back("choice " + std::to_string(int32_t(ctx.r4)));
    });
    slots[kMenuSlotInput] = Addr(sym::MenuScreen_HandleInput);
    slots[kMenuSlotClose] = Addr(sym::MenuScreen_Close);
    slots[kMenuSlotFinish] = Addr(sym::MenuScreen_Finish);
    // Guest pointers are 4 bytes wide, so slot 2, for example, lands 8 bytes into the table.
    for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(Addr(sym::MenuScreen_vtable) + 4 * i, slots[i]);
    SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});
    // The constructor takes its pad from here, so this must come before any `NewScreen` call. It
    // is why the tests expect pad 1.
    SetActivePad(1);
  }

  // The object is placed on the guest heap because the deleting destructor gives that block back.
  // `result_out` ends up in `opener_result`.
  uint32_t NewScreen(uint32_t result_out = 0) {
    const uint32_t screen = HeapAlloc(sizeof(MenuScreen));
    Call(sym::MenuScreen_MenuScreen, screen, result_out);
    return screen;
  }
  // An array of entries on the scratch heap, as the screens build them.
  uint32_t EntryArray(const std::vector<EntrySpec>& specs) {
    const uint32_t array = Alloc(uint32_t(specs.size() * sizeof(MenuEntry)));
    for (uint32_t i = 0; i < specs.size(); ++i) {
      const uint32_t entry = array + i * uint32_t(sizeof(MenuEntry));
      // The array is raw memory, and assigning to a string works on its existing state, so each
      // string must be made empty first.
      MakeEmpty(gp<GuestString>(entry));
      Call(sym::std_string_assign_chars, entry, String(specs[i].text), uint32_t(specs[i].text.size()));
      Poke<int32_t>(entry + offsetof(MenuEntry, value), specs[i].key);
      Poke<uint32_t>(entry + offsetof(MenuEntry, unavailable), specs[i].value);
    }
    return array;
  }
  // The routine works on the vector inside the screen, not on the screen itself, so it is given
  // the address of `rows`.
  void SetEntries(uint32_t screen, const std::vector<EntrySpec>& specs) {
    Call(sym::SetMenuEntries, screen + offsetof(MenuScreen, rows), EntryArray(specs), int32_t(specs.size()));
  }
  std::vector<EntrySpec> Entries(uint32_t screen) {
    std::vector<EntrySpec> specs;
    const uint32_t first = Peek<uint32_t>(screen + offsetof(MenuScreen, rows) + offsetof(GuestVector, first));
    const uint32_t last = Peek<uint32_t>(screen + offsetof(MenuScreen, rows) + offsetof(GuestVector, last));
    // `last` points one past the final entry. An empty vector has both pointers equal, so the loop
    // does not run and the result is empty.
    for (uint32_t at = first; at != last; at += sizeof(MenuEntry)) {
      specs.push_back({ReadString(at), Peek<int32_t>(at + offsetof(MenuEntry, value)),
                       Peek<uint32_t>(at + offsetof(MenuEntry, unavailable))});
    }
    return specs;
  }
  uint32_t StateOf(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(MenuScreen, state_routine)); }
  int32_t Cursor(uint32_t screen) { return Peek<int32_t>(screen + offsetof(MenuScreen, cursor)); }

  // A nonzero value makes the hook claim the frame: the input step then ends right after it, with
  // no move, choice or sound.
  uint32_t hook_result_ = 0;
};

// Lets `EXPECT_EQ` compare whole vectors of entries, text and both numbers included.
bool operator==(const EntrySpec& a, const EntrySpec& b) {
  return a.text == b.text && a.key == b.key && a.value == b.value;
}

TEST_F(MenuScreenBaseTest, ConstructionMakesTheListAndListensToTheActivePad) {
  const uint32_t screen = NewScreen(0x4440);
  EXPECT_EQ(Peek<uint32_t>(screen), Addr(sym::MenuScreen_vtable));
  EXPECT_EQ(StateOf(screen), Addr(sym::MenuScreen_LoadDefinitionStub));
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(MenuScreen, opener_result)), 0x4440u);
  EXPECT_EQ(Cursor(screen), 0);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, saved_cursor)), -1);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, pad_index)), 1);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, second_pad_index)), -1);
  EXPECT_EQ(Peek<uint8_t>(screen + offsetof(MenuScreen, reentry)), 0);
  const uint32_t list = Peek<uint32_t>(screen + offsetof(MenuScreen, list_widget));
  ASSERT_NE(list, 0u);
  EXPECT_EQ(ReadString(list + offsetof(ListWidget, caption)), "menu list");
  EXPECT_EQ(ListChildren(screen + offsetof(TaskGroup, parallel)), (std::vector<uint32_t>{list}));
  EXPECT_TRUE(Entries(screen).empty());
}

// Without a pad part there is no active pad to listen to: none (-1).
TEST_F(MenuScreenBaseTest, WithoutAPadPartTheScreenListensToNoPad) {
  // The pad is looked up during construction, so the mapping has to be gone before the screen is
  // made.
  DropInputMapping();
  const uint32_t screen = NewScreen(0x4440);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, pad_index)), -1);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, second_pad_index)), -1);
}

TEST_F(MenuScreenBaseTest, AListWithoutRoomIsLeftOut) {
  // The block for the screen is taken before the failing allocator is armed, so the failure hits
  // the constructor's own allocation for the list. `NewScreen` would do both steps too late for
  // that.
  const uint32_t screen = HeapAlloc(sizeof(MenuScreen));
  xrt::testkit::FailingAllocator fail(1);
  Call(sym::MenuScreen_MenuScreen, screen, uint32_t{0});
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(MenuScreen, list_widget)), 0u);
  EXPECT_TRUE(ListChildren(screen + offsetof(TaskGroup, parallel)).empty());
}

TEST_F(MenuScreenBaseTest, EntriesAreReplacedByCopiesAndTheFirstOfAKeyTakesAValue) {
  const uint32_t screen = NewScreen();
  // Key 3 appears at indexes 0 and 2, so setting a value by that key shows which of the two is
  // picked.
  const std::vector<EntrySpec> specs = {{"entry part name that is long", 3, 0}, {"b", 7, 1}, {"c", 3, 0}};
  SetEntries(screen, specs);
  EXPECT_EQ(Entries(screen), specs);

  EXPECT_EQ(Call<uint32_t>(sym::MenuScreen_SetEntryValue, screen, int32_t{3}, uint32_t{1}), 1u);
  EXPECT_EQ(Entries(screen)[0].value, 1u);
  EXPECT_EQ(Entries(screen)[2].value, 0u) << "only the first entry of the key";
  // The return value tells whether the key was found: 1 for key 3 above, 0 for the unknown key 9.
  EXPECT_EQ(Call<uint32_t>(sym::MenuScreen_SetEntryValue, screen, int32_t{9}, uint32_t{1}), 0u);

  Call(sym::SetMenuEntries, screen + offsetof(MenuScreen, rows), uint32_t{0}, int32_t{2});
  EXPECT_EQ(Entries(screen).size(), 3u) << "no array changes nothing";
  Call(sym::SetMenuEntries, screen + offsetof(MenuScreen, rows), EntryArray({{"x", 1, 0}}), int32_t{0});
  EXPECT_TRUE(Entries(screen).empty()) << "a count of 0 empties";
}

TEST_F(MenuScreenBaseTest, TheInputStepMovesConfirmsAndBacksOut) {
  const uint32_t first = Addr(sym::MenuScreen_LoadDefinitionStub);
  struct Case {
    const char* name;
    int32_t pad;
    // Confirm and back are read from `pressed`, while cursor movement is read from `repeated`.
    uint32_t pressed, repeated;
    uint32_t disabled_entry1;
    uint32_t hook;
    int32_t cursor_before;
    int32_t cursor_after;
    Events events;
    uint32_t state;  // 0: unchanged
  };
  // Each row runs on three entries, indexes 0 to 2, so up from 0 gives 2 and down from 2 gives 0.
  // Up and down together cancel out: 1 stays 1. A confirm that makes a choice moves to state 13,
  // but on a disabled entry it does nothing and leaves a back press in the same frame to take
  // effect, giving choice -1 and state 14.
  const Case cases[] = {
      {"nothing pressed", 1, 0, 0, 0, 0, 0, 0, {"hook", "moved 0 -1"}, 0},
      {"the hook takes the frame", 1, kButtonConfirm, kButtonDown, 0, 1, 0, 0, {"hook"}, 0},
      {"up from the first wraps to the last", 1, 0, kButtonUp, 0, 0, 0, 2, {"hook", "moved 2 -1"}, 0},
      {"down from the last wraps to the first", 1, 0, kButtonDown, 0, 0, 2, 0, {"hook", "moved 0 -1"}, 0},
      {"both directions in one frame", 1, 0, kButtonUp | kButtonDown, 0, 0, 1, 1, {"hook", "moved 1 -1"}, 0},
      {"a new press alone does not move", 1, kButtonDown, 0, 0, 0, 0, 0, {"hook", "moved 0 -1"}, 0},
      {"the second pad counts too", 3, 0, kButtonDown, 0, 0, 0, 1, {"hook", "moved 1 -1"}, 0},
      {"another pad does not", 2, 0, kButtonDown, 0, 0, 0, 0, {"hook", "moved 0 -1"}, 0},
      {"confirm", 1, kButtonConfirm, 0, 0, 0, 1, 1, {"hook", "moved 1 -1", "choice 1"}, 13},
      {"confirm on a disabled entry", 1, kButtonConfirm, 0, 1, 0, 1, 1, {"hook", "moved 1 -1"}, 0},
      {"confirm on a disabled entry with back",
       1, kButtonConfirm | kButtonBack, 0, 1, 0, 1, 1, {"hook", "moved 1 -1", "choice -1", "sound 3"}, 14},
      {"back", 1, kButtonBack, 0, 0, 0, 2, 2, {"hook", "moved 2 -1", "choice -1", "sound 3"}, 14},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh screen per row starts with `saved_cursor` at -1, which is why even rows without
    // movement report "moved".
    const uint32_t screen = NewScreen();
    Poke<int32_t>(screen + offsetof(MenuScreen, second_pad_index), 3);
    SetEntries(screen, {{"a", 10, 0}, {"b", 11, row.disabled_entry1}, {"c", 12, 0}});
    Poke<int32_t>(screen + offsetof(MenuScreen, cursor), row.cursor_before);
    hook_result_ = row.hook;
    Press(row.pad, row.pressed, row.repeated);
    // Drops whatever the setup recorded, so the comparison sees the input step alone.
    TakeEvents();
    Call(sym::MenuScreen_HandleInput, screen);
    EXPECT_EQ(TakeEvents(), row.events);
    EXPECT_EQ(Cursor(screen), row.cursor_after);
    // The state field holds the address of a stub for the slot, not the routine in the table, so
    // the expected value goes through `SlotStub`.
    EXPECT_EQ(StateOf(screen), row.state ? Addr(SlotStub(row.state)) : first);
    if (!row.hook) {
      EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, saved_cursor)), row.cursor_after);
    }
  }
}

TEST_F(MenuScreenBaseTest, TheCursorIsReportedOnlyWhenItDiffersFromTheShownOne) {
  const uint32_t screen = NewScreen();
  SetEntries(screen, {{"a", 10, 0}, {"b", 11, 0}});
  Press(1, 0, 0);
  // The first step reports the cursor and stores 0 in `saved_cursor`. The second finds 0 equal to
  // 0 and records the hook alone.
  Call(sym::MenuScreen_HandleInput, screen);
  TakeEvents();
  Call(sym::MenuScreen_HandleInput, screen);
  EXPECT_EQ(TakeEvents(), (Events{"hook"}));
}

TEST_F(MenuScreenBaseTest, AHighlightStartsTheNestedBlockAndPlaysTheSoundOnlyInRange) {
  const uint32_t screen = NewScreen();
  const uint32_t model = NewModel("model", {"line a", "line b"});
  // Only "line b" gets a nested animation, so the three entries cover a part with one, a part
  // without one and no part at all.
  AddNested(model, "line b", "b");
  Poke<uint32_t>(screen + offsetof(MenuScreen, layout_item), model);
  SetEntries(screen, {{"line a", 0, 0}, {"line b", 1, 0}, {"no part", 2, 0}});
  struct Case {
    int32_t index;
    Events events;
  };
  // Valid indexes are 0 to 2, so -1 and 3 give neither block nor sound. In range the sound plays
  // even when there is no block to start.
  const Case cases[] = {
      {-1, {}},
      {3, {}},
      {0, {"sound 1"}},  // the part holds no nested animation
      {1, {"block b entry highlighted 18", "sound 1"}},
      {2, {"sound 1"}},  // no part of that key
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.index);
    Call(sym::MenuScreen_HighlightEntry, screen, row.index);
    EXPECT_EQ(TakeEvents(), row.events);
  }
}

TEST_F(MenuScreenBaseTest, ClosingPlaysTheCloseBlockUntilTheClosedBlockHasEnded) {
  const uint32_t screen = NewScreen();
  const uint32_t model = NewModel("model");
  Poke<uint32_t>(screen + offsetof(MenuScreen, layout_item), model);
  const uint32_t list = Peek<uint32_t>(screen + offsetof(MenuScreen, list_widget));
  // The state is set by hand so that the checks below can tell "unchanged" from "moved on to
  // finish".
  Poke<uint32_t>(screen + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotClose)));
  Carry(ListOf(model), "close", 20);

  // Any name other than the closed one makes the step start the close block and hide the list's
  // text.
  StandOn(ListOf(model), "opened");
  Call(sym::MenuScreen_Close, screen);
  EXPECT_EQ(TakeEvents(), (Events{"block model close 0", "row text -1 0"}));
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotClose))) << "the state stays";

  // The close block does not carry the closed name: it never ends the screen.
  Call(sym::MenuScreen_Close, screen);
  EXPECT_EQ(TakeEvents(), (Events{"block model close 0", "row text -1 0"}));

  StandOn(ListOf(model), "shut!");
  // Standing on the closed name is not enough: while it still plays, the step starts nothing and
  // keeps the state. Only once it has stopped does the state change to finish.
  SetPlaying(ListOf(model), true);
  Call(sym::MenuScreen_Close, screen);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotClose)));
  SetPlaying(ListOf(model), false);
  Call(sym::MenuScreen_Close, screen);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotFinish)));

  // Without a list widget nothing is hidden.
  Poke<uint32_t>(screen + offsetof(MenuScreen, list_widget), 0);
  StandOn(ListOf(model), "opened");
  Call(sym::MenuScreen_Close, screen);
  EXPECT_EQ(TakeEvents(), (Events{"block model close 0"}));
  Poke<uint32_t>(screen + offsetof(MenuScreen, list_widget), list);
}

TEST_F(MenuScreenBaseTest, DeletingTheScreenDeletesItsListsAndEntries) {
  const uint32_t screen = NewScreen();
  // The text is too long for the string's inline buffer, so its characters get a heap block that
  // can be checked separately.
  SetEntries(screen, {{"an entry name longer than fifteen", 1, 0}});
  const uint32_t entries = Peek<uint32_t>(screen + offsetof(MenuScreen, rows) + offsetof(GuestVector, first));
  // The string sits at the start of the entry, and for a long text the word at offset 4 points to
  // its characters. With a short text the characters themselves would be there.
  const uint32_t text = Peek<uint32_t>(entries + 4);
  const uint32_t list = Peek<uint32_t>(screen + offsetof(MenuScreen, list_widget));
  // Leaves a task queued, so destruction runs on a group that still has work pending.
  QueueTask(gp<TaskGroup>(screen), gp<Task>(NewBlocker()));
  // The flag 1 asks for the object's memory to be freed as well as destroyed. The addresses were
  // read beforehand because the fields cannot be relied on afterwards.
  Call(sym::MenuScreen_DeletingDestructor, screen, uint32_t{1});
  for (const uint32_t block : {entries, text, list, screen}) EXPECT_FALSE(IsLiveBlock(block));
}

}  // namespace
}  // namespace orvane::main_image
