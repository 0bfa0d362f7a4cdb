#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/render_fixture.h"

namespace orvane::module {
namespace {

using Calls = std::vector<std::string>;

class SlotUploadTest : public RenderTest {
 protected:
  void Pending(uint32_t slot, uint32_t block, uint32_t size_class) {
    SetSlotField(slot, 8, block);
    SetSlotField(slot, 16, size_class);
  }
  void Holding(uint32_t slot, uint32_t texture, uint32_t size_class) {
    SetSlotField(slot, 0, texture);
    SetSlotField(slot, 4, size_class);
  }
  void Upload() { Call(sym::UploadSlotTextures); }
};

TEST_F(SlotUploadTest, AReleaseComesFirstAndTheBlockWaitsForTheNextPass) {
  Holding(511, 0x7511, 1);
  SetSlotField(511, 12, 1);
  Pending(511, 0x9000, 1);
  Upload();
  EXPECT_EQ(DeviceCalls(), (Calls{"Release"}));
  EXPECT_EQ(CallsOf(sym::D3DResource_Release)[0].r[0], 0x7511u);
  EXPECT_EQ(SlotField(511, 0), 0u);
  EXPECT_EQ(SlotField(511, 12), 0u);
  EXPECT_EQ(SlotField(511, 8), 0x9000u);

  ClearCalls();
  Upload();
  EXPECT_EQ(DeviceCalls(), (Calls{"CreateTexture", "GetTextureDesc", "LockRect", "TileSurface",
                                  "UnlockRect", "XPhysicalFree"}));
  const uint32_t texture = SlotField(511, 0);
  EXPECT_NE(texture, 0u);
  const auto desc = CallsOf(sym::XGGetTextureDesc)[0];
  EXPECT_EQ(desc.r[0], texture);
  EXPECT_EQ(desc.r[1], 0u);
  const auto lock = CallsOf(sym::D3DTexture_LockRect)[0];
  EXPECT_EQ(lock.r[0], texture);
  EXPECT_EQ(lock.r[1], 0u);
  const uint32_t rect = static_cast<uint32_t>(lock.r[3]);
  EXPECT_EQ(lock.r[4], 0u);
  const auto tile = CallsOf(sym::XGTileSurface)[0];
  EXPECT_EQ(tile.r[0], 0x00B00000u);  // the locked memory
  EXPECT_EQ(tile.r[1], 2048u / 8);    // pitch in blocks
  EXPECT_EQ(tile.r[2], 128u);         // height in blocks
  EXPECT_EQ(tile.r[4], 0x9000u);
  EXPECT_EQ(tile.r[5], 512u);         // 256 texels of 2 bytes
  EXPECT_EQ(tile.r[6], rect);
  EXPECT_EQ(tile.r[7], 8u);
  const auto unlock = CallsOf(sym::D3DTexture_UnlockRect)[0];
  EXPECT_EQ(unlock.r[0], texture);
  EXPECT_EQ(unlock.r[1], 0u);
  EXPECT_EQ(CallsOf(sym::XPhysicalFree)[0].r[0], 0x9000u);
  EXPECT_EQ(SlotField(511, 8), 0u);
}

TEST_F(SlotUploadTest, ABlockOfTheLargerClassReplacesASmallTexture) {
  Holding(40, 0x7040, 1);
  Pending(40, 0x9000, 2);
  uint32_t side = 0, pitch = 0, dest_x = 1, dest_y = 1;
  RegisterRoutine(ThisImage(), sym::XGTileSurface, [&](PPCContext& c, uint8_t*) {
    const uint32_t rect = static_cast<uint32_t>(c.r9);
    side = Peek<uint32_t>(rect + 8);
    EXPECT_EQ(Peek<uint32_t>(rect + 12), side);
    EXPECT_EQ(Peek<uint32_t>(rect), 0u);
    pitch = static_cast<uint32_t>(c.r8);
    dest_x = Peek<uint32_t>(static_cast<uint32_t>(c.r6));
    dest_y = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4);
  });
  Upload();
  EXPECT_EQ(DeviceCalls(), (Calls{"Release", "CreateTexture", "GetTextureDesc", "LockRect",
                                  "TileSurface", "UnlockRect", "XPhysicalFree"}));
  EXPECT_EQ(CallsOf(sym::D3DResource_Release)[0].r[0], 0x7040u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_CreateTexture)[0].r[0], 512u);
  EXPECT_EQ(SlotField(40, 4), 2u);
  EXPECT_EQ(side, 512u);
  EXPECT_EQ(pitch, 1024u);
  EXPECT_EQ(dest_x, 0u);
  EXPECT_EQ(dest_y, 0u);
}

TEST_F(SlotUploadTest, TheBlockIsFreedWhenItCannotBeCopied) {
  struct Case {
    const char* what;
    bool fail_texture;
    uint32_t locked_bits;
    uint32_t bytes_per_block;
    Calls expected;
    uint64_t width;
  };
  const Case cases[] = {
      {"no texture", true, 0x00B00000, 8, {"CreateTexture", "XPhysicalFree"}, 0},
      {"lock without memory", false, 0, 8,
       {"CreateTexture", "GetTextureDesc", "LockRect", "UnlockRect", "XPhysicalFree"}, 0},
      {"no bytes per block", false, 0x00B00000, 0,
       {"CreateTexture", "GetTextureDesc", "LockRect", "TileSurface", "UnlockRect", "XPhysicalFree"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCalls();
    SetSlotField(9, 0, 0);
    Pending(9, 0x9000, 1);
    fail_textures_ = c.fail_texture;
    RegisterRoutine(ThisImage(), sym::D3DTexture_LockRect, [&](PPCContext& ctx, uint8_t*) {
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), 2048);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5) + 4, c.locked_bits);
    });
    RegisterRoutine(ThisImage(), sym::XGGetTextureDesc, [&](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5) + 0x2C, c.bytes_per_block);
    });
    Upload();
    EXPECT_EQ(DeviceCalls(), c.expected);
    if (!CallsOf(sym::XGTileSurface).empty()) {
      EXPECT_EQ(CallsOf(sym::XGTileSurface)[0].r[1], c.width);
    }
    EXPECT_EQ(SlotField(9, 8), 0u);
    EXPECT_EQ(CallsOf(sym::XPhysicalFree)[0].r[0], 0x9000u);
  }
}

}  // namespace
}  // namespace orvane::module
