// The third character's player counters and small setters: the score-item
// tallies by mode word and flags with their tops and event crossings, the
// lowering of counters A and C, the counter reset and the restart set-up,
// the mode copies and the stage block's words, and which libraries carry
// them.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/players/ambrel_counters.h"
#include "generated/module/stage/ambrel_stage_setters.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Runs the recompiled routines against a hand-laid mode block and checks the words they leave
// behind. The fixture places a game block and one player record inside that block, links them, and
// swaps the event routine for a recorder. Most tests walk a table of rows: they seed the mode word
// and counters, call a routine by its symbol and compare memory. Rows of one test share the same
// memory, so a row must reseed whatever it reads or checks. The last suite repeats the set-up for
// the builds in AllBuilds() and compares both which routine stands at a symbol and what calling it
// does.
constexpr uint32_t kModeBlockSize = 2400;
// Both offsets count from the start of the mode block. Tests also touch words outside these two
// parts, such as +28 and +32 before the game block and +2296 behind the player words used here, so
// the whole block has to be allocated.
constexpr uint32_t kToGameBlock = 160;
constexpr uint32_t kFirstRecord = 1860;

class AmbrelCountersTest : public ModuleTest {
 protected:
  // The default argument gives TEST_F the default constructor it needs; the parameterised suite
  // below passes its own build instead.
  explicit AmbrelCountersTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    mode_block_ = Alloc(kModeBlockSize);
    game_ = mode_block_ + kToGameBlock;
    player_ = mode_block_ + kFirstRecord;
    // The tally and lowering calls pass only the player record, and AmbrelSetModeCopies passes no
    // address at all. The game block is therefore linked both from the record and from the global
    // pointer.
    Poke<uint32_t>(player_ + 148, game_);
    SetWord(sym::GameBlockPointer, game_);
    // The replacement only records its first argument, which the PowerPC calling convention passes
    // in r3: the event number.
    RegisterRoutine(ThisImage(), sym::SignalOneShotEvent,
                    [this](PPCContext& ctx, uint8_t*) { signalled_.push_back(static_cast<uint32_t>(ctx.r3)); });
    SetWord(sym::OneShotEnabled, 1);
    // The count must exceed the highest event used. With 60, events 52 and 53 are both inside the
    // table; the crossing test lowers it to 52 to shut event 52 out.
    SetWord(sym::OneShotCount, 60);
  }

  void SetMode(uint32_t mode) { Poke<uint32_t>(game_ + 84, mode); }
  void SetCounters(int32_t c, int32_t a) {
    Poke<int32_t>(player_ + 180, c);
    Poke<int32_t>(player_ + 184, a);
  }
  int32_t CounterC() { return Peek<int32_t>(player_ + 180); }
  int32_t CounterA() { return Peek<int32_t>(player_ + 184); }
  // Valid for kinds 0 to 3, at +164 to +176. Kind 4 would land on counter C at +180 and kind 5 on
  // counter A at +184.
  int32_t Tally(uint32_t kind) { return Peek<int32_t>(player_ + 164 + 4 * kind); }
  // Sets the mode word and picks the routine from the same number, so the two agree. The mode must
  // be 0 to 2, as it indexes the three routines unchecked.
  uint32_t TallyItem(uint32_t mode, uint32_t kind, uint32_t a, uint32_t b) {
    static const CodeSymbol kRoutines[] = {sym::TallyScoreItemMode0, sym::TallyScoreItemMode1,
                                           sym::TallyScoreItemMode2};
    SetMode(mode);
    return Call<uint32_t>(kRoutines[mode], player_, kind, a, b);
  }

  uint32_t mode_block_ = 0, game_ = 0, player_ = 0;
  std::vector<uint32_t> signalled_;
};

struct StepRow {
  const char* what;
  uint32_t mode, kind, flag_a, flag_b;
  int32_t tally_step, counter_step;
};

// The counters rise by the tally step times a value per kind: 1, 2, 5, 10 in mode 0; 1, 4, 8, 16
// in mode 1; 2, 5, 10, 20 in mode 2. For example, mode 1 kind 3 with both flags gives 4 * 16 = 64.
// Flag b alone earns the largest step in mode 0 only.
TEST_F(AmbrelCountersTest, EachModeStepsTheTallyAndBothCountersByItsFlags) {
  const StepRow rows[] = {
      {"mode 0, flag b alone: largest", 0, 1, 0, 1, 4, 8},
      {"mode 0, both flags: largest", 0, 3, 1, 1, 4, 40},
      {"mode 0, flag a: middle", 0, 2, 1, 0, 2, 10},
      {"mode 0, no flag: smallest", 0, 0, 0, 0, 1, 1},
      {"mode 1, both flags: largest", 1, 3, 1, 1, 4, 64},
      {"mode 1, flag b alone counts as none", 1, 1, 0, 1, 1, 4},
      {"mode 1, flag a: middle", 1, 2, 1, 0, 2, 16},
      {"mode 1, no flag", 1, 0, 0, 0, 1, 1},
      {"mode 2, both flags: largest", 2, 0, 1, 1, 4, 8},
      {"mode 2, flag a: middle", 2, 3, 1, 0, 2, 40},
      {"mode 2, flag b alone counts as none", 2, 1, 0, 1, 1, 5},
      {"mode 2, no flag", 2, 2, 0, 0, 1, 10},
  };
  for (const StepRow& row : rows) {
    SCOPED_TRACE(row.what);
    // All four tallies start at 100, so a step written to the wrong kind shows up as well as a
    // missing one.
    for (uint32_t k = 0; k < 4; ++k) Poke<int32_t>(player_ + 164 + 4 * k, 100);
    SetCounters(1000, 2000);
    EXPECT_EQ(TallyItem(row.mode, row.kind, row.flag_a, row.flag_b), 1u);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Tally(k), k == row.kind ? 100 + row.tally_step : 100) << k;
    EXPECT_EQ(CounterC(), 1000 + row.counter_step);
    EXPECT_EQ(CounterA(), 2000 + row.counter_step);
  }
  // None of the rows comes near an event mark, so an ordinary item must stay silent.
  EXPECT_TRUE(signalled_.empty());
}

struct CapRow {
  const char* what;
  uint32_t mode, kind, flag_a, flag_b;
  int32_t c_before, a_before, c_after, a_after;
};

// The sum is clamped, not refused: in mode 0, 9990 + 40 = 10030 is stored as 9999, while the other
// counter still takes its full 40.
TEST_F(AmbrelCountersTest, CountersAreHeldAtTheModesTopsAndOtherKindsChangeNothing) {
  const CapRow rows[] = {
      {"mode 0 counter C top", 0, 3, 1, 1, 9990, 0, 9999, 40},
      {"mode 0 counter A top", 0, 3, 1, 1, 0, 999990, 40, 999999},
      {"mode 1 counter C top", 1, 3, 1, 1, 9999, 0, 9999, 64},
      {"mode 1 counter A top", 1, 3, 1, 1, 0, 99990, 64, 99999},
      {"mode 2 counter C top", 2, 3, 1, 1, 29999, 0, 30000, 80},
      {"mode 2 counter A top", 2, 3, 1, 1, 0, 99999, 80, 99999},
      // Kinds 4 and 5 step nothing but still hold the counters at the tops.
      {"kind 4 holds a counter over the top", 1, 4, 1, 1, 12000, 5, 9999, 5},
      {"kind 5 leaves counters below the top", 1, 5, 1, 1, 12, 5, 12, 5},
      {"kind 6 changes nothing", 1, 6, 1, 1, 12000, 5, 12000, 5},
  };
  for (const CapRow& row : rows) {
    SCOPED_TRACE(row.what);
    for (uint32_t k = 0; k < 4; ++k) Poke<int32_t>(player_ + 164 + 4 * k, 0);
    SetCounters(row.c_before, row.a_before);
    // The return value tells whether the kind was accepted, not whether anything changed: kinds 4
    // and 5 return 1 without a step, and kind 6 returns 0 and skips even the clamp.
    EXPECT_EQ(TallyItem(row.mode, row.kind, row.flag_a, row.flag_b), row.kind <= 5 ? 1u : 0u);
    EXPECT_EQ(CounterC(), row.c_after);
    EXPECT_EQ(CounterA(), row.a_after);
    if (row.kind >= 4) {
      for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Tally(k), 0) << k;
    }
  }
}

struct CrossingRow {
  const char* what;
  uint32_t mode, kind, flag_a, flag_b;
  int32_t c_before, a_before, c_after, a_after;
  uint32_t hold;  // the event's hold word
  uint32_t count;  // the event count word
  bool signalled, pending;
};

// The event depends on the step over the mark, not on the new value alone: 99998 + 10 passes
// 100,000 and signals, while 100008 + 10 does not. Mode 2 watches counter C, whose top equals its
// mark, so the clamped 30,000 still counts as reached. Mode 1's tops of 9999 and 99999 keep its
// counters below both marks.
TEST_F(AmbrelCountersTest, CrossingAMarkRaisesTheModesEventOnce) {
  const CrossingRow rows[] = {
      {"mode 0: counter A reaches 100,000", 0, 3, 0, 0, 0, 99998, 10, 100008, 0, 60, true, false},
      {"mode 0: held event is left pending", 0, 3, 0, 0, 0, 99998, 10, 100008, 1, 60, false, true},
      {"mode 0: already past the mark", 0, 3, 0, 0, 0, 100008, 10, 100018, 0, 60, false, false},
      {"mode 0: the table holds no event 52", 0, 3, 0, 0, 0, 99998, 10, 100008, 0, 52, false, false},
      {"mode 2: below the mark", 2, 0, 1, 0, 29990, 0, 29994, 4, 0, 60, false, false},
      {"mode 2: capped at 30,000", 2, 0, 1, 1, 29995, 0, 30000, 8, 0, 60, true, false},
      {"mode 2: kind 5 crosses nothing", 2, 5, 1, 1, 29995, 0, 29995, 0, 0, 60, false, false},
      {"mode 1: no event", 1, 3, 1, 1, 9990, 99990, 9999, 99999, 0, 60, false, false},
  };
  for (const CrossingRow& row : rows) {
    SCOPED_TRACE(row.what);
    signalled_.clear();
    // Mode 0 uses event 52 and mode 2 event 53. Mode 1 rows share 53 merely to have words to
    // check; they expect no signal.
    const uint32_t event = row.mode == 0 ? 52 : 53;
    SetWord(sym::OneShotCount, row.count);
    // An event owns two words in the table: hold at 2 * event and pending at the next one, so
    // event 52 uses words 104 and 105. A set hold turns the signal into a pending mark.
    SetWord(sym::OneShotKeys, row.hold, 2 * event);
    SetWord(sym::OneShotKeys, 0, 2 * event + 1);
    SetCounters(row.c_before, row.a_before);
    TallyItem(row.mode, row.kind, row.flag_a, row.flag_b);
    EXPECT_EQ(CounterC(), row.c_after);
    EXPECT_EQ(CounterA(), row.a_after);
    EXPECT_EQ(signalled_, row.signalled ? std::vector<uint32_t>{event} : std::vector<uint32_t>{});
    EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * event + 1), row.pending ? 1u : 0u);
    // A second item past the mark raises nothing more.
    signalled_.clear();
    // In the row below the mark, this item moves counter C only from 29994 to 29998, so silence is
    // still right there.
    TallyItem(row.mode, row.kind, row.flag_a, row.flag_b);
    EXPECT_TRUE(signalled_.empty());
    SetWord(sym::OneShotKeys, 0, 2 * event);
  }
}

struct LowerRow {
  const char* what;
  // Chooses the counter under test. LowerCounterA takes no amount, so the amount column is unused
  // when this is true.
  bool counter_a;
  uint32_t mode;
  int32_t before, amount, after;
};

// Counter A falls by a fixed 55 and is floored at 0 in mode 0 only, so 40 becomes 0 there but -15
// in mode 1. Counter C is floored in all three modes: 3 - 10 ends at 0 in mode 0 and at 1 in modes
// 1 and 2.
TEST_F(AmbrelCountersTest, LoweringKeepsTheModesFloors) {
  const LowerRow rows[] = {
      {"A in mode 0 stops at 0", true, 0, 40, 0, 0},
      {"A in mode 0 falls by 55", true, 0, 100, 0, 45},
      {"A in mode 1 has no floor", true, 1, 40, 0, -15},
      {"A in mode 2 has no floor", true, 2, 0, 0, -55},
      {"C in mode 1 stops at 1", false, 1, 3, 10, 1},
      {"C in mode 2 stops at 1", false, 2, 3, 2, 1},
      {"C in mode 2 above the floor", false, 2, 30, 2, 28},
      {"C in mode 0 stops at 0", false, 0, 3, 10, 0},
      {"C in mode 0 reaching 1 stays 1", false, 0, 3, 2, 1},
  };
  for (const LowerRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetMode(row.mode);
    // The counter not being lowered holds 7, which shows that each routine leaves the other one
    // alone.
    SetCounters(row.counter_a ? 7 : row.before, row.counter_a ? row.before : 7);
    if (row.counter_a) {
      Call(sym::LowerCounterA, player_);
    } else {
      Call(sym::LowerCounterC, player_, row.amount);
    }
    EXPECT_EQ(row.counter_a ? CounterA() : CounterC(), row.after);
    EXPECT_EQ(row.counter_a ? CounterC() : CounterA(), 7);
  }
}

TEST_F(AmbrelCountersTest, TheResetClearsTheCountersButCounterA) {
  struct Row {
    uint32_t mode;
    int32_t c_before, c_after;
  };
  // Mode 0 clears counter C. Modes 1 and 2 keep it but raise anything below 1 to 1, so 500 stays
  // and both 0 and -3 become 1.
  const Row rows[] = {{0, 500, 0}, {1, 1, 1}, {2, 0, 1}, {2, 500, 500}, {1, -3, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    SetMode(row.mode);
    for (const uint32_t at : {12u, 52u, 128u, 164u, 168u, 172u, 176u, 188u, 196u, 200u}) {
      Poke<uint32_t>(player_ + at, 9);
    }
    // The word at +192 lies between cleared neighbours at +188 and +196 and must survive, so the
    // reset cannot be replaced by one block clear.
    Poke<uint32_t>(player_ + 192, 9);
    SetCounters(row.c_before, 777);
    Call(sym::ResetPlayerCounters, player_);
    for (const uint32_t at : {12u, 52u, 128u, 164u, 168u, 172u, 176u, 188u, 196u, 200u}) {
      EXPECT_EQ(Peek<uint32_t>(player_ + at), 0u) << at;
    }
    EXPECT_EQ(Peek<uint32_t>(player_ + 192), 9u);
    EXPECT_EQ(CounterC(), row.c_after);
    EXPECT_EQ(CounterA(), 777);
  }
}

// A pending result of 2 loads counter C from the restart record at +16 + 4 * mode and copies the
// record's +36 word into the game block. Mode 3 still gets that word but no start value, so
// counter C stays 50.
TEST_F(AmbrelCountersTest, TheRestartTakesTheStartValuesAfterAResult) {
  struct Row {
    const char* what;
    uint32_t mode, pending, selector;
    int32_t start_rule;
    int32_t c_after;
    uint32_t block_word;
    uint8_t start_byte;
  };
  const Row rows[] = {
      {"result pending 2, mode 1", 1, 2, 1, 6, 300, 0xABCD, 5},
      {"result pending 2, mode 2", 2, 2, 1, 0, 400, 0xABCD, 5},
      {"result pending 2, mode 0", 0, 2, 1, 0, 200, 0xABCD, 5},
      {"no result: counter C as the reset left it", 1, 0, 0, 0, 50, 0x1111, 5},
      {"selector 0 and start rule 6 clear the start byte", 2, 0, 0, 6, 50, 0x1111, 0},
      {"start rule 6 with selector 1 keeps it", 2, 0, 1, 6, 50, 0x1111, 5},
      {"a mode word past 2 takes no start values", 3, 2, 0, 6, 50, 0xABCD, 5},
  };
  // The restart record and the start rows are the play-kind table and the
  // course table that the other libraries' player resets read.
  const uint32_t restart = Addr(sym::PlayKindTable);
  Poke<int32_t>(restart + 16, 200);
  Poke<int32_t>(restart + 20, 300);
  Poke<int32_t>(restart + 24, 400);
  Poke<uint32_t>(restart + 36, 0xABCD);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetMode(row.mode);
    Poke<uint32_t>(mode_block_ + 2296, row.pending);
    Poke<uint32_t>(game_ + 92, row.selector);
    Poke<uint32_t>(game_ + 112, 0x1111);
    // The other rows get rule 6, the value that clears the start byte under selector 0. In the
    // no-result row with rule 0, reading the wrong course row would therefore clear the byte and
    // fail.
    for (uint32_t m = 0; m < 3; ++m) {
      Poke<int32_t>(Addr(sym::CourseTable) + 24 * m + 20, m == row.mode ? row.start_rule : 6);
    }
    Poke<uint8_t>(player_ + 7, 5);
    // A nonzero tally shows that the restart also performs the counter reset.
    Poke<uint32_t>(player_ + 164, 9);
    SetCounters(50, 777);
    Call(sym::AmbrelRestartPlayerRecord, player_, game_);
    EXPECT_EQ(Peek<uint32_t>(player_ + 164), 0u);
    EXPECT_EQ(CounterC(), row.c_after);
    EXPECT_EQ(CounterA(), 777);
    EXPECT_EQ(Peek<uint32_t>(game_ + 112), row.block_word);
    EXPECT_EQ(Peek<uint8_t>(player_ + 7), row.start_byte);
  }
}

TEST_F(AmbrelCountersTest, TheSettersWriteTheModeCopiesAndTheStageBlock) {
  Call(sym::AmbrelSetModeCopies, 2u);
  EXPECT_EQ(Peek<uint32_t>(mode_block_ + 28), 2u);
  EXPECT_EQ(Peek<uint32_t>(mode_block_ + 32), 2u);

  const uint32_t stage = Addr(sym::StageWorkBlock);
  // The word at +188 is left out because it takes the argument, not zero.
  for (const uint32_t at : {176u, 180u, 184u}) Poke<uint32_t>(stage + at, 9);
  Call(sym::AmbrelResetStageWords, 25u);
  EXPECT_EQ(Peek<uint32_t>(stage + 176), 0u);
  EXPECT_EQ(Peek<uint32_t>(stage + 180), 0u);
  EXPECT_EQ(Peek<uint32_t>(stage + 184), 0u);
  EXPECT_EQ(Peek<uint32_t>(stage + 188), 25u);

  Call(sym::RaiseStageWorkFlag);
  EXPECT_EQ(Peek<uint16_t>(stage + 18), 1u);

  // The first and last valid layers are tried. Layers are 212 bytes apart from +64, so entry 3
  // starts at +700.
  for (const uint32_t entry : {0u, 3u}) {
    Call(sym::InitStageWorkEntry, entry);
    const uint32_t at = stage + 64 + 212 * entry;
    EXPECT_EQ(Peek<uint32_t>(at + 48), 1u) << entry;
    EXPECT_EQ(Peek<uint32_t>(at + 64), 0x15300000u) << entry;
    EXPECT_EQ(Peek<uint32_t>(at + 80), 0x01400000u) << entry;
  }
  // An index past the four layers writes nothing: entry 4's words would
  // lie behind the block (+960, +976, +992).
  for (const uint32_t at : {960u, 976u, 992u}) Poke<uint32_t>(stage + at, 0x5A5A5A5A);
  Call(sym::InitStageWorkEntry, 4u);
  // As a signed number this index is -1, which would pass a plain "less than 4" test, so the bound
  // has to hold for unsigned values.
  Call(sym::InitStageWorkEntry, 0xFFFFFFFFu);
  for (const uint32_t at : {960u, 976u, 992u}) EXPECT_EQ(Peek<uint32_t>(stage + at), 0x5A5A5A5Au) << at;
}

// The libraries: the third character's counters at the tally and segment
// reset symbols and its setters in its own libraries only.
class AmbrelCountersBuildTest : public AmbrelCountersTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
  // used here.
  AmbrelCountersBuildTest() : AmbrelCountersTest(*GetParam()) {}
};

TEST_P(AmbrelCountersBuildTest, OnlyTheThirdCharactersLibrariesCountItsWay) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (const CodeSymbol setter : {sym::RaiseStageWorkFlag, sym::InitStageWorkEntry}) {
    EXPECT_EQ(ThisImage().RoutineOf(setter) != nullptr, ambrel);
  }
  // Its last course setter and its reset of the first layer run at the
  // shared setters' symbols: both mode copies take course 2, where the
  // others' demo variant takes 1; the layer starts at the row given, where
  // the others' takes no row and starts at the fixed one.
  const RecompiledFunction mode_copies = &xrt::kit::Entry<&AmbrelSetModeCopies, &ThisImage>;
  const RecompiledFunction stage_words = &xrt::kit::Entry<&AmbrelResetStageWords, &ThisImage>;
  // Comparing the two truth values checks both directions: the routine must be present in this
  // character's builds and absent from the others.
  EXPECT_EQ(ThisImage().RoutineOf(sym::SetLastCourse) == mode_copies, ambrel);
  EXPECT_EQ(ThisImage().RoutineOf(sym::ResetLayer0Position) == stage_words, ambrel);
  Call(sym::SetLastCourse, 2u);
  if (ambrel) {
    EXPECT_EQ(Peek<uint32_t>(mode_block_ + 28), 2u);
    EXPECT_EQ(Peek<uint32_t>(mode_block_ + 32), 2u);
  } else {
    // The other libraries ignore the 2 passed in and write their own 1 to a different table.
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::RankingCategoryWords) + 4), 1u);
  }
  Call(sym::ResetLayer0Position, 25u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageWorkBlock) + 188), ambrel ? 25u : 0x0A000000u);
  for (const CodeSymbol shared : {sym::TallyScoreItemMode0, sym::TallyScoreItemMode1, sym::TallyScoreItemMode2,
                                  sym::LowerCounterA, sym::LowerCounterC, sym::ResetPlayerCounters,
                                  sym::AmbrelRestartPlayerRecord}) {
    // Every build has some routine at these symbols, so presence alone does not tell whose it is.
    // The checks below settle that by comparing the entry and by running an item.
    EXPECT_NE(ThisImage().RoutineOf(shared), nullptr);
  }
  // The restart set-up is what the segment start's player walker runs for
  // each player; the third character's libraries have no respawn of their
  // own record.
  EXPECT_EQ((ThisImage().RoutineOf(sym::ResetPlayerForSegment) ==
             &xrt::kit::Entry<&AmbrelRestartPlayerRecord, &ThisImage>),
            ambrel);
  EXPECT_EQ(ThisImage().RoutineOf(sym::RespawnPlayer) == nullptr, ambrel);
  // A mode-1 kind-1 item with flag a: the third character's counters rise
  // by 8 and its tally by 2; the other libraries' routines leave counters A
  // and C (their own words at +180 and +184) alone.
  SetMode(1);
  // Different start values keep the counters apart: 2 * 4 = 8 gives 108 and 208, and a swap of the
  // two would be seen.
  SetCounters(100, 200);
  Poke<int32_t>(player_ + 168, 0);
  Call<uint32_t>(sym::TallyScoreItemMode1, player_, 1u, 1u, 0u);
  EXPECT_EQ(CounterC(), ambrel ? 108 : 100);
  EXPECT_EQ(CounterA(), ambrel ? 208 : 200);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelCountersBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
