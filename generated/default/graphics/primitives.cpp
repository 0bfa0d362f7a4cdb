/*
 * Draws flat and textured 2-D shapes by building vertices in guest memory and sending them as one
 * triangle fan, or three for subtractive quads. Shapes with corners go through a common conversion
 * step, while ellipses compute their own rim. The draw target remembers the blend mode, bound
 * texture and filter last sent to the device, so code that changes one of these on the device must
 * keep the remembered word in step. SetDrawStates brings both to a known start.
 */
#include "generated/default/graphics/primitives.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kModeMask = 7;
constexpr uint32_t kModeSubtractive = 2;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kFillSegments = 32;

constexpr uint32_t kBlendZero = 0;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendSrcAlpha = 6;
constexpr uint32_t kBlendInvSrcAlpha = 7;
constexpr uint32_t kBlendInvDestColor = 9;
constexpr uint32_t kCompareGreater = 4;

void SetTexture(GuestContext& c, gp<DrawTarget> dt, uint32_t texture) {
  c.Call(sym::D3DDevice_SetTexture, dt->device.get(), kSampler0, texture, kSampler0Pending);
}

void SetBlendFactors(GuestContext& c, gp<DrawTarget> dt, uint32_t source, uint32_t destination) {
  c.Call(sym::D3DDevice_SetRenderState_SrcBlend, dt->device.get(), source);
  c.Call(sym::D3DDevice_SetRenderState_DestBlend, dt->device.get(), destination);
}

void SetLinearFilters(GuestContext& c, gp<DrawTarget> dt) {
  c.Call(sym::D3DDevice_SetSamplerState_MagFilter, dt->device.get(), kSampler0, kFilterLinear);
  c.Call(sym::D3DDevice_SetSamplerState_MinFilter, dt->device.get(), kSampler0, kFilterLinear);
}

// The vertices are read from the given memory as part of the call, so callers can build them in a
// stack frame or free them straight afterwards.
void DrawFan(GuestContext& c, gp<DrawTarget> dt, uint32_t count, uint32_t vertices) {
  c.Call(sym::D3DDevice_DrawVerticesUP, dt->device.get(), kTriangleFan, count, vertices,
         uint32_t{sizeof(Vertex2D)});
}

// Untextured drawing unbinds the texture, but only when one is bound.
void UnbindTexture(GuestContext& c, gp<DrawTarget> dt) {
  // The remembered word decides whether anything is sent. A texture set on the device without
  // being recorded in bound_texture would therefore stay bound and show up in the next flat shape.
  if (!dt->bound_texture.get()) return;
  dt->bound_texture = 0;
  SetTexture(c, dt, 0);
}

// Corners are moved by half a pixel onto the pixel centres.
void CornersToVertices(GuestContext& c, const Corner2D* corners, uint32_t count, gp<Vertex2D> vertices) {
  // Direct3D 9 puts pixel centres at whole coordinates, so a corner at (10, 20) is sent as (9.5,
  // 19.5). Only position and colour are written here; u and v are left to the caller.
  const float half = ImageFloat(c, sym::OneHalf);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  for (uint32_t i = 0; i < count; ++i) {
    Vertex2D& v = vertices[i];
    v.x = corners[i].x.get() - half;
    v.y = corners[i].y.get() - half;
    v.z = zero;
    v.colour = corners[i].colour.get();
  }
}

void ClearTextureCoordinates(GuestContext& c, gp<Vertex2D> vertices, uint32_t count) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  for (uint32_t i = 0; i < count; ++i) {
    vertices[i].u = zero;
    vertices[i].v = zero;
  }
}

// The corner count comes from the array type, 3 for a triangle and 4 for a quad, and sizes the
// frame, the conversion and the fan alike.
template <size_t kCorners>
void DrawColorShape(GuestContext& c, gp<DrawTarget> dt, uint32_t mode, const Corner2D (&corners)[kCorners]) {
  StackFrame frame(c.ctx, c.base, kCorners * sizeof(Vertex2D));
  const gp<Vertex2D> vertices = frame.Alloc<Vertex2D>(kCorners);
  CornersToVertices(c, corners, kCorners, vertices);
  ClearTextureCoordinates(c, vertices, kCorners);
  UnbindTexture(c, dt);
  SetBlendMode(c, dt, mode);
  DrawFan(c, dt, kCorners, vertices.address());
}

// Subtracts the texture's colour, weighted by its alpha, from the target:
// invert the target under the quad, add the image, invert back.
void DrawSubtractive(GuestContext& c, gp<DrawTarget> dt, uint32_t texture, gp<Vertex2D> vertices,
                     gp<Vertex2D> white) {
  UnbindTexture(c, dt);
  // The copy has the same positions as the image quad, so all three passes cover the same pixels.
  // Full white also carries alpha 255, which passes an alpha test of greater than 0.
  std::memcpy(white.get(), vertices.get(), 4 * sizeof(Vertex2D));
  for (uint32_t i = 0; i < 4; ++i) white[i].colour = kWhite;
  // With a white source, these factors turn a target value d into 1 - d. Take d = 0.6 and a texel
  // of 0.3 with alpha 0.5: inverting gives 0.4, adding 0.15 gives 0.55, and inverting again gives
  // 0.45, which is 0.6 - 0.15. Where the sum is clamped at 1, the result stops at 0.
  SetBlendFactors(c, dt, kBlendInvDestColor, kBlendZero);
  DrawFan(c, dt, 4, white.address());
  SetBlendFactors(c, dt, kBlendSrcAlpha, kBlendOne);
  // This bypasses bound_texture, which UnbindTexture has left at 0. The unbinding before the last
  // pass makes that word true again.
  SetTexture(c, dt, texture);
  DrawFan(c, dt, 4, vertices.address());
  SetBlendFactors(c, dt, kBlendInvDestColor, kBlendZero);
  SetTexture(c, dt, 0);
  DrawFan(c, dt, 4, white.address());
  // The factors of mode 0, which the word now claims.
  dt->blend_mode = 0;
  SetBlendFactors(c, dt, kBlendSrcAlpha, kBlendInvSrcAlpha);
  if (dt->filter.get() != kFilterCached) {
    dt->filter = kFilterCached;
    SetLinearFilters(c, dt);
  }
}

// (count + 2) vertices of 24 bytes; a request that does not fit in 32 bits
// saturates.
uint32_t EllipseBufferSize(uint32_t segments) {
  // The sum is done in 64 bits because adding 2 to a count near the 32-bit limit would wrap to a
  // tiny size. 32 segments need 34 * 24 = 816 bytes. The largest count allowed through,
  // 0x0AAAAAAA, gives 0xFFFFFFF0, and one vertex more would no longer fit.
  const uint64_t vertices = uint64_t{segments} + 2;
  return vertices > 0x0AAAAAAA ? 0xFFFFFFFF : static_cast<uint32_t>(vertices * sizeof(Vertex2D));
}

void SetDrawStates(GuestContext& c, gp<DrawTarget> dt) {
  dt->blend_mode = 0;
  dt->word508 = 0;
  dt->filter = 0;
  dt->word516 = 0;
  // The unset marker replaces the 0 written above so that the request for mode 0 on the next line
  // cannot be taken for the mode already in force.
  dt->blend_mode = kBlendModeUnset;
  SetBlendMode(c, dt, 0);
  // The word is cleared and the unbinding sent directly, since UnbindTexture would send nothing if
  // the word happened to be 0 while the device still had a texture.
  dt->bound_texture = 0;
  SetLinearFilters(c, dt);
  SetTexture(c, dt, 0);
  const uint32_t device = dt->device;
  c.Call(sym::D3DDevice_SetRenderState_AlphaRef, device, uint32_t{0});
  // Together with the reference of 0 and the greater-than test, this drops pixels whose alpha is
  // 0.
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, uint32_t{1});
  c.Call(sym::D3DDevice_SetRenderState_AlphaFunc, device, kCompareGreater);
  SetBlendFactors(c, dt, kBlendSrcAlpha, kBlendInvSrcAlpha);
  c.Call(sym::D3DDevice_SetRenderState_AlphaBlendEnable, device, uint32_t{1});
}

void DrawColorQuad(GuestContext& c, gp<DrawTarget> dt, gp<ColorQuad> quad) {
  DrawColorShape(c, dt, quad->mode, quad->corners);
}

}  // namespace

void DrawColorTriangle(GuestContext& c, gp<DrawTarget> dt, gp<ColorTriangle> tri) {
  DrawColorShape(c, dt, tri->mode, tri->corners);
}

void DrawTexturedQuad(GuestContext& c, gp<DrawTarget> dt, gp<TexturedQuad> q) {
  // One frame holds both sets of four vertices; the second set is used only when the quad is drawn
  // subtractively.
  StackFrame frame(c.ctx, c.base, 8 * sizeof(Vertex2D));
  const gp<Vertex2D> vertices = frame.Alloc<Vertex2D>(4);
  const gp<Vertex2D> white = frame.Alloc<Vertex2D>(4);

  const gp<TextureRecord> record = q->texture;
  // A quad whose texture could not be created has nothing to show.
  if (!record) return;
  // The source rectangle is in texels and is divided by the texture's size. With left 32, width 64
  // and a texture 256 wide, u runs from 0.125 to 0.375.
  const float w = static_cast<float>(record->width.get());
  const float h = static_cast<float>(record->height.get());
  // The far edges add two separately rounded quotients.
  const float u_left = q->left.get() / w;
  const float u_right = q->width.get() / w + q->left.get() / w;
  const float v_top = q->top.get() / h;
  const float v_bottom = q->height.get() / h + q->top.get() / h;
  const float us[4] = {u_left, u_right, u_right, u_left};
  const float vs[4] = {v_top, v_top, v_bottom, v_bottom};
  for (uint32_t i = 0; i < 4; ++i) {
    vertices[i].u = us[i];
    vertices[i].v = vs[i];
  }
  CornersToVertices(c, q->corners, 4, vertices);
  // The filters are sent at every call, whatever the cache says.
  SetLinearFilters(c, dt);

  const uint32_t texture = record->texture;
  // Only the low three bits are tested, so mode 10 is drawn subtractively just like mode 2. Other
  // modes reach SetBlendMode with all their bits.
  if ((q->mode.get() & kModeMask) == kModeSubtractive) {
    DrawSubtractive(c, dt, texture, vertices, white);
    return;
  }
  // Recording the texture here is what lets the next flat shape know that it has something to
  // unbind.
  dt->bound_texture = texture;
  SetTexture(c, dt, texture);
  SetBlendMode(c, dt, q->mode);
  DrawFan(c, dt, 4, vertices.address());
}

namespace {

// The fan is the centre followed by segments + 1 rim points. The texture and blend mode are
// changed before the buffer is allocated, so those changes remain even if the allocation fails and
// nothing is drawn.
void DrawEllipse(GuestContext& c, gp<DrawTarget> dt, gp<EllipseShape> e) {
  UnbindTexture(c, dt);
  SetBlendMode(c, dt, e->mode);
  const float half = ImageFloat(c, sym::OneHalf);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float turn = ImageFloat(c, sym::TurnAngle);
  const float width = e->right.get() - e->left.get();
  const float height = e->bottom.get() - e->top.get();
  const float cx = (e->left.get() + e->right.get()) * half;
  const float cy = (e->top.get() + e->bottom.get()) * half;

  const uint32_t n = e->segments;
  const uint32_t size = EllipseBufferSize(n);
  const gp<Vertex2D> vertices = GuestNewArray<Vertex2D>(c, size);
  // Without the buffer there is nothing to draw into.
  if (!vertices) return;
  // The code below never writes u and v, so this is what makes them zero.
  std::memset(vertices.get(), 0, size);

  const uint32_t colour = e->colour;
  vertices[0].x = cx;
  vertices[0].y = cy;
  vertices[0].z = zero;
  vertices[0].colour = colour;
  const float segments = static_cast<float>(n);
  // The loop includes i = n, which lands a full sweep on from the first rim point and closes the
  // last wedge. With 32 segments, i = 8 is a quarter of the sweep.
  for (uint32_t i = 0; i <= n; ++i) {
    const float angle = static_cast<float>(i) * turn / segments;
    const float cosine = Single(c.Call<double>(sym::cos, static_cast<double>(angle)));
    const float sine = Single(c.Call<double>(sym::sin, static_cast<double>(angle)));
    Vertex2D& v = vertices[i + 1];
    // The cosine is scaled by half the width around the centre. With left 10 and right 50, cx is
    // 30 and the point at angle 0 has x = 30 + 40 / 2 = 50, the right edge.
    v.x = FusedMulAdd(cosine * width, half, cx);
    v.y = FusedMulAdd(sine * height, half, cy);
    v.z = zero;
    v.colour = colour;
  }
  DrawFan(c, dt, n + 2, vertices.address());
  GuestDeleteArray(c, vertices.address());
}

gp<DrawTarget> TheDrawTarget(GuestContext& c) { return TheDrawContext(c)->draw_target; }

}  // namespace

void FillRect(GuestContext& c, ByValue<Vec2> p0, ByValue<Vec2> p1, uint32_t rgba) {
  StackFrame frame(c.ctx, c.base, sizeof(ColorQuad));
  const gp<ColorQuad> quad = frame.Alloc<ColorQuad>();
  const uint32_t colour = VertexColour(rgba);
  quad->mode = 0;
  // The corners run around the outline: (10, 20) to (50, 60) gives (10, 20), (50, 20), (50, 60),
  // (10, 60). A fan needs this order, as swapping two neighbours would make its triangles overlap
  // and leave part of the rectangle unfilled.
  const float xs[4] = {p0.value.x, p1.value.x, p1.value.x, p0.value.x};
  const float ys[4] = {p0.value.y, p0.value.y, p1.value.y, p1.value.y};
  for (uint32_t i = 0; i < 4; ++i) {
    quad->corners[i].x = xs[i];
    quad->corners[i].y = ys[i];
    quad->corners[i].colour = colour;
  }
  DrawColorQuad(c, TheDrawTarget(c), quad);
}

void FillEllipse(GuestContext& c, ByValue<Vec2> p0, ByValue<Vec2> p1, uint32_t rgba) {
  StackFrame frame(c.ctx, c.base, sizeof(EllipseShape));
  const gp<EllipseShape> e = frame.Alloc<EllipseShape>();
  e->mode = 0;
  e->left = p0.value.x;
  e->top = p0.value.y;
  e->right = p1.value.x;
  e->bottom = p1.value.y;
  e->colour = VertexColour(rgba);
  e->segments = kFillSegments;
  DrawEllipse(c, TheDrawTarget(c), e);
}

XRT_GUEST_ROUTINE(sym::DrawTarget_SetDrawStates, SetDrawStates);
XRT_GUEST_ROUTINE(sym::DrawTarget_DrawEllipse, DrawEllipse);
XRT_GUEST_ROUTINE(sym::DrawTarget_DrawColorQuad, DrawColorQuad);
XRT_GUEST_ROUTINE(sym::DrawTarget_DrawColorTriangle, DrawColorTriangle);
XRT_GUEST_ROUTINE(sym::DrawTarget_DrawTexturedQuad, DrawTexturedQuad);
XRT_GUEST_ROUTINE(sym::FillRect, FillRect);
XRT_GUEST_ROUTINE(sym::FillEllipse, FillEllipse);

}  // namespace orvane::main_image
