/*
 * Checks ComputeViewport against records worked out by hand. A test writes guest registers into a
 * device image, sets the draw targets, and compares the viewport, scissor and shader values that
 * Compute returns. Registers and targets persist within a test, so a later step changes just the
 * input it is about. The half-pixel setting and the memo behind ComputeViewport are shared by the
 * whole process: the fixture restores the former, and the latter is keyed on its inputs.
 */
#include "src/pavik_engine/gpu/render/draw/state/viewport.h"

#include <gtest/gtest.h>

#include "device_image.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

namespace dw = device_words;

class ViewportTest : public testing::Test {
 protected:
  // The setting outlives a test, so it is put back to on at both ends; a test that turns it off
  // does not affect the next one.
  void SetUp() override { SetHalfPixel(true); }
  void TearDown() override { SetHalfPixel(true); }
  // The flag has to be set before the refresh, because ComputeViewport reads the tuning snapshot
  // and not the flag. The assertion leaves this helper on failure, so the refresh is then skipped.
  static void SetHalfPixel(bool on) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_half_pixel_offset", on ? "true" : "false"));
    drune::pavik_gpu::RefreshTuningSnapshot();
  }

  // The transform: scale and offset per axis with every enable given.
  void Transform(float xs, float xo, float ys, float yo, uint32_t enables = 0x3F, float zs = 1, float zo = 0) {
    image_.SetWord(dw::kViewportControl, enables);
    // Same order as the six consecutive registers, and bit i of the enables governs entry i; 0x3F
    // turns on all six.
    const float values[6] = {xs, xo, ys, yo, zs, zo};
    for (uint32_t i = 0; i < 6; ++i) image_.SetFloat(dw::kViewportScaleX + 4 * i, values[i]);
  }
  void Scissor(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    image_.SetWord(dw::kWindowScissorTL, left | top << 16);
    image_.SetWord(dw::kWindowScissorBR, right | bottom << 16);
  }
  void Targets(int32_t width, int32_t height, uint32_t scaleIndex = 0, int32_t requestedWidth = 0,
               int32_t requestedHeight = 0) {
    targets_.width = width;
    targets_.height = height;
    targets_.scaleIndex = scaleIndex;
    // Zero stands for the actual size, which keeps the growth rule for scissors out of tests that
    // do not ask for it.
    targets_.requestedWidth = requestedWidth != 0 ? requestedWidth : width;
    targets_.requestedHeight = requestedHeight != 0 ? requestedHeight : height;
  }
  ViewportRecord Compute(const TileState& tiles = {}) {
    ViewportRecord record;
    // A pattern rather than zeros, so that a field ComputeViewport left unwritten would show up in
    // the comparisons.
    std::memset(&record, 0xCD, sizeof(record));
    ComputeViewport(record, image_.data(), targets_, tiles);
    return record;
  }
  static void ExpectViewport(const ViewportRecord& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.viewport[0], x);
    EXPECT_FLOAT_EQ(r.viewport[1], y);
    EXPECT_FLOAT_EQ(r.viewport[2], w);
    EXPECT_FLOAT_EQ(r.viewport[3], h);
  }
  static void ExpectScissor(const ViewportRecord& r, int32_t l, int32_t t, int32_t rr, int32_t b) {
    EXPECT_EQ(r.scissor[0], l);
    EXPECT_EQ(r.scissor[1], t);
    EXPECT_EQ(r.scissor[2], rr);
    EXPECT_EQ(r.scissor[3], b);
  }

  testing_support::DeviceImage image_;
  DrawTargets targets_;
};

TEST_F(ViewportTest, ADirect3DViewportIsTheHostViewportMovedByHalfAPixel) {
  Transform(640, 640, -360, 360);
  Scissor(0, 0, 1280, 720);
  Targets(1280, 720);
  const ViewportRecord r = Compute();
  // x is 640 + 0.5 - 640 and the width 2 * 640; y is 360 + 0.5 - 360 and the height 2 * 360.
  ExpectViewport(r, 0.5f, 0.5f, 1280, 720);
  EXPECT_EQ(r.shaderTransform, 0);
  EXPECT_FLOAT_EQ(r.guestViewportSize[0], 1280);
  EXPECT_FLOAT_EQ(r.guestViewportSize[1], 720);
  EXPECT_FLOAT_EQ(r.shaderScale[0], 1);
  EXPECT_FLOAT_EQ(r.shaderScale[1], 1);
  EXPECT_FLOAT_EQ(r.shaderOffset[0], 0);
  EXPECT_FLOAT_EQ(r.shaderOffset[1], 0);
  EXPECT_FLOAT_EQ(r.depthRange[0], 0);
  EXPECT_FLOAT_EQ(r.depthRange[1], 1);
  EXPECT_EQ(r.zero[0] | r.zero[1] | r.zero[2], 0);
  ExpectScissor(r, 0, 0, 1280, 720);
}

TEST_F(ViewportTest, TheHalfPixelNeedsTheSettingAndDirect3DPixelCentres) {
  Transform(640, 640, -360, 360);
  Scissor(0, 0, 1280, 720);
  Targets(1280, 720);
  image_.SetWord(dw::kVertexControl, 1);  // OpenGL pixel centres
  ExpectViewport(Compute(), 0, 0, 1280, 720);
  image_.SetWord(dw::kVertexControl, 0);
  SetHalfPixel(false);
  ExpectViewport(Compute(), 0, 0, 1280, 720);
}

TEST_F(ViewportTest, AFlippedTransformIsLeftToTheShaderAndClipsTheScissor) {
  Transform(100, 640, 360, 360);
  Scissor(0, 0, 8191, 8191);
  Targets(1280, 720);
  const ViewportRecord r = Compute();
  ExpectViewport(r, 0, 0, 1280, 720);
  EXPECT_EQ(r.shaderTransform, 1);
  EXPECT_FLOAT_EQ(r.shaderScale[0], 100);
  EXPECT_FLOAT_EQ(r.shaderScale[1], 360);
  EXPECT_FLOAT_EQ(r.shaderOffset[0], 640.5f);
  EXPECT_FLOAT_EQ(r.shaderOffset[1], 360.5f);
  EXPECT_FLOAT_EQ(r.guestViewportSize[0], 1280);
  // Centre 640 with extent 100 gives 540 to 740, and centre 360 with extent 360 gives 0 to 720;
  // the half pixel in the shader offset does not take part.
  ExpectScissor(r, 540, 0, 740, 720);
}

TEST_F(ViewportTest, ScreenSpaceVerticesUseTheWholeTargetAndTheWindowOffset) {
  Transform(5, 7, 5, 7, 0);  // disabled: scale 1, offset 0
  Scissor(0, 0, 100, 50);
  Targets(640, 360);
  ViewportRecord r = Compute();
  ExpectViewport(r, 0, 0, 640, 360);
  EXPECT_EQ(r.shaderTransform, 1);
  EXPECT_FLOAT_EQ(r.shaderScale[0], 1);
  EXPECT_FLOAT_EQ(r.shaderScale[1], 1);
  EXPECT_FLOAT_EQ(r.shaderOffset[0], 0.5f);
  EXPECT_FLOAT_EQ(r.shaderOffset[1], 0.5f);
  ExpectScissor(r, 0, 0, 100, 50);

  image_.SetWord(dw::kWindowOffset, 16 | (0x7FFFu - 7) << 16);  // (16, -8)
  r = Compute();
  EXPECT_FLOAT_EQ(r.shaderOffset[0], 0.5f) << "the offset counts only when the mode word enables it";
  image_.SetWord(dw::kModeControl, 1u << 16);
  r = Compute();
  EXPECT_FLOAT_EQ(r.shaderOffset[0], 16.5f);
  EXPECT_FLOAT_EQ(r.shaderOffset[1], -7.5f);
  // Moved by (16, -8), 0..100 becomes 16..116 and 0..50 becomes -8..42, whose top is clamped to 0.
  ExpectScissor(r, 16, 0, 116, 42);
}

TEST_F(ViewportTest, TheOneSelectedTileMovesTheViewportAndClipsTheScissor) {
  Transform(640, 640, -360, 360);
  Scissor(0, 0, 1280, 720);
  Targets(1280, 720);
  const TileRect rects[2] = {{0, 0, 1280, 360}, {0, 360, 1280, 720}};
  // Bits 2 and 3 select tile 1. Its top of 360 is added to the viewport's y and moves the scissor
  // to 360..1080, which the tile then cuts to 360..720.
  ViewportRecord r = Compute({0b1100, rects, 2});
  ExpectViewport(r, 0.5f, 360.5f, 1280, 720);
  EXPECT_FLOAT_EQ(r.tileOrigin[0], 0);
  EXPECT_FLOAT_EQ(r.tileOrigin[1], 360);
  ExpectScissor(r, 0, 360, 1280, 720);

  image_.SetWord(dw::kTilePredication, 0b0011);  // the device predicates tile 0 only: none selected
  r = Compute({0b1100, rects, 2});
  ExpectViewport(r, 0.5f, 0.5f, 1280, 720);
  EXPECT_FLOAT_EQ(r.tileOrigin[1], 0);
  r = Compute({~0u, rects, 2});  // tile 0 alone through the device's word
  EXPECT_FLOAT_EQ(r.tileOrigin[1], 0);
  ExpectScissor(r, 0, 0, 1280, 360);
  // A zero word counts as all bits set, so the mask passed in decides alone.
  image_.SetWord(dw::kTilePredication, 0);
  r = Compute({~0u, rects, 2});  // both selected: no tile
  ExpectScissor(r, 0, 0, 1280, 720);
  r = Compute({0b1100, rects, 1});  // a single rectangle is no tiling
  ExpectScissor(r, 0, 0, 1280, 720);

  // A transform wider than the requested size is not moved by the tile's
  // origin, but the tile still clips the scissor and stays the origin the
  // shaders read.
  Transform(700, 640, -360, 360);
  r = Compute({0b1100, rects, 2});
  // 1400 exceeds the requested 1280 by more than half a pixel, so x is 640.5 - 700 and y stays at
  // 0.5.
  ExpectViewport(r, -59.5f, 0.5f, 1400, 720);
  EXPECT_FLOAT_EQ(r.tileOrigin[0], 0);
  EXPECT_FLOAT_EQ(r.tileOrigin[1], 360);
  ExpectScissor(r, 0, 360, 1280, 720);
}

TEST_F(ViewportTest, TheScissorIsClampedToTheTargetBeforeScaling) {
  Transform(1, 0, 1, 0, 0);
  Scissor(0, 0, 8191, 8191);
  Targets(640, 360);
  ExpectScissor(Compute(), 0, 0, 640, 360);
  Targets(640, 360, 3);  // 2x
  const ViewportRecord r = Compute();
  ExpectScissor(r, 0, 0, 1280, 720);
  ExpectViewport(r, 0, 0, 1280, 720);
  Scissor(700, 400, 8191, 8191);  // entirely outside: empty at the edge
  ExpectScissor(Compute(), 1280, 720, 1280, 720);
}

TEST_F(ViewportTest, AScissorAtTheRequestedSizeCoversASurfaceThatGrewLarger) {
  Transform(1, 0, 1, 0, 0);
  Scissor(0, 0, 640, 360);
  Targets(1280, 720, 0, 640, 360);
  // The right edge 640 reaches the requested width and is stretched to 1280; in the next case 320
  // does not reach it and stays, while 360 still becomes 720.
  ExpectScissor(Compute(), 0, 0, 1280, 720);
  Scissor(0, 0, 320, 360);
  ExpectScissor(Compute(), 0, 0, 320, 720);
}

TEST_F(ViewportTest, RenderScaleAndDepthRange) {
  Transform(640, 640, -360, 360, 0x3F, 2.0f, -0.5f);
  Scissor(0, 0, 1280, 720);
  Targets(1280, 720, 1);  // 2/3
  const ViewportRecord r = Compute();
  const float factor = 2.0f / 3.0f;
  ExpectViewport(r, 0.5f * factor, 0.5f * factor, 1280 * factor, 720 * factor);
  // The offset -0.5 and the sum 1.5 are each clamped into 0..1.
  EXPECT_FLOAT_EQ(r.depthRange[0], 0);
  EXPECT_FLOAT_EQ(r.depthRange[1], 1);
  // 1280 * 2 / 3 is 853.33, rounded to the nearest pixel.
  ExpectScissor(r, 0, 0, 853, 480);
}

TEST_F(ViewportTest, TheMemoAnswersOnlyForTheSameInputs) {
  Transform(640, 640, -360, 360);
  Scissor(0, 0, 1280, 720);
  Targets(1280, 720);
  const ViewportRecord first = Compute();
  const ViewportRecord again = Compute();
  EXPECT_EQ(std::memcmp(&first, &again, sizeof(first)), 0);
  // From here each step changes one kind of input (transform, setting, then target scale), and a
  // stale record would not match the expected viewport.
  Transform(320, 320, -180, 180);
  ExpectViewport(Compute(), 0.5f, 0.5f, 640, 360);
  SetHalfPixel(false);
  ExpectViewport(Compute(), 0, 0, 640, 360);
  Targets(1280, 720, 3);
  ExpectViewport(Compute(), 0, 0, 1280, 720);
}

}  // namespace
}  // namespace pavik::gpu
