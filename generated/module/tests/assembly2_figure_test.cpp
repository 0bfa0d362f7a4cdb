// Assembly type 2's figure: the twelve steps in their order and layers, the
// positions it writes back, the variant sets, the fade and overlay blends,
// frames that read outside the image and the per-library sprite ids.

#include <set>
#include <string>
#include <tuple>

#include "generated/module/tests/assembly2_fixture.h"

namespace orvane::module {
namespace {

// Pair offsets of the frame-offset tables in the run.
constexpr uint32_t kRun12 = 458, kRun0 = 428, kRun23 = 28, kRun24 = 68;

// Places the figure at 120, 160 pixels with a positive fade word and both chains set to two
// points, so a test that changes nothing more gets the full 36 sprites. A test pokes part records
// and work words, calls DrawFigure once, then compares the recorded sprites and the positions
// written back; the pokes must come before the draw.
class Assembly2FigureTest : public Assembly2Test {
 protected:
  explicit Assembly2FigureTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : Assembly2Test(build) {
    Poke<int32_t>(W(8), kBaseX);
    Poke<int32_t>(W(12), kBaseY);
    // Any value above 0 would do here. With 0 the four fading sprites drop out of the list, and
    // the tests that count sprites or index into drawn_ would fail.
    Poke<int32_t>(W(2832), 1);  // the fade word: the fading pairs drawn
    SetChain(0, 2, kPlainCurve, 0, 0, 0);
    SetChain(1, 2, kPlainCurve, 0, 0, 0);
  }

  static constexpr int32_t kBaseX = 120 * kPixel, kBaseY = 160 * kPixel;

  // The frame is the first word of a part's record. It is added to the id of the part's sprite set
  // and also picks the pair in its frame-offset table, so changing it can move the sprite as well.
  void SetFrame(uint32_t k, uint32_t f) { Poke<uint32_t>(PartRecord(k), f); }
  void SetVariant(uint32_t k, uint32_t v) { Poke<uint32_t>(PartRecord(k) + 68, v); }
  // Entries are 288 bytes apart, x first and y in the next word: entry 13 has its x at 2928 + 3744
  // = 6672. The figure adds a tenth of these values, truncated toward zero, in position units
  // rather than pixels.
  void SetEntry(uint32_t n, int32_t x, int32_t y) {
    Poke<int32_t>(W(2928 + 288 * n), x);
    Poke<int32_t>(W(2932 + 288 * n), y);
  }
  std::pair<int32_t, int32_t> Position(uint32_t k) {
    return {Peek<int32_t>(PartRecord(k) + 12), Peek<int32_t>(PartRecord(k) + 16)};
  }
  // A part keeps two positions, the first at +12 and +16 and this one at +20 and +24. Some steps
  // store only the first, so tests check the two separately.
  std::pair<int32_t, int32_t> Second(uint32_t k) {
    return {Peek<int32_t>(PartRecord(k) + 20), Peek<int32_t>(PartRecord(k) + 24)};
  }
  // Marks parts' positions so a store shows.
  void MarkPositions(uint32_t k) {
    // Covers the four words at +12, +16, +20 and +24. Each mark contains its own offset, so an
    // untouched word can be told from one filled from a neighbour.
    for (uint32_t o = 12; o < 28; o += 4) Poke<uint32_t>(PartRecord(k) + o, 0xDEAD0000 + o);
  }
  // Returns the first match only, which matters for ids drawn on both sides such as 34994, where
  // the mirrored left sprite comes first. The pointer refers into drawn_, so use it before the
  // list changes.
  const Drawn* Find(uint32_t id) {
    for (const Drawn& d : drawn_)
      if (d.id == id) return &d;
    return nullptr;
  }
};

// ---- The steps -------------------------------------------------------------------------

// Every variant 0, every frame 0, both chains of two points: the figure's
// sprites in their order, on their layers, the left members mirrored.
TEST_F(Assembly2FigureTest, DrawsTheStepsInOrderOnTheirLayers) {
  // The base block draws the figure itself, in contrast to the overlay block, which tints and
  // blends every sprite.
  DrawFigure(BaseBlock());
  const int32_t L = kOwnerLayer;
  using Row = std::tuple<uint32_t, int32_t, bool>;
  const std::vector<Row> expected = {
      {34931, L, true},       {34919, L, true},       {34931, L, false},      {34919, L, false},
      {34457, L + 2, true},   {34457, L + 2, false},  // step 2
      {34761, L + 4, true},   {34793, L + 4, true},   {34761, L + 4, false},  {34793, L + 4, false},
      {34995, L + 4, false},  {35007, L + 4, false},  // step 4
      {34486, L + 4, false},  {34525, L + 4, false},  // step 5
      {34564, L + 6, false},  {34588, L + 6, false},  // step 6
      {34994, L + 6, true},   {34977, L + 6, true},   {34960, L + 6, true},   {34943, L + 6, true},
      {34994, L + 6, false},  {34993, L + 6, false},  {34976, L + 6, false},  {34959, L + 6, false},
      {34901, L + 6, false},  {34889, L + 6, false},  {34865, L + 6, false},  {34877, L + 6, false},
      {34825, L + 6, false},  {34845, L + 6, false},  {34744, L + 6, false},  {34760, L + 6, false},
      {34686, L + 6, false},  {34714, L + 6, false},  // step 9
      {34630, L + 6, false},  {34658, L + 6, false},  // steps 10 and 11
  };
  // Id, layer and mirroring are compared as one list, so a swapped order, a missing sprite and an
  // extra one all fail here.
  std::vector<Row> drawn;
  for (size_t i = 0; i < drawn_.size(); ++i)
    drawn.emplace_back(drawn_[i].id, drawn_[i].layer, MirroredAt(i));
  EXPECT_EQ(drawn, expected);
  for (size_t i = 0; i < drawn_.size(); ++i) EXPECT_EQ(ColourAt(i), kBaseColour) << drawn_[i].id;
  // The four are 34761 and 34793, once on each side.
  EXPECT_EQ(Flagged(), 4u) << "only the fading pairs blend in the base instance";
}

// The x offsets are subtracted on the left and added on the right, while y is shared. The pair
// offset 10, 20 plus the frame offset 5, 6 gives 15 pixels sideways and 26 down; entry 0 then adds
// 100 / 10 = 10 units to y on both sides.
TEST_F(Assembly2FigureTest, MirroredPairsTakeTheirOffsetsToTheirSide) {
  SetFrame(12, 2);
  SetFrame(13, 2);
  SetFramePair(kRun12 + 2, 5, 6);
  SetWordPair(sym::Assembly2OffsetPairs, 13, 10, 20);
  // The left member reads entry 13 and the right one entry 14. Opposite values show that the
  // division rounds toward zero on both sides; rounding down would put the left sprite one unit
  // off.
  SetEntry(13, -15, 0);  // truncates to -1, not -2
  SetEntry(14, 15, 0);
  SetEntry(0, 0, 100);
  DrawFigure(BaseBlock());
  ASSERT_GE(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].x, kBaseX - 15 * kPixel - 1);
  EXPECT_EQ(drawn_[0].y, kBaseY + 26 * kPixel + 10);
  EXPECT_EQ(drawn_[2].x, kBaseX + 15 * kPixel + 1);
  EXPECT_EQ(drawn_[2].y, kBaseY + 26 * kPixel + 10);
}

// A swing angle of 384 reads sine entry 128, a full 4,096.
TEST_F(Assembly2FigureTest, SwingingPairSwaysAlongTheSine) {
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 128, 4096);
  Poke<int32_t>(W(15532), 384);
  SetWordPair(sym::Assembly2OffsetPairs, 19, -30, 5);
  SetWordPair(sym::Assembly2OffsetPairs, 20, 30, 5);
  SetFrame(23, 1);
  SetFramePair(kRun23 + 1, 2, 3);
  SetFramePair(kRun24, -2, 4);
  DrawFigure(BaseBlock());
  const int32_t ay = kBaseY + 5 * kPixel;
  const std::pair<int32_t, int32_t> left = {kBaseX - 30 * kPixel, ay};
  const std::pair<int32_t, int32_t> right = {kBaseX + 30 * kPixel, ay};
  EXPECT_EQ(Position(23), left);
  EXPECT_EQ(Position(24), right);
  // Without their frame offsets the sprites below sit at -24, 48 from the left anchor and -24, -48
  // from the right. Taking the same swing out of the second positions leaves -48, -120 on the left
  // and 48, -120 on the right.
  EXPECT_EQ(Second(23), std::make_pair(left.first - 72 * kPixel, ay - 72 * kPixel));
  EXPECT_EQ(Second(24), std::make_pair(right.first + 24 * kPixel, ay - 168 * kPixel));
  const Drawn* l = Find(34487);
  const Drawn* r = Find(34525);
  ASSERT_TRUE(l && r);
  EXPECT_EQ(l->x, left.first + 2 * kPixel - 24 * kPixel);
  EXPECT_EQ(l->y, ay + 3 * kPixel + 48 * kPixel);
  EXPECT_EQ(r->x, right.first - 2 * kPixel - 24 * kPixel);
  EXPECT_EQ(r->y, ay + 4 * kPixel - 48 * kPixel);
}

// The centre's position goes to both pairs of its own record and to the words at 15204 and 15208.
// The chain roots 33 and 34 lie 12 pixels to either side, once from the base and once from the
// point at 14664, giving 200 - 12 = 188 and 200 + 12 = 212. The tenth of entry 5 lifts only their
// first positions.
TEST_F(Assembly2FigureTest, CentreAndRootsWriteTheirPositionsBack) {
  SetFrame(0, 3);
  SetFramePair(kRun0 + 3, 4, -5);
  SetEntry(0, 0, 20);  // lifts part 0 by 2 units
  SetWordPair(sym::Assembly2OffsetPairs, 8, 12, 7);
  SetEntry(5, 0, 30);
  SetFrame(20, 1);
  SetFramePair(kRunPart20 + 1, 3, 4);  // part 20's table follows the chains' tables
  SetWordPair(sym::Assembly2OffsetPairs, 6, 1, 1);
  Poke<int32_t>(W(14664), 200 * kPixel);
  Poke<int32_t>(W(14668), 210 * kPixel);
  DrawFigure(BaseBlock());
  const std::pair<int32_t, int32_t> centre = {kBaseX + 4 * kPixel, kBaseY - 5 * kPixel + 2};
  EXPECT_EQ(Position(0), centre);
  EXPECT_EQ(Second(0), centre);
  EXPECT_EQ(Peek<int32_t>(W(15204)), centre.first);
  EXPECT_EQ(Peek<int32_t>(W(15208)), centre.second);
  EXPECT_EQ(Position(33), std::make_pair(kBaseX - 12 * kPixel, kBaseY + 7 * kPixel + 3));
  EXPECT_EQ(Position(34), std::make_pair(kBaseX + 12 * kPixel, kBaseY + 7 * kPixel + 3));
  EXPECT_EQ(Second(33), std::make_pair(188 * kPixel, 217 * kPixel));
  EXPECT_EQ(Second(34), std::make_pair(212 * kPixel, 217 * kPixel));
  EXPECT_EQ(Position(20), std::make_pair(kBaseX + 4 * kPixel, kBaseY + 5 * kPixel));
}

// ---- Variants ---------------------------------------------------------------------------

struct VariantCase {
  // Also becomes the generated test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  uint32_t part;
  uint32_t variant;
  uint32_t id;  // 0: nothing drawn
  int32_t layer;  // above the owner's
  // Whether the part's first position is written. This is separate from drawing: variant 2 of part
  // 29 draws nothing yet still stores it.
  bool stored;
};

class Assembly2VariantTest : public Assembly2FigureTest,
                             public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Assembly2VariantTest, VariantPicksTheSpriteSet) {
  const VariantCase& p = GetParam();
  SetVariant(p.part, p.variant);
  // Frame 1 makes the part's id differ from what the other parts draw at frame 0. A set that
  // starts at 34457 gives 34458, while a fixed sprite such as 34484 ignores the frame.
  SetFrame(p.part, 1);
  MarkPositions(p.part);
  const auto before = Position(p.part);
  DrawFigure(BaseBlock());
  // None of these ids appears in the default figure, so a match can only come from the part under
  // test. 34659 is no case's expected result; it catches part 9 falling back to its low set.
  const std::set<uint32_t> candidates = {34458, 34471, 34444, 34484, 34565, 34612, 34631,
                                         34615, 34659, 34643, 34671, 34742, 34487};
  std::vector<const Drawn*> drawn;
  for (const Drawn& d : drawn_)
    if (candidates.count(d.id)) drawn.push_back(&d);
  if (p.id == 0) {
    EXPECT_TRUE(drawn.empty());
  } else {
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->id, p.id);
    EXPECT_EQ(drawn[0]->layer, kOwnerLayer + p.layer);
  }
  EXPECT_EQ(Position(p.part) != before, p.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Assembly2VariantTest,
    ::testing::Values(
        VariantCase{"Upper0", 14, 0, 34458, 2, true}, VariantCase{"Upper2", 14, 2, 34471, 2, true},
        VariantCase{"Upper5", 14, 5, 34444, 2, true}, VariantCase{"Upper6Fixed", 14, 6, 34484, 2, true},
        VariantCase{"Upper7", 14, 7, 0, 0, false}, VariantCase{"Side2", 31, 2, 34565, 6, true},
        VariantCase{"Side3Fixed", 31, 3, 34612, 6, true}, VariantCase{"Side4", 31, 4, 0, 0, false},
        VariantCase{"Part8Low", 8, 2, 34631, 6, true}, VariantCase{"Part8High", 8, 3, 34615, 9, true},
        VariantCase{"Part8Above", 8, 6, 0, 0, false}, VariantCase{"Part9High", 9, 5, 34643, 9, true},
        VariantCase{"Lower2Parked", 29, 2, 0, 0, true}, VariantCase{"Lower4", 29, 4, 34671, 8, true},
        VariantCase{"Lower6Fixed", 29, 6, 34742, 8, true}, VariantCase{"Lower7", 29, 7, 0, 0, false},
        VariantCase{"LowerSwingSkipped", 23, 4, 0, 0, false}),
    [](const auto& info) { return info.param.name; });

// Variant 6 has separate sprites for left and right, 34484 and 34485, so the left one must not be
// mirrored. The marks at +20 and +24, hex 14 and 18, must survive the draw.
TEST_F(Assembly2FigureTest, FixedUpperPairIsUnmirroredAndKeepsItsSecondPosition) {
  SetVariant(14, 6);
  SetVariant(15, 6);
  MarkPositions(14);
  DrawFigure(BaseBlock());
  const Drawn* left = Find(34484);
  const Drawn* right = Find(34485);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(Header(*left) & kMirrorBit, 0u);
  EXPECT_EQ(Second(14), std::make_pair(static_cast<int32_t>(0xDEAD0014),
                                       static_cast<int32_t>(0xDEAD0018)));
}

// Variant 1 of part 6 skips the whole chain step: no chain sprites, no root positions, no end
// angle and no directions. Part 6 still stores its own position, so that store must not depend on
// the chains.
TEST_F(Assembly2FigureTest, HiddenRootLeavesOutTheChainsButKeepsPart6) {
  SetVariant(6, 1);
  MarkPositions(33);
  MarkPositions(6);
  const auto parked = Position(33);
  DrawFigure(BaseBlock());
  for (uint32_t id : {34744u, 34994u, 34977u, 34960u, 34943u, 34993u, 34976u, 34959u})
    EXPECT_EQ(Find(id), nullptr) << id;
  EXPECT_EQ(Position(6), std::make_pair(kBaseX, kBaseY));
  EXPECT_EQ(Position(33), parked);
  EXPECT_EQ(EndAngle(0), 0u);
  EXPECT_TRUE(Directions().empty());
}

// ---- Blends -----------------------------------------------------------------------------

struct FadeCase {
  std::string name;
  int32_t fade;
  bool drawn;
  // The fade word's low byte lands in bits 8 to 15: 300 is hex 12C, giving 2C there, and 256 gives
  // 00.
  uint32_t pattern;  // of the fading pairs' headers
};

class Assembly2FadeTest : public Assembly2FigureTest,
                          public ::testing::WithParamInterface<FadeCase> {};

// Whether the pairs are drawn depends on the whole signed word being above 0, not on its low byte.
// So 256 still draws them with a zero alpha, while 0 and -5 skip them and leave part 16's position
// alone.
TEST_P(Assembly2FadeTest, BaseInstanceBlendsTheFadingPairsByTheFadeWord) {
  const FadeCase& p = GetParam();
  Poke<int32_t>(W(2832), p.fade);
  MarkPositions(16);
  const auto before = Position(16);
  DrawFigure(BaseBlock());
  uint32_t fading = 0;
  for (size_t i = 0; i < drawn_.size(); ++i) {
    // Part sprites carry their colour and alpha as arguments, so there is no header to compare
    // here.
    if (PartOf(i)) continue;
    const Drawn& d = drawn_[i];
    if (d.id != 34761 && d.id != 34793) {
      EXPECT_EQ(Header(d) & ~kMirrorBit, kMadeHeader) << d.id;
      continue;
    }
    ++fading;
    EXPECT_EQ(Header(d) & ~kMirrorBit, kMadeHeader | p.pattern);
    EXPECT_EQ(Colour(d), kBaseColour);
  }
  EXPECT_EQ(fading, p.drawn ? 4u : 0u);
  EXPECT_EQ(Flagged(), fading);
  EXPECT_EQ(Position(16) != before, p.drawn);
}

INSTANTIATE_TEST_SUITE_P(Fades, Assembly2FadeTest,
                         ::testing::Values(FadeCase{"LowByte", 300, true, 0x02232C00},
                                           FadeCase{"ZeroAlpha", 256, true, 0x02230000},
                                           FadeCase{"Faded", 0, false, 0},
                                           FadeCase{"Negative", -5, false, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Assembly2FigureTest, OverlayBlendsEverySpriteAtItsAlpha) {
  // A fade of 300 would put 2C into the fading pairs' headers. They must show the same pattern as
  // the other sprites, so the overlay's alpha replaces the fade.
  Poke<int32_t>(W(2832), 300);
  DrawFigure(OverlayBlock());
  ASSERT_EQ(drawn_.size(), 36u);
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    if (const PartArgs* part = PartOf(i)) {
      EXPECT_EQ(part->colour, overlay_colour_) << d.id;
      EXPECT_EQ(part->alpha, overlay_alpha_) << d.id;
      continue;
    }
    EXPECT_EQ(Header(d) & ~kMirrorBit, kMadeHeader | 0x0221A700u) << d.id;
    EXPECT_EQ(Colour(d), kOverlayColour) << d.id;
  }
  EXPECT_EQ(parts_.size(), 6u) << "the outer and upper pairs are part sprites";
  // The 36 sprites less the six part sprites.
  EXPECT_EQ(Flagged(), 30u);
}

// A zero colour word turns the tint off altogether: the alpha in the block is ignored, part
// sprites get alpha 0 and no blend flag is set. Mirroring is applied independently of the tint.
TEST_F(Assembly2FigureTest, WithoutAColourNothingIsTintedButLeftMembersMirror) {
  DrawFigure(Words({0, overlay_alpha_}));
  for (size_t i = 0; i < drawn_.size(); ++i) EXPECT_EQ(ColourAt(i), kMadeColour) << drawn_[i].id;
  for (const PartArgs& part : parts_) EXPECT_EQ(part.alpha, 0u);
  EXPECT_EQ(Flagged(), 0u);
  EXPECT_TRUE(MirroredAt(0));
}

// Two refused sprites lower the 30 flagged ones to 28, and nothing may be written for them. Part 0
// is one of the two, and its position is stored all the same.
TEST_F(Assembly2FigureTest, RefusedSpritesStillStoreTheirPositions) {
  refused_ids_ = {34901, 34486};
  MarkPositions(0);
  DrawFigure(OverlayBlock());
  EXPECT_EQ(Position(0), std::make_pair(kBaseX, kBaseY));
  EXPECT_EQ(Flagged(), 28u);
}

// ---- Frames outside the image ------------------------------------------------------------

TEST_F(Assembly2FigureTest, AFrameReadingOutsideTheImageSkipsOnlyItsSprite) {
  // These frames index far past the offset tables. Unlike a refused sprite, part 0 then has no
  // position to store, so both its record and the copy at 15204 keep their old values. The other
  // 34 sprites are still drawn.
  SetFrame(0, 0x7FFFFFFF);
  SetFrame(23, 0x40000000);
  MarkPositions(0);
  Poke<uint32_t>(W(15204), 0xFEED);
  const auto part0 = Position(0);
  DrawFigure(BaseBlock());
  EXPECT_EQ(Find(34901 + 0x7FFFFFFFu), nullptr);
  EXPECT_EQ(Find(34486 + 0x40000000u), nullptr);
  EXPECT_EQ(drawn_.size(), 34u);
  EXPECT_EQ(Position(0), part0);
  EXPECT_EQ(Peek<uint32_t>(W(15204)), 0xFEEDu);
  EXPECT_EQ(Peek<uint32_t>(PartRecord(23)), 0x40000000u) << "the frame is kept";
  // The swinging part's anchor needs no table and is still stored.
  EXPECT_EQ(Position(23), std::make_pair(kBaseX, kBaseY));
}

// ---- Libraries ---------------------------------------------------------------------------

struct FigureIdsRow {
  const BuildDescriptor* build;
  int32_t shift;
};

class Assembly2IdsTest : public ::testing::WithParamInterface<FigureIdsRow>,
                         public Assembly2FigureTest {
 protected:
  // GetParam is static and its value is set before the fixture is built, so it can choose the
  // build while the bases are being constructed.
  Assembly2IdsTest() : Assembly2FigureTest(*GetParam().build) {}
};

TEST_P(Assembly2IdsTest, EveryIdMovesByTheLibrarysShiftAndFixedPairsStayAdjacent) {
  // A negative shift relies on unsigned wrap-around: -2 becomes 0xFFFFFFFE, and 34931 plus that is
  // 34929.
  const uint32_t shift = static_cast<uint32_t>(GetParam().shift);
  // Variant 6 puts the fixed sprites at places 4 and 5 of the list without changing the count, so
  // the other indices match the default order.
  SetVariant(14, 6);
  SetVariant(15, 6);
  DrawFigure(BaseBlock());
  ASSERT_EQ(drawn_.size(), 36u);
  EXPECT_EQ(drawn_[0].id, 34931 + shift);
  EXPECT_EQ(drawn_[4].id, 34484 + shift);
  EXPECT_EQ(drawn_[5].id, 34485 + shift);
  EXPECT_EQ(drawn_[11].id, 35007 + shift);
  EXPECT_EQ(drawn_[17].id, 34977 + shift);
  EXPECT_EQ(drawn_[24].id, 34901 + shift);
}

const FigureIdsRow kFigureIdRows[] = {
    {&kSelaRuzareraBuild, 0},    {&kSelaNormalBuild, 0},      {&kTamoRuzareraBuild, 0},
    {&kTamoNormalBuild, 0},      {&kAmbrelRuzareraBuild, 19}, {&kAmbrelNormalBuild, 19},
    {&kVostikRuzareraBuild, -2}, {&kVostikNormalBuild, -2},
};

INSTANTIATE_TEST_SUITE_P(Libraries, Assembly2IdsTest, ::testing::ValuesIn(kFigureIdRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
