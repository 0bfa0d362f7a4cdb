/*
 * Runs the routines that draw a figure's curve chains on a hand-filled work area and compares the
 * sprites with numbers worked out by hand. One routine draws the two pair chains and another the
 * four set chains of one side; both place points on a curve given by four control points, turn
 * each segment toward the next point and add an end piece. The fixture fills the offset tables,
 * direction_results_ supplies the angles the routines ask for, and the outcome is read from
 * drawn_, the recorded directions and the words written back. The last tests reuse the fixture for
 * routines that draw a group of sprites.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/assembly_draw_fixture.h"

namespace orvane::module {
namespace {

int32_t Px(int32_t pixels) { return pixels * kPixel; }

// Record offsets of the figure's work area that the chains read.
uint32_t PairChain(uint32_t side) { return 0x4C + 804 * side; }
// The two sides are records 32 and 33 of a run of 88-byte records. The tests use +68 as the mode
// and +72 as the hold flag, which keeps a side from being drawn when it is 1.
uint32_t PairState(uint32_t side) { return 0x75FC + 88 * (32 + side); }
// The sides alternate in memory, so chain 2 of side 1 is record 1 + 2 * 2 = 5, at 2216 * 5 +
// 0x69C.
uint32_t SetChain(uint32_t side, uint32_t k) { return 2216 * (side + 2 * k) + 0x69C; }

struct SpriteRow {
  uint32_t id;
  int32_t x, y, layer;
};

bool operator==(const SpriteRow& a, const SpriteRow& b) {
  return a.id == b.id && a.x == b.x && a.y == b.y && a.layer == b.layer;
}

// Found by GoogleTest through the type's namespace, so a failed comparison prints readable rows
// and not raw bytes.
void PrintTo(const SpriteRow& r, std::ostream* os) {
  *os << "{" << r.id << ", " << r.x << ", " << r.y << ", " << r.layer << "}";
}

// A figure work area and the chains' offset tables: every pair of a table
// holds (dx, -dx), dx being the table's own number.
class CurveChainTest : public PartDrawTest {
 protected:
  explicit CurveChainTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : PartDrawTest(build) {
    work_ = Alloc(0x8800);
    const std::vector<std::pair<DataSymbol, uint32_t>> tables = {
        {sym::CurveChainPairOffsetsFirst, 32},    {sym::CurveChainPairOffsetsSecond, 32},
        {sym::CurveChainPairOffsetsRest, 32},     {sym::CurveChainPairEndFrameOffsets, 16},
        {sym::CurveChainPairEndOffsets, 64},      {sym::CurveChainSetOffsets, 32},
        {sym::CurveChainSetEndOffsets, 32}};
    // The tables are numbered 1 to 7 in the order listed, so an expected offset tells which table
    // was read: 3 is the one for the rest of a pair's segments, 7 the one for a set's end pieces.
    // The opposite signs of x and y show a swapped or mirrored axis.
    int8_t dx = 1;
    for (const auto& [table, pairs] : tables) {
      for (uint32_t i = 0; i < pairs; ++i) {
        Poke<int8_t>(Addr(table) + 2 * i, dx);
        Poke<int8_t>(Addr(table) + 2 * i + 1, static_cast<int8_t>(-dx));
      }
      ++dx;
    }
    colour_ = Words({0x00406080});
    // Only the low byte reaches the sprite's header, in bits 8 to 15: 0x1234 shows up as 0x3400 in
    // the checks below.
    blend_ = Words({0x1234});
  }
  void Set(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t Get(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // Control points in whole pixels, `stride` bytes apart from `at`.
  void SetControls(uint32_t at, uint32_t stride, std::vector<std::pair<int32_t, int32_t>> points) {
    for (uint32_t i = 0; i < 4; ++i) {
      Set(at + stride * i, points[i].first);
      Set(at + stride * i + 4, points[i].second);
    }
  }
  void DrawPair(int32_t layer) {
    Call(sym::DrawCurveChainPair, work_, layer, colour_, blend_);
  }
  void DrawSet(uint32_t side, int32_t layer) {
    Call(sym::DrawCurveChainSet, side, work_, layer, colour_, blend_);
  }
  // Only chain k of the set draws: the others have no points and a target end.
  void OnlySetChain(uint32_t side, uint32_t k) {
    // The other three chains still draw one end piece each, without asking for a direction. Tests
    // that count sprites or index into drawn_ have to allow for these.
    for (uint32_t other = 0; other < 4; ++other) {
      if (other == k) continue;
      Set(SetChain(side, other) + 144, 0);
      Set(SetChain(side, other) + 4, 1);
    }
  }
  static std::vector<SpriteRow> Rows(const std::vector<Drawn>& drawn) {
    std::vector<SpriteRow> rows;
    for (const auto& d : drawn) rows.push_back({d.id, d.x, d.y, d.layer});
    return rows;
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }

  uint32_t work_ = 0, colour_ = 0, blend_ = 0;
};


// Control points in a line 100 pixels apart put every point 300 t / 128
// pixels along it, so the parameters show in the points the directions are
// asked about.
TEST_F(CurveChainTest, PairSidePlacesSegmentsSagAndDirectionEndPiece) {
  Set(PairState(0) + 72, 1);  // side 0 held
  const uint32_t chain = PairChain(1);
  // Pair chains keep their control points 48 bytes apart, set chains 8 apart; both take whole
  // pixels, while the end point at +8 and +12 is in fixed point.
  SetControls(chain + 132, 48, {{0, 10}, {100, 10}, {200, 10}, {300, 10}});
  Set(chain + 324, 3);
  Set(chain + 8, Px(300));
  Set(chain + 12, Px(40));
  Set(chain + 88, 100);
  Set(chain + 404, 280);           // segment 0 sags 280 / 28
  Set(chain + 404 + 96, 240);      // segment 2 sags 240 / 24
  // Raises the last segment and the end piece by 3 layers, from 50 to 53; the earlier segments
  // stay at 50.
  Set(chain + 800, 3);
  Set(288 * 0x5C, 200);            // the end piece drops 20
  direction_results_ = {0x10, 0, 100};

  DrawPair(50);

  // t = 0, 61 + 6 and 122 + 6.
  const int32_t x0 = 0, x1 = 153600 * 67, x2 = 153600 * 128;
  const int32_t y = Px(10);
  // Each entry is the point looked at, then the point looked from. The last segment looks at the
  // end point, and the end piece asks for no direction of its own: its angle is the word at +88.
  EXPECT_EQ(Directions(), (std::vector<std::vector<int32_t>>{
                              {x1, y, x0, y}, {x2, y, x1, y}, {Px(300), Px(40), x2, y}}));
  // Side 1 turns the angles: -16, 0 and -100 give directions 14, 15 and 9;
  // the end angle -100 - 260 gives 64-direction 19.
  const int32_t end_x = Px(300) + Px(5 + 4);
  const int32_t end_y = Px(40) + 20 + Px(-5 - 40);
  EXPECT_EQ(Rows(drawn_), (std::vector<SpriteRow>{{0x7306 + 14, x0 + Px(1), y + 10 + Px(-1), 50},
                                                  {0x72E6 + 15, x1 + Px(2), y + Px(-2), 50},
                                                  {0x72C6 + 9, x2 + Px(3), y + 10 + Px(-3), 53},
                                                  {0x7276 + 19, end_x, end_y, 53}}));
  // The end piece's drawn position, offsets included, is also written back to the work area.
  EXPECT_EQ(Get(0x8698 + 144), end_x);
  EXPECT_EQ(Get(0x869C + 144), end_y);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(Header(d), kMadeHeader | kAdditivePattern | 0x3400);
    EXPECT_EQ(Colour(d), 0x00406080u);
  }
  EXPECT_EQ(Flagged(), 4u);
}

TEST_F(CurveChainTest, PairSideOfOnePointDrawsAFrameEndPieceMirrored) {
  Set(PairState(1) + 72, 1);
  const uint32_t chain = PairChain(0);
  SetControls(chain + 132, 48, {{-128, 0}, {100, 10}, {200, 10}, {1919, 2047}});
  Set(chain + 324, 1);
  Set(chain + 8, Px(20));
  Set(chain + 12, Px(30));
  // Mode 2 picks the end piece by the frame number in the record's first word, here 3, and not by
  // an angle.
  Set(PairState(0) + 68, 2);
  Set(PairState(0) + 0, 3);
  direction_results_ = {0x20};

  DrawPair(7);

  // The single point is control point 0, and its segment looks at the end.
  EXPECT_EQ(Directions(), (std::vector<std::vector<int32_t>>{{Px(20), Px(30), Px(-128), 0}}));
  // Side 0 mirrors the x offsets but keeps the angle's sign: 0x20 gives (32 + 8) >> 4 = 2, and 2 +
  // 15 = 17. A lone point counts as the first segment, so it takes the first table and sprite
  // range.
  EXPECT_EQ(Rows(drawn_), (std::vector<SpriteRow>{{0x7306 + 17, Px(-128 - 1), Px(-1), 7},
                                                  {0x72B6 + 3, Px(20 - 4), Px(30 - 4 - 40), 7}}));
  for (const Drawn& d : drawn_) EXPECT_NE(Header(d) & kMirrorBit, 0u);
}

struct SkipCase {
  std::string name;
  int32_t mode, hold;
  bool drawn;
};

class PairSkipTest : public CurveChainTest, public ::testing::WithParamInterface<SkipCase> {};

// Side 1 is held in each case and side 0 has no points, so the one sprite that can appear is side
// 0's end piece.
TEST_P(PairSkipTest, SkipsAHeldSideOrOneOfAnUnknownMode) {
  Set(PairState(1) + 72, 1);
  Set(PairState(0) + 68, GetParam().mode);
  Set(PairState(0) + 72, GetParam().hold);
  DrawPair(0);
  EXPECT_EQ(drawn_.size(), GetParam().drawn ? 1u : 0u);  // the end piece alone
}

INSTANTIATE_TEST_SUITE_P(Sides, PairSkipTest,
                         ::testing::Values(SkipCase{"Mode3", 3, 0, true},
                                           SkipCase{"Mode4", 4, 0, false},
                                           SkipCase{"NegativeMode", -1, 0, false},
                                           SkipCase{"Held", 0, 1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CurveChainTest, SetChainFollowsItsLastPointWithTheEndPiece) {
  OnlySetChain(1, 2);
  const uint32_t chain = SetChain(1, 2);
  SetControls(chain + 112, 8, {{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  Set(chain + 144, 2);
  Set(chain + 8, Px(400));
  Set(chain + 12, Px(8));
  // Three answers for two points: the end piece asks once more, from the last point to the end
  // point, just as the last segment does.
  direction_results_ = {0x40, 0x50, 0x60};

  DrawSet(1, 9);

  // t = 0 and 63; side 1 turns the directions: -64 + 8, -80 + 8, -96 + 8.
  const int32_t x1 = 153600 * 63;
  EXPECT_EQ(Directions(), (std::vector<std::vector<int32_t>>{
                              {x1, 0, 0, 0}, {Px(400), Px(8), x1, 0}, {Px(400), Px(8), x1, 0}}));
  // In a set it is side 1 whose x offsets are mirrored, the reverse of the pair, where side 0 is.
  // Directions are (angle + 8) >> 4, kept to 0 to 31: -56 gives -4, which is 28.
  const std::vector<SpriteRow> chain_sprites = {{0x7F4F + 28, Px(-6), Px(-6), 9},
                                                {0x7F4F + 27, x1 - Px(6), Px(-6), 9},
                                                {0x7F2F + 26, Px(400 - 7), Px(8 - 7), 9}};
  // Chains 0 and 1 draw their end pieces first.
  const std::vector<SpriteRow> rows = Rows(drawn_);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(std::vector<SpriteRow>(rows.begin() + 2, rows.begin() + 5), chain_sprites);
  // The angle is kept as it was answered, before side 1 turns its sign. This two-point chain
  // stores its end point at +1372, while the one-point chain of the turn test stores it at +1252.
  EXPECT_EQ(Get(chain + 40), 0x60);
  EXPECT_EQ(Get(chain + 1372), Px(400));
  EXPECT_EQ(Get(chain + 1376), Px(8));
}

TEST_F(CurveChainTest, SetChainWithoutPointsPointsItsEndPieceDown) {
  for (uint32_t k = 0; k < 4; ++k) Set(SetChain(0, k) + 144, 0);
  DrawSet(0, 1);
  EXPECT_TRUE(Directions().empty());
  // Angle 256 is direction 16 on side 0.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>(4, 0x7F2F + 16)));
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Get(SetChain(0, k) + 40), 256);
}

struct TurnCase {
  std::string name;
  int32_t target, angle, turned;
};

class EndTurnTest : public CurveChainTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EndTurnTest, TurnsTowardTheTargetByAtMostFour) {
  const TurnCase& p = GetParam();
  OnlySetChain(0, 0);
  const uint32_t chain = SetChain(0, 0);
  Set(chain + 144, 1);
  // With this word at 1 the end piece takes its angle from the target at +108 and looks at
  // nothing. The angle at +40 only moves toward that target, and +44 receives the target unmasked,
  // so 612 stays 612.
  Set(chain + 4, 1);
  Set(chain + 108, p.target);
  Set(chain + 40, p.angle);
  Set(chain + 8, Px(50));
  Set(chain + 12, Px(60));
  Set(chain + 1416, 420);
  DrawSet(0, 2);
  EXPECT_EQ(Get(chain + 40), p.turned);
  EXPECT_EQ(Get(chain + 44), p.target);
  EXPECT_EQ(Get(chain + 1252), Px(50));
  EXPECT_EQ(Get(chain + 1256), Px(60));
  // The end piece of the target angle, dropped by 420 / 42.
  const uint32_t d = ((static_cast<uint32_t>(p.target) + 8) >> 4) & 31;
  ASSERT_GE(drawn_.size(), 2u);
  // Chain 0 is drawn first, so drawn_[0] is its single segment and drawn_[1] its end piece. The
  // piece already shows the target's direction while the stored angle is still turning.
  EXPECT_EQ(Rows({drawn_[1]}),
            (std::vector<SpriteRow>{{0x7F2F + d, Px(50 + 7), Px(60 - 7) + 10, 2}}));
}

// Angles run round a circle of 512 and the shorter way is taken. From 100 to 400 is 300 up but 212
// down, so the angle drops to 96; from 2 toward 500 it goes down through 0 to 510. A distance of 4
// or less lands on the target, as from 510 to 2.
INSTANTIATE_TEST_SUITE_P(Turns, EndTurnTest,
                         ::testing::Values(TurnCase{"OnTarget", 100, 100, 100},
                                           TurnCase{"MaskedOnTarget", 612, 100, 100},
                                           TurnCase{"ThreeSnaps", 103, 100, 103},
                                           TurnCase{"FiveStepsFour", 105, 100, 104},
                                           TurnCase{"ShortWayDown", 400, 100, 96},
                                           TurnCase{"FourBelowSnaps", 96, 100, 96},
                                           TurnCase{"AcrossZero", 2, 510, 2},
                                           TurnCase{"DownAcrossZero", 500, 2, 510}),
                         [](const auto& info) { return info.param.name; });

// The points of a chain have a store of 9 (pair) or 14 (set): a larger count
// draws the stored points and looks from the last one to the end point.
TEST_F(CurveChainTest, CountsAboveThePointStoreDrawTheStoredPoints) {
  Set(PairState(1) + 72, 1);
  Set(PairChain(0) + 324, 40);
  DrawPair(0);
  EXPECT_EQ(Directions().size(), 9u);
  EXPECT_EQ(drawn_.size(), 10u);

  // Clearing drawn_ does not clear the recorded directions, so the later count still includes the
  // pair's 9.
  drawn_.clear();
  OnlySetChain(0, 3);
  Set(SetChain(0, 3) + 144, 1000);
  Set(SetChain(0, 3) + 8, Px(77));
  DrawSet(0, 0);
  const auto directions = Directions();
  // 14 segments and the following end piece, which looks at the end point.
  ASSERT_EQ(directions.size(), 9u + 15u);
  EXPECT_EQ(directions.back()[0], Px(77));
  EXPECT_EQ(drawn_.size(), 3u + 15u);
}

TEST_F(CurveChainTest, RefusedSpritesAreLeftAloneAndTintNeedsTheColourWord) {
  for (uint32_t k = 0; k < 4; ++k) Set(SetChain(0, k) + 144, 0);
  // Each of the four chains draws just this end piece, so every request is refused and nothing may
  // be tinted or tallied.
  refused_ids_ = {0x7F2F + 16};
  DrawSet(0, 0);
  EXPECT_EQ(Flagged(), 0u);

  refused_ids_.clear();
  drawn_.clear();
  // A colour address of 0 turns off the whole tint: header, colour and tally stay untouched
  // although a blend word is passed.
  Call(sym::DrawCurveChainSet, 0u, work_, 0, 0u, blend_);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(Header(d), kMadeHeader);
    EXPECT_EQ(Colour(d), kMadeColour);
  }
  EXPECT_EQ(Flagged(), 0u);
}

class CurveChainBuildTest : public CurveChainTest,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CurveChainBuildTest() : CurveChainTest(*GetParam()) {}
};

TEST_P(CurveChainBuildTest, DrawsTheLibrarysChainSprites) {
  const auto shift = static_cast<uint32_t>(LibrarySpriteShift(*GetParam()));
  Set(PairState(1) + 72, 1);
  Set(PairChain(0) + 324, 3);
  // Gives the end piece direction 0: side 0 uses 260 - 260, so the expected id is 0x7276 plus the
  // library's shift alone.
  Set(PairChain(0) + 88, 260);
  for (uint32_t k = 0; k < 4; ++k) Set(SetChain(1, k) + 144, 0);
  DrawPair(0);
  DrawSet(1, 0);
  // Side 1's end pieces point down: -256 + 8 is direction 16.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{0x7306 + 15 + shift, 0x72E6 + 15 + shift,
                                          0x72C6 + 15 + shift, 0x7276 + shift,
                                          0x7F2F + 16 + shift, 0x7F2F + 16 + shift,
                                          0x7F2F + 16 + shift, 0x7F2F + 16 + shift}));
}

INSTANTIATE_TEST_SUITE_P(Builds, CurveChainBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

struct GroupCase {
  std::string name;
  CodeSymbol routine;
  uint32_t flags;
  int32_t sign;
};

class SpriteGroupMirrorTest : public CurveChainTest,
                              public ::testing::WithParamInterface<GroupCase> {
 protected:
  // Builds a group record of first id, count and the address of its offset pairs. Four pairs are
  // written, (-2, 0), (1, -1), (4, -2) and (7, -3), so a count of 3 shows that the routine stops
  // at the count.
  uint32_t Group(uint16_t first, uint16_t count) {
    const uint32_t pairs = Alloc(8);
    for (int8_t i = 0; i < 4; ++i) {
      Poke<int8_t>(pairs + 2 * i, static_cast<int8_t>(3 * i - 2));
      Poke<int8_t>(pairs + 2 * i + 1, static_cast<int8_t>(-i));
    }
    const uint32_t group = Alloc(8);
    Poke<uint16_t>(group, first);
    Poke<uint16_t>(group + 2, count);
    Poke<uint32_t>(group + 4, pairs);
    return group;
  }
};

TEST_P(SpriteGroupMirrorTest, DrawsTheGroupMirroredAndFlaggedAsAsked) {
  const GroupCase& p = GetParam();
  // An id of 40000 does not fit a signed 16-bit number, so reading it as signed would show. Bit 0
  // of the flags mirrors, giving x 102, 99 and 96 in place of 98, 101 and 104; a flag value of 2
  // reaches the header but leaves the offsets alone.
  Call(p.routine, Group(40000, 3), Px(100), Px(50), 12, colour_, blend_, p.flags);
  std::vector<SpriteRow> expected;
  for (int32_t i = 0; i < 3; ++i) {
    expected.push_back({40000u + i, Px(100 + p.sign * (3 * i - 2)), Px(50 - i), 12});
  }
  EXPECT_EQ(Rows(drawn_), expected);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(Header(d), kMadeHeader | kAdditivePattern | 0x3400 | p.flags << 26);
    EXPECT_EQ(Colour(d), 0x00406080u);
  }
  EXPECT_EQ(Flagged(), 3u);
}

TEST_P(SpriteGroupMirrorTest, EmptyGroupsDrawNothing) {
  // A first id of 0 marks a group as empty just as a count of 0 does, even with three pairs to
  // draw.
  for (auto [first, count] : {std::pair<uint16_t, uint16_t>{0, 3}, {40000, 0}}) {
    Call(GetParam().routine, Group(first, count), 0, 0, 0, colour_, blend_, GetParam().flags);
  }
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Flagged(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SpriteGroupMirrorTest,
    ::testing::Values(GroupCase{"Plain", sym::DrawSpriteGroupMirror, 0, 1},
                      GroupCase{"Mirrored", sym::DrawSpriteGroupMirror, 1, -1},
                      GroupCase{"FlaggedUnmirrored", sym::DrawSpriteGroupMirror, 2, 1},
                      GroupCase{"TwinMirrored", sym::DrawSpriteGroupMirrorTwin, 1, -1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::module
