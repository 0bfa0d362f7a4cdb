// The layer types' multi-sprite draws: ids and places of every member, the
// corner placement and tint, whole-pixel view origins, rejected sprites and
// the builds' sprite ids.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// Runs the layer types' draw routines against a prepared object and compares the sprites they ask
// for with hand-computed lists. The fixture fixes the object's priority words and a fractional
// view origin, each test writes the work words its draw reads, and the draw's requests collect in
// drawn_. ExpectDrawn then turns whole-pixel offsets into 16.16 positions, where 0x10000 is one
// pixel. Two tests put their own double in place of the sprite drawer, to control the record it
// returns or to refuse a request.
struct Placed {
  uint32_t id;
  int32_t dx, dy;  // whole pixels from the screen point
};

class LayerDrawTest : public LayerTargetsTest {
 protected:
  // The two object words add up to the priority 107 that the arrangements expect, 100 + 7. The
  // view origin is 1.5 and -2.5 pixels; cut toward zero it becomes 1 and -2, which is why expected
  // places are x - 0x10000 and y + 0x20000. Rounding down would give -3 and fail the y checks.
  explicit LayerDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    Poke<int32_t>(object_ + 168, 100);
    Poke<int32_t>(object_ + 184, 7);
    // A view origin with fractions: only its whole pixels count.
    SetGameWord(Build().view_offsets, 0x18000);
    SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-0x28000));
  }
  // The sprites drawn, relative to the screen point of (x, y).
  void ExpectDrawn(const std::vector<Placed>& want, int32_t x, int32_t y, uint32_t priority, uint32_t tint) {
    // The order of the list matters, since sprite i is compared with want[i]. The size is asserted
    // first so that the loop can't index past drawn_.
    ASSERT_EQ(drawn_.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const DrawnSprite& s = drawn_[i];
      EXPECT_EQ(s.id, want[i].id) << i;
      EXPECT_EQ(s.x, x - 0x10000 + want[i].dx * 0x10000) << i;
      EXPECT_EQ(s.y, y + 0x20000 + want[i].dy * 0x10000) << i;
      EXPECT_EQ(s.layer, priority) << i;
      // Placed by the corner: the top-left corner is the point itself.
      EXPECT_EQ(Peek<int32_t>(s.entry + 4), Peek<int32_t>(s.entry + 12)) << i;
      EXPECT_EQ(Peek<int32_t>(s.entry + 8), Peek<int32_t>(s.entry + 16)) << i;
      // A tint of 0 means that the colour is not compared.
      if (tint) {
        EXPECT_EQ(Colour(s), tint) << i;
      }
    }
  }
};

TEST_F(LayerDrawTest, TargetArrangements) {
  // The double leaves the point in the record's words +12/+16.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                  static_cast<uint32_t>(c.r6), Alloc(52)};
    // The double fills just words +0, +12 and +16. The corner words +4 and +8 that ExpectDrawn
    // compares must therefore come from the draw routine, after the drawer has returned.
    Poke<uint32_t>(s.entry, kEntryHeader);
    Poke<uint32_t>(s.entry + 12, static_cast<uint32_t>(s.x));
    Poke<uint32_t>(s.entry + 16, static_cast<uint32_t>(s.y));
    drawn_.push_back(s);
    c.r3 = s.entry;
  });
  struct Case {
    const char* name;
    CodeSymbol draw;
    uint32_t tint_word;
    std::vector<Placed> want;
  };
  // Each piece has a pair of 16-bit whole-pixel offsets, four bytes apart: piece 2 gets 20 and -6,
  // as sprite 1587 expects.
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<int16_t>(Addr(sym::Unit29XDOffsets) + 4 * i, static_cast<int16_t>(10 * i));
    Poke<int16_t>(Addr(sym::Unit29XDOffsets) + 4 * i + 2, static_cast<int16_t>(-3 * static_cast<int>(i)));
  }
  std::vector<Placed> g;
  // The sprite table is filled backwards so that the draw must look each number up and can't pass
  // by using its loop index. Piece 3 holds 11, giving id 1525 + 11 = 1536 at offset 24, -3.
  for (uint32_t i = 0; i < 15; ++i) {
    SetWord(sym::Unit29XGOffsets, 8 * i, 2 * i);
    SetWord(sym::Unit29XGOffsets, static_cast<uint32_t>(-static_cast<int32_t>(i)), 2 * i + 1);
    SetWord(sym::Unit29XGSprites, 14 - i, i);
    g.push_back({1525 + 14 - i, static_cast<int32_t>(8 * i), -static_cast<int32_t>(i)});
  }
  const Case cases[] = {
      {"D", sym::Unit29XD_Draw, 36, {{1585, 0, 0}, {1586, 10, -3}, {1587, 20, -6}, {1588, 30, -9}}},
      {"F first set", sym::Unit29XF_Draw, 128, {{1535, 0, 0}, {1536, 4, 248}, {1537, 16, 0}, {1538, 72, 0}}},
      {"F second set", sym::Unit29XF_Draw, 128, {{1539, 0, 0}, {1540, 4, 248}, {1541, -56, 0}, {1542, -80, 0}}},
      {"G", sym::Unit29XG_Draw, 124, g},
      {"H", sym::Unit29XH_Draw, 124, {{1520, 0, 0}, {1521, 72, 0}, {1522, 44, 136}, {1523, -24, 0}, {1524, 112, 0}}},
  };
  for (const Case& k : cases) {
    drawn_.clear();
    SetWorkWord(4, 0x300000);
    SetWorkWord(8, 0x200000);
    SetWorkWord(k.tint_word, 0xC0C000);
    // Word 108 picks between F's two sprite sets: 0 gives ids from 1535, 1 gives ids from 1539.
    SetWorkWord(108, std::string(k.name) == "F second set" ? 1 : 0);
    Call(k.draw, object_);
    SCOPED_TRACE(k.name);
    ExpectDrawn(k.want, 0x300000, 0x200000, 107, 0xC0C000);
  }
}

// The double refuses the second request after n is set to 0. H must still ask for its other
// sprites, five in all; with n reset, the first decoration draw succeeds and the second is
// refused, so the tally ends at 1.
TEST_F(LayerDrawTest, RejectedSpritesLeaveTheRestDrawn) {
  int n = 0;
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&](PPCContext& c, uint8_t*) {
    drawn_.push_back({static_cast<uint32_t>(c.r3), 0, 0, 0, 0});
    c.r3 = (n++ == 1) ? 0 : Alloc(52);
  });
  Call(sym::Unit29XH_Draw, object_);
  EXPECT_EQ(drawn_.size(), 5u);
  n = 0;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  drawn_.clear();
  Call(sym::Unit29XA_Draw, object_);
  Call(sym::Unit29XA_Draw, object_);
  // The decoration counts only the sprite that was drawn.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
}

TEST_F(LayerDrawTest, DecorationDrawsItsFrameAdditivelyAtPriority9) {
  // The decoration keeps its position in words 0 and 4, not 4 and 8 as the targets do. Its frame,
  // word 20, is added to the first id: 1604 + 5 = 1609.
  SetWorkWord(0, 0x100000);
  SetWorkWord(4, 0x200000);
  SetWorkWord(20, 5);
  SetWorkWord(32, 0x1C0);  // only the low byte is the level
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(sym::Unit29XA_Draw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 1604u + 5);
  EXPECT_EQ(drawn_[0].x, 0x100000 - 0x10000);
  EXPECT_EQ(drawn_[0].y, 0x200000 + 0x20000);
  EXPECT_EQ(drawn_[0].layer, 9u);
  // The level byte 0xC0 lands in bits 8 to 15 of the header, as 0xC000, while the colour word
  // stays as the drawer left it.
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02210000u | 0xC000u);
  EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
}

TEST_F(LayerDrawTest, OpeningStructureSpreadsItsPieces) {
  SetWorkWord(4, 0x300000);
  SetWorkWord(8, 0x200000);
  // In whole pixels the three openings are 16, 5 and 3. The lower one moves sprites 1580 to 1582
  // down, the side one pushes the two 1583 pieces apart, and the upper one lifts 1584, so its y is
  // -3 - 40 = -43.
  SetWorkWord(100, 0x100000);  // lower
  SetWorkWord(104, 0x50000);   // side
  SetWorkWord(108, 0x30000);   // upper
  Call(sym::Unit29XE_Draw, object_);
  const std::vector<Placed> want = {{1584, 40, -3 - 40}, {1583, -5 - 84, -25}, {1583, 5 + 125, -25},
                                    {1580, 0, 16},       {1581, 12, 16 - 48},  {1582, 108, 16 - 48}};
  ASSERT_EQ(drawn_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(drawn_[i].id, want[i].id) << i;
    EXPECT_EQ(drawn_[i].x, 0x300000 - 0x10000 + want[i].dx * 0x10000) << i;
    EXPECT_EQ(drawn_[i].y, 0x200000 + 0x20000 + want[i].dy * 0x10000) << i;
    // Only the right side piece is mirrored.
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader | (i == 2 ? 0x04000000u : 0u)) << i;
  }
}

// The sprite ids are the same in every build; the view origin is the
// build's.
class LayerDrawBuildTest : public LayerDrawTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() is static, so it can be read before the WithParamInterface base is constructed. The
  // base fixture needs the build at once, to find where the view origin is stored.
  LayerDrawBuildTest() : LayerDrawTest(*GetParam()) {}
};

TEST_P(LayerDrawBuildTest, SpriteIdsAndViewOriginOfTheBuild) {
  SetWorkWord(4, 0x300000);
  SetWorkWord(8, 0x200000);
  Call(sym::Unit29XH_Draw, object_);
  ASSERT_EQ(drawn_.size(), 5u);
  // H's first piece has offset 0, 0, so its place shows the view origin alone.
  EXPECT_EQ(drawn_[0].id, 1520u);
  EXPECT_EQ(drawn_[0].x, 0x300000 - 0x10000);
  EXPECT_EQ(drawn_[0].y, 0x200000 + 0x20000);
}

INSTANTIATE_TEST_SUITE_P(Builds, LayerDrawBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
