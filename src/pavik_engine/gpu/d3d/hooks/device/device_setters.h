#pragma once
// The setters that keep the guest device record as the guest library keeps
// it: object bindings, viewport and scissor, surface information,
// predication, the shader register split, dirty marks, and the per-state
// render and sampler setters used to apply the library's default states.
// None of them does host GPU work; each does nothing for a null device.

#include <array>
#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

namespace pavik::gpu {

void DeviceSetTexture(GuestDeviceRef device, uint32_t sampler, uint32_t texture);
void DeviceSetStreamSource(GuestDeviceRef device, uint32_t stream, uint32_t buffer,
                           uint32_t offset, uint32_t stride);
void DeviceSetIndices(GuestDeviceRef device, uint32_t buffer);
// The three object setters the game calls most are inline, so that their
// hooks are one function.
inline void DeviceSetVertexDeclaration(GuestDeviceRef device, uint32_t declaration) {
  if (!device) return;
  device->vertex_declaration = declaration;
  device->MarkDirtyBit(2, 19);
}
inline void DeviceSetVertexShader(GuestDeviceRef device, uint32_t shader) {
  if (!device) return;
  device->vertex_shader = shader;
  device->shader_flags &= static_cast<uint8_t>(~0x80);
}
inline void DeviceSetPixelShader(GuestDeviceRef device, uint32_t shader) {
  if (!device) return;
  device->pixel_shader = shader;
}
void DeviceSetScissorRect(GuestDeviceRef device, int32_t left, int32_t top, int32_t right,
                          int32_t bottom);
void DeviceSetViewportValues(GuestDeviceRef device, float x, float y, float width, float height,
                             float min_z, float max_z);
// Reads X, Y, width, height (unsigned words) and the two depth floats.
void DeviceSetViewport(GuestDeviceRef device, uint32_t viewport);
void DeviceSetSurfaceInfo(GuestDeviceRef device, uint32_t parameters);
void DeviceSetRenderTarget(GuestDeviceRef device, uint32_t index, uint32_t surface);
void DeviceSetDepthStencilSurface(GuestDeviceRef device, uint32_t surface);
void DeviceSetPredicationState(GuestDeviceRef device, uint32_t value);
void DeviceSetShaderGPRAllocation(GuestDeviceRef device, uint32_t flags, uint32_t vertex_count,
                                  uint32_t pixel_count);
void DeviceSetModeBits(GuestDeviceRef device, uint32_t value);
void DeviceMarkStateDirty(GuestDeviceRef device);
void DeviceMarkAllDirty(GuestDeviceRef device);
void DeviceUnbindAll(GuestDeviceRef device);
void DeviceReleaseShaderConstantSlot(GuestDeviceRef device, uint32_t slot, uint32_t buffer,
                                     uint32_t kind);
// Recomputes bit 0 of the target flags: the bound targets are the defaults.
void UpdateRenderTargetSizeFlag(GuestDeviceRef device);
// Applies the guest library's default render and sampler states from its
// two tables of 12-byte rows (routine, routine, default value).
void ApplyDefaultStates(GuestDeviceRef device, uint32_t render_state_table,
                        uint32_t sampler_state_table);

using RenderStateSetter = void (*)(GuestDeviceRef device, uint32_t value);
using SamplerStateSetter = void (*)(GuestDeviceRef device, uint32_t sampler, uint32_t value);
extern const std::array<RenderStateSetter, kRenderStateCount> RenderStateSetterTable;
extern const std::array<SamplerStateSetter, kSamplerStateCount> SamplerStateSetterTable;

}  // namespace pavik::gpu
