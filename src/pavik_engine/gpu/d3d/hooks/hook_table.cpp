#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"

#include <atomic>

#include "src/main/renderer_choice.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/resolve_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

// The texture creation, lock and layout hooks, the description queries and
// the shader binding and registration hooks are not in this build yet;
// their slots say so once each and answer 0.
template <int kSlot>
void UnbuiltHook(PPCContext& ctx, uint8_t*) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) {
    PAVIK_LOG_ERROR("[pavik] {} is not available in this build; the call does nothing",
                    kHookNames[kSlot]);
  }
  ctx.r3 = 0;
}

}  // namespace

void EmptyGuestFunction(PPCContext&, uint8_t*) {}

const std::array<std::string_view, kHookCount> kHookNames = {
    "D3DTexture_UnlockRect_hook",          "D3DDevice_BeginVertices_hook",
    "D3DDevice_Clear_hook",                "D3DDevice_ClearF_hook",
    "D3DDevice_CreatePixelShader_hook",    "D3DDevice_CreateTexture_hook",
    "D3DDevice_CreateVertexDeclaration_hook", "D3DDevice_CreateVertexShader_hook",
    "D3DDevice_DrawVerticesUP_hook",       "D3DDevice_EndVertices_hook",
    "D3DDevice_Resolve_hook",              "D3DDevice_SetPixelShader_hook",
    "D3DDevice_SetRenderTarget_hook",      "D3DDevice_SetScissorRect_hook",
    "D3DDevice_SetTexture_hook",           "D3DDevice_SetVertexDeclaration_hook",
    "D3DDevice_SetVertexShader_hook",      "D3DDevice_SetViewport_hook",
    "D3DTexture_LockRect_hook",            "D3DResource_Destroy_hook",
    "D3DResource_GetType_hook",            "D3DResource_Release_hook",
    "D3DSurface_GetDesc_hook",             "D3DVertexShader_Bind_hook",
    "D3DVolume_GetDesc_hook",              "XGGetTextureLayout_hook",
    "XGGetBlockDimensions_hook",           "D3DDevice_ReturnZero_hook",
    "D3DDevice_AllocScratchDwords_hook",   "D3DDevice_ReserveRingSpace_hook",
    "D3DDevice_BlockOnFence_hook",         "D3DDevice_KickOff_hook",
    "D3DDevice_FlushRing_hook",            "XGGetTextureSizes_hook",
    "XGGetFetchConstantDimensions_hook",   "XGCalcMipLevelCount_hook",
    "XGGetMipTailOffset_hook",             "D3DResource_GetDimensions_hook",
    "D3DCubeTexture_LockRect_hook",        "D3DDevice_AllocScratchFor_hook",
    "EmptyGuestFunction",                  "D3DDevice_SetSurfaceInfo_hook",
    "D3DDevice_SetViewportF_hook",         "XGRegisterPixelShader_hook",
    "XGRegisterVertexShader_hook",
};

const std::array<HookFunction, kHookCount> HookTable = {
    UnbuiltHook<0>,                       // D3DTexture_UnlockRect
    D3DDevice_BeginVertices_hook,         // 1
    D3DDevice_Clear_hook,                 // 2
    D3DDevice_ClearF_hook,                // 3
    D3DDevice_CreatePixelShader_hook,     // 4
    UnbuiltHook<5>,                       // D3DDevice_CreateTexture
    D3DDevice_CreateVertexDeclaration_hook,  // 6
    D3DDevice_CreateVertexShader_hook,    // 7
    D3DDevice_DrawVerticesUP_hook,        // 8
    D3DDevice_EndVertices_hook,           // 9
    D3DDevice_Resolve_hook,               // 10
    D3DDevice_SetPixelShader_hook,        // 11
    D3DDevice_SetRenderTarget_hook,       // 12
    D3DDevice_SetScissorRect_hook,        // 13
    D3DDevice_SetTexture_hook,            // 14
    D3DDevice_SetVertexDeclaration_hook,  // 15
    D3DDevice_SetVertexShader_hook,       // 16
    D3DDevice_SetViewport_hook,           // 17
    UnbuiltHook<18>,                      // D3DTexture_LockRect
    D3DResource_Destroy_hook,             // 19
    D3DResource_GetType_hook,             // 20
    D3DResource_Release_hook,             // 21
    UnbuiltHook<22>,                      // D3DSurface_GetDesc
    UnbuiltHook<23>,                      // D3DVertexShader_Bind
    UnbuiltHook<24>,                      // D3DVolume_GetDesc
    UnbuiltHook<25>,                      // XGGetTextureLayout
    UnbuiltHook<26>,                      // XGGetBlockDimensions
    D3DDevice_ReturnZero_hook,            // 27
    D3DDevice_AllocScratchDwords_hook,    // 28
    D3DDevice_ReserveRingSpace_hook,      // 29
    D3DDevice_BlockOnFence_hook,          // 30
    D3DDevice_KickOff_hook,               // 31
    D3DDevice_FlushRing_hook,             // 32
    UnbuiltHook<33>,                      // XGGetTextureSizes
    UnbuiltHook<34>,                      // XGGetFetchConstantDimensions
    UnbuiltHook<35>,                      // XGCalcMipLevelCount
    UnbuiltHook<36>,                      // XGGetMipTailOffset
    UnbuiltHook<37>,                      // D3DResource_GetDimensions
    UnbuiltHook<38>,                      // D3DCubeTexture_LockRect
    D3DDevice_AllocScratchFor_hook,       // 39
    EmptyGuestFunction,                   // 40: the command-packet writer nobody reads
    D3DDevice_SetSurfaceInfo_hook,        // 41
    D3DDevice_SetViewportF_hook,          // 42
    UnbuiltHook<43>,                      // XGRegisterPixelShader
    UnbuiltHook<44>,                      // XGRegisterVertexShader
};

bool PavikRendererChosen() {
  const int8_t cached = orvane::renderer_is_pavik_cache.load(std::memory_order_relaxed);
  return cached != 0 ? cached > 0 : orvane::RendererIsPavik();
}

}  // namespace pavik::gpu

extern "C" {

const pavik::gpu::HookFunction* OrvanePavikEntries(int32_t* count) {
  if (count != nullptr) *count = pavik::gpu::kHookCount;
  return pavik::gpu::PavikRendererChosen() ? pavik::gpu::HookTable.data() : nullptr;
}

void OrvanePavikCallWithFree(uint32_t slot, PPCContext& ctx, uint8_t* base,
                             pavik::gpu::HookFunction free_routine) {
  const pavik::gpu::HookFunction saved = pavik::gpu::ExchangeCurrentFreeRoutine(free_routine);
  pavik::gpu::HookTable[slot](ctx, base);
  pavik::gpu::ExchangeCurrentFreeRoutine(saved);
}

}
