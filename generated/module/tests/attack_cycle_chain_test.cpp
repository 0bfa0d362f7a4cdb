// One pass of attack cycle A with every routine of the chain real: the
// entry, the sequencer, the alternate attack, driver A, sweep attack A and
// pair attack A, with recording doubles only at the sub-tasks they start
// (which end at once) and a mover that takes two frames.
#include <vector>

#include "generated/module/tests/attack_cycle_fixture.h"

namespace orvane::module {
namespace {

TEST_F(AttackCycleTest, CycleARunsOnePassAndFlipsTheSide) {
  travel_ = 2;
  draws_ = {0};  // the alternate attack's first volley side
  Poke<int32_t>(work_ + 31768, 2);
  StartCycle(sym::StartAttackCycleA);
  const int end = RunUntil([&] { return Peek<int32_t>(work_ + 35220) == 1; }, 5000);
  ASSERT_GT(end, 0);
  // The pass's attacks have all ended: only the sequencer is left, its side
  // flipped from the entry's +1 (owner left of the middle).
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::AttackCycleA)});
  EXPECT_EQ(Peek<int32_t>(BlockOf<uint8_t>(sym::AttackCycleA).address() + 12), -1);

  // The attacks in their order, each after the one before.
  const int alternate = FramesOf(sym::StartFlankVolleyTaskA).back();
  const int driver_first = FramesOf(sym::StartSidePartTask0).front();
  const int driver = FramesOf(sym::StartCentreAimTaskA).back();
  const int sweep = FramesOf(sym::StartSidePartSweepTask0).back();
  const int pair = FramesOf(sym::StartTwinVolleyTaskA).back();
  EXPECT_LT(alternate, driver_first);
  EXPECT_LT(driver, sweep);
  EXPECT_LT(sweep, pair);
  EXPECT_LT(pair, end);
  EXPECT_EQ(FramesOf(sym::StartAlternateVolleyTaskA).size(), 4u);
  EXPECT_EQ(FramesOf(sym::StartSideVolleyTaskA).size(), 4u);
  EXPECT_EQ(FramesOf(sym::StartPairVolleyTaskA).size(), 2u);
  EXPECT_EQ(FramesOf(sym::StartTwinVolleyTaskA).size(), 2u);
  // The alternate attack got side +1 (right flank first); the sweep got -1
  // and turned the owner aside to x 152.0.
  EXPECT_EQ(WordsOf(sym::StartFlankVolleyTaskA)[0][1], 1u);
  bool turned = false;
  for (const auto& m : MoveWords()) turned = turned || (m[1] == static_cast<uint32_t>(152 * kFx) && m[3] == 8);
  EXPECT_TRUE(turned);
  // The pair attack ends 320 frames after its volleys; the pass is counted
  // two frames after it ends.
  EXPECT_GE(end - pair, 320);
}

}  // namespace
}  // namespace orvane::module
