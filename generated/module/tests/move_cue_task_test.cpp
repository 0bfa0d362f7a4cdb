/*
 * Drives the move-and-cue task one frame at a time against recording doubles for the task system
 * and the sound ring. The task keeps its state, timer and follow-up handle in a small block that
 * it asks for by manager and handle on each run. State 0 starts the main task's move, 10 waits for
 * the main task to reach the cue routine, 20 counts down to the cue, and 30 is idle. The tests
 * move the main task on by writing its routine word, since no real task system runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/objects/task_manager.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/input/play_words.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kHandle = 7;
constexpr uint32_t kFollowUpHandle = 0x55;

// A task manager with the move-and-cue task's memory, and doubles at the
// task system's and the sound ring's routines it calls.
class MoveCueTest : public ModuleTest {
 protected:
  MoveCueTest() {
    manager_ = Alloc(sizeof(TaskManager));
    memory_ = Alloc(64);
    // Memory is given out for this manager and handle alone; another handle gets 0, which is how
    // the failure test takes the block away.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = ctx.r3 == manager_ && ctx.r4 == kHandle ? memory_ : 0;
    });
    RegisterRoutine(ThisImage(), sym::StartTask30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kFollowUpHandle; });
    // The parameter block is copied during the call, because its guest memory need not hold the
    // same words afterwards. The words pile up over calls, so a second call would lengthen the
    // vector.
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      for (uint32_t i = 0; i < kTaskParameterSize / 4; ++i) {
        parameters_.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r5) + 4 * i));
      }
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommand);
    RegisterRoutine(ThisImage(), sym::SetTaskRoutine5);
    RegisterRoutine(ThisImage(), sym::KillTask5);
    // The upper half differs from the lower so that the 16-bit cut made when the checkpoint is
    // noted can be seen: 0x99998765 is stored as 0x8765.
    FlowStatus().record_run_length = 0x99998765;
    FlowStatus().record_entry_count = 0x12345678;
  }

  // A return of 1 means that the task lives on; 0 is what it returns when it ends itself.
  void Frame() {
    EXPECT_EQ(Call<uint32_t>(sym::MoveCueTask, Addr(sym::ObjectTable), manager_, kHandle), 1u);
  }
  int32_t State() { return Peek<int32_t>(memory_); }
  // Stands in for the end of the move, when the main task's routine becomes the cue routine.
  void ReachCue() { gp<TaskManager>(manager_)->main.routine = Addr(sym::CycleACueTask); }
  size_t Cues() { return CallsTo(Addr(sym::PushSoundCommand)); }

  uint32_t manager_ = 0;
  uint32_t memory_ = 0;
  std::vector<uint32_t> parameters_;
};

TEST_F(MoveCueTest, TheFirstFrameStartsTheMoveAndTheTaskWaitsForTheCueRoutine) {
  Frame();
  EXPECT_EQ(State(), 10);
  ASSERT_EQ(CallsTo(Addr(sym::InitMainTaskRecord)), 1u);
  for (const auto& call : calls()) {
    if (call.address != Addr(sym::InitMainTaskRecord)) continue;
    EXPECT_EQ(call.r[0], manager_);
    EXPECT_EQ(call.r[1], Addr(sym::MoveCueMainTask));
  }
  // Seven words are set, the last six in 16.16 fixed point; the rest of the block has to be zero,
  // so stale words in it would fail the comparison.
  std::vector<uint32_t> expected(kTaskParameterSize / 4, 0);
  const uint32_t words[] = {6, 120 << 16, 230 << 16, 8 << 16, static_cast<uint32_t>(-8 << 16), 4 << 16,
                            static_cast<uint32_t>(-4 << 16)};
  std::memcpy(expected.data(), words, sizeof(words));
  EXPECT_EQ(parameters_, expected);
  // A main task that never reaches the cue routine keeps it waiting.
  for (int frame = 0; frame < 200; ++frame) Frame();
  EXPECT_EQ(State(), 10);
  EXPECT_EQ(Cues(), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::InitMainTaskRecord)), 1u);
}

TEST_F(MoveCueTest, SixteenFramesAfterTheCueRoutineItCuesOnceAndNotesTheHostsWordsInModeTwo) {
  for (uint32_t mode : {2u, 1u, 0u}) {
    SCOPED_TRACE(mode);
    ClearCalls();
    std::memset(HostOf(memory_), 0, 12);
    // Mode 2 runs first and fills checkpoint 11. Without this clearing its words would still be
    // there when modes 1 and 0 expect zeros.
    std::memset(HostOf(CheckpointAddress(0)), 0, 256);
    // The routine word still holds the cue routine from the previous pass, and would end the wait
    // in state 10 too early.
    gp<TaskManager>(manager_)->main.routine = 0;
    FlowStatus().record_mode = mode;
    Frame();
    Frame();
    ReachCue();
    Frame();
    EXPECT_EQ(State(), 20);
    // The frame that enters state 20 is not counted: fifteen more pass in silence and the
    // sixteenth cues.
    for (int frame = 1; frame < 16; ++frame) Frame();
    EXPECT_EQ(Cues(), 0u);
    Frame();
    ASSERT_EQ(Cues(), 1u);
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::PushSoundCommand)) {
        EXPECT_EQ(std::vector<uint64_t>(call.r, call.r + 4), (std::vector<uint64_t>{6, 220, 135, 254}));
      }
      if (call.address == Addr(sym::StartTask30)) {
        EXPECT_EQ(call.r[0], manager_);
        EXPECT_EQ(call.r[1], Addr(sym::StartSpinEntries));
        EXPECT_EQ(call.r[2], 0u);
      }
    }
    EXPECT_EQ(CallsTo(Addr(sym::StartTask30)), 1u);
    EXPECT_EQ(State(), 30);
    EXPECT_EQ(Peek<int32_t>(memory_ + 4), 0);
    EXPECT_EQ(Peek<uint32_t>(memory_ + 8), kFollowUpHandle);
    const PlayCheckpoint& record = *gp<PlayCheckpoint>(CheckpointAddress(11));
    EXPECT_EQ(record.entry_count.get(), mode == 2 ? 0x12345678u : 0u);
    EXPECT_EQ(record.run_length.get(), mode == 2 ? 0x8765u : 0u);
    // Afterwards it stays idle.
    for (int frame = 0; frame < 20; ++frame) Frame();
    EXPECT_EQ(Cues(), 1u);
    EXPECT_EQ(State(), 30);
  }
}

// The initialiser takes the 12-byte block, clears the state and the timer
// (the follow-up handle is left) and hands the task to the move-and-cue
// routine, which then starts from state 0.
TEST_F(MoveCueTest, TheInitialiserClearsTheStateAndTimerAndHandsOver) {
  // Values the initialiser would not write itself, so a cleared word can be told from one left
  // alone.
  Poke<int32_t>(memory_, 30);
  Poke<int32_t>(memory_ + 4, 9);
  Poke<uint32_t>(memory_ + 8, 0x77);
  EXPECT_EQ(Call<uint32_t>(sym::MoveCueInit, Addr(sym::ObjectTable), manager_, kHandle), 1u);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Peek<int32_t>(memory_ + 4), 0);
  EXPECT_EQ(Peek<uint32_t>(memory_ + 8), 0x77u);
  const auto taken = CallsOf(sym::AllocTaskMemory5);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].r[2], 12u);
  const auto switched = CallsOf(sym::SetTaskRoutine5);
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].r[0], manager_);
  EXPECT_EQ(switched[0].r[1], kHandle);
  EXPECT_EQ(switched[0].r[2], Addr(sym::MoveCueTask));
  // The switch is only recorded here, and the move must not start within the initialiser's own
  // call.
  EXPECT_EQ(CallsTo(Addr(sym::InitMainTaskRecord)), 0u);
}

TEST_F(MoveCueTest, WithoutItsTaskMemoryTheTaskEndsAndWritesNothing) {
  for (CodeSymbol routine : {sym::MoveCueTask, sym::MoveCueInit}) {
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(routine, Addr(sym::ObjectTable), manager_, kHandle + 1), 0u);
    // These two calls are the whole record, so no move, cue or follow-up task was started before
    // the task was killed.
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].address, Addr(sym::AllocTaskMemory5));
    EXPECT_EQ(calls()[1].address, Addr(sym::KillTask5));
    EXPECT_EQ(calls()[1].r[0], manager_);
    EXPECT_EQ(calls()[1].r[1], kHandle + 1);
  }
}

}  // namespace
}  // namespace orvane::module
