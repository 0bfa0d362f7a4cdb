/*
 * Checks the steps that guest indices pass through on their way to the host: finding the readable
 * bytes of an index buffer, bounding a draw's span in them, converting width and byte order,
 * taking the minimum and maximum, expanding primitive types the host lacks, and writing rebased
 * output. Most steps are tested alone on plain host vectors, from tables whose row name is printed
 * on failure. The guest buffer tests need a fixture with guest memory. ExpandIndices works in
 * place on one shared scratch list, so its test fills that list before calling it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "guest_data.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/geometry/index_data.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu {
namespace {

// Counting from 10 rather than 0 tells index values from positions: an expansion that wrote
// positions would not match.
std::vector<uint32_t> Iota(uint32_t n) {
  std::vector<uint32_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = 10 + i;
  return v;
}

struct ExpansionCase {
  const char* name;
  uint32_t type;
  uint32_t count;
  std::vector<uint32_t> expected;
};

TEST(IndexExpansionTest, RewritesTheTypesTheHostLacks) {
  const ExpansionCase cases[] = {
      {"quad list of 7 keeps one whole quad", kPrimQuadList, 7, {10, 11, 12, 10, 12, 13}},
      {"quad list of 8", kPrimQuadList, 8, {10, 11, 12, 10, 12, 13, 14, 15, 16, 14, 16, 17}},
      {"quad list of 3 is empty", kPrimQuadList, 3, {}},
      {"fan of 2 is empty", kPrimTriangleFan, 2, {}},
      {"fan of 5", kPrimTriangleFan, 5, {10, 11, 12, 10, 12, 13, 10, 13, 14}},
      {"line loop closes back to its first vertex", kPrimLineLoop, 4, {10, 11, 12, 13, 10}},
      {"line loop of 2 draws there and back", kPrimLineLoop, 2, {10, 11, 10}},
      {"line loop of 1 stays a single index", kPrimLineLoop, 1, {10}},
      {"triangle list unchanged", 4, 4, {10, 11, 12, 13}},
      {"line strip unchanged", 3, 3, {10, 11, 12}},
  };
  for (const ExpansionCase& c : cases) {
    // The leftover 99 shows that the output is replaced, not appended to, even when the result is
    // empty.
    std::vector<uint32_t> out{99};
    ExpandIndexList(c.type, Iota(c.count), out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(IndexExpansionTest, ExpandIndicesRewritesTheScratchOnlyForFansQuadsAndLoops) {
  IndexScratch() = Iota(5);
  ExpandIndices(4);
  EXPECT_EQ(IndexScratch(), Iota(5));
  ExpandIndices(kPrimTriangleFan);
  // A fan of n indices gives n - 2 triangles, so 5 indices become 3 * 3 = 9.
  EXPECT_EQ(IndexScratch().size(), 9u);
  IndexScratch() = Iota(3);
  ExpandIndices(kPrimLineLoop);
  EXPECT_EQ(IndexScratch(), (std::vector<uint32_t>{10, 11, 12, 10}));
}

struct ConversionCase {
  const char* name;
  bool wide;
  uint32_t endian;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> expected;
};

TEST(IndexConversionTest, GuestIndexFormatsAndEndianModes) {
  const ConversionCase cases[] = {
      {"16-bit as stored", false, 0, {0x01, 0x02, 0x03, 0x04}, {0x0201, 0x0403}},
      {"16-bit 8-in-16", false, 1, {0x01, 0x02, 0x03, 0x04}, {0x0102, 0x0304}},
      {"16-bit 8-in-32 swaps each index", false, 2, {0x01, 0x02, 0x03, 0x04}, {0x0102, 0x0304}},
      {"16-bit 16-in-32 as stored", false, 3, {0x01, 0x02, 0x03, 0x04}, {0x0201, 0x0403}},
      {"32-bit as stored", true, 0, {0x01, 0x02, 0x03, 0x04}, {0x04030201}},
      {"32-bit 8-in-16", true, 1, {0x01, 0x02, 0x03, 0x04}, {0x03040102}},
      {"32-bit 8-in-32", true, 2, {0x01, 0x02, 0x03, 0x04}, {0x01020304}},
      {"32-bit 16-in-32", true, 3, {0x01, 0x02, 0x03, 0x04}, {0x02010403}},
  };
  for (const ConversionCase& c : cases) {
    std::vector<uint32_t> out;
    // The four bytes of a row hold two 16-bit indices or one 32-bit index.
    const uint32_t count = static_cast<uint32_t>(c.bytes.size() / (c.wide ? 4 : 2));
    ConvertGuestIndices(c.bytes.data(), count, c.wide, c.endian, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(IndexConversionTest, MinimumAndMaximumAreUnsigned) {
  struct Case {
    const char* what;
    std::vector<uint32_t> indices;
    uint32_t minimum;
    uint32_t maximum;
  };
  std::vector<uint32_t> long_run(19, 0x80000001u);  // eight at a time and a tail
  // Nineteen words are two groups of eight and a tail of three; positions 5 and 11 put the
  // extremes in different groups. A signed comparison would call 0x7FFFFFFF the largest value and
  // 0x80000001 the smallest.
  long_run[5] = 0x7FFFFFFFu;
  long_run[11] = 0xFFFFFFFFu;
  std::vector<uint32_t> tail_extremes(17, 500);
  // Position 16 is the single word left after two groups of eight, so the minimum 0 is found only
  // if the tail counts as well.
  tail_extremes[16] = 0;
  tail_extremes[0] = 0x80000000u;
  const Case cases[] = {
      {"short", {7, 0xFFFFFFF0u, 3, 9}, 3, 0xFFFFFFF0u},
      {"a word with the top bit among eight at a time", long_run, 0x7FFFFFFFu, 0xFFFFFFFFu},
      {"extremes in the tail and the first word", tail_extremes, 0, 0x80000000u},
      {"all equal", std::vector<uint32_t>(16, 42), 42, 42},
  };
  for (const Case& c : cases) {
    // No row expects 1, so a result that was left alone, or merged with the value passed in, shows
    // up.
    uint32_t lo = 1, hi = 1;
    IndexMinMax(c.indices.data(), c.indices.size(), lo, hi);
    EXPECT_EQ(lo, c.minimum) << c.what;
    EXPECT_EQ(hi, c.maximum) << c.what;
  }
}

TEST(IndexConversionTest, HostIndexWidthLeavesTheStripCutValueOutOf16BitData) {
  // 65535 is 0xFFFF, which cuts a strip in 16-bit data, so a largest offset of 65535 already needs
  // 32-bit indices.
  EXPECT_FALSE(HostIndicesWide(65534));
  EXPECT_TRUE(HostIndicesWide(65535));
  std::vector<uint8_t> out(4);
  // The base is subtracted before narrowing: 65634 does not fit 16 bits, but 65634 - 100 = 65534
  // does.
  WriteRebasedIndices({100, 65634}, 100, false, out.data());
  uint16_t v[2];
  std::memcpy(v, out.data(), 4);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 65534);
}

TEST(IndexSpanTest, ReadsStayInsideTheBuffer) {
  const uint8_t data[16] = {};
  GuestIndexBuffer buffer;
  buffer.data = data;
  buffer.bytes = 16;
  // The start counts indices, not bytes. With 4-byte indices, start 2 and count 3 end at byte 20
  // of 16, while start 1 and count 3 end exactly at 16 and are allowed.
  EXPECT_EQ(IndexSpan(buffer, 0, 8, 2), data);
  EXPECT_EQ(IndexSpan(buffer, 2, 3, 4), nullptr) << "ends 4 bytes past the data";
  EXPECT_EQ(IndexSpan(buffer, 1, 3, 4), data + 4);
  // In 32 bits the start would become byte 0xFFFFFFFC and the end would wrap to 4, which looks as
  // if it were inside the buffer.
  EXPECT_EQ(IndexSpan(buffer, 0xFFFFFFFFu, 2, 4), nullptr) << "no 32-bit wrap";
}

class GuestIndexBufferTest : public xrt::testkit::GuestTest {};

TEST_F(GuestIndexBufferTest, ReadableBytesEndAtTheDataSizeAndTheAddressRange) {
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t size;
    uint64_t bytes;
  } cases[] = {
      {"physical data at address 0", 0x00000000, 0x100, 0x100},
      {"physical data within range", 0x00100000, 0x1000, 0x1000},
      {"physical data cut at 512 MB", 0x1FFFF000, 0x10000, 0x1000},
      {"virtual data within range", 0x40000000, 0x800, 0x800},
      {"virtual data cut at 4 GB", 0xFFFFF000, 0x10000, 0x1000},
  };
  for (const Case& c : cases) {
    GuestIndexBuffer buffer;
    // Bit 31 of the first word selects 32-bit indices and bits 29 and 30 hold the endian mode, so
    // 0xA0000000 is wide with mode 1. The cut rows keep what is left of the range: 0x20000000 -
    // 0x1FFFF000 = 0x1000 bytes.
    ASSERT_TRUE(MapGuestIndexData(0xA0000000u, c.address, c.size, buffer)) << c.name;
    EXPECT_EQ(buffer.bytes, c.bytes) << c.name;
    EXPECT_TRUE(buffer.wide) << c.name;
    EXPECT_EQ(buffer.endian, 1u) << c.name;
  }
}

TEST_F(GuestIndexBufferTest, ReadsTheObjectsWords) {
  const uint32_t data = testing_support::AllocVirtualData(memory(), 64);
  const uint32_t object = Alloc(32);
  Poke<uint32_t>(object, 0x40000000u);  // 16-bit, endian mode 2
  Poke<uint32_t>(object + 24, data);
  Poke<uint32_t>(object + 28, 64);
  GuestIndexBuffer buffer;
  ASSERT_TRUE(ReadGuestIndexBuffer(object, buffer));
  EXPECT_EQ(buffer.data, base() + data);
  EXPECT_EQ(buffer.bytes, 64u);
  EXPECT_FALSE(buffer.wide);
  EXPECT_EQ(buffer.endian, 2u);
  EXPECT_FALSE(ReadGuestIndexBuffer(0, buffer));
  // The data address is read at offset 24, and 0xFFFFFFF0 + 24 is 8 in 32 bits.
  EXPECT_FALSE(ReadGuestIndexBuffer(0xFFFFFFF0u, buffer)) << "its words would wrap to address 0";
}

}  // namespace
}  // namespace pavik::gpu
