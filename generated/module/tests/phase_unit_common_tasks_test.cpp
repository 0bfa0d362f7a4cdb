// The common routines in the phase unit's versions: the attack runs that its
// starters hand over to (codes 6, 4, 1 and 3) and their end on another code,
// and the main task's opening starter that hands over to code 11;
// the stand-alone task and the part-layout dispatcher that carry its motion;
// the starter of its composite main task; and the libraries that carry them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/composites/composite_a.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/routine.h"

namespace orvane::module {
namespace {

class PhaseUnitCommonTasks : public EnemyTest {
 protected:
  explicit PhaseUnitCommonTasks(const BuildDescriptor& build = kAmbrelRuzareraBuild) : EnemyTest(build) {
    Unit().object = object_;
    Log(sym::PushSoundCommand, 4);
    Log(sym::PushSoundCommandB, 4);
    channel_ = Alloc(12);
    RegisterRoutine(ThisImage(), sym::ClearChannelResult, [this](PPCContext& c, uint8_t*) { c.r3 = channel_; });
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  }
  PhaseUnitWork& Unit() { return *gp<PhaseUnitWork>(work_); }
  gp<TaskManager> Manager() { return gp<TaskManager>(manager_); }
  uint32_t Routine20(uint32_t handle) {
    for (const TaskRecord& r : Manager()->pool20) {
      if (r.state.get() != 0 && r.handle.get() == handle) return r.routine.get();
    }
    return 0;
  }
  // Starts `starter` in the 20-record pool and runs it once; the handle.
  uint32_t Start(CodeSymbol starter) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask20, manager_, Addr(starter), 0u);
    EXPECT_EQ(Call<uint32_t>(starter, object_, manager_, handle, 0u), 1u);
    return handle;
  }
  uint32_t channel_ = 0, manager_ = 0;
};

// ---- the attack runs ---------------------------------------------------------

TEST_F(PhaseUnitCommonTasks, AttackRunsStepTheCycleAndLeaveTheRecordInTheNextCode) {
  struct Row {
    CodeSymbol starter, worker;
    int32_t code, period, cycles, next_code;
  };
  const std::vector<Row> rows = {
      {sym::StartAttackCode6, sym::AttackWorkerA, 6, 2, 12, 7},
      {sym::StartAttackCode4, sym::AttackWorkerB, 4, 2, 16, 7},
      {sym::StartAttackCode1, sym::AttackWorkerC, 1, 2, 8, 2},
      {sym::StartAttackCode3, sym::MainPartFrameRunD, 3, 3, 4, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    Unit().attack.code = 9;
    Unit().attack.cycle = 5;
    const uint32_t handle = Start(r.starter);
    EXPECT_EQ(Routine20(handle), Addr(r.worker));
    EXPECT_EQ(Unit().attack.code.get(), r.code);
    EXPECT_EQ(Unit().attack.cycle.get(), 0);  // a new code restarts the cycle
    int frames = 0;
    std::vector<int32_t> cycles;
    while (frames < 200 && Call<uint32_t>(r.worker, object_, manager_, handle, 0u) != 0) {
      ++frames;
      cycles.push_back(Unit().attack.cycle.get());
    }
    ++frames;  // the frame that ended the task
    EXPECT_EQ(frames, r.cycles * r.period);
    ASSERT_GE(cycles.size(), static_cast<size_t>(r.period));
    EXPECT_EQ(cycles[r.period - 2], 0);  // the first step waits a whole period
    EXPECT_EQ(cycles[r.period - 1], 1);
    EXPECT_EQ(cycles.back(), r.cycles - 1);
    EXPECT_EQ(Unit().attack.cycle.get(), 0);
    EXPECT_EQ(Unit().attack.code.get(), r.next_code);
    EXPECT_EQ(Routine20(handle), 0u);
  }
}

TEST_F(PhaseUnitCommonTasks, AttackRunsEndAtOnceOnAnotherCode) {
  const struct {
    CodeSymbol starter, worker;
  } rows[] = {{sym::StartAttackCode6, sym::AttackWorkerA},
              {sym::StartAttackCode4, sym::AttackWorkerB},
              {sym::StartAttackCode5, sym::AttackWorkerD},
              {sym::StartAttackCode3, sym::MainPartFrameRunD},
              {sym::CompositeTaskA, sym::RunAttackCode11}};
  for (const auto& r : rows) {
    const uint32_t handle = Start(r.starter);
    EXPECT_EQ(Routine20(handle), Addr(r.worker));
    Unit().attack.code = 12;
    Unit().attack.cycle = 6;
    EXPECT_EQ(Call<uint32_t>(r.worker, object_, manager_, handle, 0u), 0u);
    EXPECT_EQ(Routine20(handle), 0u);
    EXPECT_EQ(Unit().attack.code.get(), 12);
    EXPECT_EQ(Unit().attack.cycle.get(), 6);
  }
}

// Code 5 steps its cycle every period like the others but has no last
// cycle: it runs on until another code is set.
TEST_F(PhaseUnitCommonTasks, CodeFiveStepsItsCycleUntilAnotherCode) {
  const uint32_t handle = Start(sym::StartAttackCode5);
  EXPECT_EQ(Routine20(handle), Addr(sym::AttackWorkerD));
  for (int frame = 1; frame <= 40; ++frame) {
    ASSERT_EQ(Call<uint32_t>(sym::AttackWorkerD, object_, manager_, handle, 0u), 1u) << frame;
  }
  EXPECT_EQ(Unit().attack.cycle.get(), 20);
  EXPECT_EQ(Unit().attack.code.get(), 5);
  EXPECT_EQ(Routine20(handle), Addr(sym::AttackWorkerD));
}

TEST_F(PhaseUnitCommonTasks, CodeThreeRestartedInItsOwnCodeKeepsTheCycle) {
  Unit().attack.code = 3;
  Unit().attack.cycle = 2;
  const uint32_t handle = Start(sym::StartAttackCode3);
  EXPECT_EQ(Unit().attack.cycle.get(), 2);
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u);
  EXPECT_EQ(Peek<uint32_t>(block + 4), work_ + 428);
  EXPECT_EQ(Peek<int32_t>(block + 8), 3);
  EXPECT_EQ(Peek<int32_t>(block + 12), 3);
  EXPECT_TRUE(Logged(sym::PushSoundCommand).empty());
}

// ---- the motion's stand-alone task and dispatcher -----------------------------

TEST_F(PhaseUnitCommonTasks, StandAloneTaskRunsTheMotionStepAndTheDispatcherMovesTheUnit) {
  Log(sym::StepPhaseUnitMotion, 3, [] { return 1u; });
  Log(sym::MovePhaseUnit, 1);
  const uint32_t record = manager_ + 5720;
  EXPECT_EQ(Call<uint32_t>(sym::CompositeStandAloneTask, object_, manager_, record, record + 16), 1u);
  EXPECT_EQ(Logged(sym::StepPhaseUnitMotion), (std::vector<std::vector<uint32_t>>{{object_, manager_, record}}));
  Call(sym::CompositePartDispatcher, work_);
  EXPECT_EQ(Logged(sym::MovePhaseUnit), (std::vector<std::vector<uint32_t>>{{work_}}));
}

// ---- the composite main task's starter -------------------------------------------

class CompositeMainTaskStarter : public PhaseUnitCommonTasks {
 protected:
  CompositeMainTaskStarter() {
    std::memset(HostOf(Addr(sym::TaskMemoryMap)), 0, kTaskMemoryUnits);
    handle_ = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::StartCompositeMainTask), 0u);
  }
  uint32_t Run() { return Call<uint32_t>(sym::StartCompositeMainTask, object_, manager_, handle_, 0u); }
  uint32_t handle_ = 0;
};

TEST_F(CompositeMainTaskStarter, SetsTheEncounterWordsAndHandsOverWithItsBlockInStateZero) {
  // What the heap's first units held before: the block keeps it but for its
  // state.
  std::memset(HostOf(Addr(sym::TaskMemoryHeap)), 0xA5, 128);
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(Manager()->pool5[0].routine.get(), Addr(sym::AmbrelCompositeMainTask));
  // The routine it hands over to is the third character's own main task.
  const RecompiledFunction own = &xrt::kit::Entry<&AmbrelCompositeMainTask, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::AmbrelCompositeMainTask), own);
  EXPECT_EQ(WordAt(sym::SpeedModeWord), 1u);
  EXPECT_EQ(WordAt(sym::EncounterCompanionWords, 0), 1u);
  EXPECT_EQ(WordAt(sym::EncounterCompanionWords, 1), 0u);
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle_, 0u);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(Manager()->pool5[0].memory.count.get(), 1u);  // 60 bytes
  EXPECT_EQ(Peek<uint32_t>(block), 0u);
  for (uint32_t i = 4; i < 60; i += 4) EXPECT_EQ(Peek<uint32_t>(block + i), 0xA5A5A5A5u) << i;
}

TEST_F(CompositeMainTaskStarter, WithoutTaskMemoryTheTaskEndsAndTheEncounterStays) {
  std::memset(HostOf(Addr(sym::TaskMemoryMap)), 1, kTaskMemoryUnits);
  EXPECT_EQ(Run(), 0u);
  EXPECT_EQ(Manager()->pool5[0].state.get(), 0);
  EXPECT_EQ(WordAt(sym::SpeedModeWord), 0u);
  EXPECT_EQ(WordAt(sym::EncounterCompanionWords, 0), 0u);
}

// ---- the libraries ---------------------------------------------------------------

class PhaseUnitCommonTaskLibraries : public PhaseUnitCommonTasks,
                                     public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PhaseUnitCommonTaskLibraries() : PhaseUnitCommonTasks(*GetParam()) {}
};

TEST_P(PhaseUnitCommonTaskLibraries, CarriedByTheThirdCharacterOnly) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (CodeSymbol s : {sym::AttackWorkerA, sym::AttackWorkerB, sym::AttackWorkerD, sym::StartAttackCode3,
                       sym::CompositeTaskA, sym::CompositeStandAloneTask,
                       sym::CompositePartDispatcher, sym::StartCompositeMainTask}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, ambrel);
  }
  // The code-1 worker is the common part-frame run, which every library has.
  EXPECT_NE(ThisImage().RoutineOf(sym::AttackWorkerC), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, PhaseUnitCommonTaskLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
