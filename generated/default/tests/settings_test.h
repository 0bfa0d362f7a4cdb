#pragma once
// Fixture of the settings screens' tests: the save data with the live
// screen settings, the sound levels and the save options; doubles of the
// container base, the item vector's copy operations, the list widget's
// records, the record destructors and the live settings' operations, each
// logging what it was given; the game image's literals seeded from the
// builders' definitions.

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "generated/default/frontend/settings_screens.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

// Offsets in a settings record of a word of layout (wide row) or style
// (narrow row) `row`.
constexpr uint32_t Wide(uint32_t row, uint32_t word) { return 32 + 128 * row + word; }
constexpr uint32_t Narrow(uint32_t row, uint32_t word) { return 1056 + 44 * row + word; }

// One entry as a builder handed it to the item table.
struct ItemSnapshot {
  std::string text;
  int32_t id, flags, kind, value, previous, minimum, maximum;
  uint32_t children;  // choices of the copy the entry got
  bool operator==(const ItemSnapshot&) const = default;
};

// What a double saw, in order.
struct LoggedCall {
  std::string what;
  uint32_t first = 0;
  uint32_t second = 0;
  bool operator==(const LoggedCall&) const = default;
};

class SettingsTest : public MainImageTest {
 public:
  // For the tables of cases: the live settings, a literal seeded, and a
  // builder run through its entry.
  uint32_t Live() const { return live_; }
  uint32_t SaveOptionsRecord() const { return save_options_; }
  uint32_t SoundLevelsRecord() const { return sound_levels_; }
  // The literals of a builder's definitions: a zero-terminated one gets
  // five characters of its own, a counted one its count and one more, so
  // that taking more than the count shows.
  void SeedLiteral(const Literal& literal);
  template <typename... A>
  uint32_t Build(CodeSymbol builder, const A&... args) {
    return Call<uint32_t>(builder, args...);
  }

 protected:
  SettingsTest();

  // A screen of `size` bytes on the heap, as its opener allocates it.
  uint32_t NewScreen(uint32_t size) { return HeapAlloc(size); }
  // A record for the sub-screens, zeroed.
  uint32_t NewRecord() { return Alloc(sizeof(ScreenSettingsRecord)); }
  // The settings a screen edits: A's and B's embedded copy, or a new record
  // given to a sub-screen.
  uint32_t SettingsFor(uint32_t screen, bool embedded) {
    if (embedded) return screen + 360;
    const uint32_t record = NewRecord();
    Poke<uint32_t>(screen + 360, record);
    return record;
  }
  // Gives a screen an item table of records with these ids and values.
  void SetItems(uint32_t screen, const std::vector<std::pair<int32_t, int32_t>>& items);
  uint32_t Item(uint32_t screen, uint32_t index) { return Peek<uint32_t>(screen + 324) + 80 * index; }
  int32_t ItemValue(uint32_t screen, uint32_t index) { return Peek<int32_t>(Item(screen, index) + 40); }
  int32_t ItemPrevious(uint32_t screen, uint32_t index) { return Peek<int32_t>(Item(screen, index) + 44); }

  std::string LiteralText(const Literal& literal);
  void SeedConstants();

  // The calls the doubles logged whose name is one of `names`.
  std::vector<LoggedCall> Logged(std::initializer_list<std::string> names) const;

  uint32_t save_data_ = 0;
  uint32_t live_ = 0;
  uint32_t sound_levels_ = 0;
  uint32_t save_options_ = 0;
  uint32_t list_ = 0;
  uint32_t console_ = 0;  // the console services: +80 the input mapping, +84 the storage device
  uint32_t input_ = 0;    // the input mapping: the pads' records from +60
  uint32_t device_ = 0;   // the storage-device request record
  std::vector<ItemSnapshot> assigned_;
  std::vector<std::pair<int32_t, std::vector<std::string>>> text_records_;
  std::vector<std::pair<int32_t, std::vector<std::string>>> row_records_;
  std::vector<LoggedCall> log_;
};

}  // namespace orvane::main_image
