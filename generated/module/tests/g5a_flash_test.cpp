// Composite enemy G5A's flash fade: the second drawing of the body in white
// and its dimming, run as a task of the unit's 20-record pool.
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFadeLevel = 7052, kFadeColour = 7056;

class G5AFlashTest : public CoreSubTaskTest {
 protected:
  explicit G5AFlashTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CoreSubTaskTest(build) {
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& ctx, uint8_t*) {
      draw_words_ = {Peek<uint32_t>(static_cast<uint32_t>(ctx.r6)), Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4)};
      ctx.r3 = draw_handle_;
    });
    RegisterRoutine(ThisImage(), sym::SetPriorityTaskState);
  }

  uint32_t draw_handle_ = 0x50034;
  std::vector<uint32_t> draw_words_;
};

TEST_F(G5AFlashTest, DrawsTheBodyWhiteAtFullLevelAndDimsItEightAFrame) {
  SetWork(kFadeLevel, 3);
  const uint32_t handle = Start(sym::StartUnitFlashFade);
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Work(kFadeColour), 0xFFFFFF);
  EXPECT_EQ(Work(kFadeLevel), 255);
  const auto draws = CallsOf(sym::CreatePriorityTask);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(draws[0].r[0]), manager_);
  EXPECT_EQ(draws[0].r[1], 30u);
  EXPECT_EQ(static_cast<uint32_t>(draws[0].r[2]), Addr(sym::UnitDrawTaskC));
  EXPECT_EQ(draw_words_, (std::vector<uint32_t>{work_ + kFadeColour, work_ + kFadeLevel}));
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1OverlayHandle), draw_handle_);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFlashFadeTask));

  // 255 falls by 8 a frame: above 0 for 31 frames, below on the 32nd.
  for (int run = 1; run <= 31; ++run) {
    ASSERT_EQ(RunTask(handle), 1u) << run;
    EXPECT_EQ(Work(kFadeLevel), 255 - 8 * run);
  }
  EXPECT_TRUE(CallsOf(sym::SetPriorityTaskState).empty());
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Work(kFadeLevel), 0);
  // The drawing task is found by the low half of the kept handle.
  const auto stops = CallsOf(sym::SetPriorityTaskState);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(stops[0].r[0]), manager_);
  EXPECT_EQ(stops[0].r[1], 0x34u);
  EXPECT_EQ(stops[0].r[2], 0u);
}

// In every library the flash's drawing task is the type-1 assembly's
// overlay: its handle goes to that overlay's word of the assembly handle
// table, which the overlay's run-state accessor reads.
class G5AFlashLibraryTest : public G5AFlashTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G5AFlashLibraryTest() : G5AFlashTest(*GetParam()) {}
};

TEST_P(G5AFlashLibraryTest, TheTypeOneOverlayAccessorFindsTheFlash) {
  RunTask(Start(sym::StartUnitFlashFade));
  Call(sym::SuspendAssembly1Overlay, manager_);
  const auto stops = CallsOf(sym::SetPriorityTaskState);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].r[1], 0x34u);
  EXPECT_EQ(stops[0].r[2], 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G5AFlashLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
