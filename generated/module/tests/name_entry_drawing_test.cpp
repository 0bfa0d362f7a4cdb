/*
 * Runs the name entry screen's drawing routines on guest memory and compares what they draw with
 * literal sprite ids, 16.16 fixed-point positions, layers and header words. The fixture plants a
 * scheduler node carrying the key and the block's address; a test then pokes fields of the block,
 * runs a frame by that key and reads the result from drawn_, which the frame helper empties first.
 * Tests of a single routine call it directly instead. Results stay in draw order, so the expected
 * lists fix the order of drawing as well as its content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/screens/score_number.h"
#include "generated/module/tests/name_entry_fixture.h"

namespace orvane::module {
namespace {


// The frame routine's drawing on a block set up by hand.
class NameEntryDrawingTest : public NameEntryTest {
 protected:
  explicit NameEntryDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : NameEntryTest(build) {
    const uint32_t node = Alloc(40);
    Poke<uint32_t>(node + 8, kKey);
    // The node ties the key to the block: a frame is run with the key as its only argument, so
    // this entry supplies the block's address.
    Poke<uint32_t>(node + 28, block_);
    Scheduler(Guest()).head = node;
    for (CodeSymbol s : {sym::HostChannelDispatch, sym::CallTableEntryRoutine, sym::InsertRankingEntry}) {
      RegisterRoutine(ThisImage(), s);
    }
    Poke<uint16_t>(block_ + entry::kScreenState, 4);
    Poke<int8_t>(block_ + 14, 60);
    Poke<uint8_t>(block_ + 15, 60);
    Poke<int8_t>(block_ + 16, 60);
  }
  void Frame() {
    drawn_.clear();
    Call(sym::RunNameEntryFrame, kKey);
  }
  // The tail follows a 36-byte head and two player records, whose size depends on the build. With
  // 2912-byte records, Tail(20) is block_ + 36 + 5824 + 20 = block_ + 5880.
  uint32_t Tail(uint32_t offset) { return block_ + 36 + 2 * Build().name_entry_player_size + offset; }
  // Both bounds are included and draw order is kept, so callers can index the result by its place
  // in the drawing sequence.
  std::vector<Drawn> Between(uint32_t first, uint32_t last) const {
    std::vector<Drawn> found;
    for (const Drawn& d : drawn_) {
      if (d.id >= first && d.id <= last) found.push_back(d);
    }
    return found;
  }
  uint32_t Alpha(const Drawn& d) { return d.Header(*this) >> 8 & 0xFF; }
};

struct DecimalCase {
  uint32_t value;
  std::vector<uint32_t> digits;  // from the first drawn cell on
  // A number has ten cells, so this is 10 minus the count of digits: 1234 has four and starts in
  // cell 6.
  uint32_t first_cell;
};
// The values cover the edges: 0 still draws one digit, zeros after the first nonzero digit are
// drawn, as in 1000000007, and the largest 32-bit value fills all ten cells.
const DecimalCase kDecimalCases[] = {
    {0, {0}, 9},
    {5, {5}, 9},
    {1234, {1, 2, 3, 4}, 6},
    {1000000007, {1, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 0},
    {4294967295u, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}, 0},
};

TEST_F(NameEntryDrawingTest, ADecimalLeavesLeadingZerosBlank) {
  for (const DecimalCase& k : kDecimalCases) {
    SCOPED_TRACE(k.value);
    drawn_.clear();
    Call(sym::DrawDecimal, k.value, 500u, 10 * kPixel, 20 * kPixel);
    ASSERT_EQ(drawn_.size(), k.digits.size());
    for (size_t n = 0; n < drawn_.size(); ++n) {
      EXPECT_EQ(drawn_[n].id, 500 + k.digits[n]);
      // Blank cells keep their width of 13 pixels, so the 1 of 1234 stands at 10 + 13 * 6 = 88
      // pixels.
      EXPECT_EQ(drawn_[n].x, 10 * kPixel + 13 * kPixel * static_cast<int32_t>(k.first_cell + n));
      EXPECT_EQ(drawn_[n].y, 20 * kPixel);
      EXPECT_EQ(drawn_[n].layer, 245u);
    }
  }
}

// A score reaches the library's drawing in its form: the number itself, or,
// where the rankings keep decimal digits, its digits, the units first.
struct ScoreFormCase {
  const BuildDescriptor* build;
  std::vector<uint32_t> ids;  // in the order drawn
  // One form steps right by 13 pixels, starting at cell 5 for five digits (5 * 13 = 65). The other
  // steps left by 11, from the units at 9 * 11 = 99 down to 5 * 11 = 55.
  std::vector<int32_t> x;     // pixels right of the score's x
};
class ScoreFormTest : public NameEntryDrawingTest, public ::testing::WithParamInterface<ScoreFormCase> {
 protected:
  // GetParam is static and googletest sets the parameter before it constructs the fixture, so the
  // build can already be handed to the base here.
  ScoreFormTest() : NameEntryDrawingTest(*GetParam().build) {}
};

TEST_P(ScoreFormTest, AScoreReachesTheLibrarysDrawingInItsForm) {
  const ScoreFormCase& row = GetParam();
  drawn_.clear();
  GuestContext c = Guest();
  // The five digits all differ, so a reversed order shows in the ids as well as in the positions.
  DrawScore(c, 12345, 500, 10 * kPixel, 20 * kPixel);
  ASSERT_EQ(drawn_.size(), row.ids.size());
  for (size_t n = 0; n < drawn_.size(); ++n) {
    EXPECT_EQ(drawn_[n].id, row.ids[n]);
    EXPECT_EQ(drawn_[n].x, 10 * kPixel + row.x[n] * kPixel);
    EXPECT_EQ(drawn_[n].y, 20 * kPixel);
  }
}

// The library's name becomes part of the test name, so it must be unique within the suite and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, ScoreFormTest,
    ::testing::Values(ScoreFormCase{&kSelaRuzareraBuild, {501, 502, 503, 504, 505}, {65, 78, 91, 104, 117}},
                      ScoreFormCase{&kSelaNormalBuild, {505, 504, 503, 502, 501}, {99, 88, 77, 66, 55}}),
    [](const ::testing::TestParamInfo<ScoreFormCase>& info) { return std::string(info.param.build->library); });

TEST_F(NameEntryDrawingTest, TileRowsCountTheirSpritesOnAcrossRows) {
  const uint32_t table = Alloc(6);
  // Pairs of x offset and tile count, one per row. Row 0 starts at 40 + 3 = 43 with two tiles 24
  // pixels apart, row 1 at 40 - 5 = 35 with y down to 100 - 30 = 70, and row 2 has a count of zero
  // and draws nothing. The negative offset needs the bytes read as signed.
  const int8_t rows[6] = {3, 2, -5, 1, 0, 0};
  for (uint32_t k = 0; k < 6; ++k) Poke<int8_t>(table + k, rows[k]);
  // The priority is the ninth argument, in the caller's parameter area.
  Call(sym::DrawTileRows, 700u, 40 * kPixel, 100 * kPixel, 24, 30, table, 3u, 90u, 241u);
  ASSERT_EQ(drawn_.size(), 3u);
  const struct {
    uint32_t id;
    int32_t x, y;
  } expected[3] = {{700, 43, 100}, {701, 67, 100}, {702, 35, 70}};
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(drawn_[n].id, expected[n].id);
    EXPECT_EQ(drawn_[n].x, expected[n].x * kPixel);
    EXPECT_EQ(drawn_[n].y, expected[n].y * kPixel);
    EXPECT_EQ(drawn_[n].layer, 241u);
    // The eighth argument, 90, ends up in bits 8 to 15 of the header, beside the blend bits.
    EXPECT_EQ(drawn_[n].Header(*this), 0x11000000u | kAdditive | 90u << 8);
  }
}

TEST_F(NameEntryDrawingTest, TheBackdropScrollsHalfAPixelAndWrapsAfter480Pixels) {
  Frame();
  const std::vector<Drawn> tiles = Between(5675, 5694);
  // The range spans 20 ids but 30 tiles are drawn, so sprites repeat and an id alone does not
  // identify a tile.
  ASSERT_EQ(tiles.size(), 30u);
  EXPECT_EQ(tiles[0].id, 5675u);
  EXPECT_EQ(tiles[0].x, -8 * kPixel);
  EXPECT_EQ(tiles[0].y, 288 * kPixel);
  EXPECT_EQ(tiles[1].id, 5685u);
  EXPECT_EQ(tiles[1].x, 232 * kPixel);
  EXPECT_EQ(tiles[29].y, 0);
  // The item is placed at its reference point.
  EXPECT_EQ(Peek<uint32_t>(tiles[0].item + 4), Peek<uint32_t>(tiles[0].item + 12));
  EXPECT_EQ(Peek<int32_t>(Tail(20)), -0x8000);
  // 480 pixels on, the backdrop looks as it started; the next step wraps.
  for (int k = 1; k < 960; ++k) Frame();
  EXPECT_EQ(Peek<int32_t>(Tail(20)), -480 * kPixel);
  Frame();
  EXPECT_EQ(Peek<int32_t>(Tail(20)), -0x8000);
}

TEST_F(NameEntryDrawingTest, TheFirstCountdownShowsSixtyOpaqueAndTheSecondNothing) {
  Poke<int32_t>(Tail(0), 60);
  Poke<int32_t>(Tail(8), 60);
  Poke<int32_t>(Tail(12), 59);
  Frame();
  const std::vector<Drawn> digits = Between(5695, 5704);
  ASSERT_EQ(digits.size(), 4u);
  // Digits come units first: 60 gives 5695 + 0 at x 223, then 5695 + 6 = 5701 at 14 pixels to the
  // left. The second number, 59, follows as 5704 and 5700.
  EXPECT_EQ(digits[0].id, 5695u);
  EXPECT_EQ(digits[0].x, 223 * kPixel);
  EXPECT_EQ(digits[1].id, 5701u);
  EXPECT_EQ(digits[1].x, 209 * kPixel);
  EXPECT_EQ(digits[0].y, 304 * kPixel);
  EXPECT_EQ(digits[0].Header(*this), 0x11000000u | kAdditiveB | 255u << 8);
  EXPECT_EQ(digits[2].id, 5704u);
  EXPECT_EQ(digits[3].id, 5700u);
  // The second number is still drawn, but with zero in bits 8 to 15, which is why four sprites are
  // counted and not two.
  EXPECT_EQ(digits[2].Header(*this), 0x11000000u | kAdditiveB);

  // A number of 5 is drawn as 05; in between the fades it has no blend.
  Poke<int32_t>(Tail(0), 45);
  Poke<int32_t>(Tail(8), 5);
  Frame();
  const std::vector<Drawn> five = Between(5695, 5704);
  // Unlike DrawDecimal, the countdown keeps its leading zero, so the tens digit below is sprite
  // 5695.
  EXPECT_EQ(five[0].id, 5700u);
  EXPECT_EQ(five[1].id, 5695u);
  EXPECT_EQ(five[0].Header(*this), 0x11000000u);
}

// The ranking panel's badge by the placed entry's attributes.
struct BadgeCase {
  const char* what;
  // Picks element 24 + 4 * row_base, 28 for 1 and 32 for 2, and has a say in the badge too.
  uint32_t row_base;
  uint16_t a, c;
  std::vector<uint32_t> elements;
};
// Neighbouring rows show where the choice changes: A 5 with C 3 draws element 128 once for row
// base 1 but twice for 2, and A 6 goes from the pair 148, 156 to a lone 128 when C rises from 1 to
// 2.
const BadgeCase kBadgeCases[] = {
    {"no attribute C", 2, 2, 0, {116}},
    {"attribute C 2", 2, 1, 2, {136, 156, 160}},
    {"attribute C 3", 2, 4, 3, {148, 156, 164}},
    {"attribute A 5 in the first rows", 1, 5, 3, {128}},
    {"attribute A 5, C 3", 2, 5, 3, {128, 128}},
    {"attribute A 6, C 1", 2, 6, 1, {148, 156}},
    {"attribute A 6, C 2", 2, 6, 2, {128}},
};

TEST_F(NameEntryDrawingTest, APresentPlayersPanelShowsItsPlaceAndBadge) {
  for (const BadgeCase& k : kBadgeCases) {
    SCOPED_TRACE(k.what);
    Put<uint16_t>(0, entry::kState, 4);
    Put<uint32_t>(0, entry::kKind, 1);
    Put<uint16_t>(0, 10, 1);
    Put<uint16_t>(0, entry::kPlace, 2);
    Put<uint16_t>(0, entry::kAttrA, k.a);
    Put<uint16_t>(0, entry::kAttrC, k.c);
    // Digit d is drawn as sprite 176 + d, so 1234 uses 177 to 180, inside the range filtered out
    // below. A digit 0 would be 176 itself and would stay in the list.
    Put<uint32_t>(0, 0, 1234);
    Poke<uint32_t>(block_ + 24, k.row_base);
    Frame();
    std::vector<uint32_t> elements;
    for (const Drawn& d : Between(PanelSprite(0, 0), PanelSprite(0, 188))) elements.push_back(d.id - PanelSprite(0, 0));
    std::vector<uint32_t> expected = {4, 4, 16, 20, 24 + 4 * k.row_base, 40, 44 + 4 * 3, 60 + 8, 80 + 8, 172, 100, 104};
    for (int n = 0; n < 9; ++n) expected.push_back(168);
    expected.insert(expected.end(), k.elements.begin(), k.elements.end());
    expected.push_back(8);
    // The key's digits are drawn from element 176's sprite on.
    std::vector<uint32_t> without_digits;
    for (uint32_t e : elements) {
      if (e < 176 + 1 || e > 176 + 9) without_digits.push_back(e);
    }
    EXPECT_EQ(without_digits, expected);
    EXPECT_EQ(DrawnOf(PanelSprite(0, 176) + 1).size(), 1u);
    // Offset 180 is the digit 4 here but an element of its own in an absent player's panel. A
    // count of one shows that only the digit was drawn.
    EXPECT_EQ(DrawnOf(PanelSprite(0, 176) + 4).size(), 1u);
    // Element 80 is drawn above the others, at its layout offset.
    const std::vector<Drawn> place = DrawnOf(PanelSprite(0, 88));
    ASSERT_EQ(place.size(), 1u);
    EXPECT_EQ(place[0].layer, 247u);
    // The 56 and 200 pixels are the panel offsets that a flying letter starts from as well; the
    // 22s belong to this element.
    EXPECT_EQ(place[0].x, kPanelX[0] + 56 * kPixel + 22 * kPixel);
    EXPECT_EQ(place[0].y, kPanelY[0] + 200 * kPixel - 22 * kPixel);
  }
}

TEST_F(NameEntryDrawingTest, AnAbsentPlayersPanelShowsOnlyItsFrameAndKind) {
  Put<uint32_t>(1, entry::kKind, 1);
  Frame();
  std::vector<uint32_t> elements;
  std::vector<Drawn> drawn = Between(PanelSprite(1, 0), PanelSprite(1, 188));
  for (const Drawn& d : drawn) elements.push_back(d.id - PanelSprite(1, 0));
  EXPECT_EQ(elements, (std::vector<uint32_t>{4, 4, 16, 20, 180, 184, 8}));
  // Index 4 is element 180, the first of the two that stand in for the place, score and badge
  // parts of a present player's panel.
  EXPECT_EQ(drawn[4].layer, 246u);
  // Player 1's side pieces are mirrored, 16 pixels apart.
  EXPECT_NE(drawn[0].Header(*this) & 1u << 26, 0u);
  EXPECT_EQ(drawn[1].x - drawn[0].x, 16 * kPixel);
  EXPECT_EQ(Get<uint32_t>(1, 2908), 4u);
}

TEST_F(NameEntryDrawingTest, AMarkerGlowsAtItsBaseAndBeamsTowardTheOtherCursor) {
  Put<uint16_t>(0, entry::kState, 1);
  Put<int32_t>(0, 2880, 12 * kPixel);
  // Player 0 has two points: 2888 and 2892 hold the one player 1's beam aims at, 2900 and 2904 the
  // one where its own marker is drawn. They differ here so that a mix-up shows.
  Put<int32_t>(0, 2888, 100 * kPixel);
  Put<int32_t>(0, 2892, 150 * kPixel);
  Put<int32_t>(0, 2900, 90 * kPixel);
  Put<int32_t>(0, 2904, 140 * kPixel);
  Put<uint16_t>(1, entry::kState, 1);
  Put<int32_t>(1, 36, 36 * kPixel);
  Put<int32_t>(1, 40, 28 * kPixel);
  Put<int32_t>(1, 2880, 30 * kPixel);
  Frame();

  const std::vector<Drawn> marker = DrawnOf(380 + 2);
  ASSERT_EQ(marker.size(), 2u);
  EXPECT_EQ(marker[0].x, 90 * kPixel);
  EXPECT_EQ(marker[0].y, 140 * kPixel);
  EXPECT_EQ(marker[0].layer, 242u);
  EXPECT_EQ(marker[0].Colour(*this), 0x00004F4Fu);
  EXPECT_EQ(marker[0].Header(*this), 0x11000000u | 0x0207FF00u);
  EXPECT_EQ(marker[1].Colour(*this), 0x00FF0000u);
  EXPECT_EQ(marker[1].Header(*this), 0x11000000u | 0x02220000u);
  // Player 1 has no marker point yet: neither its marker nor its beam.
  EXPECT_TRUE(DrawnOf(380 - 6).empty());

  // The beam starts at player 1's cursor reference and reaches a length of
  // 24 toward its aim point from player 0's marker point.
  const int32_t rx = (48 + 36 - 2) * kPixel, ry = (180 + 2 - 28) * kPixel;
  const uint32_t a = Call<uint32_t>(sym::AngleStep, rx + 8 * kPixel, ry - 8 * kPixel, 100 * kPixel, 150 * kPixel);
  const std::vector<Drawn> beam = DrawnOf(0);
  ASSERT_EQ(beam.size(), 1u);
  EXPECT_EQ(beam[0].x, rx + 24 * static_cast<int32_t>(WordAt(sym::SineTable512, a)));
  // A turn has 512 steps, so adding 128 is a quarter turn and makes the sine table yield the
  // cosine for y. The mask wraps an index past 511.
  EXPECT_EQ(beam[0].y, ry + 24 * static_cast<int32_t>(WordAt(sym::SineTable512, (a + 128) & 511)));
  EXPECT_EQ(beam[0].layer, 244u);
  EXPECT_EQ(beam[0].Colour(*this), 0u);
  EXPECT_EQ(beam[0].Header(*this), 0x11000000u | kAdditiveB | (64u - 12u) << 8);

  // A hundred pixels from the aim point the beam reaches 200: the distance
  // over 128, times 160, over 40,960.
  Put<int32_t>(0, 2880, 12 * kPixel);
  // The new aim point (190, 146) is level with the angle's origin (90, 146), so the distance is
  // exactly 100 pixels, or 6,553,600. Over 128 that is 51,200, times 160 it is 8,192,000, and over
  // 40,960 it is 200.
  Put<int32_t>(0, 2888, 190 * kPixel);
  Put<int32_t>(0, 2892, 146 * kPixel);
  Put<int32_t>(1, 36, 36 * kPixel);
  Put<int32_t>(1, 40, 28 * kPixel);
  Put<int32_t>(1, 2880, 30 * kPixel);
  Put<int32_t>(1, 2888, 0);  // still without a marker point of its own
  Frame();
  const uint32_t far = Call<uint32_t>(sym::AngleStep, rx + 8 * kPixel, ry - 8 * kPixel, 190 * kPixel, 146 * kPixel);
  const std::vector<Drawn> long_beam = DrawnOf(0);
  ASSERT_EQ(long_beam.size(), 1u);
  EXPECT_EQ(long_beam[0].x, rx + 200 * static_cast<int32_t>(WordAt(sym::SineTable512, far)));
  EXPECT_EQ(long_beam[0].y, ry + 200 * static_cast<int32_t>(WordAt(sym::SineTable512, (far + 128) & 511)));
}

// Per library: the screen's own sprites move with the library's shift.
struct ShiftRow {
  const BuildDescriptor* build;
  int32_t shift;
};
// With a shift of 16, sprite 5659 becomes 5675, which an unshifted build uses for its backdrop, so
// an id has a meaning only together with its build.
const ShiftRow kShiftRows[] = {
    {&kSelaRuzareraBuild, 0},    {&kSelaNormalBuild, 0},      {&kTamoRuzareraBuild, 0},
    {&kTamoNormalBuild, 0},      {&kAmbrelRuzareraBuild, 16}, {&kAmbrelNormalBuild, 16},
    {&kVostikRuzareraBuild, -2}, {&kVostikNormalBuild, -2},
};

class NameEntryDrawingBuildTest : public NameEntryDrawingTest, public ::testing::WithParamInterface<ShiftRow> {
 protected:
  NameEntryDrawingBuildTest() : NameEntryDrawingTest(*GetParam().build) {}
};

TEST_P(NameEntryDrawingBuildTest, DrawsTheLibrarysOwnScreenSprites) {
  drawn_.clear();
  Call(sym::DrawTileColumn);
  const uint32_t table = Addr(sym::NameEntryColumnRows);
  // Offset, then count, as for DrawTileRows: the row starts 4 pixels right of 116 and its two
  // tiles lie 120 apart, which puts the second at 240.
  Poke<int8_t>(table, 4);
  Poke<int8_t>(table + 1, 2);
  drawn_.clear();
  Call(sym::DrawTileColumn);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(5659 + GetParam().shift));
  EXPECT_EQ(drawn_[1].x, (4 + 116 + 120) * kPixel);
  EXPECT_EQ(drawn_[1].y, 280 * kPixel);
  EXPECT_EQ(drawn_[1].layer, 242u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, NameEntryDrawingBuildTest, ::testing::ValuesIn(kShiftRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
