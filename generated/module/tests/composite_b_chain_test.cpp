// Composite enemy B's whole fight on its owner's task manager: the entry,
// the two breaks started by a damage event and the end phase, with library
// C's motions running in the main task record, up to the end-of-fight byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "generated/module/composites/composite_b.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Drives the composite's fight frame by frame against simulated memory. The constructor builds the
// tables, the owner, its work area and its task manager, then registers replacements for the
// routines that are not under test. The test starts a phase on the 5-record pool, and RunUntil
// runs frames until the next attack's start routine shows up in that pool. DamageEvent then
// removes that attack and starts the next phase, so each stage depends on the state left by the
// one before.
class CompositeBChainTest : public ModuleTest {
 protected:
  CompositeBChainTest() {
    // One full turn in 512 steps, scaled to 4096: entry 128 is 4096 and entry 384 is -4096. The
    // cast through int32_t stores the latter as 0xFFFFF000.
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512);
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * s))), i);
    }
    // Flat tables make a lookup give 4 at whichever of the filled indices it lands, so the speeds
    // read here do not vary with distance.
    for (uint32_t n = 0; n < 24; ++n) SetWord(sym::DistanceSpeedTable, 4, n);
    for (uint32_t n = 0; n < 32; ++n) SetWord(sym::ApproachProfileTableC, 4, n);
    // Must come before the work area is filled in, because the game_block field below is copied
    // from this pointer.
    SetWord(sym::GameBlockPointer, Alloc(4096));
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    owner_->active = 1;
    owner_->type = 5;
    area_ = Alloc(10400);
    owner_->work_address = area_;
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u);
    const gp<PartLayoutAreaC> area(area_);
    area->owner = owner_.address();
    // Positions carry 16 fractional bits, so 120 is stored as 7864320 and -40 as -2621440.
    area->x = 120 * 0x10000;
    area->y = -40 * 0x10000;
    gp<CompositeBWords>(area_)->manager = manager_;
    gp<CompositeBWords>(area_)->game_block = WordAt(sym::GameBlockPointer);
    // The source the breaks' pieces are linked to.
    source_ = Alloc(sizeof(ObjectRecord));
    gp<ObjectRecord>(source_)->class_word = 0x66;
    // Replaces the owner stored above. The tasks still run on owner_, since Frame passes that
    // address itself.
    area->owner = source_;

    // Allocates on every call, so two effects never share one 192-byte block.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = Alloc(192); });
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SpawnParticle, sym::DrawSpriteById, sym::AimAtTargetPlayer})
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    // A constant result keeps the run repeatable, which the exact frame count in the test relies
    // on.
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    for (CodeSymbol s : {sym::SetObjectTarget,
                         sym::SpawnEffect,
                         sym::PushSoundCommand,
                         sym::PushSoundCommandC,
                         sym::StartOwnerPriorityTasksB,
                         sym::CreateCompanionObjectsB1,
                         sym::CreateCompanionObjectsB2,
                         sym::ReleaseCompanionObjectsB1,
                         sym::ReleaseCompanionObjectsB2,
                         sym::AddUnitAttachment,
                         sym::RemoveUnitAttachments,
                         sym::RemoveObjectEmitter,
                         sym::SetOwnTaskStateB,
                         sym::EnlistObject,
                         sym::StartCompositeBSequenceA,
                         sym::StartCompositeBFlashTask,
                         sym::StartBodyAnimationTask4B,
                         sym::StartPartOpenTaskA,
                         sym::StartPartOpenTaskB,
                         sym::StartPartOpenTaskC,
                         sym::StartPartOpenTaskD,
                         sym::StartPartOpenTaskE,
                         sym::StartPartBreakTaskD,
                         sym::StartPartBreakTaskE,
                         sym::StartPartBreakTaskF,
                         sym::StartPartBreakTaskG,
                         sym::StartPartBreakTaskH,
                         sym::StartPartBreakTaskI,
                         sym::StartSparkEmitterTaskA,
                         sym::StartSparkEmitterTaskB,
                         sym::StartPieceRunToState7,
                         sym::StartPieceBreakG,
                         sym::StartPieceBreakH,
                         sym::StartPieceBreakI,
                         sym::StartTimedEventListTask,
                         sym::StartCompositeBAttack1Mode0,
                         sym::StartCompositeBAttack2Mode0,
                         sym::StartCompositeBAttack3Mode0})
      RegisterRoutine(ThisImage(), s);
  }

  TaskManager& M() { return *gp<TaskManager>(manager_); }
  gp<CompositeBWords> B() { return gp<CompositeBWords>(area_); }
  void Frame() { Call(sym::RunTasks, owner_.address(), manager_); }
  bool Running(CodeSymbol routine) {
    // The state is tested as well as the address, so a record with state 0 does not count even if
    // it still holds the routine.
    for (const TaskRecord& r : M().pool5)
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return true;
    return false;
  }
  // Runs frames until `done` (at most `limit`); the frames it took.
  template <typename Done>
  int RunUntil(Done&& done, int limit = 1000) {
    // The condition is checked only after a frame has run, so the smallest result is 1. A timeout
    // gives -1, which also fails the callers' greater-than checks.
    for (int n = 1; n <= limit; ++n) {
      Frame();
      // The watched sub-tasks end as soon as they start; the tail opens.
      for (TaskRecord& r : M().pool20)
        if (r.state.get() != 0) Call(sym::KillTask20, manager_, r.handle.get());
      // Written again after each frame, so the next frame starts with this value whatever the
      // tasks stored.
      gp<PartLayoutAreaC>(area_)->elements[15].anim_state = 2;
      if (done()) return n;
    }
    return -1;
  }
  // The owner's damage event at a threshold: the attack routine gives way
  // to the break (or end) phase, which is started on the 5-record pool.
  void DamageEvent(CodeSymbol attack, CodeSymbol phase, BreakRecord& record) {
    record.mode = 1;
    record.source = 0;
    record.link_b = 0x22;
    B()->breaking_a = 1;
    // Every live record of the attack is killed before the phase starts; otherwise a leftover one
    // would still satisfy Running. No frame runs here, so the caller must follow with RunUntil.
    for (TaskRecord& r : M().pool5)
      if (r.state.get() != 0 && r.routine.get() == Addr(attack)) Call(sym::KillTask5, manager_, r.handle.get());
    Call(sym::StartTask5, manager_, Addr(phase), 0u);
  }

  gp<ObjectRecord> owner_;
  uint32_t area_ = 0, manager_ = 0, source_ = 0;
};

TEST_F(CompositeBChainTest, FightRunsFromEntryToTheEndOfFightByte) {
  Call(sym::StartTask5, manager_, Addr(sym::StartCompositeBEntryPhase), 0u);
  EXPECT_EQ(RunUntil([&] { return Running(sym::StartCompositeBAttack1Mode0); }), 5);
  EXPECT_FALSE(Running(sym::CompositeBEntryPhase));
  // Library C's approach runs the body in the main task record.
  EXPECT_EQ(M().main.routine.get(), Addr(sym::MotionApproachC));

  DamageEvent(sym::StartCompositeBAttack1Mode0, sym::StartCompositeBBreakPhase1, *CompositeBBreak(B(), 0));
  // Drops the calls logged during the entry, so links[0] below is the first link made after this
  // point.
  ClearCalls();
  EXPECT_GT(RunUntil([&] { return Running(sym::StartCompositeBAttack2Mode0); }), 60);
  EXPECT_FALSE(Running(sym::CompositeBBreakPhase1));
  EXPECT_EQ(B()->breaking_a.get(), 0u);
  // The bursts linked their pieces to the break's source.
  const auto links = CallsOf(sym::SetObjectTarget);
  // Stops the test here when nothing was linked, since links[0] would then read past the end.
  ASSERT_FALSE(links.empty());
  // 0x66 is the class_word of source_, which the area names as its owner; the break record's own
  // source was left 0. The 0x22 checked next is the link_b set by DamageEvent.
  EXPECT_EQ(links[0].r[1], 0x66u);
  EXPECT_EQ(links[0].r[3], 0x22u);

  DamageEvent(sym::StartCompositeBAttack2Mode0, sym::StartCompositeBBreakPhase2, *CompositeBBreak(B(), 1));
  EXPECT_GT(RunUntil([&] { return Running(sym::StartCompositeBAttack3Mode0); }), 26);
  EXPECT_FALSE(Running(sym::CompositeBBreakPhase2));

  DamageEvent(sym::StartCompositeBAttack3Mode0, sym::StartCompositeBEndPhase, *CompositeBLastBreak(B()));
  // Polls the request byte after each frame. With the default limit, a passing result lies between
  // 501 and 1000.
  const int end = RunUntil([&] { return Peek<uint8_t>(Addr(sym::StageSegmentRequest)) == 1; });
  EXPECT_GT(end, 500);
  // Unlike the entry and the two breaks, which are gone once the next attack appears, the end
  // phase still holds its record when the byte is set.
  EXPECT_TRUE(Running(sym::CompositeBEndPhase));
  EXPECT_EQ(M().main.routine.get(), Addr(sym::MotionSeekC));
}

}  // namespace
}  // namespace orvane::module
