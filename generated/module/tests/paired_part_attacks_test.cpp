// The paired-part unit's first attack pattern under the module's own task
// tick: the root's set-up, the cycle's order of attacks and directions with
// probe attacks that end after a few frames, the starters' blocks, the fan
// attack's timeline, part aims and sweep words (a row per library), and the
// cases where the task memory or the 5-pool is full.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {
namespace paired_part_attacks_test {

// Work-area words of the unit.
constexpr uint32_t kSpeed = 28, kHeading = 32, kLayer = 44, kParts = 76, kPartStride = 804;
constexpr uint32_t kPhase = 31768, kAngles = 33072, kWord35040 = 35040, kCycles = 35220;
constexpr int32_t kCentre = 0x780000;

// A start of a task: the frame, the routine and its first words.
struct Event {
  int frame;
  uint32_t routine;
  std::vector<int32_t> words;
};
bool operator==(const Event& a, const Event& b) {
  return a.frame == b.frame && a.routine == b.routine && a.words == b.words;
}
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.frame << ", 0x" << std::hex << e.routine << std::dec << ",";
  for (int32_t w : e.words) *os << " " << w;
  *os << "}";
}

class PairedPartTest : public PhaseCycleTest {
 protected:
  explicit PairedPartTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    for (CodeSymbol s : {sym::BodyTravelStart, sym::BodyWanderPhase}) RegisterRoutine(ThisImage(), s);
    game_block_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_block_);
    Poke<uint32_t>(work_, owner_);  // the unit's own object
  }

  // A 5-pool task at `symbol` that logs its first call's direction word and
  // ends itself on its `frames`-th call.
  void Probe(CodeSymbol symbol, int frames) {
    const uint32_t address = Addr(symbol);
    RegisterRoutine(ThisImage(), symbol, [this, address, frames](PPCContext& ctx, uint8_t* base) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      int& calls = probe_calls_[handle];
      if (calls++ == 0) {
        probe_starts_.push_back({frame_, address, {static_cast<int32_t>(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6)))}});
      }
      if (calls >= frames) {
        GuestContext g{ctx, base, ThisImage()};
        g.Call<uint32_t>(sym::KillTask5, manager_, handle);
      }
      ctx.r3 = 1;
    });
  }
  uint32_t StartWithDirection(CodeSymbol routine, int32_t d) {
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), Words({static_cast<uint32_t>(d)}));
  }
  int32_t WorkWord(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(work_ + offset)); }
  void SetWorkWord(uint32_t offset, int32_t v) { Poke<uint32_t>(work_ + offset, static_cast<uint32_t>(v)); }
  int32_t PartWord(uint32_t k, uint32_t offset) { return WorkWord(kParts + kPartStride * k + offset); }
  void PartsReady() {
    for (uint32_t k = 0; k < 2; ++k) {
      SetWorkWord(kParts + kPartStride * k, 1);
      SetWorkWord(kParts + kPartStride * k + 48, 4);
    }
  }
  // The 5-pool task's block, by handle.
  uint32_t MemoryOf(uint32_t handle) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.handle.get() == handle) return r.memory.address.get();
    }
    return 0;
  }
  uint32_t RoutineOf(uint32_t handle) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.handle.get() == handle) return r.routine.get();
    }
    return 0;
  }
  int32_t MemWord(uint32_t handle, uint32_t offset) {
    return static_cast<int32_t>(Peek<uint32_t>(MemoryOf(handle) + offset));
  }
  std::vector<Event> Starts30() {
    std::vector<Event> out;
    for (const Started& s : tasks_) out.push_back({s.frame, s.routine, {static_cast<int32_t>(s.words[0]), static_cast<int32_t>(s.words[1])}});
    return out;
  }
  // Refuses every task-memory request while `refuse` is set.
  void RefuseMemory(const bool& refuse) {
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [&refuse](PPCContext& ctx, uint8_t* base) {
      if (refuse) {
        ctx.r3 = 0;
        return;
      }
      ThisImage().RoutineOf(sym::AllocTaskMemory5)(ctx, base);
    });
  }

  uint32_t game_block_ = 0;
  std::map<uint32_t, int> probe_calls_;
  std::vector<Event> probe_starts_;
};

// -- Root ---------------------------------------------------------------------

TEST_F(PairedPartTest, RootSetsUpTheCycleAndMovesTheUnitIn) {
  struct Row {
    int32_t x;
    int32_t direction;
  };
  // x exactly 120.0 counts as the right half; the compare is signed.
  for (const Row& row : {Row{kCentre - 1, 1}, Row{kCentre, -1}, Row{0x00F00000, -1},
                         Row{static_cast<int32_t>(0x80000000u), 1}}) {
    SCOPED_TRACE(row.x);
    SetWorkWord(8, row.x);
    SetWorkWord(kCycles, 77);
    moves_.clear();
    const uint32_t h = StartCycle(sym::PatternPairRoot0);
    Frame();
    EXPECT_EQ(MemWord(h, 0), 0);
    EXPECT_EQ(MemWord(h, 4), 0);
    EXPECT_EQ(MemWord(h, 12), row.direction);
    EXPECT_EQ(WorkWord(kSpeed), 4);
    EXPECT_EQ(WorkWord(kHeading), 256);
    EXPECT_EQ(WorkWord(kCycles), 0);
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(moves_[0].routine, Addr(sym::BodyTravelStart));
    EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0xF80000}));
    EXPECT_EQ(RoutineOf(h), Addr(sym::PatternPairCycle0));
    Call(sym::KillTask5, manager_, h);
  }
}

// -- Cycle --------------------------------------------------------------------

TEST_F(PairedPartTest, CycleWaitsForThePhaseThenPlaysFanBAndCInTurn) {
  Probe(sym::PatternPairFanStart0, 3);
  Probe(sym::PatternPairStartB0, 2);
  Probe(sym::PatternPairStartC0, 4);
  SetWorkWord(8, kCentre - 0x10000);  // left half: the first fan gets +1
  StartCycle(sym::PatternPairRoot0);
  Frame();  // root
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(probe_starts_.empty());  // the phase word is not 2 yet
  SetWorkWord(kWord35040, 9);
  SetWorkWord(kPhase, 2);
  Frame();  // frame 7: 35040 cleared, state 10
  EXPECT_EQ(WorkWord(kWord35040), 0);
  SetWorkWord(kWord35040, 9);
  std::vector<int32_t> cycles;
  for (int i = 0; i < 40; ++i) {
    Frame();
    cycles.push_back(WorkWord(kCycles));
  }
  EXPECT_EQ(WorkWord(kWord35040), 9);  // cleared once only
  // An attack started in a record after the cycle's runs in the same frame;
  // the cycle finds it gone on the frame after its last call.
  const uint32_t fan = Addr(sym::PatternPairFanStart0), b = Addr(sym::PatternPairStartB0),
                 c = Addr(sym::PatternPairStartC0);
  const std::vector<Event> want = {{8, fan, {1}},   {11, b, {-1}}, {13, c, {-1}}, {18, fan, {-1}},
                                   {21, b, {1}},    {23, c, {1}},  {28, fan, {1}}, {31, b, {-1}},
                                   {33, c, {-1}},   {38, fan, {-1}}, {41, b, {1}}, {43, c, {1}}};
  EXPECT_EQ(probe_starts_, want);
  // The counter rises as each C attack is found over (frame 17, 27, 37).
  EXPECT_EQ(cycles[17 - 8], 1);
  EXPECT_EQ(cycles[16 - 8], 0);
  EXPECT_EQ(cycles[37 - 8], 3);
}

TEST_F(PairedPartTest, CycleGoesOnWithoutAnAttackThatFindsThePoolFull) {
  Probe(sym::PatternPairStartB0, 2);
  Probe(sym::PatternPairStartC0, 2);
  SetWorkWord(kPhase, 2);
  StartCycle(sym::PatternPairRoot0);
  Frame();
  // Four hogs fill the pool: the fan's start gets handle 0.
  std::vector<uint32_t> hogs;
  for (int i = 0; i < 4; ++i) hogs.push_back(Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::PatternPairStartD0), Words({0})));
  Probe(sym::PatternPairStartD0, 1000);
  Frame();  // state 0 -> 10
  Frame();  // the fan finds no record
  for (uint32_t h : hogs) Call(sym::KillTask5, manager_, h);
  Frame();  // attack over at once: B starts
  ASSERT_FALSE(probe_starts_.empty());
  EXPECT_EQ(probe_starts_.back().routine, Addr(sym::PatternPairStartB0));
}

TEST_F(PairedPartTest, AttackBlocksCarryOnlyTheDirectionWordAndZeroes) {
  Probe(sym::PatternPairFanStart0, 1000);
  SetWorkWord(kPhase, 2);
  StartCycle(sym::PatternPairRoot0);
  Frame();
  Frame();
  SoilStack();
  Frame();  // the fan starts
  const TaskRecord& fan = Manager()->pool5[1];
  ASSERT_EQ(fan.routine.get(), Addr(sym::PatternPairFanStart0));
  const gp<be<uint32_t>> words(manager_ + static_cast<uint32_t>(sizeof(TaskRecord)) + 16);
  EXPECT_EQ(static_cast<int32_t>(words[0].get()), 1);
  for (uint32_t i = 1; i < 20; ++i) EXPECT_EQ(words[i].get(), 0u) << i;
}

// -- Starters -------------------------------------------------------------------

TEST_F(PairedPartTest, StartersFillTheirBlocksAndInstallTheirWorkers) {
  struct Row {
    CodeSymbol starter, worker;
  };
  for (CodeSymbol w : {sym::PatternPairFan0, sym::PairAttackC, sym::SweepAttackC, sym::AttackDriverC}) {
    RegisterRoutine(ThisImage(), w);
  }
  for (const Row& row : {Row{sym::PatternPairFanStart0, sym::PatternPairFan0}, Row{sym::PatternPairStartC0, sym::PairAttackC},
                         Row{sym::PatternPairStartD0, sym::SweepAttackC}}) {
    const uint32_t h = StartWithDirection(row.starter, -1);
    Frame();
    EXPECT_EQ(RoutineOf(h), Addr(row.worker));
    EXPECT_EQ(MemWord(h, 0), 0);
    EXPECT_EQ(MemWord(h, 4), 0);
    EXPECT_EQ(MemWord(h, 40), -1);
    EXPECT_EQ(Manager()->pool5[0].memory.count.get(), 1u);  // 44 bytes: one unit
    Call(sym::KillTask5, manager_, h);
  }
  for (uint32_t seed : {0x1234u, 0x8000u}) {
    SetWord(sym::RandomSeed, seed);
    const uint32_t h = StartWithDirection(sym::PatternPairStartB0, 1);
    Frame();
    EXPECT_EQ(RoutineOf(h), Addr(sym::AttackDriverC));
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
    const int32_t bit = static_cast<int32_t>((SeedAfter(seed, 1) >> 16) & 1);
    const std::vector<std::pair<uint32_t, int32_t>> want = {{0, 0},    {4, 0},  {40, 0},  {44, 64}, {48, bit},
                                                            {52, 4},   {56, 3}, {60, 0},  {64, 1},  {68, 1}};
    for (const auto& [offset, value] : want) EXPECT_EQ(MemWord(h, offset), value) << offset;
    EXPECT_EQ(Manager()->pool5[0].memory.count.get(), 2u);  // 72 bytes: two units
    Call(sym::KillTask5, manager_, h);
  }
}

// Without task memory a root or starter writes nothing, orders no move and
// ends its task; so does a worker whose block is gone.
TEST_F(PairedPartTest, WithoutTaskMemoryNothingIsWrittenAndTheTaskEnds) {
  bool refuse = true;
  RefuseMemory(refuse);
  const uint32_t seed = Seed();
  SetWorkWord(kSpeed, 99);
  SetWorkWord(kCycles, 99);
  const uint32_t root = StartCycle(sym::PatternPairRoot0);
  const uint32_t fan = StartWithDirection(sym::PatternPairFanStart0, 1);
  const uint32_t b = StartWithDirection(sym::PatternPairStartB0, 1);
  Frame();
  EXPECT_EQ(RoutineOf(root), 0u);
  EXPECT_EQ(RoutineOf(fan), 0u);
  EXPECT_EQ(RoutineOf(b), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(kSpeed), 99);
  EXPECT_EQ(WorkWord(kCycles), 99);
  EXPECT_TRUE(moves_.empty());
  SetWorkWord(kPhase, 2);
  SetWorkWord(kWord35040, 5);
  const uint32_t worker = StartWithDirection(sym::PatternPairFan0, 1);
  Frame();
  EXPECT_EQ(RoutineOf(worker), 0u);
  EXPECT_EQ(WorkWord(kWord35040), 5);
  EXPECT_TRUE(moves_.empty());
  UseModuleRoutine(sym::AllocTaskMemory5);
}

// -- The fan attack -------------------------------------------------------------

class PairedPartFanTest : public PairedPartTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PairedPartFanTest() : PairedPartTest(*GetParam()) {}

  // Runs a fan attack with direction d from its start: hovering from frame
  // 4, parts ready from frame 10, the fourth burst's task running 5 frames.
  // The frames of its starts and of its end.
  struct Run {
    std::vector<Event> starts;
    int end_frame;
  };
  Run RunFan(int32_t d) {
    const uint32_t h = StartWithDirection(sym::PatternPairFanStart0, d);
    int end = -1;
    for (int i = 0; i < 400 && end < 0; ++i) {
      if (frame_ == 3) Arrive(sym::BodyWanderPhase);
      if (frame_ == 9) PartsReady();
      if (tasks_.size() == 4 && fourth_held_ == 0) {
        fourth_held_ = tasks_[3].handle;
        running_.insert(fourth_held_);
      }
      if (fourth_held_ != 0 && frame_ == tasks_[3].frame + 5) running_.erase(fourth_held_);
      Frame();
      if (RoutineOf(h) == 0) end = frame_;
    }
    return {Starts30(), end};
  }
  uint32_t fourth_held_ = 0;
};

TEST_P(PairedPartFanTest, BurstsAndSweepsComeOnTheirFramesFromAlternateSides) {
  const BuildDescriptor& build = *GetParam();
  const bool vostik = &build == &kVostikRuzareraBuild || &build == &kVostikNormalBuild;
  const int32_t first_sweep = vostik ? -8 : -15, second_sweep = vostik ? 4 : -9;
  const int second_gap = vostik ? 24 : 40;
  const uint32_t burst = Addr(sym::PairPartBurstStart), sweep = Addr(sym::PairPartSweepStart);
  struct Row {
    int32_t d;
    int32_t flags[4];
    int32_t sweep_flags[2];
  };
  for (const Row& row : {Row{1, {1, 0, 1, 0}, {1, 0}}, Row{-1, {0, 1, 0, 1}, {0, 1}}}) {
    SCOPED_TRACE(row.d);
    tasks_.clear();
    moves_.clear();
    fourth_held_ = 0;
    frame_ = 0;
    Manager()->main.routine = 0;
    for (uint32_t k = 0; k < 2; ++k) SetWorkWord(kParts + kPartStride * k, 0);
    const Run run = RunFan(row.d);
    // Frame 1 starter, 2 move, 4 spread (hovering from 4), 10 first burst.
    const int b1 = 10, s1 = b1 + 88 + 5 + 24;
    const std::vector<Event> want = {
        {b1, burst, {6, row.flags[0]}},
        {b1 + 32, burst, {7, row.flags[1]}},
        {b1 + 64, burst, {8, row.flags[2]}},
        {b1 + 88, burst, {9, row.flags[3]}},
        {s1, sweep, {first_sweep, row.sweep_flags[0]}},
        {s1 + second_gap, sweep, {second_sweep, row.sweep_flags[1]}},
    };
    EXPECT_EQ(run.starts, want);
    EXPECT_EQ(run.end_frame, s1 + second_gap + 64);
    ASSERT_EQ(moves_.size(), 2u);
    for (const Started& m : moves_) EXPECT_EQ(m.words, (std::vector<uint32_t>{1, 0x780000, 0x1240000}));
    EXPECT_EQ(moves_[0].frame, 2);
    EXPECT_EQ(moves_[1].frame, s1);
    EXPECT_EQ(WorkWord(kSpeed), 12);
  }
}

// The burst and the sweep are side-turret attacks of family 3B4, which every
// library runs.
TEST_P(PairedPartFanTest, TheBurstAndTheSweepItStartsRunInEveryLibrary) {
  for (CodeSymbol task : {sym::PairPartBurstStart, sym::PairPartSweepStart}) {
    EXPECT_NE(ThisImage().RoutineOf(task), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PairedPartFanTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(PairedPartTest, FanSpreadsAndAimsThePartsOfTheUnitFromItsPositionAndOffset) {
  // The unit's own record is a second object: the parts it names are moved.
  const uint32_t unit = Addr(sym::ObjectTable) + 3 * kObjectRecordSize;
  const uint32_t unit_work = Alloc(PhaseCycleTest::kOwnerWorkBytes);
  Poke<uint32_t>(unit + 2304, unit_work);
  Poke<uint32_t>(work_, unit);
  Poke<uint32_t>(unit_work + 8, 0x500000);   // x 80
  Poke<uint32_t>(unit_work + 12, 0x1000000);  // y 256
  Poke<uint32_t>(unit_work + kLayer, 1);
  GameBlock(game_block_).layer_x_offset(1) = 0x100000;  // 16
  const uint32_t h = StartWithDirection(sym::PatternPairFanStart0, 1);
  Frame();
  Frame();
  Arrive(sym::BodyWanderPhase);
  Frame();  // spread
  auto unit_word = [&](uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(unit_work + offset)); };
  struct Want {
    uint32_t k;
    int32_t angle, speed, x, y;
  };
  const int32_t base = 0x500000 + 0x100000;
  for (const Want& w : {Want{0, 336, 16, base - 0x5C0000, 0x1000000 - 0x300000},
                        Want{1, 176, 16, base + 0x5C0000, 0x1000000 - 0x300000}}) {
    const uint32_t p = kParts + kPartStride * w.k;
    EXPECT_EQ(unit_word(kAngles + 88 * w.k), w.angle);
    EXPECT_EQ(unit_word(p + 44), w.speed);
    EXPECT_EQ(unit_word(p + 48), 0);
    EXPECT_EQ(unit_word(p + 52), w.x);
    EXPECT_EQ(unit_word(p + 56), w.y);
    EXPECT_EQ(unit_word(p + 64), 4);
    EXPECT_EQ(unit_word(p + 800), 3);
  }
  // The owner's own parts are left alone; its readiness is what the
  // bursts wait for.
  EXPECT_EQ(PartWord(0, 52), 0);
  PartsReady();
  Frame();
  ASSERT_EQ(tasks_.size(), 1u);
  // The sweeps aim one part each: x +/- 76, y - 64, angle 320 / 192.
  Poke<uint32_t>(MemoryOf(h) + 0, 10);
  Poke<uint32_t>(MemoryOf(h) + 4, 1);
  Frame();
  const uint32_t p1 = kParts + kPartStride;
  EXPECT_EQ(unit_word(kAngles + 88), 192);
  EXPECT_EQ(unit_word(p1 + 44), 8);
  EXPECT_EQ(unit_word(p1 + 52), base + 0x4C0000);
  EXPECT_EQ(unit_word(p1 + 56), 0x1000000 - 0x400000);
  Frame();
  Poke<uint32_t>(MemoryOf(h) + 4, 1);
  Frame();
  EXPECT_EQ(unit_word(kAngles), 320);
  EXPECT_EQ(unit_word(kParts + 52), base - 0x4C0000);
}

TEST_F(PairedPartTest, FanIgnoresUnknownStatesAndWaitsOnlyForTheLastSubTask) {
  const uint32_t h = StartWithDirection(sym::PatternPairFanStart0, 1);
  Frame();
  for (int32_t state : {2, 9, 12, 89, 91}) {
    Poke<uint32_t>(MemoryOf(h), static_cast<uint32_t>(state));
    Poke<uint32_t>(MemoryOf(h) + 4, 5);
    Frame();
    EXPECT_EQ(MemWord(h, 0), state);
    EXPECT_EQ(MemWord(h, 4), 5);
  }
  // State 10 waits while any of the four handles runs, then for hovering.
  Poke<uint32_t>(MemoryOf(h), 10);
  Poke<uint32_t>(MemoryOf(h) + 4, 1);
  Poke<uint32_t>(MemoryOf(h) + 36, 555);
  running_.insert(555);
  Arrive(sym::BodyWanderPhase);
  Frame();
  EXPECT_EQ(MemWord(h, 0), 10);
  EXPECT_EQ(MemWord(h, 4), 1);
  running_.erase(555);
  Manager()->main.routine = Addr(sym::BodyTravelStart);
  Frame();
  EXPECT_EQ(MemWord(h, 0), 10);
  Arrive(sym::BodyWanderPhase);
  Frame();
  EXPECT_EQ(MemWord(h, 0), 11);
}

}  // namespace paired_part_attacks_test
}  // namespace
}  // namespace orvane::module
