/*
 * Checks the mapping from guest render-target and depth formats to host formats, and the
 * anisotropy level taken from its setting. The format functions depend on their arguments alone,
 * so tables of inputs are enough. The anisotropy tests go through a shared flag, which is set
 * first and then latched before AnisotropyLevel() is read.
 */
#include "src/pavik_engine/gpu/render/draw/state/format_helpers.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;

// Codes without a case of their own (0, 1, 8, 13) and values past the four-bit field (16,
// 0xFFFFFFFF) all take the default.
TEST(FormatHelpersTest, ColourTargetFormatsMapToHostFormats) {
  const struct {
    uint32_t guest;
    RenderFormat host;
  } cases[] = {
      {0, RenderFormat::R8G8B8A8_UNORM},       {1, RenderFormat::R8G8B8A8_UNORM},
      {2, RenderFormat::R16G16B16A16_UNORM},   {3, RenderFormat::R16G16B16A16_FLOAT},
      {4, RenderFormat::R16G16_SNORM},         {5, RenderFormat::R16G16B16A16_SNORM},
      {6, RenderFormat::R16G16_FLOAT},         {7, RenderFormat::R16G16B16A16_FLOAT},
      {8, RenderFormat::R8G8B8A8_UNORM},       {13, RenderFormat::R8G8B8A8_UNORM},
      {14, RenderFormat::R32_FLOAT},           {15, RenderFormat::R32G32_FLOAT},
      {16, RenderFormat::R8G8B8A8_UNORM},      {0xFFFFFFFF, RenderFormat::R8G8B8A8_UNORM},
  };
  for (const auto& c : cases) EXPECT_EQ(HostColorFormat(c.guest), c.host) << c.guest;
}

TEST(FormatHelpersTest, SurfaceFormatsComeFromTheColourInfoWordsFormatField) {
  // The other words carry another format in bits 16-19: only the colour
  // information word's counts.
  const SurfaceInfo r32{15u << 16, 14u << 16 | 0x123, 15u << 16, 15u << 16};
  EXPECT_EQ(SurfaceColorFormat(r32), RenderFormat::R32_FLOAT);
  // 0xFFF0FFFF >> 16 is 0xFFF0, and masking with 15 leaves 0, an RGBA8 code.
  const SurfaceInfo highBits{0, 0xFFF0FFFFu, 0, 0};
  EXPECT_EQ(SurfaceColorFormat(highBits), RenderFormat::R8G8B8A8_UNORM) << "only bits 16-19 count";
  EXPECT_EQ(DepthFormatFor(22), RenderFormat::D32_FLOAT_S8_UINT);
  EXPECT_EQ(DepthFormatFor(23), RenderFormat::D32_FLOAT_S8_UINT);
  // Pins the number behind the enum name, so a renumbering of RenderFormat shows up here.
  EXPECT_EQ(uint32_t(SurfaceFormatFallback()), 33u);
  for (const uint32_t value : {0u, 3u, 7u}) EXPECT_EQ(SurfaceFormatIdentity(r32, value), value);
  EXPECT_EQ(NativeWidth(), 1280u);
}

TEST(AnisotropyTest, TheLevelIsTheSettingsLeadingNumberAndOneForTheGamesOwn) {
  const struct {
    const char* text;
    uint32_t level;
  } cases[] = {{"8x", 8}, {"16x", 16}, {"2x", 2}, {"4x", 4}, {"Game", 1}};
  // "Game" comes last, which leaves the flag at that value for the tests that follow.
  for (const auto& c : cases) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", c.text)) << c.text;
    LatchAnisotropy();
    EXPECT_EQ(AnisotropyLevel(), c.level) << c.text;
  }
}

TEST(AnisotropyTest, OnlyTheListedValuesAreAccepted) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "4x"));
  // The refused value must leave the flag at 4x, which the latch below then picks up.
  EXPECT_FALSE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "3x"));
  LatchAnisotropy();
  EXPECT_EQ(AnisotropyLevel(), 4u);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "Game"));
}

}  // namespace
}  // namespace pavik::gpu
