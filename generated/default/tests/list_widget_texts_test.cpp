// The list widget's texts and tables: its build with both fonts and labels,
// the caption line, the value text's place, the value text of a row id, the
// tables filled from arrays and the shown row.

#include <gtest/gtest.h>

#include <optional>

#include "generated/default/frontend/menu_rows.h"
#include "generated/default/tests/widget_classes_test.h"
#include "generated/default/widgets/shared_font_label.h"
#include "generated/default/widgets/text_label.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// The widget reads these four numbers from guest data. The fixture writes them there, and the
// expected positions below are computed from the same constants.
constexpr float kCaptionWidth = 300.0f;
constexpr float kBaseline = 1.5f;
constexpr float kValueFontScale = 0.75f;
constexpr float kCaptionDrop = 44.0f;

// One row of a test table: its id, its state and its texts.
struct RowSpec {
  // Ids may repeat within a table; several tests depend on which of the matching rows wins.
  int32_t id;
  // Only rows have a state. Table doesn't store it for row texts, and Rows reports 0 for them.
  int32_t state;
  // May hold fewer texts than a record has strings. Table leaves the others empty: up to five for
  // a row and three for a row text.
  std::vector<std::string> texts;
};

// Fixture for a list with real labels. Texts are found through the map texts_ by section and key,
// so a test decides which lookups succeed, and the short section names tell which one was used.
class ListWidgetTest : public WidgetClassesTest {
 protected:
  ListWidgetTest() {
    // The list finds its text definition by the common id, so the table must be there before a
    // list is made.
    SetTextTable(1, kCommonTextTableId, kCommonDefinition);
    Poke<float>(Addr(sym::CaptionWidth), kCaptionWidth);
    Poke<float>(Addr(sym::ValueBaselineOffset), kBaseline);
    Poke<float>(Addr(sym::ListWidget_ValueFontScale), kValueFontScale);
    Poke<float>(Addr(sym::ListWidget_CaptionDrop), kCaptionDrop);
    // B to E are the sections for value texts, and one to three those for a row text's three keys.
    // The k and d pairs are the fallback captions.
    for (const auto& [symbol, text] : std::initializer_list<std::pair<DataSymbol, const char*>>{
             {sym::ListWidget_ValueSectionB, "B"},       {sym::ListWidget_ValueSectionC, "C"},
             {sym::ListWidget_ValueSectionD, "D"},       {sym::ListWidget_ValueSectionE, "E"},
             {sym::ListWidget_FirstTextSection, "one"},  {sym::ListWidget_SecondTextSection, "two"},
             {sym::ListWidget_ThirdTextSection, "three"}, {sym::ListWidget_DefaultKeyOne, "k1"},
             {sym::ListWidget_DefaultSectionOne, "d1"},  {sym::ListWidget_DefaultKeyTwo, "k2"},
             {sym::ListWidget_DefaultSectionTwo, "d2"}}) {
      PokeText(symbol, text);
    }
  }

  // A built list: both labels on the display node.
  uint32_t NewBuiltList() {
    const uint32_t list = NewListWidget();
    Call(sym::ListWidget_Build, list);
    return list;
  }
  uint32_t Field(uint32_t list, size_t field) { return Peek<uint32_t>(list + uint32_t(field)); }
  uint32_t CaptionLabel(uint32_t list) { return Field(list, offsetof(ListWidget, caption_label)); }
  uint32_t ValueLabel(uint32_t list) { return Field(list, offsetof(ListWidget, value_label)); }
  std::u16string WideOf(uint32_t label) { return ReadWideString(label + offsetof(SharedFontLabel, text)); }
  Floats PenOf(uint32_t label) { return PeekVec(label + offsetof(SharedFontLabel, position)); }

  // A table of rows (`text_rows` false) or row texts on the guest heap.
  uint32_t Table(const std::vector<RowSpec>& specs, bool text_rows) {
    // The two record kinds differ in size, in where the strings start and in their number, so each
    // helper picks these from text_rows.
    const uint32_t size = text_rows ? sizeof(MenuTextRow) : sizeof(MenuPartRow);
    const uint32_t texts_at = text_rows ? offsetof(MenuTextRow, keys) : offsetof(MenuPartRow, names);
    // The four extra bytes keep the request above zero even for an empty list of specs.
    const uint32_t table = HeapAlloc(uint32_t(specs.size()) * size + 4);
    GuestContext c = Guest();
    for (size_t i = 0; i < specs.size(); ++i) {
      const uint32_t row = table + uint32_t(i) * size;
      Poke<int32_t>(row, specs[i].id);
      // A row keeps its state in the word after the id. In a row text no such word is written.
      if (!text_rows) Poke<int32_t>(row + 4, specs[i].state);
      for (uint32_t t = 0; t < (text_rows ? 3u : 5u); ++t) {
        const gp<GuestString> text(row + texts_at + t * uint32_t(sizeof(GuestString)));
        // The block is raw memory, so each string is made empty before any text is assigned to it.
        MakeEmpty(text);
        const std::string value = t < specs[i].texts.size() ? specs[i].texts[t] : "";
        if (!value.empty()) AssignChars(c, text, String(value), uint32_t(value.size()));
      }
    }
    return table;
  }
  // The records of a list's table as specs, and the table's count.
  std::vector<RowSpec> Rows(uint32_t list, bool text_rows) {
    const uint32_t size = text_rows ? sizeof(MenuTextRow) : sizeof(MenuPartRow);
    const uint32_t texts_at = text_rows ? offsetof(MenuTextRow, keys) : offsetof(MenuPartRow, names);
    const uint32_t vector = list + (text_rows ? offsetof(ListWidget, row_texts) : offsetof(ListWidget, rows));
    std::vector<RowSpec> rows;
    // Walks the guest vector by the size of its record kind and copies each record out, so the
    // result stays valid when the list changes later.
    for (uint32_t row = Peek<uint32_t>(vector + offsetof(GuestVector, first));
         row != Peek<uint32_t>(vector + offsetof(GuestVector, last)); row += size) {
      RowSpec spec{Peek<int32_t>(row), text_rows ? 0 : Peek<int32_t>(row + 4), {}};
      for (uint32_t t = 0; t < (text_rows ? 3u : 5u); ++t) {
        spec.texts.push_back(ReadString(row + texts_at + t * uint32_t(sizeof(GuestString))));
      }
      rows.push_back(spec);
    }
    return rows;
  }
  // The array made here isn't released; the list works with its own copies.
  void SetRows(uint32_t list, const std::vector<RowSpec>& specs) {
    Call(sym::ListWidget_SetRows, list, Table(specs, false), int32_t(specs.size()));
  }
  void SetRowTexts(uint32_t list, const std::vector<RowSpec>& specs) {
    Call(sym::ListWidget_SetRowTexts, list, Table(specs, true), int32_t(specs.size()));
  }

  // The caption line's size and the caption's pen, as the layout computes
  // them for a caption of extent (w, h) with the test font's line height.
  struct CaptionPlace {
    Floats size;
    Floats pen;
  };
  // Keep the grouping and order of these float operations. The tests compare the results exactly,
  // and a rearranged formula may differ in the last bit.
  static CaptionPlace CaptionPlaceFor(float w, float h) {
    const float line = kLineHeight * kLineFactor + kLineHeight * kNeutral;
    float y = kLineHeight * kNeutral + line * kTextCentre;
    // A caption whose height, counted in lines, exceeds kRestOffset moves by one more centred
    // line. An empty one has height 0 and stays where it is. The returned line height doesn't
    // depend on h.
    if (h / kLineHeight > kRestOffset) y = kLineHeight * kTextCentre + y;
    return {{kCaptionWidth, line}, {kTextCentre * w, y}};
  }
  // The value's pen for a text of width w in a widget of width `width`.
  static Floats ValuePenFor(float width, float w) {
    // Both heights are the test font's, so ha - hb is 0 here. The term stays to mirror the shape
    // of the layout's formula.
    const float hb = kLineHeight, ha = kLineHeight;
    // The named steps fix the order of rounding for the exact comparison; folding them into one
    // expression could change it.
    const float t1 = hb * kNeutral, t2 = hb * kLineFactor, t3 = t2 + t1, t4 = t3 * kTextCentre + t1;
    const float t5 = t2 + t4, t6 = hb * kTextCentre + t5;
    // Subtracting the text's width puts its right edge at the anchor. Nothing limits the result,
    // so a wide text starts at a negative x.
    return {width * kValueAnchor - w, ((ha - hb) + t6) + kBaseline};
  }
};

TEST_F(ListWidgetTest, TheBuildMakesBothLabelsAndPlacesTheNode) {
  const uint32_t list = NewBuiltList();
  EXPECT_EQ(State(list), Addr(sym::Widget_AppearStub));
  EXPECT_EQ(Peek<float>(list + offsetof(ListWidget, caption_font_scale)), kDefaultSize);
  ASSERT_EQ(fonts_made_.size(), 2u);
  // The order matters: the caption's font is made first, at the display scale times the default
  // size, then the value's font at its own scale.
  EXPECT_EQ(fonts_made_[0], (std::pair{kCommonDefinition, kDisplayScale * kDefaultSize}));
  EXPECT_EQ(fonts_made_[1], (std::pair{kCommonDefinition, kValueFontScale}));

  const uint32_t caption = CaptionLabel(list);
  const uint32_t value = ValueLabel(list);
  ASSERT_NE(caption, 0u);
  ASSERT_NE(value, 0u);
  // The list and the caption label refer to the same font, while the value label uses a second
  // one.
  EXPECT_EQ(Field(list, offsetof(ListWidget, caption_font)), Field(caption, offsetof(TextLabel, font)));
  EXPECT_EQ(Peek<uint32_t>(value), Addr(sym::SharedFontLabel_vtable));
  EXPECT_EQ(Field(value, offsetof(SharedFontLabel, font)), Field(list, offsetof(ListWidget, value_font)));
  EXPECT_NE(Field(list, offsetof(ListWidget, value_font)), Field(list, offsetof(ListWidget, caption_font)));
  // The caption is added to the node before the value, and the list of children keeps that order.
  EXPECT_EQ(ListChildren(Node(list)), (std::vector<uint32_t>{caption, value}));

  // The caption is still empty, so its extent is 0 by 0 and the place is the one without the extra
  // line.
  const CaptionPlace place = CaptionPlaceFor(0.0f, 0.0f);
  EXPECT_EQ(PeekVec(list + offsetof(Widget, size)), place.size);
  EXPECT_EQ(PenOf(caption), place.pen);
  EXPECT_EQ(WideOf(value), u"");
  EXPECT_EQ(PenOf(value), ValuePenFor(kCaptionWidth, 0.0f));
  EXPECT_EQ(Peek<uint8_t>(caption + offsetof(Task, hidden)), 0);
  EXPECT_EQ(Peek<uint8_t>(value + offsetof(Task, hidden)), 0);
  // Both positions of the node get the same drop, so neither of them is left at an older place.
  EXPECT_EQ(PeekVec(Node(list) + offsetof(DisplayNode, position)), (Floats{kNeutral, kCaptionDrop}));
  EXPECT_EQ(PeekVec(Node(list) + offsetof(DisplayNode, second_position)), (Floats{kNeutral, kCaptionDrop}));
}

// Allocations of the build: the visual list, the position node, the caption
// label and its font, the value font, the value label.
TEST_F(ListWidgetTest, ALabelOrFontWithoutRoomIsLeftOutWithWhatDrawsWithIt) {
  struct Case {
    std::string name;
    // The number of the allocation that fails, counted from 1 in the order listed above.
    uint32_t failing;
    // The caption's label and font stand or fall together, so one flag serves for both.
    bool caption;
    bool value_font;
    bool value;
  };
  // A missing value font takes the value label with it, but a missing value label leaves the font
  // in the list. The caption's side and the value's side don't affect each other.
  for (const Case& test : {Case{"caption label", 3, false, true, true}, Case{"caption font", 4, false, true, true},
                           Case{"value font", 5, true, false, false}, Case{"value label", 6, true, true, false}}) {
    SCOPED_TRACE(test.name);
    const uint32_t list = NewListWidget();
    {
      // The failure is limited to this block, so that the tables and strings made below get their
      // memory.
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::ListWidget_Build, list);
    }
    EXPECT_EQ(CaptionLabel(list) != 0, test.caption);
    EXPECT_EQ(Field(list, offsetof(ListWidget, caption_font)) != 0, test.caption);
    EXPECT_EQ(Field(list, offsetof(ListWidget, value_font)) != 0, test.value_font);
    EXPECT_EQ(ValueLabel(list) != 0, test.value);
    // Only the labels that were made hang on the node: one in each of these cases.
    EXPECT_EQ(ListChildren(Node(list)).size(), size_t(test.caption) + test.value);
    // The build moves on to the appear state even when a part could not be made.
    EXPECT_EQ(State(list), Addr(sym::Widget_AppearStub));
    // The shown row changes nothing that was not made.
    SetRowTexts(list, {{4, 0, {"cap"}}});
    SetRows(list, {{4, 0, {"val"}}});
    texts_[{"one", "cap"}] = "Caption";
    texts_[{"E", "val"}] = "Value";
    // The caption string is updated even if there is no label to draw it, so the call must cope
    // with either label being null.
    Call(sym::ListWidget_ShowRowText, list, uint32_t{4}, uint32_t{0});
    EXPECT_EQ(ReadString(list + offsetof(ListWidget, caption)), "Caption");
  }
}

TEST_F(ListWidgetTest, ACaptionOfMoreLinesDropsByOneCentredLineAndKeepsTheLineHeight) {
  // One line, two lines and no text. Only the measured height decides whether the pen drops.
  for (const std::string& caption : {std::string("ab"), std::string("ab\nab"), std::string("")}) {
    SCOPED_TRACE(caption);
    const uint32_t list = NewBuiltList();
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(list + offsetof(ListWidget, caption)), String(caption),
                uint32_t(caption.size()));
    Call(sym::ListWidget_LayoutCaption, list);
    const auto [w, h] = Measure(caption);
    const CaptionPlace place = CaptionPlaceFor(w, h);
    // The size stays one line high for all three captions.
    EXPECT_EQ(PeekVec(list + offsetof(Widget, size)), place.size);
    EXPECT_EQ(PenOf(CaptionLabel(list)), place.pen);
    EXPECT_EQ(WideOf(CaptionLabel(list)), std::u16string(caption.begin(), caption.end()));
  }
}

TEST_F(ListWidgetTest, TheValuesRightEdgeSitsAtTheAnchorOfTheWidth) {
  // The second case has a width of its own, so the pen must follow the widget's current size and
  // not the caption width from guest data.
  struct Case {
    std::string text;
    float width;
  };
  for (const Case& test : {Case{"ab", kCaptionWidth}, Case{"aaaa", 17.0f},
                           Case{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", kCaptionWidth}}) {
    SCOPED_TRACE(test.text);
    const uint32_t list = NewBuiltList();
    // Only the first float of the size, the width, is replaced; the height from the build remains.
    Poke<float>(list + offsetof(Widget, size), test.width);
    Call(sym::ListWidget_SetValueText, list, NewString(test.text));
    const Floats pen = ValuePenFor(test.width, Measure(test.text).first);
    EXPECT_EQ(PenOf(ValueLabel(list)), pen);
    EXPECT_EQ(WideOf(ValueLabel(list)), std::u16string(test.text.begin(), test.text.end()));
  }
  const uint32_t list = NewBuiltList();
  Call(sym::ListWidget_SetValueText, list, NewString("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
  // Checks the sign itself: a text wider than the anchor allows runs out to the left and is not
  // held at 0.
  EXPECT_LT(PenOf(ValueLabel(list)).first, 0.0f);
}

TEST_F(ListWidgetTest, TheValueTextOfARowIdComesFromItsLastMatchingRow) {
  // Each key exists in just one section, so the text that appears tells both which of the row's
  // five strings was read and where it was looked up.
  texts_[{"", "t3"}] = "top level";
  texts_[{"B", "t4"}] = "from B";
  texts_[{"C", "t5"}] = "from C";
  texts_[{"D", "t2"}] = "from D";
  texts_[{"E", "t1"}] = "from E";
  struct Case {
    std::string name;
    std::vector<RowSpec> rows;
    uint32_t mode;
    std::u16string value;
  };
  const std::vector<std::string> all = {"t1", "t2", "t3", "t4", "t5"};
  // For state 0 the mode picks the first or the second string; states 1, 2 and 3 read the third,
  // fourth and fifth. A later match in state 0 without text also drops what an earlier row found,
  // whereas an empty one in state 2 keeps it.
  for (const Case& test : {
           Case{"state 0, mode 0", {{4, 0, all}}, 0, u"from E"},
           Case{"state 0, mode 1", {{4, 0, all}}, 1, u"from D"},
           Case{"state 1 at the top level", {{4, 1, all}}, 0, u"top level"},
           Case{"state 2", {{4, 2, all}}, 1, u"from B"},
           Case{"state 3", {{4, 3, all}}, 0, u"from C"},
           Case{"another id", {{5, 0, all}}, 0, u"old"},
           Case{"the later row wins", {{4, 0, all}, {4, 2, all}}, 0, u"from B"},
           Case{"a later empty text in state 0 leaves the old value", {{4, 0, all}, {4, 0, {}}}, 0, u"old"},
           Case{"an empty source in state 2 keeps the earlier text", {{4, 0, all}, {4, 2, {}}}, 0, u"from E"},
           Case{"a missing key in state 3 gives no value", {{4, 0, all}, {4, 3, {"", "", "", "", "absent"}}}, 0,
                u"old"},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t list = NewBuiltList();
    // With a known text in place, "old" afterwards means that the label was not written.
    Call(sym::ListWidget_SetValueText, list, NewString("old"));
    SetRows(list, test.rows);
    Call(sym::ListWidget_ShowSlotText, list, uint32_t{4}, test.mode);
    EXPECT_EQ(WideOf(ValueLabel(list)), test.value);
  }
}

TEST_F(ListWidgetTest, SettingATableReplacesItWithCopiesOfTheArray) {
  struct Case {
    std::string name;
    bool text_rows;
  };
  // Both setters follow the same rules, so one body checks them and only the record layout
  // changes.
  for (const Case& test : {Case{"rows", false}, Case{"row texts", true}}) {
    SCOPED_TRACE(test.name);
    const uint32_t list = NewListWidget();
    const CodeSymbol set = test.text_rows ? sym::ListWidget_SetRowTexts : sym::ListWidget_SetRows;
    // The first table is longer than the second and has a heap text, so the replacement has to
    // shrink the table as well as overwrite its records.
    const std::vector<RowSpec> first = {{1, 0, {"a", "a long key that lives on the heap"}}, {2, 0, {"b"}}, {3, 0, {}}};
    const std::vector<RowSpec> second = {{7, 0, {"", "x", "y"}}, {7, 0, {"z"}}};
    Call(set, list, Table(first, test.text_rows), int32_t(first.size()));
    const uint32_t array = Table(second, test.text_rows);
    Call(set, list, array, int32_t(second.size()));
    // The caller's array goes away; the list keeps its own texts.
    GuestContext c = Guest();
    const uint32_t size = test.text_rows ? sizeof(MenuTextRow) : sizeof(MenuPartRow);
    const uint32_t texts_at = test.text_rows ? offsetof(MenuTextRow, keys) : offsetof(MenuPartRow, names);
    for (uint32_t i = 0; i < second.size(); ++i) {
      for (uint32_t t = 0; t < (test.text_rows ? 3u : 5u); ++t) {
        // Releasing the strings of the caller's array would break the reads below if the list had
        // kept their addresses.
        ReleaseString(c, gp<GuestString>(array + i * size + texts_at + t * uint32_t(sizeof(GuestString))));
      }
    }
    const std::vector<RowSpec> rows = Rows(list, test.text_rows);
    // Both records have id 7, and both stay: filling a table doesn't merge equal ids.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(rows[0].texts[1], "x");
    EXPECT_EQ(rows[0].texts[2], "y");
    EXPECT_EQ(rows[1].texts[0], "z");

    // A null array changes nothing, whatever the count, so the two rows remain.
    Call(set, list, uint32_t{0}, int32_t{5});
    EXPECT_EQ(Rows(list, test.text_rows).size(), 2u);
    // With a real array a count of 0 empties the table. The negative count after it must not add
    // rows either.
    Call(set, list, Table(first, test.text_rows), int32_t{0});
    EXPECT_TRUE(Rows(list, test.text_rows).empty());
    Call(set, list, Table(first, test.text_rows), int32_t{-3});
    EXPECT_TRUE(Rows(list, test.text_rows).empty());
  }
}

TEST_F(ListWidgetTest, ARecordsDestructorFreesItsTextsAndLeavesThemEmpty) {
  struct Case {
    std::string name;
    bool text_rows;
    CodeSymbol destructor;
  };
  for (const Case& test : {Case{"row", false, sym::ListRowRecord_Destructor},
                           Case{"row text", true, sym::ListTextRecord_Destructor}}) {
    SCOPED_TRACE(test.name);
    const uint32_t texts = test.text_rows ? 3u : 5u;
    const uint32_t texts_at = test.text_rows ? offsetof(MenuTextRow, keys) : offsetof(MenuPartRow, names);
    std::vector<std::string> values;
    for (uint32_t t = 0; t < texts; ++t) values.push_back("text " + std::to_string(t) + " that lives on the heap");
    // One text is short and lies inside its string, so the destructor meets both kinds of storage.
    values[1] = "short";
    const uint32_t record = Table({{9, 2, values}}, test.text_rows);
    std::vector<uint32_t> heap_texts;
    for (uint32_t t = 0; t < texts; ++t) {
      // Index 1 is skipped because its word at offset 4 holds characters and no address. The
      // others are collected now, since the destructor resets the strings.
      if (t != 1) heap_texts.push_back(Peek<uint32_t>(record + texts_at + t * uint32_t(sizeof(GuestString)) + 4));
    }

    Call(test.destructor, record);
    for (const uint32_t text : heap_texts) EXPECT_FALSE(IsLiveBlock(text));
    for (uint32_t t = 0; t < texts; ++t) {
      const uint32_t text = record + texts_at + t * uint32_t(sizeof(GuestString));
      EXPECT_EQ(ReadString(text), "") << t;
      // Back at the inline capacity, the string is a valid empty one, so it could be assigned to
      // or destroyed again.
      EXPECT_EQ(Peek<uint32_t>(text + offsetof(GuestString, capacity)), kInlineCapacity) << t;
    }
    EXPECT_EQ(Peek<int32_t>(record), 9) << "the id stays";
    EXPECT_TRUE(IsLiveBlock(record)) << "the record's storage is the caller's";
  }
}

TEST_F(ListWidgetTest, RowStatesAreCopiedWithTheRows) {
  const uint32_t list = NewListWidget();
  // States are given at load time here, without SetRowState, and must arrive with the copied
  // records.
  SetRows(list, {{1, 3, {"a"}}, {2, 1, {}}});
  const std::vector<RowSpec> rows = Rows(list, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].state, 3);
  EXPECT_EQ(rows[1].state, 1);
}

TEST_F(ListWidgetTest, ARowWithoutRoomIsGivenBackAndTheRestNotCopied) {
  const uint32_t list = NewListWidget();
  // One-letter keys stay inside their strings, so copying them takes no memory, and the
  // allocations counted below are those for the table's storage.
  const uint32_t array = Table({{1, 0, {"a"}}, {2, 0, {"b"}}, {3, 0, {"c"}}}, true);
  {
    // The first record's storage fits one record; growing for the second fails.
    xrt::testkit::FailingAllocator fail(2);
    Call(sym::ListWidget_SetRowTexts, list, array, int32_t{3});
  }
  const std::vector<RowSpec> rows = Rows(list, true);
  // The copy that succeeded stays in the table, and the third record isn't tried after the second
  // one failed.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 1);
}

TEST_F(ListWidgetTest, TheShownRowsCaptionComesFromItsLastMatchingRowText) {
  // Each of the three keys has its own section, and both defaults have their own pair, so the
  // caption shows which source was used.
  texts_[{"one", "first"}] = "First";
  texts_[{"two", "second"}] = "Second";
  texts_[{"three", "third"}] = "Third";
  texts_[{"d1", "k1"}] = "Default one";
  texts_[{"d2", "k2"}] = "Default two";
  struct Case {
    std::string name;
    std::vector<RowSpec> texts;
    // Mode 1 reads the second text and falls back to the first default. With mode 2 and no texts
    // the second default appears.
    uint32_t mode;
    // In mode 0 a nonzero option prefers the third text; if that is empty the first one is used.
    uint8_t option;
    std::string caption;  // "" for a hide
  };
  // The last matching row text decides alone. If it has no second text the default is shown
  // although an earlier row had one, and if its key is missing the widget hides although an
  // earlier row's key would be found.
  for (const Case& test : {
           Case{"mode 1, second text", {{4, 0, {"first", "second"}}}, 1, 0, "Second"},
           Case{"mode 1, later row without a second text", {{4, 0, {"first", "second"}}, {4, 0, {"first"}}}, 1, 0,
                "Default one"},
           Case{"mode 0, first text", {{4, 0, {"first", "second", "third"}}}, 0, 0, "First"},
           Case{"the option takes the third text", {{4, 0, {"first", "second", "third"}}}, 0, 1, "Third"},
           Case{"the option without a third text", {{4, 0, {"first"}}}, 0, 1, "First"},
           Case{"mode 0 without texts", {{4, 0, {}}}, 2, 0, "Default two"},
           Case{"no row text of the id", {{5, 0, {"first"}}}, 0, 0, ""},
           Case{"the last match has a missing key", {{4, 0, {"first"}}, {4, 0, {"absent"}}}, 0, 0, ""},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t list = NewBuiltList();
    // Starts from a widget that is shown and idle, so that hiding is a visible change and showing
    // needs no new appearance.
    Poke<uint8_t>(list + offsetof(Widget, shown), 1);
    SetState(list, sym::Widget_IdleStub);
    Poke<uint8_t>(list + offsetof(ListWidget, row_text_option), test.option);
    SetRowTexts(list, test.texts);
    texts_[{"E", "v"}] = "Value";
    // The row has only its first string, in state 0. It gives a value in modes 0 and 2, while mode
    // 1 reads the second string and finds none.
    SetRows(list, {{4, 0, {"v"}}});
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(list + offsetof(ListWidget, caption)), String("before"), 6);
    Call(sym::ListWidget_ShowRowText, list, uint32_t{4}, test.mode);
    // A hide keeps the caption string, clears the shown flag, makes a hide task and leaves the
    // value empty, even though the id has a value row.
    if (test.caption.empty()) {
      EXPECT_EQ(ReadString(list + offsetof(ListWidget, caption)), "before");
      EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 0);
      EXPECT_NE(HideTask(list), 0u);
      EXPECT_EQ(WideOf(ValueLabel(list)), u"");
    } else {
      EXPECT_EQ(ReadString(list + offsetof(ListWidget, caption)), test.caption);
      EXPECT_EQ(WideOf(CaptionLabel(list)), std::u16string(test.caption.begin(), test.caption.end()));
      EXPECT_EQ(WideOf(ValueLabel(list)), test.mode == 1 ? u"" : u"Value");
      EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 1);
      EXPECT_EQ(HideTask(list), 0u);
    }
  }
}

TEST_F(ListWidgetTest, HidingAndShowingAgainWorkOnTheHideTask) {
  texts_[{"one", "first"}] = "First";
  const uint32_t list = NewBuiltList();
  Poke<uint8_t>(list + offsetof(Widget, shown), 1);
  SetState(list, sym::Widget_IdleStub);
  SetRowTexts(list, {{4, 0, {"first"}}});

  // No row text has the id -1, so the call hides the widget.
  Call(sym::ListWidget_ShowRowText, list, int32_t{-1}, uint32_t{0});
  const uint32_t hide = HideTask(list);
  ASSERT_NE(hide, 0u);
  // A second hide while the first is under way must keep the same task, which the count below
  // confirms is listed once.
  Call(sym::ListWidget_ShowRowText, list, int32_t{-1}, uint32_t{0});
  EXPECT_EQ(HideTask(list), hide);
  size_t hide_tasks = 0;
  for (const uint32_t child : ListChildren(list + offsetof(TaskGroup, parallel))) hide_tasks += child == hide;
  EXPECT_EQ(hide_tasks, 1u);

  // Showing a row again ends the pending hide task and lets go of it, sets the shown flag and
  // sends the widget back to its appear state.
  Call(sym::ListWidget_ShowRowText, list, uint32_t{4}, uint32_t{0});
  // Read through the saved address, because the list no longer refers to the task.
  EXPECT_EQ(Peek<int32_t>(hide + offsetof(Task, state)), kTaskFinished);
  EXPECT_EQ(HideTask(list), 0u);
  EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 1);
  EXPECT_EQ(State(list), Addr(sym::Widget_AppearStub));
}

}  // namespace
}  // namespace orvane::main_image
