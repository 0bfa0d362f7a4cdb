#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/figure_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kDisplayModeWord = 0x75FC + 88 * 17 + 68;
constexpr uint32_t kLowerSwitchWord = 0x75FC + 68;
// One-sprite groups at index 0 of the three group tables.
constexpr uint32_t kGroupASprite = 0x5001;
constexpr uint32_t kGroupBSprite = 0x5002;
constexpr uint32_t kHeadGroupSprite = 0x5003;

// The posed figure with its chain pair held, its heads in mode 0 and its
// lower group switched off: each test switches on what it looks at.
class FigureDrawTest : public FigureTaskTest {
 protected:
  explicit FigureDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : FigureTaskTest(build) {
    SetWorkWord(State(32) + 72, 1);
    SetWorkWord(State(33) + 72, 1);
    SetWorkWord(kLowerSwitchWord, 1);
    Poke<uint32_t>(Addr(sym::GameBlockPointer), game_block_);
    const uint32_t offsets = Words({0});
    const std::vector<std::pair<DataSymbol, uint32_t>> groups = {
        {sym::FigureGroupsA, kGroupASprite},
        {sym::FigureGroupsB, kGroupBSprite},
        {sym::FigureHeadGroups, kHeadGroupSprite}};
    for (const auto& [table, sprite] : groups) {
      Poke<uint16_t>(Addr(table), static_cast<uint16_t>(sprite));
      Poke<uint16_t>(Addr(table) + 2, 1);
      Poke<uint32_t>(Addr(table) + 4, offsets);
    }
  }
  uint32_t Draw(bool colour, bool blend) { return Run(sym::FigureDrawTask, Params(colour, blend)); }
  void SetBasePair(uint32_t pair, int32_t x, int32_t y) {
    SetWordPair(sym::FigureBasePairs, pair, x, y);
  }
  const Drawn* Find(uint32_t id) const {
    for (const Drawn& d : drawn_)
      if (d.id == id) return &d;
    return nullptr;
  }
};

struct ModeCase {
  std::string name;
  uint32_t mode;
  std::vector<uint32_t> ids;
};

class FigureModeTest : public FigureDrawTest, public ::testing::WithParamInterface<ModeCase> {};

// Part 3 of side 0 and part 2 of both sides take their usual look; in the
// posed mode the other parts show their rest look.
TEST_P(FigureModeTest, DrawsTheUpperHalfOfItsDisplayMode) {
  SetWorkWord(kDisplayModeWord, static_cast<int32_t>(GetParam().mode));
  SetWorkWord(State(24) + 68, 1);
  SetWorkWord(State(22) + 68, 1);
  SetWorkWord(State(23) + 68, 1);
  EXPECT_EQ(Draw(true, true), 1u);
  EXPECT_EQ(Ids(), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FigureModeTest,
    ::testing::Values(
        ModeCase{"None", 0, {}},
        ModeCase{"Posed",
                 1,
                 {0x7401, 0x73C4, 0x73DD, 0x73B9, 0x737C, 0x741A, 0x73C4, 0x73DD, 0x73B9, 0x737C,
                  kGroupASprite}},
        ModeCase{"Anchored",
                 2,
                 {0x7401, 0x73C4, 0x73DD, 0x7387, 0x73A0, 0x734A, 0x7363,
                  0x7401, 0x73C4, 0x73DD, 0x7387, 0x73A0, 0x734A, 0x7363,
                  0x76C9, 0x76E3, 0x76C9, 0x76E3, 0x7178, 0x7178, 0x7178, 0x7178,
                  kGroupBSprite, 0x7342, 0x7F09, 0x7F09, 0x7326}},
        ModeCase{"Miniature",
                 3,
                 {0x7F02, 0x7F01, 0x7F00, 0x7EFF, 0x7F06, 0x7F05, 0x7F04, 0x7F03, 0x7F07, 0x7F08,
                  kGroupBSprite, 0x7326}},
        ModeCase{"AboveThree", 4, {}},
        ModeCase{"Negative", 0xFFFFFFFF, {}}),
    [](const auto& info) { return info.param.name; });

// In the anchored mode the mirrored body pair records the position of its
// second sprite, the unmirrored pair that of its first; every y drops by the
// body point.
TEST_F(FigureDrawTest, AnchoredBodyPiecesRecordTheirPositions) {
  SetWorkWord(kDisplayModeWord, 2);
  SetWorkWord(PointY(0x52), Px(30));  // drops 3 pixels
  SetBasePair(11, 10, 1);
  SetBasePair(12, 20, 2);
  SetBytePair(sym::FigureBodyOffsets, 0, 1, 0);
  SetBytePair(sym::FigureBodyEdgeOffsets, 0, 2, 0);
  Draw(true, false);

  const std::vector<Drawn> bodies = DrawsOf(0x76C9);
  const std::vector<Drawn> edges = DrawsOf(0x76E3);
  ASSERT_EQ(bodies.size(), 2u);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(bodies[0].x, Px(11));
  EXPECT_EQ(bodies[0].y, Px(4));
  EXPECT_EQ(bodies[1].x, Px(-11));
  EXPECT_EQ(edges[1].x, Px(-22));
  EXPECT_EQ(edges[1].y, Px(5));
  EXPECT_EQ(WorkWord(State(26) + 12), Px(11));
  EXPECT_EQ(WorkWord(State(26) + 20), Px(11));
  EXPECT_EQ(WorkWord(State(27) + 12), Px(-22));
  EXPECT_EQ(WorkWord(State(27) + 16), Px(5));
  EXPECT_EQ(Header(bodies[1]) & kMirrorBit, kMirrorBit);
  EXPECT_EQ(Header(bodies[0]) & kMirrorBit, 0u);
}

// The side pieces of the anchored mode add their second point whole, and
// drop by the body point like every piece of that block.
TEST_F(FigureDrawTest, AnchoredSidePiecesAddTheirSecondPointWhole) {
  SetWorkWord(kDisplayModeWord, 2);
  SetWorkWord(PointY(0x52), Px(30));
  SetWorkWord(PointX(0x5F), Px(40));
  SetWorkWord(PointY(0x5F), Px(50));
  SetWorkWord(PointX(0x63), Px(2));
  SetWorkWord(PointY(0x63), Px(1));
  SetWorkWord(State(30), 4);
  SetWorkWord(State(28) + 68, 1);  // the inner piece of side 0 hidden
  SetBasePair(52, 9, 6);
  Draw(true, false);

  const std::vector<Drawn> pieces = DrawsOf(0x7178 + 4);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].x, Px(-9 + 4 + 2));
  EXPECT_EQ(pieces[0].y, Px(6 + 5 + 1 + 3));
  EXPECT_EQ(WorkWord(State(30) + 20), pieces[0].x);
  EXPECT_EQ(Header(pieces[0]), kMadeHeader | 0x0223C000 | kMirrorBit);
  EXPECT_EQ(DrawsOf(0x7178).size(), 2u);  // side 1's two pieces
}

// Group A of the posed mode adds no point; group B drops by the body point.
TEST_F(FigureDrawTest, OnlyGroupBDropsByTheBodyPoint) {
  SetWorkWord(PointY(0x52), Px(30));
  SetWorkWord(State(17), 0);
  SetBasePair(14, 3, 4);
  SetBasePair(10, 5, 6);
  for (const auto& [mode, sprite, y] :
       std::vector<std::tuple<int32_t, uint32_t, int32_t>>{{1, kGroupASprite, Px(4)},
                                                          {3, kGroupBSprite, Px(6 + 3)}}) {
    drawn_.clear();
    SetWorkWord(kDisplayModeWord, mode);
    Draw(true, true);
    const Drawn* group = Find(sprite);
    ASSERT_NE(group, nullptr) << mode;
    EXPECT_EQ(group->y, y) << mode;
    EXPECT_EQ(group->layer, kAssemblyLayer + 2);
    EXPECT_EQ(WorkWord(State(17) + 16), y);
  }
}

// The miniature's icons add the points at half the scale of the other modes.
TEST_F(FigureDrawTest, MiniatureIconsTakeTheirPointsAtATwentieth) {
  SetWorkWord(kDisplayModeWord, 3);
  SetWorkWord(8, Px(100));
  SetWorkWord(0x4BF4, Px(10));
  SetWorkWord(PointX(0x59), Px(40));
  SetWorkWord(PointY(0x59), Px(-60));
  SetBasePair(38, 5, 6);
  Draw(true, false);
  const Drawn* icon = Find(0x7F02);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->x, Px(110 + 2 + 5));
  EXPECT_EQ(icon->y, Px(-3 + 6));
  EXPECT_EQ(icon->layer, kAssemblyLayer);
  EXPECT_EQ(WorkWord(0x8608), Px(110));
}

// One row per library: the parallax sprite's id moves by the library's
// shift, and the drawing origin is the game block's, wherever the build
// keeps it; the position rounds toward 160.
class FigureParallaxTest : public FigureDrawTest,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FigureParallaxTest() : FigureDrawTest(*GetParam()) {}
};

TEST_P(FigureParallaxTest, ParallaxSpriteLiesThreeQuartersOfTheWayFrom160) {
  const GameBlock block(game_block_);
  block.layer_x_offset(0) = Px(10);
  SetWorkWord(0x8600, Px(7));
  // X = 0, 1 and 161 give 40, 41 and 160.
  for (const auto& [x, expected] : std::vector<std::pair<int32_t, int32_t>>{
           {0, 40}, {1, 41}, {161, 160}}) {
    drawn_.clear();
    SetWorkWord(0x4BF4, Px(x - 10));
    Draw(true, false);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, 0x3DBBu + static_cast<uint32_t>(LibrarySpriteShift(*GetParam())));
    EXPECT_EQ(drawn_[0].x, Px(expected - 10)) << x;
    EXPECT_EQ(drawn_[0].y, Px(7));
    EXPECT_EQ(drawn_[0].layer, kAssemblyLayer - 1);
    EXPECT_EQ(Header(drawn_[0]), kMadeHeader | kShadowPattern);
    EXPECT_EQ(Colour(drawn_[0]), 0x00C0C0C0u);
  }
  EXPECT_EQ(Flagged(), 3u);
  // A blend word takes the parallax sprite away.
  drawn_.clear();
  Draw(true, true);
  EXPECT_TRUE(drawn_.empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, FigureParallaxTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// One row per library: the third character's heads draw their curve chains
// only while the pattern level is set; sprite ids move by the shift.
class FigureHeadBuildTest : public FigureDrawTest,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FigureHeadBuildTest() : FigureDrawTest(*GetParam()) {}
};

TEST_P(FigureHeadBuildTest, HeadDrawsItsChainsSpriteGroupAndTwoSprites) {
  SetWorkWord(State(38) + 68, 2);
  SetWorkWord(State(38) + 52, 256);
  SetWorkWord(State(38), -64);  // the group base, less 8 frames of 8 groups
  const bool gated = std::string(GetParam()->library).starts_with("orvane_ambrel");
  for (int32_t level : {0, 1}) {
    drawn_.clear();
    SetWorkWord(0x28, level);
    Draw(true, true);
    // The four chains have no points: each draws its end piece, turned down.
    std::vector<uint32_t> ids;
    if (!gated || level != 0) ids.assign(4, 0x7F2F + 16);
    // The group's sprite comes from its descriptor, unshifted.
    const uint32_t group =
        kHeadGroupSprite - static_cast<uint32_t>(LibrarySpriteShift(*GetParam()));
    ids.insert(ids.end(), {0x830D + 8, group, 0x831E + 8});
    EXPECT_EQ(BaseIds(*GetParam()), ids) << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, FigureHeadBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

struct HeadCase {
  std::string name;
  uint32_t k;
  int32_t angle;
  uint32_t h;
};

class FigureHeadTest : public FigureDrawTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(FigureHeadTest, HeadFrameFollowsItsAngleAndItsGroupSitsAgainstTheSide) {
  const HeadCase& t = GetParam();
  SetWorkWord(State(38 + t.k) + 68, 2);
  SetWorkWord(State(38 + t.k) + 52, t.angle);
  SetWorkWord(State(38 + t.k), -8 * static_cast<int32_t>(t.h));  // the group base
  SetWorkWord(8, Px(100));
  SetWorkWord(0x4BFC + 8 * t.k, Px(20));
  SetWorkWord(12, Px(50));
  SetWorkWord(0x4C00 + 8 * t.k, Px(5));
  SetWorkWord(PointY(0x65 + t.k), Px(30));
  SetBasePair(49, 4, 1);
  Draw(true, true);

  const int32_t s = t.k == 0 ? 1 : -1;
  const Drawn* head = Find(0x830D + t.h);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->x, Px(120 + 4 * s));
  EXPECT_EQ(head->y, Px(58 + 1));
  EXPECT_EQ(head->layer, kAssemblyLayer + 1);
  EXPECT_EQ(Header(*head) & kMirrorBit, t.k == 1 ? kMirrorBit : 0u);
  // The group is shifted by 16 pixels against the side.
  const Drawn* group = Find(kHeadGroupSprite);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->x, Px(120 - 16 * s));
  EXPECT_EQ(WorkWord(0x87B8 + 144 * t.k), Px(120));
  EXPECT_EQ(WorkWord(0x87BC + 144 * t.k), Px(58));
  EXPECT_EQ(WorkWord(State(38 + t.k) + 20), Px(120));
  EXPECT_EQ(WorkWord(State(38 + t.k) + 24), Px(58));
}

INSTANTIATE_TEST_SUITE_P(Angles, FigureHeadTest,
                         ::testing::Values(HeadCase{"Side0Half", 0, 256, 8},
                                           HeadCase{"Side0Falls", 0, 312, 1},
                                           HeadCase{"Side1Half", 1, 256, 8},
                                           HeadCase{"Side1Rises", 1, 271, 9}),
                         [](const auto& info) { return info.param.name; });

struct BlendCase {
  std::string name;
  bool colour, blend;
  uint32_t pattern;  // ORed into the head sprite's header
  uint32_t colour_word;
  uint32_t flagged;
};

class FigureBlendTest : public FigureDrawTest, public ::testing::WithParamInterface<BlendCase> {};

// The heads' fixed blend: the blend word's level when named, else level 0xC0
// while a colour is named; nothing without a colour.
TEST_P(FigureBlendTest, HeadSpritesTakeTheFixedBlend) {
  const BlendCase& t = GetParam();
  SetWorkWord(State(39) + 68, 2);
  SetWorkWord(State(39) + 52, 256);
  SetWorkWord(State(39), -64);
  SetWorkWord(0x28, 1);
  refused_ids_ = {0x7F2F + 16, 0x3DBB};  // leave the chains and the parallax sprite out
  Draw(t.colour, t.blend);
  for (uint32_t id : {0x830D + 8, 0x831E + 8}) {
    const Drawn* head = Find(id);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Header(*head), kMadeHeader | t.pattern | kMirrorBit) << id;
    EXPECT_EQ(Colour(*head), t.colour_word) << id;
  }
  EXPECT_EQ(Flagged(), t.flagged);
}

INSTANTIATE_TEST_SUITE_P(
    Words, FigureBlendTest,
    ::testing::Values(BlendCase{"Neither", false, false, 0, kMadeColour, 0},
                      BlendCase{"ColourOnly", true, false, 0x0223C000, 0x00405060, 2},
                      // The group's sprite is tinted with the blend word too.
                      BlendCase{"ColourAndBlend", true, true, 0x02218000, 0x00405060, 3},
                      BlendCase{"BlendOnly", false, true, 0, kMadeColour, 0}),
    [](const auto& info) { return info.param.name; });

// The lower limb group: seventeen sprites while its switch is 0 or less; a
// side whose record mode is above 3 leaves out only its first sprite.
struct LowerCase {
  std::string name;
  int32_t lower_switch;
  uint32_t side_1_mode;
  std::vector<uint32_t> ids;
};

class FigureLowerTest : public FigureDrawTest, public ::testing::WithParamInterface<LowerCase> {};

TEST_P(FigureLowerTest, DrawsTheLowerGroupWhileSwitchedOn) {
  const LowerCase& t = GetParam();
  SetWorkWord(kLowerSwitchWord, t.lower_switch);
  SetWorkWord(State(2) + 68, static_cast<int32_t>(t.side_1_mode));
  Draw(true, true);
  EXPECT_EQ(Ids(), t.ids);
}

const std::vector<uint32_t> kLowerIds = {0x6A6E, 0x6A6E, 0x6A6D, 0x6A89, 0x715E, 0x6AE2,
                                         0x6AC7, 0x6AAC, 0x6A91, 0x6AE2, 0x6AC7, 0x6AAC,
                                         0x6A91, 0x6AFD, 0x6AFD, 0x7169, 0x7169};

std::vector<uint32_t> WithoutSecondSide(std::vector<uint32_t> ids) {
  ids.erase(ids.begin() + 1);
  return ids;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, FigureLowerTest,
    ::testing::Values(LowerCase{"On", 0, 3, kLowerIds},
                      LowerCase{"OnBelowZero", -1, 0, kLowerIds},
                      LowerCase{"Off", 1, 0, {}},
                      LowerCase{"SideModeAbove3", 0, 4, WithoutSecondSide(kLowerIds)},
                      LowerCase{"SideModeNegative", 0, 0xFFFFFFFF, WithoutSecondSide(kLowerIds)}),
    [](const auto& info) { return info.param.name; });

TEST_F(FigureDrawTest, LowerGroupPlacesItsChainsAndHeels) {
  SetWorkWord(kLowerSwitchWord, 0);
  SetWorkWord(8, Px(100));
  SetWorkWord(0x4BEC, Px(10));
  SetWorkWord(PointY(0x44), Px(20));  // the core drop, 2 pixels
  // Chain a of side 1: point 0x4F, its extra word, base pair and offsets.
  SetWorkWord(PointX(0x4F), Px(30));
  SetWorkWord(PointY(0x4F), Px(40));
  SetWorkWord(0x4D40, Px(50));
  SetWorkWord(State(12), 2);
  SetBasePair(6, 7, 8);
  SetBytePair(sym::FigureLowerChainAOffsets, 2, 1, 1);
  SetBasePair(9, 6, 0);
  Draw(true, false);

  const std::vector<Drawn> chain = DrawsOf(0x6AE2 + 2);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].x, Px(110 + 3 + 8));
  EXPECT_EQ(chain[0].y, Px(4 + 5 + 9));
  EXPECT_EQ(WorkWord(State(12) + 12), chain[0].x);
  EXPECT_EQ(WorkWord(State(12) + 24), chain[0].y);
  // The left heel sits one pixel left of the shared formula.
  const std::vector<Drawn> heels = DrawsOf(0x7169);
  ASSERT_EQ(heels.size(), 2u);
  EXPECT_EQ(heels[0].x, Px(110 - 6 - 1));
  EXPECT_EQ(heels[1].x, Px(110 + 6));
  EXPECT_EQ(heels[0].y, Px(2));
  EXPECT_EQ(WorkWord(State(15) + 12), heels[0].x);
  EXPECT_EQ(Header(heels[0]) & kMirrorBit, kMirrorBit);
  EXPECT_EQ(Header(heels[1]) & kMirrorBit, 0u);
  // The core sprite records only its first pair.
  EXPECT_EQ(WorkWord(State(0) + 16), Px(2));
  EXPECT_EQ(WorkWord(State(0) + 24), 0);
}

// The satellites' task draws the owner's satellite table and returns 1.
TEST_F(FigureDrawTest, SatellitesTaskDrawsTheSatelliteTable) {
  const uint32_t entry = work_ + 0x89E0;
  Poke<uint32_t>(entry, 1);
  Poke<uint32_t>(entry + 4, 9);  // a spark
  EXPECT_EQ(Call<uint32_t>(sym::DrawSatellitesTask, owner_, 0u, 0u, 0u), 1u);
  const std::vector<Drawn> by_task = drawn_;
  drawn_.clear();
  Call(sym::DrawSatellites, owner_);
  ASSERT_FALSE(by_task.empty());
  ASSERT_EQ(by_task.size(), drawn_.size());
  EXPECT_EQ(by_task[0].id, drawn_[0].id);
}

}  // namespace
}  // namespace orvane::module
