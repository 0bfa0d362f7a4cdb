/*
 * Adapts calls made by guest code to host functions. Device turns the guest address in r3 into a
 * GuestDeviceRef for the state setters, while the ring and fence routines take guest addresses as
 * they are. Further arguments come from r4 upward, or from f1 upward for the float viewport, and
 * an answer goes back in r3. Null devices and slot ranges are left to the called functions; a hook
 * tests a pointer itself only where it reads or writes through it.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"

#include "src/pavik_engine/gpu/d3d/hooks/device/device_queries.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"

namespace pavik::gpu {

namespace {

GuestDeviceRef Device(const PPCContext& ctx, uint8_t* base) {
  return GuestDeviceRef::FromGuest(Arg(ctx.r3), base);
}
void Result(PPCContext& ctx, uint32_t value) { ctx.r3 = value; }

}  // namespace

void D3DDevice_SetPixelShader_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetPixelShader(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_SetRenderTarget_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetRenderTarget(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5));
}

// The rectangle is four guest words in the order left, top, right, bottom at offsets 0, 4, 8 and
// 12. The cast to a signed type keeps negative edges: 0xFFFFFFF6 arrives as -10. A null rectangle
// leaves the scissor as it was.
void D3DDevice_SetScissorRect_hook(PPCContext& ctx, uint8_t* base) {
  const uint32_t rect = Arg(ctx.r4);
  if (rect == 0) return;
  auto edge = [&](uint32_t i) { return static_cast<int32_t>(ReadGuestWord(rect + 4 * i)); };
  DeviceSetScissorRect(Device(ctx, base), edge(0), edge(1), edge(2), edge(3));
}

void D3DDevice_SetTexture_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetTexture(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5));
}

void D3DDevice_SetVertexDeclaration_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetVertexDeclaration(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_SetVertexShader_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetVertexShader(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_SetViewport_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetViewport(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_ReturnZero_hook(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }

void D3DDevice_AllocScratchDwords_hook(PPCContext& ctx, uint8_t*) {
  // The byte count in 64 bits: a huge dword count must not wrap to a small
  // request that succeeds.
  const uint64_t bytes = uint64_t{Arg(ctx.r4)} * 4;
  // The comparison has to come before the narrowing cast: 0x40000001 dwords make 0x100000004
  // bytes, of which 32 bits would keep only 4.
  Result(ctx, bytes > kScratchMaxRequest ? 0
                                         : AllocScratchBytes(static_cast<uint32_t>(bytes),
                                                             Arg(ctx.r5)));
}

// Here r5 is the guest address of a word that holds the size, already in bytes, so nothing is
// multiplied. A null address becomes a request for 0 bytes, which still goes to AllocScratchBytes.
void D3DDevice_AllocScratchFor_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t size_word = Arg(ctx.r5);
  const uint32_t bytes = size_word != 0 ? ReadGuestWord(size_word) : 0;
  Result(ctx, AllocScratchBytes(bytes, Arg(ctx.r6)));
}

void D3DDevice_ReserveRingSpace_hook(PPCContext& ctx, uint8_t*) {
  Result(ctx, D3DDevice_ReserveRingSpace(Arg(ctx.r3), Arg(ctx.r4)));
}

void D3DDevice_BlockOnFence_hook(PPCContext& ctx, uint8_t*) {
  Result(ctx, D3DDevice_BlockOnFenceInternal(Arg(ctx.r3), Arg(ctx.r4)));
}

// The value handed back in r3 is whatever inserting the fence returns.
void D3DDevice_KickOff_hook(PPCContext& ctx, uint8_t*) {
  Result(ctx, D3DDevice_InsertFenceInternal(Arg(ctx.r3)));
}

void D3DDevice_FlushRing_hook(PPCContext& ctx, uint8_t*) {
  D3DDevice_FlushRingInternal(Arg(ctx.r3));
}

void D3DDevice_SetSurfaceInfo_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetSurfaceInfo(Device(ctx, base), Arg(ctx.r4));
}

// The guest passes x, y, width, height, min z and max z in f1 to f6, and each is narrowed to float
// here. The integer form, D3DDevice_SetViewport_hook, takes a pointer to a record instead.
void D3DDevice_SetViewportF_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetViewportValues(Device(ctx, base), static_cast<float>(ctx.f1), static_cast<float>(ctx.f2),
                          static_cast<float>(ctx.f3), static_cast<float>(ctx.f4),
                          static_cast<float>(ctx.f5), static_cast<float>(ctx.f6));
}

void D3DDevice_SetFrameFlag_hook(PPCContext& ctx, uint8_t* base) {
  const GuestDeviceRef device = Device(ctx, base);
  // Predication is switched off before the flag is raised. The setter copes with a null device by
  // itself, but the direct write below needs its own test.
  DeviceSetPredicationState(device, 0);
  if (device) device->device_flags |= 0x10;
}

void D3DDevice_ReleaseConstantSlot_hook(PPCContext& ctx, uint8_t* base) {
  DeviceReleaseShaderConstantSlot(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6));
}

void D3DDevice_SetStreamSource_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetStreamSource(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r7));
}

void D3DDevice_SetIndices_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetIndices(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_SetDepthStencilSurface_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetDepthStencilSurface(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_SetPredicationState_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetPredicationState(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_SetShaderGPRAllocation_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetShaderGPRAllocation(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6));
}

void D3DDevice_MarkStateDirty_hook(PPCContext& ctx, uint8_t* base) { DeviceMarkStateDirty(Device(ctx, base)); }

void D3DDevice_SetModeBits_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetModeBits(Device(ctx, base), Arg(ctx.r4));
}

void D3DDevice_UnbindAll_hook(PPCContext& ctx, uint8_t* base) { DeviceUnbindAll(Device(ctx, base)); }

void D3DDevice_MarkAllDirty_hook(PPCContext& ctx, uint8_t* base) { DeviceMarkAllDirty(Device(ctx, base)); }

// Takes the fence, not a device, in r3, so the device comes from GuestDeviceAddress(). Fence 0
// stands for nothing to wait on and returns at once.
void Direct3D_BlockOnFence_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t fence = Arg(ctx.r3);
  if (fence != 0) D3DDevice_BlockOnFenceInternal(GuestDeviceAddress(), fence);
}

// The copy's success is not reported: r3 is not written, unlike in Direct3D_GetDeviceCaps_hook.
void D3DDevice_GetDeviceCaps_hook(PPCContext& ctx, uint8_t*) { CopyDeviceCapabilities(Arg(ctx.r4)); }

void D3DDevice_IsFencePending_hook(PPCContext& ctx, uint8_t*) {
  Result(ctx, DeviceIsFencePending(GuestDeviceAddress(), Arg(ctx.r3)));
}

}  // namespace pavik::gpu
