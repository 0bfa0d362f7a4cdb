// The player event runner: the player it picks, the entry each start gives
// it, the countdown and calls of its entries, its removal (with the mends
// for a runner without a player or an entry) and the words it reads in each
// library.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/tests/object_units_fixture.h"

namespace orvane::module {
namespace event_runner_tests {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// Work-area words.
constexpr uint32_t kState = 0, kDelay = 4, kEntriesLeft = 8, kEntry = 12, kSlot = 16, kStage = 20;

struct EntryCall {
  uint32_t routine, r3;
};

class RunnerTest : public ObjectUnitTest {
 protected:
  explicit RunnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ObjectUnitTest(build) {
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& c, uint8_t*) {
      c.r3 = running_.count(static_cast<uint32_t>(c.r3)) ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::EventTableLookupB, [this](PPCContext& c, uint8_t*) {
      looked_up_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = inactive_.count(static_cast<uint32_t>(c.r3)) ? 0 : 1;
    });
    for (uint32_t& r : routines_) {
      r = NewRoutine([this, &r](PPCContext& c, uint8_t*) { calls_.push_back({r, static_cast<uint32_t>(c.r3)}); });
    }
  }

  uint32_t Player(uint32_t slot) { return game_block_ + Build().player_block_a + slot * (Build().player_block_b - Build().player_block_a); }
  // A player in play whose ship task runs, of kind `kind`.
  void Join(uint32_t slot, uint8_t kind) {
    const uint32_t p = Player(slot), ship = Alloc(64);
    Poke<uint8_t>(p, 1);
    Poke<int8_t>(p + 1, static_cast<int8_t>(slot));
    Poke<uint8_t>(p + 8, kind);
    Poke<uint32_t>(p + 128, ship);
    Poke<uint32_t>(ship + 52 + 4 * slot, 40 + slot);
    running_.insert(40 + slot);
  }
  void SetKind(uint32_t slot, uint8_t kind) { Poke<uint8_t>(Player(slot) + 8, kind); }
  void SetChoiceMode(uint32_t mode) {
    const uint32_t lower = Build().late_words_shift;
    Poke<uint32_t>(Addr(sym::SceneContext) + 328 - lower, mode);
  }
  uint32_t Entry(uint32_t index) { return Addr(sym::PlayerEventEntries) + 16 * index; }
  void SetEntry(uint32_t index, int32_t delay, uint32_t object_routine, uint32_t player_routine, int32_t offset) {
    Poke<int32_t>(Entry(index), delay);
    Poke<uint32_t>(Entry(index) + 4, object_routine);
    Poke<uint32_t>(Entry(index) + 8, player_routine);
    Poke<int32_t>(Entry(index) + 12, offset);
  }
  void Init(uint32_t spawn_word) {
    Poke<uint32_t>(object_ + 32, spawn_word);
    SetUp(sym::InitPlayerEventRunner);
  }
  // A runner set up by hand, for the libraries whose set-up is their own.
  void Place(int32_t slot, uint32_t entry, int32_t entries) {
    Poke<uint32_t>(object_ + 2304, work_);
    SetWorkWord(kSlot, static_cast<uint32_t>(slot));
    SetWorkWord(kEntry, entry);
    SetWorkWord(kEntriesLeft, static_cast<uint32_t>(entries));
    SetWorkWord(kStage, game_block_);
  }
  void Update() { Call(sym::UpdatePlayerEventRunner, object_); }

  std::set<uint32_t> running_, inactive_;
  std::vector<uint32_t> looked_up_;
  std::vector<EntryCall> calls_;
  uint32_t routines_[3] = {};
};

struct FindCase {
  const char* name;
  uint32_t mode, choice;
  bool join0, join1;
  uint8_t kind0, kind1;
  bool stopped0, held0;  // slot 0's ship task ended, its events held
  int32_t slot;
  uint32_t kind;
};

const FindCase kFindCases[] = {
    {"ChoiceModeMatchesTheSecond", 2, 1, false, false, 0, 1, false, false, 1, 1},
    {"ChoiceModeMatchesTheFirst", 2, 0, false, false, 0, 0, false, false, 0, 0},
    {"ChoiceModeWithoutAMatchKeepsTheLastKind", 2, 0, false, false, 1, 1, false, false, -1, 1},
    {"FirstJoinedActivePlayer", 0, 1, true, true, 1, 0, false, false, 0, 1},
    {"AnAbsentFirstPlayerIsPassed", 0, 0, false, true, 1, 1, false, false, 1, 1},
    {"AnEndedShipTaskIsPassed", 0, 0, true, true, 0, 1, true, false, 1, 1},
    {"HeldEventsArePassed", 0, 0, true, true, 0, 1, false, true, 1, 1},
    {"NobodyInPlay", 1, 0, false, false, 1, 1, false, false, -1, 0},
};

class FindEventPlayerTest : public RunnerTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindEventPlayerTest, PicksThePlayer) {
  const FindCase& k = GetParam();
  SetChoiceMode(k.mode);
  if (k.join0) Join(0, k.kind0);
  if (k.join1) Join(1, k.kind1);
  SetKind(0, k.kind0);
  SetKind(1, k.kind1);
  if (k.stopped0) running_.erase(40);
  if (k.held0) Poke<uint32_t>(Player(0) + 136, 1);
  SetWorkWord(kStage, game_block_);
  const uint32_t words = Words({kNone, kNone});
  Call(sym::FindEventPlayer, work_, words, words + 4, k.choice);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(words + 4)), k.slot);
  EXPECT_EQ(Peek<uint32_t>(words), k.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindEventPlayerTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
  const char* name;
  uint32_t spawn_word, mode;
  uint8_t kind;
  uint32_t entry;  // kNone: no entry
  int32_t entries;
};

const StartCase kStartCases[] = {
    {"FirstKind", 0, 0, 0, 0, 1},
    {"SecondKind", 0, 0, 1, 1, 1},
    {"ChoiceModePair", 0, 2, 0, 2, 2},
    {"ThirdKindHasNoEntry", 0, 0, 2, kNone, 0},
    {"RandomChoiceFirstKind", 1, 0, 0, 4, 1},
    {"RandomChoiceSecondKind", 1, 0, 1, 5, 1},
    {"OtherSpawnWordHasNoEntry", 7, 0, 0, kNone, 0},
};

class RunnerStartTest : public RunnerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RunnerStartTest, TakesTheEntryOfItsStart) {
  const StartCase& k = GetParam();
  SetChoiceMode(k.mode);
  Join(0, k.kind);
  Join(1, k.kind);
  Init(k.spawn_word);
  EXPECT_EQ(WorkWord(kStage), game_block_);
  EXPECT_EQ(WorkWord(kState), 0u);
  EXPECT_EQ(WorkWord(kEntry), k.entry == kNone ? 0 : Entry(k.entry));
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kEntriesLeft)), k.entries);
  EXPECT_EQ(WorkWord(kSlot), 0u);
  // The random start takes one draw for its choice.
  EXPECT_EQ(WordAt(sym::RandomSeed), k.spawn_word == 1 ? kSeed * 1103515245u + 12345u : kSeed);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunnerStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The random start's choice is bit 0 of its draw: in the choice mode it
// picks the player of that kind.
TEST_F(RunnerTest, TheRandomStartPicksByItsDraw) {
  SetChoiceMode(2);
  SeedDraws d{kSeed};
  const uint32_t choice = d() & 1;
  SetKind(0, static_cast<uint8_t>(1 - choice));
  SetKind(1, static_cast<uint8_t>(choice));
  Init(1);
  EXPECT_EQ(WorkWord(kSlot), 1u);
  EXPECT_EQ(WorkWord(kEntry), Entry(choice == 0 ? 4 : 5));
}

TEST_F(RunnerTest, WaitsTheDelayThenRunsTheEntryAndGoes) {
  Join(0, 0);
  SetEntry(0, 2, routines_[0], 0, 0);
  Init(0);
  for (int frame = 1; frame <= 2; ++frame) {
    Update();
    EXPECT_TRUE(calls_.empty()) << frame;
    EXPECT_EQ(WorkWord(kState), 1u);
  }
  Update();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].routine, routines_[0]);
  EXPECT_EQ(calls_[0].r3, object_);
  EXPECT_TRUE(Enlisted());
}

TEST_F(RunnerTest, AZeroDelayRunsOnTheFirstUpdate) {
  Join(0, 1);
  SetEntry(1, 0, routines_[1], 0, 0);
  Init(0);
  Update();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].routine, routines_[1]);
}

// The choice mode's pair: a player routine for the slot one on, then an
// object routine after the second entry's own delay.
TEST_F(RunnerTest, ThePairRunsBothEntriesInTurn) {
  SetChoiceMode(2);
  SetKind(0, 0);
  SetEntry(2, 0, routines_[2], routines_[0], 1);
  SetEntry(3, 1, routines_[1], 0, 0);
  Init(0);
  Update();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].routine, routines_[0]);
  EXPECT_EQ(calls_[0].r3, 1u);
  EXPECT_EQ(looked_up_, std::vector<uint32_t>{Player(1)});
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(WorkWord(kEntry), Entry(3));
  Update();
  EXPECT_EQ(calls_.size(), 1u);
  Update();
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].routine, routines_[1]);
  EXPECT_EQ(calls_[1].r3, object_);
  EXPECT_TRUE(Enlisted());
}

struct GoCase {
  const char* name;
  int32_t slot;
  bool with_entry;
  bool stopped;   // the stop words set
  bool inactive;  // the entry's player no longer in play
};

const GoCase kGoCases[] = {
    {"NoPlayerWasFound", -1, true, false, false},
    {"NoEntryWasFound", 0, false, false, false},
    {"TheStageStopsTheRunner", 0, true, true, false},
    {"TheEntrysPlayerHasLeft", 0, true, false, true},
};

class RunnerGoesTest : public RunnerTest, public ::testing::WithParamInterface<GoCase> {};

// Each of these runners goes on its first update without calling anything.
TEST_P(RunnerGoesTest, GoesWithoutACall) {
  const GoCase& k = GetParam();
  SetEntry(0, 0, 0, routines_[0], 0);
  Place(k.slot, k.with_entry ? Entry(0) : 0, 1);
  if (k.stopped) {
    SetGameWord(1864, 2);
    SetGameWord(1896, 1);
  }
  if (k.inactive) inactive_.insert(Player(0));
  Update();
  EXPECT_TRUE(Enlisted());
  EXPECT_TRUE(calls_.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RunnerGoesTest, ::testing::ValuesIn(kGoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, OnlyBothStopWordsStopTheRunner) {
  SetEntry(0, 5, routines_[0], 0, 0);
  Place(0, Entry(0), 1);
  SetGameWord(1864, 2);
  Update();
  SetGameWord(1864, 1);
  SetGameWord(1896, 1);
  Update();
  EXPECT_FALSE(Enlisted());
}

struct RunnerLayout {
  const BuildDescriptor* build;
  uint32_t player_a, player_stride, stop_mode, stop_hold, choice_mode;
  // What spawn word 0 starts for a player of kind 0 outside the choice
  // mode: the first character's normal module always takes the pair.
  uint32_t first_entry, first_entries;
};

const RunnerLayout kLayouts[] = {
    {&kSelaRuzareraBuild, 1452, 196, 1864, 1896, 328, 0, 1},
    {&kSelaNormalBuild, 1712, 868, 3452, 3484, 328, 2, 2},
    {&kTamoRuzareraBuild, 1448, 196, 1860, 1888, 324, 0, 1},
    {&kTamoNormalBuild, 1448, 196, 1860, 1888, 324, 0, 1},
    {&kAmbrelRuzareraBuild, 1700, 216, 2136, 2168, 324, 0, 1},
    {&kAmbrelNormalBuild, 1700, 216, 2136, 2168, 324, 0, 1},
    {&kVostikRuzareraBuild, 1448, 196, 1844, 1872, 324, 0, 1},
    {&kVostikNormalBuild, 1448, 196, 1844, 1872, 324, 0, 1},
};

class RunnerBuilds : public RunnerTest, public ::testing::WithParamInterface<RunnerLayout> {
 protected:
  RunnerBuilds() : RunnerTest(*GetParam().build) {}
};

TEST_P(RunnerBuilds, ReadsItsLibrarysWords) {
  const RunnerLayout& l = GetParam();
  // The choice mode picks slot 1 by its kind byte at the library's offset.
  Poke<uint32_t>(Addr(sym::SceneContext) + l.choice_mode, 2);
  Poke<uint8_t>(game_block_ + l.player_a + 8, 1);
  Poke<uint8_t>(game_block_ + l.player_a + l.player_stride + 8, 0);
  SetWorkWord(kStage, game_block_);
  const uint32_t words = Words({kNone, kNone});
  Call(sym::FindEventPlayer, work_, words, words + 4, 0u);
  EXPECT_EQ(Peek<uint32_t>(words + 4), 1u);

  // Its stop words.
  SetEntry(0, 5, routines_[0], 0, 0);
  Place(1, Entry(0), 1);
  SetGameWord(l.stop_mode, 2);
  SetGameWord(l.stop_hold, 1);
  Update();
  EXPECT_TRUE(Enlisted());

  // Every library's set-up picks its player through the finder's symbol,
  // where a library may run a finder of its own: here one that answers
  // slot 1 of kind 0, whom the library's own finder would not find.
  std::vector<uint32_t> finds;
  RegisterRoutine(ThisImage(), sym::FindEventPlayer, [this, &finds](PPCContext& c, uint8_t*) {
    finds.push_back(static_cast<uint32_t>(c.r3));
    Poke<uint32_t>(static_cast<uint32_t>(c.r4), 0);
    Poke<uint32_t>(static_cast<uint32_t>(c.r5), 1);
  });
  Poke<uint32_t>(Addr(sym::SceneContext) + l.choice_mode, 0);
  Init(0);
  EXPECT_EQ(finds, std::vector<uint32_t>{work_});
  EXPECT_EQ(WorkWord(kSlot), 1u);
  EXPECT_EQ(WorkWord(kEntry), Entry(l.first_entry));
  EXPECT_EQ(WorkWord(kEntriesLeft), l.first_entries);
  EXPECT_EQ(Slot(64), Addr(sym::UpdatePlayerEventRunner));
  EXPECT_EQ(Slot(84), Addr(sym::EmptyRoutinePlayerEventRunner));
}

INSTANTIATE_TEST_SUITE_P(Builds, RunnerBuilds, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace event_runner_tests
}  // namespace orvane::module
