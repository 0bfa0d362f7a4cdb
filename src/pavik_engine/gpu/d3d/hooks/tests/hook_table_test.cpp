/*
 * Exercises the table of 45 hooks that plug-in libraries fetch by name: what the entry export
 * returns for each renderer choice, which hook sits in which slot, and how a caller's free routine
 * is passed along. A test loads the registers of ctx(), calls a hook or a slot, and then looks at
 * the registers or the device record. The renderer choice is shared state in
 * renderer_is_pavik_cache, so the tests that change it hold a RendererFlag. The last test goes
 * through both exports from a library loaded at run time.
 */
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_descriptions.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/plugin_loader.h"

namespace pavik::gpu {
namespace {

// Decides the renderer choice for one test and puts the previous one back.
class RendererFlag {
 public:
  // saved_ is initialised before the body changes the cache, so it keeps the raw earlier value,
  // including 0 for a choice not made yet.
  explicit RendererFlag(bool pavik) : saved_(renderer_is_pavik_cache.load()) { SetPavikRendererChosen(pavik); }
  // Stores the raw value, since SetPavikRendererChosen takes a bool and could not bring back the
  // undecided 0.
  ~RendererFlag() { renderer_is_pavik_cache.store(saved_); }

 private:
  int8_t saved_;
};

using HookTableTest = testing_support::DeviceTest;

TEST_F(HookTableTest, EntriesWriteTheCountWhateverTheRenderer) {
  {
    RendererFlag flag(true);
    int32_t count = 0;
    EXPECT_EQ(OrvanePavikEntries(&count), HookTable.data());
    EXPECT_EQ(count, 45);
    // The count pointer is optional; a null one must not stop the table from being returned.
    EXPECT_EQ(OrvanePavikEntries(nullptr), HookTable.data());
  }
  // With the other renderer the count is still written, so a caller has to test the returned
  // pointer and not the count.
  RendererFlag flag(false);
  int32_t count = 0;
  EXPECT_EQ(OrvanePavikEntries(&count), nullptr);
  EXPECT_EQ(count, 45);
}

TEST_F(HookTableTest, TheFirstCallerDecidesAnUnknownRenderer) {
  // Here only for the restore at the end of the test; the false is overwritten by the 0 stored
  // below.
  RendererFlag saved(false);
  // A static can be used in the lambda without a capture. It is zeroed separately because a
  // repeated run in the same process would keep the old count.
  static int asked = 0;
  asked = 0;
  SetRendererDecision([] { return ++asked, true; });
  renderer_is_pavik_cache.store(0);
  int32_t count = 0;
  EXPECT_EQ(OrvanePavikEntries(&count), HookTable.data());
  EXPECT_EQ(count, 45);
  EXPECT_EQ(renderer_is_pavik_cache.load(), 1);
  EXPECT_EQ(OrvanePavikEntries(nullptr), HookTable.data());
  EXPECT_EQ(asked, 1);  // decided once, then read from the flag
  // Takes the lambda away again so that no later test is decided by it.
  SetRendererDecision(nullptr);
}

TEST_F(HookTableTest, SlotsReachTheirHooks) {
  struct Row {
    int slot;
    HookFunction hook;
  };
  // Each row names its own slot, so the order is free. Slots 1 to 4, 6 to 10 and 19 to 21 have no
  // row; the plug-in test calls 19 and 21.
  const Row rows[] = {
      {11, D3DDevice_SetPixelShader_hook},   {12, D3DDevice_SetRenderTarget_hook},
      {13, D3DDevice_SetScissorRect_hook},   {14, D3DDevice_SetTexture_hook},
      {15, D3DDevice_SetVertexDeclaration_hook}, {16, D3DDevice_SetVertexShader_hook},
      {17, D3DDevice_SetViewport_hook},      {27, D3DDevice_ReturnZero_hook},
      {28, D3DDevice_AllocScratchDwords_hook}, {29, D3DDevice_ReserveRingSpace_hook},
      {30, D3DDevice_BlockOnFence_hook},     {31, D3DDevice_KickOff_hook},
      {32, D3DDevice_FlushRing_hook},        {39, D3DDevice_AllocScratchFor_hook},
      {40, EmptyGuestFunction},              {41, D3DDevice_SetSurfaceInfo_hook},
      {42, D3DDevice_SetViewportF_hook},
      {0, D3DTexture_UnlockRect_hook},       {5, D3DDevice_CreateTexture_hook},
      {18, D3DTexture_LockRect_hook},        {22, D3DSurfaceOrLevel_GetDesc_hook},
      {23, D3DVertexShader_Bind_hook},       {24, D3DVolume_GetDesc_hook},
      {25, XGGetTextureLayout_hook},         {26, XGGetBlockDimensions_hook},
      {33, XGGetTextureSizes_hook},          {34, XGGetFetchConstantDimensions_hook},
      {35, XGCalcMipLevelCount_hook},        {36, XGGetMipTailOffset_hook},
      {37, D3DResource_GetDimensions_hook},  {38, D3DCubeTexture_LockRect_hook},
      {43, XGRegisterPixelShader_hook},      {44, XGRegisterVertexShader_hook},
  };
  for (const Row& row : rows) EXPECT_EQ(HookTable[row.slot], row.hook) << kHookNames[row.slot];
}

TEST_F(HookTableTest, ReturnZeroAndTheEmptyRoutineLeaveOtherRegistersAlone) {
  ctx().r3 = 5;
  ctx().r4 = 6;
  ctx().f1 = 2.5;
  // The whole context is copied and compared byte for byte, so a change to a register not set
  // above fails too.
  PPCContext before = ctx();
  HookTable[27](ctx(), base());
  before.r3 = 0;
  EXPECT_EQ(std::memcmp(&before, &ctx(), sizeof(PPCContext)), 0);
  // Runs on the context slot 27 left, so the same copy still applies and r3 must stay 0.
  HookTable[40](ctx(), base());
  EXPECT_EQ(std::memcmp(&before, &ctx(), sizeof(PPCContext)), 0);
}

TEST_F(HookTableTest, SetterHooksReadTheirRegisters) {
  const uint32_t rect = Alloc(16);
  // Writes -1, -2, -3 and -4; finding -1 and -4 in the record shows that negative edges are stored
  // unclamped.
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(rect + 4 * i, static_cast<uint32_t>(-1 - int(i)));
  ctx().r3 = device_;
  ctx().r4 = 0xFFFFFFFF00000000ull | rect;  // only the low 32 bits count
  HookTable[13](ctx(), base());
  EXPECT_EQ(d().scissor[0].get(), -1);
  EXPECT_EQ(d().scissor[3].get(), -4);
  ctx().r4 = 0;  // no rectangle: nothing
  HookTable[13](ctx(), base());
  EXPECT_EQ(d().scissor[0].get(), -1);
  ctx().r4 = 0xABC;
  HookTable[11](ctx(), base());
  EXPECT_EQ(d().pixel_shader.get(), 0xABCu);
  ctx().r3 = 0;  // no device: nothing
  ctx().r4 = 0xDEF;
  HookTable[16](ctx(), base());
  EXPECT_EQ(d().vertex_shader.get(), 0u);
}

TEST_F(HookTableTest, CapabilitiesComeFromTheLibrarysBlock) {
  const uint32_t block = Alloc(304);
  // Each word holds its own offset, so reading 300 at +300 shows that the copy reached the last of
  // the 76 words.
  for (uint32_t i = 0; i < 304; i += 4) Poke<uint32_t>(block + i, i);
  GuestLibrary().capabilities = block;
  const uint32_t record = Alloc(304);
  ctx().r4 = 0;  // no record: nothing
  D3DDevice_GetDeviceCaps_hook(ctx(), base());
  ctx().r4 = record;
  D3DDevice_GetDeviceCaps_hook(ctx(), base());
  EXPECT_EQ(Peek<uint32_t>(record + 300), 300u);
  GuestLibrary().capabilities = 0;
}

TEST_F(HookTableTest, CallWithFreeSetsTheRoutineForTheCallOnly) {
  auto routine = [](PPCContext&, uint8_t*) {};
  ctx().r3 = 0;
  // Slot 27 only zeroes r3, so nothing but the handling of the routine is under test.
  OrvanePavikCallWithFree(27, ctx(), base(), routine);
  // The exchange hands back the routine that was current, and null means the call left none
  // behind.
  EXPECT_EQ(ExchangeCurrentFreeRoutine(nullptr), nullptr);
}

TEST_F(HookTableTest, APlugInReleasesAndDestroysThroughItsOwnFreeRoutine) {
  RendererFlag flag(true);
  void* plugin = LoadTestPlugin(PAVIK_TEST_PLUGIN_PATH);
  ASSERT_NE(plugin, nullptr);
  using Run = int (*)(PPCContext*, uint8_t*, uint32_t, uint32_t);
  // The cast is unchecked: Run has to match the signature of PluginRun in the plug-in.
  auto run = reinterpret_cast<Run>(FindPluginSymbol(plugin, "PluginRun"));
  ASSERT_NE(run, nullptr);
  // Two vertex buffers of the plug-in's heap with their data: the last
  // release and the destroy each free the data and the object.
  const uint32_t released = Object({{0, 1}, {4, 1}, {24, Alloc(64)}});
  // The count at +4 is 3, so the destroy must free with references left, whereas the release above
  // frees because its count drops from 1 to 0.
  const uint32_t destroyed = Object({{0, 1}, {4, 3}, {24, Alloc(64)}});
  // Two objects with two blocks each make 4. The plug-in counts a free only when r4 holds one of
  // its two attribute values, so those are checked as well.
  EXPECT_EQ(run(&ctx(), base(), released, destroyed), 4);
  // The object can still be read because the plug-in's routine only counts and gives no memory
  // back.
  EXPECT_EQ(Peek<uint32_t>(released + 4), 0u);
  EXPECT_EQ(ExchangeCurrentFreeRoutine(nullptr), nullptr);
  // Destroyed before flag, so the choice goes back to true first and then to what it was before
  // the test.
  RendererFlag other(false);
  EXPECT_EQ(run(&ctx(), base(), released, destroyed), -1);  // a null table: its own routines
}

}  // namespace
}  // namespace pavik::gpu
