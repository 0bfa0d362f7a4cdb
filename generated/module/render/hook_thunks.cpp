// The thunks at the module's Direct3D entry points: each sends the call to
// the program's hook of its slot (or of the slot that reads its arguments,
// ProgramSlot) when the program hands out its hook table, and to the
// module's own copy of the entry point otherwise.

#include "generated/module/render/hook_thunks.h"

#include <array>
#include <mutex>
#include <utility>

#include "generated/module/render/program_exports.h"

namespace orvane::module {
namespace {

struct SlotRoutines {
  CodeSymbol entry_point;  // where the thunk stands
  CodeSymbol own_copy;     // the module library's copy, the fallback
};

// By slot of the program's hook table.
constexpr std::array<SlotRoutines, kHookSlotCount> kSlots = {{
    {sym::D3DTexture_UnlockRect, sym::ModuleD3D_D3DTexture_UnlockRect},  // 0
    {sym::D3DDevice_BeginVertices, sym::ModuleD3D_D3DDevice_BeginVertices},  // 1
    {sym::D3DDevice_Clear, sym::ModuleD3D_D3DDevice_Clear},  // 2
    {sym::D3DDevice_ClearF, sym::ModuleD3D_D3DDevice_ClearF},  // 3
    {sym::D3DDevice_CreatePixelShader, sym::ModuleD3D_D3DDevice_CreatePixelShader},  // 4
    {sym::D3DDevice_CreateTexture, sym::ModuleD3D_D3DDevice_CreateTexture},  // 5
    {sym::D3DDevice_CreateVertexDeclaration, sym::ModuleD3D_D3DDevice_CreateVertexDeclaration},  // 6
    {sym::D3DDevice_CreateVertexShader, sym::ModuleD3D_D3DDevice_CreateVertexShader},  // 7
    {sym::D3DDevice_DrawVerticesUP, sym::ModuleD3D_D3DDevice_DrawVerticesUP},  // 8
    {sym::D3DDevice_EndVertices, sym::ModuleD3D_D3DDevice_EndVertices},  // 9
    {sym::D3DDevice_Resolve, sym::ModuleD3D_D3DDevice_Resolve},  // 10
    {sym::D3DDevice_SetPixelShader, sym::ModuleD3D_D3DDevice_SetPixelShader},  // 11
    {sym::D3DDevice_SetRenderTarget, sym::ModuleD3D_D3DDevice_SetRenderTarget},  // 12
    {sym::D3DDevice_SetScissorRect, sym::ModuleD3D_D3DDevice_SetScissorRect},  // 13
    {sym::D3DDevice_SetTexture, sym::ModuleD3D_D3DDevice_SetTexture},  // 14
    {sym::D3DDevice_SetVertexDeclaration, sym::ModuleD3D_D3DDevice_SetVertexDeclaration},  // 15
    {sym::D3DDevice_SetVertexShader, sym::ModuleD3D_D3DDevice_SetVertexShader},  // 16
    {sym::D3DDevice_SetViewport, sym::ModuleD3D_D3DDevice_SetViewport},  // 17
    {sym::D3DTexture_LockRect, sym::ModuleD3D_D3DTexture_LockRect},  // 18
    {sym::D3DResource_Destroy, sym::ModuleD3D_D3DResource_Destroy},  // 19
    {sym::D3DResource_GetType, sym::ModuleD3D_D3DResource_GetType},  // 20
    {sym::D3DResource_Release, sym::ModuleD3D_D3DResource_Release},  // 21
    {sym::D3DTexture_GetLevelDesc, sym::ModuleD3D_D3DTexture_GetLevelDesc},  // 22
    {sym::D3DVertexShader_Bind, sym::ModuleD3D_D3DVertexShader_Bind},  // 23
    {sym::D3DSurface_GetDesc, sym::ModuleD3D_D3DSurface_GetDesc},  // 24
    {sym::XGGetTextureLayout, sym::ModuleD3D_XGGetTextureLayout},  // 25
    {sym::XGGetBlockDimensions, sym::ModuleD3D_XGGetBlockDimensions},  // 26
    {sym::D3DDevice_ReturnZero, sym::ModuleD3D_D3DDevice_ReturnZero},  // 27
    {sym::D3DDevice_AllocScratchDwords, sym::ModuleD3D_D3DDevice_AllocScratchDwords},  // 28
    {sym::D3DDevice_ReserveRingSpace, sym::ModuleD3D_D3DDevice_ReserveRingSpace},  // 29
    {sym::D3DDevice_BlockOnFence, sym::ModuleD3D_D3DDevice_BlockOnFence},  // 30
    {sym::D3DDevice_KickOff, sym::ModuleD3D_D3DDevice_KickOff},  // 31
    {sym::D3DDevice_FlushRing, sym::ModuleD3D_D3DDevice_FlushRing},  // 32
    {sym::XGSetTextureHeader, sym::ModuleD3D_XGSetTextureHeader},  // 33
    {sym::XGGetMipLevelInfo, sym::ModuleD3D_XGGetMipLevelInfo},  // 34
    {sym::XGCalcMipLevelCount, sym::ModuleD3D_XGCalcMipLevelCount},  // 35
    {sym::XGGetSurfaceSize, sym::ModuleD3D_XGGetSurfaceSize},  // 36
    {sym::D3DResource_GetDimensions, sym::ModuleD3D_D3DResource_GetDimensions},  // 37
    {sym::D3DCubeTexture_LockRect, sym::ModuleD3D_D3DCubeTexture_LockRect},  // 38
    {sym::D3DDevice_AllocScratchFor, sym::ModuleD3D_D3DDevice_AllocScratchFor},  // 39
    {sym::D3DDevice_Skipped, sym::ModuleD3D_D3DDevice_Skipped},  // 40
    {sym::D3DDevice_SetSurfaceInfo, sym::ModuleD3D_D3DDevice_SetSurfaceInfo},  // 41
    {sym::D3DDevice_SetViewportF, sym::ModuleD3D_D3DDevice_SetViewportF},  // 42
    {sym::XGRegisterPixelShader, sym::ModuleD3D_XGRegisterPixelShader},  // 43
    {sym::XGRegisterVertexShader, sym::ModuleD3D_XGRegisterVertexShader},  // 44
}};

// The slots whose hooks may free guest objects: they are called with the
// module's own guest memory-free routine.
constexpr bool FreesThroughModule(uint32_t slot) { return slot == 19 || slot == 21; }

// The program's slot a thunk calls. Where the program's table holds another
// routine than the module's entry point (the table's order is the main
// image's), the thunk calls the slot that reads its arguments: the surface
// description is the program's slot 22, which describes a surface or, given
// a texture, its level (the program's slot 24 describes volumes). Every
// other entry point is the module's copy of the routine its slot stands for
// (the texture-size, fetch-constant-dimension and mip-tail queries of slots
// 33, 34 and 36 among them), so the thunk calls that slot.
constexpr uint32_t ProgramSlot(uint32_t slot) { return slot == 24 ? 22 : slot; }

struct HostHookBinding {
  const RecompiledFunction* table = nullptr;
  PavikCallWithFreeFunction call_with_free = nullptr;
};

HostHookBinding ResolveHostHookTable() {
  HostHookBinding binding;
  int32_t count = 0;
  if (auto entries = reinterpret_cast<PavikEntriesFunction>(FindProgramExport(kPavikEntriesExport))) {
    binding.table = entries(&count);
  }
  binding.call_with_free =
      reinterpret_cast<PavikCallWithFreeFunction>(FindProgramExport(kPavikCallWithFreeExport));
  if (count != static_cast<int32_t>(kHookSlotCount) || !binding.call_with_free) {
    binding.table = nullptr;
  }
  return binding;
}

// Resolved on the first thunk call, once for all 45.
const HostHookBinding& Binding() {
  static const HostHookBinding binding = ResolveHostHookTable();
  return binding;
}

void CallRoutineAt(CodeSymbol symbol, PPCContext& ctx, uint8_t* base) {
  const GuestImage& image = ThisImage();
  image.Lookup(ctx, image.Address(symbol))(ctx, base);
}

// The module's own guest memory-free routine, as the hooks call it.
void ModuleMemoryFree(PPCContext& ctx, uint8_t* base) { CallRoutineAt(sym::XMemFree, ctx, base); }

template <uint32_t kSlot>
void HookThunk(PPCContext& ctx, uint8_t* base) {
  const HostHookBinding& binding = Binding();
  if (!binding.table) {
    CallRoutineAt(kSlots[kSlot].own_copy, ctx, base);
  } else if constexpr (FreesThroughModule(kSlot)) {
    binding.call_with_free(kSlot, ctx, base, &ModuleMemoryFree);
  } else {
    binding.table[ProgramSlot(kSlot)](ctx, base);
  }
}

template <uint32_t... kSlot>
constexpr std::array<RecompiledFunction, kHookSlotCount> MakeThunks(
    std::integer_sequence<uint32_t, kSlot...>) {
  return {&HookThunk<kSlot>...};
}

constexpr std::array<RecompiledFunction, kHookSlotCount> kThunks =
    MakeThunks(std::make_integer_sequence<uint32_t, kHookSlotCount>{});

const bool g_registered = [] {
  for (uint32_t slot = 0; slot < kHookSlotCount; ++slot) {
    ThisImage().AddRoutine(kSlots[slot].entry_point, kThunks[slot]);
  }
  return true;
}();

}  // namespace

CodeSymbol HookEntryPoint(uint32_t slot) { return kSlots[slot].entry_point; }
CodeSymbol HookFallback(uint32_t slot) { return kSlots[slot].own_copy; }

}  // namespace orvane::module
