#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/assembly_type4_fixture.h"

namespace orvane::module {
namespace {

// Owner work words.
constexpr uint32_t kAX = 8, kAY = 12, kCorrectionX = 100, kCorrectionY = 104;
constexpr uint32_t kPoseWord = 10940, kBSourceX = 14664, kBSourceY = 14668;
constexpr uint32_t kBX = 15156, kBY = 15160, kBaseColourWord = 15272;
constexpr uint32_t kArm29X = 15300, kArm29Colour = 15416, kArm30X = 15444, kArm30Colour = 15560;
// The named frame-offset tables, in pairs into their block.
constexpr uint32_t kFT29 = 0, kFT30 = 32, kFT1B = 64, kFT1A = 80;
// Part record words.
constexpr uint32_t kPartX = 12, kPartY = 16, kAlternate = 68, kHidden = 72;

constexpr uint32_t kGlow = 15803;
constexpr uint32_t kBlockColour = 0x00112233;
constexpr uint32_t kOverride = 0x00445566;
constexpr uint32_t kNeutral = 0x00808080;

// The figure of a test: pair j at (j, 2j) pixels, the section tables'
// sprites numbered apart (section 1 from 20000, 2 from 21000, its alternate
// from 22000, 3 from 23000, 4 from 24000, the echo tables from 25000 and
// 26000, 100 apart per row), the camera at (30, 40), anchor A's source at
// (100, 200), B's at (120, 220) with a correction of (1, 2).
class Figure4Test : public Assembly4Test {
 protected:
  explicit Figure4Test(const BuildDescriptor& build = kSelaRuzareraBuild) : Assembly4Test(build) {
    for (uint32_t j = 0; j < 42; ++j) SetPair(j, static_cast<int32_t>(j), static_cast<int32_t>(2 * j));
    for (uint32_t i = 0; i < 6; ++i)
      SetEntry(sym::Assembly4Section1, i, 3 + i, 10 + i, FrameTable(kFT29), 0, 20000 + 100 * i);
    for (uint32_t i = 0; i < 2; ++i) {
      SetEntry(sym::Assembly4Section2, i, 9 + i, 16 + i, FrameTable(kFT29), 0, 21000 + 100 * i);
      SetEntry(sym::Assembly4Section2Alt, i, 9 + i, 18 + i, FrameTable(kFT30), 0, 22000 + 100 * i);
    }
    for (uint32_t i = 0; i < 6; ++i)
      SetEntry(sym::Assembly4Section3, i, 11 + i, 20 + i, 0, 0, 23000 + 100 * i);
    for (uint32_t i = 0; i < 16; ++i)
      SetEntry(sym::Assembly4Section4, i, 35 + i, 26 + i % 10, 0, 0, 24000 + 100 * i);
    for (uint32_t i = 0; i < 6; ++i)
      SetEntry(sym::Assembly4AEcho1, i, 11 + i, 20 + i, 0, 0, 25000 + 100 * i);
    for (uint32_t i = 0; i < 16; ++i)
      SetEntry(sym::Assembly4AEcho2, i, 35 + i, 26 + i % 10, 0, 0, 26000 + 100 * i);
    SetCamera(30 * kPx, 40 * kPx);
    SetWorkWord(kAX, 100 * kPx);
    SetWorkWord(kAY, 200 * kPx);
    SetWorkWord(kBSourceX, 120 * kPx);
    SetWorkWord(kBSourceY, 220 * kPx);
    SetWorkWord(kCorrectionX, 1 * kPx);
    SetWorkWord(kCorrectionY, 2 * kPx);
    SetWorkWord(kBaseColourWord, kBlockColour);
    SetWorkWord(kColourWord, kBlockColour);
    SetWorkWord(kAlphaWord, 0x1A7);
    SetWorkWord(kArm29Colour, kNeutral);
    SetWorkWord(kArm30Colour, kNeutral);
  }
  // The base instance (no alpha word) or the overlay.
  void Run(bool base = true, bool colour = true) {
    const uint32_t colour_word = work_ + (base ? kBaseColourWord : kColourWord);
    const uint32_t params = Words({colour ? colour_word : 0, base ? 0 : work_ + kAlphaWord});
    EXPECT_EQ(Call<uint32_t>(sym::DrawAssembly4, object_, 0u, 0u, params), 1u);
  }
  uint32_t EchoAlphaWord(uint32_t n) { return 26028 + Build().assembly4_ring_shift + 4 * n; }
  // Anchor B with the full camera.
  static constexpr int32_t kBx = 91 * kPx, kBy = 182 * kPx;
  int32_t PairX(uint32_t j) { return static_cast<int32_t>(j) * kPx; }
  int32_t PairY(uint32_t j) { return static_cast<int32_t>(2 * j) * kPx; }
  // The sprites drawn with ids in [first, first + count), glow left out.
  std::vector<uint32_t> IdsIn(uint32_t first, uint32_t count) {
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : DrawnWithIds(first, count)) ids.push_back(s.id);
    return ids;
  }
};

// ---- Anchors ---------------------------------------------------------------

TEST_F(Figure4Test, AnchorsTakeTheCameraWholeOrHalvedWhileTheFirstEchoShows) {
  struct Case {
    uint32_t echo_alpha;
    int32_t ax, ay, bx, by;  // pixels
  };
  for (const Case& k : {Case{0, 70, 160, 91, 182}, Case{1, 85, 180, 106, 202}}) {
    drawn_.clear();
    SetWorkWord(EchoAlphaWord(0), k.echo_alpha);
    SetFrame(3, 0);
    Run();
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kBX)), k.bx * kPx);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kBY)), k.by * kPx);
    // Section 1's first row stands on A, the crest on B.
    const DrawnSprite* first = Find(20000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, (k.ax + 10) * kPx);
    EXPECT_EQ(first->y, (k.ay + 20) * kPx);
    const DrawnSprite* crest = Find(34050);
    ASSERT_NE(crest, nullptr);
    EXPECT_EQ(crest->x, k.bx * kPx);
    EXPECT_EQ(crest->y, k.by * kPx);
  }
}

// The camera halves and the tenths truncate toward zero.
TEST_F(Figure4Test, HalvesAndTenthsTruncateTowardZero) {
  SetCamera(-3, -5);
  SetWorkWord(EchoAlphaWord(0), 7);
  SetWorkWord(160 + 48 * 120 + 4, static_cast<uint32_t>(-19));  // the crest's record
  Run();
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kBX)), 121 * kPx + 1);
  const DrawnSprite* crest = Find(34050);
  ASSERT_NE(crest, nullptr);
  EXPECT_EQ(crest->y, 222 * kPx + 2 - 1);
}

// ---- Sections ---------------------------------------------------------------

// Sections 1 and 2 step every sixteenth frame of their part, on A with
// their frame-offset table; sections 3 and 4 take the frame itself, on B.
TEST_F(Figure4Test, SectionFramesAndPlaces) {
  SetFrameOffset(kFT29, 6, 2, -3);
  SetFrame(3, 100);
  SetFrame(11, 100);
  SetFrame(35, 100);
  SetDisplacement(0, 5 * kPx, 6 * kPx);   // every row's record
  SetDisplacement(96, 0, 7 * kPx);        // lowers section 4
  Run();
  const DrawnSprite* s1 = Find(20006);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->x, (70 + 10 + 2 + 5) * kPx);
  EXPECT_EQ(s1->y, (160 + 20 - 3 + 6) * kPx);
  EXPECT_EQ(s1->layer, kLayerBase);
  const DrawnSprite* s3 = Find(23100);
  ASSERT_NE(s3, nullptr);
  EXPECT_EQ(s3->x, kBx + PairX(20) + 5 * kPx);
  EXPECT_EQ(s3->y, kBy + PairY(20) + 6 * kPx);
  EXPECT_EQ(s3->layer, kLayerBase + 2);
  const DrawnSprite* s4 = Find(24100);
  ASSERT_NE(s4, nullptr);
  EXPECT_EQ(s4->x, kBx + PairX(26) + 5 * kPx);
  EXPECT_EQ(s4->y, kBy + 7 * kPx + PairY(26) + 6 * kPx);
  EXPECT_EQ(s4->layer, kLayerBase + 2);
}

TEST_F(Figure4Test, SectionTwoDrawsAnAlternatePartByTheAlternateTable) {
  SetFrame(9, 37);
  SetFrame(10, 37);
  SetPartWord(10, kAlternate, 1);
  SetFrameOffset(kFT29, 2, 1, 1);
  SetFrameOffset(kFT30, 37 - 32, 0, 0);
  SetFrameOffset(kFT30, 37, 4, -4);
  Run();
  const DrawnSprite* normal = Find(21002);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->x, 70 * kPx + PairX(16) + kPx);
  const DrawnSprite* alternate = Find(22137);
  ASSERT_NE(alternate, nullptr);
  EXPECT_EQ(alternate->x, 70 * kPx + PairX(19) + 4 * kPx);
  EXPECT_EQ(alternate->y, 160 * kPx + PairY(19) - 4 * kPx);
  EXPECT_TRUE(IdsIn(21100, 100).empty());
}

// A hidden part leaves section 3 only.
TEST_F(Figure4Test, AHiddenPartLeavesSectionThreeOnly) {
  SetEntry(sym::Assembly4Section3, 0, 3, 20, 0, 0, 23000);
  SetEntry(sym::Assembly4Section4, 0, 3, 26, 0, 0, 24000);
  SetPartWord(3, kHidden, 1);
  Run();
  EXPECT_NE(Find(20000), nullptr);
  EXPECT_EQ(Find(23000), nullptr);
  EXPECT_NE(Find(23100), nullptr);
  EXPECT_NE(Find(24000), nullptr);
}

// ---- Glow -------------------------------------------------------------------

// The base instance follows sections 1 and 2, the crest and the glowing pose
// sprite each with two glow sprites one layer down, 32 and 48 pixels up (64
// after the crest and the pose-1 front); the overlay draws none.
TEST_F(Figure4Test, TheBaseInstanceGlows) {
  struct Case {
    int32_t pose;
    uint32_t glowing_pose_sprite;
    int32_t second_rise;
  };
  for (const Case& k : {Case{0, 34055, 48}, Case{1, 34054, 64}, Case{3, 34377, 48}}) {
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    SetWorkWord(kPoseWord, static_cast<uint32_t>(k.pose));
    Run();
    std::vector<uint32_t> glowing;
    for (size_t n = 0; n < drawn_.size(); ++n) {
      if (drawn_[n].id == kGlow) continue;
      if (n + 2 >= drawn_.size() || drawn_[n + 1].id != kGlow) continue;
      const DrawnSprite& s = drawn_[n];
      glowing.push_back(s.id);
      const int32_t second = s.id == 34050 ? 64 : s.id == k.glowing_pose_sprite ? k.second_rise : 48;
      const int32_t rises[] = {32, second};
      for (int g = 0; g < 2; ++g) {
        const DrawnSprite& glow = drawn_[n + 1 + g];
        EXPECT_EQ(glow.id, kGlow);
        EXPECT_EQ(glow.x, s.x);
        EXPECT_EQ(glow.y, s.y - rises[g] * kPx) << s.id;
        EXPECT_EQ(glow.layer, kLayerBase - 1);
        EXPECT_EQ(Colour(glow), 0x00C0C0C0u);
        EXPECT_EQ(Header(glow), kEntryHeader | 0x02060000);
      }
    }
    EXPECT_EQ(glowing, (std::vector<uint32_t>{20000, 20100, 20200, 20300, 20400, 20500, 21000,
                                              21100, 34050, k.glowing_pose_sprite}))
        << k.pose;
    EXPECT_EQ(DrawnWithIds(kGlow, 1).size(), 20u);
    EXPECT_EQ(Flagged(), 20u);  // the base instance only tints
  }
  drawn_.clear();
  Run(false);
  EXPECT_TRUE(DrawnWithIds(kGlow, 1).empty());
}

// Refused sprites get nothing, yet their glow is drawn and their positions
// stored.
TEST_F(Figure4Test, RefusedSpritesStillGlowAndStore) {
  draw_fails_ = true;
  SetPartWord(25, kPartX, 0);
  Run();
  EXPECT_EQ(DrawnWithIds(kGlow, 1).size(), 20u);
  EXPECT_EQ(Flagged(), 0u);
  EXPECT_EQ(PartWord(25, kPartX), kBx + PairX(0));
}

// ---- Colour and alpha ---------------------------------------------------------

TEST_F(Figure4Test, InstancesDressTheirSprites) {
  struct Case {
    std::string name;
    bool base, colour;
    uint32_t sprite_colour, sprite_pattern;
  };
  const Case cases[] = {
      {"Base", true, true, kBlockColour, 0},
      {"Overlay", false, true, kBlockColour, 0x02210000 | 0xA7 << 8},
      {"NoColourWord", false, false, kEntryColour, 0},
  };
  for (const Case& k : cases) {
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Run(k.base, k.colour);
    uint32_t dressed = 0;
    for (const DrawnSprite& s : drawn_) {
      if (s.id == kGlow) continue;
      EXPECT_EQ(Colour(s), k.sprite_colour) << k.name << " " << s.id;
      EXPECT_EQ(Header(s), kEntryHeader | k.sprite_pattern) << k.name << " " << s.id;
      ++dressed;
    }
    EXPECT_EQ(Flagged(), (k.base && k.colour ? 20u : 0u) + (k.sprite_pattern ? dressed : 0u))
        << k.name;
  }
}

// The pose-1 arms take their own override word unless it holds the neutral
// colour.
TEST_F(Figure4Test, ArmOverrideWords) {
  SetWorkWord(kPoseWord, 1);
  SetWorkWord(kArm30Colour, kOverride);
  Run(false);
  ASSERT_NE(Find(34297), nullptr);
  ASSERT_NE(Find(34329), nullptr);
  EXPECT_EQ(Colour(*Find(34297)), kBlockColour);
  EXPECT_EQ(Colour(*Find(34329)), kOverride);
  EXPECT_EQ(Header(*Find(34329)), kEntryHeader | 0x02210000 | 0xA7 << 8);
  EXPECT_EQ(Colour(*Find(34054)), kBlockColour);
}

// ---- Poses ----------------------------------------------------------------------

struct PoseCase {
  std::string name;
  int32_t pose;
  std::vector<uint32_t> sprites;   // pose sprites in order
  std::vector<uint32_t> layers;
  int32_t front_x, front_y;        // part 1's stored place
};

class PoseTest : public Figure4Test, public ::testing::WithParamInterface<PoseCase> {};

// Frames: part 1 at 3, part 29 at 4, part 30 at 5; the pose record lowers
// by 1 pixel, the wing record by 2.
TEST_P(PoseTest, PoseSprites) {
  const PoseCase& k = GetParam();
  SetFrame(1, 3);
  SetFrame(29, 4);
  SetFrame(30, 5);
  SetDisplacement(108, 9 * kPx, 1 * kPx);
  SetDisplacement(216, 0, 2 * kPx);
  SetFrameOffset(kFT1B, 3, 5, 6);
  SetWorkWord(kPoseWord, static_cast<uint32_t>(k.pose));
  SetPartWord(1, kPartX, 0xDEAD);
  SetPartWord(1, kPartY, 0xBEEF);
  Run();
  std::vector<uint32_t> sprites, layers;
  for (const DrawnSprite& s : drawn_) {
    const bool pose = (s.id >= 34053 && s.id <= 34055) || (s.id >= 34297 && s.id < 34361) ||
                      (s.id >= 34377 && s.id < 34409);
    if (!pose) continue;
    sprites.push_back(s.id);
    layers.push_back(s.layer);
  }
  EXPECT_EQ(sprites, k.sprites);
  EXPECT_EQ(layers, k.layers);
  EXPECT_EQ(PartWord(1, kPartX), k.front_x);
  EXPECT_EQ(PartWord(1, kPartY), k.front_y);
}

constexpr int32_t kFrontX = 91 * 0x10000 + 3 * 0x10000, kFrontY = 182 * 0x10000 + 6 * 0x10000;
const PoseCase kPoseCases[] = {
    {"Front", 0, {34054, 34053, 34055}, {107, 107, 107}, kFrontX, kFrontY + 0x10000},
    {"Arms", 1, {34301, 34334, 34054}, {107, 107, 107}, kFrontX, kFrontY + 0x10000},
    {"Wings2", 2, {34396, 34380}, {104, 106}, 91 * 0x10000 + 45 * 0x10000,
     182 * 0x10000 + 86 * 0x10000 + 3 * 0x10000},
    {"Wings4", 4, {34396, 34380}, {104, 106}, 91 * 0x10000 + 45 * 0x10000,
     182 * 0x10000 + 86 * 0x10000 + 3 * 0x10000},
    {"StillStoresWithoutDisplacement", 5, {}, {}, kFrontX, kFrontY},
    {"Unknown", 6, {}, {}, 0xDEAD, 0xBEEF},
    {"Negative", -1, {}, {}, 0xDEAD, 0xBEEF},
};
INSTANTIATE_TEST_SUITE_P(Poses, PoseTest, ::testing::ValuesIn(kPoseCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(Figure4Test, ArmsStoreTheirPlaces) {
  SetWorkWord(kPoseWord, 1);
  SetFrame(29, 4);
  SetFrameOffset(kFT29, 4, -1, 2);
  SetDisplacement(114, 3 * kPx, 4 * kPx);
  SetDisplacement(108, 0, 1 * kPx);
  Run();
  const int32_t x = kBx + PairX(37) - kPx + 3 * kPx, y = kBy + PairY(37) + 2 * kPx + 5 * kPx;
  EXPECT_EQ(PartWord(29, kPartX), x);
  EXPECT_EQ(PartWord(29, kPartY), y);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kArm29X)), x);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kArm29X + 4)), y);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kArm30X)), PartWord(30, kPartX));
}

// The fixed parts store their places on B.
TEST_F(Figure4Test, FixedPartsStoreTheirPlaces) {
  SetDisplacement(120, 0, 1 * kPx);
  SetDisplacement(102, 0, 2 * kPx);
  SetDisplacement(72, 0, 3 * kPx);
  SetDisplacement(96, 0, 4 * kPx);
  Run();
  EXPECT_EQ(PartWord(0, kPartY), kBy + kPx);
  EXPECT_EQ(PartWord(2, kPartX), kBx + PairX(5));
  EXPECT_EQ(PartWord(2, kPartY), kBy + PairY(5) + 2 * kPx);
  EXPECT_EQ(PartWord(25, kPartY), kBy + PairY(0) + 7 * kPx);
  ASSERT_NE(Find(34361), nullptr);
  EXPECT_EQ(Find(34361)->y, kBy + PairY(39) + kPx);
}

// ---- Table reads that leave the image -----------------------------------------------

// A row whose offset pair or frame-offset pair lies outside the module image
// is left out with its glow; the rest of the figure is drawn.
TEST_F(Figure4Test, SpritesWhoseTableReadLeavesTheImageAreLeftOut) {
  SetEntry(sym::Assembly4Section1, 1, 4, 0x10000000, FrameTable(kFT29), 0, 20100);
  SetEntry(sym::Assembly4Section1, 2, 5, 12, 0x40, 0, 20200);
  SetEntry(sym::Assembly4Section3, 0, 11, 0xFFFFFFFF, 0, 0, 23000);
  SetFrame(6, -16);  // section 1 row 3: frame -1 of its table
  SetFrame(35, 0x7FFFFFFF);
  SetEntry(sym::Assembly4Section4, 0, 35, 26, FrameTable(kFT29), 0, 24000);
  Run();
  for (const uint32_t id : {20100u, 20200u, 23000u, 20000u + 0xFFFFFFFFu + 300u, 24000u + 0x7FFFFFFFu})
    EXPECT_EQ(Find(id), nullptr) << id;
  EXPECT_NE(Find(20000), nullptr);
  EXPECT_NE(Find(23100), nullptr);
  EXPECT_NE(Find(24100), nullptr);
  EXPECT_EQ(DrawnWithIds(kGlow, 1).size(), 14u);
}

// ---- Echoes -------------------------------------------------------------------------

// An echo of instance 1: its colour, alpha and scale words; the anchor is B
// with half the camera, (106, 202).
class Echo4Test : public Figure4Test {
 protected:
  static constexpr int32_t kCx = 106 * kPx, kCy = 202 * kPx;
  uint32_t EchoWord(uint32_t first, uint32_t n) { return first + Build().assembly4_ring_shift + 4 * n; }
  void RunEcho(int32_t scale, bool colour = true, bool alpha = true) {
    SetWorkWord(EchoWord(26040, 1), kBlockColour);
    SetWorkWord(EchoWord(26028, 1), 0x1CF);
    SetWorkWord(EchoWord(26052, 1), static_cast<uint32_t>(scale));
    const uint32_t params = Words({colour ? work_ + EchoWord(26040, 1) : 0,
                                   alpha ? work_ + EchoWord(26028, 1) : 0,
                                   work_ + EchoWord(26052, 1)});
    EXPECT_EQ(Call<uint32_t>(sym::DrawAssembly4A, object_, 0u, 0u, params), 1u);
  }
};

// At scale 32 every offset is the table's; at 64 the pairs double and the
// wing copies stand 16 pixels either side. The frame offsets don't scale.
TEST_F(Echo4Test, ScaleMovesTheOffsetsAndSpreadsTheWings) {
  SetWorkWord(kPoseWord, 2);
  SetFrame(1, 3);
  SetFrameOffset(kFT1A, 3, 1, 2);
  SetFrameOffset(kFT1B, 3, -1, -2);
  struct Case {
    int32_t scale, spread;  // spread in pixels
  };
  for (const Case& k : {Case{32, 0}, Case{64, 16}, Case{48, 8}}) {
    drawn_.clear();
    RunEcho(k.scale);
    const DrawnSprite* tail = Find(34056);
    ASSERT_NE(tail, nullptr);
    const int32_t scale = k.scale;
    EXPECT_EQ(tail->x, kCx + PairX(5) * scale / 32) << k.scale;
    EXPECT_EQ(tail->y, kCy + PairY(5) * scale / 32) << k.scale;
    EXPECT_EQ(tail->layer, kLayerBase + 2);
    const std::vector<DrawnSprite> a = DrawnWithIds(34396, 1), b = DrawnWithIds(34380, 1);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].x, kCx + kPx - k.spread * kPx);
    EXPECT_EQ(a[1].x, kCx + kPx + k.spread * kPx);
    EXPECT_EQ(a[0].y, kCy + PairY(41) * scale / 32 + 2 * kPx);
    EXPECT_EQ(a[0].layer, kLayerBase - 1);
    EXPECT_EQ(b[0].x, kCx - kPx - k.spread * kPx);
    EXPECT_EQ(b[1].x, kCx - kPx + k.spread * kPx);
    EXPECT_EQ(b[1].y, kCy + PairY(40) * scale / 32 - 2 * kPx);
    EXPECT_EQ(b[1].layer, kLayerBase + 1);
  }
}

// The product of offset and scale wraps as a 16-bit value before it scales.
TEST_F(Echo4Test, ScaledOffsetsWrapAt16Bits) {
  SetPair(5, 1100, -1100);
  RunEcho(32);
  const DrawnSprite* tail = Find(34056);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->x, kCx + static_cast<int16_t>(35200) * 2048);
  EXPECT_EQ(tail->y, kCy + static_cast<int16_t>(-35200) * 2048);
}

// The echo keeps to half the camera whatever the first echo's alpha holds.
TEST_F(Echo4Test, AlwaysHalfTheCamera) {
  for (const uint32_t first_alpha : {0u, 9u}) {
    drawn_.clear();
    SetWorkWord(EchoWord(26028, 0), first_alpha);
    RunEcho(32);
    ASSERT_NE(Find(34051), nullptr);
    EXPECT_EQ(Find(34051)->x, kCx + PairX(0));
  }
}

TEST_F(Echo4Test, PosesAndTables) {
  struct Case {
    int32_t pose;
    std::vector<uint32_t> sprites;
  };
  SetFrame(29, 4);
  SetFrame(30, 5);
  SetFrame(1, 3);
  SetWorkWord(kArm30Colour, kOverride);
  SetPartWord(12, kHidden, 1);  // echo table 1's second row
  SetPartWord(36, kHidden, 1);  // echo table 2 draws it anyway
  const Case cases[] = {
      {0, {34054, 34053, 34055}},
      {1, {34301, 34334, 34054}},
      {3, {34396, 34396, 34380, 34380}},
      {5, {}},
      {7, {}},
  };
  for (const Case& k : cases) {
    drawn_.clear();
    SetWorkWord(kPoseWord, static_cast<uint32_t>(k.pose));
    RunEcho(32);
    std::vector<uint32_t> ids;
    for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
    std::vector<uint32_t> expected = {25000, 25200, 25300, 25400, 25500, 34361, 34056};
    expected.insert(expected.end(), k.sprites.begin(), k.sprites.end());
    expected.push_back(34051);
    for (uint32_t i = 0; i < 16; ++i) expected.push_back(26000 + 100 * i);
    EXPECT_EQ(ids, expected) << k.pose;
    // No glow and no override words: every sprite in the echo's colour.
    for (const DrawnSprite& s : drawn_) EXPECT_EQ(Colour(s), kBlockColour) << s.id;
  }
}

TEST_F(Echo4Test, ColourAndAlphaWords) {
  struct Case {
    std::string name;
    bool colour, alpha;
    uint32_t alpha_value;
    uint32_t sprite_colour, pattern;
  };
  const Case cases[] = {
      {"Faded", true, true, 0x1CF, kBlockColour, 0x02210000 | 0xCF << 8},
      // Used up but still running: alpha 0 in the flags.
      {"AlphaZero", true, true, 0, kBlockColour, 0x02210000},
      {"NoAlphaWord", true, false, 0x1CF, kBlockColour, 0},
      {"NoColourWord", false, true, 0x1CF, kEntryColour, 0},
  };
  for (const Case& k : cases) {
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    RunEcho(32, k.colour, k.alpha);
    if (k.alpha) {
      // RunEcho set the alpha word; run again with the case's value.
      drawn_.clear();
      SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
      const uint32_t params = Words({k.colour ? work_ + EchoWord(26040, 1) : 0,
                                     work_ + EchoWord(26028, 1), work_ + EchoWord(26052, 1)});
      SetWorkWord(EchoWord(26028, 1), k.alpha_value);
      EXPECT_EQ(Call<uint32_t>(sym::DrawAssembly4A, object_, 0u, 0u, params), 1u);
    }
    ASSERT_FALSE(drawn_.empty());
    for (const DrawnSprite& s : drawn_) {
      EXPECT_EQ(Colour(s), k.sprite_colour) << k.name;
      EXPECT_EQ(Header(s), kEntryHeader | k.pattern) << k.name;
    }
    EXPECT_EQ(Flagged(), k.pattern ? drawn_.size() : 0u) << k.name;
  }
}

TEST_F(Echo4Test, SpritesWhoseTableReadLeavesTheImageAreLeftOut) {
  SetEntry(sym::Assembly4AEcho1, 0, 11, 0x20000000, 0, 0, 25000);
  SetEntry(sym::Assembly4AEcho2, 0, 35, 26, 0x100, 0, 26000);
  SetWorkWord(kPoseWord, 2);
  SetFrame(1, -1);  // the wings' frame offsets read pair -1
  RunEcho(32);
  EXPECT_EQ(Find(25000), nullptr);
  EXPECT_EQ(Find(26000), nullptr);
  EXPECT_TRUE(DrawnWithIds(34370, 50).empty());
  EXPECT_NE(Find(25100), nullptr);
  EXPECT_NE(Find(26100), nullptr);
  EXPECT_NE(Find(34051), nullptr);
}

// ---- Per library --------------------------------------------------------------------

struct FigureBuildRow {
  const BuildDescriptor* build;
  int32_t shift;
  uint32_t echo_alpha_word;
};
const FigureBuildRow kFigureBuildRows[] = {
    {&kSelaRuzareraBuild, 0, 26028},   {&kSelaNormalBuild, 0, 26032},
    {&kTamoRuzareraBuild, 0, 26028},   {&kTamoNormalBuild, 0, 26028},
    {&kAmbrelRuzareraBuild, 19, 26028}, {&kAmbrelNormalBuild, 19, 26028},
    {&kVostikRuzareraBuild, -2, 26028}, {&kVostikNormalBuild, -2, 26028},
};

class FigureBuildTest : public Figure4Test,
                        public ::testing::WithParamInterface<FigureBuildRow> {
 protected:
  FigureBuildTest() : Figure4Test(*GetParam().build) {}
};

// The figure's sprites and the glow move by the library's shift (the table
// rows carry the library's own ids), the camera comes from the library's
// game block layout, and the first echo's alpha word lies where the library
// has it.
TEST_P(FigureBuildTest, SpritesCameraAndEchoWord) {
  const FigureBuildRow& row = GetParam();
  SetWorkWord(row.echo_alpha_word, 1);
  SetWorkWord(kPoseWord, 0);
  Run();
  const auto id = [&](uint32_t base) { return static_cast<uint32_t>(static_cast<int32_t>(base) + row.shift); };
  const DrawnSprite* crest = Find(id(34050));
  ASSERT_NE(crest, nullptr);
  EXPECT_EQ(crest->x, 106 * kPx);
  EXPECT_EQ(DrawnWithIds(id(kGlow), 1).size(), 20u);
  for (const uint32_t base : {34051u, 34053u, 34054u, 34055u, 34056u, 34361u})
    EXPECT_NE(Find(id(base)), nullptr) << base;
  EXPECT_NE(Find(20000), nullptr);

  // The echoes' sprites move alike.
  drawn_.clear();
  const uint32_t shift = Build().assembly4_ring_shift;
  SetWorkWord(26052 + shift, 32);
  const uint32_t params = Words({work_ + 26040 + shift, work_ + 26028 + shift, work_ + 26052 + shift});
  EXPECT_EQ(Call<uint32_t>(sym::DrawAssembly4A, object_, 0u, 0u, params), 1u);
  for (const uint32_t base : {34051u, 34053u, 34054u, 34055u, 34056u, 34361u})
    EXPECT_NE(Find(id(base)), nullptr) << base;
  EXPECT_TRUE(DrawnWithIds(id(kGlow), 1).empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, FigureBuildTest, ::testing::ValuesIn(kFigureBuildRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
