// Attack A2 of the group-4 composite enemy from its starter to its end on a
// task manager double: the starter takes its block and hands the task to
// the worker, the worker runs frame by frame until it kills its task.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/g4_common_attack_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

constexpr uint32_t kHandle = 7;

class G4SweepBurstChain : public G4CommonAttackTest {
 protected:
  G4SweepBurstChain() {
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r3, kManager);
      EXPECT_EQ(ctx.r4, kHandle);
      if (block_ == 0 && ctx.r5 != 0) block_ = Alloc(static_cast<uint32_t>(ctx.r5));
      ctx.r3 = killed_ ? 0 : block_;
    });
    RegisterRoutine(ThisImage(), sym::SetTaskRoutine30, [this](PPCContext& ctx, uint8_t*) {
      routine_ = static_cast<uint32_t>(ctx.r5);
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::KillTask30, [this](PPCContext& ctx, uint8_t*) {
      killed_ = true;
      ctx.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::StartTask20, [this](PPCContext& ctx, uint8_t*) {
      cues_.push_back(static_cast<uint32_t>(ctx.r4));
      ctx.r3 = 1;
    });
  }

  // Starter, then worker frames until the kill; the kill's frame.
  int Chain() {
    GuestContext c = Guest();
    EXPECT_EQ(c.Call<uint32_t>(sym::StartCenteredFansA, object_, kManager, kHandle, 0u), 1u);
    EXPECT_EQ(routine_, Addr(sym::CenteredFansAWorker));
    for (frame_ = 1; frame_ < 2000 && !killed_; ++frame_) {
      EXPECT_EQ(c.Call<uint32_t>(routine_, object_, kManager, kHandle, 0u), 1u);
      if (killed_) return frame_;
    }
    return 0;
  }

  static constexpr uint32_t kManager = 0x1000;
  uint32_t block_ = 0, routine_ = 0;
  bool killed_ = false;
  std::vector<uint32_t> cues_;
};

TEST_F(G4SweepBurstChain, BothGunsOpenOnFrame49AndTheTaskEndsAfterTheBurstAfterTwoWaves) {
  for (const bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    block_ = routine_ = 0;
    killed_ = false;
    shots_.clear();
    cues_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
    SetSeed(99);
    const int end = Chain();
    EXPECT_EQ(cues_, std::vector<uint32_t>{Addr(sym::StartPartModeAnimC)});
    EXPECT_EQ(end, 936);
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    const std::vector<Shot> sweep = ShotsOfKind(45), burst = ShotsOfKind(15);
    ASSERT_EQ(sweep.size(), 130u);
    ASSERT_EQ(burst.size(), 108u);
    EXPECT_EQ(sweep.front().frame, 49);
    EXPECT_EQ(burst.front().frame, 49);
    // Waves of 35 then 30: the wave's first shot after a 17-frame pause.
    EXPECT_EQ(sweep[69].frame + 17, sweep[70].frame);
    EXPECT_EQ(sweep.back().frame, 841);
    EXPECT_EQ(burst.back().frame, end);
  }
}

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
