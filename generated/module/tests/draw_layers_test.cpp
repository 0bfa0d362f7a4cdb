/*
 * Switches between draw layers and checks which pictures are copied out into slot textures and
 * which are drawn back from them. The tests read the fixture's lists of resolves and quads and its
 * record of device calls. These lists grow with each switch, so a test that switches twice clears
 * them in between. The current layer word decides what a switch saves, so tests write it directly
 * to start from a layer of their choice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/render_fixture.h"

namespace orvane::module {
namespace {

using Calls = std::vector<std::string>;

class DrawLayersTest : public RenderTest {
 protected:
  DrawLayersTest() {
    // Four different words, so that a recorded shader call shows whether the copy pair or the
    // sprite pair was set.
    SetWord(sym::CopyVertexShader, 0xC0);
    SetWord(sym::CopyPixelShader, 0xC1);
    SetWord(sym::SpriteVertexShader, 0x50);
    SetWord(sym::SpritePixelShader, 0x51);
    Call(sym::ResetBatchState);
  }
  // A layer texture of size class 2 in a slot.
  void GiveSlot(uint32_t slot, uint32_t texture) {
    SetSlotField(slot, 0, texture);
    SetSlotField(slot, 4, 2);
  }
  void Switch(uint32_t layer) { Call(sym::SwitchDrawLayer, layer); }
  std::vector<uint32_t> ResolvedTextures() const {
    std::vector<uint32_t> out;
    for (const Resolve& r : resolves_) out.push_back(r.texture);
    return out;
  }
  std::vector<uint32_t> QuadTextures() const {
    std::vector<uint32_t> out;
    for (const Quad& q : quads_) out.push_back(q.texture);
    return out;
  }
  // A switch sets the alpha test twice, off for the copy and then to suit the new layer, so the
  // last call is the one that stays in force. At least one call must have been recorded, since
  // back() on an empty list is undefined.
  uint64_t LastAlphaTest() const { return CallsOf(sym::D3DDevice_SetRenderState_AlphaTestEnable).back().r[1]; }
};

TEST_F(DrawLayersTest, LeavingAndReenteringTheBaseLayer) {
  // Layer 3 keeps its picture in slot 31. Slots 0 and 1 are left empty on purpose, so that saving
  // the base layer has to create their textures.
  GiveSlot(31, 0x7131);
  Switch(3);
  // The base picture is saved into slots 0 and 1, made for it.
  ASSERT_EQ(resolves_.size(), 2u);
  EXPECT_EQ(ResolvedTextures(), (std::vector<uint32_t>{SlotField(0, 0), SlotField(1, 0)}));
  EXPECT_EQ(SlotField(0, 4), 2u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_CreateTexture)[0].r[0], 512u);
  // The base picture is 640 wide and a texture 512, so it takes two columns; the second stops at
  // 640 and fills only 128 pixels of its texture.
  const int32_t columns[2][4] = {{0, 0, 512, 512}, {512, 0, 640, 512}};
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    const Resolve& r = resolves_[j];
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>(columns[j], columns[j] + 4)));
    EXPECT_EQ(r.z, kW);
    EXPECT_EQ(r.parameters_format, 0x18280143u);
  }
  EXPECT_EQ(QuadTextures(), (std::vector<uint32_t>{0x7131}));
  EXPECT_EQ(WordAt(sym::CurrentDrawLayer), 3u);
  EXPECT_EQ(LastAlphaTest(), 0u);

  // The second switch is to be judged on its own copies only.
  resolves_.clear();
  quads_.clear();
  Switch(0);
  EXPECT_EQ(ResolvedTextures(), (std::vector<uint32_t>{0x7131}));
  EXPECT_EQ(QuadTextures(), (std::vector<uint32_t>{SlotField(0, 0), SlotField(1, 0)}));
  // The two columns of the base layer, shifted by the image's constant.
  ASSERT_EQ(quads_.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    const Quad& q = quads_[j];
    const float left = 512.0f * j - kShift;
    // The second quad spans the full texture width, 512 to 1024 before the shift, though only its
    // first 128 pixels were saved.
    const float right = 512.0f * j + 512 - kShift;
    EXPECT_EQ((std::vector<float>{q.x[0], q.x[1], q.x[2], q.x[3]}),
              (std::vector<float>{left, right, left, right}));
    EXPECT_EQ((std::vector<float>{q.y[0], q.y[1], q.y[2], q.y[3]}),
              (std::vector<float>{kLayerTop, kLayerTop, kLayerBottom, kLayerBottom}));
    // Corners run top left, top right, bottom left, bottom right, so u alternates while v changes
    // halfway.
    EXPECT_EQ((std::vector<float>{q.u[0], q.u[1], q.u[2], q.u[3]}), (std::vector<float>{kZ, kW, kZ, kW}));
    EXPECT_EQ((std::vector<float>{q.v[0], q.v[1], q.v[2], q.v[3]}), (std::vector<float>{kZ, kZ, kW, kW}));
    EXPECT_EQ(q.z[0], kZ);
    EXPECT_EQ(q.w[3], kW);
    EXPECT_EQ(q.colour[2], 0xFF808080u);
  }
  EXPECT_EQ(LastAlphaTest(), 1u);
}

TEST_F(DrawLayersTest, ASwitchFlushesResetsTheCacheAndCopiesWithPlainBlending) {
  SetWord(sym::CurrentDrawLayer, 2);
  GiveSlot(30, 0x7130);
  GiveSlot(62, 0x7162);
  // One rectangle is still waiting. It belongs to the old layer, so it has to be drawn before that
  // layer is saved; otherwise it would be missing from the saved picture and land on the new one.
  SetWord(sym::RectBatchCount, 1);
  // Values for the cache to lose: the copy sets its own texture and blending on the device, so a
  // cache that kept these would skip setting state that is no longer there.
  SetWord(sym::CachedSlotKey, 62);
  SetWord(sym::CachedBlendControl, 0x07060706);
  Switch(5);
  EXPECT_EQ(DeviceCalls(),
            (Calls{"BeginVertices", "EndVertices", "Resolve", "AlphaTestEnable", "SetPixelShader",
                   "SetVertexShader", "SetVertexDeclaration", "SetBlendControl", "SetTexture",
                   "DrawVerticesUP", "AlphaTestEnable", "SetVertexShader", "SetPixelShader"}));
  // One column each way: x 512 to 639 is neither saved nor restored.
  ASSERT_EQ(resolves_.size(), 1u);
  // Layer 2 is saved into slot 30 and layer 5 is drawn from slot 62.
  EXPECT_EQ(resolves_[0].texture, 0x7130u);
  EXPECT_EQ(resolves_[0].right, 512);
  EXPECT_EQ(QuadTextures(), (std::vector<uint32_t>{0x7162}));
  EXPECT_EQ(quads_[0].x[1], 512 - kShift);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendControl)[0].r[2], 0x00010001u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetPixelShader)[0].r[1], 0xC1u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetVertexShader)[0].r[1], 0xC0u);
  // The first shader calls set the copy pair and the second ones bring the sprite pair back, which
  // later sprite drawing relies on.
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetVertexShader)[1].r[1], 0x50u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetPixelShader)[1].r[1], 0x51u);
  EXPECT_EQ(LastAlphaTest(), 0u);
  EXPECT_EQ(WordAt(sym::CachedSlotKey), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::CachedBlendControl), 0x01010101u);
  EXPECT_EQ(WordAt(sym::RectBatchCount), 0u);
}

TEST_F(DrawLayersTest, TheLayerInForceCostsNothing) {
  SetWord(sym::CurrentDrawLayer, 4);
  SetWord(sym::RectBatchCount, 1);
  Switch(4);
  EXPECT_TRUE(DeviceCalls().empty());
  // The waiting rectangle is not even flushed, so repeated switches to the same layer do not break
  // up a batch.
  EXPECT_EQ(WordAt(sym::RectBatchCount), 1u);
}

TEST_F(DrawLayersTest, SlotsWithoutTexturesAreNeitherSavedNorRestored) {
  fail_textures_ = true;
  Switch(6);
  EXPECT_TRUE(resolves_.empty());
  EXPECT_TRUE(quads_.empty());
  // One attempt for each base slot. Their failure does not stop the switch: the layer word and the
  // alpha test still change, so later drawing goes by the new layer.
  EXPECT_EQ(CallsOf(sym::D3DDevice_CreateTexture).size(), 2u);
  EXPECT_EQ(WordAt(sym::CurrentDrawLayer), 6u);
  EXPECT_EQ(LastAlphaTest(), 0u);
}

}  // namespace
}  // namespace orvane::module
