// The large composite's attack drivers, pair, sweep and alternate attacks
// and the attack cycles' entries and sequencers, on the module's task tick
// with recording doubles at the tasks and moves they start.
#include <string>
#include <vector>

#include "generated/module/tests/attack_cycle_fixture.h"

namespace orvane::module {
namespace {

using WordList = std::vector<std::vector<uint32_t>>;

constexpr uint32_t kMidX = 120 * kFx, kMidY = 324 * kFx, kPairY = 292 * kFx;
constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// ---- the starters ----------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t size;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value (the random bit is checked apart)
  int random_bit_at;                                // -1: none
};

const std::vector<StarterRow>& StarterRows() {
  static const std::vector<StarterRow> rows = {
      {"DriverA",
       sym::StartAttackDriverA,
       sym::AttackDriverA,
       72,
       {{0, 0}, {4, 0}, {44, 0}, {48, 64}, {56, 4}, {60, 64}, {64, 64}, {68, -1}},
       52},
      {"DriverB",
       sym::StartAttackDriverB,
       sym::AttackDriverB,
       60,
       {{0, 0}, {4, 0}, {40, 0}, {44, 64}, {52, 4}, {56, -1}},
       48},
      {"PairA", sym::StartPairAttackA, sym::PairAttackA, 44, {{0, 0}, {4, 0}, {40, -1}}, -1},
      {"PairB", sym::StartPairAttackB, sym::PairAttackB, 44, {{0, 0}, {4, 0}, {40, -1}}, -1},
      {"SweepA", sym::StartSweepAttackA, sym::SweepAttackA, 44, {{0, 0}, {4, 0}, {40, -1}}, -1},
      {"SweepB", sym::StartSweepAttackB, sym::SweepAttackB, 44, {{0, 0}, {4, 0}, {40, -1}}, -1},
      {"AlternateA",
       sym::StartAlternateAttackA,
       sym::AlternateAttackA,
       60,
       {{0, 0}, {4, 0}, {40, 0}, {44, 32}, {48, 4}, {56, -1}},
       -1},
      {"AlternateB",
       sym::StartAlternateAttackB,
       sym::AlternateAttackB,
       60,
       {{0, 0}, {4, 0}, {40, 0}, {44, 32}, {48, 4}, {56, -1}},
       -1},
      // The owner at x 100.0 stands left of the middle: side +1.
      {"CycleA", sym::StartAttackCycleA, sym::AttackCycleA, 16, {{0, 0}, {4, 0}, {12, 1}}, -1},
      {"CycleB", sym::StartAttackCycleB, sym::AttackCycleB, 16, {{0, 0}, {4, 0}, {12, 1}}, -1},
  };
  return rows;
}

class AttackStarterTest : public AttackCycleTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(AttackStarterTest, FillsTheBlockAndHandsOverToTheWorker) {
  const StarterRow& row = GetParam();
  Poke<uint8_t>(game_ + 144, 1);
  StartAttack(row.starter, -1);
  Frame();
  const uint32_t block = BlockOf<uint8_t>(row.worker).address();
  ASSERT_NE(block, 0u);
  for (const TaskRecord& r : Manager()->pool5) {
    if (r.memory.address.get() == block) {
      EXPECT_EQ(r.memory.count.get(), (row.size + 63) / 64);
    }
  }
  for (const auto& [offset, value] : row.words) EXPECT_EQ(Peek<int32_t>(block + offset), value) << "+" << offset;
  if (row.random_bit_at >= 0) {
    // One inline step of the module seed; bit 0 of its upper half.
    EXPECT_EQ(Seed(), SeedAfter(0x1357, 1));
    EXPECT_EQ(Peek<uint32_t>(block + row.random_bit_at), (SeedAfter(0x1357, 1) >> 16) & 1);
  } else {
    EXPECT_EQ(Seed(), 0x1357u);
  }
}

// Without task memory the starter writes nothing and ends its task; so
// does a worker that finds no block.
TEST_P(AttackStarterTest, WithoutTaskMemoryWritesNothingAndEndsItsTask) {
  const StarterRow& row = GetParam();
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  RegisterRoutine(ThisImage(), sym::KillTask5);
  Poke<int32_t>(work_ + Late(35220), 7);
  const uint32_t params = Alloc(80);
  EXPECT_EQ(Call<uint32_t>(row.starter, owner_, manager_, 1u, params), 0u);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine5).empty());
  EXPECT_TRUE(moves_.empty());
  EXPECT_EQ(Seed(), 0x1357u);
  EXPECT_EQ(Peek<int32_t>(work_ + 28), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + Late(35220)), 7);
  EXPECT_EQ(ArgumentsOf(sym::KillTask5, 2), (std::vector<std::vector<uint32_t>>{{manager_, 1}}));
  EXPECT_EQ(Call<uint32_t>(row.worker, owner_, manager_, 1u, params), 0u);
  EXPECT_EQ(ArgumentsOf(sym::KillTask5, 2), (std::vector<std::vector<uint32_t>>(2, {manager_, 1})));
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(moves_.empty());
}

INSTANTIATE_TEST_SUITE_P(Members, AttackStarterTest, ::testing::ValuesIn(StarterRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the attack drivers ------------------------------------------------------------

// The frames of a driver's events when every sub-task ends at once and
// every move arrives at once.
struct DriverRow {
  const char* name;
  CodeSymbol starter, side_volley, pair_volley;
  std::vector<int> shots, pairs, moves;
  std::vector<int> part_tasks;  // phase 1's three, then phase 80's three
  int end;
};

class AttackDriverTest : public AttackCycleTest, public ::testing::WithParamInterface<DriverRow> {};

TEST_P(AttackDriverTest, RunsItsPhasesToTheEnd) {
  const DriverRow& row = GetParam();
  StartAttack(row.starter, 1);
  EXPECT_EQ(EndFrame(), row.end);
  EXPECT_EQ(FramesOf(row.side_volley), row.shots);
  EXPECT_EQ(FramesOf(row.pair_volley), row.pairs);
  EXPECT_EQ(MoveFrames(), row.moves);
  for (const auto& m : MoveWords()) EXPECT_EQ(m, (std::vector<uint32_t>{1, kMidX, kMidY, 12}));
  std::vector<int> parts;
  for (CodeSymbol s : {sym::StartSidePartTask0, sym::StartSidePartTask1, sym::StartCentreAimTaskB, sym::StartAimTask0,
                       sym::StartAimTask1, sym::StartCentreAimTaskA}) {
    for (int f : FramesOf(s)) parts.push_back(f);
  }
  EXPECT_EQ(parts, row.part_tasks);
  // The sub-tasks of the 20-pool start on the manager of work +36.
  for (const auto& call : CallsOf(sym::StartTask20)) EXPECT_EQ(call.r[0], manager_);
  // The last placement: both parts 92.0 out and 96.0 up, mode 8.
  EXPECT_EQ(Peek<int32_t>(work_ + 128), kPartX - 92 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 932), kPartX + 92 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 132), kPartY - 96 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 120), 8);
  EXPECT_EQ(Peek<int32_t>(work_ + 140), 4);
  EXPECT_EQ(Peek<int32_t>(work_ + 876), 3);
  EXPECT_EQ(Peek<int32_t>(work_ + 1680), 3);
  EXPECT_EQ(Peek<int32_t>(work_ + 33072), 336);
  EXPECT_EQ(Peek<int32_t>(work_ + 33160), 176);
}

// A: shots 65, 57, 49 apart; the hold of 96 and the countdown of 64 before
// the pair volleys; 64 frames to the aim tasks; 48 to the end.
// B: no hold; phase 60 leaves with 0.
INSTANTIATE_TEST_SUITE_P(Members, AttackDriverTest,
                         ::testing::Values(DriverRow{"A",
                                                     sym::StartAttackDriverA,
                                                     sym::StartSideVolleyTaskA,
                                                     sym::StartPairVolleyTaskA,
                                                     {5, 70, 127, 176},
                                                     {337, 337},
                                                     {2, 177, 338},
                                                     {3, 3, 3, 402, 402, 402},
                                                     451},
                                           DriverRow{"B",
                                                     sym::StartAttackDriverB,
                                                     sym::StartSideVolleyTaskB,
                                                     sym::StartPairVolleyTaskB,
                                                     {5, 70, 127, 176},
                                                     {241, 241},
                                                     {2, 177, 242},
                                                     {3, 3, 3, 243, 243, 243},
                                                     292}),
                         [](const auto& info) { return std::string(info.param.name); });

class AttackDriverCTest : public AttackCycleTest {
 protected:
  // Driver C's block as its starter in the cycle-C subsystem leaves it,
  // with shot count `count`.
  uint32_t StartDriverC(int32_t count) {
    const uint32_t h = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::AttackDriverC), 0u);
    const uint32_t b = Call<uint32_t>(sym::AllocTaskMemory5, manager_, h, 72u);
    const int32_t words[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, count, 4, 3, 0, 1, 1};
    for (uint32_t i = 0; i < 18; ++i) Poke<int32_t>(b + 4 * i, words[i]);
    return h;
  }
};

TEST_F(AttackDriverCTest, ZigZagsItsPartsAndEndsSooner) {
  StartDriverC(0);
  draws_ = {1};  // d = -4
  EXPECT_EQ(EndFrame(), 222);
  // The interval falls by 5: 65, 60, 55 frames apart.
  EXPECT_EQ(FramesOf(sym::StartSideVolleyTaskC), (std::vector<int>{4, 69, 129, 184}));
  EXPECT_EQ(WordsOf(sym::StartSideVolleyTaskC), (WordList{{0, 0, 3, 1}, {0, 1, 3, 2}, {0, 0, 3, 3}, {0, 1, 3, 4}}));
  // The swap counter steps after every shot at an even count: part 0 goes
  // right of the owner first, part 1 right too, then both to the left.
  const auto shots = ShotsOf(sym::StartSideVolleyTaskC);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].left_x, kPartX + 44 * kFx);
  EXPECT_EQ(shots[1].right_x, kPartX + 44 * kFx);
  EXPECT_EQ(shots[2].left_x, kPartX - 44 * kFx);
  EXPECT_EQ(shots[3].right_x, kPartX - 44 * kFx);
  EXPECT_EQ(shots[0].left_y, kPartY - 80 * kFx);
  EXPECT_EQ(shots[0].left_mode, 28);
  // Phase 50 waits for the shots only, phase 55 one frame later; the pair
  // volleys at once with (30, side, d).
  EXPECT_EQ(FramesOf(sym::StartPairVolleyTaskC), (std::vector<int>{187, 187}));
  EXPECT_EQ(WordsOf(sym::StartPairVolleyTaskC), (WordList{{30, 1, U(-4), 0}, {30, 0, U(-4), 0}}));
  EXPECT_EQ(MoveFrames(), (std::vector<int>{1, 185, 188}));
  EXPECT_EQ(FramesOf(sym::StartAimTask0), std::vector<int>{189});
}

TEST_F(AttackDriverCTest, PhaseFiftyDoesNotWaitForTheMainTask) {
  StartDriverC(1);
  RunUntil([&] { return FramesOf(sym::StartSideVolleyTaskC).size() == 4; });
  travel_ = 1000;
  Call(sym::InitMainTaskRecord, manager_, Addr(sym::StartMainTaskMoveTo), 0u);
  RunFrames(3);
  EXPECT_EQ(MoveFrames().size(), 2u + 1u);  // the move of phase 50 came while the owner moved
  EXPECT_EQ(FramesOf(sym::StartPairVolleyTaskC).size(), 2u);
  // Count 1 first: part 1 goes left of the owner, and the swap waits.
  EXPECT_EQ(ShotsOf(sym::StartSideVolleyTaskC)[0].right_x, kPartX - 44 * kFx);
}

TEST_F(AttackCycleTest, DriverAHoldsNinetySixFramesAndWaitsForTheSecondPairVolley) {
  // The words the drivers leave unwritten are 0, whatever the stack held.
  SoilStack();
  StartAttack(sym::StartAttackDriverA, 1);
  RunUntil([&] { return FramesOf(sym::StartPairVolleyTaskA).size() == 2; });
  EXPECT_EQ(frame_, 337);
  const auto pairs = TasksOf(sym::StartPairVolleyTaskA);
  EXPECT_EQ(pairs[0].words, (std::vector<uint32_t>{0, 1, 0, 0}));
  EXPECT_EQ(pairs[1].words, (std::vector<uint32_t>{0, 0, 0, 0}));
  // The first pair task still runs: only the second one is waited for.
  running_.insert(pairs[0].handle);
  running_.insert(pairs[1].handle);
  RunFrames(10);
  EXPECT_EQ(MoveFrames().size(), 2u);
  running_.erase(pairs[1].handle);
  Frame();
  EXPECT_EQ(MoveFrames().size(), 3u);
}

TEST_F(AttackCycleTest, DriversWaitForThePartsAndTheirTwoPartTasks) {
  parts_ready_ = false;
  StartAttack(sym::StartAttackDriverB, 1);
  RunFrames(20);
  EXPECT_TRUE(FramesOf(sym::StartSideVolleyTaskB).empty());
  // The centre aim task may still run; the two part tasks may not.
  running_.insert(TasksOf(sym::StartCentreAimTaskB)[0].handle);
  running_.insert(TasksOf(sym::StartSidePartTask1)[0].handle);
  parts_ready_ = true;
  RunFrames(5);
  EXPECT_TRUE(FramesOf(sym::StartSideVolleyTaskB).empty());
  running_.erase(TasksOf(sym::StartSidePartTask1)[0].handle);
  RunFrames(2);
  EXPECT_EQ(FramesOf(sym::StartSideVolleyTaskB), std::vector<int>{27});
}

TEST_F(AttackCycleTest, AFullPoolGivesHandleZeroWhichTheWaitsPass) {
  full_ = true;
  StartAttack(sym::StartAttackDriverA, 1);
  EXPECT_EQ(EndFrame(), 451);
}

// The side volleys: the random first side, then alternating, each part
// 44.0 out and 80.0 up in mode 28 with its aim direction.
TEST_F(AttackCycleTest, SideVolleysAlternateFromTheRandomSide) {
  StartAttack(sym::StartAttackDriverB, 1);
  const uint32_t first = (SeedAfter(0x1357, 1) >> 16) & 1;
  RunFrames(180);
  const auto words = WordsOf(sym::StartSideVolleyTaskB);
  ASSERT_EQ(words.size(), 4u);
  const auto shots = ShotsOf(sym::StartSideVolleyTaskB);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t side = (first + i) & 1;
    EXPECT_EQ(words[i][1], side);
    if (side == 0) {
      EXPECT_EQ(shots[i].left_x, kPartX - 44 * kFx);
      EXPECT_EQ(shots[i].left_mode, 28);
    } else {
      EXPECT_EQ(shots[i].right_x, kPartX + 44 * kFx);
      EXPECT_EQ(shots[i].right_mode, 28);
    }
  }
}

class AttackDriverBuildTest : public AttackCycleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AttackDriverBuildTest() : AttackCycleTest(*GetParam()) {}
};

// The pulse of driver A's phase 60: only the base library reads the
// player-state byte, which there slows the pulse's start and quickening.
TEST_P(AttackDriverBuildTest, PulseFollowsThePlayerStateByteWhereTheBuildReadsIt) {
  const bool reads = std::string(GetParam()->library) == "orvane_sela_ruzarera";
  for (uint8_t byte : {0, 1}) {
    SCOPED_TRACE(byte);
    Poke<uint8_t>(game_ + 144, byte);
    tasks_.clear();
    moves_.clear();
    const uint32_t h = StartAttack(sym::StartAttackDriverA, 1);
    RunUntil([&] { return FramesOf(sym::StartPairVolleyTaskA).size() == 2; });
    const int start = frame_;
    running_.insert(TasksOf(sym::StartPairVolleyTaskA)[1].handle);
    std::vector<int> pulses;
    for (int i = 0; i < 400; ++i) {
      Frame();
      if (WordAt(sym::BulletBurstSignal) == 1) pulses.push_back(frame_ - start);
    }
    running_.clear();
    Frame();
    EXPECT_EQ(WordAt(sym::BulletBurstSignal), 0u);
    // The first pulse as the starter's timer of 64 runs out, then each
    // interval + 1 later: 64, 58, ... 28, 24 (or 112, 109, 106).
    const std::vector<int> slow = {65, 178, 288, 395};
    const std::vector<int> quick = {65, 130, 189, 242, 289, 330, 365, 394};
    EXPECT_EQ(pulses, (reads && byte == 0) ? slow : quick);
    Call(sym::KillTask5, manager_, h);
  }
}

// The horizontal offset comes from the player block's word of the owner's
// player index, at the build's place.
TEST_P(AttackDriverBuildTest, PartsTakeTheBuildsPlayerOffset) {
  StartAttack(sym::StartAttackDriverB, 1);
  RunFrames(3);
  EXPECT_EQ(Peek<int32_t>(work_ + 128), kPartX - 76 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 932), kPartX + 76 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 132), kPartY - 64 * kFx);
}

// The pair attack's cleared word lies 4 bytes on in the first character's
// normal-style library; the word beside it is left alone.
TEST_P(AttackDriverBuildTest, PairAttackClearsTheBuildsWord) {
  const bool shifted = std::string(GetParam()->library) == "orvane_sela_normal";
  Poke<int32_t>(work_ + 35232, 9);
  Poke<int32_t>(work_ + 35236, 9);
  StartAttack(sym::StartPairAttackA, 1);
  RunFrames(3);
  EXPECT_EQ(Peek<int32_t>(work_ + 35232), shifted ? 9 : 0);
  EXPECT_EQ(Peek<int32_t>(work_ + 35236), shifted ? 0 : 9);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AttackDriverBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the pair attacks --------------------------------------------------------------

struct PairRow {
  const char* name;
  CodeSymbol starter, twin;
  int end;
};

class PairAttackTest : public AttackCycleTest, public ::testing::WithParamInterface<PairRow> {};

TEST_P(PairAttackTest, MovesTwiceStartsTheTwinsAndWaits) {
  const PairRow& row = GetParam();
  Poke<int32_t>(work_ + Late(35232), 9);
  StartAttack(row.starter, 1);
  RunFrames(3);
  EXPECT_EQ(MoveFrames(), (std::vector<int>{2, 3}));
  EXPECT_EQ(MoveWords(), (WordList{{1, kMidX, kPairY, 12}, {1, kMidX, kPairY, 4}}));
  EXPECT_EQ(FramesOf(row.twin), (std::vector<int>{3, 3}));
  EXPECT_EQ(WordsOf(row.twin), (WordList{{10, 0, 0, 0}, {10, 1, 0, 0}}));
  EXPECT_EQ(Peek<int32_t>(work_ + Late(35232)), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + 128), kPartX - 92 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 932), kPartX + 92 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 936), kPartY - 48 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 924), 8);
  EXPECT_EQ(Peek<int32_t>(work_ + 33072), 336);
  EXPECT_EQ(Peek<int32_t>(work_ + 33160), 176);
  // The final countdown runs only while both volleys have ended.
  running_.insert(TasksOf(row.twin)[1].handle);
  RunFrames(50);
  running_.clear();
  EXPECT_EQ(EndFrame(), row.end + 50);
}

INSTANTIATE_TEST_SUITE_P(Members, PairAttackTest,
                         ::testing::Values(PairRow{"A", sym::StartPairAttackA, sym::StartTwinVolleyTaskA, 323},
                                           PairRow{"B", sym::StartPairAttackB, sym::StartTwinVolleyTaskB, 387}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackCycleTest, PairAttackWaitsForArrivalBeforeTheTwins) {
  travel_ = 5;
  StartAttack(sym::StartPairAttackA, 1);
  RunFrames(6);
  EXPECT_TRUE(FramesOf(sym::StartTwinVolleyTaskA).empty());
  Frame();
  EXPECT_EQ(FramesOf(sym::StartTwinVolleyTaskA), (std::vector<int>{7, 7}));
}

// C: the cover volley runs from the start and is signalled once when the
// twins have ended; the routine ends 64 frames later.
TEST_F(AttackCycleTest, PairAttackCCoversTheTwinsAndSignalsTheCover) {
  Poke<int32_t>(work_ + Late(35236), 5);
  Poke<int32_t>(work_ + Late(35240), 5);
  const uint32_t h = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::PairAttackC), 0u);
  const uint32_t b = Call<uint32_t>(sym::AllocTaskMemory5, manager_, h, 44u);
  Poke<int32_t>(b + 40, 1);
  RunFrames(1);
  EXPECT_EQ(FramesOf(sym::StartCoverVolleyTask), std::vector<int>{1});
  EXPECT_EQ(Peek<int32_t>(work_ + Late(35236)), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + Late(35240)), 0);
  const uint32_t cover = TasksOf(sym::StartCoverVolleyTask)[0].handle;
  running_.insert(cover);
  Frame();
  EXPECT_EQ(WordsOf(sym::StartTwinVolleyTaskC), (WordList{{10, 0, 0, 0}, {10, 1, 0, 0}}));
  EXPECT_EQ(MoveWords(), (WordList{{1, kMidX, kMidY, 12}, {1, kMidX, kPairY, 4}}));
  EXPECT_EQ(Peek<int32_t>(work_ + 128), kPartX - 92 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 932), kPartX + 92 * kFx);
  EXPECT_EQ(Peek<int32_t>(work_ + 33072), 336);
  EXPECT_EQ(Peek<int32_t>(work_ + 33160), 176);
  running_.insert(TasksOf(sym::StartTwinVolleyTaskC)[0].handle);
  RunFrames(10);
  EXPECT_TRUE(signals_.empty());
  running_.erase(TasksOf(sym::StartTwinVolleyTaskC)[0].handle);
  Frame();
  ASSERT_EQ(signals_.size(), 1u);
  EXPECT_EQ(signals_[0].routine, cover);
  const int signalled = frame_;
  EXPECT_EQ(EndFrame(), signalled + 64);
  EXPECT_EQ(signals_.size(), 1u);
}

// ---- the sweep attacks -------------------------------------------------------------

class SweepAttackBuildTest : public AttackDriverBuildTest {};

TEST_P(SweepAttackBuildTest, TurnsAsideStartsThePairAndCountsWhereTheBuildDoes) {
  const std::string lib = GetParam()->library;
  const bool ambrel = lib.find("ambrel") != std::string::npos, vostik = lib.find("vostik") != std::string::npos;
  for (const auto& [starter, raises] :
       {std::pair{sym::StartSweepAttackA, ambrel}, std::pair{sym::StartSweepAttackB, !vostik}}) {
    for (int32_t side : {1, -1}) {
      SCOPED_TRACE(side);
      tasks_.clear();
      moves_.clear();
      Poke<int32_t>(work_ + Late(50660), 5);
      travel_ = 3;
      StartAttack(starter, side);
      const int start = frame_;
      RunFrames(3);
      // The turn-aside comes in the frame after the first move, while it is under way.
      ASSERT_EQ(moves_.size(), 2u);
      EXPECT_EQ(moves_[1].frame - start, 3);
      EXPECT_EQ(MoveWords()[1], (std::vector<uint32_t>{1, U(side == 1 ? 88 * kFx : 152 * kFx), kMidY, 8}));
      EXPECT_EQ(WordsOf(sym::StartSidePartSweepTask1), (WordList{{50, 1, 0, 0}}));
      EXPECT_EQ(WordsOf(sym::StartSidePartSweepTask0), (WordList{{50, 1, 0, 0}}));
      // The countdown of 320 starts once the turn-aside move has arrived.
      EXPECT_EQ(EndFrame() - start, 3 + 2 + 320);
      EXPECT_EQ(Peek<int32_t>(work_ + Late(50660)), raises ? 6 : 5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SweepAttackBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(AttackCycleTest, SweepWaitsOnlyForTheSecondTask) {
  travel_ = 3;
  StartAttack(sym::StartSweepAttackA, 1);
  RunFrames(3);
  running_.insert(TasksOf(sym::StartSidePartSweepTask1)[0].handle);
  EXPECT_EQ(EndFrame(), 3 + 2 + 320);
}

TEST_F(AttackCycleTest, SweepCRunsFivePairsOneSideAfterTheOther) {
  const uint32_t h = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::SweepAttackC), 0u);
  const uint32_t b = Call<uint32_t>(sym::AllocTaskMemory5, manager_, h, 44u);
  Poke<int32_t>(b + 40, -1);
  travel_ = 3;
  RunFrames(2);
  travel_ = 0;
  // Side -1: sweep task 0 first.
  std::vector<std::pair<int, std::vector<uint32_t>>> first, second;
  const int end = EndFrame();
  for (const Started& s : TasksOf(sym::StartSidePartSweepTask0)) first.push_back({s.frame, s.words});
  for (const Started& s : TasksOf(sym::StartSidePartSweepTask1)) second.push_back({s.frame, s.words});
  using E = std::vector<std::pair<int, std::vector<uint32_t>>>;
  EXPECT_EQ(first,
            (E{{2, {50, 1, 0, 0}}, {4, {60, 1, 0, 0}}, {6, {60, 2, 0, 0}}, {8, {60, 3, 0, 0}}, {10, {60, 4, 0, 0}}}));
  EXPECT_EQ(second,
            (E{{3, {50, 1, 0, 0}}, {5, {60, 1, 0, 0}}, {7, {60, 2, 0, 0}}, {9, {60, 3, 0, 0}}, {11, {60, 4, 0, 0}}}));
  // 48 idle frames, back to the middle, the same move 160 frames later,
  // then the end as soon as the owner is idle.
  EXPECT_EQ(MoveFrames(), (std::vector<int>{1, 2, 59, 219}));
  EXPECT_EQ(MoveWords()[1], (std::vector<uint32_t>{1, U(152 * kFx), kMidY, 8}));
  EXPECT_EQ(end, 221);
}

TEST_F(AttackCycleTest, SweepCStartsTheNextPairOnlyAfterTheSecondTaskEnds) {
  const uint32_t h = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::SweepAttackC), 0u);
  const uint32_t b = Call<uint32_t>(sym::AllocTaskMemory5, manager_, h, 44u);
  Poke<int32_t>(b + 40, 1);
  travel_ = 3;
  RunFrames(3);
  EXPECT_EQ(FramesOf(sym::StartSidePartSweepTask1), std::vector<int>{2});  // side +1: task 1 first
  running_.insert(TasksOf(sym::StartSidePartSweepTask0)[0].handle);
  RunFrames(20);
  EXPECT_EQ(FramesOf(sym::StartSidePartSweepTask1).size(), 1u);
  running_.clear();
  Frame();
  EXPECT_EQ(FramesOf(sym::StartSidePartSweepTask1), (std::vector<int>{2, 24}));
}

// ---- the alternate attacks ---------------------------------------------------------

struct AlternateRow {
  const char* name;
  CodeSymbol starter, volley, flank;
  uint32_t word2;
  int32_t side;
  std::vector<uint32_t> flank_words;
};

class AlternateAttackTest : public AttackCycleTest, public ::testing::WithParamInterface<AlternateRow> {};

TEST_P(AlternateAttackTest, FourVolleysThenTheFlanksInTheSidesOrder) {
  const AlternateRow& row = GetParam();
  SoilStack();
  draws_ = {1};
  StartAttack(row.starter, row.side);
  EXPECT_EQ(EndFrame(), 232);
  EXPECT_EQ(MoveFrames(), (std::vector<int>{2, 128}));
  EXPECT_EQ(MoveWords(), (WordList{{1, kMidX, kPairY, 12}, {1, kMidX, kPairY, 12}}));
  EXPECT_EQ(FramesOf(row.volley), (std::vector<int>{5, 38, 71, 104}));
  EXPECT_EQ(WordsOf(row.volley),
            (WordList{{10, 1, row.word2, 0}, {10, 0, row.word2, 0}, {10, 1, row.word2, 0}, {10, 0, row.word2, 0}}));
  EXPECT_EQ(FramesOf(row.flank), (std::vector<int>{128, 152}));
  const auto words = WordsOf(row.flank);
  EXPECT_EQ((std::vector<uint32_t>{words[0][0], words[0][1], words[1][0], words[1][1]}), row.flank_words);
  // Each flank volley's part goes 76.0 out and 64.0 up in mode 8, with the flank's aim.
  for (const PartShot& s : ShotsOf(row.flank)) {
    if (TasksOf(row.flank)[s.frame == 128 ? 0 : 1].words[1] == 1) {
      EXPECT_EQ(s.right_x, kPartX + 76 * kFx);
      EXPECT_EQ(s.right_aim, 192);
      EXPECT_EQ(s.right_mode, 8);
    } else {
      EXPECT_EQ(s.left_x, kPartX - 76 * kFx);
      EXPECT_EQ(s.left_aim, 320);
      EXPECT_EQ(s.left_mode, 8);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Members, AlternateAttackTest,
                         ::testing::Values(AlternateRow{"APlus",
                                                        sym::StartAlternateAttackA,
                                                        sym::StartAlternateVolleyTaskA,
                                                        sym::StartFlankVolleyTaskA,
                                                        1,
                                                        1,
                                                        {20, 1, 20, 0}},
                                           AlternateRow{"AMinus",
                                                        sym::StartAlternateAttackA,
                                                        sym::StartAlternateVolleyTaskA,
                                                        sym::StartFlankVolleyTaskA,
                                                        1,
                                                        -1,
                                                        {20, 0, 20, 1}},
                                           AlternateRow{"BPlus",
                                                        sym::StartAlternateAttackB,
                                                        sym::StartAlternateVolleyTaskB,
                                                        sym::StartFlankVolleyTaskB,
                                                        0,
                                                        1,
                                                        {20, 1, 20, 0}},
                                           AlternateRow{"BMinus",
                                                        sym::StartAlternateAttackB,
                                                        sym::StartAlternateVolleyTaskB,
                                                        sym::StartFlankVolleyTaskB,
                                                        0,
                                                        -1,
                                                        {20, 0, 20, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackCycleTest, AlternateFlanksWaitForTheLastVolleyAndTheIdleOwner) {
  StartAttack(sym::StartAlternateAttackA, 1);
  RunUntil([&] { return FramesOf(sym::StartAlternateVolleyTaskA).size() == 4; });
  running_.insert(TasksOf(sym::StartAlternateVolleyTaskA)[3].handle);
  RunFrames(40);
  EXPECT_TRUE(FramesOf(sym::StartFlankVolleyTaskA).empty());
  running_.clear();
  const int ended = frame_;
  RunUntil([&] { return !FramesOf(sym::StartFlankVolleyTaskA).empty(); });
  EXPECT_EQ(frame_ - ended, 24);
}

// ---- the cycles ----------------------------------------------------------------------

// A probe at each step starter: it logs its side word and stays until the
// test kills it.
class AttackCycleStepTest : public AttackCycleTest {
 protected:
  explicit AttackCycleStepTest(const BuildDescriptor& build = kSelaRuzareraBuild) : AttackCycleTest(build) {
    ProbeCycle(false);
    ProbeCycle(true);
  }
  struct Step {
    int frame;
    uint32_t starter;  // its address
    int32_t side;
    uint32_t handle;
  };
  void Probe(CodeSymbol starter) {
    RegisterRoutine(ThisImage(), starter, [this, starter](PPCContext& ctx, uint8_t*) {
      const uint32_t h = static_cast<uint32_t>(ctx.r5);
      for (const Step& s : steps_) {
        if (s.handle == h && s.starter == Addr(starter)) return;
      }
      steps_.push_back({frame_, Addr(starter), Peek<int32_t>(static_cast<uint32_t>(ctx.r6)), h});
      ctx.r3 = 1;
    });
  }
  void ProbeCycle(bool b) {
    for (CodeSymbol s : b ? std::vector<CodeSymbol>{sym::StartAlternateAttackB, sym::StartAttackDriverB,
                                                    sym::StartSweepAttackB, sym::StartPairAttackB}
                          : std::vector<CodeSymbol>{sym::StartAlternateAttackA, sym::StartAttackDriverA,
                                                    sym::StartSweepAttackA, sym::StartPairAttackA})
      Probe(s);
  }
  // Kills the step that runs now.
  void EndStep() { Call(sym::KillTask5, manager_, steps_.back().handle); }
  std::vector<Step> steps_;
};

TEST_F(AttackCycleStepTest, EntrySetsTheOwnerOffAndTheSequencerWaitsForItsState) {
  Poke<int32_t>(work_ + 8, 120 * kFx);  // exactly in the middle: side -1
  Poke<int32_t>(work_ + 35220, 3);
  StartCycle(sym::StartAttackCycleA);
  Frame();
  EXPECT_EQ(MoveWords(), (WordList{{4, kMidX, 248 * kFx, 4}}));
  EXPECT_EQ(Peek<int32_t>(work_ + 32), 256);
  EXPECT_EQ(Peek<int32_t>(work_ + 35220), 0);
  EXPECT_EQ(Peek<int32_t>(BlockOf<uint8_t>(sym::AttackCycleA).address() + 12), -1);
  for (int32_t state : {0, 1, 3}) {
    Poke<int32_t>(work_ + 31768, state);
    RunFrames(20);
  }
  EXPECT_TRUE(steps_.empty());
  Poke<int32_t>(work_ + 35040, 9);
  Poke<int32_t>(work_ + 31768, 2);
  Frame();
  EXPECT_EQ(Peek<int32_t>(work_ + 35040), 0);
  RunFrames(2);
  ASSERT_EQ(steps_.size(), 1u);
  EXPECT_EQ(steps_[0].side, -1);
}

TEST_F(AttackCycleStepTest, PassesRunTheFourStepsAndFlipTheSide) {
  Poke<int32_t>(work_ + 31768, 2);
  StartCycle(sym::StartAttackCycleA);
  RunFrames(4);
  const std::vector<CodeSymbol> order = {sym::StartAlternateAttackA, sym::StartAttackDriverA, sym::StartSweepAttackA,
                                         sym::StartPairAttackA};
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < order.size(); ++k) {
      SCOPED_TRACE(pass * 4 + k);
      ASSERT_EQ(steps_.size(), pass * 4 + k + 1);
      EXPECT_EQ(steps_.back().starter, Addr(order[k]));
      // The entry's side +1 for the first alternate attack, -1 for the rest
      // of the pass and the next pass's first.
      const int32_t side = pass == 0 && k == 0 ? 1 : pass == 0 ? -1 : k == 0 ? -1 : 1;
      EXPECT_EQ(steps_.back().side, side);
      RunFrames(7);
      EXPECT_EQ(steps_.size(), pass * 4 + k + 1);  // waits while the step runs
      EndStep();
      // The next step starts a frame later (phase 90 counts the pass first).
      RunFrames(k == 3 ? 3 : 2);
    }
    EXPECT_EQ(Peek<int32_t>(work_ + 35220), pass + 1);
  }
}

TEST_F(AttackCycleStepTest, AStepThatFindsNoRecordIsSkipped) {
  Poke<int32_t>(work_ + 31768, 2);
  StartCycle(sym::StartAttackCycleA);
  RunFrames(4);
  ASSERT_EQ(steps_.size(), 1u);
  // Fill the pool of 5 behind the alternate attack.
  for (int i = 0; i < 3; ++i) Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartMainTaskMoveTo), 0u);
  EndStep();
  RunFrames(3);
  ASSERT_EQ(steps_.size(), 2u);
  EXPECT_EQ(steps_[1].starter, Addr(sym::StartAttackDriverA));
}

class AttackCycleBuildTest : public AttackCycleStepTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AttackCycleBuildTest() : AttackCycleStepTest(*GetParam()) {}
};

// The pass counter's place and which sequencers clear the sweep counter.
TEST_P(AttackCycleBuildTest, CountersFollowTheBuild) {
  const std::string lib = GetParam()->library;
  const bool ambrel = lib.find("ambrel") != std::string::npos, vostik = lib.find("vostik") != std::string::npos;
  const uint32_t counter = lib == "orvane_sela_normal" ? 35224 : 35220;
  EXPECT_EQ(Late(35220), counter);
  for (const auto& [entry, clears] :
       {std::pair{sym::StartAttackCycleA, ambrel}, std::pair{sym::StartAttackCycleB, !vostik}}) {
    Poke<int32_t>(work_ + counter, 7);
    Poke<int32_t>(work_ + Late(50660), 9);
    Poke<int32_t>(work_ + 31768, 2);
    steps_.clear();
    const uint32_t h = StartCycle(entry);
    RunFrames(3);
    ASSERT_EQ(steps_.size(), 1u);
    EXPECT_EQ(Peek<int32_t>(work_ + counter), 0);
    EXPECT_EQ(Peek<int32_t>(work_ + Late(50660)), clears ? 0 : 9);
    Call(sym::KillTask5, manager_, h);
    Call(sym::KillTask5, manager_, steps_.back().handle);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, AttackCycleBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
