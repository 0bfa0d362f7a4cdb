// The draws of the structures J and K and the decorations L, M, N and O:
// ids, places and layers of every sprite, the view's whole pixels, the
// mirrored and open sets, N's clock windows and tile bounds, O's three sets
// with their shadow mode, and sprites the list refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

struct Want {
  uint32_t id;  // base id plus frame
  int32_t x, y;
  uint32_t layer;
};

// 16.16 fixed point: 80 pixels across and 48 down.
constexpr int32_t kDrawX = 0x500000, kDrawY = 0x300000;

// Fixture that calls one draw routine at a time on object_, whose work words the tests fill first.
// A double stands in for the sprite routine and records each request in order, so the checks cover
// both what was asked for and what the draw code then wrote into the returned entry.
class StructureDrawTest : public LayerTargetsTest {
 protected:
  StructureDrawTest() {
    Poke<int32_t>(object_ + 168, 100);
    Poke<int32_t>(object_ + 184, 7);
    // A view origin with fractions: the structures drop them, N and O keep
    // them.
    SetGameWord(Build().view_offsets, 0x18000);
    // The view is at 1.5 and -2.5 pixels. Structures that drop the fraction subtract 1 and -2,
    // rounding toward zero, so they move 1 left and 2 down; a rounding down would give 3 down.
    SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-0x28000));
    // The double leaves the point in the entry's words +12/+16, or draws
    // nothing while refusing.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                    static_cast<uint32_t>(c.r6), 0};
      if (!draw_fails_) {
        s.entry = Alloc(52);
        Poke<uint32_t>(s.entry, kEntryHeader);
        Poke<uint32_t>(s.entry + 48, kEntryColour);
        Poke<int32_t>(s.entry + 12, s.x);
        Poke<int32_t>(s.entry + 16, s.y);
      }
      // A refused request is recorded as well, with entry 0, and the caller gets 0 back. The size
      // of drawn_ therefore counts attempts, not sprites that were made.
      drawn_.push_back(s);
      c.r3 = s.entry;
    });
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  }
  static uint32_t Id(uint32_t base, uint32_t frame = 0) { return base + frame; }
  void ExpectDrawn(const std::vector<Want>& want, const std::string& name) {
    // The size check returns from this helper on a mismatch, which keeps the loop from reading
    // past the end of drawn_.
    ASSERT_EQ(drawn_.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(drawn_[i].id, want[i].id) << name << " " << i;
      EXPECT_EQ(drawn_[i].x, want[i].x) << name << " " << i;
      EXPECT_EQ(drawn_[i].y, want[i].y) << name << " " << i;
      EXPECT_EQ(drawn_[i].layer, want[i].layer) << name << " " << i;
    }
  }
  // The double fills only +12 and +16, so matching words at +4 and +8 must have been written by
  // the draw code.
  bool PlacedByCorner(const DrawnSprite& s) {
    return Peek<int32_t>(s.entry + 4) == s.x && Peek<int32_t>(s.entry + 8) == s.y;
  }
  void Draw(CodeSymbol draw) {
    drawn_.clear();
    Call(draw, object_);
  }
};

TEST_F(StructureDrawTest, StripsOfLAndJ) {
  // L draws its strips from its position at +0/+4, J from +4/+8 30 pixels
  // to the left after its three body sprites; only the frame's low four
  // bits count.
  const int32_t sx = kDrawX - 0x10000, sy = kDrawY + 0x20000;
  SetWorkWord(0, kDrawX);
  SetWorkWord(4, kDrawY);
  // 17 has the low four bits 1, so each strip's id is its base plus 1.
  SetWorkWord(24, 17);
  Draw(sym::Unit29XL_Draw);
  ExpectDrawn({{Id(1460, 1), sx, sy, 107}, {Id(1476, 1), sx + 0x400000, sy, 107}, {Id(1492, 1), sx + 0x540000, sy, 107}},
              "L");
  EXPECT_EQ(Peek<int32_t>(drawn_[0].entry + 4), 0);  // not placed by the corner

  SetWorkWord(4, kDrawX);
  SetWorkWord(8, kDrawY);
  SetWorkWord(24, 3);
  Draw(sym::Unit29XJ_Draw);
  // 80 pixels less 1 for the view and 30 for the shift puts the first strip at 49.
  const int32_t left = sx - 30 * 0x10000;
  ExpectDrawn({{Id(1516), sx, sy, 107},
               {Id(1517), sx, sy, 107},
               {Id(1518), sx, sy, 107},
               {Id(1460, 3), left, sy, 107},
               {Id(1476, 3), left + 0x400000, sy, 107},
               {Id(1492, 3), left + 0x540000, sy, 107}},
              "J");
}

TEST_F(StructureDrawTest, KDrawsTheSetItsSpawnWordPicksInItsTint) {
  const int32_t sx = kDrawX - 0x10000, sy = kDrawY + 0x20000;
  SetWorkWord(4, kDrawX);
  SetWorkWord(8, kDrawY);
  SetWorkWord(128, 0xC0C000);
  // Zero picks the closed set from 1508 and a nonzero word the open set from 1512; 9 shows that
  // the word is not compared with 1.
  for (const uint32_t open : {0u, 9u}) {
    SetWorkWord(108, open);
    Draw(sym::Unit29XK_Draw);
    const uint32_t first = open ? 1512 : 1508;
    ExpectDrawn({{Id(first), sx, sy, 107},
                 {Id(first + 1), sx + 0x300000, sy, 107},
                 {Id(first + 2), sx + 0x100000, sy, 107},
                 {Id(first + 3), sx, sy, 107}},
                open ? "open" : "closed");
    for (const DrawnSprite& s : drawn_) {
      EXPECT_TRUE(PlacedByCorner(s));
      EXPECT_EQ(Colour(s), 0xC0C000u);
    }
  }
  // With no entry there is nothing to tint or place, yet all four sprites must still be asked for.
  draw_fails_ = true;
  Draw(sym::Unit29XK_Draw);  // refused sprites are left alone
  EXPECT_EQ(drawn_.size(), 4u);
}

TEST_F(StructureDrawTest, MPlacesNineSpritesByItsTableAndMirrorsThem) {
  for (uint32_t i = 0; i < 9; ++i) {
    // Each table row is a pair of signed halfwords, x then y, in pixels. The x offsets run from
    // -20 to 20 and the y offsets from 3 to -5, so both signs are covered.
    Poke<int16_t>(Addr(sym::Unit29XMOffsets) + 4 * i, static_cast<int16_t>(5 * i - 20));
    Poke<int16_t>(Addr(sym::Unit29XMOffsets) + 4 * i + 2, static_cast<int16_t>(3 - static_cast<int>(i)));
  }
  SetWorkWord(0, kDrawX);
  SetWorkWord(4, kDrawY);
  SetWorkWord(24, 0x25);
  for (const uint32_t mirrored : {0u, 1u}) {
    SetWorkWord(32, mirrored);
    Draw(sym::Unit29XM_Draw);
    std::vector<Want> want;
    for (int32_t i = 0; i < 9; ++i) {
      const int32_t dx = (5 * i - 20) * 0x10000, dy = (3 - i) * 0x10000;
      // The view plays no part.
      want.push_back({Id(1428, 5), mirrored ? kDrawX - dx : kDrawX + dx, kDrawY + dy, 107});
    }
    ExpectDrawn(want, mirrored ? "mirrored" : "plain");
    for (const DrawnSprite& s : drawn_) EXPECT_EQ(Header(s), kEntryHeader | (mirrored ? kMirrorBit : 0u));
  }
}

TEST_F(StructureDrawTest, NDrawsItsTileGridOnlyInItsClockWindows) {
  const int32_t view_x = 0x18000, view_y = -0x28000;
  SetWorkWord(0, 0x100000);
  SetWorkWord(4, 0x200000);
  SetWorkWord(36, 0x12);
  struct Case {
    int32_t clock;
    bool drawn;
  };
  // The clocks sit on the edges: 95 to 167 is one window with both ends drawn, and another opens
  // at 1121. A negative clock draws nothing.
  for (const Case& k : {Case{94, false}, Case{95, true}, Case{167, true}, Case{168, false}, Case{1120, false},
                        Case{1121, true}, Case{-1, false}}) {
    SetWorkWord(80, static_cast<uint32_t>(k.clock));
    Draw(sym::Unit29XN_Draw);
    EXPECT_EQ(!drawn_.empty(), k.drawn) << k.clock;
  }
  SetWorkWord(80, 95);
  // The full grid: x = 0x200000 + 0x100000 - view_x + 128 c, kept while
  // below 0x1700000; y from 0x200000 - view_y, kept below 0x1C00000.
  std::vector<Want> want;
  // Columns fall at 46.5, 174.5 and 302.5 pixels, below 368, and rows at 34.5 to 418.5, below 448,
  // so all 12 tiles are kept. The bounds apply to x before the 32 pixels are taken off: the first
  // tile is drawn at 14.5.
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      const int32_t x = 0x300000 - view_x + column * 0x800000, y = 0x200000 - view_y + row * 0x800000;
      if (x < 0x1700000 && y < 0x1C00000) want.push_back({Id(1543, 2), x - 0x200000, y, 7});
    }
  }
  Draw(sym::Unit29XN_Draw);
  ExpectDrawn(want, "grid");
  for (const DrawnSprite& s : drawn_) EXPECT_TRUE(PlacedByCorner(s));

  // The bounds are open at both ends.
  struct Bound {
    int32_t x, y;
    size_t drawn;
  };
  // The first row puts a column and a row of tiles exactly at -128 pixels, and the third puts the
  // last ones exactly at 368 and 448. Each loses that column and row, leaving 2 by 3. One
  // fixed-point unit inward brings back the full 3 by 4.
  for (const Bound& b : {Bound{-0x800000 - 0x200000 + view_x, -0x800000 + view_y, 2 * 3},
                         Bound{-0x800000 - 0x200000 + view_x + 1, -0x800000 + view_y + 1, 3 * 4},
                         Bound{0x1700000 - 0x200000 + view_x - 0x1000000, 0x1C00000 + view_y - 0x1800000, 2 * 3},
                         Bound{0x1700000 - 0x200000 + view_x - 0x1000000 - 1, 0x1C00000 + view_y - 0x1800000 - 1,
                               3 * 4}}) {
    SetWorkWord(0, static_cast<uint32_t>(b.x));
    SetWorkWord(4, static_cast<uint32_t>(b.y));
    Draw(sym::Unit29XN_Draw);
    EXPECT_EQ(drawn_.size(), b.drawn) << b.x << " " << b.y;
  }
}

TEST_F(StructureDrawTest, OSetsPlacedByTheirTablesInTheShadowMode) {
  const int32_t x = kDrawX - 0x18000, y = kDrawY + 0x28000;  // the view's fractions stay
  for (uint32_t i = 0; i < 6; ++i) {
    Poke<int16_t>(Addr(sym::Unit29XOOffsetsA) + 4 * i, static_cast<int16_t>(i));
    Poke<int16_t>(Addr(sym::Unit29XOOffsetsA) + 4 * i + 2, static_cast<int16_t>(-2 * static_cast<int>(i)));
  }
  for (uint32_t i = 0; i < 13; ++i) {
    Poke<int16_t>(Addr(sym::Unit29XOOffsetsB) + 4 * i, static_cast<int16_t>(-static_cast<int>(i)));
    Poke<int16_t>(Addr(sym::Unit29XOOffsetsB) + 4 * i + 2, static_cast<int16_t>(7 * i));
  }
  for (uint32_t i = 0; i < 2; ++i) {
    Poke<int16_t>(Addr(sym::Unit29XOOffsetsC) + 4 * i, static_cast<int16_t>(40 * i));
    Poke<int16_t>(Addr(sym::Unit29XOOffsetsC) + 4 * i + 2, static_cast<int16_t>(3));
  }
  SetWorkWord(0, kDrawX);
  SetWorkWord(4, kDrawY);
  struct Case {
    uint32_t mode;
    std::vector<Want> want;
  };
  std::vector<Want> set_a, set_b, set_c;
  for (int32_t i = 0; i < 6; ++i) {
    // Set A is shifted by a further -14 and 1 pixels beyond its table: sprite 5, with offsets 5
    // and -10, ends up 9 left and 9 up.
    set_a.push_back({Id(1559 + i), x + (i - 14) * 0x10000, y + (-2 * i + 1) * 0x10000, 10});
  }
  for (int32_t i = 0; i < 13; ++i) set_b.push_back({Id(1565 + i), x - i * 0x10000, y + 7 * i * 0x10000, 10});
  // Set C repeats its two sprites in ten rows 32 pixels apart, 20 in all, on layer 8 where the
  // other sets use 10.
  for (int32_t row = 0; row < 10; ++row) {
    for (int32_t i = 0; i < 2; ++i) {
      set_c.push_back({Id(1578 + i), x + 40 * i * 0x10000, y + (3 + 32 * row) * 0x10000, 8});
    }
  }
  uint32_t flagged = 0;
  // Modes 2 and 7 both expect set C, so it also serves a mode beyond the three sets.
  for (const Case& k : {Case{0, set_a}, Case{1, set_b}, Case{2, set_c}, Case{7, set_c}}) {
    SetWorkWord(24, k.mode);
    Draw(sym::Unit29XO_Draw);
    ExpectDrawn(k.want, "mode " + std::to_string(k.mode));
    for (const DrawnSprite& s : drawn_) {
      EXPECT_EQ(Header(s), kEntryHeader | kShadowPattern);
      EXPECT_TRUE(PlacedByCorner(s));
    }
    // The tally is not reset between modes, so the expected value grows from 6 to 19, 39 and 59.
    flagged += static_cast<uint32_t>(k.want.size());
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged);
  }
  // Refused sprites are not counted.
  draw_fails_ = true;
  SetWorkWord(24, 0);
  Draw(sym::Unit29XO_Draw);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged);
}

}  // namespace
}  // namespace orvane::module
