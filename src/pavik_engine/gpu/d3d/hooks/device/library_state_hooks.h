#pragma once
// The guest library's named state routines in the recompiled-routine form.
// A render-state or sampler-state routine runs its row of the setter tables,
// so that the library's routines and the default states write the same words
// and dirty bits. Also the blend-control and vertex-constant setters.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// The rows of RenderStateSetterTable that the library's render-state
// routines reach, by the routines' names.
namespace render_state {
inline constexpr uint32_t kZEnable = 10;
inline constexpr uint32_t kZWriteEnable = 12;
// The polygon mode bits (cull front, cull back, front face clockwise).
inline constexpr uint32_t kRasterModeBits = 14;
inline constexpr uint32_t kAlphaBlendEnable = 15;
// The packed blend colour, as the floats of the blend-colour words.
inline constexpr uint32_t kBlendColor = 17;
inline constexpr uint32_t kSrcBlend = 18;
inline constexpr uint32_t kDestBlend = 19;
inline constexpr uint32_t kAlphaTestEnable = 24;
inline constexpr uint32_t kAlphaRef = 25;
inline constexpr uint32_t kAlphaFunc = 26;
inline constexpr uint32_t kStencilEnable = 27;
inline constexpr uint32_t kViewportEnable = 76;
inline constexpr uint32_t kHiStencilEnable = 90;
inline constexpr uint32_t kHiStencilWriteEnable = 91;
inline constexpr uint32_t kPresentInterval = 94;
inline constexpr uint32_t kPresentImmediateThreshold = 95;
inline constexpr uint32_t kHiZEnable = 96;
inline constexpr uint32_t kHiZWriteEnable = 97;
inline constexpr uint32_t kPresentOption0 = 100;
}  // namespace render_state

// The rows of SamplerStateSetterTable that the library's sampler-state
// routines reach.
namespace sampler_state {
inline constexpr uint32_t kMagFilter = 4;
inline constexpr uint32_t kMinFilter = 5;
inline constexpr uint32_t kMipMapLodBias = 7;
// The most detailed level sampled: the lower bound of the level range.
inline constexpr uint32_t kMaxMipLevel = 8;
inline constexpr uint32_t kMaxAnisotropy = 9;
}  // namespace sampler_state

// Logs the refusal of a sampler state for a sampler of 26 or more.
void RefuseSamplerState(uint32_t state, uint32_t sampler);

// In line, as every guest call of a state routine runs them.
// r3 device, r4 value.
inline void SetRenderStateFromGuest(uint32_t state, PPCContext& ctx, uint8_t* base) {
  RenderStateSetterTable[state](GuestDeviceRef::FromGuest(Arg(ctx.r3), base), Arg(ctx.r4));
}
// r3 device, r4 sampler, r5 value; a sampler of 26 or more is refused.
inline void SetSamplerStateFromGuest(uint32_t state, PPCContext& ctx, uint8_t* base) {
  const uint32_t sampler = Arg(ctx.r4);
  if (sampler >= kSamplerCount) [[unlikely]] {
    RefuseSamplerState(state, sampler);
    return;
  }
  SamplerStateSetterTable[state](GuestDeviceRef::FromGuest(Arg(ctx.r3), base), sampler, Arg(ctx.r5));
}

template <uint32_t kState>
void D3DDevice_SetRenderState_hook(PPCContext& ctx, uint8_t* base) {
  static_assert(kState < kRenderStateCount);
  SetRenderStateFromGuest(kState, ctx, base);
}
template <uint32_t kState>
void D3DDevice_SetSamplerState_hook(PPCContext& ctx, uint8_t* base) {
  static_assert(kState < kSamplerStateCount);
  SetSamplerStateFromGuest(kState, ctx, base);
}

// r3 device, r4 render-target index, r5 blend-control word.
void D3DDevice_SetBlendControl_hook(PPCContext& ctx, uint8_t* base);
// r3 device, r4 first register, r5 guest address of the data, r6 count of
// four-float vectors, r7 the caller's pending mask (the dirty bits follow
// from the registers written).
void D3DDevice_SetVertexShaderConstantF_hook(PPCContext& ctx, uint8_t* base);

// Target k's blend-control word := `word`, with its dirty bit; the saved blend
// state the render states combine is left as it is. A target of 4 or more is
// refused.
void DeviceSetBlendControl(GuestDeviceRef device, uint32_t target, uint32_t word);
// Copies `count` vectors from guest `data` into the vertex-constant area from
// register `first` and marks their groups of four in dirty mask 0. A range
// that runs past register 255, or a null `data`, is refused.
void DeviceSetVertexShaderConstants(GuestDeviceRef device, uint32_t first, uint32_t data, uint32_t count);

}  // namespace pavik::gpu
