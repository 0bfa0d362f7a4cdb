/*
 * Checks the cache that turns a word of vertex flags into a device declaration and a stride. The
 * fixture fills the element templates and replaces the device's create call with one that decodes
 * the element list it is given, so tests compare both the list and the cache entry. Entries are
 * filled in order of first use and counted by VertexFormatCount, which release and reset both set
 * back to 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/default/graphics/vertex_formats.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The templates carry type 0x100 + their index; their own offset is never
// kept. The end element's type is the list's end mark.
constexpr uint32_t kTemplateType = 0x100;
// The number in a position's name is its size in bytes, which the following elements start after.
// A scalar takes 4 bytes and a pair 8.
constexpr uint32_t kPosition16 = kTemplateType + 0;
constexpr uint32_t kPosition12 = kTemplateType + 1;
constexpr uint32_t kPosition8 = kTemplateType + 2;
constexpr uint32_t kScalar = kTemplateType + 3;
constexpr uint32_t kPair = kTemplateType + 4;

using Element = std::pair<uint32_t, uint32_t>;  // type, offset

class VertexFormatsTest : public DrawingLayerTest {
 protected:
  VertexFormatsTest() {
    const uint32_t templates = Addr(sym::VertexElementTemplates);
    for (uint32_t i = 0; i < 6; ++i) {
      const uint32_t at = templates + 12 * i;
      Poke<uint16_t>(at, 0);
      // A filler offset that must not reach the device: the real offset depends on which elements
      // come before.
      Poke<uint16_t>(at + 2, 0xFFFF);
      Poke<uint32_t>(at + 4, i == 5 ? kEndElementType : kTemplateType + i);
      // Tags each template with its index, so the fake device can tell that type and tag were
      // copied from the same template.
      Poke<uint8_t>(at + 9, static_cast<uint8_t>(i));
    }
    Log(sym::D3DDevice_CreateVertexDeclaration, 0, [this](PPCContext& ctx) {
      std::vector<Element> list;
      // Elements are 12 bytes long and the list has no count, so the walk depends on the end
      // element to stop.
      for (uint32_t at = static_cast<uint32_t>(ctx.r3);; at += 12) {
        const uint32_t type = Peek<uint32_t>(at + 4);
        EXPECT_EQ(Peek<uint8_t>(at + 9), type == kEndElementType ? 5 : type - kTemplateType);
        if (type == kEndElementType) break;
        list.push_back({type, Peek<uint16_t>(at + 2)});
      }
      declarations_.push_back(list);
      ctx.r3 = fail_ ? 0 : NextResource();
    });
  }

  uint32_t Get(uint32_t flags) { return Call<uint32_t>(sym::GetVertexFormat, flags); }
  // An entry is three words: the flags, the stride and the declaration.
  uint32_t Entry(uint32_t i) { return Addr(sym::VertexFormatCache) + 12 * i; }
  uint32_t Count() { return Word(sym::VertexFormatCount); }

  std::vector<std::vector<Element>> declarations_;
  bool fail_ = false;
};

struct FormatCase {
  uint32_t flags;
  std::vector<Element> elements;
  uint32_t stride;
};

class VertexFormatLayouts : public VertexFormatsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(VertexFormatLayouts, ElementsFollowTheFlagsInTheirOrder) {
  const FormatCase& expected = GetParam();
  const uint32_t entry = Get(expected.flags);
  EXPECT_EQ(entry, Entry(0));
  // The flags are stored as passed, ignored bits included, so 0x2008 and 0x0 have the same layout
  // but are different keys.
  EXPECT_EQ(Peek<uint32_t>(entry), expected.flags);
  EXPECT_EQ(Peek<uint32_t>(entry + 4), expected.stride);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), made_.at(0));
  ASSERT_EQ(declarations_.size(), 1u);
  EXPECT_THAT(declarations_[0], ElementsAreArray(expected.elements));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, VertexFormatLayouts,
    ::testing::Values(FormatCase{0x3, {{kPosition16, 0}}, 16},  // the lowest position bit wins
                      FormatCase{0x6, {{kPosition12, 0}}, 12},
                      FormatCase{0x200, {{kScalar, 0}}, 4},     // no position: the element starts at 0
                      FormatCase{0x0, {}, 0},                    // only the end element
                      FormatCase{0x2008, {}, 0},                 // other bits are ignored
                      FormatCase{0x4, {{kPosition8, 0}}, 8},
                      FormatCase{0x204, {{kPosition8, 0}, {kScalar, 8}}, 12},
                      FormatCase{0x1004, {{kPosition8, 0}, {kPair, 8}}, 16},
                      FormatCase{0x1201, {{kPosition16, 0}, {kScalar, 16}, {kPair, 20}}, 28},
                      FormatCase{0x1000, {{kPair, 0}}, 8}));

TEST_F(VertexFormatsTest, KnownFlagsReturnTheirEntryAndCreateNothing) {
  EXPECT_EQ(Get(0x4), Entry(0));
  EXPECT_EQ(Get(0x204), Entry(1));
  EXPECT_EQ(Get(0x1004), Entry(2));
  EXPECT_EQ(Get(0x204), Entry(1));
  EXPECT_EQ(Get(0x4), Entry(0));
  EXPECT_EQ(declarations_.size(), 3u);
  EXPECT_EQ(Count(), 3u);
}

TEST_F(VertexFormatsTest, ReleaseDropsEveryDeclarationButTheMissingOnes) {
  Get(0x4);
  // A failed creation still takes an entry, with 0 as its declaration. Release then has two
  // declarations to drop for three entries, and made_ holds just the two that succeeded.
  fail_ = true;
  Get(0x204);
  fail_ = false;
  Get(0x1004);
  Call(sym::ReleaseVertexFormats);
  EXPECT_THAT(released_, ElementsAre(made_[0], made_[1]));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Peek<uint32_t>(Entry(i) + 8), 0u);
  EXPECT_EQ(Count(), 0u);

  // A new set-up registers again in the same entries.
  EXPECT_EQ(Get(0x1004), Entry(0));
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 8), made_[2]);
}

TEST_F(VertexFormatsTest, ResetForgetsTheEntriesWithoutReleasing) {
  Get(0x4);
  Get(0x204);
  Call(sym::ResetVertexFormatCount);
  EXPECT_EQ(Count(), 0u);
  // The search covers only counted entries, so the 0x204 left in the second one is not found. The
  // flags are registered again in the first, with a third declaration.
  EXPECT_EQ(Get(0x204), Entry(0));
  EXPECT_TRUE(released_.empty());
  EXPECT_EQ(declarations_.size(), 3u);
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 8), made_[2]);
  EXPECT_EQ(Peek<uint32_t>(Entry(1)), 0x204u);  // the old entry stays as it was
}

TEST_F(VertexFormatsTest, ASeventeenthFlagsWordEndsTheGame) {
  // Shifting 0x10000 gives a different single bit each time, all above the bits that select
  // elements. The sixteen formats are therefore distinct keys with empty layouts.
  for (uint32_t i = 0; i < kVertexFormatCapacity; ++i) EXPECT_EQ(Get(0x10000 << i), Entry(i));
  const uint32_t after = Entry(kVertexFormatCapacity);
  // Saves the word behind the last entry, to show that the refused format writes nothing past the
  // array.
  const uint32_t word_after = Peek<uint32_t>(after);

  EXPECT_EQ(Get(0x1004), 0u);
  EXPECT_EQ(aborts_, 1u);
  EXPECT_EQ(Count(), kVertexFormatCapacity);
  EXPECT_EQ(declarations_.size(), kVertexFormatCapacity);
  EXPECT_EQ(Peek<uint32_t>(after), word_after);
  // Known flags are still found in a full cache.
  EXPECT_EQ(Get(0x10000 << 3), Entry(3));
  EXPECT_EQ(aborts_, 1u);
}

}  // namespace
}  // namespace orvane::main_image
