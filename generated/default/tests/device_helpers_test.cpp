/*
 * Checks helpers that set sampler, shader constant and blend state on a D3D device held in guest
 * memory. The fixture fills the selector tables and fetch words with known values and logs the
 * library routines, so a test can tell two paths apart. A helper that writes the device record
 * itself shows up through Peek and in a pending mask, while one that hands the work on shows up in
 * events_. The tests call a helper, then compare record, masks and events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Filter selector s gives kFilters[s]; address selector s gives 7 - s.
constexpr uint32_t kFilters[] = {1, 3, 0, 2};
// Odd bits are set, so the two-bit field at bit 23 starts as 1, the three-bit field at bit 10 as 2
// and the one at bit 13 as 5. None of the field cases below writes the value already there, so a
// write that does nothing fails.
constexpr uint32_t kPattern = 0xAAAAAAAA;

class DeviceHelpersTest : public DrawingLayerTest {
 protected:
  DeviceHelpersTest() {
    for (uint32_t s = 0; s < 4; ++s) SetWord(sym::FilterSelectorTable, kFilters[s], s);
    for (uint32_t s = 0; s < 8; ++s) SetWord(sym::AddressSelectorTable, 7 - s, s);
    for (uint32_t s = 0; s < kFetchConstants; ++s) {
      for (uint32_t w = 0; w < 6; ++w) Poke<uint32_t>(FetchWord(s, w), kPattern);
    }
    // The number given to Log is how many arguments an event shows, counting the device, as in
    // SetSamplerState_MinFilter(dev,1,3).
    for (auto symbol : {sym::D3DDevice_SetSamplerState_MinFilter, sym::D3DDevice_SetSamplerState_MagFilter,
                        sym::D3DDevice_SetSamplerState_MaxMipLevel, sym::D3DDevice_SetSamplerState_MipMapLodBias,
                        sym::D3DDevice_SetSamplerState_MaxAnisotropy, sym::D3DDevice_SetBlendControl}) {
      Log(symbol, 3);
    }
    Log(sym::D3DDevice_SetTexture, 4);
    Log(sym::D3DDevice_SetVertexShaderConstantF, 5);
  }

  // A sampler has six 32-bit words, hence the stride of 24 bytes. Sampler 2, word 3 lies 60 bytes
  // into fetch.
  uint32_t FetchWord(uint32_t sampler, uint32_t word) {
    return device_ + offsetof(DeviceRecord, fetch) + 24 * sampler + 4 * word;
  }
  // Pending masks are 64 bits wide. Constants use one bit per four registers, bit 63 - reg / 4,
  // while sampler s uses bit 31 - s of its mask.
  uint64_t Pending(size_t field) { return Peek<uint64_t>(device_ + static_cast<uint32_t>(field)); }
  uint32_t PixelConstant(uint32_t reg) { return device_ + offsetof(DeviceRecord, pixel_constants) + 16 * reg; }
  // The block is always 16 bytes, one register, so at most four values fit. An empty list still
  // gives an address, enough for a test that compares only the pointer.
  uint32_t Floats(std::vector<float> values) {
    const uint32_t at = Alloc(16);
    for (uint32_t i = 0; i < values.size(); ++i) Poke<float>(at + 4 * i, values[i]);
    return at;
  }
  std::vector<float> ReadFloats(uint32_t at, uint32_t n) {
    std::vector<float> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(Peek<float>(at + 4 * i));
    return out;
  }
};

// The word is an index into the sampler's six, and expected is that whole word after the call, not
// just the field.
struct FieldCase {
  CodeSymbol helper;
  uint32_t sampler;
  uint32_t selector;
  uint32_t word;
  uint32_t expected;
};

class FetchFieldWrites : public DeviceHelpersTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FetchFieldWrites, ChangeOnlyTheirFieldAndMarkTheSampler) {
  const FieldCase& test = GetParam();
  Call(test.helper, test.sampler, test.selector);
  for (uint32_t s = 0; s < kFetchConstants; ++s) {
    for (uint32_t w = 0; w < 6; ++w) {
      const uint32_t expected = s == test.sampler && w == test.word ? test.expected : kPattern;
      EXPECT_EQ(Peek<uint32_t>(FetchWord(s, w)), expected) << s << " " << w;
    }
  }
  // The whole mask is compared, so marking a second sampler fails too. Sampler 0 gives 0x80000000
  // and sampler 31 gives 1.
  EXPECT_EQ(Pending(offsetof(DeviceRecord, fetch_pending)), uint64_t{0x80000000} >> test.sampler);
  EXPECT_EQ(Pending(offsetof(DeviceRecord, pixel_constants_pending)), 0u);
  EXPECT_TRUE(events_.empty());
}

// Selectors pass through the seeded tables first: filter selector 1 gives 3 and 2 gives 0, address
// selector 2 gives 5, 0 gives 7 and 7 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, FetchFieldWrites,
    ::testing::Values(FieldCase{sym::SetMipFilterByIndex, 0, 1, 3, (kPattern & ~(3u << 23)) | (3u << 23)},
                      FieldCase{sym::SetMipFilterByIndex, 4, 2, 3, kPattern & ~(3u << 23)},
                      FieldCase{sym::SetAddressUByIndex, 3, 2, 0, (kPattern & ~(7u << 10)) | (5u << 10)},
                      FieldCase{sym::SetAddressVByIndex, 31, 0, 0, (kPattern & ~(7u << 13)) | (7u << 13)},
                      FieldCase{sym::SetAddressVByIndex, 1, 7, 0, kPattern & ~(7u << 13)}));

struct ConstantCase {
  uint32_t reg;
  uint64_t pending;
};

class PixelConstants : public DeviceHelpersTest, public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(PixelConstants, LandInTheRecordWithTheirGroupsBit) {
  Call(sym::SetPixelConstant, GetParam().reg, Floats({1.5f, -2.0f, 0.25f, 8.0f}));
  EXPECT_THAT(ReadFloats(PixelConstant(GetParam().reg), 4), ElementsAre(1.5f, -2.0f, 0.25f, 8.0f));
  EXPECT_EQ(Pending(offsetof(DeviceRecord, pixel_constants_pending)), GetParam().pending);
  EXPECT_EQ(Pending(offsetof(DeviceRecord, vertex_constants_pending)), 0u);
}

// Registers 0 and 3 share group 0 and its bit 63, register 5 is in group 1 and so bit 62, and 255
// is in group 63, the lowest bit.
INSTANTIATE_TEST_SUITE_P(Registers, PixelConstants,
                         ::testing::Values(ConstantCase{0, uint64_t{1} << 63}, ConstantCase{3, uint64_t{1} << 63},
                                           ConstantCase{5, uint64_t{1} << 62}, ConstantCase{255, 1}));

TEST_F(DeviceHelpersTest, TheTintIsPixelConstantTwo) {
  Call(sym::SetTintConstant, Floats({0.5f, 0.5f, 0.5f, 1.0f}));
  EXPECT_THAT(ReadFloats(PixelConstant(2), 4), ElementsAre(0.5f, 0.5f, 0.5f, 1.0f));

  // The defaults are seeded with 1.0 after 0.5 was stored, so the second read shows that the reset
  // copied them over the old tint.
  for (uint32_t i = 0; i < 4; ++i) Poke<float>(Addr(sym::DefaultTint) + 4 * i, 1.0f);
  Call(sym::ResetBlendAndTint);
  EXPECT_THAT(events_, ElementsAre("SetBlendControl(dev,0,65537)"));
  EXPECT_THAT(ReadFloats(PixelConstant(2), 4), ElementsAre(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(Pending(offsetof(DeviceRecord, pixel_constants_pending)), uint64_t{1} << 63);
}

// The mask covers each group from the first register to the last. Start 3 with count 2 touches
// registers 3 and 4, so groups 0 and 1, or 3 << 62. Start 8 with count 9 ends at register 16 and
// reaches groups 2 to 4, or 7 << 59.
TEST_F(DeviceHelpersTest, VertexConstantsGoToTheLibraryWithEveryGroupTheyTouch) {
  const uint32_t values = Floats({});
  const std::string v = std::to_string(values);
  Call(sym::SetVertexConstants, uint32_t{0}, values, uint32_t{4});
  Call(sym::SetVertexConstants, uint32_t{3}, values, uint32_t{2});
  Call(sym::SetVertexConstants, uint32_t{8}, values, uint32_t{9});
  Call(sym::SetProjectionConstants, values);
  EXPECT_THAT(events_, ElementsAre("SetVertexShaderConstantF(dev,0," + v + ",4," + std::to_string(uint64_t{1} << 63) + ")",
                                   "SetVertexShaderConstantF(dev,3," + v + ",2," + std::to_string(uint64_t{3} << 62) + ")",
                                   "SetVertexShaderConstantF(dev,8," + v + ",9," + std::to_string(uint64_t{7} << 59) + ")",
                                   "SetVertexShaderConstantF(dev,10," + v + ",4," + std::to_string(uint64_t{3} << 60) + ")"));
}

// Filters go through the table, so min selector 1 arrives as 3 and mag selector 3 as 2, while mip
// level and anisotropy arrive unchanged. The bias shows as the bits of its float.
TEST_F(DeviceHelpersTest, SamplerStatesGoToTheLibraryThroughTheTables) {
  Call(sym::SetMinFilterByIndex, uint32_t{1}, uint32_t{1});
  Call(sym::SetMagFilterByIndex, uint32_t{2}, uint32_t{3});
  Call(sym::SetSamplerMaxMipLevel, uint32_t{0}, uint32_t{4});
  Call(sym::SetSamplerLodBias, uint32_t{0}, -0.5f);
  Call(sym::SetSamplerMaxAnisotropy, uint32_t{1}, uint32_t{8});
  EXPECT_THAT(events_, ElementsAre("SetSamplerState_MinFilter(dev,1,3)", "SetSamplerState_MagFilter(dev,2,2)",
                                   "SetSamplerState_MaxMipLevel(dev,0,4)",
                                   "SetSamplerState_MipMapLodBias(dev,0," + std::to_string(std::bit_cast<uint32_t>(-0.5f)) + ")",
                                   "SetSamplerState_MaxAnisotropy(dev,1,8)"));
  EXPECT_EQ(Pending(offsetof(DeviceRecord, fetch_pending)), 0u);
}

// A record address of 0 binds texture 0 to sampler 2 and stops there. The mask argument is
// 0x80000000 >> 2, or 536870912.
TEST_F(DeviceHelpersTest, WithoutARecordTheStageIsOnlyUnbound) {
  Call(sym::SetTextureStage, uint32_t{0}, uint32_t{2});
  EXPECT_THAT(events_, ElementsAre("SetTexture(dev,2,0,536870912)"));
  EXPECT_EQ(Peek<uint32_t>(FetchWord(2, 0)), kPattern);
  EXPECT_EQ(Peek<uint32_t>(FetchWord(2, 3)), kPattern);
  EXPECT_EQ(Pending(offsetof(DeviceRecord, fetch_pending)), 0u);
}

TEST_F(DeviceHelpersTest, ARecordSetsEverySamplerStateThenBindsItsTexture) {
  const uint32_t record = Alloc(sizeof(TextureStageRecord));
  // In order: selectors for address U, address V, mip, mag and min filter, then max mip level,
  // bias bits, anisotropy and the texture.
  const uint32_t words[] = {2, 1, 3, 0, 1, 5, std::bit_cast<uint32_t>(0.25f), 4, 0x7000};
  for (uint32_t i = 0; i < 9; ++i) Poke<uint32_t>(record + 24 + 4 * i, words[i]);
  Call(sym::SetTextureStage, record, uint32_t{1});
  EXPECT_THAT(events_, ElementsAre("SetSamplerState_MagFilter(dev,1,1)", "SetSamplerState_MinFilter(dev,1,3)",
                                   "SetSamplerState_MaxMipLevel(dev,1,5)",
                                   "SetSamplerState_MipMapLodBias(dev,1," + std::to_string(words[6]) + ")",
                                   "SetSamplerState_MaxAnisotropy(dev,1,4)", "SetTexture(dev,1,28672,1073741824)"));
  // One mask clears both address fields, bits 10 to 15. U selector 2 gives 5 and V selector 1
  // gives 6.
  EXPECT_EQ(Peek<uint32_t>(FetchWord(1, 0)), (kPattern & ~(0x3Fu << 10)) | (5u << 10) | (6u << 13));
  EXPECT_EQ(Peek<uint32_t>(FetchWord(1, 3)), (kPattern & ~(3u << 23)) | (2u << 23));
  EXPECT_EQ(Pending(offsetof(DeviceRecord, fetch_pending)), uint64_t{0x40000000});
}

// The side factor of 2 counts each weight beside the centre twice, once per side. The class also
// serves TEST_F tests, which must not call GetParam, since it has a value only in TEST_P tests.
class BlurWeights : public DeviceHelpersTest, public ::testing::WithParamInterface<float> {
 protected:
  BlurWeights() {
    SetFloat(sym::BlurExponentFactor, -0.5f);
    SetFloat(sym::BlurSideFactor, 2.0f);
  }
};

TEST_P(BlurWeights, SumToOneWithTheSideFactor) {
  Call(sym::SetBlurWeights, GetParam());
  // Seven weights are packed into two registers: the centre and three sides in 18, three more
  // sides in 19, whose last component stays 0.
  std::vector<float> w = ReadFloats(PixelConstant(18), 4);
  const std::vector<float> rest = ReadFloats(PixelConstant(19), 4);
  EXPECT_EQ(rest[3], 0.0f);
  w.insert(w.end(), rest.begin(), rest.begin() + 3);
  float sides = 0.0f;
  for (uint32_t i = 1; i < 7; ++i) {
    EXPECT_LE(w[i], w[i - 1]) << i;
    sides += w[i];
  }
  EXPECT_NEAR(w[0] + 2.0f * sides, 1.0f, 4e-7f);
  // Registers 18 and 19 both fall in group 4, so the single bit 63 - 4 covers them.
  EXPECT_EQ(Pending(offsetof(DeviceRecord, pixel_constants_pending)), uint64_t{1} << 59);
}

INSTANTIATE_TEST_SUITE_P(Widths, BlurWeights, ::testing::Values(0.5f, 1.0f, 2.5f, 4.0f, 100.0f));

TEST_F(BlurWeights, TheWeightsFollowTheGaussianOfTheSquaredDistance) {
  // Width 2: weight i is exp(-0.5 x i^2 / 4) of the centre's.
  Call(sym::SetBlurWeights, 2.0f);
  std::vector<float> w = ReadFloats(PixelConstant(18), 4);
  const std::vector<float> rest = ReadFloats(PixelConstant(19), 3);
  w.insert(w.end(), rest.begin(), rest.end());
  // Dividing by the centre cancels the scaling that makes the sum one. Weight 2 is then exp(-0.5),
  // about 0.607.
  for (uint32_t i = 1; i < 7; ++i) EXPECT_NEAR(w[i] / w[0], std::exp(-0.125 * i * i), 1e-6) << i;
}

// At width 0.05 the first side weight is exp(-0.5 / 0.0025), or exp(-200), of the centre's, far
// below the tolerance.
TEST_F(BlurWeights, ANarrowBlurKeepsOnlyTheCentre) {
  Call(sym::SetBlurWeights, 0.05f);
  EXPECT_NEAR(Peek<float>(PixelConstant(18)), 1.0f, 1e-6f);
  for (uint32_t i = 1; i < 4; ++i) EXPECT_NEAR(Peek<float>(PixelConstant(18) + 4 * i), 0.0f, 1e-6f);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(Peek<float>(PixelConstant(19) + 4 * i), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace orvane::main_image
