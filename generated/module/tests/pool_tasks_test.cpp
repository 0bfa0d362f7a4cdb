// The composite owners' 20-pool tasks, frame by frame through the task
// runner: the level steppers, fades, follow offset, alpha fade-out and the
// pulse counter, their ends, and what each does without task memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/tests/composite_owner_fixture.h"

namespace orvane::module {
namespace {

// Offsets handed to Work and SetWork, in bytes: the follow pair at 844 and 848 is two neighbouring
// 32-bit words.
constexpr uint32_t kLevel = 84, kLevelTarget = 88;
constexpr uint32_t kFollowX = 844, kFollowY = 848;
constexpr uint32_t kPulseCounter = 860;
constexpr uint32_t kFadeLevel = 5796, kFadeDirection = 5812;
constexpr uint32_t kAlpha = 9004;

class PoolTaskTest : public CompositeOwnerTest {
 protected:
  // The tests that do not vary the build run on the default one; the per-build suites below pass
  // their own descriptor through here.
  explicit PoolTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {}

  // The word at `offset` after each frame, while the task runs (at most
  // `limit` frames).
  std::vector<int32_t> Timeline(uint32_t handle, uint32_t offset, int limit = 100) {
    std::vector<int32_t> words;
    // Running is asked before each frame, so the frame in which the task ends still adds its word
    // as the last entry. A task that is already over gives an empty list.
    for (int frame = 0; frame < limit && Running(handle); ++frame) {
      Frame();
      words.push_back(Work(offset));
    }
    // Running into the limit is reported here but does not stop the test, so the caller's
    // comparison still shows the words gathered so far.
    EXPECT_FALSE(Running(handle));
    return words;
  }
};

// ---- level steppers ---------------------------------------------------------

struct LevelCase {
  const char* name;
  int32_t level, target;
  // 0 steps on every frame after the starter's; 2 steps on every second one, so 3 to 5 reads 3
  // (starter), 3, 4, 4, 5.
  uint32_t interval;
  std::vector<int32_t> levels;  // after each frame, the starter's first
};

class LevelStepTest : public PoolTaskTest, public ::testing::WithParamInterface<LevelCase> {};

// The request stores the target itself, before any frame has run. The stepper ends in the frame
// that reaches it: from 3 to 6 the list is the starter's 3, then 4, 5, 6, with no further entry.
TEST_P(LevelStepTest, StepsTowardTheTargetAndEnds) {
  const LevelCase& row = GetParam();
  SetWork(kLevel, row.level);
  const uint32_t handle = Call<uint32_t>(sym::RequestLevelStep, object_, row.target, row.interval);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Work(kLevelTarget), row.target);
  EXPECT_EQ(Timeline(handle, kLevel), row.levels);
}

// The two held rows ask for targets outside 0 to 15. The stepper must end at the bound, or it
// would run on for ever toward a target the level can't reach.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelStepTest,
    ::testing::Values(LevelCase{"Up", 3, 6, 0, {3, 4, 5, 6}},
                      LevelCase{"UpEverySecondFrame", 3, 5, 2, {3, 3, 4, 4, 5}},
                      LevelCase{"Down", 5, 2, 0, {5, 4, 3, 2}},
                      // The down stepper runs and ends at its first step.
                      LevelCase{"AtTheTarget", 7, 7, 0, {7, 7}},
                      LevelCase{"HeldAt15", 13, 20, 0, {13, 14, 15}},
                      LevelCase{"HeldAt0", 2, -3, 0, {2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The level starts at 0 and the first stepper's one step makes it 1. The second request changes
// the shared target from 10 to 3, and that is how the first learns it has been replaced. If it
// stayed, both tasks would raise the same level.
TEST_F(PoolTaskTest, ANewerLevelRequestEndsTheOlderStepperWithoutAStep) {
  const uint32_t first = Call<uint32_t>(sym::RequestLevelStep, object_, 10, 0u);
  Frame();
  Frame();
  EXPECT_EQ(Work(kLevel), 1);
  const uint32_t second = Call<uint32_t>(sym::RequestLevelStep, object_, 3, 0u);
  Frame();  // the first sees the new target; the second starts
  EXPECT_FALSE(Running(first));
  EXPECT_EQ(Work(kLevel), 1);
  EXPECT_EQ(Timeline(second, kLevel), (std::vector<int32_t>{2, 3}));
}

// Twenty idle tasks take every record of the pool. The request still stores its target, so a
// changed target word is no sign that a stepper runs; only a handle other than 0 is.
TEST_F(PoolTaskTest, ALevelRequestWithAFullPoolStartsNothing) {
  for (int i = 0; i < 20; ++i) ASSERT_NE(Start(sym::GuestReturnOne), 0u);
  SetWork(kLevel, 4);
  EXPECT_EQ(Call<uint32_t>(sym::RequestLevelStep, object_, 9, 0u), 0u);
  EXPECT_EQ(Work(kLevelTarget), 9);
  Frame();
  EXPECT_EQ(Work(kLevel), 4);
}

TEST_F(PoolTaskTest, ALevelRequestHandsOnOnlyTheInterval) {
  // Stale words below the stack pointer must not reach the task's block.
  const auto sp = static_cast<uint32_t>(ctx().r1);
  // A called routine builds its frame below r1, so a parameter block that was set up there without
  // being cleared would carry this pattern into the task's record.
  for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  const uint32_t handle = Call<uint32_t>(sym::RequestLevelStep, object_, 5, 7u);
  // No frame has run since the request, so the record still holds exactly the words it was given.
  // They begin 16 bytes into the record and are 20 in number.
  const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
  EXPECT_EQ(Peek<uint32_t>(record + 16), 7u);
  for (uint32_t word = 1; word < 20; ++word) EXPECT_EQ(Peek<uint32_t>(record + 16 + 4 * word), 0u) << word;
}

// ---- fades ------------------------------------------------------------------

TEST_F(PoolTaskTest, FadesUpByFiveThenBySevenFrom128) {
  const uint32_t handle = Start(sym::StartFadeUp);
  const std::vector<int32_t> levels = Timeline(handle, kFadeLevel);
  EXPECT_EQ(Work(kFadeDirection), 1);
  // One frame for the starter, 26 steps of 5 from 0 to 130, then 16 steps of 7. The fifteenth of
  // those gives 130 + 105 = 235.
  ASSERT_EQ(levels.size(), 1u + 26 + 16);
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[25], 125);
  EXPECT_EQ(levels[26], 130);  // the step from 125 still adds 5
  EXPECT_EQ(levels[27], 137);
  EXPECT_EQ(levels[41], 235);
  // The last step would give 242 and is held at 240.
  EXPECT_EQ(levels.back(), 240);
}

// The starter's frame leaves 10 alone, then 6 and 2 follow; the next step would give -2 and is
// held at 0.
TEST_F(PoolTaskTest, FadesDownByFourToZero) {
  SetWork(kFadeLevel, 10);
  // Set to the other direction first, so that the 0 checked at the end must have been written by
  // the starter.
  SetWork(kFadeDirection, 1);
  EXPECT_EQ(Timeline(Start(sym::StartFadeDown), kFadeLevel), (std::vector<int32_t>{10, 6, 2, 0}));
  EXPECT_EQ(Work(kFadeDirection), 0);
}

// The two fades share one level and one direction word, and the older task runs first within a
// frame. So the up fade makes its step to 10 before the down starter changes the direction. In the
// next frame it ends, and the down fade alone takes 10 to 6.
TEST_F(PoolTaskTest, AFadeTheOtherWayEndsTheRunningFadeAtOnce) {
  const uint32_t up = Start(sym::StartFadeUp);
  Frame();
  Frame();
  EXPECT_EQ(Work(kFadeLevel), 5);
  const uint32_t down = Start(sym::StartFadeDown);
  Frame();  // the up fade steps once more before the down fade's starter runs
  EXPECT_EQ(Work(kFadeLevel), 10);
  Frame();  // the up fade sees direction 0 and ends without a step
  EXPECT_FALSE(Running(up));
  EXPECT_EQ(Work(kFadeLevel), 6);
  EXPECT_EQ(Timeline(down, kFadeLevel), (std::vector<int32_t>{2, 0}));
}

// ---- follow offset, per build ---------------------------------------------------

struct FollowRow {
  const BuildDescriptor* build;
  uint32_t followed;  // the game block word the offset follows
};

class FollowOffsetTest : public PoolTaskTest, public ::testing::WithParamInterface<FollowRow> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already choose
  // the build here.
  FollowOffsetTest() : PoolTaskTest(*GetParam().build) {}
};

// The task writes x as 0 and y as the negated game block word in each of ten frames. In the
// eleventh it clears y and ends, so the offset does not stay behind once nothing updates it.
TEST_P(FollowOffsetTest, FollowsTheViewForElevenFramesThenClears) {
  Poke<int32_t>(game_block_ + GetParam().followed, 0x123456);
  // A value the worker would overwrite with 0, which shows that the starter's frame leaves it
  // alone.
  SetWork(kFollowX, 77);
  const uint32_t handle = Start(sym::StartFollowOffset);
  Frame();
  EXPECT_EQ(Work(kFollowX), 77);  // the starter's frame writes nothing
  for (int frame = 1; frame <= 10; ++frame) {
    Frame();
    EXPECT_EQ(Work(kFollowX), 0) << frame;
    EXPECT_EQ(Work(kFollowY), -0x123456) << frame;
  }
  Frame();
  EXPECT_EQ(Work(kFollowY), 0);
  EXPECT_FALSE(Running(handle));
}

std::vector<FollowRow> FollowRows() {
  std::vector<FollowRow> rows;
  for (const BuildDescriptor* build : AllBuilds()) {
    // Builds are told apart by the address of their descriptor, not by its contents.
    const bool first_character = build == &kSelaRuzareraBuild || build == &kSelaNormalBuild;
    rows.push_back({build, first_character ? 164u : 160u});
  }
  return rows;
}

// The library's name becomes part of the test's name, so it must be unique among the builds and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builds, FollowOffsetTest, ::testing::ValuesIn(FollowRows()),
                         [](const auto& info) { return std::string(info.param.build->library); });

// ---- alpha fade-out -------------------------------------------------------------

TEST_F(PoolTaskTest, AlphaFadesOutInThirtyTwoFramesThenStopsTheBodyTask) {
  std::vector<uint32_t> stops;
  // A recorder stands in for the stop routine and keeps its first argument, so the test sees both
  // how often it is called and with which manager.
  RegisterRoutine(ThisImage(), sym::StopCompositeDrawLit,
                  [&](PPCContext& c, uint8_t*) { stops.push_back(static_cast<uint32_t>(c.r3)); });
  SetWork(kAlpha, 255);
  // The worker is started directly, with no starter frame, so the first entry is already a step:
  // 255 - 8 = 247. After 31 steps 255 - 248 = 7 is left, and the 32nd is held at 0 instead of
  // going to -1.
  const uint32_t handle = Start(sym::AlphaFadeOutTask);
  const std::vector<int32_t> alphas = Timeline(handle, kAlpha);
  ASSERT_EQ(alphas.size(), 32u);
  EXPECT_EQ(alphas[0], 247);
  EXPECT_EQ(alphas[30], 7);
  EXPECT_EQ(alphas[31], 0);
  EXPECT_EQ(stops, (std::vector<uint32_t>{manager_}));
}

// ---- record words -----------------------------------------------------------------

TEST_F(PoolTaskTest, SetsAndTestsTheRecordWords) {
  const uint32_t record = Alloc(32);
  EXPECT_EQ(Call<uint32_t>(sym::IsRecordWord24Set, record), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetRecordWords20And24, record), record);
  EXPECT_EQ(Peek<uint32_t>(record + 20), 0x50000u);
  EXPECT_EQ(Peek<uint32_t>(record + 24), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::IsRecordWord24Set, record), 1u);
  // Only the top bit is set: the test is for any value other than 0, and its answer is 1 rather
  // than the word itself.
  Poke<uint32_t>(record + 24, 0x80000000);
  EXPECT_EQ(Call<uint32_t>(sym::IsRecordWord24Set, record), 1u);
}

// ---- pulse counter ------------------------------------------------------------------

struct PulseCase {
  const char* name;
  int32_t pulses, delay;
  // Worker frames count from 1, the first frame after the starter's.
  int first_rise;  // worker frame of the first unit
  int end;         // worker frame in which the task ends
};

class PulseTimelineTest : public PoolTaskTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseTimelineTest, SwingsUpToNineAndBackOnceAPulse) {
  const PulseCase& row = GetParam();
  // Not 0, so the check after the first frame proves that the starter clears the counter.
  SetWork(kPulseCounter, 5);
  const uint32_t handle =
      Start(sym::StartPulseCounter, {static_cast<uint32_t>(row.pulses), static_cast<uint32_t>(row.delay)});
  Frame();
  EXPECT_EQ(Work(kPulseCounter), 0);
  const std::vector<int32_t> counters = Timeline(handle, kPulseCounter, 200);
  ASSERT_EQ(counters.size(), static_cast<size_t>(row.end));
  // One pulse: a unit every second frame, 0 to 9 and back in 36 frames.
  for (int frame = 1; frame <= row.end; ++frame) {
    // With the first rise at frame 2, `into` equals the frame up to 35: frame 2 gives 1, frames 18
    // and 19 both give 9, frame 20 gives 8, and frame 36 wraps to 0. The added 36 keeps the
    // dividend positive for frames before a delayed first rise.
    const int into = (frame - row.first_rise + 2 + 36) % 36;  // 2 at the first rise
    const int32_t expected = frame < row.first_rise ? 0 : into <= 18 ? into / 2 : 18 - into / 2;
    EXPECT_EQ(counters[static_cast<size_t>(frame - 1)], expected) << frame;
  }
}

// A delay moves both the first rise and the end by its length: 3 turns 2 and 36 into 5 and 39. A
// second pulse follows without a gap, so two end at 72.
INSTANTIATE_TEST_SUITE_P(
    Pulses, PulseTimelineTest,
    ::testing::Values(PulseCase{"OnePulse", 1, 0, 2, 36},
                      // The test is on the lowered count.
                      PulseCase{"NoPulsesRunsOne", 0, 0, 2, 36},
                      PulseCase{"TwoPulses", 2, 0, 2, 72},
                      PulseCase{"Delayed", 1, 3, 5, 39},
                      // A negative delay is taken as one frame.
                      PulseCase{"NegativeDelay", 1, -4, 3, 37}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoolTaskTest, AnIdlePulsePhaseLeavesTheCounterAlone) {
  const uint32_t handle = Start(sym::StartPulseCounter, {1, 0});
  Frame();
  // After the starter's frame the task already owns its block, and asking again with its handle
  // gives that block back. Its first word is the phase, and 2 is one in which the worker does
  // nothing.
  Poke<uint32_t>(Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u), 2);
  SetWork(kPulseCounter, 4);
  // Longer than the 36 frames of a whole pulse, so a worker that was still counting would have
  // changed the counter and ended.
  for (int frame = 0; frame < 50; ++frame) Frame();
  EXPECT_EQ(Work(kPulseCounter), 4);
  EXPECT_TRUE(Running(handle));
}

// Two pulse tasks on one owner drive the same counter: the builds that hold
// it at 9 never show more.
struct ClampRow {
  const BuildDescriptor* build;
  int32_t highest;
};

class PulseClampTest : public PoolTaskTest, public ::testing::WithParamInterface<ClampRow> {
 protected:
  PulseClampTest() : PoolTaskTest(*GetParam().build) {}
};

// Both tasks start in the same frame and so rise in the same frames, two units at a time: 2, 4, 6,
// 8. From 8 the two units lead to 10 where the counter is not held, and to 9 where it is.
TEST_P(PulseClampTest, TwoPulsesOnOneOwner) {
  const uint32_t a = Start(sym::StartPulseCounter, {1, 0});
  const uint32_t b = Start(sym::StartPulseCounter, {1, 0});
  int32_t highest = 0;
  // One starter frame and 36 worker frames fit well within 60, so the loop normally stops because
  // both tasks have ended.
  for (int frame = 0; frame < 60 && (Running(a) || Running(b)); ++frame) {
    Frame();
    highest = std::max(highest, Work(kPulseCounter));
  }
  EXPECT_EQ(highest, GetParam().highest);
  EXPECT_FALSE(Running(a));
  EXPECT_FALSE(Running(b));
  EXPECT_EQ(Work(kPulseCounter), 0);
}

std::vector<ClampRow> ClampRows() {
  std::vector<ClampRow> rows;
  for (const BuildDescriptor* build : AllBuilds()) {
    const bool unheld =
        build == &kTamoNormalBuild || build == &kAmbrelNormalBuild || build == &kVostikNormalBuild;
    rows.push_back({build, unheld ? 10 : 9});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Builds, PulseClampTest, ::testing::ValuesIn(ClampRows()),
                         [](const auto& info) { return std::string(info.param.build->library); });

// ---- without task memory ----------------------------------------------------------

// Every starter and worker ends its task at once when it gets no block,
// before it writes a word of the owner's.
struct NoMemoryCase {
  const char* name;
  CodeSymbol routine;
};

class NoTaskMemoryTest : public PoolTaskTest, public ::testing::WithParamInterface<NoMemoryCase> {};

TEST_P(NoTaskMemoryTest, EndsTheTask) {
  // Must come before the routine is called, so that its own request for a block fails.
  FillTaskMemory();
  // 3 is a value that a starter's clearing or a worker's step would change, so any early write
  // shows up below.
  for (uint32_t offset : {kLevel, kPulseCounter, kFadeLevel, kFollowX, kFollowY}) SetWork(offset, 3);
  SetWork(kFadeDirection, 3);
  // Away from the level of 3, so a level stepper would have a step to make and can't pass merely
  // by being at its target.
  SetWork(kLevelTarget, 9);
  // The task is started only to get a live record and handle. No frame runs; the routine is called
  // directly below with the owner, manager, handle and parameter block, so its return value can be
  // checked.
  const uint32_t handle = Start(GetParam().routine, {2, 0});
  const uint32_t parameters = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle) + 16;
  EXPECT_EQ(Call<uint32_t>(GetParam().routine, object_, manager_, handle, parameters), 0u);
  EXPECT_FALSE(Running(handle));
  for (uint32_t offset : {kLevel, kPulseCounter, kFadeLevel, kFadeDirection, kFollowX, kFollowY}) {
    EXPECT_EQ(Work(offset), 3) << offset;
  }
}

// The workers are listed beside their starters because each must cope by itself when it gets no
// block, not rely on its starter having got one.
INSTANTIATE_TEST_SUITE_P(
    Routines, NoTaskMemoryTest,
    ::testing::Values(NoMemoryCase{"StartLevelStep", sym::StartLevelStep},
                      NoMemoryCase{"LevelStepUpTask", sym::LevelStepUpTask},
                      NoMemoryCase{"LevelStepDownTask", sym::LevelStepDownTask},
                      NoMemoryCase{"StartFadeDown", sym::StartFadeDown},
                      NoMemoryCase{"StartFadeUp", sym::StartFadeUp},
                      NoMemoryCase{"FadeDownTask", sym::FadeDownTask},
                      NoMemoryCase{"FadeUpTask", sym::FadeUpTask},
                      NoMemoryCase{"StartFollowOffset", sym::StartFollowOffset},
                      NoMemoryCase{"FollowOffsetTask", sym::FollowOffsetTask},
                      NoMemoryCase{"StartPulseCounter", sym::StartPulseCounter},
                      NoMemoryCase{"PulseCounterTask", sym::PulseCounterTask}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
