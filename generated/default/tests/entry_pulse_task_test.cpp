// The menu screen's cursor move (leave, arrive, tints, pulse task, sound,
// row texts) and the pulse of the line under the cursor.

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/layouts/layout_tree.h"
#include "generated/default/tests/screens_test.h"
#include "generated/default/widgets/entry_pulse_task.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

// One thirty-second, a power of two, so multiplying it by a small counter is exact in float and
// the scale checks can compare for equality.
constexpr float kPulseStep = 0.03125f;

// Builds a menu screen of five entries over a model whose first three lines hold a nested
// animation. The guest memory, vtables and event log come from the base fixture. Tests move the
// cursor through Move and then read the event log, the pulse tasks hanging on the screen's
// parallel list, or the scales of the nested parts.
class EntryPulseTaskTest : public ScreensTest {
 protected:
  EntryPulseTaskTest() {
    PokeText(sym::ListWidget_Name, "listwid");
    PokeText(sym::MenuScreen_ListCaption, "menu list");
    PokeText(sym::EntryPulseTask_DeselectBlock, "leave");
    PokeText(sym::EntryPulseTask_DeselectDisabledBlock, "leave off");
    PokeText(sym::EntryPulseTask_SelectBlock, "arrive");
    PokeText(sym::EntryPulseTask_SelectDisabledBlock, "arrive off");
    Poke<float>(Addr(sym::EntryPulseStep), kPulseStep);
    // The fourth slot is the state machine step; without it an update of the task would never
    // reach its start, step or end routine. The table's address is also how PulseTasks recognises
    // a pulse task.
    SeedTable(sym::EntryPulseTask_vtable, {Addr(sym::EntryPulseTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                           Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});
    SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});

    screen_ = HeapAlloc(sizeof(MenuScreen));
    Call(sym::MenuScreen_MenuScreen, screen_, uint32_t{0});
    list_ = Peek<uint32_t>(screen_ + offsetof(MenuScreen, list_widget));
    model_ = NewModel("model", {"l0", "l1", "l2", "l3"});
    Poke<uint32_t>(screen_ + offsetof(MenuScreen, layout_item), model_);
    // Added in line order, so nested_[i] belongs to line i and nested_[2] is the animation of
    // "l2".
    for (const char* line : {"l0", "l1", "l2"}) nested_.push_back(AddNested(model_, line, line));
    // Line 1 is disabled; "l3" has no nested animation; "none" names no part.
    const uint32_t array = Alloc(5 * uint32_t(sizeof(MenuEntry)));
    const char* texts[] = {"l0", "l1", "l2", "l3", "none"};
    GuestContext c = Guest();
    // The value and the flag come back in the row text events: entry 2 gives "row text 42 0",
    // while the disabled entry 1 gives "row text 41 1".
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t entry = array + i * uint32_t(sizeof(MenuEntry));
      MakeEmpty(gp<GuestString>(entry));
      AssignText(c, gp<GuestString>(entry), String(texts[i]));
      Poke<int32_t>(entry + offsetof(MenuEntry, value), int32_t(40 + i));
      Poke<uint32_t>(entry + offsetof(MenuEntry, unavailable), i == 1 ? 1 : 0);
    }
    Call(sym::SetMenuEntries, screen_ + offsetof(MenuScreen, rows), array, int32_t{5});
  }

  // The screen's parallel list holds whatever children the screen has, so the pulse tasks are
  // picked out by their first word, the vtable address.
  std::vector<uint32_t> PulseTasks() {
    std::vector<uint32_t> tasks;
    for (const uint32_t child : ListChildren(screen_ + offsetof(TaskGroup, parallel))) {
      if (Peek<uint32_t>(child) == Addr(sym::EntryPulseTask_vtable)) tasks.push_back(child);
    }
    return tasks;
  }
  // The cursor is stored before the call because the pulse compares it with its own entry on later
  // updates; with a stale cursor the new pulse would end instead of stepping.
  void Move(int32_t new_index, int32_t old_index) {
    Poke<int32_t>(screen_ + offsetof(MenuScreen, cursor), new_index);
    Call(sym::MenuScreen_MoveCursor, screen_, new_index, old_index);
  }
  void UpdateScreenChildren() { Call(sym::ParallelList_Update, screen_ + offsetof(TaskGroup, parallel)); }
  // Reads the scale straight from the part array: the array's start, plus the part number times
  // the entry size, plus the offset of the scale. The part number isn't checked against the
  // array's end, so the caller must stay within the parts the layout has.
  float ScaleX(uint32_t list, uint32_t part) {
    const uint32_t first = Peek<uint32_t>(list + offsetof(AnimatedLayout, parts) + offsetof(GuestVector, first));
    return Peek<float>(first + part * kNamedItemEntrySize + kItemEntryScale);
  }

  uint32_t screen_ = 0, list_ = 0, model_ = 0;
  std::vector<uint32_t> nested_;
};

TEST_F(EntryPulseTaskTest, MovesPlayLeaveAndArriveBlocksWithTintsSoundAndTexts) {
  struct Case {
    const char* name;
    int32_t new_index, old_index;
    Events events;
    size_t pulses;
  };
  const Case cases[] = {
      {"the first display leaves every line and plays no sound",
       2, -1,
       {"block l0 leave 18", "block l1 leave off 18", "colour l1 404040FF", "block l2 leave 18", "block l2 arrive 18",
        "row text 42 0"},
       1},
      {"a move from line 0 to line 2", 2, 0, {"block l0 leave 18", "block l2 arrive 18", "sound 5", "row text 42 0"}, 1},
      {"arriving on the disabled line",
       1, 2,
       {"block l1 arrive off 18", "colour l1 60101080", "sound 5", "row text 41 1", "block l2 leave 18"},
       1},
      {"leaving the disabled line", 0, 1, {"block l0 arrive 18", "sound 5", "row text 40 0", "block l1 leave off 18", "colour l1 404040FF"}, 1},
      {"the same line leaves and arrives", 2, 2, {"block l2 leave 18", "block l2 arrive 18", "sound 5", "row text 42 0"}, 1},
      {"a line without a nested animation is skipped whole", 3, 0, {"block l0 leave 18"}, 0},
      {"so is an entry that names no part", 4, 0, {"block l0 leave 18"}, 0},
  };
  // Each line plays its leave block, then its arrive block with the sound and
  // the texts, before the next line's turn.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Drops the pulse left by the row before, so the count below belongs to this move alone; the
    // event log is emptied for the same reason.
    Call(sym::TaskList_DeleteAll, screen_ + offsetof(TaskGroup, parallel));
    TakeEvents();
    Move(row.new_index, row.old_index);
    EXPECT_EQ(TakeEvents(), row.events);
    const std::vector<uint32_t> pulses = PulseTasks();
    // An assert rather than an expect, because the lines below index the first pulse.
    ASSERT_EQ(pulses.size(), row.pulses);
    if (row.pulses) {
      EXPECT_EQ(Peek<uint32_t>(pulses[0] + offsetof(EntryPulseTask, owner)), screen_);
      EXPECT_EQ(Peek<int32_t>(pulses[0] + offsetof(EntryPulseTask, entry_index)), row.new_index);
    }
  }
}

TEST_F(EntryPulseTaskTest, APulseTaskWithoutRoomIsLeftOut) {
  Call(sym::TaskList_DeleteAll, screen_ + offsetof(TaskGroup, parallel));
  TakeEvents();
  {
    // The first allocation inside this scope fails, and it is the pulse task's. The blocks, sound
    // and texts are still played, so the move doesn't depend on the task. The scope closes before
    // the checks, which then run with the normal allocator.
    xrt::testkit::FailingAllocator fail(1);
    Move(2, 0);
  }
  EXPECT_TRUE(PulseTasks().empty());
  EXPECT_EQ(TakeEvents(), (Events{"block l0 leave 18", "block l2 arrive 18", "sound 5", "row text 42 0"}));
}

TEST_F(EntryPulseTaskTest, ThePulseRunsUpAndDownWhileTheScreenRestsOnTheLine) {
  // The pulse steps only while the screen is in its input state, so that state is set by hand
  // here.
  Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotInput)));
  Call(sym::TaskList_DeleteAll, screen_ + offsetof(TaskGroup, parallel));
  Move(2, 0);
  const uint32_t task = PulseTasks().at(0);
  // The first update only runs the start routine, which selects the step routine; the counter
  // begins to move with the next update.
  UpdateScreenChildren();  // Start
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(EntryPulseTask, state_routine)), Addr(sym::EntryPulseTask_Step));
  std::vector<std::pair<int32_t, int32_t>> seen;  // counter, step after each step
  // Long enough to see both turns: updates 1 to 20 count up to 20, updates 21 to 41 count down to
  // -1, and update 42 is on the way up again at 0.
  for (int update = 1; update <= 42; ++update) {
    UpdateScreenChildren();
    const int32_t counter = Peek<int32_t>(task + offsetof(EntryPulseTask, pulse_counter));
    seen.push_back({counter, Peek<int32_t>(task + offsetof(EntryPulseTask, pulse_step))});
    // At the top of the pulse the counter is 20, which adds 20 * 0.03125 = 0.625 to the rest
    // offset. The fused form rounds once, which lets the comparison be exact.
    const float expected = std::fma(float(counter), kPulseStep, kRestOffset);
    for (uint32_t part = 0; part < 4; ++part) EXPECT_EQ(ScaleX(nested_[2], part), expected) << update << " " << part;
  }
  // The step is already reversed in the same update that reaches the limit, so 20 is seen once and
  // the next update gives 19.
  EXPECT_EQ(seen[19], (std::pair<int32_t, int32_t>{20, -1}));
  EXPECT_EQ(seen[20], (std::pair<int32_t, int32_t>{19, -1}));
  // The lower turn lies at -1, not 0: 21 downward steps from 20. The scale therefore dips one step
  // below the rest offset before rising.
  EXPECT_EQ(seen[40], (std::pair<int32_t, int32_t>{-1, 1}));
  EXPECT_EQ(seen[41], (std::pair<int32_t, int32_t>{0, 1}));
  EXPECT_EQ(ScaleX(nested_[1], 0), 0.0f) << "other lines keep their scale";
}

// A line with fewer than four parts of its own pulses the parts of the
// layouts it holds too, numbered as the part look-up numbers them.
TEST_F(EntryPulseTaskTest, ALineOfFewerPartsPulsesThePartsOfTheLayoutsItHolds) {
  // Sends the guest's part look-up to the real PartAt, which takes the layout in r3 and the part
  // number in r4 and hands the address back in r3. This test needs numbers that run on into held
  // layouts.
  RegisterRoutine(ThisImage(), sym::Entry524List_At, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ctx.r3 = main_image::PartAt(c, gp<AnimatedLayout>(uint32_t(ctx.r3)), uint32_t(ctx.r4)).address();
  });
  // Sets both ends of the part array, since the number of parts follows from the distance between
  // them: count times the entry size.
  const auto give_parts = [this](uint32_t layout, uint32_t count) {
    const uint32_t parts = Alloc(count * kNamedItemEntrySize);
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, parts) + offsetof(GuestVector, first), parts);
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, parts) + offsetof(GuestVector, last),
                   parts + count * kNamedItemEntrySize);
    return parts;
  };
  // A part's payload doesn't point at the nested layout itself but at a word that holds its
  // address, hence the extra block.
  const auto holder_of = [this](uint32_t list) {
    const uint32_t holder = Alloc(4);
    Poke<uint32_t>(holder, list);
    return holder;
  };
  // Line 0: one part of its own, a nested part that holds three more.
  const uint32_t line = Alloc(sizeof(AnimatedLayout));
  // One own part plus three held ones make up the four that a pulse scales: number 0 is the line's
  // own and numbers 1 to 3 fall into the held layout.
  const uint32_t own = give_parts(line, 1);
  const uint32_t held = Alloc(sizeof(AnimatedLayout));
  const uint32_t held_parts = give_parts(held, 3);
  Poke<uint32_t>(own + offsetof(LayoutPart, payload), holder_of(held));
  const uint32_t nested_index = Alloc(4);  // part 0 is the nested one
  Poke<uint32_t>(line + offsetof(AnimatedLayout, nested_parts) + offsetof(GuestVector, first), nested_index);
  // The list of nested parts holds four-byte part numbers, so an end four bytes past the start
  // means one entry.
  Poke<uint32_t>(line + offsetof(AnimatedLayout, nested_parts) + offsetof(GuestVector, last), nested_index + 4);
  Poke<uint32_t>(PartAt(model_, 1) + offsetof(LayoutPart, payload), holder_of(line));

  Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotInput)));
  Call(sym::TaskList_DeleteAll, screen_ + offsetof(TaskGroup, parallel));
  Move(0, 1);
  UpdateScreenChildren();  // Start
  UpdateScreenChildren();  // the first step: counter 1
  const float expected = std::fma(1.0f, kPulseStep, kRestOffset);
  EXPECT_EQ(ScaleX(line, 0), expected);
  for (uint32_t part = 0; part < 3; ++part) {
    EXPECT_EQ(Peek<float>(held_parts + part * kNamedItemEntrySize + kItemEntryScale), expected) << part;
  }
}

TEST_F(EntryPulseTaskTest, ThePulseEndsWhenTheCursorOrTheStateMoves) {
  // The two passes change one condition each, which shows that either alone ends the pulse. State
  // and cursor are set again at the top of a pass, the cursor through Move.
  for (const bool cursor_moves : {true, false}) {
    SCOPED_TRACE(cursor_moves);
    Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotInput)));
    Call(sym::TaskList_DeleteAll, screen_ + offsetof(TaskGroup, parallel));
    Move(2, 0);
    const uint32_t task = PulseTasks().at(0);
    UpdateScreenChildren();
    UpdateScreenChildren();
    if (cursor_moves) {
      Poke<int32_t>(screen_ + offsetof(MenuScreen, cursor), 0);
    } else {
      Poke<uint32_t>(screen_ + offsetof(MenuScreen, state_routine), Addr(SlotStub(kMenuSlotConfirm)));
    }
    // Taken after one start and one step, so it is a pulsed scale and not the rest value; the
    // check below would catch a reset.
    const float scale = ScaleX(nested_[2], 0);
    // Ending takes two updates. This one notices the change and only selects the end routine, so
    // the task is still allocated and no scale is written; the next one runs the end and the task
    // is freed.
    UpdateScreenChildren();  // selects its end
    EXPECT_TRUE(IsLiveBlock(task));
    EXPECT_EQ(ScaleX(nested_[2], 0), scale) << "the last scale stays";
    UpdateScreenChildren();  // the end runs
    EXPECT_FALSE(IsLiveBlock(task));
  }
}

}  // namespace
}  // namespace orvane::main_image
