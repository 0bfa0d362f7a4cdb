/*
 * Puts host hooks in the place of the game's Direct3D library routines. RegisterPavikEntries adds
 * a symbol and a host function to the main image for each replaced routine, then gives the hooks
 * the addresses of the library's own data and two routines that call back into the game. Nearly
 * all hooks are wrapped in Entry or SlotEntry, which ask at call time whether the Pavik renderer
 * is chosen, so registration itself doesn't depend on that choice. OrvaneLibraryRoutines hands one
 * of the two routine tables on by name, for plug-in libraries that call the same routines.
 */
#include "src/main/pavik_entries.h"

#include <array>
#include <atomic>
#include <cstddef>

#include "generated/default/image.h"
#include "src/main/renderer_choice.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_queries.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/library_state_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/present_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/resolve_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/swap_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/texture_from_file.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/vertical_blank_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_descriptions.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace orvane {

namespace {

namespace mi = main_image;
namespace sym = main_image::sym;
using namespace pavik::gpu;
namespace rs = pavik::gpu::render_state;
namespace ss = pavik::gpu::sampler_state;

// With the default renderer a replaced Direct3D entry would fall back to the
// game's own routine, which needs the emulated GPU plug-in; this build has
// neither that plug-in nor the console's own graphics routines, so the call
// is reported once and returns without effect.
void ReportDefaultRenderer() {
  // This function is not a template, so every Entry and SlotEntry instantiation shares this one
  // flag: the warning appears once per run, not once per routine.
  static std::atomic<bool> reported{false};
  // The exchange sets the flag and returns its former value in one step, so when several guest
  // threads arrive together just one of them sees false and logs.
  if (!reported.exchange(true)) {
    PAVIK_LOG_WARN(
        "[pavik] The game called a Direct3D routine that only the Pavik renderer provides "
        "(orvane_renderer = pavik); with the default renderer such calls do nothing");
  }
}

// The state routines come through here on every guest call: one test of the
// renderer's answer stands before the hook.
template <RecompiledFunction kHook>
void Entry(PPCContext& ctx, uint8_t* base) {
  // The hook is a template argument, so each instantiation is a separate function with the plain
  // RecompiledFunction signature, which a table row can hold, and the hook is called directly
  // rather than through a stored pointer. The branch hint favours the Pavik path, since state
  // routines are called very often.
  if (PavikRendererChosen()) [[likely]] {
    kHook(ctx, base);
  } else {
    // The guest context is not touched on this path. Registers keep what the game put in them, r3
    // included, so a caller that reads a result from r3 finds its own first argument there.
    ReportDefaultRenderer();
  }
}

// Does the work of Entry for hooks reached through HookTable. The slot number is not checked
// against the symbol beside it in a row, so a wrong number compiles and sends the call to another
// routine. In RegisterPavikEntries the number equals the row's position counted from 0:
// D3DDevice_CreateTexture is the sixth row and uses SlotEntry<5>. Inserting or moving a row among
// the slots breaks that correspondence.
template <int kSlot>
void SlotEntry(PPCContext& ctx, uint8_t* base) {
  if (PavikRendererChosen()) {
    // The table is indexed when the call comes in, not when the row is registered, so registration
    // reads nothing from HookTable.
    HookTable[kSlot](ctx, base);
  } else {
    ReportDefaultRenderer();
  }
}

// The main image's own free routine, for objects that no plug-in library
// frees through its own.
void MainImageFree(PPCContext& ctx, uint8_t* base) {
  // Runs the game's XMemFree on the caller's own guest context, so it has to be called with the
  // context of a thread that can run guest code. It is not a table row and makes no renderer test;
  // it is reached through the pointer given to SetMainImageFree.
  xrt::kit::GuestContext c{ctx, base, mi::ThisImage()};
  // The two arguments are taken from r3 and r4, where the PowerPC calling convention puts the
  // first two, and are narrowed to the 32 bits of a guest address or word.
  c.Call(sym::XMemFree, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4));
}

// The calling guest thread's id, as the device creation records it.
void MainImageCurrentThreadId(PPCContext& ctx, uint8_t* base) {
  xrt::kit::GuestContext c{ctx, base, mi::ThisImage()};
  // This wrapper returns nothing in C++ terms, so the id can reach the caller only through the
  // guest context.
  c.Call(sym::GetCurrentThreadId);
}

// Pairs a routine of the main image with the host function that takes its place. Both tables use
// this type, and one host function may serve several symbols, as D3DDevice_SetRenderTarget_hook
// does for SetRenderTarget and its forwarder.
struct Row {
  xrt::kit::CodeSymbol symbol;
  RecompiledFunction entry;
};

// The library's own routines (no hook entry points) that the main image and,
// through the program's table, the plug-in libraries call: the state
// routines, each by its setter-table row, the blend-control,
// vertex-constant and dirty-state routines, and the texture description.
constexpr Row kLibraryRoutines[] = {
    {sym::D3DDevice_SetRenderState_ZEnable, Entry<D3DDevice_SetRenderState_hook<rs::kZEnable>>},
    {sym::D3DDevice_SetRenderState_ZWriteEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kZWriteEnable>>},
    {sym::D3DDevice_SetRasterModeBits, Entry<D3DDevice_SetRenderState_hook<rs::kRasterModeBits>>},
    {sym::D3DDevice_SetRenderState_AlphaBlendEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kAlphaBlendEnable>>},
    {sym::D3DDevice_SetRenderState_SrcBlend, Entry<D3DDevice_SetRenderState_hook<rs::kSrcBlend>>},
    {sym::D3DDevice_SetRenderState_DestBlend, Entry<D3DDevice_SetRenderState_hook<rs::kDestBlend>>},
    {sym::D3DDevice_SetRenderState_AlphaTestEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kAlphaTestEnable>>},
    {sym::D3DDevice_SetRenderState_AlphaRef, Entry<D3DDevice_SetRenderState_hook<rs::kAlphaRef>>},
    {sym::D3DDevice_SetRenderState_AlphaFunc, Entry<D3DDevice_SetRenderState_hook<rs::kAlphaFunc>>},
    {sym::D3DDevice_SetRenderState_StencilEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kStencilEnable>>},
    {sym::D3DDevice_SetRenderState_ViewportEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kViewportEnable>>},
    {sym::D3DDevice_SetRenderState_HiStencilEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kHiStencilEnable>>},
    {sym::D3DDevice_SetRenderState_HiStencilWriteEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kHiStencilWriteEnable>>},
    {sym::D3DDevice_SetRenderState_PresentInterval,
     Entry<D3DDevice_SetRenderState_hook<rs::kPresentInterval>>},
    {sym::D3DDevice_SetRenderState_PresentImmediateThreshold,
     Entry<D3DDevice_SetRenderState_hook<rs::kPresentImmediateThreshold>>},
    {sym::D3DDevice_SetRenderState_HiZEnable, Entry<D3DDevice_SetRenderState_hook<rs::kHiZEnable>>},
    {sym::D3DDevice_SetRenderState_HiZWriteEnable,
     Entry<D3DDevice_SetRenderState_hook<rs::kHiZWriteEnable>>},
    {sym::D3DDevice_SetPresentOption0, Entry<D3DDevice_SetRenderState_hook<rs::kPresentOption0>>},
    {sym::D3DDevice_SetSamplerState_MagFilter,
     Entry<D3DDevice_SetSamplerState_hook<ss::kMagFilter>>},
    {sym::D3DDevice_SetSamplerState_MinFilter,
     Entry<D3DDevice_SetSamplerState_hook<ss::kMinFilter>>},
    {sym::D3DDevice_SetSamplerState_MipMapLodBias,
     Entry<D3DDevice_SetSamplerState_hook<ss::kMipMapLodBias>>},
    {sym::D3DDevice_SetSamplerState_MaxMipLevel,
     Entry<D3DDevice_SetSamplerState_hook<ss::kMaxMipLevel>>},
    {sym::D3DDevice_SetSamplerState_MaxAnisotropy,
     Entry<D3DDevice_SetSamplerState_hook<ss::kMaxAnisotropy>>},
    {sym::D3DDevice_SetBlendColor, Entry<D3DDevice_SetRenderState_hook<rs::kBlendColor>>},
    {sym::D3DDevice_SetBlendControl, Entry<D3DDevice_SetBlendControl_hook>},
    {sym::D3DDevice_SetVertexShaderConstantF, Entry<D3DDevice_SetVertexShaderConstantF_hook>},
    // The same effect as the hooked D3DDevice_MarkAllDirty.
    {sym::D3DDevice_MarkAllStatesDirty, Entry<D3DDevice_MarkAllDirty_hook>},
    {sym::XGGetTextureDesc, Entry<XGGetTextureDesc_hook>},
};

}  // namespace

// Registers the routines of both tables and fills in the data the hooks need from the main image.
// It doesn't ask which renderer is chosen, because the wrappers do so on each call. The
// ReturnsZero rows are the exception: they carry the bare hook, so they give 0 under either
// renderer and cause no warning, while D3DDevice_SetRingBufferParameters uses the same hook
// through Entry and does nothing under the default renderer.
void RegisterPavikEntries() {
  xrt::kit::GuestImage& image = mi::ThisImage();
  // In slot order, then the routines only the main image has.
  const Row rows[] = {
      {sym::D3DTexture_UnlockRect, SlotEntry<0>},
      {sym::D3DDevice_BeginVertices, Entry<D3DDevice_BeginVertices_hook>},
      {sym::D3DDevice_Clear, Entry<D3DDevice_Clear_hook>},
      {sym::D3DDevice_ClearF, Entry<D3DDevice_ClearF_hook>},
      {sym::D3DDevice_CreatePixelShader, Entry<D3DDevice_CreatePixelShader_hook>},
      {sym::D3DDevice_CreateTexture, SlotEntry<5>},
      {sym::D3DDevice_CreateVertexDeclaration, Entry<D3DDevice_CreateVertexDeclaration_hook>},
      {sym::D3DDevice_CreateVertexShader, Entry<D3DDevice_CreateVertexShader_hook>},
      {sym::D3DDevice_DrawVerticesUP, Entry<D3DDevice_DrawVerticesUP_hook>},
      {sym::D3DDevice_EndVertices, Entry<D3DDevice_EndVertices_hook>},
      {sym::D3DDevice_Resolve, Entry<D3DDevice_Resolve_hook>},
      {sym::D3DDevice_SetPixelShader, Entry<D3DDevice_SetPixelShader_hook>},
      {sym::D3DDevice_SetRenderTarget, Entry<D3DDevice_SetRenderTarget_hook>},
      {sym::D3DDevice_SetScissorRect, Entry<D3DDevice_SetScissorRect_hook>},
      {sym::D3DDevice_SetTexture, Entry<D3DDevice_SetTexture_hook>},
      {sym::D3DDevice_SetVertexDeclaration, Entry<D3DDevice_SetVertexDeclaration_hook>},
      {sym::D3DDevice_SetVertexShader, Entry<D3DDevice_SetVertexShader_hook>},
      {sym::D3DDevice_SetViewport, Entry<D3DDevice_SetViewport_hook>},
      {sym::D3DTexture_LockRect, SlotEntry<18>},
      {sym::D3DResource_Destroy, Entry<D3DResource_Destroy_hook>},
      {sym::D3DResource_GetType, Entry<D3DResource_GetType_hook>},
      {sym::D3DResource_Release, Entry<D3DResource_Release_hook>},
      {sym::D3DSurface_GetDesc, SlotEntry<22>},
      {sym::D3DVertexShader_Bind, SlotEntry<23>},
      {sym::D3DVolume_GetDesc, SlotEntry<24>},
      {sym::XGGetTextureLayout, SlotEntry<25>},
      {sym::XGGetBlockDimensions, SlotEntry<26>},
      {sym::D3DDevice_SetRingBufferParameters, Entry<D3DDevice_ReturnZero_hook>},
      {sym::D3DDevice_AllocScratchDwords, Entry<D3DDevice_AllocScratchDwords_hook>},
      {sym::D3DDevice_ReserveRingSpace, Entry<D3DDevice_ReserveRingSpace_hook>},
      {sym::D3DDevice_BlockOnFence, Entry<D3DDevice_BlockOnFence_hook>},
      {sym::D3DDevice_KickOff, Entry<D3DDevice_KickOff_hook>},
      {sym::D3DDevice_FlushRing, Entry<D3DDevice_FlushRing_hook>},
      {sym::XGGetTextureSizes, SlotEntry<33>},
      {sym::XGGetFetchConstantDimensions, SlotEntry<34>},
      {sym::XGCalcMipLevelCount, SlotEntry<35>},
      {sym::XGGetMipTailOffset, SlotEntry<36>},
      {sym::D3DResource_GetDimensions, SlotEntry<37>},
      {sym::D3DCubeTexture_LockRect, SlotEntry<38>},
      {sym::D3DDevice_AllocScratchFor, Entry<D3DDevice_AllocScratchFor_hook>},
      // Nobody reads the command packets this routine writes.
      {sym::D3DDevice_WriteCommandPackets, Entry<EmptyGuestFunction>},
      {sym::D3DDevice_SetSurfaceInfo, Entry<D3DDevice_SetSurfaceInfo_hook>},
      {sym::D3DDevice_SetViewportF, Entry<D3DDevice_SetViewportF_hook>},
      {sym::XGRegisterPixelShader, SlotEntry<43>},
      {sym::XGRegisterVertexShader, SlotEntry<44>},
      {sym::D3DDevice_Swap, Entry<D3DDevice_Swap_hook>},
      {sym::D3DDevice_GetDeviceCaps, Entry<D3DDevice_GetDeviceCaps_hook>},
      {sym::Direct3D_BlockOnFence, Entry<Direct3D_BlockOnFence_hook>},
      {sym::D3DDevice_SetFrameFlag, Entry<D3DDevice_SetFrameFlag_hook>},
      {sym::D3DDevice_IsFencePending, Entry<D3DDevice_IsFencePending_hook>},
      {sym::D3DDevice_ReturnZero, Entry<D3DDevice_ReturnZero_hook>},
      {sym::D3DDevice_ReleaseConstantSlot, Entry<D3DDevice_ReleaseConstantSlot_hook>},
      {sym::D3DDevice_SetStreamSource, Entry<D3DDevice_SetStreamSource_hook>},
      {sym::D3DDevice_SetIndices, Entry<D3DDevice_SetIndices_hook>},
      {sym::D3DDevice_SetDepthStencilSurface, Entry<D3DDevice_SetDepthStencilSurface_hook>},
      {sym::D3DDevice_SetPredicationState, Entry<D3DDevice_SetPredicationState_hook>},
      {sym::D3DDevice_SetShaderGPRAllocation, Entry<D3DDevice_SetShaderGPRAllocation_hook>},
      {sym::D3DDevice_MarkStateDirty, Entry<D3DDevice_MarkStateDirty_hook>},
      {sym::D3DDevice_SetModeBits, Entry<D3DDevice_SetModeBits_hook>},
      {sym::D3DDevice_UnbindAll, Entry<D3DDevice_UnbindAll_hook>},
      {sym::D3DDevice_MarkAllDirty, Entry<D3DDevice_MarkAllDirty_hook>},
      {sym::D3DResource_AddRef, Entry<D3DResource_AddRef_hook>},
      {sym::D3DBaseTexture_GetLevelCount, Entry<D3DBaseTexture_GetLevelCount_hook>},
      {sym::Direct3D_CreateDevice, Entry<Direct3D_CreateDevice_hook>},
      {sym::D3DDevice_Release, Entry<D3DDevice_Release_hook>},
      {sym::D3DDevice_CreateSurface, Entry<D3DDevice_CreateSurface_hook>},
      {sym::D3DSurface_UnlockRect, Entry<D3DSurface_UnlockRect_hook>},
      {sym::D3DVolumeTexture_LockBox, Entry<D3DVolumeTexture_LockBox_hook>},
      {sym::D3DSurface_LockRect, Entry<D3DSurface_LockRect_hook>},
      {sym::D3DVolume_LockBox, Entry<D3DVolume_LockBox_hook>},
      {sym::D3DTexture_GetLevelDesc, Entry<D3DTexture_GetLevelDesc_hook>},
      {sym::D3DXCreateTextureFromFileInMemoryEx, Entry<D3DXCreateTextureFromFileInMemoryEx_hook>},
      {sym::D3DDevice_SetVerticalBlankCallback, Entry<D3DDevice_SetVerticalBlankCallback_hook>},
      {sym::D3DDevice_VerticalBlankHandler, Entry<D3DDevice_VerticalBlankHandler_hook>},
      // The library's device routines.
      {sym::D3DDevice_GetRenderTarget, Entry<D3DDevice_GetRenderTarget_hook>},
      {sym::D3DDevice_GetFrontBuffer, Entry<D3DDevice_GetFrontBuffer_hook>},
      {sym::D3DResource_IsSet, Entry<D3DResource_IsSet_hook>},
      {sym::D3DDevice_BeginIndexedVertices, Entry<D3DDevice_BeginIndexedVertices_hook>},
      // The library's five-byte routine that goes on to SetRenderTarget.
      {sym::D3DDevice_SetRenderTargetForwarder, Entry<D3DDevice_SetRenderTarget_hook>},
      {sym::Direct3D_GetDeviceCaps, Entry<Direct3D_GetDeviceCaps_hook>},
      {sym::D3DDevice_BlockUntilIdle, Entry<D3DDevice_BlockUntilIdle_hook>},
      {sym::D3DDevice_SetPresentOption2, Entry<D3DDevice_SetPresentOption2_hook>},
      {sym::D3DDevice_Present, Entry<D3DDevice_Present_hook>},
      {sym::D3DDevice_Reset, Entry<D3DDevice_Reset_hook>},
      // Routines of the game whose whole work is to return 0, whatever the
      // renderer.
      {sym::ReturnsZero0, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero1, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero2, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero3, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero4, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero5, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero6, D3DDevice_ReturnZero_hook},
      {sym::ReturnsZero7, D3DDevice_ReturnZero_hook},
  };
  // These rows exist for the main image alone and the array lives only as long as this call. A
  // routine that plug-in libraries must find as well belongs in kLibraryRoutines instead.
  for (const Row& row : rows) image.AddRoutine(row.symbol, row.entry);
  // This table is kept apart because OrvaneLibraryRoutines reads it too: a row added there reaches
  // the main image here and the plug-in libraries through the exported table. No symbol stands in
  // both tables, and a new row should keep it so.
  for (const Row& row : kLibraryRoutines) image.AddRoutine(row.symbol, row.entry);

  // A reference, so the assignments below change the shared record itself and not a copy of it.
  GuestLibraryData& library = GuestLibrary();
  // From here on the fields receive addresses inside the main image, not the contents found there.
  // Hooks that go through them work on the same tables as the game's own code.
  library.render_state_table = image.Address(sym::D3DRenderStateDefaults);
  library.sampler_state_table = image.Address(sym::D3DSamplerStateDefaults);
  library.format_table = image.Address(sym::D3DFormatInfo);
  // The address of D3DGlobalDevice itself, not the value stored there, so registration doesn't
  // depend on a device having been created.
  library.device_pointer = image.Address(sym::D3DGlobalDevice);
  library.library_words = image.Address(sym::D3DLibraryWords);
  library.capabilities = image.Address(sym::D3DCapabilities);
  library.hierarchical_depth_taken = image.Address(sym::D3DHierarchicalDepthTaken);
  library.large_page_off = image.Address(sym::D3DLargePagesOff);
  // A function is stored rather than an id, since the answer depends on the guest thread that asks
  // and must be fetched on that thread.
  library.current_thread_id = &MainImageCurrentThreadId;
  // Gives the hooks a way back to the game's own free routine, so that memory is released by the
  // image whose allocator it belongs to.
  SetMainImageFree(&MainImageFree);
}

}  // namespace orvane

// C linkage keeps the exported name unmangled, so it can be looked up by its plain name. The
// returned array is static: it stays valid for the rest of the run, belongs to this function and
// must not be freed. The entries are the wrapped ones, so a call from a plug-in library meets the
// same renderer test, and the same single warning, as a call from the main image.
extern "C" const orvane::LibraryRoutine* OrvaneLibraryRoutines(int32_t* count) {
  using orvane::kLibraryRoutines;
  // Named as the main image's map names them, the plug-in libraries' maps
  // using the same names.
  static const auto table = [] {
    // Built inside the initializer of a local static, which C++ runs once, on the first call, even
    // when threads race for it; later calls return the same array. Its size comes from
    // kLibraryRoutines, so a new row needs no change here.
    std::array<orvane::LibraryRoutine, std::size(kLibraryRoutines)> rows{};
    const auto symbols = orvane::main_image::ThisImage().symbols();
    for (size_t i = 0; i < rows.size(); ++i) {
      // The row's symbol holds an index into the image's symbol list, and the name is read from
      // there instead of being typed a second time, so it can't drift from the map.
      rows[i] = {symbols[kLibraryRoutines[i].symbol.index].name, kLibraryRoutines[i].entry};
    }
    return rows;
  }();
  // The count is optional: a caller that passes null still gets the array but has to know its
  // length by other means, as no end marker follows the last row.
  if (count != nullptr) *count = static_cast<int32_t>(table.size());
  return table.data();
}
