// G2A's entry on its object's task manager: from the entry starter through
// the move to the entry point, run by G2A's own movements in the main task
// record, to the follow-up it hands over to; and the entry's states one by
// one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/g2a_phase_fixture.h"

namespace orvane::module {
namespace {

class G2AEntryTest : public G2APhaseTest {
 protected:
  explicit G2AEntryTest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2APhaseTest(build) {
    SetWord(sym::GameBlockPointer, stage_);
    // The entry's block comes out of a used unit: its starter sets the
    // state, the timer and the handle itself.
    SoilTaskMemoryUnits(1);
  }

  void Frame() { Call(sym::RunTasks, object_, manager_); }
  uint32_t EntryBlock() {
    for (const TaskRecord& r : M()->pool5) {
      if (r.state.get() != 0 && (r.routine.get() == Addr(sym::G2AEntryTask))) return Block(r.handle.get());
    }
    return 0;
  }
  int32_t EntryState() { return Peek<int32_t>(EntryBlock()); }
  size_t Running5(CodeSymbol routine) {
    size_t n = 0;
    for (const TaskRecord& r : M()->pool5) n += r.state.get() != 0 && r.routine.get() == Addr(routine);
    return n;
  }
  uint32_t MainParameter(uint32_t i) {
    return Peek<uint32_t>(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters) + 4 * i);
  }
};

// The whole entry with the real task manager and G2A's own movements: the
// move is installed, runs the body frame every frame until it arrives and
// hovers, and the entry then starts the selected follow-up.
TEST_F(G2AEntryTest, EntryMovesInAndHandsOverToTheFollowUp) {
  UseModuleRoutine(sym::G2AMoveStarter);
  UseModuleRoutine(sym::G2AHover);
  for (uint32_t i = 0; i < 512; ++i) {
    const double s = std::sin(2 * std::numbers::pi * i / 512);
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * s))), i);
  }
  for (uint32_t n = 0; n < 16; ++n) {
    SetWord(sym::G2AMoveProfile, 0, 2 * n);
    SetWord(sym::G2AMoveProfile, 1, 2 * n + 1);
  }
  W()->origin_x = 120 * kPx;
  W()->origin_y = -40 * kPx;
  W()->unit_mode = 1;
  Call(sym::StartTask5, manager_, Addr(sym::G2AEntryTaskStarter), 0u);
  ClearLogs();

  Frame();  // the starter
  EXPECT_EQ(StartedRoutines(), std::vector<uint32_t>{Addr(sym::G2AOpeningTask)});
  Frame();  // state 0
  EXPECT_EQ(EntryState(), 1);
  EXPECT_EQ(M()->main.initial.get(), Addr(sym::G2AMoveStarter));
  EXPECT_EQ((std::vector<uint32_t>{MainParameter(0), MainParameter(1), MainParameter(2)}),
            (std::vector<uint32_t>{4, 120 * kPx, 200 * kPx}));
  ASSERT_EQ(CallsOf(sym::StartAssembly2Base).size(), 1u);
  EXPECT_EQ(CallsOf(sym::StartAssembly2Base)[0].r[0], manager_);
  EXPECT_EQ(CallsOf(sym::StartAssembly2Base)[0].r[1], work_);
  ASSERT_EQ(CallsOf(sym::StartEmitterSlots01C).size(), 1u);
  EXPECT_EQ(CallsOf(sym::StartEmitterSlots01C)[0].r[0], object_);
  EXPECT_EQ(W()->part_records[29].anim_state.get(), 3);
  EXPECT_EQ(W()->part_records[30].anim_state.get(), 3);
  EXPECT_EQ(W()->move_param.get(), 4);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 1u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 1u);

  // The move: every frame the body steps and its trail takes the new point.
  int moving = 0;
  while (M()->main.routine.get() != Addr(sym::G2AHover) && moving < 1000) {
    ASSERT_EQ(EntryState(), 1);
    const bool moves = M()->main.routine.get() == Addr(sym::G2AMove);
    const int32_t y = W()->origin_y.get();
    const int32_t tx = W()->position_trail[0][0].get(), ty = W()->position_trail[0][1].get();
    started_.clear();
    Frame();
    if (!moves) continue;
    ++moving;
    EXPECT_NE(W()->origin_y.get(), y);
    EXPECT_EQ(W()->position_trail[0][0].get(), W()->origin_x.get());
    EXPECT_EQ(W()->position_trail[0][1].get(), W()->origin_y.get());
    EXPECT_EQ(W()->position_trail[1][0].get(), tx);
    EXPECT_EQ(W()->position_trail[1][1].get(), ty);
    if (M()->main.routine.get() != Addr(sym::G2AHover)) {
      EXPECT_TRUE(started_.empty());
    }
  }
  EXPECT_GT(moving, 10);
  EXPECT_NEAR(W()->origin_y.get(), 200 * kPx, 16 * kPx);

  // The frame in which the hover runs: the arrival's sub-task.
  EXPECT_EQ(EntryState(), 10);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].routine, Addr(sym::G2AArrivalTask));
  EXPECT_EQ(started_[0].manager, manager_);
  EXPECT_EQ(Peek<uint32_t>(EntryBlock() + 8), started_[0].handle);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  started_.clear();
  Frame();
  EXPECT_EQ(EntryState(), 20);
  EXPECT_EQ(gp<GameBlockFixed>(stage_)->segment_word_104.get(), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::FlowStatusBlock) + 8), 1u);
  EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 2u);
  Frame();
  EXPECT_EQ(StartedRoutines(), std::vector<uint32_t>{Addr(sym::G2AEntryFollowUp1)});
  EXPECT_EQ(EntryBlock(), 0u);
  EXPECT_EQ(Running5(sym::G2AEntryFollowUp1), 1u);
  ClearCalls();
  Frame();
  EXPECT_EQ(CallsOf(sym::G2AEntryFollowUp1).size(), 1u);
}

// A move already under way (the record's last installed routine is the
// move) keeps its target; state 1 waits on the record's current routine,
// not on the one last installed.
TEST_F(G2AEntryTest, EntryKeepsAMoveUnderWayAndWaitsForTheHover) {
  const uint32_t handle = StartPhase(sym::G2AEntryTaskStarter);
  RunPhase(handle);
  M()->main.initial = Addr(sym::G2AMoveStarter);
  M()->main.routine = Addr(sym::G2AMove);
  Poke<uint32_t>(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters) + 4, 77);
  RunPhase(handle);
  EXPECT_EQ(State(handle), 1);
  EXPECT_EQ(MainParameter(1), 77u);
  EXPECT_EQ(M()->main.routine.get(), Addr(sym::G2AMove));
  M()->main.initial = Addr(sym::G2AHover);
  RunPhase(handle);
  EXPECT_EQ(State(handle), 1);
  M()->main.routine = Addr(sym::G2AHover);
  RunPhase(handle);
  EXPECT_EQ(State(handle), 10);
}

// The entry's encounter flag is the segment gauge's request: the hidden
// gauge slides in as the entry starts.
TEST_F(G2AEntryTest, TheEntrysStartAsksTheSegmentGaugeIn) {
  gp<GaugeBlock> gauge(Addr(sym::GaugeBlock));
  gauge->state = 1;  // hidden
  const uint32_t handle = StartPhase(sym::G2AEntryTaskStarter);
  RunPhase(handle);
  RunPhase(handle);
  Call(sym::SegmentGaugeStep, 0u);
  EXPECT_EQ(gauge->state.get(), 2u);
  EXPECT_EQ(gauge->visible.get(), 1u);
}

TEST_F(G2AEntryTest, WithoutTaskMemoryTheEntryEndsAndWritesNothing) {
  for (CodeSymbol routine : {sym::G2AEntryTaskStarter, sym::G2AEntryTask}) {
    SCOPED_TRACE(Addr(routine));
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), 0u);
    FillTaskMemory();
    ClearLogs();
    EXPECT_EQ(RunPhase(handle), 0);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(WordAt(sym::EnemyDefeatWord), 0u);
    EXPECT_EQ(M()->main.initial.get(), 0u);
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    W()->unit_task_manager = manager_;
  }
}

// The hand-over per library: the follow-up of selectors 0 to 2 (none
// above), the task ended either way; the ambrel libraries clear the first
// stage switch word after the first follow-up.
class G2AEntryHandOverTest : public G2AEntryTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G2AEntryHandOverTest() : G2AEntryTest(*GetParam()) {}
};

TEST_P(G2AEntryHandOverTest, HandsOverToTheSelectedFollowUp) {
  const bool ambrel = std::string(GetParam()->library).find("ambrel") != std::string::npos;
  const CodeSymbol follow_ups[] = {sym::G2AEntryFollowUp0, sym::G2AEntryFollowUp1, sym::G2AEntryFollowUp2};
  for (int32_t selector = 0; selector <= 3; ++selector) {
    SCOPED_TRACE(selector);
    W()->unit_mode = selector;
    GameBlock::Fixed(Guest()).segment_entry_present() = 1;
    const uint32_t handle = StartPhase(sym::G2AEntryTaskStarter);
    RunPhase(handle);
    SetBlockWord(handle, 0, 20);
    ClearLogs();
    EXPECT_EQ(RunPhase(handle), 0);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    EXPECT_EQ(StartedRoutines(),
              selector <= 2 ? std::vector<uint32_t>{Addr(follow_ups[selector])} : std::vector<uint32_t>{});
    EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), ambrel && selector == 0 ? 0u : 1u);
    Call(sym::KillTask5, manager_, started_.empty() ? 0u : started_[0].handle);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, G2AEntryHandOverTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
