/*
 * Hands out the fixed table of host hooks that stand in for the game's Direct3D and XG routines,
 * and runs a single hook by number. A caller gets the table's address from OrvanePavikEntries,
 * which answers null unless the renderer flag comes out as Pavik, and then picks hooks by slot
 * number alone. OrvanePavikCallWithFree enters the same table but swaps in a free routine around
 * the call. kHookNames runs parallel to HookTable, so both arrays and kHookCount have to change
 * together. The tables are constant; the state touched here is the renderer flag and the current
 * free routine.
 */
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"

#include <atomic>

#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/resolve_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_descriptions.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_hooks.h"

namespace pavik::gpu {

// Since r3 is left as it was, a caller that reads a result gets its own first argument back.
void EmptyGuestFunction(PPCContext&, uint8_t*) {}

// Entry i names HookTable[i]; with two names to a row, the twelfth row starts at slot 22 and the
// last row holds slot 44 alone. A name left out would shift the later ones and leave an empty view
// at the end without a compile error.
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
    "D3DSurfaceOrLevel_GetDesc_hook",      "D3DVertexShader_Bind_hook",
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

// A slot number is this array's index, and callers bind by it, so reordering or removing an entry
// would send them to the wrong hook. A new hook goes at the end with kHookCount raised. Too many
// entries fail to compile, but too few leave the last ones empty.
const std::array<HookFunction, kHookCount> HookTable = {
    D3DTexture_UnlockRect_hook,           // 0
    D3DDevice_BeginVertices_hook,         // 1
    D3DDevice_Clear_hook,                 // 2
    D3DDevice_ClearF_hook,                // 3
    D3DDevice_CreatePixelShader_hook,     // 4
    D3DDevice_CreateTexture_hook,         // 5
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
    D3DTexture_LockRect_hook,             // 18
    D3DResource_Destroy_hook,             // 19
    D3DResource_GetType_hook,             // 20
    D3DResource_Release_hook,             // 21
    // The hook table's own account gives this slot the surface description;
    // the plug-in libraries' account of their stubs calls it for a texture
    // level's description. The table's account holds for every surface;
    // a texture object, which the surface description would misread, gets
    // its level described.
    D3DSurfaceOrLevel_GetDesc_hook,       // 22
    D3DVertexShader_Bind_hook,            // 23
    D3DVolume_GetDesc_hook,               // 24
    XGGetTextureLayout_hook,              // 25
    XGGetBlockDimensions_hook,            // 26
    D3DDevice_ReturnZero_hook,            // 27
    D3DDevice_AllocScratchDwords_hook,    // 28
    D3DDevice_ReserveRingSpace_hook,      // 29
    D3DDevice_BlockOnFence_hook,          // 30
    D3DDevice_KickOff_hook,               // 31
    D3DDevice_FlushRing_hook,             // 32
    XGGetTextureSizes_hook,               // 33
    XGGetFetchConstantDimensions_hook,    // 34
    XGCalcMipLevelCount_hook,             // 35
    XGGetMipTailOffset_hook,              // 36
    D3DResource_GetDimensions_hook,       // 37
    D3DCubeTexture_LockRect_hook,         // 38
    D3DDevice_AllocScratchFor_hook,       // 39
    EmptyGuestFunction,                   // 40: the command-packet writer nobody reads
    D3DDevice_SetSurfaceInfo_hook,        // 41
    D3DDevice_SetViewportF_hook,          // 42
    XGRegisterPixelShader_hook,           // 43
    XGRegisterVertexShader_hook,          // 44
};

}  // namespace pavik::gpu

extern "C" {

// The first call may run the program's renderer decision, through PavikRendererChosen. If no
// decision has been given yet the answer is null but is not remembered, so a later call can still
// return the table.
const pavik::gpu::HookFunction* OrvanePavikEntries(int32_t* count) {
  // Written before the renderer is asked about, so the caller learns the count even when the
  // result is null.
  if (count != nullptr) *count = pavik::gpu::kHookCount;
  return pavik::gpu::PavikRendererChosen() ? pavik::gpu::HookTable.data() : nullptr;
}

// Unlike OrvanePavikEntries, this does not consult the renderer flag: the hook runs whichever
// renderer is chosen.
void OrvanePavikCallWithFree(uint32_t slot, PPCContext& ctx, uint8_t* base,
                             pavik::gpu::HookFunction free_routine) {
  // The exchange returns the routine that was current, which is kept on this call's stack. Calls
  // that nest therefore each put back what they found, innermost first.
  const pavik::gpu::HookFunction saved = pavik::gpu::ExchangeCurrentFreeRoutine(free_routine);
  pavik::gpu::HookTable[slot](ctx, base);
  pavik::gpu::ExchangeCurrentFreeRoutine(saved);
}

}
