#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace composite_sub_task_tests {

constexpr uint32_t kLevel = 64, kTarget = 68, kPeriod = 72;
constexpr uint32_t kGlow = 3864, kGlowRising = 3880;
constexpr uint32_t kCore = 7988;  // the two-block core's element record 6
constexpr uint32_t kValue = 0, kReady = 48, kMode = 64;

// An owner with a task manager of its own at work +24, whose 20-pool tasks
// a test runs one at a time through their current routine.
class SubTaskTest : public EnemyTest {
 protected:
  SubTaskTest() {
    UseGameSineTable();
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    SetWorkWord(24, manager_);
  }

  uint32_t Start(CodeSymbol routine, std::vector<uint32_t> words = {}) {
    const uint32_t block = Alloc(80);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(block + 4 * i, words[i]);
    return Call<uint32_t>(sym::StartTask20, manager_, Addr(routine), words.empty() ? 0u : block);
  }
  uint32_t Record(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord20, manager_, handle); }
  // One run of the task's current routine; its result.
  uint32_t Run(uint32_t handle) {
    const uint32_t record = Record(handle);
    EXPECT_NE(record, 0u);
    if (record == 0) return 0;
    GuestContext c = Guest();
    return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                            record + offsetof(TaskRecord, parameters));
  }
  uint32_t RoutineOf(uint32_t handle) {
    const uint32_t record = Record(handle);
    return record ? Peek<uint32_t>(record + offsetof(TaskRecord, routine)) : 0;
  }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle) != 0; }
  // The running tasks of `routine`.
  size_t TasksAt(CodeSymbol routine) {
    size_t count = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0 &&
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) == Addr(routine)) {
        ++count;
      }
    }
    return count;
  }
  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory() {
    const uint32_t hog = Start(sym::GuestReturnOne);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 399u * 64u), 0u);
  }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetWork(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }

  // Runs the task to its end (at most `limit` runs), giving the value of the
  // word at `offset` after each run that went on and after the last.
  std::vector<int32_t> RunToEnd(uint32_t handle, uint32_t offset, uint32_t limit = 64) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < limit; ++i) {
      const uint32_t result = Run(handle);
      out.push_back(Work(offset));
      if (result == 0) {
        EXPECT_FALSE(Running(handle));
        return out;
      }
    }
    ADD_FAILURE() << "the task did not end";
    return out;
  }

  uint32_t manager_ = 0;
};

// ---- level ramp ---------------------------------------------------------------

TEST_F(SubTaskTest, LevelRampsStepTowardTheirTarget) {
  struct Case {
    const char* name;
    int32_t level, target, period;
    CodeSymbol worker;
    std::vector<int32_t> levels;  // after each run of the worker
  };
  const std::vector<Case> cases = {
      {"rising", 27, 30, 1, sym::LevelRampUpWorker, {28, 29, 30}},
      {"rising toward 40 stops at 31", 28, 40, 1, sym::LevelRampUpWorker, {29, 30, 31}},
      {"rising from 31", 31, 40, 1, sym::LevelRampUpWorker, {31}},
      {"rising from above 31", 35, 40, 1, sym::LevelRampUpWorker, {31}},
      {"every second frame", 5, 7, 2, sym::LevelRampUpWorker, {5, 6, 6, 7}},
      {"falling has no floor but the target", 1, -2, 1, sym::LevelRampDownWorker, {0, -1, -2}},
      {"falling every third frame", 9, 8, 3, sym::LevelRampDownWorker, {9, 9, 8}},
      {"at the target", 5, 5, 1, sym::LevelRampDownWorker, {5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetWork(kLevel, k.level);
    SetWork(kTarget, k.target);
    SetWork(kPeriod, k.period);
    const uint32_t handle = Start(sym::LevelRampStarter);
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
    EXPECT_EQ(Work(kLevel), k.level);
    EXPECT_EQ(RunToEnd(handle, kLevel), k.levels);
  }
}

TEST_F(SubTaskTest, LevelRampSetStartsARampOnlyForANewSetting) {
  SetWork(kLevel, 10);
  Call(sym::LevelRampSet, object_, 20u, 2u);
  EXPECT_EQ(Work(kTarget), 20);
  EXPECT_EQ(Work(kPeriod), 2);
  ASSERT_EQ(TasksAt(sym::LevelRampStarter), 1u);
  const uint32_t first = Peek<uint16_t>(manager_ + offsetof(TaskManager, pool20) + offsetof(TaskRecord, handle));
  EXPECT_EQ(Run(first), 1u);
  // The same setting again starts nothing.
  Call(sym::LevelRampSet, object_, 20u, 2u);
  EXPECT_EQ(TasksAt(sym::LevelRampStarter), 0u);
  // A new period with the same target starts a new ramp; the old one ends
  // at its next run without a step.
  Call(sym::LevelRampSet, object_, 20u, 1u);
  EXPECT_EQ(TasksAt(sym::LevelRampStarter), 1u);
  EXPECT_EQ(Run(first), 0u);
  EXPECT_FALSE(Running(first));
  EXPECT_EQ(Work(kLevel), 10);
  // An owner without a task manager starts nothing.
  SetWorkWord(24, 0);
  Call(sym::LevelRampSet, object_, 30u, 1u);
  EXPECT_EQ(Work(kTarget), 30);
  EXPECT_EQ(TasksAt(sym::LevelRampStarter), 1u);
}

// ---- glow -----------------------------------------------------------------------

TEST_F(SubTaskTest, GlowRisesFasterFrom128AndFallsBy4) {
  SetWork(kGlow, 120);
  uint32_t up = Start(sym::GlowUpStarter);
  EXPECT_EQ(Run(up), 1u);
  EXPECT_EQ(Work(kGlowRising), 1);
  std::vector<int32_t> rising = {125, 130};
  for (int32_t g = 137; g <= 235; g += 7) rising.push_back(g);
  rising.push_back(240);
  EXPECT_EQ(RunToEnd(up, kGlow), rising);

  SetWork(kGlow, 10);
  const uint32_t down = Start(sym::GlowDownStarter);
  EXPECT_EQ(Run(down), 1u);
  EXPECT_EQ(Work(kGlowRising), 0);
  EXPECT_EQ(RunToEnd(down, kGlow), (std::vector<int32_t>{6, 2, 0}));

  // A rise that claims the glow ends a fall on its next run, untouched.
  SetWork(kGlow, 100);
  const uint32_t falling = Start(sym::GlowDownStarter);
  Run(falling);
  up = Start(sym::GlowUpStarter);
  Run(up);
  EXPECT_EQ(Run(falling), 0u);
  EXPECT_EQ(Work(kGlow), 100);
  EXPECT_EQ(Run(up), 1u);
  EXPECT_EQ(Work(kGlow), 105);
}

// ---- core open and close ---------------------------------------------------------

TEST_F(SubTaskTest, TheCoreOpensToSevenAndClosesOnceReady) {
  const uint32_t open = Start(sym::CoreOpenStarter);
  EXPECT_EQ(Run(open), 1u);
  EXPECT_EQ(Work(kCore + kMode), 1);
  EXPECT_EQ(TasksAt(sym::GlowUpStarter), 1u);
  EXPECT_EQ(RunToEnd(open, kCore + kValue), (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7}));
  EXPECT_EQ(Work(kCore + kMode), 3);
  EXPECT_EQ(Work(kCore + kReady), 256);

  struct Case {
    const char* name;
    int32_t ready;
    int32_t mode_after_start;
  };
  const Case cases[] = {{"ready", 256, 2}, {"not yet ready", 0, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetWork(kCore + kValue, 2);
    SetWork(kCore + kReady, k.ready);
    SetWork(56, 0);
    SetWork(60, 0);
    const size_t glows = TasksAt(sym::GlowDownStarter);
    const uint32_t close = Start(sym::CoreCloseStarter);
    EXPECT_EQ(Run(close), 1u);
    EXPECT_EQ(Work(kCore + kMode), k.mode_after_start);
    EXPECT_EQ(Work(56), 256);
    EXPECT_EQ(Work(60), 2);
    EXPECT_EQ(TasksAt(sym::GlowDownStarter), glows + 1);
    if (k.ready != 256) {
      // Held while not ready; the run on which it becomes ready begins closing.
      EXPECT_EQ(Run(close), 1u);
      EXPECT_EQ(Work(kCore + kMode), 3);
      SetWork(kCore + kReady, 256);
      EXPECT_EQ(Run(close), 1u);
      EXPECT_EQ(Work(kCore + kMode), 2);
      EXPECT_EQ(RunToEnd(close, kCore + kValue), (std::vector<int32_t>{2, 2, 1, 1, 1, 1, 0}));
    } else {
      EXPECT_EQ(RunToEnd(close, kCore + kValue), (std::vector<int32_t>{2, 2, 2, 1, 1, 1, 1, 0}));
    }
    EXPECT_EQ(Work(kCore + kMode), 0);
  }

  // An opening that claims the record ends the closing on its next run.
  SetWork(kCore + kValue, 5);
  SetWork(kCore + kReady, 256);
  const uint32_t close = Start(sym::CoreCloseStarter);
  Run(close);
  const uint32_t reopen = Start(sym::CoreOpenStarter);
  Run(reopen);
  EXPECT_EQ(Run(close), 0u);
  EXPECT_EQ(Work(kCore + kValue), 5);
  EXPECT_EQ(Work(kCore + kMode), 1);
}

// ---- swing -----------------------------------------------------------------------

TEST_F(SubTaskTest, EachSwingStarterClaimsItsRecord) {
  const std::pair<CodeSymbol, uint32_t> starters[] = {
      {sym::SwingStarterA, 5852}, {sym::SwingStarterB, 5564}, {sym::SwingStarterC, 5276},
      {sym::SwingStarterD, 4988}, {sym::SwingStarterE, 4700}, {sym::SwingStarterF, 4412},
  };
  for (const auto& [starter, record] : starters) {
    SCOPED_TRACE(record);
    const uint32_t handle = Start(starter);
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(WorkWord(record + 44), 1u);
    EXPECT_EQ(RoutineOf(handle), Addr(sym::SwingWorker));
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(Work(record + 32), 24 * 0x10000);
    EXPECT_EQ(Work(record + 36), 8 * 0x10000);
  }
}

TEST_F(SubTaskTest, ASwingTurnsAQuarterThenShakesAndRests) {
  SetWord(sym::SwingShakeTable, 0x30000, 0);
  SetWord(sym::SwingShakeTable, 0xFFFD0000, 1);
  const uint32_t s = 5852;
  const uint32_t handle = Start(sym::SwingStarterA);
  Run(handle);
  for (uint32_t run = 0; run < 31; ++run) {
    SCOPED_TRACE(run);
    const uint32_t a = 128 - 4 * run;
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(Work(s + 32), 384 * GameSine(a));
    EXPECT_EQ(Work(s + 36), 128 * (4096 - GameSine(a + 128)));
  }
  EXPECT_EQ(Run(handle), 1u);  // a = 4: to rest
  EXPECT_EQ(Work(s + 32), 0);
  EXPECT_EQ(Work(s + 36), 0);
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ(Work(s + 32), 0x30000);
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ(Work(s + 32), -0x30000);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ(Work(s + 32), 0);
  EXPECT_FALSE(Running(handle));

  // A cleared claim ends the swing at once, the offsets as they were.
  const uint32_t again = Start(sym::SwingStarterA);
  Run(again);
  Run(again);
  SetWorkWord(s + 44, 0);
  SetWork(s + 32, 77);
  EXPECT_EQ(Run(again), 0u);
  EXPECT_EQ(Work(s + 32), 77);
}

// ---- element trio ----------------------------------------------------------------

TEST_F(SubTaskTest, TrioStartersClaimTheirFirstRecordAndWaitTheirParameter) {
  struct Case {
    CodeSymbol starter, worker;
    uint32_t a, b, c;
    int32_t mode;
  };
  const Case cases[] = {
      {sym::TrioDownStarterA, sym::TrioDownWorker, 6392, 6812, 6896, 2},
      {sym::TrioDownStarterB, sym::TrioDownWorker, 6308, 6644, 6728, 2},
      {sym::TrioDownStarterC, sym::TrioDownWorker, 6224, 6476, 6560, 2},
      {sym::TrioUpStarterA, sym::TrioUpWorker, 6392, 6812, 6896, 1},
      {sym::TrioUpStarterB, sym::TrioUpWorker, 6308, 6644, 6728, 1},
      {sym::TrioUpStarterC, sym::TrioUpWorker, 6224, 6476, 6560, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a * 10 + static_cast<uint32_t>(k.mode));
    for (uint32_t r : {k.a, k.b, k.c}) SetWork(r + kValue, 3);
    const uint32_t handle = Start(k.starter, {1});
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(Work(k.a + kMode), k.mode);
    EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
    // The first step comes after the parameter's 1 plus 2 runs.
    const int32_t step = k.mode == 2 ? -1 : 1;
    for (uint32_t run = 0; run < 2; ++run) EXPECT_EQ(Run(handle), 1u);
    for (uint32_t r : {k.a, k.b, k.c}) EXPECT_EQ(Work(r + kValue), 3);
    EXPECT_EQ(Run(handle), 1u);
    for (uint32_t r : {k.a, k.b, k.c}) EXPECT_EQ(Work(r + kValue), 3 + step) << r;
    SetWork(k.a + kMode, 0);
    EXPECT_EQ(Run(handle), 0u);
  }
}

TEST_F(SubTaskTest, TrioWorkersEndWhenAllThreeAreDone) {
  const uint32_t a = 6224, b = 6476, c = 6560;
  // Down: A reaches 0 first and lets go; B and C keep their values.
  SetWork(a, 1);
  SetWork(b, 3);
  SetWork(c, 2);
  uint32_t handle = Start(sym::TrioDownStarterC, {0xFFFFFFFFu});  // the first step on the first run
  Run(handle);
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ((std::vector<int32_t>{Work(a), Work(b), Work(c), Work(a + kMode)}), (std::vector<int32_t>{0, 2, 1, 0}));
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ((std::vector<int32_t>{Work(b), Work(c)}), (std::vector<int32_t>{2, 1}));

  // All three at 0 together end the fall on that run.
  SetWork(a, 1);
  SetWork(b, 1);
  SetWork(c, 0);
  handle = Start(sym::TrioDownStarterC, {0xFFFFFFFFu});
  Run(handle);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ((std::vector<int32_t>{Work(a), Work(b), Work(c)}), (std::vector<int32_t>{0, 0, 0}));

  // Up: each stops at 7; the modes stay.
  SetWork(a, 5);
  SetWork(b, 6);
  SetWork(c, 9);
  SetWork(b + kMode, 4);
  handle = Start(sym::TrioUpStarterC, {0xFFFFFFFFu});
  Run(handle);
  EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ((std::vector<int32_t>{Work(a), Work(b), Work(c)}), (std::vector<int32_t>{6, 7, 7}));
  EXPECT_EQ(Run(handle), 1u);  // not due
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_EQ((std::vector<int32_t>{Work(a), Work(b), Work(c), Work(a + kMode), Work(b + kMode)}),
            (std::vector<int32_t>{7, 7, 7, 1, 4}));
}

// ---- without task memory -----------------------------------------------------------

// A starter that gets no task memory ends its task before it writes a claim
// or starts another task; a worker started without a block ends at once.
TEST_F(SubTaskTest, WithoutTaskMemoryEveryMemberEndsItsOwnTaskAndWritesNothing) {
  const CodeSymbol members[] = {
      sym::LevelRampStarter, sym::LevelRampUpWorker, sym::LevelRampDownWorker, sym::GlowDownStarter,
      sym::GlowDownWorker,   sym::GlowUpStarter,     sym::GlowUpWorker,        sym::CoreCloseStarter,
      sym::CoreCloseWorker,  sym::CoreOpenStarter,   sym::CoreOpenWorker,      sym::SwingStarterA,
      sym::SwingStarterF,    sym::SwingWorker,       sym::TrioDownStarterA,    sym::TrioUpStarterC,
      sym::TrioDownWorker,   sym::TrioUpWorker,
  };
  FillTaskMemory();
  SetWork(kGlowRising, 7);
  SetWork(kCore + kReady, 256);
  for (const CodeSymbol member : members) {
    SCOPED_TRACE(Addr(member));
    const uint32_t handle = Start(member, {1});
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_EQ(Work(kGlowRising), 7);
  for (uint32_t claim : {kCore + kMode, 5852u + 44, 4412u + 44, 6392u + kMode, 6224u + kMode}) {
    EXPECT_EQ(Work(claim), 0) << claim;
  }
  EXPECT_EQ(TasksAt(sym::GlowDownStarter) + TasksAt(sym::GlowUpStarter), 0u);
}

}  // namespace composite_sub_task_tests
}  // namespace orvane::module
