/*
 * Checks the screen effects that run over one shared quad, the backdrop's loading and cross-fade,
 * and the layer that drives the backdrop through its states. The fixtures stack: the first logs
 * Direct3D calls and copies out each draw's vertices, and later ones add window tables, a file
 * loader double or a whole effect task. Effects rewrite the quad in place, so what one draw leaves
 * there is the input of the next. Settings, layer fields and global words are the shared state,
 * and tests write them directly to set up a single frame. The last tests run the whole chain and
 * check order and restored state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/data/file_loader.h"
#include "generated/default/graphics/backdrop_fade.h"
#include "generated/default/graphics/backdrop_layer.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/render_target.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/graphics/screen_effect_task.h"
#include "generated/default/graphics/vertex_formats.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/tests/drawing_layer_test.h"
#include "generated/default/tests/screen_effect_constants.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
// Made-up handles, distinct from the shader, surface and pattern handles set below, so that a
// logged number tells what was bound.
constexpr uint32_t kSavedTarget = 0x7000;
constexpr uint32_t kPictureTexture = 0x7400;
// Primitive types the test gives the kinds 4 and 6.
constexpr uint32_t kTypeOfKind4 = 5;
constexpr uint32_t kTypeOfKind6 = 8;

// One inline draw: what it was opened with and the vertices it got.
struct Draw {
  // Type, count and stride come from the call that opens the draw. The stride is in bytes, so a
  // draw holds count x stride / 4 floats.
  uint32_t type;
  uint32_t count;
  uint32_t stride;
  std::vector<float> floats;
};

class EffectsTest : public DrawingLayerTest {
 protected:
  // The layer here is plain guest memory and its constructor does not run. Each test therefore
  // sets the layer fields its effect reads, and the settings word is published by hand.
  EffectsTest() {
    // One buffer serves each draw in turn, so its contents last just until the next draw writes
    // its vertices.
    vertex_space_ = Alloc(0x400);
    index_space_ = Alloc(0x100);
    settings_ = SeedScreenEffectSettings();
    SetWord(sym::ScreenEffectSettingsPtr, settings_);
    layer_ = Alloc(kEffectLayerSize);

    GuestContext c = Guest();
    SeedScreenEffectConstants(c, 640.0f, 480.0f);
    for (uint32_t i = 0; i < 3; ++i) SetWord(sym::GlowSurfaces, 0x3100 + i, i);
    SetWord(sym::FullSurface, 0x3000);
    SetWord(sym::HalfSurface, 0x3010);
    SetWord(sym::PrimitiveKindTable, kTypeOfKind4, 4);
    SetWord(sym::PrimitiveKindTable, kTypeOfKind6, 6);
    for (uint32_t slot = 0; slot < kShaderSlots; ++slot) {
      // Handle = base + slot, which lets BoundSlots turn a logged handle back into its slot.
      SetWord(sym::VertexShaderTable, 0x1000 + slot, slot);
      SetWord(sym::PixelShaderTable, 0x2000 + slot, slot);
    }
    for (uint32_t p = 0; p < kPatterns; ++p) {
      SetWord(sym::PatternTextures, 0x4000 + p, p);
      // The scales 1/8 and 1/4 turn a 640 x 480 quad into 80 x 120 pattern repeats. They differ so
      // that swapped axes would show.
      Poke<float>(Addr(sym::PatternScales) + 8 * p, 1.0f / 8);
      Poke<float>(Addr(sym::PatternScales) + 8 * p + 4, 1.0f / 4);
    }
    pair_format_ = Alloc(sizeof(VertexFormatRecord));
    // One quad corner is x, y, u, v, which takes 16 bytes; the second format, of 8 bytes, is a
    // bare x, y.
    Poke<uint32_t>(pair_format_ + 4, 16);
    SetWord(sym::PositionPairFormat, pair_format_);
    const uint32_t position_format = Alloc(sizeof(VertexFormatRecord));
    Poke<uint32_t>(position_format + 4, 8);
    SetWord(sym::PositionFormat, position_format);
    // The 2-D shaders that are bound again after an effect. They appear in the logs as 21760 and
    // 21764.
    Poke<uint32_t>(gd_ + offsetof(GraphicsDevice, vertex_shader) + 4, 0x5500);
    Poke<uint32_t>(gd_ + offsetof(GraphicsDevice, pixel_shader), 0x5504);

    for (CodeSymbol symbol :
         {sym::D3DDevice_SetRenderState_ZEnable, sym::D3DDevice_SetRenderState_StencilEnable,
          sym::D3DDevice_SetRenderState_AlphaTestEnable, sym::D3DDevice_SetRenderState_AlphaRef,
          sym::D3DDevice_SetRenderState_AlphaFunc, sym::D3DDevice_SetRenderState_SrcBlend,
          sym::D3DDevice_SetRenderState_DestBlend, sym::D3DDevice_SetRenderState_AlphaBlendEnable,
          sym::D3DDevice_SetVertexDeclaration, sym::D3DDevice_SetVertexShader, sym::D3DDevice_SetPixelShader}) {
      Log(symbol, 2);
    }
    for (CodeSymbol symbol : {sym::D3DDevice_SetBlendControl, sym::D3DDevice_SetRenderTarget,
                              sym::D3DDevice_SetSamplerState_MagFilter, sym::D3DDevice_SetSamplerState_MinFilter,
                              sym::D3DDevice_SetSamplerState_MaxMipLevel, sym::D3DDevice_SetSamplerState_MipMapLodBias,
                              sym::D3DDevice_SetSamplerState_MaxAnisotropy}) {
      Log(symbol, 3);
    }
    Log(sym::D3DDevice_SetTexture, 4);
    Log(sym::D3DDevice_Resolve, 4);
    RecordViewports();
    Log(sym::D3DDevice_Clear, 2);
    Log(sym::D3DDevice_SetVertexShaderConstantF, 2);
    Log(sym::D3DDevice_GetRenderTarget, 2, [](PPCContext& ctx) { ctx.r3 = kSavedTarget; });
    Log(sym::D3DDevice_CreateTexture, 2, [this](PPCContext& ctx) { ctx.r3 = NextResource(); });
    Log(sym::DrawTarget_SetDrawStates, 1);
    // Keeps the primitive type, vertex count and stride, then returns the shared buffer for the
    // caller to fill.
    Log(sym::D3DDevice_BeginVertices, 4, [this](PPCContext& ctx) {
      draws_.push_back({uint32_t(ctx.r4), uint32_t(ctx.r5), uint32_t(ctx.r6), {}});
      ctx.r3 = vertex_space_;
    });
    // The vertices are copied when the draw closes, since at its opening the buffer still holds
    // the previous draw's data.
    Log(sym::D3DDevice_EndVertices, 1, [this](PPCContext&) {
      ASSERT_FALSE(draws_.empty());
      Draw& draw = draws_.back();
      for (uint32_t k = 0; k < draw.count * draw.stride / 4; ++k) draw.floats.push_back(Peek<float>(vertex_space_ + 4 * k));
    });
  }

  gp<EffectLayer> Layer() { return gp<EffectLayer>(layer_); }
  // settings_ points at the effect part of the record, so the offset is taken off again to reach
  // the start of ScreenSettings.
  gp<ScreenSettings> Settings() { return gp<ScreenSettings>(settings_ - kEffectSettingsOffset); }

  // The quad as the dispatcher builds it, in guest memory.
  uint32_t NewScreenQuad() {
    const uint32_t quad = Alloc(sizeof(ScreenQuad));
    // Four corners of x, y, u, v: top left, top right, bottom left, bottom right. The bottom v is
    // 0.9375 and not 1, so a test can tell whether the texture coordinates were snapped.
    const float v[16] = {0, 0, 0, 0, 640, 0, 1, 0, 0, 480, 0, 0.9375f, 640, 480, 1, 0.9375f};
    for (uint32_t k = 0; k < 16; ++k) Poke<float>(quad + 4 * k, v[k]);
    return quad;
  }
  std::vector<float> QuadFloats(uint32_t quad) {
    std::vector<float> out;
    for (uint32_t k = 0; k < 16; ++k) out.push_back(Peek<float>(quad + 4 * k));
    return out;
  }

  // The shader slots bound, in order (vertex shader binds only).
  std::vector<uint32_t> BoundSlots() const {
    // Takes the number after the 20 characters of the call's prefix: 4098 - 0x1000 is slot 2. The
    // 2-D shader 21760 is left out because it marks the return to sprite drawing, not an effect.
    std::vector<uint32_t> slots;
    for (const std::string& e : events_) {
      if (e.starts_with("SetVertexShader(dev,") && e != "SetVertexShader(dev,21760)") {
        slots.push_back(std::stoul(e.substr(20)) - 0x1000);
      }
    }
    return slots;
  }

  uint32_t settings_ = 0;
  uint32_t layer_ = 0;
  uint32_t pair_format_ = 0;
  uint32_t vertex_space_ = 0;
  uint32_t index_space_ = 0;
  std::vector<Draw> draws_;
};

// --- frame history ---------------------------------------------------------

TEST_F(EffectsTest, HistoryIndexAdvancesRoundTheRingOf91) {
  struct Case {
    uint32_t before;
    uint32_t after;
  };
  // The index becomes (before + 1) mod 91: 90 goes to 0 and 200 to 201 - 182 = 19. An out-of-range
  // index thus returns to the ring, and 0xFFFFFFFF wraps to 0 before the division.
  for (const Case& k : {Case{0, 1}, Case{89, 90}, Case{90, 0}, Case{200, 19}, Case{0xFFFFFFFF, 0}}) {
    Layer()->history_index = k.before;
    const uint32_t quad = NewScreenQuad();
    Call(sym::CaptureFrameHistory, layer_, quad);
    EXPECT_EQ(Layer()->history_index.get(), k.after) << k.before;
    EXPECT_EQ(Layer()->current_history.get(), layer_ + offsetof(EffectLayer, history) + 60 * k.after);
  }
}

// Half size selects HalfSurface, 0x3010 = 12304, and halves the target size in vertex constant 9
// to 320 x 240, with the reciprocals beside it. The draw uses kind 6 although the test gives the
// layer no primitive kind.
TEST_F(EffectsTest, CaptureDrawsThreeVerticesIntoTheHalfSurfaceAtHalfSize) {
  Layer()->half_size = 1;
  const uint32_t quad = NewScreenQuad();
  Call(sym::CaptureFrameHistory, layer_, quad);
  EXPECT_THAT(EventsOf("SetRenderTarget"), ElementsAre("SetRenderTarget(dev,0,12304)"));
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].type, kTypeOfKind6);
  EXPECT_EQ(draws_[0].count, 3u);
  const gp<DeviceRecord> device(device_);
  EXPECT_THAT((std::vector<float>{device->vertex_constants[9].v[0], device->vertex_constants[9].v[1],
                                  device->vertex_constants[9].v[2], device->vertex_constants[9].v[3]}),
              ElementsAre(320.0f, 240.0f, 1.0f / 320, 1.0f / 240));
  // The constants are written straight into the device record, so the group that holds register 9
  // must be marked pending or the device would not take them over.
  EXPECT_EQ(device->vertex_constants_pending.get(), ConstantGroupPending(9));
  EXPECT_FLOAT_EQ(device->pixel_constants[20].v[2], -1.0f / 320);
  // The picture is resolved into the record that current_history names after the index has
  // advanced, not into the one before it.
  EXPECT_THAT(EventsOf("Resolve"), ElementsAre("Resolve(dev,0,0," +
                                               std::to_string(Peek<uint32_t>(Layer()->current_history.get() + 56)) + ")"));
}

// Field order and register order differ: adjust_b, adjust_e and adjust_a fill the first three
// components of constant 0, and adjust_d and adjust_c the first two of constant 1. Five different
// values make a swapped pair visible.
TEST_F(EffectsTest, CaptureTakesItsPixelConstantsFromTheSettings) {
  Settings()->adjust_b = 0.5f;
  Settings()->adjust_e = 1.5f;
  Settings()->adjust_a = 2.5f;
  Settings()->adjust_d = 3.5f;
  Settings()->adjust_c = 4.5f;
  Call(sym::CaptureFrameHistory, layer_, NewScreenQuad());
  const gp<DeviceRecord> device(device_);
  const auto constant = [&](uint32_t r) {
    return std::vector<float>{device->pixel_constants[r].v[0], device->pixel_constants[r].v[1],
                              device->pixel_constants[r].v[2], device->pixel_constants[r].v[3]};
  };
  EXPECT_THAT(constant(0), ElementsAre(0.5f, 1.5f, 2.5f, 0.0f)) << "settings +80, +84, +88";
  EXPECT_THAT(constant(1), ElementsAre(3.5f, 4.5f, 0.0f, 0.0f)) << "settings +92, +96";
}

// --- scene presentation ----------------------------------------------------

TEST_F(EffectsTest, PresentationWidensByTheMarginsOntoWholePixelsTiesToEven) {
  struct Case {
    float x, margin, expected;
  };
  // The margin factor is 4, the fade-in 1: only the layer's margin counts.
  Layer()->fade_in = 1.0f;
  for (const Case& k : {Case{10.0f, 0.5f, 10.0f}, Case{11.0f, 0.5f, 12.0f}, Case{0.0f, 0.5f, 0.0f},
                        Case{0.0f, 1.5f, -2.0f}, Case{100.25f, 0.0f, 100.0f}}) {
    Layer()->margin_x = k.margin;
    Layer()->margin_y = 0.0f;
    const uint32_t quad = NewScreenQuad();
    Poke<float>(quad, k.x);
    Call(sym::DrawSceneToScreen, layer_, quad);
    EXPECT_EQ(Peek<float>(quad), k.expected) << k.x << " + " << k.margin;
  }
}

TEST_F(EffectsTest, PresentationMarginsGrowByTheFactorAsTheFadeInFalls) {
  // Fade-in 0.5: each margin gains 4 x (1 - 0.5) = 2; y takes its own margin.
  Layer()->fade_in = 0.5f;
  Layer()->margin_x = 0.5f;
  Layer()->margin_y = 1.0f;
  const uint32_t quad = NewScreenQuad();
  // Corner 0 gets an x other than 0, so that it moves as a far edge while its y still moves as a
  // near one. The write at +20 is the y of corner 1.
  Poke<float>(quad, 11.0f);
  Poke<float>(quad + 4, 0.0f);
  Poke<float>(quad + 16 + 4, 20.0f);
  Call(sym::DrawSceneToScreen, layer_, quad);
  EXPECT_EQ(Peek<float>(quad), 14.0f) << "11 + 2.5, ties to even";
  EXPECT_EQ(Peek<float>(quad + 4), -3.0f) << "0 - 3";
  EXPECT_EQ(Peek<float>(quad + 16 + 4), 23.0f) << "20 + 3";
}

// Snapping is not rounding: 0.25 becomes 1, as any coordinate above 0 would in these tests. With
// flag_b off, both coordinates keep their values.
TEST_F(EffectsTest, PresentationSnapsTextureCoordinatesOnlyWithEffectsOn) {
  for (const uint32_t on : {0u, 1u}) {
    Settings()->flag_b = on;
    const uint32_t quad = NewScreenQuad();
    Poke<float>(quad + 8, 0.25f);
    Call(sym::DrawSceneToScreen, layer_, quad);
    EXPECT_EQ(Peek<float>(quad + 8), on ? 1.0f : 0.25f);
    EXPECT_EQ(Peek<float>(quad + 60), on ? 1.0f : 0.9375f);
  }
}

// Modes 0 and 1 share shader slot 6 and differ in the filter value. Modes 2 and 3 pick another
// slot when the history is half size, and mode 4 is past the known modes, so no shader is bound
// and no filter is set.
TEST_F(EffectsTest, DisplayFilterModesChooseShadersAndFilters) {
  struct Case {
    uint32_t mode, half_size;
    std::vector<uint32_t> slots;
    std::vector<std::string> filters;
  };
  const std::vector<Case> cases = {
      {0, 0, {6}, {"SetSamplerState_MagFilter(dev,0,0)", "SetSamplerState_MinFilter(dev,0,0)"}},
      {1, 0, {6}, {"SetSamplerState_MagFilter(dev,0,1)", "SetSamplerState_MinFilter(dev,0,1)"}},
      {2, 0, {9}, {"SetSamplerState_MagFilter(dev,0,1)", "SetSamplerState_MinFilter(dev,0,1)"}},
      {2, 1, {7}, {"SetSamplerState_MagFilter(dev,0,1)", "SetSamplerState_MinFilter(dev,0,1)"}},
      {3, 0, {10}, {"SetSamplerState_MagFilter(dev,0,1)", "SetSamplerState_MinFilter(dev,0,1)"}},
      {3, 1, {8}, {"SetSamplerState_MagFilter(dev,0,1)", "SetSamplerState_MinFilter(dev,0,1)"}},
      {4, 0, {}, {}},
  };
  for (const Case& k : cases) {
    events_.clear();
    Settings()->style_w0 = k.mode;
    Layer()->half_size = k.half_size;
    Call(sym::DrawSceneToScreen, layer_, NewScreenQuad());
    EXPECT_EQ(BoundSlots(), k.slots) << k.mode;
    std::vector<std::string> filters = EventsOf("SetSamplerState_MagFilter");
    for (const std::string& e : EventsOf("SetSamplerState_MinFilter")) filters.push_back(e);
    EXPECT_EQ(filters, k.filters) << k.mode;
  }
}

// --- glow ------------------------------------------------------------------

TEST_F(EffectsTest, GlowRunsOnlyBelowTheCutOffWithAnIntensity) {
  // The glow runs when the threshold is below 1 and the intensity is not 0. NaN goes opposite
  // ways: as a threshold it fails the less-than test, while as an intensity it differs from 0 and
  // lets the glow run. A negative intensity counts as well.
  struct Case {
    float threshold, intensity;
    bool glows;
  };
  Settings()->flag_b = 1;
  // No capture has run, so the frame that the blur chain starts from has to be pointed at by hand.
  Layer()->current_history = layer_ + offsetof(EffectLayer, history);
  for (const Case& k : {Case{0.5f, 0.75f, true}, Case{0.5f, 0.0f, false}, Case{0.5f, kNotANumber, true},
                        Case{1.0f, 0.75f, false}, Case{kNotANumber, 0.75f, false}, Case{0.5f, -0.75f, true}}) {
    events_.clear();
    draws_.clear();
    Settings()->tint_column = k.threshold;
    Settings()->style_scale_e = k.intensity;
    Call(sym::DrawGlowBlurChain, layer_);
    // The chain makes nine draws with a resolve after each; the composite adds a tenth draw but no
    // texture of its own. Both routines apply the same test, so without a glow neither one logs a
    // call.
    EXPECT_EQ(draws_.size(), k.glows ? 9u : 0u) << k.threshold << " " << k.intensity;
    EXPECT_EQ(EventsOf("Resolve").size(), k.glows ? 9u : 0u);
    const uint32_t quad = NewScreenQuad();
    Call(sym::DrawGlowComposite, layer_, quad);
    EXPECT_EQ(draws_.size(), k.glows ? 10u : 0u);
    if (!k.glows) {
      EXPECT_TRUE(events_.empty());
    }
  }
}

TEST_F(EffectsTest, GlowCompositeSubtractsANegativeGlowAndSnapsTheQuad) {
  Settings()->flag_b = 1;
  Settings()->tint_column = 0.5f;
  Settings()->style_scale_e = -0.75f;
  // Kind 6 is what makes the draw below use three vertices where the quad has four corners.
  Layer()->primitive_kind = 6;
  const uint32_t quad = NewScreenQuad();
  Poke<float>(quad + 8, 0.5f);
  Poke<float>(quad + 12, -0.25f);
  Call(sym::DrawGlowComposite, layer_, quad);
  EXPECT_THAT(EventsOf("SetBlendControl"), ElementsAre("SetBlendControl(dev,0,65537)", "SetBlendControl(dev,0,25559430)"));
  EXPECT_THAT(QuadFloats(quad), ElementsAreArray({0.0f, 0.0f, 1.0f, 0.0f, 640.0f, 0.0f, 1.0f, 0.0f, 0.0f, 480.0f, 0.0f,
                                                  1.0f, 640.0f, 480.0f, 1.0f, 1.0f}));
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].count, 3u);
  // The last argument is a mask with one bit per stage, counted down from the top: 2147483648 is
  // stage 0, half of it stage 1 and a quarter stage 2.
  EXPECT_THAT(EventsOf("SetTexture"), testing::IsSupersetOf({"SetTexture(dev,1,0,1073741824)",
                                                             "SetTexture(dev,2,0,536870912)"}));
}

// The texel offset is half a texel divided by the level's size. With a width of 0 that division
// has to be left out for u, while v still gets 0.5 / 60.
TEST_F(EffectsTest, GlowLevelWithoutAWidthGetsNoTexelOffset) {
  Settings()->flag_b = 1;
  Settings()->tint_column = 0.5f;
  Settings()->style_scale_e = 1.0f;
  Layer()->current_history = layer_ + offsetof(EffectLayer, history);
  SetWord(sym::GlowLevelWidths, 0, 0);
  Call(sym::DrawGlowBlurChain, layer_);
  ASSERT_EQ(draws_.size(), 9u);
  // The reduction of level 0: u of the top-right corner untouched, v moved
  // by half a texel of 60.
  EXPECT_EQ(draws_[0].floats[6], 1.0f);
  // With four floats a corner, floats[6] is the u of corner 1 and floats[3] is the v of corner 0.
  EXPECT_EQ(draws_[0].floats[3], 0.5f / 60);
}

// --- pattern overlay -------------------------------------------------------

TEST_F(EffectsTest, PatternOverlayDrawsOnlyAKnownPatternWithEffectsOn) {
  struct Case {
    uint32_t pattern, effects_on;
    bool draws;
  };
  // Pattern 0 means none and 1 to 9 are known. Compared as unsigned, 10 and 0xFFFFFFFF both lie
  // past the end, so no entry outside the pattern tables is read.
  for (const Case& k : {Case{3, 1, true}, Case{0, 1, false}, Case{3, 0, false}, Case{9, 1, true},
                        Case{10, 1, false}, Case{0xFFFFFFFF, 1, false}}) {
    events_.clear();
    draws_.clear();
    Settings()->style_w1 = k.pattern;
    Settings()->flag_b = k.effects_on;
    const uint32_t quad = NewScreenQuad();
    Call(sym::DrawPatternOverlay, layer_, quad);
    EXPECT_EQ(draws_.size(), k.draws ? 1u : 0u) << k.pattern;
    if (!k.draws) {
      EXPECT_TRUE(events_.empty());
      EXPECT_EQ(Peek<float>(quad + 8), 0.0f);
    }
  }
}

// The texture coordinates become size x scale: 640 / 8 = 80 and 480 / 4 = 120. Pattern numbers
// start at 1, so number 2 binds table entry 1, the handle 0x4001 = 16385.
TEST_F(EffectsTest, PatternOverlayRepeatsOneTexelPerScreenUnit) {
  Settings()->style_w1 = 2;
  Settings()->flag_b = 1;
  Settings()->style_scale_a = 0.5f;
  Layer()->fade_in = 1.0f;
  // Kind 4 draws all four corners, in contrast to the three of kind 6.
  Layer()->primitive_kind = 4;
  const uint32_t quad = NewScreenQuad();
  Call(sym::DrawPatternOverlay, layer_, quad);
  EXPECT_THAT(QuadFloats(quad), ElementsAreArray({0.0f, 0.0f, 0.0f, 0.0f, 640.0f, 0.0f, 80.0f, 0.0f, 0.0f, 480.0f,
                                                  0.0f, 120.0f, 640.0f, 480.0f, 80.0f, 120.0f}));
  EXPECT_THAT(EventsOf("SetTexture"), ElementsAre("SetTexture(dev,0,16385,2147483648)"));
  const gp<DeviceRecord> device(device_);
  EXPECT_EQ(device->pixel_constants[2].v[0].get(), 0.5f);
  // Reads bits 23 and 24 of the fetch constant's word 3; the shift binds tighter than the mask.
  EXPECT_EQ(device->fetch[0].words[3].get() >> 23 & 3, 2u);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].count, 4u);
}

// --- border frame ----------------------------------------------------------

TEST_F(EffectsTest, BorderFrameCopiesNothingWithoutVertexSpace) {
  // Without room the double hands back null index and vertex pointers, as the device does when it
  // has no space. Both copies must then be left out, and so must EndVertices, because no draw was
  // opened.
  for (const bool room : {true, false}) {
    events_.clear();
    uint32_t copied = 0;
    Log(sym::D3DDevice_BeginIndexedVertices, 3, [&](PPCContext& ctx) {
      draws_.push_back({4, 8, 8, {}});
      // The index pointer is returned through r10 and the vertex pointer through an address on the
      // stack.
      Poke<uint32_t>(uint32_t(ctx.r10), room ? index_space_ : 0);
      Poke<uint32_t>(StackArgument(ctx, 8), room ? vertex_space_ : 0);
    });
    // Counts the copies in place of making them: one for the indices and one for the vertices.
    RegisterRoutine(ThisImage(), sym::memcpy, [&](PPCContext&, uint8_t*) { ++copied; });
    Call(sym::DrawBorderFrame, layer_, NewScreenQuad());
    EXPECT_EQ(copied, room ? 2u : 0u);
    EXPECT_EQ(EventsOf("EndVertices").size(), room ? 1u : 0u);
  }
}

// Each corner yields two vertices, and each coordinate picks its amounts by itself. A coordinate
// at 0 gives 0 + 2 and 0 - 3, while 640 gives 641 and 640 - 5 = 635. The corner at (640, 0) thus
// becomes (641, 2) and (635, -3), with near amounts for y and far ones for x.
TEST_F(EffectsTest, BorderFrameTakesTheNearAmountsAtTheOrigin) {
  SetFloat(sym::BorderNearInset, 2.0f);
  SetFloat(sym::BorderNearOutset, 3.0f);
  SetFloat(sym::BorderFarInset, 5.0f);
  Log(sym::D3DDevice_BeginIndexedVertices, 3, [this](PPCContext& ctx) {
    draws_.push_back({4, 8, 8, {}});
    Poke<uint32_t>(uint32_t(ctx.r10), index_space_);
    Poke<uint32_t>(StackArgument(ctx, 8), vertex_space_);
  });
  Call(sym::DrawBorderFrame, layer_, NewScreenQuad());
  std::vector<float> vertices;
  for (uint32_t k = 0; k < 16; ++k) vertices.push_back(Peek<float>(vertex_space_ + 4 * k));
  EXPECT_THAT(vertices, ElementsAreArray({2.0f, 2.0f, -3.0f, -3.0f, 641.0f, 2.0f, 635.0f, -3.0f, 2.0f, 481.0f, -3.0f,
                                          475.0f, 641.0f, 481.0f, 635.0f, 475.0f}));
}

// --- delayed-frame windows -------------------------------------------------

class WindowsTest : public EffectsTest {
 protected:
  // An easing rate of 1 and a keep factor of 0 make a window reach its target in one frame, so the
  // tests read the target directly. Tint and scale are 1 so that they change nothing.
  WindowsTest() {
    Settings()->flag_b = 1;
    SetFloat(sym::WindowEasingRate, 1.0f);
    SetFloat(sym::WindowKeepFactor, 0.0f);
    SetFloat(sym::WindowFadeDepth, 1.0f);
    SetFloat(sym::WindowHideThreshold, 0.5f);
    SetFloat(sym::CaptureTexelWidth, 1.0f / 640);
    SetFloat(sym::CaptureTexelHeight, 1.0f / 480);
    SetFloat(sym::TrackedCoordinateScale, 1.0f);
    for (uint32_t i = 0; i < 4; ++i) Layer()->tint[i] = 1.0f;
    for (uint32_t i = 0; i < 4; ++i) Layer()->windows[i].scale = 1.0f;
    // Mode 1 follows tracked point 0; every other mode is a fixed
    // rectangle.
    for (uint32_t m = 0; m < 7; ++m) SetWord(sym::WindowTrackedPointTable, m == 1 ? 0 : 0xFFFFFFFF, m);
    const float rectangle[4] = {40, 20, 160, 120};
    for (uint32_t k = 0; k < 4; ++k) Poke<float>(Addr(sym::WindowRectangleTable) + 16 * 2 + 4 * k, rectangle[k]);
    // The zoom of the first entry is 50, which puts a window's source origin 50 units left of and
    // above its centre.
    Poke<float>(Addr(sym::WindowZoomTable), 50.0f);
  }
};

TEST_F(WindowsTest, ShowTheFrameOfTheirDelayRoundTheRing) {
  struct Case {
    uint32_t index, delay, slot;
  };
  // The slot is (index - delay) mod 91 and must not turn negative: 10 - 11 gives 90, and 5 - 300 =
  // -295 gives 69 after adding 91 four times.
  for (const Case& k : {Case{10, 0, 10}, Case{10, 10, 0}, Case{10, 11, 90}, Case{0, 90, 1}, Case{5, 300, 69}}) {
    Layer()->history_index = k.index;
    Settings()->items[0].value_a = 2;
    Settings()->items[0].interval = k.delay;
    Call(sym::DrawDelayedFrameWindows, layer_);
    const std::string texture = std::to_string(Peek<uint32_t>(layer_ + offsetof(EffectLayer, history) + 60 * k.slot + 56));
    EXPECT_THAT(EventsOf("SetTexture"), Contains("SetTexture(dev,0," + texture + ",2147483648)")) << k.delay;
    // The log is emptied for each row, or a bind from an earlier delay could satisfy the check.
    events_.clear();
  }
}

// With no tracked record, the current frame stores -1 for its points, the mark for nothing
// tracked. With one, the words at +12 and +16 are the y values of points 0 and 1, and those at +20
// and +24 their x values.
TEST_F(WindowsTest, RecordTrackedPointsOrNothingTracked) {
  Layer()->history_index = 7;
  Call(sym::DrawDelayedFrameWindows, layer_);
  EXPECT_EQ(Layer()->history_y[7][0].get(), -1);
  EXPECT_EQ(Layer()->history_x[7][1].get(), -1);

  const uint32_t tracked = Alloc(28);
  Poke<int32_t>(tracked + 12, 100);
  Poke<int32_t>(tracked + 16, 101);
  Poke<int32_t>(tracked + 20, 200);
  Poke<int32_t>(tracked + 24, 201);
  Settings()->module_status = tracked;
  Call(sym::DrawDelayedFrameWindows, layer_);
  EXPECT_EQ(Layer()->history_y[7][1].get(), 101);
  EXPECT_EQ(Layer()->history_x[7][0].get(), 200);
}

// The window stays on the pivot while its follow counter climbs to 90, and the next call moves it
// to the point: u is (400 - 50) / 640. One frame with the point at -1 sets the counter back to 0,
// so the wait begins again.
TEST_F(WindowsTest, FollowAPointOnlyAfter90FramesPresent) {
  const uint32_t tracked = Alloc(28);
  Poke<int32_t>(tracked + 12, 300);
  Poke<int32_t>(tracked + 20, 400);
  Settings()->module_status = tracked;
  Settings()->items[0].value_a = 1;
  for (uint32_t frame = 0; frame < 90; ++frame) {
    Call(sym::DrawDelayedFrameWindows, layer_);
    // Centred on the pivot (320, 240) while the counter rises.
    EXPECT_FLOAT_EQ(Layer()->window_source[0].u, (320.0f - 50) / 640) << frame;
  }
  EXPECT_EQ(Layer()->window_follow[0].get(), 90u);
  Call(sym::DrawDelayedFrameWindows, layer_);
  EXPECT_FLOAT_EQ(Layer()->window_source[0].u, (400.0f - 50) / 640);
  EXPECT_FLOAT_EQ(Layer()->window_source[0].v, (300.0f - 50) / 480);

  Poke<int32_t>(tracked + 12, -1);
  Call(sym::DrawDelayedFrameWindows, layer_);
  EXPECT_EQ(Layer()->window_follow[0].get(), 0u);
}

TEST_F(WindowsTest, AModePastTheTablesIsAClosedWindow) {
  // 7 is the first value past the tables; the larger ones would read far outside them. Each pass
  // resets the fade to 1, the fully faded state, so a mode wrongly treated as open would lower it
  // and draw.
  for (const int32_t mode : {7, 1000, std::numeric_limits<int32_t>::max()}) {
    Layer()->window_fade[0] = 1.0f;
    Settings()->items[0].value_a = mode;
    Settings()->items[0].counter = 1;
    draws_.clear();
    Call(sym::DrawDelayedFrameWindows, layer_);
    // A closed window's fade rises: fully faded, it is not drawn.
    EXPECT_EQ(Layer()->window_fade[0].get(), 1.0f) << mode;
    EXPECT_TRUE(draws_.empty());
  }
}

// At the fixture's rate of 1 a single step would finish the fade, so 0.25 staying as it is shows
// that the routine left before any easing.
TEST_F(WindowsTest, EffectsOffRecordAndDrawNothing) {
  Settings()->flag_b = 0;
  Settings()->items[0].value_a = 2;
  Layer()->window_fade[0] = 0.25f;
  Call(sym::DrawDelayedFrameWindows, layer_);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Layer()->window_fade[0].get(), 0.25f);
}

// --- backdrop cross-fade ----------------------------------------------------

constexpr uint32_t kFileQueue = 0x9900;

// Adds a file loader and a texture creator under the test's control. A request is merely noted,
// together with the guest addresses the loader is to fill, and the test decides later when the
// read ends and with how many bytes.
class BackdropTest : public EffectsTest {
 protected:
  BackdropTest() {
    fade_ = Alloc(sizeof(BackdropFade));
    SetWord(sym::BackdropFadePtr, fade_);
    const uint32_t hub = Alloc(sizeof(ServiceHub));
    Poke<uint32_t>(hub + offsetof(ServiceHub, file_queue), kFileQueue);
    SetWord(sym::ServiceHubPointer, hub);
    // The brightness target is level x 0.25, and slot 1 is promoted once its fade passes 0.99. The
    // fade moves half of the remaining way each frame.
    SetFloat(sym::BackdropLevelScale, 0.25f);
    SetFloat(sym::BackdropPromotionThreshold, 0.99f);
    SetFloat(sym::BackdropFadeRate, 0.5f);
    Log(sym::D3DDevice_SetShaderGPRAllocation, 4);
    for (CodeSymbol symbol :
         {sym::D3DDevice_SetRenderState_ZWriteEnable, sym::D3DDevice_SetRenderState_HiZWriteEnable,
          sym::D3DDevice_SetRenderState_HiZEnable, sym::D3DDevice_SetRenderState_HiStencilEnable,
          sym::D3DDevice_SetRenderState_HiStencilWriteEnable}) {
      Log(symbol, 2);
    }

    RegisterRoutine(ThisImage(), sym::FormatString32, [this](PPCContext& ctx, uint8_t*) {
      const std::string name = "bg" + std::to_string(uint32_t(ctx.r5)) + ".dds";
      for (uint32_t k = 0; k <= name.size(); ++k) Poke<uint8_t>(uint32_t(ctx.r3) + k, k < name.size() ? name[k] : 0);
    });
    // Keeps the addresses of the buffer word, the size word and the done byte, through which
    // CompleteRead delivers the file afterwards.
    RegisterRoutine(ThisImage(), sym::FileRequestQueue_Submit, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kFileQueue);
      submitted_.push_back(ReadString(uint32_t(ctx.r4)));
      buffer_word_ = uint32_t(ctx.r5);
      size_word_ = uint32_t(ctx.r6);
      done_byte_ = uint32_t(ctx.r8);
    });
    Log(sym::D3DXCreateTextureFromFileInMemoryEx, 3, [this](PPCContext& ctx) {
      // A failure returns an error code and leaves the output texture word untouched.
      if (fail_creation_) {
        ctx.r3 = 0x8007000E;
        return;
      }
      // The header words are read at this moment because the buffer is freed once the texture has
      // been made.
      const uint32_t buffer = uint32_t(ctx.r4);
      created_ = {uint32_t(ctx.r5), uint32_t(ctx.r6), uint32_t(ctx.r7), uint32_t(ctx.r8), uint32_t(ctx.r9),
                  uint32_t(ctx.r10), Peek<uint32_t>(buffer), Peek<uint32_t>(buffer + 4),
                  Peek<uint32_t>(buffer + 124), Peek<uint32_t>(buffer + 128)};
      Poke<uint32_t>(StackArgument(ctx, 14), NextResource());
      ctx.r3 = 0;
    });
  }

  gp<BackdropFade> Fade() { return gp<BackdropFade>(fade_); }
  void Request(int32_t image, int32_t level = 0) { Call(sym::RequestBackdrop, image, level); }

  // The file loader finishes the read in flight with a file of `size` bytes.
  uint32_t CompleteRead(uint32_t size) {
    // The buffer comes from the heap since accepting the load hands it back there. The three
    // writes are the same signals a finished read gives: pointer, size, then done.
    const uint32_t buffer = HeapAlloc(std::max<uint32_t>(size, 4));
    Poke<uint32_t>(buffer_word_, buffer);
    Poke<uint32_t>(size_word_, size);
    Poke<uint8_t>(done_byte_, 1);
    return buffer;
  }

  uint32_t fade_ = 0;
  std::vector<std::string> submitted_;
  uint32_t buffer_word_ = 0, size_word_ = 0, done_byte_ = 0;
  bool fail_creation_ = false;
  // The texture creation's size, width, height, levels, usage and format,
  // then the buffer's words +0, +4, +124 and +128 as the creation saw them.
  std::vector<uint32_t> created_;
};

// The first 128 bytes are overwritten from the template, and the bias is added to word 0:
// 0x11110000 + 0x500. Word 31, at +124, is the last one replaced, and the word at +128 keeps the
// file's own contents.
TEST_F(BackdropTest, TheHeaderIsRestoredBeforeThePictureBecomesATexture) {
  for (uint32_t i = 0; i < 32; ++i) Poke<uint32_t>(Addr(sym::BackdropHeaderTemplate) + 4 * i, 0x11110000 + i);
  SetWord(sym::BackdropHeaderBias, 0x00000500);
  Request(1);
  const uint32_t buffer = CompleteRead(kBackdropFileSize);
  for (uint32_t at = 0; at < 132; at += 4) Poke<uint32_t>(buffer + at, 0xEEEEEEEE);
  Call(sym::AcceptLoadedBackdrop, fade_);
  EXPECT_THAT(created_, ElementsAre(kBackdropFileSize, 0xFFFFFFFEu, 0xFFFFFFFEu, 1u, 0u, 0x28280186u,
                                    0x11110500u, 0x11110001u, 0x1111001Fu, 0xEEEEEEEEu));
  EXPECT_FALSE(IsLiveBlock(buffer));
}

// One load is in flight at a time and one request waits behind it, so 3 replaces 2 and picture 2
// is never read. When picture 1 arrives it is already outdated: its buffer is freed, no texture is
// made, and 3 is submitted.
TEST_F(BackdropTest, TheNewestRequestWinsWhileALoadIsInFlight) {
  Request(1);
  Request(2);
  Request(3);
  EXPECT_EQ(Fade()->pending_number.get(), 1u);
  EXPECT_EQ(Fade()->queued_number.get(), 3u);

  const uint32_t first = CompleteRead(kBackdropFileSize);
  Call(sym::AcceptLoadedBackdrop, fade_);
  EXPECT_THAT(submitted_, ElementsAre("bg1.dds", "bg3.dds"));
  EXPECT_FALSE(IsLiveBlock(first));
  EXPECT_EQ(Fade()->pending_number.get(), 3u);
  EXPECT_EQ(Fade()->queued_number.get(), 0u);
  EXPECT_TRUE(EventsOf("CreateTextureFromFileInMemoryEx").empty());

  CompleteRead(kBackdropFileSize);
  Call(sym::AcceptLoadedBackdrop, fade_);
  EXPECT_EQ(Fade()->number[1].get(), 3u);
  EXPECT_NE(Fade()->texture[1].get(), 0u);
}

// A request is compared with the newest picture, not with both slots. While slot 1 is empty, 4 is
// the newest; once 5 is coming, asking for 4 loads it again. The repeated request then finds 4
// already pending.
TEST_F(BackdropTest, RequestsForThePictureShownOrComingDoNothing) {
  Fade()->number[0] = 4;
  Request(4);
  EXPECT_TRUE(submitted_.empty());
  Fade()->number[1] = 5;
  Request(5);
  Request(4, 8);
  EXPECT_THAT(submitted_, ElementsAre("bg4.dds"));
  // Level 8 x the scale 0.25.
  EXPECT_EQ(Fade()->target_brightness.get(), 2.0f);
  Request(4);
  EXPECT_THAT(submitted_, ElementsAre("bg4.dds"));
}

// One byte less than the full size is enough to refuse the file. The buffer is freed and the
// pending number cleared, without which the next request would queue behind a load that has
// already ended.
TEST_F(BackdropTest, AShortFileIsDroppedUnread) {
  Request(1);
  const uint32_t buffer = CompleteRead(kBackdropFileSize - 1);
  Poke<uint32_t>(buffer, 0xAABBCCDD);
  Call(sym::AcceptLoadedBackdrop, fade_);
  EXPECT_TRUE(EventsOf("CreateTextureFromFileInMemoryEx").empty());
  EXPECT_FALSE(IsLiveBlock(buffer));
  EXPECT_EQ(Fade()->load_buffer.get(), 0u);
  EXPECT_EQ(Fade()->pending_number.get(), 0u);
  EXPECT_EQ(Fade()->number[1].get(), 0u);
  // The next request reads again.
  Request(2);
  EXPECT_THAT(submitted_, ElementsAre("bg1.dds", "bg2.dds"));
}

// The buffer word can be set while the read is still running, so a pointer alone does not mean the
// data is there; buffer and pending number must both stay.
TEST_F(BackdropTest, AReadThatHasNotReportedItsSizeWaits) {
  Request(1);
  const uint32_t buffer = HeapAlloc(16);
  Poke<uint32_t>(buffer_word_, buffer);
  Call(sym::AcceptLoadedBackdrop, fade_);
  EXPECT_EQ(Fade()->load_buffer.get(), buffer);
  EXPECT_EQ(Fade()->pending_number.get(), 1u);
}

// Accepting a picture first moves slot 1 down to slot 0 and then fills slot 1. If the creation
// fails, the number is kept but the texture is 0, and the picture shown before survives in slot 0.
TEST_F(BackdropTest, AFailedCreationLeavesSlotOneWithoutATexture) {
  constexpr uint32_t kShown = 0x8800;
  Fade()->number[1] = 1;
  Fade()->texture[1] = kShown;
  Request(2);
  CompleteRead(kBackdropFileSize);
  fail_creation_ = true;
  Call(sym::AcceptLoadedBackdrop, fade_);
  EXPECT_EQ(Fade()->texture[0].get(), kShown);
  EXPECT_EQ(Fade()->texture[1].get(), 0u);
  EXPECT_EQ(Fade()->number[0].get(), 1u);
  EXPECT_EQ(Fade()->number[1].get(), 2u);

  // Its promotion later releases nothing twice.
  Settings()->flag_b = 1;
  // A fade of 1 is past the threshold, so this draw promotes slot 1. It releases the texture of
  // slot 0 once and moves the 0 there, which must not be released itself.
  Fade()->value[1] = 1.0f;
  Call(sym::DrawBackdrop);
  EXPECT_THAT(released_, ElementsAre(kShown));
  EXPECT_EQ(Fade()->texture[0].get(), 0u);
}

// Adds what drawing needs: a zoom of 10 units, an aspect factor of 1 and the wide screen flag.
class BackdropDrawTest : public BackdropTest {
 protected:
  BackdropDrawTest() {
    SetFloat(sym::BackdropZoomAmount, 10.0f);
    SetFloat(sym::BackdropAspectFull, 1.0f);
    SetWord(sym::WideScreenFlag, 1);
  }
  // The byte is 1 after a DrawBackdrop call that drew no picture.
  uint8_t Absent() { return Peek<uint8_t>(Addr(sym::SpriteBatchClearFlag)); }
};

// The finished load is taken before the effects switch is looked at, so a picture requested with
// the effects off is not left hanging. The render states and the shader register split are set as
// well.
TEST_F(BackdropDrawTest, WithEffectsOffNothingIsDrawnButALoadIsAccepted) {
  Settings()->flag_b = 0;
  Fade()->number[0] = 2;
  Request(3);
  CompleteRead(kBackdropFileSize);
  Call(sym::DrawBackdrop);
  EXPECT_EQ(Absent(), 1u);
  EXPECT_TRUE(draws_.empty());
  EXPECT_EQ(Fade()->number[1].get(), 3u);
  EXPECT_THAT(EventsOf("SetShaderGPRAllocation"), ElementsAre("SetShaderGPRAllocation(dev,0,16,112)"));
  EXPECT_EQ(EventsOf("SetRenderState_HiStencilWriteEnable").size(), 1u);
}

// The fade goes from 0 to 0.5 in the first frame, and the zoom of 10 x (1 - 0.5) = 5 widens the
// quad to -5 and 645. With an old picture in slot 0, that one is drawn opaque first and slot 1 is
// blended over it.
TEST_F(BackdropDrawTest, TheFirstPictureFadesInFromBlackAndThenOverTheOld) {
  Settings()->flag_b = 1;
  Fade()->number[1] = 1;
  Fade()->texture[1] = 0x8100;
  Fade()->brightness = 1.0f;
  Call(sym::DrawBackdrop);
  // Slot 1 alone: opaque, its grey scaled by its fade (0.5 after this frame).
  EXPECT_EQ(EventsOf("SetBlendControl").back(), "SetBlendControl(dev,0,65537)");
  const gp<DeviceRecord> device(device_);
  EXPECT_EQ(device->pixel_constants[2].v[0].get(), 0.5f);
  EXPECT_EQ(device->pixel_constants[2].v[3].get(), 0.5f);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].count, 3u);
  // The quad grows by (1 - fade) x zoom round the screen.
  EXPECT_EQ(draws_[0].floats[0], -5.0f);
  EXPECT_EQ(draws_[0].floats[4], 645.0f);

  events_.clear();
  Fade()->number[0] = 7;
  Call(sym::DrawBackdrop);
  EXPECT_THAT(EventsOf("SetBlendControl"), ElementsAre("SetBlendControl(dev,0,65537)", "SetBlendControl(dev,0,65537)",
                                                       "SetBlendControl(dev,0,117835526)"));
}

// The value is moved by whole periods of 4 until it lies near the target and then goes half way: 9
// becomes 1 and eases to 0.75, -7.5 becomes 0.5. 2.5 is exactly 2 above the target and stays,
// since the upper bound belongs to the window.
TEST_F(BackdropDrawTest, TheViewValuesEaseTheShorterWayRoundAndArePublished) {
  SetFloat(sym::BackdropPeriod, 4.0f);
  SetFloat(sym::BackdropPeriodicWindowLow, -2.0f);
  SetFloat(sym::BackdropPeriodicWindowHigh, 2.0f);
  SetFloat(sym::BackdropViewEaseRate, 0.5f);
  SetFloat(sym::BackdropPeriodicOffset, 1.0f);
  struct Row {
    float value;
    float eased;
  };
  // Target 0.5: whole periods bring the value within (-2, 2] of it first.
  for (const Row& row : {Row{9.0f, 0.75f}, Row{-7.5f, 0.5f}, Row{2.5f, 1.5f}}) {
    SCOPED_TRACE(row.value);
    // The effects are off here, which shows that the view values ease and are published regardless
    // of the switch.
    Settings()->flag_b = 0;
    Settings()->angle_b = 0.5f;
    Settings()->angle_b_now = row.value;
    Settings()->aspect_b = 2.0f;
    Settings()->aspect_b_now = 1.0f;
    Call(sym::DrawBackdrop);
    EXPECT_EQ(Settings()->angle_b_now.get(), row.eased);
    EXPECT_EQ(Settings()->aspect_b_now.get(), 1.5f);
    EXPECT_EQ(Peek<float>(Addr(sym::BackdropPlainValue)), 1.5f);
    // The published periodic value has the offset of 1 taken off, while the stored one does not.
    EXPECT_EQ(Peek<float>(Addr(sym::BackdropPeriodicValue)), row.eased - 1.0f);
  }
}

// With a load pending, the flash goes half way to its level, 0 to 0.5, and the brightness waits.
// Without one, the flash halves to 0.25 and the brightness takes a quarter of its way to 1.
// Switching the effects off stops both.
TEST_F(BackdropDrawTest, TheFlashRisesWhileALoadIsInFlightAndTheBrightnessEasesOtherwise) {
  SetFloat(sym::BackdropFlashRate, 0.5f);
  SetFloat(sym::BackdropFlashLevel, 1.0f);
  SetFloat(sym::BackdropBrightnessRate, 0.25f);
  Settings()->flag_b = 1;
  Fade()->target_brightness = 1.0f;
  Fade()->pending_number = 4;
  Call(sym::DrawBackdrop);
  EXPECT_EQ(Fade()->flash.get(), 0.5f);
  EXPECT_EQ(Fade()->brightness.get(), 0.0f) << "held while the load is in flight";
  Fade()->pending_number = 0;
  Call(sym::DrawBackdrop);
  EXPECT_EQ(Fade()->flash.get(), 0.25f);
  EXPECT_EQ(Fade()->brightness.get(), 0.25f);
  Settings()->flag_b = 0;
  Call(sym::DrawBackdrop);
  EXPECT_EQ(Fade()->flash.get(), 0.25f) << "nothing advances with the effects off";
}

// Slot 0 is scaled by its own fade, 2 x 0.75 + 0.125 = 1.625, and drawn opaque. Slot 1 has the
// full 2 + 0.125 in its colour and puts its fade of 0.5 in alpha, where the blending applies it.
TEST_F(BackdropDrawTest, EachSlotsTintFollowsItsFadeTheBrightnessAndTheFlash) {
  Settings()->flag_b = 1;
  Fade()->number[0] = 2;
  Fade()->number[1] = 3;
  Fade()->value[0] = 0.5f;   // 0.75 after this frame
  Fade()->value[1] = 0.0f;   // 0.5 after this frame
  Fade()->brightness = 2.0f;
  Fade()->flash = 0.125f;
  std::vector<std::vector<float>> tints;
  const gp<DeviceRecord> device(device_);
  // Both slots use pixel constant 2, so the tint has to be sampled at each texture bind, before
  // the second slot overwrites the first.
  Log(sym::D3DDevice_SetTexture, 4, [&](PPCContext&) {
    std::vector<float> tint;
    for (uint32_t k = 0; k < 4; ++k) tint.push_back(device->pixel_constants[2].v[k].get());
    tints.push_back(tint);
  });
  Call(sym::DrawBackdrop);
  ASSERT_EQ(tints.size(), 2u);
  EXPECT_THAT(tints[0], ElementsAre(1.625f, 1.625f, 1.625f, 1.0f)) << "brightness x fade 0 + flash, opaque";
  EXPECT_THAT(tints[1], ElementsAre(2.125f, 2.125f, 2.125f, 0.5f)) << "flash + brightness, alpha fade 1";
}

// Image -1 starts a deferral and image 0 ends it. In between, each request replaces the remembered
// one, so 5 is lost and 6 is loaded with its level: 4 x 0.25 = 1.
TEST_F(BackdropTest, DeferredRequestsReplayTheLastOneOnly) {
  Request(-1);
  Request(5, 2);
  Request(6, 4);
  EXPECT_TRUE(submitted_.empty());
  Request(0);
  EXPECT_THAT(submitted_, ElementsAre("bg6.dds"));
  EXPECT_EQ(Fade()->target_brightness.get(), 1.0f);
}

// Picture number 0 stands for no request, so there is nothing to load, but the level remembered
// with it is still applied.
TEST_F(BackdropTest, EndingDeferralWithNothingRememberedReplaysNothing) {
  Fade()->number[0] = 3;
  Fade()->target_brightness = 0.5f;
  Request(-1);
  EXPECT_EQ(Fade()->defer, 1u);
  Request(0);
  EXPECT_EQ(Fade()->defer, 0u);
  EXPECT_TRUE(submitted_.empty());
  EXPECT_EQ(Fade()->pending_number.get(), 0u);
  EXPECT_EQ(Fade()->target_brightness.get(), 0.0f) << "the remembered level 0 still sets the brightness target";
}

TEST_F(BackdropTest, StartingDeferralClearsTheBorderSwitches) {
  Settings()->run_counter = 1;
  for (uint32_t i = 0; i < 4; ++i) Settings()->items[i].counter = 1;
  Settings()->aspect_b = 3.0f;
  // The run word belongs to the enclosing record. Its address is found by going from settings_,
  // which is at offset_x, back to the start of the record and then forward to the field.
  const uint32_t run_word = settings_ - offsetof(ScreenSettings, offset_x) + offsetof(ScreenSettingsRecord, run_word);
  Poke<uint32_t>(run_word, 1);
  Request(-1);
  EXPECT_EQ(Peek<uint32_t>(run_word), 0u);
  EXPECT_EQ(Settings()->run_counter.get(), 0u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Settings()->items[i].counter.get(), 0u);
  // The view value jumps to its target here without passing through the easing.
  EXPECT_EQ(Settings()->aspect_b_now.get(), 3.0f);
}

// --- backdrop layer ----------------------------------------------------------

class BackdropLayerTest : public BackdropTest {
 protected:
  // The fade's constructor and the backdrop drawing are replaced by doubles that merely record or
  // count, so these tests look at the layer's own control flow. The state word starts as a bogus
  // address, so that its clearing by construction shows.
  BackdropLayerTest() {
    RegisterRoutine(ThisImage(), sym::BackdropFade_BackdropFade, [this](PPCContext& ctx, uint8_t*) {
      fades_made_.push_back(uint32_t(ctx.r3));
    });
    RegisterRoutine(ThisImage(), sym::DrawBackdrop, [this](PPCContext&, uint8_t*) { ++backdrops_drawn_; });
    layer_object_ = HeapAlloc(sizeof(BackdropLayer));
    Poke<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine), 0xDEAD);
  }

  uint32_t State() { return Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine)); }
  // A state is the guest address of the routine that the layer's step calls next.
  void SetState(CodeSymbol state) { Poke<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine), Addr(state)); }
  uint32_t LayerWord(size_t field) { return Peek<uint32_t>(layer_object_ + uint32_t(field)); }
  void SetLayerWord(size_t field, uint32_t value) { Poke<uint32_t>(layer_object_ + uint32_t(field), value); }

  // The layer's record list: (definition path, item name) a record.
  uint32_t SeedRecords(std::initializer_list<std::pair<std::string, std::string>> records) {
    // Writes records of two strings each and points the layer's vector at them with last equal to
    // end, so there is no spare capacity. Use it after the layer's constructor, which sets up the
    // vector anew.
    const uint32_t first = HeapAlloc(uint32_t(sizeof(BackdropRecord) * records.size()));
    GuestContext c = Guest();
    uint32_t record = first;
    for (const auto& [path, name] : records) {
      for (const auto& [field, text] : {std::pair{offsetof(BackdropRecord, path), path},
                                        std::pair{offsetof(BackdropRecord, item_name), name}}) {
        const gp<GuestString> s(record + uint32_t(field));
        // The block is raw heap memory; the string has to be put into a valid empty state before
        // characters are assigned to it.
        MakeEmpty(s);
        AssignChars(c, s, String(text), uint32_t(text.size()));
      }
      record += sizeof(BackdropRecord);
    }
    const size_t list = offsetof(BackdropLayer, records);
    SetLayerWord(list + offsetof(GuestVector, first), first);
    SetLayerWord(list + offsetof(GuestVector, last), record);
    SetLayerWord(list + offsetof(GuestVector, end), record);
    return first;
  }

  // An empty task list for the built objects, as the layer's target.
  uint32_t SeedTarget() {
    const uint32_t target = Alloc(sizeof(TaskList));
    // In an empty list the tail link points at the head word itself, so appending the first task
    // writes the head without a special case.
    Poke<uint32_t>(target + offsetof(TaskList, tail_link), target + offsetof(TaskList, head));
    SetLayerWord(offsetof(BackdropLayer, target), target);
    return target;
  }

  // The file loader behind the service hub, holding `requests` requests.
  void SeedFileLoader(uint32_t requests) {
    const uint32_t loader = Alloc(sizeof(FileLoader));
    Poke<uint32_t>(loader + offsetof(FileLoader, requests) + offsetof(xrt::containers::GuestList, count), requests);
    // Replaces the queue handle in the hub with a real loader record, since the build state looks
    // at its number of requests.
    Poke<uint32_t>(Word(sym::ServiceHubPointer) + offsetof(ServiceHub, file_queue), loader);
  }

  uint32_t layer_object_ = 0;
  std::vector<uint32_t> fades_made_;
  int backdrops_drawn_ = 0;
};

TEST_F(BackdropLayerTest, ConstructionPublishesTheFadeAndStartsWithoutAState) {
  // Set beforehand so that the reset done by construction can be observed.
  SetWord(sym::BackdropDrawn, 1);
  Call(sym::BackdropLayer_BackdropLayer, layer_object_);
  ASSERT_EQ(fades_made_.size(), 1u);
  EXPECT_EQ(Word(sym::BackdropFadePtr), fades_made_[0]);
  EXPECT_EQ(Word(sym::BackdropDrawn), 0u);
  EXPECT_EQ(Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine)), 0u);
  Call(sym::BackdropLayer_Step, layer_object_);  // no state: nothing runs
}

// The layer has no records, so index 0 is already past the end. The load state then goes on to
// waiting, where a later request can still be taken.
TEST_F(BackdropLayerTest, AnIndexPastTheRecordsLoadsNothing) {
  Call(sym::BackdropLayer_BackdropLayer, layer_object_);
  Poke<uint32_t>(layer_object_ + offsetof(BackdropLayer, current), 0);
  Call(sym::BackdropLayer_LoadState, layer_object_);
  EXPECT_TRUE(submitted_.empty());
  EXPECT_EQ(Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine)), Addr(sym::BackdropLayer_WaitState));
}

// A built record: the object and the item of the record's definition, the
// item with `entries` entries, on a screen of 4:3 or not.
class BackdropBuildTest : public BackdropLayerTest {
 protected:
  // Prepares what the build state reads and calls it once. The constructor runs first because it
  // clears the state and the fields that are set after it.
  void Build(uint32_t entries, bool wide) {
    Call(sym::BackdropLayer_BackdropLayer, layer_object_);
    SetState(sym::BackdropLayer_BuildState);
    target_ = SeedTarget();
    SetLayerWord(offsetof(BackdropLayer, definition), definition_);
    SeedRecords({{"bg/title.def", "backdrop"}});
    Poke<uint8_t>(Addr(sym::VideoConfigLive) + offsetof(VideoConfig, widescreen), wide ? 1 : 0);
    SetFloat(sym::BackdropOffsetScale, 0.5f);
    SetFloat(sym::BackdropReferenceAspect, 2.0f);
    Poke<float>(Addr(sym::VideoConfigLive) + offsetof(VideoConfig, first_float), 0.75f);
    // 640 x 480 gives the 4:3 ratio from which the aspect offset is worked out.
    FakeImport("XGetVideoMode", [this](PPCContext& ctx, uint8_t*) {
      Poke<int32_t>(uint32_t(ctx.r3), 640);
      Poke<int32_t>(uint32_t(ctx.r3) + 4, 480);
    });
    Log(sym::FourPartObject_FourPartObject, 1);
    Log(sym::BuildObjectsFromDefinition, 2);
    Log(sym::ReadParameterBlock, 3);
    // Stands in for the item's constructor and gives it entries of 524 bytes between the pointers
    // at +268 and +272. With no entries both pointers are 0, the case in which entry 0 must not be
    // touched.
    Log(sym::NamedItem_NamedItem, 2, [this, entries](PPCContext& ctx) {
      item_ = uint32_t(ctx.r3);
      item_name_ = ReadString(uint32_t(ctx.r5));
      entry_ = entries ? HeapAlloc(524 * entries) : 0;
      Poke<uint32_t>(item_ + 268, entry_);
      Poke<uint32_t>(item_ + 272, entry_ + 524 * entries);
      // The position the definition gives entry 0.
      if (entries) {
        Poke<float>(entry_ + 480, 7.0f);
        Poke<float>(entry_ + 484, 9.0f);
      }
    });
    Call(sym::BackdropLayer_BuildState, layer_object_);
  }

  uint32_t definition_ = 0x5A5A0;
  uint32_t target_ = 0;
  uint32_t item_ = 0;
  uint32_t entry_ = 0;
  std::string item_name_;
};

// The item ends up at the head of the target list with the object behind it, as the link at item +
// 4 shows. The byte at +477 of entry 0 is set to 1, and the item is named after the record.
TEST_F(BackdropBuildTest, BuildsTheItemAndItsObjectIntoTheTargetList) {
  Build(2, false);
  const uint32_t object = Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, object));
  EXPECT_EQ(Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, item)), item_);
  EXPECT_EQ(Peek<uint32_t>(target_ + offsetof(TaskList, head)), item_);
  EXPECT_EQ(Peek<uint32_t>(item_ + 4), object);
  EXPECT_EQ(Peek<uint8_t>(entry_ + 477), 1u);
  EXPECT_EQ(item_name_, "backdrop");
  EXPECT_THAT(EventsOf("BuildObjectsFromDefinition"),
              ElementsAre("BuildObjectsFromDefinition(" + std::to_string(object) + "," + std::to_string(definition_) + ")"));
  EXPECT_THAT(EventsOf("ReadParameterBlock"),
              ElementsAre("ReadParameterBlock(" + std::to_string(item_ + 16) + "," +
                          std::to_string(Addr(sym::BackdropParameterBlockName)) + ",0)"));
  // A 4:3 screen moves entry 0 to the aspect offset and no lower: the
  // layout word 0.75 x the reference aspect 2, less 4/3 x 0.75, scaled by
  // 0.5.
  EXPECT_EQ(Peek<float>(layer_object_ + offsetof(BackdropLayer, aspect_offset)), 0.25f);
  EXPECT_EQ(Peek<float>(entry_ + 480), 0.25f);
  EXPECT_EQ(Peek<float>(entry_ + 484), 0.0f);
  EXPECT_EQ(Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine)), Addr(sym::BackdropLayer_WaitState));
}

// An empty entry range has no entry 0 to show or move, yet the item is linked and the layer goes
// on to wait.
TEST_F(BackdropBuildTest, AnItemWithoutEntriesIsBuiltWithNothingShown) {
  Build(0, false);
  EXPECT_EQ(Peek<uint32_t>(target_ + offsetof(TaskList, head)), item_);
  EXPECT_EQ(Peek<uint32_t>(layer_object_ + offsetof(BackdropLayer, state_routine)), Addr(sym::BackdropLayer_WaitState));
}

// On a wide screen the aspect correction is left out, so the 7 and 9 from the definition must
// survive.
TEST_F(BackdropBuildTest, AWideScreenKeepsTheDefinitionsPosition) {
  Build(1, true);
  EXPECT_EQ(Peek<float>(entry_ + 480), 7.0f);
  EXPECT_EQ(Peek<float>(entry_ + 484), 9.0f);
}

// A read that left no data: the build waits while the file loader still
// holds requests; once it is idle the read was dropped, nothing is built and
// the next request is taken. Without a file loader nothing can be pending.
TEST_F(BackdropBuildTest, AReadThatDeliveredNothingBuildsNothing) {
  struct Case {
    uint32_t requests;
    CodeSymbol state_after;
    bool loader = true;  // the services root holds its file loader
  };
  // The three rows are: a loader still holding a request, so the layer stays in the build state;
  // an idle loader; and a hub with no loader. Build runs the constructor again for each row, so
  // nothing carries over in the layer's state.
  for (const Case& k : {Case{1, sym::BackdropLayer_BuildState}, Case{0, sym::BackdropLayer_WaitState},
                        Case{1, sym::BackdropLayer_WaitState, false}}) {
    SCOPED_TRACE(k.requests);
    events_.clear();
    SeedFileLoader(k.requests);
    if (!k.loader) Poke<uint32_t>(Word(sym::ServiceHubPointer) + offsetof(ServiceHub, file_queue), 0);
    definition_ = 0;
    Build(1, false);
    EXPECT_TRUE(EventsOf("FourPartObject::FourPartObject").empty());
    EXPECT_EQ(Peek<uint32_t>(target_ + offsetof(TaskList, head)), 0u);
    EXPECT_EQ(LayerWord(offsetof(BackdropLayer, object)), 0u);
    EXPECT_EQ(State(), Addr(k.state_after));
  }
  // The layer is left waiting by the last row. One step with another index requested shows that an
  // undelivered read does not block the next one.
  SetLayerWord(offsetof(BackdropLayer, current), 0);
  SetLayerWord(offsetof(BackdropLayer, requested), 1);
  Call(sym::BackdropLayer_Step, layer_object_);
  EXPECT_EQ(State(), Addr(sym::BackdropLayer_LoadState));
}

TEST_F(BackdropLayerTest, WaitingTakesARequestForAnotherRecord) {
  struct Case {
    uint32_t current, requested;
    CodeSymbol state_after;
  };
  // Any difference counts, upwards or downwards. The current index takes over the requested one
  // before the load state runs, because that state reads the record from it.
  for (const Case& k : {Case{0, 0, sym::BackdropLayer_WaitState}, Case{0, 1, sym::BackdropLayer_LoadState},
                        Case{3, 2, sym::BackdropLayer_LoadState}}) {
    SCOPED_TRACE(testing::Message() << k.current << " -> " << k.requested);
    SetState(sym::BackdropLayer_WaitState);
    SetLayerWord(offsetof(BackdropLayer, current), k.current);
    SetLayerWord(offsetof(BackdropLayer, requested), k.requested);
    Call(sym::BackdropLayer_WaitState, layer_object_);
    EXPECT_EQ(State(), Addr(k.state_after));
    EXPECT_EQ(LayerWord(offsetof(BackdropLayer, current)), k.requested);
    EXPECT_EQ(LayerWord(offsetof(BackdropLayer, requested)), k.requested);
  }
}

// The pair built for the last record goes, the item first, each unlinked
// from the target list and freed once; the last data is released; the
// current record's definition is read into the data word, and the layer
// waits in its first list for the read.
TEST_F(BackdropLayerTest, LoadingTakesTheLastPairDownAndReadsTheCurrentRecord) {
  Call(sym::BackdropLayer_BackdropLayer, layer_object_);
  SeedRecords({{"bg/first.def", "first"}, {"bg/second.def", "second"}});
  SetLayerWord(offsetof(BackdropLayer, current), 1);
  const uint32_t target = SeedTarget();
  // Serves as entry 0 of the tasks' method table and logs the object and the delete flag. It frees
  // nothing, so the addresses stay usable in the checks.
  const uint32_t deleting = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("delete(" + std::to_string(uint32_t(ctx.r3)) + "," + std::to_string(uint32_t(ctx.r4)) + ")");
  });
  const uint32_t table = Alloc(4);
  Poke<uint32_t>(table, deleting);
  uint32_t built[2];
  for (uint32_t& task : built) {
    task = HeapAlloc(sizeof(Task));
    Poke<uint32_t>(task, table);
    LinkAtTail(gp<TaskList>(target), gp<Task>(task));
  }
  // The object was linked before the item, so the expected teardown goes in the opposite order to
  // the linking.
  const auto [object, item] = built;
  SetLayerWord(offsetof(BackdropLayer, object), object);
  SetLayerWord(offsetof(BackdropLayer, item), item);
  SetLayerWord(offsetof(BackdropLayer, definition), 0x5A5A0);
  Log(sym::TaskList_Remove, 2);
  Log(sym::DeletePackedTree, 1);
  // Replaces the fixture's submit double to log the full argument list. The destination passed in
  // r5 is the layer's definition word, which was cleared to 0 beforehand, so the build state can
  // tell when data has come.
  RegisterRoutine(ThisImage(), sym::FileRequestQueue_Submit, [this](PPCContext& ctx, uint8_t*) {
    std::string line = "Submit(" + ReadString(uint32_t(ctx.r4));
    for (int r : {3, 5, 6, 7, 8, 9}) line += "," + std::to_string(uint32_t(ctx.gpr(r)));
    events_.push_back(line + ")");
  });
  const uint32_t load = HeapAlloc(sizeof(Task));
  RegisterRoutine(ThisImage(), sym::FileRequest_New, [load](PPCContext& ctx, uint8_t*) { ctx.r3 = load; });

  SetState(sym::BackdropLayer_LoadState);
  Call(sym::BackdropLayer_Step, layer_object_);
  const std::string t = std::to_string(target);
  EXPECT_THAT(events_, ElementsAre("TaskList::Remove(" + t + "," + std::to_string(item) + ")",
                                   "delete(" + std::to_string(item) + ",1)",
                                   "TaskList::Remove(" + t + "," + std::to_string(object) + ")",
                                   "delete(" + std::to_string(object) + ",1)", "DeletePackedTree(370080)",
                                   "Submit(bg/second.def," + std::to_string(kFileQueue) + "," +
                                       std::to_string(layer_object_ + offsetof(BackdropLayer, definition)) +
                                       ",0,1,0,4194304)"));
  EXPECT_EQ(LayerWord(offsetof(BackdropLayer, object)), 0u);
  EXPECT_EQ(LayerWord(offsetof(BackdropLayer, item)), 0u);
  EXPECT_EQ(LayerWord(offsetof(BackdropLayer, definition)), 0u);
  const size_t first_list = offsetof(BackdropLayer, group) + offsetof(TaskGroup, sequence);
  // The new request becomes the sole task of the layer's first list: head and tail link both lead
  // to it.
  EXPECT_EQ(LayerWord(first_list + offsetof(TaskList, head)), load);
  EXPECT_EQ(LayerWord(first_list + offsetof(TaskList, tail_link)), load + offsetof(Task, next));
  EXPECT_EQ(State(), Addr(sym::BackdropLayer_BuildState));
}

// The fade's two textures, then the drawing layer's resources, the fade
// itself, the records and the proxy; then the second child list and the
// first.
TEST_F(BackdropLayerTest, DestructionReleasesTheFadeTheRecordsAndBothLists) {
  Call(sym::BackdropLayer_BackdropLayer, layer_object_);
  const uint32_t fade = Word(sym::BackdropFadePtr);
  Poke<uint32_t>(fade + offsetof(BackdropFade, texture), 0x8100);
  Poke<uint32_t>(fade + offsetof(BackdropFade, texture) + 4, 0x8200);
  // Long strings need storage of their own outside the record, so the release has to go through
  // the strings as well as the record block.
  const uint32_t records = SeedRecords({{"backdrops/a-long-definition-path.def", "an item with a long name"}});
  // The vector's first word is its proxy, a separate heap block that must be freed too. It is read
  // before the destructor clears the layer.
  const uint32_t proxy = LayerWord(offsetof(BackdropLayer, records));
  Log(sym::TaskList_DeleteAll, 1);
  released_.clear();

  Call(sym::BackdropLayer_Destructor, layer_object_);
  ASSERT_GE(released_.size(), 2u);
  EXPECT_EQ(released_[0], 0x8100u);
  EXPECT_EQ(released_[1], 0x8200u);
  EXPECT_FALSE(IsLiveBlock(fade));
  EXPECT_EQ(Word(sym::BackdropFadePtr), 0u);
  EXPECT_FALSE(IsLiveBlock(records));
  EXPECT_FALSE(IsLiveBlock(proxy));
  // The list at +44 is emptied before the one at +16.
  EXPECT_THAT(EventsOf("TaskList::DeleteAll"), ElementsAre("TaskList::DeleteAll(" + std::to_string(layer_object_ + 44) + ")",
                                                          "TaskList::DeleteAll(" + std::to_string(layer_object_ + 16) + ")"));
}

// The first call with a fade draws and sets BackdropDrawn, which turns the next two calls into
// no-ops. DrawBackdropAndResetStates clears the word at its end, so the following call draws
// again, for a total of 2.
TEST_F(BackdropLayerTest, TheBackdropIsDrawnOncePerFrame) {
  SetWord(sym::BackdropFadePtr, 0);
  Call(sym::DrawBackdropOnce);
  EXPECT_EQ(backdrops_drawn_, 0);  // no fade yet
  Call(sym::BackdropLayer_BackdropLayer, layer_object_);
  Call(sym::DrawBackdropOnce);
  Call(sym::DrawBackdropOnce);
  Call(sym::DrawBackdropAndResetStates);
  EXPECT_EQ(backdrops_drawn_, 1);
  EXPECT_EQ(Word(sym::BackdropDrawn), 0u);
  Call(sym::DrawBackdropAndResetStates);
  EXPECT_EQ(backdrops_drawn_, 2);
  EXPECT_THAT(EventsOf("SetVertexShader"), Contains("SetVertexShader(dev,21760)"));
}

// Without a fade nothing is drawn, and the 2-D states are set all the same,
// in this order.
TEST_F(BackdropLayerTest, ResettingTheStatesSetsTheSpriteStatesInOrder) {
  SetWord(sym::BackdropFadePtr, 0);
  // The word is set so that its clearing can be seen even though no fade exists to draw.
  SetWord(sym::BackdropDrawn, 1);
  events_.clear();
  Call(sym::DrawBackdropAndResetStates);
  EXPECT_EQ(backdrops_drawn_, 0);
  EXPECT_EQ(Word(sym::BackdropDrawn), 0u);
  EXPECT_THAT(events_, ElementsAre("SetVertexDeclaration(dev,0)", "SetVertexShader(dev,21760)",
                                   "SetPixelShader(dev,21764)", "SetRenderState_ZEnable(dev,0)",
                                   "SetRenderState_AlphaRef(dev,0)", "SetRenderState_AlphaTestEnable(dev,1)",
                                   "SetRenderState_AlphaFunc(dev,4)", "SetRenderState_SrcBlend(dev,6)",
                                   "SetRenderState_DestBlend(dev,7)", "SetRenderState_AlphaBlendEnable(dev,1)",
                                   "DrawTarget::SetDrawStates(" + std::to_string(dt_) + ")"));
}

// The index is raised by one, 0 to 1, because picture number 0 is reserved for ending a deferral.
TEST_F(BackdropLayerTest, SetupBackdropImageAsksForTheNextPicture) {
  RegisterRoutine(ThisImage(), sym::RequestBackdrop, [this](PPCContext& ctx, uint8_t*) {
    submitted_.push_back(std::to_string(int32_t(ctx.r3)) + "," + std::to_string(int32_t(ctx.r4)));
  });
  Call(sym::SetupBackdropImage, 0, 7);
  EXPECT_THAT(submitted_, ElementsAre("1,7"));
}

// --- the whole chain -------------------------------------------------------

class ChainTest : public WindowsTest {
 protected:
  // Sets up one full frame: a 640 x 480 source picture, each effect of the chain switched on, and
  // one window of mode 2 with no delay.
  ChainTest() {
    SetFloat(sym::SnapEpsilon, 0.001f);
    // The first frame's phase passes one: the layer is half faded in.
    SetFloat(sym::EffectPhaseStep, 2.0f);
    SetFloat(sym::EffectFadeInStep, 0.5f);
    const uint32_t picture = Alloc(sizeof(TextureRecord));
    Poke<uint32_t>(picture + offsetof(TextureRecord, texture), kPictureTexture);
    source_ = Alloc(sizeof(RenderTarget));
    Poke<int32_t>(source_ + offsetof(RenderTarget, view_width), 640);
    Poke<int32_t>(source_ + offsetof(RenderTarget, view_height), 480);
    Poke<uint32_t>(source_ + offsetof(RenderTarget, texture), picture);
    // Gives the border frame its index and vertex space. The recorded 4, 8 and 8 are fixed values
    // for type, count and stride, since this call is not opened like the inline draws.
    Log(sym::D3DDevice_BeginIndexedVertices, 3, [this](PPCContext& ctx) {
      draws_.push_back({4, 8, 8, {}});
      Poke<uint32_t>(uint32_t(ctx.r10), index_space_);
      Poke<uint32_t>(StackArgument(ctx, 8), vertex_space_);
    });

    Settings()->flag_b = 1;
    Settings()->run_counter = 1;
    Settings()->tint_column = 0.5f;
    Settings()->style_scale_e = 0.75f;
    Settings()->tint_row = 2.0f;
    Settings()->style_w1 = 2;
    Settings()->style_scale_a = 0.5f;
    Settings()->style_w0 = 1;
    Settings()->style_w3 = 2;
    Settings()->items[0].value_a = 2;
    Settings()->items[0].size = 1.0f;
    Settings()->items[0].interval = 0;
    task_ = HeapAlloc(120);
  }

  // The last argument is the half-size flag, here off.
  void Construct() { Call(sym::ScreenEffectTask_ScreenEffectTask, task_, source_, uint32_t{0}); }
  // The logs are emptied first, so that what construction did does not mix with the calls of the
  // measured frame.
  void DrawTask() {
    events_.clear();
    draws_.clear();
    released_.clear();
    Call(sym::ScreenEffectTask_Draw, task_, uint32_t{0});
  }

  uint32_t source_ = 0;
  uint32_t task_ = 0;
};

// The views vector runs from +108 to +112 and holds one 32-byte entry covering the range 0 to 1
// twice. The byte at +12 hides the task until something shows it.
TEST_F(ChainTest, ConstructionMakesAHiddenTaskWithItsLayer) {
  Construct();
  EXPECT_EQ(Peek<uint8_t>(task_ + 12), 1u);
  EXPECT_EQ(Peek<float>(task_ + 72), 640.0f);
  EXPECT_EQ(Peek<uint32_t>(task_ + 80), source_);
  const uint32_t view = Peek<uint32_t>(task_ + 108);
  std::vector<float> entry;
  for (uint32_t k = 0; k < 8; ++k) entry.push_back(Peek<float>(view + 4 * k));
  EXPECT_THAT(entry, ElementsAre(0, 0, 1, 1, 0, 0, 1, 1));
  EXPECT_EQ(Peek<uint32_t>(task_ + 112), view + 32);
  EXPECT_NE(Word(sym::EffectLayerPtr), 0u);
  EXPECT_EQ(Peek<uint32_t>(Word(sym::EffectLayerPtr) + 4), 0u);  // half size off
}

// There are 15 draws but 12 shader binds, because the glow chain reuses a bound shader for several
// of its nine draws. The ten resolves are the capture and those nine.
TEST_F(ChainTest, ADrawRunsTheKindsInOrderOverOneQuad) {
  Construct();
  DrawTask();
  // Capture (slot 2), the glow levels' reduction and blur passes, the
  // presentation, the composite, the pattern, the border and one window.
  EXPECT_THAT(BoundSlots(), ElementsAre(2, 11, 12, 13, 12, 13, 12, 6, 15, 19, 16, 17));
  EXPECT_EQ(EventsOf("Resolve").size(), 10u);
  EXPECT_EQ(Peek<uint32_t>(Word(sym::EffectLayerPtr) + offsetof(EffectLayer, history_index)), 1u);

  // The capture, nine glow draws, then the kinds that draw the quad.
  ASSERT_EQ(draws_.size(), 15u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(draws_[i].count, 3u) << i;
  // The presentation widens the quad by half the margin factor (the layer
  // is half faded in) and snaps its texture coordinates.
  EXPECT_THAT(draws_[10].floats, ElementsAreArray({-2.0f, -2.0f, 0.0f, 0.0f, 642.0f, -2.0f, 1.0f, 0.0f, -2.0f, 482.0f,
                                                   0.0f, 1.0f, 642.0f, 482.0f, 1.0f, 1.0f}));
  // The composite sees the presentation's quad; the pattern overlay tiles
  // it: 644 / 8 and 484 / 4 texels.
  EXPECT_EQ(draws_[11].floats, draws_[10].floats);
  EXPECT_THAT(draws_[12].floats, ElementsAreArray({-2.0f, -2.0f, 0.0f, 0.0f, 642.0f, -2.0f, 80.5f, 0.0f, -2.0f, 482.0f,
                                                   0.0f, 121.0f, 642.0f, 482.0f, 80.5f, 121.0f}));
  // The border frame round that quad.
  EXPECT_EQ(draws_[13].count, 8u);
  EXPECT_EQ(draws_[13].floats[0], -2.0f + 0.0f);
  // The window of mode 2: its fixed rectangle, 160 x 120.
  EXPECT_THAT(std::vector<float>(draws_[14].floats.begin() + 4, draws_[14].floats.begin() + 6), ElementsAre(160.0f, 0.0f));

  // The end: stage 0 unbound, opaque blending, the saved target given back.
  const std::vector<std::string> textures = EventsOf("SetTexture");
  EXPECT_EQ(textures.front(), "SetTexture(dev,0," + std::to_string(kPictureTexture) + ",2147483648)");
  EXPECT_THAT(EventsOf("SetBlendControl").back(), "SetBlendControl(dev,0,65537)");
  EXPECT_THAT(released_, Contains(kSavedTarget));
  EXPECT_EQ(Word(sym::SavedRenderTarget), 0u);
  EXPECT_EQ(events_.back(), "DrawTarget::SetDrawStates(" + std::to_string(dt_) + ")");
  // Both searches run from the end of the log, so the smaller distance belongs to the later call:
  // the texture is unbound after the blending has been set to opaque.
  const auto unbind = std::find(events_.rbegin(), events_.rend(), "SetTexture(dev,0,0,2147483648)");
  const auto opaque = std::find(events_.rbegin(), events_.rend(), "SetBlendControl(dev,0,65537)");
  ASSERT_NE(unbind, events_.rend());
  EXPECT_LT(unbind - events_.rbegin(), opaque - events_.rbegin());
}

TEST_F(ChainTest, TheTwoDimensionalStatesAreRestoredInOrderAfterTheChain) {
  Construct();
  DrawTask();
  // The slice below steps back 11 entries from the end, which needs at least that many in the log.
  ASSERT_GE(events_.size(), 11u);
  EXPECT_THAT(std::vector<std::string>(events_.end() - 11, events_.end()),
              ElementsAre("SetVertexDeclaration(dev,0)", "SetVertexShader(dev,21760)", "SetPixelShader(dev,21764)",
                          "SetRenderState_ZEnable(dev,0)", "SetRenderState_AlphaRef(dev,0)",
                          "SetRenderState_AlphaTestEnable(dev,1)", "SetRenderState_AlphaFunc(dev,4)",
                          "SetRenderState_SrcBlend(dev,6)", "SetRenderState_DestBlend(dev,7)",
                          "SetRenderState_AlphaBlendEnable(dev,1)",
                          "DrawTarget::SetDrawStates(" + std::to_string(dt_) + ")"));
}

// Same frame as above without slot 16. The window's slot 17 still follows, so the switch affects
// the border alone.
TEST_F(ChainTest, WithTheBorderFrameOffTheBorderIsNotDrawn) {
  Settings()->run_counter = 0;
  Construct();
  DrawTask();
  EXPECT_THAT(BoundSlots(), ElementsAre(2, 11, 12, 13, 12, 13, 12, 6, 15, 19, 17));
}

// The capture is skipped too, so the history index stays at 0 and no resolve is made. The border
// depends on its own switch and is still drawn.
TEST_F(ChainTest, WithEffectsOffOnlyThePresentationAndTheBorderDraw) {
  Settings()->flag_b = 0;
  Construct();
  DrawTask();
  EXPECT_THAT(BoundSlots(), ElementsAre(6, 16));
  EXPECT_TRUE(EventsOf("Resolve").empty());
  EXPECT_EQ(Peek<uint32_t>(Word(sym::EffectLayerPtr) + offsetof(EffectLayer, history_index)), 0u);
  // Floats[11] is the v of corner 2, which the presentation would have snapped to 1 with the
  // effects on.
  ASSERT_EQ(draws_.size(), 2u);
  // The texture coordinates stay as the dispatcher built them.
  EXPECT_EQ(draws_[0].floats[11], 0.9375f);
}

TEST_F(ChainTest, WithoutItsLayerTheTaskDrawsNothing) {
  {
    // The allocator fails during construction and is back to normal when the inner scope ends, so
    // the draw afterwards runs with working memory but no layer.
    xrt::testkit::FailingAllocator fail(3);
    Construct();
  }
  EXPECT_EQ(Word(sym::EffectLayerPtr), 0u);
  DrawTask();
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(draws_.empty());
}

}  // namespace
}  // namespace orvane::main_image
