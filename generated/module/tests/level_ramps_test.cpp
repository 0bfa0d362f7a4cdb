/*
 * Runs the level ramps as tasks and checks the words they leave in the work area. A starter's
 * first run writes the record's state word, except for the turning ramps, and rebinds the task to
 * its worker. The worker then steps the level word, usually on every second run, until a bound
 * ends the task with a final state. The state word also settles who owns the record: a worker that
 * finds another ramp's state there ends without touching the level. So the tests start a ramp, run
 * it once for the binding and only then count the worker's runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/large_composite_fixture.h"

namespace orvane::module {
namespace level_ramp_tests {

constexpr int32_t kKept = -1;  // the starter leaves the state word as it stands

struct RampCase {
  const char* name;
  CodeSymbol starter, worker;
  uint32_t record;  // work offset
  bool short_record;
  int32_t state;  // written by the starter
  int32_t level;  // at the start
  uint32_t runs;  // of the worker, the last one ending it
  int32_t end_level, end_state;
  int32_t part = -1;  // whose angle the ramp sets to 256 at its end
};

class LevelRampTest : public LargeCompositeTest {
 protected:
  // The short records at 320 to 464 are followed by the next one after 48 bytes, so their +48 is
  // already another record's level and the state has to sit below it.
  uint32_t StateOffset(const RampCase& k) const { return k.record + (k.short_record ? 44 : 68); }
};

// Every starter with its worker: two steps from the given level to the
// ramp's bound.
TEST_F(LevelRampTest, EachStarterBindsItsWorkerToItsRecord) {
  // Two steps at one step per second run make 4 runs: 01 goes 13, 14, 15. 05 needs 5, as one run
  // claims the record first, and 14 steps on every third run and needs 6. 17A takes 7 against
  // 17B's 2, the difference being the parameter 5 given to Start. 11 takes 4 runs from level 1, as
  // reaching 0 does not end it yet.
  const std::vector<RampCase> cases = {
      {"01", sym::StartLevelRamp01, sym::LevelRamp01, 33284, false, 1, 13, 4, 15, 3},
      {"02", sym::StartLevelRamp02, sym::LevelRamp02, 33196, false, 2, 2, 4, 0, 0},
      {"03", sym::StartLevelRamp03, sym::LevelRamp03, 33196, false, 1, 5, 4, 7, 1},
      {"04A", sym::StartLevelRamp04A, sym::LevelRamp04, 33108, false, 2, 2, 4, 0, 0, 1},
      {"04B", sym::StartLevelRamp04B, sym::LevelRamp04, 33020, false, 2, 2, 4, 0, 0, 0},
      {"05A", sym::StartLevelRamp05A, sym::LevelRamp05, 33108, false, kKept, 13, 5, 15, 3},
      {"05B", sym::StartLevelRamp05B, sym::LevelRamp05, 33020, false, kKept, 13, 5, 15, 3},
      {"06A", sym::StartLevelRamp06A, sym::LevelRamp06, 31436, false, 2, 2, 4, 0, 0},
      {"06B", sym::StartLevelRamp06B, sym::LevelRamp06, 31348, false, 2, 2, 4, 0, 0},
      {"07A", sym::StartLevelRamp07A, sym::LevelRamp07, 31436, false, 1, 9, 4, 11, 1},
      {"07B", sym::StartLevelRamp07B, sym::LevelRamp07, 31348, false, 1, 9, 4, 11, 1},
      {"08", sym::StartLevelRamp08, sym::LevelRamp08, 30556, false, 2, 2, 4, 0, 0},
      {"09", sym::StartLevelRamp09, sym::LevelRamp09, 30556, false, 1, 8, 4, 10, 1},
      {"10 rises while state 2", sym::StartLevelRamp10, sym::LevelRamp10, 30468, false, 2, 5, 4, 7, 0},
      {"11 falls one step further", sym::StartLevelRamp11, sym::LevelRamp11, 30468, false, 1, 1, 4, 0, 1},
      {"12A", sym::StartLevelRamp12A, sym::LevelRamp12, 30380, false, 2, 2, 4, 0, 0},
      {"12B", sym::StartLevelRamp12B, sym::LevelRamp12, 30292, false, 2, 2, 4, 0, 0},
      {"13A", sym::StartLevelRamp13A, sym::LevelRamp13, 30380, false, 1, 8, 4, 10, 3},
      {"13B", sym::StartLevelRamp13B, sym::LevelRamp13, 30292, false, 1, 8, 4, 10, 3},
      {"14 every third frame, ends in state 2", sym::StartLevelRamp14, sym::LevelRamp14, 512, true, 2, 2, 6, 0, 2},
      {"15", sym::StartLevelRamp15, sym::LevelRamp15, 512, true, 1, 13, 4, 15, 1},
      {"16A", sym::StartLevelRamp16A, sym::LevelRamp16, 464, true, 2, 2, 4, 0, 0},
      {"16B", sym::StartLevelRamp16B, sym::LevelRamp16, 416, true, 2, 2, 4, 0, 0},
      {"17A waits parameter + 1 frames", sym::StartLevelRamp17A, sym::LevelRamp17, 464, true, 1, 13, 7, 15, 1},
      {"17B", sym::StartLevelRamp17B, sym::LevelRamp17, 416, true, 1, 13, 2, 15, 1},
      {"18A", sym::StartLevelRamp18A, sym::LevelRamp18, 368, true, 2, 2, 4, 0, 0},
      {"18B", sym::StartLevelRamp18B, sym::LevelRamp18, 320, true, 2, 2, 4, 0, 0},
      {"19A", sym::StartLevelRamp19A, sym::LevelRamp19, 368, true, 1, 13, 2, 15, 1},
      {"19B", sym::StartLevelRamp19B, sym::LevelRamp19, 320, true, 1, 13, 2, 15, 1},
  };
  for (const RampCase& k : cases) {
    SCOPED_TRACE(k.name);
    SetWork(k.record, k.level);
    SetWork(StateOffset(k), 0);
    SetWork(k.record + 48, 0);
    SetWork(k.record + 52, 0);
    SetWork(k.record + 76, 0);
    const bool turning = k.worker.index == sym::LevelRamp05.index;
    const int32_t rest = turning ? 256 : 0;  // the turning ramps find their part at rest already
    // The angles of the two parts, whose blocks lie 804 bytes apart. At 256 the turn of 05 has
    // nothing left to do; at 0 a later 256 shows that 04 wrote it.
    SetWork(164, rest);
    SetWork(804 + 164, rest);
    const uint32_t handle = Start(k.starter, {5});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(RoutineOf(handle), Addr(k.worker));
    EXPECT_EQ(Work(StateOffset(k)), k.state == kKept ? 0 : k.state);
    EXPECT_EQ(Work(k.record), k.level);
    // 12 and 13 use further words of the record: +76 is 1 after the starter's run and +48 ends at
    // 256, while only 12 also ends with 256 at +52.
    const bool scaled = k.worker.index == sym::LevelRamp12.index || k.worker.index == sym::LevelRamp13.index;
    if (!k.short_record) {
      EXPECT_EQ(Work(k.record + 76), scaled ? 1 : 0);
    }
    EXPECT_EQ(RunsToEnd(handle), k.runs);
    EXPECT_EQ(Work(k.record), k.end_level);
    EXPECT_EQ(Work(StateOffset(k)), k.end_state);
    if (!k.short_record) {
      EXPECT_EQ(Work(k.record + 48), scaled ? 256 : 0);
      EXPECT_EQ(Work(k.record + 52), k.worker.index == sym::LevelRamp12.index ? 256 : 0);
    }
    for (int32_t p = 0; p < 2; ++p) EXPECT_EQ(Work(804 * p + 164), p == k.part ? 256 : rest) << p;
  }
}

TEST_F(LevelRampTest, TheFirstRampRisesEverySecondFrameAndWrapsAPulse) {
  const uint32_t record = 33284;
  // From 0: one step on every second frame, fully up on frame 30.
  SetWork(record, 0);
  uint32_t handle = Start(sym::StartLevelRamp01);
  RunTask(handle);
  std::vector<int32_t> levels;
  while (RunTask(handle) != 0) levels.push_back(Work(record));
  // The run that ends the ramp returns 0, which leaves the loop before its level is stored, so the
  // thirtieth value is added here.
  levels.push_back(Work(record));
  ASSERT_EQ(levels.size(), 30u);
  for (uint32_t frame = 1; frame <= 30; ++frame) EXPECT_EQ(levels[frame - 1], static_cast<int32_t>(frame / 2));
  EXPECT_EQ(Work(record + 68), 3);

  // Ending above the pulse's top brings the level back to 15; below it the
  // level stays.
  const std::vector<std::pair<int32_t, int32_t>> ends = {{27, 15}, {26, 27}, {20, 21}};
  for (const auto& [from, to] : ends) {
    SCOPED_TRACE(from);
    SetWork(record, from);
    handle = Start(sym::StartLevelRamp01);
    RunTask(handle);
    // At 15 or above one step is enough to end. 27 steps to 28, over the top, and is set back to
    // 15; 26 steps to 27 and stays there.
    EXPECT_EQ(RunsToEnd(handle), 2u);
    EXPECT_EQ(Work(record), to);
    EXPECT_EQ(Work(record + 68), 3);
  }
}

TEST_F(LevelRampTest, ANewerRampTakesTheRecordOver) {
  const uint32_t record = 33196;
  SetWork(record, 3);
  const uint32_t up = Start(sym::StartLevelRamp03);
  RunTask(up);
  RunTask(up);
  RunTask(up);  // a step: 4
  ASSERT_EQ(Work(record), 4);
  const uint32_t down = Start(sym::StartLevelRamp02);
  RunTask(down);
  EXPECT_EQ(Work(record + 68), 2);
  EXPECT_EQ(RunTask(up), 0u);  // sees state 2, leaves the level
  EXPECT_FALSE(Running(up));
  EXPECT_EQ(Work(record), 4);
  EXPECT_EQ(RunsToEnd(down), 8u);
  EXPECT_EQ(Work(record), 0);
}

TEST_F(LevelRampTest, TheTurningRampWaitsForTheRecordAndTurnsThePartFirst) {
  const uint32_t record = 33020, angle = 164, flag = 168;
  SetWork(record, 0);
  SetWork(record + 68, 0);
  SetWork(angle, 244);
  const uint32_t handle = Start(sym::StartLevelRamp05B);
  RunTask(handle);
  // The starter sets the part's flag but leaves the record's state alone; the worker claims the
  // record once the turn is done.
  EXPECT_EQ(Work(flag), 1);
  // 4 units a frame toward 256: 248, 252, 256, and the record is claimed.
  for (int32_t expected : {248, 252, 256}) {
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Work(angle), expected);
  }
  EXPECT_EQ(Work(record + 68), 1);
  EXPECT_EQ(Work(record), 0);
  RunTask(handle);
  RunTask(handle);
  EXPECT_EQ(Work(record), 1);

  // While another ramp holds the record the turn ends untouched.
  SetWork(record + 68, 2);
  SetWork(angle, 100);
  const uint32_t other = Start(sym::StartLevelRamp05B);
  RunTask(other);
  // The first run only bound the worker. This one finds state 2, so the record is not free, and
  // ends before adding its 4 to the angle.
  EXPECT_EQ(RunTask(other), 0u);
  EXPECT_EQ(Work(angle), 100);
}

// Without task memory a ramp ends at once and writes nothing.
TEST_F(LevelRampTest, WithoutTaskMemoryARampEndsAtOnce) {
  for (CodeSymbol starter :
       {sym::StartLevelRamp01, sym::StartLevelRamp05A, sym::StartLevelRamp12A, sym::StartLevelRamp14}) {
    SCOPED_TRACE(starter.index);
    FillTaskMemory();
    // 7 is a marker in the words these four starters would otherwise write: the state of each
    // one's record, and the flag of part 1 for 05A.
    SetWork(33284 + 68, 7);
    SetWork(33108 + 68, 7);
    SetWork(30380 + 68, 7);
    SetWork(512 + 44, 7);
    SetWork(804 + 168, 7);
    const uint32_t handle = Start(starter);
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_FALSE(Running(handle));
    for (uint32_t offset : {33284u + 68, 33108u + 68, 30380u + 68, 512u + 44, 804u + 168}) {
      EXPECT_EQ(Work(offset), 7);
    }
    Call(sym::KillAllTasks20, manager_);
  }
  // A worker whose block is gone ends too.
  FillTaskMemory();
  const uint32_t worker = Start(sym::LevelRamp02);
  // State 2 and level 5 would let this falling worker step, so a level still at 5 shows that it
  // stopped for its missing block and not for the state.
  SetWork(33196 + 68, 2);
  SetWork(33196, 5);
  EXPECT_EQ(RunTask(worker), 0u);
  EXPECT_EQ(Work(33196), 5);
}

}  // namespace level_ramp_tests
}  // namespace orvane::module
