// The three-phase core's burst-pattern tasks and their directors on the
// module's task tick, with recording doubles at the tasks they start.
#include <deque>
#include <string>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

// Both are 16.16 values: 0x0078 is 120 and 0x0124 is 292, the point the core returns to between
// bursts.
constexpr uint32_t kHomeX = 0x00780000;
constexpr uint32_t kHomeY = 0x01240000;

// Runs a pattern task on the task tick while the tasks and moves it asks for are logged with their
// frame. Draws come from draws_, arrival is simulated through the main task's routine, and
// running_ holds the handles that count as still busy, so a test steers the waits by hand.
class BurstPatternTest : public PhaseCycleTest {
 protected:
  explicit BurstPatternTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    support_manager_ = Alloc(64);
    // The support manager is found through word 36 of the owner's work area. It is a separate
    // block, so calls on it can be told apart from calls on manager_.
    Poke<uint32_t>(work_ + 36, support_manager_);
    game_ = Alloc(512);
    SetWord(sym::GameBlockPointer, game_);
    SetWord(sym::RandomSeed, 0x1357);
    for (CodeSymbol s : {sym::StartMainTaskMoveTo, sym::MainTaskWander}) RegisterRoutine(ThisImage(), s);
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      // Draws are served in order and ignore the range asked for; an empty queue gives 0, so a
      // test that leaves draws_ alone gets 0 everywhere.
      ctx.r3 = draws_.empty() ? 0 : draws_.front();
      if (!draws_.empty()) draws_.pop_front();
    });
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    // The core's moves arrive at once: the main task hands over to the
    // wander routine as soon as it is set up.
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 3)});
      // Patterns take the core as home once the main task runs MainTaskWander, so with arrive_ set
      // the wait ends on the next frame, and with it cleared the wait lasts until the test calls
      // Arrive.
      Manager()->main.routine = Addr(arrive_ ? sym::MainTaskWander : sym::StartMainTaskMoveTo);
    });
  }

  // Starts `starter` in the 5-pool with the direction word.
  uint32_t StartPattern(CodeSymbol starter, int32_t direction) {
    // Only the direction word is written here. The starter itself runs in the next Frame, so the
    // worker's block does not exist before that.
    const uint32_t params = Alloc(80);
    Poke<int32_t>(params, direction);
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(starter), params);
  }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.frame);
    return out;
  }
  static std::vector<int> Gaps(const std::vector<int>& frames) {
    std::vector<int> out;
    for (size_t i = 1; i < frames.size(); ++i) out.push_back(frames[i] - frames[i - 1]);
    return out;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine) const {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.words);
    return out;
  }
  std::vector<int> MoveFrames(int32_t speed) const {
    std::vector<int> out;
    for (const Started& m : moves_) {
      // Word 0 of a move is its speed: 1 for the first move home, 4 for wander moves and later
      // returns, so the two kinds at 4 have to be told apart by frame.
      if (static_cast<int32_t>(m.words[0]) == speed) out.push_back(m.frame);
    }
    return out;
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void SetPlayerState(uint8_t v) { Poke<uint8_t>(game_ + 144, v); }

  uint32_t support_manager_ = 0, game_ = 0;
  bool arrive_ = true;
  std::deque<uint32_t> draws_;
};

// ---- the starters --------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t size;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
  bool draws_seed;
};

// Offset 0 is the state and offset 40 the direction, which is -1 because the test starts the task
// with that value. The table is static so that the reference handed out stays valid.
const std::vector<StarterRow>& StarterRows() {
  static const std::vector<StarterRow> rows = {
      {"A",
       sym::StartBurstPatternTaskA,
       sym::BurstPatternTaskA,
       96,
       {{0, 0}, {4, 0}, {40, -1}, {60, 64}, {64, 96}, {68, 1}, {72, 0}, {76, 80}, {80, 10}, {84, 1}, {88, 5}, {92, 5}},
       true},
      {"B",
       sym::StartBurstPatternTaskB,
       sym::BurstPatternTaskB,
       96,
       {{0, 0}, {4, 0}, {40, -1}, {60, 64}, {64, 96}, {68, 1}, {72, 0}, {76, 80}, {80, 8}, {84, 0}, {88, 5}, {92, 5}},
       true},
      {"C",
       sym::StartBurstPatternTaskC,
       sym::BurstPatternTaskC,
       76,
       {{0, 0}, {4, 0}, {40, -1}, {44, 0}, {48, 64}, {52, 0}, {56, 28}, {60, 0}, {64, 2}, {68, 8}, {72, 0}},
       false},
  };
  return rows;
}

class BurstStarterTest : public BurstPatternTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(BurstStarterTest, FillsTheBlockAndHandsOverToTheWorker) {
  const StarterRow& row = GetParam();
  StartPattern(row.starter, -1);
  Frame();
  const uint32_t block = BlockOf<uint8_t>(row.worker).address();
  ASSERT_NE(block, 0u);
  for (const TaskRecord& r : Manager()->pool5) {
    if (r.memory.address.get() == block) {
      // Task memory is counted in units of 64 bytes, rounded up: 96 and 76 bytes both take 2.
      EXPECT_EQ(r.memory.count.get(), (row.size + 63) / 64);
    }
  }
  for (const auto& [offset, value] : row.words) EXPECT_EQ(Peek<int32_t>(block + offset), value) << "+" << offset;
  // Only the A and B starters advance the module seed, one step inline.
  EXPECT_EQ(Seed(), row.draws_seed ? SeedAfter(0x1357, 1) : 0x1357u);
}

// Without task memory the starter writes nothing and ends its task; so
// does a worker that finds no block.
TEST_P(BurstStarterTest, WithoutTaskMemoryWritesNothingAndEndsItsTask) {
  const StarterRow& row = GetParam();
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  RegisterRoutine(ThisImage(), sym::KillTask5);
  const uint32_t params = Alloc(80);
  // The routine is called directly with handle 1 instead of through the tick, so that its return
  // value of 0 and its kill of that handle can be checked.
  EXPECT_EQ(Call<uint32_t>(row.starter, owner_, manager_, 1u, params), 0u);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine5).empty());
  EXPECT_EQ(Seed(), 0x1357u);
  EXPECT_EQ(ArgumentsOf(sym::KillTask5, 2), (std::vector<std::vector<uint32_t>>{{manager_, 1}}));
  EXPECT_EQ(Call<uint32_t>(row.worker, owner_, manager_, 1u, params), 0u);
  // The log still holds the starter's kill, hence two equal entries.
  EXPECT_EQ(ArgumentsOf(sym::KillTask5, 2), (std::vector<std::vector<uint32_t>>(2, {manager_, 1})));
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(moves_.empty());
}

INSTANTIATE_TEST_SUITE_P(Members, BurstStarterTest, ::testing::ValuesIn(StarterRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- patterns A and B ------------------------------------------------------------

struct PairedRow {
  const char* name;
  CodeSymbol starter, paired;
  int32_t direction;
  uint32_t first_side;  // the (10, s) task's s; the (11, ...) one gets 1 - s
};

class BurstPairedPartsTest : public BurstPatternTest, public ::testing::WithParamInterface<PairedRow> {};

// A direction of 1 gives the first part side 0; zero is handled like -1, as the AZero row shows.
// Frame 3 follows from the starter in frame 1 and the move home in frame 2.
TEST_P(BurstPairedPartsTest, TheDirectionPicksTheSidesOfThePairedParts) {
  const PairedRow& row = GetParam();
  StartPattern(row.starter, row.direction);
  RunFrames(3);
  EXPECT_EQ(FramesOf(row.paired), (std::vector<int>{3, 3}));
  EXPECT_EQ(WordsOf(row.paired),
            (std::vector<std::vector<uint32_t>>{{10, row.first_side, 0, 0}, {11, 1 - row.first_side, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(
    Members, BurstPairedPartsTest,
    ::testing::Values(PairedRow{"APlus", sym::StartBurstPatternTaskA, sym::StartPairedPartTaskA, 1, 0},
                      PairedRow{"AMinus", sym::StartBurstPatternTaskA, sym::StartPairedPartTaskA, -1, 1},
                      PairedRow{"AZero", sym::StartBurstPatternTaskA, sym::StartPairedPartTaskA, 0, 1},
                      PairedRow{"BPlus", sym::StartBurstPatternTaskB, sym::StartPairedPartTaskB, 1, 0},
                      PairedRow{"BMinus", sym::StartBurstPatternTaskB, sym::StartPairedPartTaskB, -1, 1},
                      PairedRow{"CPlus", sym::StartBurstPatternTaskC, sym::StartPairedPartTaskC, 1, 0},
                      PairedRow{"CMinus", sym::StartBurstPatternTaskC, sym::StartPairedPartTaskC, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BurstPatternTest, ThePairedPartsWaitForTheMoveHome) {
  // With arrive_ off the main task stays on the move, so ten frames bring no parts. Arrive then
  // switches the routine and frame 11 starts both.
  arrive_ = false;
  StartPattern(sym::StartBurstPatternTaskA, 1);
  RunFrames(10);
  EXPECT_TRUE(TasksOf(sym::StartPairedPartTaskA).empty());
  Arrive(sym::MainTaskWander);
  Frame();
  EXPECT_EQ(FramesOf(sym::StartPairedPartTaskA), (std::vector<int>{11, 11}));
}

TEST_F(BurstPatternTest, PatternARunsHomePartsSupportAndBursts) {
  StartPattern(sym::StartBurstPatternTaskA, 1);
  RunFrames(860);
  // Frame 1 is the starter; state 0 acts at once.
  EXPECT_EQ(MoveFrames(1), std::vector<int>{2});
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{1, kHomeX, kHomeY}));
  EXPECT_EQ(Peek<int32_t>(work_ + 28), 12);
  // Direction +1: (10, 0) then (11, 1), as soon as the owner is home.
  EXPECT_EQ(FramesOf(sym::StartPairedPartTaskA), (std::vector<int>{3, 3}));
  EXPECT_EQ(WordsOf(sym::StartPairedPartTaskA), (std::vector<std::vector<uint32_t>>{{10, 0, 0, 0}, {11, 1, 0, 0}}));
  // 64 frames of counting, the support countdown of 64 runs out below 0,
  // on the owner's other manager, level 1 then 2.
  EXPECT_EQ(FramesOf(sym::StartSupportSubTaskA), (std::vector<int>{133, 844}));
  // 133 is 3 + 1 + 64 + 65: the parts start in frame 3, the wait takes one more, 64 frames are
  // counted, and a countdown from 64 needs 65 frames to pass below 0.
  EXPECT_EQ(FramesOf(sym::StartSupportSubTaskB), (std::vector<int>{133, 844}));
  EXPECT_EQ(WordsOf(sym::StartSupportSubTaskA)[0][0], 1u);
  EXPECT_EQ(WordsOf(sym::StartSupportSubTaskA)[1][0], 2u);
  EXPECT_EQ(CallsOf(sym::StartTask20)[0].r[0], support_manager_);
  // 32 frames after the sub-tasks, five shots 81 frames apart (the interval
  // never goes below 80), then 256 frames and the move home at speed 4.
  EXPECT_EQ(FramesOf(sym::StartBurstShotTaskA), (std::vector<int>{167, 248, 329, 410, 491}));
  EXPECT_EQ(WordsOf(sym::StartBurstShotTaskA),
            (std::vector<std::vector<uint32_t>>{
                {10, 0, 10, 1}, {10, 1, 10, 1}, {10, 0, 10, 1}, {10, 1, 10, 1}, {10, 0, 10, 1}}));
  // Wander moves also use speed 4, so the last entry is taken: 491 + 256 is 747.
  EXPECT_EQ(MoveFrames(4).back(), 747);
}

TEST_F(BurstPatternTest, WanderTargetsAlternateSidesBeforeTheShotOfTheFrame) {
  // The two leading draws set the wander sign and the side; after them a move takes two, 5 and 7
  // for the first, 2 and 0 for the second.
  draws_ = {1 /* wander sign -1 */, 0 /* side */, 5, 7, 2, 0};
  StartPattern(sym::StartBurstPatternTaskA, -1);
  RunFrames(168);
  EXPECT_EQ(WordsOf(sym::StartPairedPartTaskA)[0][1], 1u);  // direction -1 gives s = 1
  ASSERT_EQ(moves_.size(), 3u);
  // The first wander move comes in the frame of the first shot.
  EXPECT_EQ(moves_[1].frame, 167);
  EXPECT_EQ(FramesOf(sym::StartBurstShotTaskA), std::vector<int>{167});
  // sign -1: (15 + 5) << 19 is 160.0; the next sign +1: (15 - 2) << 19.
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{4, 20u << 19, (7u << 19) + 0x01020000}));
  EXPECT_EQ(moves_[2].frame, 168);
  EXPECT_EQ(moves_[2].words, (std::vector<uint32_t>{4, 13u << 19, 0x01020000}));
}

TEST_F(BurstPatternTest, WaitsForThePartsAndTheOwnManagersSubTasks) {
  StartPattern(sym::StartBurstPatternTaskA, 1);
  RunFrames(3);
  // One busy part of the two is enough to hold the pattern; the second is used here, so a wait
  // that asked for the first alone would not pass.
  running_.insert(TasksOf(sym::StartPairedPartTaskA)[1].handle);
  RunFrames(200);
  EXPECT_TRUE(TasksOf(sym::StartSupportSubTaskA).empty());
  running_.clear();
  RunFrames(200);
  ASSERT_EQ(TasksOf(sym::StartSupportSubTaskA).size(), 1u);
  // Clearing running_ after frame 203 lets the wait end in frame 204, and the count from there is
  // the usual 64 + 65, giving 333.
  EXPECT_EQ(TasksOf(sym::StartSupportSubTaskA)[0].frame, 203 + 1 + 64 + 65);
  // The sub-tasks run on the core's other manager, but the waits ask this
  // task's own one.
  ASSERT_FALSE(CallsOf(sym::HasRunningTask20).empty());
  for (const auto& call : CallsOf(sym::HasRunningTask20)) EXPECT_EQ(call.r[0], manager_);
}

class BurstPatternBuildTest : public BurstPatternTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BurstPatternBuildTest() : BurstPatternTest(*GetParam()) {}
};

TEST_P(BurstPatternBuildTest, PatternBDoublesItsReloadOnlyWhereTheBuildReadsThePlayerByte) {
  const bool reads = std::string(GetParam()->library) == "orvane_sela_ruzarera";
  for (uint8_t byte : {0, 1}) {
    SCOPED_TRACE(byte);
    SetPlayerState(byte);
    // Frames and words are read from tasks_, so the earlier pass is dropped here; moves_ and the
    // frame counter carry on.
    tasks_.clear();
    const uint32_t h = StartPattern(sym::StartBurstPatternTaskB, 1);
    RunFrames(1300);
    // The pattern is ended through its handle so that the next pass does not run beside it.
    Call(sym::KillTask5, manager_, h);
    const std::vector<int> gaps = Gaps(FramesOf(sym::StartBurstShotTaskB));
    ASSERT_GE(gaps.size(), 4u);
    // The interval falls by 4 to its floor of 64; the reload takes the old one.
    const std::vector<int> plain = {81, 77, 73, 69};
    // The plain gaps are the interval plus one frame, from 80 down by 4. Doubled, they are 2 x 80
    // + 1 = 161, then 2 x 76 + 1 = 153 and so on: the reload is doubled, while the interval itself
    // still falls by 4.
    const std::vector<int> doubled = {161, 153, 145, 137};
    EXPECT_EQ(std::vector<int>(gaps.begin(), gaps.begin() + 4), (reads && byte == 0) ? doubled : plain);
    const auto words = WordsOf(sym::StartBurstShotTaskB);
    // Word 2 grows by 6 after each shot up to 32; word 3 is 0 in the first
    // burst and 1 from the second on.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(words[i][2], std::min<uint32_t>(8 + 6 * i, 32));
    EXPECT_EQ(words[0][3], 0u);
    ASSERT_GE(words.size(), 6u);
    // A burst has five shots, so entry 5 is the first shot of the second one.
    EXPECT_EQ(words[5][3], 1u);
    // After a burst this pattern pauses 128 frames before the move home.
    const int last = FramesOf(sym::StartBurstShotTaskB)[4];
    int home = 0;
    // moves_ still holds the other pass and the wander moves, so the first speed-4 move after the
    // fifth shot is taken as the return home.
    for (int f : MoveFrames(4)) {
      if (f > last) {
        home = f;
        break;
      }
    }
    EXPECT_EQ(home - last, 128);
  }
}

TEST_P(BurstPatternBuildTest, PatternCVolleysFollowTheBuildsRow) {
  const BuildDescriptor& b = *GetParam();
  StartPattern(sym::StartBurstPatternTaskC, 1);
  RunFrames(3);
  EXPECT_EQ(WordsOf(sym::StartPairedPartTaskC), (std::vector<std::vector<uint32_t>>{{10, 0, 0, 0}, {11, 1, 0, 0}}));
  RunFrames(2000);
  // The tracking fire starts once in the whole run, in frame 68: the parts start in frame 3, the
  // wait for them takes one frame, and 64 more are counted.
  EXPECT_EQ(FramesOf(sym::StartTrackingFireTask), std::vector<int>{68});
  const std::vector<int> shots = FramesOf(sym::StartBurstShotTaskC);
  ASSERT_GE(shots.size(), 14u);
  // The first volley starts as the 96 frames run out, its first shot one
  // frame later; two shots per volley, the shot interval + 1 apart.
  EXPECT_EQ(shots[0], 68 + 96 + 2);
  const int32_t shot_gap = b.burst_volleys.shot_interval + 1;
  int32_t interval = b.burst_volleys.start_interval;
  // For a row with start 64, step 12 and floor 20 the intervals run 64, 52, 40, 28, 20, 20: 28 -
  // 12 would be 16, so the floor holds. The gaps between volleys are then 66, 54, 42, 30, 22, 22.
  for (size_t v = 0; v + 1 < 7; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(shots[2 * v + 1] - shots[2 * v], shot_gap);
    // After a volley: its interval counted to below 0 (the last frame of
    // which starts the next volley), then one frame to its first shot.
    EXPECT_EQ(shots[2 * v + 2] - shots[2 * v + 1], interval + 2);
    interval = std::max(interval - b.burst_volleys.interval_step, b.burst_volleys.interval_floor);
  }
  const auto words = WordsOf(sym::StartBurstShotTaskC);
  // Shots 0 and 1 form volley 0, shots 2 and 3 volley 1. Word 1 tells the two shots apart and word
  // 3 rises by volley: a rise step of 4 gives 0, 4, 8 and so on up to 24 in volley 6.
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(words[i][1], i % 2);
    const int32_t volley = static_cast<int32_t>(i / 2);
    EXPECT_EQ(static_cast<int32_t>(words[i][3]),
              std::min(volley * b.burst_volleys.rise_step, b.burst_volleys.rise_cap));
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BurstPatternBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The volley test works out its expectations from the build's own row and would follow a change in
// it, so the numbers are pinned here as literals.
TEST(BurstVolleyRows, ThreeRowsAcrossTheLibraries) {
  struct Row {
    const BuildDescriptor* build;
    int32_t start, step, floor, shot, rise, cap;
  };
  for (const Row& r : std::vector<Row>{{&kSelaRuzareraBuild, 64, 12, 20, 28, 1, 14},
                                       {&kSelaNormalBuild, 64, 12, 20, 28, 1, 14},
                                       {&kTamoRuzareraBuild, 64, 12, 20, 28, 1, 14},
                                       {&kTamoNormalBuild, 64, 12, 20, 28, 1, 14},
                                       {&kAmbrelRuzareraBuild, 32, 4, 16, 22, 1, 14},
                                       {&kAmbrelNormalBuild, 32, 4, 16, 22, 1, 14},
                                       {&kVostikRuzareraBuild, 64, 12, 16, 16, 4, 24},
                                       {&kVostikNormalBuild, 64, 12, 16, 16, 4, 24}}) {
    const BurstVolleyRow& v = r.build->burst_volleys;
    EXPECT_EQ((std::vector<int32_t>{v.start_interval, v.interval_step, v.interval_floor, v.shot_interval, v.rise_step,
                                    v.rise_cap}),
              (std::vector<int32_t>{r.start, r.step, r.floor, r.shot, r.rise, r.cap}))
        << r.build->library;
  }
}

TEST_F(BurstPatternTest, PatternCIdlesInStatesWithoutAStep) {
  StartPattern(sym::StartBurstPatternTaskC, 1);
  Frame();
  // The state is overwritten in the block after the starter has run. Tasks and moves are both
  // logged, so equal totals over five frames show that nothing was started.
  for (int32_t state : {1, 12, -1}) {
    SCOPED_TRACE(state);
    const uint32_t block = BlockOf<uint8_t>(sym::BurstPatternTaskC).address();
    Poke<int32_t>(block, state);
    const size_t calls = tasks_.size() + moves_.size();
    RunFrames(5);
    EXPECT_EQ(tasks_.size() + moves_.size(), calls);
    EXPECT_EQ(Peek<int32_t>(block), state);
  }
}

TEST_F(BurstPatternTest, ParameterBlocksAreZeroedPastTheirWords) {
  StartPattern(sym::StartBurstPatternTaskA, 1);
  Frame();
  // The stack is dirtied after the starter and before frames 2 and 3, in which the worker builds
  // the blocks for the move and the parts; a word left unset would show the pattern instead of 0.
  SoilStack();
  RunFrames(2);
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{1, kHomeX, kHomeY}));
  EXPECT_EQ(WordsOf(sym::StartPairedPartTaskA)[0], (std::vector<uint32_t>{10, 0, 0, 0}));
}

// ---- the directors ------------------------------------------------------------

struct DirectorRow {
  const char* name;
  CodeSymbol starter, director, pattern_worker;
};

class BurstDirectorTest : public BurstPatternTest, public ::testing::WithParamInterface<DirectorRow> {};

TEST_P(BurstDirectorTest, RestartsThePatternWithTheOtherDirectionAndCountsRuns) {
  const DirectorRow& row = GetParam();
  // One unit short of the home x makes the first run start with direction 1. The 77 written next
  // is there so that the starter's reset of the run counter shows.
  Poke<int32_t>(work_ + 8, kHomeX - 1);
  Poke<int32_t>(work_ + 35224, 77);
  Call<uint32_t>(sym::StartTask5, manager_, Addr(row.starter), 0u);
  Frame();  // the starter
  EXPECT_EQ(Peek<int32_t>(work_ + 35224), 0);
  Frame();  // phase 0
  EXPECT_TRUE(BlockOf<uint8_t>(row.pattern_worker).address() == 0);
  Frame();  // phase 10: the pattern's starter runs in a later slot the same frame
  std::vector<int32_t> directions;
  for (int run = 0; run < 3; ++run) {
    const uint32_t block = BlockOf<uint8_t>(row.pattern_worker).address();
    ASSERT_NE(block, 0u) << run;
    directions.push_back(Peek<int32_t>(block + 40));
    RunFrames(10);
    EXPECT_EQ(Peek<int32_t>(work_ + 35224), run);
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(row.pattern_worker)) {
        EXPECT_EQ(r.mark.get(), 1u);  // raised by the director
        // Killing the task stands for the pattern's end: the director needs one frame to count it
        // and one more to start the next run.
        Call(sym::KillTask5, manager_, static_cast<uint32_t>(r.handle.get()));
      }
    }
    Frame();  // the run is counted
    EXPECT_EQ(Peek<int32_t>(work_ + 35224), run + 1);
    Frame();  // the next run starts
  }
  EXPECT_EQ(directions, (std::vector<int32_t>{1, -1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Members, BurstDirectorTest,
                         ::testing::Values(DirectorRow{"A", sym::StartBurstPatternDirectorA, sym::BurstPatternDirectorA,
                                                       sym::BurstPatternTaskA},
                                           DirectorRow{"B", sym::StartBurstPatternDirectorB, sym::BurstPatternDirectorB,
                                                       sym::BurstPatternTaskB},
                                           DirectorRow{"C", sym::StartBurstPatternDirectorC, sym::BurstPatternDirectorC,
                                                       sym::BurstPatternTaskC}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BurstPatternTest, AFullPoolCountsAsARunAndStillFlipsTheDirection) {
  Poke<int32_t>(work_ + 8, kHomeX);  // exactly 120.0 starts with -1
  Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartBurstPatternDirectorB), 0u);
  Frame();
  // This double goes in after the director itself was started, since that start needs the routine
  // to work. It answers 0, as for a full pool, and logs one parameter word, the direction.
  RegisterRoutine(ThisImage(), sym::StartTask5, [this](PPCContext& ctx, uint8_t*) {
    tasks_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 1), 0});
    ctx.r3 = 0;
  });
  RunFrames(7);
  const auto starts = WordsOf(sym::StartBurstPatternTaskB);
  ASSERT_EQ(starts.size(), 3u);
  // A refused start costs two frames, one to ask and one to count: with requests in frames 3, 5
  // and 7, the third is counted in frame 8.
  EXPECT_EQ(FramesOf(sym::StartBurstPatternTaskB), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(starts,
            (std::vector<std::vector<uint32_t>>{{static_cast<uint32_t>(-1)}, {1}, {static_cast<uint32_t>(-1)}}));
  EXPECT_EQ(Peek<int32_t>(work_ + 35224), 3);
}

// A suite name of its own lets these tests be instantiated apart from those of the inherited
// fixture.
class BurstDirectorBuildTest : public BurstPatternBuildTest {};

TEST_P(BurstDirectorBuildTest, CountsRunsInTheBuildsWord) {
  // One build counts runs at 35228 and the rest at 35224. Both words start at 9, so clearing the
  // other one would show as well.
  const uint32_t counter = std::string(GetParam()->library) == "orvane_sela_normal" ? 35228 : 35224;
  const uint32_t other = counter == 35224 ? 35228 : 35224;
  Poke<int32_t>(work_ + counter, 9);
  Poke<int32_t>(work_ + other, 9);
  Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartBurstPatternDirectorA), 0u);
  Frame();
  EXPECT_EQ(Peek<int32_t>(work_ + counter), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + other), 9);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BurstDirectorBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Without task memory a director's starter leaves the counter and ends its
// task.
TEST_F(BurstPatternTest, DirectorStarterWithoutTaskMemoryLeavesTheCounter) {
  Poke<int32_t>(work_ + 35224, 5);
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  RegisterRoutine(ThisImage(), sym::KillTask5);
  for (CodeSymbol s :
       {sym::StartBurstPatternDirectorA, sym::StartBurstPatternDirectorB, sym::StartBurstPatternDirectorC})
    EXPECT_EQ(Call<uint32_t>(s, owner_, manager_, 1u, 0u), 0u);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine5).empty());
  EXPECT_EQ(ArgumentsOf(sym::KillTask5, 2), (std::vector<std::vector<uint32_t>>(3, {manager_, 1})));
  EXPECT_EQ(Peek<int32_t>(work_ + 35224), 5);
}

}  // namespace
}  // namespace orvane::module
