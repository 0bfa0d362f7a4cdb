#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/ranking_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A saved entry as the tests write it.
struct TestRecord {
  int32_t entry_state = 1;
  int32_t kind = 0;
  std::string gamer_tag = "Player";
  std::vector<uint16_t> time = {2008, 3, 5, 7, 9, 5, 0, 0};
  uint8_t variant = 0;
  uint8_t marks[4] = {0, 0, 0, 0};
  uint8_t mark_select = 0;
  int64_t score = 0;
  std::string codes[2] = {"AB", "XYZ"};
  uint8_t code_select = 0;
  uint8_t count = 0;
  uint8_t progress = 0;
  uint8_t progress_sub = 0;
};

class RankingFillTest : public RankingTest {
 protected:
  RankingFillTest() {
    SeedPageDoubles();
    const std::vector<std::pair<DataSymbol, std::string>> texts = {
        {sym::LocalRankingScreen_KindSection, "kinds"},  {sym::LocalRankingScreen_MarkSection, "marks"},
        {sym::OnlineRankingScreen_MarkSection, "omarks"}, {sym::LocalRankingScreen_VariantSection, "v"},
        {sym::RankingScreen_CodeText0, "C0"},             {sym::RankingScreen_CodeText1, "C1!"},
        {sym::LocalRankingScreen_TimeSeparators, "/- ::"}, {sym::RankingScreen_ProgressPrefix, "Step "},
        {sym::RankingScreen_ProgressShortPrefix, "S"},    {sym::RankingScreen_ProgressInfix, " of "},
        {sym::RankingScreen_ProgressText, "END"},         {sym::RankingScreen_ProgressFirstReplacement, "FIRST---"},
        {sym::RankingScreen_ProgressSecondReplacement, "SECOND--"}, {sym::RankingScreen_ProgressShortReplacement, "SHORT-"},
        {sym::LocalRankingScreen_CountPrefix, "Continues:   "}, {sym::LocalRankingScreen_EmptySlotText, "(empty)"},
        {sym::LocalRankingScreen_UnreadableSlotText, "(damaged!!)"}, {sym::OnlineRankingScreen_FlagKey, "flag"},
        {sym::OnlineRankingScreen_FlagSection, "flags"},
    };
    for (const auto& [symbol, text] : texts) PokeText(symbol, text);
    const std::vector<DataSymbol> kinds = {
        sym::LocalRankingScreen_KindKey0, sym::LocalRankingScreen_KindKey1, sym::LocalRankingScreen_KindKey2,
        sym::LocalRankingScreen_KindKey3, sym::LocalRankingScreen_KindKey4, sym::LocalRankingScreen_KindKey5,
        sym::LocalRankingScreen_KindKey6, sym::LocalRankingScreen_KindKey7};
    const std::vector<DataSymbol> local_marks = {sym::LocalRankingScreen_MarkKey0, sym::LocalRankingScreen_MarkKey1,
                                                 sym::LocalRankingScreen_MarkKey2, sym::LocalRankingScreen_MarkKey3};
    const std::vector<DataSymbol> online_marks = {sym::OnlineRankingScreen_MarkKey0, sym::OnlineRankingScreen_MarkKey1,
                                                  sym::OnlineRankingScreen_MarkKey2, sym::OnlineRankingScreen_MarkKey3};
    const std::vector<DataSymbol> variants_a = {sym::LocalRankingScreen_VariantKeyA0, sym::LocalRankingScreen_VariantKeyA1,
                                                sym::LocalRankingScreen_VariantKeyA2};
    const std::vector<DataSymbol> variants_b = {sym::LocalRankingScreen_VariantKeyB0, sym::LocalRankingScreen_VariantKeyB1,
                                                sym::LocalRankingScreen_VariantKeyB2};
    for (uint32_t k = 0; k < kinds.size(); ++k) {
      PokeText(kinds[k], "k" + std::to_string(k));
      texts_["kinds/k" + std::to_string(k)] = "Kind" + std::to_string(k);
    }
    for (uint32_t m = 0; m < local_marks.size(); ++m) {
      PokeText(local_marks[m], "m" + std::to_string(m));
      PokeText(online_marks[m], "m" + std::to_string(m));
      texts_["marks/m" + std::to_string(m)] = "Mark" + std::to_string(m);
      texts_["omarks/m" + std::to_string(m)] = "OMark" + std::to_string(m);
    }
    for (uint32_t v = 0; v < variants_a.size(); ++v) {
      PokeText(variants_a[v], "va" + std::to_string(v));
      PokeText(variants_b[v], "vb" + std::to_string(v));
      texts_["/va" + std::to_string(v)] = "VarA" + std::to_string(v);
      texts_["v/vb" + std::to_string(v)] = "VarB" + std::to_string(v);
    }
    texts_["flags/flag"] = "Replay";
    for (uint32_t i = 0; i < 13; ++i) Poke<int32_t>(Addr(sym::LocalRankingScreen_ColumnPositions) + 4 * i, 0);
    for (uint32_t i = 0; i < 10; ++i) Poke<int32_t>(Addr(sym::OnlineRankingScreen_ColumnPositions) + 4 * i, 0);
  }

  uint32_t BuiltLocal(int32_t kind_filter) {
    const uint32_t screen = NewLocalScreen(0, 1, kind_filter);
    Poke<uint32_t>(screen + offsetof(Widget, display_node), NewCellList());
    Call(sym::LocalRankingScreen_BuildRows, screen);
    events_.clear();
    return screen;
  }
  uint32_t Record(uint32_t screen, uint32_t slot) {
    return screen + offsetof(LocalRankingScreen, records) + slot * uint32_t(sizeof(LocalRankingRecord));
  }
  void WriteRecord(uint32_t record, const TestRecord& r) {
    Poke<int32_t>(record + 4, r.entry_state);
    Poke<int32_t>(record + 8, r.kind);
    std::memset(HostAt(record + 12), 0, 16);
    std::memcpy(HostAt(record + 12), r.gamer_tag.data(), std::min<size_t>(r.gamer_tag.size(), 16));
    for (uint32_t i = 0; i < 8; ++i) Poke<uint16_t>(record + 40 + 2 * i, r.time[i]);
    Poke<uint8_t>(record + 72, r.variant);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(record + 74 + i, r.marks[i]);
    Poke<uint8_t>(record + 78, r.mark_select);
    Poke<int64_t>(record + 80, r.score);
    for (uint32_t i = 0; i < 2; ++i) {
      std::memset(HostAt(record + 88 + 4 * i), 0, 4);
      std::memcpy(HostAt(record + 88 + 4 * i), r.codes[i].data(), std::min<size_t>(r.codes[i].size(), 4));
    }
    Poke<uint8_t>(record + 96, r.code_select);
    Poke<uint8_t>(record + 97, r.count);
    Poke<uint8_t>(record + 98, r.progress);
    Poke<uint8_t>(record + 99, r.progress_sub);
  }
  uint8_t* HostAt(uint32_t address) { return base() + address; }
  // The texts of cells 1 to 12 after formatting the record.
  std::vector<std::string> Format(int32_t kind_filter, const TestRecord& r) {
    // One screen serves every record: a fresh one each time would soon fill the heap.
    if (!format_screen_) format_screen_ = BuiltLocal(kind_filter);
    const uint32_t screen = format_screen_;
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, kind_filter), kind_filter);
    WriteRecord(Record(screen, 0), r);
    const uint32_t layout = Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 12);
    Call(sym::LocalRankingScreen_FormatRecord, screen, Record(screen, 0), layout);
    std::vector<std::string> texts;
    for (uint32_t i = 1; i <= 12; ++i) texts.push_back(ReadCell(layout, i).text);
    return texts;
  }
  std::vector<int32_t> DisplayOrder(uint32_t screen, uint32_t count) {
    std::vector<int32_t> order;
    for (uint32_t i = 0; i < count; ++i) order.push_back(Peek<int32_t>(screen + offsetof(LocalRankingScreen, display_order) + 4 * i));
    return order;
  }
  uint32_t SlotRow(uint32_t screen, uint32_t i) { return Peek<uint32_t>(screen + offsetof(LocalRankingScreen, row_slots) + 4 * i); }
  std::string RowCellText(uint32_t row, uint32_t i) { return Narrow(ReadWideString(RowCellAt(row, i) + offsetof(ItemWidget, text))); }

  uint32_t format_screen_ = 0;
};

// ---- The local fill -------------------------------------------------------

TEST_F(RankingFillTest, EveryKindListsEverySlotWithItsStateText) {
  const uint32_t screen = BuiltLocal(-1);
  WriteRecord(Record(screen, 1), {.entry_state = -1, .kind = -1});
  WriteRecord(Record(screen, 2), {.kind = 3, .score = 42});
  Call(sym::LocalRankingScreen_FillRows, screen);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, row_count)), 99);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, page_size)), 6);
  std::vector<int32_t> all(99);
  for (int32_t i = 0; i < 99; ++i) all[size_t(i)] = i;
  EXPECT_THAT(DisplayOrder(screen, 99), ElementsAreArray(all));
  EXPECT_EQ(VectorWords(screen + offsetof(RankingList, rows)).at(2), SlotRow(screen, 2));

  const uint32_t layouts = Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 12);
  const uint32_t empty = layouts, damaged = layouts + uint32_t(sizeof(RowLayout));
  EXPECT_EQ(ReadCell(empty, 12).text, "(empty)");
  EXPECT_EQ(ReadCell(damaged, 12).text, "(damaged!!)");
  EXPECT_EQ(ReadCell(damaged, 12).visible, 1);
  EXPECT_EQ(ReadCell(damaged, 0).text, " 2.") << "the template's other cells stay";
  EXPECT_EQ(ReadCell(damaged, 2).text, "");
  EXPECT_EQ(RowCellText(SlotRow(screen, 2), 2), "         42") << "applied to the row";
  EXPECT_EQ(CellHidden(SlotRow(screen, 2), 2), 1) << "hidden until the page shows it";
}

TEST_F(RankingFillTest, TheKindFilterListsOnlyItsKindUnlessAllKindsAreShown) {
  struct Case {
    const char* name;
    int32_t all_kinds;
    int32_t rows, page_size;
    std::vector<int32_t> order;
    uint8_t kind_visible;
  };
  const std::vector<Case> cases = {
      {"filtered", 0, 2, 2, {5, 40, -1}, 0},
      {"all kinds", 1, 99, 6, {0, 1, 2}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = BuiltLocal(3);
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, all_kinds), test.all_kinds);
    WriteRecord(Record(screen, 5), {.kind = 3});
    WriteRecord(Record(screen, 7), {.kind = 2});
    WriteRecord(Record(screen, 40), {.kind = 3});
    Call(sym::LocalRankingScreen_FillRows, screen);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, row_count)), test.rows);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, page_size)), test.page_size);
    EXPECT_THAT(DisplayOrder(screen, 3), ElementsAreArray(test.order));
    const uint32_t layout5 = Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 12) + 5 * uint32_t(sizeof(RowLayout));
    EXPECT_EQ(ReadCell(layout5, 1).visible, test.kind_visible);
    EXPECT_EQ(ReadCell(layout5, 1).text, "Kind3");
  }
}

TEST_F(RankingFillTest, ARecordGivesItsCellTexts) {
  TestRecord r{.kind = 2, .gamer_tag = "Ace", .variant = 1, .marks = {0, 0, 3, 1}, .mark_select = 1, .score = 42,
               .code_select = 1, .count = 12, .progress = 2};
  // Mark (3 - 2) & 3 = 1; the day of week (5) is skipped; cell 12 keeps its template text.
  EXPECT_THAT(Format(-1, r), ElementsAre("Kind2", "         42", "Mark1", "Ace", "", "08/03-07 09:05:00", "VarA1",
                                         "Step 3", "C1!", "XYZ", "Continues:   12", "pts/end"));
  r.kind = 4;
  r.variant = 2;
  r.marks[2] = 0;
  r.marks[3] = 1;
  EXPECT_EQ(Format(-1, r)[6], "VarB2") << "kinds 4 and 5 take the second keys";
  EXPECT_EQ(Format(-1, r)[2], "Mark2") << "(0 - 2) & 3";
}

TEST_F(RankingFillTest, TheProgressColumnFollowsStepsAndReplacements) {
  struct Case {
    uint8_t progress, sub, variant;
    int32_t kind;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, "Step 1"},    {4, 1, 0, 0, "S5 of "},     {3, 2, 0, 0, "S4 of 2"},  {1, 12, 0, 0, "S2 of 12"},
      {5, 0, 0, 0, "END"},        {5, 2, 2, 4, "FIRST---"},   {5, 2, 2, 5, "FIRST---"}, {5, 1, 2, 4, "END"},
      {5, 1, 2, 0, "SHORT-"},     {6, 3, 2, 1, "SECOND--"},   {5, 3, 1, 1, "END"},      {9, 2, 2, 0, "END"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(Format(-1, {.kind = test.kind, .variant = test.variant, .progress = test.progress,
                          .progress_sub = test.sub})[7],
              test.text);
  }
}

TEST_F(RankingFillTest, ADamagedRecordGivesEmptyTextsAndNoTextPastItsFields) {
  struct Case {
    const char* name;
    TestRecord record;
    uint32_t cell;  // 1 to 12
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a kind past the table", {.kind = 9}, 1, ""},
      {"a negative kind", {.kind = -7}, 1, ""},
      {"a variant past the table", {.variant = 3}, 7, ""},
      {"a variant past the second table", {.kind = 5, .variant = 200}, 7, ""},
      {"a code index past the texts", {.code_select = 2}, 9, ""},
      {"a code index past the codes", {.code_select = 255}, 10, ""},
      {"a mark pair past the pairs", {.mark_select = 9}, 3, ""},
      {"a gamer tag filling its field", {.gamer_tag = "SixteenCharsLong"}, 4, "SixteenCharsLong"},
      {"a code filling its field", {.codes = {"ABCD", "X"}}, 10, "ABCD"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (!format_screen_) format_screen_ = BuiltLocal(-1);
    const uint32_t screen = format_screen_;
    // Bytes after the fields that a missing terminator would run into.
    WriteRecord(Record(screen, 0), test.record);
    Poke<uint8_t>(Record(screen, 0) + 28, 'Q');
    Poke<uint8_t>(Record(screen, 0) + 92, 'Q');
    const uint32_t layout = Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 12);
    Call(sym::LocalRankingScreen_FormatRecord, screen, Record(screen, 0), layout);
    EXPECT_EQ(ReadCell(layout, test.cell).text, test.text);
  }
}

// ---- The online fill ------------------------------------------------------

TEST_F(RankingFillTest, TheOnlinePageListsItsEntriesOnly) {
  const uint32_t screen = NewOnlineScreen(1, 0, Alloc(4), 0);
  Poke<uint32_t>(screen + offsetof(Widget, display_node), NewCellList());
  Call(sym::OnlineRankingScreen_BuildRows, screen);
  std::vector<std::pair<uint32_t, uint64_t>> records;
  for (uint32_t i = 0; i < 30; ++i) records.emplace_back(i + 11, 500 + i);
  GiveRecords(screen, records);
  const uint32_t first = Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, records) + 12);
  Poke<uint64_t>(first + offsetof(ListItemRecord, score), 42);
  Poke<uint32_t>(first + offsetof(ListItemRecord, has_data), 1);
  Poke<uint8_t>(first + offsetof(ListItemRecord, mark_first), 1);
  Poke<uint8_t>(first + offsetof(ListItemRecord, code_select), 7);
  std::memcpy(HostAt(first + offsetof(ListItemRecord, code)), "WXYZ", 4);
  Poke<uint8_t>(first + 80, 'Q');
  GuestContext c = Guest();
  AssignText(c, gp<GuestString>(first + offsetof(ListItemRecord, gamer_tag)), String("Rival"));
  Call(sym::OnlineRankingScreen_FillRows, screen);

  EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, row_count)), 30);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, page_size)), 6);
  const uint32_t layout = Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 12);
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < 10; ++i) texts.push_back(ReadCell(layout, i).text);
  EXPECT_THAT(texts, ElementsAre("   11", "         42", "OMark1", "Rival", "Replay", "", "Step 1", "", "WXYZ",
                                 "online!"))
      << "a code index without a text gives none; the code is read within its field";
  const uint32_t second = layout + uint32_t(sizeof(RowLayout));
  EXPECT_EQ(ReadCell(second, 4).text, "") << "no content, no flag";
  EXPECT_EQ(ReadCell(second, 9).visible, 0);
  EXPECT_EQ(ReadCell(layout + 30 * uint32_t(sizeof(RowLayout)), 0).text, "rank:") << "past the entries: the template";
}

// ---- Applying a layout ----------------------------------------------------

TEST_F(RankingFillTest, ApplyingALayoutSetsTheUsedCells) {
  const uint32_t font = NewTestFont();
  const uint32_t alt_font = NewTestFont(2.0f);
  const uint32_t row = NewRow(NewCellList(), font, alt_font);
  const uint32_t layout = NewLayout(3, {{.text = "AB", .x = 4.0f, .visible = 1},
                                        {.text = "C", .visible = 0, .alt_font = 1},
                                        {.text = "", .visible = 1}});
  const uint32_t copy = Alloc(sizeof(RowLayout));
  Call(sym::RowLayout_RowLayout, copy, layout);
  Poke<float>(row + offsetof(RankingRow, x), 10.0f);
  Call(sym::RankingRow_ApplyLayout, row, copy);
  EXPECT_EQ(Peek<int32_t>(row + offsetof(RankingRow, layout)), 3);
  EXPECT_EQ(RowCellText(row, 0), "AB");
  EXPECT_EQ(Peek<uint32_t>(RowCellAt(row, 0) + offsetof(ItemWidget, font)), font);
  EXPECT_EQ(Peek<uint32_t>(RowCellAt(row, 1) + offsetof(ItemWidget, font)), alt_font);
  EXPECT_EQ(PeekVec(RowCellAt(row, 0) + 72), std::pair(20.0f, 20.0f)) << "measured: two characters of 10 by 20";
  EXPECT_EQ(PeekVec(RowCellAt(row, 1) + 72), std::pair(20.0f, 40.0f)) << "in the second font, twice the size";
  EXPECT_THAT(std::vector<uint8_t>({CellHidden(row, 0), CellHidden(row, 1), CellHidden(row, 2), CellHidden(row, 3)}),
              ElementsAre(0, 1, 0, 1));
  EXPECT_EQ(PeekVec(RowCellAt(row, 0) + offsetof(ItemWidget, position)), std::pair(14.0f, 0.0f)) << "moved with the row";
  EXPECT_EQ(ReadCell(copy, 0).text, "") << "the copy handed over is destroyed";

  const uint32_t none = NewLayout(0, {{.text = "unused", .visible = 1}});
  Call(sym::RankingRow_ApplyLayout, row, none);
  EXPECT_EQ(RowCellText(row, 0), "AB") << "no cell in use, no cell changed";
}

}  // namespace
}  // namespace orvane::main_image
