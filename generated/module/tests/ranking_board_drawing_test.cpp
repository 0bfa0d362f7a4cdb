// The ranking board's drawing: numbers right-aligned in ten places, the
// pieced glyphs and their shadow, the backdrop's scroll and wrap, the frame
// with each library's sprites and words, and a cell: its cut-off, its
// levels, its badge rules and its name letters.
#include <set>
#include <string>
#include <vector>

#include "generated/module/screens/ranking_board.h"
#include "generated/module/tests/ranking_pages_fixture.h"

namespace orvane::module {
namespace {

// Element n of the fixture's table is sprite 7000 + n, so a drawn id tells which element it came
// from. The digits of a cell's key get a base of their own, well clear of those 52.
constexpr uint32_t kElementSprite = 7000, kKeyDigitSprite = 8000;

class BoardDrawingTest : public RankingPagesTest {
 protected:
  // Takes the build as an argument so that a derived fixture can run the same drawing over another
  // library's layout.
  explicit BoardDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : RankingPagesTest(build) {
    // Large enough for either place of the frame's words: the farther set starts at 2316 and the
    // last word checked there is at +36, so 2316 + 36 + 4 = 2356.
    block_ = Alloc(2356);
    // Each position is a pair of 16-bit halves, x then y. Element n stands at (n, 2n), which makes
    // the two axes distinguishable: element 44 lies 44 pixels across and 88 up from its cell.
    const uint32_t sprites = Alloc(4 * 52), positions = Alloc(4 * 52);
    for (uint32_t n = 0; n < 52; ++n) {
      Poke<uint32_t>(sprites + 4 * n, kElementSprite + n);
      Poke<uint16_t>(positions + 4 * n, static_cast<uint16_t>(n));
      Poke<uint16_t>(positions + 4 * n + 2, static_cast<uint16_t>(2 * n));
    }
    // Must follow the loop, which has just given element 44 the sprite 7044. Digits counted from
    // there would run into the ids of the elements after it.
    Poke<uint32_t>(sprites + 4 * 44, kKeyDigitSprite);
    SetWord(sym::RankingElementSprites, sprites);
    SetWord(sym::RankingElementPositions, positions);
    for (uint32_t k = 0; k < 3; ++k) SetWord(sym::RankingCategoryElements, 1 + k, k);
    // Two pieces 2 pixels left, then one 3 pixels right.
    const uint8_t layout[4] = {0xFE, 0x02, 0x03, 0x01};
    // The bytes go in pairs, a signed pixel offset and a count of pieces for one row: 0xFE is -2,
    // with two pieces.
    for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(Addr(sym::RankingGlyphLayout) + i, layout[i]);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    for (uint32_t i = 0; i < alphabet.size(); ++i) Poke<uint8_t>(Addr(sym::RankingAlphabet) + i, alphabet[i]);
    // Position 27, just past the space, holds the mark for an unused entry. A name byte of 0xFE
    // would match it if the search didn't leave it out.
    Poke<uint8_t>(Addr(sym::RankingAlphabet) + 27, 0xFE);
    const uint32_t tab_sprites = Words({601, 602, 603}), tab_offsets = Alloc(12);
    // The three tabs share one sprite list and one offset list, so their sprites carry the same
    // ids and a test tells the selected tab by its unique 603.
    for (uint32_t k = 0; k < 3; ++k) {
      Poke<uint32_t>(Addr(sym::RankingTabTable) + 20 * k, tab_sprites);
      Poke<uint32_t>(Addr(sym::RankingTabTable) + 20 * k + 8, tab_offsets);
    }
    // The cells start 36 bytes into the block; the tests draw the first one.
    cell_ = block_ + 36;
    Poke<int16_t>(cell_ + 22, 1);
  }

  gp<RankingCell> Cell() { return gp<RankingCell>(cell_); }
  // Forgets the earlier sprites first, so that a test which draws several times checks just the
  // latest call.
  void DrawCell(uint32_t column = 0) {
    drawn_.clear();
    Call(sym::DrawRankingCell, column, cell_);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }

  // Both are addresses in the module's memory, and cell_ points inside block_.
  uint32_t block_ = 0, cell_ = 0;
};

TEST_F(BoardDrawingTest, DrawsNumbersRightAlignedInTenPlaces) {
  struct Row {
    uint32_t value;
    std::vector<uint32_t> places, digits;
  };
  // Zero still draws one digit, in the last place; 1005 keeps its inner zeros; the largest 32-bit
  // value fills all ten places.
  const Row rows[] = {
      {0, {9}, {0}},
      {1005, {6, 7, 8, 9}, {1, 0, 0, 5}},
      {4294967295u, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    drawn_.clear();
    // Clearing drawn_ doesn't reset the blend count, so the test compares the growth: one blend
    // for each digit drawn.
    const uint32_t before = BlendCount();
    Call(sym::DrawNumber, r.value, 300u, 10 * kPixel, 20 * kPixel, 7 * kPixel, 99u);
    ASSERT_EQ(drawn_.size(), r.places.size());
    for (size_t i = 0; i < drawn_.size(); ++i) {
      EXPECT_EQ(drawn_[i].id, 300 + r.digits[i]);
      // Places count from the left. The 1 of 1005 is in place 6, at 10 + 7 x 6 = 52 pixels.
      EXPECT_EQ(drawn_[i].x, (10 + 7 * static_cast<int32_t>(r.places[i])) * kPixel);
      EXPECT_EQ(drawn_[i].layer, 241u);
      // The level passed, 99 or 0x63, fills bits 8 to 15 of the header.
      EXPECT_EQ(drawn_[i].Header(*this), 0x02236300u);
    }
    EXPECT_EQ(BlendCount(), before + drawn_.size());
  }
}

TEST_F(BoardDrawingTest, DrawsPiecedGlyphsInTwoRowsAndTheirShadowOnWholePixels) {
  struct Row {
    CodeSymbol routine;
    uint32_t mode, layer, colour;
    int32_t dx, dy;
  };
  // The first two routines differ in their mode alone. The third is the shadow: darker, on layer
  // 240 instead of 241, and moved 16 pixels on each axis less the half pixel that the start
  // position carries.
  const Row rows[] = {
      {sym::DrawPiecedGlyphA, 0x02230000, 241, 0x808080, 0, 0},
      {sym::DrawPiecedGlyphB, 0x02210000, 241, 0x808080, 0, 0},
      {sym::DrawPiecedGlyph, 0x02070000, 240, 0x303030, 16 * kPixel - 0x8000, -16 * kPixel - 0x8000},
  };
  // Starting on half pixels shows the shadow's rounding: 40.5 + 16 - 0.5 = 56 across and 50.5 - 16
  // - 0.5 = 34 up, both whole.
  const int32_t x = 40 * kPixel + 0x8000, y = 50 * kPixel + 0x8000;
  for (const Row& r : rows) {
    drawn_.clear();
    Call(r.routine, 100u, x, y, 0x33u);
    ASSERT_EQ(drawn_.size(), 3u);
    const int32_t ox = x + r.dx, oy = y + r.dy;
    // The second piece stands 0x78 = 120 pixels right of the first in the same row. The third
    // opens the next row, 0x38 = 56 pixels lower, with that row's own offset of 3.
    const int32_t expected_x[3] = {ox - 2 * kPixel, ox - 2 * kPixel + 0x00780000, ox + 3 * kPixel};
    const int32_t expected_y[3] = {oy, oy, oy - 0x00380000};
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn_[i].id, 100 + i);
      EXPECT_EQ(drawn_[i].x, expected_x[i]);
      EXPECT_EQ(drawn_[i].y, expected_y[i]);
      EXPECT_EQ(drawn_[i].layer, r.layer);
      EXPECT_EQ(drawn_[i].Header(*this), r.mode | 0x3300);
      EXPECT_EQ(drawn_[i].Colour(*this), r.colour);
    }
  }
}

TEST_F(BoardDrawingTest, ScrollsTheBackdropAndWrapsItEvery480Pixels) {
  struct Row {
    int32_t scroll, after;
  };
  // A call moves the scroll by half a pixel. At -480 it wraps to 0 before the step and ends at
  // -0.5; from -479.5 it reaches -480 and keeps that value until the next call.
  for (const Row& r : {Row{0, -0x8000}, Row{-0x01E00000, -0x8000}, Row{-0x01DF8000, -0x01E00000}}) {
    SCOPED_TRACE(r.scroll);
    drawn_.clear();
    Poke<int32_t>(block_ + 2084, r.scroll);
    Call(sym::DrawRankingBackdrop, block_);
    EXPECT_EQ(Peek<int32_t>(block_ + 2084), r.after);
    ASSERT_EQ(drawn_.size(), 30u);
    for (uint32_t i = 0; i < 10; ++i) {
      const Drawn* row = &drawn_[3 * i];
      EXPECT_EQ(row[0].id, 5675 + i);
      EXPECT_EQ(row[1].id, 5685 + i);
      EXPECT_EQ(row[2].id, 5675 + i);
      // The sprites use the scroll from before the wrap and the step. At -480 the third column
      // stands at -480 + 472 = -8, just where the first stands at scroll 0, so the wrap doesn't
      // show.
      EXPECT_EQ(row[0].x, r.scroll - 8 * kPixel);
      EXPECT_EQ(row[2].x, r.scroll + 472 * kPixel);
      EXPECT_EQ(row[1].y, (288 - 32 * static_cast<int32_t>(i)) * kPixel);
      EXPECT_EQ(row[1].layer, 240u);
      // The item's own word at +4 must hold the same x as the recorded draw.
      EXPECT_EQ(Peek<int32_t>(row[1].item + 4), row[1].x);
    }
  }
}

TEST_F(BoardDrawingTest, DrawsTheIndicatorWhileLitAndTheArrowsAlways) {
  Call(sym::DrawRankingFrame, block_);
  EXPECT_TRUE(DrawnWithId(9600).empty());
  EXPECT_TRUE(DrawnWithId(9599).empty());
  // Set 0: the left arrow's overlay rises, the right one stays dark.
  ASSERT_EQ(DrawnWithId(9594).size(), 2u);
  EXPECT_EQ(DrawnWithId(9594)[0].Colour(*this), 0x404040u);
  EXPECT_EQ(DrawnWithId(9594)[0].Header(*this), 0u);
  EXPECT_EQ(DrawnWithId(9594)[1].Header(*this), 0x02230800u);
  ASSERT_EQ(DrawnWithId(9593).size(), 1u);
  EXPECT_EQ(DrawnWithId(9593)[0].Colour(*this), 0x404040u);
  EXPECT_EQ(DrawnWithId(9613).at(0).Header(*this), 0x0221C000u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(DrawnWithId(9595 + i).at(0).x, 48 * kPixel * static_cast<int32_t>(i + 1));

  drawn_.clear();
  // The word at 2076 lights the indicator, and the level beside it at 2080 then rises by 8 a call.
  Poke<uint32_t>(block_ + 2076, 1);
  Call(sym::DrawRankingFrame, block_);
  EXPECT_EQ(Peek<int32_t>(block_ + 2080), 8);
  // The indicator's level is scaled to a top of 192: 8 x 192 / 255 is 6 in whole numbers. Sprite
  // 9599 below takes the 8 unscaled.
  EXPECT_EQ(DrawnWithId(9600).at(0).Header(*this), 0x02210000u | (8 * 192 / 255) << 8);
  EXPECT_EQ(DrawnWithId(9599).at(0).Header(*this), 0x02230800u);
}

TEST_F(BoardDrawingTest, LightsTheSelectedTabAndPulsesItsMiddle) {
  // The word at +16 selects the tab. The tabs' levels follow one another from 2104, so tab 1 has
  // its level at 2108.
  Poke<int32_t>(block_ + 16, 1);
  Call(sym::DrawRankingFrame, block_);
  EXPECT_EQ(Peek<int32_t>(block_ + 2104), 0);
  EXPECT_EQ(Peek<int32_t>(block_ + 2108), 255);
  EXPECT_EQ(Peek<uint32_t>(block_ + 2092), 4u);
  ASSERT_EQ(DrawnWithId(603).size(), 1u);
  EXPECT_EQ(DrawnWithId(603)[0].layer, 242u);
  EXPECT_EQ(DrawnWithId(603)[0].x, 120 * kPixel);
  EXPECT_EQ(DrawnWithId(603)[0].y, 292 * kPixel);
  EXPECT_EQ(DrawnWithId(603)[0].Header(*this), 0x0223FF00u);
  const int32_t sine4 = static_cast<int32_t>(WordAt(sym::SineTable512, 4));
  // The pulse reads the sine table at 4, the phase after this call's step, and swings around a
  // level of 160.
  EXPECT_EQ(DrawnWithId(602)[0].Header(*this), 0x02210000u | static_cast<uint32_t>(160 + sine4 * 1024 / 65536) << 8);
}

TEST_F(BoardDrawingTest, LeavesACellBelowTheScreenUndrawn) {
  struct Row {
    int32_t drift;
    bool drawn;
  };
  // Column 0 stands at 602 pixels; the drift lowers it.
  for (const Row& r : {Row{(602 + 55) * kPixel, true}, Row{(602 + 55) * kPixel + 1, false}}) {
    Cell()->drift = r.drift;
    Cell()->sparkle = 0;
    DrawCell();
    EXPECT_EQ(!drawn_.empty(), r.drawn);
    // A skipped cell doesn't advance its sparkle either, so the animation stands still while the
    // cell is out of view.
    EXPECT_EQ(Cell()->sparkle.get(), r.drawn ? 8u : 0u);
  }
}

// The sparkle: four pairs of element 42, three steps apart in their
// 16-step cycle, at 47 x (15 - v) / 15 of the cell's level, then the element
// itself at (160 - s) x level / 255.
TEST_F(BoardDrawingTest, TheSparklePairsFadeAlongTheirCycle) {
  SetWord(sym::StageFrameCounter, 0);
  // The level is 255 - cover, so an uncovered cell has the full 255 and the scaling drops out of
  // the expected values.
  Cell()->cover = 0;
  Cell()->sparkle = 0;
  DrawCell();
  const std::vector<Drawn> sparks = DrawnWithId(kElementSprite + 42);
  ASSERT_EQ(sparks.size(), 9u);
  // The division drops the fraction: 47 x 12 / 15 = 37.6 gives 37, and 47 x 6 / 15 = 18.8 gives
  // 18.
  const uint32_t levels[4] = {47, 37, 28, 18};  // v = 0, 3, 6, 9
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(sparks[2 * i + k].Header(*this), 0x02210000u | levels[i] << 8) << i;
  }
  // Index 8 is the sparkle after its step of 8 in this call, not the 0 set above.
  const int32_t s = static_cast<int32_t>(WordAt(sym::SineTable512, 8)) * 1024 / 65536;
  EXPECT_EQ(sparks[8].Header(*this), 0x02210000u | static_cast<uint32_t>(160 - s) << 8);
}

TEST_F(BoardDrawingTest, ACellAtCover254IsDrawnAtLevelOneOrLess) {
  Cell()->cover = 254;
  // A key that isn't zero brings its digits into the check as well.
  Cell()->key = 123;
  DrawCell();
  ASSERT_FALSE(drawn_.empty());
  for (const Drawn& d : drawn_) EXPECT_LE((d.Header(*this) >> 8) & 0xFF, 1u) << d.id;
}

struct BadgeCase {
  int16_t attribute_a, attribute_c, category;
  // A multiset, because one case draws the same element twice.
  std::multiset<uint32_t> elements;
};

// In these rows attribute_a below 5 gives element 27 + a while attribute_c is 0. Otherwise it
// gives 33 + a with 39, and 40 or 41 is added for a c of 2 or 3. From 5 up the badge is 32, except
// in category 2, where 5 with a c of 0 or 1 gives 37 and 39.
const BadgeCase kBadgeCases[] = {
    {2, 0, 0, {29}},      {4, 0, 2, {31}},      {2, 1, 0, {35, 39}},  {2, 2, 0, {35, 39, 40}},
    {0, 3, 1, {33, 39, 41}}, {5, 3, 1, {32}},   {7, 3, 0, {32}},      {5, 1, 2, {37, 39}},
    {5, 0, 2, {37, 39}},  {5, 2, 2, {32}},      {5, 4, 2, {32}},      {6, 3, 2, {32, 32}},
};

class CellBadgeTest : public BoardDrawingTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(CellBadgeTest, ChoosesTheBadgeByItsAttributesAndCategory) {
  const BadgeCase& k = GetParam();
  Cell()->attribute_a = k.attribute_a;
  Cell()->attribute_c = k.attribute_c;
  Cell()->category = k.category;
  SetWord(sym::StageFrameCounter, 2);
  DrawCell();
  std::multiset<uint32_t> badge;
  for (const Drawn& d : drawn_) {
    // Keeps the badge elements alone: the sparkle is element 42, and the key's digits start at
    // 8000.
    if (d.id >= kElementSprite + 27 && d.id <= kElementSprite + 41) badge.insert(d.id - kElementSprite);
  }
  EXPECT_EQ(badge, k.elements);
  // The multiset is sorted, so a pair whose first element is 32 can only be the {32, 32} case.
  if (k.elements.size() == 2 && *k.elements.begin() == 32) {
    // The lit overlay of the last case, white.
    const std::vector<Drawn> overlays = DrawnWithId(kElementSprite + 32);
    EXPECT_EQ(overlays[1].Colour(*this), 0xFFFFFFu);
    EXPECT_EQ(overlays[1].Header(*this), 0x02210000u | (255 * 191 / 255) << 8);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, CellBadgeTest, ::testing::ValuesIn(kBadgeCases));

TEST_F(BoardDrawingTest, DrawsTheNameLettersFoundInTheAlphabetAndSkipsTheRest) {
  // The name letters start at +10 of the cell's entry in the working table.
  const uint32_t entry = Addr(sym::WorkingRankingTable) + 10;
  Poke<uint8_t>(entry, 'B');
  Poke<uint8_t>(entry + 1, 0xFE);
  Poke<uint8_t>(entry + 2, 'Z');
  DrawCell();
  const int32_t x0 = 24 * kPixel;
  // A letter's sprite is 1620 plus its alphabet index: B is 1 and Z is 25.
  const std::vector<Drawn> b = DrawnWithId(1621), z = DrawnWithId(1645);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(b[0].x, x0 + 0x00880000);
  // The skipped middle byte still takes up its 18 pixels, so Z stays in the third place.
  EXPECT_EQ(z[0].x, x0 + 0x00880000 + 2 * 18 * kPixel);
  EXPECT_EQ(z[0].y, 602 * kPixel + 5 * kPixel);
  EXPECT_TRUE(DrawnWithId(1620 + 27).empty());
}

TEST_F(BoardDrawingTest, DrawsTheKeyAndTheCountLimitedToNine) {
  Cell()->key = 42;
  Cell()->attribute_d = 12;
  DrawCell();
  // The key from element 44's sprite, the count from its own digits.
  ASSERT_EQ(DrawnWithId(kKeyDigitSprite + 4).size(), 1u);
  EXPECT_EQ(DrawnWithId(kKeyDigitSprite + 2).size(), 1u);
  // Key 42 is right-aligned in ten places 13 pixels wide, so its 4 is in place 8: 24 + 44 + 104 =
  // 172 pixels.
  EXPECT_EQ(DrawnWithId(kKeyDigitSprite + 4)[0].x, 24 * kPixel + 44 * kPixel + 8 * 0x000D0000);
  EXPECT_EQ(DrawnWithId(kKeyDigitSprite + 4)[0].y, 602 * kPixel + 88 * kPixel);
  // A count of 12 is drawn as the single digit 9, in the last of ten places 10 pixels wide.
  ASSERT_EQ(DrawnWithId(9615 + 9).size(), 1u);
  EXPECT_EQ(DrawnWithId(9615 + 9)[0].x, 24 * kPixel + 0x00540000 + 9 * 0x000A0000);
}

// What differs between the libraries: where the frame's words start in the block, how far the
// sprite numbers are shifted, and whether the selected tab's middle is a shadow instead of a
// pulse.
struct FrameBuildRow {
  const BuildDescriptor* build;
  uint32_t words;
  int32_t shift;
  bool shadowed_tab;
};

const FrameBuildRow kFrameBuilds[] = {
    {&kSelaRuzareraBuild, 2076, 0, false},   {&kSelaNormalBuild, 2316, 0, false},
    {&kTamoRuzareraBuild, 2076, 0, false},   {&kTamoNormalBuild, 2076, 0, false},
    {&kAmbrelRuzareraBuild, 2316, 16, true}, {&kAmbrelNormalBuild, 2316, 16, true},
    {&kVostikRuzareraBuild, 2076, -2, false}, {&kVostikNormalBuild, 2076, -2, false},
};

class BoardFrameBuildTest : public BoardDrawingTest, public ::testing::WithParamInterface<FrameBuildRow> {
 protected:
  // GetParam() can already be read here, because the test framework sets the parameter before it
  // constructs the fixture.
  BoardFrameBuildTest() : BoardDrawingTest(*GetParam().build) {}
};

TEST_P(BoardFrameBuildTest, DrawsTheLibrarysSpritesFromItsWords) {
  const FrameBuildRow& row = GetParam();
  // Adds in signed arithmetic since the shift may be negative: 9613 becomes 9611 with -2 and 9629
  // with 16.
  const auto id = [&](uint32_t base) { return static_cast<uint32_t>(static_cast<int32_t>(base) + row.shift); };
  Poke<int32_t>(block_ + 16, 2);
  Poke<uint32_t>(block_ + row.words, 1);
  // A scroll that isn't zero shows that the backdrop reads this library's own word: 16 - 8 puts
  // the first column at 8 pixels.
  Poke<int32_t>(block_ + row.words + 8, 0x00100000);
  Call(sym::DrawRankingFrame, block_);
  Call(sym::DrawRankingBackdrop, block_);
  EXPECT_EQ(DrawnWithId(id(9613)).size(), 1u);
  EXPECT_EQ(DrawnWithId(id(9595)).size(), 1u);
  EXPECT_EQ(DrawnWithId(id(9600)).size(), 1u);
  EXPECT_EQ(DrawnWithId(id(9594)).size(), 2u);
  EXPECT_EQ(Peek<int32_t>(block_ + row.words + 4), 8);
  EXPECT_EQ(Peek<int32_t>(block_ + row.words + 36), 255);
  EXPECT_EQ(Peek<int32_t>(block_ + row.words + 8), 0x00100000 - 0x8000);
  EXPECT_EQ(DrawnWithId(id(5675)).at(0).x, 0x00100000 - 8 * kPixel);
  ASSERT_EQ(DrawnWithId(602).size(), 1u);
  const uint32_t middle = DrawnWithId(602)[0].Header(*this);
  if (row.shadowed_tab) {
    EXPECT_EQ(middle, 0x02060000u);
  } else {
    // The lower half is masked off because it holds the pulse's changing level; the mode above it
    // is what is checked.
    EXPECT_EQ(middle & 0xFFFF0000u, 0x02210000u);
  }
  EXPECT_EQ(Peek<uint32_t>(block_ + row.words + 16), 4u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, BoardFrameBuildTest, ::testing::ValuesIn(kFrameBuilds),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
