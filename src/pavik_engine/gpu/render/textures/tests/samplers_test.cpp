/*
 * Builds fetch constants from named sampler fields and checks what becomes of them: first the
 * sampler description alone, then the slot that the table gives it. The description and swizzle
 * tests are plain calls on values and need no device. The table test runs on a headless video and
 * changes state that outlives a single call, namely the anisotropy setting with its latched level
 * and the map of used slots, so it puts both back before it ends.
 */
#include "src/pavik_engine/gpu/render/textures/samplers.h"

#include <gtest/gtest.h>

#include "headless_video.h"
#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"
#include "src/pavik_engine/gpu/render/textures/texture_creation.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

using rhi::RenderSwizzle;
using rhi::RenderTextureAddressMode;

// A fetch constant's sampler fields.
struct SamplerFields {
  // Clamp fields take the values 0 to 7, and 0 wraps.
  uint32_t clampU = 0, clampV = 0, clampW = 0;
  uint32_t mag = 1, min = 1, mip = 1;  // filter fields: 0 point, else linear
  // The field is a code and not a count: 4 stands for 8x, and 6 turns anisotropy off.
  uint32_t aniso = 0;
  uint32_t minLevel = 0, maxLevel = 0;
  // 0 is transparent black, 1 opaque white, and both 2 and 3 are opaque black.
  uint32_t border = 0;
};

// Packs the fields into words 0, 3, 4 and 5 without masking them, so a value too wide for its
// field would spill into the next one. For example, minLevel 1 and maxLevel 6 give word 4 the
// value 1 << 2 | 6 << 6 = 0x184.
FetchConstant Fetch(const SamplerFields& s) {
  FetchConstant f{};
  f[0] = 2 | s.clampU << 10 | s.clampV << 13 | s.clampW << 16;
  f[3] = s.mag << 19 | s.min << 21 | s.mip << 23 | s.aniso << 25;
  f[4] = s.minLevel << 2 | s.maxLevel << 6;
  f[5] = s.border;
  return f;
}

TEST(SamplerDescriptionTest, AddressModesFollowTheClampTable) {
  // Eight clamp values share five modes: 2 and 4 both clamp, 3 and 5 both mirror once, 6 and 7
  // both use the border.
  const RenderTextureAddressMode expected[8] = {
      RenderTextureAddressMode::WRAP,   RenderTextureAddressMode::MIRROR,      RenderTextureAddressMode::CLAMP,
      RenderTextureAddressMode::MIRROR_ONCE, RenderTextureAddressMode::CLAMP, RenderTextureAddressMode::MIRROR_ONCE,
      RenderTextureAddressMode::BORDER, RenderTextureAddressMode::BORDER};
  for (uint32_t mode = 0; mode < 8; ++mode) {
    SamplerFields s;
    s.clampU = mode;
    // W runs through the table backwards while V stays 0. For every mode the U and W entries
    // differ, so mixing up the two fields would fail.
    s.clampW = 7 - mode;
    const rhi::RenderSamplerDesc d = DescribeSampler(Fetch(s), 0, 1).desc;
    EXPECT_EQ(d.addressU, expected[mode]) << mode;
    EXPECT_EQ(d.addressV, RenderTextureAddressMode::WRAP);
    EXPECT_EQ(d.addressW, expected[7 - mode]) << mode;
  }
}

TEST(SamplerDescriptionTest, AnisotropyLodAndBorderFields) {
  struct Case {
    const char* name;
    SamplerFields fields;
    uint32_t scaleIndex;
    uint32_t anisotropySetting;
    bool anisotropy;
    uint32_t maxAnisotropy;
    float minLod, maxLod;
    rhi::RenderBorderColor border;
  };
  SamplerFields aniso4;
  aniso4.aniso = 4;
  aniso4.maxLevel = 5;
  SamplerFields aniso6 = aniso4;
  aniso6.aniso = 6;
  SamplerFields basemap;
  // With this mip filter value the levels are pinned to the minimum: minLevel 1 and maxLevel 6
  // give a LOD range of 1 to 1.
  basemap.mip = 2;
  basemap.minLevel = 1;
  basemap.maxLevel = 6;
  basemap.border = 1;
  // The constant asks for no anisotropy itself; the 16x in its case comes from the setting alone.
  SamplerFields enhanced;
  enhanced.maxLevel = 4;
  enhanced.border = 2;
  SamplerFields pointScaled;
  pointScaled.min = 0;
  pointScaled.maxLevel = 3;
  pointScaled.border = 3;
  // In the two cases at scale index 3 the highest LOD comes from the host mips and not from
  // maxLevel: the linear fetch has maxLevel 0 and gets 1, the point fetch has maxLevel 3 and gets
  // 0.
  const Case cases[] = {
      {"field 4 is 8x", aniso4, 0, 1, true, 8, 0, 5, rhi::RenderBorderColor::TRANSPARENT_BLACK},
      {"field 6 is none", aniso6, 0, 1, false, 1, 0, 5, rhi::RenderBorderColor::TRANSPARENT_BLACK},
      {"base map keeps the minimum level", basemap, 0, 1, false, 1, 1, 1, rhi::RenderBorderColor::OPAQUE_WHITE},
      {"the setting's anisotropy on a mipped linear fetch", enhanced, 0, 16, true, 16, 0, 4,
       rhi::RenderBorderColor::OPAQUE_BLACK},
      {"a linear resolve at 2x has one host mip", SamplerFields{}, 3, 1, false, 1, 0, 1,
       rhi::RenderBorderColor::TRANSPARENT_BLACK},
      {"a point resolve at 2x has none", pointScaled, 3, 1, false, 1, 0, 0, rhi::RenderBorderColor::OPAQUE_BLACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rhi::RenderSamplerDesc d = DescribeSampler(Fetch(c.fields), c.scaleIndex, c.anisotropySetting).desc;
    EXPECT_EQ(d.anisotropyEnabled, c.anisotropy);
    EXPECT_EQ(d.maxAnisotropy, c.maxAnisotropy);
    EXPECT_FLOAT_EQ(d.minLOD, c.minLod);
    EXPECT_FLOAT_EQ(d.maxLOD, c.maxLod);
    EXPECT_EQ(d.borderColor, c.border);
  }
}

TEST(ComponentMappingTest, SwizzleFieldsBecomeSelectors) {
  // Fields R, G, B, A = 2, 1, 0, 3 with 4 (zero) and 5 (one) elsewhere.
  const uint32_t bgra = 2 | 1 << 3 | 0 << 6 | 3 << 9;
  rhi::RenderComponentMapping m = ComponentMapping(bgra, false, rhi::RenderFormat::R8G8B8A8_UNORM);
  EXPECT_EQ(m.r, RenderSwizzle::B);
  EXPECT_EQ(m.b, RenderSwizzle::R);
  m = ComponentMapping(bgra, true, rhi::RenderFormat::R8G8B8A8_UNORM);
  EXPECT_EQ(m.r, RenderSwizzle::R) << "the red/blue flag exchanges channels 0 and 2";
  EXPECT_EQ(m.b, RenderSwizzle::B);
  m = ComponentMapping(0 | 0 << 3 | 0 << 6 | 5 << 9, false, rhi::RenderFormat::R8_UNORM);
  EXPECT_EQ(m.r, RenderSwizzle::R);
  EXPECT_EQ(m.g, RenderSwizzle::R);
  EXPECT_EQ(m.b, RenderSwizzle::R);
  EXPECT_EQ(m.a, RenderSwizzle::ONE);
  // Selector 3 would name alpha but reads R in this format, while the constant 4 stays zero. 6
  // gives one, just as 5 does.
  m = ComponentMapping(3 | 4 << 3 | 6 << 6 | 1 << 9, false, rhi::RenderFormat::R8_UNORM);
  EXPECT_EQ(m.r, RenderSwizzle::R) << "single-channel formats read R for every channel";
  EXPECT_EQ(m.g, RenderSwizzle::ZERO);
  EXPECT_EQ(m.b, RenderSwizzle::ONE);
}

class SamplerTableTest : public testing_support::HeadlessVideoTest {};

TEST_F(SamplerTableTest, OneSamplerPerDescriptionAndLinearClampWhenFull) {
  SamplerFields a;
  a.clampU = 2;
  const int32_t slot = SamplerSlot(Fetch(a), 0);
  EXPECT_GE(slot, 2);
  EXPECT_EQ(SamplerSlot(Fetch(a), 0), slot);
  FetchConstant sameKey = Fetch(a);
  // This sets bits 12 to 27 and leaves the border field in the low bits alone, so the key must be
  // made from the sampler fields and not from whole words.
  sameKey[5] |= 0xFFFF000;  // the mip page is not a sampler field
  EXPECT_EQ(SamplerSlot(sameKey, 0), slot);

  // The slot follows the latched anisotropy level, which the table reads
  // itself: the same words of a mipped texture at 16x name another sampler.
  SamplerFields mipped = a;
  // The setting's anisotropy needs a mipped fetch; with maxLevel 0 the two levels could not be
  // told apart here.
  mipped.maxLevel = 4;
  const int32_t ownFiltering = SamplerSlot(Fetch(mipped), 0);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "16x"));
  // Changing the setting is not enough: the table works with the latched level.
  LatchAnisotropy();
  const int32_t filtered = SamplerSlot(Fetch(mipped), 0);
  EXPECT_GE(filtered, 2);
  EXPECT_NE(filtered, ownFiltering);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "Game"));
  LatchAnisotropy();
  // The earlier sampler is still in the table, so going back to the game's own filtering finds its
  // slot again.
  EXPECT_EQ(SamplerSlot(Fetch(mipped), 0), ownFiltering);

  auto& used = video().samplerSlotsUsed;
  const auto saved = used;
  // Every slot is marked as taken, so a description not seen before has nowhere to go and gets
  // slot 0.
  for (uint32_t i = 0; i < kBindlessSamplerCount; ++i) used.Set(i);
  SamplerFields b;
  b.clampU = 1;
  EXPECT_EQ(SamplerSlot(Fetch(b), 0), 0);
  // A second new description gets the same fallback, so the first failure has not changed the
  // outcome for others.
  b.clampV = 1;
  EXPECT_EQ(SamplerSlot(Fetch(b), 0), 0);
  used = saved;
}

}  // namespace
}  // namespace pavik::gpu
