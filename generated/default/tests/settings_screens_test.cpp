/*
 * Checks how the settings screens A, B and D to H tie menu items to words of a settings record:
 * finding the word for an id, loading items, storing a changed value, folding row codes and
 * tearing the screen down. A and B carry the record inside the screen at +360, while the others
 * hold its address there, and SettingsFor hides that difference from the shared tests.
 * Parameterized tests run one body over a table of classes, and the rest poke a special situation
 * by hand. The row index kept in the record decides which row an id refers to, so nearly every
 * test sets it before the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/tests/settings_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// For A and B the word at +360 is the record's first word, not a pointer, so the record's +24 is
// the screen's +384.
constexpr uint32_t kCopy = 360;          // A's and B's embedded record
// Zero could not stand for this, because offset 0 is a real answer: B's id 5 maps to the record's
// first word.
constexpr uint32_t kNone = 0xFFFFFFFF;   // no word
// The top bit marks the base to add to: kScreenWord | 364 means the screen's address plus 364.
constexpr uint32_t kScreenWord = 0x80000000;  // an offset in the screen, not the record

struct SettingWordCase {
  const char* name;
  CodeSymbol routine;
  bool embedded;
  // Some are out of range on purpose. Rows run from 0 to 7, so B turns a stored 9 into 7 and a
  // stored -2 into 0.
  int32_t layout_index, style_index;  // as stored
  // G chooses its words by this value: with 3, id 5 maps to offset 124 of the row. For F's id 7
  // and H's id 13 the word itself is the answer.
  uint32_t class_word;                // +364
  int32_t id;
  uint32_t expected;                  // offset in the record (or kScreenWord | offset in the screen)
  int32_t layout_after, style_after;  // the indices after the call
};

class SettingWordTest : public SettingsTest, public ::testing::WithParamInterface<SettingWordCase> {};

TEST_P(SettingWordTest, MapsTheIdAndRepairsTheRowIndex) {
  const SettingWordCase& t = GetParam();
  const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
  const uint32_t record = SettingsFor(screen, t.embedded);
  // In an embedded record this address is the record's +4, which is why the A and B cases leave
  // the value at 0.
  Poke<uint32_t>(screen + 364, t.class_word);
  Poke<int32_t>(record + 24, t.layout_index);
  Poke<int32_t>(record + 28, t.style_index);

  const uint32_t word = Call<uint32_t>(t.routine, screen, t.id);

  // This test has to come first: kNone has the top bit set as well and would otherwise be taken
  // for an offset in the screen.
  if (t.expected == kNone) {
    EXPECT_EQ(word, 0u);
  } else if (t.expected & kScreenWord) {
    EXPECT_EQ(word, screen + (t.expected & ~kScreenWord));
  } else {
    EXPECT_EQ(word, record + t.expected);
  }
  // A returns the index words themselves and leaves even 12 and -4 as stored. D repairs its index
  // even when the id maps to a plain word outside the rows: for id 4 the style index still goes
  // from 9 to 7.
  EXPECT_EQ(Peek<int32_t>(record + 24), t.layout_after);
  EXPECT_EQ(Peek<int32_t>(record + 28), t.style_after);
}


// Expected offsets use the repaired row: a stored 9 expects Wide(7, 24). The names become part of
// the test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PerClass, SettingWordTest,
    ::testing::Values(
        SettingWordCase{"AWideIndex", sym::Settings_MenuScreenA_FindSettingWord, true, 12, -4, 0, 0, 24, 12, -4},
        SettingWordCase{"ANarrowIndex", sym::Settings_MenuScreenA_FindSettingWord, true, 0, 0, 0, 1, 28, 0, 0},
        SettingWordCase{"AOther", sym::Settings_MenuScreenA_FindSettingWord, true, 0, 0, 0, 2, kNone, 0, 0},
        SettingWordCase{"BRowCode", sym::Settings_MenuScreenB_FindSettingWord, true, 2, 0, 0, 1, Wide(2, 4), 2, 0},
        SettingWordCase{"BOffsetClamped", sym::Settings_MenuScreenB_FindSettingWord, true, 9, 0, 0, 3, Wide(7, 24), 7,
                        0},
        SettingWordCase{"BModeIndex", sym::Settings_MenuScreenB_FindSettingWord, true, -2, 0, 0, 5, 0, 0, 0},
        SettingWordCase{"BNone", sym::Settings_MenuScreenB_FindSettingWord, true, 1, 0, 0, 6, kNone, 1, 0},
        SettingWordCase{"DPlainWord", sym::Settings_MenuScreenD_FindSettingWord, false, 0, 9, 0, 4, 16, 0, 7},
        SettingWordCase{"DNegativeId", sym::Settings_MenuScreenD_FindSettingWord, false, 0, 3, 0, -1, kNone, 0, 3},
        SettingWordCase{"ENarrowRow", sym::Settings_MenuScreenE_FindSettingWord, false, 0, 5, 0, 1, Narrow(5, 28), 0,
                        5},
        SettingWordCase{"ELast", sym::Settings_MenuScreenE_FindSettingWord, false, 0, -1, 0, 4, Narrow(0, 40), 0, 0},
        SettingWordCase{"ENone", sym::Settings_MenuScreenE_FindSettingWord, false, 0, 2, 0, 5, kNone, 0, 2},
        SettingWordCase{"FSwapped", sym::Settings_MenuScreenF_FindSettingWord, false, 0, 3, 0, 3, Narrow(3, 16), 0, 3},
        SettingWordCase{"FFifth", sym::Settings_MenuScreenF_FindSettingWord, false, 0, 3, 0, 5, Narrow(3, 12), 0, 3},
        SettingWordCase{"FNone", sym::Settings_MenuScreenF_FindSettingWord, false, 0, 3, 0, 6, kNone, 0, 3},
        SettingWordCase{"FClassWord", sym::Settings_MenuScreenF_FindSettingWord, false, 0, 3, 0, 7,
                        kScreenWord | 364, 0, 3},
        SettingWordCase{"GModeThree", sym::Settings_MenuScreenG_FindSettingWord, false, 1, 0, 3, 5, Wide(1, 124), 1,
                        0},
        SettingWordCase{"GModeZero", sym::Settings_MenuScreenG_FindSettingWord, false, 1, 0, 0, 0, Wide(1, 32), 1, 0},
        SettingWordCase{"GNone", sym::Settings_MenuScreenG_FindSettingWord, false, 1, 0, 0, 6, kNone, 1, 0},
        SettingWordCase{"HRowCode", sym::Settings_MenuScreenH_FindSettingWord, false, -3, 0, 0, 0, Wide(0, 0), 0, 0},
        SettingWordCase{"HOriginMode", sym::Settings_MenuScreenH_FindSettingWord, false, 12, 0, 0, 2, Wide(7, 20), 7,
                        0},
        SettingWordCase{"HOriginX", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 3, Wide(1, 12), 1, 0},
        SettingWordCase{"HMargin", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 5, Wide(1, 8), 1, 0},
        SettingWordCase{"HSix", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 6, kNone, 1, 0},
        SettingWordCase{"HOffsetY", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 8, Wide(1, 28), 1, 0},
        SettingWordCase{"HTwelve", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 12, kNone, 1, 0},
        SettingWordCase{"HClassWord", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 13,
                        kScreenWord | 364, 1, 0},
        SettingWordCase{"HFourteen", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, 14, kNone, 1, 0},
        SettingWordCase{"HNegativeId", sym::Settings_MenuScreenH_FindSettingWord, false, 1, 0, 0, -199, kNone, 1,
                        0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ReadItemValuesLoadsBoundItemsAndMarksThemUnshown) {
  const uint32_t screen = NewScreen(kScreenDSize);
  const uint32_t record = NewRecord();
  Poke<uint32_t>(screen + 360, record);
  // A loaded value is 10 plus the id, so id 4 must show 14. None of the items starts with such a
  // value.
  for (int32_t w = 0; w < 5; ++w) Poke<int32_t>(record + 4 * uint32_t(w), 10 + w);
  // Id 5 has no word on this screen, so its item has to keep the 3 it starts with.
  SetItems(screen, {{0, 1}, {4, 2}, {kSpacerId, 24}, {5, 3}});

  Call(sym::Settings_MenuScreenD_ReadItemValues, screen);

  EXPECT_EQ(ItemValue(screen, 0), 10);
  EXPECT_EQ(ItemPrevious(screen, 0), kUnshownValue);
  EXPECT_EQ(ItemValue(screen, 1), 14);
  EXPECT_EQ(ItemValue(screen, 2), 24) << "a spacer keeps its words";
  EXPECT_EQ(ItemPrevious(screen, 2), 0);
  EXPECT_EQ(ItemValue(screen, 3), 3);

  SetItems(screen, {});
  Call(sym::Settings_MenuScreenD_ReadItemValues, screen);  // no items: nothing to do
}

// The stored value and the shown one are separate fields because they can differ: a row code of 16
// is stored as 16, but its item then shows 8.
struct ValueChangeCase {
  const char* name;
  CodeSymbol routine;
  bool embedded;
  int32_t id;
  int32_t value;                    // the item's value and the new value
  uint32_t word;                    // offset in the record; kNone for no word
  // Only row code items are moved, to 8 with -1 as the previous value, when they reach 0 or 16. A
  // 5 stays 5, and B's id 5 keeps its 16 because it is no row code.
  int32_t shown_value, shown_previous;
  // For A, B and H this holds even when the id has no word, as in HNoWord and AOther. D, F and G
  // leave the codes alone.
  bool syncs;                       // the row codes are folded afterwards
};

class ValueChangeTest : public SettingsTest, public ::testing::WithParamInterface<ValueChangeCase> {};

TEST_P(ValueChangeTest, StoresAppliesAndKeepsRowCodeItemsOffTheirEnds) {
  const ValueChangeCase& t = GetParam();
  const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
  const uint32_t record = SettingsFor(screen, t.embedded);
  Poke<int32_t>(record + 24, 1);
  Poke<int32_t>(record + 28, 2);
  // Row 1 is the selected one, so this code in row 5 is folded whatever the pairs hold: 5 leaves
  // remainder 1, which gives 9.
  Poke<int32_t>(record + Wide(5, 0), 5);  // an unfolded code elsewhere
  // The spacer in front puts the tested item at index 1, so a routine that always took the first
  // item would fail.
  SetItems(screen, {{kSpacerId, 0}, {t.id, t.value}});
  Poke<int32_t>(screen + 336, 1);
  // Unsettled pairs: the selected row's codes stay as stored.
  Poke<float>(live_ + 1436, 0.0f);
  Poke<float>(live_ + 1440, 1.0f);
  Poke<float>(live_ + 1452, 0.0f);
  Poke<float>(live_ + 1456, 1.0f);

  // The new value travels in the high half. The 77 in the low half is there to show up if the
  // wrong half were used.
  const uint64_t block = uint64_t(uint32_t(t.value)) << 32 | 77;
  Call(t.routine, screen, block, uint64_t{0});

  EXPECT_EQ(Logged({"base value"}), (std::vector<LoggedCall>{{"base value", screen, uint32_t(t.value)}}));
  if (t.word == kNone) {
    EXPECT_THAT(Logged({"apply"}), IsEmpty());
  } else {
    EXPECT_EQ(Peek<int32_t>(record + t.word), t.value);
    // The record is applied to the live block only when a word was stored; without a word no apply
    // call may appear.
    EXPECT_EQ(Logged({"apply"}), (std::vector<LoggedCall>{{"apply", live_, record}}));
  }
  // These hold because the pairs are apart. A settled pair would fold the stored code and reload
  // the items from the record, which would hide the 8 and the -1.
  EXPECT_EQ(ItemValue(screen, 1), t.shown_value);
  EXPECT_EQ(ItemPrevious(screen, 1), t.shown_previous);
  EXPECT_EQ(Peek<int32_t>(record + Wide(5, 0)), t.syncs ? 9 : 5) << "row 5's code 0 folds to the table's word 1";
}

INSTANTIATE_TEST_SUITE_P(
    PerClass, ValueChangeTest,
    ::testing::Values(
        ValueChangeCase{"HRowCodeAtSixteen", sym::Settings_MenuScreenH_SetItemState, false, 0, 16, Wide(1, 0), 8, -1,
                        true},
        ValueChangeCase{"HRowCodeAtZero", sym::Settings_MenuScreenH_SetItemState, false, 1, 0, Wide(1, 4), 8, -1,
                        true},
        ValueChangeCase{"HRowCodeInside", sym::Settings_MenuScreenH_SetItemState, false, 1, 5, Wide(1, 4), 5, 0,
                        true},
        ValueChangeCase{"HOtherAtSixteen", sym::Settings_MenuScreenH_SetItemState, false, 2, 16, Wide(1, 20), 16, 0,
                        true},
        ValueChangeCase{"HNoWord", sym::Settings_MenuScreenH_SetItemState, false, 6, 3, kNone, 3, 0, true},
        ValueChangeCase{"BRowCodeAtSixteen", sym::Settings_MenuScreenB_SetItemState, true, 0, 16, Wide(1, 0), 8, -1,
                        true},
        ValueChangeCase{"BModeIndex", sym::Settings_MenuScreenB_SetItemState, true, 5, 16, 0, 16, 0, true},
        ValueChangeCase{"AStyleIndex", sym::Settings_MenuScreenA_SetItemState, true, 1, 3, 28, 3, 0, true},
        ValueChangeCase{"AOther", sym::Settings_MenuScreenA_SetItemState, true, 2, 3, kNone, 3, 0, true},
        ValueChangeCase{"DPlain", sym::Settings_MenuScreenD_SetItemState, false, 3, 16, 12, 16, 0, false},
        ValueChangeCase{"FNoWord", sym::Settings_MenuScreenF_SetItemState, false, 6, 2, kNone, 2, 0, false},
        ValueChangeCase{"GMode", sym::Settings_MenuScreenG_SetItemState, false, 0, 0, Wide(1, 32), 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ValueChangeBeyondTheItemsTrapsAndStoresNothing) {
  const uint32_t screen = NewScreen(kScreenDSize);
  const uint32_t record = NewRecord();
  Poke<uint32_t>(screen + 360, record);
  SetItems(screen, {{0, 0}});
  // Index 1 is one past the only item. The check has to run before the store, or the 7 would reach
  // the record.
  Poke<int32_t>(screen + 336, 1);

  Call(sym::Settings_MenuScreenD_SetItemState, screen, uint64_t{7} << 32, uint64_t{0});

  EXPECT_TRUE(log().Contains("trap")) << "the item check reports";
  EXPECT_EQ(Peek<int32_t>(record), 0);
  EXPECT_THAT(Logged({"apply"}), IsEmpty());
}

struct DestructorCase {
  const char* name;
  CodeSymbol routine;
  DataSymbol table;
  int32_t mode;        // G's mode, whose live flag is cleared; -1 for none
  // The word at +1424 of the live block after the call: A and B reset it to 0, G leaves 1, and D
  // and H do not touch it, so the 7 from the test stays.
  int32_t flag_after;
};

class DestructorTest : public SettingsTest, public ::testing::WithParamInterface<DestructorCase> {};

TEST_P(DestructorTest, ResetsTheLiveFlagsThenRunsTheBase) {
  const DestructorCase& t = GetParam();
  const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
  // The -1 only means that no mode flag is expected to clear, so it is not written as a mode; such
  // screens get 0.
  Poke<int32_t>(screen + 364, t.mode < 0 ? 0 : t.mode);
  Poke<int32_t>(live_ + 1424, 7);
  // One flag per mode, 32 bytes apart. All start at 1, so clearing the wrong one or more than one
  // is noticed.
  for (uint32_t m = 0; m < 4; ++m) Poke<int32_t>(live_ + 1548 + 32 * m, 1);

  Call(t.routine, screen, uint32_t{1});

  // The class's own table is in the first word after the call, and the base destructor receives
  // the same screen and the argument 1 unchanged.
  EXPECT_EQ(Peek<uint32_t>(screen), Addr(t.table));
  EXPECT_EQ(Peek<int32_t>(live_ + 1424), t.flag_after);
  for (int32_t m = 0; m < 4; ++m) {
    EXPECT_EQ(Peek<int32_t>(live_ + 1548 + 32 * uint32_t(m)), m == t.mode ? 0 : 1);
  }
  EXPECT_EQ(Logged({"base destructor"}), (std::vector<LoggedCall>{{"base destructor", screen, 1}}));
}

INSTANTIATE_TEST_SUITE_P(
    PerClass, DestructorTest,
    ::testing::Values(
        DestructorCase{"A", sym::Settings_MenuScreenA_Destructor, sym::Settings_MenuScreenA_vtable, -1, 0},
        DestructorCase{"B", sym::Settings_MenuScreenB_Destructor, sym::Settings_MenuScreenB_vtable, -1, 0},
        DestructorCase{"GModeTwo", sym::Settings_MenuScreenG_Destructor, sym::Settings_MenuScreenG_vtable, 2, 1},
        DestructorCase{"D", sym::Settings_MenuScreenD_Destructor, sym::Settings_MenuScreenD_vtable, -1, 7},
        DestructorCase{"H", sym::Settings_MenuScreenH_Destructor, sym::Settings_MenuScreenH_vtable, -1, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Row codes ------------------------------------------------------------------

class RowCodeTest : public SettingsTest {
 protected:
  // Gives screen H a record of its own and two items whose ids, 0 and 1, map to the two codes of
  // the selected row.
  RowCodeTest() {
    screen_ = NewScreen(kScreenHSize);
    record_ = NewRecord();
    Poke<uint32_t>(screen_ + 360, record_);
    SetItems(screen_, {{0, 0}, {1, 0}});
    for (uint32_t r = 0; r < 8; ++r) {
      Poke<int32_t>(Code(r, 0), int32_t(r) + 4);
      Poke<int32_t>(Code(r, 1), int32_t(r) + 8);
    }
  }
  // A row starts with its two codes, 4 bytes each: which is 0 for the x code and 1 for the y code.
  uint32_t Code(uint32_t row, uint32_t which) { return record_ + Wide(row, 4 * which); }
  // Sets the two live pairs that decide whether the selected row may be folded. The -1 in the last
  // two words is a marker that shows whether the aspect was written.
  void Pairs(float x0, float x1, float y0, float y1) {
    Poke<float>(live_ + 1436, x0);
    Poke<float>(live_ + 1440, x1);
    Poke<float>(live_ + 1452, y0);
    Poke<float>(live_ + 1456, y1);
    Poke<float>(live_ + 1460, -1.0f);
    Poke<float>(live_ + 1464, -1.0f);
  }
  // Folding through the table 4, 9, 6, 3 by the code's remainder.
  static int32_t Folded(int32_t code) { return (const int32_t[]){4, 9, 6, 3}[((code % 4) + 4) % 4]; }
  uint32_t screen_ = 0, record_ = 0;
};

// The table entries 4, 9, 6 and 3 themselves leave the remainders 0, 1, 2 and 3, so a folded code
// folds to itself and repeated syncs change nothing.
TEST_F(RowCodeTest, FoldsEveryRowAndDerivesSettledPairsOfTheSelectedOne) {
  struct Case {
    const char* name;
    int32_t selected;
    float x0, x1, y0, y1;
    bool x_applied, y_applied;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A gap of 0.005 still counts as settled and a gap of 1 does not. A NaN compares as close to
  // nothing, so its pair never settles. Index 8 is past the last row, so all rows fold and nothing
  // is derived.
  const Case cases[] = {
      {"both settled", 3, 5.0f, 5.0f, 2.0f, 2.005f, true, true},
      {"x apart", 3, 5.0f, 6.0f, 2.0f, 2.0f, false, true},
      {"y holding a NaN", 3, 5.0f, 5.0f, nan, 2.0f, true, false},
      {"index 8 selects none", 8, 5.0f, 5.0f, 2.0f, 2.0f, false, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The case before has folded the codes, so they are seeded again to give every case the same
    // start.
    for (uint32_t r = 0; r < 8; ++r) {
      Poke<int32_t>(Code(r, 0), int32_t(r) + 4);
      Poke<int32_t>(Code(r, 1), int32_t(r) + 8);
    }
    Poke<int32_t>(record_ + 24, t.selected);
    Pairs(t.x0, t.x1, t.y0, t.y1);
    // Clears the unshown marks left by the case before. The last case expects no reload and would
    // otherwise find a stale mark.
    for (uint32_t i = 0; i < 2; ++i) Poke<int32_t>(Item(screen_, i) + 44, 0);

    EXPECT_EQ(Call<uint32_t>(sym::Settings_MenuScreenH_SyncRowCodes, screen_), screen_);

    for (int32_t r = 0; r < 8; ++r) {
      const bool selected = r == t.selected;
      // The two codes of the selected row are judged separately: with only x apart, row 3 keeps
      // its 7 while its second code goes from 11 to 3.
      EXPECT_EQ(Peek<int32_t>(Code(uint32_t(r), 0)), selected && !t.x_applied ? r + 4 : Folded(r + 4)) << r;
      EXPECT_EQ(Peek<int32_t>(Code(uint32_t(r), 1)), selected && !t.y_applied ? r + 8 : Folded(r + 8)) << r;
    }
    // Derive: code × 90 + 45; the aspect by the code's parity.
    if (t.x_applied) {
      // Row 3's x code 7 folds to 3, so the value is 3 × 90 + 45 = 315, and both words of the pair
      // receive it.
      EXPECT_EQ(Peek<float>(live_ + 1436), float(Folded(7)) * 90.0f + 45.0f);
      EXPECT_EQ(Peek<float>(live_ + 1440), Peek<float>(live_ + 1436));
    } else {
      EXPECT_EQ(Peek<float>(live_ + 1436), t.x0);
    }
    if (t.y_applied) {
      EXPECT_EQ(Peek<float>(live_ + 1452), float(Folded(11)) * 90.0f + 45.0f);
      EXPECT_EQ(Peek<float>(live_ + 1456), Peek<float>(live_ + 1452));
      EXPECT_EQ(Peek<float>(live_ + 1460), 0.75f) << "the folded code 3 is odd";
      EXPECT_EQ(Peek<float>(live_ + 1464), 0.75f);
    } else {
      EXPECT_EQ(Peek<float>(live_ + 1460), -1.0f);
    }
    // One settled pair is enough to reload all items. With the NaN in y, item 1 is loaded as well
    // and shows the unfolded 11.
    const bool reloaded = t.x_applied || t.y_applied;
    EXPECT_EQ(ItemPrevious(screen_, 0), reloaded ? kUnshownValue : 0);
    if (reloaded) {
      EXPECT_EQ(ItemValue(screen_, 1), Peek<int32_t>(Code(uint32_t(t.selected), 1)));
    }
  }
}

TEST_F(RowCodeTest, NegativeCodesFoldByTheirRemainderZeroToThree) {
  Poke<int32_t>(record_ + 24, 0);
  Pairs(1.0f, 1.0f, 1.0f, 1.0f);
  // C++ remainders take the sign of the dividend: -5 % 4 is -1, which would index before the
  // table. Adding 4 gives 3. The least int32_t is a multiple of 4, so its remainder is 0.
  const int32_t codes[][2] = {{-5, -4}, {-1, -2}, {-3, std::numeric_limits<int32_t>::min()}};
  for (uint32_t r = 0; r < 3; ++r) {
    Poke<int32_t>(Code(r, 0), codes[r][0]);
    Poke<int32_t>(Code(r, 1), codes[r][1]);
  }

  Call(sym::Settings_MenuScreenH_SyncRowCodes, screen_);

  // The table is 4, 9, 6, 3: -5 and -1 fold by 3, -4 and the least code
  // by 0, -2 by 2 and -3 by 1.
  EXPECT_EQ(Peek<int32_t>(Code(0, 0)), 3);
  EXPECT_EQ(Peek<int32_t>(Code(0, 1)), 4);
  EXPECT_EQ(Peek<int32_t>(Code(1, 0)), 3);
  EXPECT_EQ(Peek<int32_t>(Code(1, 1)), 6);
  EXPECT_EQ(Peek<int32_t>(Code(2, 0)), 9);
  EXPECT_EQ(Peek<int32_t>(Code(2, 1)), 4);
  EXPECT_FALSE(log().Contains("trap"));
}

TEST_F(RowCodeTest, TheFormsWorkOnTheirEmbeddedCopy) {
  const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
  SetItems(screen, {{0, 0}});
  // Row 2 is selected and only the x pair is settled, so its code 5 folds to 9 and the items are
  // reloaded.
  Poke<int32_t>(screen + kCopy + 24, 2);
  Poke<int32_t>(screen + kCopy + Wide(2, 0), 5);
  Pairs(1.0f, 1.0f, 1.0f, 2.0f);

  Call(sym::Settings_MenuScreenA_SyncRowCodes, screen);

  EXPECT_EQ(Peek<int32_t>(screen + kCopy + Wide(2, 0)), 9);
  EXPECT_EQ(ItemValue(screen, 0), 2) << "A's item 0 shows the layout index";
  EXPECT_EQ(ItemPrevious(screen, 0), kUnshownValue);
}

}  // namespace
}  // namespace orvane::main_image
