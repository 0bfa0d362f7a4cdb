// The third character's mode state machine on a synthetic mode block: the
// start set-ups of state 0, the state routines, the end state's result
// record and the countdown; the pattern cursors and the player record's
// set-up.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/players/ambrel_mode_state.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Drives a state machine whose whole input is one zero-based memory block: the state at +236, the
// countdown at +280 and two player records from +1860. Tests poke these words, call Step and read
// back the block, the module's globals and what the doubles noted. State 0 chooses a start and
// moves to state 1, 2 or 3, states 1 to 7 each call one routine, and state 8 reports a result and
// returns 0. The word that state 8 leaves at +32 later selects the recording of a pattern start,
// so the two are also tested in sequence.
constexpr uint32_t kModeBlockBytes = 4096;
// Distance between neighbouring recordings, used to address the nine tables.
constexpr uint32_t kPatternTableBytes = 2056;
constexpr uint32_t kLaunchStartKind = 15;
constexpr uint32_t kLaunchStartEntries = 22;
// First of three consecutive bytes, one entry number for each of the three setting tables.
constexpr uint32_t kLaunchStartStock = 25;
constexpr uint32_t kLaunchEntryCount = 27;
// What the countdown is set to whenever the hold word at +284 is non-zero, even if it had already
// reached 0.
constexpr uint32_t kHeld = 0x7FFFFFFF;

class AmbrelModeStateTest : public ModuleTest {
 protected:
  explicit AmbrelModeStateTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    mode_ = Alloc(kModeBlockBytes);
    // The game block lies inside the same allocation, so a word written through one base can be
    // read through the other. The global pointer and the records' +148 must agree with it.
    game_ = mode_ + kAmbrelModeBlockToGameBlock;
    SetWord(sym::GameBlockPointer, game_);
    for (uint32_t p = 0; p < 2; ++p) {
      Poke<uint8_t>(Record(p) + 1, static_cast<uint8_t>(p));
      Poke<uint32_t>(Record(p) + 148, game_);
    }
    const CodeSymbol logged[] = {
        sym::SelectModeDescriptor, sym::RegisterPlayfieldEntries, sym::ActivatePlayerSlot, sym::EndModeEntries,
        sym::ModeStateRoutine1,    sym::ModeStateRoutine2,        sym::ModeStateRoutine3,  sym::ModeStateRoutine4,
        sym::ModeStateRoutine5,    sym::ModeStateRoutine6,        sym::ModeStateRoutine7,
    };
    for (CodeSymbol symbol : logged) Log(symbol);
    // Returns 101 for the first entry, 102 for the second, and so on, which lets tests see which
    // handle was stored where. It adds to order_ but not to args_, so the two lists share indices
    // only up to the first registered entry.
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [this](PPCContext& ctx, uint8_t*) {
      entries_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)});
      order_.push_back(Addr(sym::SetEventEntry));
      ctx.r3 = 100 + entries_.size();
    });
    // The bytes are copied during the call, so the check doesn't depend on the record outliving
    // it. A null record is noted as an empty vector, which keeps "reported without a record" apart
    // from "not reported".
    RegisterRoutine(ThisImage(), sym::ReportResultToHost, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(ctx.r3);
      reports_.push_back(std::vector<uint8_t>());
      if (record != 0) {
        for (uint32_t i = 0; i < 24; ++i) reports_.back().push_back(Peek<uint8_t>(record + i));
      }
    });
  }

  // Replaces the routine by a double that notes its address and first argument. r3 is left as it
  // was, so the caller gets that argument back as the result.
  void Log(CodeSymbol symbol) {
    const uint32_t address = Addr(symbol);
    RegisterRoutine(ThisImage(), symbol, [this, address](PPCContext& ctx, uint8_t*) {
      order_.push_back(address);
      args_.push_back(static_cast<uint32_t>(ctx.r3));
    });
  }
  uint32_t Record(uint32_t p) const { return mode_ + 1860 + 216 * p; }
  void SetLaunch(uint32_t offset, uint8_t value) { Poke<uint8_t>(Addr(sym::LaunchOptions) + offset, value); }
  uint32_t Step() { return Call<uint32_t>(sym::RunModeStateMachine); }

  struct Entry {
    uint32_t routine, kind, parameter;
  };
  uint32_t mode_ = 0, game_ = 0;
  std::vector<uint32_t> order_, args_;
  std::vector<Entry> entries_;
  std::vector<std::vector<uint8_t>> reports_;
};

TEST_F(AmbrelModeStateTest, ANormalStartFillsTheRankingAndRegistersItsEntry) {
  // Ranking record 3: digits most significant first, then the fields.
  const uint32_t source = Addr(sym::WorkingRankingTable) + 3 * 21;
  // Each source byte holds its index plus one, so an expected value names the byte it came from:
  // 12 is byte 11. Byte 13 is then replaced because it packs two fields.
  for (uint32_t i = 0; i < 21; ++i) Poke<uint8_t>(source + i, static_cast<uint8_t>(i + 1));
  Poke<uint8_t>(source + 13, 0xA7);
  Poke<uint32_t>(mode_ + 280, 5);
  EXPECT_EQ(Step(), 1u);

  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::SelectModeDescriptor), Addr(sym::RegisterPlayfieldEntries),
                                           Addr(sym::SetEventEntry)}));
  EXPECT_EQ(args_[0], game_);
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].routine, Addr(sym::StartEntryRoutineA));
  EXPECT_EQ(entries_[0].kind, 30u);
  EXPECT_EQ(entries_[0].parameter, 0u);
  EXPECT_EQ(Peek<uint32_t>(mode_ + 160), 101u);
  EXPECT_EQ(Peek<uint16_t>(mode_ + 236), 1u);
  EXPECT_EQ(Peek<uint16_t>(mode_ + 238), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes) + 6), 1u);
  // The start call already counts down once, from 5 to 4.
  EXPECT_EQ(Peek<uint32_t>(mode_ + 280), 4u);

  const uint32_t entry = mode_ + 540 + 3 * 44;
  // The eleven digits are stored in reverse: source byte 10, holding 11, lands at entry byte 0.
  for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(Peek<uint8_t>(entry + k), 11 - k) << k;
  // Source bytes 11 and 12 widen to words, then 0xA7 splits into its low half 7 and its high half
  // 10, and bytes 14 to 16 follow. The last word ends at +40, where bytes 17 to 20 are copied
  // unwidened.
  const uint32_t words[] = {12, 13, 7, 10, 15, 16, 17};
  for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(Peek<uint32_t>(entry + 12 + 4 * k), words[k]) << k;
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint8_t>(entry + 40 + k), 18 + k) << k;
}

TEST_F(AmbrelModeStateTest, AnAlternativeStartActivatesThePlayerAndRegistersBothEntries) {
  SetLaunch(kLaunchStartKind, 18);
  // This word is the player number handed to ActivatePlayerSlot, checked below as args_[2].
  Poke<uint32_t>(mode_ + 228, 1);
  Step();
  EXPECT_EQ(order_[2], Addr(sym::ActivatePlayerSlot));
  EXPECT_EQ(args_[2], 1u);
  ASSERT_EQ(entries_.size(), 2u);
  EXPECT_EQ(entries_[0].routine, Addr(sym::StartEntryRoutineB));
  EXPECT_EQ(entries_[0].kind, 31u);
  EXPECT_EQ(entries_[0].parameter, game_);
  EXPECT_EQ(entries_[1].routine, Addr(sym::StartEntryRoutineC));
  EXPECT_EQ(entries_[1].kind, 32u);
  EXPECT_EQ(entries_[1].parameter, game_);
  // Each handle has its own slot: the first entry's at +168, the second's at +188.
  EXPECT_EQ(Peek<uint32_t>(mode_ + 168), 101u);
  EXPECT_EQ(Peek<uint32_t>(mode_ + 188), 102u);
  EXPECT_EQ(Peek<uint16_t>(mode_ + 236), 2u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::ModuleStatusBytes) + 6), 2u);
}

struct PatternRow {
  uint32_t selector, copy;
  int table;  // -1: none
  uint8_t bytes[4];  // player 0's +7 to +10
};

TEST_F(AmbrelModeStateTest, APatternStartTakesTheTableOfTheSelectorAndTheCopyWord) {
  // The table is the selector plus three times the copy word when that is 1 or 2: selector 1 with
  // copy 2 gives 1 + 3 * 2 = 7. Copy 0 and copy 3 both use the first three tables, so selector 2
  // with copy 3 gives 2. In the last row the poked bytes 9, 8, 7, 6 become 9, 8, 6, 6: +9 ends up
  // with the value that +10 holds.
  const PatternRow rows[] = {
      {0, 0, 0, {0, 0, 0, 0}}, {1, 0, 1, {2, 1, 1, 1}}, {2, 0, 2, {5, 0, 0, 0}}, {0, 1, 3, {0, 0, 0, 0}},
      {1, 2, 7, {2, 1, 1, 1}}, {2, 3, 2, {5, 0, 0, 0}},
      // No table for selector 3; the record's start bytes stay as set up.
      {3, 0, -1, {9, 8, 6, 6}},
  };
  for (int t = 0; t < 9; ++t) {
    // The recording begins 4 bytes into its table; its words follow its
    // last-step word.
    const uint32_t recording = Addr(sym::DemoRecordings) + kPatternTableBytes * t + 4;
    // Every table gets its own values, so the globals and cursors checked below tell which table
    // was used.
    Poke<uint32_t>(recording + 4, 1000 + t);
    Poke<uint32_t>(recording + 8, 2000 + t);
    Poke<uint32_t>(recording + 12, 3000 + t);
    Poke<uint16_t>(recording + 16, static_cast<uint16_t>(40 + t));
  }
  for (const PatternRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "selector " << row.selector << " copy " << row.copy);
    // The previous row left state 3 here, and the start choice is made only in state 0.
    Poke<uint16_t>(mode_ + 236, 0);
    // A non-zero word here makes state 0 take the pattern start.
    Poke<uint32_t>(mode_ + 472, 1);
    Poke<uint32_t>(mode_ + 252, row.selector);
    Poke<uint32_t>(mode_ + 32, row.copy);
    // Distinct values that must survive when no table is found; otherwise the recording's three
    // words replace them.
    SetWord(sym::StageFrameCounter, 77);
    SetWord(sym::DifficultyLevel, 78);
    SetWord(sym::RandomSeed, 79);
    const uint8_t start[4] = {9, 8, 7, 6};
    for (uint32_t k = 0; k < 4; ++k) Poke<uint8_t>(Record(0) + 7 + k, start[k]);
    // The double numbers handles by the size of this list, so clearing it makes 101 the expected
    // handle in every row.
    entries_.clear();
    Step();
    EXPECT_EQ(Peek<uint16_t>(mode_ + 236), 3u);
    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(entries_[0].routine, Addr(sym::StartEntryRoutineC));
    EXPECT_EQ(entries_[0].kind, 32u);
    EXPECT_EQ(Peek<uint32_t>(mode_ + 188), 101u);
    EXPECT_EQ(Peek<uint32_t>(mode_ + 220), 1u);
    EXPECT_EQ(Peek<uint32_t>(Record(0) + 132), 256u);  // the record was set up
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint8_t>(Record(0) + 7 + k), row.bytes[k]) << k;
    // Two cursors, 40 bytes apart, are set up alike and point to the same recording.
    for (uint32_t k = 0; k < 2; ++k) {
      const uint32_t cursor = Addr(sym::DemoInputRecords) + 40 * k;
      EXPECT_EQ(Peek<uint32_t>(cursor), game_);
      EXPECT_EQ(Peek<uint32_t>(cursor + 4), row.selector);
      EXPECT_EQ(Peek<uint32_t>(cursor + 28), 16u);
      EXPECT_EQ(Peek<uint32_t>(cursor + 32), 0u);
      if (row.table >= 0) {
        EXPECT_EQ(Peek<uint32_t>(cursor + 36), Addr(sym::DemoRecordings) + kPatternTableBytes * row.table + 4);
        EXPECT_EQ(Peek<uint32_t>(cursor + 24), 40u + row.table);
      }
    }
    const uint32_t t = static_cast<uint32_t>(row.table);
    EXPECT_EQ(WordAt(sym::StageFrameCounter), row.table >= 0 ? 1000 + t : 77u);
    EXPECT_EQ(WordAt(sym::DifficultyLevel), row.table >= 0 ? 2000 + t : 78u);
    EXPECT_EQ(WordAt(sym::RandomSeed), row.table >= 0 ? 3000 + t : 79u);
  }
}

TEST_F(AmbrelModeStateTest, TheStatesRoutinesRunAndEveryCallClearsTheRecordsWord) {
  for (uint16_t state = 1; state <= 10; ++state) {
    SCOPED_TRACE(state);
    // State 8 is the end state, which returns 0 instead of 1 and has its own test.
    if (state == 8) continue;
    Poke<uint16_t>(mode_ + 236, state);
    Poke<uint32_t>(Record(0) + 24, 5);
    Poke<uint32_t>(Record(1) + 24, 6);
    order_.clear();
    EXPECT_EQ(Step(), 1u);
    const CodeSymbol routines[] = {sym::ModeStateRoutine1, sym::ModeStateRoutine2, sym::ModeStateRoutine3,
                                   sym::ModeStateRoutine4, sym::ModeStateRoutine5, sym::ModeStateRoutine6,
                                   sym::ModeStateRoutine7};
    // States 1 to 7 map to the routine at index state - 1; states 9 and 10 call none of the
    // doubles but still clear both records' words.
    if (state < 8) {
      EXPECT_EQ(order_, std::vector<uint32_t>{Addr(routines[state - 1])});
    } else {
      EXPECT_TRUE(order_.empty());
    }
    EXPECT_EQ(Peek<uint32_t>(Record(0) + 24), 0u);
    EXPECT_EQ(Peek<uint32_t>(Record(1) + 24), 0u);
  }
}

TEST_F(AmbrelModeStateTest, TheCountdownRunsDownOrIsHeld) {
  // State 9 calls no state routine, so the countdown is the only thing at work here.
  Poke<uint16_t>(mode_ + 236, 9);
  struct Row {
    uint32_t countdown, hold, after;
  };
  // A countdown of 0 stays at 0 rather than wrapping round, and a hold overrides whatever value
  // was there.
  const Row rows[] = {{5, 0, 4}, {1, 0, 0}, {0, 0, 0}, {5, 1, kHeld}, {0, 1, kHeld}};
  for (const Row& row : rows) {
    Poke<uint32_t>(mode_ + 280, row.countdown);
    Poke<uint32_t>(mode_ + 284, row.hold);
    Step();
    EXPECT_EQ(Peek<uint32_t>(mode_ + 280), row.after) << row.countdown << " " << row.hold;
  }
}

// One end of a game. `pending` decides whether a record is built, `counts` are the two players'
// words at +48, and `refused` is the value expected at +72 afterwards.
struct EndRow {
  const char* what;
  uint32_t pending;
  uint32_t counts[2];
  uint32_t five;
  bool record;
  uint8_t byte_17, byte_18;
  uint32_t refused;
};

TEST_F(AmbrelModeStateTest, TheEndStateReportsTheResultAndEndsTheEntries) {
  // Byte 17 is the sum of both counts capped at 9: 3 + 4 gives 7 and 8 + 4 gives 9. The sum wraps
  // before the cap, so 0xFFFFFFFF + 3 gives 2 and not 9.
  const EndRow rows[] = {
      {"a record", 0, {3, 4}, 0, true, 7, 0x44, 0},
      {"the counts held at 9", 0, {8, 4}, 0, true, 9, 0x44, 0},
      {"the counts summed as 32-bit words", 0, {0xFFFFFFFF, 3}, 0, true, 2, 0x44, 0},
      {"a quit makes byte 18 five", 0, {0, 0}, 1, true, 0, 5, 0},
      {"pending 3: no record, +72 alone", 3, {0, 0}, 0, false, 0, 0, 0},
      {"pending 1: no record, +72 set", 1, {0, 0}, 0, false, 0, 0, 1},
      {"pending 2", 2, {0, 0}, 0, false, 0, 0, 1},
  };
  for (const EndRow& row : rows) {
    SCOPED_TRACE(row.what);
    Poke<uint16_t>(mode_ + 236, 8);
    Poke<uint32_t>(mode_ + 2296, row.pending);
    Poke<uint32_t>(mode_ + 72, 0);
    Poke<uint32_t>(mode_ + 520, row.five);
    Poke<uint32_t>(mode_ + 244, 2);
    Poke<uint32_t>(mode_ + 28, 9);
    Poke<uint32_t>(mode_ + 32, 9);
    // Only the low byte of this word and of the one at +264 reaches the record: 0x1244 gives 0x44
    // for byte 18 and 0x3355 gives 0x55 for byte 19.
    Poke<uint32_t>(mode_ + 248, 0x1244);
    Poke<uint32_t>(mode_ + 264, 0x3355);
    Poke<uint32_t>(mode_ + 2312, 0x66);
    Poke<uint32_t>(mode_ + 280, 5);
    for (uint32_t i = 0; i < 8; ++i) {
      Poke<uint8_t>(mode_ + 2304 + i, static_cast<uint8_t>(0x10 + i));
      Poke<uint8_t>(mode_ + 2340 + i, static_cast<uint8_t>(0x20 + i));
    }
    Poke<uint32_t>(Record(0) + 48, row.counts[0]);
    Poke<uint32_t>(Record(1) + 48, row.counts[1]);
    reports_.clear();
    order_.clear();
    EXPECT_EQ(Step(), 0u);
    // The host is told in every case; a pending value of 1, 2 or 3 makes the call with a null
    // record.
    ASSERT_EQ(reports_.size(), 1u);
    if (row.record) {
      std::vector<uint8_t> expected;
      for (uint8_t i = 0; i < 8; ++i) expected.push_back(0x10 + i);
      for (uint8_t i = 0; i < 8; ++i) expected.push_back(0x20 + i);
      // Byte 16 comes from +2312, and the last four bytes must be zero.
      expected.insert(expected.end(), {0x66, row.byte_17, row.byte_18, 0x55, 0, 0, 0, 0});
      EXPECT_EQ(reports_[0], expected);
    } else {
      EXPECT_TRUE(reports_[0].empty());
    }
    EXPECT_EQ(Peek<uint32_t>(mode_ + 72), row.refused);
    // The pending word is used up by the end, so it can't suppress the record of a later one.
    EXPECT_EQ(Peek<uint32_t>(mode_ + 2296), 0u);
    // Mode 2 stays 2 in both copies.
    EXPECT_EQ(Peek<uint32_t>(mode_ + 28), 2u);
    EXPECT_EQ(Peek<uint32_t>(mode_ + 32), 2u);
    EXPECT_EQ(order_, std::vector<uint32_t>{Addr(sym::EndModeEntries)});
    EXPECT_EQ(Peek<uint32_t>(mode_ + 280), 5u);  // the end state runs no countdown
  }
}

TEST_F(AmbrelModeStateTest, AfterAnEndInModeTwoAPatternStartTakesSetTwo) {
  Poke<uint16_t>(mode_ + 236, 8);
  Poke<uint32_t>(mode_ + 2296, 3);
  // The end state copies this mode to +32. Selector 1 with copy word 2 then leads to table 7,
  // whose seed word lies 12 bytes into the recording.
  Poke<uint32_t>(mode_ + 244, 2);
  Step();
  Poke<uint32_t>(Addr(sym::DemoRecordings) + kPatternTableBytes * 7 + 4 + 12, 0xC0FFEE);
  Poke<uint16_t>(mode_ + 236, 0);
  Poke<uint32_t>(mode_ + 472, 1);
  Poke<uint32_t>(mode_ + 252, 1);
  Step();
  EXPECT_EQ(WordAt(sym::RandomSeed), 0xC0FFEEu);
}

// `table` and `entry` are the expected place in the setting tables, and `entry_numbers` are the
// three launch bytes the entry is chosen from.
struct RecordRow {
  const char* what;
  uint32_t mode;
  uint8_t entry_numbers[3];
  uint32_t table, entry;
  uint32_t counter_c;
};

TEST_F(AmbrelModeStateTest, ThePlayerRecordTakesItsStartEntryByTheMode) {
  // Modes 0, 1 and 2 each use the launch byte and table of the same index; any other tested mode
  // uses the first of both. An entry number of 9 is held at 4, the last entry. Counter C is 1 for
  // modes above 0, compared as signed, so 0xFFFFFFFF gives 0.
  const RecordRow rows[] = {
      {"mode 0: table A", 0, {2, 3, 4}, 0, 2, 0},
      {"mode 1: table B", 1, {2, 3, 4}, 1, 3, 1},
      {"mode 2: table C", 2, {2, 3, 4}, 2, 4, 1},
      {"another mode: table A", 5, {1, 3, 4}, 0, 1, 1},
      {"a negative mode: table A, counter C 0", 0xFFFFFFFF, {0, 3, 4}, 0, 0, 0},
      {"an entry number past the table's five", 1, {0, 9, 0}, 1, 4, 1},
  };
  const uint32_t tables = Addr(sym::ExtendSettingTables);
  // Three tables of five entries of four words make 60 words, each holding 0x100 plus its own
  // index.
  for (uint32_t w = 0; w < 60; ++w) Poke<uint32_t>(tables + 4 * w, 0x100 + w);
  SetLaunch(kLaunchStartStock, 3);
  SetLaunch(kLaunchEntryCount, 4);
  const uint32_t r = Record(1);
  for (const RecordRow& row : rows) {
    SCOPED_TRACE(row.what);
    for (uint32_t i = 0; i < 216; ++i) {
      // The filler makes fields that the set-up leaves alone recognisable. The player number at +1
      // and the game block pointer at +148 are spared because they are checked as kept, and the
      // mode is read from the game block.
      if (i != 1 && (i < 148 || i >= 152)) Poke<uint8_t>(r + i, 0xEE);
    }
    for (uint32_t k = 0; k < 3; ++k) SetLaunch(kLaunchStartEntries + k, row.entry_numbers[k]);
    Poke<uint32_t>(game_ + 84, row.mode);
    EXPECT_EQ(Call<uint32_t>(sym::InitPlayerRecord, r), 0xEEu);
    // For table 1 and entry 3 this is 0x100 + 4 * 8 = 0x120. The fourth word goes to +124, not
    // +120, which is cleared.
    const uint32_t first = 0x100 + 4 * (5 * row.table + row.entry);
    EXPECT_EQ(Peek<uint32_t>(r + 108), first);
    EXPECT_EQ(Peek<uint32_t>(r + 112), first + 1);
    EXPECT_EQ(Peek<uint32_t>(r + 116), first + 2);
    EXPECT_EQ(Peek<uint32_t>(r + 124), first + 3);
    EXPECT_EQ(Peek<uint32_t>(r + 180), row.counter_c);
  }
  // The words of the last set-up.
  struct Field {
    uint32_t offset, width, value;
  };
  // Offset, width in bytes and expected value. The 3 at +2 and +4 is the launch stock, and the 4
  // at +6 is the launch entry count set above.
  const Field fields[] = {
      {0, 1, 1},      {1, 1, 1},          {2, 2, 3},      {4, 2, 3},         {6, 1, 4},   {9, 1, 0xEE},
      {12, 4, 0},     {56, 4, 0},         {60, 4, 1},     {84, 4, 0x780000}, {88, 4, 0x320000},
      {92, 4, 0},     {96, 4, 0},         {100, 4, 0},    {120, 4, 0},       {132, 4, 256},
      {148, 4, game_}, {156, 4, 0},       {160, 4, 0},    {164, 4, 0},       {168, 4, 0}, {172, 4, 0},
      {176, 4, 0},    {184, 4, 0},        {188, 4, 0},    {192, 4, 0xFFFFFFFF}, {196, 4, 0}, {200, 4, 0},
      // Words the set-up leaves alone.
      {24, 4, 0xEEEEEEEE}, {48, 4, 0xEEEEEEEE}, {7, 1, 0xEE},
  };
  for (const Field& f : fields) {
    const uint32_t value = f.width == 1 ? Peek<uint8_t>(r + f.offset)
                           : f.width == 2 ? Peek<uint16_t>(r + f.offset)
                                          : Peek<uint32_t>(r + f.offset);
    EXPECT_EQ(value, f.value) << "+" << f.offset;
  }
  for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(Peek<uint8_t>(r + 36 + k), 0u) << k;
}

TEST_F(AmbrelModeStateTest, ThePanelEntryCountIsHeldAtSix) {
  // 6 is the largest count kept as given; 7 is the first to be cut, and 255 the largest a launch
  // byte can hold.
  for (const uint8_t count : {uint8_t{6}, uint8_t{7}, uint8_t{255}}) {
    SetLaunch(kLaunchEntryCount, count);
    Call<uint32_t>(sym::InitPlayerRecord, Record(0));
    EXPECT_EQ(Peek<uint8_t>(Record(0) + 6), 6u) << int{count};
  }
}

// Only the third character's libraries carry the machine; their player
// records take the third character's set-up at the shared symbol.
class AmbrelModeStateBuildTest : public AmbrelModeStateTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelModeStateBuildTest() : AmbrelModeStateTest(*GetParam()) {}
};

TEST_P(AmbrelModeStateBuildTest, OnlyTheThirdCharactersLibrariesRunTheirMachineAndRecords) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  // The machine is the game flow's routine in every library.
  EXPECT_NE(ThisImage().RoutineOf(sym::RunModeStateMachine), nullptr);
  // The pattern cursors' set-up stands at the demo playback's set-up, which
  // every library has.
  ASSERT_NE(ThisImage().RoutineOf(sym::SetUpDemoPlayback), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::SetUpDemoPlayback) == &xrt::kit::Entry<&AmbrelSetUpPatternCursors, &ThisImage>),
            ambrel);
  ASSERT_NE(ThisImage().RoutineOf(sym::InitPlayerRecord), nullptr);
  if (!ambrel) return;
  // The game flow's pattern start reaches the set-up through its symbol.
  uint32_t set_ups = 0;
  // The counting double takes the place of the real set-up, so the count rises only if the game
  // flow calls through the symbol and not directly.
  RegisterRoutine(ThisImage(), sym::SetUpDemoPlayback, [&set_ups](PPCContext&, uint8_t*) { ++set_ups; });
  Poke<uint32_t>(mode_ + 472, 1);
  EXPECT_EQ(Call<uint32_t>(sym::RunGameFlow), 1u);
  EXPECT_EQ(set_ups, 1u);
  EXPECT_EQ(Peek<uint16_t>(mode_ + 236), 3u);
  Call<uint32_t>(sym::InitPlayerRecord, Record(0));
  EXPECT_EQ(Peek<uint32_t>(Record(0) + 132), 256u);
  EXPECT_EQ(Peek<uint32_t>(Record(0) + 192), 0xFFFFFFFFu);
  // The game flow's own name reaches the same machine.
  Poke<uint16_t>(mode_ + 236, 9);
  // With the hold set, one call in state 9 leaves two traces that no earlier step produced: the
  // cleared record word and the held countdown.
  Poke<uint32_t>(mode_ + 284, 1);
  Poke<uint32_t>(Record(1) + 24, 5);
  EXPECT_EQ(Call<uint32_t>(sym::RunGameFlow), 1u);
  EXPECT_EQ(Peek<uint32_t>(Record(1) + 24), 0u);
  EXPECT_EQ(Peek<uint32_t>(mode_ + 280), kHeld);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelModeStateBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
