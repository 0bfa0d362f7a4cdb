// The barrage cycle's variant 2 as one chain over four passes in the base
// library: root, barrage, shift set-up, shift, finale set-up, finale and the
// root again, with the unit clearing its shift flag, moves that arrive,
// and a random bit that is always 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/barrage_cycle_fixture.h"

namespace orvane::module {
namespace {

TEST_F(BarrageCycleTest, VariantTwoRunsItsWholeCycleAgainAndAgain) {
  clear_flag_after_ = 20;
  arrive_after_ = 10;
  lifetimes_[Addr(sym::CycleFinaleFire2A)] = 5;
  lifetimes_[Addr(sym::CycleFinaleFire2B)] = 5;
  lifetimes_[Addr(sym::CycleCoverFire2)] = kNever;
  StartCycle(sym::PatternCycleRoot2);
  bool one_task = true;
  ASSERT_TRUE(StepUntil([&] {
    one_task = one_task && Pool5Routines().size() == 1;
    return TasksOf(sym::CycleCoverFire2).size() == 5;
  }));
  EXPECT_TRUE(one_task);

  // Every hand-over in order: the starts of new records and the switches
  // of one record to its next routine.
  std::vector<uint32_t> stages;
  for (const auto& call : CallsOf(sym::StartTask5)) stages.push_back(static_cast<uint32_t>(call.r[1]));
  std::vector<uint32_t> switches;
  for (const auto& call : CallsOf(sym::SetTaskRoutine5)) switches.push_back(static_cast<uint32_t>(call.r[2]));
  std::vector<uint32_t> expected_stages, expected_switches;
  for (bool finale_a : {true, true, true, false}) {
    expected_stages.push_back(Addr(sym::PatternCycleRoot2));
    expected_stages.push_back(Addr(sym::PatternCycleShiftSetup2));
    expected_stages.push_back(Addr(finale_a ? sym::PatternCycleFinaleSetup2A : sym::PatternCycleFinaleSetup2B));
    expected_switches.push_back(Addr(sym::PatternCycleBarrage2));
    expected_switches.push_back(Addr(sym::PatternCycleShift2));
    expected_switches.push_back(Addr(finale_a ? sym::PatternCycleFinale2A : sym::PatternCycleFinale2B));
  }
  expected_stages.push_back(Addr(sym::PatternCycleRoot2));
  expected_switches.push_back(Addr(sym::PatternCycleBarrage2));
  EXPECT_EQ(stages, expected_stages);
  EXPECT_EQ(switches, expected_switches);

  // The side word turns 1, 0, 1, 0: the closing moves go to 200.0, 40.0.
  std::vector<uint32_t> closing_x;
  for (const Started& m : moves_) {
    if (m.words[2] == 0x1540000) closing_x.push_back(m.words[1]);
  }
  EXPECT_EQ(closing_x, (std::vector<uint32_t>{0xC80000, 0x280000, 0xC80000, 0x280000}));
  // and the shift moves to the far side, 20.0 and 220.0.
  std::vector<uint32_t> shift_x;
  for (const Started& m : moves_) {
    if (m.words[0] == 4) shift_x.push_back(m.words[1]);
  }
  EXPECT_EQ(shift_x, (std::vector<uint32_t>{0x140000, 0xDC0000, 0x140000, 0xDC0000}));

  // Each pass's first burst comes on the 57th call after the stream fire's.
  const auto streams = TasksOf(sym::CycleStreamFire2);
  const auto bursts = TasksOf(sym::CycleBurst2);
  ASSERT_EQ(streams.size(), 4u);
  ASSERT_GE(bursts.size(), 8u);
  for (size_t pass = 0; pass < 4; ++pass) {
    EXPECT_EQ(bursts[2 * pass].frame - streams[pass].frame, 57);
    EXPECT_EQ(bursts[2 * pass].words[0], 6u);
    EXPECT_EQ(bursts[2 * pass].words[1], 4u);
  }
  // Each barrage ends the cover fire its root started.
  const auto covers = TasksOf(sym::CycleCoverFire2);
  std::vector<std::vector<uint32_t>> kills, expected_kills;
  for (const auto& call : CallsOf(sym::KillTask30)) kills.push_back({static_cast<uint32_t>(call.r[1])});
  for (size_t pass = 0; pass < 4; ++pass) expected_kills.push_back({covers[pass].handle});
  EXPECT_EQ(kills, expected_kills);
  EXPECT_EQ(Peek<int32_t>(work_ + kCount2A), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + kCount2B), 1);
}

}  // namespace
}  // namespace orvane::module
