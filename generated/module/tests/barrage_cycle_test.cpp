// The barrage cycle's stages one by one: the roots' barrage memory, side
// word, move, pulse and cover fire; the barrage's timeline of stream fire,
// bursts, volleys and hand-over; the shifts and alternative shifts with
// their wait on the unit's shift flag; the finale choice and the finales;
// the per-library differences; stages without task memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/barrage_cycle_fixture.h"

namespace orvane::module {
namespace {

using WordList = std::vector<uint32_t>;
using Frames = std::vector<int>;

constexpr uint32_t kCentreX = 0x780000, kCentreY = 0x1680000;

struct Variant {
  CodeSymbol root, barrage, stream, burst, volley, shift_setup, shift, alt_shift, shift_fire, spawn;
  bool spawns;
};
const Variant kVariants[3] = {
    {sym::PatternCycleRoot0, sym::PatternCycleBarrage0, sym::CycleStreamFire0, sym::CycleBurst0, sym::CycleVolley0,
     sym::PatternCycleShiftSetup0, sym::PatternCycleShift0, sym::PatternCycleShiftAlt0, sym::CycleShiftFire0,
     sym::CycleShiftSpawn1, false},
    {sym::PatternCycleRoot1, sym::PatternCycleBarrage1, sym::CycleStreamFire1, sym::CycleBurst1, sym::CycleVolley1,
     sym::PatternCycleShiftSetup1, sym::PatternCycleShift1, sym::PatternCycleShiftAlt1, sym::CycleShiftFire1,
     sym::CycleShiftSpawn1, true},
    {sym::PatternCycleRoot2, sym::PatternCycleBarrage2, sym::CycleStreamFire2, sym::CycleBurst2, sym::CycleVolley2,
     sym::PatternCycleShiftSetup2, sym::PatternCycleShift2, sym::PatternCycleShiftAlt2, sym::CycleShiftFire2,
     sym::CycleShiftSpawn2, true},
};

// ---- Roots ----

struct RootRow {
  uint32_t variant;
  bool players;
  std::vector<int32_t> memory;  // words 0 to 12 after the root
};

class CycleRootTest : public BarrageCycleTest, public ::testing::WithParamInterface<RootRow> {};

TEST_P(CycleRootTest, FillsTheBarrageMemoryMovesPulsesAndTurnsIntoTheBarrage) {
  const RootRow& row = GetParam();
  const Variant& v = kVariants[row.variant];
  SetPlayers(row.players);
  SetWord(sym::RandomSeed, 0x1234);
  // The fields the root leaves alone keep what the memory held.
  StartWithMemory(v.root, std::vector<int32_t>(13, -7));
  Step();
  EXPECT_EQ(WorkWord(kSide), 1);
  EXPECT_EQ(MemoryOf(v.barrage, 13), row.memory);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskMoveToC));
  EXPECT_EQ(moves_[0].words, (WordList{2, kCentreX, kCentreY}));
  // The bit of the seed's own step: bit 16 of the new seed.
  const uint32_t seed = SeedAfter(0x1234, 1);
  EXPECT_EQ(Seed(), seed);
  const uint32_t pulse = ((seed >> 16) & 1) + 1;
  EXPECT_EQ(WordsOf(sym::StartPulseCounter, 3), (std::vector<WordList>{{pulse, 0, kCentreY}}));
  EXPECT_EQ(ManagersOf(sym::StartPulseCounter), (std::vector<uint32_t>{manager_}));
  if (row.variant == 2) {
    // The cover fire gets the same block; its handle is kept.
    EXPECT_EQ(WordsOf(sym::CycleCoverFire2, 3), (std::vector<WordList>{{pulse, 0, kCentreY}}));
  } else {
    EXPECT_TRUE(TasksOf(sym::CycleCoverFire2).empty());
  }
  // The unit's next root turns the side word back to 0.
  StartCycle(v.root);
  Step();
  EXPECT_EQ(WorkWord(kSide), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, CycleRootTest,
    ::testing::Values(
        // +12, +32 and +36 are left as they were; +40 is variant 2's cover
        // fire handle (the first probe handle).
        RootRow{2, true, {0, 0, 2, -7, 32, 64, 6, 4, -7, -7, 101, 16, 0}},
        RootRow{2, false, {0, 0, 2, -7, 32, 64, 3, 6, -7, -7, 101, 16, 0}},
        RootRow{1, true, {0, 0, 2, -7, 32, 64, 2, 16, -7, -7, 16, 0, -7}},
        RootRow{1, false, {0, 0, 2, -7, 32, 64, 2, 16, -7, -7, 16, 0, -7}},
        RootRow{0, false, {0, 0, 2, -7, 32, 64, 2, 16, -7, -7, 16, 0, -7}}),
    [](const auto& info) {
      return "Variant" + std::to_string(info.param.variant) + (info.param.players ? "Set" : "Clear");
    });

// The root's move to the centre is kept back while the last move ordered
// is still a move to a point.
TEST_F(BarrageCycleTest, TheRootKeepsAMoveUnderWay) {
  struct Row {
    CodeSymbol last_started;
    size_t moves;
  };
  for (const Row& row : {Row{sym::StartMainTaskMoveToC, 0}, Row{sym::MainTaskHoverAtPoint, 1}}) {
    moves_.clear();
    Manager()->main.initial = Addr(row.last_started);
    const uint32_t handle = StartCycle(sym::PatternCycleRoot1);
    Step();
    EXPECT_EQ(moves_.size(), row.moves);
    Call(sym::KillTask5, manager_, handle);
  }
}

// ---- Barrages ----

// The root's values for a row's variant (the set byte's for variant 2).
std::vector<int32_t> RootValues(uint32_t variant, bool players) {
  if (variant == 2) return {0, 0, 2, 0, 32, 64, players ? 6 : 3, players ? 4 : 6, 0, 0, 0, 16, 0};
  return {0, 0, 2, 0, 32, 64, 2, 16, 0, 0, 16, 0};
}

struct BarrageRow {
  const BuildDescriptor* build;
  uint32_t variant;
  bool players;
  WordList first_burst, second_burst, volley, closing;
};

std::string BarrageRowName(const ::testing::TestParamInfo<BarrageRow>& info) {
  std::string name = info.param.build->library;
  for (char& ch : name) {
    if (ch == '_') ch = 'X';
  }
  return name + "Variant" + std::to_string(info.param.variant) + (info.param.players ? "Set" : "Clear");
}

class CycleBarrageTest : public BarrageCycleTest, public ::testing::WithParamInterface<BarrageRow> {
 protected:
  CycleBarrageTest() : BarrageCycleTest(*GetParam().build) {}
};

// Stream fire on the first call; the first burst on the 57th call in state
// 10 with a pulse on the 24th; the volley at once when the burst has ended;
// the second burst 161 calls later with a pulse on the 96th; the closing
// volley on the 17th call in state 30 with the side move and the stream
// fire's stop; the shift set-up once the closing volley has ended.
TEST_P(CycleBarrageTest, FiresItsBarrageAndHandsOverToTheShift) {
  const BarrageRow& row = GetParam();
  const Variant& v = kVariants[row.variant];
  SetPlayers(row.players);
  SetWorkWord(kSide, 1);
  const bool base = row.build == &kSelaRuzareraBuild;
  const uint32_t handle = StartWithMemory(v.barrage, RootValues(row.variant, row.players || !base));
  if (row.variant == 2) Poke<uint32_t>(BlockOf<uint8_t>(v.barrage).address() + 40, 77);  // the cover fire
  StepUntil([&] { return !Pool5Has(v.barrage); });
  EXPECT_EQ(frame_, 240);
  EXPECT_EQ(FramesOf(v.stream), (Frames{1}));
  EXPECT_EQ(FramesOf(v.burst), (Frames{58, 220}));
  EXPECT_EQ(WordsOf(v.burst, 2), (std::vector<WordList>{row.first_burst, row.second_burst}));
  EXPECT_EQ(FramesOf(v.volley), (Frames{59, 238}));
  EXPECT_EQ(WordsOf(v.volley, 4), (std::vector<WordList>{row.volley, row.closing}));
  // The effects come before each volley, B's then A's.
  EXPECT_EQ(FramesOf(sym::StartAnimCountUpA), (Frames{59, 238}));
  EXPECT_EQ(FramesOf(sym::StartAnimCountUpB), (Frames{59, 238}));
  std::vector<uint32_t> effects;
  for (const auto& s : tasks_) {
    if (s.routine == Addr(sym::StartAnimCountUpA) || s.routine == Addr(sym::StartAnimCountUpB)) {
      effects.push_back(s.routine);
    }
  }
  const uint32_t first = Addr(sym::StartAnimCountUpA), second = Addr(sym::StartAnimCountUpB);
  EXPECT_EQ(effects, (std::vector<uint32_t>{first, second, first, second}));
  EXPECT_EQ(FramesOf(sym::StartPulseCounter), (Frames{25, 155, 240}));
  for (const WordList& w : WordsOf(sym::StartPulseCounter, 2)) EXPECT_EQ(w, (WordList{2, 0}));
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].frame, 238);
  EXPECT_EQ(moves_[0].words, (WordList{0, 0xC80000, 0x1540000}));
  ASSERT_EQ(CallsOf(sym::MarkTask30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::MarkTask30)[0].r[1], TasksOf(v.stream)[0].handle);
  EXPECT_EQ(LastStarted5(), Addr(v.shift_setup));
  EXPECT_EQ(WorkWord(kBarrageDone), 1);
  const auto kills = ArgumentsOf(sym::KillTask30, 2);
  EXPECT_EQ(kills, row.variant == 2 ? (std::vector<WordList>{{manager_, 77}}) : std::vector<WordList>{});
  (void)handle;
}

std::vector<BarrageRow> BarrageRows() {
  std::vector<BarrageRow> rows;
  for (const BuildDescriptor* build : AllBuilds()) {
    const bool base = build == &kSelaRuzareraBuild;
    const bool vostik = std::string(build->library).find("vostik") != std::string::npos;
    for (bool players : {true, false}) {
      const bool easy = base && !players;
      rows.push_back({build, 2, players, easy ? WordList{3, 6} : WordList{6, 4}, easy ? WordList{4, 8} : WordList{6, 8},
                      {32, 2, 0, easy ? 24u : 8u}, easy ? WordList{0, 6, 1, 22} : WordList{0, 6, 4, 6}});
      rows.push_back({build, 1, players, {2, 16}, {4, 12}, {32, 2, 0, 8}, {0, 6, 4, 6}});
      rows.push_back({build, 0, players, {2, 16}, {4, 12}, {32, 2, 0, 8}, {0, 6, vostik ? 8u : 4u, 6}});
    }
  }
  return rows;
}
INSTANTIATE_TEST_SUITE_P(Libraries, CycleBarrageTest, ::testing::ValuesIn(BarrageRows()), BarrageRowName);

// States 20 and 40 wait for the burst and the closing volley; a burst that
// could not be started lets state 20 pass on the next call; the closing
// move goes to x 40.0 with the side word 0.
TEST_F(BarrageCycleTest, TheBarrageWaitsForItsBurstsAndClosingVolley) {
  struct Row {
    int burst_life, closing_life;
    bool refused;
    int second_burst, end;
  };
  for (const Row& row : {Row{0, 0, false, 220, 240}, Row{10, 0, false, 230, 260}, Row{0, 5, false, 220, 245},
                         Row{0, 0, true, 220, 240}}) {
    Reset();
    lifetimes_.clear();
    refused_.clear();
    lifetimes_[Addr(sym::CycleBurst1)] = row.burst_life;
    if (row.refused) refused_.insert(Addr(sym::CycleBurst1));
    // Only the closing volley lives on.
    StartWithMemory(sym::PatternCycleBarrage1, RootValues(1, true));
    StepUntil([&] { return TasksOf(sym::CycleVolley1).size() == 1; });
    lifetimes_[Addr(sym::CycleVolley1)] = row.closing_life;
    StepUntil([&] { return !Pool5Has(sym::PatternCycleBarrage1); });
    EXPECT_EQ(FramesOf(sym::CycleBurst1).at(1), row.second_burst);
    EXPECT_EQ(frame_, row.end);
    EXPECT_EQ(moves_.at(0).words, (WordList{0, 0x280000, 0x1540000}));
  }
}

// A hand-over into a full pool: the barrage still ends, and the cycle with
// it.
TEST_F(BarrageCycleTest, AHandOverIntoAFullPoolEndsTheCycle) {
  StartWithMemory(sym::PatternCycleBarrage0, {50, 0});
  for (int i = 0; i < 4; ++i) StartCycle(sym::StartMainTaskMoveToC);
  Step();
  EXPECT_FALSE(Pool5Has(sym::PatternCycleBarrage0));
  EXPECT_FALSE(Pool5Has(sym::PatternCycleShiftSetup0));
  EXPECT_EQ(WorkWord(kBarrageDone), 1);
}

// ---- Stages without task memory ----

// A stage that sets up task memory and gets none writes nothing, starts
// nothing and ends its task.
TEST_F(BarrageCycleTest, ASetUpWithoutTaskMemoryEndsItsTask) {
  const CodeSymbol setups[] = {sym::PatternCycleRoot2,         sym::PatternCycleRoot1,
                               sym::PatternCycleRoot0,         sym::PatternCycleShiftSetup2,
                               sym::PatternCycleShiftSetup1,   sym::PatternCycleShiftSetup0,
                               sym::PatternCycleFinaleSetup2A, sym::PatternCycleFinaleSetup2B,
                               sym::PatternCycleFinaleSetup1,  sym::PatternCycleFinaleSetup0,
                               sym::PatternCycleFinaleSetup0B};
  for (CodeSymbol setup : setups) {
    SCOPED_TRACE(Addr(setup));
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [&](PPCContext& ctx, uint8_t* base) {
      if (ctx.r5 != 0) {
        ctx.r3 = 0;
        return;
      }
      ThisImage().RoutineOf(sym::AllocTaskMemory5)(ctx, base);
    });
    moves_.clear();
    tasks_.clear();
    SetWorkWord(kSide, 0);
    SetWorkWord(kCount2A, 0);
    SetWorkWord(kCount2B, 0);
    const uint32_t seed = Seed();
    StartCycle(setup);
    Step();
    EXPECT_TRUE(Pool5Routines().empty());
    EXPECT_TRUE(moves_.empty());
    EXPECT_TRUE(tasks_.empty());
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kSide), 0);
    EXPECT_EQ(WorkWord(kCount2A) + WorkWord(kCount2B), 0);
    UseModuleRoutine(sym::AllocTaskMemory5);
  }
}

// ---- Shifts ----

struct ShiftRow {
  uint32_t variant;
  uint32_t side;
  uint32_t rounds;
  uint32_t x;
  int wait;
  CodeSymbol finale_setup;
};

class CycleShiftTest : public BarrageCycleTest, public ::testing::WithParamInterface<ShiftRow> {};

// The shift acts on its second call; the shift fire and the move to the far
// side come on the 64th call in state 10; then it waits for the unit to
// clear its shift flag, pulses, spawns, waits and starts the finale set-up.
TEST_P(CycleShiftTest, MovesToTheFarSideAndWaitsForTheShiftFlag) {
  const ShiftRow& row = GetParam();
  const Variant& v = kVariants[row.variant];
  SetWorkWord(kSide, static_cast<int32_t>(row.side));
  // The level and sweep tasks go to the manager the work area names.
  Poke<uint32_t>(work_ + kOwnManager, 0x55550000);
  SetWorkWord(kLevelTarget, 5);
  clear_flag_after_ = 30;
  StartCycle(v.shift_setup);
  Step();
  EXPECT_EQ(MemoryOf(v.shift, 3), (std::vector<int32_t>{0, 1, 2}));
  Step();
  EXPECT_TRUE(TasksOf(sym::StartLevelStep).empty());
  Step();
  EXPECT_EQ(FramesOf(sym::StartLevelStep), (Frames{3}));
  EXPECT_EQ(WordsOf(sym::StartLevelStep, 1), (std::vector<WordList>{{0}}));
  EXPECT_EQ(WorkWord(kLevelTarget), 0);
  EXPECT_EQ(FramesOf(sym::StartSwayBurst), (Frames{3}));
  EXPECT_EQ(TasksOf(sym::StartSwayBurst)[0].words, (WordList{0, 0, 0, 0}));  // no block
  EXPECT_EQ(ManagersOf(sym::StartSwayBurst), (std::vector<uint32_t>{0x55550000}));
  StepUntil([&] { return !Pool5Has(v.shift); });
  EXPECT_EQ(FramesOf(v.shift_fire), (Frames{67}));
  EXPECT_EQ(WordsOf(v.shift_fire, 1), (std::vector<WordList>{{row.rounds}}));
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].frame, 67);
  EXPECT_EQ(moves_[0].words, (WordList{4, row.x, kCentreY}));
  EXPECT_EQ(WorkWord(kShiftWord), 0x50000);
  // The flag is cleared before frame 98 runs.
  EXPECT_EQ(FramesOf(sym::StartPulseCounter), (Frames{98}));
  EXPECT_EQ(WordsOf(sym::StartPulseCounter, 2), (std::vector<WordList>{{2, 32}}));
  EXPECT_EQ(FramesOf(v.spawn), row.variant == 0 ? Frames{} : Frames{98});
  if (row.variant != 0) {
    EXPECT_EQ(WordsOf(v.spawn, 2), (std::vector<WordList>{{0, 32}}));
  }
  EXPECT_EQ(frame_, 98 + row.wait + 1);
  EXPECT_EQ(FramesOf(sym::StartLevelStep), (Frames{3, frame_}));
  EXPECT_EQ(WorkWord(kLevelTarget), 8);
  EXPECT_EQ(LastStarted5(), Addr(row.finale_setup));
}

INSTANTIATE_TEST_SUITE_P(Variants, CycleShiftTest,
                         ::testing::Values(ShiftRow{2, 0, 4, 0xDC0000, 128, sym::PatternCycleFinaleSetup2A},
                                           ShiftRow{1, 1, 2, 0x140000, 128, sym::PatternCycleFinaleSetup1},
                                           ShiftRow{0, 0, 2, 0xDC0000, 64, sym::PatternCycleFinaleSetup0}),
                         [](const auto& info) { return "Variant" + std::to_string(info.param.variant); });

// The shift stays in state 10 as long as the flag stays set.
TEST_F(BarrageCycleTest, TheShiftWaitsWhileTheFlagStaysSet) {
  StartCycle(sym::PatternCycleShiftSetup1);
  Steps(500);
  EXPECT_TRUE(Pool5Has(sym::PatternCycleShift1));
  EXPECT_EQ(WorkWord(kShiftFlag), 1);
  EXPECT_TRUE(TasksOf(sym::StartPulseCounter).empty());
  SetWorkWord(kShiftFlag, 0);
  Step();
  EXPECT_EQ(FramesOf(sym::StartPulseCounter), (Frames{501}));
}

// The alternative shift runs the sequence twice: first shift fire {2} and
// the side move, then {3} and the move to (120.0, 400.0), the spawn {1};
// then it flips the side word, clears the barrage-done word and starts its
// finale set-up without a draw.
TEST_F(BarrageCycleTest, TheAlternativeShiftRunsTwice) {
  struct Row {
    uint32_t variant;
    CodeSymbol finale_setup;
  };
  for (const Row& row : {Row{2, sym::PatternCycleFinaleSetup2A}, Row{1, sym::PatternCycleFinaleSetup1},
                         Row{0, sym::PatternCycleFinaleSetup0B}}) {
    SCOPED_TRACE(row.variant);
    const Variant& v = kVariants[row.variant];
    Reset();
    SetWorkWord(kSide, 1);
    SetWorkWord(kBarrageDone, 1);
    clear_flag_after_ = 10;
    bit_ = 0;
    StartWithMemory(v.alt_shift, {0, 1, 2, 0});
    StepUntil([&] { return !Pool5Has(v.alt_shift); });
    EXPECT_EQ(WordsOf(v.shift_fire, 1), (std::vector<WordList>{{2}, {3}}));
    const Frames fires = FramesOf(v.shift_fire);
    ASSERT_EQ(fires.size(), 2u);
    EXPECT_EQ(fires[0], 66);
    // Cleared before 77 runs: pass two starts from state 0 at once on 78.
    EXPECT_EQ(fires[1], 78 + 64);
    ASSERT_EQ(moves_.size(), 2u);
    EXPECT_EQ(moves_[0].words, (WordList{4, 0x140000, kCentreY}));
    EXPECT_EQ(moves_[1].words, (WordList{4, kCentreX, 0x1900000}));
    EXPECT_EQ(FramesOf(sym::StartPulseCounter), (Frames{77, fires[1] + 11}));
    EXPECT_EQ(WordsOf(v.spawn, 1), v.spawns ? std::vector<WordList>{{1}} : std::vector<WordList>{});
    EXPECT_EQ(frame_, fires[1] + 11 + 129);
    EXPECT_EQ(WorkWord(kSide), 0);
    EXPECT_EQ(WorkWord(kBarrageDone), 0);
    EXPECT_EQ(WorkWord(kLevelTarget), 8);
    EXPECT_EQ(LastStarted5(), Addr(row.finale_setup));
  }
}

// Variant 2's finale: even odds, but never a fourth time in a row.
TEST_F(BarrageCycleTest, VariantTwoChoosesItsFinale) {
  struct Row {
    uint32_t bit;
    int32_t count_2a, count_2b;
    bool finale_a;
  };
  for (const Row& row : {Row{1, 0, 0, true}, Row{1, 2, 5, true}, Row{1, 3, 0, false}, Row{0, 0, 0, false},
                         Row{0, 1, 2, false}, Row{0, 0, 3, true}}) {
    SCOPED_TRACE(row.count_2a * 10 + row.count_2b + 100 * static_cast<int>(row.bit));
    KillAll();
    bit_ = row.bit;
    SetWorkWord(kCount2A, row.count_2a);
    SetWorkWord(kCount2B, row.count_2b);
    StartWithMemory(sym::PatternCycleShift2, {20, 0});
    Step();
    EXPECT_FALSE(Pool5Has(sym::PatternCycleShift2));
    EXPECT_EQ(LastStarted5(), Addr(row.finale_a ? sym::PatternCycleFinaleSetup2A : sym::PatternCycleFinaleSetup2B));
    // The chosen set-up runs at once and counts itself.
    EXPECT_EQ(WorkWord(kCount2A), row.finale_a ? row.count_2a + 1 : 0);
    EXPECT_EQ(WorkWord(kCount2B), row.finale_a ? 0 : row.count_2b + 1);
  }
}

// ---- Finales ----

struct FinaleRow {
  const char* name;
  CodeSymbol setup, finale, fire;  // setup = finale for the one without a set-up
  uint32_t y;
  int wait;
  CodeSymbol root;
  uint32_t count_offset;  // 0: none
};

class CycleFinaleTest : public BarrageCycleTest, public ::testing::WithParamInterface<FinaleRow> {};

// The fire and the move in on the first call; once the fire has ended the
// closing effect and the kept move back; the root after the wait.
TEST_P(CycleFinaleTest, FiresMovesInAndStartsTheRootAgain) {
  const FinaleRow& row = GetParam();
  SetWorkWord(kSide, 1);
  SetWorkWord(kCount2A, 1);
  SetWorkWord(kCount2B, 1);
  lifetimes_[Addr(row.fire)] = 20;
  arrive_after_ = 5;
  if (Addr(row.setup) == Addr(row.finale)) {
    StartWithMemory(row.finale, {0, 0});
  } else {
    StartCycle(row.setup);
    Step();
    EXPECT_EQ(MemoryOf(row.finale, 12), (std::vector<int32_t>{0, 0, 2, 0, 64, 64, 2, 16, 0, 0, 80, 32}));
    for (uint32_t offset : {kCount2A, kCount2B}) EXPECT_EQ(WorkWord(offset), offset == row.count_offset ? 2 : 1);
  }
  const int first = frame_ + 1;
  StepUntil([&] { return !Pool5Has(row.finale); });
  EXPECT_EQ(FramesOf(row.fire), (Frames{first}));
  EXPECT_EQ(WordsOf(row.fire, 1), (std::vector<WordList>{{1}}));
  // The third move is the new root's, which runs in the same frame.
  ASSERT_EQ(moves_.size(), 3u);
  EXPECT_EQ(moves_[2].frame, frame_);
  EXPECT_EQ(moves_[2].words, (WordList{2, kCentreX, kCentreY}));
  EXPECT_EQ(moves_[0].frame, first);
  EXPECT_EQ(moves_[0].words, (WordList{0, kCentreX, row.y}));
  EXPECT_EQ(FramesOf(sym::StartAnimClose), (Frames{first + 21}));
  EXPECT_EQ(moves_[1].frame, first + 21);
  EXPECT_EQ(moves_[1].words, (WordList{1, kCentreX, kCentreY}));
  EXPECT_EQ(frame_, first + 21 + row.wait + 1);
  EXPECT_EQ(LastStarted5(), Addr(row.root));
}

INSTANTIATE_TEST_SUITE_P(
    Finales, CycleFinaleTest,
    ::testing::Values(FinaleRow{"F2A", sym::PatternCycleFinaleSetup2A, sym::PatternCycleFinale2A,
                                sym::CycleFinaleFire2A, 0x12C0000, 96, sym::PatternCycleRoot2, 868},
                      FinaleRow{"F2B", sym::PatternCycleFinaleSetup2B, sym::PatternCycleFinale2B,
                                sym::CycleFinaleFire2B, 0x1180000, 64, sym::PatternCycleRoot2, 864},
                      FinaleRow{"F1", sym::PatternCycleFinaleSetup1, sym::PatternCycleFinale1, sym::CycleFinaleFire1,
                                0x12C0000, 192, sym::PatternCycleRoot1, 0},
                      FinaleRow{"F0", sym::PatternCycleFinaleSetup0, sym::PatternCycleFinale0, sym::CycleFinaleFire0,
                                0x1180000, 128, sym::PatternCycleRoot0, 0},
                      FinaleRow{"F1B", sym::PatternCycleFinale1B, sym::PatternCycleFinale1B, sym::CycleFinaleFire1B,
                                0x1180000, 128, sym::PatternCycleRoot1, 0},
                      FinaleRow{"F0B", sym::PatternCycleFinaleSetup0B, sym::PatternCycleFinale0B,
                                sym::CycleFinaleFire0B, 0x12C0000, 192, sym::PatternCycleRoot0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A finale's kept move back is skipped while its move in hasn't arrived.
TEST_F(BarrageCycleTest, AFinaleKeepsItsMoveInUnderWay) {
  StartCycle(sym::PatternCycleFinaleSetup0);
  Steps(3);
  EXPECT_EQ(moves_.size(), 1u);
  EXPECT_EQ(FramesOf(sym::StartAnimClose), (Frames{3}));
}

// ---- Per library ----

class CycleLibraryTest : public BarrageCycleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CycleLibraryTest() : BarrageCycleTest(*GetParam()) {}
};

// Every library has its variant-2 root (the others' a form of their own),
// and only the base one reads the player-state byte: finale 2B moves in to
// 320.0 while it is clear.
TEST_P(CycleLibraryTest, VariantTwoRootAndFinaleByLibrary) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  EXPECT_NE(ThisImage().RoutineOf(sym::PatternCycleRoot2), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::PatternCycleRoot1), nullptr);
  SetPlayers(false);
  StartCycle(sym::PatternCycleFinaleSetup2B);
  Steps(2);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].words, (WordList{0, kCentreX, base ? 0x1400000u : 0x1180000u}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, CycleLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
