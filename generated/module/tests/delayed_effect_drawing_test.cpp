// The delayed effects' draw routines: where the sprite and its parts go
// under each mirror word, and the blend, mirror and colour marks of each
// routine on the drawn sprites.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generated/module/tests/delayed_effect_fixture.h"

namespace orvane::module {
namespace {

using namespace delayed_record;

// Word 0 and the word at 48 of a freshly drawn item. The tests expect header marks ORed onto the
// first, and the second either kept or replaced by a colour.
constexpr uint32_t kItemHeader = 0x11000000, kNeutral = 0x00808080;

// Each test draws one record standing at (100, 200) on layer 77 and reads the outcome from
// sprites, the list that the drawing double fills.
class DelayedDrawTest : public DelayedEffectTest {
 protected:
  // The base constructor has already reset the pool, which Spawn needs, and registered a plainer
  // double for the same routine. This one is registered after it so that each item starts from
  // known words.
  DelayedDrawTest() {
    // The drawn sprites come with the draw list's header and neutral colour.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // Refusal goes by id here, so one part of a set can fail while its neighbours are drawn.
      const bool refused = refuse_ids.count(static_cast<uint32_t>(ctx.r3)) != 0;
      // 52 bytes end just past the colour word at 48.
      const uint32_t item = refused ? 0 : Alloc(52);
      if (item) {
        Poke<uint32_t>(item, kItemHeader);
        Poke<uint32_t>(item + 48, kNeutral);
      }
      // A refused call is logged too, with item 0, so the list's size counts requests and not
      // items.
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                         static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), item});
      ctx.r3 = item;
    });
    record_ = Spawn(0, 77);
    SetField(record_, kX, 100 * kU);
    SetField(record_, kY, 200 * kU);
  }

  // The record's sprite set: a base id and its parts' offsets.
  void SetSprites(uint16_t base_id, const std::vector<std::pair<int16_t, int16_t>>& parts) {
    // The set holds a 16-bit base id, a 16-bit part count and the address of the offsets. Each
    // part there takes four bytes: signed 16-bit x, then y, in whole units and not 16.16.
    const uint32_t set = Alloc(8);
    // The four spare bytes keep the request above zero when there are no parts.
    const uint32_t offsets = Alloc(4 * static_cast<uint32_t>(parts.size()) + 4);
    Poke<uint16_t>(set, base_id);
    Poke<uint16_t>(set + 2, static_cast<uint16_t>(parts.size()));
    Poke<uint32_t>(set + 4, offsets);
    for (size_t i = 0; i < parts.size(); ++i) {
      Poke<int16_t>(offsets + 4 * static_cast<uint32_t>(i), parts[i].first);
      Poke<int16_t>(offsets + 4 * static_cast<uint32_t>(i) + 2, parts[i].second);
    }
    SetField(record_, kSpriteSet, set);
  }
  // The blend count of the frame, raised once for each item that a blending routine marks.
  uint32_t Blended() { return WordAt(sym::FrameTallies, 9); }

  uint32_t record_ = 0;
  std::set<uint32_t> refuse_ids;
};

// ---- Places -----------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  uint32_t mirror;
  int32_t x, y;  // whole units
};

class DelayedDrawPlaceTest : public DelayedDrawTest, public ::testing::WithParamInterface<PlaceCase> {};

// Offset (8, 4) and a part at (3, 5) from (100, 200): the mirror values 1 to
// 3 turn the offset, bit 0 of the word alone turns the part's x.
TEST_P(DelayedDrawPlaceTest, MirrorsTheOffsetAndThePartsX) {
  const PlaceCase& row = GetParam();
  SetField(record_, kOffsetX, 8 * kU);
  SetField(record_, kOffsetY, 4 * kU);
  SetField(record_, kMirror, row.mirror);
  SetSprites(500, {{3, 5}});
  Call(sym::DrawDelayedEffectD, record_);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, 500u);
  EXPECT_EQ(sprites[0].x, row.x * kU);
  EXPECT_EQ(sprites[0].y, row.y * kU);
  EXPECT_EQ(sprites[0].layer, 77u);
  // The whole mirror word is shifted, not just its low two bits: 5 gives 0x14000000, whose bit 28
  // the header already holds, so that row expects 0x15000000.
  EXPECT_EQ(Peek<uint32_t>(sprites[0].item), kItemHeader | row.mirror << 26);
}

// For Both, x is 100 - 8 - 3 = 89 and y is 200 - 4 + 5 = 201, as the part's y is never turned. The
// value 5 leaves the offset alone but has bit 0 set, so x is 100 + 8 - 3 = 105.
INSTANTIATE_TEST_SUITE_P(Mirrors, DelayedDrawPlaceTest,
                         ::testing::Values(PlaceCase{"None", 0, 111, 209}, PlaceCase{"X", 1, 89, 209},
                                           PlaceCase{"Y", 2, 111, 201}, PlaceCase{"Both", 3, 89, 201},
                                           PlaceCase{"OtherValueWithBit0", 5, 105, 209}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a part count of zero the base id itself is drawn once. Mirror 2 turns only y: x is 100 - 2
// = 98 and y is 200 - 6 = 194.
TEST_F(DelayedDrawTest, ASingleSpriteSitsAtTheOffsetPlace) {
  SetField(record_, kOffsetX, -2 * kU);
  SetField(record_, kOffsetY, 6 * kU);
  SetField(record_, kMirror, 2);
  SetSprites(42, {});
  Call(sym::DrawDelayedEffectB, record_);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, 42u);
  EXPECT_EQ(sprites[0].x, 98 * kU);
  EXPECT_EQ(sprites[0].y, 194 * kU);
}

// ---- Marks ----------------------------------------------------------------------------

struct MarkCase {
  const char* name;
  CodeSymbol routine;
  uint32_t alpha, colour;
  uint32_t header;         // the bits added to the item's header
  uint32_t item_colour;
  uint32_t blended;        // blend count added per sprite
};

class DelayedDrawMarkTest : public DelayedDrawTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(DelayedDrawMarkTest, MarksEachDrawnSprite) {
  const MarkCase& row = GetParam();
  SetField(record_, kAlpha, row.alpha);
  SetField(record_, kColour, row.colour);
  SetField(record_, kMirror, 1);
  SetSprites(300, {{0, 0}, {1, 0}, {2, 0}});
  // A tally that starts at 10 shows that the routine adds to it: three blended sprites give 13,
  // while D leaves 10.
  SetWord(sym::FrameTallies, 10, 9);
  Call(row.routine, record_);

  ASSERT_EQ(sprites.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sprites[i].id, 300 + i);
    EXPECT_EQ(Peek<uint32_t>(sprites[i].item), kItemHeader | 1u << 26 | row.header) << i;
    EXPECT_EQ(Peek<uint32_t>(sprites[i].item + 48), row.item_colour) << i;
  }
  EXPECT_EQ(Blended(), 10 + 3 * row.blended);
}

// Alpha sits in bits 8 to 15 of the header, so 0x80 adds 0x8000; C puts 0xA0 there although the
// record holds 0x20. With colour 0, A and B write a grey made from alpha, while C and D keep the
// neutral word. The wide grey is an OR of shifted copies: 0x01FF0000, 0x0001FF00 and 0x1FF make
// 0x01FFFFFF, where a sum would carry.
INSTANTIATE_TEST_SUITE_P(
    Routines, DelayedDrawMarkTest,
    ::testing::Values(MarkCase{"AGreyFromAlpha", sym::DrawDelayedEffectA, 0x80, 0, 0x02218000, 0x00808080, 1},
                      MarkCase{"AColour", sym::DrawDelayedEffectA, 0x40, 0xFF0000, 0x02214000, 0xFF0000, 1},
                      // The grey takes the whole alpha word, the blend its low byte.
                      MarkCase{"AWideAlpha", sym::DrawDelayedEffectA, 0x1FF, 0, 0x0221FF00, 0x01FFFFFF, 1},
                      MarkCase{"BGreyFromAlpha", sym::DrawDelayedEffectB, 0x20, 0, 0x02132000, 0x00202020, 1},
                      MarkCase{"CFixedAlpha", sym::DrawDelayedEffectC, 0x20, 0, 0x0213A000, kNeutral, 1},
                      MarkCase{"CColour", sym::DrawDelayedEffectC, 0x20, 0x123456, 0x0213A000, 0x123456, 1},
                      MarkCase{"DNoBlend", sym::DrawDelayedEffectD, 0x20, 0, 0, kNeutral, 0},
                      MarkCase{"DColour", sym::DrawDelayedEffectD, 0x20, 0xABCDEF, 0, 0xABCDEF, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Part 1 gets no item, yet part 2 is still requested. The tally follows the items, so it ends at 2
// after three requests.
TEST_F(DelayedDrawTest, ARefusedSpriteIsNotCounted) {
  refuse_ids = {301};
  SetSprites(300, {{0, 0}, {1, 0}, {2, 0}});
  Call(sym::DrawDelayedEffectC, record_);
  EXPECT_EQ(sprites.size(), 3u);
  EXPECT_EQ(Blended(), 2u);
}

struct NoSpriteCase {
  const char* name;
  CodeSymbol routine;
  size_t drawn;
};

class DelayedDrawNoSpriteTest : public DelayedDrawTest, public ::testing::WithParamInterface<NoSpriteCase> {};

// A and B treat base id 0 as an ordinary id and request 0 and 1, one per part. C and D take it to
// mean no sprite and request nothing, even though the set lists two parts.
TEST_P(DelayedDrawNoSpriteTest, BaseIdZero) {
  SetSprites(0, {{1, 1}, {2, 2}});
  Call(GetParam().routine, record_);
  ASSERT_EQ(sprites.size(), GetParam().drawn);
  for (uint32_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(sprites[i].id, i);
}

INSTANTIATE_TEST_SUITE_P(Routines, DelayedDrawNoSpriteTest,
                         ::testing::Values(NoSpriteCase{"ADrawsIdZero", sym::DrawDelayedEffectA, 2},
                                           NoSpriteCase{"BDrawsIdZero", sym::DrawDelayedEffectB, 2},
                                           NoSpriteCase{"CSkips", sym::DrawDelayedEffectC, 0},
                                           NoSpriteCase{"DSkips", sym::DrawDelayedEffectD, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
