// The phase unit from set-up to its last phase under the third character's
// task runner: the burst task releases its rings, the rings end and are
// freed, posted decrements carry the unit through phase 1 (score, rings and
// pools stopped, follow-up task) to phase 3 and its composite main task.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/phase_unit.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

class PhaseUnitChain : public EnemyTest {
 protected:
  PhaseUnitChain() : EnemyTest(kAmbrelRuzareraBuild) {
    UseHitEntryDouble();
    Poke<uint32_t>(Addr(sym::PhaseUnitModeRows) + 4, 200000);
    Poke<uint32_t>(Addr(sym::PhaseUnitModeRows) + 20, 1);
    SetWord(sym::PhaseUnitScores, 5000, 0);
    SetWord(sym::PhaseUnitScores, 9000, 6);
    SetWord(sym::PhaseThreePermission, 1);
    for (CodeSymbol probe : {sym::PhaseUnitFrame, sym::PhaseUnitFirstTask, sym::PhaseFollowUpTask1,
                             sym::StartCompositeMainTask}) {
      Log(probe, 3, [] { return 1u; });
    }
    Log(sym::AwardKillScore, 3, [] { return 1u; });
    Log(sym::AllocTaskMemoryForEntry, 0);
    Log(sym::GetLayerScroll, 1);
    Log(sym::AllocEffectListEntry, 3, [this] { return Alloc(100); });
    Log(sym::SetVelocityFromAngleB, 3, [] { return 1u; });
    RegisterRoutine(ThisImage(), sym::AimAndApproachSpeed, [this](PPCContext& c, uint8_t*) {
      Poke<int32_t>(static_cast<uint32_t>(c.r7), 0x20000);
      Poke<int32_t>(static_cast<uint32_t>(c.r8), 0);
    });
  }
  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  // One frame: the task runner, then the unit's update.
  void Frame() {
    SetWord(sym::StageFrameCounter, WordAt(sym::StageFrameCounter) + 1);
    Call(sym::RunTasks, object_, Unit().manager.get());
    Call(sym::UpdatePhaseUnit, object_);
  }
  uint32_t RingsInUse() {
    uint32_t n = 0;
    for (const PhaseUnitRing& r : Unit().rings) n += r.number.get() > 0 ? 1 : 0;
    return n;
  }
};

TEST_F(PhaseUnitChain, FromSetUpThroughTheBurstToPhaseThree) {
  // This library's frame routine, first task and phase-1 follow-up of the
  // unit are not described.
  for (CodeSymbol known : {sym::PhaseUnitFrame, sym::PhaseUnitFirstTask, sym::PhaseFollowUpTask1}) {
    ExpectKnownUnreached(known);
  }
  FreeHeaps();
  SetMode(0);
  work_ = Init(sym::SetUpPhaseUnit);
  ASSERT_NE(work_, 0u);
  const uint32_t manager = Unit().manager;
  ASSERT_NE(manager, 0u);
  const gp<TaskManager> m(manager);
  // The burst task starts in the unit's 20-record pool.
  const uint32_t burst = Call<uint32_t>(sym::StartTask20, manager, Addr(sym::StartPhaseUnitBurstTaskA), 0u);
  ASSERT_NE(burst, 0u);

  Frame();
  EXPECT_EQ(Count(sym::PhaseUnitFirstTask), 1u);
  EXPECT_EQ(Count(sym::PhaseUnitFrame), 1u);
  EXPECT_EQ(m->pool20[0].routine.get(), Addr(sym::RunBurstTask));
  EXPECT_EQ(Unit().turn_rate.get(), -128);  // task A turns the other way
  // The worker releases a ring every eighth frame until 16 are out.
  for (int f = 2; f <= 130; ++f) Frame();
  EXPECT_EQ(RingsInUse(), 16u);
  EXPECT_EQ(Unit().burst_flag.get(), 1);
  EXPECT_GT(Unit().active_items.get(), 0);  // their trails

  // The rings end: they fade out over 64 frames and the flag falls a frame
  // after the last went.
  Call(sym::EndPhaseUnitBursts, object_);
  int frames = 0;
  while (RingsInUse() != 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(Unit().burst_flag.get(), 1);
  Frame();
  EXPECT_EQ(Unit().burst_flag.get(), 0);
  EXPECT_EQ(m->pool20[0].state.get() != 0, true);  // the burst task still turns

  // A decrement down to the threshold: phase 1.
  const int32_t threshold = Unit().threshold;
  Unit().source_list = Alloc(32);
  Unit().pending_decrement = 200000 - threshold;
  Frame();
  EXPECT_EQ(Unit().phase_reached[0].get(), 1);
  EXPECT_EQ(Unit().part.health.get(), threshold);
  ASSERT_EQ(Count(sym::AwardKillScore), 1u);
  EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], 5000u);
  EXPECT_EQ(m->pool20[0].state.get(), 0);  // the burst task stopped with the pools
  EXPECT_EQ(m->pool5[0].routine.get(), Addr(sym::PhaseFollowUpTask1));
  EXPECT_EQ(Unit().active_items.get(), 0);
  Frame();
  EXPECT_EQ(Count(sym::PhaseFollowUpTask1), 1u);

  // Phase 1 left the stage at 2: the next decrement to 0 reaches phase 3
  // once further decrements are taken again.
  Unit().phase_changed = 0;
  Unit().pending_decrement = threshold;
  Frame();
  EXPECT_EQ(Unit().phase_reached[2].get(), 1);
  EXPECT_EQ(Unit().finished.get(), 1);
  EXPECT_EQ(WordAt(sym::SpeedModeWord), 1u);
  EXPECT_EQ(Logged(sym::AwardKillScore)[1][2], 9000u);
  EXPECT_EQ(Count(sym::AllocTaskMemoryForEntry), 2u);
  EXPECT_EQ(m->pool5[0].routine.get(), Addr(sym::StartCompositeMainTask));
  EXPECT_EQ(Count(sym::PhaseFollowUpTask1), 2u);  // it ran once more in the runner's pass
  Frame();
  EXPECT_EQ(Count(sym::StartCompositeMainTask), 1u);
  EXPECT_EQ(Count(sym::PhaseFollowUpTask1), 2u);  // stopped with the pools
}

}  // namespace
}  // namespace orvane::module
