// The scenery pieces' draws: each kind's group, priority and placement,
// the channels that move it, the anchors the first type publishes, the
// second type's cross-fade levels and mirrored sets, sprites the draw list
// refuses, and the view offsets and sprite ids per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/sequence_fixture.h"

namespace orvane::module {
namespace {

// Runs the draw routines of three piece types on memory the test fills itself and compares the
// sprites recorded in drawn_ with positions worked out here from the same inputs. No init routine
// runs: the fixture constructor writes the layout tables, motion channels and view offsets, and a
// test then writes the work area through Piece before it calls a draw. Recorded sprites and the
// flagged-sprite tally build up across draws, so a test that compares several draws clears them in
// between. The parameterized suite repeats two of the groups for the other builds.
constexpr uint32_t kHeader = 0x11000000;
constexpr uint32_t kHeight = 0x70000;  // the drawing double's sprite height

struct LayoutTable {
  DataSymbol symbol;
  // Counts four-byte entries, a signed 16-bit x followed by a signed 16-bit y. Kind 102 has no
  // table here because it is expected to reuse the three entries of 101.
  uint32_t entries;
};
const LayoutTable kLayouts[] = {
    {sym::SceneryLayout59, 10}, {sym::SceneryLayout60, 10}, {sym::SceneryLayout61, 8},
    {sym::SceneryLayout101, 3}, {sym::SceneryLayout74, 5},  {sym::SceneryLayout75, 8},
    {sym::SceneryLayout71, 13}, {sym::SceneryLayout72, 9},  {sym::SceneryLayout73, 9},
};
// Every table's entry i holds (tx, ty) = (3 i - 5, 7 - 2 i).
int32_t Tx(uint32_t i) { return 3 * static_cast<int32_t>(i) - 5; }
// Entry 0 is (-5, 7) and entry 3 is (4, 1). The negative values are stored as 16-bit words, 0xFFFB
// for -5, so a draw that did not sign-extend them would miss the expected place.
int32_t Ty(uint32_t i) { return 7 - 2 * static_cast<int32_t>(i); }

class SceneryDrawingTest : public SequenceTest {
 protected:
  explicit SceneryDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SequenceTest(build) {
    for (const LayoutTable& t : kLayouts) {
      for (uint32_t i = 0; i < t.entries; ++i) {
        Poke<uint16_t>(Addr(t.symbol) + 4 * i, static_cast<uint16_t>(Tx(i)));
        Poke<uint16_t>(Addr(t.symbol) + 4 * i + 2, static_cast<uint16_t>(Ty(i)));
      }
    }
    // No two channel offsets on one axis are alike: channel 2 holds 9 pixels in x and 15 in y. A
    // draw that read a neighbouring channel would therefore land elsewhere.
    for (uint32_t k = 0; k < 11; ++k) {
      SetChannel(k, 0, (k + 1) * 0x30000);
      SetChannel(k, 1, (k + 1) * 0x50000);
    }
    // The two view offsets differ in size and sign, so swapping the axes or adding where the draw
    // should subtract shows up in the positions.
    SetGameWord(Build().view_offsets, static_cast<uint32_t>(9 * kPixel));
    SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-5 * kPixel));
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  }

  void SetChannel(uint32_t k, uint32_t axis, uint32_t value) {
    // The channels start at byte 176, eight bytes apart, x before y. SetWord takes a word index,
    // hence the division: channel 2's y is (176 + 16 + 4) / 4 = word 49.
    SetWord(sym::MotionChannelTable, value, (176 + 8 * k + 4 * axis) / 4);
  }
  int32_t ChannelOffset(uint32_t k, uint32_t axis) {
    return static_cast<int32_t>(WordAt(sym::MotionChannelTable, (176 + 8 * k + 4 * axis) / 4));
  }
  // The kind's place in the work area depends on the type: byte 20 for the first, 24 for the
  // second, 12 for the third. Other words keep what an earlier call left, so tests of the second
  // type also set the facing at byte 16.
  void Piece(uint32_t kind_word, uint32_t kind, int32_t x, int32_t y) {
    SetWorkWord(0, static_cast<uint32_t>(x));
    SetWorkWord(4, static_cast<uint32_t>(y));
    SetWorkWord(kind_word, kind);
  }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  int32_t EntryX(const DrawnSprite& s) { return static_cast<int32_t>(Peek<uint32_t>(s.entry + 4)); }
  int32_t EntryY(const DrawnSprite& s) { return static_cast<int32_t>(Peek<uint32_t>(s.entry + 8)); }
  // Placed by its top-left corner, or by its bottom-left corner.
  void ExpectCorner(const DrawnSprite& s, bool bottom) {
    EXPECT_EQ(EntryX(s), s.x);
    // A sprite asked for at its bottom corner gets its entry one sprite height, 7 pixels, further
    // up; x is the same in both cases.
    EXPECT_EQ(EntryY(s), bottom ? s.y - static_cast<int32_t>(kHeight) : s.y);
  }
  // Half the view offset off a world position.
  int32_t ScreenX(int32_t x) { return x - 9 * kPixel / 2; }
  // The view's y offset is -5 pixels, so taking half of it off adds 2.5: world y 80 becomes 82.5,
  // while world x 60 becomes 55.5.
  int32_t ScreenY(int32_t y) { return y + 5 * kPixel / 2; }
};

TEST_F(SceneryDrawingTest, FirstTypeDrawsItsKindsGroupMovedByItsChannel) {
  struct Row {
    uint32_t kind, anchor, entries, first_sprite, priority;
    int32_t tx_origin, ty_origin;
    int32_t dx_channel, dy_channel;  // the channel offset added to x or y
    bool mirrored;
  };
  // Rows 101 and 102 share sprites, layout and origin and differ in priority, channel and
  // mirroring. The x channel is subtracted for 59 and added for 60, so the same offset sign moves
  // those two groups in opposite directions.
  const Row rows[] = {
      {59, 2, 10, 1338, 55, 0, 144, -ChannelOffset(2, 0), 0, false},
      {60, 3, 10, 1348, 54, 256, 144, ChannelOffset(3, 0), 0, false},
      {61, 4, 8, 1358, 50, 160, 112, 0, -ChannelOffset(4, 1), false},
      {101, 9, 3, 1366, 53, 68, 120, 0, -ChannelOffset(9, 1), false},
      {102, 10, 3, 1366, 65, 68, 120, 0, -ChannelOffset(10, 1), true},
  };
  // The extra 3 is a fraction of a pixel; it has to survive unrounded in both the published anchor
  // and the sprite's x.
  const int32_t x = 100 * kPixel + 3, y = -20 * kPixel;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    drawn_.clear();
    Piece(20, r.kind, x, y);
    Call(sym::Unit29_112A_Draw, object_);
    // An anchor slot is two words, x then y, and holds the world position before the view offset,
    // the layout or the channel is applied.
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 2 * r.anchor)), x);
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 2 * r.anchor + 1)), y);
    ASSERT_EQ(drawn_.size(), r.entries);
    for (uint32_t i = 0; i < r.entries; ++i) {
      SCOPED_TRACE(i);
      const DrawnSprite& s = drawn_[i];
      EXPECT_EQ(s.id, r.first_sprite + i);
      EXPECT_EQ(s.layer, r.priority);
      // Mirroring swaps the operands. For entry 0 of kind 102 this gives 68 + 5 = 73 pixels to the
      // right, where kind 101 has -5 - 68 = -73.
      const int32_t tx = r.mirrored ? r.tx_origin - Tx(i) : Tx(i) - r.tx_origin;
      EXPECT_EQ(s.x, ScreenX(x) + tx * kPixel + r.dx_channel);
      EXPECT_EQ(s.y, ScreenY(y) + (Ty(i) - r.ty_origin) * kPixel + r.dy_channel);
      EXPECT_EQ(Header(s), r.mirrored ? kHeader | 0x04000000 : kHeader);
      ExpectCorner(s, r.mirrored);
    }
  }
  EXPECT_EQ(Flagged(), 0u);
}

TEST_F(SceneryDrawingTest, OtherKindsDrawNothingAndPublishNoAnchor) {
  // These kinds lie just outside the first type's ranges 59 to 61 and 101 to 102, and none of them
  // belongs to the second or third type either.
  for (uint32_t kind : {58u, 62u, 100u, 103u}) {
    Piece(20, kind, kPixel, kPixel);
    Call(sym::Unit29_112A_Draw, object_);
    Piece(24, kind, kPixel, kPixel);
    Call(sym::Unit29_112B_Draw, object_);
    Piece(12, kind, kPixel, kPixel);
    Call(sym::Unit29_112C_Draw, object_);
  }
  EXPECT_TRUE(drawn_.empty());
  for (uint32_t w = 0; w < 22; ++w) EXPECT_EQ(WordAt(sym::AnchorPositionTable, w), 0u) << w;
}

TEST_F(SceneryDrawingTest, RefusedSpriteIsSkippedAndTheRestStillDrawn) {
  // Sprite 1340 is entry 2 of kind 59. The double still records a refused sprite, with entry 0, so
  // the count stays at ten and the following sprite must have its entry placed as usual.
  refused_sprite_ = 1340;
  Piece(20, 59, 0, 0);
  Call(sym::Unit29_112A_Draw, object_);
  ASSERT_EQ(drawn_.size(), 10u);
  EXPECT_EQ(drawn_[2].entry, 0u);
  ExpectCorner(drawn_[3], false);
  // The cross-fade counts only the sprites it was given.
  drawn_.clear();
  // Sprite 1369 is the second sprite of kind 74's first entry. Ten requests are still recorded,
  // but the tally must stop at nine because one of them got no entry.
  refused_sprite_ = 1369;
  Piece(24, 74, 0, 0);
  SetWorkWord(16, 0);
  Call(sym::Unit29_112B_Draw, object_);
  ASSERT_EQ(drawn_.size(), 10u);
  EXPECT_EQ(Flagged(), 9u);
}

// Kind 74 fades by channel 1 when facing right (mirrored, by the bottom
// corner) and by channel 0 when facing left.
TEST_F(SceneryDrawingTest, FacingGroupCrossFadesBySideChannel) {
  struct Row {
    uint32_t facing;
    uint32_t channel;
    int32_t dx, dy;      // added to tx and ty before the shift
    int32_t tx_sign;
    uint32_t flags;
    bool bottom;
  };
  // With facing 1, entry 0 lies at 55.5 - (-5 + 24) = 36.5 pixels in x; with facing 0 it lies at
  // 55.5 + (-5 - 12) = 38.5. The sign applies to the sum of layout and dx, not to the layout
  // alone.
  const Row rows[] = {
      {1, 1, 24, -64, -1, 0x06230000, true},
      {0, 0, -12, -24, +1, 0x02230000, false},
  };
  const int32_t x = 60 * kPixel, y = 80 * kPixel;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.facing);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    SetChannel(r.channel, 1, 32 * kPixel);  // level 127
    Piece(24, 74, x, y);
    SetWorkWord(16, r.facing);
    Call(sym::Unit29_112B_Draw, object_);
    ASSERT_EQ(drawn_.size(), 10u);
    for (uint32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // The two sprites of an entry are drawn one after the other, so even places hold the 1257
      // set and odd places the 1369 set.
      const DrawnSprite& a = drawn_[2 * i];
      const DrawnSprite& b = drawn_[2 * i + 1];
      EXPECT_EQ(a.id, 1257 + i);
      EXPECT_EQ(b.id, 1369 + i);
      const int32_t sx = ScreenX(x) + r.tx_sign * (Tx(i) + r.dx) * kPixel;
      const int32_t sy = ScreenY(y) + (Ty(i) + r.dy) * kPixel + 32 * kPixel;
      for (const DrawnSprite* s : {&a, &b}) {
        EXPECT_EQ(s->x, sx);
        EXPECT_EQ(s->y, sy);
        EXPECT_EQ(s->layer, 79u);
        ExpectCorner(*s, r.bottom);
      }
      // The level sits in the header's second-lowest byte. A channel y of 32 pixels gives 32 * 255
      // / 64 = 127 after truncation for the second sprite, and the first gets the rest, 255 - 127
      // = 128.
      EXPECT_EQ(Header(a), kHeader | r.flags | 128 << 8);
      EXPECT_EQ(Header(b), kHeader | r.flags | 127 << 8);
    }
    EXPECT_EQ(Flagged(), 10u);
  }
}

TEST_F(SceneryDrawingTest, CrossFadeLevelFollowsTheChannelOffset) {
  struct Row {
    int32_t offset;
    uint32_t level;
  };
  // The level is offset * 255 / 64 pixels, cut to a byte and not clamped. One pixel below zero
  // gives -3, seen as 0xFD; 80 pixels gives 318, seen as 62, with 193 on the other sprite.
  for (const Row& r : {Row{0, 0}, Row{64 * kPixel, 255}, Row{32 * kPixel, 127}, Row{-kPixel, 0xFD},
                       Row{80 * kPixel, 318 & 0xFF}}) {
    SCOPED_TRACE(r.offset);
    drawn_.clear();
    SetChannel(0, 1, static_cast<uint32_t>(r.offset));
    Piece(24, 74, 0, 0);
    SetWorkWord(16, 0);
    Call(sym::Unit29_112B_Draw, object_);
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(Header(drawn_[1]) >> 8 & 0xFF, r.level);
    EXPECT_EQ(Header(drawn_[0]) >> 8 & 0xFF, (255 - static_cast<int32_t>(r.level)) & 0xFF);
  }
}

// Kind 75 takes its level and its y from the channel of its anchor slot;
// its first entry lies lower in the draw order than the others.
TEST_F(SceneryDrawingTest, AnchoredGroupFollowsItsAnchorsChannel) {
  struct Row {
    uint32_t anchor, facing;
    bool mirrored;
  };
  const int32_t x = 60 * kPixel, y = 80 * kPixel;
  // The mirrored row here has facing 0, whereas kind 74 is mirrored with facing 1, so the two
  // kinds can't share one facing test.
  for (const Row& r : {Row{0, 1, false}, Row{7, 1, false}, Row{8, 0, true}}) {
    SCOPED_TRACE(r.anchor);
    drawn_.clear();
    Piece(24, 75, x, y);
    SetWorkWord(16, r.facing);
    SetWorkWord(28, r.anchor);
    Call(sym::Unit29_112B_Draw, object_);
    ASSERT_EQ(drawn_.size(), 16u);
    const int32_t channel_y = ChannelOffset(r.anchor, 1);
    // The channels keep the constructor's values: anchor 0 has 5 pixels and level 19, anchor 7 has
    // 40 and 159, anchor 8 has 45 and 179.
    const uint32_t level = static_cast<uint32_t>(channel_y * 255 / (1 << 22)) & 0xFF;
    for (uint32_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const DrawnSprite& a = drawn_[2 * i];
      const DrawnSprite& b = drawn_[2 * i + 1];
      EXPECT_EQ(a.id, 1262 + i);
      EXPECT_EQ(b.id, 1374 + i);
      EXPECT_EQ(a.layer, i == 0 ? 79u : 85u);
      EXPECT_EQ(a.x, r.mirrored ? ScreenX(x) - Tx(i) * kPixel : ScreenX(x) + (Tx(i) - 24) * kPixel);
      EXPECT_EQ(a.y, ScreenY(y) + Ty(i) * kPixel + channel_y);
      const uint32_t flags = r.mirrored ? 0x06230000 : 0x02230000;
      EXPECT_EQ(Header(b), kHeader | flags | level << 8);
      ExpectCorner(a, r.mirrored);
    }
  }
}

TEST_F(SceneryDrawingTest, ThirdTypeDrawsAtTheWorldPositionOrInTheView) {
  struct Row {
    uint32_t kind, entries, first_sprite;
    int32_t tx_origin, ty_origin;
    bool in_view;
  };
  const Row rows[] = {
      {71, 13, 1226, 0, 0, false}, {72, 9, 1239, 0, 0, false}, {73, 9, 1248, 17, -12, true}};
  // The expected layer 75 is the sum of these two object words, 81 and -6.
  Poke<uint32_t>(object_ + 168, 81);
  Poke<uint32_t>(object_ + 184, static_cast<uint32_t>(-6));
  const int32_t x = 30 * kPixel, y = 40 * kPixel;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    drawn_.clear();
    Piece(12, r.kind, x, y);
    Call(sym::Unit29_112C_Draw, object_);
    ASSERT_EQ(drawn_.size(), r.entries);
    for (uint32_t i = 0; i < r.entries; ++i) {
      SCOPED_TRACE(i);
      const DrawnSprite& s = drawn_[i];
      EXPECT_EQ(s.id, r.first_sprite + i);
      EXPECT_EQ(s.layer, 75u);
      // Kind 73 takes off the whole view offset, not half as the other types do, and kinds 71 and
      // 72 ignore it. Its entry 0 lands at 30 - 5 - 17 - 9 = -1 pixel.
      EXPECT_EQ(s.x, x + (Tx(i) - r.tx_origin) * kPixel - (r.in_view ? 9 * kPixel : 0));
      EXPECT_EQ(s.y, y + (Ty(i) - r.ty_origin) * kPixel + (r.in_view ? 5 * kPixel : 0));
      EXPECT_EQ(Header(s), kHeader);
      ExpectCorner(s, false);
    }
  }
  EXPECT_EQ(Flagged(), 0u);
}

// Per build: the view offset lies 4 bytes lower from +156 on; the sprite ids
// are the same in every build.
class SceneryDrawingBuilds : public SceneryDrawingTest,
                             public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SceneryDrawingBuilds() : SceneryDrawingTest(*GetParam()) {}
};

TEST_P(SceneryDrawingBuilds, GroupsTakeTheBuildsViewOffsetAndSpriteIds) {
  Piece(20, 61, 0, 0);
  Call(sym::Unit29_112A_Draw, object_);
  ASSERT_EQ(drawn_.size(), 8u);
  EXPECT_EQ(drawn_[0].id, 1358u);
  EXPECT_EQ(drawn_[7].id, 1358u + 7);
  // This pins the view offset's location, since the constructor stored it where the build's
  // descriptor says: -4.5 + (-5 - 160) = -169.5 pixels. A draw reading another address would not
  // get the 4.5.
  EXPECT_EQ(drawn_[0].x, ScreenX(0) + (Tx(0) - 160) * kPixel);
  drawn_.clear();
  Piece(24, 74, 0, 0);
  SetWorkWord(16, 0);
  Call(sym::Unit29_112B_Draw, object_);
  ASSERT_EQ(drawn_.size(), 10u);
  EXPECT_EQ(drawn_[0].id, 1257u);
  EXPECT_EQ(drawn_[1].id, 1369u);
  EXPECT_EQ(drawn_[0].y, ScreenY(0) + (Ty(0) - 24) * kPixel + ChannelOffset(0, 1));
}

INSTANTIATE_TEST_SUITE_P(Builds, SceneryDrawingBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
