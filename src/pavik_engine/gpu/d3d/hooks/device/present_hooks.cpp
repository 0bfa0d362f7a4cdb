/*
 * Runs the library's present and its idle wait on top of the fence, resolve and swap routines. The
 * hooks turn r3 into a device reference and pass it on; only the reset gives the game a result. A
 * null device makes the waits and the present do nothing.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/present_hooks.h"

#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/resolve_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/swap_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"

namespace pavik::gpu {

using device_bits::WithField;

namespace {

// The depth the game hands its own resolve into the front buffer; no clear is
// asked for, so it only has to be a depth.
constexpr float kResolveDepth = 1.0f;

}  // namespace

void D3DDevice_BlockUntilIdle_hook(PPCContext& ctx, uint8_t* base) {
  DeviceBlockUntilIdle(GuestDeviceRef::FromGuest(Arg(ctx.r3), base));
}

void D3DDevice_SetPresentOption2_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetPresentOption2(GuestDeviceRef::FromGuest(Arg(ctx.r3), base), Arg(ctx.r4));
}

void D3DDevice_Present_hook(PPCContext& ctx, uint8_t* base) {
  DevicePresent(GuestDeviceRef::FromGuest(Arg(ctx.r3), base));
}

void D3DDevice_Reset_hook(PPCContext& ctx, uint8_t* base) {
  ctx.r3 = DeviceReset(GuestDeviceRef::FromGuest(Arg(ctx.r3), base), Arg(ctx.r4));
}

void DeviceBlockUntilIdle(GuestDeviceRef device) {
  if (!device) return;
  // The number must be read before the insertion, since it names the fence about to be queued;
  // afterwards the field may already name a later one.
  const uint32_t fence = device->next_fence;
  D3DDevice_InsertFenceInternal(device.address);
  D3DDevice_BlockOnFenceInternal(device.address, fence);
}

void DeviceSetPresentOption2(GuestDeviceRef device, uint32_t value) {
  if (!device) return;
  // The wait comes first, so that work queued under the old flag is finished before the bit
  // changes.
  DeviceBlockUntilIdle(device);
  device->creation_flags = WithField(device->creation_flags, 2, 2, value != 0 ? 1 : 0);
}

void DevicePresent(GuestDeviceRef device) {
  if (!device) return;
  GuestDeviceState& d = *device.host;
  // Binding target 0 sets the viewport and the scissor to the whole target.
  const float viewport[4] = {d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]};
  const float z[2] = {d.viewport_z[0], d.viewport_z[1]};
  const int32_t scissor[4] = {d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]};

  DeviceSetRenderTarget(device, 0, d.default_render_target);
  // One read serves both the resolve and the swap, so the surface shown is the one just filled.
  const uint32_t front_buffer = d.front_buffer;
  // Flags of 0 select colour source 0 and skip the clear branch of DeviceResolve, so the record's
  // clear words stay as they were.
  DeviceResolveAll(device.address, 0, nullptr, front_buffer, 0, 0, 0, 0, 0, kResolveDepth, 0, 0);
  D3DDevice_InsertFenceInternal(device.address);

  DeviceSetViewportValues(device, viewport[0], viewport[1], viewport[2], viewport[3], z[0], z[1]);
  DeviceSetScissorRect(device, scissor[0], scissor[1], scissor[2], scissor[3]);
  DeviceSwap(device.address, front_buffer);
}

uint32_t DeviceReset(GuestDeviceRef, uint32_t) { return 0; }

}  // namespace pavik::gpu
