// Chain reuse with drune_pavik_chain_reuse_verify on. The setting is read
// once, at the first draw of the process, so these tests have a program of
// their own.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw_path_fixture.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using namespace testing_support;

class ChainVerifyTest : public DrawPathDrawTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_chain_reuse_verify", "true"));
  }
};

// The caller claims nothing changed, but the window scissor did: the
// viewport is computed anyway, the difference is logged and the computed
// scissor is drawn with.
TEST_F(ChainVerifyTest, AReusedViewportThatDiffersIsLoggedAndTheComputedOneUsed) {
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  SetPixelConstant(green);
  CurrentDrawChangeHint() = DrawChangeHint{20, ~uint64_t{0}, ~uint64_t{0}};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));

  xrt::testkit::LogRecorder log;
  PutWord(kWindowScissorBR, (kWidth / 2) | kHeight << 16);
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  SetPixelConstant(red);
  CurrentDrawChangeHint() = DrawChangeHint{21, 0, 0};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  EXPECT_TRUE(log.Contains("drune_pavik_chain_reuse_verify: the reused viewport differs from the one computed"));
  EXPECT_FALSE(log.Contains("the reused targets differ"));
  EXPECT_FALSE(log.Contains("the reused pipeline key differs"));

  const std::vector<uint8_t> pixels = Pixels(*surface_);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      const uint8_t* p = &pixels[(y * kWidth + x) * 4];
      const uint8_t expected[4] = {uint8_t(x < kWidth / 2 ? 255 : 0), uint8_t(x < kWidth / 2 ? 0 : 255), 0, 255};
      ASSERT_EQ(std::memcmp(p, expected, 4), 0) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace pavik::gpu
