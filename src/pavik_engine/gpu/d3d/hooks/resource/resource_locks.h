#pragma once
// Locks and unlocks of texture levels, surfaces and volumes, and the
// surface and volume descriptions. A lock places the level, waits for the
// GPU to be done with the object, widens the written range the texture
// cache reloads from, counts the lock and tells the game where to write;
// an unlock counts it down and has the texture cache reload the resource.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// What a lock names: the texture, its face and level, and the rectangle
// (four words) or box (six words) at a guest address, or 0 for all of it.
struct LockRequest {
  uint32_t texture = 0;
  uint32_t face = 0;
  uint32_t level = 0;
  uint32_t region = 0;
  bool box = false;
  uint32_t flags = 0;
  uint32_t output = 0;  // pitch and address (box: pitch, slice pitch, address)
};

void LockTextureLevel(const LockRequest& request);
// Counts a lock down; the last unlock empties the written ranges (the mip
// range too when `mip` is not 0). Every unlock queues a texture reload.
void UnlockGuestResource(uint32_t resource, uint32_t mip);

void D3DTexture_LockRect_hook(PPCContext& ctx, uint8_t* base);
void D3DCubeTexture_LockRect_hook(PPCContext& ctx, uint8_t* base);
void D3DVolumeTexture_LockBox_hook(PPCContext& ctx, uint8_t* base);
void D3DSurface_LockRect_hook(PPCContext& ctx, uint8_t* base);
void D3DVolume_LockBox_hook(PPCContext& ctx, uint8_t* base);
void D3DTexture_UnlockRect_hook(PPCContext& ctx, uint8_t* base);
void D3DSurface_UnlockRect_hook(PPCContext& ctx, uint8_t* base);
void D3DSurface_GetDesc_hook(PPCContext& ctx, uint8_t* base);
void D3DVolume_GetDesc_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
