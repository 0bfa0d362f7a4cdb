// The vertex shaders' transform: the view matrix times the game's fixed
// projection (the render target's aspect ratio and the device's zoom),
// uploaded transposed to constant registers c0 to c3.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/transform_stack.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kFirstRegister = 0;
constexpr uint32_t kRegisterCount = 4;
constexpr uint64_t kConstantsPending = uint64_t{1} << 63;

void SetIdentity(Matrix44& m, float zero, float one) {
  for (uint32_t i = 0; i < 16; ++i) m.m[i] = i % 5 == 0 ? one : zero;
}

}  // namespace

void SetTransformConstants(GuestContext& c, gp<DrawTarget> dt, ByValue<Matrix44> view) {
  // The matrix came in seven registers and the caller's parameter area; the
  // registers are spilled beside the rest, so it lies whole in the caller's
  // frame, where it is read from.
  const gp<Matrix44> v(static_cast<uint32_t>(c.ctx.r1) + kParameterAreaOffset - 7 * 8);
  *v = view.value;

  const gp<DrawContext> dc = TheDrawContext(c);
  const gp<GraphicsDevice> gd = dc->graphics_device;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float half = ImageFloat(c, sym::OneHalf);
  float aspect = (dc->target_width.get() * half) / (dc->target_height.get() * half);
  c.Call(sym::D3DDevice_SetVertexDeclaration, gd->device.get(), uint32_t{0});
  const float override_aspect = gd->aspect_override;
  if (!(override_aspect == zero)) aspect = override_aspect;

  StackFrame frame(c.ctx, c.base, 3 * sizeof(Matrix44));
  const gp<Matrix44> p = frame.Alloc<Matrix44>();
  const gp<Matrix44> s = frame.Alloc<Matrix44>();
  const gp<Matrix44> f = frame.Alloc<Matrix44>();
  SetIdentity(*p, zero, one);
  p->m[12] = zero;
  p->m[13] = zero;
  p->m[15] = zero;
  p->m[0] = one / aspect;
  p->m[11] = one;
  const float zoom = gd->zoom;
  c.Call(sym::D3DXMatrixScaling, s, zoom, zoom, zero);
  c.Call(sym::D3DXMatrixMultiply, p, p, s);
  c.Call(sym::D3DXMatrixMultiply, f, v, p);
  c.Call(sym::D3DXMatrixTranspose, f, f);
  c.Call(sym::D3DDevice_SetVertexShaderConstantF, dt->device.get(), kFirstRegister, f, kRegisterCount,
         kConstantsPending);
}

XRT_GUEST_ROUTINE(sym::DrawTarget_SetTransformConstants, SetTransformConstants);

}  // namespace orvane::main_image
