// The tiled pattern overlay: one of nine small pattern textures multiplied
// over the picture, one texel per screen unit, greyed towards white by the
// settings' strength times the layer's fade-in.

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPatternCount = 9;
constexpr uint32_t kSlotPattern = 19;
// Source x zero plus destination x source colour: the picture multiplied by
// the shaded pattern.
constexpr uint32_t kBlendMultiply = 0x04000400;

}  // namespace

void DrawPatternOverlay(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad) {
  const gp<ScreenSettings> s = TheScreenEffectSettings(c);
  const uint32_t pattern = s->style_w1;
  if (pattern == 0 || !s->flag_b.get()) return;
  // The tables hold patterns 1 to 9; a larger number names no pattern and
  // draws nothing, rather than reading past them.
  if (pattern > kPatternCount) return;

  ResetBlendAndTint(c);
  SetBlendControl(c, kBlendMultiply);
  BindShaderSlot(c, kSlotPattern);
  const float one = ImageFloat(c, sym::OneFloat);
  const float grey = FusedMulAdd(-s->style_scale_a.get(), layer->fade_in.get(), one);
  SetPixelConstantValues(c, kTintRegister, grey, grey, grey, one);

  const uint32_t texture = c.Data<be<uint32_t>>(sym::PatternTextures)[pattern - 1];
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), kSampler0, texture, kSampler0Pending);
  SetSampler0Address(c, kAddressWrap);
  SetSampler0MipFilter(c, kMipBaseLevelOnly);
  SetSampler0Filters(c, kFilterLinear);

  const gp<be<float>> scale = c.Data<be<float>>(sym::PatternScales) + 2 * (pattern - 1);
  const float u_max = scale[0] * (quad->vertex[1].x - quad->vertex[0].x);
  const float v_max = scale[1] * (quad->vertex[2].y - quad->vertex[0].y);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  for (QuadVertex& v : quad->vertex) {
    v.u = v.u > zero ? u_max : zero;
    v.v = v.v > zero ? v_max : zero;
  }

  c.Call(sym::CopyToLockedBuffer, layer->primitive_kind.get(), c.Data<be<uint32_t>>(sym::PositionPairFormat)->get(),
         uint32_t{4}, quad);
}

XRT_GUEST_ROUTINE(sym::DrawPatternOverlay, DrawPatternOverlay);

}  // namespace orvane::main_image
