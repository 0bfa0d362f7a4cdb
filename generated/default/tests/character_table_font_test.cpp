/*
 * Checks a font object that keeps two trees, a scale and a base size: its construction, its size
 * query, its text check and its destruction. The fixture writes the image's constants and the
 * class table before a font is made, because the constructor reads them. It also replaces the wide
 * conversion with a host routine that records each text and each heap buffer it hands out. Tests
 * then compare raw guest memory before and after a call, or ask whether recorded blocks are still
 * live.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/character_table_font.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Deliberately neither 0 nor 1, here and in the next constant, so a routine that used a literal
// instead of the image's data would give a different result.
constexpr float kFontZero = 0.125f;
constexpr float kUnitScale = 1.5f;
constexpr float kSizeFactor = 15.0f;  // 1.5 x 15 = 22.5: base size 22

class CharacterTableFontTest : public MainImageTest {
 protected:
  CharacterTableFontTest() {
    Poke<float>(Addr(sym::ZeroFloat), kFontZero);
    Poke<float>(Addr(sym::OneFloat), kUnitScale);
    Poke<float>(Addr(sym::FontBaseSizeFactor), kSizeFactor);
    // Only slot 1, the size query, is filled. Slot 0 stays empty, so the tests call the deleting
    // destructor by its symbol and not through the table.
    SeedTable(sym::SubpartObject_vtable, {0, Addr(sym::SubpartObject_GetSize)});
    // ASCII texts widen unit for unit; the narrow copy is released.
    RegisterRoutine(ThisImage(), sym::Utf8ToWide, [this](PPCContext& ctx, uint8_t*) {
      // The result's address comes in r3 and the narrow string's in r4. Both are taken first,
      // since r3 is set again at the end as the return value.
      const auto result = uint32_t(ctx.r3);
      const auto input = uint32_t(ctx.r4);
      converted_.push_back(ReadString(input));
      const std::u16string units(converted_.back().begin(), converted_.back().end());
      // Two bytes for each unit and room for one more: "abc" takes 8 bytes.
      const uint32_t scratch = Alloc(uint32_t(units.size() * 2 + 2));
      for (size_t i = 0; i < units.size(); ++i) Poke<uint16_t>(scratch + uint32_t(i * 2), units[i]);
      GuestContext c = Guest();
      // The result is raw storage at this point and must be a valid empty string before units are
      // assigned to it.
      MakeEmptyWide(gp<GuestString>(result));
      AssignWideUnits(c, gp<GuestString>(result), scratch, uint32_t(units.size()));
      // The word at 24 is the capacity and the one at 4 the buffer pointer. A text that fits
      // inline has no block of its own, so 0 is recorded and the release check skips it.
      wide_buffers_.push_back(Peek<uint32_t>(result + 24) > kInlineWideCapacity ? Peek<uint32_t>(result + 4) : 0);
      ReleaseString(c, gp<GuestString>(input));
      ctx.r3 = result;
    });
  }

  uint32_t NewFont() {
    const uint32_t font = HeapAlloc(sizeof(SubpartObject));
    // Fills the block with a known byte, so a field that the constructor leaves alone can be
    // recognised afterwards.
    for (uint32_t i = 0; i < sizeof(SubpartObject); ++i) Poke<uint8_t>(font + i, 0xEE);
    EXPECT_EQ(Call<uint32_t>(sym::SubpartObject_SubpartObject, font), font);
    return font;
  }
  std::pair<float, float> Size(CodeSymbol entry, uint32_t font) {
    const uint32_t out = Alloc(8);
    // The result is returned through a hidden pointer that goes ahead of the object, and the
    // routine hands that same pointer back.
    EXPECT_EQ(Call<uint32_t>(entry, Hidden<Vec2>{gp<Vec2>(out)}, font), out);
    return {Peek<float>(out), Peek<float>(out + 4)};
  }
  // A character-table entry under `code`.
  uint32_t AddCharacter(uint32_t font, uint32_t code) {
    GuestContext c = Guest();
    // The node goes in through the tree code itself, so the links and the count stay consistent
    // for the lookups and the destruction that follow.
    const gp<xrt::containers::TreeNode> node = xrt::containers::InsertIntoTree(
        c, kImageHeap, gp<xrt::containers::GuestTree>(font + offsetof(SubpartObject, characters)),
        kFontCharactersShape, code);
    EXPECT_TRUE(node);
    return node.address();
  }
  std::vector<uint8_t> Bytes(uint32_t at, uint32_t size) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < size; ++i) out.push_back(Peek<uint8_t>(at + i));
    return out;
  }

  std::vector<std::string> converted_;
  std::vector<uint32_t> wide_buffers_;
};

TEST_F(CharacterTableFontTest, StartsWhiteAtTheUnitScaleWithEmptyTables) {
  const uint32_t font = NewFont();
  EXPECT_EQ(Peek<uint32_t>(font), Addr(sym::SubpartObject_vtable));
  EXPECT_EQ(Peek<float>(font + 4), kFontZero);
  EXPECT_EQ(Peek<uint32_t>(font + 8), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<float>(font + offsetof(SubpartObject, scale)), kUnitScale);
  EXPECT_EQ(Peek<uint32_t>(font + offsetof(SubpartObject, zero)), 0u);
  EXPECT_EQ(Peek<uint32_t>(font + offsetof(SubpartObject, base_size)), 22u);
  // Still the fill pattern: the constructor does not write this field.
  EXPECT_EQ(Peek<uint32_t>(font + offsetof(SubpartObject, unset48)), 0xEEEEEEEEu);
  for (size_t offset : {offsetof(SubpartObject, values), offsetof(SubpartObject, characters)}) {
    const uint32_t tree = font + uint32_t(offset);
    const uint32_t head = Peek<uint32_t>(tree + 24);
    // An empty tree has a count of 0 and a head node whose three links all point back to itself.
    EXPECT_EQ(Peek<uint32_t>(tree + 28), 0u);
    EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(tree)));
    EXPECT_TRUE(IsLiveBlock(head));
    EXPECT_THAT((std::vector<uint32_t>{Peek<uint32_t>(head), Peek<uint32_t>(head + 4), Peek<uint32_t>(head + 8)}),
                ElementsAre(head, head, head));
  }
  const uint32_t values_head = Peek<uint32_t>(font + offsetof(SubpartObject, values) + 24);
  const uint32_t characters_head = Peek<uint32_t>(font + offsetof(SubpartObject, characters) + 24);
  // Colour and end marker are adjacent bytes, read together as one 16-bit value; 0x0101 means that
  // both are 1.
  EXPECT_EQ(Peek<uint16_t>(values_head + kFontValuesShape.colour_offset()), 0x0101) << "black, end marker";
  EXPECT_EQ(Peek<uint16_t>(characters_head + kFontCharactersShape.colour_offset()), 0x0101);
}

TEST_F(CharacterTableFontTest, TheBaseSizeIsTheScaledFactorsIntegerPart) {
  struct Case {
    const char* name;
    float factor;
    uint32_t base_size;
  };
  // The factor is multiplied by the scale of 1.5 before conversion. So -3 gives -4.5, cut to -4 or
  // 0xFFFFFFFC, and 3e9 gives 4.5e9, which is above the signed 32-bit range and stops at
  // 0x7FFFFFFF.
  for (const Case& test : {
           Case{"a fraction is cut", kSizeFactor, 22},
           Case{"a negative size toward zero", -3, 0xFFFFFFFC},  // -4.5
           Case{"too large saturates", 3e9f, 0x7FFFFFFF},
           Case{"not a number", std::numeric_limits<float>::quiet_NaN(), 0x80000000},
       }) {
    SCOPED_TRACE(test.name);
    // Must come before the font is made, because the base size is computed once, during
    // construction.
    Poke<float>(Addr(sym::FontBaseSizeFactor), test.factor);
    EXPECT_EQ(Peek<uint32_t>(NewFont() + offsetof(SubpartObject, base_size)), test.base_size);
  }
}

TEST_F(CharacterTableFontTest, ItsSizeFollowsTheScaleButNotItsBaseSize) {
  const uint32_t font = NewFont();
  const float n = 22;
  // Both entries must agree: the first is the class's own query, the second reaches it through the
  // object's table. With a base size of 22 they give 33 at scale 1.5 and 66 at scale 3.
  for (CodeSymbol entry : {sym::SubpartObject_GetSize, sym::FontBase_Size}) {
    SCOPED_TRACE(Addr(entry));
    Call(sym::SubpartObject_SetScale, font, kUnitScale);
    EXPECT_EQ(Size(entry, font), std::make_pair(n * kUnitScale, n * kUnitScale));
    Call(sym::SubpartObject_SetScale, font, 2 * kUnitScale);
    EXPECT_EQ(Size(entry, font), std::make_pair(2 * n * kUnitScale, 2 * n * kUnitScale));
    EXPECT_EQ(Peek<uint32_t>(font + offsetof(SubpartObject, base_size)), 22u);
  }
}

TEST_F(CharacterTableFontTest, TheBaseSizeOperationAsksTheObjectsOwnSlot) {
  const uint32_t probe = NewProbe(2);
  std::vector<uint32_t> asked;
  // Slot 1 of the probe answers with two different values, so the test shows that the base
  // operation passes on the object's answer and keeps x and y in order.
  OnSlot(probe, 1, [this, &asked](PPCContext& ctx, uint8_t*) {
    asked.push_back(uint32_t(ctx.r4));
    Poke<float>(uint32_t(ctx.r3), 7);
    Poke<float>(uint32_t(ctx.r3) + 4, 9);
  });
  EXPECT_EQ(Size(sym::FontBase_Size, probe), std::make_pair(7.0f, 9.0f));
  EXPECT_THAT(asked, ElementsAre(probe));
}

TEST_F(CharacterTableFontTest, CheckingATextChangesNothing) {
  // An empty text, one that fits inline, and one long enough to need a heap buffer in its wide
  // form.
  for (const std::string text : {"", "abc", "a text long enough for the heap"}) {
    SCOPED_TRACE(text);
    const uint32_t font = NewFont();
    // With only 'b' in the table, "abc" has one character that is present and two that are
    // missing. Neither kind may add an entry or alter one.
    const uint32_t entry = AddCharacter(font, 'b');
    // Taken after the insertion. The object's bytes include the tree's count, and the head's bytes
    // include its links, so an added entry would show in the comparisons.
    const std::vector<uint8_t> before = Bytes(font, sizeof(SubpartObject));
    const uint32_t head = Peek<uint32_t>(font + offsetof(SubpartObject, characters) + 24);
    const std::vector<uint8_t> head_before = Bytes(head, kFontCharactersShape.node_size());
    const std::vector<uint8_t> entry_before = Bytes(entry, kFontCharactersShape.node_size());
    converted_.clear();
    wide_buffers_.clear();
    const uint32_t source = String(text);
    Call(sym::SubpartObject_CheckText, font, source);
    EXPECT_THAT(converted_, ElementsAre(text));
    EXPECT_EQ(Bytes(font, sizeof(SubpartObject)), before);
    EXPECT_EQ(Bytes(head, kFontCharactersShape.node_size()), head_before);
    EXPECT_EQ(Bytes(entry, kFontCharactersShape.node_size()), entry_before);
    for (uint32_t buffer : wide_buffers_) {
      if (buffer) {
        EXPECT_FALSE(IsLiveBlock(buffer)) << "the wide copy is released";
      }
    }
  }
}

TEST_F(CharacterTableFontTest, DestructionFreesBothTablesAndEndsOnTheBaseTable) {
  struct Case {
    uint32_t flags;
    bool freed;
  };
  // Flag 1 asks the destructor to free the object as well; with 0 the block stays live and can be
  // inspected.
  for (const Case& test : {Case{1, true}, Case{0, false}}) {
    const uint32_t font = NewFont();
    // All addresses are collected before the destruction, since the trees can no longer be
    // followed afterwards.
    std::vector<uint32_t> blocks = {AddCharacter(font, 'x'), AddCharacter(font, 'y')};
    for (size_t offset : {offsetof(SubpartObject, values), offsetof(SubpartObject, characters)}) {
      blocks.push_back(Peek<uint32_t>(font + uint32_t(offset)));
      blocks.push_back(Peek<uint32_t>(font + uint32_t(offset) + 24));
    }
    EXPECT_EQ(Call<uint32_t>(sym::SubpartObject_DeletingDestructor, font, test.flags), font);
    for (uint32_t block : blocks) EXPECT_FALSE(IsLiveBlock(block));
    EXPECT_EQ(IsLiveBlock(font), !test.freed);
    if (!test.freed) {
      // Destruction ends in the base class, which leaves its own table in the object.
      EXPECT_EQ(Peek<uint32_t>(font), Addr(sym::FontBase_vtable));
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
