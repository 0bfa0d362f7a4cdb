/*
 * Checks ConvertVertexStream and HalfToFloat against values worked out by hand. Converted and
 * Direct each build one element, the first for decoding to floats and the second for copying bytes
 * with an endian swap; StreamOf wraps it in a stream, and ConvertOne pushes a single vertex
 * through. Tests that need several elements fill the stream themselves, because StreamOf makes the
 * stride equal to the one element's size. Output buffers mostly start with a filler value, so that
 * bytes left unwritten show up.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/vertex_format/vertex_stream.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;

// Four 32-bit floats make the host size of 16 whatever the guest format holds. Offsets keep their
// defaults, so a stream with several such elements has to set them.
VertexStreamElement Converted(uint32_t format, bool isSigned, bool isInteger, std::array<uint8_t, 4> selectors) {
  VertexStreamElement e;
  e.convert = true;
  e.hostSize = 16;
  e.hostFormat = RenderFormat::R32G32B32A32_FLOAT;
  e.format = format;
  e.isSigned = isSigned;
  e.isInteger = isInteger;
  e.selectors = selectors;
  e.components = 4;
  return e;
}

HostVertexLayout::Stream StreamOf(VertexStreamElement e) {
  HostVertexLayout::Stream s;
  s.used = true;
  s.stride = e.hostSize;
  s.elements = {e};
  return s;
}

// The guest stride is the size of all the words passed, so two words make one vertex of 8 bytes.
// The -99 filler matches no expected value, hence a component the conversion skips fails the
// comparison.
std::vector<float> ConvertOne(const VertexStreamElement& e, std::vector<uint32_t> words, uint32_t endian = 0) {
  const HostVertexLayout::Stream s = StreamOf(e);
  std::vector<float> out(4, -99.0f);
  ConvertVertexStream(s, reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 1, endian,
                      reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

// Each output takes the decoded component of the same index. Other selectors in the cases give
// constants: 4 yields 0, 5 yields 1, and 6 and 7 yield 0.
constexpr std::array<uint8_t, 4> kNatural{0, 1, 2, 3};

struct DecodeCase {
  const char* name;
  VertexStreamElement element;
  std::vector<uint32_t> words;
  std::vector<float> expected;
};

TEST(ConvertVertexStreamTest, DecodesConvertedElements) {
  // Components are taken from the low bits up. 0xFF800000 holds 0, 0, 128, 255, which the reversed
  // selectors turn into 1, 128/255, 0, 0. The most negative signed value is clamped: -128/127
  // becomes -1, and the two-bit field 10b is -2 signed but 2/3 unsigned. Components the format
  // lacks read as 0, or 1 for w. The halves case sets both the signed and integer flags and still
  // expects plain float values.
  const DecodeCase cases[] = {
      {"8_8_8_8 WZYX", Converted(6, false, false, {3, 2, 1, 0}), {0xFF800000}, {1.0f, 128.0f / 255.0f, 0.0f, 0.0f}},
      {"8_8_8_8 signed -128", Converted(6, true, false, kNatural), {0x00000080}, {-1.0f, 0.0f, 0.0f, 0.0f}},
      {"8_8_8_8 signed integer", Converted(6, true, true, kNatural), {0x7F0180FF}, {-1.0f, -128.0f, 1.0f, 127.0f}},
      {"2_10_10_10 signed w", Converted(7, true, false, kNatural), {0x80000000}, {0.0f, 0.0f, 0.0f, -1.0f}},
      {"2_10_10_10 unsigned w", Converted(7, false, false, kNatural), {0x80000000}, {0.0f, 0.0f, 0.0f, 2.0f / 3.0f}},
      {"2_10_10_10 integer w", Converted(7, false, true, kNatural), {0x80000000}, {0.0f, 0.0f, 0.0f, 2.0f}},
      {"10_11_11", Converted(16, false, false, kNatural), {0xFFC007FF}, {1.0f, 0.0f, 1.0f, 1.0f}},
      {"11_11_10 signed", Converted(17, true, false, kNatural), {0x000001FF}, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"16_16_16_16 signed", Converted(26, true, false, kNatural), {0x80007FFF, 0x00000001},
       {1.0f, -1.0f, 1.0f / 32767.0f, 0.0f}},
      {"32 unsigned", Converted(33, false, false, kNatural), {0x80000000}, {0.5f, 0.0f, 0.0f, 1.0f}},
      {"32_32 signed", Converted(34, true, false, kNatural), {0x80000000, 0xC0000000}, {-1.0f, -0.5f, 0.0f, 1.0f}},
      {"32_32_32_32 signed integer", Converted(35, true, true, kNatural), {0xFFFFFFFF, 2, 3, 4}, {-1.0f, 2.0f, 3.0f, 4.0f}},
      {"16_16 halves", Converted(31, true, true, kNatural), {0x3C00C000}, {-2.0f, 1.0f, 0.0f, 1.0f}},
      {"32_32_FLOAT X001", Converted(37, false, false, {0, 4, 4, 5}), {std::bit_cast<uint32_t>(2.5f), 0},
       {2.5f, 0.0f, 0.0f, 1.0f}},
      {"selector 7", Converted(37, false, false, {0, 7, 6, 5}), {std::bit_cast<uint32_t>(2.5f), 0},
       {2.5f, 0.0f, 0.0f, 1.0f}},
      {"32_32_32_FLOAT", Converted(57, false, false, kNatural),
       {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(3.0f)},
       {1.0f, 2.0f, 3.0f, 1.0f}},
  };
  for (const DecodeCase& c : cases) {
    // The vectors are compared exactly, so an expected value must be the very float the decoder
    // yields; the name tells which row failed.
    EXPECT_EQ(ConvertOne(c.element, c.words), c.expected) << c.name;
  }
}

// In memory the word is the bytes 1, 2, 3, 4. Mode 0 keeps them, mode 1 swaps the bytes within
// each half, mode 2 reverses all four, and mode 3 exchanges the halves.
TEST(ConvertVertexStreamTest, ReadsWordsInTheEndianMode) {
  const VertexStreamElement e = Converted(6, false, true, kNatural);
  EXPECT_EQ(ConvertOne(e, {0x04030201}, 0), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(ConvertOne(e, {0x04030201}, 1), (std::vector<float>{2, 1, 4, 3}));
  EXPECT_EQ(ConvertOne(e, {0x04030201}, 2), (std::vector<float>{4, 3, 2, 1}));
  EXPECT_EQ(ConvertOne(e, {0x04030201}, 3), (std::vector<float>{3, 4, 1, 2}));
}

TEST(HalfToFloatTest, ConvertsExactly) {
  EXPECT_EQ(HalfToFloat(0x7C00), INFINITY);
  // Negative zero compares equal to zero, so the sign bit needs its own check.
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)) && HalfToFloat(0x8000) == 0.0f);
  EXPECT_EQ(HalfToFloat(0x0001), 0x1p-24f);
  // 0x3555 has exponent 13 and mantissa 0x155: 2^(13-15) times 1 + 0x155/1024, which is
  // 0x1.554p-2.
  EXPECT_EQ(HalfToFloat(0x3555), 0x1.554p-2f);
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
  // A NaN equals nothing, so the bits are compared: mantissa 0x201 moves up 13 places to 0x402000
  // below the all-ones exponent.
  EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x7E01)), 0x7FC02000u);
}

VertexStreamElement Direct(RenderFormat format, uint32_t guestOffset, uint32_t hostSize, bool swapHalves = false) {
  VertexStreamElement e;
  e.hostFormat = format;
  e.guestOffset = guestOffset;
  e.hostSize = hostSize;
  e.swapHalves = swapHalves;
  e.format = 38;
  e.selectors = kNatural;
  return e;
}

// Both strides are 16 and the element fills the whole vertex, so no guest byte is left out. Mode 2
// still reverses each word: the first output byte is 4, the fourth input byte.
TEST(ConvertVertexStreamTest, CopiesAWholeStreamWhenTheLayoutsAgree) {
  const HostVertexLayout::Stream s = StreamOf(Direct(RenderFormat::R32G32B32A32_FLOAT, 0, 16));
  const std::vector<uint8_t> in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  std::vector<uint8_t> out(32, 0);
  ConvertVertexStream(s, in.data(), 16, 2, 2, out.data());
  for (size_t word = 0; word < 8; ++word) {
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out[4 * word + i], in[4 * word + 3 - i]);
  }
}

// The guest stride of 20 leaves 4 bytes after each 16-byte element. The second vertex must
// therefore come from byte 20 and land at byte 16.
TEST(ConvertVertexStreamTest, SkipsExtraGuestBytesElementWise) {
  const HostVertexLayout::Stream s = StreamOf(Direct(RenderFormat::R32G32B32A32_FLOAT, 0, 16));
  std::vector<uint8_t> in(40);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i);
  std::vector<uint8_t> out(32, 0xEE);
  ConvertVertexStream(s, in.data(), 20, 2, 0, out.data());
  EXPECT_EQ(0, std::memcmp(out.data(), in.data(), 16));
  EXPECT_EQ(0, std::memcmp(out.data() + 16, in.data() + 20, 16));
}

TEST(ConvertVertexStreamTest, FoldedPairsAddTheHalfExchange) {
  // Mode 2 with swapHalves copies with mode 1: bytes exchanged within each half.
  const HostVertexLayout::Stream s = StreamOf(Direct(RenderFormat::R16G16_UNORM, 0, 4, true));
  const uint8_t in[4] = {1, 2, 3, 4};
  uint8_t out[4] = {};
  // Reversing 1, 2, 3, 4 gives 4, 3, 2, 1, and exchanging the halves of that gives 2, 1, 4, 3.
  ConvertVertexStream(s, in, 4, 1, 2, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 4);
  EXPECT_EQ(out[3], 3);
}

// The first call has a vertex but no elements, the second an element but no vertices; either way
// the filler must survive.
TEST(ConvertVertexStreamTest, WritesNothingWithoutVerticesOrElements) {
  const HostVertexLayout::Stream empty;
  const HostVertexLayout::Stream s = StreamOf(Converted(6, false, false, kNatural));
  const uint32_t word = 0x01020304;
  std::vector<uint8_t> out(16, 0xEE);
  ConvertVertexStream(empty, reinterpret_cast<const uint8_t*>(&word), 4, 1, 0, out.data());
  ConvertVertexStream(s, reinterpret_cast<const uint8_t*>(&word), 4, 0, 0, out.data());
  EXPECT_EQ(out, std::vector<uint8_t>(16, 0xEE));
}

TEST(ConvertVertexStreamTest, AVertexWiderThanABlockIsABlockOfItsOwn) {
  // Host stride 16400 is above the 16384 bytes of a block: B = max(1, 16384 /
  // 16400) = 1, and each vertex is assembled whole.
  VertexStreamElement last = Direct(RenderFormat::R32_FLOAT, 4, 4);
  // 16396 + 4 = 16400, so this element ends exactly at the host stride.
  last.hostOffset = 16396;
  HostVertexLayout::Stream s;
  s.used = true;
  s.elements = {Direct(RenderFormat::R32_FLOAT, 0, 4), last};
  s.stride = 16400;
  const uint8_t in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<uint8_t> out(2 * 16400, 0xEE);
  ConvertVertexStream(s, in, 8, 2, 2, out.data());
  const uint8_t first[4] = {4, 3, 2, 1};
  const uint8_t second[4] = {8, 7, 6, 5};
  const uint8_t third[4] = {12, 11, 10, 9};
  const uint8_t fourth[4] = {16, 15, 14, 13};
  EXPECT_EQ(0, std::memcmp(out.data(), first, 4));
  EXPECT_EQ(0, std::memcmp(out.data() + 16396, second, 4));
  EXPECT_EQ(0, std::memcmp(out.data() + 16400, third, 4));
  EXPECT_EQ(0, std::memcmp(out.data() + 32796, fourth, 4));
}

TEST(ConvertVertexStreamTest, LargeStreamsConvertAcrossBlocks) {
  // Stride 48 gives blocks of 341 vertices: 1000 vertices span three blocks.
  HostVertexLayout::Stream s;
  for (uint32_t i = 0; i < 3; ++i) {
    VertexStreamElement e = Converted(6, false, true, kNatural);
    // Each element reads 4 guest bytes and writes 16 host bytes, so a vertex grows from 12 bytes
    // to 48.
    e.guestOffset = 4 * i;
    e.hostOffset = 16 * i;
    s.elements.push_back(e);
  }
  s.stride = 48;
  constexpr uint32_t kCount = 1000;
  std::vector<uint8_t> in(kCount * 12);
  // An odd factor makes the pattern repeat only after 256 bytes. A second block that wrongly
  // restarted at byte 0 instead of 341 * 12 = 4092 would read 0 where 132 is expected.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 31);
  std::vector<float> out(kCount * 12, -1.0f);
  ConvertVertexStream(s, in.data(), 12, kCount, 0, reinterpret_cast<uint8_t*>(out.data()));
  for (uint32_t v = 0; v < kCount; ++v) {
    for (uint32_t i = 0; i < 12; ++i) {
      // ASSERT stops at the first mismatch instead of reporting up to 12000 of them.
      ASSERT_EQ(out[v * 12 + i], float(in[v * 12 + i])) << "vertex " << v;
    }
  }
}

}  // namespace
}  // namespace pavik::gpu
