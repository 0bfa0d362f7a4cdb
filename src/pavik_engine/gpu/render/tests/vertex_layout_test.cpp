/*
 * Checks how a guest vertex declaration becomes a host vertex layout. Build turns a list of
 * elements into big-endian guest bytes and hands them to BuildHostVertexLayout. The tests then
 * look at the result from two sides: the streams, which say how vertex data is stored and whether
 * it must be converted, and the attributes, which describe the shader inputs. The last test covers
 * MakeFetchFormatWord, whose words use the same type encoding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;

enum : uint8_t { kPosition = 0, kPsize = 4, kTexcoord = 5, kColor = 10 };

// Selector fields of a type word: x, y, z, w.
uint32_t Selectors(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  // Three bits per component, from bit 10 up. Selectors(X, Y, k0, k1) is 0x2000 + 0x40000 +
  // 0x280000 = 0x2C2000, the value the last test expects for format 37.
  return x << 10 | y << 13 | z << 16 | w << 19;
}
// Values 0 to 3 pick a stored component; k0 and k1 stand for the constants 0 and 1, written as the
// digits in case names such as YX01.
constexpr uint32_t X = 0, Y = 1, Z = 2, W = 3, k0 = 4, k1 = 5;

struct Element {
  uint16_t stream;
  uint16_t offset;
  uint32_t type;
  uint8_t usage;
  uint8_t usageIndex;
};

std::vector<uint8_t> Guest(std::initializer_list<Element> elements) {
  std::vector<uint8_t> bytes;
  for (const Element& e : elements) {
    // The guest record is 12 bytes with the high byte first: stream, offset, type, a zero byte,
    // usage, usage index and another zero byte. Writing the bytes by hand keeps the test
    // independent of the host's byte order.
    const uint8_t row[12] = {uint8_t(e.stream >> 8), uint8_t(e.stream), uint8_t(e.offset >> 8), uint8_t(e.offset),
                             uint8_t(e.type >> 24),  uint8_t(e.type >> 16), uint8_t(e.type >> 8), uint8_t(e.type),
                             0, e.usage, e.usageIndex, 0};
    bytes.insert(bytes.end(), row, row + 12);
  }
  return bytes;
}

HostVertexLayout Build(std::initializer_list<Element> elements) {
  const std::vector<uint8_t> bytes = Guest(elements);
  return BuildHostVertexLayout(bytes.data(), uint32_t(elements.size()));
}

TEST(HostVertexLayoutTest, OneDirectElementAndDefaultsForEveryOtherLocation) {
  const HostVertexLayout layout = Build({{0, 0, 57 | Selectors(X, Y, Z, k1), kPosition, 0}});
  EXPECT_EQ(layout.streamMask, 1u);
  ASSERT_EQ(layout.streams[0].elements.size(), 1u);
  const VertexStreamElement& e = layout.streams[0].elements[0];
  EXPECT_EQ(layout.streams[0].stride, 12u);
  EXPECT_EQ(e.hostFormat, RenderFormat::R32G32B32_FLOAT);
  EXPECT_FALSE(e.convert);
  // The layout has 23 attributes whatever the declaration holds. Locations without an element read
  // four floats from the default stream, so the shader inputs are all bound.
  ASSERT_EQ(layout.attributes.size(), 23u);
  EXPECT_STREQ(layout.attributes[0].semanticName, "POSITION");
  EXPECT_EQ(layout.attributes[0].stream, 0u);
  for (uint32_t i = 1; i < 23; ++i) {
    EXPECT_EQ(layout.attributes[i].location, i);
    EXPECT_EQ(layout.attributes[i].stream, kDefaultAttributeStream);
    EXPECT_EQ(layout.attributes[i].format, RenderFormat::R32G32B32A32_FLOAT);
  }
  EXPECT_STREQ(layout.attributes[8].semanticName, "TEXCOORD");
  EXPECT_EQ(layout.attributes[16].semanticIndex, 4u);
}

TEST(HostVertexLayoutTest, DropsElementsWithoutAPlace) {
  xrt::testkit::LogRecorder log;
  const HostVertexLayout layout = Build({
      {0, 0, 37 | Selectors(X, Y, k0, k1), kTexcoord, 0},
      {1, 0, 37 | Selectors(X, Y, k0, k1), kTexcoord, 0},  // second TEXCOORD0
      {0, 8, 38 | Selectors(X, Y, Z, W), kPosition, 5},
      {0, 8, 38 | Selectors(X, Y, Z, W), kPsize, 0},
      {0, 8, 38 | Selectors(X, Y, Z, W), kColor, 2},
      {0, 8, 38 | Selectors(X, Y, Z, W), 3, 0},
      {16, 0, 38, kColor, 0},                      // no such stream
      {0, 0, 0xFFFFFFFF, kColor, 1},               // end marker
      {0, 24, 10 | Selectors(X, Y, Z, W), kColor, 0},  // unhandled format
  });
  // Two of the nine elements survive: the first TEXCOORD0 and the one with usage 3. Stream 1 held
  // only the duplicate, so its bit stays clear.
  EXPECT_EQ(layout.streamMask, 1u);
  EXPECT_EQ(layout.streams[0].elements.size(), 2u);
  EXPECT_EQ(layout.streams[0].elements[1].location, 5u) << "NORMAL0";
  EXPECT_EQ(layout.attributes.size(), 23u);
  // Only the unhandled format is worth a log line; the other dropped elements go silently. The
  // logged type is the selectors 0x1A2000 plus format 10.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "Vertex element COLOR0 uses unhandled vertex format 10 (type 001A200A)");
}

// Converted elements become four floats, so their host size is 16 whatever the guest size was.
struct ElementCase {
  const char* name;
  uint32_t type;
  RenderFormat host;
  bool convert;
  bool swapHalves;
  uint32_t hostSize;
};

TEST(HostVertexLayoutTest, ChoosesDirectFormatsOrConversion) {
  // Bits 0x100 and 0x200 are what the names call signed and integer. A swapped pair of 16-bit
  // halves stays direct with swapHalves set, but adding the integer bit forces conversion. XYZ1
  // over four stored floats must be converted too, since a direct read would deliver the stored w
  // instead of 1.
  const ElementCase cases[] = {
      {"8_8_8_8 ZYXW", 6 | Selectors(Z, Y, X, W), RenderFormat::B8G8R8A8_UNORM, false, false, 4},
      {"8_8_8_8 ZYXW signed", 6 | 0x100 | Selectors(Z, Y, X, W), RenderFormat::R32G32B32A32_FLOAT, true, false, 16},
      {"8_8_8_8 signed", 6 | 0x100 | Selectors(X, Y, Z, W), RenderFormat::R8G8B8A8_SNORM, false, false, 4},
      {"8_8_8_8 integer", 6 | 0x200 | Selectors(X, Y, Z, W), RenderFormat::R32G32B32A32_FLOAT, true, false, 16},
      {"16_16 YX01", 25 | Selectors(Y, X, k0, k1), RenderFormat::R16G16_UNORM, false, true, 4},
      {"16_16 YX01 integer", 25 | 0x200 | Selectors(Y, X, k0, k1), RenderFormat::R32G32B32A32_FLOAT, true, false, 16},
      {"16_16_16_16 YXWZ signed", 26 | 0x100 | Selectors(Y, X, W, Z), RenderFormat::R16G16B16A16_SNORM, false, true, 8},
      {"16_16_FLOAT integer", 31 | 0x300 | Selectors(X, Y, k0, k1), RenderFormat::R16G16_FLOAT, false, false, 4},
      {"32_32_32_32_FLOAT XYZ1", 38 | Selectors(X, Y, Z, k1), RenderFormat::R32G32B32A32_FLOAT, true, false, 16},
      {"2_10_10_10", 7 | Selectors(X, Y, Z, W), RenderFormat::R32G32B32A32_FLOAT, true, false, 16},
      {"order 01 YXWZ", 38 | 0x40 | Selectors(Y, X, W, Z), RenderFormat::R32G32B32A32_FLOAT, false, false, 16},
  };
  for (const ElementCase& c : cases) {
    const HostVertexLayout layout = Build({{0, 0, c.type, kPosition, 0}});
    ASSERT_EQ(layout.streams[0].elements.size(), 1u) << c.name;
    const VertexStreamElement& e = layout.streams[0].elements[0];
    EXPECT_EQ(e.hostFormat, c.host) << c.name;
    EXPECT_EQ(e.convert, c.convert) << c.name;
    EXPECT_EQ(e.swapHalves, c.swapHalves) << c.name;
    EXPECT_EQ(e.hostSize, c.hostSize) << c.name;
    // For direct elements this compares the value with itself, so the component count is tested
    // only where convert is set.
    EXPECT_EQ(e.components, c.convert ? 4u : e.components) << c.name;
  }
}

// With bit 0x40 set, the order YXWZ reads back as the natural 0, 1, 2, 3 and needs nothing
// further. Without it, the 16-bit pair keeps its stored selectors 1, 0, 4, 5, and the exchange is
// left to swapHalves.
TEST(HostVertexLayoutTest, OrderNormalisationKeepsStoredSelectors) {
  const HostVertexLayout layout = Build({{0, 0, 38 | 0x40 | Selectors(Y, X, W, Z), kPosition, 0}});
  const VertexStreamElement& e = layout.streams[0].elements[0];
  EXPECT_EQ(e.selectors, (std::array<uint8_t, 4>{0, 1, 2, 3}));
  const HostVertexLayout folded = Build({{0, 0, 25 | Selectors(Y, X, k0, k1), kPosition, 0}});
  EXPECT_EQ(folded.streams[0].elements[0].selectors, (std::array<uint8_t, 4>{1, 0, 4, 5}));
}

// Host offsets follow host sizes, not guest ones. The second element takes 4 guest bytes, from 12
// to 16, but is converted to 16, so the third moves from 16 to 12 + 16 = 28 and the stride becomes
// 28 + 8 = 36.
TEST(HostVertexLayoutTest, PlacesElementsOfAStreamOneAfterTheOther) {
  const HostVertexLayout layout = Build({{3, 0, 57 | Selectors(X, Y, Z, k1), kPosition, 0},
                                         {3, 12, 7 | Selectors(X, Y, Z, W), 3, 0},
                                         {3, 16, 37 | Selectors(X, Y, k0, k1), kTexcoord, 0}});
  const HostVertexLayout::Stream& s = layout.streams[3];
  ASSERT_EQ(s.elements.size(), 3u);
  EXPECT_EQ(s.elements[0].hostOffset, 0u);
  EXPECT_EQ(s.elements[1].hostOffset, 12u);
  EXPECT_EQ(s.elements[2].hostOffset, 28u);
  EXPECT_EQ(s.stride, 36u);
  EXPECT_EQ(layout.streamMask, 1u << 3);
  // Index 1 is the second element, not location 1: attributes backed by elements come ahead of the
  // defaults.
  EXPECT_EQ(layout.attributes[1].offset, 12u);
  EXPECT_EQ(layout.attributes[1].stream, 3u);
}

TEST(MakeFetchFormatWordTest, GivesNaturalSelectors) {
  // The second argument sets bit 0x100 and the third bit 0x200. Components the format lacks are
  // filled with 0, and w with 1: format 33 gives X, 0, 0, 1, which is 0x8000 + 0x40000 + 0x280000
  // = 0x2C8000. A format without a natural form gives all ones, the same word that marks the end
  // of a declaration.
  EXPECT_EQ(MakeFetchFormatWord(26, 1, 0), 0x1A211Au);
  EXPECT_EQ(MakeFetchFormatWord(10, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(MakeFetchFormatWord(57, 0, 1), 57u | 0x200 | 0x2A2000);
  EXPECT_EQ(MakeFetchFormatWord(37, 0, 0), 37u | 0x2C2000);
  EXPECT_EQ(MakeFetchFormatWord(33, 0, 0), 33u | 0x2C8000);
  // The words read back as elements in their natural, direct form.
  const HostVertexLayout layout = Build({{0, 0, MakeFetchFormatWord(37, 0, 0), kTexcoord, 0}});
  EXPECT_FALSE(layout.streams[0].elements[0].convert);
}

}  // namespace
}  // namespace pavik::gpu
