// The menu screen's states: the definition look-up, the build (opening or
// closed), the opening, the entries' resting blocks, the wait before a
// confirm, the cancel and the queries.

#include <gtest/gtest.h>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/screens_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

// The fixture runs the screen's real constructor and state methods on top of doubles that log to
// events_. Tests empty that log with TakeEvents before a call and read it afterwards, so the
// strings show what was made and which blocks were started, in order.
class MenuScreenStatesTest : public ScreensTest {
 protected:
  MenuScreenStatesTest() {
    PokeText(sym::ListWidget_Name, "listwid");
    PokeText(sym::MenuScreen_ListCaption, "menu list");
    PokeText(sym::MenuScreen_BuildBlock, "build");
    PokeText(sym::MenuScreen_ClosedBlock, "closed");
    PokeText(sym::MenuScreen_OpenBlock, "open");
    PokeText(sym::MenuScreen_OpenedBlock, "opened");
    PokeText(sym::MenuScreen_OpenCheckName, "open");
    PokeText(sym::MenuScreen_EntryIdleBlock, "idle");
    PokeText(sym::MenuScreen_EntryIdleDisabledBlock, "idle off");
    SeedTable(sym::VisualList_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
    SeedTable(sym::PositionNode_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
    SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});
    // The menu screen's table: its 22 slots end where the next class's table begins.
    std::vector<uint32_t> slots(22, 0);
    // Fill the whole table with stand-by routines first, so that a virtual call through a slot
    // without special treatment still lands on something callable. The two slots whose effect is
    // checked are replaced below.
    for (uint32_t& slot : slots) slot = NewRoutine();
    // This slot keeps the real method: the confirm and cancel tests read their answer from
    // result_, which is only written if the call through the table gets there.
    slots[kMenuSlotSetResult] = Addr(sym::MenuScreen_SetResult);
    // Both arguments are logged as signed numbers, so a missing key would read as -1 and not as
    // 4294967295.
    slots[kMenuSlotSubChoice] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      events_.push_back("sub-choice " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(int32_t(ctx.r5)));
    });
    for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(Addr(sym::MenuScreen_vtable) + 4 * i, slots[i]);
    RegisterRoutine(ThisImage(), sym::FourPartObject_FourPartObject, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint8_t>(uint32_t(ctx.r3) + offsetof(Task, hidden), 1);
      events_.push_back("parts");
    });
    RegisterRoutine(ThisImage(), sym::BuildObjectsFromDefinition, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("objects " + std::to_string(uint32_t(ctx.r4)));
    });
    RegisterRoutine(ThisImage(), sym::NamedItem_NamedItem, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t model = uint32_t(ctx.r3);
      events_.push_back("model " + ReadString(uint32_t(ctx.r5)));
      // The double gives the model nested parts for entries "a" and "b" only. NewScreen also makes
      // an entry "c", which therefore has nothing to animate.
      InitModel(model, "model", {"a", "b"});
      // Start hidden, so that a visible model after the build or the opening proves that the
      // method cleared the byte.
      Poke<uint8_t>(model + offsetof(NamedItemEntries, hidden), 1);
      a_ = AddNested(model, "a", "a");
      b_ = AddNested(model, "b", "b");
      for (const char* block : {"build", "closed", "open", "opened"}) Carry(ListOf(model), block, 10);
    });
    result_ = Alloc(4);
    // 77 is neither -1 nor one of the entry keys 30 to 32, so finding it later means that nothing
    // was reported.
    Poke<int32_t>(result_, 77);
  }

  // Makes a screen that is ready to be built. The constructor runs first because it sets up the
  // strings and lists that the lines below fill; closed goes into the reentry byte, which decides
  // between opening and resting closed.
  uint32_t NewScreen(uint8_t closed = 0) {
    const uint32_t screen = HeapAlloc(sizeof(MenuScreen));
    Call(sym::MenuScreen_MenuScreen, screen, result_);
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(screen + offsetof(MenuScreen, layout_name)), String("menu"), 4);
    // 0x5000 is 20480 in decimal, the number expected in the "objects 20480" event.
    Poke<uint32_t>(screen + offsetof(MenuScreen, definition), 0x5000);
    Poke<uint8_t>(screen + offsetof(MenuScreen, reentry), closed);
    // Entry "b" is disabled; entry "c" names no part.
    const uint32_t array = Alloc(3 * uint32_t(sizeof(MenuEntry)));
    const char* texts[] = {"a", "b", "c"};
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t entry = array + i * uint32_t(sizeof(MenuEntry));
      MakeEmpty(gp<GuestString>(entry));
      AssignChars(c, gp<GuestString>(entry), String(texts[i]), 1);
      // The keys are 30, 31 and 32, kept apart from the indices 0 to 2 so that a method reporting
      // an index in place of a key is caught.
      Poke<int32_t>(entry + offsetof(MenuEntry, value), int32_t(30 + i));
      Poke<uint32_t>(entry + offsetof(MenuEntry, unavailable), i == 1 ? 1 : 0);
    }
    Call(sym::SetMenuEntries, screen + offsetof(MenuScreen, rows), array, int32_t{3});
    return screen;
  }
  // The state word holds the stub of a table slot, not the address of a method, so compare it with
  // SlotStub(...).
  uint32_t StateOf(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(MenuScreen, state_routine)); }
  uint32_t ModelOf(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(MenuScreen, layout_item)); }

  uint32_t result_ = 0;
  uint32_t a_ = 0, b_ = 0;
};

// The events of entries coming to rest: block then colour, entry by entry. The disabled "b" takes
// the "idle off" block and the darker colour; "c" has no part and leaves no event.
const Events kRestBlocks = {"block a idle 18", "colour a 808080FF", "block b idle off 18", "colour b 404040FF"};

// Id 5 is present in slots 2 and 6 with different values, and the lower slot must win with 0x2222.
// Id 9 is in neither, so the look-up has to overwrite the old definition with 0 and not keep it.
TEST_F(MenuScreenStatesTest, TheDefinitionComesFromTheFirstSlotOfTheScreensId) {
  const uint32_t screen = NewScreen();
  SetTextTable(2, 5, 0x2222);
  SetTextTable(6, 5, 0x6666);
  Poke<uint32_t>(screen + offsetof(MenuScreen, kind), 5);
  Call(sym::MenuScreen_LoadDefinition, screen);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(MenuScreen, definition)), 0x2222u);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotBuild)));
  Poke<uint32_t>(screen + offsetof(MenuScreen, kind), 9);
  Call(sym::MenuScreen_LoadDefinition, screen);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(MenuScreen, definition)), 0u);
}

// A hub without its pad part: there is no repeat to set, and the build goes
// on as with one.
TEST_F(MenuScreenStatesTest, WithoutAPadPartTheBuildSetsNoRepeatAndOpens) {
  const uint32_t screen = NewScreen(0);
  // Cleared while the part is still attached; the same memory is read again after the build, and a
  // 0 there shows that nothing was written through the dropped part.
  Poke<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask), 0);
  DropInputMapping();
  TakeEvents();
  Call(sym::MenuScreen_Build, screen);
  EXPECT_EQ(TakeEvents(), (Events{"parts", "objects 20480", "model menu", "block model build 0"}));
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0u);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotOpen)));
}

TEST_F(MenuScreenStatesTest, TheBuildMakesThePictureAndOpensOrRestsClosed) {
  for (const uint8_t closed : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(int(closed));
    const uint32_t screen = NewScreen(closed);
    Poke<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask), 0);
    // Drop what making the screen has logged, so that the comparison covers the build alone.
    TakeEvents();
    Call(sym::MenuScreen_Build, screen);
    Events expected = {"parts", "objects 20480", "model menu", "block model build 0"};
    // A closed build has no opening to bring the entries to rest later, so it starts the "closed"
    // block and the resting blocks itself and goes straight to input.
    if (closed) {
      expected.push_back("block model closed 0");
      expected.insert(expected.end(), kRestBlocks.begin(), kRestBlocks.end());
    }
    EXPECT_EQ(TakeEvents(), expected);
    EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0xFFFFFFFFu);
    EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_delay)), 20u);
    EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_interval)), 3u);
    const uint32_t model = ModelOf(screen);
    ASSERT_NE(model, 0u);
    // Opening clears the hidden byte that the model's double had set; resting closed leaves it at
    // 1.
    EXPECT_EQ(ModelHiddenByte(model), closed);
    EXPECT_EQ(PartVisible(model, 0), closed ? 0 : 1);
    // The byte is used up by the build, so a later build of the same screen would open normally.
    EXPECT_EQ(Peek<uint8_t>(screen + offsetof(MenuScreen, reentry)), 0);
    EXPECT_EQ(StateOf(screen), Addr(SlotStub(closed ? kMenuSlotInput : kMenuSlotOpen)));
    const uint32_t visual = Peek<uint32_t>(screen + offsetof(MenuScreen, visual_list));
    const uint32_t node = Peek<uint32_t>(screen + offsetof(MenuScreen, position_node));
    // The nesting is group, visual list, position node, then the model ahead of the parts object.
    // The order of the children is part of the check.
    EXPECT_EQ(ListChildren(node), (std::vector<uint32_t>{model, Peek<uint32_t>(screen + offsetof(MenuScreen, parts_object))}));
    EXPECT_EQ(ListChildren(visual), (std::vector<uint32_t>{node}));
    EXPECT_EQ(ListChildren(screen + offsetof(TaskGroup, parallel)).back(), visual);
  }
}

// The parts object is the third allocation (visual list, position node).
TEST_F(MenuScreenStatesTest, ABuildWithoutRoomForThePartsObjectSkipsTheModelAndStillOpens) {
  const uint32_t screen = NewScreen(1);
  TakeEvents();
  {
    // The allocator lives only in this block, so its count starts with the build and the calls
    // further down allocate normally again.
    xrt::testkit::FailingAllocator fail(3);
    Call(sym::MenuScreen_Build, screen);
  }
  EXPECT_EQ(ModelOf(screen), 0u);
  // No "parts", "objects" or "model" event: once the parts object is missing, the constructors
  // that depend on it must not run either.
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotInput)));
  Call(sym::MenuScreen_Open, screen);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotInput)));
  Call(sym::MenuScreen_Close, screen);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotFinish))) << "a screen without a model closes at once";
}

TEST_F(MenuScreenStatesTest, TheOpeningReissuesItsBlockUntilItStandsOnItThenWaitsForItsEnd) {
  const uint32_t screen = NewScreen();
  Call(sym::MenuScreen_Build, screen);
  const uint32_t model = ModelOf(screen);
  Carry(ListOf(model), "open", 10);
  TakeEvents();

  // Another block keeps the primary name elsewhere: the block goes again.
  StandOn(ListOf(model), "build");
  // Hide the model again, because the build has already shown it and the opening must do so by
  // itself.
  Poke<uint8_t>(model + offsetof(NamedItemEntries, hidden), 1);
  Call(sym::MenuScreen_Open, screen);
  EXPECT_EQ(TakeEvents(), (Events{"block model open 0"}));
  EXPECT_EQ(ModelHiddenByte(model), 0);
  // Put the list back on "build" so that the second pass meets the same condition; the block is
  // issued once per pass until the list really stands on it.
  StandOn(ListOf(model), "build");
  Call(sym::MenuScreen_Open, screen);
  EXPECT_EQ(TakeEvents(), (Events{"block model open 0"}));

  // Standing on it and playing: nothing is restarted.
  StandOn(ListOf(model), "open");
  SetPlaying(ListOf(model), true);
  Call(sym::MenuScreen_Open, screen);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotOpen)));

  // Standing on "open" and no longer playing is the end of the opening: "opened" starts, the
  // entries come to rest and input begins.
  SetPlaying(ListOf(model), false);
  Call(sym::MenuScreen_Open, screen);
  Events expected = {"block model opened 0"};
  expected.insert(expected.end(), kRestBlocks.begin(), kRestBlocks.end());
  EXPECT_EQ(TakeEvents(), expected);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotInput)));
}

TEST_F(MenuScreenStatesTest, AConfirmWaitsForEveryLineThenReportsTheCursorsKey) {
  const uint32_t screen = NewScreen();
  Call(sym::MenuScreen_Build, screen);
  // Index 1 is entry "b", whose key is 31. That it is disabled does not stop the report here.
  Poke<int32_t>(screen + offsetof(MenuScreen, cursor), 1);
  struct Case {
    const char* name;
    int32_t frames_a;
    float position_a;
    bool done;
  };
  // Done means that the position has reached the end frame, or that the block has at most one
  // frame: 4.9 of 10 still waits, 10.0 of 10 is done, and a block of 1 is done at 0.0.
  const Case cases[] = {
      {"a line mid-block", 10, 4.9f, false},
      {"a line at its last frame", 10, 10.0f, true},
      {"a block of one frame counts as ended", 1, 0.0f, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Poke<int32_t>(a_ + offsetof(AnimatedLayout, end_frame), row.frames_a);
    SetPlayPosition(a_, row.position_a);
    // With no frames left on "b", the outcome depends on "a" alone, although the cursor is on "b".
    // The wait is for the lines together, not for the chosen one.
    Poke<int32_t>(b_ + offsetof(AnimatedLayout, end_frame), 0);
    Poke<uint32_t>(screen + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotConfirm)));
    Poke<int32_t>(result_, 77);
    EXPECT_EQ(Call<uint32_t>(sym::MenuScreen_IsEntryAnimationDone, screen, int32_t{0}), row.done ? 1u : 0u);
    Call(sym::MenuScreen_ConfirmWhenSettled, screen);
    EXPECT_EQ(Peek<int32_t>(result_), row.done ? 31 : 77) << "the key, not the index";
    EXPECT_EQ(StateOf(screen), Addr(SlotStub(row.done ? kMenuSlotClose : kMenuSlotConfirm)));
  }
  // An index outside the entries, or entry 2 without a part, counts as done; otherwise it would
  // hold up the confirm for good.
  for (const int32_t index : {-1, 2, 3}) EXPECT_EQ(Call<uint32_t>(sym::MenuScreen_IsEntryAnimationDone, screen, index), 1u);

  Poke<int32_t>(screen + offsetof(MenuScreen, cursor), 3);
  Poke<int32_t>(result_, 77);
  Call(sym::MenuScreen_ConfirmWhenSettled, screen);
  EXPECT_EQ(Peek<int32_t>(result_), 77) << "a cursor outside the entries reports nothing";

  // Cancel reports -1 without waiting for the lines and then closes the same way as a confirm.
  Call(sym::MenuScreen_Cancel, screen);
  EXPECT_EQ(Peek<int32_t>(result_), -1);
  EXPECT_EQ(StateOf(screen), Addr(SlotStub(kMenuSlotClose)));
}

TEST_F(MenuScreenStatesTest, TheQueriesAndTheSubChoiceHandOver) {
  const uint32_t screen = NewScreen();
  for (const auto& [index, key] : std::vector<std::pair<int32_t, int32_t>>{{-1, -1}, {0, 30}, {2, 32}, {3, -1}}) {
    EXPECT_EQ(Call<int32_t>(sym::MenuScreen_EntryKey, screen, index), key) << index;
  }
  EXPECT_EQ(Call<uint32_t>(sym::MenuScreen_GetKey2Value, screen), 0u) << "no entry of key 2";
  // The next lines give the first two entries key 2, with 5 stored only in the first. The answer 5
  // thus shows that the search stops at the first match.
  Call(sym::MenuScreen_SetEntryValue, screen, int32_t{31}, uint32_t{0});
  const uint32_t first = Peek<uint32_t>(screen + offsetof(MenuScreen, rows) + offsetof(GuestVector, first));
  Poke<int32_t>(first + offsetof(MenuEntry, value), 2);
  Poke<uint32_t>(first + offsetof(MenuEntry, unavailable), 5);
  Poke<int32_t>(first + sizeof(MenuEntry) + offsetof(MenuEntry, value), 2);
  EXPECT_EQ(Call<uint32_t>(sym::MenuScreen_GetKey2Value, screen), 5u) << "the first entry of key 2";

  // Index 2 has key 32 and the stored result is 1, hence "sub-choice 32 1". The saved cursor goes
  // back to -1 once the result is handed over.
  Poke<int32_t>(screen + offsetof(MenuScreen, cursor), 2);
  Poke<int32_t>(screen + offsetof(MenuScreen, result), 1);
  Poke<int32_t>(screen + offsetof(MenuScreen, saved_cursor), 2);
  TakeEvents();
  Call(sym::MenuScreen_PassChoiceResult, screen);
  EXPECT_EQ(TakeEvents(), (Events{"sub-choice 32 1"}));
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(MenuScreen, saved_cursor)), -1);
}

}  // namespace
}  // namespace orvane::main_image
