// The text views' pages: construction, the lines each class reads, the text
// items laid out from them and destruction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/tests/text_views_test.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Runs the constructors, loaders, layout routines and destructors of the text set and text list
// widgets on guest memory and checks the words they leave there. A test makes a widget with
// NewTextSet or NewTextList, has LoadTexts fill its lines vector, and then calls BuildItems to
// turn those lines into text items, in that order because the layout works from the stored lines.
// Records inherited from the base fixture, such as lookups_ and help_texts_, show which calls were
// made; tests that check them once per pass clear them first. What a FailingAllocator counts
// depends on what runs inside its scope.
class TextViewPagesTest : public TextViewTest {
 protected:
  TextViewPagesTest() {
    PokeText(Addr(sym::TextSetWidget_Name), "TxtSet");
    PokeText(Addr(sym::TextListWidget_Name), "TxtLst");
    PokeText(Addr(sym::TextSetWidget_ListName), "set list");
    PokeText(Addr(sym::TextSetWidget_Section), "help");
    PokeText(Addr(sym::TextListWidget_Section), "pages+");
    PokeText(Addr(sym::TextSetWidget_HelpText), "help text 15chr");
    PokeText(Addr(sym::TextSetWidget_HelpRowA), "row text A 15ch");
    PokeText(Addr(sym::TextSetWidget_HelpRowB), "row text B 15ch");
    PokeText(Addr(sym::TextSetWidget_HelpRowC), "row text C 15ch");
    Poke<float>(Addr(sym::TextSetWidget_ClassFloat), 7.5f);
    Poke<float>(Addr(sym::TextListWidget_ClassFloat), 8.5f);
    Poke<float>(Addr(sym::TextSetWidget_ClassPair), 640.0f);
    Poke<float>(Addr(sym::TextSetWidget_ClassPair) + 4, 360.0f);
    Poke<float>(Addr(sym::TextListWidget_ClassPair), 500.0f);
    Poke<float>(Addr(sym::TextListWidget_ClassPair) + 4, 300.0f);
    // Pad 3 is the one in use, with no button held. NegativePadTakesThePadInUse relies on this
    // number: a widget made with a negative pad must end up with 3.
    SetPad(3, 0);
    // A block whose address goes to both constructors as their first argument; TextSetConstruction
    // expects to find it again in Widget::first.
    result_ = Alloc(4);
  }

  // The object comes from the guest heap, because the destruction tests check whether the deleting
  // destructor gives this very block back. That allocation also counts when a FailingAllocator is
  // already active around the call.
  uint32_t NewTextSet(int32_t pad = 0) {
    const uint32_t widget = HeapAlloc(kTextSetWidgetSize);
    Call(sym::TextSetWidget_TextSetWidget, widget, result_, pad);
    return widget;
  }
  // The table address and count are handed on unchecked, so tests can pass an address with no page
  // behind it, or a count of zero or below.
  uint32_t NewTextList(uint32_t table, int32_t count, int32_t pad = 0) {
    const uint32_t widget = HeapAlloc(kTextListWidgetSize);
    Call(sym::TextListWidget_TextListWidget, widget, result_, pad, table, count);
    return widget;
  }
  // A caller's page of (kind, text) records.
  uint32_t Page(const std::vector<std::pair<uint32_t, std::string>>& lines) {
    const uint32_t page = Alloc(uint32_t(lines.size()) * sizeof(TextLineRecord));
    for (size_t i = 0; i < lines.size(); ++i) {
      const uint32_t record = page + uint32_t(i) * sizeof(TextLineRecord);
      Poke<uint32_t>(record, lines[i].first);
      GuestContext c = Guest();
      // The string is made a valid empty one before the assignment, since AssignChars works on an
      // existing string and the page is raw memory until then.
      MakeEmpty(gp<GuestString>(record + 4));
      AssignChars(c, gp<GuestString>(record + 4), String(lines[i].second), uint32_t(lines[i].second.size()));
    }
    return page;
  }
  // Walks the lines vector from its first element (word at +12) to its end (word at +16). Both
  // words are equal for an empty vector, so the loop then reads no record.
  std::vector<std::pair<uint32_t, std::string>> Lines(uint32_t widget) {
    std::vector<std::pair<uint32_t, std::string>> out;
    const uint32_t vector = widget + offsetof(TextView, lines);
    for (uint32_t at = Peek<uint32_t>(vector + 12); at != Peek<uint32_t>(vector + 16); at += sizeof(TextLineRecord)) {
      out.emplace_back(Peek<uint32_t>(at), ReadString(at + 4));
    }
    return out;
  }
  // Lays the widget's page out as its activation would: a drawing layer
  // first.
  void BuildItems(uint32_t widget, CodeSymbol build) {
    const uint32_t node = Alloc(sizeof(DisplayNode));
    // An empty task list has its tail link pointing at its own head field, so the first task
    // appended is written into head. Without this the layout would append through a link that was
    // never set up.
    Poke<uint32_t>(node + offsetof(TaskList, tail_link), node + offsetof(TaskList, head));
    Poke<uint32_t>(widget + offsetof(Widget, display_node), node);
    Call(build, widget);
  }

  uint32_t result_ = 0;
};

// [construction]

TEST_F(TextViewPagesTest, TextSetConstruction) {
  const uint32_t widget = NewTextSet(1);

  EXPECT_EQ(Peek<uint32_t>(widget), Addr(sym::TextSetWidget_vtable));
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, first)), result_);
  EXPECT_EQ(Peek<int32_t>(widget + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(widget + offsetof(Widget, name)), "TxtSet");
  // The first slots with ids 2 and 3: slots 3 and 5.
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextView, first_font_tree)), 0x1003u);
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextView, second_font_tree)), 0x1005u);
  EXPECT_EQ(font_trees_, (std::vector<uint32_t>{0x1003, 0x1005}));
  EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(widget + offsetof(TextView, first_font))));
  EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(widget + offsetof(TextView, second_font))));
  EXPECT_EQ(Peek<float>(widget + offsetof(Widget, position) + 4), 7.5f);
  EXPECT_EQ(Peek<float>(widget + offsetof(TextView, class_pair)), 640.0f);
  EXPECT_EQ(Peek<float>(widget + offsetof(TextView, class_pair) + 4), 360.0f);
  // Each vector starts with a pointer to its proxy block, and the proxy's first word points back
  // to the vector. Both directions are checked, then that the vector holds no elements yet.
  for (uint32_t vector : {uint32_t(offsetof(TextView, items)), uint32_t(offsetof(TextView, lines))}) {
    const uint32_t proxy = Peek<uint32_t>(widget + vector);
    ASSERT_NE(proxy, 0u);
    EXPECT_EQ(Peek<uint32_t>(proxy), widget + vector);
    EXPECT_TRUE(VectorWords(widget + vector).empty());
  }

  // Its list widget, second in nothing but its own second list, with the
  // help line's records.
  const uint32_t list = Peek<uint32_t>(widget + offsetof(Widget, content_list));
  ASSERT_NE(list, 0u);
  // The list widget is reachable in two ways, through content_list and as the head of the parallel
  // task list, and both must name the same object.
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TaskGroup, parallel) + offsetof(TaskList, head)), list);
  EXPECT_EQ(list_names_, (std::vector<std::string>{"set list"}));
  EXPECT_EQ(help_texts_, (std::vector<std::string>{"help text 15chr", "row text A 15ch", "row text B 15ch",
                                                    "row text C 15ch", "", ""}));
}

TEST_F(TextViewPagesTest, TextListConstructionKeepsTheCallersTable) {
  // The address is arbitrary and has no page behind it: construction is expected only to store the
  // table and count, leaving the records to LoadTexts.
  const uint32_t widget = NewTextList(0x12340, 9);

  EXPECT_EQ(Peek<uint32_t>(widget), Addr(sym::TextListWidget_vtable));
  EXPECT_EQ(ReadString(widget + offsetof(Widget, name)), "TxtLst");
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextListWidget, table)), 0x12340u);
  EXPECT_EQ(Peek<int32_t>(widget + offsetof(TextListWidget, count)), 9);
  EXPECT_EQ(Peek<float>(widget + offsetof(Widget, position) + 4), 8.5f);
  // Unlike the text set, a text list makes no list widget of its own.
  EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, content_list)), 0u);
  EXPECT_TRUE(list_names_.empty());
}

// Without a pad part there is no pad in use: a negative pad stays none (-1).
TEST_F(TextViewPagesTest, NegativePadTakesThePadInUse) {
  struct Case {
    int32_t pad;
    int32_t expected;
    bool part = true;
  };
  // The row without the part comes last: the part stays away.
  for (const Case& row : {Case{-1, 3}, Case{-7, 3}, Case{0, 0}, Case{2, 2}, Case{-1, -1, false}, Case{2, 2, false}}) {
    if (!row.part) DropInputMapping();
    EXPECT_EQ(Peek<int32_t>(NewTextSet(row.pad) + offsetof(TextView, pad)), row.expected) << row.pad;
    EXPECT_EQ(Peek<int32_t>(NewTextList(0, 0, row.pad) + offsetof(TextView, pad)), row.expected) << row.pad;
  }
}

TEST_F(TextViewPagesTest, FailedAllocationsInTheConstructor) {
  // Allocations: the two vector proxies, the two fonts, the list widget.
  struct Case {
    // Position, counted from 1, of the one allocation that fails. The allocations after it succeed
    // again, which is why each row has a single false entry.
    uint32_t failing;
    bool items_proxy, lines_proxy, first_font, second_font, list;
  };
  for (const Case& row : {Case{1, false, true, true, true, true}, Case{2, true, false, true, true, true},
                          Case{3, true, true, false, true, true}, Case{4, true, true, true, false, true},
                          Case{5, true, true, true, true, false}}) {
    help_texts_.clear();
    fonts_made_ = 0;
    // Allocated before the failing scope opens, so the object itself is not counted and allocation
    // 1 is the proxy of the items vector.
    const uint32_t widget = HeapAlloc(kTextSetWidgetSize);
    {
      xrt::testkit::FailingAllocator fail(row.failing);
      Call(sym::TextSetWidget_TextSetWidget, widget, result_, 0);
    }
    SCOPED_TRACE(row.failing);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextView, items)) != 0, row.items_proxy);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextView, lines)) != 0, row.lines_proxy);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextView, first_font)) != 0, row.first_font);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TextView, second_font)) != 0, row.second_font);
    // Counts the fonts really constructed, so a failed block must not reach the font's
    // constructor: rows 3 and 4 expect one font, the others two.
    EXPECT_EQ(fonts_made_, uint32_t(row.first_font) + uint32_t(row.second_font));
    // A list widget that could not be made is neither linked nor given
    // records.
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(Widget, content_list)) != 0, row.list);
    EXPECT_EQ(Peek<uint32_t>(widget + offsetof(TaskGroup, parallel) + offsetof(TaskList, head)) != 0, row.list);
    // The help records go into the list widget, so row 5, where its allocation fails, must leave
    // help_texts_ empty while the other rows fill it.
    EXPECT_EQ(help_texts_.empty(), !row.list);
  }
}

// [lines]

TEST_F(TextViewPagesTest, TextListLooksUpKindsZeroAndOneOnCopies) {
  const uint32_t page = Page({{0, "title"}, {1, "line"}, {2, "spacer"}, {3, "closing"}, {7, "other"}});
  const uint32_t widget = NewTextList(page, 5);

  // The second pass shows that loading replaces the lines instead of appending to them, and that
  // it starts again from the original keys. Had the first pass written its results into the
  // caller's page, the second would look up "<pages+:title>" instead of "title".
  for (int pass = 0; pass < 2; ++pass) {
    lookups_.clear();
    Call(sym::TextListWidget_LoadTexts, widget);
    EXPECT_EQ(Lines(widget), (std::vector<std::pair<uint32_t, std::string>>{
                                 {0, "<pages+:title>"}, {1, "<pages+:line>"}, {2, "spacer"}, {3, "closing"},
                                 {7, "other"}}));
    EXPECT_EQ(lookups_, (std::vector<std::string>{"pages+/title", "pages+/line"}));
  }
  // The caller's table keeps its keys.
  EXPECT_EQ(ReadString(page + 4), "title");
  EXPECT_EQ(ReadString(page + 32 + 4), "line");
}

TEST_F(TextViewPagesTest, TextListWithoutRecordsHasNoLinesAndNoItems) {
  const uint32_t page = Page({{0, "title"}});
  // The page does hold a record, so it is the count alone that keeps the vector empty. Negative
  // counts must behave like zero and not wrap into a huge unsigned number.
  for (int32_t count : {0, -1, -100}) {
    const uint32_t widget = NewTextList(page, count);
    Call(sym::TextListWidget_LoadTexts, widget);
    EXPECT_TRUE(Lines(widget).empty()) << count;
    BuildItems(widget, sym::TextListWidget_BuildItems);
    EXPECT_TRUE(Items(widget).empty()) << count;
  }
}

TEST_F(TextViewPagesTest, TextSetReadsItsOwnPage) {
  // The seeded keys differ in length, and some spell out their own, such as 17 and 27 characters.
  // A key taken with too short a length would show up cut off inside the angle brackets of the
  // expected text.
  PokeText(Addr(sym::TextSetWidget_Line00), "blank");
  PokeText(Addr(sym::TextSetWidget_Line01), "title of nineteen..");
  PokeText(Addr(sym::TextSetWidget_Line05), "seventeen chars..");
  PokeText(Addr(sym::TextSetWidget_Line13), "twenty-seven characters....");
  PokeText(Addr(sym::TextSetWidget_Line44), "whole key");
  PokeText(Addr(sym::TextSetWidget_Line97), "closing key");
  PokeText(Addr(sym::TextSetWidget_Line99), "last, as it is");
  const uint32_t widget = NewTextSet();
  Call(sym::TextSetWidget_LoadTexts, widget);

  const auto lines = Lines(widget);
  // Stops the test on a wrong size, because the rows below index the vector up to 99.
  ASSERT_EQ(lines.size(), 100u);
  struct Case {
    uint32_t row, kind;
    std::string text;
  };
  for (const Case& row : {Case{0, 4, ""}, Case{1, 0, "<help:title of nineteen..>"},
                          Case{5, 2, "<help:seventeen chars..>"}, Case{13, 2, "<help:twenty-seven characters....>"},
                          Case{44, 2, "<help:whole key>"}, Case{50, 4, ""}, Case{97, 0, "<help:closing key>"},
                          Case{99, 5, "last, as it is"}}) {
    EXPECT_EQ(lines[row.row].first, row.kind) << row.row;
    EXPECT_EQ(lines[row.row].second, row.text) << row.row;
  }
  // Kinds 4 and 5 are never looked up.
  uint32_t looked_up = 0;
  // In the text set kinds 0 to 3 all go through the lookup, whereas a text list looks up only
  // kinds 0 and 1. The total is compared, so a lookup made for a blank line or a plain one would
  // be noticed.
  for (const auto& line : lines) looked_up += line.first < 4 ? 1 : 0;
  EXPECT_EQ(lookups_.size(), looked_up);
}

// [items]

struct LineLayoutCase {
  // One row of the layout table: a class, a line kind and a text, followed by where the item must
  // stand, which of the two fonts it uses and whether it is visible.
  std::string name;
  bool text_list;
  uint32_t kind;
  std::string text;
  // Expected:
  float x;
  bool second_font;
  bool shown;
};

class TextViewLayoutTest : public TextViewPagesTest, public ::testing::WithParamInterface<LineLayoutCase> {};

// Box 300 x 100, cell 8 x 20, FHalf 0.5, FIndent 2, FCentre -0.5: x0 is
// -150, the first line's y is 0.5 * 20 - 0.5 * 100 = -40.
TEST_P(TextViewLayoutTest, LinePositionPerKind) {
  const LineLayoutCase& row = GetParam();
  // The tested line is the second one, so its y also proves that the line before it took up a
  // cell.
  const uint32_t page = Page({{2, "before"}, {row.kind, row.text}});
  // The lines as they stand, without the lookups.
  const uint32_t widget = row.text_list ? NewTextList(page, 2) : NewTextSet();
  GuestContext c = Guest();
  const gp<GuestVector> lines(widget + offsetof(TextView, lines));
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t record = page + i * sizeof(TextLineRecord);
    // Filling the vector directly lets both classes lay out the same two records. The text set's
    // loader would bring its own hundred lines, and lookups would change the texts and so the
    // measured widths.
    xrt::containers::AppendElement(c, kImageHeap, lines, {base() + record, sizeof(TextLineRecord)});
  }
  BuildItems(widget, row.text_list ? sym::TextListWidget_BuildItems : sym::TextSetWidget_BuildItems);

  const std::vector<uint32_t> items = Items(widget);
  ASSERT_EQ(items.size(), 2u);
  // The drawing layer must hold the same items as the widget's vector, in the same order, hidden
  // ones included.
  EXPECT_EQ(LayerTasks(widget), items);
  const uint32_t item = items[1];
  EXPECT_EQ(ItemAt(item).x, row.x);
  EXPECT_EQ(ItemAt(item).y, -20.0f);  // one cell below the first line, hidden or not
  EXPECT_EQ(HiddenOf(item), row.shown ? 0 : 1);
  const uint32_t font = Peek<uint32_t>(widget + (row.second_font ? offsetof(TextView, second_font)
                                                                 : offsetof(TextView, first_font)));
  EXPECT_EQ(item_fonts_[item], font);
  EXPECT_EQ(item_texts_[item], row.text);
}

// Worked from x0 = -150 and a cell 8 wide: one cell in gives -142, and kind 3 goes in by 8 * 2 =
// 16 to -134. "centred" has 7 characters, so 70 * -0.5 = -35, and "centred!" with 8 gives -40. The
// same kind differs by class: kind 2 is a visible indented line in a text set but a hidden spacer
// in a text list, and the list uses its first font throughout.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TextViewLayoutTest,
    ::testing::Values(
        // Centred: the measured width (10 a character) times FCentre.
        LineLayoutCase{"SetCentred", false, 0, "centred", -35.0f, false, true},
        LineLayoutCase{"SetOneCellIn", false, 1, "a", -142.0f, true, true},
        LineLayoutCase{"SetTwoOneCellIn", false, 2, "a", -142.0f, true, true},
        LineLayoutCase{"SetIndented", false, 3, "a", -134.0f, true, true},
        LineLayoutCase{"SetBlank", false, 4, "", -150.0f, true, false},
        LineLayoutCase{"SetPlain", false, 5, "a", -150.0f, true, true},
        LineLayoutCase{"SetAboveFive", false, 9, "a", -150.0f, true, true},
        LineLayoutCase{"ListCentred", true, 0, "centred!", -40.0f, false, true},
        LineLayoutCase{"ListLeft", true, 1, "a", -150.0f, false, true},
        LineLayoutCase{"ListSpacer", true, 2, "a", -150.0f, false, false},
        LineLayoutCase{"ListClosing", true, 3, "a", -150.0f, false, true},
        LineLayoutCase{"ListAboveThree", true, 6, "a", -150.0f, false, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextViewPagesTest, EveryLineTakesOneCellInLineOrder) {
  const uint32_t page = Page({{0, "a"}, {2, "b"}, {1, "c"}, {3, "d"}});
  const uint32_t widget = NewTextList(page, 4);
  Call(sym::TextListWidget_LoadTexts, widget);
  BuildItems(widget, sym::TextListWidget_BuildItems);

  const std::vector<uint32_t> items = Items(widget);
  ASSERT_EQ(items.size(), 4u);
  // The four lines stand at -40, -20, 0 and 20. The second is a spacer and hidden, yet the third
  // still moves down past it.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ItemAt(items[i]).y, -40.0f + 20.0f * float(i)) << i;
  EXPECT_EQ(item_texts_[items[0]], "<pages+:a>");
  EXPECT_EQ(item_texts_[items[1]], "b");
}

TEST_F(TextViewPagesTest, FailedLineItemLeavesItsLineOut) {
  const uint32_t page = Page({{3, "a"}, {3, "b"}, {3, "c"}});
  const uint32_t widget = NewTextList(page, 3);
  Call(sym::TextListWidget_LoadTexts, widget);
  // The node is made here rather than through the BuildItems helper, so that its allocation stays
  // outside the failing scope and the count below covers the layout alone.
  const uint32_t node = Alloc(sizeof(DisplayNode));
  Poke<uint32_t>(node + offsetof(TaskList, tail_link), node + offsetof(TaskList, head));
  Poke<uint32_t>(widget + offsetof(Widget, display_node), node);
  {
    // The second line's item is the third allocation (the first item and
    // the item vector's storage come before it).
    xrt::testkit::FailingAllocator fail(3);
    Call(sym::TextListWidget_BuildItems, widget);
  }
  const std::vector<uint32_t> items = Items(widget);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(LayerTasks(widget), items);
  EXPECT_EQ(item_texts_[items[0]], "a");
  EXPECT_EQ(item_texts_[items[1]], "c");
  // The y comes from the line's index and not from the number of items built: -40 + 2 * 20 = 0,
  // although this is only the second item.
  EXPECT_EQ(ItemAt(items[1]).y, 0.0f);  // the third line's place
}

TEST_F(TextViewPagesTest, WithoutFirstFontNoItemIsBuilt) {
  const uint32_t page = Page({{0, "a"}, {1, "b"}});
  uint32_t widget = 0;
  {
    // Here the widget is allocated inside the scope as well, so the first font is allocation 4,
    // while in FailedAllocationsInTheConstructor it is number 3.
    xrt::testkit::FailingAllocator fail(4);  // the widget, two proxies, the first font
    widget = NewTextList(page, 2);
  }
  ASSERT_EQ(Peek<uint32_t>(widget + offsetof(TextView, first_font)), 0u);
  Call(sym::TextListWidget_LoadTexts, widget);
  BuildItems(widget, sym::TextListWidget_BuildItems);
  EXPECT_TRUE(Items(widget).empty());
  EXPECT_TRUE(LayerTasks(widget).empty());
  // No text was ever given to an item, so the layout did not build items and then drop them.
  EXPECT_TRUE(item_texts_.empty());
}

// [destruction]

TEST_F(TextViewPagesTest, DestructionFreesFontsLinesAndVectorsButNotItems) {
  // The first text is long enough to need a heap block of its own, which gives the destructor a
  // string buffer to free besides the vector's storage.
  const uint32_t page = Page({{1, "a long line of text past the inline buffer"}, {2, "b"}});
  const uint32_t widget = NewTextList(page, 2);
  Call(sym::TextListWidget_LoadTexts, widget);
  BuildItems(widget, sym::TextListWidget_BuildItems);
  const uint32_t first_font = Peek<uint32_t>(widget + offsetof(TextView, first_font));
  const uint32_t second_font = Peek<uint32_t>(widget + offsetof(TextView, second_font));
  // All block addresses are collected before the destructor runs, because the widget that holds
  // them is freed too and must not be read afterwards.
  const uint32_t lines = Peek<uint32_t>(widget + offsetof(TextView, lines) + 12);
  // The string starts 4 bytes into the record, after the kind, and the pointer to its heap buffer
  // is 4 bytes further on.
  const uint32_t line_text = Peek<uint32_t>(lines + 4 + 4);
  const uint32_t storage = Peek<uint32_t>(widget + offsetof(TextView, items) + 12);
  const uint32_t proxy = Peek<uint32_t>(widget + offsetof(TextView, items));
  const std::vector<uint32_t> items = Items(widget);

  // The flag 1 asks for the object's own block to be freed after destruction, so the widget is
  // among the blocks that must be gone.
  Call(sym::TextListWidget_DeletingDestructor, widget, 1u);
  for (uint32_t block : {first_font, second_font, lines, line_text, storage, proxy, widget}) {
    EXPECT_FALSE(IsLiveBlock(block)) << std::hex << block;
  }
  // The vector only refers to the items. They are linked into the drawing layer as well, so the
  // widget's destructor must leave them alive.
  for (uint32_t item : items) EXPECT_TRUE(IsLiveBlock(item));
  EXPECT_EQ(base_destroyed_, widget);
}

TEST_F(TextViewPagesTest, DestructorSkipsMissingFontsAndKeepsTheObject) {
  uint32_t widget = 0;
  {
    // The widget and the proxies, then nothing: no font, no list widget.
    xrt::testkit::FailingAllocator fail(4, xrt::testkit::FailingAllocator::After::kFail);
    widget = NewTextSet();
  }
  // With flag 0 the destructor does its work and reaches the base part, but the block stays
  // allocated, so the widget can still be read below.
  Call(sym::TextSetWidget_DeletingDestructor, widget, 0u);
  EXPECT_TRUE(IsLiveBlock(widget));
  EXPECT_EQ(Peek<uint32_t>(widget), Addr(sym::TextSetWidget_vtable));
  EXPECT_EQ(base_destroyed_, widget);
}

}  // namespace
}  // namespace orvane::main_image
