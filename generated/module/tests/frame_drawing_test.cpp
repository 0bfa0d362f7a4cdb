/*
 * Renders frames from a hand-written draw list and checks the device calls, quads, batches and
 * resolves that the fixture records. The list is a run of five-word records whose length is
 * counted in words, so appending a record moves the length on by 5. A frame stamps the tick, draws
 * the background, draws the records in order as batches that share texture slot and colour word,
 * and resolves into the target texture. The recorders and the list outlast a frame, so a test that
 * renders several cases clears them in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/render_fixture.h"

namespace orvane::module {
namespace {

using Calls = std::vector<std::string>;

class FrameDrawingTest : public RenderTest {
 protected:
  FrameDrawingTest() {
    SetWord(sym::ModuleTargetTexture, 0x7E70);
    SetWord(sym::ModuleTargetSurface, 0x5F50);
    SetWord(sym::CopyVertexShader, 0xC0);
    SetWord(sym::CopyPixelShader, 0xC1);
    // Both names hold the same shader, so the copy's 0xC1 is found whichever of the two is read.
    SetWord(sym::CopyPixelShaderAlias, 0xC1);
    SetWord(sym::SpriteVertexShader, 0x50);
    SetWord(sym::SpritePixelShader, 0x51);
    // The tick armed, so that the frame's stamp reads the tick count.
    SetWord(sym::FrameTickArmed, 1);
  }
  void AddRecord(uint32_t header, uint32_t texture, uint32_t position, uint32_t size,
                 uint32_t colour) {
    const uint32_t length = WordAt(sym::DrawListLength);
    const uint32_t at = Addr(sym::DrawList) + length * 4;
    Poke<uint32_t>(at, header);
    Poke<uint32_t>(at + 4, texture);
    Poke<uint32_t>(at + 8, position);
    Poke<uint32_t>(at + 12, size);
    Poke<uint32_t>(at + 16, colour);
    SetWord(sym::DrawListLength, length + 5);
  }
  // A sprite of the given size at a position with the 32-pixel origin.
  void AddSprite(int16_t x, int16_t y, uint32_t texture = 0, uint32_t colour = 0xFF808080,
                 uint32_t header = 0) {
    // x goes in the high half and y in the low half, each with 32 added, and the size is stored
    // less one: 8 by 4 pixels. Position (10, 20) becomes 0x002A0034. The casts to 16 bits keep a
    // negative sum in its own half.
    AddRecord(header, texture,
              static_cast<uint32_t>(static_cast<uint16_t>(x + 32)) << 16 |
                  static_cast<uint16_t>(y + 32),
              (8 - 1) << 16 | (4 - 1), colour);
  }
  // A sprite is drawn from three vertices, its corners 0, 1 and 2, so vertices / 3 counts sprites.
  std::vector<uint32_t> BatchSizes() const {
    std::vector<uint32_t> sizes;
    for (const Batch& batch : batches_) sizes.push_back(batch.vertices / 3);
    return sizes;
  }
};

TEST_F(FrameDrawingTest, WithoutDeviceOrTargetTextureOnlyTheTickIsStamped) {
  for (DataSymbol missing : {sym::ModuleDeviceWord, sym::ModuleTargetTexture}) {
    const uint32_t kept = WordAt(missing);
    SetWord(missing, 0);
    SetWord(sym::FrameTickStamp, 0);
    ClearCalls();
    Call(sym::RenderModuleFrame);
    EXPECT_EQ(DeviceCalls(), (Calls{"GetTickCount"}));
    // The render phase stamps the tick and leaves it armed.
    EXPECT_EQ(WordAt(sym::FrameTickStamp), kTickCount);
    EXPECT_EQ(WordAt(sym::FrameTickArmed), 1u);
    SetWord(missing, kept);
  }
}

TEST_F(FrameDrawingTest, AnEmptyListStillCopiesTheBackgroundAndResolvesIt) {
  // All bits are set, so the result shows which ones the frame clears: 0xFE7FFFFF lacks bits 23
  // and 24.
  Poke<uint32_t>(device_ + 0x48C, 0xFFFFFFFF);
  Call(sym::RenderModuleFrame);
  EXPECT_EQ(DeviceCalls(),
            (Calls{"GetTickCount", "SetVertexShader", "ViewportEnable", "SetVertexDeclaration",
                   "SetRenderTarget", "MinFilter", "MagFilter", "AlphaTestEnable",
                   "AlphaBlendEnable", "SetPixelShader", "SetTexture", "DrawVerticesUP",
                   "AlphaTestEnable", "AlphaBlendEnable", "SetVertexShader", "SetPixelShader",
                   "SetVertexDeclaration", "Resolve"}));
  // The sampler's mip filter goes back to its default first.
  EXPECT_EQ(Peek<uint32_t>(device_ + 0x48C), 0xFE7FFFFFu);
  // The first shader of each pair draws the background; the second is bound for the sprites even
  // though the list is empty.
  const auto shaders = CallsOf(sym::D3DDevice_SetVertexShader);
  EXPECT_EQ(shaders[0].r[1], 0xC0u);
  EXPECT_EQ(shaders[1].r[1], 0x50u);
  const auto pixel_shaders = CallsOf(sym::D3DDevice_SetPixelShader);
  EXPECT_EQ(pixel_shaders[0].r[1], 0xC1u);
  EXPECT_EQ(pixel_shaders[1].r[1], 0x51u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetRenderTarget)[0].r[2], 0x5F50u);
  for (CodeSymbol filter : {sym::D3DDevice_SetSamplerState_MinFilter, sym::D3DDevice_SetSamplerState_MagFilter}) {
    EXPECT_EQ(CallsOf(filter)[0].r[1], 0u);
    EXPECT_EQ(CallsOf(filter)[0].r[2], 0u);
  }
  const auto alpha_test = CallsOf(sym::D3DDevice_SetRenderState_AlphaTestEnable);
  EXPECT_EQ(alpha_test[0].r[1], 0u);
  EXPECT_EQ(alpha_test[1].r[1], 1u);

  ASSERT_EQ(quads_.size(), 1u);
  const Quad& background = quads_[0];
  EXPECT_EQ(background.texture, 0x7E70u);
  EXPECT_EQ(background.vertices, 4u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_DrawVerticesUP)[0].r[1], 6u);
  // A background vertex takes 28 bytes: four floats of position, a colour word and two floats of
  // texture position.
  EXPECT_EQ(CallsOf(sym::D3DDevice_DrawVerticesUP)[0].r[4], 28u);
  const float x[4] = {kLeftTop, kRight, kLeftTop, kRight};
  const float y[4] = {kLeftTop, kLeftTop, kBottom, kBottom};
  const float u[4] = {kZ, kW, kZ, kW};
  const float v[4] = {kZ, kZ, kFarV, kFarV};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(background.x[i], x[i]);
    EXPECT_EQ(background.y[i], y[i]);
    EXPECT_EQ(background.z[i], kZ);
    EXPECT_EQ(background.w[i], kW);
    EXPECT_EQ(background.colour[i], 0xFF808080u);
    EXPECT_EQ(background.u[i], u[i]);
    EXPECT_EQ(background.v[i], v[i]);
  }
  EXPECT_TRUE(batches_.empty());
  ASSERT_EQ(resolves_.size(), 1u);
  EXPECT_FALSE(resolves_[0].whole_target);
  EXPECT_EQ(resolves_[0].right, 640);
  EXPECT_EQ(resolves_[0].bottom, 480);
  EXPECT_EQ(resolves_[0].texture, 0x7E70u);
  EXPECT_EQ(resolves_[0].z, kW);
}

TEST_F(FrameDrawingTest, IdenticalSpritesShareDrawsOfUpTo2048) {
  // One sprite more than a draw can hold, so a second batch of one must follow.
  for (int i = 0; i < 2049; ++i) AddSprite(10, 20);
  Call(sym::RenderModuleFrame);
  EXPECT_EQ(BatchSizes(), (std::vector<uint32_t>{2048, 1}));
  EXPECT_EQ(CallsOf(sym::D3DDevice_BeginVertices)[0].r[1], 8u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_BeginVertices)[0].r[3], 16u);
  EXPECT_EQ(WordAt(sym::RectBatchCount), 0u);
}

TEST_F(FrameDrawingTest, EveryChangeOfSlotOrColourWordStartsANewBatch) {
  SetSlotField(1, 0, 0x7101);
  SetSlotField(2, 0, 0x7102);
  // The slots alternate, which shows that sprites are batched with their neighbours only, not
  // gathered by texture.
  AddSprite(0, 0, 0x01000000);  // slot 1
  AddSprite(0, 0, 0x02000000);  // slot 2
  AddSprite(0, 0, 0x01000000);
  AddSprite(0, 0, 0x02000000);
  // The top byte of the colour word counts.
  AddSprite(0, 0, 0x02000000, 0x12345678);
  AddSprite(0, 0, 0x02000000, 0x22345678);
  Call(sym::RenderModuleFrame);
  EXPECT_EQ(BatchSizes(), (std::vector<uint32_t>(6, 1)));
  // The last two batches differ from the one before by colour alone and bind nothing, so six
  // batches and the background make five bindings.
  std::vector<uint64_t> bound;
  for (const auto& call : CallsOf(sym::D3DDevice_SetTexture)) bound.push_back(call.r[2]);
  // The background's texture, then one per slot change.
  EXPECT_EQ(bound, (std::vector<uint64_t>{0x7E70, 0x7101, 0x7102, 0x7101, 0x7102}));
}

TEST_F(FrameDrawingTest, PositionWordsPlaceTheSpriteOrSelectALayer) {
  struct Case {
    uint32_t position;
    int32_t x, y;
    uint32_t layer;
  };
  // The layer forms hold x and y in the low byte of each half, without the origin: 0x1F0A0005
  // gives 10 and 5 on layer 3. In the other forms the halves are signed and 32 is taken off:
  // 0xFFF0 is -16 and gives -48.
  const Case cases[] = {
      {0x1D140114, 0x14, 0x14, 4},       // b3 = 29, b1 = 1
      {0x3D140014, 0x14, 0x14, 4},       // b3 = 61, b1 = 0
      {0x1F0A0005, 0x0A, 0x05, 3},       // b3 = 31
      {0x1C140014, 0x1C14 - 32, 0x14 - 32, 0},  // b3 = 28
      {0x5D140014, 0x5D14 - 32, 0x14 - 32, 0},  // b3 = 93: 64 and above
      {0x1D140214, 0x1D14 - 32, 0x0214 - 32, 0},  // b1 = 2
      {0x00200020, 0, 0, 0},
      {0xFFF0FFE0, -48, -64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    ClearCalls();
    batches_.clear();
    SetWord(sym::DrawListLength, 0);
    AddRecord(0, 0, c.position, 0, 0xFF808080);
    Call(sym::RenderModuleFrame);
    EXPECT_EQ(WordAt(sym::CurrentDrawLayer), c.layer);
    ASSERT_EQ(batches_.size(), 1u);
    EXPECT_EQ(batches_[0].words[0], c.x);
    EXPECT_EQ(batches_[0].words[1], c.y);
  }
}

TEST_F(FrameDrawingTest, FlipBitsSwapTheTextureCorners) {
  // Slot 511: u bits 8-12 = 31 and v bits 8-11 = 15; texel origin (16, 32).
  const uint32_t texture = 0x1F10'0F20;
  // The slot number joins the two fields as 31 + 15 x 32 = 511, while the low bytes 0x10 and 0x20
  // give the texel origin.
  SetSlotField(511, 0, 0x7511);
  struct Case {
    uint32_t flips;
    int32_t uv[6];  // corners 0, 1, 2
  };
  // The sprite covers texels 16 to 24 across and 32 to 36 down. A flip trades the two ends in the
  // texture words; the position words stay as they are.
  const Case cases[] = {
      {0, {16, 32, 24, 32, 16, 36}},
      {1u << 26, {16, 36, 24, 36, 16, 32}},  // vertical
      {1u << 27, {24, 32, 16, 32, 24, 36}},  // horizontal
      {3u << 26, {24, 36, 16, 36, 24, 32}},  // both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flips);
    batches_.clear();
    ClearCalls();
    SetWord(sym::DrawListLength, 0);
    // The 26 low bits are all set to show that the flip bits above them do not get into the state
    // word.
    AddSprite(100, 50, texture, 0xFF808080, c.flips | 0x3FFFFFF);
    Call(sym::RenderModuleFrame);
    ASSERT_EQ(batches_.size(), 1u);
    const std::vector<int32_t>& w = batches_[0].words;
    EXPECT_EQ((std::vector<int32_t>{w[0], w[1], w[4], w[5], w[8], w[9]}),
              (std::vector<int32_t>{100, 50, 108, 50, 100, 54}));
    EXPECT_EQ((std::vector<int32_t>{w[2], w[3], w[6], w[7], w[10], w[11]}),
              (std::vector<int32_t>(c.uv, c.uv + 6)));
    EXPECT_EQ(CallsOf(sym::D3DDevice_SetTexture).back().r[2], 0x7511u);
    // The state word is the header's low 26 bits.
    EXPECT_EQ(WordAt(sym::CachedStateWord), 0x3FFFFFFu);
  }
}

TEST_F(FrameDrawingTest, APartialLastRecordIsDrawnAndTheListsEndIsKept) {
  AddSprite(0, 0);
  AddSprite(1, 0);
  // Seven words are one whole record and two words of the next; the count is rounded up to 2.
  SetWord(sym::DrawListLength, 7);
  Call(sym::RenderModuleFrame);
  EXPECT_EQ(BatchSizes(), (std::vector<uint32_t>{2}));

  // A length past the list's storage draws the whole list and no further.
  batches_.clear();
  SetWord(sym::DrawListLength, 0xFFFFFFFF);
  Call(sym::RenderModuleFrame);
  uint32_t rects = 0;
  for (uint32_t size : BatchSizes()) rects += size;
  // 655,360 bytes at 20 bytes a record are 32,768 records.
  EXPECT_EQ(rects, 655'360u / 20);
}

TEST_F(FrameDrawingTest, ABatchWithoutVertexSpaceIsDropped) {
  // With a null vertex pointer the renderer has nowhere to write, so it must give up the batch
  // without ending it, clear the pending count and still resolve the frame.
  RegisterRoutine(ThisImage(), sym::D3DDevice_BeginVertices, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  AddSprite(0, 0);
  Call(sym::RenderModuleFrame);
  EXPECT_TRUE(CallsOf(sym::D3DDevice_EndVertices).empty());
  EXPECT_EQ(WordAt(sym::RectBatchCount), 0u);
  EXPECT_EQ(resolves_.size(), 1u);
}

}  // namespace
}  // namespace orvane::module
