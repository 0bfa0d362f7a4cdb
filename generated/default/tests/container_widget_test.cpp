/*
 * Checks how the menu container owns its items, from copying records through construction and
 * replacement to destruction. Most tests write item records, let the container's routines work on
 * them, and then read guest memory at fixed offsets: the item list at 312, label cells at 252,
 * value cells at 276 and the current index at 336. Allocation failures are forced by position, so
 * those tests depend on the order in which the routines allocate. The last test covers indexes
 * outside a vector, which end the program.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generated/default/tests/container_test.h"
#include "xrt/guestlib/crt/process.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ContainerWidgetTest : public ContainerTest {
 protected:
  // Walks a list from its first pointer at 12 to its end pointer at 16. It takes any item list, a
  // menu's own at offset 312 or an item's options at offset 56.
  std::vector<std::string> Texts(uint32_t list) {
    std::vector<std::string> out;
    for (uint32_t at = Peek<uint32_t>(list + 12); at != Peek<uint32_t>(list + 16); at += 80) {
      out.push_back(ReadString(at));
    }
    return out;
  }
  std::vector<int32_t> Ids(uint32_t container) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < ItemCountOf(container); ++i) out.push_back(Peek<int32_t>(Item(container, i) + 28));
    return out;
  }
  // The table address passed on is not null even here; only the count is zero.
  uint32_t Empty() { return NewContainer({}); }
  void Assign(uint32_t container, uint32_t records, int32_t count) {
    Call(sym::MenuItemList_Assign, container + 312, records, count);
  }
};

// ---- Items --------------------------------------------------------------

TEST_F(ContainerWidgetTest, AssignCopiesRecordsDeeplyAndLooksUpKeys) {
  texts_["/key.sound"] = "Sound";
  // The first item gives all its number fields different non-zero values, so a swapped or skipped
  // field would show. The fourth has an option too long for a string's inline buffer, which forces
  // a heap copy.
  const std::vector<TestItem> items = {
      {.text = "Play", .id = 1, .flags = kItemSoundOnActivate, .kind = kItemPlain, .value = 4, .previous = 5,
       .minimum = 6, .maximum = 7},
      {.text = "key.sound", .id = 2, .flags = kItemTextIsKey},
      {.text = "key.missing", .id = 3, .flags = kItemTextIsKey},
      {.text = "Speed", .id = 4, .kind = kItemChoice, .options = {"slow", "a choice longer than the buffer"}},
  };
  const uint32_t records = RecordTable(items);
  const uint32_t menu = Empty();
  Assign(menu, records, 4);

  EXPECT_THAT(Texts(menu + 312), ElementsAre("Play", "Sound", "", "Speed"));
  EXPECT_THAT(Ids(menu), ElementsAre(1, 2, 3, 4));
  // Covers seven words, from the id at 28 to the maximum at 52. The option list that starts at 56
  // is left out because its pointers must differ.
  for (uint32_t word = 28; word < 56; word += 4) {
    EXPECT_EQ(Peek<uint32_t>(Item(menu, 0) + word), Peek<uint32_t>(records + word)) << word;
  }
  // The look-up must write only into the copy. Otherwise a second assignment from the same table
  // would look up "Sound" as if it were a key.
  EXPECT_EQ(ReadString(records + 80), "key.sound") << "the table keeps its keys";

  const uint32_t options = Item(menu, 3) + 56;
  EXPECT_THAT(Texts(options), ElementsAre("slow", "a choice longer than the buffer"));
  EXPECT_NE(Peek<uint32_t>(options + 12), Peek<uint32_t>(records + 3 * 80 + 56 + 12)) << "options of its own";
  // Offset 80 reaches the second option, and 4 the heap pointer of its text. Equal pointers would
  // mean that two lists release the same block.
  EXPECT_NE(Peek<uint32_t>(Peek<uint32_t>(options + 12) + 80 + 4),
            Peek<uint32_t>(Peek<uint32_t>(records + 3 * 80 + 56 + 12) + 80 + 4))
      << "option texts of their own";
  // A list's first word points to its proxy, and the proxy's first word points back to the list. A
  // record copied byte by byte would still lead to the list in the table.
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(Item(menu, i) + 56)), Item(menu, i) + 56) << "proxy names its list";
  }
}

TEST_F(ContainerWidgetTest, AssignWithoutRecordsKeepsTheItemsAndACountOfZeroEmpties) {
  const uint32_t menu = NewContainer({{.text = "a", .id = 1}, {.text = "b", .id = 2}});
  // The count of 5 has no effect, since the null table is noticed before any record is read.
  Assign(menu, 0, 5);
  EXPECT_THAT(Ids(menu), ElementsAre(1, 2));
  const uint32_t records = RecordTable({{.text = "c", .id = 3}});
  for (const int32_t count : {0, -3}) {
    // Puts one item in before each round, so that the emptiness checked below comes from the
    // second assignment.
    Assign(menu, records, 1);
    Assign(menu, records, count);
    EXPECT_THAT(Ids(menu), IsEmpty()) << count;
  }
}

// The first record's text, its options' proxy, then the list's storage.
TEST_F(ContainerWidgetTest, AssignSkipsARecordTheListHasNoRoomFor) {
  const uint32_t records = RecordTable({{.text = "a choice longer than the buffer", .id = 1},
                                        {.text = "b", .id = 2}});
  const uint32_t menu = Empty();
  {
    // The third allocation is the list's storage for the first record. The second record is still
    // added afterwards, so the menu ends up with id 2 alone.
    xrt::testkit::FailingAllocator fail(3);
    Assign(menu, records, 2);
  }
  EXPECT_THAT(Ids(menu), ElementsAre(2));
}

// ---- Construction and destruction ----------------------------------------

TEST_F(ContainerWidgetTest, ConstructionSetsUpTheMenu) {
  // Stands for the caller's result variable; the container keeps its address, and reporting writes
  // the current index there.
  const uint32_t result = Alloc(4);
  const uint32_t menu = HeapAlloc(sizeof(ContainerWidget));
  EXPECT_EQ(Call<uint32_t>(sym::ContainerWidget_ContainerWidget, menu, result, 2, 6, uint8_t{1}), menu);
  EXPECT_EQ(Peek<uint32_t>(menu), container_table_);
  EXPECT_EQ(Peek<uint32_t>(menu + offsetof(Widget, first)), result);
  EXPECT_EQ(Peek<uint8_t>(menu + offsetof(Widget, shown)), 1) << "made active";
  EXPECT_EQ(Peek<int32_t>(menu + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(menu + offsetof(Widget, name)), "Contnr");
  // The fixture gives id 3 to slot 5 only, so this shows that the search goes by id and not by
  // position.
  EXPECT_EQ(Peek<uint32_t>(menu + 192), kFontTableRoot) << "the first slot with id 3";
  EXPECT_EQ(Peek<float>(menu + 196), kFontScale);
  const uint32_t font = Peek<uint32_t>(menu + 200);
  EXPECT_TRUE(IsLiveBlock(font));
  EXPECT_EQ(sprite_root_, kFontTableRoot);
  EXPECT_EQ(sprite_scale_, kFontSizeFactor * kFontScale);
  for (uint32_t f = 204; f < 220; f += 4) EXPECT_EQ(Peek<float>(menu + f), 0.0f) << f;
  EXPECT_EQ(ReadString(menu + 220), "");
  EXPECT_EQ(Peek<uint32_t>(menu + 248), 0u);
  // These are the label cells, the value cells and the items. Each has a proxy that names it, and
  // equal first and end pointers mean it is empty.
  for (const uint32_t vector : {252u, 276u, 312u}) {
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(menu + vector)), menu + vector);
    EXPECT_EQ(Peek<uint32_t>(menu + vector + 12), Peek<uint32_t>(menu + vector + 16));
  }
  EXPECT_EQ(Peek<int32_t>(menu + 336), 0);
  EXPECT_EQ(Peek<int32_t>(menu + 340), -1);
  // The controller and the minimum number of value cells come back as passed in, 2 and 6, and the
  // byte at 352 is the fade argument.
  EXPECT_EQ(Peek<int32_t>(menu + 344), 2);
  EXPECT_EQ(Peek<int32_t>(menu + 348), 6);
  EXPECT_EQ(Peek<uint8_t>(menu + 352), 1);
  const uint32_t help = Peek<uint32_t>(menu + offsetof(Widget, content_list));
  EXPECT_THAT(events_, ElementsAre("help list helplist"));
  EXPECT_THAT(ListChildren(menu + 44), ElementsAre(help)) << "in the second child list";
}

// The active pad is read once. It changes from 3 to 1 after construction, and the container still
// listens to 3.
TEST_F(ContainerWidgetTest, ANegativeControllerIsTheActiveOneAtConstruction) {
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), 3);
  const uint32_t menu = NewContainer({{.text = "a"}}, -1);
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), 1);
  EXPECT_EQ(Peek<int32_t>(menu + 344), 3);
}

// Without a pad part there is no active controller: the container listens
// to none (-1); a controller it is given stays.
TEST_F(ContainerWidgetTest, WithoutAPadPartANegativeControllerIsNone) {
  // Set before the mapping is dropped, so a container that still read the old mapping would report
  // 3 and not -1.
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), 3);
  DropInputMapping();
  EXPECT_EQ(Peek<int32_t>(NewContainer({{.text = "a"}}, -1) + 344), -1);
  EXPECT_EQ(Peek<int32_t>(NewContainer({{.text = "a"}}, 2) + 344), 2);
}

TEST_F(ContainerWidgetTest, NoFontTableGivesANullRoot) {
  // Overwrites the id in every slot, including the one that held 3, so the search runs to the end
  // without a match.
  for (uint32_t i = 0; i < kTextTableSlots; ++i) Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * i + offsetof(TextTableSlot, id), 1);
  const uint32_t menu = Empty();
  EXPECT_EQ(Peek<uint32_t>(menu + 192), 0u);
  EXPECT_EQ(sprite_root_, 0u);
}

// The three vector proxies come first, then the font and the help list.
TEST_F(ContainerWidgetTest, AFontOrHelpListTheHeapHasNoRoomForStaysNull) {
  struct Case {
    const char* name;
    uint32_t failing;
    bool font;
    bool help;
  };
  // The proxies take allocations 1 to 3, which makes the font number 4 and the help list number 5.
  // One failing does not stop the other from being made.
  for (const Case& test : {Case{"the font", 4, false, true}, Case{"the help list", 5, true, false}}) {
    SCOPED_TRACE(test.name);
    // Allocated before the failing allocator starts, so that the container's own block isn't
    // counted.
    const uint32_t menu = HeapAlloc(sizeof(ContainerWidget));
    {
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::ContainerWidget_ContainerWidget, menu, uint32_t{0}, 0, 6, uint8_t{1});
    }
    EXPECT_EQ(Peek<uint32_t>(menu + 200) != 0, test.font);
    EXPECT_EQ(Peek<uint32_t>(menu + offsetof(Widget, content_list)) != 0, test.help);
    EXPECT_EQ(ListChildren(menu + 44).size(), test.help ? 1u : 0u);
  }
}

TEST_F(ContainerWidgetTest, DestructionReleasesWhatTheMenuOwns) {
  // With 0 the destructor runs but the memory stays; with 1 the container's block is freed too.
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    // Both texts are longer than the inline buffer, so each has a heap block whose release can be
    // checked.
    const uint32_t menu = NewBuiltContainer({{.text = "an item text longer than the buffer", .kind = kItemChoice,
                                              .options = {"an option text longer than the buffer"}}});
    // All addresses are collected before the destructor runs, because the fields they are read
    // from belong to what it releases.
    const uint32_t font = Peek<uint32_t>(menu + 200);
    const uint32_t help = Peek<uint32_t>(menu + offsetof(Widget, content_list));
    const uint32_t item_text = Peek<uint32_t>(Item(menu, 0) + 4);
    const uint32_t options = Peek<uint32_t>(Item(menu, 0) + 56 + 12);
    const uint32_t option_text = Peek<uint32_t>(options + 4);
    const uint32_t items = Peek<uint32_t>(menu + 324);
    const uint32_t labels = Peek<uint32_t>(menu + 252 + 12);
    const uint32_t cell = LabelCell(menu, 0);
    font_events_.clear();
    EXPECT_EQ(Call<uint32_t>(sym::ContainerWidget_DeletingDestructor, menu, flags), menu);
    EXPECT_EQ(font_events_.back(), (FontEvent{FontEvent::kDelete, font}));
    EXPECT_THAT(events_, ElementsAre("widget destructor"));
    for (const uint32_t block : {font, help, item_text, options, option_text, items, labels}) {
      EXPECT_FALSE(IsLiveBlock(block)) << std::hex << block;
    }
    EXPECT_TRUE(IsLiveBlock(cell)) << "the cells belong to the item layer";
    EXPECT_EQ(IsLiveBlock(menu), flags == 0);
    if (flags == 0) {
      // Readable only while the container's block still exists. The string at 220 is back at its
      // inline capacity, so it no longer refers to a heap block.
      EXPECT_EQ(Peek<uint32_t>(menu + 220 + 24), kInlineCapacity);
    }
    events_.clear();
  }
}

// ---- One item by its id ----------------------------------------------------

TEST_F(ContainerWidgetTest, SetItemFlagsChangesTheFirstItemWithTheId) {
  // Two items share id 2, and only the first of them may change. An id that no item has gives 0
  // and leaves the flags as they were.
  const uint32_t menu = NewContainer({{.text = "a", .id = 1}, {.text = "b", .id = 2}, {.text = "c", .id = 2}});
  EXPECT_EQ(Call<uint32_t>(sym::ContainerWidget_SetItemFlags, menu, 2, uint32_t{kItemDisabled}), 1u);
  EXPECT_EQ(Peek<uint32_t>(Item(menu, 1) + 32), kItemDisabled);
  EXPECT_EQ(Peek<uint32_t>(Item(menu, 2) + 32), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ContainerWidget_SetItemFlags, menu, 9, uint32_t{kItemDisabled}), 0u);
  EXPECT_EQ(Peek<uint32_t>(Item(menu, 0) + 32), 0u);
}

TEST_F(ContainerWidgetTest, ReplaceItemReplacesTheFirstMatchAndItsLabel) {
  // This entry lies in the section named "replace", which the fixture stores as the replacement
  // section. A look-up in another section would not find it.
  texts_["replace/key.new"] = "Renamed";
  const uint32_t menu = NewBuiltContainer({{.text = "a", .id = 1}, {.text = "b", .id = 2}, {.text = "c", .id = 2}});
  const uint32_t record = RecordTable({{.text = "key.new", .id = 5, .flags = kItemTextIsKey, .kind = kItemChoice,
                                        .value = 1, .options = {"x", "y"}}});
  Call(sym::ContainerWidget_ReplaceItem, menu, 2, record);
  EXPECT_THAT(Ids(menu), ElementsAre(1, 5, 2));
  EXPECT_EQ(ReadString(Item(menu, 1)), "Renamed") << "looked up in the replacement section";
  EXPECT_EQ(Label(menu, 1), "Renamed");
  // "Renamed" has seven characters of ten units each, so the label cell must have grown to 70.
  EXPECT_EQ(Peek<float>(LabelCell(menu, 1) + 72), 7 * kGlyphWidth);
  EXPECT_EQ(ValueText(menu, 1), "") << "the value text waits for the next refresh";
  EXPECT_THAT(Texts(Item(menu, 1) + 56), ElementsAre("x", "y"));
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(Item(menu, 1) + 56)), Item(menu, 1) + 56);

  // Id 5 came in with the first replacement, while the second item with id 2 is still in place.
  Call(sym::ContainerWidget_ReplaceItem, menu, 5, RecordTable({{.text = "again", .id = 6}}));
  EXPECT_THAT(Ids(menu), ElementsAre(1, 6, 2)) << "found under its new id";
}

TEST_F(ContainerWidgetTest, ReplaceItemWithoutRecordOrMatchChangesNothing) {
  const uint32_t menu = NewBuiltContainer({{.text = "a", .id = 1}});
  // A marker colour no routine would choose, so that repainting the label would be noticed even if
  // its text stayed the same.
  Poke<uint32_t>(LabelCell(menu, 0) + 128, 0x12345678);
  Call(sym::ContainerWidget_ReplaceItem, menu, 1, uint32_t{0});
  Call(sym::ContainerWidget_ReplaceItem, menu, 9, RecordTable({{.text = "b", .id = 9}}));
  EXPECT_EQ(ReadString(Item(menu, 0)), "a");
  EXPECT_EQ(LabelColour(menu, 0), 0x12345678u);
}

// The replaced item is always at index 0, so a current index of 0 makes it the highlighted one and
// 1 makes it an ordinary one. Disabled items have a pair of colours of their own.
TEST_F(ContainerWidgetTest, ReplaceItemColoursTheCells) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t kind;
    int32_t current;
    uint32_t label;
    uint32_t value;
  };
  constexpr uint32_t kUntouched = 0x01020304;
  const std::vector<Case> cases = {
      {"enabled", 0, kItemPlain, 1, kCellNormal, kCellNormal},
      {"enabled and current", 0, kItemPlain, 0, kCellHighlight, kCellHighlight},
      {"disabled", kItemDisabled, kItemPlain, 1, kCellDisabled, kCellDisabled},
      {"disabled and current", kItemDisabled, kItemNumber, 0, kCellDisabledHighlight, kCellDisabledHighlight},
      {"an action keeps its value colour", 0, kItemAction, 0, kCellHighlight, kUntouched},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t menu = NewBuiltContainer({{.text = "a", .id = 1}, {.text = "b", .id = 2}});
    Poke<int32_t>(menu + 336, test.current);
    // Marks the value cell so the action case can prove that nothing was written there; in the
    // other cases the marker must disappear.
    Poke<uint32_t>(ValueCell(menu, 0) + 128, kUntouched);
    Call(sym::ContainerWidget_ReplaceItem, menu, 1,
         RecordTable({{.text = "r", .id = 1, .flags = test.flags, .kind = test.kind, .options = {"o"}}}));
    EXPECT_EQ(LabelColour(menu, 0), test.label);
    EXPECT_EQ(ValueColour(menu, 0), test.value);
  }
}

// ---- Result and ids ----------------------------------------------------------

TEST_F(ContainerWidgetTest, ReportStoresTheCurrentIndexAndCloses) {
  const uint32_t result = Alloc(4);
  const uint32_t menu = HeapAlloc(sizeof(ContainerWidget));
  Call(sym::ContainerWidget_ContainerWidget, menu, result, 0, 6, uint8_t{1});
  Assign(menu, RecordTable({{.text = "a"}, {.text = "", .id = kSpacerId}}), 2);
  Poke<int32_t>(menu + 336, 1);
  Call(sym::ContainerWidget_ReportCurrentAndClose, menu);
  EXPECT_EQ(Peek<int32_t>(result), 1) << "a spacer's index like any other";
  EXPECT_EQ(State(menu), Addr(sym::Widget_FinishStub));

  // NewContainer passes a null result address, so there is nowhere to store the index, yet the
  // container must close all the same.
  const uint32_t silent = NewContainer({{.text = "a"}});
  Call(sym::ContainerWidget_ReportCurrentAndClose, silent);
  EXPECT_EQ(State(silent), Addr(sym::Widget_FinishStub));
}

TEST_F(ContainerWidgetTest, ItemIdAtAnswersMinusOneOutsideTheItems) {
  const uint32_t menu = NewContainer({{.text = "a", .id = 10}, {.text = "", .id = kSpacerId}, {.text = "c", .id = 30}});
  struct Case {
    int32_t index;
    int32_t id;
  };
  // With three items the valid indexes are 0 to 2, so -1 and 3 lie just outside on either side. In
  // an empty menu even 0 is outside.
  for (const Case& test : {Case{-1, -1}, Case{0, 10}, Case{1, kSpacerId}, Case{2, 30}, Case{3, -1}}) {
    EXPECT_EQ(Call<int32_t>(sym::ContainerWidget_ItemIdAt, menu, test.index), test.id) << test.index;
  }
  EXPECT_EQ(Call<int32_t>(sym::ContainerWidget_ItemIdAt, Empty(), 0), -1);
}

// ---- The library's bounds test -----------------------------------------------

using ContainerDeathTest = ContainerWidgetTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is the use of the
// alias.
TEST_F(ContainerDeathTest, AnIndexPastTheEndEndsTheProgram) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // The first case has no current item to act on. The second asks for option 1 where only option 0
  // exists. In the third, the item is found but has no label cell yet, so its index 0 is already
  // past the end.
  const std::vector<Case> cases = {
      {"input on a menu without items", [this] { HandleInput(NewBuiltContainer({})); }},
      {"a choice value outside its options",
       [this] { FormatValue(RecordTable({{.text = "c", .kind = kItemChoice, .value = 1, .options = {"a"}}}), 0); }},
      {"a replaced item before the build",
       [this] {
         Call(sym::ContainerWidget_ReplaceItem, NewContainer({{.text = "a", .id = 1}}), 1,
              RecordTable({{.text = "b", .id = 1}}));
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The statement runs in a child process, setup included, so the exit doesn't end the test
    // program and no change to guest memory reaches the next case.
    EXPECT_EXIT(test.run(), ::testing::ExitedWithCode(xrt::crt::kAbortExitCode), "");
  }
}

}  // namespace
}  // namespace orvane::main_image
