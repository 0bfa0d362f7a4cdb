#pragma once
// Reference counts, types and the destruction of the guest resource objects
// (the game's buffers, textures and surfaces, and the renderer's shader and
// declaration records). An object's memory is given back only once the GPU
// is done with it: after its write fence, or after everything queued to the
// render thread when it carries none.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// The resource header's common word: type in bits 0-3.
enum class ResourceType : uint32_t {
  kVertexBuffer = 1,
  kIndexBuffer = 2,
  kTexture = 3,
  kSurface = 4,
  kVertexDeclaration = 5,
  kVertexShader = 6,
  kPixelShader = 7,
  kConstantBuffer = 8,
  kCommandBuffer = 9,
};

// The set of texture objects the texture creator made (their memory comes
// from the kernel's physical allocator, the objects from the record heap).
void AddToTextureSet(uint32_t texture);
bool RemoveFromTextureSet(uint32_t texture);
bool InTextureSet(uint32_t texture);

uint32_t ResourceAddRef(uint32_t resource);
uint32_t ResourceRelease(uint32_t resource);
void ResourceDestroy(uint32_t resource);
uint32_t ResourceGetType(uint32_t resource);

// The free routine of the image that is calling (a plug-in library passes
// its own), set for the length of one call; null otherwise. Destruction
// frees through it, or through the main image's when it is null.
RecompiledFunction CurrentFreeRoutine();
// Sets the calling thread's routine and returns the previous one.
RecompiledFunction ExchangeCurrentFreeRoutine(RecompiledFunction routine);
// The main image's free routine (its XMemFree).
void SetMainImageFree(RecompiledFunction routine);

void D3DResource_AddRef_hook(PPCContext& ctx, uint8_t* base);
void D3DResource_Release_hook(PPCContext& ctx, uint8_t* base);
void D3DResource_Destroy_hook(PPCContext& ctx, uint8_t* base);
void D3DResource_GetType_hook(PPCContext& ctx, uint8_t* base);
void D3DBaseTexture_GetLevelCount_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
