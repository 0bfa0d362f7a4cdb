/*
 * Checks how the module's render set-up and shutdown drive Direct3D, by calling both against
 * recording doubles and comparing call order, arguments and guest words. The fixture starts from a
 * state in which set-up runs to its end, and tests then spoil or fill what they need. Set-up wipes
 * the slot table, so slots meant for shutdown are filled between the two calls. Recorded calls add
 * up across both, and a test clears them where only the later ones matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/render_fixture.h"

namespace orvane::module {
namespace {

using Calls = std::vector<std::string>;

// The default service words sit exactly on the limit set-up accepts: 256 passes, while 255 makes
// it stop early.
class RenderSetUpTest : public RenderTest {
 protected:
  RenderSetUpTest() {
    SetWord(sym::ModuleLoaderWord0, 0x4000);
    SetWord(sym::ModuleTargetTexture, 0x7E70);
    SetWord(sym::ModuleTargetSurface, 0x5F50);
    table_ = Alloc(304);
    SetServiceWords(256, 256);
    SetWord(sym::ServiceTableAddress, table_);
    // Left over from an earlier run of the module.
    std::memset(HostOf(Addr(sym::SlotTextureTable)), 0xAB, 512 * 20);
  }
  // Words are 4 bytes wide, so word 22 lies at byte 88 and word 23 at byte 92. The table must be
  // allocated first, as the writes go through table_.
  void SetServiceWords(uint32_t word22, uint32_t word23) {
    Poke<uint32_t>(table_ + 88, word22);
    Poke<uint32_t>(table_ + 92, word23);
  }
  // Looks at all 10240 bytes, 512 slots of 20, so a single leftover 0xAB fails the check.
  bool SlotTableIsClear() {
    const uint8_t* table = HostOf(Addr(sym::SlotTextureTable));
    for (uint32_t i = 0; i < 512 * 20; ++i) {
      if (table[i]) return false;
    }
    return true;
  }

  uint32_t table_ = 0;
};

TEST_F(RenderSetUpTest, MakesTheShadersAndStartsTheTargetTextureBlack) {
  Call(sym::SetUpModuleRender);
  EXPECT_TRUE(SlotTableIsClear());
  EXPECT_EQ(DeviceCalls(),
            (Calls{"CreateVertexShader", "CreatePixelShader", "CreateVertexShader", "CreatePixelShader",
                   "CreateVertexDeclaration", "CreateVertexDeclaration", "Bind", "Bind", "Release",
                   "Release", "ZEnable", "StencilEnable", "AlphaRef", "AlphaFunc",
                   "SetVertexDeclaration", "SetRenderTarget", "Clear", "Resolve"}));

  const auto vertex = CallsOf(sym::D3DDevice_CreateVertexShader);
  const auto pixel = CallsOf(sym::D3DDevice_CreatePixelShader);
  const auto declaration = CallsOf(sym::D3DDevice_CreateVertexDeclaration);
  EXPECT_EQ(vertex[0].r[0], Addr(sym::SpriteVertexMicrocode));
  EXPECT_EQ(pixel[0].r[0], Addr(sym::SpritePixelMicrocode));
  EXPECT_EQ(vertex[1].r[0], Addr(sym::CopyVertexMicrocode));
  EXPECT_EQ(pixel[1].r[0], Addr(sym::CopyPixelMicrocode));
  EXPECT_EQ(declaration[0].r[0], Addr(sym::SpriteVertexElements));
  EXPECT_EQ(declaration[1].r[0], Addr(sym::CopyVertexElements));
  // Objects come out in creation order, 0x100 apart.
  EXPECT_EQ(WordAt(sym::SpriteVertexShader), 0x00A00100u);
  EXPECT_EQ(WordAt(sym::SpritePixelShader), 0x00A00200u);
  EXPECT_EQ(WordAt(sym::CopyVertexShader), 0x00A00300u);
  EXPECT_EQ(WordAt(sym::CopyPixelShader), 0x00A00400u);
  // Both words hold the one copy pixel shader, so shutdown must release it through just one of
  // them.
  EXPECT_EQ(WordAt(sym::CopyPixelShaderAlias), 0x00A00400u);

  // The four shaders are created first, which makes the declarations the fifth and sixth objects,
  // 0x00A00500 and 0x00A00600. Each is bound to its own vertex shader and then released.
  const auto bind = CallsOf(sym::D3DVertexShader_Bind);
  EXPECT_EQ(bind[0].r[0], 0x00A00100u);
  EXPECT_EQ(bind[0].r[1], 0u);
  EXPECT_EQ(bind[0].r[2], 0x00A00500u);
  EXPECT_EQ(bind[0].r[3], Addr(sym::SpriteStreamStride));
  EXPECT_EQ(bind[0].r[4], 0u);
  EXPECT_EQ(bind[1].r[0], 0x00A00300u);
  EXPECT_EQ(bind[1].r[2], 0x00A00600u);
  EXPECT_EQ(bind[1].r[3], Addr(sym::CopyStreamStride));
  const auto release = CallsOf(sym::D3DResource_Release);
  EXPECT_EQ(release[0].r[0], 0x00A00500u);
  EXPECT_EQ(release[1].r[0], 0x00A00600u);

  EXPECT_EQ(CallsOf(sym::D3DDevice_SetRenderState_ZEnable)[0].r[1], 0u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetRenderState_StencilEnable)[0].r[1], 0u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetRenderState_AlphaRef)[0].r[1], 0u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetRenderState_AlphaFunc)[0].r[0], device_);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetRenderState_AlphaFunc)[0].r[1], 4u);
  const auto target = CallsOf(sym::D3DDevice_SetRenderTarget)[0];
  EXPECT_EQ(target.r[1], 0u);
  EXPECT_EQ(target.r[2], 0x5F50u);
  const auto clear = CallsOf(sym::D3DDevice_Clear)[0];
  EXPECT_EQ(clear.r[0], device_);
  EXPECT_EQ(clear.r[1], 0u);
  EXPECT_EQ(clear.r[2], 0u);
  EXPECT_EQ(clear.r[3], 0xFu);
  EXPECT_EQ(clear.r[4], 0xFF000000u);
  // The clear takes depth 0.0 and the resolve below 1.0, from different constants, so a mix-up
  // would show.
  EXPECT_EQ(clear.f1, kZ);
  // The float depth uses up argument position 5, so the integer after it is found at position 6.
  EXPECT_EQ(clear.r[6], 0u);
  ASSERT_EQ(resolves_.size(), 1u);
  EXPECT_TRUE(resolves_[0].whole_target);
  EXPECT_EQ(resolves_[0].texture, 0x7E70u);
  EXPECT_EQ(resolves_[0].z, kW);
  EXPECT_EQ(resolves_[0].parameters_format, 0u);
}

TEST_F(RenderSetUpTest, FailedCreationsAreStoredAsTheyComeAndNoDeclarationIsReleased) {
  // Replaces the fixture's double, so it has to happen before set-up is called.
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreateVertexDeclaration, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  RegisterRoutine(ThisImage(), sym::D3DDevice_CreateVertexShader, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Call(sym::SetUpModuleRender);
  EXPECT_EQ(WordAt(sym::SpriteVertexShader), 0u);
  // Null objects do not stop set-up: both binds are still made, and only the releases depend on a
  // declaration being there.
  EXPECT_EQ(CallsOf(sym::D3DVertexShader_Bind).size(), 2u);
  EXPECT_TRUE(CallsOf(sym::D3DResource_Release).empty());
  EXPECT_EQ(resolves_.size(), 1u);
}

TEST_F(RenderSetUpTest, AnEarlyStopStillClearsTheSlotTableAndMakesTheLock) {
  struct Case {
    const char* what;
    uint32_t word22, word23, loader_word, device;
    bool table;
  };
  // Each row spoils one condition and leaves the others good. The device field is only a flag,
  // with 1 standing for the real device_.
  const Case cases[] = {
      {"word 22 below 256", 255, 256, 0x4000, 1, true},
      {"word 23 below 256", 256, 255, 0x4000, 1, true},
      {"no loader word", 256, 256, 0, 1, true},
      {"no device", 256, 256, 0x4000, 0, true},
      {"no service table", 256, 256, 0x4000, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCalls();
    std::memset(HostOf(Addr(sym::SlotTextureTable)), 0xAB, 512 * 20);
    // The fixture already made this lock, so it is overwritten with junk to prove that set-up
    // makes it anew.
    std::memset(HostOf(Addr(sym::ModuleRenderLock)), 0xAB, 28);
    SetServiceWords(c.word22, c.word23);
    SetWord(sym::ModuleLoaderWord0, c.loader_word);
    SetWord(sym::ModuleDeviceWord, c.device ? device_ : 0);
    SetWord(sym::ServiceTableAddress, c.table ? table_ : 0);
    Call(sym::SetUpModuleRender);
    EXPECT_TRUE(SlotTableIsClear());
    EXPECT_TRUE(DeviceCalls().empty());
    EXPECT_EQ(WordAt(sym::CopyPixelShader), 0u);
    // The lock is a fresh critical section that a pass can take.
    Call(sym::UploadSlotTextures);
  }
}

TEST_F(RenderSetUpTest, ShutdownReleasesTheShadersOnceAndEmptiesEverySlot) {
  Call(sym::SetUpModuleRender);
  SetWord(sym::ModuleTargetTexture, 0xE0E0, 1);  // the word after it
  // The first and last slots are used to catch a walk that starts late or ends early. Offset 0
  // holds a texture to release, and offset 8 holds memory to free with XPhysicalFree.
  SetSlotField(0, 0, 0x7100);
  SetSlotField(511, 0, 0x7200);
  SetSlotField(511, 8, 0x9000);
  // Drops set-up's calls, which include two releases of its own.
  ClearCalls();
  Call(sym::ShutdownModuleRender);
  EXPECT_EQ(DeviceCalls(), (Calls{"SetTexture", "Release", "Release", "Release", "Release",
                                  "Release", "Release", "Release", "XPhysicalFree"}));
  const auto unbind = CallsOf(sym::D3DDevice_SetTexture)[0];
  EXPECT_EQ(unbind.r[0], device_);
  EXPECT_EQ(unbind.r[1], 0u);
  EXPECT_EQ(unbind.r[2], 0u);
  EXPECT_EQ(unbind.r[3], 0x80000000u);
  std::vector<uint64_t> released;
  // Seven releases are expected: four shaders, the word after the target texture and two slot
  // textures. 0x00A00400 appears once although two words held it.
  for (const auto& call : CallsOf(sym::D3DResource_Release)) released.push_back(call.r[0]);
  EXPECT_EQ(released, (std::vector<uint64_t>{0x00A00400, 0x00A00300, 0x00A00100, 0x00A00200,
                                             0xE0E0, 0x7100, 0x7200}));
  EXPECT_EQ(CallsOf(sym::XPhysicalFree)[0].r[0], 0x9000u);
  for (DataSymbol word : {sym::CopyPixelShader, sym::CopyPixelShaderAlias, sym::CopyVertexShader,
                          sym::SpriteVertexShader, sym::SpritePixelShader}) {
    EXPECT_EQ(WordAt(word), 0u);
  }
  EXPECT_EQ(WordAt(sym::ModuleTargetTexture, 1), 0u);
  EXPECT_EQ(SlotField(511, 0), 0u);
  EXPECT_EQ(SlotField(511, 8), 0u);
  // The main image's texture and surface stay.
  EXPECT_EQ(WordAt(sym::ModuleTargetTexture), 0x7E70u);
  EXPECT_EQ(WordAt(sym::ModuleTargetSurface), 0x5F50u);
}

TEST_F(RenderSetUpTest, ShutdownAfterAnEarlyStopUnbindsAndStillWalksAllSlots) {
  SetServiceWords(255, 256);
  Call(sym::SetUpModuleRender);
  // Has to follow set-up, which would clear the slot.
  SetSlotField(511, 0, 0x7200);
  Call(sym::ShutdownModuleRender);
  // No shader was made, so the single release is the slot's texture.
  EXPECT_EQ(DeviceCalls(), (Calls{"SetTexture", "Release"}));
  EXPECT_EQ(CallsOf(sym::D3DResource_Release)[0].r[0], 0x7200u);
}

TEST_F(RenderSetUpTest, ShutdownWithoutADeviceTouchesNoDevice) {
  SetWord(sym::ModuleDeviceWord, 0);
  Call(sym::SetUpModuleRender);
  // Only the memory word is set, so freeing it is the sole call expected; unlike the unbind, it
  // happens without a device.
  SetSlotField(3, 8, 0x9000);
  Call(sym::ShutdownModuleRender);
  EXPECT_EQ(DeviceCalls(), (Calls{"XPhysicalFree"}));
  EXPECT_EQ(SlotField(3, 8), 0u);
}

}  // namespace
}  // namespace orvane::module
