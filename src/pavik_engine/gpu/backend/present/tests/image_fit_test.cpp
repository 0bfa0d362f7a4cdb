#include "src/pavik_engine/gpu/backend/present/image_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pavik::gpu {
namespace {

// The picture's place worked out by hand: the whole picture keeps its
// aspect with bars (rounded to whole pixels); fill-crop trims up to 15 % of
// the width, in single precision.
struct FitCase {
  uint32_t W, H, w, h;
  bool fillCrop;
  float x, y, width, height, crop;
};

ImageFit Reference(const FitCase& c) {
  if (c.W == 0 || c.H == 0 || c.w == 0 || c.h == 0) return {0, 0, float(c.W), float(c.H), 1};
  if (!c.fillCrop) {
    const double aspect = double(c.w) / c.h;
    if (double(c.W) / c.H > aspect) {
      const float width = std::round(c.H * aspect);
      return {std::floor((c.W - width) / 2), 0, width, float(c.H), 1};
    }
    const float height = std::round(c.W / aspect);
    return {0, std::floor((c.H - height) / 2), float(c.W), height, 1};
  }
  const float s = float(c.w) / float(c.h);
  const float r = float(c.W) / float(c.H);
  const float k = s > r ? std::max(0.85f, r / s) : 1.0f;
  const float shown = s * k;
  const float width = shown > r ? float(c.W) : shown * float(c.H);
  const float height = shown > r ? float(c.W) / shown : float(c.H);
  return {(float(c.W) - width) / 2, (float(c.H) - height) / 2, width, height, k};
}

class ImageFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(ImageFitTest, MatchesTheHandWorkedPlaceAndItsReference) {
  const FitCase& c = GetParam();
  const ImageFit fit = FitGameImage(c.W, c.H, c.w, c.h, c.fillCrop);
  const ImageFit reference = Reference(c);
  EXPECT_NEAR(fit.x, c.x, 0.01f);
  EXPECT_NEAR(fit.y, c.y, 0.01f);
  EXPECT_NEAR(fit.width, c.width, 0.01f);
  EXPECT_NEAR(fit.height, c.height, 0.01f);
  EXPECT_NEAR(fit.crop, c.crop, 1e-5f);
  EXPECT_FLOAT_EQ(fit.x, reference.x);
  EXPECT_FLOAT_EQ(fit.y, reference.y);
  EXPECT_FLOAT_EQ(fit.width, reference.width);
  EXPECT_FLOAT_EQ(fit.height, reference.height);
  EXPECT_FLOAT_EQ(fit.crop, reference.crop);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImageFitTest,
    testing::Values(
        // 16:10 window: bars above and below, or 5 % trimmed on each side.
        FitCase{1920, 1200, 1280, 720, false, 0, 60, 1920, 1080, 1},
        FitCase{1920, 1200, 1280, 720, true, 0, 0, 1920, 1200, 0.9f},
        // 4:3 window: at most 15 % trimmed, bars for the rest.
        FitCase{1024, 768, 1280, 720, false, 0, 96, 1024, 576, 1},
        FitCase{1024, 768, 1280, 720, true, 0, 45.176f, 1024, 677.647f, 0.85f},
        // A window wider than the picture: pillarbox bars, either setting.
        FitCase{2560, 1080, 1920, 1080, false, 320, 0, 1920, 1080, 1},
        FitCase{2560, 1080, 1920, 1080, true, 320, 0, 1920, 1080, 1},
        // The same aspect fills the window exactly.
        FitCase{1920, 1080, 1280, 720, false, 0, 0, 1920, 1080, 1},
        FitCase{1920, 1080, 1280, 720, true, 0, 0, 1920, 1080, 1},
        // Odd sizes round to whole pixels when cropping is off.
        FitCase{1001, 600, 1280, 720, false, 0, 18, 1001, 563, 1},
        FitCase{1000, 601, 1280, 720, false, 0, 19, 1000, 563, 1},
        // A size of 0 (minimized window, empty image): the whole output.
        FitCase{0, 0, 1280, 720, false, 0, 0, 0, 0, 1},
        FitCase{800, 600, 0, 720, true, 0, 0, 800, 600, 1}));

TEST(LeavesBarsTest, OnlyAPictureThatCoversTheOutputNeedsNoClear) {
  EXPECT_TRUE(LeavesBars(FitGameImage(1920, 1200, 1280, 720, false), 1920, 1200));
  EXPECT_FALSE(LeavesBars(FitGameImage(1920, 1080, 1280, 720, false), 1920, 1080));
  EXPECT_TRUE(LeavesBars(FitGameImage(1024, 768, 1280, 720, true), 1024, 768));
}

TEST(PresentPushTest, ScaleAndOffsetShowTheCentredPartOfTheImage) {
  PresentSource source;
  source.slot = 42;
  source.textureWidth = 2048;
  source.textureHeight = 1024;
  source.imageWidth = 1280;
  source.imageHeight = 720;
  const ImageFit fit = FitGameImage(1920, 1200, 1280, 720, true);  // crop 0.9
  const UtilityPush push = PresentPushFor(source, fit, 1.0f, 7);
  EXPECT_FLOAT_EQ(push.scale[0], 1280.0f / 2048 * 0.9f);
  EXPECT_FLOAT_EQ(push.scale[1], 720.0f / 1024);
  EXPECT_NEAR(push.translate[0], 0.05f * 1280.0f / 2048, 1e-6f);
  EXPECT_FLOAT_EQ(push.translate[1], 0.0f);
  EXPECT_EQ(push.textureIndex, 42u);
  EXPECT_EQ(push.samplerIndex, 0u);
  EXPECT_FLOAT_EQ(push.param0, 1.0f);
  EXPECT_EQ(push.param1, 7u);
}

TEST(PresentPushTest, AnOwnExponentTurnsTheGameGammaOff) {
  PresentSource source;
  source.slot = 3;
  source.exponent = 64.0f;  // no texture size: the whole texture
  const UtilityPush push = PresentPushFor(source, FitGameImage(640, 480, 0, 0, false), 1.0f, 7);
  EXPECT_FLOAT_EQ(push.scale[0], 1.0f);
  EXPECT_FLOAT_EQ(push.scale[1], 1.0f);
  EXPECT_FLOAT_EQ(push.param0, 64.0f);
  EXPECT_EQ(push.param1, 0u);
}

}  // namespace
}  // namespace pavik::gpu
