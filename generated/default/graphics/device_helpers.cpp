/*
 * Turns drawing requests into device state, in one of two ways: through a call to the graphics
 * library, or by editing the device record in place and then marking the edited part pending.
 * Texture stage setup runs the single-sampler setters in turn and binds the texture last. Filter
 * and address modes arrive as selectors and are translated through the image's tables before they
 * reach the device. The blur weights are computed here and written straight into two pixel
 * constants. The state shared by these helpers is the device record, so a later call overwrites
 * what an earlier one set.
 */
#include "generated/default/graphics/device_helpers.h"

#include <bit>

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kProjectionRegister = 10;
constexpr uint32_t kProjectionRegisters = 4;
// One bit of the 64-bit pending mask for each group of four registers, which covers all 256.
constexpr uint32_t kConstantGroups = 64;

// Fields of a sampler's fetch constant: the word, the first bit and the
// width.
struct FetchField {
  uint32_t word;
  uint32_t shift;
  uint32_t bits;
};
// Address U takes bits 10 to 12 of word 0 and address V bits 13 to 15, side by side, so a write to
// one must leave the other intact. The mip filter takes bits 23 and 24 of word 3.
constexpr FetchField kAddressU{0, 10, 3};
constexpr FetchField kAddressV{0, 13, 3};
constexpr FetchField kMipFilter{3, 23, 2};

// Seven weights: the centre and six to each side.
constexpr uint32_t kBlurWeights = 7;
constexpr uint32_t kBlurRegister = 18;

// The selector indexes the table directly, so it must be a row the table has.
uint32_t FilterValue(GuestContext& c, uint32_t selector) {
  return c.Data<be<uint32_t>>(sym::FilterSelectorTable)[selector];
}
uint32_t AddressValue(GuestContext& c, uint32_t selector) {
  return c.Data<be<uint32_t>>(sym::AddressSelectorTable)[selector];
}

// Only the field changes; the sampler's fetch constant is marked pending.
void WriteFetchField(GuestContext& c, uint32_t sampler, FetchField field, uint32_t value) {
  const gp<DeviceRecord> device = DrawingDevice(c);
  // For address V this gives 7 << 13, or 0xE000. The value is masked too, so one too wide for its
  // field loses its high bits and does not spill into the neighbouring field.
  const uint32_t mask = ((1u << field.bits) - 1) << field.shift;
  be<uint32_t>& word = device->fetch[sampler].words[field.word];
  word = (word.get() & ~mask) | ((value << field.shift) & mask);
  device->fetch_pending = device->fetch_pending.get() | FetchPending(sampler);
}

// Both ends are inclusive registers. Registers 10 to 13 touch groups 2 and 3 and so give bits 61
// and 60. The group limit keeps the shift from going below bit 0.
uint64_t GroupsPending(uint32_t first, uint32_t last) {
  uint64_t mask = 0;
  for (uint32_t group = first / 4; group <= last / 4 && group < kConstantGroups; ++group) {
    mask |= uint64_t{1} << (63 - group);
  }
  return mask;
}

}  // namespace

// `values` is the guest address of four floats, copied whole into the record. Without the pending
// bit the library would not know that the register changed.
void SetPixelConstant(GuestContext& c, uint32_t reg, uint32_t values) {
  const gp<DeviceRecord> device = DrawingDevice(c);
  device->pixel_constants[reg] = *gp<ShaderConstant>(values);
  device->pixel_constants_pending = device->pixel_constants_pending.get() | ConstantGroupPending(reg);
}

void SetTintConstant(GuestContext& c, uint32_t values) { SetPixelConstant(c, kTintRegister, values); }

void SetVertexConstants(GuestContext& c, uint32_t start, uint32_t values, uint32_t count) {
  c.Call(sym::D3DDevice_SetVertexShaderConstantF, DrawingDevice(c), start, values, count,
         GroupsPending(start, start + count - 1));
}

// Same call as SetVertexConstants with start 10 and count 4.
void SetProjectionConstants(GuestContext& c, uint32_t values) {
  c.Call(sym::D3DDevice_SetVertexShaderConstantF, DrawingDevice(c), kProjectionRegister, values,
         kProjectionRegisters, GroupsPending(kProjectionRegister, kProjectionRegister + kProjectionRegisters - 1));
}

void SetMinFilterByIndex(GuestContext& c, uint32_t sampler, uint32_t selector) {
  c.Call(sym::D3DDevice_SetSamplerState_MinFilter, DrawingDevice(c), sampler, FilterValue(c, selector));
}

void SetMagFilterByIndex(GuestContext& c, uint32_t sampler, uint32_t selector) {
  c.Call(sym::D3DDevice_SetSamplerState_MagFilter, DrawingDevice(c), sampler, FilterValue(c, selector));
}

// The mip filter and the two address modes are written into the fetch constant here, while the min
// and mag filters go through library calls.
void SetMipFilterByIndex(GuestContext& c, uint32_t sampler, uint32_t selector) {
  WriteFetchField(c, sampler, kMipFilter, FilterValue(c, selector));
}

void SetAddressUByIndex(GuestContext& c, uint32_t sampler, uint32_t selector) {
  WriteFetchField(c, sampler, kAddressU, AddressValue(c, selector));
}

void SetAddressVByIndex(GuestContext& c, uint32_t sampler, uint32_t selector) {
  WriteFetchField(c, sampler, kAddressV, AddressValue(c, selector));
}

void SetSamplerMaxMipLevel(GuestContext& c, uint32_t sampler, uint32_t level) {
  c.Call(sym::D3DDevice_SetSamplerState_MaxMipLevel, DrawingDevice(c), sampler, level);
}

void SetSamplerLodBias(GuestContext& c, uint32_t sampler, float bias) {
  // The bias travels as its bit pattern in an integer argument: 0.5 is passed as 0x3F000000, where
  // a numeric conversion would pass 0.
  c.Call(sym::D3DDevice_SetSamplerState_MipMapLodBias, DrawingDevice(c), sampler, std::bit_cast<uint32_t>(bias));
}

void SetSamplerMaxAnisotropy(GuestContext& c, uint32_t sampler, uint32_t value) {
  c.Call(sym::D3DDevice_SetSamplerState_MaxAnisotropy, DrawingDevice(c), sampler, value);
}

// Leaves render target 0 opaque, so a caller that wants alpha blending has to set it after this
// call.
void ResetBlendAndTint(GuestContext& c) {
  c.Call(sym::D3DDevice_SetBlendControl, DrawingDevice(c), uint32_t{0}, kBlendOpaque);
  SetPixelConstant(c, kTintRegister, c.Address(sym::DefaultTint));
}

// Without a record the stage is only unbound; its sampler states stay.
void SetTextureStage(GuestContext& c, gp<TextureStageRecord> record, uint32_t sampler) {
  if (!record) {
    c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), sampler, uint32_t{0}, FetchPending(sampler));
    return;
  }
  // The address and filter fields are table selectors; the mip level, bias and anisotropy are
  // passed on as they stand.
  SetAddressUByIndex(c, sampler, record->address_u);
  SetAddressVByIndex(c, sampler, record->address_v);
  SetMipFilterByIndex(c, sampler, record->mip_filter);
  SetMagFilterByIndex(c, sampler, record->mag_filter);
  SetMinFilterByIndex(c, sampler, record->min_filter);
  SetSamplerMaxMipLevel(c, sampler, record->max_mip_level);
  SetSamplerLodBias(c, sampler, record->lod_bias);
  SetSamplerMaxAnisotropy(c, sampler, record->max_anisotropy);
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), sampler, record->texture.get(), FetchPending(sampler));
}

// Gaussian weights for a blur of `width` texels' standard deviation,
// scaled so that the centre weight plus the side factor times the six side
// weights make one.
void SetBlurWeights(GuestContext& c, float width) {
  const float one = ImageFloat(c, sym::OneFloat);
  const float exponent_factor = ImageFloat(c, sym::BlurExponentFactor);
  const float side_factor = ImageFloat(c, sym::BlurSideFactor);
  // The width must not be zero: its reciprocal square scales every exponent below.
  const float k = one / Single(width * width);

  float w[kBlurWeights];
  for (uint32_t i = 0; i < kBlurWeights; ++i) {
    // The exponent grows with the square of the distance from the centre: at width 2, k is 0.25,
    // so the weight two texels out has 4 * 0.25 = 1 times the factor.
    const float argument = Single(Single(static_cast<float>(i * i) * k) * exponent_factor);
    w[i] = Single(c.Call<double>(sym::exp, static_cast<double>(argument)));
  }
  // The centre weight is counted once, outside the loop; the side weights enter through the side
  // factor.
  float sum = Single(w[0] + ImageFloat(c, sym::ZeroFloat));
  for (uint32_t i = 1; i < kBlurWeights; ++i) sum = FusedMulAdd(w[i], side_factor, sum);
  const float scale = one / sum;
  for (float& weight : w) weight = Single(weight * scale);

  const gp<DeviceRecord> device = DrawingDevice(c);
  ShaderConstant& first = device->pixel_constants[kBlurRegister];
  ShaderConstant& second = device->pixel_constants[kBlurRegister + 1];
  // Register 18 takes weights 0 to 3 and register 19 weights 4 to 6.
  for (uint32_t i = 0; i < 4; ++i) first.v[i] = w[i];
  for (uint32_t i = 0; i < 3; ++i) second.v[i] = w[4 + i];
  second.v[3] = 0.0f;  // read by no shader
  // One bit is enough for both registers, since 18 / 4 and 19 / 4 are both group 4. Moving the
  // pair across a group boundary would need a second bit.
  device->pixel_constants_pending = device->pixel_constants_pending.get() | ConstantGroupPending(kBlurRegister);
}

XRT_GUEST_ROUTINE(sym::SetPixelConstant, SetPixelConstant);
XRT_GUEST_ROUTINE(sym::SetTintConstant, SetTintConstant);
XRT_GUEST_ROUTINE(sym::SetVertexConstants, SetVertexConstants);
XRT_GUEST_ROUTINE(sym::SetProjectionConstants, SetProjectionConstants);
XRT_GUEST_ROUTINE(sym::SetMinFilterByIndex, SetMinFilterByIndex);
XRT_GUEST_ROUTINE(sym::SetMagFilterByIndex, SetMagFilterByIndex);
XRT_GUEST_ROUTINE(sym::SetMipFilterByIndex, SetMipFilterByIndex);
XRT_GUEST_ROUTINE(sym::SetAddressUByIndex, SetAddressUByIndex);
XRT_GUEST_ROUTINE(sym::SetAddressVByIndex, SetAddressVByIndex);
XRT_GUEST_ROUTINE(sym::SetSamplerMaxMipLevel, SetSamplerMaxMipLevel);
XRT_GUEST_ROUTINE(sym::SetSamplerLodBias, SetSamplerLodBias);
XRT_GUEST_ROUTINE(sym::SetSamplerMaxAnisotropy, SetSamplerMaxAnisotropy);
XRT_GUEST_ROUTINE(sym::ResetBlendAndTint, ResetBlendAndTint);
XRT_GUEST_ROUTINE(sym::SetTextureStage, SetTextureStage);
XRT_GUEST_ROUTINE(sym::SetBlurWeights, SetBlurWeights);

}  // namespace orvane::main_image
