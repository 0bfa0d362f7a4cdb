// The Direct3D library routines as a gameplay library calls them: at the
// routine's module symbol stands the program's routine of the same name, the
// main image's entry, and it runs with the module's arguments.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <span>

#include "generated/default/image.h"
#include "generated/module/tests/module_fixture.h"
#include "src/main/main_image.h"
#include "src/main/pavik_entries.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"

namespace orvane {
namespace {

using pavik::gpu::GuestDeviceRef;
using pavik::gpu::GuestDeviceState;
using pavik::gpu::kDeviceRecordSize;

constexpr uint32_t kSampler = 2;

// The main image's routine of a name.
RecompiledFunction MainImageRoutine(const char* name) {
  const std::optional<xrt::kit::CodeSymbol> symbol = main_image::ThisImage().FindCode(name);
  return symbol ? main_image::ThisImage().RoutineOf(*symbol) : nullptr;
}

std::span<const LibraryRoutine> ProgramTable() {
  int32_t count = -1;
  const LibraryRoutine* rows = OrvaneLibraryRoutines(&count);
  return {rows, static_cast<size_t>(count)};
}

// Two device records prepared alike, with what the state rows read: a depth
// surface, blending on, a saved blend state and a texture with its levels at
// sampler 2. The module calls with one, the main image with the other.
class LibraryRoutinesTest : public module::ModuleTest {
 protected:
  LibraryRoutinesTest() : saved_choice_(pavik::gpu::renderer_is_pavik_cache.load()) {
    pavik::gpu::SetPavikRendererChosen(true);
    MainImageInfo();
    texture_ = Alloc(64);
    Poke<uint32_t>(texture_ + 44, (1u << 2) | (9u << 6));
    depth_surface_ = Alloc(64);
    module_device_ = GuestDeviceRef::FromGuest(pavik::gpu::records::AllocPhysicalBlock(kDeviceRecordSize));
    main_device_ = GuestDeviceRef::FromGuest(pavik::gpu::records::AllocPhysicalBlock(kDeviceRecordSize));
  }
  ~LibraryRoutinesTest() override { pavik::gpu::renderer_is_pavik_cache.store(saved_choice_); }

  void Prepare(GuestDeviceState& state) {
    pavik::gpu::testing_support::PrepareForStateRows(state, depth_surface_, texture_, kSampler);
  }
  bool Same(const GuestDeviceState& a, const GuestDeviceState& b) {
    return std::memcmp(a.Bytes(), b.Bytes(), kDeviceRecordSize) == 0;
  }

  int8_t saved_choice_;
  uint32_t texture_ = 0;
  uint32_t depth_surface_ = 0;
  GuestDeviceRef module_device_;
  GuestDeviceRef main_device_;
};

// Each library routine the module calls, with the arguments after the
// device (a render state reads only the first) that change the prepared
// record.
struct ModuleRoutineRow {
  module::CodeSymbol symbol;
  const char* name;
  uint32_t first, second;
};

const ModuleRoutineRow kModuleRoutines[] = {
    {module::sym::D3DDevice_SetRenderState_ZEnable, "D3DDevice_SetRenderState_ZEnable", 1, 0},
    {module::sym::D3DDevice_SetRenderState_StencilEnable, "D3DDevice_SetRenderState_StencilEnable", 1, 0},
    {module::sym::D3DDevice_SetRenderState_AlphaRef, "D3DDevice_SetRenderState_AlphaRef", 128, 0},
    {module::sym::D3DDevice_SetRenderState_AlphaFunc, "D3DDevice_SetRenderState_AlphaFunc", 4, 0},
    {module::sym::D3DDevice_SetRenderState_ViewportEnable, "D3DDevice_SetRenderState_ViewportEnable", 1, 0},
    {module::sym::D3DDevice_SetRenderState_AlphaTestEnable, "D3DDevice_SetRenderState_AlphaTestEnable", 1, 0},
    {module::sym::D3DDevice_SetRenderState_AlphaBlendEnable, "D3DDevice_SetRenderState_AlphaBlendEnable", 0, 0},
    {module::sym::D3DDevice_SetSamplerState_MinFilter, "D3DDevice_SetSamplerState_MinFilter", kSampler, 1},
    {module::sym::D3DDevice_SetSamplerState_MagFilter, "D3DDevice_SetSamplerState_MagFilter", kSampler, 1},
    {module::sym::D3DDevice_SetBlendControl, "D3DDevice_SetBlendControl", 0, 0x01860186},
    {module::sym::D3DDevice_SetBlendColor, "D3DDevice_SetBlendColor", 0x404040, 0},
};

TEST_F(LibraryRoutinesTest, TheModulesCallsWriteWhatTheMainImagesCallsWrite) {
  for (const ModuleRoutineRow& row : kModuleRoutines) {
    SCOPED_TRACE(row.name);
    Prepare(*module_device_.host);
    Prepare(*main_device_.host);

    Guest().Call(row.symbol, module_device_.address, row.first, row.second);
    const RecompiledFunction routine = MainImageRoutine(row.name);
    ASSERT_NE(routine, nullptr);
    ctx().r3 = main_device_.address;
    ctx().r4 = row.first;
    ctx().r5 = row.second;
    routine(ctx(), base());

    EXPECT_TRUE(Same(*module_device_.host, *main_device_.host));
    Prepare(*main_device_.host);
    EXPECT_FALSE(Same(*module_device_.host, *main_device_.host)) << "the module's call changed nothing";
  }
}

// The program hands out its one implementation of each routine, the one the
// main image runs, among them the vertex constants and the dirty states that
// no module calls yet.
TEST(ProgramLibraryRoutinesTest, AreTheMainImagesRoutinesByName) {
  MainImageInfo();
  EXPECT_EQ(OrvaneLibraryRoutines(nullptr), ProgramTable().data());
  for (const LibraryRoutine& row : ProgramTable()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.routine, MainImageRoutine(row.name));
  }
  for (const char* name : {"D3DDevice_SetVertexShaderConstantF", "D3DDevice_MarkAllStatesDirty",
                           "D3DDevice_SetBlendControl", "D3DDevice_SetSamplerState_MaxAnisotropy",
                           "XGGetTextureDesc"}) {
    bool found = false;
    for (const LibraryRoutine& row : ProgramTable()) found |= std::strcmp(row.name, name) == 0;
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
}  // namespace orvane
