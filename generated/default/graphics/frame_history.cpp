// The frame history: every frame with effects on, the picture is drawn
// through the capture shader into the capture surface and resolved into the
// next slot of a ring of 91 textures. That slot is the frame's picture for
// the glow, the presentation and, 0 to 90 frames later, the delayed-frame
// windows.

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/target_viewport.h"
#include "generated/default/graphics/texture_stages.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kCaptureSizeRegister = 9;
constexpr uint32_t kCaptureTexelRegister = 20;
constexpr uint32_t kCaptureConstant0 = 0;
constexpr uint32_t kCaptureConstant1 = 1;

}  // namespace

void CaptureFrameHistory(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad) {
  const uint32_t index = (layer->history_index.get() + 1) % kHistoryFrames;
  layer->history_index = index;
  const gp<TextureStageRecord> record = HistoryRecord(layer, index);
  layer->current_history = record.address();

  ResetBlendAndTint(c);
  const uint32_t surface = c.Data<be<uint32_t>>(layer->half_size.get() ? sym::HalfSurface : sym::FullSurface)->get();
  c.Call(sym::D3DDevice_SetRenderTarget, DrawingDevice(c), uint32_t{0}, surface);
  SetTargetViewport(c, record);
  ResetBlendAndTint(c);

  const gp<ScreenSettings> settings = TheScreenEffectSettings(c);
  BindShaderSlot(c, settings->style_w3);
  SetSampler0Address(c, kAddressClamp);
  SetSampler0MipFilter(c, kMipBaseLevelOnly);
  SetSampler0Filters(c, kFilterPoint);

  const float quad_width = ImageFloat(c, sym::ScreenQuadWidth);
  const float quad_height = ImageFloat(c, sym::ScreenQuadHeight);
  UploadProjection(c, quad_width, quad_height);

  const float one = ImageFloat(c, sym::OneFloat);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float k = layer->half_size.get() ? ImageFloat(c, sym::OneHalf) : one;
  const float w = quad_width * k;
  const float h = quad_height * k;
  const float inverse_w = one / w;
  const float inverse_h = one / h;
  WriteVertexConstant(c, kCaptureSizeRegister, w, h, inverse_w, inverse_h);
  const float d = ImageFloat(c, sym::DepthScale);
  SetPixelConstantValues(c, kCaptureTexelRegister, inverse_w, inverse_h, inverse_w * d, inverse_h * d);
  SetPixelConstantValues(c, kCaptureConstant0, settings->adjust_b, settings->adjust_e,
                         settings->adjust_a, zero);
  SetPixelConstantValues(c, kCaptureConstant1, settings->adjust_d, settings->adjust_c, zero,
                         zero);

  c.Call(sym::CopyToLockedBuffer, kKindRectangle, c.Data<be<uint32_t>>(sym::PositionPairFormat)->get(), uint32_t{4},
         quad);
  ResolveToTexture(c, record->texture);
}

XRT_GUEST_ROUTINE(sym::CaptureFrameHistory, CaptureFrameHistory);

}  // namespace orvane::main_image
