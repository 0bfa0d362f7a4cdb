/*
 * Checks the type-1 figure and its curve trail by setting up game memory, running the drawing
 * routine and comparing the sprites recorded in drawn_. Assembly1Test fills the work words and
 * module tables in its constructor, so a test changes only the words it is about, and must do so
 * before the run. The parameterised classes reuse that figure to vary tinting and blending, frame
 * counters and library builds. Positions are compared as 16.16 fixed-point values, and where whole
 * lists are compared the drawing order counts too. The trail tests call the curve routine directly
 * and check it against a 64-bit calculation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/assembly_draw_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kType1BaseColour = 6884;
constexpr uint32_t kType1OverlayColour = 7056;
constexpr uint32_t kType1OverlayAlpha = 7052;

// A type-1 figure at (100, 200) with its body 3 pixels lower and a camera at
// (1.5, -2.5): part i of the part table uses part record i at frame i and
// anchor i, with sprites 30000 + 100 i, and the odd parts are mirrored.
// Anchor k is (2k, -k). The parts' offset tables are the module image's
// data: here one table serves all eight, every frame at (1, 2), in the room
// of a datum the figure does not read.
class Assembly1Test : public AssemblyDrawTest {
 protected:
  explicit Assembly1Test(const BuildDescriptor& build = kSelaRuzareraBuild)
      : AssemblyDrawTest(build) {
    const BuildDescriptor& b = Build();
    part_table_ = Addr(sym::AssemblyHandleWords);
    // The frame is the counter divided by 32, modulo 16, so these sixteen byte pairs cover every
    // frame a part can reach.
    for (uint32_t frame = 0; frame < 16; ++frame) {
      Poke<int8_t>(part_table_ + 2 * frame, 1);
      Poke<int8_t>(part_table_ + 2 * frame + 1, 2);
    }
    // The body point moves by whole camera pixels, rounded toward zero: 1.5 counts as 1 and -2.5
    // as -2. That gives x = 100 - 1 = 99 and y = 200 + 3 + 2 = 205.
    Poke<int32_t>(game_block_ + b.view_offsets, 0x18000);
    Poke<int32_t>(game_block_ + b.view_offsets + 4, -0x28000);
    SetWorkWord(8, Px(100));
    SetWorkWord(12, Px(200));
    SetWorkWord(56, Px(3));
    for (int32_t k = 0; k < 10; ++k) SetWordPair(sym::Assembly1Anchors, k, 2 * k, -k);
    for (uint32_t i = 0; i < 8; ++i) {
      // An entry is 24 bytes: record index, anchor index, offset table address, a word at +12 left
      // alone here, first sprite id, and direction.
      const uint32_t entry = Addr(sym::Assembly1Parts) + 24 * i;
      Poke<int32_t>(entry, static_cast<int32_t>(i));
      Poke<int32_t>(entry + 4, static_cast<int32_t>(i));
      Poke<uint32_t>(entry + 8, part_table_);
      Poke<uint32_t>(entry + 16, 30000 + 100 * i);
      Poke<int32_t>(entry + 20, i % 2 == 1 ? -1 : 1);
      // The low five bits of a counter do not affect the frame, so 32 i + 5 still selects frame i.
      SetRecord(i, static_cast<int32_t>(32 * i + 5));
    }
    // The figure uses a thirtieth of this word, so it adds 6 pixels to the body's y: 205 becomes
    // 211.
    SetWorkWord(4508, 30 * Px(6));
    // A trail of two points at (50, 60).
    for (uint32_t k = 0; k < 4; ++k) {
      SetWorkWord(108 + 8 * k, 50);
      SetWorkWord(112 + 8 * k, 60);
    }
    SetWorkWord(140, 2);
    // Word 5600 is the first word of record 10 (4760 + 84 * 10). It holds the upper part's frame,
    // hence the offset pair set at index 2.
    SetWorkWord(5600, 2);
    SetBytePair(sym::Assembly1UpperOffsets, 2, 3, 4);
    SetWorkWord(3068, 10 * Px(1));
    SetWorkWord(188, 10 * Px(2));
    // Displacements are held at ten times their value. This one adds half a pixel to the centre's
    // y, so 211 becomes 211.5, which the tests write as H(423).
    SetWorkWord(2780, 10 * H(1));
    SetRecord(11, 1);
    SetRecord(12, 3);
    SetBytePair(sym::Assembly1SidePair1Offsets, 1, 5, 6);
    SetBytePair(sym::Assembly1SidePair1Offsets, 3, 7, 8);
    // These two words move side pair 1: the left copy 1 pixel right, the right copy 1 pixel up.
    // With anchor 1 at (2, -1), the left x is 99 - 5 - 2 + 1 = 93 and the right y is 211.5 + 8 - 1
    // - 1 = 217.5.
    SetWorkWord(3352, 10 * Px(1));
    SetWorkWord(3644, 10 * Px(-1));
    SetBytePair(sym::Assembly1SidePair2Offsets, 0, 1, 1);
    SetRecord(16, 1);
    SetBytePair(sym::Assembly1SidePair3Offsets, 1, 2, 2);
  }
  // Records are 84 bytes apart. The first word is the counter or frame set here; the drawing
  // stores positions at +12 and +16, so record 0 has them in words 4772 and 4776 and record 9 in
  // 5528 and 5532.
  void SetRecord(uint32_t i, int32_t v) { SetWorkWord(4760 + 84 * i, v); }
  uint32_t RunBase() { return Run(sym::DrawAssembly1, BaseParams(kType1BaseColour)); }
  uint32_t RunOverlay() {
    return Run(sym::DrawAssembly1, OverlayParams(kType1OverlayColour, kType1OverlayAlpha));
  }
  struct Placed {
    uint32_t id;
    int32_t x, y, layer;
    bool operator==(const Placed&) const = default;
  };
  // Keeps the drawing order but leaves out header and colour, so a comparison covers only which
  // sprite went where and on which layer.
  std::vector<Placed> Placements() const {
    std::vector<Placed> out;
    for (const Drawn& d : drawn_) out.push_back({d.id, d.x, d.y, d.layer});
    return out;
  }

  uint32_t part_table_ = 0;
};

// Body point (99, 205), lifted to 211 for the upper part, centre and pairs.
std::vector<uint32_t> TablePartIds() {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 8; ++i) ids.push_back(30000 + 100 * i + i);
  return ids;
}

TEST_F(Assembly1Test, VariantBPlacesEverySprite) {
  EXPECT_EQ(RunBase(), 1u);
  // The back sprites take neither the 3-pixel drop nor the camera here: they sit 8 and 40 pixels
  // above y = 200.
  std::vector<Placed> expected = {{15803, Px(100), Px(192), 104}, {15803, Px(100), Px(160), 104}};
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t d = i % 2 == 1 ? -1 : 1;
    // Part i shows frame i, so its id is 30000 + 100 i + i. For i = 3 that is 30303, mirrored, at
    // x = 99 - (1 + 6) = 92 and y = 205 + 2 - 3 = 204.
    expected.push_back({30000 + 101 * static_cast<uint32_t>(i), Px(99 + (1 + 2 * i) * d),
                        Px(205 + 2 - i), 107});
  }
  const std::vector<Placed> rest = {
      {372, Px(50), Px(60), 107},       {372, Px(50), Px(60), 107},
      {20109, Px(106), Px(214), 107},   {20171, Px(99), Px(217), 107},
      {20171, Px(99), H(423), 107},     {20092, Px(93), H(433), 107},
      {20094, Px(108), H(435), 107},    {20174, Px(84), H(411), 107},
      {20174, Px(114), H(411), 107},    {20172, Px(99), H(423), 107},
      {20123, Px(93), H(417), 107},     {20124, Px(107), H(421), 107}};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(Placements(), expected);

  // The body point twice, variant B's first centre sprite into record 0 and
  // the centre into record 9.
  EXPECT_EQ(WorkWord(6768), Px(99));
  EXPECT_EQ(WorkWord(6772), Px(211));
  EXPECT_EQ(WorkWord(6912), Px(99));
  EXPECT_EQ(WorkWord(6916), Px(211));
  EXPECT_EQ(WorkWord(4772), Px(99));
  EXPECT_EQ(WorkWord(4776), Px(217));
  EXPECT_EQ(WorkWord(5528), Px(99));
  EXPECT_EQ(WorkWord(5532), H(423));
}

TEST_F(Assembly1Test, VariantAHasOneCentreSpriteAndSidePair3) {
  // A value of 1 here selects variant A; the other tests leave the word alone and get variant B.
  SetWorkWord(5580, 1);
  RunBase();
  std::vector<uint32_t> expected = {15803, 15803};
  const std::vector<uint32_t> parts = TablePartIds();
  expected.insert(expected.end(), parts.begin(), parts.end());
  expected.insert(expected.end(), {372, 372, 20109, 20173, 20123, 20124});
  EXPECT_EQ(Ids(), expected);
  // Anchor 9 is (18, -9).
  EXPECT_EQ(DrawsOf(20173)[0].x, Px(117));
  // The lifted body y plus the anchor and the half-pixel displacement: 211 - 9 + 0.5 = 202.5. The
  // x is 99 + 18 = 117.
  EXPECT_EQ(DrawsOf(20173)[0].y, H(405));
  EXPECT_EQ(WorkWord(5528), Px(117));
  EXPECT_EQ(WorkWord(5532), H(405));
  // Only variant B stores a position in record 0, so this word must still be zero.
  EXPECT_EQ(WorkWord(4772), 0);
}

TEST_F(Assembly1Test, PartsAndSidePairsMirrorTheirLeftSide) {
  RunBase();
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    if (const PartArgs* part = PartOf(i)) {
      // Recovers the part index from the id: 30303 gives 303 / 100 = 3, which is odd and therefore
      // mirrored.
      EXPECT_EQ(part->mirror, (d.id - 30000) / 100 % 2) << d.id;
      continue;
    }
    // Sprite 20174 is drawn on both sides with one id, so only its x tells the left copy from the
    // right.
    const bool left = (d.id == 20092 || d.id == 20123 || (d.id == 20174 && d.x == Px(84)));
    EXPECT_EQ((Header(d) & 0x04000000) != 0, left) << d.id;
  }
}

struct Type1InstanceCase {
  std::string name;
  bool overlay;
  bool with_colour;
  uint32_t alpha_word;
};

class Assembly1InstanceTest : public Assembly1Test,
                              public ::testing::WithParamInterface<Type1InstanceCase> {};

TEST_P(Assembly1InstanceTest, DressesItsSpritesAsItsParametersSay) {
  const Type1InstanceCase& p = GetParam();
  SetWorkWord(kType1BaseColour, 0x00112233);
  SetWorkWord(kType1OverlayColour, 0x00445566);
  SetWorkWord(kType1OverlayAlpha, static_cast<int32_t>(p.alpha_word));
  const uint32_t colour_word = p.overlay ? kType1OverlayColour : kType1BaseColour;
  // The parameters are addresses of work words, not values; zero means that the instance has no
  // colour or no alpha.
  const uint32_t colour = p.with_colour ? work_ + colour_word : 0;
  const uint32_t alpha = p.overlay ? work_ + kType1OverlayAlpha : 0;
  Run(sym::DrawAssembly1, Words({colour, alpha}));

  // Only the low byte of the alpha word counts: 0xABCD12F0 gives 0xF0 and a header part of
  // 0x0221F000.
  const uint32_t blend = 0x02210000 | (p.alpha_word & 0xFF) << 8;
  uint32_t flagged = 0;
  // Counts trail sprites in drawing order, because their alpha depends on position. With two
  // points the fade gives 255 - 239 = 16 for the first and 255 - 255 = 0 for the second.
  uint32_t trail = 0;
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    if (const PartArgs* part = PartOf(i)) {
      EXPECT_EQ(part->colour, colour);
      EXPECT_EQ(part->alpha, alpha);
      continue;
    }
    if (d.id == 15803) {
      EXPECT_FALSE(p.overlay);
      EXPECT_EQ(Header(d), kMadeHeader | 0x02060000);
      EXPECT_EQ(Colour(d), 0x00C0C0C0u);
      ++flagged;
    } else if (d.id == 372) {
      // The trail is never tinted.
      EXPECT_EQ(Header(d), kMadeHeader | 0x02210000 | (trail++ == 0 ? 16u : 0u) << 8);
      EXPECT_EQ(Colour(d), kMadeColour);
      ++flagged;
    } else {
      // An alpha address alone does not blend a sprite: without a colour the header stays as it
      // was made and the sprite is not counted as flagged.
      const bool blended = p.overlay && p.with_colour;
      EXPECT_EQ(Header(d) & ~0x04000000u, kMadeHeader | (blended ? blend : 0)) << d.id;
      EXPECT_EQ(Colour(d), p.with_colour ? Peek<uint32_t>(work_ + colour_word) : kMadeColour);
      flagged += blended ? 1 : 0;
    }
  }
  EXPECT_EQ(trail, 2u);
  EXPECT_EQ(Flagged(), flagged);
}

// The alpha of 0x100 has a zero low byte, so it checks that a blend at alpha zero is still applied
// and counted.
INSTANTIATE_TEST_SUITE_P(Instances, Assembly1InstanceTest,
                         ::testing::Values(Type1InstanceCase{"Base", false, true, 0},
                                           Type1InstanceCase{"BaseWithoutColour", false, false, 0},
                                           Type1InstanceCase{"Overlay", true, true, 0xABCD12F0},
                                           Type1InstanceCase{"OverlayAtAlphaZero", true, true, 0x100},
                                           Type1InstanceCase{"OverlayWithoutColour", true, false, 0x80}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Assembly1Test, OverlayDrawsNoBackSpritesAndCountsEachBlend) {
  RunOverlay();
  EXPECT_TRUE(DrawsOf(15803).empty());
  // Ten sprites after the parts, and the trail's two.
  EXPECT_EQ(Flagged(), 10u + 2u);
}

TEST_F(Assembly1Test, BackSpritesFollowTheCameraWhileTheBodyIsOnScreen) {
  SetWorkWord(56, 0);
  // With this word set, the camera moves the back sprites instead of the body: they go to 100 - 1
  // = 99 and 200 - 8 + 2 = 194, while the body point stays at x = 100 and y = 200 + 6 = 206.
  SetWorkWord(52, 1);
  RunBase();
  EXPECT_EQ(DrawsOf(15803)[0].x, Px(99));
  EXPECT_EQ(DrawsOf(15803)[0].y, Px(194));
  EXPECT_EQ(WorkWord(6768), Px(100));
  EXPECT_EQ(WorkWord(6772), Px(206));
}

struct CounterCase {
  int32_t counter;
  uint32_t frame;
};

class Assembly1CounterTest : public Assembly1Test,
                             public ::testing::WithParamInterface<CounterCase> {};

TEST_P(Assembly1CounterTest, CounterGivesTheTablePartsFrame) {
  SetRecord(0, GetParam().counter);
  // Gives the expected frame an x offset of its own, so that the test checks the offset lookup as
  // well as the id. Entry 2 of drawn_ is table part 0, after the two back sprites, and its anchor
  // is (0, 0).
  Poke<int8_t>(part_table_ + 2 * GetParam().frame, 9);
  RunBase();
  EXPECT_EQ(drawn_[2].id, 30000 + GetParam().frame);
  EXPECT_EQ(drawn_[2].x, Px(99 + 9));
}

INSTANTIATE_TEST_SUITE_P(Counters, Assembly1CounterTest,
                         ::testing::Values(CounterCase{1000, 15}, CounterCase{511, 15},
                                           CounterCase{512, 0}, CounterCase{31, 0},
                                           CounterCase{32, 1}));

// Frame numbers from the owner's words and indices from the game data read
// tables that nothing bounds: a read that would leave the module image
// leaves its sprite out and the rest of the figure is drawn.
TEST_F(Assembly1Test, SpritesWhoseTableReadLeavesTheImageAreLeftOut) {
  SetWorkWord(5600, 0x7FFFFFFF);  // the upper part
  SetRecord(12, -1);              // side pair 1, right side
  Poke<uint32_t>(Addr(sym::Assembly1Parts) + 24 * 3 + 8, 0);  // part 3's table
  Poke<int32_t>(Addr(sym::Assembly1Parts) + 24 * 5 + 4, 0x20000000);  // part 5's anchor
  RunBase();
  std::vector<uint32_t> expected = {15803, 15803};
  for (uint32_t i : {0u, 1u, 2u, 4u, 6u, 7u}) expected.push_back(30000 + 101 * i);
  expected.insert(expected.end(),
                  {372, 372, 20171, 20171, 20092, 20174, 20174, 20172, 20123, 20124});
  EXPECT_EQ(Ids(), expected);
}

TEST_F(Assembly1Test, SpritesNotDrawnAreNotDressedButPositionsAreStored) {
  // Refusing these sprites must not stop the position writes: records 0 and 9 still receive the
  // values checked below.
  refused_ids_ = {15803, 20171, 20172};
  SetWorkWord(kType1BaseColour, 0x00112233);
  RunBase();
  EXPECT_EQ(Flagged(), 2u);  // the trail only
  EXPECT_EQ(WorkWord(4776), Px(217));
  EXPECT_EQ(WorkWord(5532), H(423));
}

// Each library draws the figure with its own ids; the trail's sprite and
// the part table's ids (the module's own data) stay. The camera is read
// where the library keeps it.
class Assembly1BuildTest : public Assembly1Test,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used here
  // to choose the build.
  Assembly1BuildTest() : Assembly1Test(*GetParam()) {}
};

TEST_P(Assembly1BuildTest, DrawsTheLibrarysSprites) {
  RunBase();
  // Unsigned addition wraps modulo 2^32, so adding a negative shift after the cast still gives the
  // right id.
  const auto shift = static_cast<uint32_t>(LibrarySpriteShift(*GetParam()));
  std::vector<uint32_t> expected = {15803 + shift, 15803 + shift};
  const std::vector<uint32_t> parts = TablePartIds();
  expected.insert(expected.end(), parts.begin(), parts.end());
  expected.insert(expected.end(), {372, 372});
  for (uint32_t id : {20109u, 20171u, 20171u, 20092u, 20094u, 20174u, 20174u, 20172u, 20123u,
                      20124u})
    expected.push_back(id + shift);
  EXPECT_EQ(Ids(), expected);
  EXPECT_EQ(WorkWord(6768), Px(99));
  EXPECT_EQ(WorkWord(6772), Px(211));
}

INSTANTIATE_TEST_SUITE_P(Builds, Assembly1BuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The trail ---------------------------------------------------------------------

struct TrailCase {
  std::string name;
  std::vector<int32_t> controls;  // x0, y0, ..., x3, y3 in pixels
  int32_t n;
};

class CurveTrailTest : public AssemblyDrawTest, public ::testing::WithParamInterface<TrailCase> {};

// The point at parameter t (128ths) worked out in 64 bits: the weights sum
// to 2^21, so a pixel sum over 32 is the 16.16 value.
int32_t CurveAt(const std::vector<int32_t>& controls, int64_t t, int axis) {
  // The sums need 64 bits: a control value of 2047 times the weight total of 2^21 is 4292870144,
  // beyond int32_t.
  const int64_t s = 128 - t;
  const int64_t w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  int64_t sum = 0;
  for (int k = 0; k < 4; ++k) sum += controls[static_cast<size_t>(2 * k + axis)] * w[k];
  // Rounds down for negative sums too, where plain division would round toward zero: -33 gives
  // -(64 / 32) = -2, not -1.
  return static_cast<int32_t>(sum >= 0 ? sum / 32 : -((-sum + 31) / 32));
}

TEST_P(CurveTrailTest, DrawsPointsAlongTheCurveFadingAtTheEnd) {
  const TrailCase& p = GetParam();
  for (uint32_t k = 0; k < 8; ++k) SetWorkWord(108 + 4 * k, p.controls[k]);
  SetWorkWord(140, p.n);
  Call(sym::DrawCurveTrail, work_, 33u);
  ASSERT_EQ(drawn_.size(), static_cast<size_t>(p.n > 0 ? p.n : 0));
  for (int32_t i = 0; i < p.n; ++i) {
    const Drawn& d = drawn_[static_cast<size_t>(i)];
    // The parameter depends on the index alone, not on the trail's length. Points 0 and 1 both
    // have t = 0, and point 128 has t = 127, so even the 129-point trail stops just short of the
    // last control point.
    const int64_t t = 127 * i / 128;
    EXPECT_EQ(d.id, 372u);
    EXPECT_EQ(d.layer, 33);
    EXPECT_EQ(d.x, CurveAt(p.controls, t, 0)) << i;
    EXPECT_EQ(d.y, CurveAt(p.controls, t, 1)) << i;
    // The last 15 points fade. For n = 16, point 1 gets 255 - 510 / 16 = 255 - 31 = 224 and point
    // 15 gets 255 - 255 = 0; the formula never goes below zero.
    const uint32_t alpha = i <= p.n - 16 ? 255 : static_cast<uint32_t>(255 + 255 * (p.n - i - 17) / 16);
    EXPECT_EQ(Header(d), kMadeHeader | 0x02210000 | alpha << 8) << i;
  }
  EXPECT_EQ(Flagged(), static_cast<uint32_t>(p.n > 0 ? p.n : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Trails, CurveTrailTest,
    ::testing::Values(
        TrailCase{"None", {0, 0, 10, 10, 20, 20, 30, 30}, 0},
        TrailCase{"Negative", {0, 0, 10, 10, 20, 20, 30, 30}, -3},
        TrailCase{"OnePointAtTheStart", {-127, 2047, 0, 0, 1919, 0, 5, 5}, 1},
        TrailCase{"SevenAtTheRangeEdges", {-127, 0, 1919, 2047, -127, 2047, 1919, 0}, 7},
        TrailCase{"EightAtTheRangeEdges", {1919, 2047, 1919, 2047, -127, 0, -127, 0}, 8},
        TrailCase{"SixteenFadeFromTheSecond", {0, 100, 40, 0, 80, 300, 120, 100}, 16},
        TrailCase{"LongTrailToTheEnd", {-100, 10, 500, 900, -50, 1500, 700, 40}, 129}),
    [](const auto& info) { return info.param.name; });

// Pins the fade to literal values, independent of the formula in the test above.
TEST_F(AssemblyDrawTest, SixteenPointTrailFadesFrom224ToZero) {
  SetWorkWord(140, 16);
  Call(sym::DrawCurveTrail, work_, 0u);
  ASSERT_EQ(drawn_.size(), 16u);
  EXPECT_EQ(Header(drawn_[0]) >> 8 & 0xFF, 255u);
  EXPECT_EQ(Header(drawn_[1]) >> 8 & 0xFF, 224u);
  EXPECT_EQ(Header(drawn_[15]) >> 8 & 0xFF, 0u);
}

}  // namespace
}  // namespace orvane::module
