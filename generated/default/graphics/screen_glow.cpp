// The screen glow: the frame just captured is reduced and blurred into three
// small glow levels (a reduction, a horizontal and a vertical pass each,
// every pass resolved into a texture), and after the presentation the three
// levels are added onto the picture, or taken off it when the intensity is
// negative.

#include <cmath>

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/target_viewport.h"
#include "generated/default/graphics/texture_stages.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kLevelQuadVertices = 3;
constexpr uint32_t kGlowPassRegister = 5;
constexpr uint32_t kGlowLevelRegister = 16;
// Shader slots: the reduction of level 0, of levels 1 and 2, the one-axis
// blur and the composite.
constexpr uint32_t kSlotFirstReduction = 11;
constexpr uint32_t kSlotReduction = 13;
constexpr uint32_t kSlotBlur = 12;
constexpr uint32_t kSlotComposite = 15;
// Destination plus source x source alpha, and destination minus it.
constexpr uint32_t kBlendAddGlow = 0x01060106;
constexpr uint32_t kBlendSubtractGlow = 0x01860186;

// Only an effects-on frame whose threshold lies below the cut-off and whose
// intensity is not zero glows (an intensity that is no number glows too).
bool GlowOn(GuestContext& c, gp<ScreenSettings> s) {
  if (!s->flag_b.get()) return false;
  if (!(s->tint_column < ImageFloat(c, sym::GlowCutoff))) return false;
  return !(s->style_scale_e == ImageFloat(c, sym::ZeroFloat));
}

// The level's full-screen rectangle, its texture coordinates moved by the
// texel offset of the level's size; its first three corners are drawn.
void DrawLevelQuad(GuestContext& c, uint32_t level) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float w = ImageFloat(c, sym::ScreenQuadWidth);
  const float h = ImageFloat(c, sym::ScreenQuadHeight);
  const float offset = ImageFloat(c, sym::GlowTexelOffset);
  const uint32_t width = c.Data<be<uint32_t>>(sym::GlowLevelWidths)[level];
  const uint32_t height = c.Data<be<uint32_t>>(sym::GlowLevelHeights)[level];

  StackFrame frame(c.ctx, c.base, sizeof(ScreenQuad));
  const gp<ScreenQuad> quad = frame.Alloc<ScreenQuad>();
  const float corners[4][4] = {{zero, zero, zero, zero}, {w, zero, one, zero}, {zero, h, zero, one}, {w, h, one, one}};
  // One quotient per axis serves all four corners.
  const float du = width != 0 ? offset / static_cast<float>(width) : zero;
  const float dv = height != 0 ? offset / static_cast<float>(height) : zero;
  for (uint32_t i = 0; i < 4; ++i) {
    float u = corners[i][2];
    float v = corners[i][3];
    if (width != 0) u = u + du;
    if (height != 0) v = v + dv;
    SetQuadVertex(quad->vertex[i], corners[i][0], corners[i][1], u, v);
  }
  DrawInlineVertices(c, kPrimitiveRectangleList, kLevelQuadVertices, PositionPairStride(c), quad.address());
}

void DrawPass(GuestContext& c, gp<TextureStageRecord> target, gp<TextureStageRecord> source, uint32_t level) {
  SetTargetViewport(c, target);
  SetTextureStage(c, source, 0);
  DrawLevelQuad(c, level);
  ResolveToTexture(c, target->texture);
}

}  // namespace

void DrawGlowBlurChain(GuestContext& c, gp<EffectLayer> layer) {
  const gp<ScreenSettings> s = TheScreenEffectSettings(c);
  if (!GlowOn(c, s)) return;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);

  ResetBlendAndTint(c);
  const float magnitude = std::fabs(s->style_scale_e.get());
  const float threshold = s->tint_column;
  SetPixelConstantValues(c, kGlowLevelRegister, ImageFloat(c, sym::GlowScale) * magnitude, magnitude * threshold,
                         threshold, zero);
  SetBlurWeights(c, s->tint_row);
  const gp<TextureStageRecord> history(layer->current_history);
  history->min_filter = 1;
  history->mag_filter = 1;

  for (uint32_t i = 0; i < kGlowLevels; ++i) {
    const gp<TextureStageRecord> a = GlowRecordA(c, i);
    const gp<TextureStageRecord> b = GlowRecordB(c, i);
    c.Call(sym::D3DDevice_SetRenderTarget, DrawingDevice(c), uint32_t{0},
           c.Data<be<uint32_t>>(sym::GlowSurfaces)[i].get());

    // Reduction: level 0 from the captured frame, the others from the level
    // above.
    SetTargetViewport(c, a);
    gp<TextureStageRecord> source = history;
    if (i == 0) {
      BindShaderSlot(c, kSlotFirstReduction);
      WriteVertexConstant(c, kGlowPassRegister, ImageFloat(c, sym::GlowFirstReductionX),
                          ImageFloat(c, sym::GlowFirstReductionY), zero, zero);
    } else {
      BindShaderSlot(c, kSlotReduction);
      source = GlowRecordA(c, i - 1);
    }
    SetTextureStage(c, source, 0);
    DrawLevelQuad(c, i);
    ResolveToTexture(c, a->texture);

    const float width = static_cast<float>(c.Data<be<uint32_t>>(sym::GlowLevelWidths)[i].get());
    const float height = static_cast<float>(c.Data<be<uint32_t>>(sym::GlowLevelHeights)[i].get());
    BindShaderSlot(c, kSlotBlur);
    WriteVertexConstant(c, kGlowPassRegister, one / width, zero, zero, zero);
    DrawPass(c, b, a, i);
    WriteVertexConstant(c, kGlowPassRegister, zero, one / height, zero, zero);
    DrawPass(c, a, b, i);
  }
}

void DrawGlowComposite(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad) {
  const gp<ScreenSettings> s = TheScreenEffectSettings(c);
  if (!GlowOn(c, s)) return;

  ResetBlendAndTint(c);
  SetBlendControl(c, s->style_scale_e < ImageFloat(c, sym::ZeroFloat) ? kBlendSubtractGlow : kBlendAddGlow);
  SetPixelConstant(c, kTintRegister, layer.address() + offsetof(EffectLayer, tint));
  BindShaderSlot(c, kSlotComposite);
  for (uint32_t i = 0; i < kGlowLevels; ++i) SetTextureStage(c, GlowRecordA(c, i), i);

  for (QuadVertex& v : quad->vertex) {
    v.u = SnapToUnit(c, v.u);
    v.v = SnapToUnit(c, v.v);
  }
  DrawQuadOfKind(c, layer, quad);

  // Stage 0 keeps the first level.
  for (uint32_t stage = 1; stage < kGlowLevels; ++stage) {
    c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), stage, uint32_t{0}, uint64_t{0x80000000u >> stage});
  }
}

XRT_GUEST_ROUTINE(sym::DrawGlowBlurChain, DrawGlowBlurChain);
XRT_GUEST_ROUTINE(sym::DrawGlowComposite, DrawGlowComposite);

}  // namespace orvane::main_image
