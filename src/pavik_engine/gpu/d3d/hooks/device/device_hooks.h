/*
 * Declares entry points that share one signature: the guest registers, which carry arguments in
 * and answers out, and the base used to resolve a guest device address. Where a hook works on a
 * device argument it is in r3; Direct3D_BlockOnFence_hook and D3DDevice_IsFencePending_hook take a
 * fence there and use the library's device.
 */
#pragma once
// The device-state, fence, ring and scratch hooks in the recompiled-routine
// form: each reads its guest registers, calls its setter and writes r3 where
// the guest routine returns a value.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// In the hook table.
void D3DDevice_SetPixelShader_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetRenderTarget_hook(PPCContext& ctx, uint8_t* base);
// r4 is the address of four signed words; 0 changes nothing.
void D3DDevice_SetScissorRect_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetTexture_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetVertexDeclaration_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetVertexShader_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetViewport_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_ReturnZero_hook(PPCContext& ctx, uint8_t* base);
// r4 counts dwords, not bytes; r3 is 0 when the request exceeds kScratchMaxRequest.
void D3DDevice_AllocScratchDwords_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_ReserveRingSpace_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_BlockOnFence_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_KickOff_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_FlushRing_hook(PPCContext& ctx, uint8_t* base);
// r5 is the address of a word holding the byte count, and r6 goes on to the allocator.
void D3DDevice_AllocScratchFor_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetSurfaceInfo_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetViewportF_hook(PPCContext& ctx, uint8_t* base);

// The main image's only.
void D3DDevice_SetFrameFlag_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_ReleaseConstantSlot_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetStreamSource_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetIndices_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetDepthStencilSurface_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetPredicationState_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetShaderGPRAllocation_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_MarkStateDirty_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_SetModeBits_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_UnbindAll_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_MarkAllDirty_hook(PPCContext& ctx, uint8_t* base);
void Direct3D_BlockOnFence_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_IsFencePending_hook(PPCContext& ctx, uint8_t* base);
// r4 is the address that receives the capability block.
void D3DDevice_GetDeviceCaps_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
