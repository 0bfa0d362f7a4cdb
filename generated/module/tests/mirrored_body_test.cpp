// The mirrored body's drawing task and its two creators: the pieces in
// their order and places, the tint of the plain and the lit copy, the
// anchors and whole-pixel coordinates left for the owner, and the
// library's sprite ids.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace mirrored_body_tests {
namespace {

int32_t Px(int32_t pixels) { return pixels * kPixel; }

// Work-area words.
constexpr uint32_t kX0 = 4, kY0 = 8;
constexpr uint32_t kInnerFrame = 0xE0, kInnerAnchor = 0xEC, kInnerAnimated = 0x108;
constexpr uint32_t kOuterFrame = 0x140, kOuterAnchor = 0x14C, kOuterAnimated = 0x168;
constexpr uint32_t kCentre2 = 0x1A0, kCentre3 = 0x1D0, kBottom = 0x200;
constexpr uint32_t kPlainColour = 0xED0, kLitBlend = 0xEE8, kLitColour = 0xEEC;

constexpr int32_t kLayer = 40;  // record words +168 and +184 add to 40

class MirroredBodyTest : public PartDrawTest {
 protected:
  explicit MirroredBodyTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : PartDrawTest(build) {
    owner_ = Alloc(kObjectRecordSize);
    work_ = Alloc(0x1000);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<int32_t>(owner_ + 168, 30);
    Poke<int32_t>(owner_ + 184, 10);
    Set(kX0, Px(100));
    Set(kY0, Px(50));
    // The piece table: words (x, y) per piece, then frame offsets that move
    // every frame f by (f + 1, -(f + 1)).
    const uint32_t t = Addr(sym::MirroredBodyPieces);
    const int32_t words[] = {10, 20, 11, 21, 12, 22, 13, 23, 14, 24, 15, 25};
    for (uint32_t i = 0; i < 12; ++i) Poke<int32_t>(t + 4 * i, words[i]);
    for (uint32_t table : {56u, 88u, 120u}) {
      for (int8_t f = 0; f < 16; ++f) {
        Poke<int8_t>(t + table + 2 * f, static_cast<int8_t>(f + 1));
        Poke<int8_t>(t + table + 2 * f + 1, static_cast<int8_t>(-(f + 1)));
      }
    }
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = next_handle_; });
  }
  void Set(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t Get(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  uint32_t Draw(uint32_t colour, uint32_t blend) {
    return Call<uint32_t>(sym::DrawMirroredBody, owner_, 0u, 0u, Words({colour, blend}));
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }

  uint32_t owner_ = 0, work_ = 0;
  uint32_t next_handle_ = 7;
};

TEST_F(MirroredBodyTest, DrawsThePiecesInOrderAtTheirPlaces) {
  Set(kInnerFrame, 3);
  Set(kInnerAnimated, 1);
  Set(kOuterFrame + 48, 5);
  Set(kOuterAnimated + 48, 1);
  Set(kCentre2, 2);
  Set(kCentre3, 4);
  Set(kBottom, 6);
  Set(0x5B0, 25);            // pair 0: +2.5 pixels, shown as +2 (truncated, 16.16 / 10)
  Set(0x5B4 + 288, -Px(3));  // pair 1: y -0.3 pixel
  Set(0x374, Px(10));        // the column drops by 1 pixel
  Set(0x494, -Px(20));       // the bottom rises by 2
  ASSERT_EQ(Draw(0, 0), 1u);

  struct Row {
    uint32_t id;
    int32_t x, y;
  };
  const std::vector<Row> expected = {
      {0x3DBD, Px(110) + 2, Px(70)},                        // pair, side 0
      {0x3DBD, Px(90), Px(70) - Px(3) / 10},                // pair, side 1 (mirrored)
      {0x3DBE + 3, Px(111 + 4), Px(71 - 4)},                // inner side 0, frame 3 animated
      {0x4373, Px(89 - 1), Px(71 - 1)},                     // inner side 1 fixed, frame 0
      {0x4374, Px(112 + 1), Px(72 - 1)},                    // outer side 0 fixed
      {0x3DCE + 5, Px(88 - 6), Px(72 - 6)},                 // outer side 1, frame 5
      {0x3DDE, Px(100), Px(51)},                            // column
      {0x3DDF + 2, Px(113), Px(51 + 23)},                   // centre 2
      {0x3DEF + 4, Px(114), Px(51 + 24)},                   // centre 3
      {0x3DFF + 6, Px(100 + 7 + 15), Px(50 - 2 - 7 + 25)},  // bottom, frame 6
  };
  ASSERT_EQ(drawn_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, expected[i].id);
    EXPECT_EQ(drawn_[i].x, expected[i].x);
    EXPECT_EQ(drawn_[i].y, expected[i].y);
    EXPECT_EQ(drawn_[i].layer, kLayer + 2);
  }
  // Side 1's pieces are mirrored; side 0's and the centre's are not.
  const std::vector<bool> mirrored = {false, true,  false, true,  false,
                                      true,  false, false, false, false};
  for (size_t i = 0; i < mirrored.size(); ++i) {
    EXPECT_EQ(Header(drawn_[i]), kMadeHeader | (mirrored[i] ? kMirrorBit : 0u)) << i;
  }
}

TEST_F(MirroredBodyTest, SideAnchorsAreTakenBeforeTheFrameOffsets) {
  Set(kInnerFrame + 48, 2);
  Set(kInnerAnimated + 48, 1);
  Set(0x7F0 + 288, Px(40));  // +4 pixels before the mirror's sign
  Set(0xA30, Px(50));        // the outer pieces' own offset words
  Set(0xA34 + 288, Px(30));
  Draw(0, 0);
  EXPECT_EQ(Get(kInnerAnchor), Px(111));
  EXPECT_EQ(Get(kInnerAnchor + 4), Px(71));
  EXPECT_EQ(Get(kInnerAnchor + 48), Px(89 + 4));
  EXPECT_EQ(Get(kInnerAnchor + 52), Px(71));
  EXPECT_EQ(Get(kOuterAnchor), Px(112 + 5));
  EXPECT_EQ(Get(kOuterAnchor + 4), Px(72));
  EXPECT_EQ(Get(kOuterAnchor + 48), Px(88));
  EXPECT_EQ(Get(kOuterAnchor + 52), Px(72 + 3));
  EXPECT_EQ(drawn_[3].x, Px(93 - 3));
}

TEST_F(MirroredBodyTest, WholePixelCoordinatesTruncateTowardZero) {
  Set(0x2F8, -Px(3) - 1);  // point A x: just below -3 pixels
  Set(0x2FC, Px(7) + 5);
  Set(0x300, Px(10) + 0x8000);
  Set(0x304, -0x8000);
  Draw(0, 0);
  EXPECT_EQ(Get(0x2D8), 10);
  EXPECT_EQ(Get(0x2DC), 0);
  EXPECT_EQ(Get(0x2E0), -3);
  EXPECT_EQ(Get(0x2E4), 7);
  // B - (B - A) / 2: halfway, 3.25 pixels.
  EXPECT_EQ(Get(0x2E8), 3);
  EXPECT_EQ(Get(0x2EC), 7);
}

struct TintCase {
  const char* name;
  bool colour, blend;
  bool pieces_blended;  // the eight pieces drawn here
  bool pair_blended;    // the mirrored pair, drawn by the group's part-sprite routine
};

class MirroredBodyTintTest : public MirroredBodyTest,
                             public ::testing::WithParamInterface<TintCase> {};

TEST_P(MirroredBodyTintTest, TintsEveryPieceByTheTaskWords) {
  const TintCase& tc = GetParam();
  const uint32_t colour = Words({0x00336699});
  const uint32_t blend = Words({0x12345678});
  Draw(tc.colour ? colour : 0, tc.blend ? blend : 0);
  ASSERT_EQ(drawn_.size(), 10u);
  for (size_t i = 0; i < drawn_.size(); ++i) {
    const bool blended = i < 2 ? tc.pair_blended : tc.pieces_blended;
    EXPECT_EQ(Colour(drawn_[i]), tc.colour ? 0x00336699u : kMadeColour) << i;
    EXPECT_EQ(Header(drawn_[i]) & ~kMirrorBit, kMadeHeader | (blended ? 0x02217800u : 0u)) << i;
  }
  // Each blended piece counts once, mirrored or not.
  EXPECT_EQ(Flagged(), (tc.pair_blended ? 2u : 0u) + (tc.pieces_blended ? 8u : 0u));
}

// Without a colour word the pieces take no blend; the pair's routine blends
// by its own word alone (no creator names a blend word without a colour).
INSTANTIATE_TEST_SUITE_P(Words, MirroredBodyTintTest,
                         ::testing::Values(TintCase{"ColourOnly", true, false, false, false},
                                           TintCase{"ColourAndBlend", true, true, true, true},
                                           TintCase{"BlendWithoutColour", false, true, false, true},
                                           TintCase{"None", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MirroredBodyTest, ARefusedSpriteGetsNoTintAndTheRestDrawOn) {
  refused_ids_ = {0x3DDE};
  Draw(Words({0x00FFFFFF}), Words({0x80}));
  EXPECT_EQ(drawn_.size(), 10u);
  EXPECT_EQ(Flagged(), 9u);
}

TEST_F(MirroredBodyTest, TheCreatorsKeepTheirHandles) {
  next_handle_ = 0x21;
  Call(sym::StartMirroredBodyDraw, 0x5000u, work_);
  next_handle_ = 0x22;
  Call(sym::StartMirroredBodyDrawLit, 0x5000u, work_);
  EXPECT_EQ(WordAt(sym::MirroredBodyDrawHandle), 0x21u);
  EXPECT_EQ(WordAt(sym::MirroredBodyDrawLitHandle), 0x22u);
  EXPECT_EQ(static_cast<uint32_t>(Get(kLitColour)), 0x00FFFFFFu);
  for (const auto& call : CallsOf(sym::CreatePriorityTask)) {
    EXPECT_EQ(call.r[0], 0x5000u);
    EXPECT_EQ(call.r[1], 30u);
    EXPECT_EQ(call.r[2], Addr(sym::DrawMirroredBody));
  }
  // A full priority list gives handle 0, which the slot keeps.
  next_handle_ = 0;
  Call(sym::StartMirroredBodyDrawLit, 0x5000u, work_);
  EXPECT_EQ(WordAt(sym::MirroredBodyDrawLitHandle), 0u);
}

TEST_F(MirroredBodyTest, TheCreatorsBlocksHoldTheirColourAndBlendWords) {
  std::vector<std::vector<uint32_t>> blocks;
  RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this, &blocks](PPCContext& ctx, uint8_t*) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 20; ++i)
      words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
    blocks.push_back(words);
    ctx.r3 = 1;
  });
  Call(sym::StartMirroredBodyDraw, 0x5000u, work_);
  Call(sym::StartMirroredBodyDrawLit, 0x5000u, work_);
  ASSERT_EQ(blocks.size(), 2u);
  std::vector<uint32_t> plain(20, 0), lit(20, 0);
  plain[0] = work_ + kPlainColour;
  lit[0] = work_ + kLitColour;
  lit[1] = work_ + kLitBlend;
  EXPECT_EQ(blocks[0], plain);
  EXPECT_EQ(blocks[1], lit);
}

class MirroredBodyBuildTest : public MirroredBodyTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  MirroredBodyBuildTest() : MirroredBodyTest(*GetParam()) {}
};

TEST_P(MirroredBodyBuildTest, DrawsTheLibrarysSpriteIds) {
  // 19 higher in the third character's modules, 2 lower in the fourth's.
  const int32_t shift = LibrarySpriteShift(*GetParam());
  Set(kInnerFrame, 3);
  Set(kInnerAnimated, 1);
  Draw(0, 0);
  const std::vector<uint32_t> base = {0x3DBD, 0x3DBD, 0x3DBE + 3, 0x4373, 0x4374,
                                      0x4374, 0x3DDE, 0x3DDF,     0x3DEF, 0x3DFF};
  std::vector<uint32_t> expected;
  for (uint32_t id : base) expected.push_back(id + static_cast<uint32_t>(shift));
  EXPECT_EQ(Ids(), expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, MirroredBodyBuildTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace mirrored_body_tests
}  // namespace orvane::module
