/*
 * Checks one player input record in guest memory from construction to destruction. An update
 * copies a sample into the record and keeps the old bits as the previous ones, and Pressed then
 * reports the bits that are new since then. Between the two sits the repeat: after SetRepeat, held
 * buttons in its mask are cleared when a countdown runs out, so that they count as new on the next
 * update. The order is therefore SetRepeat, update, then the queries, and the expected lists in
 * the tables are indexed by update.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/input/player_input.h"
#include "generated/default/tests/input_test.h"
#include "xrt/guestlib/containers/tree.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr float kImageZero = 0.25f;  // the image's constant, told apart from 0

class PlayerInputTest : public InputTest {
 protected:
  // The constructor takes its float fill from this image constant. Setting it to 0.25 before a
  // record exists shows that the fill is read from the image and is not a built-in 0.
  PlayerInputTest() { Poke<float>(Addr(sym::ZeroFloat), kImageZero); }

  // Every byte starts as 0xEE, so a field the constructor skips stays recognisable, for example as
  // 0xEEEEEEEE in a word.
  uint32_t NewRecord() {
    const uint32_t record = HeapAlloc(sizeof(PlayerInput));
    for (uint32_t i = 0; i < sizeof(PlayerInput); ++i) Poke<uint8_t>(record + i, 0xEE);
    Call(sym::PlayerInput_PlayerInput, record);
    return record;
  }
  uint32_t FinalTable(uint32_t record) { return record + offsetof(PlayerInput, final_table); }
  uint32_t SourceTable(uint32_t record, uint32_t s) {
    return record + offsetof(PlayerInput, source_tables) + s * sizeof(RemapTable);
  }

  // An update with a sample that holds `bits` (combined and source 2).
  void Update(uint32_t record, uint32_t bits, CodeSymbol entry = sym::PlayerInput_Update) {
    const uint32_t sample = Alloc(sizeof(InputSample));
    Poke<uint32_t>(sample + offsetof(InputSample, combined), bits);
    Poke<uint32_t>(sample + offsetof(InputSample, source_bits) + 8, bits);
    Call(entry, record, sample);
  }
  uint32_t Current(uint32_t record) { return Peek<uint32_t>(record + offsetof(PlayerInput, current)); }
  uint32_t Countdown(uint32_t record) { return Peek<uint32_t>(record + offsetof(PlayerInput, repeat_countdown)); }
  uint32_t Pressed(uint32_t record, uint32_t mask) { return Call<uint32_t>(sym::PlayerInput_Pressed, record, mask); }
};

TEST_F(PlayerInputTest, StartsWithNothingHeldAndEmptyTables) {
  const uint32_t record = NewRecord();
  EXPECT_EQ(Peek<uint32_t>(record), Addr(sym::PlayerInput_vtable));
  for (size_t offset : {offsetof(PlayerInput, current), offsetof(PlayerInput, previous),
                        offsetof(PlayerInput, repeat_mask), offsetof(PlayerInput, frame_countdown)}) {
    EXPECT_EQ(Peek<uint32_t>(record + uint32_t(offset)), 0u) << offset;
  }
  EXPECT_EQ(Peek<uint8_t>(record + offsetof(PlayerInput, cleared)), 0);
  EXPECT_EQ(Peek<uint8_t>(record + offsetof(PlayerInput, one_update)), 0);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Peek<float>(record + offsetof(PlayerInput, floats) + 4 * i), kImageZero);
  }
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Peek<float>(record + offsetof(PlayerInput, pair_a) + 4 * i), kImageZero);
    EXPECT_EQ(Peek<float>(record + offsetof(PlayerInput, pair_b) + 4 * i), kImageZero);
  }
  for (uint32_t s = 0; s < kInputSources; ++s) {
    EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, source_bits) + 4 * s), 0u);
    EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, previous_source_bits) + 4 * s), 0u);
    EXPECT_EQ(Peek<uint8_t>(record + offsetof(PlayerInput, source_enabled) + s), 1);
  }
  for (uint32_t table : {FinalTable(record), SourceTable(record, 0), SourceTable(record, 3)}) {
    EXPECT_EQ(Peek<uint32_t>(table + offsetof(RemapTable, count)), 0u);
    const uint32_t head = Peek<uint32_t>(table + offsetof(RemapTable, head));
    EXPECT_TRUE(IsLiveBlock(head));
    EXPECT_EQ(Peek<uint32_t>(head + 4), head) << "the head is its own root";
  }
  // What the constructor leaves alone.
  EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, repeat_delay)), 0xEEEEEEEEu);
  // Presence flags get their first real value from an update, and the delay from SetRepeat. Until
  // then the zero repeat mask keeps the countdown from being used.
  EXPECT_EQ(Peek<uint8_t>(record + offsetof(PlayerInput, source_present)), 0xEE);
}

TEST_F(PlayerInputTest, DeletesOneRecordOrAWholeArray) {
  struct Case {
    const char* name;
    uint32_t records;  // 0: a single record
    uint32_t flags;
    bool freed;
  };
  // Bit 0 of the flags frees the block, and bit 1 says that the address is the first element of an
  // array. So 3 destroys and frees an array, while 2 destroys its elements and keeps the memory.
  for (const Case& test : {
           Case{"one record", 0, 1, true},
           Case{"one record, kept", 0, 0, false},
           Case{"an array of three", 3, 3, true},
           Case{"an array, kept", 2, 2, false},
       }) {
    SCOPED_TRACE(test.name);
    uint32_t block = 0;
    uint32_t first = 0;
    const uint32_t count = test.records ? test.records : 1;
    if (test.records) {
      // An array block has 8 leading bytes with the count in their first word. Three records start
      // at block + 8, + 528 and + 1048; the destructor is given the first of these and gets back
      // to the count and the block from there.
      block = Call<uint32_t>(sym::operator_new__, 8 + count * uint32_t(sizeof(PlayerInput)));
      Poke<uint32_t>(block, count);
      first = block + 8;
      for (uint32_t i = 0; i < count; ++i) Call(sym::PlayerInput_PlayerInput, first + i * 520);
    } else {
      first = block = NewRecord();
    }
    std::vector<uint32_t> nodes;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t record = first + i * 520;
      // The entry gives this table a node besides its head. The two addresses saved below belong
      // to different tables, so forgetting either table would leave a live block.
      Remap(SourceTable(record, 2), {{0x4, 0x8}});
      nodes.push_back(Peek<uint32_t>(SourceTable(record, 2) + offsetof(RemapTable, head)));
      nodes.push_back(Peek<uint32_t>(FinalTable(record) + offsetof(RemapTable, proxy)));
    }

    EXPECT_EQ(Call<uint32_t>(sym::PlayerInput_DeletingDestructor, first, test.flags), first);
    for (uint32_t node : nodes) EXPECT_FALSE(IsLiveBlock(node)) << "every table is destroyed";
    for (uint32_t i = 0; i < count && !test.freed; ++i) {
      EXPECT_EQ(Peek<uint32_t>(first + i * 520), Addr(sym::PlayerInput_vtable));
    }
    EXPECT_EQ(IsLiveBlock(block), !test.freed);
  }
}

TEST_F(PlayerInputTest, AnUpdateCopiesTheSample) {
  const uint32_t record = NewRecord();
  Call(sym::PlayerInput_Update, record, Alloc(sizeof(InputSample)));
  const uint32_t sample = Alloc(sizeof(InputSample));
  Poke<uint32_t>(sample, 0x30);
  Poke<float>(sample + 4, 0.5f);
  Poke<float>(sample + 8, -0.5f);
  for (uint32_t s = 0; s < kInputSources; ++s) {
    Poke<uint8_t>(sample + offsetof(InputSample, present) + s, uint8_t(s & 1));
    Poke<uint32_t>(sample + offsetof(InputSample, source_bits) + 4 * s, 0x100u << s);
    Poke<float>(sample + offsetof(InputSample, pair_a) + 8 * s, float(s));
    Poke<float>(sample + offsetof(InputSample, pair_b) + 8 * s + 4, float(10 + s));
  }
  // Both entry points must leave the record the same. Running them in turn with one sample also
  // makes the first run's bits the previous ones for the second.
  for (CodeSymbol entry : {sym::PlayerInput_Update, sym::PlayerInput_Update2}) {
    SCOPED_TRACE(Addr(entry));
    Call(entry, record, sample);
    EXPECT_EQ(Current(record), 0x30u);
    EXPECT_EQ(Call<uint32_t>(sym::PlayerInput_HeldBit12, record), 0u);
    const gp<PlayerInput> r(record);
    EXPECT_EQ(r->analog.x.get(), 0.5f);
    EXPECT_EQ(r->analog.y.get(), -0.5f);
    for (uint32_t s = 0; s < kInputSources; ++s) {
      EXPECT_EQ(r->source_present[s], s & 1);
      EXPECT_EQ(r->source_bits[s].get(), 0x100u << s);
      EXPECT_EQ(r->pair_a[s].x.get(), float(s));
      EXPECT_EQ(r->pair_b[s].y.get(), float(10 + s));
    }
  }
  // The second update saw the same sources: they are now the previous ones.
  for (uint32_t s = 0; s < kInputSources; ++s) {
    EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, previous_source_bits) + 4 * s), 0x100u << s);
  }
  // GetAnalog returns its pair through memory that the caller supplies: the address goes in as a
  // hidden first argument and comes back as the result.
  const uint32_t analog = Alloc(8);
  EXPECT_EQ(Call<uint32_t>(sym::PlayerInput_GetAnalog, Hidden<Vec2>{gp<Vec2>(analog)}, record), analog);
  EXPECT_EQ(Peek<float>(analog), 0.5f);
  EXPECT_EQ(Peek<float>(analog + 4), -0.5f);
}

TEST_F(PlayerInputTest, APressIsReportedOnceWithoutRepeat) {
  struct Case {
    const char* name;
    std::vector<uint32_t> held;      // the bits of each update
    std::vector<uint32_t> pressed;   // Pressed(all bits) after each
  };
  for (const Case& test : {
           Case{"the same sample twice", {kConfirm, kConfirm}, {kConfirm, 0}},
           Case{"pressed and released", {kConfirm, 0, 0}, {kConfirm, 0, 0}},
           Case{"a second button joins", {kConfirm, kConfirm | kCancel}, {kConfirm, kCancel}},
           Case{"held for long", {kConfirm, kConfirm, kConfirm, kConfirm}, {kConfirm, 0, 0, 0}},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t record = NewRecord();
    // With no repeat mask an update leaves the countdown alone, so this arbitrary value must
    // survive all of them.
    Poke<uint32_t>(record + offsetof(PlayerInput, repeat_countdown), 1234);
    std::vector<uint32_t> pressed;
    for (uint32_t bits : test.held) {
      Update(record, bits);
      pressed.push_back(Pressed(record, 0xFFFFFFFF));
      EXPECT_EQ(Current(record), bits) << "no repeat mask: the bits stay";
    }
    EXPECT_EQ(pressed, test.pressed);
    EXPECT_EQ(Countdown(record), 1234u) << "not touched";
  }
}

TEST_F(PlayerInputTest, AHeldMaskedButtonRepeats) {
  struct Case {
    const char* name;
    uint32_t delay, interval;
    uint32_t updates;
    std::vector<uint32_t> pressed_after;   // updates, from 0, after which a press is reported
    std::vector<uint32_t> released_after;  // updates after which the button reads as released
  };
  // Trace of delay 30, interval 5: the first update takes the countdown from 30 to 29, and update
  // 29 takes it to 0. At 0 the button is cleared from current and the countdown is loaded with 5.
  // Update 30 sees the button as new and counts to 4; update 34 reaches 0 again. A delay of 1
  // reaches 0 in the very first update, so the press shows up one update late. An interval of 1
  // reaches 0 in each later update, so the button never reads as held again.
  for (const Case& test : {
           Case{"delay 30, interval 5", 30, 5, 46, {0, 30, 35, 40, 45}, {29, 34, 39, 44}},
           Case{"delay 2, interval 2", 2, 2, 8, {0, 2, 4, 6}, {1, 3, 5, 7}},
           Case{"delay 1: the first press comes late", 1, 3, 8, {1, 4, 7}, {0, 3, 6}},
           Case{"interval 1: no repeat after the first", 3, 1, 8, {0}, {2, 3, 4, 5, 6, 7}},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t record = NewRecord();
    Call(sym::PlayerInput_SetRepeat, record, kConfirm, test.delay, test.interval);
    // SetRepeat also loads the countdown with the delay, so the first hold needs no earlier
    // release to start it.
    EXPECT_EQ(Countdown(record), test.delay);
    std::vector<uint32_t> pressed, released;
    for (uint32_t u = 0; u < test.updates; ++u) {
      Update(record, kConfirm);
      if (Pressed(record, kConfirm)) pressed.push_back(u);
      if (!(Current(record) & kConfirm)) released.push_back(u);
    }
    EXPECT_EQ(pressed, test.pressed_after);
    EXPECT_EQ(released, test.released_after);
  }
}

TEST_F(PlayerInputTest, TheRepeatCountdownIsSharedAndReloadedOnRelease) {
  const uint32_t record = NewRecord();
  Call(sym::PlayerInput_SetRepeat, record, kConfirm | kCancel, 4, 2);

  // Released in between: the next hold starts with the full delay.
  Update(record, kConfirm);
  Update(record, kConfirm);
  Update(record, 0);
  // The two held updates took it from 4 to 2. An update with no masked button held loads the full
  // delay again.
  EXPECT_EQ(Countdown(record), 4u);

  // A second masked button pressed later is reported at once, then cleared
  // with the first when their one countdown runs out; releasing only one of
  // them does not reload it.
  Update(record, kConfirm);  // countdown 3
  Update(record, kConfirm | kCancel);  // 2
  EXPECT_EQ(Pressed(record, kCancel), kCancel);
  Update(record, kCancel);  // 1
  EXPECT_EQ(Countdown(record), 1u);
  Update(record, kConfirm | kCancel);  // 0: both read as released
  EXPECT_EQ(Current(record), 0u);
  EXPECT_EQ(Countdown(record), 2u);
  Update(record, kConfirm | kCancel);
  // Both buttons were cleared together by the last update, so both are new in this one, although
  // the two samples held them throughout.
  EXPECT_EQ(Pressed(record, kConfirm | kCancel), kConfirm | kCancel);

  // A bit outside the mask is never cleared.
  Update(record, 0x40);
  EXPECT_EQ(Current(record), 0x40u);
  EXPECT_EQ(Countdown(record), 4u);
}

TEST_F(PlayerInputTest, ADelayOfZeroCountsDownFromTheTop) {
  const uint32_t record = NewRecord();
  Call(sym::PlayerInput_SetRepeat, record, kConfirm, 0, 5);
  // The countdown is decremented before it is compared with 0, so 0 wraps to the largest 32-bit
  // value. The button then stays held without a repeat instead of being cleared at once.
  Update(record, kConfirm);
  EXPECT_EQ(Countdown(record), 0xFFFFFFFFu);
  EXPECT_EQ(Current(record), kConfirm);
}

TEST_F(PlayerInputTest, RemapTablesTurnRawBitsIntoLogicalOnes) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    uint32_t bits;
    uint32_t result;
  };
  // A table with entries handles bits 0 to 23 and drops the rest, so 0x8F000001 gives 0x1. Each
  // handled bit is replaced by its entry's value, or kept when no entry names it, and the results
  // are ORed: 0x1 and 0x2 both mapped to 0x8 give 0x8, and 0x4 mapped to 0x1, 0x20 and 0x400 gives
  // 0x421. An empty table returns the word untouched, high bits included.
  for (const Case& test : {
           Case{"an empty table keeps every bit", {}, 0x80000001, 0x80000001},
           Case{"a table drops bits 24 to 31", {{0x1, 0x1}}, 0x8F000001, 0x1},
           Case{"a bit the table does not name passes", {{0x1, 0x2}}, 0x10, 0x10},
           Case{"one bit into several", {{0x4, 0x1 | 0x20 | 0x400}}, 0x4, 0x421},
           Case{"two bits onto one value", {{0x1, 0x8}, {0x2, 0x8}}, 0x3, 0x8},
           Case{"a bit mapped to nothing", {{0x800000, 0}}, 0x800001, 0x1},
           Case{"no bits", {{0x1, 0x2}}, 0, 0},
       }) {
    SCOPED_TRACE(test.name);
    const uint32_t record = NewRecord();
    Remap(FinalTable(record), test.entries);
    EXPECT_EQ(Call<uint32_t>(sym::RemapTable_Apply, FinalTable(record), test.bits), test.result);
  }
}

TEST_F(PlayerInputTest, TickStepsTheOneUpdateFlagAndTheFrameCountdown) {
  struct Case {
    uint8_t flag;
    uint32_t countdown;
    uint32_t countdown_after;
  };
  // The countdown stops at 0 and must not wrap, unlike the repeat countdown. The flag ends at 0
  // whatever it was, so it lasts for one tick.
  for (const Case& test : {Case{1, 3, 2}, Case{0, 1, 0}, Case{1, 0, 0}}) {
    const uint32_t record = NewRecord();
    Poke<uint8_t>(record + offsetof(PlayerInput, one_update), test.flag);
    Poke<uint32_t>(record + offsetof(PlayerInput, frame_countdown), test.countdown);
    Call(sym::PlayerInput_Tick, record);
    EXPECT_EQ(Peek<uint8_t>(record + offsetof(PlayerInput, one_update)), 0);
    EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, frame_countdown)), test.countdown_after);
  }
}

TEST_F(PlayerInputTest, TheHeldPointerButtonIsBit12) {
  const uint32_t record = NewRecord();
  // Bit 13 and kConfirm are set as well, to show that the query masks them out and returns the bit
  // itself, 0x1000, not 1.
  Update(record, 0x1000 | 0x2000 | kConfirm);
  EXPECT_EQ(Call<uint32_t>(sym::PlayerInput_HeldBit12, record), 0x1000u);
}

TEST_F(PlayerInputTest, ARepeatRestoreTaskPutsTheSettingsBack) {
  const uint32_t record = NewRecord();
  Call(sym::PlayerInput_SetRepeat, record, kConfirm, 20, 4);
  // No constructor runs for the task; its saved settings are written by hand. Its destructor
  // writes them back through the record address, so the record has to be alive at that point.
  const uint32_t task = Alloc(sizeof(RepeatRestoreTask));
  Poke<uint32_t>(task + offsetof(RepeatRestoreTask, record), record);
  Poke<uint32_t>(task + offsetof(RepeatRestoreTask, repeat_mask), kConfirm);
  Poke<uint32_t>(task + offsetof(RepeatRestoreTask, repeat_delay), 20);
  Poke<uint32_t>(task + offsetof(RepeatRestoreTask, repeat_interval), 4);

  Call(sym::PlayerInput_SetRepeat, record, kCancel, 8, 2);
  // This takes the countdown from 8 to 7, so the 20 seen later can come only from the restore.
  Update(record, kCancel);
  Call(sym::RepeatRestoreTask_Destructor, task);
  EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, repeat_mask)), kConfirm);
  EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, repeat_delay)), 20u);
  EXPECT_EQ(Peek<uint32_t>(record + offsetof(PlayerInput, repeat_interval)), 4u);
  EXPECT_EQ(Countdown(record), 20u) << "the countdown restarts at the restored delay";
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::Task_vtable));
}

}  // namespace
}  // namespace orvane::main_image
