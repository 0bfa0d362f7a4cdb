/*
 * Answers the game's questions from the device record and the guest library's data, without
 * changing any binding. The hooks only move registers; the Device functions and
 * CopyDeviceCapabilities do the work and treat a null device or record as nothing found.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/device_queries.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

GuestDeviceRef DeviceIn(uint64_t reg, uint8_t* base) { return GuestDeviceRef::FromGuest(Arg(reg), base); }

// Taking the array by reference lets its length be deduced, so the whole slot array is searched
// whatever its size.
template <size_t kCount>
bool HoldsResource(const be<uint32_t> (&slots)[kCount], uint32_t resource) {
  return std::any_of(std::begin(slots), std::end(slots), [&](const be<uint32_t>& slot) { return slot == resource; });
}

}  // namespace

void D3DDevice_GetRenderTarget_hook(PPCContext& ctx, uint8_t* base) {
  ctx.r3 = DeviceGetRenderTarget(DeviceIn(ctx.r3, base), Arg(ctx.r4));
}

void D3DDevice_GetFrontBuffer_hook(PPCContext& ctx, uint8_t* base) {
  ctx.r3 = DeviceGetFrontBuffer(DeviceIn(ctx.r3, base));
}

void D3DResource_IsSet_hook(PPCContext& ctx, uint8_t* base) {
  ctx.r3 = DeviceIsResourceSet(DeviceIn(ctx.r4, base), Arg(ctx.r3)) ? 1 : 0;
}

void Direct3D_GetDeviceCaps_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = CopyDeviceCapabilities(Arg(ctx.r5)) ? 0 : kCapabilitiesUnavailable;
}

uint32_t DeviceGetRenderTarget(GuestDeviceRef device, uint32_t index) {
  // The index is tested first, so a bad one is logged even without a device and never reaches the
  // array.
  if (index >= kRenderTargetCount) {
    PAVIK_LOG_WARN("D3D: render target {} asked for: there are {} targets", index, kRenderTargetCount);
    return 0;
  }
  if (!device) return 0;
  const uint32_t surface = device->render_targets[index];
  // The reference is taken for the caller, who must release it; an empty slot has nothing to
  // count.
  if (surface != 0) ResourceAddRef(surface);
  return surface;
}

uint32_t DeviceGetFrontBuffer(GuestDeviceRef device) {
  if (!device) return 0;
  const uint32_t texture = device->front_buffer;
  if (texture != 0) ResourceAddRef(texture);
  return texture;
}

bool DeviceIsResourceSet(GuestDeviceRef device, uint32_t resource) {
  // An empty binding holds 0, which is no resource.
  if (!device || resource == 0) return false;
  const GuestDeviceState& d = *device.host;
  return d.index_buffer == resource || HoldsResource(d.render_targets, resource) || d.depth_surface == resource ||
         HoldsResource(d.vertex_buffers, resource) || HoldsResource(d.textures, resource);
}

bool CopyDeviceCapabilities(uint32_t record) {
  const uint32_t capabilities = GuestLibrary().capabilities;
  if (record == 0 || capabilities == 0) return false;
  // Both blocks lie in guest memory in guest byte order, so the bytes are copied unswapped.
  std::memcpy(GuestToHost(record), GuestToHost(capabilities), kCapabilitiesSize);
  return true;
}

}  // namespace pavik::gpu
