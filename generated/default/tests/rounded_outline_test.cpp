/*
 * Calls DrawRoundedOutline on emulated guest memory and checks the vertices it writes and the
 * device calls it makes. The fixture fills in the settings and globals and replaces the device
 * calls and memcpy with logging hooks. The BeginVertices hook hands out one shared buffer, memcpy
 * fills it, and the EndVertices hook reads it back into draws_, so a draw is recorded correctly
 * only when the three run in that order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "generated/default/graphics/rounded_outline.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

using Vertex = std::array<float, 3>;

struct OutlineDraw {
  uint32_t type;
  std::vector<Vertex> vertices;
};

// The third float of a vertex on the quad's own edge; vertices on the outer rim carry 0 there.
constexpr float kInner = 0.75f;

class RoundedOutlineTest : public DrawingLayerTest {
 protected:
  RoundedOutlineTest() {
    settings_ = SeedScreenEffectSettings();
    SetWord(sym::ScreenEffectSettingsPtr, settings_);
    SetOutline(1, 1);
    SetFloat(sym::OutlineWidth, 4.0f);
    // A step of pi / 10 is 18 degrees, so five steps sweep the quarter turn of one corner.
    SetFloat(sym::OutlineCornerStep, std::numbers::pi_v<float> / 10.0f);
    SetFloat(sym::OutlineInnerShade, kInner);
    const float directions[4][2] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};
    const DataSymbol names[4] = {sym::OutlineTopDirection, sym::OutlineBottomDirection, sym::OutlineLeftDirection,
                                 sym::OutlineRightDirection};
    for (int i = 0; i < 4; ++i) {
      SetFloat(names[i], directions[i][0]);
      Poke<float>(Addr(names[i]) + 4, directions[i][1]);
    }
    // The outline's format: 12 bytes a vertex.
    format_ = Alloc(12);
    Poke<uint32_t>(format_ + 4, 12);
    SetWord(sym::PositionScalarFormat, format_);
    // The two handles differ so that the log tells them apart: 0x8100 prints as 33024 and 0x8200
    // as 33280.
    SetWord(sym::VertexShaderTable, 0x8100, 18);
    SetWord(sym::PixelShaderTable, 0x8200, 18);
    // Room for the largest draw, a fan of one centre and six rim points; a strip needs only four
    // vertices.
    space_ = Alloc(7 * 12);

    Log(sym::D3DDevice_SetVertexShader, 2);
    Log(sym::D3DDevice_SetPixelShader, 2);
    Log(sym::D3DDevice_SetTexture, 4);
    // r4 carries the primitive type and r5 the vertex count; r3 returns the space, or 0 when a
    // test has set no_space_.
    Log(sym::D3DDevice_BeginVertices, 4, [this](PPCContext& ctx) {
      open_ = {static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)};
      ctx.r3 = no_space_ ? 0 : space_;
    });
    Log(sym::D3DDevice_EndVertices, 1, [this](PPCContext&) {
      OutlineDraw draw{open_.first, {}};
      for (uint32_t i = 0; i < open_.second; ++i) {
        draw.vertices.push_back({Peek<float>(space_ + 12 * i), Peek<float>(space_ + 12 * i + 4),
                                 Peek<float>(space_ + 12 * i + 8)});
      }
      draws_.push_back(draw);
    });
    // The bytes must really move here, or EndVertices would read stale vertices. r3 is left alone
    // because memcpy returns its destination.
    Log(sym::memcpy, 3, [this](PPCContext& ctx) {
      for (uint32_t i = 0; i < static_cast<uint32_t>(ctx.r5); ++i) {
        Poke<uint8_t>(static_cast<uint32_t>(ctx.r3) + i, Peek<uint8_t>(static_cast<uint32_t>(ctx.r4) + i));
      }
    });
  }

  void SetOutline(uint32_t outline, uint32_t effects) {
    Poke<uint32_t>(settings_ + EffectField(offsetof(ScreenSettings, flag_a)), outline);
    Poke<uint32_t>(settings_ + EffectField(offsetof(ScreenSettings, flag_b)), effects);
  }
  // Corners come as top left, top right, bottom left, bottom right, 16 bytes each. The NaN in u
  // and v would spread through arithmetic and fail the vertex comparisons.
  uint32_t Quad(std::array<std::array<float, 2>, 4> corners) {
    const uint32_t quad = Alloc(sizeof(ScreenQuad));
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<float>(quad + 16 * i, corners[i][0]);
      Poke<float>(quad + 16 * i + 4, corners[i][1]);
      Poke<uint32_t>(quad + 16 * i + 8, 0x7FC00000);  // u and v are never read
      Poke<uint32_t>(quad + 16 * i + 12, 0x7FC00000);
    }
    return quad;
  }

  uint32_t settings_ = 0;
  uint32_t format_ = 0;
  uint32_t space_ = 0;
  bool no_space_ = false;
  std::pair<uint32_t, uint32_t> open_;
  std::vector<OutlineDraw> draws_;
};

TEST_F(RoundedOutlineTest, FourStripsThenFourFansWithTheOutlineShaders) {
  Call(sym::DrawRoundedOutline, Quad({{{10, 20}, {110, 20}, {10, 80}, {110, 80}}}));
  ASSERT_GE(events_.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(events_.begin(), events_.begin() + 3),
              ElementsAre("SetVertexShader(dev,33024)", "SetPixelShader(dev,33280)", "SetTexture(dev,0,0,2147483648)"));
  ASSERT_EQ(draws_.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(draws_[i].type, 6u);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(draws_[i].type, 5u);
  EXPECT_THAT(EventsOf("BeginVertices"), ElementsAre("BeginVertices(dev,6,4,12)", "BeginVertices(dev,6,4,12)",
                                                     "BeginVertices(dev,6,4,12)", "BeginVertices(dev,6,4,12)",
                                                     "BeginVertices(dev,5,7,12)", "BeginVertices(dev,5,7,12)",
                                                     "BeginVertices(dev,5,7,12)", "BeginVertices(dev,5,7,12)"));
  // The top strip: the edge moved up by the width, then the edge itself.
  EXPECT_THAT(draws_[0].vertices, ElementsAre(Vertex{10, 16, 0}, Vertex{110, 16, 0}, Vertex{10, 20, kInner},
                                              Vertex{110, 20, kInner}));
  EXPECT_THAT(draws_[1].vertices, ElementsAre(Vertex{10, 84, 0}, Vertex{110, 84, 0}, Vertex{10, 80, kInner},
                                              Vertex{110, 80, kInner}));
  // The side strips move x instead, 10 - 4 = 6 on the left and 110 + 4 = 114 on the right, and run
  // from top to bottom.
  EXPECT_THAT(draws_[2].vertices, ElementsAre(Vertex{6, 20, 0}, Vertex{6, 80, 0}, Vertex{10, 20, kInner},
                                              Vertex{10, 80, kInner}));
  EXPECT_THAT(draws_[3].vertices, ElementsAre(Vertex{114, 20, 0}, Vertex{114, 80, 0}, Vertex{110, 20, kInner},
                                              Vertex{110, 80, kInner}));
}

TEST_F(RoundedOutlineTest, ACornerFanTurnsItsDirectionByFiveSteps) {
  Call(sym::DrawRoundedOutline, Quad({{{10, 20}, {110, 20}, {10, 80}, {110, 80}}}));
  ASSERT_EQ(draws_.size(), 8u);
  // Corner 0 from the left direction (-1, 0).
  const std::vector<Vertex>& fan = draws_[4].vertices;
  EXPECT_EQ(fan[0], (Vertex{10, 20, kInner}));
  const float k = std::numbers::pi_v<float> / 10.0f;
  // Six rim points make five steps. Point 0 is (6, 20), the outer top end of the left strip, and
  // point 5 is about (10, 16), the outer left end of the top strip, so the fan fills the gap
  // between them.
  for (uint32_t i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * k;
    // Sine and cosine are taken in double and then narrowed, since the exact comparison below
    // leaves no room for a rounding difference.
    const float co = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float si = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float rx = -co;  // fma(-1, co, -(si x 0))
    const float ry = si * -1.0f;
    EXPECT_EQ(fan[i + 1], (Vertex{10.0f + 4.0f * rx, 20.0f + 4.0f * ry, 0.0f})) << i;
  }
  // The last step has turned a quarter toward the top.
  EXPECT_NEAR(fan[6][0], 10.0f, 1e-5f);
  EXPECT_NEAR(fan[6][1], 16.0f, 1e-5f);
}

TEST_F(RoundedOutlineTest, ADegenerateQuadStillDrawsEightBandsRoundOnePoint) {
  // The offset follows the stored direction, not the edge, so an edge of no length still moves: 5
  // - 4 = 1.
  Call(sym::DrawRoundedOutline, Quad({{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}));
  ASSERT_EQ(draws_.size(), 8u);
  EXPECT_THAT(draws_[0].vertices, ElementsAre(Vertex{5, 1, 0}, Vertex{5, 1, 0}, Vertex{5, 5, kInner},
                                              Vertex{5, 5, kInner}));
}

struct SwitchCase {
  uint32_t outline;
  uint32_t effects;
};

class OutlineSwitches : public RoundedOutlineTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(OutlineSwitches, EitherOffDrawsNothingAtAll) {
  SetOutline(GetParam().outline, GetParam().effects);
  Call(sym::DrawRoundedOutline, Quad({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}));
  EXPECT_TRUE(events_.empty());
}

// These are the three combinations with at least one switch off; the fixture's default has both
// on.
INSTANTIATE_TEST_SUITE_P(Switches, OutlineSwitches,
                         ::testing::Values(SwitchCase{0, 1}, SwitchCase{1, 0}, SwitchCase{0, 0}));

TEST_F(RoundedOutlineTest, WithoutVertexSpaceNothingIsCopiedOrDrawn) {
  no_space_ = true;
  Call(sym::DrawRoundedOutline, Quad({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}));
  // A refused request does not end the routine: it still asks for space for each of the eight
  // bands.
  EXPECT_EQ(EventsOf("BeginVertices").size(), 8u);
  EXPECT_TRUE(EventsOf("memcpy").empty());
  EXPECT_TRUE(EventsOf("EndVertices").empty());
}

}  // namespace
}  // namespace orvane::main_image
