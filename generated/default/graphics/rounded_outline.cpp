/*
 * Draws a soft band round a screen quad by giving the vertices on the quad an inner shade and the
 * vertices pushed out by the outline width a shade of zero. DrawRoundedOutline checks the
 * settings, binds the shaders and then calls the edge and corner routines four times each. Those
 * two rely on the bound state, build their vertices on the guest stack and pass them to one helper
 * that copies them into the device's vertex space.
 */
#include "generated/default/graphics/rounded_outline.h"

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The layout of `PositionScalarFormat`.
struct OutlineVertex {
  be<float> x;
  be<float> y;
  be<float> shade;
};
// DrawOutlineVertices copies the count times the format's stride, so this size has to equal that
// stride; otherwise the copy would misread the array.
XRT_CHECK_SIZE(OutlineVertex, 12);

struct Direction {
  be<float> x;
  be<float> y;
};
XRT_CHECK_SIZE(Direction, 8);

void SetVertex(OutlineVertex& vertex, float x, float y, float shade) {
  vertex.x = x;
  vertex.y = y;
  vertex.shade = shade;
}

constexpr uint32_t kEdgeVertices = 4;
constexpr uint32_t kCornerSteps = 6;
// One centre point and six rim points make five triangles, which cover five corner steps.
constexpr uint32_t kCornerVertices = kCornerSteps + 1;

enum QuadCorner : uint32_t { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Hands the vertices to the device. Without vertex space there is nothing
// to copy into, and nothing is drawn.
void DrawOutlineVertices(GuestContext& c, uint32_t type, gp<OutlineVertex> vertices, uint32_t count) {
  const uint32_t stride = gp<VertexFormatRecord>(c.Data<be<uint32_t>>(sym::PositionScalarFormat)->get())->stride;
  const uint32_t space = c.Call<uint32_t>(sym::D3DDevice_BeginVertices, DrawingDevice(c), type, count, stride);
  if (!space) return;
  // The vertices are already stored big-endian, so a plain byte copy is enough.
  c.Call(sym::memcpy, space, vertices, count * stride);
  c.Call(sym::D3DDevice_EndVertices, DrawingDevice(c));
}

}  // namespace

void DrawRoundedOutline(GuestContext& c, gp<ScreenQuad> quad) {
  const gp<ScreenSettings> settings = TheScreenEffectSettings(c);
  // Leaves before the first device call, so a disabled outline changes no shader or texture
  // binding.
  if (!settings->flag_a.get() || !settings->flag_b.get()) return;

  // The outline shaders and the empty stage 0 stay bound; the caller's
  // blend and constants apply.
  c.Call(sym::D3DDevice_SetVertexShader, DrawingDevice(c),
         c.Data<be<uint32_t>>(sym::VertexShaderTable)[kOutlineShaderSlot].get());
  c.Call(sym::D3DDevice_SetPixelShader, DrawingDevice(c),
         c.Data<be<uint32_t>>(sym::PixelShaderTable)[kOutlineShaderSlot].get());
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), uint32_t{0}, uint32_t{0}, FetchPending(0));

  DrawOutlineEdge(c, quad, kTopLeft, kTopRight, c.Address(sym::OutlineTopDirection));
  DrawOutlineEdge(c, quad, kBottomLeft, kBottomRight, c.Address(sym::OutlineBottomDirection));
  DrawOutlineEdge(c, quad, kTopLeft, kBottomLeft, c.Address(sym::OutlineLeftDirection));
  DrawOutlineEdge(c, quad, kTopRight, kBottomRight, c.Address(sym::OutlineRightDirection));

  // Each corner starts from the direction given to one of its two edges, and the turn carries it
  // towards the other; the top left one starts from the left edge's direction.
  DrawOutlineCorner(c, quad, kTopLeft, c.Address(sym::OutlineLeftDirection));
  DrawOutlineCorner(c, quad, kTopRight, c.Address(sym::OutlineTopDirection));
  DrawOutlineCorner(c, quad, kBottomLeft, c.Address(sym::OutlineBottomDirection));
  DrawOutlineCorner(c, quad, kBottomRight, c.Address(sym::OutlineRightDirection));
}

// The band between the edge a-b and the same edge moved out by the
// direction times the outline width.
void DrawOutlineEdge(GuestContext& c, gp<ScreenQuad> quad, uint32_t a, uint32_t b, uint32_t direction) {
  const float w = ImageFloat(c, sym::OutlineWidth);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float inner = ImageFloat(c, sym::OutlineInnerShade);
  const Direction& d = *gp<Direction>(direction);
  const QuadVertex& from = quad->vertex[a];
  const QuadVertex& to = quad->vertex[b];
  const float ox = Single(d.x.get() * w);
  const float oy = Single(d.y.get() * w);

  StackFrame frame(c.ctx, c.base, kEdgeVertices * sizeof(OutlineVertex));
  const gp<OutlineVertex> v = frame.Alloc<OutlineVertex>(kEdgeVertices);
  // The outer pair first, then the inner pair, both from a to b, gives a strip of two triangles
  // that fill the band. With a at (100, 50), b at (300, 50), direction (0, -1) and width 8, the
  // outer points are (100, 42) and (300, 42).
  SetVertex(v[0], Single(from.x.get() + ox), Single(from.y.get() + oy), zero);
  SetVertex(v[1], Single(to.x.get() + ox), Single(to.y.get() + oy), zero);
  SetVertex(v[2], from.x.get(), from.y.get(), inner);
  SetVertex(v[3], to.x.get(), to.y.get(), inner);
  DrawOutlineVertices(c, kTriangleStrip, v, kEdgeVertices);
}

// A fan from the corner point, from the direction turned by 0 to five
// corner steps.
void DrawOutlineCorner(GuestContext& c, gp<ScreenQuad> quad, uint32_t corner, uint32_t direction) {
  const float w = ImageFloat(c, sym::OutlineWidth);
  const float k = ImageFloat(c, sym::OutlineCornerStep);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const Direction& d = *gp<Direction>(direction);
  const QuadVertex& point = quad->vertex[corner];

  StackFrame frame(c.ctx, c.base, kCornerVertices * sizeof(OutlineVertex));
  const gp<OutlineVertex> v = frame.Alloc<OutlineVertex>(kCornerVertices);
  SetVertex(v[0], point.x.get(), point.y.get(), ImageFloat(c, sym::OutlineInnerShade));
  // At i = 0 the cosine is 1 and the sine 0, so the first rim point equals the outer end of the
  // edge drawn with the same direction, and fan and strip meet without a gap.
  for (uint32_t i = 0; i < kCornerSteps; ++i) {
    const float angle = Single(static_cast<float>(i) * k);
    const float co = Single(c.Call<double>(sym::cos, static_cast<double>(angle)));
    const float si = Single(c.Call<double>(sym::sin, static_cast<double>(angle)));
    // Rotates the direction by the angle: (-1, 0) after a quarter turn becomes (0, -1). The second
    // product is rounded to single precision before the fused step, so regrouping the terms could
    // change the last bits.
    const float rx = FusedMulAdd(d.x.get(), co, -Single(si * d.y.get()));
    const float ry = FusedMulAdd(d.y.get(), co, Single(si * d.x.get()));
    SetVertex(v[i + 1], Single(point.x.get() + Single(w * rx)), Single(point.y.get() + Single(w * ry)), zero);
  }
  DrawOutlineVertices(c, kTriangleFan, v, kCornerVertices);
}

XRT_GUEST_ROUTINE(sym::DrawRoundedOutline, DrawRoundedOutline);
XRT_GUEST_ROUTINE(sym::DrawOutlineEdge, DrawOutlineEdge);
XRT_GUEST_ROUTINE(sym::DrawOutlineCorner, DrawOutlineCorner);

}  // namespace orvane::main_image
