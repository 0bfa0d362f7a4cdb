/*
 * Calls two drawing routines of draw task 1a-1, the glow and the appendage curve, on a hand-filled
 * work area and compares what reaches the fixture's doubles. A test first sets the control words,
 * then makes the call and reads the recorded sprites, particles, random ranges and direction
 * requests. The glow counter in the work area and the stage frame counter together pick the
 * animation frame, so the test of the exact glow sprites sets both. Loops over rows clear the
 * recorded lists, which otherwise grow from call to call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace {

// The owner's work area of draw task 1a-1 and the glow tables: per kind k
// the animated glow from 4000 + 100 k, the still one 3000 + k, particles
// 500 + k and 600 + k.
class Type1a1GlowCurveTest : public PartDrawTest {
 protected:
  Type1a1GlowCurveTest() {
    work_ = Alloc(15768);
    for (uint32_t k = 0; k < 3; ++k) {
      SetWord(sym::Type1a1GlowSprites, 4000 + 100 * k, 2 * k);
      SetWord(sym::Type1a1GlowSprites, 3000 + k, 2 * k + 1);
    }
    for (uint32_t k = 0; k < 4; ++k) {
      SetWord(sym::Type1a1ParticleSprites, 500 + k, k);
      SetWord(sym::Type1a1ParticleSpritesB, 600 + k, k);
    }
  }
  void Glow(uint32_t kind, int32_t x, int32_t y, int32_t angle = 0) {
    Call(sym::Type1a1DrawGlow, work_, kind, x, y, 7, angle);
  }
  uint32_t GlowCalls() { return Peek<uint32_t>(work_ + 2424); }

  // Appendage `index`: control points, end point and count.
  uint32_t Curve(uint32_t index) { return work_ + 1136 * index; }
  // Takes up to eight control words, x and y of four points in whole pixels: they fill +200 to
  // +231, and a ninth would land on the count at +232. The tests use indices 0 and 1; 2 * 1136 +
  // 152 = 2424 would put a third record's end point on the glow counter.
  void SetCurve(uint32_t index, std::vector<int32_t> controls, int32_t count) {
    for (uint32_t i = 0; i < controls.size(); ++i)
      Poke<int32_t>(Curve(index) + 200 + 4 * i, controls[i]);
    Poke<int32_t>(Curve(index) + 232, count);
  }
  // The expected values fit a tenth of this word, cut toward zero, added to the point's y:
  // 0x140000 / 10 = 0x20000, which is 2 pixels, and 30 gives 3.
  void SetPointOffset(uint32_t index, uint32_t k, int32_t word) {
    Poke<int32_t>(Curve(index) + 304 + 48 * k, word);
  }
  void SetEnd(uint32_t index, int32_t x, int32_t y) {
    Poke<int32_t>(Curve(index) + 152, x);
    Poke<int32_t>(Curve(index) + 156, y);
  }
  void DrawCurve(uint32_t index, uint32_t colour = 0, uint32_t fade = 0) {
    Call(sym::Type1a1DrawCurve, index, work_, 12, colour, fade);
  }

  uint32_t work_ = 0;
};

TEST_F(Type1a1GlowCurveTest, GlowsOnlyInsideTheBoundsAndCountsThose) {
  struct Row {
    const char* what;
    int32_t x, y;
    bool drawn;
  };
  // Both x edges and the bottom edge still draw, and one unit past an x edge doesn't. Height has
  // no such limit: y = -500 pixels draws.
  const Row rows[] = {
      {"far below", 100 * kPixel, 400 * kPixel, false},
      {"bottom edge", 100 * kPixel, 352 * kPixel, true},
      {"far above", 100 * kPixel, -500 * kPixel, true},
      {"left edge", -32 * kPixel, 0, true},
      {"past the left edge", -32 * kPixel - 1, 0, false},
      {"right edge", 352 * kPixel, 0, true},
      {"past the right edge", 352 * kPixel + 1, 0, false},
  };
  SetWord(sym::StageFrameCounter, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    Poke<uint32_t>(work_ + 2424, 0);
    Glow(0, row.x, row.y);
    EXPECT_EQ(drawn_.size(), row.drawn ? 2u : 0u);
    EXPECT_EQ(GlowCalls(), row.drawn ? 1u : 0u);
  }
}

TEST_F(Type1a1GlowCurveTest, GlowSpritesRunOutOfStepWithTheGlowsBeforeThem) {
  Poke<uint32_t>(work_ + 2424, 5);
  // 33 / 2 = 16 and 5 + 16 = 21, which AND 15 makes 5, hence sprite 4100 + 5. The counter's share
  // sets glows of one frame apart.
  SetWord(sym::StageFrameCounter, 33);
  Glow(1, 10 * kPixel, 20 * kPixel);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 3001u);
  EXPECT_EQ(Header(drawn_[0]), kMadeHeader | 0x02218000);
  EXPECT_EQ(Colour(drawn_[0]), 0x00801010u);
  // Frame (5 + 33 / 2) AND 15.
  EXPECT_EQ(drawn_[1].id, 4105u);
  EXPECT_EQ(Header(drawn_[1]), kMadeHeader | 0x0221C000);
  EXPECT_EQ(Colour(drawn_[1]), 0x00505050u);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(d.x, 10 * kPixel);
    EXPECT_EQ(d.y, 20 * kPixel);
    EXPECT_EQ(d.layer, 7);
  }
  EXPECT_EQ(Flagged(), 2u);
  EXPECT_EQ(GlowCalls(), 6u);
  EXPECT_TRUE(spawned_.empty());
}

TEST_F(Type1a1GlowCurveTest, ParticlesComeAtTheKindsIntervals) {
  struct Row {
    const char* what;
    uint32_t kind;
    uint32_t frame;
    bool particle;
    size_t sprites;
  };
  // Kind 3 spawns on multiples of 8, kinds 0 and 2 on multiples of 32, so frame 40 serves kind 3
  // but not kind 0. Random numbers are drawn just when a particle is due.
  const Row rows[] = {
      {"kind 3 on an eighth frame", 3, 40, true, 0},  {"kind 3 between", 3, 41, false, 0},
      {"kind 0 on an eighth frame", 0, 40, false, 2}, {"kind 0 on a 32nd frame", 0, 64, true, 2},
      {"kind 2 on a 32nd frame", 2, 0, true, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    spawned_.clear();
    ClearCalls();
    Poke<uint32_t>(work_ + 2424, 0);
    SetWord(sym::StageFrameCounter, row.frame);
    Glow(row.kind, 0, 0);
    EXPECT_EQ(spawned_.size(), row.particle ? 1u : 0u);
    EXPECT_EQ(RandomRanges().size(), row.particle ? 2u : 0u);
    EXPECT_EQ(drawn_.size(), row.sprites);
    EXPECT_EQ(GlowCalls(), 1u);
  }
}

TEST_F(Type1a1GlowCurveTest, ParticleIsThrownBackFromTheAngle) {
  struct Row {
    uint32_t choice;
    uint32_t spread;
    uint32_t id;
    uint32_t direction;
  };
  // The direction lies between angle - 208 and angle - 303.
  const Row rows[] = {{1, 0, 503, (100 - 208) & 511}, {0, 95, 603, (100 - 303) & 511}};
  // The counter isn't reset between the rows, so the phase wraps: 48 / 7 = 6, first 6 + 9 = 15,
  // then 6 + 10 = 16, which AND 15 makes 0.
  Poke<uint32_t>(work_ + 2424, 9);
  SetWord(sym::StageFrameCounter, 48);
  for (const Row& row : rows) {
    spawned_.clear();
    ClearCalls();
    // The first number picks the table, 1 for sprite 503 and 0 for 603; the second is taken off
    // the angle along with 208. In the second row 100 - 95 - 208 = -203, which wraps to 309 of
    // 512.
    random_results_ = {row.choice, row.spread};
    Glow(3, 5 * kPixel, 6 * kPixel, 100);
    EXPECT_EQ(RandomRanges(), (std::vector<uint32_t>{1, 95}));
    ASSERT_EQ(spawned_.size(), 1u);
    // Phase (48 / 7 + calls so far) AND 15.
    const uint32_t phase = (48 / 7 + GlowCalls() - 1) & 15;
    EXPECT_EQ(spawned_[0].kind, row.id);
    EXPECT_EQ(spawned_[0].layer, 7u);
    EXPECT_EQ(spawned_[0].phase, phase);
    EXPECT_EQ(WordAt(sym::CreationWords, 0), static_cast<uint32_t>(5 * kPixel));
    EXPECT_EQ(WordAt(sym::CreationWords, 2), static_cast<uint32_t>(6 * kPixel));
    EXPECT_EQ(WordAt(sym::CreationWords, 3), 7u);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), row.id);
    EXPECT_EQ(WordAt(sym::CreationWords, 5), phase << 24);
    EXPECT_EQ(Velocities(),
              (std::vector<std::vector<uint32_t>>{{spawned_[0].entry, 12, row.direction}}));
  }
}

// With no particle to be had, both random numbers are still drawn and the velocity routine still
// runs, with entry 0. Skipping the draws would shift the random numbers that follow.
TEST_F(Type1a1GlowCurveTest, FullParticlePoolStillDrawsTheSpread) {
  particles_full_ = true;
  SetWord(sym::StageFrameCounter, 8);
  random_results_ = {1, 10};
  Glow(3, 0, 0, 300);
  EXPECT_EQ(RandomRanges(), (std::vector<uint32_t>{1, 95}));
  EXPECT_EQ(Velocities(), (std::vector<std::vector<uint32_t>>{{0, 12, (300 - 10 - 208) & 511}}));
}

TEST_F(Type1a1GlowCurveTest, AppendageWithoutPointsDrawsNothing) {
  // The count is signed: 0x80000000 is the lowest int32 and means no points, where an unsigned
  // reading would be a huge count.
  for (int32_t count : {0, -1, static_cast<int32_t>(0x80000000)}) {
    SetCurve(0, {0, 0, 10, 10, 20, 20, 30, 30}, count);
    DrawCurve(0);
  }
  EXPECT_TRUE(drawn_.empty());
  EXPECT_TRUE(Directions().empty());
}

// Control points evenly along a line make the curve the line itself: x is
// three quarters of a pixel per step of u = 127 k / n.
TEST_F(Type1a1GlowCurveTest, PointsFollowTheCurveWithTheirOffsets) {
  SetCurve(1, {-40, 50, -8, 50, 24, 50, 56, 50}, 4);
  SetPointOffset(1, 1, -25);       // -2, toward zero
  SetPointOffset(1, 2, 0x140000);  // 2 pixels
  SetEnd(1, 90 * kPixel, 60 * kPixel);
  DrawCurve(1);
  const std::vector<int32_t> u = {0, 31, 63, 95};
  const std::vector<int32_t> extra = {0, -2, 2 * kPixel, 0};
  ASSERT_EQ(drawn_.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(drawn_[k].x, -40 * kPixel + u[k] * 3 * kPixel / 4) << k;
    EXPECT_EQ(drawn_[k].y, 50 * kPixel + extra[k]) << k;
    EXPECT_EQ(drawn_[k].layer, 12);
  }
  const auto point = [&](size_t k) { return std::vector<int32_t>{drawn_[k].x, drawn_[k].y}; };
  // A direction request names the target first, then the start. The first point looks from itself
  // to its successor, an inner point from its predecessor to its successor, the last from its
  // predecessor to the end point.
  const auto look = [&](std::vector<int32_t> to, std::vector<int32_t> from) {
    return std::vector<int32_t>{to[0], to[1], from[0], from[1]};
  };
  // The end point takes point 0's offset.
  EXPECT_EQ(Directions(),
            (std::vector<std::vector<int32_t>>{look(point(1), point(0)), look(point(2), point(0)),
                                               look(point(3), point(1)),
                                               look({90 * kPixel, 60 * kPixel}, point(2))}));
}

TEST_F(Type1a1GlowCurveTest, ShortAppendagesLookTowardTheEndPoint) {
  struct Row {
    int32_t count;
    std::vector<std::vector<int32_t>> looks;  // as point indices, -1 the end point
  };
  const Row rows[] = {
      {2, {{1, 0}, {-1, 0}}},
      // A single point has no neighbour: it looks toward the end point.
      {1, {{-1, 0}}},
  };
  SetEnd(0, 70 * kPixel, 80 * kPixel);
  SetPointOffset(0, 0, 30);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    drawn_.clear();
    ClearCalls();
    SetCurve(0, {0, 10, 0, 20, 0, 30, 0, 40}, row.count);
    DrawCurve(0);
    ASSERT_EQ(drawn_.size(), static_cast<size_t>(row.count));
    std::vector<std::vector<int32_t>> expected;
    for (const auto& look : row.looks) {
      const auto at = [&](int32_t k) {
        return k < 0 ? std::vector<int32_t>{70 * kPixel, 80 * kPixel + 3}
                     : std::vector<int32_t>{drawn_[k].x, drawn_[k].y};
      };
      const auto to = at(look[0]), from = at(look[1]);
      expected.push_back({to[0], to[1], from[0], from[1]});
    }
    EXPECT_EQ(Directions(), expected);
  }
}

TEST_F(Type1a1GlowCurveTest, CountPastTheRecordDrawsItsSeventeenPoints) {
  // The count is cut to 17 before u is worked out: point 16 has u = 127 * 16 / 17 = 119, where a
  // divisor of 40 would give 50.
  SetCurve(0, {0, 0, 17, 0, 34, 0, 51, 0}, 40);
  DrawCurve(0);
  ASSERT_EQ(drawn_.size(), 17u);
  // u = 127 k / 17 along a line of 51 pixels over 128 steps.
  EXPECT_EQ(drawn_[16].x, (127 * 16 / 17) * 51 * kPixel / 128);
  EXPECT_EQ(Directions().size(), 17u);
}

TEST_F(Type1a1GlowCurveTest, SegmentSpritesFoldHalfATurnAndMirrorTheRest) {
  struct Row {
    uint32_t g;
    uint32_t id;
    bool mirrored;
  };
  // The rows fit rounding g, modulo 512, to steps of 16: 263 gives (263 + 8) / 16 = 16, sprite
  // 20506 + 16, while 264 gives step 17, drawn as the mirrored step 32 - 17 = 15, sprite 20521.
  // 504 rounds up to a full turn, step 0 again, and 0x10108 is 264 once the high bits are gone.
  const Row rows[] = {
      {0, 20506, false},   {263, 20522, false}, {264, 20521, true},
      {504, 20506, false}, {248, 20522, false}, {0x10108, 20521, true},
  };
  const uint32_t colour = Words({0x00445566});
  // Just the low byte of this word reaches the header, 0x34 as 0x3400.
  const uint32_t fade = Words({0x1234});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.g);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    direction_results_ = {row.g};
    SetCurve(0, {0, 0, 0, 0, 0, 0, 0, 0}, 1);
    DrawCurve(0, colour, fade);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, row.id);
    EXPECT_EQ(Header(drawn_[0]), kMadeHeader | 0x02213400 | (row.mirrored ? 0x04000000u : 0u));
    EXPECT_EQ(Colour(drawn_[0]), 0x00445566u);
    EXPECT_EQ(Flagged(), 1u);
  }
}

}  // namespace
}  // namespace orvane::module
