// The pulsing border frame: an opaque grey band round the edges of a quad,
// its brightness pulsing with a sine of the layer's phase. A corner at or
// above the origin takes the near-edge amounts, any other the far-edge ones.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kSlotFrame = 16;
constexpr uint32_t kFrameVertices = 8;
constexpr uint32_t kFrameIndices = 24;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kIndex16 = 1;

struct FrameVertex {
  be<float> x;
  be<float> y;
};

struct FrameDraw {
  FrameVertex vertices[kFrameVertices];
  be<uint32_t> index_space;
  be<uint32_t> vertex_space;
};

}  // namespace

void DrawBorderFrame(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad) {
  ResetBlendAndTint(c);
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), kSampler0, uint32_t{0}, kSampler0Pending);
  BindShaderSlot(c, kSlotFrame);

  const float one = ImageFloat(c, sym::OneFloat);
  const float p = ImageFloat(c, sym::BorderPulseRate) * layer->phase;
  const float s = Single(c.Call<double>(sym::sin, static_cast<double>(p)));
  const float v = FusedMulAdd(s, ImageFloat(c, sym::BorderPulseAmplitude), ImageFloat(c, sym::BorderPulseBase));
  SetPixelConstantValues(c, kTintRegister, v, v, v, one);

  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float near_inset = ImageFloat(c, sym::BorderNearInset);
  const float near_outset = ImageFloat(c, sym::BorderNearOutset);
  const float far_inset = ImageFloat(c, sym::BorderFarInset);
  const auto plus = [&](float t) { return t > zero ? one : near_inset; };
  const auto minus = [&](float t) { return t > zero ? far_inset : near_outset; };

  StackFrame frame(c.ctx, c.base, sizeof(FrameDraw));
  const gp<FrameDraw> draw = frame.Alloc<FrameDraw>();
  for (uint32_t i = 0; i < 4; ++i) {
    const float x = quad->vertex[i].x;
    const float y = quad->vertex[i].y;
    draw->vertices[2 * i].x = x + plus(x);
    draw->vertices[2 * i].y = y + plus(y);
    draw->vertices[2 * i + 1].x = x - minus(x);
    draw->vertices[2 * i + 1].y = y - minus(y);
  }

  const uint32_t stride = gp<VertexFormatRecord>(c.Data<be<uint32_t>>(sym::PositionFormat)->get())->stride;
  c.Call(sym::D3DDevice_BeginIndexedVertices, DrawingDevice(c), kTriangleList, uint32_t{0}, kFrameVertices,
         kFrameIndices, kIndex16, stride, draw.address() + offsetof(FrameDraw, index_space),
         draw.address() + offsetof(FrameDraw, vertex_space));
  // A device that gave no room for the vertices or the indices gets no copy
  // and no draw.
  if (!draw->vertex_space.get() || !draw->index_space.get()) return;
  c.Call(sym::memcpy, draw->vertex_space.get(), draw.address(), kFrameVertices * stride);
  c.Call(sym::memcpy, draw->index_space.get(), c.Address(sym::BorderFrameIndices), kFrameIndices * 2);
  c.Call(sym::D3DDevice_EndVertices, DrawingDevice(c));
}

XRT_GUEST_ROUTINE(sym::DrawBorderFrame, DrawBorderFrame);

}  // namespace orvane::main_image
