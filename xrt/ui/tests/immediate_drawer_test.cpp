/*
 * Pins how a draw's scissor, given in the coordinate space passed to Begin, turns into whole
 * pixels of the render target. A table drives the conversion through Begin, Scissor and End, with
 * a new drawer for each row. A second test calls Scissor before Begin and after End, where it must
 * report that nothing is left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording_immediate_drawer.h"

namespace xrt::ui {
namespace {

using testing::RecordingImmediateDrawer;

TEST(ImmediateDrawerTest, ScissorsAreScaledToTheRenderTargetAndClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Edges scale by target size over coordinate size: with 2560 over 1280, left 10 and right 110
  // become 20 and 220, so the width is 200. Fractions round outwards: 10.5 to 20.25 covers pixels
  // 10 up to 21, a width of 11.
  const struct {
    const char* what;
    uint32_t target_width, target_height;
    float coordinate_width, coordinate_height;
    bool scissor;
    float left, top, right, bottom;
    bool kept;
    int32_t x, y;
    uint32_t width, height;
  } cases[] = {
      {"same size", 1280, 720, 1280, 720, true, 10, 20, 110, 220, true, 10, 20, 100, 200},
      {"twice the pixels", 2560, 1440, 1280, 720, true, 10, 20, 110, 220, true, 20, 40, 200, 400},
      {"fractions widen to whole pixels", 1280, 720, 1280, 720, true, 10.5f, 20.5f, 20.25f, 30.75f,
       true, 10, 20, 11, 11},
      {"clamped to the target", 1280, 720, 1280, 720, true, -50, -10, 2000, 900, true, 0, 0, 1280,
       720},
      {"outside the target", 1280, 720, 1280, 720, true, 1300, 10, 1400, 20, false, 0, 0, 0, 0},
      {"empty", 1280, 720, 1280, 720, true, 100, 100, 100, 200, false, 0, 0, 0, 0},
      {"inverted", 1280, 720, 1280, 720, true, 200, 100, 100, 200, false, 0, 0, 0, 0},
      {"no scissor is the whole target", 800, 600, 1280, 720, false, 0, 0, 0, 0, true, 0, 0, 800,
       600},
      {"NaN edges leave nothing", 1280, 720, 1280, 720, true, nan, nan, nan, nan, false, 0, 0, 0,
       0},
      {"zero-sized coordinate space", 1280, 720, 0, 0, true, 0, 0, 10, 10, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    RecordingImmediateDrawer drawer;
    UIDrawContext context(nullptr, c.target_width, c.target_height);
    drawer.Begin(context, c.coordinate_width, c.coordinate_height);
    ImmediateDraw draw;
    draw.scissor = c.scissor;
    draw.scissor_left = c.left;
    draw.scissor_top = c.top;
    draw.scissor_right = c.right;
    draw.scissor_bottom = c.bottom;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(drawer.Scissor(draw, x, y, width, height), c.kept) << c.what;
    // For a refused scissor only the return value is checked, so callers can't count on what the
    // four outputs hold then.
    if (c.kept) {
      EXPECT_EQ(x, c.x) << c.what;
      EXPECT_EQ(y, c.y) << c.what;
      EXPECT_EQ(width, c.width) << c.what;
      EXPECT_EQ(height, c.height) << c.what;
    }
    drawer.End();
  }
}

TEST(ImmediateDrawerTest, NothingIsKeptOutsideBeginAndEnd) {
  RecordingImmediateDrawer drawer;
  ImmediateDraw draw;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  EXPECT_FALSE(drawer.Scissor(draw, x, y, width, height));
  UIDrawContext context(nullptr, 640, 480);
  drawer.Begin(context, 640, 480);
  drawer.End();
  // End has to drop the target and coordinate sizes that Begin set, or this would still scale
  // against 640 by 480.
  EXPECT_FALSE(drawer.Scissor(draw, x, y, width, height));
}

}  // namespace
}  // namespace xrt::ui
