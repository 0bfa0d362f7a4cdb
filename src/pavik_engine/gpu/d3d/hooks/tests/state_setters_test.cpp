/*
 * Drives the render state and sampler state setters and checks what they write to the device
 * record. Setters are called through tables indexed by state number; they pack a guest value into
 * a register word, mark it in one of five dirty masks, and in some cases save the raw value for
 * later. Tables of rows cover the states that touch one field, while separate tests follow states
 * that depend on each other or on the bound surfaces and textures. Many cases zero the record
 * first, so that whole words can be compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::DeviceTest;

constexpr uint64_t B(unsigned bit) { return uint64_t{1} << bit; }
// Float states receive their value as raw bits in an integer argument, so the rows pass floats
// through this.
uint32_t F(float value) { return std::bit_cast<uint32_t>(value); }

// A render state that writes one word of the record and dirty bits of one mask.
struct RenderStateRow {
  uint32_t state;
  uint32_t value;
  uint32_t offset;
  // The whole word, not just the field, since the record is zeroed before the call.
  uint32_t expected;
  int mask;  // -1: none
  // The complete mask after the call; an extra bit fails the row too.
  uint64_t bits;
};

// States 11, 28, 29, 30, 36 and 37 and the depth and stencil switches set both bits. The other
// states that write word 10548 set bit 11 alone.
constexpr uint64_t kDepth = B(11) | B(17);

// Many values exceed their field on purpose, to show the masking: state 13 keeps 0xAB of 0x1AB,
// state 49 keeps 0x2345 of 0x12345 and state 57 keeps 3 of 7. Sizes are fixed point: state 44
// stores 2.0 * 8 = 16 in both halves of its word, state 45 stores 1.5 * 16 = 24, and state 47 puts
// 2.0 * 16 = 32 in the upper half.
const RenderStateRow kRenderStateRows[] = {
    {11, 5, 10548, 5u << 4, 2, kDepth},
    {12, 1, 10548, 1u << 2, 2, B(11)},
    {13, 0x1AB, 10568, 0xABu << 3, 2, B(6)},
    {14, 7, 10568, 7, 2, B(6)},
    {24, 1, 10556, 8, 2, B(9) | B(18)},
    {25, 255, 10500, F(255.0f * 0.003921569f), 2, B(27)},
    {26, 5, 10556, 5, 2, B(9)},
    {28, 1, 10548, 0x80, 2, kDepth},
    {29, 7, 10548, 7u << 11, 2, kDepth},
    {30, 7, 10548, 7u << 17, 2, kDepth},
    {31, 7, 10548, 7u << 14, 2, B(11)},
    {32, 7, 10548, 7u << 8, 2, B(11)},
    {33, 0x12, 10496, 0x12, 2, B(28)},
    {34, 0x34, 10496, 0x3400, 2, B(28)},
    {35, 0x56, 10496, 0x560000, 2, B(28)},
    {36, 7, 10548, 7u << 23, 2, kDepth},
    {37, 7, 10548, 7u << 29, 2, kDepth},
    {38, 7, 10548, 7u << 26, 2, B(11)},
    {39, 7, 10548, 7u << 20, 2, B(11)},
    {40, 0x12, 10492, 0x12, 2, B(29)},
    {41, 0x34, 10492, 0x3400, 2, B(29)},
    {42, 0x56, 10492, 0x560000, 2, B(29)},
    {44, F(2.0f), 10596, 0x00100010, 3, B(54)},
    {45, F(1.5f), 10600, 0x00000018, 3, B(53)},
    {46, 9, 12060, 9, -1, 0},
    {47, F(2.0f), 10600, 0x00200000, 3, B(53)},
    {48, 1, 10568, 0x8000, 2, B(6)},
    {49, 0x12345, 10752, 0x2345, 4, B(19)},
    {57, 7, 10616, 3, 3, B(49)},
    {58, 0xDEAD, 10624, 0xDEAD, 3, B(47)},
    {59, 0xBEEF, 10620, 0xBEEF, 3, B(48)},
    {60, 0xA, 10540, 0xA, 2, B(13)},
    {61, 0x1F, 10540, 0x1F0, 2, B(13)},  // the whole value is ORed in
    {67, 0xA, 10540, 0xA0000000, 2, B(13)},
    {68, 0xB, 10544, 0xB, 2, B(12)},
    {75, 0xB, 10544, 0xB0000000, 2, B(12)},
    {81, 1, 10688, 1, 4, B(35)},
    {82, 1, 10568, 1u << 21, 2, B(6)},
    {83, 0x77, 10456, 0x77, 2, B(38)},
    {84, 1, 10556, 0x10, 2, B(9)},
    {85, 0xAB, 10556, 0xAB000000, 2, B(9)},
    {86, 5, 10700, 5, 4, B(32)},
    {87, 5, 10692, 5, 4, B(34)},
    {88, 5, 10704, 5, 4, B(31)},
    {89, 5, 10696, 5, 4, B(33)},
    {90, 1, 10560, 8, 2, B(8)},
    {91, 1, 10560, 4, 2, B(8)},
    {92, 1, 10560, 0x20, 2, B(8)},
    {93, 0xAB, 10560, 0xAB00, 2, B(8)},
    {94, 0x1234, 13804, 0x1234, -1, 0},
    {95, 0x7F, 12028, 0x7Fu << 23, -1, 0},
    {96, 7, 12028, 7u << 20, 2, B(17)},
    {98, 1, 10680, 0x400, 4, B(37)},
    {99, F(1.0f), 10604, 8, 3, B(52)},
    {100, 5, 24192, 1, -1, 0},
    // Without a depth surface, the depth and stencil switches stay off.
    {10, 1, 10548, 0, 2, kDepth},
    {27, 1, 10548, 0, 2, kDepth},
};

TEST_F(DeviceTest, RenderStatesWriteTheirWordAndDirtyBits) {
  for (const RenderStateRow& row : kRenderStateRows) {
    SCOPED_TRACE(::testing::Message() << "render state " << row.state);
    // Removes what the previous row left. It also means that no depth surface is bound, which the
    // rows for states 10 and 27 need.
    std::memset(&d(), 0, kDeviceRecordSize);
    // Taken after the clearing, so the comparison at the end sees just this setter's writes.
    std::vector<uint8_t> before(d().Bytes(), d().Bytes() + kDeviceRecordSize);
    RenderStateSetterTable[row.state](ref_, row.value);
    EXPECT_EQ(d().Word(row.offset), row.expected);
    // Goes through all five masks, so a bit set in the wrong one is caught as well.
    for (int mask = 0; mask < 5; ++mask) {
      EXPECT_EQ(d().dirty[mask].get(), mask == row.mask ? row.bits : 0) << "mask " << mask;
    }
    // Render state 46 and the depth switches also keep the raw value.
    OnlyChanged(before.data(), {{row.offset, 4}, {0, 40}, {12032, 48}});
  }
}

TEST_F(DeviceTest, RenderStatesWithSeveralEffects) {
  RenderStateSetterTable[43](ref_, 0x15);
  EXPECT_EQ(d().Word(10564), 0x15u);
  // A non-zero value also switches on bit 12 of a second word, and 0 switches it off again.
  EXPECT_EQ(d().Word(10420), 0x1000u);
  EXPECT_EQ(d().dirty[2].get(), B(7) | B(44));
  RenderStateSetterTable[43](ref_, 0);
  EXPECT_EQ(d().Word(10420), 0u);

  RenderStateSetterTable[76](ref_, 1);
  EXPECT_EQ(d().Word(10572), 0x43Fu);
  // This bit is inverted: enabling the state clears it, disabling sets it.
  EXPECT_EQ(d().Word(10564) & 0x10000, 0u);
  RenderStateSetterTable[76](ref_, 0);
  EXPECT_EQ(d().Word(10572), 0x400u);
  EXPECT_EQ(d().Word(10564) & 0x10000, 0x10000u);

  // The colour is packed as alpha, red, green, blue from the top byte: 0x80, 0xFF, 0x00, 0x33. It
  // is stored as four floats in the order red, green, blue, alpha, hence 51 for blue and 128 for
  // alpha.
  RenderStateSetterTable[17](ref_, 0x80FF0033);
  EXPECT_FLOAT_EQ(d().Float(10464), 1.0f);
  EXPECT_FLOAT_EQ(d().Float(10468), 0.0f);
  EXPECT_FLOAT_EQ(d().Float(10472), 51 * 0.003921569f);
  EXPECT_FLOAT_EQ(d().Float(10476), 128 * 0.003921569f);
  // Masked, because the calls above left other bits set in this mask.
  EXPECT_EQ(d().dirty[2].get() & (B(33) | B(34) | B(35) | B(36)), B(33) | B(34) | B(35) | B(36));

  RenderStateSetterTable[51](ref_, F(0.5f));
  // State 51 is scaled by 16, so 0.5 becomes 8.0, and is written to two words. State 52 below is
  // stored unscaled.
  EXPECT_FLOAT_EQ(d().Float(10832), 8.0f);
  EXPECT_FLOAT_EQ(d().Float(10840), 8.0f);
  EXPECT_EQ(d().Word(10568) & 0x1800, 0x1800u);
  EXPECT_EQ(d().dirty[4].get() & (B(43) | B(45)), B(43) | B(45));
  RenderStateSetterTable[51](ref_, 0);
  EXPECT_EQ(d().Word(10568) & 0x1800, 0u);
  RenderStateSetterTable[52](ref_, F(-1.0f));
  EXPECT_EQ(d().Word(10836), F(-1.0f));
  EXPECT_EQ(d().Word(10844), F(-1.0f));
  // States 51 and 52 share these enable bits: a non-zero value in 52 turns them on again after 51
  // was set to 0.
  EXPECT_EQ(d().Word(10568) & 0x1800, 0x1800u);
  EXPECT_EQ(d().dirty[4].get() & (B(42) | B(44)), B(42) | B(44));

  // Old contents show that both halves of the word are replaced.
  d().SetWord(10596, 0x12345678);
  RenderStateSetterTable[44](ref_, F(-1.0f));  // a negative size truncates to its low 16 bits
  // -1.0 * 8 = -8, whose low 16 bits are 0xFFF8. A value too large for the conversion gives 0xFFFF
  // in both halves, and NaN gives 0.
  EXPECT_EQ(d().Word(10596), 0xFFF8FFF8u);
  RenderStateSetterTable[44](ref_, F(1e20f));
  EXPECT_EQ(d().Word(10596), 0xFFFFFFFFu);
  RenderStateSetterTable[44](ref_, 0x7FC00000);  // NaN
  EXPECT_EQ(d().Word(10596), 0u);

  RenderStateSetterTable[100](ref_, 0);
  EXPECT_EQ(d().creation_flags.get(), 0u);
}

TEST_F(DeviceTest, BlendStatesKeepTheFourBlendWordsTogether) {
  const uint32_t kBlend[] = {10552, 10584, 10588, 10592};
  // Checks that the four words agree before returning one of them, so each use also tests that
  // they stay in step.
  auto blend_words = [&] {
    for (uint32_t offset : kBlend) EXPECT_EQ(d().Word(offset), d().Word(kBlend[0]));
    return d().Word(kBlend[0]);
  };
  RenderStateSetterTable[18](ref_, 0x1F);   // colour half, blending off: not written
  EXPECT_EQ(d().saved_blend_control.get(), 0x1Fu);
  EXPECT_EQ(blend_words(), 0u);
  EXPECT_EQ(d().dirty[2].get(), 0u);
  RenderStateSetterTable[15](ref_, 1);      // blending on: the derived value
  const uint32_t c = 0x1F;
  // With separate alpha off, the alpha half is derived from the colour half. For 0x1F the second
  // shift gives 0x000F0000, which already holds the bit from the first, so the result is
  // 0x000F001F.
  EXPECT_EQ(blend_words(), ((c << 12) & 0x01010000u) | c | ((c << 16) & 0xEFEF0000u));
  EXPECT_EQ(d().dirty[2].get(), B(0) | B(1) | B(2) | B(10));
  // The value goes to bit 16 of the saved word alone; the live words wait until separate alpha is
  // enabled.
  RenderStateSetterTable[21](ref_, 3);      // alpha half, separate alpha off: not written
  EXPECT_EQ(d().saved_blend_control.get(), 0x3001Fu);
  RenderStateSetterTable[16](ref_, 1);      // separate alpha on: the saved word itself
  EXPECT_EQ(blend_words(), 0x3001Fu);
  // Fills the saved word from bit 24, and now reaches the live words at once.
  RenderStateSetterTable[22](ref_, 0x1F);
  EXPECT_EQ(blend_words(), 0x1F03001Fu);
  RenderStateSetterTable[15](ref_, 0);
  // The fixed value while blending is off. The saved word is kept apart from it, so the guest's
  // settings are not lost.
  EXPECT_EQ(blend_words(), 0x00010001u);
  RenderStateSetterTable[16](ref_, 1);      // blending off wins
  EXPECT_EQ(blend_words(), 0x00010001u);
  EXPECT_EQ(d().blend_flags.get(), 0x40000000u);

  RenderStateSetterTable[97](ref_, 2);
  EXPECT_EQ(d().flag_word.get(), 0u);  // bit 5 of the target format flags is clear
  d().target_format_flags = 0x20;
  RenderStateSetterTable[97](ref_, 2);
  EXPECT_EQ(d().flag_word.get(), B(8));
  d().target_format_flags = 0;
  RenderStateSetterTable[97](ref_, 3);
  // With bit 5 clear the flag word is left as it was, so bit 8 from the previous call stays, while
  // the value 3 still reaches bits 17 to 19 of the blend flags.
  EXPECT_EQ(d().flag_word.get(), B(8));
  EXPECT_EQ(d().blend_flags.get() & (7u << 17), 3u << 17);
}

TEST_F(DeviceTest, DepthAndWriteMaskStatesFollowTheBoundTargets) {
  const uint32_t surface = Object({{24, 0}, {28, 0x00020000}, {32, 0}, {36, 0}});
  // The surface is bound first, because without one the two switches write 0, as the row table
  // shows.
  DeviceSetDepthStencilSurface(ref_, surface);
  RenderStateSetterTable[10](ref_, 1);
  RenderStateSetterTable[27](ref_, 3);
  EXPECT_EQ(d().Word(10548) & 3, 3u);
  EXPECT_EQ(d().saved_render_states[5].get(), 1u);
  // The raw values are saved beside the register word, so they can be applied again when a surface
  // is bound.
  EXPECT_EQ(d().saved_render_states[6].get(), 3u);

  RenderStateSetterTable[54](ref_, 0xF);  // target 1 has no surface
  // The write mask of a target without a surface stays 0 in the register; the requested 0xF is
  // just saved.
  EXPECT_EQ(d().Word(10460), 0u);
  EXPECT_EQ(d().saved_render_states[2].get(), 0xFu);
  DeviceSetRenderTarget(ref_, 1, surface);  // the saved mask comes back
  // Target 1 owns bits 4 to 7, so 0xF appears as 0xF0.
  EXPECT_EQ(d().Word(10460), 0xF0u);
  RenderStateSetterTable[54](ref_, 0x5);
  EXPECT_EQ(d().Word(10460), 0x50u);
  DeviceSetRenderTarget(ref_, 1, 0);
  EXPECT_EQ(d().Word(10460), 0u);
}

TEST_F(DeviceTest, TargetFormatStatesRewriteTheFormatField) {
  struct Row {
    uint32_t format, value, expected;
  };
  // Value 1 turns format 2 into 10 and 3 into 12; value 0 turns 10 into 2, 12 into 3 and 8 into 1.
  // Formats 5 and 13 have no counterpart here and stay.
  const Row rows[] = {{2, 1, 10}, {10, 0, 2}, {12, 0, 3}, {3, 1, 12}, {8, 0, 1},
                      {2, 0, 2},  {10, 1, 10}, {5, 1, 5}, {13, 0, 13}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "format " << row.format << " value " << row.value);
    std::memset(&d(), 0, kDeviceRecordSize);
    const uint32_t surface = Object({{28, row.format << 16 | 0x1234}});
    // Binding applies the saved state, so it is preset to match the format (10 has bit 3 set,
    // giving 1); otherwise the bind would convert it before the setter runs.
    d().saved_target_formats[2] = (row.format >> 3) & 1;  // binding rewrites nothing
    DeviceSetRenderTarget(ref_, 2, surface);
    // Drops the bits that binding set, leaving those of the setter to be checked.
    d().dirty[2] = 0;
    RenderStateSetterTable[79](ref_, row.value);
    // The low half, 0x1234, has to survive the rewrite of the format above it.
    EXPECT_EQ(d().Word(10384), row.expected << 16 | 0x1234);
    // A format that does not change must not mark the register dirty.
    EXPECT_EQ(d().dirty[2].get(), row.expected != row.format ? B(53) : 0);
    EXPECT_EQ(d().saved_target_formats[2].get(), row.value);
  }
  std::memset(&d(), 0, kDeviceRecordSize);
  RenderStateSetterTable[77](ref_, 1);  // no target bound: only saved
  EXPECT_EQ(d().Word(10372), 0u);
  const uint32_t surface = Object({{28, 2u << 16}});
  DeviceSetRenderTarget(ref_, 0, surface);  // binding applies the saved state
  EXPECT_EQ(d().Word(10372), 10u << 16);
}

// A sampler state that writes one fetch-constant word.
struct SamplerRow {
  uint32_t state;
  uint32_t value;
  // Index of the word within the sampler's fetch constant.
  uint32_t word;
  uint32_t expected;
};

// State 7 is a signed 10-bit field with five fraction bits: 1.0 becomes 32, -1.0 becomes 0x3E0,
// NaN becomes 0 and 1e30 stays as 0x3FF. State 19 is inverted, 0 setting its bit and 1 clearing
// it.
const SamplerRow kSamplerRows[] = {
    {0, 5, 0, 5u << 10},
    {1, 5, 0, 5u << 13},
    {2, 5, 0, 5u << 16},
    {3, 7, 5, 1},
    {6, 3, 3, 3u << 23},
    {7, F(1.0f), 4, 32u << 12},
    {7, F(-1.0f), 4, 0x3E0u << 12},
    {7, 0x7FC00000, 4, 0},
    {7, F(1e30f), 4, 0x3FFu << 12},
    {14, 3, 5, 3u << 3},
    {15, F(-1.0f), 5, 8u << 5},
    {15, F(0.5f), 5, 0xCu << 5},
    {15, F(1e30f), 5, 0},
    {15, F(-1e30f), 5, 0xFu << 5},
    {16, 0x1F, 4, 0x1Fu << 22},
    {17, 0x1F, 4, 0x1Fu << 27},
    {18, 1, 5, 4},
    {19, 0, 1, 0x800},
    {19, 1, 1, 0},
};

TEST_F(DeviceTest, SamplerStatesWriteTheirFetchConstantField) {
  for (const SamplerRow& row : kSamplerRows) {
    SCOPED_TRACE(::testing::Message() << "sampler state " << row.state << " value " << row.value);
    std::memset(&d(), 0, kDeviceRecordSize);
    if (row.state == 3) d().fetch_constants[7][5] = 2;  // bit 1 is cleared
    SamplerStateSetterTable[row.state](ref_, 7, row.value);
    EXPECT_EQ(d().fetch_constants[7][row.word].get(), row.expected);
    // Samplers count down from bit 31, so sampler 7 owns bit 24.
    EXPECT_EQ(d().dirty[3].get(), B(31 - 7));
    // Index 26 lies past the last sampler; the call must leave the mask as it was.
    SamplerStateSetterTable[row.state](ref_, 26, row.value);  // no such sampler
    EXPECT_EQ(d().dirty[3].get(), B(31 - 7));
  }
}

TEST_F(DeviceTest, FilterStatesCombineAnisotropyAndTheFlagByte) {
  SamplerStateSetterTable[9](ref_, 7, 7);  // no anisotropic filter yet: only saved
  EXPECT_EQ(d().saved_anisotropy[7], 7);
  EXPECT_EQ(d().dirty[3].get(), 0u);
  // The value 5 splits in two: its low bits, 1, are the filter from bit 19 of word 3, and the
  // anisotropic part sets bit 10 of word 4. This also brings in the saved level, 7, encoded as 4.
  SamplerStateSetterTable[4](ref_, 7, 5);  // anisotropic magnification
  be<uint32_t>* w = d().fetch_constants[7];
  EXPECT_EQ(w[4] & 0x400, 0x400u);
  EXPECT_EQ((w[3] >> 19) & 3, 1u);
  EXPECT_EQ((w[3] >> 25) & 7, 4u);  // A(7)
  EXPECT_EQ(w[4] & 3, 1u);          // the filter bits (flag byte 0)
  SamplerStateSetterTable[5](ref_, 7, 2);
  EXPECT_EQ((w[3] >> 21) & 3, 2u);
  EXPECT_EQ(w[4] & 3, 1u);  // bit 21 is the filter's low bit
  EXPECT_EQ((w[3] >> 25) & 7, 4u);  // W4 bit 10 still on
  // Anisotropy is active now, so the new level is written at once; 13 is encoded as 5.
  SamplerStateSetterTable[9](ref_, 7, 13);
  EXPECT_EQ((w[3] >> 25) & 7, 5u);
  SamplerStateSetterTable[12](ref_, 7, 1);  // k = 1: the flag byte's own bits
  SamplerStateSetterTable[10](ref_, 7, 0);
  SamplerStateSetterTable[11](ref_, 7, 1);
  EXPECT_EQ(d().sampler_flags[7], 0x06);
  // The filter bits now follow the low two bits of the flag byte: 6 & 3 = 2.
  EXPECT_EQ(w[4] & 3, 2u);
  // Takes both filters off anisotropy; the level field has to fall back to 0.
  SamplerStateSetterTable[4](ref_, 7, 0);
  SamplerStateSetterTable[5](ref_, 7, 0);
  EXPECT_EQ((w[3] >> 25) & 7, 0u);
}

TEST_F(DeviceTest, MipStatesUseTheBoundTexture) {
  SamplerStateSetterTable[8](ref_, 3, 9);
  SamplerStateSetterTable[13](ref_, 3, 2);
  EXPECT_EQ(d().fetch_constants[3][4].get(), 0u);  // no texture: only saved
  EXPECT_EQ(d().dirty[3].get(), 0u);
  // The texture allows mip levels 4 to 6, held from bits 2 and 6 of its word +44, which is word 4
  // of its fetch constant.
  const uint32_t texture = Object({{44, (4u << 2) | (6u << 6)}});
  DeviceSetTexture(ref_, 3, texture);
  // Binding merges the saved values with the texture's range: the minimum is the larger of 9 and
  // 4, the maximum the smaller of 2 and 6.
  EXPECT_EQ((d().fetch_constants[3][4] >> 2) & 15, 9u);
  EXPECT_EQ((d().fetch_constants[3][4] >> 6) & 15, 2u);
  SamplerStateSetterTable[8](ref_, 3, 1);
  // A request for 1 is raised to the texture's own 4, and the 15 below is lowered to 6.
  EXPECT_EQ((d().fetch_constants[3][4] >> 2) & 15, 4u);
  SamplerStateSetterTable[13](ref_, 3, 15);
  EXPECT_EQ((d().fetch_constants[3][4] >> 6) & 15, 6u);
}

TEST_F(DeviceTest, DefaultStatesComeFromTheLibraryTables) {
  // Table rows are three words: two addresses and the default value at +8. Addresses differ per
  // row, so a swapped column or shifted index shows up.
  const uint32_t render_table = Alloc(12 * kRenderStateCount);
  const uint32_t sampler_table = Alloc(12 * kSamplerStateCount);
  for (uint32_t i = 0; i < kRenderStateCount; ++i) {
    Poke<uint32_t>(render_table + 12 * i, 0x82100000 + i);
    Poke<uint32_t>(render_table + 12 * i + 4, 0x82200000 + i);
  }
  Poke<uint32_t>(render_table + 12 * 33 + 8, 0x12);
  for (uint32_t j = 0; j < kSamplerStateCount; ++j) {
    Poke<uint32_t>(sampler_table + 12 * j, 0x82300000 + j);
    Poke<uint32_t>(sampler_table + 12 * j + 4, 0x82400000 + j);
  }
  Poke<uint32_t>(sampler_table + 12 * 16 + 8, 0x1F);
  // The texture is put in slot 25, the last one, so the check also proves that the unbinding loop
  // reaches the end.
  d().next_fence = 6;
  const uint32_t texture = Object({});
  d().textures[25] = texture;
  ApplyDefaultStates(ref_, render_table, sampler_table);
  EXPECT_EQ(d().render_state_calls[100].get(), 0x82200000u + 100);
  EXPECT_EQ(d().render_state_calls_second[5].get(), 0x82100005u);
  EXPECT_EQ(d().sampler_state_calls[19].get(), 0x82400000u + 19);
  EXPECT_EQ(d().sampler_state_calls_second[0].get(), 0x82300000u);
  EXPECT_EQ(d().Word(10496), 0x12u);
  for (uint32_t s = 0; s < kSamplerCount; ++s) {
    // State 16 starts at bit 22 and state 17 above it defaults to 0, so the shifted word is
    // exactly 0x1F.
    EXPECT_EQ(d().fetch_constants[s][4] >> 22, 0x1Fu) << s;
    EXPECT_EQ(d().textures[s].get(), 0u);
  }
  EXPECT_EQ(Peek<uint32_t>(texture + 8), 6u);  // fence-stamped when unbound
}

}  // namespace
}  // namespace pavik::gpu
