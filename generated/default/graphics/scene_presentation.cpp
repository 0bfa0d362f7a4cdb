// The scene presentation: the picture goes back onto the render target the
// dispatch began with, turned about the pivot by the settings' angle, moved
// by the layer's offset, enlarged by its margins on whole pixels and drawn
// with the shaders and filtering of the display filter mode.

#include <cmath>
#include <iterator>

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/rounded_outline.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/texture_stages.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {


// The display filter modes: the shader slot (with the half-size layer's
// slot where it differs) and sampler 0's filter.
struct DisplayFilter {
  uint32_t slot;
  uint32_t half_size_slot;
  uint32_t filter;
};
constexpr DisplayFilter kDisplayFilters[] = {
    {6, 6, kFilterPoint},    // 0: sharp
    {6, 6, kFilterLinear},   // 1: smooth
    {9, 7, kFilterLinear},   // 2
    {10, 8, kFilterLinear},  // 3
};

// The screen size as the guest's truncating conversion gives it: the low
// word of the saturated 64-bit integer.
uint32_t ScreenPixels(float size) { return static_cast<uint32_t>(TruncateSaturate64(size)); }

// Moves a coordinate outwards by the margin (a coordinate at or below zero
// moves the other way) and puts it on a whole pixel, ties to even.
float WidenByMargin(GuestContext& c, float t, float margin) {
  const float sign = t > ImageFloat(c, sym::ZeroFloat) ? ImageFloat(c, sym::OneFloat) : ImageFloat(c, sym::DepthScale);
  return std::nearbyint(FusedMulAdd(margin, sign, t));
}

}  // namespace

void DrawSceneToScreen(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad) {
  ResetBlendAndTint(c);
  c.Call(sym::D3DDevice_SetRenderTarget, DrawingDevice(c), uint32_t{0},
         c.Data<be<uint32_t>>(sym::SavedRenderTarget)->get());

  const float screen_width = ImageFloat(c, sym::ScreenWidth);
  const float screen_height = ImageFloat(c, sym::ScreenHeight);
  SetViewportSize(c, ScreenPixels(screen_width), ScreenPixels(screen_height));
  SetScissorSize(c, ScreenPixels(screen_width), ScreenPixels(screen_height));

  const gp<ScreenSettings> settings = TheScreenEffectSettings(c);
  {
    StackFrame frame(c.ctx, c.base, sizeof(Matrix44));
    const gp<Matrix44> model = frame.Alloc<Matrix44>();
    LoadModelTemplate(c, model);
    model->m[3] = model->m[3] - ImageFloat(c, sym::PresentationPivotX);
    model->m[7] = model->m[7] - ImageFloat(c, sym::PresentationPivotY);
    UploadPresentationTransform(c, model, screen_width, screen_height, layer->offset_x, layer->offset_y,
                                settings->angle_a_now);
  }

  const float k = ImageFloat(c, sym::PresentationMarginFactor) * (ImageFloat(c, sym::OneFloat) - layer->fade_in);
  const float margin_x = layer->margin_x + k;
  const float margin_y = layer->margin_y + k;
  const bool effects_on = settings->flag_b.get() != 0;
  for (QuadVertex& v : quad->vertex) {
    v.x = WidenByMargin(c, v.x, margin_x);
    v.y = WidenByMargin(c, v.y, margin_y);
    if (effects_on) {
      v.u = SnapToUnit(c, v.u);
      v.v = SnapToUnit(c, v.v);
    }
  }

  SetBlendControl(c, kBlendSourceAlpha);
  SetPixelConstant(c, kTintRegister, layer.address() + offsetof(EffectLayer, tint));
  DrawRoundedOutline(c, quad);
  if (effects_on) SetTextureStage(c, gp<TextureStageRecord>(layer->current_history), 0);

  const uint32_t mode = settings->style_w0;
  if (mode < std::size(kDisplayFilters)) {
    const DisplayFilter& f = kDisplayFilters[mode];
    BindShaderSlot(c, layer->half_size.get() ? f.half_size_slot : f.slot);
    SetSampler0Filters(c, f.filter);
  }

  c.Call(sym::CopyToLockedBuffer, layer->primitive_kind.get(), c.Data<be<uint32_t>>(sym::PositionPairFormat)->get(),
         uint32_t{4}, quad);
}

XRT_GUEST_ROUTINE(sym::DrawSceneToScreen, DrawSceneToScreen);

}  // namespace orvane::main_image
