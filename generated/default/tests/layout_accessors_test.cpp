/*
 * Checks the small routines that read and write a layout's fields, the ones that reach it through
 * a named item or a holder, and a few helpers for parts and numbers. A value is set one way and
 * read back another, from memory or through the matching getter. Position, scale, shear, flips,
 * alpha and visibility belong to the base state of part 0, the root, not to the layout record
 * itself. A layout without parts has no root, and calls that need one end in a logged trap.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

// Offsets added to this count within the base state, which callers set. The evaluated state is a
// separate copy in the same part, and these routines must not touch it.
constexpr uint32_t kBase = offsetof(LayoutPart, base);

// A pair of floats as the guest passes one by value.
struct PairRecord {
  // Kept in the guest's byte order; plain floats would reach the guest with their bytes reversed
  // on a little-endian host.
  be<float> x;
  be<float> y;
};

ByValue<PairRecord> PairOf(float x, float y) {
  ByValue<PairRecord> pair;
  pair.value.x = x;
  pair.value.y = y;
  return pair;
}

class LayoutAccessorsTest : public LayoutTest {
 protected:
  LayoutAccessorsTest() : layout_(NewLayout(2)), root_(Part(layout_, 0)) {}

  std::pair<float, float> Pair(uint32_t at) { return {Peek<float>(at), Peek<float>(at + 4)}; }

  // Must stay declared before root_, whose initialiser reads it: members are built in order of
  // declaration.
  uint32_t layout_;
  uint32_t root_;
};

TEST_F(LayoutAccessorsTest, RootPartOperationsSetItsBaseState) {
  struct Case {
    const char* name;
    std::function<void()> run;
    uint32_t offset;  // in the root's base state
    std::vector<float> floats;
  };
  // Position starts at 4, with depth at 12 after x and y; scale starts at 20 and shear at 28.
  const Case cases[] = {
      {"scale", [&] { Call(sym::AnimatedLayout_SetScale, layout_, 2.5f, -3.0f); }, 20, {2.5f, -3.0f}},
      {"shear", [&] { Call(sym::AnimatedLayout_SetShear, layout_, 0.25f, 0.5f); }, 28, {0.25f, 0.5f}},
      {"position", [&] { Call(sym::AnimatedLayout_SetPositionXY, layout_, 7.0f, 8.0f); }, 4, {7, 8}},
      {"position and depth", [&] { Call(sym::AnimatedLayout_SetPositionXYZ, layout_, 1.0f, 2.0f, 3.0f); }, 4, {1, 2, 3}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.run();
    for (size_t k = 0; k < test.floats.size(); ++k) {
      EXPECT_EQ(Peek<float>(root_ + kBase + test.offset + 4 * uint32_t(k)), test.floats[k]);
    }
  }

  Call(sym::AnimatedLayout_SetPosition, layout_, PairOf(-4, 9));
  const uint32_t out = Alloc(8);
  // The pair comes back through a buffer whose address is the first argument and also the result,
  // which pushes the layout to second place.
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_GetPosition, out, layout_), out);
  EXPECT_EQ(Pair(out), std::pair(-4.0f, 9.0f));

  // Just the low byte of an argument counts: 0x101 sets the flip, while 0x200 is not zero and
  // still clears it.
  Call(sym::AnimatedLayout_SetFlip, layout_, 0x101u, 0x200u);
  EXPECT_EQ(Peek<uint8_t>(root_ + kBase + 2), 1) << "the low byte";
  EXPECT_EQ(Peek<uint8_t>(root_ + kBase + 3), 0);
  Call(sym::AnimatedLayout_SetAlpha, layout_, 77u);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_GetAlpha, layout_), 77u);
  // Starting from 5 shows that hiding stores a plain 0 instead of toggling or clearing one bit.
  Poke<uint8_t>(root_ + kBase + 1, 5);
  Call(sym::AnimatedLayout_Hide, layout_);
  EXPECT_EQ(Peek<uint8_t>(root_ + kBase + 1), 0);
  Call(sym::AnimatedLayout_Show, layout_);
  EXPECT_EQ(Peek<uint8_t>(root_ + kBase + 1), 1);
  EXPECT_FALSE(log().Contains("trap"));
}

TEST_F(LayoutAccessorsTest, WithoutARootPartTheyTrapAndWriteNothing) {
  const uint32_t empty = NewLayout(0);
  // The calls must return after the trap, and the getter then yields 0.
  Call(sym::AnimatedLayout_SetScale, empty, 2.0f, 2.0f);
  Call(sym::AnimatedLayout_Show, empty);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_GetAlpha, empty), 0u);
  EXPECT_TRUE(log().Contains("trap"));
}

TEST_F(LayoutAccessorsTest, LayoutWordsAndFlags) {
  Poke<int32_t>(layout_ + offsetof(AnimatedLayout, end_frame), 120);
  Poke<float>(layout_ + offsetof(AnimatedLayout, time), 33.5f);
  Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, tint), 0x11223344);
  Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, block_applied), 1);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_GetLength, layout_), 120u);
  EXPECT_EQ(Call<float>(sym::AnimatedLayout_GetTime, layout_), 33.5f);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_GetTint, layout_), 0x11223344u);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_IsBlockApplied, layout_), 1u);
  Call(sym::AnimatedLayout_ClearBlockApplied, layout_);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_IsBlockApplied, layout_), 0u);
  Call(sym::AnimatedLayout_SetTimeRate, layout_, 0.5f);
  EXPECT_EQ(Peek<float>(layout_ + offsetof(AnimatedLayout, rate)), 0.5f);
  Call(sym::AnimatedLayout_SetDepth, layout_, 4.0f);
  EXPECT_EQ(Call<float>(sym::AnimatedLayout_GetDepth, layout_), 4.0f);

  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_HasSubLayouts, layout_), 0u);
  // One entry in the list of emitter parts is enough for a yes, whether or not that emitter has
  // made a child.
  SetWords(layout_ + offsetof(AnimatedLayout, emitter_parts), {1});
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_HasSubLayouts, layout_), 1u) << "even without children yet";

  const uint32_t name = layout_ + offsetof(AnimatedLayout, shown_block_name);
  const uint32_t copy = NewString("a block with a long name");
  // A byte copy leaves both records pointing at one heap buffer, so they must not both be
  // released.
  std::memcpy(base() + name, base() + copy, sizeof(GuestString));
  const uint32_t out = Alloc(sizeof(GuestString));
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_GetBlockName, out, layout_), out);
  EXPECT_EQ(ReadString(out), "a block with a long name");
}

TEST_F(LayoutAccessorsTest, ItemsAndTheirHolders) {
  const uint32_t item = HeapAlloc(sizeof(NamedItem));
  const uint32_t layout = item + offsetof(NamedItem, layout);
  // The item contains its layout. After this byte copy it shares its array of parts with layout_,
  // which is why root_ shows the effect of calls made on the item.
  std::memcpy(base() + layout, base() + layout_, sizeof(AnimatedLayout));
  Call(sym::NamedItem_Hide, item);
  EXPECT_EQ(Peek<uint8_t>(item + 12), 1);
  EXPECT_EQ(Peek<uint8_t>(root_ + kBase + 1), 0);
  Call(sym::NamedItem_Show, item);
  EXPECT_EQ(Peek<uint8_t>(item + 12), 0);
  EXPECT_EQ(Peek<uint8_t>(root_ + kBase + 1), 1);
  EXPECT_EQ(Peek<uint8_t>(root_ + offsetof(LayoutPart, evaluated) + 1), 0) << "the evaluated state stays";

  const uint32_t holder = Alloc(80);
  // The holder keeps a pointer to the item at offset 76, so the calls below change the item
  // itself.
  Poke<uint32_t>(holder + 76, item);
  Call(sym::ItemHolder_SetDepth, holder, 6.0f);
  EXPECT_EQ(Peek<float>(item + 324), 6.0f);
  EXPECT_EQ(Call<float>(sym::ItemHolder_GetDepth, holder), 6.0f);
  Call(sym::ItemHolder_SetPosition, holder, PairOf(1, 2));
  const uint32_t out = Alloc(8);
  Call(sym::ItemHolder_GetPosition, out, holder);
  EXPECT_EQ(Pair(out), std::pair(1.0f, 2.0f));
}

TEST_F(LayoutAccessorsTest, SmallRecordRoutines) {
  const uint32_t part = Part(layout_, 1);
  for (uint32_t kind = 0; kind < 10; ++kind) {
    Poke<uint32_t>(part + offsetof(LayoutPart, kind), kind);
    const bool kept = kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 7;
    EXPECT_EQ(Call<uint32_t>(sym::IsSavedPartKind, part), kept ? 1u : 0u) << kind;
  }
  // A value far outside the range tried above, and negative if read as signed, must give a plain
  // no. PartKindEquals, in contrast, just compares and accepts it.
  Poke<uint32_t>(part + offsetof(LayoutPart, kind), 0xFFFFFFFF);
  EXPECT_EQ(Call<uint32_t>(sym::IsSavedPartKind, part), 0u);
  const uint32_t wanted = Alloc(4);
  Poke<uint32_t>(wanted, 0xFFFFFFFF);
  EXPECT_EQ(Call<uint32_t>(sym::PartKindEquals, wanted, part), 1u);
  Poke<uint32_t>(wanted, 3);
  EXPECT_EQ(Call<uint32_t>(sym::PartKindEquals, wanted, part), 0u);

  const uint32_t state = Alloc(sizeof(PartState));
  // The 0xAB filling exposes a field the constructor skips, which memory that happened to be zero
  // would hide.
  for (uint32_t k = 0; k < sizeof(PartState); ++k) Poke<uint8_t>(state + k, 0xAB);
  Call(sym::PartState_PartState, state);
  EXPECT_EQ(Peek<uint8_t>(state), 1);
  EXPECT_EQ(Peek<uint8_t>(state + 1), 1);
  EXPECT_EQ(Peek<uint16_t>(state + 2), 0);
  for (uint32_t k : {4u, 8u, 12u, 16u, 28u, 32u}) EXPECT_EQ(Peek<float>(state + k), 0) << k;
  EXPECT_EQ(Peek<float>(state + 20), 1);
  EXPECT_EQ(Peek<float>(state + 24), 1);
  EXPECT_EQ(Peek<uint32_t>(state + 36), 255u);

  // With the image's constant turned into -0.0, the constructor has to copy it and not write a
  // zero of its own. The bits are compared because -0.0 equals 0.0 as a float.
  Poke<float>(Addr(sym::ZeroFloat), -0.0f);
  const uint32_t pair = Alloc(8);
  Poke<uint32_t>(pair, 0x12345678);
  Call(sym::FloatPair_FloatPair, pair);
  EXPECT_EQ(Peek<uint32_t>(pair), 0x80000000u) << "the image's zero";
  EXPECT_EQ(Peek<uint32_t>(pair + 4), 0x80000000u);

  Call(sym::EnsureSharedRandom, 0u);
  const uint32_t generator = Peek<uint32_t>(Addr(sym::SharedRandom));
  EXPECT_NE(generator, 0u);
  Call(sym::EnsureSharedRandom, 0u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SharedRandom)), generator) << "made once";
}

}  // namespace
}  // namespace orvane::main_image
