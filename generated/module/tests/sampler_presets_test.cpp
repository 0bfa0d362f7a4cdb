/*
 * Runs short render routines on guest memory and compares the words and registers they leave. The
 * first test drives ten sampler presets from one table; the second calls helpers one by one, with
 * a stub for the texture setter so that the call log shows the forwarded arguments.
 */
#include <gtest/gtest.h>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

TEST_F(ModuleTest, EachSamplerPresetChangesOnlyItsFieldAndMarksSamplerZero) {
  // A preset that clears bits starts from all ones and the one that sets a bit starts from 0, so
  // the change shows either way: the U address preset clears 0x1C00, taking 0xFFFFFFFF to
  // 0xFFFFE3FF.
  struct Case {
    CodeSymbol preset;
    uint32_t word;
    uint32_t from;
    uint32_t to;
  };
  const Case cases[] = {
      {sym::ResetSampler0AddressU, 0, 0xFFFFFFFF, 0xFFFFE3FF},
      {sym::ResetSampler0AddressV, 0, 0xFFFFFFFF, 0xFFFF1FFF},
      {sym::ResetSampler0AddressW, 0, 0xFFFFFFFF, 0xFFF8FFFF},
      {sym::DisableSampler0PointBorder, 1, 0, 0x800},
      {sym::ResetSampler0MipFilter, 3, 0xFFFFFFFF, 0xFE7FFFFF},
      {sym::ResetSampler0HGradientExpBias, 4, 0xFFFFFFFF, 0xF83FFFFF},
      {sym::ResetSampler0VGradientExpBias, 4, 0xFFFFFFFF, 0x07FFFFFF},
      {sym::ResetSampler0BorderColor, 5, 0xFFFFFFFF, 0xFFFFFFFC},
      {sym::ResetSampler0WhiteBorderColorW, 5, 0xFFFFFFFF, 0xFFFFFFFB},
      {sym::ResetSampler0TrilinearThreshold, 5, 0xFFFFFFFF, 0xFFFFFFE7},
  };
  const uint32_t device = Alloc(0x500);
  for (const Case& c : cases) {
    SCOPED_TRACE(ThisImage().symbols()[c.preset.index].name);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(device + 0x480 + i * 4, c.from);
    // Starting from 1 shows that the preset adds its bit to the word instead of overwriting it.
    Poke<uint64_t>(device + 0x18, 1);
    Call(c.preset, device);
    for (uint32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(Peek<uint32_t>(device + 0x480 + i * 4), i == c.word ? c.to : c.from) << i;
    }
    EXPECT_EQ(Peek<uint64_t>(device + 0x18), 0x80000001u);
  }
}

TEST_F(ModuleTest, TheSmallRenderHelpers) {
  // The top bit moves down one place per 4 bytes of offset: 4 moves it once, 0x100 moves it 64
  // places and out of the word.
  EXPECT_EQ(Call<uint64_t>(sym::RegisterDirtyBit, 0x100u), 0u);
  EXPECT_EQ(Call<uint64_t>(sym::RegisterDirtyBit, 4u), 0x4000000000000000u);
  EXPECT_EQ(Call<uint64_t>(sym::RegisterDirtyBit, 0u), 0x8000000000000000u);
  // The carry is set when a negative value loses one bits in the shift.
  EXPECT_EQ(Call<uint32_t>(sym::SignedHigh16, 0xFFFF8000u), 0xFFFFFFFFu);
  EXPECT_EQ(ctx().xer.ca, 1u);
  EXPECT_EQ(Call<uint32_t>(sym::SignedHigh16, 0x12345678u), 0x1234u);
  EXPECT_EQ(ctx().xer.ca, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::Sampler0FetchMask), 0x80000000u);

  RegisterRoutine(ThisImage(), sym::D3DDevice_SetTexture, [](PPCContext& c, uint8_t*) { c.r3 = 9; });
  EXPECT_EQ(Call<uint32_t>(sym::SetSampler0Texture, 0xD0u, 0x7E0u), 9u);
  const auto& set = calls().back();
  EXPECT_EQ(set.r[1], 0u);
  EXPECT_EQ(set.r[2], 0x7E0u);
  EXPECT_EQ(set.r[3], 0x80000000u);

  const uint32_t routine = NewRoutine([](PPCContext& c, uint8_t*) { c.r3 = 77; });
  const uint32_t record = Alloc(512);
  Poke<uint32_t>(record + 8 + 468, routine);
  EXPECT_EQ(Call<uint32_t>(sym::CallRecordRoutine, record, 8u), 77u);
  EXPECT_EQ(calls().back().r[0], record);
}

}  // namespace
}  // namespace orvane::module
