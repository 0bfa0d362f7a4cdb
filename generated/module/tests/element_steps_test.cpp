#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kElements = 5076, kElementSize = 84, kElementMode = 64;

class ElementStepTest : public CoreSubTaskTest {
 protected:
  uint32_t Element(uint32_t k) const { return work_ + kElements + kElementSize * k; }
  void SetElement(uint32_t k, int32_t value, int32_t mode) {
    Poke<int32_t>(Element(k), value);
    Poke<int32_t>(Element(k) + kElementMode, mode);
  }
  // A task already at `worker` with the block its starter would write.
  uint32_t StartWorkerAt(CodeSymbol worker, uint32_t element, int32_t countdown, int32_t period) {
    const uint32_t handle = Start(worker);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 16u);
    Poke<uint32_t>(block + 4, Element(element));
    Poke<int32_t>(block + 8, countdown);
    Poke<int32_t>(block + 12, period);
    return handle;
  }
};

// What the starters write: the element they claim, its value when it was
// idle, the mode, the countdown pair and the worker they hand over to.
struct ClaimCase {
  const char* name;
  CodeSymbol starter;
  uint32_t element;
  int32_t idle_value, mode, countdown, period;
  CodeSymbol worker;
  bool clears_first_word;
};

class ElementClaimTest : public ElementStepTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ElementClaimTest, ClaimsItsElementAndHandsOver) {
  const ClaimCase& k = GetParam();
  for (const int32_t mode : {0, 3}) {
    SetElement(k.element, 9, mode);
    const uint32_t dirty = DirtyTaskMemory();
    const uint32_t handle = Start(k.starter);
    EXPECT_EQ(RunTask(handle), 1u);
    const uint32_t block = BlockOf(handle);
    ASSERT_EQ(block, dirty);
    EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
    EXPECT_EQ(Peek<uint32_t>(block), k.clears_first_word ? 0u : 0xDEADBEEFu);
    EXPECT_EQ(Peek<uint32_t>(block + 4), Element(k.element));
    EXPECT_EQ(Peek<int32_t>(block + 8), k.countdown);
    EXPECT_EQ(Peek<int32_t>(block + 12), k.period);
    // Only an idle element starts at the starter's value.
    EXPECT_EQ(Peek<int32_t>(Element(k.element)), mode == 0 ? k.idle_value : 9) << mode;
    EXPECT_EQ(Peek<int32_t>(Element(k.element) + kElementMode), k.mode);
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starters, ElementClaimTest,
    ::testing::Values(ClaimCase{"A", sym::ElementStepStarterA, 9, 5, 2, 2, 2, sym::ElementStepWorkerA, true},
                      ClaimCase{"B", sym::ElementStepStarterB, 9, 5, 1, 2, 2, sym::ElementStepWorkerB, true},
                      ClaimCase{"C", sym::ElementStepStarterC, 17, 0, 1, 8, 2, sym::ElementStepWorkerD, false},
                      ClaimCase{"D", sym::ElementStepStarterD, 16, 0, 1, 8, 2, sym::ElementStepWorkerD, false},
                      ClaimCase{"E", sym::ElementStepStarterE, 15, 0, 1, 2, 2, sym::ElementStepWorkerD, false},
                      ClaimCase{"F", sym::ElementStepStarterF, 14, 0, 1, 2, 2, sym::ElementStepWorkerD, false},
                      ClaimCase{"G", sym::ElementStepStarterG, 13, 0, 2, 1, 1, sym::ElementStepWorkerE, false},
                      ClaimCase{"H", sym::ElementStepStarterH, 12, 0, 2, 1, 1, sym::ElementStepWorkerE, false},
                      ClaimCase{"I", sym::ElementStepStarterI, 13, 0, 1, 2, 2, sym::ElementStepWorkerF, false},
                      ClaimCase{"J", sym::ElementStepStarterJ, 12, 0, 1, 2, 2, sym::ElementStepWorkerF, false},
                      ClaimCase{"K", sym::ElementStepStarterK, 5, 0, 1, 2, 2, sym::ElementStepWorkerH, true},
                      ClaimCase{"L", sym::ElementStepStarterL, 4, 0, 1, 2, 2, sym::ElementStepWorkerH, true}),
    [](const auto& info) { return std::string(info.param.name); });

// How the workers time their steps and end: the runs on which the value
// moved, the run that ended the task, and what the element keeps.
struct TimingCase {
  const char* name;
  CodeSymbol starter;  // or the worker itself, for the workers no starter hands to
  bool direct;         // the task starts at the worker
  uint32_t element;
  int32_t value, mode;  // before the start
  std::vector<int> moves;
  int ends_on;
  int32_t final_value, final_mode;
};

class ElementTimingTest : public ElementStepTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ElementTimingTest, StepsOnItsTimerAndLeavesItsEnd) {
  const TimingCase& k = GetParam();
  SetElement(k.element, k.value, k.mode);
  uint32_t handle = 0;
  if (k.direct) {
    handle = StartWorkerAt(k.starter, k.element, 1, 1);
  } else {
    handle = Start(k.starter);
    ASSERT_EQ(RunTask(handle), 1u);
  }
  std::vector<int> moves;
  int ended = 0;
  for (int run = 1; run <= 60 && ended == 0; ++run) {
    const int32_t before = Peek<int32_t>(Element(k.element));
    if (RunTask(handle) == 0) ended = run;
    if (Peek<int32_t>(Element(k.element)) != before) moves.push_back(run);
  }
  EXPECT_EQ(moves, k.moves);
  EXPECT_EQ(ended, k.ends_on);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Peek<int32_t>(Element(k.element)), k.final_value);
  EXPECT_EQ(Peek<int32_t>(Element(k.element) + kElementMode), k.final_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Workers, ElementTimingTest,
    ::testing::Values(
        // 5 steps to 6 and is written back: idle at 5.
        TimingCase{"RiseToFiveWritesBack", sym::ElementStepStarterA, false, 9, 0, 0, {}, 2, 5, 0},
        TimingCase{"FallFromFiveKeepsMode", sym::ElementStepStarterB, false, 9, 0, 0, {2, 4, 6, 8, 10}, 10, 0, 1},
        TimingCase{
            "RiseToSevenAfterEight", sym::ElementStepStarterC, false, 17, 4, 0, {8, 10, 12, 14, 16, 18, 20}, 20, 7, 1},
        // The small period steps every second run; 12 comes round to 0.
        TimingCase{"RiseWrapsAtTwelve",
                   sym::ElementStepStarterG,
                   false,
                   13,
                   0,
                   0,
                   {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24},
                   24,
                   0,
                   0},
        TimingCase{"RiseEveryThirdRun", sym::ElementStepStarterI, false, 13, 0, 0, {3, 6, 9, 12, 15, 18, 21}, 21, 7, 1},
        TimingCase{"RiseToEleven",
                   sym::ElementStepStarterK,
                   false,
                   5,
                   0,
                   0,
                   {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22},
                   22,
                   11,
                   1},
        // A record another mode owned goes on from its value.
        TimingCase{"TakeOverGoesOnFromValue", sym::ElementStepStarterA, false, 9, 2, 1, {2, 4, 6}, 6, 5, 0},
        TimingCase{"WorkerCFallsToIdle", sym::ElementStepWorkerC, true, 7, 3, 2, {1, 2, 3}, 3, 0, 0},
        TimingCase{"WorkerGFallsToIdle", sym::ElementStepWorkerG, true, 8, 2, 2, {1, 2}, 2, 0, 0},
        // A record in another mode ends the worker at once, untouched.
        TimingCase{"OtherModeEndsAtOnce", sym::ElementStepWorkerC, true, 7, 3, 1, {}, 1, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementStepTest, AStarterOfAnotherModeTakesTheRecordOver) {
  SetElement(9, 0, 0);
  const uint32_t fall = Start(sym::ElementStepStarterB);
  RunTask(fall);
  for (int run = 0; run < 4; ++run) RunTask(fall);  // 5 -> 4 -> 3
  ASSERT_EQ(Peek<int32_t>(Element(9)), 3);
  const uint32_t rise = Start(sym::ElementStepStarterA);
  RunTask(rise);
  EXPECT_EQ(RunTask(fall), 0u);
  EXPECT_FALSE(Running(fall));
  EXPECT_EQ(Peek<int32_t>(Element(9)), 3);
  std::vector<int32_t> values;
  while (Running(rise)) {
    RunTask(rise);
    values.push_back(Peek<int32_t>(Element(9)));
  }
  EXPECT_EQ(values, (std::vector<int32_t>{3, 4, 4, 5}));
  EXPECT_EQ(Peek<int32_t>(Element(9) + kElementMode), 0);
}

TEST_F(ElementStepTest, TwoStartersOfOneModeBothStepUntilTheFirstEnds) {
  SetElement(9, 0, 0);
  const uint32_t first = Start(sym::ElementStepStarterA);
  RunTask(first);
  const uint32_t second = Start(sym::ElementStepStarterA);
  RunTask(second);
  // Both count from 5; the first steps to 6, ends and clears the mode; the
  // second then finds the record idle and ends untouched.
  EXPECT_EQ(RunTask(first), 1u);
  EXPECT_EQ(RunTask(second), 1u);
  EXPECT_EQ(RunTask(first), 0u);
  EXPECT_EQ(RunTask(second), 0u);
  EXPECT_EQ(Peek<int32_t>(Element(9)), 5);
  EXPECT_FALSE(Running(second));
}

}  // namespace
}  // namespace orvane::module
