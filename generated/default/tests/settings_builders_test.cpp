/*
 * Runs the settings screens' builder routines on seeded memory and compares what they leave behind
 * with tables of expected values. BuilderCases describes the builds; BuilderTest takes one case at
 * a time, allocates a screen and a record, seeds them, builds, then checks the base call, the item
 * entries, the list records, the screen flag and the destruction of the builder's temporaries.
 * Literals and records have to be in place before a builder runs, so the fixtures seed the
 * literals in their constructors and the case's seed fills the records. ScreenFlagTest adds what
 * the tables can't show: the flag after destruction, and modes and indices outside their range.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "generated/default/frontend/settings_builder_tables.h"
#include "generated/default/tests/settings_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAreArray;

// The greatest 32-bit value can serve as the marker because no case expects an entry to show it.
// It says more than repeating the built value would: it also tells the test that previous must
// stay as built.
constexpr int32_t kKeep = 0x7FFFFFFF;  // the entry keeps its built value
constexpr uint32_t kResult = 0x40000;  // the opener's result word (any address)
constexpr int32_t kPad = 2;

// An entry as the builder hands it over, and the value it shows once the
// values are read (kKeep: as built, previous as built too).
struct Entry {
  // The first seven words are compared in this order with the snapshot taken when the entry is
  // assigned. Ids need not follow positions: E lists 0, 2, 3, 4, 1. A spacer carries kSpacerId as
  // its id and 12, 20 or 24 as its value.
  int32_t id, flags, kind, value, previous, minimum, maximum;
  // In these tables just the entries of kind 3 have children; the others expect 0.
  uint32_t children;
  uint32_t text_length;
  // An entry that reads a word must give that word here even if it equals the built value. I's id
  // 1 is built with 0 and shows 0: writing kKeep instead would make the test expect an untouched
  // previous.
  int32_t shown;
};

// One build and its expected outcome. The cases fill it by position, so a field added anywhere but
// at the end shifts the values of every table; the last field has a default, which lets cases
// leave it out.
struct BuilderCase {
  const char* name;
  uint32_t size;
  // A std::function rather than a plain function pointer, because H's seed captures its origin
  // mode.
  std::function<void(SettingsTest&, uint32_t screen, uint32_t record)> seed;
  std::function<uint32_t(SettingsTest&, uint32_t screen, uint32_t record)> build;
  DataSymbol table;
  uint8_t fade_enabled;
  float floats[4];  // +160, +164, +212, +216
  uint32_t name_length;
  std::vector<Entry> entries;
  // The indices expected of the text records and of the row records alike, in the order they are
  // built. The number of them also fixes how many row and text destructors must run.
  std::vector<int32_t> list_indices;
  std::vector<uint32_t> list_text_lengths;  // of the text records' first texts
  int32_t screen_flag;                      // live +1424 after the build
  std::vector<uint32_t> second_text_lengths = {};  // of their second texts; none: all empty
};

// The literals of every screen, seeded once.
void SeedAllLiterals(SettingsTest& t) {
  // These helpers unwrap the shapes the tables come in, down to single literals. Taking spans lets
  // arrays of different lengths go through the same helper.
  auto literals = [&t](std::span<const Literal> all) {
    for (const Literal& l : all) t.SeedLiteral(l);
  };
  auto arrays = [&](std::span<const std::span<const Literal>> all) {
    for (const auto& a : all) literals(a);
  };
  auto items = [&](std::span<const ItemDefinition> all) {
    for (const ItemDefinition& d : all) t.SeedLiteral(d.text);
  };
  auto lists = [&](std::span<const ListDefinition> all) {
    for (const ListDefinition& d : all) {
      literals(d.texts.keys);
      literals(d.rows.names);
    }
  };
  // These screens have one name each. F, G and H take theirs from an array, chosen by row or mode,
  // so their whole name arrays are seeded below.
  for (const Literal& l : {kScreenAName, kScreenBName, kScreenDName, kScreenEName, kScreenIName, kScreenJName}) {
    t.SeedLiteral(l);
  }
  arrays(kScreenIChoiceArrays);
  literals(kScreenFNames);
  literals(kScreenGNames);
  literals(kScreenHNames);
  arrays(kScreenAChoiceArrays);
  arrays(kScreenBChoiceArrays);
  arrays(kScreenDChoiceArrays);
  arrays(kScreenFChoiceArrays);
  arrays(kScreenGChoiceArrays);
  arrays(kScreenHChoiceArrays);
  // The explicit spans give the braced list one element type, which arrays of different lengths
  // would not have. Both of H's item tables are included, as the origin mode decides which of them
  // a build uses.
  for (auto all : {std::span<const ItemDefinition>(kScreenAItems), std::span<const ItemDefinition>(kScreenBItems),
                   std::span<const ItemDefinition>(kScreenDItems), std::span<const ItemDefinition>(kScreenEItems),
                   std::span<const ItemDefinition>(kScreenFItems), std::span<const ItemDefinition>(kScreenGItems),
                   std::span<const ItemDefinition>(kScreenHItemsModeTwo),
                   std::span<const ItemDefinition>(kScreenHItemsOther), std::span<const ItemDefinition>(kScreenIItems),
                   std::span<const ItemDefinition>(kScreenJItems)}) {
    items(all);
  }
  for (auto all : {std::span<const ListDefinition>(kScreenALists), std::span<const ListDefinition>(kScreenBLists),
                   std::span<const ListDefinition>(kScreenDLists), std::span<const ListDefinition>(kScreenELists),
                   std::span<const ListDefinition>(kScreenFLists), std::span<const ListDefinition>(kScreenGLists),
                   std::span<const ListDefinition>(kScreenHLists), std::span<const ListDefinition>(kScreenILists),
                   std::span<const ListDefinition>(kScreenJLists)}) {
    lists(all);
  }
}


// Gives 0 to n - 1, for screens whose list indices run without a gap: Range(6) is 0, 1, 2, 3, 4,
// 5. An n of 0 gives an empty vector.
std::vector<int32_t> Range(int32_t n) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(i);
  return out;
}

// The shown values name the word they come from, as the row is seeded with 60 to 67: id 2 shows
// 65, so word 5, and id 7 shows 66, word 6. Mode two has ids 3 and 4 on words 3 and 4; the other
// modes have id 5 on word 2 and id 6, which reads nothing. Id 13 shows 5, the row index itself.
std::vector<Entry> ScreenHEntries(bool mode_two) {
  return {
      {0, 8, 3, 8, 8, 17, 16, 17, 5, 60},
      {1, 8, 3, 8, 8, 17, 16, 17, 5, 61},
      {2, 8, 3, 0, 0, 0, 0, 3, 5, 65},
      mode_two ? Entry{3, 0, 1, 0, 0, -110, 240, 0, 5, 63} : Entry{5, 8, 1, 0, 0, -120, 240, 0, 5, 62},
      mode_two ? Entry{4, 0, 1, 0, 0, -150, 240, 0, 5, 64} : Entry{6, 2, 0, 0, 0, 0, 0, 0, 5, kKeep},
      {7, 8, 1, 0, 0, -320, 320, 0, 5, 66},
      {8, 8, 1, 0, 0, -256, 256, 0, 5, 67},
      {kSpacerId, 0, 0, 12, 0, 0, 0, 0, 5, kKeep},
      {9, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
      {10, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
      {11, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
      {12, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
      {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
      {13, 8, 3, 0, 0, 0, 0, 16, 5, 5},
      {14, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
  };
}

// Fills eight consecutive words of a row with rising numbers, so that a read from a wrong offset
// shows up as a wrong number. With first 60, word 0 holds 60 and word 7 holds 67.
void SeedWideRow(uint32_t record, uint32_t row, int32_t first) {
  for (uint32_t w = 0; w < 8; ++w) *gp<be<int32_t>>(record + Wide(row, 4 * w)) = first + int32_t(w);
}

// Builds the case for one origin mode; mode_two must agree with origin_mode being 2, since it
// selects the expected entries. The mode is captured by value because the seed runs long after
// this function has returned. The fourteen list indices are the same in every mode: 3, 4 and 5 are
// all there whichever of them are entries, and 6 has none.
BuilderCase ScreenHCase(const char* name, int32_t origin_mode, bool mode_two) {
  return {name,
          kScreenHSize,
          [origin_mode](SettingsTest& t, uint32_t, uint32_t record) {
            *gp<be<int32_t>>(t.Live() + 1468) = origin_mode;
            *gp<be<int32_t>>(record + 24) = 5;
            // The row has to be the one selected by the index just stored, or the builder would
            // read words that were never seeded.
            SeedWideRow(record, 5, 60);
          },
          [](SettingsTest& t, uint32_t screen, uint32_t record) {
            return t.Build(sym::Settings_ScreenBuilderH, screen, kResult, kPad, record);
          },
          sym::Settings_MenuScreenH_vtable,
          1,
          {1.5f, 1.5f, 1.5f, 4.5f},
          5,
          ScreenHEntries(mode_two),
          {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14},
          std::vector<uint32_t>(14, 5),
          0};
}

// Most seeds use a number range of their own, such as 20 and up for D and 40 and up for F, so a
// shown value can be traced back to its word.
std::vector<BuilderCase> BuilderCases() {
  std::vector<BuilderCase> cases;
  // A gets no record argument and reads the live one: ids 0 and 1 show the 5 and the 2 stored
  // there. Seven entries go with six list records because the spacer has none.
  cases.push_back({"A",
                   kSettingsCopyScreenSize,
                   [](SettingsTest& t, uint32_t, uint32_t) {
                     *gp<be<int32_t>>(t.Live() + 24) = 5;
                     *gp<be<int32_t>>(t.Live() + 28) = 2;
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t) {
                     return t.Build(sym::Settings_ScreenBuilderA, screen, kResult, kPad);
                   },
                   sym::Settings_MenuScreenA_vtable,
                   1,
                   {1.5f, 1.5f, 1.5f, 2.5f},
                   23,
                   {
                       {0, 8, 3, 0, 0, 0, 0, 8, 5, 5},
                       {1, 8, 3, 0, 0, 0, 0, 8, 5, 2},
                       {2, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
                       {3, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {4, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {5, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                   },
                   Range(6),
                   std::vector<uint32_t>(6, 5),
                   1});
  cases.push_back({"B",
                   kSettingsCopyScreenSize,
                   [](SettingsTest& t, uint32_t, uint32_t) {
                     *gp<be<int32_t>>(t.Live() + 24) = 9;  // clamped to 7 in the copy
                     // Row 7 is filled, not row 9, so 11 and the numbers after it appear just if
                     // the index is clamped before the row is picked. Ids 0 to 2 show words 0 to
                     // 2, ids 3 and 4 show words 6 and 7 (17 and 18), and id 5 shows the mode
                     // word.
                     SeedWideRow(t.Live(), 7, 11);
                     // The mode word: no word of the row holds its value.
                     *gp<be<int32_t>>(t.Live()) = 4;
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t) {
                     return t.Build(sym::Settings_ScreenBuilderB, screen, kResult, kPad);
                   },
                   sym::Settings_MenuScreenB_vtable,
                   1,
                   {1.5f, 1.5f, 1.5f, 2.5f},
                   23,
                   {
                       {0, 8, 3, 8, 8, 17, 16, 17, 5, 11},
                       {1, 8, 3, 8, 8, 17, 16, 17, 5, 12},
                       {2, 0, 1, 0, 0, -120, 240, 0, 5, 13},
                       {3, 8, 1, 0, 0, -320, 320, 0, 5, 17},
                       {4, 8, 1, 0, 0, -256, 256, 0, 5, 18},
                       {5, 0, 3, 0, 0, 0, 0, 13, 5, 4},
                       {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
                       {6, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {7, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {8, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                   },
                   Range(9),
                   std::vector<uint32_t>(9, 5),
                   1});
  cases.push_back({"D",
                   kScreenDSize,
                   [](SettingsTest&, uint32_t, uint32_t record) {
                     // D shows the first five words of the record, 20 to 24, on ids 0 to 4. The 9
                     // stored next appears in no entry. Id 1 is handed over with 90 and ends up at
                     // 21, which separates the built value from the one read.
                     for (uint32_t w = 0; w < 5; ++w) *gp<be<int32_t>>(record + 4 * w) = 20 + int32_t(w);
                     *gp<be<int32_t>>(record + 28) = 9;
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t record) {
                     return t.Build(sym::Settings_ScreenBuilderD, screen, kResult, kPad, record);
                   },
                   sym::Settings_MenuScreenD_vtable,
                   1,
                   {1.5f, 3.5f, 1.5f, 2.5f},
                   23,
                   {
                       {0, 0, 3, 0, 0, 0, 0, 13, 5, 20},
                       {1, 0, 1, 90, 90, 0, 100, 0, 5, 21},
                       {2, 0, 3, 0, 0, 0, 0, 2, 5, 22},
                       {kSpacerId, 0, 0, 12, 0, 0, 0, 0, 5, kKeep},
                       {3, 8, 3, 1, 1, 0, 3, 4, 5, 23},
                       {4, 8, 3, 0, 0, 0, 0, 2, 5, 24},
                       {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
                       {5, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {6, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                   },
                   Range(7),
                   std::vector<uint32_t>(7, 5),
                   0});
  cases.push_back({"E",
                   kScreenESize,
                   [](SettingsTest&, uint32_t, uint32_t record) {
                     *gp<be<int32_t>>(record + 28) = 1;
                     // The five values start 24 bytes into row 1. As id 1 comes after id 4 on the
                     // screen, the entries show 30, 32, 33, 34, 31: the word goes with the id, not
                     // with the position.
                     for (uint32_t w = 0; w < 5; ++w) *gp<be<int32_t>>(record + Narrow(1, 24 + 4 * w)) = 30 + int32_t(w);
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t record) {
                     return t.Build(sym::Settings_ScreenBuilderE, screen, kResult, kPad, record);
                   },
                   sym::Settings_MenuScreenE_vtable,
                   1,
                   {1.5f, 1.5f, 1.5f, 2.5f},
                   24,
                   {
                       {0, 0, 1, 0, 0, -32, 32, 0, 10, 30},
                       {2, 0, 1, 0, 0, 0, 32, 0, 5, 32},
                       {3, 0, 1, 0, 0, -16, 32, 0, 8, 33},
                       {4, 0, 1, 0, 0, -16, 32, 0, 10, 34},
                       {1, 0, 1, 0, 0, 0, 64, 0, 3, 31},
                       {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
                       {5, 0, 0, 0, 0, 0, 0, 0, 15, kKeep},
                       {6, 0, 0, 0, 0, 0, 0, 0, 4, kKeep},
                   },
                   {0, 2, 3, 4, 1, 5, 6},
                   {25, 24, 27, 29, 22, 19, 21},
                   0});
  cases.push_back({"F",
                   kScreenFSize,
                   [](SettingsTest&, uint32_t, uint32_t record) {
                     *gp<be<int32_t>>(record + 28) = 3;
                     // Ids and words do not run in step here: ids 3 and 4 show words 4 and 5 (44
                     // and 45), while id 5 shows word 3 (43). Id 7 shows the row index, 3.
                     for (uint32_t w = 0; w < 6; ++w) *gp<be<int32_t>>(record + Narrow(3, 4 * w)) = 40 + int32_t(w);
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t record) {
                     return t.Build(sym::Settings_ScreenBuilderF, screen, kResult, kPad, record);
                   },
                   sym::Settings_MenuScreenF_vtable,
                   1,
                   {1.5f, 1.5f, 1.5f, 2.5f},
                   5,
                   {
                       {0, 8, 3, 0, 0, 0, 0, 2, 5, 40},
                       {kSpacerId, 0, 0, 12, 0, 0, 0, 0, 5, kKeep},
                       {1, 8, 3, 0, 0, 0, 0, 10, 5, 41},
                       {2, 0, 1, 16, 16, 0, 32, 0, 5, 42},
                       {kSpacerId, 0, 0, 12, 0, 0, 0, 0, 5, kKeep},
                       {3, 8, 3, 0, 0, 0, 0, 37, 5, 44},
                       {4, 0, 1, 16, 16, 0, 32, 0, 5, 45},
                       {kSpacerId, 0, 0, 12, 0, 0, 0, 0, 5, kKeep},
                       {5, 0, 3, 0, 0, 0, 0, 6, 5, 43},
                       {6, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
                       {7, 8, 3, 0, 0, 0, 0, 16, 5, 3},
                       {8, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                   },
                   Range(9),
                   std::vector<uint32_t>(9, 5),
                   0});
  // The screen flag starts at 1, so the 0 expected at the end shows that the builder lowered it.
  cases.push_back({"G",
                   kScreenGSize,
                   [](SettingsTest& t, uint32_t, uint32_t record) {
                     *gp<be<int32_t>>(t.Live() + 1424) = 1;
                     *gp<be<int32_t>>(record + 24) = 1;
                     // The row holds a group of 24 bytes per mode from offset 32 on, so mode 2,
                     // the last argument of this build, starts at 32 + 24 × 2 = 80. Its six words
                     // show on ids 0 to 5 as 50 to 55.
                     for (uint32_t w = 0; w < 6; ++w) *gp<be<int32_t>>(record + Wide(1, 80 + 4 * w)) = 50 + int32_t(w);
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t record) {
                     return t.Build(sym::Settings_ScreenBuilderG, screen, kResult, kPad, record, int32_t{2});
                   },
                   sym::Settings_MenuScreenG_vtable,
                   1,
                   {1.5f, 1.5f, 1.5f, 2.5f},
                   5,
                   {
                       {0, 8, 3, 0, 0, 0, 0, 14, 5, 50},
                       {1, 0, 3, 0, 0, 0, 0, 19, 5, 51},
                       {2, 0, 1, 0, 0, -320, 320, 0, 5, 52},
                       {3, 0, 1, 0, 0, -256, 256, 0, 5, 53},
                       {4, 0, 3, 0, 0, 0, 0, 2, 5, 54},
                       {5, 8, 3, 0, 0, 0, 0, 21, 5, 55},
                       {kSpacerId, 0, 0, 24, 0, 0, 0, 0, 5, kKeep},
                       {6, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                       {7, 0, 0, 0, 0, 0, 0, 0, 5, kKeep},
                   },
                   Range(8),
                   std::vector<uint32_t>(8, 5),
                   0});
  cases.push_back({"I",
                   kScreenISize,
                   [](SettingsTest& t, uint32_t, uint32_t) {
                     *gp<be<int32_t>>(t.SaveOptionsRecord()) = 1;
                     *gp<be<int32_t>>(t.SaveOptionsRecord() + 4) = 0;
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t) {
                     return t.Build(sym::Settings_ScreenBuilderI, screen, kResult, kPad);
                   },
                   sym::Settings_MenuScreenI_vtable,
                   0,
                   {0, 0, 0, 0},
                   7,
                   {
                       {0, 0, 3, 0, 0, 0, 0, 2, 16, 1},
                       {1, 0, 3, 0, 0, 0, 0, 2, 18, 0},
                       {2, 0, 0, 0, 0, 0, 0, 0, 19, kKeep},
                       {kSpacerId, 0, 0, 20, 0, 0, 0, 0, 5, kKeep},
                       {3, 0, 0, 0, 0, 0, 0, 0, 4, kKeep},
                   },
                   Range(4),
                   {28, 30, 26, 21},
                   0,
                   {36, 38, 0, 0}});
  cases.push_back({"J",
                   kScreenJSize,
                   [](SettingsTest& t, uint32_t, uint32_t) {
                     // The levels 30, 60 and 90 all differ from the built value of 100, so a level
                     // that was not read would be noticed.
                     for (uint32_t i = 0; i < 3; ++i) *gp<be<int32_t>>(t.SoundLevelsRecord() + 4 * i) = 30 * int32_t(i + 1);
                   },
                   [](SettingsTest& t, uint32_t screen, uint32_t) {
                     return t.Build(sym::Settings_ScreenBuilderJ, screen, kResult, kPad);
                   },
                   sym::Settings_MenuScreenJ_vtable,
                   0,
                   {0, 0, 0, 0},
                   5,
                   {
                       {0, 0, 1, 100, 100, 0, 100, 0, 10, 30},
                       {1, 0, 1, 100, 100, 0, 100, 0, 9, 60},
                       {2, 0, 1, 100, 100, 0, 100, 0, 12, 90},
                       {kSpacerId, 0, 0, 20, 0, 0, 0, 0, 5, kKeep},
                       {3, 0, 0, 0, 0, 0, 0, 0, 15, kKeep},
                       {kSpacerId, 0, 0, 20, 0, 0, 0, 0, 5, kKeep},
                       {4, 0, 0, 0, 0, 0, 0, 0, 4, kKeep},
                   },
                   Range(5),
                   {21, 20, 23, 19, 21},
                   0});
  // Modes 0 and 1 expect the same entries; just mode 2 selects the other pair.
  cases.push_back(ScreenHCase("HOriginModeTwo", 2, true));
  cases.push_back(ScreenHCase("HOriginModeZero", 0, false));
  cases.push_back(ScreenHCase("HOriginModeOne", 1, false));
  return cases;
}

class BuilderTest : public SettingsTest, public ::testing::WithParamInterface<BuilderCase> {
 protected:
  // Runs anew for each case, after the SettingsTest part has been constructed, so a builder finds
  // its texts in place.
  BuilderTest() { SeedAllLiterals(*this); }
};

TEST_P(BuilderTest, BuildsTheEntriesAndListRecordsAndReleasesItsFrame) {
  const BuilderCase& t = GetParam();
  const uint32_t screen = NewScreen(t.size);
  const uint32_t record = NewRecord();
  // Seeding needs the record's address and must come before the build, which already reads the
  // values into the items.
  t.seed(*this, screen, record);

  EXPECT_EQ(t.build(*this, screen, record), screen);

  // Comparing the whole list also fails if the base routine runs twice or not at all.
  EXPECT_EQ(Logged({"base"}), (std::vector<LoggedCall>{{"base", 6, t.fade_enabled}}));
  EXPECT_EQ(Peek<uint32_t>(screen), Addr(t.table));
  EXPECT_EQ(Peek<float>(screen + 160), t.floats[0]);
  EXPECT_EQ(Peek<float>(screen + 164), t.floats[1]);
  EXPECT_EQ(Peek<float>(screen + 212), t.floats[2]);
  EXPECT_EQ(Peek<float>(screen + 216), t.floats[3]);
  EXPECT_EQ(ReadString(screen + 220).size(), t.name_length);

  // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(assigned_.size(), t.entries.size());
  for (size_t i = 0; i < t.entries.size(); ++i) {
    SCOPED_TRACE(i);
    const Entry& e = t.entries[i];
    // The snapshot holds the entry as it was assigned, before the values were read; ItemValue and
    // ItemPrevious below look at the finished screen.
    const ItemSnapshot& a = assigned_[i];
    EXPECT_EQ((std::vector<int32_t>{a.id, a.flags, a.kind, a.value, a.previous, a.minimum, a.maximum}),
              (std::vector<int32_t>{e.id, e.flags, e.kind, e.value, e.previous, e.minimum, e.maximum}));
    EXPECT_EQ(a.children, e.children);
    EXPECT_EQ(a.text.size(), e.text_length);
    EXPECT_EQ(a.text.find('#'), std::string::npos) << "a counted text stops at its count";
    // The values once read.
    EXPECT_EQ(ItemValue(screen, uint32_t(i)), e.shown == kKeep ? e.value : e.shown);
    const bool options = t.fade_enabled == 0;  // I and J
    EXPECT_EQ(ItemPrevious(screen, uint32_t(i)), e.shown == kKeep ? e.previous : options ? kUnshownOption : kValueNotSet);
  }

  // Indices are collected first and compared as whole lists, so a missing or swapped record shows
  // in one message. A case that gives second text lengths needs one for each text record.
  std::vector<int32_t> text_indices, row_indices;
  for (size_t i = 0; i < text_records_.size(); ++i) {
    const auto& [index, texts] = text_records_[i];
    text_indices.push_back(index);
    EXPECT_EQ(texts[1].size(), t.second_text_lengths.empty() ? 0 : t.second_text_lengths[i]) << i;
    EXPECT_EQ(texts[2], "");
  }
  for (const auto& [index, texts] : row_records_) row_indices.push_back(index);
  EXPECT_THAT(text_indices, ElementsAreArray(t.list_indices));
  EXPECT_THAT(row_indices, ElementsAreArray(t.list_indices));
  for (size_t i = 0; i < text_records_.size(); ++i) {
    EXPECT_EQ(text_records_[i].second[0].size(), t.list_text_lengths[i]) << i;
  }
  EXPECT_EQ(Peek<int32_t>(live_ + 1424), t.screen_flag);

  // The frame's arrays go last built first, each element last to first:
  // the addresses fall all the way, starting at the last row record.
  const std::vector<LoggedCall> destroyed = Logged({"item destructor", "text destructor", "row destructor"});
  // There is one row record and one text record per list index, so the first 2 × lists destructor
  // calls belong to them and the rest to the items. More than that many calls are required, which
  // means at least one item must be destroyed.
  const size_t lists = t.list_indices.size();
  ASSERT_GT(destroyed.size(), 2 * lists);
  const LoggedCall rows = Logged({"row records"}).at(0);
  // Row records are 148 bytes apart. For A, with six of them, the first one destroyed lies 148 × 5
  // = 740 bytes above the start of the array.
  EXPECT_EQ(destroyed[0].first, rows.first + 148 * uint32_t(lists - 1));
  for (size_t i = 0; i < destroyed.size(); ++i) {
    EXPECT_EQ(destroyed[i].what, i < lists ? "row destructor" : i < 2 * lists ? "text destructor" : "item destructor")
        << i;
    if (i > 0) {
      EXPECT_LT(destroyed[i].first, destroyed[i - 1].first) << i;
    }
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryScreen, BuilderTest, ::testing::ValuesIn(BuilderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ScreenFlagTest : public SettingsTest {
 protected:
  ScreenFlagTest() { SeedAllLiterals(*this); }
};

// Builds and destroys each screen and checks the flag after both steps. The forms A and B set it
// to 1 and leave 0 behind; G does the opposite.
TEST_F(ScreenFlagTest, FormsRaiseTheSettingsScreenFlagAndGLowersItWhileOpen) {
  struct Case {
    const char* name;
    CodeSymbol builder, destructor;
    // As -1 marks the forms and skips the checks on the mode, G's negative case uses -9 instead.
    int32_t mode;  // G's argument, -1 for the forms
    int32_t flag_built, flag_destroyed;
  };
  const Case cases[] = {
      {"A", sym::Settings_ScreenBuilderA, sym::Settings_MenuScreenA_Destructor, -1, 1, 0},
      {"B", sym::Settings_ScreenBuilderB, sym::Settings_MenuScreenB_Destructor, -1, 1, 0},
      {"G", sym::Settings_ScreenBuilderG, sym::Settings_MenuScreenG_Destructor, 1, 0, 1},
      {"G with a mode past 3", sym::Settings_ScreenBuilderG, sym::Settings_MenuScreenG_Destructor, 7, 0, 1},
      {"G with a negative mode", sym::Settings_ScreenBuilderG, sym::Settings_MenuScreenG_Destructor, -9, 0, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const uint32_t screen = NewScreen(kSettingsCopyScreenSize), record = NewRecord();
    // Neither 0 nor 1, so both expected results have to be written by the builder. It also shows
    // that G's destructor stores 1 and does not bring back the earlier 5.
    Poke<int32_t>(live_ + 1424, 5);
    // One flag word per mode, 32 bytes apart in the live record.
    const uint32_t flags[] = {live_ + 1548, live_ + 1580, live_ + 1612, live_ + 1644};
    for (uint32_t flag : flags) Poke<int32_t>(flag, 0);
    // Worked out from the argument the way G is expected to: 7 becomes 3, -9 becomes 0 and 1
    // stays.
    const int32_t mode = std::clamp(t.mode, 0, 3);

    Build(t.builder, screen, kResult, kPad, record, t.mode);
    EXPECT_EQ(Peek<int32_t>(live_ + 1424), t.flag_built);
    if (t.mode != -1) {
      EXPECT_EQ(Peek<int32_t>(screen + 364), mode) << "the mode kept is one of the four";
      EXPECT_EQ(ReadString(screen + 220), LiteralText(kScreenGNames[mode]));
      // Exactly one flag is up while the screen is open, the one of the clamped mode; after the
      // destructor all four are down again.
      for (int32_t m = 0; m < 4; ++m) EXPECT_EQ(Peek<int32_t>(flags[m]), m == mode ? 1 : 0);
    }

    Call(t.destructor, screen, uint32_t{0});
    EXPECT_EQ(Peek<int32_t>(live_ + 1424), t.flag_destroyed);
    for (uint32_t flag : flags) EXPECT_EQ(Peek<int32_t>(flag), 0);
  }
}

TEST_F(ScreenFlagTest, BClampsTheLayoutIndexInItsCopyOnly) {
  // Covers an index above the range, one below it and one inside it, which must pass unchanged.
  for (const auto& [stored, kept] : {std::pair{9, 7}, std::pair{-2, 0}, std::pair{4, 4}}) {
    const uint32_t screen = NewScreen(kSettingsCopyScreenSize);
    Poke<int32_t>(live_ + 24, stored);
    Build(sym::Settings_ScreenBuilderB, screen, kResult, kPad);
    // B's copy of the record starts at +360, so its layout index lies at +384.
    EXPECT_EQ(Peek<int32_t>(screen + 360 + 24), kept);
    EXPECT_EQ(Peek<int32_t>(live_ + 24), stored);
  }
}

TEST_F(ScreenFlagTest, SubScreensNameTheirRowAndKeepIt) {
  struct Case {
    CodeSymbol builder;
    // F looks at the word at +28 and H at the one at +24; the cases must seed the matching one.
    uint32_t index_word;  // the record's index they read
    int32_t stored, kept;
    std::span<const Literal> names;
  };
  const Case cases[] = {
      {sym::Settings_ScreenBuilderF, 28, 5, 5, kScreenFNames}, {sym::Settings_ScreenBuilderF, 28, -1, 0, kScreenFNames},
      {sym::Settings_ScreenBuilderF, 28, 8, 7, kScreenFNames}, {sym::Settings_ScreenBuilderH, 24, 5, 5, kScreenHNames},
      {sym::Settings_ScreenBuilderH, 24, -4, 0, kScreenHNames}, {sym::Settings_ScreenBuilderH, 24, 30, 7, kScreenHNames},
  };
  for (const Case& t : cases) {
    const uint32_t screen = NewScreen(kScreenHSize), record = NewRecord();
    Poke<int32_t>(record + t.index_word, t.stored);
    Build(t.builder, screen, kResult, kPad, record);
    // The index is kept within 0 to 7 before it is stored, and the name is taken with the kept
    // index: H's 30 gives 7 and the eighth name.
    EXPECT_EQ(Peek<int32_t>(screen + 364), t.kept);
    EXPECT_EQ(ReadString(screen + 220), LiteralText(t.names[size_t(t.kept)]));
  }
}

}  // namespace
}  // namespace orvane::main_image
