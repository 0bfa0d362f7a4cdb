/*
 * Calls routines of the main image by name, as the game would, and checks that each has the effect
 * of its host setter or hook. There are two device records: the routines change d(), and the
 * setters are applied directly to other_. Equal bytes afterwards show that both did the same,
 * provided both records were prepared alike beforehand. Cases without such a setter look at single
 * words, the dirty masks, the log or the result register.
 */
#include "src/main/pavik_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "generated/default/image.h"
#include "src/main/main_image.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/texture_from_file.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"

namespace orvane {
namespace {

using namespace pavik::gpu;

// Two devices prepared alike, with what the state rows read: a depth surface,
// blending on, a saved blend state and a texture with its levels at sampler 2.
class PavikEntriesTest : public testing_support::DeviceTest {
 protected:
  static constexpr uint32_t kSampler = 2;

  // The cached choice is read here, before the body changes it, so that the destructor can put it
  // back for the tests that follow.
  PavikEntriesTest() : saved_choice_(renderer_is_pavik_cache.load()) {
    SetPavikRendererChosen(true);
    MainImageInfo();
    other_ = GuestDeviceRef::FromGuest(records::AllocPhysicalBlock(kDeviceRecordSize));
    // One word at offset 44: 1 << 2 is 4 and 9 << 6 is 576, together 0x244.
    texture_ = Object({{44, (1u << 2) | (9u << 6)}});
    depth_surface_ = Object({});
    Prepare(d());
    Prepare(*other_.host);
  }
  ~PavikEntriesTest() override { renderer_is_pavik_cache.store(saved_choice_); }

  void Prepare(GuestDeviceState& state) {
    pavik::gpu::testing_support::PrepareForStateRows(state, depth_surface_, texture_, kSampler);
  }
  // Runs the routine the main image has under `name`, with r3 the device.
  void CallRoutine(const char* name, std::initializer_list<uint32_t> args) {
    const std::optional<xrt::kit::CodeSymbol> symbol = main_image::ThisImage().FindCode(name);
    // A failed ASSERT leaves only this helper; the calling case runs on to its own checks.
    ASSERT_TRUE(symbol.has_value());
    const RecompiledFunction routine = main_image::ThisImage().RoutineOf(*symbol);
    ASSERT_NE(routine, nullptr);
    ctx().r3 = device_;
    // The arguments after the device go into r4 and the registers behind it, each widened from 32
    // to 64 bits with a zero upper half. {kSampler, value} puts 2 in r4 and the value in r5.
    // Stepping the pointer relies on the context keeping these registers side by side.
    uint64_t* reg = &ctx().r4;
    for (uint32_t arg : args) *reg++ = arg;
    routine(ctx(), base());
  }
  // Compares the whole record, dirty masks included, so a routine that stores the right state but
  // marks the wrong bits does not pass.
  bool SameRecords() { return std::memcmp(d().Bytes(), other_.host->Bytes(), kDeviceRecordSize) == 0; }

  int8_t saved_choice_;
  GuestDeviceRef other_;
  uint32_t texture_ = 0;
  uint32_t depth_surface_ = 0;
};

// Every state routine of the main image and the setter-table row whose effect
// it has, with a value that changes the prepared record.
struct StateRoutineRow {
  const char* routine;
  // Chooses the setter table, and whether kSampler is passed ahead of the value.
  bool sampler;
  // The index into the chosen setter table.
  uint32_t state;
  uint32_t value;
};

// A value has to differ from what Prepare leaves, or the row fails as having changed nothing.
// Blending is prepared as on, for example, so AlphaBlendEnable is given 0.
const StateRoutineRow kStateRoutines[] = {
    {"D3DDevice_SetRenderState_ZEnable", false, 10, 1},
    {"D3DDevice_SetRenderState_ZWriteEnable", false, 12, 1},
    {"D3DDevice_SetRasterModeBits", false, 14, 0},
    {"D3DDevice_SetRenderState_AlphaBlendEnable", false, 15, 0},
    {"D3DDevice_SetRenderState_SrcBlend", false, 18, 9},
    {"D3DDevice_SetRenderState_DestBlend", false, 19, 1},
    {"D3DDevice_SetRenderState_AlphaTestEnable", false, 24, 1},
    {"D3DDevice_SetRenderState_AlphaRef", false, 25, 128},
    {"D3DDevice_SetRenderState_AlphaFunc", false, 26, 4},
    {"D3DDevice_SetRenderState_StencilEnable", false, 27, 1},
    {"D3DDevice_SetRenderState_ViewportEnable", false, 76, 1},
    {"D3DDevice_SetRenderState_HiStencilEnable", false, 90, 1},
    {"D3DDevice_SetRenderState_HiStencilWriteEnable", false, 91, 1},
    {"D3DDevice_SetRenderState_PresentInterval", false, 94, 0x80000000},
    {"D3DDevice_SetRenderState_PresentImmediateThreshold", false, 95, 100},
    {"D3DDevice_SetRenderState_HiZEnable", false, 96, 2},
    {"D3DDevice_SetRenderState_HiZWriteEnable", false, 97, 1},
    {"D3DDevice_SetPresentOption0", false, 100, 1},
    {"D3DDevice_SetSamplerState_MagFilter", true, 4, 1},
    {"D3DDevice_SetSamplerState_MinFilter", true, 5, 1},
    {"D3DDevice_SetSamplerState_MipMapLodBias", true, 7, 0x3F800000},
    {"D3DDevice_SetSamplerState_MaxMipLevel", true, 8, 4},
    {"D3DDevice_SetSamplerState_MaxAnisotropy", true, 9, 16},
};

TEST_F(PavikEntriesTest, StateRoutinesHaveTheirSetterRowsEffect) {
  for (const StateRoutineRow& row : kStateRoutines) {
    SCOPED_TRACE(row.routine);
    // Both records still carry the changes of the row before, so both are prepared again.
    Prepare(d());
    Prepare(*other_.host);
    ASSERT_TRUE(SameRecords());
    if (row.sampler) {
      CallRoutine(row.routine, {kSampler, row.value});
      SamplerStateSetterTable[row.state](other_, kSampler, row.value);
    } else {
      CallRoutine(row.routine, {row.value});
      RenderStateSetterTable[row.state](other_, row.value);
    }
    EXPECT_TRUE(SameRecords());
    // Only other_ goes back to the prepared state and now shows what d() was before the call. If
    // the two were still equal, routine and setter would have agreed merely by doing nothing.
    Prepare(*other_.host);
    EXPECT_FALSE(SameRecords()) << "the routine changed nothing";
  }
}

TEST_F(PavikEntriesTest, MarkAllStatesDirtySetsEveryDirtyMask) {
  const std::vector<uint8_t> before(d().Bytes(), d().Bytes() + kDeviceRecordSize);
  CallRoutine("D3DDevice_MarkAllStatesDirty", {});
  for (const auto& mask : d().dirty) EXPECT_EQ(mask.get(), ~uint64_t{0});
  // Only the record's first 40 bytes, where the masks lie, may differ from the copy taken before
  // the call.
  EXPECT_TRUE(OnlyChanged(before.data(), {{0, 40}}));
}

TEST_F(PavikEntriesTest, BlendControlAndVertexConstantsAreReachable) {
  CallRoutine("D3DDevice_SetBlendControl", {0, 0x01860186});
  EXPECT_EQ(d().Word(10552), 0x01860186u);

  // Sixteen bytes, one constant of four floats, whose first is 1.0.
  const uint32_t data = Object({{0, 0x3F800000}}, 16);
  CallRoutine("D3DDevice_SetVertexShaderConstantF", {10, data, 1, 0});
  EXPECT_EQ(d().constants0[10][0].get(), 0x3F800000u);
  // Bit 61 agrees with one bit for each four constants, counted from the top: 10 / 4 is 2, and 63
  // - 2 is 61.
  EXPECT_EQ(d().dirty[0].get(), uint64_t{1} << 61);
}

TEST_F(PavikEntriesTest, TheForwarderReachesSetRenderTargetWithItsArguments) {
  const uint32_t surface = Object({{24, 0x280}, {28, 0x00060000}, {36, (639u << 18) | (479u << 3)}});
  for (uint32_t target : {0u, 2u}) {
    SCOPED_TRACE(target);
    Prepare(d());
    Prepare(*other_.host);
    CallRoutine("D3DDevice_SetRenderTargetForwarder", {target, surface});
    DeviceSetRenderTarget(other_, target, surface);
    // Equal records alone would also result if neither call did anything, so the stored surface is
    // checked as well.
    EXPECT_EQ(d().render_targets[target].get(), surface);
    EXPECT_TRUE(SameRecords());
  }
}

// Looks the routines up without calling them, so this shows that they are present and not what
// they do.
TEST_F(PavikEntriesTest, TheLibrarysDeviceRoutinesHaveHostCode) {
  for (const char* name :
       {"D3DDevice_GetRenderTarget", "D3DDevice_GetFrontBuffer", "D3DResource_IsSet", "D3DDevice_BeginIndexedVertices",
        "D3DDevice_SetRenderTargetForwarder", "Direct3D_GetDeviceCaps", "D3DDevice_BlockUntilIdle",
        "D3DDevice_SetPresentOption2", "D3DDevice_Present", "D3DDevice_Reset"}) {
    SCOPED_TRACE(name);
    const std::optional<xrt::kit::CodeSymbol> symbol = main_image::ThisImage().FindCode(name);
    ASSERT_TRUE(symbol.has_value());
    EXPECT_NE(main_image::ThisImage().RoutineOf(*symbol), nullptr);
  }
}

// The texture routines' refusals name them: each reaches its hook.
TEST_F(PavikEntriesTest, TextureDescriptionsAndTheFileLoaderAreReachable) {
  CallRoutine("D3DTexture_GetLevelDesc", {0, Alloc(32)});  // the device is no texture
  EXPECT_TRUE(log().Contains("D3DTexture_GetLevelDesc of texture"));
  CallRoutine("XGGetTextureDesc", {0, Alloc(60)});
  EXPECT_TRUE(log().Contains("XGGetTextureDesc of texture"));
  CallRoutine("D3DXCreateTextureFromFileInMemoryEx", {0, 0});  // no file
  EXPECT_TRUE(log().Contains("D3DX: texture from the file"));
  // r3 held the device on entry and carries the result on return, so the error code shows that the
  // routine ran to its refusal.
  EXPECT_EQ(ctx().r3, kTextureFileInvalid);
}

}  // namespace
}  // namespace orvane
