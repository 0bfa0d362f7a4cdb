/*
 * Drives the module's animation and part tasks one call at a time and checks the records they
 * leave, down to the exact frame. The timing tests poke a record, start a routine and call RunTask
 * until it returns 0; the first call runs the starter, and later calls run the worker on the same
 * handle. Tasks displace one another through the records: a changed mode ends an animation worker,
 * and a new part sequence ends the task held as the part's driver. The last test fills task memory
 * and expects starters and workers to give up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {
namespace {

// Record fields of an animation record.
constexpr uint32_t kFrame = 0, kCompletion = 48, kMode = 64, kOpened = 72;

// One row of the timing table. Worker frames count from 1 and leave out the starter's own call, so
// a step listed as 3 happens on the fourth RunTask for that handle.
struct AnimCase {
  const char* name;
  CodeSymbol starter;
  uint32_t anim;                 // which record it drives
  int32_t frame, mode, completion;  // before the start
  std::vector<int> steps;        // worker frames on which the frame moved
  // Can be later than the last entry of steps, because some workers run one more interval before
  // they notice they are done.
  int ends_on;                   // worker frame on which the task ended
  int32_t final_frame, final_mode, final_completion, final_opened;
};

class AnimTaskTest : public CompositeTaskTest, public ::testing::WithParamInterface<AnimCase> {};

// Records the worker frames on which the animation frame changed, rather than the end state alone,
// so a wrong interval fails even when the final values come out right.
TEST_P(AnimTaskTest, CountsTheFrameOnItsIntervalAndLeavesTheNextMode) {
  const AnimCase& k = GetParam();
  const uint32_t a = Anim(k.anim);
  Poke<int32_t>(a + kFrame, k.frame);
  Poke<int32_t>(a + kMode, k.mode);
  Poke<int32_t>(a + kCompletion, k.completion);
  const uint32_t handle = Start(k.starter);
  // This call runs the starter, which must return 1 to stay alive and hand the same handle to its
  // worker. It stays outside the loop to keep it out of the frame numbers.
  ASSERT_EQ(RunTask(handle), 1u);
  std::vector<int> steps;
  int ended = 0;
  // The limit of 60 stops a worker that never returns 0 from hanging the test; ended then stays 0
  // and the comparison with ends_on fails.
  for (int frame = 1; frame <= 60 && !ended; ++frame) {
    const int32_t before = Peek<int32_t>(a + kFrame);
    const uint32_t result = RunTask(handle);
    if (Peek<int32_t>(a + kFrame) != before) steps.push_back(frame);
    if (result == 0) {
      EXPECT_FALSE(Running(handle));
      ended = frame;
    }
  }
  EXPECT_EQ(steps, k.steps);
  EXPECT_EQ(ended, k.ends_on);
  EXPECT_EQ(Peek<int32_t>(a + kFrame), k.final_frame);
  EXPECT_EQ(Peek<int32_t>(a + kMode), k.final_mode);
  EXPECT_EQ(Peek<int32_t>(a + kCompletion), k.final_completion);
  EXPECT_EQ(Peek<int32_t>(a + kOpened), k.final_opened);
}

// The step lists fix the intervals: 3 frames for opening, 5 for closing, 2 for counting and 4 for
// raising. Opening reaches 7 on frame 21 and ends an interval later, on 24; counting up from 21
// reaches 23 on frame 4 and ends on 6. Closing, counting down and raising end on the frame of
// their last step, as with 3 to 0 on frame 15.
INSTANTIATE_TEST_SUITE_P(
    Starters, AnimTaskTest,
    ::testing::Values(
        AnimCase{"OpenFromClosed", sym::StartAnimOpen, 0, 0, 0, 0,
                 {3, 6, 9, 12, 15, 18, 21}, 24, 7, 3, 256, 1},
        AnimCase{"CloseAfterOpening", sym::StartAnimClose, 0, 3, 3, 256,
                 {5, 10, 15}, 15, 0, 0, 256, 0},
        AnimCase{"CountUpStopsOneShort", sym::StartAnimCountUpA, 1, 21, 0, 0,
                 {2, 4}, 6, 23, 1, 0, 0},
        AnimCase{"CountUpRightPiece", sym::StartAnimCountUpB, 2, 22, 0, 0, {2}, 4, 23, 1, 0, 0},
        AnimCase{"CountDown", sym::StartAnimCountDownA, 1, 2, 0, 0, {2, 4}, 4, 0, 0, 0, 0},
        AnimCase{"CountDownRightPiece", sym::StartAnimCountDownB, 2, 1, 0, 0, {2}, 2, 0, 0, 0, 0},
        AnimCase{"RaisePartZero", sym::StartAnimRaiseA, 7, 19, 2, 0, {4, 8}, 8, 21, 1, 256, 0},
        AnimCase{"RaisePartOne", sym::StartAnimRaiseB, 8, 20, 3, 0, {4}, 4, 21, 1, 256, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs an opening and a closing on the same record, to check the fade each one starts and which of
// the two survives.
TEST_F(CompositeTaskTest, TheOpenAndCloseStartTheirFades) {
  const uint32_t open = Start(sym::StartAnimOpen);
  RunTask(open);
  EXPECT_EQ(RoutineOf(open), Addr(sym::AnimOpenTask));
  EXPECT_EQ(TasksAt(sym::StartFadeUp), 1u);
  // Marks the opening as complete so that the close does not wait; with a completion of 0 it would
  // hold the record in mode 3, as the next test shows.
  Poke<int32_t>(Anim(0) + kCompletion, 256);
  const uint32_t close = Start(sym::StartAnimClose);
  RunTask(close);
  EXPECT_EQ(RoutineOf(close), Addr(sym::AnimCloseTask));
  EXPECT_EQ(TasksAt(sym::StartFadeDown), 1u);
  EXPECT_EQ(Work(76), 256);
  EXPECT_EQ(Work(80), 2);
  // The close's mode ends the opening on its next frame, without its writes.
  EXPECT_EQ(RunTask(open), 0u);
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kOpened), 0);
}

// A close started while completion is still 0 puts the record in mode 3 and stays alive without
// moving the frame. Once completion reads 256 it changes to mode 2 and begins its five-frame count
// from there.
TEST_F(CompositeTaskTest, ACloseBeforeTheOpeningCompletedWaitsOpen) {
  const uint32_t close = Start(sym::StartAnimClose);
  Poke<int32_t>(Anim(0) + kFrame, 5);
  RunTask(close);
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kMode), 3);
  // Ten calls are two full closing intervals, so a close that counted while waiting would have
  // moved the frame off 5.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RunTask(close), 1u);
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kFrame), 5);
  Poke<int32_t>(Anim(0) + kCompletion, 256);
  // It waits before it counts: the first step comes five frames on.
  for (int i = 0; i < 4; ++i) RunTask(close);
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kFrame), 5);
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kMode), 2);
  RunTask(close);
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kFrame), 4);
}

// The mode acts as the worker's claim on the record. When another task has changed it, the worker
// must end and leave both frame and mode as it found them, or it would overwrite the new owner's
// state.
TEST_F(CompositeTaskTest, AWorkerWhoseModeChangedEndsWithoutWriting) {
  Poke<int32_t>(Anim(1) + kFrame, 10);
  const uint32_t handle = Start(sym::StartAnimCountUpA);
  RunTask(handle);
  Poke<int32_t>(Anim(1) + kMode, 2);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Peek<int32_t>(Anim(1) + kFrame), 10);
  EXPECT_EQ(Peek<int32_t>(Anim(1) + kMode), 2);
}

// These workers are started directly, so the test builds the task block that a starter would
// otherwise have left for them. Two calls take the frame from 126 to 128, or from 2 to 0, and the
// second call already returns 0.
TEST_F(CompositeTaskTest, TheWorkersWithoutStartersRunFromABlockSetUpElsewhere) {
  struct Row {
    CodeSymbol worker;
    int32_t frame, mode;
    int32_t final_frame, final_mode;
  };
  for (const Row& row : {Row{sym::AnimCountUpTask128, 126, 1, 128, 1},
                         Row{sym::AnimCountDownTask, 2, 2, 0, 0}}) {
    Poke<int32_t>(Anim(4) + kFrame, row.frame);
    Poke<int32_t>(Anim(4) + kMode, row.mode);
    const uint32_t handle = Start(row.worker);
    // The block has to exist before the first RunTask, since a worker that finds none ends at
    // once. Offset 4 holds the address of the record to drive.
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 36u);
    Poke<uint32_t>(block + 4, Anim(4));
    Poke<int32_t>(block + 8, 1);
    Poke<int32_t>(block + 12, 0);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_EQ(Peek<int32_t>(Anim(4) + kFrame), row.final_frame);
    EXPECT_EQ(Peek<int32_t>(Anim(4) + kMode), row.final_mode);
  }
}

// Modes 0 and 2 yield a new task and a nonzero handle, while modes 1 and 3 yield 0. The two work
// words are written in either case, so a refused request still has that effect.
TEST_F(CompositeTaskTest, RequestAnimOpenStartsAnOpeningOnlyWhenClosedOrClosing) {
  struct Row {
    int32_t mode;
    bool starts;
  };
  for (const Row& row : {Row{0, true}, Row{1, false}, Row{2, true}, Row{3, false}}) {
    SCOPED_TRACE(row.mode);
    Poke<int32_t>(Anim(0) + kMode, row.mode);
    // The started tasks are not run here and stay at their starter routine, so the count is
    // compared with its value before the call instead of with 1.
    const size_t before = TasksAt(sym::StartAnimOpen);
    const uint32_t handle = Call<uint32_t>(sym::RequestAnimOpen, object_, 320u, 1u);
    EXPECT_EQ(Work(76), 320);
    EXPECT_EQ(Work(80), 1);
    EXPECT_EQ(handle != 0, row.starts);
    EXPECT_EQ(TasksAt(sym::StartAnimOpen), before + (row.starts ? 1 : 0));
    // Clears the word so that the next row proves its own write of 320 and does not pass on the
    // previous one.
    SetWork(76, 0);
  }
}

// Part records.
constexpr uint32_t kActive = 0, kOpening = 4, kX = 8, kY = 12, kStage = 48, kAngle = 88,
                   kClosingA = 92, kPartFrame = 104, kDriver = 108, kTimer = 368;

// The first worker frame sets the part frame to 7, and eight steps three frames apart, from frame
// 2 to frame 23, bring it to 15. The task ends on that last step and releases the part by zeroing
// its driver.
TEST_F(CompositeTaskTest, APartOpensFromSevenToFifteenInEightSteps) {
  const uint32_t p = Part(1);
  Poke<int32_t>(p + kX, 40 * kPx);
  Poke<int32_t>(p + kY, 50 * kPx);
  Poke<int32_t>(p + 200, 7);
  // Plants a nonzero value that the worker must have cleared by the end of its first frame.
  Poke<uint32_t>(work_ + 4940 + 288 + 48 * 5, 9);
  const uint32_t handle = Start(sym::StartPartOpen1);
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Peek<uint32_t>(p + kDriver), handle);
  std::vector<int> steps;
  int ended = 0;
  for (int frame = 1; frame <= 40 && !ended; ++frame) {
    const int32_t before = Peek<int32_t>(p + kPartFrame);
    if (RunTask(handle) == 0) ended = frame;
    // Frame 1 is skipped because the change there is the jump to the starting value 7, not a
    // counted step.
    if (frame > 1 && Peek<int32_t>(p + kPartFrame) != before) steps.push_back(frame);
    if (frame == 1) {
      EXPECT_EQ(Peek<int32_t>(p + kPartFrame), 7);
      EXPECT_EQ(Peek<uint32_t>(work_ + 4940 + 288 + 48 * 5), 0u);
    }
  }
  EXPECT_EQ(steps, (std::vector<int>{2, 5, 8, 11, 14, 17, 20, 23}));
  EXPECT_EQ(ended, 23);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Peek<int32_t>(p + kPartFrame), 15);
  EXPECT_EQ(Peek<int32_t>(p + kActive), 1);
  EXPECT_EQ(Peek<int32_t>(p + kOpening), 1);
  EXPECT_EQ(Peek<uint32_t>(p + kDriver), 0u);
  EXPECT_EQ(Peek<int32_t>(p + 200), 0);
  EXPECT_EQ(Peek<int32_t>(p + 116), 256);
  EXPECT_EQ(Peek<int32_t>(p + 112), 64);
  EXPECT_EQ(Peek<int32_t>(p + 332), 40 * kPx);
  EXPECT_EQ(Peek<int32_t>(p + 344), 50 * kPx);
  EXPECT_EQ(Peek<int32_t>(Anim(8) + kMode), 2);
}

// One starting state of a closing part and the part frames expected from it over the first eight
// frames of phase 1.
struct CloseCase {
  const char* name;
  int32_t active;
  uint32_t angle;
  int32_t frame;
  // (worker frame, part frame) after phase 1's first frames.
  std::vector<std::pair<int, int32_t>> frames;
};

class PartCloseTest : public CompositeTaskTest, public ::testing::WithParamInterface<CloseCase> {};

// Follows a close through its phases: setup, then 43 frames in which the angle turns and the timer
// runs out, then the countdown of the part frame to 0.
TEST_P(PartCloseTest, TurnsHomeStepsDownAndClosesAfterItsTimer) {
  const CloseCase& k = GetParam();
  const uint32_t p = Part(0);
  Poke<int32_t>(p + kActive, k.active);
  Poke<uint32_t>(p + kAngle, k.angle);
  Poke<int32_t>(p + kPartFrame, k.frame);
  Poke<int32_t>(p + kOpening, 1);
  const uint32_t handle = Start(sym::StartPartClose0);
  RunTask(handle);
  EXPECT_EQ(RunTask(handle), 1u);  // phase 0
  EXPECT_EQ(Peek<int32_t>(p + kClosingA), 1);
  EXPECT_EQ(Peek<int32_t>(p + kStage), 5);
  EXPECT_EQ(Peek<int32_t>(p + kTimer), 128);
  std::vector<std::pair<int, int32_t>> frames;
  for (int frame = 1; frame <= 8; ++frame) {
    RunTask(handle);
    frames.emplace_back(frame, Peek<int32_t>(p + kPartFrame));
  }
  EXPECT_EQ(frames, k.frames);
  // Over eight frames the angle gains 16, or 2 a frame, and stops at 256: 240 arrives exactly at
  // 256, and 250 is held there instead of reaching 266.
  EXPECT_EQ(Peek<uint32_t>(p + kAngle), std::min<uint32_t>(256, k.angle + 16));
  // Brings phase 1 to 42 frames, one short of its end, so the check after it proves that the
  // follow-up task does not start early.
  for (int frame = 9; frame < 43; ++frame) RunTask(handle);
  EXPECT_EQ(TasksAt(sym::StartFollowOffset), 0u);
  RunTask(handle);  // the 43rd frame of phase 1
  EXPECT_EQ(Peek<int32_t>(p + kTimer), 0);
  EXPECT_EQ(Peek<int32_t>(p + kStage), 7);
  EXPECT_EQ(Peek<int32_t>(p + kOpening), 0);
  EXPECT_EQ(Peek<int32_t>(p + kActive), 0);
  EXPECT_EQ(Peek<int32_t>(Anim(7) + kMode), 1);
  EXPECT_EQ(TasksAt(sym::StartFollowOffset), 1u);
  // Phase 2 runs the frame down to 0 one step every third frame.
  const int32_t from = Peek<int32_t>(p + kPartFrame);
  int frames_left = 0;
  // With three frames to a step, a part left at 7 needs 21 more frames. The limit of 100 keeps a
  // stuck task from looping forever.
  while (Running(handle) && frames_left < 100) {
    RunTask(handle);
    ++frames_left;
  }
  EXPECT_EQ(frames_left, 3 * from);
  EXPECT_EQ(Peek<int32_t>(p + kPartFrame), 0);
  EXPECT_EQ(Peek<uint32_t>(p + kDriver), 0u);
}

// In the turning row 250 reaches 256 on frame 3, which is when the part frame jumps to 15. The row
// that was never active starts at 240 and steps on frames 2 and 5 without waiting for the angle.
INSTANTIATE_TEST_SUITE_P(
    Parts, PartCloseTest,
    ::testing::Values(
        // Active and already home: the frame jumps to 15 and steps down at once.
        CloseCase{"ActiveAtHome", 1, 256, 12,
                  {{1, 15}, {2, 14}, {3, 14}, {4, 14}, {5, 13}, {6, 13}, {7, 13}, {8, 12}}},
        // Active and turning: the frame waits for the angle.
        CloseCase{"ActiveTurning", 1, 250, 12,
                  {{1, 12}, {2, 12}, {3, 15}, {4, 14}, {5, 14}, {6, 14}, {7, 13}, {8, 13}}},
        // Never became active: steps down at once, not below 7.
        CloseCase{"NeverActive", 0, 240, 9,
                  {{1, 9}, {2, 8}, {3, 8}, {4, 8}, {5, 7}, {6, 7}, {7, 7}, {8, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A part has one driver at a time. Starting an opening on part 1 must end the close that held it
// and store the new handle, while part 0 keeps its driver of 0.
TEST_F(CompositeTaskTest, ANewSequenceEndsThePartsDriver) {
  const uint32_t close = Start(sym::StartPartClose1);
  RunTask(close);
  RunTask(close);
  ASSERT_EQ(Peek<uint32_t>(Part(1) + kDriver), close);
  const uint32_t open = Start(sym::StartPartOpen1);
  RunTask(open);
  EXPECT_FALSE(Running(close));
  EXPECT_EQ(Peek<uint32_t>(Part(1) + kDriver), open);
  EXPECT_EQ(Peek<uint32_t>(Part(0) + kDriver), 0u);
}

// Every starter and worker of the pool tasks gives up without its block of
// task memory: the task ends and nothing is written.
TEST_F(CompositeTaskTest, WithoutTaskMemoryEveryTaskEndsAtOnce) {
  // Mixes starters, which fail to get a block, with workers started directly, which have none to
  // find.
  const CodeSymbol routines[] = {
      sym::StartAnimOpen,  sym::StartAnimClose,    sym::StartAnimRaiseA,   sym::StartAnimCountUpB,
      sym::AnimOpenTask,   sym::AnimCountDownTask, sym::StartPartOpen0,    sym::StartPartClose1,
      sym::PartOpenTask,   sym::PartCloseTask,     sym::StartBurstA,       sym::StartBurstB,
      sym::StartBurstCLeft, sym::BurstTaskC,       sym::StartSwayBurst,    sym::SwayBurstTask,
      sym::StartSwayFollowBurst, sym::SwayFollowBurstTask, sym::StartFinalBurst,
      sym::FinalBurstTask};
  Poke<uint32_t>(Part(0) + kDriver, 0);
  // Has to come before the loop, so that no routine in the list can still get a block.
  FillTaskMemory();
  for (CodeSymbol routine : routines) {
    const uint32_t handle = Start(routine, {0});
    SCOPED_TRACE(handle);
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_EQ(Peek<int32_t>(Anim(0) + kMode), 0);
  EXPECT_EQ(Peek<uint32_t>(Part(0) + kDriver), 0u);
  // Zeros here and below, with no records kept, show that the routines gave up before writing work
  // words or queuing sounds.
  EXPECT_EQ(Work(76), 0);
  EXPECT_EQ(Work(8), 0);
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 0u);
  EXPECT_TRUE(records_.empty());
}

}  // namespace
}  // namespace orvane::module
