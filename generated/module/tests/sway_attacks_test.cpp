// The timed core's sway attack sequences, run under the module's own task
// tick with recording doubles at the attack, part and move starters: the
// sway phase's timeline, moves and member values, the crossing and final
// phases, a row per library for the steps that differ, and the cases where
// the task memory or the 5-pool is full.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFlagWord = 7696;  // the opening attack's widening flag

// One attack or part task start: the worker frame it came on (the starter
// runs on frame 0), the routine and its first four words.
struct Event {
  int frame;
  CodeSymbol routine;
  std::vector<uint32_t> words;
};
bool operator==(const Event& a, const Event& b) {
  return a.frame == b.frame && a.routine.index == b.routine.index && a.words == b.words;
}
void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.frame << ", #" << e.routine.index << ",";
  for (uint32_t w : e.words) *os << " " << static_cast<int32_t>(w);
  *os << "}";
}
// A stop request: the worker frame and the handle.
struct Stop {
  int frame;
  uint32_t handle;
};

class SwayAttackTest : public PhaseCycleTest {
 protected:

  explicit SwayAttackTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    RegisterRoutine(ThisImage(), sym::MarkTask30, [this](PPCContext& ctx, uint8_t*) {
      stops_.push_back({frame_ - 1, static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = 0;
    });
    // The mover and the hover routine stand still: the tests say when a
    // move has ended.
    for (CodeSymbol symbol : {sym::G2BMoveStarter, sym::G2BHover}) RegisterRoutine(ThisImage(), symbol);
    game_block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, game_block_);
  }

  void SetPlayerByte(uint8_t value) { gp<GameBlockFixed>(game_block_)->fire_anywhere = value; }
  // A seed whose next step has the random side bit `side`.
  void SeedSide(uint32_t side) {
    uint32_t seed = 1;
    while (((SeedAfter(seed, 1) >> 16) & 1) != side) ++seed;
    SetWord(sym::RandomSeed, seed);
  }
  // One frame, every move ended first when the core hovers at each move's
  // end, with the guest stack soiled so that unfilled words would show.
  void Step() {
    if (auto_hover_) Arrive(sym::G2BHover);
    SoilStack();
    Frame();
    if (each_frame_) each_frame_();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  bool Pool5Is(std::vector<CodeSymbol> routines) {
    std::vector<uint32_t> want;
    for (CodeSymbol s : routines) want.push_back(Addr(s));
    return Pool5Routines() == want;
  }
  // Runs until the 5-pool holds just `routine`.
  int RunUntilPool5(CodeSymbol routine, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (Pool5Is({routine})) return frame_ - 1;
      Step();
    }
    return -1;
  }
  // The recorded starts (from worker frame `from` on), with routines
  // mapped back to `known` symbols.
  std::vector<Event> Events(const std::vector<CodeSymbol>& known, int from = 0) {
    std::vector<Event> out;
    for (const Started& s : tasks_) {
      if (s.frame - 1 < from) continue;
      for (CodeSymbol k : known) {
        if (Addr(k) == s.routine) out.push_back({s.frame - 1, k, s.words});
      }
    }
    return out;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine) {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.words);
    return out;
  }
  static std::vector<uint32_t> W(std::initializer_list<int32_t> words) {
    std::vector<uint32_t> out;
    for (int32_t w : words) out.push_back(static_cast<uint32_t>(w));
    out.resize(4, 0);
    return out;
  }
  // The first words of burst parameters of a list of bursts.
  static std::vector<std::vector<uint32_t>> Singles(std::initializer_list<int32_t> words) {
    std::vector<std::vector<uint32_t>> out;
    for (int32_t w : words) out.push_back(W({w}));
    return out;
  }
  std::vector<uint32_t> Move(size_t i) { return i < moves_.size() ? moves_[i].words : std::vector<uint32_t>{}; }
  uint32_t MoveRoutine(size_t i) { return i < moves_.size() ? moves_[i].routine : 0; }

  uint32_t game_block_ = 0;
  bool auto_hover_ = false;
  std::function<void()> each_frame_;
  std::vector<Stop> stops_;
};


// -- Sway phase ---------------------------------------------------------------

// Sequence A's worked timeline, in worker frames, with every attack task
// ending at once and the core never reaching its sway points.
TEST_F(SwayAttackTest, SwayPhaseATimeline) {
  StartCycle(sym::StartSwayPhaseA);
  ASSERT_EQ(RunUntilPool5(sym::CrossPhaseA), 297);
  const std::vector<CodeSymbol> known = {
      sym::ElementStepStarterA,  sym::ElementStepStarterB, sym::ElementStepStarterG, sym::ElementStepStarterH,
      sym::ElementStepStarterI,  sym::ElementStepStarterJ, sym::StartSwayCoverTaskA, sym::StartSwayVolleyTaskA,
      sym::StartSwayBurstTaskA};
  const std::vector<Event> want = {
      {17, sym::ElementStepStarterB, W({})},   {34, sym::StartSwayCoverTaskA, W({0, 0})},
      {83, sym::ElementStepStarterJ, W({})},   {83, sym::ElementStepStarterI, W({})},
      {131, sym::StartSwayVolleyTaskA, W({8})}, {148, sym::StartSwayBurstTaskA, W({0})},
      {148, sym::StartSwayCoverTaskA, W({32, 7})}, {261, sym::StartSwayVolleyTaskA, W({8})},
      {278, sym::StartSwayBurstTaskA, W({8})}, {295, sym::StartSwayBurstTaskA, W({12})},
      {297, sym::ElementStepStarterA, W({})}, {297, sym::ElementStepStarterH, W({})},
      {297, sym::ElementStepStarterG, W({})},
  };
  EXPECT_EQ(Events(known), want);
  // The cover attacks (handles 101 and 106) are asked to stop at each volley
  // and on the way out.
  ASSERT_EQ(stops_.size(), 3u);
  const Stop stops[] = {{131, 101}, {261, 106}, {296, 106}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stops_[i].frame, stops[i].frame) << i;
    EXPECT_EQ(stops_[i].handle, stops[i].handle) << i;
  }
  // The opening move is the only one: the core never came to rest.
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].frame, 1);
  EXPECT_EQ(MoveRoutine(0), Addr(sym::G2BMoveStarter));
  EXPECT_EQ(Move(0), (std::vector<uint32_t>{3, 0x00780000, 0x01200000}));
}

// What the members differ in, seen in the attacks of one sway phase.
TEST_F(SwayAttackTest, SwayMembers) {
  struct Row {
    const char* name;
    CodeSymbol start, worker, cover, volley, burst;
    uint8_t player_byte;
    bool flip_byte_after_first_burst;
    std::vector<std::vector<uint32_t>> covers, volleys, bursts;
  };
  const std::vector<Row> rows = {
      {"A", sym::StartSwayPhaseA, sym::CrossPhaseA, sym::StartSwayCoverTaskA, sym::StartSwayVolleyTaskA,
       sym::StartSwayBurstTaskA, 0, false, {W({0, 0}), W({32, 7})}, Singles({8, 8}), Singles({0, 8, 12})},
      {"B, byte clear", sym::StartSwayPhaseB, sym::CrossPhaseB, sym::StartSwayCoverTaskB, sym::StartSwayVolleyTaskB,
       sym::StartSwayBurstTaskB, 0, false, {W({5})}, Singles({4, 7}),
       Singles({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"B, byte set", sym::StartSwayPhaseB, sym::CrossPhaseB, sym::StartSwayCoverTaskB, sym::StartSwayVolleyTaskB,
       sym::StartSwayBurstTaskB, 1, false, {W({5})}, Singles({4, 7}),
       Singles({0, 4, 8, 12, 20, 24, 28, 32, 36, 40, 44, 48})},
      // The byte is read at each step: cleared after the first burst.
      {"B, byte cleared in the series", sym::StartSwayPhaseB, sym::CrossPhaseB, sym::StartSwayCoverTaskB,
       sym::StartSwayVolleyTaskB, sym::StartSwayBurstTaskB, 1, true, {W({5})}, Singles({4, 7}),
       Singles({0, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})},
      {"C", sym::StartSwayPhaseC, sym::CrossPhaseC, sym::StartSwayCoverTaskC, sym::StartSwayVolleyTaskC,
       sym::StartSwayBurstTaskC, 0, false, {W({5})}, Singles({4, 7}), Singles({0, 5, 6, 7, 8})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tasks_.clear();
    stops_.clear();
    SetPlayerByte(row.player_byte);
    each_frame_ = [&] {
      if (row.flip_byte_after_first_burst && !TasksOf(row.burst).empty()) SetPlayerByte(0);
    };
    StartCycle(row.start);
    ASSERT_GT(RunUntilPool5(row.worker), 0);
    EXPECT_EQ(WordsOf(row.cover), row.covers);
    EXPECT_EQ(WordsOf(row.volley), row.volleys);
    EXPECT_EQ(WordsOf(row.burst), row.bursts);
    // B and C ask their one cover attack to stop only on the way out.
    const size_t want_stops = row.covers.size() == 1 ? 1 : 3;
    EXPECT_EQ(stops_.size(), want_stops);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
  each_frame_ = nullptr;
}

// The sway moves: the first goes right as soon as the opening move has
// ended, each later one after 16 hovering frames, alternating sides, and
// nothing counts while the core is on its way.
TEST_F(SwayAttackTest, SwayMovesAlternateAfterHovering) {
  std::vector<uint32_t> draws = {0, 8, 8, 0, 4, 4};
  size_t next = 0;
  RegisterRoutine(ThisImage(), sym::RandomInt, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(static_cast<uint32_t>(ctx.r3), 8u);
    ctx.r3 = draws[next++ % draws.size()];
  });
  StartCycle(sym::StartSwayPhaseA);
  Steps(30);  // on the way to (120, 288)
  ASSERT_EQ(moves_.size(), 1u);
  Arrive(sym::G2BHover);
  Step();
  ASSERT_EQ(moves_.size(), 2u);
  EXPECT_EQ(Move(1), (std::vector<uint32_t>{3, 152 << 16, 336 << 16}));
  Steps(40);
  ASSERT_EQ(moves_.size(), 2u);
  Arrive(sym::G2BHover);
  const int arrived = frame_;
  Steps(16);
  EXPECT_EQ(moves_.size(), 2u);
  Step();
  ASSERT_EQ(moves_.size(), 3u);
  EXPECT_EQ(moves_[2].frame - arrived, 17);
  EXPECT_EQ(Move(2), (std::vector<uint32_t>{3, 88 << 16, 272 << 16}));
  Arrive(sym::G2BHover);
  Steps(17);
  ASSERT_EQ(moves_.size(), 4u);
  EXPECT_EQ(Move(3), (std::vector<uint32_t>{3, 184 << 16, 304 << 16}));
}

// A phase state beyond the last does nothing, every frame.
TEST_F(SwayAttackTest, SwayStateBeyondLastDoesNothing) {
  StartCycle(sym::StartSwayPhaseA);
  Step();
  Poke<int32_t>(BlockOf<uint32_t>(sym::SwayPhaseA).address(), 5);
  Steps(400);
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(Pool5Is({sym::SwayPhaseA}));
}

// -- Crossing phase -----------------------------------------------------------

TEST_F(SwayAttackTest, CrossPhases) {
  struct Row {
    const char* name;
    CodeSymbol start, worker, shot, next_worker;
    uint32_t side;
    int32_t first_x, first_y, far_x, far_y;
  };
  const Row rows[] = {
      {"A from the left", sym::StartCrossPhaseA, sym::CrossPhaseA, sym::StartCrossShotTaskA, sym::FinalPhaseA, 1,
       48, 240, 168, 320},
      {"A from the right", sym::StartCrossPhaseA, sym::CrossPhaseA, sym::StartCrossShotTaskA, sym::FinalPhaseA, 0,
       192, 240, 72, 320},
      {"B", sym::StartCrossPhaseB, sym::CrossPhaseB, sym::StartCrossShotTaskB, sym::FinalPhaseB, 1, 48, 200, 168, 280},
      {"C", sym::StartCrossPhaseC, sym::CrossPhaseC, sym::StartCrossShotTaskC, sym::FinalPhaseC, 0, 192, 200, 72, 280},
  };
  auto px = [](int32_t v) { return static_cast<uint32_t>(v << 16); };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    tasks_.clear();
    moves_.clear();
    stops_.clear();
    auto_hover_ = true;
    SeedSide(row.side);
    const uint32_t seed = Seed();
    StartCycle(row.start);
    Step();
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
    EXPECT_TRUE(moves_.empty());  // the starter gives no move order
    EXPECT_EQ(Block(BlockOf<uint32_t>(row.worker).address(), 9),
              (std::vector<uint32_t>{0, 0, 0, 0, 0, 96, 2, row.side, 0}));
    const int begun = frame_;
    ASSERT_EQ(RunUntilPool5(row.next_worker), begun + 7 - 1);
    const std::vector<CodeSymbol> known = {sym::ElementStepStarterG, sym::ElementStepStarterH,
                                           sym::ElementStepStarterI, sym::ElementStepStarterJ, row.shot};
    const int w = begun - 1;
    const std::vector<Event> want = {
        {w + 2, sym::ElementStepStarterJ, W({})},
        {w + 2, sym::ElementStepStarterI, W({})},
        {w + 6, row.shot, {row.side, px(row.far_x), px(row.far_y), 0}},
        {w + 7, sym::ElementStepStarterH, W({})},
        {w + 7, sym::ElementStepStarterG, W({})},
    };
    EXPECT_EQ(Events(known), want);
    ASSERT_EQ(moves_.size(), 3u);
    EXPECT_EQ(moves_[0].frame, begun + 1);
    EXPECT_EQ(Move(0), (std::vector<uint32_t>{5, px(row.first_x), px(row.first_y)}));
    EXPECT_EQ(moves_[1].frame, begun + 6);
    EXPECT_EQ(Move(1), (std::vector<uint32_t>{5, px(row.far_x), px(row.far_y)}));
    // The final phase's starter ran in the same tick as the hand-over.
    EXPECT_EQ(moves_[2].frame, begun + 7);
    EXPECT_EQ(Move(2), (std::vector<uint32_t>{4, px(120), px(264)}));
    ASSERT_EQ(stops_.size(), 1u);
    EXPECT_EQ(stops_[0].handle, TasksOf(row.shot)[0].handle);
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// The 4 frames on the first side count only while the core hovers; a move
// that never ends keeps the phase waiting, the part pair unstarted.
TEST_F(SwayAttackTest, CrossPhaseWaitsForTheMoves) {
  StartCycle(sym::StartCrossPhaseA);
  Steps(60);
  EXPECT_EQ(moves_.size(), 1u);
  EXPECT_TRUE(tasks_.empty());
  Arrive(sym::G2BHover);
  Steps(2);  // the pair, then 2 of the 4 frames
  EXPECT_EQ(tasks_.size(), 2u);
  Manager()->main.routine = Addr(sym::G2BMoveStarter);  // moving again
  Steps(30);
  EXPECT_EQ(moves_.size(), 1u);
  Arrive(sym::G2BHover);
  Steps(2);
  EXPECT_EQ(moves_.size(), 1u);
  Step();
  EXPECT_EQ(moves_.size(), 2u);
  EXPECT_EQ(tasks_.size(), 3u);  // the pair once, and the shot
  Steps(60);  // the second move never ends
  EXPECT_TRUE(Pool5Is({sym::CrossPhaseA}));
  EXPECT_TRUE(stops_.empty());
}

// -- Final phase --------------------------------------------------------------

TEST_F(SwayAttackTest, FinalPhaseATimeline) {
  for (uint32_t side : {0u, 1u}) {
    SCOPED_TRACE(side);
    tasks_.clear();
    moves_.clear();
    Poke<uint32_t>(work_ + kFlagWord, 0);
    SeedSide(side);
    StartCycle(sym::StartFinalPhaseA);
    Step();
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(Move(0), (std::vector<uint32_t>{4, 0x00780000, 0x01080000}));
    const int s = side == 0 ? 1 : -1;
    const int start = frame_;
    Steps(114);
    EXPECT_EQ(Peek<uint32_t>(work_ + kFlagWord), 0u);
    Steps(200);
    const int w = start - 1;
    const std::vector<CodeSymbol> known = {
        sym::ElementStepStarterC, sym::ElementStepStarterD, sym::ElementStepStarterE,   sym::ElementStepStarterF,
        sym::ElementStepStarterK, sym::ElementStepStarterL, sym::StartFinalOpeningTaskA, sym::StartFinalVolleyTaskA};
    const std::vector<Event> want = {
        {w + 17, sym::ElementStepStarterF, W({})},     {w + 17, sym::ElementStepStarterE, W({})},
        {w + 17, sym::ElementStepStarterD, W({})},     {w + 17, sym::ElementStepStarterC, W({})},
        {w + 17, sym::ElementStepStarterL, W({})},     {w + 17, sym::ElementStepStarterK, W({})},
        {w + 50, sym::StartFinalOpeningTaskA, W({})},  {w + 115, sym::StartFinalVolleyTaskA, W({8, 2 * s, 4, 6})},
        {w + 180, sym::StartFinalVolleyTaskA, W({8, -2 * s, 4, 4})},
        {w + 229, sym::StartFinalVolleyTaskA, W({8, 2 * s, 4, 2})},
        {w + 262, sym::StartFinalVolleyTaskA, W({8, -2 * s, 4, 0})},
        {w + 295, sym::StartFinalVolleyTaskA, W({8, 2 * s, 4, 0})},
    };
    EXPECT_EQ(Events(known), want);
    EXPECT_EQ(Peek<uint32_t>(work_ + kFlagWord), 1u);
    EXPECT_TRUE(Pool5Is({sym::FinalPhaseA}));
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

TEST_F(SwayAttackTest, FinalPhasesBAndC) {
  struct Row {
    CodeSymbol start, worker, opening, volley;
  };
  const Row rows[] = {
      {sym::StartFinalPhaseB, sym::FinalPhaseB, sym::StartFinalOpeningTaskB, sym::StartFinalVolleyTaskB},
      {sym::StartFinalPhaseC, sym::FinalPhaseC, sym::StartFinalOpeningTaskC, sym::StartFinalVolleyTaskC},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.worker.index);
    tasks_.clear();
    moves_.clear();
    StartCycle(row.start);
    Step();
    EXPECT_EQ(Move(0), (std::vector<uint32_t>{4, 0x00780000, 0x01080000}));
    const int w = frame_ - 1;
    Steps(410);
    const std::vector<Event> want = {
        {w + 50, row.opening, W({})}, {w + 115, row.volley, W({2})}, {w + 212, row.volley, W({4})},
        {w + 309, row.volley, W({6})}, {w + 406, row.volley, W({6})},
    };
    EXPECT_EQ(Events({row.opening, row.volley}), want);
    EXPECT_EQ(TasksOf(sym::ElementStepStarterF).size(), 1u);
    EXPECT_TRUE(Pool5Is({row.worker}));
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// The gap doesn't count while the latest volley task runs.
TEST_F(SwayAttackTest, FinalVolleyWaitsForTheLastToEnd) {
  StartCycle(sym::StartFinalPhaseA);
  RunUntil([&] { return !TasksOf(sym::StartFinalVolleyTaskA).empty(); });
  running_.insert(TasksOf(sym::StartFinalVolleyTaskA)[0].handle);
  Steps(300);
  EXPECT_EQ(TasksOf(sym::StartFinalVolleyTaskA).size(), 1u);
  running_.clear();
  const int ended = frame_;
  RunUntil([&] { return TasksOf(sym::StartFinalVolleyTaskA).size() == 2; });
  EXPECT_EQ(TasksOf(sym::StartFinalVolleyTaskA)[1].frame - ended, 65);
}

// -- Whole sequences ------------------------------------------------------------

// Each sequence runs through its three phases to a final phase that stays.
TEST_F(SwayAttackTest, SequencesReachTheirFinalPhase) {
  const CodeSymbol starts[] = {sym::StartSwayPhaseA, sym::StartSwayPhaseB, sym::StartSwayPhaseC};
  const CodeSymbol crosses[] = {sym::CrossPhaseA, sym::CrossPhaseB, sym::CrossPhaseC};
  const CodeSymbol finals[] = {sym::FinalPhaseA, sym::FinalPhaseB, sym::FinalPhaseC};
  auto_hover_ = true;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    StartCycle(starts[i]);
    ASSERT_GT(RunUntilPool5(crosses[i]), 0);
    ASSERT_GT(RunUntilPool5(finals[i]), 0);
    Steps(500);
    EXPECT_TRUE(Pool5Is({finals[i]}));
    Call<uint32_t>(sym::KillAllTasks5, manager_);
  }
}

// A hand-over into a full 5-pool ends the sequence with the phase.
TEST_F(SwayAttackTest, HandOverIntoFullPoolEndsTheSequence) {
  const uint32_t idle = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  auto_hover_ = true;
  StartCycle(sym::StartCrossPhaseB);
  for (int i = 0; i < 4; ++i) Call<uint32_t>(sym::StartTask5, manager_, idle, 0u);
  Steps(20);
  EXPECT_EQ(Pool5Routines(), (std::vector<uint32_t>{idle, idle, idle, idle}));
  EXPECT_EQ(TasksOf(sym::ElementStepStarterG).size(), 1u);
}

// A starter that finds the task memory full writes nothing, gives no move
// order, draws no random number and ends its task.
TEST_F(SwayAttackTest, StarterWithoutTaskMemoryEndsItsTask) {
  const CodeSymbol starters[] = {sym::StartSwayPhaseA,  sym::StartSwayPhaseB,  sym::StartSwayPhaseC,
                                 sym::StartCrossPhaseA, sym::StartCrossPhaseB, sym::StartCrossPhaseC,
                                 sym::StartFinalPhaseA, sym::StartFinalPhaseB, sym::StartFinalPhaseC};
  for (const CodeSymbol start : starters) {
    SCOPED_TRACE(start.index);
    moves_.clear();
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    const uint32_t seed = Seed();
    StartCycle(start);
    Steps(3);
    EXPECT_TRUE(Pool5Routines().empty());
    EXPECT_TRUE(moves_.empty());
    EXPECT_EQ(Seed(), seed);
    UseModuleRoutine(sym::AllocTaskMemory5);
  }
}

// -- A row per library ------------------------------------------------------------

class SwayAttackBuildTest : public SwayAttackTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SwayAttackBuildTest() : SwayAttackTest(*GetParam()) {}
};

// Vostik brings sequence A's cover back with {32, 15} and steps sequence
// C's bursts by 4; only the base library lets the player-state byte pick
// sequence B's burst steps (elsewhere 4); sequence A's widening flag stands
// where the library keeps the core's late words.
TEST_P(SwayAttackBuildTest, StepsPerLibrary) {
  struct Row {
    const BuildDescriptor* build;
    int32_t cover_spread;
    std::vector<std::vector<uint32_t>> c_bursts, b_bursts_byte_clear;
    uint32_t flag_word;
  };
  const auto vostik_c = Singles({0, 8, 12, 16, 20});
  const auto other_c = Singles({0, 5, 6, 7, 8});
  const auto b_fours = Singles({0, 4, 8, 12, 20, 24, 28, 32, 36, 40, 44, 48});
  const auto b_ones = Singles({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 7, other_c, b_ones, kFlagWord},
      {&kSelaNormalBuild, 7, other_c, b_fours, kFlagWord + 4},
      {&kTamoRuzareraBuild, 7, other_c, b_fours, kFlagWord},
      {&kTamoNormalBuild, 7, other_c, b_fours, kFlagWord},
      {&kAmbrelRuzareraBuild, 7, other_c, b_fours, kFlagWord},
      {&kAmbrelNormalBuild, 7, other_c, b_fours, kFlagWord},
      {&kVostikRuzareraBuild, 15, vostik_c, b_fours, kFlagWord},
      {&kVostikNormalBuild, 15, vostik_c, b_fours, kFlagWord},
  };
  const Row& row = LibraryRow(rows, GetParam());
  SetPlayerByte(0);
  StartCycle(sym::StartSwayPhaseA);
  ASSERT_GT(RunUntilPool5(sym::CrossPhaseA), 0);
  EXPECT_EQ(WordsOf(sym::StartSwayCoverTaskA), (std::vector<std::vector<uint32_t>>{W({0, 0}), W({32, row.cover_spread})}));
  Call<uint32_t>(sym::KillAllTasks5, manager_);
  StartCycle(sym::StartSwayPhaseB);
  ASSERT_GT(RunUntilPool5(sym::CrossPhaseB), 0);
  EXPECT_EQ(WordsOf(sym::StartSwayBurstTaskB), row.b_bursts_byte_clear);
  Call<uint32_t>(sym::KillAllTasks5, manager_);
  StartCycle(sym::StartSwayPhaseC);
  ASSERT_GT(RunUntilPool5(sym::CrossPhaseC), 0);
  EXPECT_EQ(WordsOf(sym::StartSwayBurstTaskC), row.c_bursts);
  Call<uint32_t>(sym::KillAllTasks5, manager_);
  StartCycle(sym::StartFinalPhaseA);
  RunUntil([&] { return !TasksOf(sym::StartFinalVolleyTaskA).empty(); });
  EXPECT_EQ(Peek<uint32_t>(work_ + row.flag_word), 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SwayAttackBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
