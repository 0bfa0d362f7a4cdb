// The split-and-volley cycle: the split phase's timeline with the side
// parts' move orders and the side emitters, the volley phase's centre
// emitter, volley pair and single stop signal, the alternating word, the
// waits for running tasks, and starters without task memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

using Frames = std::vector<int>;

class SplitVolleyCycleTest : public PhaseCycleTest {
 protected:
  SplitVolleyCycleTest() {
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 3)});
      Manager()->main.routine = static_cast<uint32_t>(ctx.r4);
      Manager()->main.initial = static_cast<uint32_t>(ctx.r4);
    });
    RegisterRoutine(ThisImage(), sym::MarkTask30, [this](PPCContext& ctx, uint8_t*) {
      marks_.push_back({frame_, static_cast<uint32_t>(ctx.r4)});
    });
    RegisterRoutine(ThisImage(), sym::StartObjectMotion);
    // The body's movers stand still: the tests say when the body rests.
    for (CodeSymbol mover : {sym::StartMainTaskMoveToB, sym::StartMainTaskMoveToC, sym::MainTaskHoverAtPoint}) {
      RegisterRoutine(ThisImage(), mover);
    }
    Poke<int32_t>(work_ + 8, 0x900000);
    Poke<int32_t>(work_ + 12, 0x1400000);
  }

  Frames FramesOf(CodeSymbol routine) {
    Frames out;
    for (const Started& s : TasksOf(routine)) out.push_back(s.frame);
    return out;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine, size_t n) {
    std::vector<std::vector<uint32_t>> out;
    for (const Started& s : TasksOf(routine)) out.emplace_back(s.words.begin(), s.words.begin() + n);
    return out;
  }
  bool Pool5Has(CodeSymbol routine) {
    for (uint32_t r : Pool5Routines()) {
      if (r == Addr(routine)) return true;
    }
    return false;
  }
  std::vector<int32_t> WorkWords(uint32_t offset, uint32_t n) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(Peek<int32_t>(work_ + offset + 4 * i));
    return out;
  }

  std::vector<std::pair<int, uint32_t>> marks_;  // frame, handle
};

TEST_F(SplitVolleyCycleTest, SplitPhaseTimeline) {
  Poke<int32_t>(work_ + 144 + 16, 77);
  StartCycle(sym::StartSplitPhase);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::StartMainTaskMoveToC));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x1680000}));
  // The countdown runs while the body is still on its way.
  RunUntil([&] { return Pool5Has(sym::StartVolleyPhase) || Pool5Has(sym::VolleyPhase); });
  EXPECT_EQ(FramesOf(sym::StartSidePartTaskA), (Frames{97}));
  EXPECT_EQ(FramesOf(sym::StartSidePartTaskB), (Frames{97}));
  EXPECT_EQ(WorkWords(144, 6), (std::vector<int32_t>{8, 0, 0x2C0000, 0xDC0000, 77, 4}));
  EXPECT_EQ(WorkWords(516, 6), (std::vector<int32_t>{8, 0, 0xF40000, 0xDC0000, 0, 4}));
  EXPECT_EQ(FramesOf(sym::StartSideEmitter), (Frames{129, 129}));
  EXPECT_EQ(WordsOf(sym::StartSideEmitter, 1), (std::vector<std::vector<uint32_t>>{{0}, {1}}));
  const auto emitters = TasksOf(sym::StartSideEmitter);
  EXPECT_EQ(marks_, (std::vector<std::pair<int, uint32_t>>{{289, emitters[0].handle}, {289, emitters[1].handle}}));
  EXPECT_EQ(frame_, 306);
  EXPECT_FALSE(Pool5Has(sym::SplitPhase));
}

// Both side emitters must have ended before the 16 frames to the hand-over
// begin.
TEST_F(SplitVolleyCycleTest, SplitPhaseWaitsForBothSideEmitters) {
  StartCycle(sym::StartSplitPhase);
  RunUntil([&] { return TasksOf(sym::StartSideEmitter).size() == 2; });
  running_.insert(TasksOf(sym::StartSideEmitter)[1].handle);
  RunUntil([&] { return frame_ == 400; });
  EXPECT_TRUE(Pool5Has(sym::SplitPhase));
  running_.clear();
  const int ended = frame_;
  RunUntil([&] { return !Pool5Has(sym::SplitPhase); });
  EXPECT_EQ(frame_ - ended, 17);
}

// The volley phase: the centre emitter on its first frame, one volley pair
// on the second, the stop signal once as soon as both volleys have ended,
// the split phase 96 frames after the pair, the alternating word flipped.
TEST_F(SplitVolleyCycleTest, VolleyPhaseTimelineAndTheAlternatingWord) {
  Poke<int32_t>(work_ + 9108, 1);
  Manager()->main.initial = Addr(sym::StartMainTaskMoveToC);
  StartCycle(sym::StartVolleyPhase);
  Frame();
  EXPECT_TRUE(moves_.empty());  // a move toward the point is under way
  ASSERT_EQ(CallsOf(sym::StartObjectMotion).size(), 1u);
  EXPECT_EQ(CallsOf(sym::StartObjectMotion)[0].r[0], owner_);
  EXPECT_EQ(CallsOf(sym::StartObjectMotion)[0].r[1], 0x900000u);
  EXPECT_EQ(CallsOf(sym::StartObjectMotion)[0].r[2], 0x1400000u);
  // The volleys run for 30 frames.
  Frame();
  EXPECT_EQ(FramesOf(sym::StartCentreEmitter), (Frames{2}));
  Frame();
  EXPECT_EQ(FramesOf(sym::StartSideVolley), (Frames{3, 3}));
  EXPECT_EQ(WordsOf(sym::StartSideVolley, 2), (std::vector<std::vector<uint32_t>>{{0, 0}, {1, 0}}));
  for (const Started& s : TasksOf(sym::StartSideVolley)) running_.insert(s.handle);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(marks_.empty());
  running_.clear();
  RunUntil([&] { return !Pool5Has(sym::VolleyPhase); });
  const uint32_t centre = TasksOf(sym::StartCentreEmitter)[0].handle;
  EXPECT_EQ(marks_, (std::vector<std::pair<int, uint32_t>>{{34, centre}}));
  EXPECT_EQ(frame_, 34 + 95);
  EXPECT_EQ(Peek<int32_t>(work_ + 9108), 0);
  // The next volley phase flips it back.
  RunUntil([&] { return TasksOf(sym::StartCentreEmitter).size() == 2; });
  RunUntil([&] { return !Pool5Has(sym::VolleyPhase); });
  EXPECT_EQ(Peek<int32_t>(work_ + 9108), 1);
  EXPECT_EQ(TasksOf(sym::StartSideVolley).size(), 4u);
}

// The volley starter sends the body to the point unless it already goes
// there; the split starter always does.
TEST_F(SplitVolleyCycleTest, VolleyStarterMovesOnlyWhenNotAlreadyMoving) {
  Manager()->main.initial = Addr(sym::MainTaskHoverAtPoint);
  StartCycle(sym::StartVolleyPhase);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 0x780000, 0x1680000}));
  const uint32_t handle = StartCycle(sym::StartSplitPhase);
  Frame();
  EXPECT_EQ(moves_.size(), 2u);
  Call(sym::KillTask5, manager_, handle);
}

// A starter without task memory writes nothing, starts nothing and ends
// its task.
TEST_F(SplitVolleyCycleTest, AStarterWithoutTaskMemoryEndsItsTask) {
  for (CodeSymbol starter : {sym::StartSplitPhase, sym::StartVolleyPhase}) {
    SCOPED_TRACE(Addr(starter));
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [&](PPCContext& ctx, uint8_t* base) {
      if (ctx.r5 != 0) {
        ctx.r3 = 0;
        return;
      }
      ThisImage().RoutineOf(sym::AllocTaskMemory5)(ctx, base);
    });
    moves_.clear();
    Manager()->main.initial = 0;
    StartCycle(starter);
    Frame();
    EXPECT_TRUE(moves_.empty());
    EXPECT_TRUE(CallsOf(sym::StartObjectMotion).empty());
    EXPECT_TRUE(Pool5Routines().empty());
    UseModuleRoutine(sym::AllocTaskMemory5);
  }
}

}  // namespace
}  // namespace orvane::module
