#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;
using C = TexelConversion;

struct FormatCase {
  uint32_t format;
  bool isSigned;
  RenderFormat host;
  TexelConversion conversion;
  uint8_t blockSize, guestBytes, hostBytes;
};

TEST(TextureFormatInfoTest, MapsGuestFormatsToHostFormats) {
  const FormatCase cases[] = {
      {2, false, RenderFormat::R8_UNORM, C::kCopy, 1, 1, 1},
      {8, true, RenderFormat::R8_SNORM, C::kCopy, 1, 1, 1},
      {3, false, RenderFormat::R8G8B8A8_UNORM, C::k1555, 1, 2, 4},
      {4, true, RenderFormat::R8G8B8A8_UNORM, C::k565, 1, 2, 4},
      {6, false, RenderFormat::R8G8B8A8_UNORM, C::kCopy, 1, 4, 4},
      {50, true, RenderFormat::R8G8B8A8_SNORM, C::kCopy, 1, 4, 4},
      {54, false, RenderFormat::R16G16B16A16_UNORM, C::k2_10_10_10, 1, 4, 8},
      {10, true, RenderFormat::R8G8_SNORM, C::kCopy, 1, 2, 2},
      {15, false, RenderFormat::R8G8B8A8_UNORM, C::k4444, 1, 2, 4},
      {16, false, RenderFormat::R16G16B16A16_UNORM, C::k10_11_11, 1, 4, 8},
      {56, false, RenderFormat::R16G16B16A16_UNORM, C::k11_11_10, 1, 4, 8},
      {18, true, RenderFormat::BC1_UNORM, C::kCopy, 4, 8, 8},
      {52, false, RenderFormat::BC2_UNORM, C::kCopy, 4, 16, 16},
      {20, false, RenderFormat::BC3_UNORM, C::kCopy, 4, 16, 16},
      {23, false, RenderFormat::R32_FLOAT, C::kDepth24, 1, 4, 4},
      {27, true, RenderFormat::R16_SNORM, C::kCopy, 1, 2, 2},
      {25, true, RenderFormat::R16G16_SNORM, C::kCopy, 1, 4, 4},
      {29, false, RenderFormat::R16G16B16A16_UNORM, C::kCopy, 1, 8, 8},
      {30, true, RenderFormat::R16_FLOAT, C::kCopy, 1, 2, 2},
      {31, false, RenderFormat::R16G16_FLOAT, C::kCopy, 1, 4, 4},
      {32, false, RenderFormat::R16G16B16A16_FLOAT, C::kCopy, 1, 8, 8},
      {36, false, RenderFormat::R32_FLOAT, C::kCopy, 1, 4, 4},
      {37, false, RenderFormat::R32G32_FLOAT, C::kCopy, 1, 8, 8},
      {38, false, RenderFormat::R32G32B32A32_FLOAT, C::kCopy, 1, 16, 16},
      {49, false, RenderFormat::BC5_UNORM, C::kCopy, 4, 16, 16},
      {59, false, RenderFormat::BC4_UNORM, C::kCopy, 4, 8, 8},
      {60, false, RenderFormat::R8G8_UNORM, C::kCtx1, 4, 8, 32},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " signed " << c.isSigned);
    const TextureFormat info = TextureFormatInfo(c.format, c.isSigned);
    EXPECT_EQ(info.hostFormat, c.host);
    EXPECT_EQ(info.conversion, c.conversion);
    EXPECT_EQ(info.blockSize, c.blockSize);
    EXPECT_EQ(info.guestBytesPerBlock, c.guestBytes);
    EXPECT_EQ(info.hostBytesPerBlock, c.hostBytes);
    EXPECT_EQ(info.decodesBlocks, c.format == 60);
    EXPECT_EQ(info.copiedAsBlocks, c.blockSize == 4 && c.format != 60);
  }
}

TEST(TextureFormatInfoTest, UnsupportedFormatsHaveNoHostFormat) {
  for (uint32_t format : {0u, 1u, 5u, 11u, 21u, 33u, 57u, 63u, 64u}) {
    EXPECT_EQ(TextureFormatInfo(format, false).hostFormat, RenderFormat::UNKNOWN) << format;
  }
}

TEST(CopyWithEndianSwapTest, SwapsByMode) {
  const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
  const struct {
    uint32_t mode;
    uint8_t expected[6];
  } cases[] = {{0, {1, 2, 3, 4, 5, 6}}, {1, {2, 1, 4, 3, 6, 5}}, {2, {4, 3, 2, 1, 5, 6}}, {3, {3, 4, 1, 2, 5, 6}}};
  for (const auto& c : cases) {
    uint8_t out[6] = {};
    CopyWithEndianSwap(c.mode, in, out, sizeof(in));
    EXPECT_EQ(0, std::memcmp(out, c.expected, 6)) << "mode " << c.mode;
    uint8_t inPlace[6];
    std::memcpy(inPlace, in, 6);
    CopyWithEndianSwap(c.mode, inPlace, inPlace, 6);
    EXPECT_EQ(0, std::memcmp(inPlace, c.expected, 6)) << "in place, mode " << c.mode;
  }
}

template <typename T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

TEST(ConvertPacked16Test, ExpandsPackedTexels) {
  const struct {
    TexelConversion kind;
    std::vector<uint8_t> in;
    std::vector<uint8_t> expected;
  } cases[] = {
      {C::k565, Bytes<uint16_t>({0xFFFF, 0x0000, 0x0010}), {255, 255, 255, 255, 0, 0, 0, 255, 132, 0, 0, 255}},
      {C::k1555, Bytes<uint16_t>({0x801F, 0x7C00}), {255, 0, 0, 255, 0, 0, 255, 0}},
      {C::k4444, Bytes<uint16_t>({0xF5A0}), {0x00, 0xAA, 0x55, 0xFF}},
      {C::k2_10_10_10, Bytes<uint32_t>({0xC00003FF}), Bytes<uint16_t>({0xFFFF, 0, 0, 0xFFFF})},
      {C::k10_11_11, Bytes<uint32_t>({0xFFC00000}), Bytes<uint16_t>({0, 0, 0xFFFF, 0xFFFF})},
      {C::k11_11_10, Bytes<uint32_t>({0x000003FF}), Bytes<uint16_t>({0xFFFF, 0, 0, 0xFFFF})},
      {C::kDepth24, Bytes<uint32_t>({0xFFFFFF00, 0x00000012}), Bytes<float>({1.0f, 0.0f})},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out(c.expected.size());
    const uint32_t texels = uint32_t(c.in.size() / (c.kind <= C::k4444 ? 2 : 4));
    ConvertPacked16(c.kind, c.in.data(), out.data(), texels);
    EXPECT_EQ(out, c.expected) << "kind " << int(c.kind);
  }
}

TEST(ConvertTexelBlocksTest, DecodesTwoChannelBlocksIntoFourRows) {
  // Endpoints (0, 30) and (90, 60); texel i of the block takes index i % 4.
  uint32_t indices = 0;
  for (uint32_t i = 0; i < 16; ++i) indices |= (i % 4) << (2 * i);
  uint8_t block[8] = {0, 30, 90, 60};
  std::memcpy(block + 4, &indices, 4);
  constexpr uint32_t kPitch = 20;
  std::vector<uint8_t> out(4 * kPitch, 0xEE);
  ConvertTexelBlocks(C::kCtx1, block, out.data(), 1, kPitch);
  const uint8_t palette[4][2] = {{0, 30}, {90, 60}, {30, 40}, {60, 50}};
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(out[y * kPitch + 2 * x], palette[x][0]);
      EXPECT_EQ(out[y * kPitch + 2 * x + 1], palette[x][1]);
    }
    EXPECT_EQ(out[y * kPitch + 8], 0xEE) << "past the block";
  }
}

}  // namespace
}  // namespace pavik::gpu
