/*
 * Checks how TextureFont_DrawGlyph turns a character code into one textured quad. The fixture lays
 * out a draw context and a two-page font in guest memory and registers doubles for the two
 * routines around the drawing: LoadFontDefinition answers with the glyph record a test has chosen,
 * and DrawQuads copies what it receives into drawn_. A test sets the glyph or the lookup's result,
 * calls Draw and then reads drawn_.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/primitives.h"
#include "generated/default/graphics/texture_resources.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/font.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kDrawTarget = 0x40001000;
// The values differ so that the texture word of a quad tells which page was picked.
constexpr uint32_t kPageTextures[] = {0x5000, 0x6000};

struct Glyph {
  // Page 1 is the second entry of the list, so a lookup that ignored the index would show texture
  // 0x5000 instead of 0x6000.
  uint32_t page = 1;
  float x = 12, y = 34, width = 10, height = 20;
};

// What one quad drawing received.
struct DrawnQuad {
  uint32_t target;
  uint32_t texture, mode;
  float width, height, left, top;
  std::array<float, 4> xs, ys;
  std::array<uint32_t, 4> colours;
};

class GlyphDrawingTest : public MainImageTest {
 protected:
  GlyphDrawingTest() {
    const uint32_t dc = Alloc(sizeof(DrawContext));
    Poke<uint32_t>(dc + offsetof(DrawContext, draw_target), kDrawTarget);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), dc);

    font_ = Alloc(sizeof(Font));
    const uint32_t pages = Alloc(4 * std::size(kPageTextures));
    for (uint32_t i = 0; i < std::size(kPageTextures); ++i) {
      const uint32_t page = Alloc(sizeof(TextureResource));
      Poke<uint32_t>(page + offsetof(TextureResource, surface), kPageTextures[i]);
      Poke<uint32_t>(pages + 4 * i, page);
    }
    // The list is held as a first pointer and one past the last: two 4-byte entries put the end at
    // pages + 8, which makes 2 the first page index outside it.
    Poke<uint32_t>(font_ + offsetof(Font, pages) + offsetof(GuestVector, first), pages);
    Poke<uint32_t>(font_ + offsetof(Font, pages) + offsetof(GuestVector, last), pages + 4 * std::size(kPageTextures));

    RegisterRoutine(ThisImage(), sym::LoadFontDefinition, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), font_);
      looked_up_.push_back(uint32_t(ctx.r4));
      const auto record = uint32_t(ctx.r5);
      Poke<uint32_t>(record, glyph_.page);
      Poke<float>(record + 4, glyph_.x);
      Poke<float>(record + 8, glyph_.y);
      Poke<float>(record + 12, glyph_.width);
      Poke<float>(record + 16, glyph_.height);
      // The record is filled whatever the result is, so a test with a failing lookup shows that
      // the result decides, not an empty record.
      ctx.r3 = found_;
    });
    RegisterRoutine(ThisImage(), sym::DrawQuads, [this](PPCContext& ctx, uint8_t*) {
      const auto q = uint32_t(ctx.r4);
      DrawnQuad d{uint32_t(ctx.r3), Peek<uint32_t>(q), Peek<uint32_t>(q + 4), Peek<float>(q + 8),
                  Peek<float>(q + 12), Peek<float>(q + 16), Peek<float>(q + 20), {}, {}, {}};
      // The corners follow the six header words, 12 bytes each as x, y and colour: corner 3 starts
      // at 24 + 36 = 60.
      for (uint32_t k = 0; k < 4; ++k) {
        d.xs[k] = Peek<float>(q + 24 + 12 * k);
        d.ys[k] = Peek<float>(q + 28 + 12 * k);
        d.colours[k] = Peek<uint32_t>(q + 32 + 12 * k);
      }
      drawn_.push_back(d);
    });
  }

  // Scale and colour are read from the font, so they must be in place before the call. drawn_
  // holds the latest call's quads, while looked_up_ keeps growing.
  void Draw(float x, float y, float scale, uint32_t colour, uint32_t code = 'A') {
    Poke<float>(font_ + offsetof(Font, scale), scale);
    Poke<uint32_t>(font_ + offsetof(Font, base) + offsetof(FontBase, colour), colour);
    drawn_.clear();
    Call(sym::TextureFont_DrawGlyph, font_, ByValue<Vec2>{MakeVec2(x, y)}, code);
  }

  uint32_t font_ = 0;
  Glyph glyph_;
  uint32_t found_ = 1;
  std::vector<uint32_t> looked_up_;
  std::vector<DrawnQuad> drawn_;
};

TEST_F(GlyphDrawingTest, DrawsTheGlyphAsOneScaledQuad) {
  struct Case {
    const char* name;
    float scale;
    std::array<float, 4> xs, ys;
  };
  const float x = 100, y = 50;  // glyph 10 x 20
  // Corners run top left, top right, bottom right, bottom left. At scale 2 the right edge is 100 +
  // 10 * 2 = 120 and the lower edge 50 + 20 * 2 = 90.
  for (const Case& test : {
           Case{"scale 1", 1, {100, 110, 110, 100}, {50, 50, 70, 70}},
           Case{"scale 2", 2, {100, 120, 120, 100}, {50, 50, 90, 90}},
           Case{"scale 0 collapses to the pen", 0, {100, 100, 100, 100}, {50, 50, 50, 50}},
           Case{"a negative scale mirrors", -1, {100, 90, 90, 100}, {50, 50, 30, 30}},
       }) {
    SCOPED_TRACE(test.name);
    Draw(x, y, test.scale, 0x11223344, 0x3042);
    ASSERT_EQ(drawn_.size(), 1u);
    const DrawnQuad& d = drawn_[0];
    EXPECT_EQ(d.target, kDrawTarget);
    EXPECT_EQ(d.texture, kPageTextures[1]);
    EXPECT_EQ(d.mode, 0u);
    // The glyph's rectangle on its page stays unscaled in every case; scale moves the corners
    // alone.
    EXPECT_EQ(d.width, 10);
    EXPECT_EQ(d.height, 20);
    EXPECT_EQ(d.left, 12);
    EXPECT_EQ(d.top, 34);
    EXPECT_EQ(d.xs, test.xs);
    EXPECT_EQ(d.ys, test.ys);
    // The colour's low byte moves to the top and the other three shift down: 0x11223344 becomes
    // 0x44112233 at all four corners.
    EXPECT_EQ(d.colours, (std::array<uint32_t, 4>{0x44112233, 0x44112233, 0x44112233, 0x44112233}));
  }
  EXPECT_EQ(looked_up_.back(), 0x3042u);
}

TEST_F(GlyphDrawingTest, TheFarCornerIsOneFusedMultiplyAdd) {
  // (1 + 2^-23)^2 - (1 + 2^-22) is 2^-46: rounding the product to single
  // precision first would give 0.
  const float u = std::bit_cast<float>(0x3F800001u);  // 1 + 2^-23
  const float pen = -std::bit_cast<float>(0x3F800002u);  // -(1 + 2^-22)
  glyph_.width = u;
  glyph_.height = u;
  // With u as both size and scale, the far edge is u * u + pen on each axis.
  Draw(pen, pen, u, 0xFFFFFFFF);
  ASSERT_EQ(drawn_.size(), 1u);
  const float expected = std::bit_cast<float>(0x28800000u);  // 2^-46
  EXPECT_EQ(drawn_[0].xs[1], expected);
  EXPECT_EQ(drawn_[0].ys[2], expected);
}

TEST_F(GlyphDrawingTest, DrawsNothingWithoutAGlyphOrItsPage) {
  struct Case {
    const char* name;
    uint32_t found;  // the lookup's result: only its low byte counts
    uint32_t page;
    bool trap;
  };
  for (const Case& test : {
           Case{"no glyph for the code", 0, 0, false},
           Case{"a result whose low byte is 0", 0x100, 0, false},
           Case{"the page just past the list", 1, 2, true},
           Case{"a page index from far outside", 1, 0xFFFFFFFF, true},
       }) {
    SCOPED_TRACE(test.name);
    found_ = test.found;
    glyph_.page = test.page;
    // Without this, the trap line of the third case would still be in the log and satisfy the
    // fourth.
    log().Clear();
    Draw(0, 0, 1, 0xFFFFFFFF);
    EXPECT_TRUE(drawn_.empty());
    EXPECT_EQ(log().Contains("trap"), test.trap);
  }
}

}  // namespace
}  // namespace orvane::main_image
