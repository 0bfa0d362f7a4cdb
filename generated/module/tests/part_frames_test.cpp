// The tinted unit A's part frame runs through their starters, frame by frame
// on the task manager: each starter's part, frame reset and state, the run's
// length and the state it leaves, the slowing run, a run that another state
// ends, the cue by sound choice, the twins, and starters without task memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

// One starter run from a known state and frame of its part, through to its end. The prior values
// decide whether the starter resets the frame or goes on from it.
struct FrameRow {
  const char* name;
  CodeSymbol starter;
  uint32_t part;
  int32_t prior_state, prior_frame;
  CodeSymbol worker;
  int32_t state, frame;  // after the starter's frame
  int end;               // the frame the run ends on, the starter's counted as 1
  int32_t final_frame, final_state;
};

class PartFrameStarterTest : public TintedUnitATest, public ::testing::WithParamInterface<FrameRow> {};

// The starter gets one frame, in which it sets the part and hands its task to the worker. The
// checks after that frame therefore see the part before the worker has stepped it.
TEST_P(PartFrameStarterTest, PutsThePartInItsStateAndRunsToTheFollowUp) {
  const FrameRow& row = GetParam();
  P(row.part).anim_state = row.prior_state;
  P(row.part).anim_frame = row.prior_frame;
  const uint32_t handle = Start(row.starter);
  Frame();
  EXPECT_EQ(RoutineOf(handle), Addr(row.worker));
  EXPECT_EQ(P(row.part).anim_state.get(), row.state);
  EXPECT_EQ(P(row.part).anim_frame.get(), row.frame);
  // FramesToEnd begins counting after the starter's frame, so 1 is added to match the row's count.
  // For row A that makes 1 + 8 * 3 = 25 frames.
  EXPECT_EQ(FramesToEnd(handle, 80) + 1, row.end);
  EXPECT_EQ(P(row.part).anim_frame.get(), row.final_frame);
  EXPECT_EQ(P(row.part).anim_state.get(), row.final_state);
}

// The end column is written as 1 + steps * period. Row A enters state 6 from state 0, so frame 5
// is reset and 8 steps of 3 frames follow; row B is already in state 4, keeps frame 10 and needs 6
// steps. G goes on from frame 5 to 11, also 6 steps, but of 2 frames.
INSTANTIATE_TEST_SUITE_P(
    Starters, PartFrameStarterTest,
    ::testing::Values(
        // Reset unless the part is already in the new state.
        FrameRow{"A", sym::PartFrameStarterA, 22, 0, 5, sym::PartFrameRunA, 6, 0, 1 + 8 * 3, 0, 7},
        FrameRow{"BGoesOnFromItsFrame", sym::PartFrameStarterB, 22, 4, 10, sym::PartFrameRunB, 4, 10, 1 + 6 * 3, 0, 5},
        FrameRow{"C", sym::PartFrameStarterC, 22, 0, 3, sym::PartFrameRunC, 4, 0, 1 + 16 * 2, 0, 0},
        FrameRow{"DGoesOnFromItsFrame", sym::PartFrameStarterD, 22, 3, 1, sym::PartFrameRunD, 3, 1, 1 + 3 * 2, 0, 0},
        FrameRow{"E", sym::PartFrameStarterE, 22, 2, 9, sym::PartFrameRunE, 1, 0, 1 + 8 * 2, 0, 2},
        FrameRow{"F", sym::PartFrameStarterF, 4, 0, 0, sym::PartFrameRunF, 1, 0, 1 + 23 * 2, 23, 2},
        FrameRow{"GRunsK", sym::PartFrameStarterG, 0, 1, 5, sym::PartFrameRunK, 1, 5, 1 + 6 * 2, 11, 2},
        FrameRow{"H", sym::PartFrameStarterH, 2, 0, 7, sym::PartFrameRunG, 1, 0, 1 + 15 * 2, 15, 2},
        FrameRow{"IOneStepLeft", sym::PartFrameStarterI, 1, 1, 14, sym::PartFrameRunG, 1, 14, 1 + 2, 15, 2},
        // Reset only from state 2.
        FrameRow{"JDownFromItsFrame", sym::PartFrameStarterJ, 18, 7, 4, sym::PartFrameRunH, 5, 4, 1 + 4 * 2, 0, 2},
        FrameRow{"JFromState2", sym::PartFrameStarterJ, 18, 2, 4, sym::PartFrameRunH, 5, 0, 1 + 2, 0, 2},
        FrameRow{"K", sym::PartFrameStarterK, 18, 2, 6, sym::PartFrameRunI, 3, 0, 1 + 11 * 2, 11, 4},
        // Reset only from state 0.
        FrameRow{"L", sym::PartFrameStarterL, 14, 0, 3, sym::PartFrameRunL, 1, 0, 1 + 22, 15, 2},
        FrameRow{"MSlowFromFrame12", sym::PartFrameStarterM, 13, 5, 12, sym::PartFrameRunL, 1, 12, 1 + 7, 15, 2},
        FrameRow{"NDownFromItsFrame", sym::PartFrameStarterN, 7, 4, 5, sym::PartFrameRunJ, 3, 5, 1 + 5 * 2, 0, 0},
        FrameRow{"O", sym::PartFrameStarterO, 7, 0, 9, sym::PartFrameRunG, 1, 0, 1 + 15 * 2, 15, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class PartFrameTest : public TintedUnitATest {};

// Samples the part after each frame of the worker. Frames 1 to 9 last one frame, 10 to 12 two and
// 13 and 14 three; with the closing 15 that is 9 + 6 + 6 + 1 = 22 samples, the length row L gives.
TEST_F(PartFrameTest, TheSlowRunHoldsItsLaterFramesLonger) {
  const uint32_t handle = Start(sym::PartFrameStarterL);
  Frame();
  std::vector<int32_t> frames;
  while (Running(handle)) {
    Frame();
    frames.push_back(P(14).anim_frame.get());
  }
  const std::vector<int32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 11, 12, 12, 13, 13, 13, 14, 14, 14, 15};
  EXPECT_EQ(frames, expected);
}

// Run A steps once in 3 frames: 3 frames after the starter's give frame 1, and 23 give 7, with the
// eighth step still one frame away. The part signal is therefore checked while the run is alive.
TEST_F(PartFrameTest, ARunStepsEveryPeriodFramesAndRaisesThePartSignalWhereItSaysSo) {
  const uint32_t handle = Start(sym::PartFrameStarterA);
  Frame();
  for (int frame = 1; frame <= 3; ++frame) Frame();
  EXPECT_EQ(P(22).anim_frame.get(), 1);
  for (int frame = 4; frame <= 23; ++frame) Frame();
  EXPECT_EQ(P(22).anim_frame.get(), 7);
  EXPECT_TRUE(Running(handle));
  EXPECT_EQ(W()->part_signal.get(), 0);

  const uint32_t signalling = Start(sym::PartFrameStarterG);
  // No frame is run before this count, so the starter's own frame is the leading 1. Part 0 begins
  // at frame 0 here and takes 11 steps of 2 frames, where row G starts from frame 5.
  EXPECT_EQ(FramesToEnd(signalling, 40), 1 + 11 * 2);
  EXPECT_EQ(W()->part_signal.get(), 1);
}

// The runs find their words where composite enemy B's phases keep them: the
// cue choice at +9896, the body animation (part 22) with its state at +9132,
// the arm control word that the first opening raises at +7108 and that
// opening's part (part 0) with its state at +7196.
TEST_F(PartFrameTest, TheRunsUseTheWordsWhereTheEnemyKeepsThem) {
  // Raw offsets are used on purpose instead of the named fields: a field that moved in the
  // structure would still agree with itself, but not with these words.
  Poke<int32_t>(W().address() + 9896, 1);
  Start(sym::PartFrameStarterE);
  Frame();
  EXPECT_EQ(Args(sym::PushSoundCommand, 4), (std::vector<std::vector<uint32_t>>{{6, 215, 125, 254}}));
  EXPECT_EQ(Peek<int32_t>(W().address() + 9132), 1);

  const uint32_t opening = Start(sym::PartFrameStarterG);
  EXPECT_EQ(FramesToEnd(opening, 40), 1 + 11 * 2);
  EXPECT_EQ(Peek<int32_t>(W().address() + 7108), 1);
  EXPECT_EQ(Peek<int32_t>(W().address() + 7196), 2);
}

// The five frames are the starter's and four of the worker, which at 2 frames a step leave frame
// 2. Changing the state from outside makes the next frame end the task, and both the frame and the
// new state must survive that.
TEST_F(PartFrameTest, AnotherStateEndsTheRunWithoutTouchingTheFrame) {
  const uint32_t handle = Start(sym::PartFrameStarterC);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(P(22).anim_frame.get(), 2);
  P(22).anim_state = 6;
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(P(22).anim_frame.get(), 2);
  EXPECT_EQ(P(22).anim_state.get(), 6);
}

// A sound choice and the full list of sound commands expected from it; an empty list means that no
// command may be pushed.
struct CueRow {
  int32_t select;
  std::vector<std::vector<uint32_t>> cues;
};

class PartFrameCueTest : public TintedUnitATest, public ::testing::WithParamInterface<CueRow> {};

// Choice 0 pushes cue 216 and choice 1 cue 215, while 2 and -1 push none. The worker and the state
// are checked in all four cases, since a silent choice must not stop the run.
TEST_P(PartFrameCueTest, TheSoundChoicePicksTheCue) {
  W()->sound_select = GetParam().select;
  const uint32_t handle = Start(sym::PartFrameStarterE);
  Frame();
  EXPECT_EQ(Args(sym::PushSoundCommand, 4), GetParam().cues);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::PartFrameRunE));
  EXPECT_EQ(P(22).anim_state.get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Choices, PartFrameCueTest,
                         ::testing::Values(CueRow{0, {{6, 216, 125, 254}}}, CueRow{1, {{6, 215, 125, 254}}},
                                           CueRow{2, {}}, CueRow{-1, {}}));

// A second copy of a worker, the starter that prepares the part for it, and the end it must reach.
struct TwinRow {
  const char* name;
  CodeSymbol starter, twin;
  uint32_t part;
  int end;
  int32_t final_frame, final_state;
};

class PartFrameTwinTest : public TintedUnitATest, public ::testing::WithParamInterface<TwinRow> {};

TEST_P(PartFrameTwinTest, TheTwinRunsAsTheFirstCopy) {
  const TwinRow& row = GetParam();
  const uint32_t handle = Start(row.starter);
  Frame();
  // The swap has to come after the starter's frame, because that frame installs the first copy.
  // The twin then inherits the same task and the part as the starter left it.
  Call<uint32_t>(sym::SetTaskRoutine20, manager_, handle, Addr(row.twin));
  EXPECT_EQ(FramesToEnd(handle, 40) + 1, row.end);
  EXPECT_EQ(P(row.part).anim_frame.get(), row.final_frame);
  EXPECT_EQ(P(row.part).anim_state.get(), row.final_state);
}

// The J twin counts down, and from frame 0 it is finished after a single period of 2 frames, hence
// 1 + 2; the G twin climbs the full 15 steps.
INSTANTIATE_TEST_SUITE_P(
    Twins, PartFrameTwinTest,
    ::testing::Values(TwinRow{"G", sym::PartFrameStarterO, sym::PartFrameRunGTwin, 7, 1 + 15 * 2, 15, 2},
                      TwinRow{"J", sym::PartFrameStarterN, sym::PartFrameRunJTwin, 7, 1 + 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartFrameTest, AStarterWithoutTaskMemoryEndsAndLeavesThePartAlone) {
  FillTaskMemory();
  const CodeSymbol starters[] = {sym::PartFrameStarterA, sym::PartFrameStarterB, sym::PartFrameStarterC,
                                 sym::PartFrameStarterD, sym::PartFrameStarterE, sym::PartFrameStarterF,
                                 sym::PartFrameStarterG, sym::PartFrameStarterH, sym::PartFrameStarterI,
                                 sym::PartFrameStarterJ, sym::PartFrameStarterK, sym::PartFrameStarterL,
                                 sym::PartFrameStarterM, sym::PartFrameStarterN, sym::PartFrameStarterO};
  // State 2 and frame 9 are values that no starter in the table leaves behind, so any write to a
  // part would show. State 2 is also the one from which J and K reset the frame.
  for (uint32_t part : {0u, 1u, 2u, 4u, 7u, 13u, 14u, 18u, 22u}) {
    P(part).anim_state = 2;
    P(part).anim_frame = 9;
  }
  for (CodeSymbol starter : starters) {
    const uint32_t handle = Start(starter);
    Frame();
    EXPECT_FALSE(Running(handle));
  }
  for (uint32_t part : {0u, 1u, 2u, 4u, 7u, 13u, 14u, 18u, 22u}) {
    EXPECT_EQ(P(part).anim_state.get(), 2) << part;
    EXPECT_EQ(P(part).anim_frame.get(), 9) << part;
  }
  // Starter E pushes a cue when it succeeds, so the silence shows that it gave up before the sound
  // as well.
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

}  // namespace
}  // namespace orvane::module
