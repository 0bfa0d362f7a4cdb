#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/figure_fixture.h"

namespace orvane::module {
namespace {

// Work-area words of the four-arm figure.
constexpr uint32_t kArmRecord = 0x194C + 84 * 12;  // arm k's record is 84 k further
constexpr uint32_t kTurn1 = 0x1F10;
constexpr uint32_t kCentreMode = 0x1F74;

// The figure's sprites in drawing order, with every work word and table 0:
// arms at frame 0, turning pieces at frame 16, the centre piece's frame 0.
const std::vector<uint32_t> kFrameIds = {
    0x44EA, 0x443F, 0x44F0,
    0x44ED, 0x43BD, 0x43FD, 0x43DD, 0x44EF, 0x43BD, 0x43FD, 0x43DD,
    0x44ED, 0x43BD, 0x43FD, 0x43DD, 0x44EF, 0x43BD, 0x43FD, 0x43DD,
    0x437B, 0x437B, 0x442E + 16, 0x441D + 16, 0x437F, 0x44EB,
    0x437D, 0x43BC, 0x43BC, 0x437C, 0x43A1, 0x4397, 0x43B2, 0x43B2, 0x43BB, 0x43BB,
    0x437A, 0x43A0, 0x4397, 0x43BA, 0x43BA, 0x439F, 0x4397, 0x4379, 0x437E, 0x437E,
    0x43AA, 0x43AA, 0x43A2, 0x43A2};
// The under-layer sprites, blended with a fixed pattern.
const std::vector<uint32_t> kFixedBlendIds = {0x44EA, 0x44F0, 0x44ED, 0x44EF, 0x44EB};
// Sprites drawn by the part sprites' routine: head, arm segments, turning pieces.
constexpr size_t kPartSprites = 15;

class FourArmFigureTest : public FigureTaskTest {
 protected:
  explicit FourArmFigureTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : FigureTaskTest(build) {}
  uint32_t Draw(bool colour, bool blend) {
    return Run(sym::FourArmFigureDrawTask, Params(colour, blend));
  }
  size_t Launches() { return CallsOf(sym::LaunchFromArm).size(); }
  void SetLayoutPair(uint32_t pair, int32_t x, int32_t y) {
    SetWordPair(sym::FourArmFigureLayout, pair, x, y);
  }
};

// One row per library: the sprite ids move by the library's shift and the
// reference point is the game block's view, wherever the build keeps it.
class FourArmFigureBuildTest : public FourArmFigureTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FourArmFigureBuildTest() : FourArmFigureTest(*GetParam()) {}
};

TEST_P(FourArmFigureBuildTest, DrawsEveryPieceAgainstTheGameBlocksView) {
  const GameBlock view(game_block_);
  view.view_x() = Px(10);
  view.view_y() = Px(20);
  SetWorkWord(8, Px(100));
  SetWorkWord(12, Px(50));

  EXPECT_EQ(Draw(true, true), 1u);

  EXPECT_EQ(BaseIds(*GetParam()), kFrameIds);
  EXPECT_EQ(WorkWord(0x2228), Px(90));
  EXPECT_EQ(WorkWord(0x222C), Px(30));
  EXPECT_EQ(drawn_[0].x, Px(110));
  EXPECT_EQ(drawn_[0].y, Px(14));
  EXPECT_EQ(drawn_[0].layer, kAssemblyLayer - 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, FourArmFigureBuildTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

struct TintCase {
  std::string name;
  bool colour, blend;
};

class FourArmFigureTintTest : public FourArmFigureTest,
                              public ::testing::WithParamInterface<TintCase> {};

// The under-layer sprites blend whatever the words; every other sprite takes
// the colour word, and the blend word's level only with a colour named.
TEST_P(FourArmFigureTintTest, TintsEverySpriteByItsRule) {
  const TintCase& t = GetParam();
  Draw(t.colour, t.blend);

  ASSERT_EQ(drawn_.size(), kFrameIds.size());
  size_t blended = 0;
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const Drawn& d = drawn_[i];
    if (const PartArgs* part = PartOf(i)) {
      EXPECT_EQ(part->colour, t.colour ? colour_ : 0u) << i;
      EXPECT_EQ(part->alpha, t.blend ? blend_ : 0u) << i;
      continue;
    }
    const bool fixed = std::count(kFixedBlendIds.begin(), kFixedBlendIds.end(), d.id) != 0;
    const uint32_t header = Header(d) & ~kMirrorBit;
    if (fixed) {
      EXPECT_EQ(header, kMadeHeader | kShadowPattern) << i;
      EXPECT_EQ(Colour(d), kMadeColour) << i;
      ++blended;
    } else if (t.colour && t.blend) {
      EXPECT_EQ(header, kMadeHeader | kAdditivePattern | 0x8000) << i;
      ++blended;
    } else {
      EXPECT_EQ(header, kMadeHeader) << i;
    }
    if (!fixed) {
      EXPECT_EQ(Colour(d), t.colour ? 0x00405060u : kMadeColour) << i;
    }
  }
  EXPECT_EQ(parts_.size(), kPartSprites);
  EXPECT_EQ(Flagged(), blended);
}

INSTANTIATE_TEST_SUITE_P(Words, FourArmFigureTintTest,
                         ::testing::Values(TintCase{"Neither", false, false},
                                           TintCase{"ColourOnly", true, false},
                                           TintCase{"ColourAndBlend", true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FourArmFigureTest, MirrorsTheFirstMemberOfEveryPair) {
  Draw(true, false);
  std::vector<uint32_t> mirrored;
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const PartArgs* part = PartOf(i);
    if (part != nullptr ? part->mirror != 0 : (Header(drawn_[i]) & kMirrorBit) != 0)
      mirrored.push_back(drawn_[i].id);
  }
  // Arms 0 and 2, the left body half and the first of each pair.
  EXPECT_EQ(mirrored, (std::vector<uint32_t>{0x43BD, 0x43FD, 0x43DD, 0x43BD, 0x43FD, 0x43DD,
                                             0x437B, 0x43BC, 0x43B2, 0x43BB, 0x43BA, 0x437E,
                                             0x43AA, 0x43A2}));
}

// The head's entry names its frame and whether it faces left.
TEST_F(FourArmFigureTest, HeadTakesItsFrameAndFacingFromItsEntry) {
  SetWorkWord(0x1F88, 3);
  Poke<int32_t>(Addr(sym::FourArmHeadEntries) + 8 * 3, 2);
  Poke<int32_t>(Addr(sym::FourArmHeadEntries) + 8 * 3 + 4, 1);
  SetBytePair(sym::FourArmHeadOffsets, 2, 4, -3);
  SetLayoutPair(21, 6, 10);
  SetWorkWord(0xE00, Px(50));  // 5 pixels lower
  SetWorkWord(8, Px(100));
  Draw(true, true);

  ASSERT_GE(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[1].id, 0x443Fu + 2);
  EXPECT_EQ(drawn_[1].x, Px(100 - 10));
  EXPECT_EQ(drawn_[1].y, Px(7 + 5));
  EXPECT_EQ(drawn_[1].layer, kAssemblyLayer + 2);
  ASSERT_NE(PartOf(1), nullptr);
  EXPECT_EQ(PartOf(1)->mirror, 1u);
  // Its shadow sits 8 pixels right of it.
  EXPECT_EQ(drawn_[2].x, Px(98));
  EXPECT_EQ(drawn_[2].y, Px(12));
}

// The upper column hangs on the upper base; the anchored pairs record their
// anchors and draw pulled back by their own offsets, the framed pairs take
// their frames from their records.
TEST_F(FourArmFigureTest, UpperColumnHangsOnTheUpperBase) {
  SetWorkWord(8, Px(100));
  SetWorkWord(12, Px(40));
  SetWorkWord(0xE0, Px(100));           // the upper base 10 pixels lower
  SetLayoutPair(14, 12, 3);             // the outer anchored pair
  SetWorkWord(0x15DC + 288, Px(2));     // its second member's pull
  SetWorkWord(0x15E0 + 288, Px(1));
  SetLayoutPair(5, 1, 2);               // the column pieces
  SetWorkWord(0x18F8, 3);
  SetBytePair(sym::FourArmColumnOffsets, 3, 1, 1);
  SetWorkWord(0x194C + 84 * 4, 2);      // the upper pair's first frame
  SetBytePair(sym::FourArmUpperPairOffsets, 2, 5, 0);
  Draw(true, false);

  EXPECT_EQ(WorkWord(0x1808), Px(100));
  EXPECT_EQ(WorkWord(0x180C), Px(50));
  const std::vector<Drawn> core = DrawsOf(0x437A);
  ASSERT_EQ(core.size(), 1u);
  EXPECT_EQ(core[0].y, Px(50));
  const std::vector<Drawn> outer = DrawsOf(0x43BC);
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[0].x, Px(88));
  EXPECT_EQ(outer[1].x, Px(112 - 2));
  EXPECT_EQ(outer[1].y, Px(53 - 1));
  EXPECT_EQ(WorkWord(0x194C + 84 * 11 + 12), Px(112));
  EXPECT_EQ(WorkWord(0x194C + 84 * 11 + 16), Px(53));
  // The high column piece, 16 pixels down its row.
  const std::vector<Drawn> high = DrawsOf(0x4397 + 3);
  ASSERT_EQ(high.size(), 1u);
  EXPECT_EQ(high[0].x, Px(102));
  EXPECT_EQ(high[0].y, Px(50 + 3 + 16));
  const std::vector<Drawn> upper = DrawsOf(0x43B2 + 2);
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].x, Px(95));
}

// Each piece adds its work-area offsets at its own scale: the body a tenth,
// the turning pieces a thirtieth and a twentieth (with a tenth-scale lift
// for the sprite only), the arm segments a tenth.
TEST_F(FourArmFigureTest, PiecesAddTheirOffsetsAtTheirOwnScales) {
  SetLayoutPair(0, 7, 0);
  SetWorkWord(0x80, Px(40));
  SetWorkWord(0x112C, Px(300));
  SetWorkWord(0x1130, Px(-60));
  SetWorkWord(0x1A0, Px(50));
  SetWorkWord(0x10CC, Px(200));
  SetWorkWord(0x10D0, Px(40));
  SetWorkWord(0x2C0, Px(70));
  SetWorkWord(0x9DC + 288 * 2, Px(30));  // arm 2's second segment
  SetWorkWord(0x530 + 288 * 3, Px(90));  // arm 3's third segment
  Draw(true, false);

  const std::vector<Drawn> halves = DrawsOf(0x437B);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[0].x, Px(-7));
  EXPECT_EQ(halves[1].x, Px(7));
  EXPECT_EQ(halves[1].y, Px(4));
  const Drawn turn1 = DrawsOf(0x442E + 16).at(0);
  EXPECT_EQ(turn1.x, Px(10));
  EXPECT_EQ(turn1.y, Px(-2 + 5));
  EXPECT_EQ(WorkWord(0x1EF0), Px(-2));
  const Drawn turn2 = DrawsOf(0x441D + 16).at(0);
  EXPECT_EQ(turn2.x, Px(10));
  EXPECT_EQ(turn2.y, Px(2 + 7));
  EXPECT_EQ(WorkWord(0x1E98), Px(10));
  EXPECT_EQ(WorkWord(0x1E9C), Px(2));
  // Arms 2 and 3 hang 76 pixels lower.
  const std::vector<Drawn> second = DrawsOf(0x43FD);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[2].x, Px(3));
  EXPECT_EQ(second[2].y, Px(76));
  const std::vector<Drawn> third = DrawsOf(0x43DD);
  ASSERT_EQ(third.size(), 4u);
  EXPECT_EQ(third[3].y, Px(76 + 9));
}

struct TriggerCase {
  std::string name;
  int32_t trigger_switch;
  std::vector<int32_t> turns;  // arm 1's turn value, frame by frame
  std::vector<size_t> launches;  // the launches counted after each frame
};

class FourArmTriggerTest : public FourArmFigureTest,
                           public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(FourArmTriggerTest, LaunchesOnceEachTimeTheArmEntersItsTriggerFrame) {
  const TriggerCase& t = GetParam();
  SetWorkWord(0x40, t.trigger_switch);
  std::vector<size_t> launches;
  for (int32_t turn : t.turns) {
    SetWorkWord(kArmRecord + 84, turn);
    Draw(false, false);
    launches.push_back(Launches());
  }
  EXPECT_EQ(launches, t.launches);
  for (const auto& call : CallsOf(sym::LaunchFromArm)) {
    EXPECT_EQ(call.r[0], owner_);
    EXPECT_EQ(call.r[1], 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FourArmTriggerTest,
    ::testing::Values(
        // Frame 31 is turn 992 to 1023; frame 17 is 544 to 575.
        TriggerCase{"Frame31", 0, {0, 992, 1023, 0, 992}, {0, 1, 1, 1, 2}},
        TriggerCase{"Frame17WhenSwitchedNegative", -1, {992, 544, 575, 600, 544}, {0, 1, 1, 1, 2}},
        // A turn of 32 frames further lands on the same frame.
        TriggerCase{"WrapsEvery32Frames", 0, {992, 992 + 1024}, {1, 1}}),
    [](const auto& info) { return info.param.name; });

struct TurnCase {
  std::string name;
  int32_t t;
  uint32_t frame;
  int32_t sign;
  uint32_t flip;
};

class FourArmTurnTest : public FourArmFigureTest,
                        public ::testing::WithParamInterface<TurnCase> {};

TEST_P(FourArmTurnTest, TurningPieceFacesByItsTurnWord) {
  const TurnCase& t = GetParam();
  SetWorkWord(kTurn1, t.t << 2);
  SetLayoutPair(20, 5, 0);
  SetBytePair(sym::FourArmTurnOffsets, t.frame, 3, 0);
  Draw(true, false);

  const std::vector<Drawn> pieces = DrawsOf(0x442E + t.frame);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].x, Px(t.sign * 8));
  EXPECT_EQ(WorkWord(0x1EEC), Px(t.sign * 8));
  for (size_t i = 0; i < drawn_.size(); ++i) {
    if (drawn_[i].id == 0x442E + t.frame) {
      EXPECT_EQ(PartOf(i)->mirror, t.flip);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, FourArmTurnTest,
                         ::testing::Values(TurnCase{"Below48", 47, 16, 1, 0},
                                           TurnCase{"At48", 48, 16, 1, 0},
                                           TurnCase{"At64", 64, 0, 1, 0},
                                           TurnCase{"At65", 65, 1, -1, 1},
                                           TurnCase{"At79", 79, 15, -1, 1},
                                           TurnCase{"At80", 80, 16, -1, 1}),
                         [](const auto& info) { return info.param.name; });

// The arm's under-sprite swings sideways only past frame 16.
TEST_F(FourArmFigureTest, ArmUnderSpriteSwingsSidewaysPastFrame16) {
  const uint32_t sine = Addr(sym::SineTable512);
  for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(sine + 4 * a, static_cast<int32_t>(a));
  SetLayoutPair(16, 30, 6);
  for (int32_t frame : {16, 17}) {
    drawn_.clear();
    SetWorkWord(kArmRecord + 84, frame * 32);
    Draw(false, false);
    // Arm 1 (right side): a = half the turn value.
    const int32_t a = frame * 16;
    const int32_t dy = 192 * ((a + 128) & 511);
    const int32_t dx = frame > 16 ? 64 * a : 0;
    const std::vector<Drawn> shadows = DrawsOf(0x44EF);
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_EQ(shadows[0].x, Px(30) - dx + Px(8)) << frame;
    EXPECT_EQ(shadows[0].y, Px(6) - dy + Px(2)) << frame;
  }
}

struct CentreCase {
  std::string name;
  uint32_t mode;
  int32_t turn_t;
  std::vector<uint32_t> centre_ids;  // between the turning pieces and the centre shadow
  int32_t drawn_x;                   // of the centre piece, 0 when none
};

class FourArmCentreTest : public FourArmFigureTest,
                          public ::testing::WithParamInterface<CentreCase> {};

TEST_P(FourArmCentreTest, DrawsTheCentrePieceByItsMode) {
  const CentreCase& t = GetParam();
  SetWorkWord(kCentreMode, static_cast<int32_t>(t.mode));
  SetWorkWord(0x1F34, 2);
  SetWorkWord(0x1F64, t.turn_t << 2);
  SetWorkWord(0x1F40, Px(70));  // from an earlier frame
  SetWorkWord(0x1F44, Px(80));
  SetLayoutPair(15, 4, 0);
  Draw(true, false);

  const auto first = std::find_if(drawn_.begin(), drawn_.end(),
                                  [](const Drawn& d) { return d.id == 0x441D + 16; });
  const auto shadow = std::find_if(drawn_.begin(), drawn_.end(),
                                   [](const Drawn& d) { return d.id == 0x44EB; });
  ASSERT_NE(shadow, drawn_.end());
  std::vector<uint32_t> ids;
  for (auto it = first + 1; it != shadow; ++it) ids.push_back(it->id);
  EXPECT_EQ(ids, t.centre_ids);
  if (t.centre_ids.empty()) {
    // The shadow still sits under the position an earlier frame stored.
    EXPECT_EQ(shadow->x, Px(78));
    EXPECT_EQ(shadow->y, Px(68));
    return;
  }
  EXPECT_EQ((first + 1)->x, t.drawn_x);
  EXPECT_EQ((first + 1)->layer, kAssemblyLayer + 3);
  EXPECT_EQ(WorkWord(0x1F40), t.mode == 3 && t.turn_t >= 65 ? Px(-4) : Px(4));
  EXPECT_EQ(WorkWord(0x22B8), WorkWord(0x1F40));
  EXPECT_EQ(shadow->x, WorkWord(0x1F40) + Px(8));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FourArmCentreTest,
    ::testing::Values(CentreCase{"Still0", 0, 0, {0x437F + 2}, Px(4)},
                      CentreCase{"Still2", 2, 0, {0x437F + 2}, Px(4)},
                      CentreCase{"TurningRight", 3, 60, {0x437F + 7 + 4}, Px(4)},
                      // Facing left it is drawn a pixel left of where it is stored.
                      CentreCase{"TurningLeft", 3, 66, {0x437F + 7 + 2}, Px(-5)},
                      CentreCase{"None", 4, 0, {}, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::module
