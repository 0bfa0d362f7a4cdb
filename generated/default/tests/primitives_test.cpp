/*
 * Calls the guest's drawing primitives and compares what reaches the host: events_ lists the state
 * changes and draws in order, and draws_ holds the vertices. The draw target caches the texture
 * and blend state it last sent, so what a primitive sends depends on the calls before it. Tests of
 * that state therefore begin with SetDrawStates, which puts the caches in a known state, and clear
 * the recorded events before the call under test. Coordinates and colours are compared exactly,
 * including float rounding.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#include "generated/default/graphics/primitives.h"
#include "generated/default/tests/drawing_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

const std::string kPending = std::to_string(0x80000000u);

class PrimitivesTest : public DrawingTest {
 protected:
  PrimitivesTest() {
    record_ = Alloc(sizeof(TextureRecord));
    Poke<int32_t>(record_, 256);
    Poke<int32_t>(record_ + 4, 128);
    Poke<uint32_t>(record_ + 8, kTexture);
  }

  // The source rectangle is stored as width, height, left, top, unlike the parameter order. With
  // the 256 by 128 texture record the defaults give u from 64 / 256 = 0.25 to 128 / 256 = 0.5, and
  // v from 32 / 128 = 0.25 to 64 / 128 = 0.5. The corners run clockwise from the top left.
  uint32_t Quad(uint32_t mode, float left = 64, float top = 32, float width = 64, float height = 32) {
    const uint32_t q = Alloc(sizeof(TexturedQuad));
    Poke<uint32_t>(q, record_);
    Poke<uint32_t>(q + 4, mode);
    const float source[4] = {width, height, left, top};
    for (uint32_t i = 0; i < 4; ++i) Poke<float>(q + 8 + 4 * i, source[i]);
    const float xs[4] = {10, 20, 20, 10};
    const float ys[4] = {30, 30, 40, 40};
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<float>(q + 24 + 12 * i, xs[i]);
      Poke<float>(q + 28 + 12 * i, ys[i]);
      Poke<uint32_t>(q + 32 + 12 * i, 0x80102030 + i);
    }
    return q;
  }
  void DrawQuad(uint32_t mode) { Call(sym::DrawTarget_DrawTexturedQuad, dt_, Quad(mode)); }
  uint32_t ColourQuad(uint32_t mode) {
    const uint32_t q = Alloc(sizeof(ColorQuad));
    Poke<uint32_t>(q, mode);
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<float>(q + 4 + 12 * i, float(i));
      Poke<float>(q + 8 + 12 * i, float(2 * i));
      Poke<uint32_t>(q + 12 + 12 * i, 0xFF000000 + i);
    }
    return q;
  }
  bool BlendSent() {
    for (const std::string& e : events_) {
      if (e.starts_with("SrcBlend")) return true;
    }
    return false;
  }
  std::vector<uint32_t> ColoursOf(const DrawCall& draw) {
    std::vector<uint32_t> out;
    for (const HostVertex& v : draw.vertices) out.push_back(v.colour);
    return out;
  }
  // A pair of floats travels to the guest in one 64-bit argument, the first float in the high
  // half.
  uint64_t Bits(float a, float b) { return uint64_t{std::bit_cast<uint32_t>(a)} << 32 | std::bit_cast<uint32_t>(b); }

  static constexpr uint32_t kTexture = 0x4000D000;
  uint32_t record_ = 0;
};

TEST_F(PrimitivesTest, DrawStatesResetTheCachesAndEnableAlphaBlending) {
  Poke<uint32_t>(dt_ + 0x1E8, kTexture);
  Poke<uint32_t>(dt_ + 0x1FC, 7);
  Poke<uint32_t>(dt_ + 0x204, 7);
  Call(sym::DrawTarget_SetDrawStates, dt_);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1F8), 0x20u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1FC), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x200), 32u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x204), 0u);
  EXPECT_THAT(events_, ElementsAre("SrcBlend(10)", "DestBlend(20)", "MagFilter(0,1)", "MinFilter(0,1)",
                                   "MagFilter(0,1)", "MinFilter(0,1)", "SetTexture(0,0," + kPending + ")",
                                   "AlphaRef(0)", "AlphaTestEnable(1)", "AlphaFunc(4)", "SrcBlend(6)",
                                   "DestBlend(7)", "AlphaBlendEnable(1)"));
}

// Which quads resend the blend factors, after the draw states were set.
TEST_F(PrimitivesTest, BlendFactorsFollowTheCachedWord) {
  struct Case {
    std::vector<uint32_t> modes;  // drawn before the last one
    uint32_t last;
    bool sent;
  };
  // Whether factors go out depends on the state left by earlier quads, not on the mode alone. Mode
  // 0 sends them again after mode 0 but not after mode 2, and a mode 10 quad in between does not
  // change that. A first mode 1 after mode 2 sends its own, and a second one does not.
  for (const Case& test : {Case{{0}, 0, true}, Case{{}, 3, true}, Case{{2}, 0, false}, Case{{2}, 1, true},
                           Case{{2, 1}, 1, false}, Case{{2, 10}, 0, false}}) {
    SCOPED_TRACE(::testing::PrintToString(test.modes) + " then " + std::to_string(test.last));
    Call(sym::DrawTarget_SetDrawStates, dt_);
    for (uint32_t mode : test.modes) DrawQuad(mode);
    events_.clear();
    DrawQuad(test.last);
    EXPECT_EQ(BlendSent(), test.sent);
  }
}

TEST_F(PrimitivesTest, TexturedQuadTakesCoordinatesFromTheSourceRectangle) {
  DrawQuad(0);
  ASSERT_THAT(draws_, SizeIs(1));
  EXPECT_EQ(draws_[0].primitive, 5u);
  // Positions move by half a pixel towards the top left, so x 10 becomes 9.5; u and v are not
  // shifted.
  EXPECT_THAT(draws_[0].vertices,
              ElementsAre(HostVertex{9.5f, 29.5f, 0, 0x80102030, 0.25f, 0.25f},
                          HostVertex{19.5f, 29.5f, 0, 0x80102031, 0.5f, 0.25f},
                          HostVertex{19.5f, 39.5f, 0, 0x80102032, 0.5f, 0.5f},
                          HostVertex{9.5f, 39.5f, 0, 0x80102033, 0.25f, 0.5f}));
}

TEST_F(PrimitivesTest, FarEdgesAddTwoRoundedQuotients) {
  Poke<int32_t>(record_, 3);
  Poke<int32_t>(record_ + 4, 7);
  Call(sym::DrawTarget_DrawTexturedQuad, dt_, Quad(0, 1, 2, 1, 3));
  // The far edge is size / texture size plus origin / texture size, each quotient rounded before
  // the sum. Dividing the sum once may round differently, so the expected value is built the same
  // way: v is 3/7 + 2/7, not 5/7.
  const float u = 1.0f / 3.0f + 1.0f / 3.0f;
  const float v = 3.0f / 7.0f + 2.0f / 7.0f;
  EXPECT_EQ(draws_[0].vertices[2].u, u);
  EXPECT_EQ(draws_[0].vertices[2].v, v);
}

TEST_F(PrimitivesTest, QuadWithoutATextureRecordDrawsNothing) {
  const uint32_t q = Quad(0);
  // A null record must stop the quad before it sends any state, which is why the event list has to
  // be empty too.
  Poke<uint32_t>(q, 0);
  Call(sym::DrawTarget_DrawTexturedQuad, dt_, q);
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(draws_, IsEmpty());
}

TEST_F(PrimitivesTest, TexturedQuadsAlwaysBindAndUntexturedDrawsUnbindOnce) {
  Call(sym::DrawTarget_SetDrawStates, dt_);
  events_.clear();
  DrawQuad(0);
  DrawQuad(0);
  Call(sym::DrawTarget_DrawColorQuad, dt_, ColourQuad(0));
  Call(sym::DrawTarget_DrawColorQuad, dt_, ColourQuad(0));
  std::vector<std::string> textures;
  for (const std::string& e : events_) {
    if (e.starts_with("SetTexture")) textures.push_back(e);
  }
  const std::string bind = "SetTexture(0," + std::to_string(kTexture) + "," + kPending + ")";
  // The second textured quad binds the same texture again. The first colour quad finds a texture
  // in the cache, unbinds it and stores 0; the second finds 0 and sends nothing.
  EXPECT_THAT(textures, ElementsAre(bind, bind, "SetTexture(0,0," + kPending + ")"));
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), 0u);
}

TEST_F(PrimitivesTest, SubtractiveQuadInvertsAddsAndInvertsBack) {
  Call(sym::DrawTarget_SetDrawStates, dt_);
  Call(sym::DrawTarget_DrawColorQuad, dt_, ColourQuad(0));
  Poke<uint32_t>(dt_ + 0x200, 0);
  events_.clear();
  draws_.clear();
  DrawQuad(10);
  const std::string bind = "SetTexture(0," + std::to_string(kTexture) + "," + kPending + ")";
  const std::string unbind = "SetTexture(0,0," + kPending + ")";
  // Mode 10 subtracts in three passes: invert the target, add the quad, invert again, or 1 - ((1 -
  // d) + s) = d - s. With d 0.75 and s 0.25 the target goes to 0.25, 0.5 and 0.5. The texture is
  // bound for the middle pass alone, since the outer ones draw plain white, and factors 6 and 7
  // come back at the end.
  EXPECT_THAT(events_, ElementsAre("MagFilter(0,1)", "MinFilter(0,1)", "SrcBlend(9)", "DestBlend(0)",
                                   "DrawVerticesUP(4)", "SrcBlend(6)", "DestBlend(1)", bind, "DrawVerticesUP(4)",
                                   "SrcBlend(9)", "DestBlend(0)", unbind, "DrawVerticesUP(4)", "SrcBlend(6)",
                                   "DestBlend(7)", "MagFilter(0,1)", "MinFilter(0,1)"));
  ASSERT_THAT(draws_, SizeIs(3));
  EXPECT_THAT(ColoursOf(draws_[0]), ElementsAre(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_THAT(ColoursOf(draws_[1]), ElementsAre(0x80102030, 0x80102031, 0x80102032, 0x80102033));
  EXPECT_EQ(draws_[0].vertices[2].u, draws_[1].vertices[2].u) << "the white copies keep the coordinates";
  EXPECT_EQ(draws_[2].vertices, draws_[0].vertices);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), 0u) << "the cache is not updated";
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1F8), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x200), 32u);
}

TEST_F(PrimitivesTest, ColourShapesAreFansOfTheirCorners) {
  Call(sym::DrawTarget_DrawColorQuad, dt_, ColourQuad(0));
  const uint32_t tri = Alloc(sizeof(ColorTriangle));
  Poke<uint32_t>(tri, 7);
  for (uint32_t i = 0; i < 3; ++i) {
    Poke<float>(tri + 4 + 12 * i, 1.0f + float(i));
    Poke<float>(tri + 8 + 12 * i, 5.0f);
    Poke<uint32_t>(tri + 12 + 12 * i, 0x11223344);
  }
  events_.clear();
  Call(sym::DrawTarget_DrawColorTriangle, dt_, tri);
  // The events were cleared but draws_ was not, so the colour quad is still entry 0.
  ASSERT_THAT(draws_, SizeIs(2));
  EXPECT_EQ(draws_[0].vertices[3], (HostVertex{2.5f, 5.5f, 0, 0xFF000003, 0, 0}));
  EXPECT_THAT(draws_[1].vertices, ElementsAre(HostVertex{0.5f, 4.5f, 0, 0x11223344, 0, 0},
                                              HostVertex{1.5f, 4.5f, 0, 0x11223344, 0, 0},
                                              HostVertex{2.5f, 4.5f, 0, 0x11223344, 0, 0}));
  EXPECT_THAT(events_, ElementsAre("SrcBlend(17)", "DestBlend(27)", "DrawVerticesUP(3)")) << "row 7 of the table";
}

TEST_F(PrimitivesTest, FillRectTurnsTheColourIntoVertexOrder) {
  Call(sym::FillRect, Bits(10, 20), Bits(30, 50), uint32_t{0x11223344});
  ASSERT_THAT(draws_, SizeIs(1));
  // The lowest byte moves to the top, 0x11223344 to 0x44112233. The second pair is the opposite
  // corner, not a size: 30 and 50 give 29.5 and 49.5.
  EXPECT_THAT(draws_[0].vertices, ElementsAre(HostVertex{9.5f, 19.5f, 0, 0x44112233, 0, 0},
                                              HostVertex{29.5f, 19.5f, 0, 0x44112233, 0, 0},
                                              HostVertex{29.5f, 49.5f, 0, 0x44112233, 0, 0},
                                              HostVertex{9.5f, 49.5f, 0, 0x44112233, 0, 0}));
}

TEST_F(PrimitivesTest, FillEllipseDrawsACentreAndAClosedRim) {
  Call(sym::FillEllipse, Bits(0, 0), Bits(40, 20), uint32_t{0xFF0000FF});
  ASSERT_THAT(draws_, SizeIs(1));
  const std::vector<HostVertex>& v = draws_[0].vertices;
  // One centre plus 33 rim vertices for 32 segments, since the last rim vertex comes back to the
  // first to close the fan.
  ASSERT_THAT(v, SizeIs(34));
  EXPECT_EQ(v[0], (HostVertex{20, 10, 0, 0xFFFF0000, 0, 0})) << "not moved onto the pixel centre";
  EXPECT_EQ(v[1], (HostVertex{40, 10, 0, 0xFFFF0000, 0, 0}));
  // The last rim vertex lies at a full turn.
  const float turn = 2 * std::numbers::pi_v<float>;
  // The comparison is exact, so the steps must match the guest's: cosine in double, rounded to
  // float, times the width in float, then one fused multiply-add by 0.5 onto the centre.
  const float x = std::fma(float(std::cos(double(turn))) * 40.0f, 0.5f, 20.0f);
  const float y = std::fma(float(std::sin(double(turn))) * 20.0f, 0.5f, 10.0f);
  EXPECT_EQ(v[33].x, x);
  EXPECT_EQ(v[33].y, y);
  // Rim step k sits at index k + 1, so index 9 is step 8 of 32, a quarter turn.
  const float quarter = 8.0f * turn / 32.0f;
  EXPECT_EQ(v[9].y, std::fma(float(std::sin(double(quarter))) * 20.0f, 0.5f, 10.0f));
}

TEST_F(PrimitivesTest, EllipseBuffersThatCannotBeMadeDrawNothing) {
  struct Case {
    uint32_t segments;
    bool fail_allocation;
    size_t vertices;
  };
  // A fan needs segments + 2 vertices, so 3 gives 5. At 24 bytes a vertex, 0x0AAAAAA9 segments
  // need 0x0AAAAAAB * 24 = 0x100000008 bytes, just past 32 bits, and 0xFFFFFFFF + 2 wraps to 1.
  // Both must draw nothing instead of filling a short buffer.
  for (const Case& test : {Case{0, false, 2}, Case{3, false, 5}, Case{3, true, 0}, Case{0x0AAAAAA9, false, 0},
                           Case{0xFFFFFFFF, false, 0}}) {
    SCOPED_TRACE(test.segments);
    const uint32_t e = Alloc(sizeof(EllipseShape));
    Poke<float>(e + 12, 8);
    Poke<float>(e + 16, 8);
    Poke<uint32_t>(e + 24, test.segments);
    draws_.clear();
    {
      // Armed after the shape is allocated, so the failure hits the vertex buffer, and gone again
      // before the checks.
      std::optional<xrt::testkit::FailingAllocator> fail;
      if (test.fail_allocation) fail.emplace(1);
      Call(sym::DrawTarget_DrawEllipse, dt_, e);
    }
    if (test.vertices == 0) {
      EXPECT_THAT(draws_, IsEmpty());
    } else {
      ASSERT_THAT(draws_, SizeIs(1));
      EXPECT_THAT(draws_[0].vertices, SizeIs(test.vertices));
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
