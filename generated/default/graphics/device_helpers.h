#pragma once
// The drawing code's device-state helpers: shader constants, blend and
// tint, sampler settings by the image's selector tables, a whole texture
// stage from a render-texture record, and the Gaussian blur's weights. Each
// fetches the device afresh and either calls the graphics library or writes
// the device record as the library's in-line setters do.

#include "generated/default/graphics/texture_stages.h"

namespace orvane::main_image {

inline constexpr uint32_t kTintRegister = 2;
// The opaque blend: source one, destination zero.
inline constexpr uint32_t kBlendOpaque = 0x00010001;

void SetPixelConstant(GuestContext& c, uint32_t reg, uint32_t values);
void SetTintConstant(GuestContext& c, uint32_t values);
void SetVertexConstants(GuestContext& c, uint32_t start, uint32_t values, uint32_t count);
void SetProjectionConstants(GuestContext& c, uint32_t values);
void SetMinFilterByIndex(GuestContext& c, uint32_t sampler, uint32_t selector);
void SetMagFilterByIndex(GuestContext& c, uint32_t sampler, uint32_t selector);
void SetMipFilterByIndex(GuestContext& c, uint32_t sampler, uint32_t selector);
void SetAddressUByIndex(GuestContext& c, uint32_t sampler, uint32_t selector);
void SetAddressVByIndex(GuestContext& c, uint32_t sampler, uint32_t selector);
void SetSamplerMaxMipLevel(GuestContext& c, uint32_t sampler, uint32_t level);
void SetSamplerLodBias(GuestContext& c, uint32_t sampler, float bias);
void SetSamplerMaxAnisotropy(GuestContext& c, uint32_t sampler, uint32_t value);
void ResetBlendAndTint(GuestContext& c);
void SetTextureStage(GuestContext& c, gp<TextureStageRecord> record, uint32_t sampler);
void SetBlurWeights(GuestContext& c, float width);

}  // namespace orvane::main_image
