// The seven idle phase tasks: one two-state countdown each.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Steps seven task routines over one eight-byte block, a state word followed by a countdown word,
// and compares the state left by each call. States pokes both words, calls the task and reads the
// state back. The allocation double reads block_ afresh at each call, so a test that zeroes the
// member makes the next allocation yield nothing.
class AmbrelIdlePhaseTasks : public EnemyTest {
 protected:
  AmbrelIdlePhaseTasks() : EnemyTest(kAmbrelNormalBuild) {
    block_ = Alloc(8);
    Log(sym::AllocTaskMemory5, 3, [this] { return block_; });
  }
  // The states after each of `calls` calls of `task` from (state, countdown).
  std::vector<int32_t> States(CodeSymbol task, int32_t state, int32_t countdown, int calls) {
    Poke<int32_t>(block_, state);
    Poke<int32_t>(block_ + 4, countdown);
    std::vector<int32_t> out;
    for (int i = 0; i < calls; ++i) {
      EXPECT_EQ(Call<uint32_t>(task, object_, 0x9000u, 3u, 0u), 1u);
      out.push_back(Peek<int32_t>(block_));
    }
    return out;
  }
  uint32_t block_ = 0;
};

TEST_F(AmbrelIdlePhaseTasks, CountDownThenFlipEveryCall) {
  // From countdown 5, four calls leave state 0, the fifth reaches 0 and flips to 10, and later
  // calls flip each time.
  const std::vector<int32_t> counted = {0, 0, 0, 0, 10, 0, 10, 0};
  const std::vector<int32_t> idle(4, 20);
  for (CodeSymbol task :
       {sym::AmbrelIdlePhaseTask1, sym::AmbrelIdlePhaseTask2, sym::AmbrelIdlePhaseTask3, sym::AmbrelIdlePhaseTask4,
        sym::AmbrelIdlePhaseTask5, sym::AmbrelIdlePhaseTask6, sym::AmbrelIdlePhaseTask7}) {
    EXPECT_EQ(States(task, 0, 5, 8), counted);
    EXPECT_EQ(Peek<int32_t>(block_ + 4), 0);
    EXPECT_EQ(States(task, 10, 2, 3), (std::vector<int32_t>{10, 0, 10}));
    // State 20 neither counts nor flips, so the countdown keeps its 5.
    EXPECT_EQ(States(task, 20, 5, 4), idle);
    EXPECT_EQ(Peek<int32_t>(block_ + 4), 5);
  }
  EXPECT_EQ(Logged(sym::AllocTaskMemory5)[0], (std::vector<uint32_t>{0x9000, 3, 0}));
  // A task without its block ends and writes nothing.
  Log(sym::KillTask5, 2);
  block_ = 0;
  EXPECT_EQ(Call<uint32_t>(sym::AmbrelIdlePhaseTask1, object_, 0x9000u, 3u, 0u), 0u);
  EXPECT_EQ(Logged(sym::KillTask5), (std::vector<std::vector<uint32_t>>{{0x9000, 3}}));
}

}  // namespace
}  // namespace orvane::module
