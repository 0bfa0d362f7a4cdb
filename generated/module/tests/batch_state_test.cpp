/*
 * Applies batch states through SetSpriteBatchState and checks what reaches the device: the
 * recorded setter calls, constants 0 and 1 in device memory, and the dirty bits. The fixture seeds
 * the blend factor table, then resets the cache, so a test starts from known cached keys. Several
 * tests apply a second state and show that a part equal to its cached key is not sent again. The
 * last test reads the reset values themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/render_fixture.h"

namespace orvane::module {
namespace {

using Calls = std::vector<std::string>;

constexpr uint32_t kTable = 1u << 25;
constexpr uint32_t kSelect = 1u << 24;

class BatchStateTest : public RenderTest {
 protected:
  BatchStateTest() {
    // Destination factors by index; the source factor is the top byte.
    const uint32_t factors[16] = {0, 4, 5, 6, 0x01000001, 0x02000000, 0x0A000000};
    // One table word serves both roles: entry 4, 0x01000001, gives factor 1 as source and as
    // destination. Entries 7 to 15 stay 0.
    for (uint32_t i = 0; i < 16; ++i) SetWord(sym::BlendFactorTable, factors[i], i);
    Call(sym::ResetBatchState);
  }
  void Apply(uint32_t slot, uint32_t state, uint32_t colour) {
    Call(sym::SetSpriteBatchState, slot, state, colour);
  }
  std::vector<float> Constant(uint32_t index) {
    std::vector<float> values;
    for (uint32_t i = 0; i < 4; ++i) values.push_back(Peek<float>(device_ + 0x1860 + index * 16 + i * 4));
    return values;
  }
  uint64_t Dirty() { return Peek<uint64_t>(device_ + 8); }
  // The arguments are not masked: a source index of 16 would run into kSelect.
  static uint32_t TableState(uint32_t source, uint32_t destination, uint32_t alpha, uint32_t colour) {
    return kTable | source << 20 | destination << 16 | alpha << 8 | colour;
  }
};

TEST_F(BatchStateTest, StandardBlendingPutsTheAlphaTermWhereTheSelectBitSays) {
  Apply(0, 0, 0xFF808080);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendControl).size(), 1u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendControl)[0].r[1], 0u);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendControl)[0].r[2], 0x07060706u);
  EXPECT_EQ(Constant(1), (std::vector<float>{kZ, kW, kZ, kZ}));
  // Constants 0 and 1 share dirty bit 60, so writing both sets just this one bit.
  EXPECT_EQ(Dirty(), uint64_t{1} << 60);
  EXPECT_EQ(WordAt(sym::CachedAlphaKey), 0xFFu);

  Apply(0, kSelect, 0xFF808080);
  // The blend word is already in force.
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendControl).size(), 1u);
  EXPECT_EQ(Constant(1), (std::vector<float>{kW, kZ, kZ, kZ}));
  EXPECT_EQ(WordAt(sym::CachedAlphaKey), kSelect | 0xFF);
  EXPECT_TRUE(CallsOf(sym::D3DDevice_SetBlendColor).empty());
}

TEST_F(BatchStateTest, TableBlendingTakesItsFactorsAndAlphaFromTheStateWord) {
  struct Case {
    const char* what;
    uint32_t state;
    uint32_t blend;
    std::vector<float> constant1;
  };
  // The row names give the destination factor, not its table index. In the first row source entry
  // 5 gives 0x02 and destination entry 1 gives 0x04; the pair 0x0402 is repeated to make
  // 0x04020402.
  const Case cases[] = {
      {"destination 4, alpha 0 taken as 1", TableState(5, 1, 0, 0x40), 0x04020402,
       {kZ, kAlphaScale, kZ, kZ}},
      {"destination 5, alpha 0 taken as 1", TableState(6, 2, 0, 0x40) | kSelect, 0x050A050A,
       {kAlphaScale, kZ, kZ, kZ}},
      {"destination 6, alpha 0 stays", TableState(5, 3, 0, 0x40), 0x06020602, {kZ, 0.0f, kZ, kZ}},
      {"alpha 32", TableState(5, 3, 32, 0x40), 0x06020602, {kZ, 32 * kAlphaScale, kZ, kZ}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two cases share blend word 0x06020602 and colour byte 0x40, so without a reset
    // between them the cache would hold back the calls counted below.
    Call(sym::ResetBatchState);
    ClearCalls();
    Apply(0, c.state, 0xFF808080);
    ASSERT_EQ(CallsOf(sym::D3DDevice_SetBlendControl).size(), 1u);
    EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendControl)[0].r[2], c.blend);
    ASSERT_EQ(CallsOf(sym::D3DDevice_SetBlendColor).size(), 1u);
    EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendColor)[0].r[1], 0x404040u);
    EXPECT_EQ(Constant(1), c.constant1);
  }
}

TEST_F(BatchStateTest, AfterAResetTheOneBlendWordIsNotSentAgain) {
  // Source and destination factor 1 for colour and alpha: 0x01010101.
  Apply(0, TableState(4, 4, 0x80, 0x10), 0xFF808080);
  // The reset leaves this same word in CachedBlendControl, so the comparison finds no change.
  EXPECT_TRUE(CallsOf(sym::D3DDevice_SetBlendControl).empty());
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendColor)[0].r[1], 0x101010u);
  // Only a change of the colour byte reaches the blend-colour setter.
  Apply(0, TableState(4, 4, 0x81, 0x10), 0xFF808080);
  EXPECT_EQ(CallsOf(sym::D3DDevice_SetBlendColor).size(), 1u);
}

TEST_F(BatchStateTest, TheColourWordBecomesConstantZeroWithoutItsTopByte) {
  Apply(0, 0, 0x12345678);
  EXPECT_EQ(Constant(0), (std::vector<float>{0x34 * kColourScale, 0x56 * kColourScale,
                                             0x78 * kColourScale, kZ}));
  // The same colour again writes nothing; another top byte writes again.
  Poke<uint64_t>(device_ + 8, 0);
  Apply(0, 0, 0x12345678);
  EXPECT_EQ(Dirty(), 0u);
  // The whole word is compared, so a new top byte causes a write although constant 0 comes out the
  // same.
  Apply(0, 0, 0x22345678);
  EXPECT_EQ(Dirty(), uint64_t{1} << 60);
  EXPECT_EQ(WordAt(sym::CachedColourWord), 0x22345678u);
}

TEST_F(BatchStateTest, OnlyAPresentSlotTextureIsBound) {
  SetSlotField(7, 0, 0x7107);
  Apply(6, 0, 0);
  EXPECT_TRUE(CallsOf(sym::D3DDevice_SetTexture).empty());
  // The key is recorded even when the slot has no texture to bind.
  EXPECT_EQ(WordAt(sym::CachedSlotKey), 6u);
  Apply(7, 0, 0);
  Apply(7, 0, 0);
  ASSERT_EQ(CallsOf(sym::D3DDevice_SetTexture).size(), 1u);
  const auto bind = CallsOf(sym::D3DDevice_SetTexture)[0];
  EXPECT_EQ(bind.r[0], device_);
  EXPECT_EQ(bind.r[1], 0u);
  EXPECT_EQ(bind.r[2], 0x7107u);
  EXPECT_EQ(bind.r[3], 0x80000000u);
}

TEST_F(ModuleTest, ResetsTheBatchStateCache) {
  Call(sym::ResetBatchState);
  // No colour byte can equal this value, so the first one after a reset is sent. The blend control
  // below gets a real blend word instead.
  EXPECT_EQ(WordAt(sym::CachedSlotKey), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::CachedBlendColourByte), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::CachedBlendControl), 0x01010101u);
  EXPECT_EQ(WordAt(sym::RectBatchCount), 0u);
}

}  // namespace
}  // namespace orvane::module
