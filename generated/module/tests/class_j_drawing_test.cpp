// Class J's drawing.
#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/class_j_fixture.h"

namespace orvane::module {
namespace {

// One pixel in the 16.16 fixed-point coordinates used for positions, so 24 * kU is 0x180000.
constexpr int32_t kU = 0x10000;

// Recomputes the expected sprite list from the work area and compares it with what Draw() left in
// drawn_. SetUp() fills the trail and sway with uneven values, so that a part reading a wrong
// index or sign lands visibly elsewhere. Expected() reads W() afresh at each call, so a test may
// change phases or aim and check again without further setup.
class ClassJDrawingTest : public ClassJTest {
 protected:
  void SetUp() override {
    Init(3, 1, 0x800000, 0x900000);
    // Init() writes 130 at object_ + 168, and the 4 added here gives the layer 134 expected of the
    // parts; the shadow lies one below, at 133.
    Poke<int32_t>(object_ + 184, 4);  // P = 134
    for (uint32_t i = 0; i < kUnitJTrailLength; ++i) {
      // Neighbouring trail entries differ by 1.5 pixels in x and 2.25 in y, so an anchor taken
      // from the wrong index shows up in both coordinates.
      W()->trail[i].x = 0x500000 + static_cast<int32_t>(i) * 0x18000;
      W()->trail[i].y = 0x600000 - static_cast<int32_t>(i) * 0x24000;
    }
    for (uint32_t k = 0; k < kUnitJSwayRecords; ++k) {
      for (uint32_t j = 0; j < kUnitJSwayAges; ++j) {
        // Odd records get the opposite sign, and b is always opposed to a: record 3, age 2 holds a
        // = -3237 and b = 6113. No value is a multiple of ten, so negative ones also tell
        // truncation from rounding down.
        const int32_t sign = k % 2 ? -1 : 1;
        W()->sway[k].e[j].a = sign * static_cast<int32_t>(1000 * k + 100 * j + 37);
        W()->sway[k].e[j].b = -sign * static_cast<int32_t>(2000 * k + 30 * j + 53);
      }
    }
    // Offsets 0 to 5 from phase 19 read table entries 19, 20, 21, 0, 1 and 2, so even the default
    // setup crosses the end of the 22-entry table.
    W()->step_phase = 19;
    W()->core_phase = 3;
    W()->aim = 250;
    W()->tint = 0xFF1010;
  }

  int32_t A(uint32_t k, uint32_t j) { return W()->sway[k].e[j].a.get(); }
  int32_t B(uint32_t k, uint32_t j) { return W()->sway[k].e[j].b.get(); }
  // Integer division truncates towards zero: -3237 gives -323, not -324.
  static int32_t D(int32_t v) { return v / 10; }
  int32_t StepValue(int32_t k) {
    // The qualification is needed: this method hides the fixture's one of the same name, and an
    // unqualified call would recurse into itself.
    return ClassJTest::StepValue(static_cast<uint32_t>((W()->step_phase.get() + k) % 22));
  }
  // Scales a step value given in tenths onto frames 0 to m, truncating twice, in the order that
  // decides the result. With m = 7 and value 8, 8 * 4096 / 10 is 3276, and 7 * 3276 / 4096 gives
  // frame 5. Merging the two divisions could change frames at the boundaries.
  int32_t StepFrame(int32_t m, int32_t k) {
    const int32_t n = m * (StepValue(k) * 4096 / 10) / 4096;
    return n > m ? m : n;
  }
  // Wraps the aim to 0..511, then clamps it to 192..320, a span of 128. Divisor 16 therefore
  // yields frames 0 to 8 and divisor 8 yields 0 to 16. The default aim of 250 gives 58 / 16 = 3
  // and 58 / 8 = 7.
  int32_t AimFrame(int32_t divisor) {
    int32_t t = W()->aim.get() & 511;
    t = t >= 320 ? 320 : t <= 192 ? 192 : t;
    return (t - 192) / divisor;
  }

  struct Part {
    uint32_t sprite;
    int32_t x, y;
    bool mirrored;
  };
  // The 28 parts after the shadow, worked out from their rules one by one.
  std::vector<Part> Expected() {
    const auto tx = [&](int i) { return W()->trail[i].x.get(); };
    const auto ty = [&](int i) { return W()->trail[i].y.get(); };
    const int32_t x = W()->centre.x, y = W()->centre.y;
    const int32_t f = ClassJTest::CoreFrame(static_cast<uint32_t>(W()->core_phase.get()));
    // The number in each name is the part's number, with the shadow as part 1. The mirrored copy
    // of a pair reads the step table one entry further than its first copy, as n14 does against
    // n10, so the two can show different frames.
    const int32_t n10 = StepFrame(3, 0), n14 = StepFrame(3, 1);
    // Parts 25 and 29 use the step value itself as the frame, without scaling or cap.
    const int32_t n22 = StepFrame(5, 1), n23 = StepFrame(7, 2), n24 = StepFrame(9, 3), f25 = StepValue(4);
    const int32_t n26 = StepFrame(5, 2), n27 = StepFrame(7, 3), n28 = StepFrame(9, 4), f29 = StepValue(5);
    const int32_t a20 = AimFrame(16), a21 = AimFrame(8);
    const auto dx = [](uint32_t t, int32_t i) { return TableDx(t, i); };
    const auto dy = [](uint32_t t, int32_t i) { return TableDy(t, i); };
    // List order is drawing order. In a pair, the first copy subtracts its sway in x and reads age
    // 0; the mirrored copy flips the x terms and reads age 2, while sway in y is added in both.
    // For part 3, A(3, 0) is -3037, so x is trail[15].x + 303 + 32 pixels. Parts 18 to 21 hang on
    // the centre and add a share of record 17, at ages 5, 3, 1 and 0.
    return {
        {10309u + f, tx(1) + dx(0, f) * kU, ty(1) + 40 * kU + dy(0, f) * kU + D(B(0, 0)), false},
        {10319, tx(15) - D(A(3, 0)) + 32 * kU, ty(15) + D(B(3, 0)) + 44 * kU, false},
        {10318, tx(9) - D(A(2, 0)) + 20 * kU, ty(9) + D(B(2, 0)) + 40 * kU, false},
        {10317, tx(3) - D(A(1, 0)) + 12 * kU, ty(3) + D(B(1, 0)) + 24 * kU, false},
        {10319, tx(15) + D(A(3, 2)) - 32 * kU, ty(15) + D(B(3, 2)) + 44 * kU, true},
        {10318, tx(9) + D(A(2, 2)) - 20 * kU, ty(9) + D(B(2, 2)) + 40 * kU, true},
        {10317, tx(3) + D(A(1, 2)) - 12 * kU, ty(3) + D(B(1, 2)) + 24 * kU, true},
        {10320, x, y + D(B(4, 0)) + 16 * kU, false},
        {10321u + n10, tx(8) + (dx(1, n10) + 60) * kU - D(A(5, 0)), ty(8) + dy(1, n10) * kU + D(B(5, 0)), false},
        {10325, tx(6) - D(A(6, 0)) + 40 * kU, ty(6) + D(B(6, 0)) - 4 * kU, false},
        {10326, tx(4) - D(A(7, 0)) + 32 * kU, ty(4) + D(B(7, 0)), false},
        {10327, tx(2) - D(A(8, 0)) + 20 * kU, ty(2) + D(B(8, 0)) + 8 * kU, false},
        {10321u + n14, tx(8) + D(A(5, 2)) - (dx(1, n14) + 60) * kU, ty(8) + (dy(1, n14) - 8) * kU + D(B(5, 2)), true},
        {10325, tx(6) + D(A(6, 2)) - 40 * kU, ty(6) + D(B(6, 2)) - 4 * kU, true},
        {10326, tx(4) + D(A(7, 2)) - 32 * kU, ty(4) + D(B(7, 2)), true},
        {10327, tx(2) + D(A(8, 2)) - 20 * kU, ty(2) + D(B(8, 2)) + 8 * kU, true},
        {10328, x + D(A(9, 0)) + A(17, 5) / 30, y + D(B(9, 0)) + B(17, 5) / 30 + 4 * kU, false},
        {10329, x + D(A(10, 0)) + A(17, 3) / 20, y + D(B(10, 0)) + B(17, 3) / 20 - 8 * kU, false},
        {10330u + a20, x + D(A(11, 0)) + dx(2, a20) * kU + D(A(17, 1)),
         y + D(B(11, 0)) + (dy(2, a20) - 12) * kU + D(B(17, 1)), false},
        {10339u + a21, x + D(A(12, 0)) + dx(3, a21) * kU + D(A(17, 0)),
         y + D(B(12, 0)) + (dy(3, a21) - 20) * kU + D(B(17, 0)), false},
        {10356u + n22, tx(9) + (dx(4, n22) + 60) * kU - D(A(13, 0)), ty(9) + (dy(4, n22) + 12) * kU + D(B(13, 0)),
         false},
        {10362u + n23, tx(7) + (dx(5, n23) + 56) * kU - D(A(14, 0)), ty(7) + (dy(5, n23) + 16) * kU + D(B(14, 0)),
         false},
        {10370u + n24, tx(5) + (dx(6, n24) + 48) * kU - D(A(15, 0)), ty(5) + (dy(6, n24) + 20) * kU + D(B(15, 0)),
         false},
        {10380u + f25, tx(3) + (dx(7, f25) + 40) * kU - D(A(16, 0)), ty(3) + (dy(7, f25) + 28) * kU + D(B(16, 0)),
         false},
        {10356u + n26, tx(9) + D(A(13, 2)) - (dx(4, n26) + 60) * kU, ty(9) + (dy(4, n26) + 12) * kU + D(B(13, 2)),
         true},
        {10362u + n27, tx(7) + D(A(14, 2)) - (dx(5, n27) + 56) * kU, ty(7) + (dy(5, n27) + 16) * kU + D(B(14, 2)),
         true},
        {10370u + n28, tx(5) + D(A(15, 2)) - (dx(6, n28) + 48) * kU, ty(5) + (dy(6, n28) + 20) * kU + D(B(15, 2)),
         true},
        {10380u + f29, tx(3) + D(A(16, 2)) - (dx(7, f29) + 40) * kU, ty(3) + (dy(7, f29) + 28) * kU + D(B(16, 2)),
         true},
    };
  }

  void ExpectDrawing() {
    const std::vector<Part> parts = Expected();
    // Guards the indexing below. A failed ASSERT leaves only this helper, not the test that called
    // it.
    ASSERT_EQ(drawn_.size(), 1 + parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      const DrawnSprite& s = drawn_[1 + i];
      // The shadow is part 1 and sits at drawn_[0], hence the 2 added to a zero-based index.
      EXPECT_EQ(s.id, parts[i].sprite) << "part " << i + 2;
      EXPECT_EQ(s.x, parts[i].x) << "part " << i + 2;
      EXPECT_EQ(s.y, parts[i].y) << "part " << i + 2;
      EXPECT_EQ(s.layer, 134u) << "part " << i + 2;
      EXPECT_EQ(Colour(s), W()->tint.get()) << "part " << i + 2;
      EXPECT_EQ(Header(s), kEntryHeader | (parts[i].mirrored ? kMirrorBit : 0u)) << "part " << i + 2;
    }
  }

  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
};

TEST_F(ClassJDrawingTest, DrawsTheShadowAndTheTwentyEightPartsInOrder) {
  // Read before drawing, because the test checks the increase and not an absolute tally.
  const uint32_t flagged = Flagged();
  Draw();
  ASSERT_FALSE(drawn_.empty());
  const DrawnSprite& shadow = drawn_[0];
  EXPECT_EQ(shadow.id, 10392u);
  EXPECT_EQ(shadow.x, 0x800000 + 24 * kU);
  EXPECT_EQ(shadow.y, 0x900000 - 72 * kU);
  EXPECT_EQ(shadow.layer, 133u);
  EXPECT_EQ(Header(shadow), kEntryHeader | kShadowPattern);
  EXPECT_EQ(Colour(shadow), kEntryColour);
  EXPECT_EQ(Flagged(), flagged + 1);
  ExpectDrawing();
}

// The frames at their edges: the aim frames at the ends of the aim's range,
// a scaled step frame past its multiplier, a negative step value (no lower
// bound), every core phase.
TEST_F(ClassJDrawingTest, FramesFollowThePhasesAndTheAim) {
  struct Row {
    int32_t aim, step_phase, core_phase;
  };
  // Aim 510 and 330 clamp to the top frame, 0 to the bottom one, 192 sits exactly on the lower
  // limit, and -2 wraps to 510 before clamping.
  const Row rows[] = {{510, 0, 0}, {0, 12, 13}, {192, 7, 5}, {330, 21, 9}, {-2, 20, 1}};
  for (const Row& r : rows) {
    W()->aim = r.aim;
    W()->step_phase = r.step_phase;
    W()->core_phase = r.core_phase;
    // Drawn sprites accumulate, and ExpectDrawing() counts from the first entry.
    drawn_.clear();
    Draw();
    ExpectDrawing();
  }
  // Step value 12 with multiplier 9 scales to 10 and shows frame 9; a
  // negative value shows a frame below 0.
  Poke<int8_t>(Addr(sym::UnitJStepTable) + 3, 12);
  Poke<int8_t>(Addr(sym::UnitJStepTable) + 4, -7);
  // At phase 0 an offset k reads table entry k, so the two changed entries reach parts 24, 25 and
  // 28. ExpectDrawing() can't be used here: it takes step values from the fixture's formula, not
  // from the changed table.
  W()->step_phase = 0;
  W()->aim = 510;
  drawn_.clear();
  Draw();
  EXPECT_EQ(drawn_[23].id, 10370u + 9);  // part 24: k 3
  EXPECT_EQ(drawn_[27].id, 10370u - 6);  // part 28: k 4, 9 * (-2867) / 4096
  EXPECT_EQ(drawn_[24].id, 10380u - 7);  // part 25 shows the value itself
  EXPECT_EQ(drawn_[19].id, 10330u + 8);  // part 20 at the top of its range
  EXPECT_EQ(drawn_[20].id, 10339u + 16);
}

// At rest with no sway the two copies of a pair lie mirrored about their
// anchor's x; only the first legs' copies differ in y, by 8 pixels.
TEST_F(ClassJDrawingTest, PairsLieSymmetricallyWithoutSway) {
  for (UnitJSwayHistory& h : W()->sway) {
    for (UnitJSwayState& s : h.e) s.a = s.b = 0;
  }
  // One step value for every part, so that both copies show one frame.
  for (uint32_t i = 0; i < 22; ++i) Poke<int8_t>(Addr(sym::UnitJStepTable) + i, 4);
  Draw();
  struct Pair {
    size_t first, second;
    int anchor;
    // The second copy's y minus the first's, in pixels.
    int32_t dy;
  };
  // The first two numbers index drawn_, one less than the part numbers; the third is the trail
  // entry both copies hang on.
  const Pair pairs[] = {{2, 5, 15, 0},  {3, 6, 9, 0},   {4, 7, 3, 0},   {9, 13, 8, -8}, {10, 14, 6, 0}, {11, 15, 4, 0},
                        {12, 16, 2, 0}, {21, 25, 9, 0}, {22, 26, 7, 0}, {23, 27, 5, 0}, {24, 28, 3, 0}};
  for (const Pair& p : pairs) {
    const int32_t ax = W()->trail[p.anchor].x.get();
    EXPECT_EQ(drawn_[p.first].id, drawn_[p.second].id) << p.first;
    // Equal distances on opposite sides of the anchor: for entries 9 and 13, frame 1 has a table
    // offset of 11, so both lie 11 + 60 = 71 pixels away.
    EXPECT_EQ(drawn_[p.first].x - ax, ax - drawn_[p.second].x) << p.first;
    EXPECT_EQ(drawn_[p.second].y - drawn_[p.first].y, p.dy * kU) << p.first;
  }
}

// The 29 entries are the shadow and the 28 parts: a failed draw must not end the routine early,
// and a shadow that was not drawn must not raise the tally.
TEST_F(ClassJDrawingTest, UndrawnPartsGetNothingAndTheRestAreDrawn) {
  draw_fails_ = true;
  const uint32_t flagged = Flagged();
  Draw();
  EXPECT_EQ(drawn_.size(), 29u);
  EXPECT_EQ(Flagged(), flagged);
}

}  // namespace
}  // namespace orvane::module
