/*
 * Calls the part sprite and glow routines and checks the sprites they draw, the flagged-sprite
 * tally and the spark the glow throws. The recorders drawn_ and spawned_ show what a call did,
 * while refused_ids_, random_results_ and particles_full_ steer it and so are set beforehand.
 * Expected headers start from kMadeHeader, so an expectation spells out just the bits a routine
 * adds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace {

// One call and its expected outcome. A fade of level zero differs from no fade: the first still
// flags the sprite, the second leaves the tally at 0.
struct PartSpriteCase {
  std::string name;
  CodeSymbol routine;
  bool with_colour;
  bool with_fade;
  uint32_t fade_word;
  uint32_t top_bits;
  uint32_t header;
  uint32_t colour;
  uint32_t flagged;
};

class PartSpriteTest : public PartDrawTest, public ::testing::WithParamInterface<PartSpriteCase> {};

TEST_P(PartSpriteTest, DressesTheSpriteItDraws) {
  const PartSpriteCase& p = GetParam();
  // An argument the case leaves out goes in as 0, and the sprite then keeps the colour or header
  // it was made with.
  const uint32_t colour = p.with_colour ? Words({0x00123456}) : 0;
  const uint32_t fade = p.with_fade ? Words({p.fade_word}) : 0;
  Call(p.routine, 20100u, 0x00400000u, 0xFFF00000u, 7u, colour, fade, p.top_bits);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 20100u);
  EXPECT_EQ(drawn_[0].x, 0x00400000);
  // The position is signed: the word 0xFFF00000 comes back as -0x100000.
  EXPECT_EQ(drawn_[0].y, static_cast<int32_t>(0xFFF00000));
  EXPECT_EQ(drawn_[0].layer, 7);
  EXPECT_EQ(Header(drawn_[0]), p.header);
  EXPECT_EQ(Colour(drawn_[0]), p.colour);
  EXPECT_EQ(Flagged(), p.flagged);
}

// The fade level is the low byte moved up by 8, so 0xABCD12F0 gives 0xF000 and 0x100 gives no
// level bits. The top bits move up by 26: 3 becomes 0x0C000000, while 0x41 leaves 0x04000000
// because its bit 6 passes the end of the word.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartSpriteTest,
    ::testing::Values(PartSpriteCase{"AsMade", sym::DrawPartSprite, false, false, 0, 0, kMadeHeader,
                                     kMadeColour, 0},
                      PartSpriteCase{"Colour", sym::DrawPartSprite, true, false, 0, 0, kMadeHeader,
                                     0x00123456, 0},
                      PartSpriteCase{"FadeLevelFromTheLowByte", sym::DrawPartSprite, false, true,
                                     0xABCD12F0, 0, kMadeHeader | 0x02210000 | 0xF000, kMadeColour,
                                     1},
                      PartSpriteCase{"FadeLevelZeroStillFlags", sym::DrawPartSprite, false, true,
                                     0x100, 0, kMadeHeader | 0x02210000, kMadeColour, 1},
                      PartSpriteCase{"TopBitsThree", sym::DrawPartSprite, false, false, 0, 3,
                                     kMadeHeader | 0x0C000000, kMadeColour, 0},
                      PartSpriteCase{"TopBitsAboveFiveFallOff", sym::DrawPartSprite, false, false,
                                     0, 0x41, kMadeHeader | 0x04000000, kMadeColour, 0},
                      PartSpriteCase{"SecondPattern", sym::DrawPartSpriteB, true, true, 0x80, 1,
                                     kMadeHeader | 0x02230000 | 0x8000 | 0x04000000, 0x00123456,
                                     1}),
    [](const auto& info) { return info.param.name; });

// Colour, fade and top bits are all given, so dressing a refused sprite would raise the tally. The
// two entries in drawn_ are the attempts, which are recorded even when refused.
TEST_F(PartDrawTest, PartSpriteNotMadeWritesNothing) {
  refused_ids_ = {49589};
  Call(sym::DrawPartSprite, 49589u, 0u, 0u, 1u, Words({1}), Words({0xFF}), 3u);
  Call(sym::DrawPartSpriteB, 49589u, 0u, 0u, 1u, Words({1}), Words({0xFF}), 3u);
  EXPECT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Flagged(), 0u);
}

// The glow of draw task 1a-11 at (x, y) on layer 9, its work area with the
// glow pulse and the spark value.
class GlowTest : public PartDrawTest {
 protected:
  GlowTest() {
    work_ = Alloc(10300);
    Poke<uint32_t>(work_ + 10244, 3);
    Poke<uint32_t>(work_ + 10252, 0x25);
  }
  // The frame counter must be set before the call, since it decides on the spark: frames 0, 8 and
  // 16 throw one here, 1 and 5 do not.
  void Glow(uint32_t level, uint32_t frame) {
    SetWord(sym::StageFrameCounter, frame);
    Call(sym::Type1a11DrawGlow, work_, kX, kY, 9u, Words({level}));
  }
  static constexpr uint32_t kX = 0x00500000, kY = 0x00300000;
  uint32_t work_ = 0;
};

// Frame 8 throws a spark at other levels, so the empty lists show that level 0 alone holds
// everything back.
TEST_F(GlowTest, NoGlowLevelNoDrawsAndNoSpark) {
  Glow(0, 8);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_TRUE(spawned_.empty());
  EXPECT_TRUE(RandomRanges().empty());
}

TEST_F(GlowTest, DrawsTwoGlowSpritesAtTheLevel) {
  struct Row {
    uint32_t level;
    uint32_t fade_bits;
  };
  // Level 0x100 has an empty low byte yet still draws: the whole word decides whether to draw, the
  // low byte how much fade.
  for (const Row& row : {Row{0x000000C0, 0xC000}, Row{0x00000100, 0}}) {
    drawn_.clear();
    // Both rows run in one fixture, so the sprites and the tally start afresh for each.
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Glow(row.level, 5);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, 397u);
    EXPECT_EQ(drawn_[1].id, 383u);
    for (const Drawn& d : drawn_) {
      EXPECT_EQ(d.x, static_cast<int32_t>(kX));
      EXPECT_EQ(d.y, static_cast<int32_t>(kY));
      EXPECT_EQ(d.layer, 9);
      EXPECT_EQ(Header(d), kMadeHeader | 0x02210000 | row.fade_bits);
    }
    EXPECT_EQ(Colour(drawn_[0]), 0x00801010u);
    EXPECT_EQ(Colour(drawn_[1]), kMadeColour);
    EXPECT_EQ(Flagged(), 2u);
  }
  EXPECT_TRUE(spawned_.empty());
  EXPECT_TRUE(RandomRanges().empty());
}

// Refusing the first sprite must not stop the second, which alone is flagged.
TEST_F(GlowTest, GlowSpriteNotMadeIsNotCounted) {
  refused_ids_ = {397};
  Glow(0xFF, 1);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Header(drawn_[1]), kMadeHeader | 0x0221FF00);
  EXPECT_EQ(Flagged(), 1u);
}

// The first two results less 4, in steps of 0x10000, offset x and y: 0 gives -0x40000 and 7 gives
// +0x30000. The third less 16 is the angle, so 20 gives 4, and the fourth picks colour entry 2.
TEST_F(GlowTest, SparkFrameDrawsFourRandomNumbersAndThrowsASpark) {
  SetWord(sym::SparkColourTable, 0x00112233, 2);
  random_results_ = {0, 7, 20, 2};
  Glow(0x40, 16);
  EXPECT_EQ(RandomRanges(), (std::vector<uint32_t>{7, 7, 32, 3}));
  ASSERT_EQ(spawned_.size(), 1u);
  EXPECT_EQ(spawned_[0].kind, 14u);
  EXPECT_EQ(spawned_[0].layer, 9u);
  EXPECT_EQ(spawned_[0].phase, 5u);
  EXPECT_EQ(WordAt(sym::CreationWords, 0), kX - 0x40000);
  EXPECT_EQ(WordAt(sym::CreationWords, 2), kY + 0x30000);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 9u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 14u);
  EXPECT_EQ(WordAt(sym::CreationWords, 5), 0x05000000u);
  const uint32_t spark = spawned_[0].entry;
  // The speed of 20 matches the third result by chance; the tests below get 20 from other results.
  EXPECT_EQ(Velocities(), (std::vector<std::vector<uint32_t>>{{spark, 20, 4}}));
  EXPECT_EQ(Peek<uint32_t>(spark + 80), 0x00FF0000u);
  EXPECT_EQ(Peek<uint32_t>(spark + 52), 0x00112233u);
  EXPECT_EQ(drawn_.size(), 2u);
}

// Angles wrap at 512, so a result of 0 gives -16, which becomes 496.
TEST_F(GlowTest, SparkAnglesWrapAndAnEmptyColourIsKept) {
  random_results_ = {3, 3, 0, 1};
  Glow(0x40, 0);
  const uint32_t spark = spawned_.at(0).entry;
  EXPECT_EQ(Velocities(), (std::vector<std::vector<uint32_t>>{{spark, 20, 496}}));
  EXPECT_EQ(Peek<uint32_t>(spark + 52), 0u);
}

// The velocity call is still made, with entry 0, and 3 - 16 wraps to 499.
TEST_F(GlowTest, FullParticlePoolStillDrawsEveryRandomNumber) {
  SetWord(sym::SparkColourTable, 0x00112233, 1);
  particles_full_ = true;
  random_results_ = {1, 2, 3, 1};
  Glow(0x40, 8);
  EXPECT_EQ(RandomRanges(), (std::vector<uint32_t>{7, 7, 32, 3}));
  EXPECT_EQ(Velocities(), (std::vector<std::vector<uint32_t>>{{0, 20, 499}}));
  EXPECT_EQ(drawn_.size(), 2u);
}

}  // namespace
}  // namespace orvane::module
