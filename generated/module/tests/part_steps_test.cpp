/*
 * Drives tasks that move frame numbers or level words a step at a time and compares what they
 * leave with worked-out values. A task test seeds words in the work area, starts a starter and
 * runs it once; that run replaces the task's routine with a worker under the same handle, so
 * worker runs are counted from the next one. Seeding comes first because the starter acts on the
 * mode and frame it finds. The spray test at the end needs no task: it calls the routines directly
 * and replays their random draws on a host copy of the seed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets: the mode within an 88-byte part record, and the switch word within the separate
// group blocks of the spraying test.
constexpr uint32_t kPartMode = 68, kWord8 = 8;

class PartStepTest : public CoreSubTaskTest {
 protected:
  // Records lie 88 bytes apart from offset 10784 of the work area, so record 6 starts at 10784 +
  // 528 = 11312. The frame is the record's first word.
  uint32_t Part(uint32_t n) const { return work_ + 10784 + 88 * n; }
  int32_t Frame(uint32_t n) { return Peek<int32_t>(Part(n)); }
  int32_t Mode(uint32_t n) { return Peek<int32_t>(Part(n) + kPartMode); }
  void SetPart(uint32_t n, int32_t frame, int32_t mode) {
    Poke<int32_t>(Part(n), frame);
    Poke<int32_t>(Part(n) + kPartMode, mode);
  }
};

// A starter of the part records and its worker: the records before, the
// runs on which the stepped record moved, the run that ended the task and
// what the records hold then.
struct PartCase {
  const char* name;
  CodeSymbol starter;
  uint32_t part;
  int32_t frame, mode;  // before the start
  CodeSymbol worker;
  std::vector<int> moves;  // the first and the last runs with a move
  // Counted from 1 at the first worker run; the starter's own run isn't included.
  int ends_on;
  int32_t final_frame, final_mode;
};

class PartCaseTest : public PartStepTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartCaseTest, StepsTheFrameAndLeavesItsEnd) {
  const PartCase& k = GetParam();
  SetPart(k.part, k.frame, k.mode);
  // The G and H rows end on this 3, a value their own count wouldn't reach. It is seeded for the
  // other rows too, whose stepped records are different ones.
  SetPart(6, 3, 0);
  const uint32_t handle = Start(k.starter);
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
  std::vector<int> moves;
  int ended = 0;
  // The cap turns a worker that doesn't end into a failed comparison, with ended still 0, instead
  // of an endless loop.
  for (int run = 1; run <= 60 && ended == 0; ++run) {
    // The frame is read again before each run, so a move on the ending run is counted as well: G's
    // last move and its end are both run 32. A run that stores the same value doesn't count as a
    // move.
    const int32_t before = Frame(k.part);
    if (RunTask(handle) == 0) ended = run;
    if (Frame(k.part) != before) moves.push_back(run);
  }
  // This has to be an ASSERT, because front() and back() on an empty vector are undefined. The
  // extra parentheses below keep the macro from splitting the braced list at its comma.
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ((std::vector<int>{moves.front(), moves.back()}), k.moves);
  EXPECT_EQ(ended, k.ends_on);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Frame(k.part), k.final_frame);
  EXPECT_EQ(Mode(k.part), k.final_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Starters, PartCaseTest,
    ::testing::Values(
        PartCase{"CFallsToTwentyThree", sym::PartStepStarterC, 30, 26, 0, sym::PartStepWorkerC, {1, 3}, 3, 23, 2},
        PartCase{"DFallsOnTheLeft", sym::PartStepStarterD, 29, 25, 0, sym::PartStepWorkerC, {1, 2}, 2, 23, 2},
        PartCase{"ERisesToThirtyOne", sym::PartStepStarterE, 30, 28, 0, sym::PartStepWorkerD, {1, 3}, 3, 31, 3},
        PartCase{"FRisesOnTheLeft", sym::PartStepStarterF, 29, 30, 0, sym::PartStepWorkerD, {1, 1}, 1, 31, 3},
        // Ends on record 6's frame, idle.
        PartCase{"GRisesAndTakesRecordSix", sym::PartStepStarterG, 5, 9, 0, sym::PartStepWorkerE, {2, 32}, 32, 3, 0},
        PartCase{"HGoesOnFromAnotherMode", sym::PartStepStarterH, 4, 12, 1, sym::PartStepWorkerE, {2, 8}, 8, 3, 0},
        PartCase{"IRisesToEight", sym::PartStepStarterI, 5, 4, 0, sym::PartStepWorkerF, {2, 16}, 16, 8, 1},
        PartCase{"JRisesOnTheLeft", sym::PartStepStarterJ, 4, 4, 3, sym::PartStepWorkerF, {2, 8}, 8, 8, 1},
        // Every run, from 0 whatever it held.
        PartCase{"KRisesEveryRun", sym::PartStepStarterK, 30, 9, 0, sym::PartStepWorkerI, {1, 23}, 23, 23, 2},
        PartCase{"LRisesEveryRun", sym::PartStepStarterL, 29, 9, 2, sym::PartStepWorkerI, {1, 23}, 23, 23, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartStepTest, TheFlagWorkersClearTheirFlagRecord) {
  // The flag record is two after the stepped one: 30 clears 32, and 29 clears 31. The flag is set
  // to 5 again for each starter, since the first and the last share record 32 and a leftover 0
  // would hide a missing clear.
  for (const auto& [starter, part, flag] :
       {std::tuple{sym::PartStepStarterC, 30u, 32u}, std::tuple{sym::PartStepStarterD, 29u, 31u},
        std::tuple{sym::PartStepStarterK, 30u, 32u}}) {
    SetPart(part, 24, 0);
    SetPart(flag, 5, 0);
    const uint32_t handle = Start(starter);
    RunTask(handle);
    RunToEnd(handle);
    EXPECT_EQ(Frame(flag), 0) << flag;
  }
}

// Starter K works on record 30 and takes 23 runs, but only 15 of its steps spray, three particles
// each: 45 spawns. At three draws a spawn the seed has advanced 135 times. Both group blocks are
// hooked up so that the test can tell which one is switched on; the right one has to stay 0.
TEST_F(PartStepTest, TheSprayingWorkerSpraysOnItsFirstFifteenStepsAndSwitchesItsGroupOn) {
  const uint32_t left = Alloc(40), right = Alloc(40);
  SetWork(15440, static_cast<int32_t>(left));
  SetWork(15296, static_cast<int32_t>(right));
  Poke<int32_t>(Part(1) + 12, 100 * kPx);
  Poke<int32_t>(Part(1) + 16, 40 * kPx);
  SetSeed(0x55);
  const uint32_t handle = Start(sym::PartStepStarterK);
  RunTask(handle);
  EXPECT_EQ(RunToEnd(handle), 23);
  const auto sprays = CallsOf(sym::SpawnParticleB);
  EXPECT_EQ(sprays.size(), 45u);
  EXPECT_EQ(Seed(), SeedAfter(0x55, 135));
  EXPECT_EQ(Peek<uint32_t>(left + kWord8), 1u);
  EXPECT_EQ(Peek<uint32_t>(right + kWord8), 0u);
  // The left lane sprays 16 pixels left of record 1, toward 352.
  HostSeed s{0x55};
  // A spawn's third draw gives its turn, so two are skipped first. The remainder modulo 41 is 0 to
  // 40, which makes the turn -20 to 20 around 352.
  s.Next();
  s.Next();
  const int32_t turn = static_cast<int32_t>(s.Mod(41)) - 20;
  EXPECT_EQ(static_cast<int32_t>(sprays[0].r[2]), 352 + turn);
  EXPECT_EQ(sprays[0].r[3], 24u);
  EXPECT_EQ(sprays[2].r[3], 28u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 4u);
}

// Fifteen frames in 30 runs is one step every second run. While the pair rises both records hold
// mode 2, and the end puts them back to 0. Record 16 starts at 7 so that its clearing shows.
TEST_F(PartStepTest, ThePairRisesToFifteenAndFourteenAndFinishesThePicture) {
  SetPart(12, 0, 0);
  SetPart(13, 10, 0);
  SetPart(16, 7, 0);
  const uint32_t handle = Start(sym::PartStepStarterA);
  RunTask(handle);
  EXPECT_EQ(Mode(12), 2);
  EXPECT_EQ(Mode(13), 2);
  EXPECT_EQ(RunToEnd(handle), 30);
  EXPECT_EQ(Frame(12), 15);
  EXPECT_EQ(Frame(13), 14);
  EXPECT_EQ(Mode(12), 0);
  EXPECT_EQ(Mode(13), 0);
  EXPECT_EQ(Frame(16), 0);
  EXPECT_EQ(Frame(17), 1);
}

// The record with the longer way decides the length: 13 needs three steps at two runs each, six
// runs in all. Record 12 is down after its first step and has to stay at 0 while the other goes
// on. Unlike the rise, the end leaves the mode at 1.
TEST_F(PartStepTest, ThePairFallsToZeroAndKeepsItsMode) {
  SetPart(12, 1, 0);
  SetPart(13, 3, 0);
  const uint32_t handle = Start(sym::PartStepStarterB);
  RunTask(handle);
  EXPECT_EQ(RunToEnd(handle), 6);
  EXPECT_EQ(Frame(12), 0);
  EXPECT_EQ(Frame(13), 0);
  EXPECT_EQ(Mode(12), 1);
  EXPECT_EQ(Mode(13), 1);
}

TEST_F(PartStepTest, EitherPairRecordInAnotherModeEndsThePair) {
  SetPart(12, 0, 0);
  SetPart(13, 0, 0);
  const uint32_t handle = Start(sym::PartStepStarterA);
  RunTask(handle);
  // Record 12 still has the pair's mode, yet the change to 13 alone ends the task. The frame of 4
  // shows that the ending run steps neither record.
  SetPart(13, 4, 1);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_EQ(Frame(12), 0);
  EXPECT_EQ(Frame(13), 4);
}

// The workers no starter hands to, run on a block written as a starter
// would.
TEST_F(PartStepTest, WorkersGAndHEndAtZeroAndBelowTheirLimit) {
  // G falls from 2 to its limit, 0, and leaves mode 0. H rises from 2 towards 6 but ends at 5, one
  // below the limit, and keeps mode 1.
  for (const auto& [worker, frame, mode, limit, end_frame, end_mode] :
       {std::tuple{sym::PartStepWorkerG, 2, 2, 0, 0, 0}, std::tuple{sym::PartStepWorkerH, 2, 1, 6, 5, 1}}) {
    SetPart(7, frame, mode);
    const uint32_t handle = Start(worker);
    // No starter has run, so the block has to be allocated and filled before the task's first run.
    // It holds the record's address at +4 and the limit at +16.
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 20u);
    Poke<uint32_t>(block + 4, Part(7));
    Poke<int32_t>(block + 8, 1);
    Poke<int32_t>(block + 12, 1);
    Poke<int32_t>(block + 16, limit);
    EXPECT_GT(RunToEnd(handle), 0);
    EXPECT_EQ(Frame(7), end_frame);
    EXPECT_EQ(Mode(7), end_mode);
  }
}

// The level ramp: a rise stops at the target or at 15, a fall at the
// target; a new request ends a running ramp.
// A ramp's starter and the words it moves: the core's level ramp and body
// A's spin ramp.
struct Ramp {
  CodeSymbol starter, rise, fall;
  // Byte offsets into the work area, not values. In the spin ramp the period word serves as the
  // restart word.
  uint32_t level, target, period;
};
constexpr Ramp kCoreRamp{sym::LevelRampStarterB, sym::LevelRampUpWorkerB, sym::LevelRampDownWorkerB, 72, 76, 80};
constexpr Ramp kSpinRampA{sym::StartSpinRampA, sym::SpinRampUpWorkerA, sym::SpinRampDownWorkerA, 96, 100, 104};

struct RampCase {
  const char* name;
  const Ramp* ramp;
  int32_t level, target, period;
  std::vector<int32_t> levels;  // after each run until the end
};

class LevelRampTest : public PartStepTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(LevelRampTest, MovesTheLevelAStepAPeriod) {
  const RampCase& k = GetParam();
  const Ramp& r = *k.ramp;
  SetWork(r.level, k.level);
  SetWork(r.target, k.target);
  SetWork(r.period, k.period);
  const uint32_t handle = Start(r.starter);
  RunTask(handle);
  // Equality counts as a fall: a level of 4 with target 4 gets the fall worker, and its single run
  // leaves 4 again.
  EXPECT_EQ(RoutineOf(handle), Addr(k.level < k.target ? r.rise : r.fall));
  std::vector<int32_t> levels;
  // The level is stored after every worker run, moved or not, which is why a period of 2 gives 10,
  // 11, 11, 12. The ending run's level is included.
  for (int run = 0; run < 40 && Running(handle); ++run) {
    RunTask(handle);
    levels.push_back(Work(r.level));
  }
  EXPECT_EQ(levels, k.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LevelRampTest,
    ::testing::Values(RampCase{"RiseToTarget", &kCoreRamp, 10, 12, 1, {11, 12}},
                      RampCase{"RiseEverySecondRun", &kCoreRamp, 10, 12, 2, {10, 11, 11, 12}},
                      RampCase{"RiseStopsAtFifteen", &kCoreRamp, 10, 20, 1, {11, 12, 13, 14, 15}},
                      RampCase{"FallToTarget", &kCoreRamp, 5, 3, 1, {4, 3}},
                      RampCase{"LevelAtTargetFallsOnceAndComesBack", &kCoreRamp, 4, 4, 1, {4}},
                      // The spin's request clears the restart word, so the spin moves on every run.
                      RampCase{"SpinRisesEveryRun", &kSpinRampA, 10, 13, 0, {11, 12, 13}},
                      RampCase{"SpinRiseStopsAtThirtyOne", &kSpinRampA, 28, 40, 0, {29, 30, 31}},
                      RampCase{"SpinFallsBelowZero", &kSpinRampA, 1, -2, 0, {0, -1, -2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Body A's spin ramp ends at once when its restart word is raised again,
// the fall as well as the rise; the core's fall only watches its target.
TEST_F(PartStepTest, ARaisedRestartWordEndsTheSpinRampButNotTheCoresFall) {
  // The starter's run and one fall step take 9 to 8. Raising the word to 5 then ends the spin ramp
  // with the level still 8, while the core's goes on to 7 on that very run.
  for (const Ramp* r : {&kSpinRampA, &kCoreRamp}) {
    SetWork(r->level, 9);
    SetWork(r->target, 2);
    SetWork(r->period, 1);
    const uint32_t handle = Start(r->starter);
    RunTask(handle);
    RunTask(handle);
    ASSERT_EQ(Work(r->level), 8);
    SetWork(r->period, 5);
    const uint32_t result = RunTask(handle);
    EXPECT_EQ(result == 0, r == &kSpinRampA);
    EXPECT_EQ(Running(handle), r == &kCoreRamp);
    EXPECT_EQ(Work(r->level), r == &kSpinRampA ? 8 : 7);
    if (Running(handle)) Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

// A request returns the new task's handle, or 0 when target and period are the ones already set.
// The changed period makes the old task end on its next run, even before the new starter has run,
// and without another step: the level stays 1.
TEST_F(PartStepTest, ASecondRequestOnlyStartsAFreshRampWhenItChangesSomething) {
  SetWork(72, 0);
  const uint32_t first = Call<uint32_t>(sym::LevelRampSetB, object_, 8, 1);
  EXPECT_EQ(RoutineOf(first), Addr(sym::LevelRampStarterB));
  RunTask(first);
  RunTask(first);
  EXPECT_EQ(Call<uint32_t>(sym::LevelRampSetB, object_, 8, 1), 0u);
  EXPECT_EQ(TasksAt(sym::LevelRampUpWorkerB), 1u);
  const uint32_t second = Call<uint32_t>(sym::LevelRampSetB, object_, 8, 2);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(RunTask(first), 0u);
  EXPECT_FALSE(Running(first));
  EXPECT_EQ(Work(72), 1);
  RunTask(second);
  EXPECT_EQ(RoutineOf(second), Addr(sym::LevelRampUpWorkerB));
  EXPECT_EQ(Work(76), 8);
  EXPECT_EQ(Work(80), 2);
}

// The same task goes on as the controller, so the run returns 1 and the handle stays valid. Word
// 15588 is given a value beforehand to show that the restart leaves it alone.
TEST_F(PartStepTest, TheFadeRestartLightsTheControllerAndHandsOverToIt) {
  SetWork(15588, 0x123456);
  const uint32_t handle = Start(sym::RestartFadeControllerB);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Work(15584), 255);
  EXPECT_EQ(Work(15588), 0x123456);
  const auto resumes = CallsOf(sym::ResumeControllerB);
  ASSERT_EQ(resumes.size(), 1u);
  EXPECT_EQ(resumes[0].r[0], manager_);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::FadeControllerB));
}

// The sprays: their count, fourth words, spread and the seed they leave.
TEST_F(PartStepTest, TheSpraysScatterAroundThePoint) {
  Poke<uint32_t>(object_ + 168, 30);
  Poke<uint32_t>(object_ + 184, 4);
  struct Row {
    CodeSymbol spray;
    std::vector<uint32_t> words;
    int32_t along, turn_low, turn_high;
  };
  for (const Row& row : {Row{sym::SprayEffectsA, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25}, 4, -16, 15},
                         Row{sym::SprayEffectsB, {24, 26, 28}, 12, -20, 20}}) {
    SetSeed(0xBEE);
    // The call log keeps growing over both rows, so the second row's calls begin after the first
    // row's ten.
    const size_t before = CallsOf(sym::SpawnParticleB).size();
    Call<uint32_t>(row.spray, object_, 50 * kPx, 60 * kPx, 200);
    const auto calls = CallsOf(sym::SpawnParticleB);
    ASSERT_EQ(calls.size() - before, row.words.size());
    HostSeed s{0xBEE};
    for (size_t i = 0; i < row.words.size(); ++i) {
      const auto& call = calls[before + i];
      EXPECT_EQ(call.r[0], 4u);
      EXPECT_EQ(call.r[1], 36u);
      EXPECT_EQ(call.r[3], row.words[i]);
      s.Next();
      s.Next();
      const uint32_t q3 = s.Next();
      // The two sprays reduce the third draw differently: A keeps the low five bits for -16 to 15,
      // B takes the remainder by 41 for -20 to 20. A draw of 41 gives 9 - 16 = -7 in A and 0 - 20
      // = -20 in B.
      const int32_t turn = row.along == 4 ? static_cast<int32_t>(q3 & 31) - 16 : static_cast<int32_t>(q3 % 41) - 20;
      EXPECT_EQ(static_cast<int32_t>(call.r[2]), 200 + turn);
    }
    EXPECT_EQ(Seed(), SeedAfter(0xBEE, 3 * static_cast<int>(row.words.size())));
    // The last effect lies within its spread of the point.
    const int32_t x = Peek<int32_t>(Addr(sym::CreationWords)), y = Peek<int32_t>(Addr(sym::CreationWords) + 8);
    EXPECT_LE(std::abs(x - 50 * kPx), 4 * kPx);
    EXPECT_LE(std::abs(y - 60 * kPx), row.along * kPx);
    EXPECT_EQ(WordAt(sym::CreationWords, 3), 36u);
  }
}

}  // namespace
}  // namespace orvane::module
