#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kMode = 68;
constexpr uint32_t kElement15 = 8712, kElement19 = 9064;

class PartModeRunTest : public CoreSubTaskTest {
 protected:
  int32_t Frame(uint32_t element) { return Peek<int32_t>(work_ + element); }
  int32_t Mode(uint32_t element) { return Peek<int32_t>(work_ + element + kMode); }
  void SetElement(uint32_t element, int32_t frame, int32_t mode) {
    Poke<int32_t>(work_ + element, frame);
    Poke<int32_t>(work_ + element + kMode, mode);
  }
};

// A starter and its worker: the element before the start, the frame and
// mode the starter leaves, the first and the last worker runs that move the
// frame (none when it never moves), the run that ends the task and what the element holds then.
struct ModeRunCase {
  const char* name;
  CodeSymbol starter;
  uint32_t element;
  int32_t frame, mode;
  CodeSymbol worker;
  int32_t started_frame;
  std::vector<int> moves;
  int ends_on;
  int32_t final_frame, final_mode;
};

class ModeRunCaseTest : public PartModeRunTest, public ::testing::WithParamInterface<ModeRunCase> {};

TEST_P(ModeRunCaseTest, StepsTheFrameInItsModeAndLeavesTheEnd) {
  const ModeRunCase& k = GetParam();
  SetElement(k.element, k.frame, k.mode);
  const uint32_t handle = Start(k.starter);
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
  EXPECT_EQ(Frame(k.element), k.started_frame);
  std::vector<int> moves;
  int ended = 0;
  for (int run = 1; run <= 80 && ended == 0; ++run) {
    const int32_t before = Frame(k.element);
    if (RunTask(handle) == 0) ended = run;
    if (Frame(k.element) != before) moves.push_back(run);
  }
  const std::vector<int> span = moves.empty() ? std::vector<int>() : std::vector<int>({moves.front(), moves.back()});
  EXPECT_EQ(span, k.moves);
  EXPECT_EQ(ended, k.ends_on);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Frame(k.element), k.final_frame);
  EXPECT_EQ(Mode(k.element), k.final_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ModeRunCaseTest,
    ::testing::Values(
        // Opening a closed element restarts it at frame 0; it rises every
        // second run to 11 and rests open.
        ModeRunCase{"OpenFromClosed", sym::StartPartModeAnimF, kElement15, 6, 2, sym::Element15OpenRun, 0, {2, 22},
                    22, 11, 4},
        // Opening from anywhere else keeps the frame it finds.
        ModeRunCase{"OpenKeepsAnOpenFrame", sym::StartPartModeAnimF, kElement15, 7, 4, sym::Element15OpenRun, 7,
                    {2, 8}, 8, 11, 4},
        ModeRunCase{"CloseFromOpen", sym::StartPartModeAnimE, kElement15, 11, 4, sym::Element15CloseRun, 11,
                    {2, 22}, 22, 0, 2},
        // Closing a closed element restarts it at 0, so its first step ends it
        // there.
        ModeRunCase{"CloseWhenClosed", sym::StartPartModeAnimE, kElement15, 5, 2, sym::Element15CloseRun, 0, {}, 2,
                    0, 2},
        // The element's frame restarts unless it already runs in the mode;
        // it steps every third run and ends back at frame 0.
        ModeRunCase{"RunToSevenRestarts", sym::StartPieceRunToState7, kElement19, 5, 3, sym::Element19RunTo7, 0,
                    {3, 24}, 24, 0, 7},
        ModeRunCase{"RunToSevenGoesOnFromItsFrame", sym::StartPieceRunToState7, kElement19, 5, 6,
                    sym::Element19RunTo7, 5, {3, 9}, 9, 0, 7},
        ModeRunCase{"RunToFiveRestarts", sym::StartPieceRunToState5, kElement19, 9, 6, sym::Element19RunTo5, 0,
                    {3, 48}, 48, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A newer animation that gives the element another mode ends the run at its
// next step without touching the frame.
TEST_F(PartModeRunTest, AnotherModeEndsTheRunUntouched) {
  SetElement(kElement15, 0, 2);
  const uint32_t handle = Start(sym::StartPartModeAnimF);
  RunTask(handle);
  RunTask(handle);
  RunTask(handle);
  ASSERT_EQ(Frame(kElement15), 1);
  Poke<int32_t>(work_ + kElement15 + kMode, 5);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Frame(kElement15), 1);
  EXPECT_EQ(Mode(kElement15), 5);
}

}  // namespace
}  // namespace orvane::module
