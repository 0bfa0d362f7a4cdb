/*
 * Sets device state and draws quads for the screen effects. Some state goes through library calls,
 * while the sampler address, the mip filter and vertex constants are written straight into the
 * device record, where a pending bit has to be set along with the value. Constants and matrices
 * passed by guest address are built in short-lived guest stack frames. The quad routine takes its
 * stride from the vertex format record and its primitive type from a table indexed by the layer's
 * kind.
 */
#include "generated/default/graphics/screen_effect_kinds.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/vertex_formats.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kSampler0Index = 0;
// Address U at bits 10-12 and V at 13-15 of fetch word 0; the mip filter
// at bits 23-24 of fetch word 3.
constexpr uint32_t kAddressUShift = 10;
constexpr uint32_t kAddressVShift = 13;
constexpr uint32_t kAddressMask = 7;
constexpr uint32_t kMipFilterShift = 23;
constexpr uint32_t kMipFilterMask = 3;

void EditSampler0Field(GuestContext& c, uint32_t word, uint32_t shift, uint32_t mask, uint32_t value) {
  const gp<DeviceRecord> device = DrawingDevice(c);
  be<uint32_t>& field = device->fetch[kSampler0Index].words[word];
  // Clears the field, then puts in the value cut to the mask, so an oversized value cannot reach
  // neighbouring bits: 9 under mask 7 becomes 1. Address 2 at shift 10 clears 0x1C00 and sets
  // 0x800.
  field = (field.get() & ~(mask << shift)) | ((value & mask) << shift);
  // The pending bit marks the edited fetch words as changed; the OR keeps what is already pending
  // for other samplers.
  device->fetch_pending = device->fetch_pending.get() | FetchPending(kSampler0Index);
}

}  // namespace

void SetBlendControl(GuestContext& c, uint32_t word) {
  c.Call(sym::D3DDevice_SetBlendControl, DrawingDevice(c), kRenderTarget0, word);
}

void BindShaderSlot(GuestContext& c, uint32_t slot) {
  // One slot picks from both tables, so the two shaders at an index form a pair and have to be
  // changed together.
  c.Call(sym::D3DDevice_SetVertexShader, DrawingDevice(c), c.Data<be<uint32_t>>(sym::VertexShaderTable)[slot].get());
  c.Call(sym::D3DDevice_SetPixelShader, DrawingDevice(c), c.Data<be<uint32_t>>(sym::PixelShaderTable)[slot].get());
}

void SetSampler0Filters(GuestContext& c, uint32_t filter) {
  c.Call(sym::D3DDevice_SetSamplerState_MagFilter, DrawingDevice(c), kSampler0Index, filter);
  c.Call(sym::D3DDevice_SetSamplerState_MinFilter, DrawingDevice(c), kSampler0Index, filter);
}

void SetSampler0Address(GuestContext& c, uint32_t address) {
  EditSampler0Field(c, 0, kAddressUShift, kAddressMask, address);
  EditSampler0Field(c, 0, kAddressVShift, kAddressMask, address);
}

void SetSampler0MipFilter(GuestContext& c, uint32_t mip) { EditSampler0Field(c, 3, kMipFilterShift, kMipFilterMask, mip); }

void SetPixelConstantValues(GuestContext& c, uint32_t reg, float x, float y, float z, float w) {
  StackFrame frame(c.ctx, c.base, 4 * sizeof(float));
  const gp<be<float>> values = frame.Alloc<be<float>>(4);
  values[0] = x;
  values[1] = y;
  values[2] = z;
  values[3] = w;
  SetPixelConstant(c, reg, values.address());
}

void WriteVertexConstant(GuestContext& c, uint32_t reg, float x, float y, float z, float w) {
  const gp<DeviceRecord> device = DrawingDevice(c);
  ShaderConstant& constant = device->vertex_constants[reg];
  constant.v[0] = x;
  constant.v[1] = y;
  constant.v[2] = z;
  constant.v[3] = w;
  device->vertex_constants_pending = device->vertex_constants_pending.get() | ConstantGroupPending(reg);
}

void ResolveToTexture(GuestContext& c, uint32_t texture) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  // The null rectangle and point stand for the whole surface placed at the origin. Flags of 0 ask
  // for no clear, so the zero depth value has no effect.
  c.Call(sym::D3DDevice_Resolve, DrawingDevice(c), uint32_t{0}, uint32_t{0}, texture, uint32_t{0}, uint32_t{0},
         uint32_t{0}, uint32_t{0}, zero, uint32_t{0}, uint32_t{0});
}

void DrawInlineVertices(GuestContext& c, uint32_t type, uint32_t count, uint32_t stride, uint32_t vertices) {
  const uint32_t space = c.Call<uint32_t>(sym::D3DDevice_BeginVertices, DrawingDevice(c), type, count, stride);
  c.Call(sym::memcpy, space, vertices, count * stride);
  c.Call(sym::D3DDevice_EndVertices, DrawingDevice(c));
}

uint32_t PositionPairStride(GuestContext& c) {
  return gp<VertexFormatRecord>(c.Data<be<uint32_t>>(sym::PositionPairFormat)->get())->stride;
}

void DrawQuadOfKind(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad) {
  const uint32_t kind = layer->primitive_kind;
  // With a 16-byte stride, kind 6 sends 48 bytes and leaves out the quad's fourth vertex; the
  // other kinds send 64.
  const uint32_t count = kind == kKindRectangle ? 3 : 4;
  const uint32_t type = c.Data<be<uint32_t>>(sym::PrimitiveKindTable)[kind];
  DrawInlineVertices(c, type, count, PositionPairStride(c), quad.address());
}

void LoadModelTemplate(GuestContext& c, gp<Matrix44> model) {
  const gp<be<float>> source = c.Data<be<float>>(sym::PresentationModelTemplate);
  for (uint32_t k = 0; k < 12; ++k) model->m[k] = source[k].get();
}

void UploadProjection(GuestContext& c, float width, float height) {
  StackFrame frame(c.ctx, c.base, sizeof(Matrix44));
  const gp<Matrix44> projection = frame.Alloc<Matrix44>();
  // Despite its symbol's name, this call fills the projection matrix from the width and height.
  c.Call(sym::TransformPoint, projection, width, height);
  SetProjectionConstants(c, projection.address());
}

void UploadPresentationTransform(GuestContext& c, gp<Matrix44> model, float width, float height, float offset_x,
                                 float offset_y, float angle) {
  const float half = ImageFloat(c, sym::OneHalf);
  // The turn comes before the move, so the move itself is not turned. With half at 0.5, width
  // 1280, m[3] at -640 after the turn and an offset of 10, m[3] becomes 10 + (640 - 640) = 10.
  c.Call(sym::RotationFromAngle, model, angle);
  model->m[3] = offset_x + FusedMulAdd(width, half, model->m[3]);
  model->m[7] = offset_y + FusedMulAdd(height, half, model->m[7]);

  StackFrame frame(c.ctx, c.base, 2 * sizeof(Matrix44));
  const gp<Matrix44> projection = frame.Alloc<Matrix44>();
  const gp<Matrix44> product = frame.Alloc<Matrix44>();
  c.Call(sym::TransformPoint, projection, width, height);
  // Matrix products do not commute: with the projection on the left, the model's turn and move
  // apply before the projection.
  c.Call(sym::MatrixProduct, product, projection, model);
  SetProjectionConstants(c, product.address());
}

float SnapToUnit(GuestContext& c, float t) {
  // 0.25 gives 1, while 0 and -0.5 give 0; a NaN also gives 0, since its comparison is false.
  return t > ImageFloat(c, sym::ZeroFloat) ? ImageFloat(c, sym::OneFloat) : ImageFloat(c, sym::ZeroFloat);
}

}  // namespace orvane::main_image
