// The type-2 figure's curve chains: the samples along the curve, the frames
// by direction, the end piece's turn and the per-library sprite ids.

#include <string>

#include "generated/module/tests/assembly2_fixture.h"

namespace orvane::module {
namespace {

// Lays sprite chains along cubic curves and compares what DrawChain records with values worked out
// here. A test fills a chain with SetChain, sets direction_results_ where the frames matter, calls
// DrawChain and then reads drawn_, Directions() or EndAngle(). In drawn_ the root comes first,
// then the other chain sprites, then the end piece, so n points within the limit give n + 1
// entries. The entries add up over several DrawChain calls until drawn_ is cleared.
constexpr uint32_t kChainSprite = 34960, kRootSprite = 34977, kEndSprite = 34943;

struct Sample {
  int32_t x, y;
};

// The point at t/128 of the curve, summed in 64 bits of which the low 32
// count, x biased by 128 pixels.
Sample CurveAt(uint32_t t, const std::vector<int32_t>& p) {
  // With u = 128 - t the four weights add up to 128^3 = 2^21 at every t, so the shift by 5 below
  // leaves 16 fraction bits. At t = 64 they are 2^18 times 1, 3, 3 and 1.
  const uint64_t u = 128 - t;
  const uint64_t w[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, uint64_t{t} * t * t};
  uint64_t sx = 0, sy = 0;
  for (int j = 0; j < 4; ++j) {
    // The bias moves x from -128..1919 to 0..2047, so the unsigned cast loses no sign. The largest
    // sum, 2047 * 2^21, still stays below 2^32. y has no bias and must be 0..2047 itself.
    sx += w[j] * static_cast<uint32_t>(p[2 * j] + 128);
    sy += w[j] * static_cast<uint32_t>(p[2 * j + 1]);
  }
  // The shift is unsigned and comes before the bias is taken off, as a sum of 2^31 or more would
  // otherwise drag in sign bits. 0x800000 is 128 pixels.
  return {static_cast<int32_t>((static_cast<uint32_t>(sx) >> 5) - 0x800000u),
          static_cast<int32_t>(static_cast<uint32_t>(sy) >> 5)};
}

using CurveChainTest = Assembly2Test;

// ---- Samples -------------------------------------------------------------------

struct PointCountCase {
  std::string name;
  int32_t points;
  int32_t drawn;  // chain sprites
};

class CurvePointCountTest : public CurveChainTest,
                            public ::testing::WithParamInterface<PointCountCase> {};

// Control points at the edges of their ranges; every direction reads 0 (a
// clamped 192), so the left chain draws frame 0 throughout.
TEST_P(CurvePointCountTest, SamplesTheCurveAtItsPointCountHeldToSeven) {
  const PointCountCase& p = GetParam();
  const std::vector<int32_t> controls = {-128, 0, 1919, 2047, -128, 2047, 1919, 0};
  const Sample end = {30 * kPixel, 40 * kPixel};
  SetChain(0, p.points, controls, end.x, end.y, 192);
  SetFramePair(kRunChainRoot, 3, -2);
  DrawChain(0, base_colour_, 0);

  ASSERT_EQ(drawn_.size(), static_cast<size_t>(p.drawn + 1));
  std::vector<Sample> samples;
  // Whole-number division puts seven points at t = 0, 18, 36, 54, 72, 90 and 108, so none reaches
  // the last control point. With no points the loop body isn't entered and nothing is divided by
  // zero.
  for (int32_t k = 0; k < p.drawn; ++k)
    samples.push_back(CurveAt(static_cast<uint32_t>(127 * k / p.drawn), controls));
  for (int32_t k = 0; k < p.drawn; ++k) {
    const Drawn& d = drawn_[static_cast<size_t>(k)];
    if (k == 0) {
      EXPECT_EQ(d.id, kRootSprite);
      EXPECT_EQ(d.x, samples[0].x - 3 * kPixel);  // the left chain takes the root offset mirrored
      EXPECT_EQ(d.y, samples[0].y - 2 * kPixel);
    } else {
      // These 2 pixels up don't come from the root's pair (3, -2):
      // EqualControlPointsPutEverySampleOnThem expects them with a root offset of zero as well.
      EXPECT_EQ(d.id, kChainSprite) << k;
      EXPECT_EQ(d.x, samples[static_cast<size_t>(k)].x) << k;
      EXPECT_EQ(d.y, samples[static_cast<size_t>(k)].y - 2 * kPixel) << k;
    }
    EXPECT_EQ(d.layer, kOwnerLayer);
  }
  EXPECT_EQ(drawn_.back().id, kEndSprite);

  // Each sample looks at the next one, the last at the end point, and the
  // end piece along the last stretch.
  std::vector<std::vector<int32_t>> directions;
  for (int32_t k = 0; k < p.drawn; ++k) {
    const Sample to = k + 1 < p.drawn ? samples[static_cast<size_t>(k + 1)] : end;
    directions.push_back({to.x, to.y, samples[static_cast<size_t>(k)].x,
                          samples[static_cast<size_t>(k)].y});
  }
  // The end piece repeats the last sample's lookup, so seven points make eight lookups. Without
  // samples no lookup may happen at all.
  if (p.drawn > 0) directions.push_back({end.x, end.y, samples.back().x, samples.back().y});
  EXPECT_EQ(Directions(), directions);
}

INSTANTIATE_TEST_SUITE_P(Counts, CurvePointCountTest,
                         ::testing::Values(PointCountCase{"None", 0, 0}, PointCountCase{"One", 1, 1},
                                           PointCountCase{"Seven", 7, 7},
                                           PointCountCase{"EightHeldToSeven", 8, 7},
                                           PointCountCase{"NegativeHeldToNone", -3, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CurveChainTest, RangeEdgesGiveTheirPixels) {
  EXPECT_EQ(CurveAt(0, {-128, 0, 0, 0, 0, 0, 0, 0}).x, -128 * kPixel);
  const std::vector<int32_t> far = {1919, 2047, 1919, 2047, 1919, 2047, 1919, 2047};
  SetChain(1, 7, far, 0, 0, 256);
  DrawChain(1, 0, 0);
  // Starts past the root, which has its own offset. The sums here are the largest the 32 bits have
  // to hold.
  for (size_t k = 1; k < 7; ++k) {
    EXPECT_EQ(drawn_[k].x, 1919 * kPixel) << k;
    EXPECT_EQ(drawn_[k].y, 2045 * kPixel) << k;
  }
}

TEST_F(CurveChainTest, EqualControlPointsPutEverySampleOnThem) {
  SetChain(1, 5, {100, 50, 100, 50, 100, 50, 100, 50}, 0, 0, 256);
  DrawChain(1, 0, 0);
  ASSERT_EQ(drawn_.size(), 6u);
  EXPECT_EQ(drawn_[0].x, 100 * kPixel);  // root offset (0, 0)
  EXPECT_EQ(drawn_[0].y, 50 * kPixel);
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(drawn_[k].x, 100 * kPixel);
    EXPECT_EQ(drawn_[k].y, 48 * kPixel);
  }
}

// ---- Frames and the end piece -------------------------------------------------------

struct FrameCase {
  std::string name;
  uint32_t index;
  uint32_t direction;
  // Both count one frame per 8 units from the low edge 192, upward on the left chain and downward
  // from 16 on the right. Direction 256 gives (256 - 192) / 8 = 8 on the left and 16 - 8 = 8 on
  // the right.
  uint32_t root_frame, end_frame;
};

class CurveFrameTest : public CurveChainTest, public ::testing::WithParamInterface<FrameCase> {};

// One point: the root looks at the end point, and the end piece rests at
// the clamped direction it already holds.
TEST_P(CurveFrameTest, FramesFollowTheClampedDirection) {
  const FrameCase& p = GetParam();
  const uint32_t held = std::clamp(p.direction, 192u, 320u);
  SetChain(p.index, 1, kPlainCurve, 50 * kPixel, 60 * kPixel, held);
  direction_results_ = {p.direction, p.direction};
  DrawChain(p.index, 0, 0);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, kRootSprite + p.root_frame);
  EXPECT_EQ(drawn_[1].id, kEndSprite + p.end_frame);
  EXPECT_EQ(EndAngle(p.index), held);
}

// The 196 case tells the two frame counts apart: 4 units past the low edge the root already shows
// frame 1, the end piece still frame 0.
INSTANTIATE_TEST_SUITE_P(
    Directions, CurveFrameTest,
    ::testing::Values(FrameCase{"DownLeft", 0, 256, 8, 8}, FrameCase{"DownRight", 1, 256, 8, 8},
                      FrameCase{"LowEdgeLeft", 0, 192, 0, 0},
                      FrameCase{"LowEdgeRight", 1, 192, 16, 16},
                      FrameCase{"HighEdgeRight", 1, 320, 0, 0},
                      FrameCase{"BelowTheRangeClamps", 0, 100, 0, 0},
                      FrameCase{"AboveTheRangeClamps", 0, 400, 16, 16},
                      FrameCase{"ChainFramesStartEarlier", 0, 196, 1, 0}),
    [](const auto& info) { return info.param.name; });

struct TurnCase {
  std::string name;
  int32_t points;  // 0: the end piece turns toward straight down
  uint32_t held;
  uint32_t direction;
  uint32_t turned;
};

class EndPieceTurnTest : public CurveChainTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EndPieceTurnTest, TurnsAtMostFourUnitsAFrame) {
  const TurnCase& p = GetParam();
  SetChain(0, p.points, kPlainCurve, 50 * kPixel, 60 * kPixel, p.held);
  direction_results_ = {p.direction, p.direction};
  DrawChain(0, 0, 0);
  EXPECT_EQ(EndAngle(0), p.turned);
}

// A step is held to 4 either way: 250 stops at 254 on its way to 256, while 260 arrives at 257. 10
// and 266 lie exactly half a turn of 512 apart, and that tie goes down, to 6. 600 is first reduced
// to 600 - 512 = 88, then moves up to 92. Without points the direction 0 goes unused and the
// target is 256.
INSTANTIATE_TEST_SUITE_P(
    Turns, EndPieceTurnTest,
    ::testing::Values(TurnCase{"FourUp", 1, 250, 256, 254}, TurnCase{"ArrivesWithin4", 1, 254, 256, 256},
                      TurnCase{"OppositeTurnsNegative", 1, 10, 266, 6},
                      TurnCase{"FourDown", 1, 300, 190, 296},
                      TurnCase{"ArrivesFromAbove", 1, 260, 257, 257},
                      TurnCase{"RestsOnTarget", 1, 256, 256, 256},
                      TurnCase{"HeldAngleReduced", 1, 600, 256, 92},
                      TurnCase{"NoPointsTurnsDown", 0, 250, 0, 254}),
    [](const auto& info) { return info.param.name; });

TEST_F(CurveChainTest, EndPieceSitsByItsOffsetMirroredOnTheLeft) {
  SetFramePair(kRunChainEnd + 8, 10, 3);
  for (uint32_t index : {0u, 1u}) {
    drawn_.clear();
    SetChain(index, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 50 * kPixel, 60 * kPixel, 256);
    DrawChain(index, 0, 0);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, kEndSprite + 8);
    // The pair (10, 3) shows as 3 pixels sideways and 3 up, which is 7 and 6 less than stored: 50
    // - 3 = 47 on the left, 50 + 3 = 53 on the right.
    EXPECT_EQ(drawn_[0].x, (index == 0 ? 47 : 53) * kPixel) << index;
    EXPECT_EQ(drawn_[0].y, 57 * kPixel);
  }
}

// ---- Colour, alpha and mirror ------------------------------------------------------------

TEST_F(CurveChainTest, LeftChainIsMirroredAndBothTakeTheInstancesColourAndAlpha) {
  SetChain(0, 3, kPlainCurve, 0, 0, 256);
  SetChain(1, 3, kPlainCurve, 0, 0, 256);
  DrawChain(0, overlay_colour_, overlay_alpha_);
  DrawChain(1, overlay_colour_, overlay_alpha_);
  ASSERT_EQ(drawn_.size(), 8u);
  for (size_t i = 0; i < drawn_.size(); ++i) {
    EXPECT_EQ(MirroredAt(i), i < 4) << i;
    EXPECT_EQ(Colour(drawn_[i]), kOverlayColour);
    // The mirror bit is masked out because it differs between the two chains; MirroredAt checks
    // it.
    EXPECT_EQ(Header(drawn_[i]) & ~kMirrorBit, kMadeHeader | 0x0221A700u) << i;
  }
  EXPECT_EQ(Flagged(), 8u);
}

TEST_F(CurveChainTest, WithoutAColourNeitherColourNorAlphaButStillMirrored) {
  SetChain(0, 2, kPlainCurve, 0, 0, 256);
  // An alpha is passed with colour 0 on purpose: the colour decides whether either is applied, and
  // the sprites then aren't counted as flagged.
  DrawChain(0, 0, overlay_alpha_);
  ASSERT_EQ(drawn_.size(), 3u);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(Header(d), kMadeHeader | kMirrorBit);
    EXPECT_EQ(Colour(d), kMadeColour);
  }
  EXPECT_EQ(Flagged(), 0u);
}

TEST_F(CurveChainTest, ARefusedSpriteIsPassedOver) {
  SetChain(1, 3, kPlainCurve, 0, 0, 192);
  // The lookups read 0, held to 192, which is frame 16 on the right chain. The refusal therefore
  // hits the two sprites after the root, while the root and the end piece have other ids and must
  // still be coloured.
  refused_ids_ = {kChainSprite + 16};
  DrawChain(1, base_colour_, 0);
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[1].entry, 0u);
  EXPECT_EQ(drawn_[2].entry, 0u);
  EXPECT_EQ(Colour(drawn_[0]), kBaseColour);
  EXPECT_EQ(Colour(drawn_[3]), kBaseColour);
  EXPECT_EQ(Flagged(), 0u);
}

// ---- Libraries ---------------------------------------------------------------------

struct ChainIdsRow {
  const BuildDescriptor* build;
  // Within a row the three bases stay 17 apart, room for frames 0 to 16, so one shift moves all of
  // them: 19 up or 2 down from the first row.
  uint32_t chain, root, end;
};

class CurveChainIdsTest : public ::testing::WithParamInterface<ChainIdsRow>,
                          public Assembly2Test {
 protected:
  CurveChainIdsTest() : Assembly2Test(*GetParam().build) {}
};

TEST_P(CurveChainIdsTest, SpriteBasesMoveByTheLibrarysShift) {
  const ChainIdsRow& row = GetParam();
  SetChain(0, 2, kPlainCurve, 0, 0, 256);
  direction_results_ = {256, 256, 256};
  DrawChain(0, 0, 0);
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{row.root + 8, row.chain + 8, row.end + 8}));
}

const ChainIdsRow kChainIdRows[] = {
    {&kSelaRuzareraBuild, 34960, 34977, 34943}, {&kSelaNormalBuild, 34960, 34977, 34943},
    {&kTamoRuzareraBuild, 34960, 34977, 34943}, {&kTamoNormalBuild, 34960, 34977, 34943},
    {&kAmbrelRuzareraBuild, 34979, 34996, 34962}, {&kAmbrelNormalBuild, 34979, 34996, 34962},
    {&kVostikRuzareraBuild, 34958, 34975, 34941}, {&kVostikNormalBuild, 34958, 34975, 34941},
};

INSTANTIATE_TEST_SUITE_P(Libraries, CurveChainIdsTest, ::testing::ValuesIn(kChainIdRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
