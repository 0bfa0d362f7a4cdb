/*
 * Checks how the resolution setting turns into scaled surface sizes: text to index, index to
 * factor, and the latch that makes a new setting take effect. The first two tests call the
 * conversions directly with fixed inputs. The third drives shared latch state through settings
 * changed by name, so its steps depend on their order.
 */
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

TEST(ResolutionScaleTest, SizesRoundHalvesAwayFromZeroAndStayAtLeastOne) {
  struct Case {
    uint32_t index, size, expected;
  };
  // Index 0 keeps the size, 1 is two thirds, 2 is one and a half, 3 doubles and 4 triples: 1280 at
  // index 1 is 853.33, so 853. Size 0 still gives 1.
  const Case cases[] = {
      {0, 1280, 1280}, {0, 720, 720}, {1, 1280, 853}, {1, 720, 480},  {2, 1280, 1920}, {2, 720, 1080},
      {3, 1280, 2560}, {3, 720, 1440}, {4, 1280, 3840}, {4, 720, 2160},
      {1, 1, 1},       // 0.667 rounds to 1
      {1, 2, 1},       // 1.333
      {1, 5, 3},       // 3.333
      {1, 7, 5},       // 4.667
      {2, 1, 2},       // 1.5 rounds away from zero
      {2, 3, 5},       // 4.5
      {2, 5, 8},       // 7.5
      {0, 0, 1},       {1, 0, 1},
      {4, 6000, 18000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleGuestSize(c.size, c.index), c.expected) << "index " << c.index << " size " << c.size;
  }
}

TEST(ResolutionScaleTest, OnlyTheFourExactTextsChooseAnotherScale) {
  EXPECT_EQ(ResolutionIndexForText("480p"), 1u);
  EXPECT_EQ(ResolutionIndexForText("720p"), 0u);
  EXPECT_EQ(ResolutionIndexForText("1080p"), 2u);
  EXPECT_EQ(ResolutionIndexForText("1440p"), 3u);
  EXPECT_EQ(ResolutionIndexForText("4K"), 4u);
  EXPECT_EQ(ResolutionIndexForText("4k"), 0u);
  EXPECT_EQ(ResolutionIndexForText("900p"), 0u);
  EXPECT_EQ(ResolutionIndexForText(""), 0u);
}

TEST(ResolutionScaleTest, TheLatchTakesTheSettingAtTheFrameAndLogsChanges) {
  xrt::testkit::LogRecorder log;
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "4K"));
  // The counter is compared with an earlier reading because its starting value is not fixed here.
  const uint64_t before = SurfaceChangeCount();
  LatchResolutionScaleLocked();
  EXPECT_EQ(LatchedResolutionIndex(), 4u);
  EXPECT_GT(SurfaceChangeCount(), before);
  EXPECT_TRUE(log.Contains("Render resolution 3840x2160 (3x)"));

  // A value changed mid-frame waits for the next latch; an unknown one is
  // 720p without a message beyond the change itself.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "4k"));
  EXPECT_EQ(LatchedResolutionIndex(), 4u);
  // Read before two latches: the first moves the index from 4 to 0 and adds one, the second finds
  // 0 again and adds nothing.
  const uint64_t latched = SurfaceChangeCount();
  LatchResolutionScaleLocked();
  EXPECT_EQ(LatchedResolutionIndex(), 0u);
  LatchResolutionScaleLocked();
  EXPECT_EQ(SurfaceChangeCount(), latched + 1) << "an unchanged index is no change";
  // The index is already 0, so the latches below change the anisotropy while the resolution stays
  // as it is.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));

  // The latch takes the anisotropy setting with it, changed or not.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "8x"));
  LatchResolutionScaleLocked();
  EXPECT_EQ(AnisotropyLevel(), 8u);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "Game"));
  LatchResolutionScaleLocked();
  EXPECT_EQ(AnisotropyLevel(), 1u);
}

}  // namespace
}  // namespace pavik::gpu
