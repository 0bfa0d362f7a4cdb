/*
 * Constructs the stage select screen for various owner modes and checks the items, rows, settings
 * and cursor it ends up with. The fixture seeds the image's texts, then puts doubles in place of
 * the base constructor, the vector copies, the list assignments and the record destructors.
 * Construct allocates a new screen and runs the real constructor; the doubles take snapshots of
 * the records while they are still alive, and the tests compare those snapshots with the
 * definition tables. The mode comes from a double on the owner, so mode_ and any remembered
 * settings must be in place before Construct is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/stage_select_menus.h"
#include "generated/default/tests/stage_select_test.h"

namespace orvane::main_image {
namespace {

// An item as the constructor handed it to the item vector.
struct ItemSnapshot {
  // The fields follow the record's order in memory: the text takes the first 28 bytes, and the
  // seven words from id to maximum sit at offsets 28 to 52. children is a count derived from the
  // child vector's two pointers, not a stored field.
  std::string text;
  int32_t id, flags, kind, value, saved, minimum, maximum;
  uint32_t children;
  bool operator==(const ItemSnapshot&) const = default;
};
// A row as the list widget got it: its id and its texts in order.
struct RowSnapshot {
  // Serves both row formats; the number of texts, three or five, tells them apart.
  int32_t id;
  std::vector<std::string> texts;
  bool operator==(const RowSnapshot&) const = default;
};

// The constructor over doubles of the container base, the item vector's
// copies and the list widget's row tables. Every text of the game data
// holds its own name, so that where each went shows.
class StageSelectConstructionTest : public StageSelectTest {
 protected:
  StageSelectConstructionTest() {
    list_ = Alloc(300);
    // Texts must be in memory before the constructor runs, since it copies them into its records.
    // Lists and layouts may name the same literal more than once; seeding it again writes the same
    // bytes.
    for (const auto& list : kStageSelectChoiceLists) {
      for (const Literal& text : list) Seed(text);
    }
    for (std::span<const ItemDefinition> items : {std::span<const ItemDefinition>(kModeTwoItems),
                                                  std::span<const ItemDefinition>(kModeFourFiveItems),
                                                  std::span<const ItemDefinition>(kGeneralItems)}) {
      for (const ItemDefinition& item : items) Seed(item.text);
    }
    for (std::span<const ListDefinition> rows : {std::span<const ListDefinition>(kModeTwoRows),
                                                 std::span<const ListDefinition>(kModeFourFiveRows),
                                                 std::span<const ListDefinition>(kGeneralRows)}) {
      for (const ListDefinition& row : rows) {
        for (const Literal& text : row.texts.keys) Seed(text);
        for (const Literal& text : row.rows.names) Seed(text);
      }
    }
    // The X after the eighth letter shows how much is taken: the caption is expected to be
    // STAGESEL, so the constructor must stop after eight characters and not at the terminator.
    const char name[] = "STAGESELX";
    std::memcpy(base() + Addr(sym::StageSelectScreen_Name), name, sizeof(name));
    Poke<float>(Addr(sym::StageSelectScreen_PositionY), 72.5f);
    Poke<float>(Addr(sym::StageSelectScreen_ItemSpacingY), 3.25f);

    // Leaves the object as the derived constructor needs to find it: an empty caption that can be
    // assigned to, a list widget, and recognisable values in the fields it should keep. The 11 and
    // 12 are the horizontal halves of position and spacing, of which only the vertical halves are
    // to be replaced. Cursor 0 and previous -1 are what a first visit must still show afterwards.
    RegisterRoutine(ThisImage(), sym::ContainerWidget_ContainerWidget, [this](PPCContext& ctx, uint8_t*) {
      const auto s = uint32_t(ctx.r3);
      MakeEmpty(gp<GuestString>(s + offsetof(ContainerWidget, caption)));
      Poke<uint32_t>(s + offsetof(Widget, content_list), list_);
      Poke<uint32_t>(s + offsetof(Widget, first), uint32_t(ctx.r4));
      Poke<float>(s + offsetof(Widget, position), 11.0f);
      Poke<float>(s + offsetof(ContainerWidget, cell_spacing), 12.0f);
      Poke<int32_t>(s + offsetof(ContainerWidget, current), 0);
      Poke<int32_t>(s + offsetof(ContainerWidget, previous), -1);
      base_args_ = {int32_t(uint32_t(ctx.r5)), int32_t(uint32_t(ctx.r6)), int32_t(ctx.r7 & 0xFF)};
      ++constructions_["base"];
    });
    RegisterRoutine(ThisImage(), sym::MenuItemVector_Construct, [this](PPCContext& ctx, uint8_t*) {
      // Stands for the copy: the children words point at the choice list.
      const auto vector = uint32_t(ctx.r3);
      // The vector keeps its first and end pointers at offsets 12 and 16, and records are 80 bytes
      // apart. No elements are copied, so the children can be read only while the constructor's
      // own choice records exist, which is why the assignment double below reads them at once.
      Poke<uint32_t>(vector + 12, uint32_t(ctx.r4));
      Poke<uint32_t>(vector + 16, uint32_t(ctx.r4) + 80 * uint32_t(ctx.r5));
      ++constructions_["choice list"];
    });
    RegisterRoutine(ThisImage(), sym::MenuItemVector_Assign, [this](PPCContext& ctx, uint8_t*) {
      // Only the screen's own item vector may be the target; the child vectors go through the
      // construct double instead.
      EXPECT_EQ(uint32_t(ctx.r3), screen_ + offsetof(ContainerWidget, items));
      items_.clear();
      for (uint32_t i = 0; i < uint32_t(ctx.r5); ++i) {
        const uint32_t r = uint32_t(ctx.r4) + 80 * i;
        // The child vector starts at offset 56 of a record, so its first and end pointers are at
        // 68 and 72. Their distance divided by 80 is the count: 800 bytes make 10 children.
        items_.push_back({ReadString(r), Peek<int32_t>(r + 28), Peek<int32_t>(r + 32), Peek<int32_t>(r + 36),
                          Peek<int32_t>(r + 40), Peek<int32_t>(r + 44), Peek<int32_t>(r + 48), Peek<int32_t>(r + 52),
                          (Peek<uint32_t>(r + 72) - Peek<uint32_t>(r + 68)) / 80});
        if (items_.back().children != 0) {
          const uint32_t first = Peek<uint32_t>(r + 68);
          std::vector<std::string> texts;
          for (uint32_t k = 0; k < items_.back().children; ++k) texts.push_back(ReadString(first + 80 * k));
          // Entries are added or replaced but not removed, so a test that builds several screens
          // has to clear choices_ itself. Items without children leave no entry.
          choices_[items_.back().id] = texts;
        }
      }
    });
    // Makes a double for one row format from the record size, the offset of the first text and the
    // number of texts. out is captured by reference and must outlive the routine, which holds for
    // the fixture's own vectors. Each call replaces the earlier snapshot.
    auto rows = [this](std::vector<RowSnapshot>& out, uint32_t size, uint32_t strings_at, uint32_t strings) {
      return [this, &out, size, strings_at, strings](PPCContext& ctx, uint8_t*) {
        EXPECT_EQ(uint32_t(ctx.r3), list_);
        out.clear();
        for (uint32_t i = 0; i < uint32_t(ctx.r5); ++i) {
          const uint32_t r = uint32_t(ctx.r4) + size * i;
          std::vector<std::string> texts;
          for (uint32_t k = 0; k < strings; ++k) texts.push_back(ReadString(r + strings_at + 28 * k));
          out.push_back({Peek<int32_t>(r), texts});
        }
      };
    };
    // The sizes follow from 28-byte strings: 4 + 3 * 28 = 88 for the three-text record and 8 + 5 *
    // 28 = 148 for the five-text one. Both keep the id in the first word.
    RegisterRoutine(ThisImage(), sym::ListWidget_AssignTextRecords, rows(three_text_rows_, 88, 4, 3));
    RegisterRoutine(ThisImage(), sym::ListWidget_AssignRowRecords, rows(five_text_rows_, 148, 8, 5));
    for (auto [symbol, what] : {std::pair{sym::MenuItemRecord_Destructor, "item"},
                                std::pair{sym::ListTextRecord_Destructor, "three-text row"},
                                std::pair{sym::ListRowRecord_Destructor, "five-text row"}}) {
      // The destructors are only counted and release nothing, so the records' contents stay as
      // they were.
      RegisterRoutine(ThisImage(), symbol, [this, what](PPCContext&, uint8_t*) { ++destructions_[what]; });
    }
    OnSlot(owner_, kLoaderSlotModeNumber, [this](PPCContext& ctx, uint8_t*) {
      // Counting the queries lets a test tell a first visit from a return, which asks once more.
      ctx.r3 = uint32_t(mode_);
      ++mode_queries_;
    });
  }

  void Seed(const Literal& text) {
    // An absent literal has no address to write to.
    if (text.length == kAbsent) return;
    const std::string name = ReadText(text);
    std::memcpy(base() + Addr(text.text), name.c_str(), name.size() + 1);
  }
  // The text a literal was seeded with.
  std::string ReadText(const Literal& text) { return "t" + std::to_string(Addr(text.text) & 0xFFFF); }

  // Every call makes a new screen and a new result word and leaves their addresses in screen_ and
  // result_, so the accessors below always look at the latest one. The counters in the maps go on
  // adding up.
  uint32_t Construct(uint32_t holder) {
    screen_ = HeapAlloc(sizeof(StageSelectScreen));
    result_ = Alloc(4);
    return Call<uint32_t>(sym::StageSelectScreen_StageSelectScreen, screen_, result_, owner_, holder);
  }
  // Stands for an earlier visit: the owner's word is set to 1 and the remembered settings get
  // rising bytes from fill, so a byte that moved or was reset to a default is noticed.
  void Remember(uint8_t fill) {
    Poke<uint32_t>(owner_ + offsetof(ModuleLoaderWords, second_pair_word), 1);
    for (uint32_t i = 0; i < sizeof(StageSelectSettings); ++i) Poke<uint8_t>(Remembered().address() + i, uint8_t(fill + i));
  }
  int32_t Cursor() { return Peek<int32_t>(screen_ + offsetof(ContainerWidget, current)); }
  int32_t Previous() { return Peek<int32_t>(screen_ + offsetof(ContainerWidget, previous)); }

  uint32_t list_ = 0;
  uint32_t result_ = 0;
  int mode_queries_ = 0;
  std::vector<int32_t> base_args_;
  std::vector<ItemSnapshot> items_;
  std::map<int32_t, std::vector<std::string>> choices_;
  std::vector<RowSnapshot> three_text_rows_, five_text_rows_;
  std::map<std::string, int> constructions_, destructions_;
};

TEST_F(StageSelectConstructionTest, TheBaseThePlaceAndTheName) {
  EXPECT_EQ(Construct(holder_), screen_);
  EXPECT_EQ(base_args_, (std::vector<int32_t>{-1, 6, 0})) << "the pad that pressed start, six cells, no fade";
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(Widget, first)), result_);
  EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::StageSelectScreen_vtable));
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(StageSelectScreen, owner)), owner_);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(StageSelectScreen, start_record_holder)), holder_);
  EXPECT_EQ(Peek<float>(screen_ + offsetof(Widget, position)), 11.0f) << "across as the base left it";
  EXPECT_EQ(Peek<float>(screen_ + offsetof(Widget, position) + 4), 72.5f);
  EXPECT_EQ(Peek<float>(screen_ + offsetof(ContainerWidget, cell_spacing)), 12.0f);
  EXPECT_EQ(Peek<float>(screen_ + offsetof(ContainerWidget, cell_spacing) + 4), 3.25f);
  EXPECT_EQ(ReadString(screen_ + offsetof(ContainerWidget, caption)), "STAGESEL");

  // A null holder is accepted and stored as it is.
  Construct(0);
  EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(StageSelectScreen, start_record_holder)), 0u);
}

// The layout by the owner's mode: its items, and the ids of its rows.
TEST_F(StageSelectConstructionTest, LayoutsByMode) {
  // -199 marks the spacers, which have no row. The rows in turn hold ids 7, 8, 10 and 11, which no
  // item has at first: these are the ids items 6 and 9 can change to when option 1 changes.
  const std::vector<int32_t> mode_two_ids = {0, 1, 2, 3, 4, 5, 6, 9, 12, 13, 14, 15, -199, 16, -199, 17};
  const std::vector<int32_t> short_ids = {0, 1, 2, 3, 4, 5, 6, 9, 14, -199, 16, -199, 17};
  std::vector<int32_t> mode_two_rows, short_rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 17};
  for (int32_t id = 0; id < 18; ++id) mode_two_rows.push_back(id);
  const struct {
    int32_t mode;
    const std::vector<int32_t>* ids;
    const std::vector<int32_t>* rows;
    std::span<const ItemDefinition> items;
    std::span<const ListDefinition> definitions;
  } cases[] = {
      {2, &mode_two_ids, &mode_two_rows, kModeTwoItems, kModeTwoRows},
      {4, &short_ids, &short_rows, kModeFourFiveItems, kModeFourFiveRows},
      {5, &short_ids, &short_rows, kModeFourFiveItems, kModeFourFiveRows},
      {3, &short_ids, &short_rows, kGeneralItems, kGeneralRows},
      {0, &short_ids, &short_rows, kGeneralItems, kGeneralRows},
      {1, &short_ids, &short_rows, kGeneralItems, kGeneralRows},
      {6, &short_ids, &short_rows, kGeneralItems, kGeneralRows},
      {-1, &short_ids, &short_rows, kGeneralItems, kGeneralRows},
  };
  // Modes 4 and 5 share one layout and mode 2 has its own; everything else, even -1 and 6, gets
  // the general one.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.mode);
    mode_ = t.mode;
    Construct(holder_);
    std::vector<int32_t> ids;
    for (const ItemSnapshot& item : items_) ids.push_back(item.id);
    EXPECT_EQ(ids, *t.ids);
    for (size_t i = 0; i < items_.size(); ++i) EXPECT_EQ(items_[i].text, ReadText(t.items[i].text)) << i;
    std::vector<int32_t> rows;
    for (const RowSnapshot& row : three_text_rows_) rows.push_back(row.id);
    EXPECT_EQ(rows, *t.rows);
    rows.clear();
    for (const RowSnapshot& row : five_text_rows_) rows.push_back(row.id);
    EXPECT_EQ(rows, *t.rows) << "both tables list the same ids";
    // Has to stop the test on a mismatch, because the loop below indexes the snapshots by the
    // definitions' size.
    ASSERT_EQ(three_text_rows_.size(), t.definitions.size());
    for (size_t i = 0; i < t.definitions.size(); ++i) {
      EXPECT_EQ(three_text_rows_[i].texts[0], ReadText(t.definitions[i].texts.keys[0]));
      EXPECT_EQ(five_text_rows_[i].texts[0], ReadText(t.definitions[i].rows.names[0]));
    }
  }
}

// The items of each layout as the menus give them: kind, flags, values,
// the largest number and the number of choices.
TEST_F(StageSelectConstructionTest, TheItemsOfEachLayout) {
  struct Item {
    int32_t id, flags, kind, value, saved, maximum;
    uint32_t children;
  };
  // In these tables kind 3 goes with choices and a maximum of 0, and kind 2 with a maximum and no
  // choices. Item 5 is the only one that starts at a value other than 0, apart from the spacers
  // with their 20.
  const std::vector<Item> mode_two = {
      {0, 8, 3, 0, 0, 0, 10},     {1, 8, 3, 0, 0, 0, 3},     {2, 8, 3, 0, 0, 0, 2},     {3, 8, 3, 0, 0, 0, 9},
      {4, 8, 3, 0, 0, 0, 9},      {5, 8, 3, 2, 2, 0, 10},    {6, 8, 2, 0, 0, 999999, 0}, {9, 8, 2, 0, 0, 99999, 0},
      {12, 8, 2, 0, 0, 9999, 0},  {13, 8, 2, 0, 0, 9999, 0}, {14, 8, 3, 0, 0, 0, 10},   {15, 8, 3, 0, 0, 0, 2},
      {-199, 0, 0, 20, 0, 0, 0},  {16, 8, 0, 0, 0, 0, 0},    {-199, 0, 0, 20, 0, 0, 0}, {17, 0, 0, 0, 0, 0, 0},
  };
  // The mode 4 and the general layout differ here only in the number of choices of item 2 and the
  // maximum of item 6, hence the two parameters. Unlike in mode 2, item 16 is a kind 3 item with
  // two choices.
  auto short_layout = [](uint32_t option2_choices, int32_t maximum6) {
    return std::vector<Item>{
        {0, 8, 3, 0, 0, 0, 10},    {1, 8, 3, 0, 0, 0, 3},        {2, 8, 3, 0, 0, 0, option2_choices},
        {3, 8, 3, 0, 0, 0, 9},     {4, 8, 3, 0, 0, 0, 9},        {5, 8, 3, 2, 2, 0, 10},
        {6, 8, 2, 0, 0, maximum6, 0}, {9, 8, 2, 0, 0, 9999, 0},  {14, 8, 3, 0, 0, 0, 10},
        {-199, 0, 0, 20, 0, 0, 0}, {16, 8, 3, 0, 0, 0, 2},       {-199, 0, 0, 20, 0, 0, 0},
        {17, 0, 0, 0, 0, 0, 0},
    };
  };
  const struct {
    int32_t mode;
    std::vector<Item> items;
  } cases[] = {{2, mode_two}, {4, short_layout(2, 999999)}, {0, short_layout(4, 99999)}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.mode);
    mode_ = t.mode;
    Construct(holder_);
    ASSERT_EQ(items_.size(), t.items.size());
    for (size_t i = 0; i < items_.size(); ++i) {
      const Item& e = t.items[i];
      const ItemSnapshot& a = items_[i];
      // The 0 among the expected values is the minimum, the same for every item and so not in the
      // table. Comparing whole vectors prints all the fields of an item when one is wrong.
      EXPECT_EQ((std::vector<int32_t>{a.id, a.flags, a.kind, a.value, a.saved, a.minimum, a.maximum, int32_t(a.children)}),
                (std::vector<int32_t>{e.id, e.flags, e.kind, e.value, e.saved, 0, e.maximum, int32_t(e.children)}))
          << "position " << i;
    }
  }
}

// Item 1's choices differ in modes 4 and 5; the lists two layouts share
// are one list of texts.
TEST_F(StageSelectConstructionTest, TheChoiceListsByLayout) {
  auto texts = [this](std::span<const Literal> list) {
    std::vector<std::string> out;
    for (const Literal& text : list) out.push_back(ReadText(text));
    return out;
  };
  const struct {
    int32_t mode;
    int32_t id;
    std::span<const Literal> list;
  } cases[] = {
      {2, 0, kStagePartChoices},  {2, 1, kOption1SetA},  {2, 2, kOption2Pair},   {2, 15, kOption15Pair},
      {5, 1, kOption1SetB},       {5, 2, kOption2Pair},  {5, 16, kValue16Pair},  {3, 1, kOption1SetA},
      {3, 2, kOption2Quad},       {3, 3, kOption3Choices}, {3, 4, kOption4Choices}, {3, 5, kOption5Choices},
      {3, 14, kValue14Choices},   {3, 16, kValue16Pair},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << t.mode << ", item " << t.id);
    mode_ = t.mode;
    // Otherwise an item missing from this layout could pass with the list an earlier case left
    // under its id.
    choices_.clear();
    Construct(holder_);
    EXPECT_EQ(choices_[t.id], texts(t.list));
  }
  // If both sets were seeded with the same texts, the cases for item 1 could not tell which one
  // was used.
  EXPECT_NE(texts(kOption1SetA), texts(kOption1SetB));
}

// Every row has its first text; the second only in the rows the menus give
// one. The other texts stay empty.
TEST_F(StageSelectConstructionTest, TheRowsSecondTexts) {
  const struct {
    int32_t mode;
    std::vector<int32_t> with_second;
  } cases[] = {{2, {}}, {4, {7, 8}}, {1, {7}}};
  // These are the ids that carry flag 2 in the row tables of the screen: 7 in the general table, 7
  // and 8 in the one for modes 4 and 5.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.mode);
    mode_ = t.mode;
    Construct(holder_);
    for (const auto* rows : {&three_text_rows_, &five_text_rows_}) {
      for (const RowSnapshot& row : *rows) {
        const bool second = std::find(t.with_second.begin(), t.with_second.end(), row.id) != t.with_second.end();
        EXPECT_FALSE(row.texts[0].empty()) << row.id;
        EXPECT_EQ(!row.texts[1].empty(), second) << row.id;
        for (size_t k = 2; k < row.texts.size(); ++k) EXPECT_TRUE(row.texts[k].empty()) << row.id;
      }
    }
  }
}

TEST_F(StageSelectConstructionTest, SettingsAndCursorFromTheOwner) {
  const struct {
    const char* name;
    int32_t mode;
    bool remembered;
    int32_t cursor, previous;
    int mode_queries;
  } cases[] = {
      {"first visit, mode 2", 2, false, 0, -1, 2},
      {"return, mode 2", 2, true, 13, -99, 3},
      {"return, mode 5", 5, true, 10, -99, 3},
      {"return, mode 0", 0, true, 10, -99, 3},
      {"first visit, mode 4", 4, false, 0, -1, 2},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    mode_ = t.mode;
    mode_queries_ = 0;
    // Clears the mark that Remember set in an earlier case; without this a first visit after a
    // return would count as another return.
    Poke<uint32_t>(owner_ + offsetof(ModuleLoaderWords, second_pair_word), 0);
    if (t.remembered) Remember(0x40);
    Construct(holder_);
    EXPECT_EQ(Cursor(), t.cursor);
    EXPECT_EQ(Previous(), t.previous);
    EXPECT_EQ(mode_queries_, t.mode_queries);
    const gp<StageSelectSettings> settings(screen_ + offsetof(StageSelectScreen, settings));
    if (t.remembered) {
      EXPECT_EQ(Bytes(settings), Bytes(Remembered())) << "byte for byte, defaults included";
    } else {
      std::vector<uint8_t> expected(sizeof(StageSelectSettings), 0);
      expected[offsetof(StageSelectSettings, option5)] = 2;
      if (t.mode == 4) {
        // Guest words are big-endian, so a value of 1 sits in the last of the four bytes. Mode 4
        // starts both numbers at 1; mode 2 leaves them 0.
        expected[offsetof(StageSelectSettings, value10) + 3] = 1;
        expected[offsetof(StageSelectSettings, value11) + 3] = 1;
      }
      EXPECT_EQ(Bytes(settings), expected) << "the cleared block with the defaults";
    }
  }
}

// The menus were built on the stack and are given back; the screen holds
// copies only.
TEST_F(StageSelectConstructionTest, TheMenuRecordsAreReleased) {
  Construct(holder_);
  // All three layouts are built whatever the mode is, and each has eight items with choices: 3 * 8
  // = 24. The counters add up over constructions, so these totals hold for exactly one.
  EXPECT_EQ(constructions_["choice list"], 24) << "eight items with choices in each layout";
  // The 64 are the choice records, built once per distinct list and shared by the layouts: 10 + 3
  // + 3 + 2 + 4 + 9 + 9 + 10 + 10 + 2 + 2. The rest are the items of the mode 2 layout and the two
  // short ones.
  EXPECT_EQ(destructions_["item"], 64 + 16 + 13 + 13);
  EXPECT_EQ(destructions_["three-text row"], 18 + 15 + 15);
  EXPECT_EQ(destructions_["five-text row"], 18 + 15 + 15);
}

}  // namespace
}  // namespace orvane::main_image
