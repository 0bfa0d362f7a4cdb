// The button assignment panel and screen: rows, caption and help texts by
// side and mode, the button rows' clear and swap, the default assignment,
// the commit, the joining controller and the prompt, and the screen's
// panels, outcome and end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "generated/default/frontend/button_assign_screen.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/tests/options_test.h"
#include "generated/default/widgets/text_label.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the button assignment panel and its screen by calling their guest routines directly and
// reading the guest memory they leave. The fixture fills the class tables, texts and scales, and
// replaces the list setters and the callback factory with recorders. Edits live in the panel's
// four slot words at kSlots and reach the side's saved record when a choice closes the panel. The
// screen gives both panels one shared result word, and its tests step it by hand through its
// states: create the panels, wait for a result, wait for the panels to go.
constexpr uint32_t kSlots = offsetof(ButtonAssignPanel, slots);

class ButtonAssignTest : public OptionsTest {
 protected:
  ButtonAssignTest() {
    // The seeding has to come first, because the pokes below replace single entries of the seeded
    // table. Entries are 32-bit guest addresses, hence the factor 4 on the slot numbers.
    SeedDerivedTable(sym::ButtonAssignPanel_vtable, 24);
    const uint32_t table = Addr(sym::ButtonAssignPanel_vtable);
    Poke<uint32_t>(table, Addr(sym::ButtonAssignPanel_DeletingDestructor));
    Poke<uint32_t>(table + 4 * kContainerSlotHandleInput, Addr(sym::ButtonAssignPanel_HandleInput));
    Poke<uint32_t>(table + 4 * kContainerSlotReport, Addr(sym::ButtonAssignPanel_OnChoice));
    Poke<uint32_t>(table + 4 * kContainerSlotValueChanged, Addr(sym::ButtonAssignPanel_ValueChanged));
    Poke<uint32_t>(table + 4 * kContainerSlotItemActivated, Addr(sym::ButtonAssignPanel_ItemActivated));
    SeedTable(sym::ButtonAssignScreen_vtable, {Addr(sym::ButtonAssignScreen_DeletingDestructor)});
    SeedTable(sym::TextLabel_vtable, {FreeingDestructor()});

    // The tails XYZ and !! must not show up in any result. The panel has to take a fixed number of
    // characters, such as 10 for the caption and 9 for the long suffixes, and not read on to the
    // zero byte.
    PokeText(sym::ButtonAssignPanel_Caption, "AssignKeysXYZ");
    PokeText(sym::ButtonAssignPanel_SuffixA, "/longA123XYZ");
    PokeText(sym::ButtonAssignPanel_SuffixB, "/longB123XYZ");
    PokeText(sym::ButtonAssignPanel_SuffixC, "/shC1XYZ");
    PokeText(sym::ButtonAssignPanel_SuffixD, "/shD1XYZ");
    PokeText(sym::ButtonAssignPanel_NoButtonName, "None!!");
    for (uint32_t i = 0; i < 8; ++i) {
      PokeTextAt(Addr(sym::ButtonAssignPanel_ButtonKeys) + 16 * i, "key" + std::to_string(i + 1));
      // The text lookup is keyed with a leading slash while the key table holds the bare name, so
      // "key1" in the table leads to "/key1" and the shown name "B1".
      texts_["/key" + std::to_string(i + 1)] = "B" + std::to_string(i + 1);
      PokeTextAt(Addr(sym::ButtonAssignPanel_RowLabels) + 32 * i, "row" + std::to_string(i));
    }
    for (uint32_t i = 0; i < 6; ++i) {
      PokeTextAt(Addr(sym::ButtonAssignPanel_HelpKeys) + 16 * i, "h" + std::to_string(i));
      PokeTextAt(Addr(sym::ButtonAssignPanel_HelpRowKeys) + 16 * i, "r" + std::to_string(i));
    }
    PokeText(sym::ButtonAssignPanel_DisabledHelpKey, "h3off");
    PokeText(sym::ButtonAssignPanel_DisabledHelpRowKey, "r3off");
    PokeText(sym::ButtonAssignPanel_PromptText, "Press to join now!");
    Poke<float>(Addr(sym::ButtonAssignPanel_PromptFontScale), 1.5f);
    Poke<float>(Addr(sym::ButtonAssignPanel_PromptSizeFactor), 0.5f);
    Poke<float>(Addr(sym::ButtonAssignPanel_PlacementScale), 2.0f);
    Poke<float>(Addr(sym::ButtonAssignPanel_LeftOffset), 10.0f);
    Poke<float>(Addr(sym::ButtonAssignPanel_RightOffset), 300.0f);

    // The recorder takes the record array from r4 and the count from r5. The entries are 88 bytes
    // long with their texts from offset 4, and the rows below are 148 bytes long with texts from
    // offset 8.
    RegisterRoutine(ThisImage(), sym::ListWidget_SetEntries, [this](PPCContext& ctx, uint8_t*) {
      help_ = HelpTexts(uint32_t(ctx.r4), int32_t(ctx.r5), 88, 4);
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_SetRows, [this](PPCContext& ctx, uint8_t*) {
      help_rows_ = HelpTexts(uint32_t(ctx.r4), int32_t(ctx.r5), 148, 8);
    });
    // Logs the object in r3 and whether r4 is Task_Finish, then returns a new Task-sized block in
    // r3, so the caller has a real guest address to put in a list.
    RegisterRoutine(ThisImage(), sym::NewCallbackTask, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("callback " + std::to_string(uint32_t(ctx.r3)) + " " +
                        (uint32_t(ctx.r4) == Addr(sym::Task_Finish) ? "finish" : "?"));
      ctx.r3 = Alloc(sizeof(Task));
    });
    // Both sides start from the same codes that the restore row brings back. A test that must tell
    // saved from default values sets its own record first.
    for (uint32_t side = 0; side < 2; ++side) SetRecord(side, {1, 2, 8, 3});
    mode_ = 2;
  }

  // Turns each record into "id:first,second". The id is the first word and the second text sits 28
  // bytes after the first, so an entry with no second text ends in a bare comma, as in "0:h0,".
  std::vector<std::string> HelpTexts(uint32_t records, int32_t count, uint32_t size, uint32_t texts_at) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t record = records + uint32_t(i) * size;
      out.push_back(std::to_string(Peek<int32_t>(record)) + ":" + ReadString(record + texts_at) + "," +
                    ReadString(record + texts_at + 28));
    }
    return out;
  }

  void SetRecord(uint32_t side, std::array<int32_t, 4> codes) {
    for (uint32_t i = 0; i < 4; ++i) Poke<int32_t>(assignments_[side] + 4 * i, codes[i]);
  }
  std::vector<int32_t> Record(uint32_t side) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < 4; ++i) out.push_back(Peek<int32_t>(assignments_[side] + 4 * i));
    return out;
  }
  std::vector<int32_t> Slots(uint32_t panel) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < 4; ++i) out.push_back(Peek<int32_t>(panel + kSlots + 4 * i));
    return out;
  }
  // Reads the four button rows and also checks that the row's value agrees with the word at offset
  // 44 of its item, so a change that updates one without the other fails here.
  std::vector<int32_t> ButtonRows(uint32_t panel) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Value(panel, i), Peek<int32_t>(Item(panel, i) + 44));
      out.push_back(Value(panel, i));
    }
    return out;
  }

  // Makes a panel that is constructed but not built, so it has no prompt yet. result_ is replaced
  // on each call and belongs to the newest panel. Events from the construction are dropped, so a
  // test sees what its own calls cause.
  uint32_t NewPanel(int32_t side, int32_t controller = 0) {
    result_ = Alloc(4);
    const uint32_t panel = HeapAlloc(sizeof(ButtonAssignPanel));
    Call(sym::ButtonAssignPanel_ButtonAssignPanel, panel, side, result_, loader_, controller);
    events_.clear();
    return panel;
  }
  uint32_t NewBuiltPanel(int32_t side, int32_t controller = 0) {
    const uint32_t panel = NewPanel(side, controller);
    Call(sym::ButtonAssignPanel_Build, panel);
    events_.clear();
    return panel;
  }
  // Row and button mask travel in one 64-bit argument, the row in the high half. Row 1 with mask
  // 0x0400 becomes 0x0000000100000400.
  void Activate(uint32_t panel, int32_t row, uint32_t buttons) {
    Call(sym::ButtonAssignPanel_ItemActivated, panel, uint64_t(uint32_t(row)) << 32 | buttons);
  }
  // The choice handler takes the row from the panel's current word, not from an argument, so the
  // word must be set before the call. The argument carries the status, where -1 stands for a
  // cancel.
  void Choose(uint32_t panel, int32_t row, int32_t status = 0) {
    Poke<int32_t>(panel + offsetof(ContainerWidget, current), row);
    Call(sym::ButtonAssignPanel_OnChoice, panel, status);
  }
  bool Hidden(uint32_t cell) { return Peek<uint8_t>(cell + offsetof(Task, hidden)) != 0; }
  uint32_t Prompt(uint32_t panel) { return Peek<uint32_t>(panel + offsetof(ButtonAssignPanel, prompt)); }

  uint32_t result_ = 0;
  std::vector<std::string> help_;
  std::vector<std::string> help_rows_;
};

// ---- Panel construction ------------------------------------------------------

TEST_F(ButtonAssignTest, TheCaptionTakesTheSuffixOfTheSideAndTheSideFlag) {
  struct Case {
    int32_t side;
    int32_t side_flag;
    const char* caption;
  };
  // Any nonzero flag selects the long suffixes, which the -5 case pins down. With flag 0 the same
  // two sides get the short ones.
  const Case cases[] = {{0, 1, "AssignKeys/longA123"}, {1, 1, "AssignKeys/longB123"}, {0, 0, "AssignKeys/shC1"},
                        {1, 0, "AssignKeys/shD1"}, {1, -5, "AssignKeys/longB123"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.caption);
    Poke<int32_t>(loader_ + offsetof(ModuleLoaderWords, current_player), test.side_flag);
    const uint32_t panel = NewPanel(test.side);
    EXPECT_EQ(ReadString(panel + offsetof(ContainerWidget, caption)), test.caption);
    EXPECT_EQ(Peek<int32_t>(panel + offsetof(ButtonAssignPanel, side)), test.side);
    EXPECT_EQ(Peek<uint32_t>(panel + offsetof(ButtonAssignPanel, context)), loader_);
  }
}

TEST_F(ButtonAssignTest, RowsHelpAndTheSavedAssignmentFillANewPanel) {
  SetRecord(1, {4, 0, 7, 6});
  // Mode 2 leaves row 3 enabled. The other three values must disable it, including 7, so the rule
  // is "not 2" and not a list of modes.
  for (const int32_t mode : {2, 0, 3, 7}) {
    SCOPED_TRACE(mode);
    mode_ = mode;
    const uint32_t panel = NewPanel(1, 3);
    ASSERT_EQ(ItemCountOf(panel), 8u);
    // Ids differ from row positions once a spacer has passed: row 5 has id 4 and row 7 has id 5.
    // The reported result is the id, so the two must not be mixed up.
    const std::array<int32_t, 8> ids{0, 1, 2, 3, kSpacerId, 4, kSpacerId, 5};
    const std::array<int32_t, 8> kinds{4, 4, 4, 4, 0, 0, 0, 0};
    // The first four values are the saved record of side 1, set above. The spacers carry 20 in the
    // same word.
    const std::array<int32_t, 8> values{4, 0, 7, 6, 20, 0, 20, 0};
    for (uint32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(ReadString(Item(panel, i)), "row" + std::to_string(i));
      EXPECT_EQ(Peek<int32_t>(Item(panel, i) + 28), ids[i]);
      EXPECT_EQ(Peek<uint32_t>(Item(panel, i) + 32), i == 3 && mode != 2 ? kItemDisabled : 0u);
      EXPECT_EQ(Peek<int32_t>(Item(panel, i) + 36), kinds[i]);
      EXPECT_EQ(Value(panel, i), values[i]);
      std::vector<std::string> names;
      // The item holds the begin and end addresses of its choice list at offsets 68 and 72. The
      // choices are 80 bytes apart, with the name first and the number at offset 28. Equal
      // addresses mean an empty list, as the plain rows and spacers have.
      for (uint32_t at = Peek<uint32_t>(Item(panel, i) + 68); at < Peek<uint32_t>(Item(panel, i) + 72); at += 80) {
        names.push_back(ReadString(at) + "#" + std::to_string(Peek<int32_t>(at + 28)));
      }
      if (i < 4) {
        EXPECT_THAT(names, ElementsAre("None#0", "B1#1", "B2#2", "B3#3", "B4#4", "B5#5", "B6#6", "B7#7", "B8#8"));
      } else {
        EXPECT_THAT(names, IsEmpty());
      }
    }
    EXPECT_EQ(Slots(panel), (std::vector<int32_t>{4, 0, 7, 6}));
    // A new panel starts on its last row, the confirm row.
    EXPECT_EQ(Peek<int32_t>(panel + offsetof(ContainerWidget, current)), 7);
    EXPECT_EQ(Peek<int32_t>(panel + offsetof(ContainerWidget, controller)), 3);
    EXPECT_EQ(Peek<int32_t>(panel + offsetof(ContainerWidget, min_value_cells)), 1);
    EXPECT_EQ(Peek<uint32_t>(panel + offsetof(Widget, first)), result_);
    EXPECT_THAT(help_, ElementsAre("0:h0,", "1:h1,", "2:h2,", "3:h3,h3off", "4:h4,", "5:h5,"));
    EXPECT_THAT(help_rows_, ElementsAre("0:r0,", "1:r1,", "2:r2,", "3:r3,r3off", "4:r4,", "5:r5,"));
  }
}

// ---- Button rows -------------------------------------------------------------

TEST_F(ButtonAssignTest, APressedButtonClearsOrSwapsTheRows) {
  struct Case {
    const char* name;
    int32_t row;
    uint32_t buttons;
    std::vector<int32_t> after;
  };
  // Each case starts from {1, 2, 8, 3}. With 0x0002, row 0 asks for button 2, which row 1 holds,
  // so row 1 takes the old 1 and the result is {2, 1, 8, 3}. With 0x0200, row 3 asks for button 5,
  // which no row holds, so its old 3 is simply dropped. When two bits are down, the order of the
  // button table decides, not the size of the bit: 0x0400 gives 3 ahead of 0x0800, but 0x0200
  // gives 5 ahead of 0x0100.
  const Case cases[] = {
      {"its own button clears the row", 0, 0x0001, {0, 2, 8, 3}},
      {"another row's button swaps", 0, 0x0002, {2, 1, 8, 3}},
      {"the earlier bit of two wins", 2, 0x0400 | 0x0001, {8, 2, 1, 3}},
      {"0x0400 before 0x0800", 1, 0x0800 | 0x0400, {1, 3, 8, 2}},
      {"0x0200 before 0x0100", 3, 0x0100 | 0x0200, {1, 2, 8, 5}},
      {"0x4000 before 0x8000", 1, 0x8000 | 0x4000, {1, 7, 8, 3}},
      {"0x8000 is button 8", 0, 0x8000, {8, 2, 1, 3}},
      {"no table bit gives 0", 1, 0x0004, {1, 0, 8, 3}},
      {"a plain row changes nothing", 5, 0x0002, {1, 2, 8, 3}},
      {"the confirm row changes nothing", 7, 0x0001, {1, 2, 8, 3}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t panel = NewBuiltPanel(0);
    Activate(panel, test.row, test.buttons);
    EXPECT_EQ(ButtonRows(panel), test.after);
    EXPECT_EQ(Slots(panel), test.after);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ValueText(panel, i), FormatValue(Item(panel, i), 0)) << i;
    // The sound comes first even for rows whose press changes nothing.
    EXPECT_EQ(events_.front(), "sound 1 on 1");
    // A press edits the panel alone. The saved record keeps its old codes until the panel is
    // closed.
    EXPECT_EQ(Record(0), (std::vector<int32_t>{1, 2, 8, 3}));
  }
}

TEST_F(ButtonAssignTest, ARowTakingZeroGivesItsNumberToAnotherRowAtZero) {
  SetRecord(0, {0, 2, 8, 3});
  const uint32_t panel = NewBuiltPanel(0);
  // The swap treats 0 like any other number. Bit 0x0004 has no button, so row 1 takes 0, and row
  // 0, which already holds 0, receives the 2.
  Activate(panel, 1, 0x0004);
  EXPECT_EQ(Slots(panel), (std::vector<int32_t>{2, 0, 8, 3}));
}

TEST_F(ButtonAssignTest, AssignmentSlotNamesTheFourSlotsOnly) {
  const uint32_t panel = NewPanel(0);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Call<uint32_t>(sym::ButtonAssignPanel_AssignmentSlot, panel, i), panel + kSlots + 4 * uint32_t(i));
  }
  // Other row numbers give a null address, so a caller has to test the result before writing
  // through it.
  for (const int32_t i : {4, 5, -1, kSpacerId}) EXPECT_EQ(Call<uint32_t>(sym::ButtonAssignPanel_AssignmentSlot, panel, i), 0u);
}

// ---- Choices -------------------------------------------------------------------

TEST_F(ButtonAssignTest, ChoicesRestoreCommitOrReport) {
  struct Case {
    const char* name;
    int32_t row;
    int32_t status;
    int32_t result;
    std::vector<int32_t> slots;
    std::vector<int32_t> record;
    bool closing;
  };
  const std::vector<int32_t> saved{4, 0, 7, 6};
  const std::vector<int32_t> edited{5, 0, 7, 6};
  // Restoring resets the slots and leaves the record alone. Confirm and cancel both write the
  // edited slots to the record and close the panel, and differ in the result they report, 5
  // against -1. The last two cases just report the id of their row, and the panel stays open.
  const Case cases[] = {
      {"restore defaults", 5, 0, 4, {1, 2, 8, 3}, saved, false},
      {"confirm", 7, 0, 5, edited, edited, true},
      {"cancel", 2, -1, -1, edited, edited, true},
      {"a button row", 0, 0, 0, edited, saved, false},
      {"a spacer", 4, 0, kSpacerId, edited, saved, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The closing cases overwrite this record, so it has to be set again before each panel is
    // made.
    SetRecord(1, {4, 0, 7, 6});
    const uint32_t panel = NewBuiltPanel(1, 2);
    // Bit 0x0200 is button 5, which no row holds, so {4, 0, 7, 6} becomes {5, 0, 7, 6}. Without
    // this edit a commit could not be told from doing nothing.
    Activate(panel, 0, 0x0200);
    const uint32_t state = State(panel);
    // The press above has already logged its sound, which would otherwise be the front event
    // checked below.
    events_.clear();
    Choose(panel, test.row, test.status);
    EXPECT_EQ(Peek<int32_t>(result_), test.result);
    EXPECT_EQ(Slots(panel), test.slots);
    EXPECT_EQ(ButtonRows(panel), test.slots);
    EXPECT_EQ(Record(1), test.record);
    EXPECT_EQ(Record(0), (std::vector<int32_t>{1, 2, 8, 3}));
    EXPECT_EQ(State(panel), test.closing ? Addr(sym::Widget_FinishStub) : state);
    EXPECT_EQ(events_.front(), "acknowledge");
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ValueText(panel, i), FormatValue(Item(panel, i), 0)) << i;
  }
}

// ---- The joining controller and the prompt -------------------------------------

TEST_F(ButtonAssignTest, AnUnboundPanelShowsThePromptAndHidesItsRows) {
  struct Case {
    int32_t controller;
    bool bound;
  };
  // Controllers 0 to 3 count as bound. 4 is the first number past them and behaves like the 999
  // that marks no controller.
  for (const Case& test : {Case{999, false}, Case{4, false}, Case{2, true}, Case{0, true}}) {
    SCOPED_TRACE(test.controller);
    const uint32_t panel = NewBuiltPanel(1, test.controller);
    ASSERT_NE(Prompt(panel), 0u);
    EXPECT_EQ(Hidden(Prompt(panel)), test.bound);
    for (uint32_t i = 0; i < 8; ++i) {
      // Rows 4 and 6 are spacers, and their cells stay hidden whether or not a controller is
      // bound.
      const bool spacer = i == 4 || i == 6;
      EXPECT_EQ(Hidden(LabelCell(panel, i)), spacer || !test.bound) << i;
      EXPECT_EQ(Hidden(ValueCell(panel, i)), spacer || !test.bound) << i;
    }
    const uint32_t layer = Peek<uint32_t>(panel + offsetof(Widget, display_node));
    // The prompt must be the last child of the panel's layer, after the cells of the rows.
    EXPECT_EQ(ListChildren(layer).back(), Prompt(panel));
    EXPECT_EQ(Narrow(ReadWideString(Prompt(panel) + offsetof(TextLabel, text))), "Press to join now!");
  }
}

TEST_F(ButtonAssignTest, TheJoinButtonOfAnotherControllerBindsIt) {
  struct Case {
    const char* name;
    std::array<uint32_t, 4> pressed;
    int32_t bound;
    bool part = true;
  };
  // The row without the pad part comes last: the part stays away.
  const Case cases[] = {
      {"nobody", {0, 0, 0, 0}, 999},
      {"the active controller binds nothing", {0x0008, 0, 0, 0}, 999},
      {"controller 2", {0, 0, 0x0008, 0}, 2},
      {"the first of two", {0, 0x0008, 0, 0x0008}, 1},
      {"other buttons bind nothing", {0, 0x0001, 0x0007, 0}, 999},
      {"without a pad part no controller joins", {0, 0, 0x0008, 0}, 999, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t panel = NewBuiltPanel(1, 999);
    // All four pads are written in every case, zeros included, so a press from the case before
    // cannot leak into this one.
    for (uint32_t pad = 0; pad < 4; ++pad) Press(pad, 0, test.pressed[pad]);
    if (!test.part) DropInputMapping();
    Call(sym::ButtonAssignPanel_HandleInput, panel);
    EXPECT_EQ(Peek<int32_t>(panel + offsetof(ContainerWidget, controller)), test.bound);
    EXPECT_EQ(Hidden(Prompt(panel)), test.bound != 999);
    EXPECT_EQ(Hidden(LabelCell(panel, 0)), test.bound == 999);
  }
}

TEST_F(ButtonAssignTest, WithoutRoomForThePromptThePanelStillBindsAController) {
  for (const uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    uint32_t allocations = 0;
    {
      // The probe measures how many allocations the base class build makes by itself. It is
      // constructed before the counter exists, so its construction is not counted, and the limit
      // of 100000 is there to be out of reach.
      const uint32_t probe = NewPanel(1, 999);
      xrt::testkit::FailingAllocator count(100000);
      Call(sym::ContainerWidget_Build, probe);
      allocations = count.allocations();
    }
    const uint32_t panel = NewPanel(1, 999);
    {
      // Failing request number allocations + 1 or + 2 hits the first or second request the panel
      // makes after the base build. If the base build makes 20, these are requests 21 and 22.
      // Either failure must leave both prompt and prompt_font null.
      xrt::testkit::FailingAllocator fail(allocations + failing);
      Call(sym::ButtonAssignPanel_Build, panel);
    }
    EXPECT_EQ(Prompt(panel), 0u);
    EXPECT_EQ(Peek<uint32_t>(panel + offsetof(ButtonAssignPanel, prompt_font)), 0u);
    EXPECT_TRUE(Hidden(LabelCell(panel, 0)));
    // Joining must work without a prompt to hide, so the input handler has to cope with the null
    // one.
    Press(3, 0, 0x0008);
    Call(sym::ButtonAssignPanel_HandleInput, panel);
    EXPECT_EQ(Peek<int32_t>(panel + offsetof(ContainerWidget, controller)), 3);
    EXPECT_FALSE(Hidden(LabelCell(panel, 0)));
    // Releases the pad, so the second pass does not start with the join button down.
    Press(3, 0, 0);
  }
}

TEST_F(ButtonAssignTest, TheSidesArePlacedFromTheirOwnEdges) {
  for (const int32_t side : {0, 1}) {
    SCOPED_TRACE(side);
    const uint32_t panel = NewBuiltPanel(side);
    const float width = PeekFloat(panel + offsetof(Widget, size));
    // Side 0 is placed at twice its width plus 10, side 1 at 300 minus twice its width. A width of
    // 50 would give 110 and 200. The factor and both offsets are the values poked by the fixture.
    const float x = side == 0 ? width * 2.0f + 10.0f : 300.0f - width * 2.0f;
    EXPECT_EQ(PeekVec(panel + offsetof(Widget, position)), std::pair(x, 0.0f));
    const uint32_t layer = Peek<uint32_t>(panel + offsetof(Widget, display_node));
    // The display layer gets the same x in both of its vectors, so the drawn cells move together
    // with the panel.
    EXPECT_EQ(PeekVec(layer + 28), std::pair(x, kLayerOffsetY));
    EXPECT_EQ(PeekVec(layer + 36), std::pair(x, kLayerOffsetY));
  }
}

// ---- The screen ------------------------------------------------------------------

class ButtonAssignScreenTest : public ButtonAssignTest {
 protected:
  // Constructs the screen without running any state. The tests call the state routines themselves
  // and read state_routine to see which one would run next.
  uint32_t NewScreen(uint32_t out, int32_t second) {
    screen_ = HeapAlloc(sizeof(ButtonAssignScreen));
    Call(sym::ButtonAssignScreen_ButtonAssignScreen, screen_, out, loader_, second);
    return screen_;
  }
  int32_t ScreenWord(size_t offset) { return Peek<int32_t>(screen_ + uint32_t(offset)); }
  uint32_t ScreenState() { return Peek<uint32_t>(screen_ + offsetof(ButtonAssignScreen, state_routine)); }
  std::vector<uint32_t> Panels() { return ListChildren(screen_ + offsetof(TaskGroup, parallel)); }

  uint32_t screen_ = 0;
};

TEST_F(ButtonAssignScreenTest, TheSecondControllerIsNoneWhenNegativeOrTheActiveOne) {
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), 1);
  // Pad 1 is active here, so a second controller of 1 becomes 999 just as a negative one does. 0,
  // 2 and 3 are kept.
  const std::pair<int32_t, int32_t> cases[] = {{-1, 999}, {-7, 999}, {1, 999}, {2, 2}, {0, 0}, {3, 3}};
  for (const auto& [second, kept] : cases) {
    SCOPED_TRACE(second);
    const uint32_t out = Alloc(4);
    NewScreen(out, second);
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::ButtonAssignScreen_vtable));
    // The first controller is still -1 after construction. The first panel nevertheless gets pad 1
    // below, because the active pad is looked up when the panels are created.
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, first_controller)), -1);
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, second_controller)), kept);
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, result)), 0);
    EXPECT_EQ(uint32_t(ScreenWord(offsetof(ButtonAssignScreen, result_out))), out);
    EXPECT_EQ(uint32_t(ScreenWord(offsetof(ButtonAssignScreen, context))), loader_);
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, panel0)), 0);
    EXPECT_EQ(ScreenState(), Addr(sym::ButtonAssignScreen_CreatePanels));

    Call(sym::ButtonAssignScreen_CreatePanels, screen_);
    const uint32_t panel0 = uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel0)));
    const uint32_t panel1 = uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel1)));
    EXPECT_THAT(Panels(), ElementsAre(panel0, panel1));
    EXPECT_EQ(Peek<int32_t>(panel0 + offsetof(ButtonAssignPanel, side)), 0);
    EXPECT_EQ(Peek<int32_t>(panel1 + offsetof(ButtonAssignPanel, side)), 1);
    EXPECT_EQ(Peek<int32_t>(panel0 + offsetof(ContainerWidget, controller)), 1);
    EXPECT_EQ(Peek<int32_t>(panel1 + offsetof(ContainerWidget, controller)), kept);
    const uint32_t result = screen_ + offsetof(ButtonAssignScreen, result);
    // Both panels write to the screen's own result word, so a choice on either side is seen by the
    // one check in WaitForResult.
    EXPECT_EQ(Peek<uint32_t>(panel0 + offsetof(Widget, first)), result);
    EXPECT_EQ(Peek<uint32_t>(panel1 + offsetof(Widget, first)), result);
    EXPECT_EQ(ScreenState(), Addr(sym::ButtonAssignScreen_WaitForResult));
  }
}

// Without a pad part there is no active controller for the second one to
// be: only a negative one is none.
TEST_F(ButtonAssignScreenTest, WithoutAPadPartOnlyANegativeSecondControllerIsNone) {
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), 1);
  DropInputMapping();
  // The value 1 is kept here although active_pad was set to 1, since the part that holds it is
  // gone.
  for (const auto& [second, kept] : {std::pair{1, 1}, {0, 0}, {-1, 999}}) {
    SCOPED_TRACE(second);
    NewScreen(Alloc(4), second);
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, second_controller)), kept);
  }
}

TEST_F(ButtonAssignScreenTest, OnlyAConfirmOrABackClosesBothPanelsAndReports) {
  struct Case {
    int32_t result;
    bool with_out;
    bool closes;
  };
  // The results 0 to 4 leave the screen waiting, and that includes 4, the restore row, which
  // panels report while staying open. 5 and -1 close it, also when there is no address to report
  // to.
  const Case cases[] = {{4, true, false}, {0, true, false}, {1, true, false}, {2, true, false}, {3, true, false},
                        {5, true, true},  {-1, true, true}, {5, false, true}, {-1, false, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.result << " " << test.with_out);
    const uint32_t out = test.with_out ? Alloc(4) : 0;
    // 77 is no possible result, so finding it afterwards proves that nothing was written.
    if (out) Poke<int32_t>(out, 77);
    NewScreen(out, 2);
    Call(sym::ButtonAssignScreen_CreatePanels, screen_);
    const uint32_t panels[2] = {uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel0))),
                                uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel1)))};
    const uint32_t panel_state = State(panels[0]);
    Poke<int32_t>(screen_ + offsetof(ButtonAssignScreen, result), test.result);
    Call(sym::ButtonAssignScreen_WaitForResult, screen_);

    for (const uint32_t panel : panels) EXPECT_EQ(State(panel), test.closes ? Addr(sym::Widget_FinishStub) : panel_state);
    EXPECT_EQ(ScreenState(), test.closes ? Addr(sym::ButtonAssignScreen_WaitForPanelsGone)
                                         : Addr(sym::ButtonAssignScreen_WaitForResult));
    if (out) {
      EXPECT_EQ(Peek<int32_t>(out), test.closes ? test.result : 77);
    }
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, result)), test.result);
  }
}

TEST_F(ButtonAssignScreenTest, ANullPanelIsSkippedWhenClosing) {
  const uint32_t out = Alloc(4);
  NewScreen(out, 2);
  Call(sym::ButtonAssignScreen_CreatePanels, screen_);
  const uint32_t panel1 = uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel1)));
  // The closing step must test each panel address by itself: a null first panel may not keep the
  // second from closing or the result from being reported.
  Poke<uint32_t>(screen_ + offsetof(ButtonAssignScreen, panel0), 0);
  Poke<int32_t>(screen_ + offsetof(ButtonAssignScreen, result), 5);
  Call(sym::ButtonAssignScreen_WaitForResult, screen_);
  EXPECT_EQ(State(panel1), Addr(sym::Widget_FinishStub));
  EXPECT_EQ(Peek<int32_t>(out), 5);
}

TEST_F(ButtonAssignScreenTest, TheScreenEndsOnceBothPanelsHaveGone) {
  NewScreen(0, 2);
  Call(sym::ButtonAssignScreen_CreatePanels, screen_);
  // Jumps straight to the last state while both panels are still in the list, so the first run has
  // to add no callback.
  Poke<uint32_t>(screen_ + offsetof(ButtonAssignScreen, state_routine), Addr(sym::ButtonAssignScreen_WaitForPanelsGone));
  events_.clear();
  Call(sym::ButtonAssignScreen_WaitForPanelsGone, screen_);
  EXPECT_THAT(events_, IsEmpty());

  // The panels leave the list; every run that finds it empty adds a callback.
  GuestContext c = Guest();
  DestroyList(c, gp<TaskList>(screen_ + offsetof(TaskGroup, parallel)));
  // The list is constructed again after being destroyed, because the routine still reads it and
  // must find a valid empty list.
  ConstructList(c, gp<TaskList>(screen_ + offsetof(TaskGroup, parallel)), sym::TaskList_vtable);
  events_.clear();
  Call(sym::ButtonAssignScreen_WaitForPanelsGone, screen_);
  Call(sym::ButtonAssignScreen_WaitForPanelsGone, screen_);
  const std::string callback = "callback " + std::to_string(screen_) + " finish";
  EXPECT_THAT(events_, ElementsAre(callback, callback));
  // The state does not change after the list is empty, so two runs append two callback tasks to
  // the sequence list.
  EXPECT_EQ(ListChildren(screen_ + offsetof(TaskGroup, sequence)).size(), 2u);
  EXPECT_EQ(ScreenState(), Addr(sym::ButtonAssignScreen_WaitForPanelsGone));
}

// Each panel is allocated and built before the next is allocated. Without
// room for the second, the first, already built, is deleted through its
// class table.
TEST_F(ButtonAssignScreenTest, WithoutRoomForThePanelsTheScreenEndsAsAfterABack) {
  uint32_t building = 0;
  {
    const uint32_t probe = HeapAlloc(sizeof(ButtonAssignPanel));
    const uint32_t probe_result = Alloc(4);
    xrt::testkit::FailingAllocator count(100000);
    // Counts the allocations made by one panel's constructor. The panel block itself was taken
    // before the counter started and is not part of the number.
    Call(sym::ButtonAssignPanel_ButtonAssignPanel, probe, 0, probe_result, loader_, -1);
    building = count.allocations();
  }
  std::vector<std::pair<uint32_t, uint32_t>> deleted;
  // Entry 0 of the class table is swapped for a recorder that passes the call on to the real
  // destructor. A deletion that did not go through the table would leave the list of deleted
  // panels empty.
  Poke<uint32_t>(Addr(sym::ButtonAssignPanel_vtable), NewRoutine([&](PPCContext& ctx, uint8_t*) {
                   deleted.emplace_back(uint32_t(ctx.r3), uint32_t(ctx.r4));
                   Call(sym::ButtonAssignPanel_DeletingDestructor, uint32_t(ctx.r3), uint32_t(ctx.r4));
                 }));
  struct Case {
    uint32_t failing;
    bool first_built;
  };
  // Request 1 is the first panel's block, the next "building" requests belong to its constructor,
  // and number 2 + building is the second panel's block. With 10 constructor allocations, that is
  // request 12.
  for (const Case& test : {Case{1, false}, Case{2 + building, true}}) {
    SCOPED_TRACE(test.failing);
    deleted.clear();
    const uint32_t out = Alloc(4);
    NewScreen(out, 2);
    uint32_t asked = 0;
    {
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::ButtonAssignScreen_CreatePanels, screen_);
      asked = fail.allocations();
    }
    // The failing request is also the last one, so nothing more is allocated once a panel could
    // not be made.
    EXPECT_EQ(asked, test.failing);
    EXPECT_THAT(Panels(), IsEmpty());
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, panel0)), 0);
    EXPECT_EQ(ScreenWord(offsetof(ButtonAssignScreen, panel1)), 0);
    ASSERT_EQ(deleted.size(), test.first_built ? 1u : 0u);
    if (test.first_built) {
      // Flag 1 asks the destructor to free the block as well, which the next check confirms.
      EXPECT_EQ(deleted[0].second, 1u);
      EXPECT_FALSE(IsLiveBlock(deleted[0].first));
    }
    // The caller gets -1, the same result as for a back, and the screen goes on to wait for a
    // panel list that is already empty.
    EXPECT_EQ(Peek<int32_t>(out), -1);
    EXPECT_EQ(ScreenState(), Addr(sym::ButtonAssignScreen_WaitForPanelsGone));
  }
}

TEST_F(ButtonAssignScreenTest, DestructionDeletesThePanelsAndFreesOnlyWithBitZero) {
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    NewScreen(0, 2);
    Call(sym::ButtonAssignScreen_CreatePanels, screen_);
    const uint32_t panel0 = uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel0)));
    const uint32_t panel1 = uint32_t(ScreenWord(offsetof(ButtonAssignScreen, panel1)));
    Call(sym::ButtonAssignScreen_DeletingDestructor, screen_, flags);
    EXPECT_FALSE(IsLiveBlock(panel0));
    EXPECT_FALSE(IsLiveBlock(panel1));
    // With flags 0 the object is torn down but its block stays allocated, so the caller still owns
    // the memory. The panels are freed in both cases.
    EXPECT_EQ(IsLiveBlock(screen_), flags == 0);
    // Destruction runs down to the base class, which leaves the Task table in the first word.
    EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::Task_vtable));
  }
}

}  // namespace
}  // namespace orvane::main_image
