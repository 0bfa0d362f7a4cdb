/*
 * Checks the path of a guest texture into host memory: the lookup of a host format and conversion,
 * the endian swap, the widening of packed texels and the decoding of two-channel blocks. Small
 * cases with worked values pin down the bit layouts. Larger runs then compare the bulk paths with
 * a unit-by-unit or texel-by-texel result, so a fast path cannot drift from the simple rule.
 * Output buffers are often filled with a marker byte first, so that writes outside the expected
 * range show up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;
using C = TexelConversion;

// One expected row of the format table. Sizes are per block, and a format that is not block
// compressed has a block size of 1, which makes them sizes per texel.
struct FormatCase {
  uint32_t format;
  bool isSigned;
  RenderFormat host;
  TexelConversion conversion;
  uint8_t blockSize, guestBytes, hostBytes;
};

// The signed flag changes the host format just where a signed one is used: 8 signed becomes
// R8_SNORM, while 4 and 18 stay UNORM. Packed 16-bit texels grow from 2 to 4 bytes, and the 10 and
// 11-bit layouts from 4 to 8, since their channels need more than 8 bits.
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
    // Format 60 is the one block format here that is unpacked to texels: 8 guest bytes become 16
    // texels of 2 bytes, hence 32. The other 4x4 formats keep their blocks, so the two flags must
    // not both be set.
    EXPECT_EQ(info.decodesBlocks, c.format == 60);
    EXPECT_EQ(info.copiedAsBlocks, c.blockSize == 4 && c.format != 60);
  }
}

// UNKNOWN is how a caller learns that a format has no mapping, so these numbers must return it and
// not a near match.
TEST(TextureFormatInfoTest, UnsupportedFormatsHaveNoHostFormat) {
  for (uint32_t format : {0u, 1u, 5u, 11u, 21u, 33u, 57u, 63u, 64u}) {
    EXPECT_EQ(TextureFormatInfo(format, false).hostFormat, RenderFormat::UNKNOWN) << format;
  }
}

// Mode 1 swaps the bytes of 16-bit units, mode 2 reverses 32-bit units and mode 3 exchanges the
// halves of 32-bit units. Six bytes hold one 32-bit unit and a tail of two, which keeps the zeros
// of the output buffer. Mode 6 acts as 6 & 3 = 2.
TEST(CopyWithEndianSwapTest, SwapsWholeUnitsAndLeavesAShortTailUnwritten) {
  const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
  const struct {
    uint32_t mode;
    uint8_t expected[6];
  } cases[] = {{0, {1, 2, 3, 4, 5, 6}}, {1, {2, 1, 4, 3, 6, 5}}, {2, {4, 3, 2, 1, 0, 0}}, {3, {3, 4, 1, 2, 0, 0}},
               {6, {4, 3, 2, 1, 0, 0}}};  // only the low two bits count
  for (const auto& c : cases) {
    uint8_t out[6] = {};
    CopyWithEndianSwap(c.mode, in, out, sizeof(in));
    EXPECT_EQ(0, std::memcmp(out, c.expected, 6)) << "mode " << c.mode;
  }
  uint8_t out[4] = {9, 9, 9, 9};
  CopyWithEndianSwap(2, in, out, 3);
  EXPECT_EQ(out[0], 9) << "shorter than one unit: nothing";
}

// Long runs go through the 32-byte path; every byte must land where the
// unit-by-unit swap puts it, also in place and at odd alignments.
TEST(CopyWithEndianSwapTest, LongRunsMatchTheUnitRule) {
  // The odd size gives lengths of 203, 202 and 200 for the three starts, so 32-bit units leave
  // tails of 3, 2 and 0 bytes after the 32-byte steps.
  std::vector<uint8_t> in(203);
  // A step of 7 does not repeat a value within 256 bytes, so all 203 differ and a misplaced byte
  // cannot go unnoticed.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7 + 3);
  for (uint32_t mode = 1; mode < 4; ++mode) {
    for (size_t start : {size_t{0}, size_t{1}, size_t{3}}) {
      const size_t length = in.size() - start;
      const size_t unit = mode == 1 ? 2 : 4;
      std::vector<uint8_t> expected(length, 0xEE);
      for (size_t u = 0; u + unit <= length; u += unit) {
        for (size_t b = 0; b < unit; ++b) {
          // b ^ 2 exchanges the halves and keeps the order within them: 0, 1, 2, 3 read from 2, 3,
          // 0, 1. The other modes read the unit backwards.
          const size_t from = mode == 3 ? (b ^ 2) : (unit - 1 - b);
          expected[u + b] = in[start + u + from];
        }
      }
      std::vector<uint8_t> out(length, 0xEE);
      CopyWithEndianSwap(mode, in.data() + start, out.data(), length);
      EXPECT_EQ(out, expected) << "mode " << mode << " start " << start;
      std::vector<uint8_t> inPlace(in.begin() + long(start), in.end());
      CopyWithEndianSwap(mode, inPlace.data(), inPlace.data(), length);
      // The tail is not written, so in place it still holds the source bytes rather than the 0xEE
      // of a separate buffer. For 203 bytes in mode 2 these are bytes 200 to 202.
      for (size_t i = length - length % unit; i < length; ++i) expected[i] = in[start + i];
      EXPECT_EQ(inPlace, expected) << "in place, mode " << mode << " start " << start;
    }
  }
}

// Lays out values in the host's byte order, which is what the converter reads: texels reach it
// after the endian swap.
template <typename T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// The lowest bits hold red, and each field is scaled so that its maximum becomes the maximum of
// the output. In 565 a red of 16 out of 31 gives 132; in 4444 the digit A gives 0xAA; a 2-bit
// alpha of 1 gives 65535 / 3 = 21845; a green of 1 out of 2047 gives 32. Layouts without alpha
// come out opaque. Depth uses the upper 24 bits, so 0x000000FF is 0.0.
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
      {C::k2_10_10_10, Bytes<uint32_t>({0xFFFFFFFF, 0x40000000}),
       Bytes<uint16_t>({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 21845})},
      {C::k11_11_10, Bytes<uint32_t>({0xFFC00000, 0x000007FF}), Bytes<uint16_t>({0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF})},
      {C::k10_11_11, Bytes<uint32_t>({0xFFE00000, 0x000003FF}), Bytes<uint16_t>({0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF})},
      {C::k10_11_11, Bytes<uint32_t>({0x00000400}), Bytes<uint16_t>({0, 32, 0, 0xFFFF})},
      {C::kDepth24, Bytes<uint32_t>({0xFFFFFF00, 0x000000FF}), Bytes<float>({1.0f, 0.0f})},
      {C::k565, Bytes<uint16_t>({0x0000}), {0, 0, 0, 255}},
      {C::k1555, Bytes<uint16_t>({0x8000}), {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out(c.expected.size());
    // Relies on the order of the enumerators: of the kinds used here, those up to k4444 read 2
    // bytes per texel and the later ones 4. A new kind has to be placed accordingly.
    const uint32_t texels = uint32_t(c.in.size() / (c.kind <= C::k4444 ? 2 : 4));
    ConvertPacked16(c.kind, c.in.data(), out.data(), texels);
    EXPECT_EQ(out, c.expected) << "kind " << int(c.kind);
  }
}

// Whole rows convert eight texels at a time; every texel must come out as
// it does alone. Every 16-bit value, and a spread of 32-bit ones with the
// field edges.
TEST(ConvertPacked16Test, RowsGiveTheSameTexelsAsSingleTexels) {
  // One more than the 65536 possible values: the last wraps to 0 and leaves a single texel after
  // the groups of eight. The 20003 wide values below leave three.
  std::vector<uint8_t> in16(65537 * 2);
  for (uint32_t v = 0; v < 65537; ++v) {
    const uint16_t value = uint16_t(v);
    std::memcpy(in16.data() + 2 * v, &value, 2);
  }
  std::vector<uint8_t> in32;
  uint32_t x = 12345;
  for (uint32_t i = 0; i < 20003; ++i) {
    // A fixed start value and unsigned wraparound give the same sequence on each run, so a failing
    // texel index can be reproduced.
    x = x * 1664525u + 1013904223u;
    // Whole fields set or cleared, where rounding and masking errors show first. They replace the
    // first eight values and so fill the first group of eight.
    const uint32_t edges[] = {0, 0xFFFFFFFFu, 0x3FF, 0x7FF, 0xFFC00000u, 0xFFE00000u, 0x40000000u, 0x000FFC00u};
    const uint32_t value = i < 8 ? edges[i] : x;
    in32.insert(in32.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4);
  }
  for (TexelConversion kind : {C::k565, C::k1555, C::k4444, C::k2_10_10_10, C::k11_11_10, C::k10_11_11, C::kDepth24}) {
    const bool narrow = kind <= C::k4444;
    const std::vector<uint8_t>& in = narrow ? in16 : in32;
    const uint32_t inSize = narrow ? 2 : 4;
    // The condition groups as (depth or narrow) ? 4 : 8. Four bytes are one float or four 8-bit
    // channels, eight are four 16-bit channels.
    const uint32_t outSize = kind == C::kDepth24 || narrow ? 4 : 8;
    const uint32_t count = uint32_t(in.size() / inSize);
    std::vector<uint8_t> row(size_t(count) * outSize), single(outSize);
    ConvertPacked16(kind, in.data(), row.data(), count);
    uint32_t mismatches = 0;
    // Stops after four mismatches, as a broken kind could otherwise report tens of thousands of
    // texels.
    for (uint32_t i = 0; i < count && mismatches < 4; ++i) {
      ConvertPacked16(kind, in.data() + size_t(i) * inSize, single.data(), 1);
      if (std::memcmp(single.data(), row.data() + size_t(i) * outSize, outSize) != 0) {
        ADD_FAILURE() << "kind " << int(kind) << " texel " << i;
        ++mismatches;
      }
    }
  }
}

TEST(ConvertTexelBlocksTest, DecodesTwoChannelBlocksIntoFourRows) {
  // Endpoints E0 = (b1, b0) = (30, 0) and E1 = (b3, b2) = (60, 90); row r of
  // the block in byte 4 + r, texel j in bits 2j and 2j + 1 (index j here).
  const uint8_t blocks[16] = {0, 30, 90, 60, 0xE4, 0xE4, 0xE4, 0xE4, 10, 20, 30, 40, 0, 0, 0, 0x55};
  // Two blocks fill 16 bytes of a row, so a pitch of 20 leaves 4 bytes that must keep the marker.
  // It also catches code that takes the row width for the pitch.
  constexpr uint32_t kPitch = 20;
  std::vector<uint8_t> out(4 * kPitch, 0xEE);
  ConvertTexelBlocks(C::kCtx1, blocks, out.data(), 2, kPitch);
  // E2 = (168 E0 + 88 E1 + 128) >> 8 and E3 = (88 E0 + 168 E1 + 128) >> 8.
  const uint8_t palette[4][2] = {{30, 0}, {60, 90}, {40, 31}, {50, 59}};
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(out[y * kPitch + 2 * x], palette[x][0]) << y << "," << x;
      EXPECT_EQ(out[y * kPitch + 2 * x + 1], palette[x][1]) << y << "," << x;
    }
    EXPECT_EQ(out[y * kPitch + 16], 0xEE) << "past the second block";
  }
  // The second block: every texel of rows 0-2 is E0, row 3 is E1.
  EXPECT_EQ(out[8], 20);
  EXPECT_EQ(out[9], 10);
  EXPECT_EQ(out[3 * kPitch + 8], 40);
  EXPECT_EQ(out[3 * kPitch + 9], 30);
}

// A kind that is not block decoding must leave the output as it was, not fall back to copying. The
// buffer has room for four rows of 8 bytes, so a stray decode would be seen here.
TEST(ConvertTexelBlocksTest, OtherKindsDoNothing) {
  const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[32];
  std::memset(out, 0xEE, sizeof(out));
  ConvertTexelBlocks(C::kCopy, block, out, 1, 8);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
}

}  // namespace
}  // namespace pavik::gpu
