// The two-bar attacker's drawing: the pieces of each bar in order with
// their frames, places, order, colour and mirroring, the part offsets in
// tenths, and the sprite ids of every library.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kTintColour = 0x00C0C000;
constexpr uint32_t kMirror = 0x04000000;

// One expected draw call. The id checked is base_id plus frame, so {14421, 5} stands for sprite
// 14426, and order is compared with the sprite's layer. Untinted pieces must keep the entry's own
// colour.
struct Piece {
  uint32_t base_id, frame;
  int32_t x, y;  // from the centre
  uint32_t order;
  bool mirrored;
  bool tinted = true;
};

class TwoBarDrawTest : public TwoBarTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TwoBarDrawTest() : TwoBarTest(*GetParam()) {
    Spawn(kSpawnX, kSpawnY);
    Init(1, 1);
    Poke<int32_t>(object_ + 168, 120);
    Poke<int32_t>(object_ + 184, 3);
    SetWorkWord(kTint, kTintColour);
    // The tables: core step 2 for frame 3, lower step 3 for count 15 (15 mod 6 = 3).
    SetWorkWord(68, 3);
    SetWorkWord(96, 15);
    // These two words pick the frames of the two 14421 centre pieces. The offset table holds x, y
    // byte pairs, so frame 1 reads bytes 2 and 3, and frame 5 reads bytes 10 and 11.
    SetWorkWord(112, 1);
    SetWorkWord(116, 5);
    Poke<int8_t>(Addr(sym::TwoBarCoreSteps) + 3, 2);
    Poke<int8_t>(Addr(sym::TwoBarCoreOffsets) + 4, 3);
    Poke<int8_t>(Addr(sym::TwoBarCoreOffsets) + 5, -2);
    Poke<int8_t>(Addr(sym::TwoBarUpperSideOffset), 5);
    Poke<int8_t>(Addr(sym::TwoBarUpperSideOffset) + 1, 1);
    Poke<int8_t>(Addr(sym::TwoBarLowerSideSteps) + 3, 3);
    Poke<int8_t>(Addr(sym::TwoBarLowerSideOffsets) + 6, 2);
    Poke<int8_t>(Addr(sym::TwoBarLowerSideOffsets) + 7, -3);
    Poke<int8_t>(Addr(sym::TwoBarCentreOffsets) + 2, 1);
    Poke<int8_t>(Addr(sym::TwoBarCentreOffsets) + 3, 2);
    Poke<int8_t>(Addr(sym::TwoBarCentreOffsets) + 10, -1);
    Poke<int8_t>(Addr(sym::TwoBarCentreOffsets) + 11, 3);
    // Part offsets in tenths: the draw moves by a tenth of each, truncated.
    const int32_t parts[8][2] = {{0, -21}, {0, 11}, {0, -30}, {0, 25}, {100, -100}, {-35, 55}, {-19, 40}, {9, -9}};
    // Entries 4 to 7 shift the side pieces, 3 the core, and 0 to 2 the centre pieces. Truncation
    // is toward zero: -19 moves a piece by -1, not -2, and 9 or -9 by nothing. The differing
    // values make a swapped entry show up as a wrong place.
    for (uint32_t k = 0; k < 8; ++k) {
      Poke<int32_t>(work_ + kParts + kPartSize * k + 4, parts[k][0]);
      Poke<int32_t>(work_ + kParts + kPartSize * k + 8, parts[k][1]);
    }
  }

  void Draw() {
    drawn_.clear();
    RunSlot(68);
  }

  void ExpectPieces(const std::vector<Piece>& pieces) {
    // Stops before the loop when the counts differ, since drawn_ is indexed by the position in
    // pieces.
    ASSERT_EQ(drawn_.size(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      const DrawnSprite& s = drawn_[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(s.id, p.base_id + p.frame);
      EXPECT_EQ(s.x, kSpawnX + p.x);
      EXPECT_EQ(s.y, kSpawnY + p.y);
      EXPECT_EQ(s.layer, p.order);
      EXPECT_EQ(Colour(s), p.tinted ? kTintColour : kEntryColour);
      // The first piece is left out because the backdrop's header carries other flags, which
      // FirstBarPieces checks.
      if (i > 0) {
        EXPECT_EQ(Header(s), kEntryHeader | (p.mirrored ? kMirror : 0u));
      }
    }
  }
};

// Whole units only. In the tables below, the terms inside Px are the animation offset and the
// fixed place, while the small number added outside is the part offset, already divided by ten.
constexpr int32_t Px(int32_t n) { return n * kUnit; }

const Piece kBackdrop{15803, 0, Px(24), Px(-96), 122, false, false};
// Step 2 gives both the frame and the offset pair (3, -2), so y is -2 - 28 units, plus 25 / 10 = 2
// from part entry 3.
const Piece kCore{14302, 2, Px(3), Px(-2 - 28) + 2, 123, false};
// Mirroring also negates the table's x: the second piece has the offset -1 and lands at 4 - (-1) =
// 5 units. The y offset keeps its sign.
const std::vector<Piece> kCentre = {
    {14421, 1, Px(1 - 4), Px(2 + 16) - 2, 123, false},
    {14421, 5, Px(4 + 1), Px(3 + 16) - 2, 123, true},
    {14415, 0, 0, -2, 123, false},
    {14420, 0, 0, Px(-8) - 3, 123, false},
    {14414, 0, 0, Px(4) + 1, 123, false},
};

// Puts the bar's own side pieces between the shared head and the centre. The sequence matters, as
// pieces are compared by index in the order they were drawn.
std::vector<Piece> Concat(std::vector<Piece> head, const std::vector<Piece>& middle) {
  head.insert(head.end(), middle.begin(), middle.end());
  head.insert(head.end(), kCentre.begin(), kCentre.end());
  return head;
}

TEST_P(TwoBarDrawTest, FirstBarPieces) {
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Draw();
  ExpectPieces(Concat({kBackdrop, kCore},
                      {
                          {14409, 0, Px(5 - 16) - 1, Px(1 - 44) + 4, 123, false},
                          {14409, 0, Px(16 - 5) + 0, Px(1 - 44) + 0, 123, true},
                          {14410, 3, Px(2 - 28) + 10, Px(-3 + 4) - 10, 123, false},
                          {14410, 3, Px(28 - 2) - 3, Px(-3 + 4) + 5, 123, true},
                      }));
  // The backdrop is drawn as a shadow and counted.
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 1);
}

// The side pieces here have separate left and right sprites instead of a mirrored one, and ignore
// the side offset and step tables. The part offsets still apply.
TEST_P(TwoBarDrawTest, SecondBarPieces) {
  SetWorkWord(kSecondBar, 1);
  SetWorkWord(kDeathState, 3);  // the drawing doesn't look at the death sequence
  Draw();
  ExpectPieces(Concat({kBackdrop, kCore},
                      {
                          {14416, 0, Px(-16) - 1, Px(-28) + 4, 123, false},
                          {14417, 0, Px(16) + 0, Px(-28) + 0, 123, false},
                          {14418, 0, Px(-48) + 10, Px(-4) - 10, 123, false},
                          {14419, 0, Px(48) - 3, Px(-4) + 5, 123, false},
                      }));
}

TEST_P(TwoBarDrawTest, NothingDrawnNothingMarked) {
  draw_fails_ = true;
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Draw();
  // Failed draws are still recorded and don't end the routine: backdrop, core, four side pieces
  // and five centre pieces make 11. Only the tally must stay as it was.
  EXPECT_EQ(drawn_.size(), 11u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged);
}

// Each build is held to the same expected ids and places.
INSTANTIATE_TEST_SUITE_P(AllLibraries, TwoBarDrawTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
