// Enemy 1a-3's shot steps from its base point through their entries: the
// starters' blocks and draws, each worker's schedule in both states of the
// player-state byte, the shots' words, the two workers whose other
// libraries take the set byte's values, and the starters without task
// memory.
#include <cstddef>
#include <string>
#include <vector>

#include "generated/module/enemies/type_1a3.h"
#include "generated/module/tests/attack_step_fixture.h"

namespace orvane::module {
namespace attack_step_tests {
namespace base_point_test {
namespace {

// Each test sets up the fixture, calls `Start` on a starter so that it fills the task's block and
// hands the task to its worker, then steps that worker with `RunWorker` up to a run limit. The
// fixture logs the calls made on the way, and `CallsOf`, `Of` and `Runs` read them back as raw
// registers, decoded shots and run numbers. Inputs such as `draws_`, `aim_`, `no_memory_` and the
// player-state byte have to be in place before the step that reads them. The log keeps growing
// across starts, so a test that repeats a pass clears it first. One group of tests works on a
// single library, while `BasePointBuildTest` repeats the checks on every library that `AllBuilds`
// lists.
constexpr int32_t kPx = 0x10000;
// Positions are fixed point with 16 fraction bits, so these are 120.0 and 240.0.
constexpr int32_t kX = 120 * kPx, kY = 240 * kPx;
// 0x100000 is 16 * 0x10000, which puts the base point at 224.0. The shots are expected at `kQY`
// and not at `kY`, so a worker that fired from the plain position would fail.
constexpr int32_t kQY = kY - 0x100000;  // the base point, 16.0 above the position

// Puts the enemy at a known position so that the expected shot words can be written as constants.
// The starter, schedule and no-memory suites derive from it and add only their row type.
class BasePointShotsTest : public AttackStepTest {
 protected:
  // The position has to be written before a worker runs, since both the shots' origin and the aim
  // are taken from it.
  explicit BasePointShotsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : AttackStepTest(build) {
    W()->x = kX;
    W()->y = kY;
  }
  gp<Type1a3Work> W() { return gp<Type1a3Work>(work_); }
  // Asks the same `aim_` function that the fixture supplies, at the base point, so a worker that
  // aims from another point gives a different value wherever `aim_` depends on its arguments. With
  // an `aim_` that counts its calls, using this helper would itself advance the count.
  int32_t AimQ() { return static_cast<int32_t>(aim_(kX, kQY)); }
};

// ---- the starters --------------------------------------------------------------------

struct StarterRow {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  CodeSymbol starter, worker;
  Ints parameters;
  // The single value handed to the starter's draw. It picks the sign of one block word: in the
  // sweep fans' rows a draw of 0 leaves 1 in word 48 and a draw of 1 leaves -1.
  uint32_t draw;
  // Only the offsets listed are compared, so a row may name just the words it is about.
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
};

// Runs a starter alone, without stepping its worker, so the block is seen exactly as the starter
// left it.
class BasePointStarterTest : public BasePointShotsTest, public ::testing::WithParamInterface<StarterRow> {};

// Checks the hand-over in one go: a result of 1, the block's words, one draw, an untouched target
// and one routine change that names the row's worker.
TEST_P(BasePointStarterTest, FillsTheBlockDrawsOnceAndLeavesTheOwnerAlone) {
  const StarterRow& row = GetParam();
  draws_ = {row.draw};
  // The target starts at 1 rather than 0, so a starter that flipped or cleared it would be caught
  // by the check below.
  SetTarget(1);
  EXPECT_EQ(Start(row.starter, row.parameters), 1u);
  for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(offset), value) << "+" << offset;
  // Compares the whole list, so a second draw fails as surely as a draw asked with a value other
  // than 1.
  EXPECT_EQ(draws_asked_, (Ints{1}));
  EXPECT_EQ(Target(), 1u);
  ASSERT_EQ(CallsOf(sym::SetTaskRoutine30).size(), 1u);
  // Register 2 of the logged call carries the new routine's address.
  EXPECT_EQ(CallsOf(sym::SetTaskRoutine30)[0].r[2], Addr(row.worker));
}

// Marks a word the starter is expected to leave unwritten. Word 40 of the aimed shots is one: it
// is still dirty after the start and holds the aim once the worker has fired.
constexpr int32_t kD = kDirtyWord;

// The parameters can be followed into the block. For the sweep fans {5, 48} puts 5 in word 24 and
// 48 in word 4, and the second row's {0, 20} puts 0 and 20 in the same places. That second row
// lists only the words that its parameters and its other draw change.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BasePointStarterTest,
    ::testing::Values(
        StarterRow{"AimedShots",
                   sym::StartAimedShots,
                   sym::AimedShotsWorker,
                   {3, 9},
                   1,
                   {{0, 0},
                    {4, 0},
                    {8, 0},
                    {12, 48},
                    {16, 0},
                    {20, 5},
                    {24, kD},
                    {28, 75},
                    {32, -16},
                    {36, -16},
                    {40, kD},
                    {44, 12},
                    {48, 3},
                    {52, -1}}},
        StarterRow{"SweepFans",
                   sym::StartSweepFans,
                   sym::SweepFansWorker,
                   {5, 48},
                   0,
                   {{0, 0},
                    {4, 48},
                    {8, 0},
                    {12, 4},
                    {16, 0},
                    {20, 12},
                    {24, 5},
                    {28, 74},
                    {32, -16},
                    {36, -16},
                    {40, kD},
                    {44, 8},
                    {48, 1}}},
        StarterRow{
            "SweepFansOtherSense", sym::StartSweepFans, sym::SweepFansWorker, {0, 20}, 1, {{4, 20}, {24, 0}, {48, -1}}},
        StarterRow{
            "SingleAimedShot",
            sym::StartSingleAimedShot,
            sym::SingleAimedShotWorker,
            {30},
            1,
            {{0, 0}, {4, 28}, {8, 0}, {12, 2}, {16, 0}, {20, 1}, {24, 52}, {28, -14}, {32, -14}, {36, kD}, {40, -8}}},
        StarterRow{
            "TrackingStream",
            sym::StartTrackingStream,
            sym::TrackingStreamWorker,
            {},
            0,
            {{0, 0}, {4, 28}, {8, 0}, {12, 4}, {16, 0}, {20, 16}, {24, 17}, {28, -32}, {32, -32}, {36, kD}, {40, 8}}}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// ---- the schedules -------------------------------------------------------------------

struct ScheduleRow {
  // Forms the test's name, under the same rules as the starter rows' names.
  const char* name;
  CodeSymbol starter, worker;
  Ints parameters;
  bool byte_set;
  // The firing routine and the bullet kind together select which logged calls count as this
  // worker's shots.
  CodeSymbol firing;
  int32_t kind;
  // The most runs the worker is given. A row that expects an end needs a limit beyond its last
  // shot, or the worker would be cut off and the end never seen.
  int limit;
  // Run numbers, not shot counts. `Every` takes the first run, the step and the number of shots,
  // so Every(2, 49, 5) is 2, 51, 100, 149, 198.
  Ints runs;
  int ended;  // 0: still running at the limit
};

// Steps a worker from a fresh start in a chosen state of the byte and compares the full list of
// firing runs.
class BasePointScheduleTest : public BasePointShotsTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(BasePointScheduleTest, FiresOnItsRunsAndEnds) {
  const ScheduleRow& row = GetParam();
  // The byte is set before the start, so starter and worker both see the same state.
  SetByte(row.byte_set);
  Start(row.starter, row.parameters);
  EXPECT_EQ(RunWorker(row.worker, row.limit), row.ended);
  EXPECT_EQ(Runs(row.firing, row.kind), row.runs);
  // An ended worker kills its task exactly once, and one still running at the limit must not have
  // killed it at all.
  EXPECT_EQ(CallsOf(sym::KillTask30).size(), row.ended != 0 ? 1u : 0u);
}

// Between two sweep bursts lie the pause, one shot interval and one more run. With a pause of 48
// the set byte gives 57 + 48 + 5 + 1 = 111, and the clear byte, whose interval is 13, gives 145 +
// 48 + 13 + 1 = 207. The workers that end do so on the run of their last shot. The stream rows end
// with a burst cut short by the limit: from run 240 at steps of 5, the thirteenth shot falls on
// run 300.
INSTANTIATE_TEST_SUITE_P(Runs, BasePointScheduleTest,
                         ::testing::Values(ScheduleRow{"AimedShots",
                                                       sym::StartAimedShots,
                                                       sym::AimedShotsWorker,
                                                       {},
                                                       true,
                                                       sym::FireEnemyBulletKind2,
                                                       75,
                                                       400,
                                                       Every(2, 49, 5),
                                                       198},
                                           ScheduleRow{"AimedShotsThinned",
                                                       sym::StartAimedShots,
                                                       sym::AimedShotsWorker,
                                                       {},
                                                       false,
                                                       sym::FireEnemyBulletKind2,
                                                       75,
                                                       400,
                                                       Every(2, 69, 5),
                                                       278},
                                           // The second burst waits the first pause (48) and then what is left
                                           // of the shot countdown.
                                           ScheduleRow{"SweepFans",
                                                       sym::StartSweepFans,
                                                       sym::SweepFansWorker,
                                                       {2, 48},
                                                       true,
                                                       sym::FireEnemyBulletBasic,
                                                       74,
                                                       400,
                                                       Join({Every(2, 5, 12), Every(111, 5, 12)}),
                                                       166},
                                           ScheduleRow{"SweepFansThinned",
                                                       sym::StartSweepFans,
                                                       sym::SweepFansWorker,
                                                       {2, 48},
                                                       false,
                                                       sym::FireEnemyBulletBasic,
                                                       74,
                                                       400,
                                                       Join({Every(2, 13, 12), Every(207, 13, 12)}),
                                                       350},
                                           // The pauses shrink by 16 down to 16: 64, 48, 32, 16, 16.
                                           ScheduleRow{"SweepFansShrinkingPauses",
                                                       sym::StartSweepFans,
                                                       sym::SweepFansWorker,
                                                       {5, 64},
                                                       true,
                                                       sym::FireEnemyBulletBasic,
                                                       74,
                                                       600,
                                                       Join({Every(2, 5, 12), Every(127, 5, 12), Every(236, 5, 12),
                                                             Every(329, 5, 12), Every(406, 5, 12)}),
                                                       461},
                                           // A count of 0 still fires one burst.
                                           ScheduleRow{"SweepFansNone",
                                                       sym::StartSweepFans,
                                                       sym::SweepFansWorker,
                                                       {0, 20},
                                                       true,
                                                       sym::FireEnemyBulletBasic,
                                                       74,
                                                       400,
                                                       Every(2, 5, 12),
                                                       57},
                                           ScheduleRow{"SingleAimedShot",
                                                       sym::StartSingleAimedShot,
                                                       sym::SingleAimedShotWorker,
                                                       {40},
                                                       true,
                                                       sym::FireEnemyBullet,
                                                       52,
                                                       100,
                                                       {2},
                                                       2},
                                           ScheduleRow{"SingleAimedShotThinned",
                                                       sym::StartSingleAimedShot,
                                                       sym::SingleAimedShotWorker,
                                                       {40},
                                                       false,
                                                       sym::FireEnemyBullet,
                                                       52,
                                                       100,
                                                       {2},
                                                       2},
                                           // Bursts of 16, 20, 24 shots with 29 runs of wait between them.
                                           ScheduleRow{"TrackingStream",
                                                       sym::StartTrackingStream,
                                                       sym::TrackingStreamWorker,
                                                       {},
                                                       true,
                                                       sym::FireEnemyBullet,
                                                       17,
                                                       300,
                                                       Join({Every(2, 5, 16), Every(111, 5, 20), Every(240, 5, 13)}),
                                                       0},
                                           ScheduleRow{"TrackingStreamThinned",
                                                       sym::StartTrackingStream,
                                                       sym::TrackingStreamWorker,
                                                       {},
                                                       false,
                                                       sym::FireEnemyBullet,
                                                       17,
                                                       300,
                                                       Join({Every(2, 10, 16), Every(191, 10, 11)}),
                                                       0}),
                         [](const ::testing::TestParamInfo<ScheduleRow>& info) {
                           return std::string(info.param.name);
                         });

// ---- the shots -----------------------------------------------------------------------

TEST_F(BasePointShotsTest, TheAimedShotsRaiseTheirMotionWordAndCarryAZeroedTemplate) {
  // Both states go through one fixture, so the log is cleared at the top of each pass; otherwise
  // the second pass would find ten shots instead of five.
  for (bool byte_set : {true, false}) {
    SCOPED_TRACE(byte_set);
    log_.clear();
    SetByte(byte_set);
    Start(sym::StartAimedShots);
    // Fills the stack with junk first, so the zeros found in the template must have been written
    // by the worker and are not left over from a clean stack.
    DirtyStack();
    RunWorker(sym::AimedShotsWorker, 400);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletKind2);
    ASSERT_EQ(shots.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
      const Logged& s = shots[static_cast<size_t>(i)];
      // Word 6 climbs from 3 to 7 over the five shots, while word 7 stays the same through the
      // burst and depends only on the byte.
      EXPECT_EQ(Ints(s.args.begin(), s.args.begin() + 8),
                (Ints{static_cast<int32_t>(owner_), 75, kX, kQY, -16, AimQ(), 3 + i, byte_set ? 32 : 47}));
      EXPECT_EQ(s.block[0], static_cast<int32_t>(owner_));
      ExpectZeroBut(s.block, {0});
    }
    EXPECT_EQ(BlockWord(40), AimQ());
  }
}

// A moving aim shows which call places the fan. The first burst runs from 68 to 156 in steps of 8,
// all counted from the first aim of 100, although the later aims differ.
TEST_F(BasePointShotsTest, OnlyTheFirstShotOfASweepPlacesTheFanAndTheSenseAlternates) {
  // Every aim is 10 units on from the last one.
  int32_t aims = 0;
  // The counter advances on every call, so the values also tell how many aims were asked. The
  // second burst starts from 100 + 10 * 12 = 220, which means that the first burst's twelve shots
  // took one aim each.
  aim_ = [&aims](int32_t, int32_t) { return static_cast<uint32_t>(100 + 10 * aims++); };
  Start(sym::StartSweepFans, {2, 20});
  DirtyStack();
  // Enough runs for two full bursts, since a count of 2 gives 2 * 12 = 24 shots.
  RunWorker(sym::SweepFansWorker, 400);
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletBasic);
  ASSERT_EQ(shots.size(), 24u);
  for (int32_t k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const Logged& first = shots[static_cast<size_t>(k)];
    const Logged& second = shots[static_cast<size_t>(12 + k)];
    // The first burst begins 32 below its aim and climbs; the second begins 32 above its own aim
    // and comes down, from 252 to 164.
    EXPECT_EQ(Ints(first.args.begin(), first.args.begin() + 6),
              (Ints{static_cast<int32_t>(owner_), 74, kX, kQY, -16, 100 - 32 + 8 * k}));
    // The second burst's first aim is the thirteenth.
    EXPECT_EQ(second.args[5], 220 + 32 - 8 * k);
    EXPECT_EQ(first.block[0], static_cast<int32_t>(owner_));
    // Template word 2 changes sign together with the direction of the sweep.
    EXPECT_EQ(first.block[2], -5);
    EXPECT_EQ(second.block[2], 5);
    ExpectZeroBut(first.block, {0, 2});
  }
}

// Compares all nine arguments. The byte changes only words 6 and 7, from 19 and 10 when set to 11
// and 20 when clear, and the closing -1 is the same in both.
TEST_F(BasePointShotsTest, TheSingleShotTakesTheSequencersSpeedAndMarksItsBullet) {
  for (bool byte_set : {true, false}) {
    SCOPED_TRACE(byte_set);
    log_.clear();
    SetByte(byte_set);
    Start(sym::StartSingleAimedShot, {30});
    RunWorker(sym::SingleAimedShotWorker, 10);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].args, (Ints{static_cast<int32_t>(owner_), 52, kX, kQY, -14, AimQ(), byte_set ? 19 : 11,
                                   byte_set ? 10 : 20, -1}));
  }
}

TEST_F(BasePointShotsTest, TheStreamStepsSidewaysAndIsPulledBackTowardTheAim) {
  // A fixed aim keeps the pull toward it apart from any change in the aim itself.
  aim_ = [](int32_t, int32_t) { return 100u; };
  draws_ = {0};  // the first burst steps toward larger directions
  Start(sym::StartTrackingStream);
  std::vector<int32_t> lengths;
  // The callback notes word 20 whenever it differs from the last value noted, which gives the
  // burst lengths in order. The 1600 runs reach past the fifth burst, so the list also shows that
  // the length stops growing at 32.
  RunWorker(sym::TrackingStreamWorker, 1600, [&](int) {
    if (lengths.empty() || lengths.back() != BlockWord(20)) lengths.push_back(BlockWord(20));
  });
  EXPECT_EQ(lengths, (std::vector<int32_t>{16, 20, 24, 28, 32}));
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet, 17);
  ASSERT_GE(shots.size(), 20u);
  // Each shot is the last one moved 8 units out and pulled one back.
  for (int32_t i = 0; i < 16; ++i) {
    // The directions go 100, 107, 114 and so on up to 205 for the sixteenth shot. The 16 and 32
    // are the set byte's values, so this test relies on the fixture's starting state of the byte.
    EXPECT_EQ(shots[static_cast<size_t>(i)].args,
              (Ints{static_cast<int32_t>(owner_), 17, kX, kQY, -32, 100 + 7 * i, 16, 32, 0}));
  }
  // The next burst starts at the aim again and swings the other way.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(shots[static_cast<size_t>(16 + i)].args[5], 100 - 7 * i);
}

// The set byte's pair of 16 and 32 becomes 8 and 64. Two runs are enough, because the first shot
// falls on run 2.
TEST_F(BasePointShotsTest, TheThinnedStreamHalvesAAndDoublesB) {
  SetByte(false);
  Start(sym::StartTrackingStream);
  RunWorker(sym::TrackingStreamWorker, 2);
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Ints(shots[0].args.begin() + 6, shots[0].args.end()), (Ints{8, 64, 0}));
}

// ---- per library ---------------------------------------------------------------------

// Every library but the base one fires the sweep fans and the single shot
// with the set byte's values whatever the byte holds.
class BasePointBuildTest : public AttackStepBuildTest {
 protected:
  // This suite has a different base class from the other tests, so it sets the position itself. It
  // clears the byte because that is the state in which the base library differs from the others.
  BasePointBuildTest() {
    gp<Type1a3Work>(work_)->x = kX;
    gp<Type1a3Work>(work_)->y = kY;
    SetByte(false);
  }
};

// A count of 0 keeps the worker to one burst, so the twelve firing runs show the interval
// directly: 13 in the base library, 5 elsewhere.
TEST_P(BasePointBuildTest, TheSweepFansKeepTheirIntervalOutsideTheBaseLibrary) {
  Start(sym::StartSweepFans, {0, 20});
  RunWorker(sym::SweepFansWorker, 400);
  EXPECT_EQ(Runs(sym::FireEnemyBulletBasic), Base() ? Every(2, 13, 12) : Every(2, 5, 12));
}

TEST_P(BasePointBuildTest, TheSingleShotKeepsItsWordsOutsideTheBaseLibrary) {
  Start(sym::StartSingleAimedShot, {30});
  RunWorker(sym::SingleAimedShotWorker, 10);
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 1u);
  // Only the last three words are compared, as they include the two that depend on the library.
  EXPECT_EQ(Ints(shots[0].args.begin() + 6, shots[0].args.end()), Base() ? (Ints{11, 20, -1}) : (Ints{19, 10, -1}));
}

// The base library's aimed shots and stream read the byte; the others
// carry the common build's workers (tested with the common attack tasks),
// the third character's none.
TEST_P(BasePointBuildTest, TheAimedShotsAndTheStreamThinOutInTheBaseLibrary) {
  if (!Base()) {
    // The builds are told apart by the address of their descriptor. For these two the image has no
    // routine for either worker, and for the other non-base libraries it must have one.
    const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
    EXPECT_EQ(ThisImage().RoutineOf(sym::AimedShotsWorker) != nullptr, !ambrel);
    EXPECT_EQ(ThisImage().RoutineOf(sym::TrackingStreamWorker) != nullptr, !ambrel);
    return;
  }
  Start(sym::StartAimedShots);
  RunWorker(sym::AimedShotsWorker, 400);
  EXPECT_EQ(Runs(sym::FireEnemyBulletKind2), Every(2, 69, 5));
  ASSERT_FALSE(Of(sym::FireEnemyBulletKind2).empty());
  EXPECT_EQ(Of(sym::FireEnemyBulletKind2)[0].args[7], 47);
  Start(sym::StartTrackingStream);
  // Clears what the aimed shots and the second start have logged. The run numbers begin again with
  // the new `RunWorker` call, as the expected 2 and 12 show.
  log_.clear();
  // Twelve runs take in exactly the second shot at the clear byte's interval of 10, which tells it
  // from the set byte's interval of 5.
  RunWorker(sym::TrackingStreamWorker, 12);
  EXPECT_EQ(Runs(sym::FireEnemyBullet), (Ints{2, 12}));
}

// `BuildName` supplies the name of each instance, so a failure shows which library it came from.
INSTANTIATE_TEST_SUITE_P(Libraries, BasePointBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- without task memory -------------------------------------------------------------

struct StarterOnly {
  // Used as the test's name, with the same limits as in the other row types.
  const char* name;
  CodeSymbol starter;
};

// Needs only the starter, because no worker is ever installed on this path.
class BasePointNoMemoryTest : public BasePointShotsTest, public ::testing::WithParamInterface<StarterOnly> {};

// The starter has to find out that it has no memory before it draws, since an extra draw would
// shift the random sequence for whatever draws next.
TEST_P(BasePointNoMemoryTest, AStarterWithoutTaskMemoryEndsItsOwnTaskWithoutDrawing) {
  // Must be set before `Start`, which is where the starter asks for its block.
  no_memory_ = true;
  // Every starter gets the same two parameters, including those that take fewer. The result is 0
  // here, against 1 for a start that succeeds.
  EXPECT_EQ(Start(GetParam().starter, {3, 9}), 0u);
  ASSERT_EQ(CallsOf(sym::KillTask30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::KillTask30)[0].r[0], kManager);
  // The kill must name the starter's own task, by manager and handle.
  EXPECT_EQ(CallsOf(sym::KillTask30)[0].r[1], kHandle);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine30).empty());
  EXPECT_TRUE(draws_asked_.empty());
}

INSTANTIATE_TEST_SUITE_P(Starters, BasePointNoMemoryTest,
                         ::testing::Values(StarterOnly{"AimedShots", sym::StartAimedShots},
                                           StarterOnly{"SweepFans", sym::StartSweepFans},
                                           StarterOnly{"SingleAimedShot", sym::StartSingleAimedShot},
                                           StarterOnly{"TrackingStream", sym::StartTrackingStream}),
                         [](const ::testing::TestParamInfo<StarterOnly>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace base_point_test
}  // namespace attack_step_tests
}  // namespace orvane::module
