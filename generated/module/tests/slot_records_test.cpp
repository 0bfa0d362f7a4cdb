/*
 * Runs the guest routines that keep the player records, by symbol, on a hand-built game block in
 * guest memory, then reads the record fields back. A base fixture lays out the block, its two
 * records and the level tables. The derived fixtures add what one group of routines needs, such as
 * score digits, launch options or output words. Routines outside the group under test are replaced
 * by doubles whose calls are logged, so sounds and one-shot events are checked from that log.
 * Plain tests run on one build with two slots per record, while the parameterised ones run over
 * several builds to show which library carries which routine and layout.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/slot_records.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/tests/module_fixture.h"
#include "generated/module/tests/score_digit_doubles.h"

namespace orvane::module {
namespace {

// The size must cover the block fields the tests touch and both records, which lie inside the
// block from player_block_a on.
constexpr uint32_t kGameBlockBytes = 4096;
using Digits = std::array<uint8_t, kScoreDigits>;

// Digits of `value`, the units first.
Digits DigitsOf(uint64_t value) {
  // The loop fills the whole array, so short numbers get zeros in the high places: 1234 becomes 4,
  // 3, 2, 1, 0 and so on. Digits beyond the array's length would be dropped, so values must fit in
  // kScoreDigits digits.
  Digits d{};
  for (uint8_t& digit : d) {
    digit = static_cast<uint8_t>(value % 10);
    value /= 10;
  }
  return d;
}

// A game block with its two player records (each pointing back at it), the
// launch options and the level tables, and doubles of the neighbours the
// player routines reach.
class PlayerRecordTest : public ModuleTest {
 protected:
  // Suites that name no build run on kSelaNormalBuild. The parameterised suites pass their own
  // descriptor, and the record offsets below then follow that build.
  explicit PlayerRecordTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    // Nothing here clears the block, and several tests expect fields they never wrote to read 0,
    // so they count on fresh guest memory being zero.
    block_ = Alloc(kGameBlockBytes);
    SetWord(sym::GameBlockPointer, block_);
    for (uint32_t k = 0; k < 2; ++k) {
      // The records stand one after the other, so record 1 starts PlayerRecordSize() bytes after
      // record 0, with the stride and the base taken from the build under test.
      record_[k] = block_ + Build().player_block_a + k * PlayerRecordSize();
      // Byte 1 of a record is its player number. SetSlotChoice picks the player's own slot by it,
      // and one slot test sets it to 2 to get a refusal.
      Poke<int8_t>(record_[k] + 1, static_cast<int8_t>(k));
      Poke<uint32_t>(record_[k] + Build().player_game_block, block_);
    }
    // Without a body these doubles just log their calls, which RaisedEvents() and Sounds() later
    // read through CallsOf().
    for (CodeSymbol symbol : {sym::PushSoundCommand, sym::ArmOneShotEvent}) RegisterRoutine(ThisImage(), symbol);
    // Level values that name their mode and level.
    const DataSymbol tables[] = {sym::PlayerLevelTable0, sym::PlayerLevelTable1, sym::PlayerLevelTable2};
    // The mode's table length, which also sets the top level: modes 0, 1 and 2 end at levels 4, 7
    // and 10. The level tests expect clamping at exactly these ends.
    const int32_t levels[] = {5, 8, 11};
    for (uint32_t mode = 0; mode < 3; ++mode) {
      for (int32_t level = 0; level < levels[mode]; ++level) {
        Poke<int32_t>(Addr(tables[mode]) + 4 * level, LevelValue(mode, level));
      }
    }
  }
  // Gives 100 to 104 for mode 0, 200 to 207 for mode 1 and 300 to 310 for mode 2. The ranges do
  // not overlap, so a value read from the wrong table or entry shows up at once.
  static int32_t LevelValue(uint32_t mode, int32_t level) { return static_cast<int32_t>(100 * (mode + 1) + level); }

  // Returns a reference into guest memory, so a write through it is seen by the routine called
  // next, and the routine's writes are seen through it afterwards.
  SlotPlayerRecord& R(uint32_t k = 0) { return *gp<SlotPlayerRecord>(record_[k]); }
  GameBlock Block() { return GameBlock(block_); }
  void SetMode(uint32_t mode) { Block()->mode = mode; }
  LaunchOptions& Options() { return *gp<LaunchOptions>(Addr(sym::LaunchOptions)); }
  // The event number is the first argument of each logged call. The log keeps growing through a
  // test unless ClearCalls() is used, so a later check sees the earlier events as well.
  std::vector<uint32_t> RaisedEvents() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::ArmOneShotEvent)) out.push_back(static_cast<uint32_t>(call.r[0]));
    return out;
  }

  // Guest addresses, not host pointers: they are passed to the routines as arguments and used with
  // Peek and Poke.
  uint32_t block_ = 0;
  uint32_t record_[2] = {};
};

// --- The decimal score -------------------------------------------------------------

// The digit routines' doubles add and compare as the digit library does;
// the event table lists the player's job while `permitted_` is set.
class DecimalScoreTest : public PlayerRecordTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DecimalScoreTest() : PlayerRecordTest(*GetParam()) {
    // The double notes which job was asked for before it answers, so a test can check the argument
    // even when the answer is a refusal.
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& c, uint8_t*) {
      looked_up_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = permitted_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::AddScoreDigits, AddScoreDigitsDouble());
    RegisterRoutine(ThisImage(), sym::CompareScoreDigits, CompareScoreDigitsDouble());
    // The cap is 99999999990, nine below the largest eleven-digit number. A sum can therefore pass
    // the cap while still fitting in eleven digits, and the tests cover that apart from the case
    // where a twelfth digit is needed.
    SetDigits(Addr(sym::DecimalScoreCap), DigitsOf(99999999990ull));
    // The two jobs differ, so a lookup made with the other player's job is caught; the tests
    // expect 0x51 plus the player number.
    Block()->player_jobs[0] = 0x51;
    Block()->player_jobs[1] = 0x52;
  }
  void SetDigits(uint32_t at, const Digits& d) {
    for (uint32_t k = 0; k < kScoreDigits; ++k) Poke<uint8_t>(at + k, d[k]);
  }
  Digits DigitsAt(uint32_t at) {
    Digits d{};
    for (uint32_t k = 0; k < kScoreDigits; ++k) d[k] = Peek<uint8_t>(at + k);
    return d;
  }
  Digits Cap() { return DigitsAt(Addr(sym::DecimalScoreCap)); }
  bool Decimal() { return Build().add_score == AddScoreVersion::kDecimalDigits; }
  // The offsets of the digits and the lock come from the build because each decimal library has
  // its own record layout. Use them only where Decimal() holds.
  uint32_t Score(uint32_t k) { return record_[k] + Build().decimal_score.digits; }
  uint32_t Lock(uint32_t k) { return record_[k] + Build().decimal_score.lock; }

  bool permitted_ = true;
  std::vector<uint32_t> looked_up_;
};

// The libraries that keep decimal scores, each on its own record layout.
class DecimalLibraryTest : public DecimalScoreTest {};

TEST_P(DecimalLibraryTest, AddsDigitByDigitUpToTheCap) {
  struct Case {
    const char* name;
    Digits before;
    uint32_t points;
    bool permitted, locked;
    uint32_t result;
    Digits after;
  };
  const Digits zero{};
  const Digits nines = DigitsOf(99999);
  // The first capped award gives 99999999995, which has eleven digits but exceeds 99999999990,
  // while 989 gives 99999999989 and stays. The later two, 99999999000 + 5000 and 98000000000 +
  // 4294967295, need a twelfth digit, so comparing the stored digits alone would not be enough.
  const Case cases[] = {
      {"no points", DigitsOf(1234), 0, true, false, 1, DigitsOf(1234)},
      {"a carry runs up the nines", nines, 1, true, false, 1, DigitsOf(100000)},
      {"the largest award", zero, 4294967295u, true, false, 1, DigitsOf(4294967295ull)},
      {"an award past the cap", DigitsOf(99999999000ull), 995, true, false, 1, Cap()},
      {"an award just short of the cap", DigitsOf(99999999000ull), 989, true, false, 1, DigitsOf(99999999989ull)},
      // A sum past eleven digits stops at the cap instead of losing its carry.
      {"a sum past eleven digits", DigitsOf(99999999000ull), 5000, true, false, 1, Cap()},
      {"the largest award on a score near the top", DigitsOf(98000000000ull), 4294967295u, true, false, 1, Cap()},
      {"a score at the cap stays", Cap(), 0, true, false, 1, Cap()},
      {"not listed in the event table", DigitsOf(77), 10, false, false, 0, DigitsOf(77)},
      {"the scoring lock", DigitsOf(77), 10, true, true, 0, DigitsOf(77)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t player = 0; player < 2; ++player) {
      // Cleared for each award so that the size check below counts the lookups of a single call.
      looked_up_.clear();
      SetDigits(Score(player), k.before);
      Poke<uint32_t>(Lock(player), k.locked ? 1 : 0);
      permitted_ = k.permitted;
      // A result of 1 means the award was accepted, even when it is 0 points or ends at the cap. A
      // result of 0 means the score was left alone by the lookup or the lock.
      EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_[player], k.points), k.result);
      EXPECT_EQ(DigitsAt(Score(player)), k.after);
      // Exactly one lookup is expected in every case, also with the lock set or with no points, so
      // AddScore must not skip the lookup on those paths. The assertion stops the test before the
      // next line would index an empty vector.
      ASSERT_EQ(looked_up_.size(), 1u);
      EXPECT_EQ(looked_up_[0], 0x51u + player);
    }
  }
  // The award raises no one-shot event, also as it passes a hundred million.
  Poke<uint32_t>(Lock(0), 0);
  // Eight nines plus one point give 100000000. The last case in the table left permitted_ true, so
  // with the lock cleared this award goes through.
  SetDigits(Score(0), DigitsOf(99999999));
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_[0], 1u), 1u);
  EXPECT_TRUE(RaisedEvents().empty());
}

// Every library adds to its own score: the digits where the library keeps
// them, or the base build's score word.
TEST_P(DecimalScoreTest, EachLibraryAddsToItsOwnScore) {
  // The builds are listed by hand and compared by address, so a wrong add_score entry in a
  // descriptor fails here instead of quietly choosing the other branch below.
  const bool decimal =
      GetParam() == &kSelaNormalBuild || GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(Decimal(), decimal);
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_[0], 1234u), 1u);
  if (decimal) {
    EXPECT_EQ(DigitsAt(Score(0)), DigitsOf(1234));
  } else {
    // The other builds keep the score as one word at offset 24 of the record, and the digit adder
    // must not be called at all.
    EXPECT_EQ(Peek<uint32_t>(record_[0] + 24), 1234u);
    EXPECT_EQ(CallsOf(sym::AddScoreDigits).size(), 0u);
  }
}

// DecimalLibraryTest is a suite of its own for gtest, so it needs its own instantiation. It is
// limited to the three builds whose records hold digits, since Score() and Lock() mean nothing on
// the others.
INSTANTIATE_TEST_SUITE_P(AllLibraries, DecimalScoreTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(DecimalLibraries, DecimalLibraryTest,
                         ::testing::Values(&kSelaNormalBuild, &kAmbrelRuzareraBuild, &kAmbrelNormalBuild), BuildName);

// --- The set-up routines -----------------------------------------------------------

class SetUpTest : public PlayerRecordTest {
 protected:
  SetUpTest() {
    LaunchOptions& o = Options();
    // Each mode has a different setting, and the setting picks the parameter entry: mode 1 with
    // setting 2 leads to entry 2, whose first word is 1000 + 20 = 1020.
    o.extend_setting[0] = 1;
    o.extend_setting[1] = 2;
    o.extend_setting[2] = 3;
    // The three start values differ on purpose. A 7, 3 or 2 found in a record then tells which
    // option the routine read.
    o.start_stock = 7;
    o.start_special = 3;
    o.respawn_special = 2;
    // Parameter entry e of mode m holds the words 1000 m + 10 e + 0 .. 3.
    for (uint32_t m = 0; m < 3; ++m) {
      for (uint32_t e = 0; e < 5; ++e) {
        for (uint32_t w = 0; w < 4; ++w) {
          // An entry is four words, 16 bytes, and a mode's table is five entries, 80 bytes. Mode
          // 2, entry 3, word 0 thus lies at 160 + 48 = 208 and holds 2030.
          Poke<uint32_t>(Addr(sym::ExtendSettingTables) + 80 * m + 16 * e + 4 * w, 1000 * m + 10 * e + w);
        }
      }
    }
  }
  // Fills the words a set-up clears with marks.
  void Soil() {
    // The mark 5 differs from every value expected afterwards, so a field the routine forgot to
    // write cannot pass as reset.
    SlotPlayerRecord& r = R();
    r.word_12 = 5;
    r.stock_byte = 5;
    r.link_value = 5;
    r.word_144 = 5;
    r.scoring_lock = 5;
    for (auto& count : r.pickup_counts) count = 5;
    r.words_836[0] = 5;
    r.words_836[1] = 5;
    // ExpectCleared() leaves the two slot stocks out because their new value depends on the
    // routine: 3 after a full set-up, 2 after a restart or a counter reset.
    r.slots[0].stock = 5;
    r.slots[1].stock = 5;
  }
  void ExpectCleared() {
    SlotPlayerRecord& r = R();
    EXPECT_EQ(r.word_12.get(), 0u);
    EXPECT_EQ(r.stock_byte, 0);
    // This word goes back to 256 rather than 0, so it cannot be covered by a plain clearing of the
    // record.
    EXPECT_EQ(r.link_value.get(), 256);
    EXPECT_EQ(r.word_144.get(), 0u);
    EXPECT_EQ(r.scoring_lock.get(), 0u);
    for (auto& count : r.pickup_counts) EXPECT_EQ(count.get(), 0);
    EXPECT_EQ(r.words_836[0].get(), 0u);
    EXPECT_EQ(r.words_836[1].get(), 0u);
  }
  // Keeps the first four argument registers of each queued sound, in call order, so comparing the
  // whole list also proves that no extra sound was queued.
  std::vector<std::array<uint32_t, 4>> Sounds() {
    std::vector<std::array<uint32_t, 4>> out;
    for (const auto& call : CallsOf(sym::PushSoundCommand)) {
      out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                     static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
    }
    return out;
  }
};

TEST_F(SetUpTest, AFullSetUpStartsTheGameAfresh) {
  struct Case {
    const char* name;
    uint32_t mode, current_slot;
    uint32_t params;  // the first parameter word copied
    int32_t level_value;
  };
  // With the settings 1, 2 and 3, modes 0, 1 and 2 read entries 1, 2 and 3 of their own tables,
  // giving 10, 1020 and 2030.
  const Case cases[] = {
      {"mode 0, slot 0 steered", 0, 0, 10, LevelValue(0, 0)},
      {"mode 1, slot 1 steered", 1, 1, 1020, LevelValue(1, 0)},
      {"mode 2", 2, 0, 2030, LevelValue(2, 0)},
      // Another mode reads mode 0's parameters and keeps the level value.
      {"mode 3", 3, 1, 10, -9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMode(k.mode);
    Soil();
    SlotPlayerRecord& r = R();
    r.current_slot = k.current_slot;
    r.level = 4;
    // The -9 shows whether the value was rewritten. It must survive in mode 3, where no level
    // table applies, although the level itself still goes back to 0.
    r.level_value = -9;
    r.pickup_total = 9;
    r.lifetime_pickups = 9;
    r.score[3] = 4;
    r.choice_source = 6;
    Call(sym::InitPlayerRecord, record_[0]);
    ExpectCleared();
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.x.get(), 120 * kUnit);
    EXPECT_EQ(r.y.get(), 50 * kUnit);
    // Both start values come from start_stock, while the slot stocks further down come from
    // start_special.
    EXPECT_EQ(r.start_value.get(), 7);
    EXPECT_EQ(r.start_value_copy.get(), 7);
    EXPECT_EQ(r.score[3], 0);
    EXPECT_EQ(r.word_180.get(), -1);
    // The entry's words are spread over two fields: word 2 goes to mode_params[2] and word 3 to
    // mode_param_4. In mode 1 that is 1022 and 1023.
    EXPECT_EQ(r.mode_params[0].get(), k.params);
    EXPECT_EQ(r.mode_params[2].get(), k.params + 2);
    EXPECT_EQ(r.mode_param_4.get(), k.params + 3);
    EXPECT_EQ(r.pickup_total.get(), 0);
    EXPECT_EQ(r.lifetime_pickups.get(), 0);
    EXPECT_EQ(r.choice_copy, 6);
    EXPECT_EQ(r.word_48.get(), 1u);
    // The stocks take the start value, not the restart value.
    EXPECT_EQ(r.slots[0].stock.get(), 3);
    EXPECT_EQ(r.slots[1].stock.get(), 3);
    // A full set-up gives the other slot 3000 in every mode listed. The larger values for modes 1
    // and 2 belong to the restart and to ResetSlotGauges.
    EXPECT_EQ(r.current().gauge.get(), 1000);
    EXPECT_EQ(r.other().gauge.get(), 3000);
    EXPECT_EQ(r.level.get(), 0);
    EXPECT_EQ(r.level_value.get(), k.level_value);
  }
  // Without the start sound word no sound is queued.
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(SetUpTest, AFullSetUpQueuesTheEntrySoundOfTheSlotChoice) {
  // The word is set once and both set-ups queue a sound, so InitPlayerRecord must leave
  // start_sound as it is.
  R(1).start_sound = 1;
  R(1).slot_choice = 0;
  Call(sym::InitPlayerRecord, record_[1]);
  R(1).slot_choice = 2;
  Call(sym::InitPlayerRecord, record_[1]);
  using S = std::array<uint32_t, 4>;
  // Slot choice 0 gives sound 222 with 95, and choice 2 gives 182 with 105. The restart sounds use
  // the same 95 and 105 split but other sound numbers.
  EXPECT_EQ(Sounds(), (std::vector<S>{{6, 222, 95, 254}, {6, 182, 105, 254}}));
}

TEST_F(SetUpTest, ARestartKeepsTheScoreAndRaisesTheGauges) {
  struct Case {
    const char* name;
    uint32_t mode;
    int32_t current_gauge, other_gauge;
    int32_t current_after, other_after;
  };
  // The gauges are raised to a minimum, never lowered: in mode 2 the other slot goes from 4999 to
  // 5000, while a current gauge of 8000 stays. The current slot's minimum is 1000 in all four
  // modes; the other slot's is 3000, 4000 or 5000, and mode 3 has none.
  const Case cases[] = {
      {"mode 0 below both minimums", 0, 10, 2999, 1000, 3000},    {"mode 1", 1, 999, 100, 1000, 4000},
      {"mode 2 just below", 2, 1000, 4999, 1000, 5000},           {"mode 2 above", 2, 8000, 5000, 8000, 5000},
      {"another mode leaves the other slot", 3, 500, 7, 1000, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMode(k.mode);
    Soil();
    SlotPlayerRecord& r = R();
    r.current_slot = 1;
    r.current().gauge = k.current_gauge;
    r.other().gauge = k.other_gauge;
    // A mark that the restart must not touch: only the current slot is moved to the player, even
    // though the trails of both slots are refilled.
    r.other().x = 0x1234;
    r.pickup_total = 10;
    r.lifetime_pickups = 1;
    r.score[0] = 8;
    r.link_word = 1;
    r.cross_burst = 1;
    r.ring_burst[1] = 1;
    r.level = 0;
    // The third argument is the new x. The y is not passed; the routine puts the player at 50
    // units itself.
    Call(sym::RespawnPlayer, record_[0], 40 * kUnit);
    ExpectCleared();
    EXPECT_EQ(r.current().gauge.get(), k.current_after);
    EXPECT_EQ(r.other().gauge.get(), k.other_after);
    // The pick-up total is cut from 10 to 6, whereas the lifetime count goes to 0. A full set-up
    // clears both.
    EXPECT_EQ(r.pickup_total.get(), 6);
    EXPECT_EQ(r.lifetime_pickups.get(), 0);
    EXPECT_EQ(r.slots[0].stock.get(), 2);
    EXPECT_EQ(r.score[0], 8);
    // The link word outlives the restart although link_value has been reset, and the running
    // bursts end.
    EXPECT_EQ(r.link_word.get(), 1u);
    EXPECT_EQ(r.cross_burst.get(), 0u);
    EXPECT_EQ(r.ring_burst[1].get(), 0u);
    // The pad's slot and both trails start at the player; the other slot
    // keeps its position.
    EXPECT_EQ(r.x.get(), 40 * kUnit);
    EXPECT_EQ(r.current().x.get(), 40 * kUnit);
    EXPECT_EQ(r.current().y.get(), 50 * kUnit);
    EXPECT_EQ(r.other().x.get(), 0x1234);
    // Entries 0 and 33 are the first and last of the 34 trail points, so the fill has to run over
    // the whole trail in both slots.
    for (const PlayerSlotRecord& slot : r.slots) {
      EXPECT_EQ(slot.trail[0].x.get(), 40 * kUnit);
      EXPECT_EQ(slot.trail[33].y.get(), 50 * kUnit);
    }
    // Level 0 stays, and its value is refreshed.
    EXPECT_EQ(r.level.get(), 0);
    if (k.mode < 3) {
      EXPECT_EQ(r.level_value.get(), LevelValue(k.mode, 0));
    }
  }
}

TEST_F(SetUpTest, ARestartQueuesItsSoundByChoiceAndStage) {
  using S = std::array<uint32_t, 4>;
  // Both inputs act independently: a nonzero choice swaps 242 with 95 for 202 with 105, and stages
  // 2 and 5 add one to the stage 1 sound. Choice 3 in stage 5 gives 202 + 1 = 203. No start_sound
  // is set, so a restart plays its sound without it.
  const struct {
    uint8_t choice;
    int32_t stage;
    S sound;
  } cases[] = {
      {0, 1, {5, 242, 95, 254}}, {1, 1, {5, 202, 105, 254}}, {0, 2, {5, 243, 95, 254}}, {3, 5, {5, 203, 105, 254}}};
  for (const auto& k : cases) {
    // Needed because Sounds() reads the whole log and would otherwise include the sounds of the
    // earlier cases.
    ClearCalls();
    R().slot_choice = k.choice;
    Block()->stage = k.stage;
    Call(sym::RespawnPlayer, record_[0], 0);
    EXPECT_EQ(Sounds(), std::vector<S>{k.sound});
  }
}

TEST_F(SetUpTest, ACounterResetClearsTheCountersAndRefillsTheStocks) {
  Soil();
  R().pickup_total = 9;
  Call(sym::ResetPlayerForRespawn, record_[0]);
  ExpectCleared();
  // Both stocks take respawn_special, as in a restart, but the pick-up total keeps its 9 where a
  // restart would reduce it.
  EXPECT_EQ(R().slots[0].stock.get(), 2);
  EXPECT_EQ(R().slots[1].stock.get(), 2);
  EXPECT_EQ(R().pickup_total.get(), 9);
}

// --- Slots, trails and stocks -----------------------------------------------------

class SlotTest : public PlayerRecordTest {
 protected:
  // Room for a pair of words, x at +0 and y at +4, as the getters take two separate out addresses.
  uint32_t Out() { return Alloc(8); }
};

TEST_F(SlotTest, TheSlotChoiceFlagsThePlayersSlotAndItsPartner) {
  struct Case {
    uint32_t player, value;
    uint32_t flag0, flag1;
  };
  // The player's own slot takes the whole value. The partner gets 0 for 1 and 0x103, and 1 for 2
  // and 4. With player 1 and 0x103, flag 1 is 0x103, but slot_choice is a byte and keeps just 3.
  const Case cases[] = {{0, 1, 1, 0}, {0, 2, 2, 1}, {1, 1, 0, 1}, {1, 4, 1, 4}, {1, 0x103, 0, 0x103}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    EXPECT_EQ(Call<uint32_t>(sym::SetSlotChoice, record_[k.player], k.value), 1u);
    EXPECT_EQ(R(k.player).slot_choice, static_cast<uint8_t>(k.value));
    EXPECT_EQ(Call<uint32_t>(sym::GetSlotFlag, record_[k.player], 0u), k.flag0);
    EXPECT_EQ(Call<uint32_t>(sym::GetSlotFlag, record_[k.player], 1u), k.flag1);
  }
}

TEST_F(SlotTest, TrailPointsAreReadFromTheCurrentSlotWithinTheTrail) {
  SlotPlayerRecord& r = R();
  r.current_slot = 1;
  Call(sym::FillSlotTrail, record_[0], 0u, 1, 2);
  // Every point of slot 1 gets its own number, so the value read back names the entry. Slot 0
  // holds 1 and 2 throughout, which would reveal a read from the wrong slot.
  for (int32_t k = 0; k < 34; ++k) {
    r.slots[1].trail[k].x = 100 + k;
    r.slots[1].trail[k].y = 200 + k;
  }
  EXPECT_EQ(r.slots[0].trail[33].x.get(), 1);
  EXPECT_EQ(r.slots[0].trail[0].y.get(), 2);
  const uint32_t out = Out();
  // An index outside the trail is clamped, not refused: 40 reads entry 33, -1 and INT32_MIN read
  // entry 0, and the result is still 1.
  const struct { int32_t k, entry; } cases[] = {{0, 0}, {5, 5}, {33, 33}, {40, 33}, {-1, 0}, {INT32_MIN, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.k);
    EXPECT_EQ(Call<uint32_t>(sym::GetSlotTrailPoint, record_[0], k.k, out, out + 4), 1u);
    EXPECT_EQ(Peek<int32_t>(out), 100 + k.entry);
    EXPECT_EQ(Peek<int32_t>(out + 4), 200 + k.entry);
  }
}

// The current slot's accessors are the record's position and own-move
// accessors (the calls go through those symbols, where the game reaches them).
TEST_F(SlotTest, PositionsAndSecondPairsOfTheNamedCurrentAndOtherSlots) {
  SlotPlayerRecord& r = R();
  r.current_slot = 1;
  const uint32_t out = Out();
  Call(sym::SetSlotPosition, record_[0], 0u, 10, 11);
  // No slot number is passed, so this goes to the current slot, 1. The reads below find 20, 21
  // there and 10, 11 still in slot 0.
  Call(sym::SetRecordPosition, record_[0], 20, 21);
  Call(sym::SetSlotSecondPair, record_[0], 1u, 30, 31);
  Call(sym::SetSlotSecondPair, record_[0], 0u, 40, 41);
  // The slot number is optional in this helper because the current-slot and other-slot getters
  // take none. Both words are set to -1 first, so a getter that writes nothing cannot pass on the
  // values of the previous read.
  const auto read = [&](CodeSymbol symbol, auto... before) {
    Poke<int32_t>(out, -1);
    Poke<int32_t>(out + 4, -1);
    EXPECT_EQ(Call<uint32_t>(symbol, record_[0], before..., out, out + 4), 1u);
    return std::array<int32_t, 2>{Peek<int32_t>(out), Peek<int32_t>(out + 4)};
  };
  using P = std::array<int32_t, 2>;
  EXPECT_EQ(read(sym::GetSlotPosition, 0u), (P{10, 11}));
  EXPECT_EQ(read(sym::GetSlotPosition, 1u), (P{20, 21}));
  EXPECT_EQ(read(sym::GetRecordPosition), (P{20, 21}));
  EXPECT_EQ(read(sym::GetOtherSlotPosition), (P{10, 11}));
  EXPECT_EQ(read(sym::GetSlotSecondPair, 0u), (P{40, 41}));
  EXPECT_EQ(read(sym::GetRecordOwnMove), (P{30, 31}));
  // An out address of 0 is skipped.
  Poke<int32_t>(out + 4, -1);
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotSecondPair, record_[0], 1u, 0u, out + 4), 1u);
  EXPECT_EQ(Peek<int32_t>(out + 4), 31);
  EXPECT_EQ(Call<uint32_t>(sym::GetRecordOwnMove, record_[0], out, 0u), 1u);
  EXPECT_EQ(Peek<int32_t>(out), 30);
}

TEST_F(SlotTest, AStockGrowsToSixUnlessTheGateIsSet) {
  // Adding to 9 brings the stock down to 6, since the limit applies to the result. With the gate
  // set the stock stays as it was, and the call returns 1 all the same.
  const struct {
    int32_t before;
    uint32_t gate;
    int32_t after;
  } cases[] = {{0, 0, 1}, {5, 0, 6}, {6, 0, 6}, {9, 0, 6}, {6, 1, 6}, {2, 1, 2}};
  for (const auto& k : cases) {
    R().slots[1].stock = k.before;
    Block().unlimited_stock() = k.gate;
    EXPECT_EQ(Call<uint32_t>(sym::AddSpecialStock, record_[0], 1u), 1u);
    EXPECT_EQ(R().slots[1].stock.get(), k.after);
    EXPECT_EQ(R().slots[0].stock.get(), 0);
    EXPECT_EQ(R().stock_byte, 0);
  }
}

// A slot number other than 0 and 1 is refused and logged: nothing is read
// or written past the record's two slots.
TEST_F(SlotTest, SlotNumbersPastTheTwoSlotsAreRefused) {
  SlotPlayerRecord& r = R();
  // Flag 7 and gauge 700 make a silent fall back to slot 0 visible: a refused read must return 0,
  // not these values.
  r.slots[0].flag = 7;
  r.slots[0].gauge = 700;
  const uint32_t out = Out();
  Poke<int32_t>(out, -1);
  // Two is the first index past the array, so it catches an off-by-one check. The 0xFFFFFFFF below
  // covers a number that would be -1 if taken as signed.
  const uint32_t bad = 2;
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotFlag, record_[0], bad), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotPosition, record_[0], bad, out, out), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetSlotPosition, record_[0], bad, 5, 5), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotSecondPair, record_[0], bad, out, out), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetSlotSecondPair, record_[0], 0xFFFFFFFFu, 5, 5), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::AddSpecialStock, record_[0], bad), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotGauge, record_[0], bad), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::AdjustSlotGauge, record_[0], bad, 5), 0u);
  Call(sym::FillSlotTrail, record_[0], bad, 5, 5);
  // The refused getters must leave the caller's out words alone, so a caller has to look at the
  // result before using them.
  EXPECT_EQ(Peek<int32_t>(out), -1);
  for (const PlayerSlotRecord& slot : r.slots) {
    EXPECT_EQ(slot.x.get(), 0);
    EXPECT_EQ(slot.vx.get(), 0);
    EXPECT_EQ(slot.trail[0].x.get(), 0);
    EXPECT_EQ(slot.stock.get(), 0);
  }
  EXPECT_EQ(r.slots[0].gauge.get(), 700);
  EXPECT_EQ(r.current_slot.get(), 0u);
  EXPECT_TRUE(log().Contains("AdjustSlotGauge: player record"));
  // A player number past the two slots still stores the choice, no flag.
  Poke<int8_t>(record_[0] + 1, 2);
  // The choice byte is stored before the player number is checked, so a result of 0 does not mean
  // that the record is unchanged.
  EXPECT_EQ(Call<uint32_t>(sym::SetSlotChoice, record_[0], 1u), 0u);
  EXPECT_EQ(r.slot_choice, 1);
  EXPECT_EQ(r.slots[0].flag.get(), 7u);
  EXPECT_EQ(r.current_slot.get(), 0u);
}

// --- Gauges ------------------------------------------------------------------------

class GaugeTest : public PlayerRecordTest {
 protected:
  void Gauges(int32_t g0, int32_t g1) {
    R().slots[0].gauge = g0;
    R().slots[1].gauge = g1;
  }
  std::array<int32_t, 2> Gauges() { return {R().slots[0].gauge.get(), R().slots[1].gauge.get()}; }
};
using G = std::array<int32_t, 2>;

TEST_F(GaugeTest, GainsFillTheCurrentSlotByKindAndGainWord) {
  struct Case {
    const char* name;
    uint32_t kind;
    int32_t gain_word;
    uint32_t link, current;
    G before, after;
  };
  // Kinds 1 and 5 are worth 2 and kinds 0 and 3 are worth 1; a gain word of 0 or -5 doubles this,
  // while 2 does not. Kind 5 at 0 thus adds 4, and from 9998 it stops at 9999.
  const Case cases[] = {
      {"kind 5, gain word 0", 5, 0, 0, 0, {0, 0}, {4, 0}},
      {"kind 1, gain word 2", 1, 2, 0, 0, {0, 0}, {2, 0}},
      {"kind 0, gain word 2", 0, 2, 0, 0, {0, 0}, {1, 0}},
      {"kind 3, a negative gain word", 3, -5, 0, 1, {0, 10}, {0, 12}},
      {"up to the top", 5, 0, 0, 0, {9998, 0}, {9999, 0}},
      {"linked", 5, 0, 1, 0, {10, 10}, {10, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetWord(sym::SlotGaugeGainWord, static_cast<uint32_t>(k.gain_word));
    R().link_word = k.link;
    R().current_slot = k.current;
    R().gauge_gains = 3;
    Gauges(k.before[0], k.before[1]);
    Call(sym::GainSlotGauge, record_[0], k.kind);
    EXPECT_EQ(Gauges(), k.after);
    // The gain is counted even when the gauges do not move, as in the linked case.
    EXPECT_EQ(R().gauge_gains.get(), 4);
  }
}

TEST_F(GaugeTest, SpendingDrainingAndAdjusting) {
  struct Case {
    const char* name;
    enum { kSpend, kDrain, kAdjust } routine;
    uint32_t slot;
    int32_t amount;
    uint32_t link, cost, mode;
    G before, after;
    uint32_t result;  // 9 where the routine has none
  };
  // Costs scale the amount by mode: 10 takes 330 in mode 0, 220 in mode 1 and 110 in mode 2, and
  // nothing in mode 3. Linked spending also takes 500 from the other slot, 700 to 200. Draining
  // zeroes both gauges once slot 0 runs out, but slot 1 alone may go below 0. The top of 9999
  // applies to gains only, so 10300 - 300 stays at 10000.
  const Case cases[] = {
      {"spend below 0", Case::kSpend, 0, 0, 0, 0, 0, {300, 700}, {0, 700}, 9},
      {"spend linked", Case::kSpend, 0, 0, 1, 0, 0, {300, 700}, {0, 200}, 9},
      {"drain out", Case::kDrain, 0, 100, 0, 0, 0, {50, 500}, {0, 0}, 0},
      {"drain with slot 0 left", Case::kDrain, 0, 100, 0, 0, 0, {500, 50}, {400, -50}, 1},
      {"a cost in mode 1", Case::kAdjust, 1, 10, 0, 1, 1, {0, 1000}, {0, 780}, 1},
      {"a cost in mode 0 to exactly 0", Case::kAdjust, 0, 10, 0, 1, 0, {330, 0}, {0, 0}, 0},
      {"a cost in mode 2", Case::kAdjust, 0, 10, 0, 1, 2, {330, 0}, {220, 0}, 1},
      {"a cost in another mode", Case::kAdjust, 0, 10, 0, 1, 3, {330, 0}, {330, 0}, 1},
      {"a gain to the top", Case::kAdjust, 0, 50, 0, 0, 0, {9990, 0}, {9999, 0}, 1},
      {"a negative amount", Case::kAdjust, 1, -300, 0, 0, 0, {0, 10300}, {0, 10000}, 1},
      {"a negative amount below 0", Case::kAdjust, 1, -300, 0, 0, 0, {0, 200}, {0, 0}, 0},
      {"linked", Case::kAdjust, 0, -300, 1, 1, 0, {100, 100}, {100, 100}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMode(k.mode);
    SlotPlayerRecord& r = R();
    r.link_word = k.link;
    r.cost_flag = k.cost;
    r.cross_burst = 1;
    r.ring_burst[0] = 1;
    r.ring_burst[1] = 1;
    Gauges(k.before[0], k.before[1]);
    // Stays 9 for SpendSlotGauge, which returns nothing. For the other two routines, 1 means the
    // gauge has something left and 0 means it ran out.
    uint32_t result = 9;
    if (k.routine == Case::kSpend) {
      Call(sym::SpendSlotGauge, record_[0]);
      EXPECT_EQ(r.cross_burst.get(), 0u);
    } else if (k.routine == Case::kDrain) {
      result = Call<uint32_t>(sym::DrainBothGauges, record_[0], k.amount);
    } else {
      result = Call<uint32_t>(sym::AdjustSlotGauge, record_[0], k.slot, k.amount);
      // A cost clears the cross burst and the slot's ring burst.
      const bool cost = k.cost != 0 && k.link == 0;
      EXPECT_EQ(r.cross_burst.get(), cost ? 0u : 1u);
      EXPECT_EQ(r.ring_burst[k.slot].get(), cost ? 0u : 1u);
      EXPECT_EQ(r.ring_burst[k.slot ^ 1].get(), 1u);
    }
    EXPECT_EQ(Gauges(), k.after);
    EXPECT_EQ(result, k.result);
  }
}

TEST_F(GaugeTest, FullGaugesResetsAndReaders) {
  // Both gauges must be at least 9999 and the gate word must be 0; 10500 counts as full, 9998 does
  // not.
  const struct {
    G gauges;
    uint32_t gate, full;
  } cases[] = {
      {{9999, 9999}, 0, 1}, {{9998, 9999}, 0, 0}, {{9999, 9998}, 0, 0}, {{10500, 9999}, 0, 1}, {{9999, 9999}, 1, 0}};
  for (const auto& k : cases) {
    Gauges(k.gauges[0], k.gauges[1]);
    Block().slot_gauge_gate() = k.gate;
    EXPECT_EQ(Call<uint32_t>(sym::AreBothGaugesFull, record_[0]), k.full);
  }
  const struct {
    uint32_t mode;
    G after;
  } resets[] = {{0, {3000, 1000}}, {1, {4000, 1000}}, {2, {5000, 1000}}, {7, {42, 1000}}};
  for (const auto& k : resets) {
    SetMode(k.mode);
    // With slot 1 current, slot 0 takes the mode's value and slot 1 takes 1000. In mode 7 slot 0
    // keeps its 42.
    R().current_slot = 1;
    Gauges(42, 42);
    Call(sym::ResetSlotGauges, record_[0]);
    EXPECT_EQ(Gauges(), k.after);
  }
  Gauges(12, 34);
  EXPECT_EQ(Call<uint32_t>(sym::GetSlotGauge, record_[0], 1u), 34u);
  // Slot 1 is still current from the loop above, so the other slot is slot 0 and its 12 is read.
  EXPECT_EQ(Call<uint32_t>(sym::GetOtherSlotGauge, record_[0]), 12u);
}

// --- Pick-ups, level and the miss ---------------------------------------------------

class PickupTest : public PlayerRecordTest {};

TEST_F(PickupTest, APickupFeedsTheGaugeThenCountsByKindAndBonus) {
  struct Case {
    const char* name;
    uint32_t kind, bonus_a, bonus_b;
    uint32_t result;
    int32_t count, total, lifetime, gauge;
  };
  // The bonus sets the count: 1 plain, 2 for A, 4 for B. Each count is worth 2, 4, 10 or 20 in the
  // total for kinds 0 to 3, and 1, 1, 5 or 10 in the lifetime. Kind 2 with B thus gives 4, 4 x 10
  // = 40 and 4 x 5 = 20.
  const Case cases[] = {
      {"kind 0 plain", 0, 0, 0, 1, 1, 2, 1, 2},
      {"kind 1 bonus A", 1, 1, 0, 1, 2, 8, 2, 4},
      {"kind 2 both bonuses count as B", 2, 1, 1, 1, 4, 40, 20, 2},
      {"kind 3 bonus B", 3, 0, 7, 1, 4, 80, 40, 2},
      {"kind 4 feeds only the gauge", 4, 0, 0, 1, 0, 0, 0, 2},
      {"kind 5 feeds only the gauge", 5, 1, 1, 1, 0, 0, 0, 4},
      {"kind 6 changes nothing", 6, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SlotPlayerRecord& r = R();
    for (auto& count : r.pickup_counts) count = 0;
    r.pickup_total = 0;
    r.lifetime_pickups = 0;
    r.slots[0].gauge = 0;
    EXPECT_EQ(Call<uint32_t>(sym::AddTallyCourse0, record_[0], k.kind, k.bonus_a, k.bonus_b), k.result);
    // Kinds 4 and up have no counter of their own, so indexing by them would go past the counts.
    if (k.kind < 4) {
      EXPECT_EQ(r.pickup_counts[k.kind].get(), k.count);
    }
    EXPECT_EQ(r.pickup_total.get(), k.total);
    EXPECT_EQ(r.lifetime_pickups.get(), k.lifetime);
    // The gain word is 0 here: every gain counts double.
    EXPECT_EQ(r.slots[0].gauge.get(), k.gauge);
  }
  EXPECT_TRUE(RaisedEvents().empty());
}

TEST_F(PickupTest, TotalsAreCappedAndTheLifetimeMarkRaisesItsEventOnce) {
  SlotPlayerRecord& r = R();
  r.pickup_total = 99990;
  r.lifetime_pickups = 99990;
  // Kind 3 with bonus B adds 80 to the total and 40 to the lifetime. The total stops at 99999,
  // while 99990 + 40 = 100030 passes the mark of event 38.
  Call(sym::AddTallyCourse0, record_[0], 3u, 0u, 1u);
  EXPECT_EQ(r.pickup_total.get(), 99999);
  EXPECT_EQ(r.lifetime_pickups.get(), 100030);
  Call(sym::AddTallyCourse0, record_[0], 3u, 0u, 1u);
  EXPECT_EQ(RaisedEvents(), std::vector<uint32_t>{38});
  // A plain kind 3 adds 10 and would reach 1000000, so the lifetime stops at 999999. The event
  // list stays at one entry because the mark had been passed before.
  r.lifetime_pickups = 999990;
  Call(sym::AddTallyCourse0, record_[0], 3u, 0u, 0u);
  EXPECT_EQ(r.lifetime_pickups.get(), 999999);
  EXPECT_EQ(RaisedEvents(), std::vector<uint32_t>{38});
}

TEST_F(PickupTest, ThePickupTotalIsCappedByMode) {
  // Mode 1 has the lower cap, so 9990 + 20 ends at 9999, and mode 3 has no cap. There is no floor:
  // 5 - 10 is stored as -5.
  const struct {
    uint32_t mode;
    int32_t before, amount, after;
  } cases[] = {
      {0, 99990, 20, 99999}, {1, 9990, 20, 9999}, {2, 5, -10, -5}, {2, 99999, 1, 99999}, {3, 99999, 5, 100004}};
  for (const auto& k : cases) {
    SetMode(k.mode);
    R().pickup_total = k.before;
    Call(sym::AddPickupTotal, record_[0], k.amount);
    EXPECT_EQ(R().pickup_total.get(), k.after);
  }
}

TEST_F(PickupTest, TheLevelMovesWithinItsModeAndTakesItsTableValue) {
  struct Case {
    const char* name;
    CodeSymbol routine;
    uint32_t mode;
    int32_t before, after, value;
  };
  // Raising pulls a level beyond the top back to it, as 9 becomes 7 in mode 1. Lowering just steps
  // down one and stops at 0, so 10 becomes 9 in mode 0 even though that table ends at 4. Modes
  // without a table still move the level, but level_value keeps its -1.
  const Case cases[] = {
      {"raise at the top of mode 0", sym::RaisePlayerLevel, 0, 4, 4, LevelValue(0, 4)},
      {"raise in mode 2", sym::RaisePlayerLevel, 2, 7, 8, LevelValue(2, 8)},
      {"raise in mode 1 past the top", sym::RaisePlayerLevel, 1, 9, 7, LevelValue(1, 7)},
      {"raise in another mode", sym::RaisePlayerLevel, 5, 20, 21, -1},
      {"lower at 0", sym::LowerPlayerLevel, 1, 0, 0, LevelValue(1, 0)},
      {"lower", sym::LowerPlayerLevel, 2, 6, 5, LevelValue(2, 5)},
      // A level from another mode past this mode's table reads its last value.
      {"lower past the mode's table", sym::LowerPlayerLevel, 0, 10, 9, LevelValue(0, 4)},
      {"lower in another mode", sym::LowerPlayerLevel, 3, 6, 5, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMode(k.mode);
    R().level = k.before;
    R().level_value = -1;
    Call(k.routine, record_[0]);
    EXPECT_EQ(R().level.get(), k.after);
    EXPECT_EQ(R().level_value.get(), k.value);
  }
  // This routine writes the value alone. Its level argument is clamped to the mode's table, so 5
  // in mode 0 reads entry 4 and -2 reads entry 0, and the record's own level stays 2.
  const struct {
    uint32_t mode;
    int32_t level, value;
  } values[] = {{1, 3, LevelValue(1, 3)},
                {2, 10, LevelValue(2, 10)},
                {0, 5, LevelValue(0, 4)},
                {0, -2, LevelValue(0, 0)},
                {3, 1, -1}};
  for (const auto& k : values) {
    SetMode(k.mode);
    R().level = 2;
    R().level_value = -1;
    Call(sym::SetPlayerLevelValue, record_[0], k.level);
    EXPECT_EQ(R().level_value.get(), k.value);
    EXPECT_EQ(R().level.get(), 2);
  }
}

TEST_F(PickupTest, AMissLocksTheScoreEndsTheLinkAndHoldsTheFire) {
  SlotPlayerRecord& r = R();
  r.miss_count = 2;
  r.link_word = 1;
  Block()->level_frames = 0x100;
  // The call is made with a live link and two earlier misses, so each effect shows as a change:
  // the count goes to 3, the link ends and the scoring lock is set, which makes AddScore refuse
  // points.
  EXPECT_EQ(Call<uint32_t>(sym::MarkPlayerLost, record_[0]), 1u);
  EXPECT_EQ(r.miss_count.get(), 3u);
  EXPECT_EQ(r.scoring_lock.get(), 1u);
  EXPECT_EQ(r.miss_mark.get(), 1u);
  EXPECT_EQ(r.link_word.get(), 0u);
  EXPECT_EQ(WordAt(sym::NoFireTimer), 224u);
  // The frame count drops from 256 to 240 with the miss.
  EXPECT_EQ(Block()->level_frames.get(), 0xF0u);
}

TEST_F(PickupTest, EventThirtySevenAndTheDistance) {
  Call(sym::RaiseOneShotEvent37);
  EXPECT_EQ(RaisedEvents(), std::vector<uint32_t>{37});
  std::vector<int32_t> roots;
  // The double keeps each sum of squares it is given, so the test can check the argument itself.
  // It knows only the root of 25, which is 3 x 3 + 4 x 4; other inputs give 0.
  RegisterRoutine(ThisImage(), sym::IntegerSquareRoot, [&](PPCContext& c, uint8_t*) {
    roots.push_back(static_cast<int32_t>(c.r3));
    c.r3 = roots.back() == 25 ? 5 : 0;
  });
  EXPECT_EQ(Call<uint32_t>(sym::IntegerDistance, 0, 0, 3, 4), 5u);
  EXPECT_EQ(Call<uint32_t>(sym::IntegerDistance, 7, -7, 7, -7), 0u);
  // Squares past the sign bit wrap, as the guest's words do.
  Call<uint32_t>(sym::IntegerDistance, 0, 0, 46341, 0);
  Call<uint32_t>(sym::IntegerDistance, INT32_MIN, 0, 0, 0);
  // 46341 squared is 2147488281, which as a signed word is 2147488281 - 4294967296 = -2147479015.
  // The square of INT32_MIN is a multiple of 2^32 and wraps to 0.
  EXPECT_EQ(roots, (std::vector<int32_t>{25, 0, -2147479015, 0}));
}

// --- What each library carries -------------------------------------------------------

class SlotLibraryTest : public PlayerRecordTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SlotLibraryTest() : PlayerRecordTest(*GetParam()) {}
};

TEST_P(SlotLibraryTest, OnlyTheRecordWithTwoSlotsHasTheSlotRoutines) {
  // Just one build has records with two slots. For the others, the symbols below must resolve to
  // no routine at all.
  const bool slots = GetParam() == &kSelaNormalBuild;
  for (CodeSymbol symbol : {sym::GetSlotFlag,
                            sym::FillSlotTrail,
                            sym::GetSlotTrailPoint,
                            sym::GetOtherSlotPosition,
                            sym::GetSlotPosition,
                            sym::SetSlotPosition,
                            sym::GetSlotSecondPair,
                            sym::SetSlotSecondPair,
                            sym::GetSlotGauge,
                            sym::GetOtherSlotGauge,
                            sym::GainSlotGauge,
                            sym::SpendSlotGauge,
                            sym::DrainBothGauges,
                            sym::AdjustSlotGauge,
                            sym::AreBothGaugesFull,
                            sym::ResetSlotGauges,
                            sym::AddPickupTotal,
                            sym::LowerPlayerLevel,
                            sym::RaisePlayerLevel,
                            sym::SetPlayerLevelValue,
                            sym::RaiseOneShotEvent37,
                            sym::IntegerDistance}) {
    EXPECT_EQ(ThisImage().RoutineOf(symbol) != nullptr, slots);
  }
  // The slot choice stands at the base record's setter of the same byte,
  // which the other libraries keep.
  ASSERT_NE(ThisImage().RoutineOf(sym::SetRecordShip), nullptr);
  // Each Entry instantiation wraps one routine, so comparing the pointers tells whose version is
  // registered under the shared symbol.
  EXPECT_EQ((ThisImage().RoutineOf(sym::SetRecordShip) == &xrt::kit::Entry<&slot_records::SetSlotChoice, &ThisImage>),
            slots);
  // So do the current slot's position and second-pair accessors at the base
  // record's accessors of its position and own-move pairs.
  const struct {
    CodeSymbol current, base;
    RecompiledFunction slot_entry;
  } current_slot[] = {
      {sym::GetCurrentSlotPosition, sym::GetRecordPosition,
       &xrt::kit::Entry<&slot_records::GetCurrentSlotPosition, &ThisImage>},
      {sym::SetCurrentSlotPosition, sym::SetRecordPosition,
       &xrt::kit::Entry<&slot_records::SetCurrentSlotPosition, &ThisImage>},
      {sym::GetCurrentSlotSecondPair, sym::GetRecordOwnMove,
       &xrt::kit::Entry<&slot_records::GetCurrentSlotSecondPair, &ThisImage>},
  };
  for (const auto& a : current_slot) {
    // Both names must give the same address in every library, so a call through either one reaches
    // the same routine. Which routine that is depends on the build, as the last check of the loop
    // shows.
    EXPECT_EQ(ThisImage().Address(a.current), ThisImage().Address(a.base));
    ASSERT_NE(ThisImage().RoutineOf(a.base), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(a.base) == a.slot_entry, slots);
  }
  // The stock routine and the pick-up counter exist everywhere, each
  // library's on its own record.
  EXPECT_NE(ThisImage().RoutineOf(sym::AddSpecialStock), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::AddTallyCourse0), nullptr);
}

// The continue countdown's bytes (what the counter-byte reset writes) lie
// 20 bytes further on in the first character's normal module, and at +376
// in the third character's modules.
TEST_P(SlotLibraryTest, TheContinueCountdownLiesWhereTheLibraryKeepsIt) {
  // The two builds with the fixed offset ignore late_words_shift. For the rest the offset is 368
  // less the shift, with 20 added for kSelaNormalBuild.
  const bool third = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const uint32_t at =
      third ? 376 : 368 - Build().late_words_shift + (GetParam() == &kSelaNormalBuild ? 20 : 0);
  Call(sym::StartContinueCountdown, record_[0]);
  // The raw bytes are checked first, 9 and then 90 twice, and the GameBlock accessors after them.
  // An accessor with a wrong offset then fails on its own, apart from the routine.
  EXPECT_EQ(Peek<uint8_t>(block_ + at), 9);
  EXPECT_EQ(Peek<uint8_t>(block_ + at + 1), 90);
  EXPECT_EQ(Peek<uint8_t>(block_ + at + 2), 90);
  EXPECT_EQ(Block().continue_count(), 9);
  EXPECT_EQ(Block().continue_frames(), 90);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, SlotLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
