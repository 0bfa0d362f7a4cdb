// The boss's patterns on the countdown frame, all nineteen through their
// entries: each starter takes a record of its size and hands over to its
// worker, each worker ends its task with its own result, and a pattern
// whose task gets no memory ends without writing anything.
#include <cstdint>
#include <vector>

#include "generated/module/tests/boss_pattern_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

using BossPatternsTest = BossPatternTest;

// Parameter words every pattern can run on: a short delay, a side, no term
// offset, a fan width of 1 and two shots for the side muzzle's second
// pattern; two volleys where the word counts volleys, two launches for the
// missile fan.
const std::vector<uint32_t> kParameters = {2, 1, 0, 1, 2};

TEST_F(BossPatternsTest, EveryStarterTakesItsRecordAndHandsOverToItsWorker) {
  for (const BossPatternRoutines& p : kBossPatternTable) {
    SCOPED_TRACE(p.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    const uint32_t handle = Launch(p.starter, kParameters);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(p.worker));
    EXPECT_EQ(BlockUnits(handle), p.record_bytes / 64 + 1);
  }
}

// Run to their ends (the patterns that repeat asked to stop from the
// start, so they end after their first volley), with the byte set and
// clear: each ends its own task, returning what the table says on that
// frame.
TEST_F(BossPatternsTest, EveryWorkerEndsItsTaskWithItsResult) {
  for (const bool players : {true, false}) {
    for (const BossPatternRoutines& p : kBossPatternTable) {
      SCOPED_TRACE(testing::Message() << p.name << (players ? " set" : " clear"));
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      SetPlayers(players);
      // The missile fan needs three launches to launch at all while the
      // byte is clear.
      std::vector<uint32_t> words = kParameters;
      if (p.worker.index == sym::MissileFanLaunchWorker.index) words[0] = 6;
      const uint32_t handle = Launch(p.starter, words);
      if (p.ends_on_request) Stop(handle);
      const Ending end = RunToItsEnd(handle);
      EXPECT_GT(end.frame, 1);
      EXPECT_EQ(end.result, p.last_result);
    }
  }
}

// Without task memory a starter ends its task on its frame and a worker on
// its first, with no call beyond the task manager's, no draw and the
// owner's aim left alone.
TEST_F(BossPatternsTest, WithoutTaskMemoryEveryRoutineEndsItsTaskAndWritesNothing) {
  for (const BossPatternRoutines& p : kBossPatternTable) {
    for (const CodeSymbol routine : {p.starter, p.worker}) {
      SCOPED_TRACE(testing::Message() << p.name << (routine.index == p.starter.index ? " starter" : " worker"));
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      Call<uint32_t>(sym::KillAllTasks20, manager_);
      FillTaskMemory();
      log_.clear();
      SetSeed(99);
      Poke<uint32_t>(object_ + 8, 1);
      const uint32_t block = Alloc(80);
      for (uint32_t i = 0; i < kParameters.size(); ++i) Poke<uint32_t>(block + 4 * i, kParameters[i]);
      const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), block);
      EXPECT_EQ(Tick(handle), 0u);
      EXPECT_EQ(Record30(handle), 0u);
      EXPECT_TRUE(log_.empty());
      EXPECT_EQ(Seed(), 99u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    }
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
