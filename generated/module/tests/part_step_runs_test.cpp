#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/tests/unit_c_parts_fixture.h"

namespace orvane::module {
namespace {

struct StepCase {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t part;
  int32_t frame, state;                  // before the start
  int32_t started_frame, started_state;  // after the starter's run
  std::vector<int32_t> first_frames;     // after worker runs 1, 2, 3
  int ends_on;                           // the worker run that returns 0
  int32_t final_frame, final_state;
  uint32_t link_part = 0;  // the linked part, whose frame ends at 0
};

class PartStepRunTest : public UnitCPartsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PartStepRunTest, StepsThePartToItsLimitAndEnds) {
  const StepCase& k = GetParam();
  SetPart(k.part, k.frame, k.state);
  if (k.link_part != 0) SetPart(k.link_part, 9, 0);
  const uint32_t handle = Start(k.starter);
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
  EXPECT_EQ(Frame(k.part), k.started_frame);
  EXPECT_EQ(State(k.part), k.started_state);

  std::vector<int32_t> frames;
  int ended = 0;
  for (int run = 1; run <= 80 && ended == 0; ++run) {
    if (RunTask(handle) == 0) ended = run;
    if (run <= 3) frames.push_back(Frame(k.part));
    if (k.link_part != 0 && ended == 0) {
      EXPECT_EQ(Frame(k.link_part), 9) << "run " << run;
    }
  }
  frames.resize(std::min<size_t>(frames.size(), 3));
  EXPECT_EQ(std::vector<int32_t>(k.first_frames.begin(), k.first_frames.begin() + frames.size()), frames);
  EXPECT_EQ(ended, k.ends_on);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Frame(k.part), k.final_frame);
  EXPECT_EQ(State(k.part), k.final_state);
  if (k.link_part != 0) {
    EXPECT_EQ(Frame(k.link_part), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starters, PartStepRunTest,
    ::testing::Values(
        // A part at rest restarts from frame 0 and rises one frame a run.
        StepCase{"B0FromRest", sym::PartStepStarterB0, sym::PartStepRunB, 0, 9, 0, 0, 1, {1, 2, 3}, 17, 17, 1},
        // Not in its reset state, a falling part falls from where it was.
        StepCase{
            "A0FallsFromTheCurrentFrame", sym::PartStepStarterA0, sym::PartStepRunA, 0, 6, 3, 6, 2, {5, 4, 3}, 6, 0, 2},
        StepCase{"C3", sym::PartStepStarterC3, sym::PartStepRunC, 3, 4, 0, 0, 1, {1, 2, 3}, 11, 11, 1},
        StepCase{"C2", sym::PartStepStarterC2, sym::PartStepRunC, 2, 0, 0, 0, 1, {1, 2, 3}, 11, 11, 1},
        // Period 2: the first step on the second run; from frame 15 down to
        // 0 on run 30, leaving the part at rest.
        StepCase{"D5FromFrame15", sym::PartStepStarterD5, sym::PartStepRunD, 5, 15, 3, 15, 2, {15, 14, 14}, 30, 0, 0},
        StepCase{"D4", sym::PartStepStarterD4, sym::PartStepRunD, 4, 2, 1, 2, 2, {2, 1, 1}, 4, 0, 0},
        StepCase{"E5", sym::PartStepStarterE5, sym::PartStepRunE, 5, 7, 0, 0, 1, {0, 1, 1}, 30, 15, 3},
        StepCase{"E4", sym::PartStepStarterE4, sym::PartStepRunE, 4, 0, 0, 0, 1, {0, 1, 1}, 30, 15, 3},
        // The F starters restart a part only from state 3.
        StepCase{"F9FromState3", sym::PartStepStarterF9, sym::PartStepRunF, 9, 12, 3, 0, 4, {1, 2, 3}, 15, 15, 4},
        StepCase{"F8KeepsTheFrame", sym::PartStepStarterF8, sym::PartStepRunF, 8, 4, 1, 4, 4, {5, 6, 7}, 11, 15, 4},
        // G ends at frame 0, not at its limit.
        StepCase{"G9", sym::PartStepStarterG9, sym::PartStepRunG, 9, 0, 0, 0, 1, {1, 2, 3}, 11, 0, 3},
        StepCase{"G8", sym::PartStepStarterG8, sym::PartStepRunG, 8, 5, 2, 5, 1, {6, 7, 8}, 6, 0, 3},
        StepCase{"H30", sym::PartStepStarterH30, sym::PartStepRunH, 30, 6, 4, 6, 5, {5, 4, 3}, 6, 0, 3},
        StepCase{"H29FromState3", sym::PartStepStarterH29, sym::PartStepRunH, 29, 6, 3, 0, 5, {0}, 1, 0, 3},
        StepCase{"I30", sym::PartStepStarterI30, sym::PartStepRunI, 30, 3, 3, 0, 4, {1, 2, 3}, 7, 7, 4},
        StepCase{"I29", sym::PartStepStarterI29, sym::PartStepRunI, 29, 3, 5, 3, 4, {4, 5, 6}, 4, 7, 4},
        StepCase{"J24", sym::PartStepStarterJ24, sym::PartStepRunJ, 24, 10, 3, 10, 2, {10, 9, 9}, 20, 0, 0},
        StepCase{"J23", sym::PartStepStarterJ23, sym::PartStepRunJ, 23, 10, 0, 0, 2, {0, 0}, 2, 0, 0},
        // The quick start: frames 1 to 17 on runs 2 to 18, then one step every
        // second run, frame 38 on run 60; the linked part's frame goes to 0.
        StepCase{"K24", sym::PartStepStarterK24, sym::PartStepRunK, 24, 0, 0, 0, 1, {0, 1, 2}, 60, 38, 3, 28},
        StepCase{"K23", sym::PartStepStarterK23, sym::PartStepRunK, 23, 20, 1, 20, 1, {20, 21, 21}, 36, 38, 3, 27},
        StepCase{"L22", sym::PartStepStarterL22, sym::PartStepRunL, 22, 3, 5, 3, 2, {3, 2, 2}, 6, 0, 0},
        StepCase{"L21", sym::PartStepStarterL21, sym::PartStepRunL, 21, 1, 0, 0, 2, {0, 0}, 2, 0, 0},
        StepCase{"M22", sym::PartStepStarterM22, sym::PartStepRunM, 22, 0, 0, 0, 1, {0, 1, 2}, 38, 27, 3, 26},
        StepCase{"M21", sym::PartStepStarterM21, sym::PartStepRunM, 21, 0, 0, 0, 1, {0, 1, 2}, 38, 27, 3, 25},
        // N restarts at frame 13 from state 3 or more and keeps the frame below.
        StepCase{"N15FromState3", sym::PartStepStarterN15, sym::PartStepRunN, 15, 4, 3, 13, 2, {13, 12, 12}, 26, 0, 0},
        StepCase{"N15FromState6", sym::PartStepStarterN15, sym::PartStepRunN, 15, 4, 6, 13, 2, {13, 12, 12}, 26, 0, 0},
        StepCase{"N14KeepsTheFrame", sym::PartStepStarterN14, sym::PartStepRunN, 14, 8, 1, 8, 2, {8, 7, 7}, 16, 0, 0},
        StepCase{"O15", sym::PartStepStarterO15, sym::PartStepRunO, 15, 0, 0, 0, 1, {0, 1, 1}, 26, 13, 1},
        StepCase{"O14", sym::PartStepStarterO14, sym::PartStepRunO, 14, 9, 0, 0, 1, {0, 1, 1}, 26, 13, 1}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

class PartStepTaskTest : public UnitCPartsTest {};

TEST_F(PartStepTaskTest, ANewStateEndsTheOlderTaskAndTheNewOneTakesOverTheFrame) {
  SetPart(0, 0, 0);
  const uint32_t rising = Start(sym::PartStepStarterB0);
  RunTask(rising);
  for (int run = 0; run < 5; ++run) RunTask(rising);
  ASSERT_EQ(Frame(0), 5);

  const uint32_t falling = Start(sym::PartStepStarterA0);
  RunTask(falling);
  EXPECT_EQ(State(0), 2);
  EXPECT_EQ(RunTask(rising), 0u);
  EXPECT_FALSE(Running(rising));
  EXPECT_EQ(Frame(0), 5);
  EXPECT_EQ(RunTask(falling), 1u);
  EXPECT_EQ(Frame(0), 4);
}

TEST_F(PartStepTaskTest, TwoTasksOfOneStateBothStepThePart) {
  SetPart(0, 0, 0);
  const uint32_t first = Start(sym::PartStepStarterB0);
  const uint32_t second = Start(sym::PartStepStarterB0);
  RunTask(first);
  RunTask(second);
  for (int run = 0; run < 3; ++run) {
    RunTask(first);
    RunTask(second);
  }
  EXPECT_EQ(Frame(0), 6);
}

// Without task memory a starter ends its own task and leaves the part as it
// was.
class PartStepStarterMemoryTest : public UnitCPartsTest, public ::testing::WithParamInterface<CodeSymbol> {};

TEST_P(PartStepStarterMemoryTest, EndsWithoutABlockAndLeavesThePart) {
  for (uint32_t k = 0; k < G2AWorkArea::kParts; ++k) SetPart(k, 7, 3);
  FillTaskMemory();
  const uint32_t handle = Start(GetParam());
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  for (uint32_t k = 0; k < G2AWorkArea::kParts; ++k) {
    EXPECT_EQ(Frame(k), 7) << k;
    EXPECT_EQ(State(k), 3) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, PartStepStarterMemoryTest,
                         ::testing::Values(sym::PartStepStarterA0, sym::PartStepStarterH30, sym::PartStepStarterK24,
                                           sym::PartStepStarterN15));

}  // namespace
}  // namespace orvane::module
