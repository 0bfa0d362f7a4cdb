// The segment gauge: its states as a frame timeline, the fill's share of the
// tracked values, the low marks, the segment marks and glow it draws, the
// display word it reports in (and skips without a record), and the sprites
// and display word per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kGaugePx = 0x10000;
constexpr uint32_t kGaugeState = 0, kGaugeSlide = 4, kGaugeFill = 8, kGaugeSpeed = 12, kGaugeTimer = 20, kGaugeFillFrame = 24, kGaugeGlow = 36;
constexpr uint32_t kGaugeMax = 40, kGaugeValue = 72, kGaugeAlpha = 104, kGaugeLow = 120, kGaugeRequest = 136, kGaugeVisible = 140,
                   kGaugeFillVisible = 144;

class SegmentGaugeTest : public EnemyTest {
 protected:
  explicit SegmentGaugeTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    display_ = Alloc(324);
    // What the display family's set-up leaves.
    SetGauge(16, 241);
    SetGauge(32, 2);
  }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }
  void SetGauge(uint32_t offset, uint32_t value) { Poke<uint32_t>(Addr(sym::GaugeBlock) + offset, value); }
  uint16_t Half(uint32_t offset) { return Peek<uint16_t>(Addr(sym::GaugeBlock) + offset); }
  void Step(uint32_t record) { Call(sym::SegmentGaugeStep, record); }
  void Step() { Step(display_); }
  uint32_t DisplayWord() { return Peek<uint32_t>(display_ + Build().gauge_display_word); }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, 9); }

  uint32_t display_ = 0;
};

// State, slide, fill and the display word frame by frame through a whole
// showing.
TEST_F(SegmentGaugeTest, ShowsFillsAndSlidesOutOnRequest) {
  Step();
  EXPECT_EQ(Gauge(kGaugeState), 1u);
  EXPECT_EQ(static_cast<int32_t>(Gauge(kGaugeSlide)), 0x8000 * 49 * 50 / 2);
  EXPECT_EQ(Gauge(kGaugeSpeed), 50u);
  EXPECT_EQ(DisplayWord(), 2u);
  Step();
  EXPECT_EQ(Gauge(kGaugeState), 1u);
  EXPECT_TRUE(drawn_.empty());

  SetGauge(kGaugeRequest, 1);
  Step();
  EXPECT_EQ(Gauge(kGaugeState), 2u);
  EXPECT_EQ(Gauge(kGaugeVisible), 1u);
  EXPECT_EQ(DisplayWord(), 1u);
  uint32_t slide_frames = 0;
  while (Gauge(kGaugeState) == 2) {
    Step();
    ++slide_frames;
  }
  EXPECT_EQ(slide_frames, 50u);
  EXPECT_EQ(Gauge(kGaugeSlide), 0u);  // the 50 decelerating steps end at rest
  EXPECT_EQ(Gauge(kGaugeFillVisible), 1u);
  uint32_t fill_frames = 0;
  while (Gauge(kGaugeState) == 3) {
    Step();
    ++fill_frames;
  }
  EXPECT_EQ(fill_frames, 58u);
  EXPECT_EQ(Gauge(kGaugeFill), 232u);
  Step();
  EXPECT_EQ(Gauge(kGaugeState), 4u);
  EXPECT_EQ(Gauge(kGaugeFill), 232u);  // no maxima: the fill stays

  SetGauge(kGaugeRequest, 0);
  Step();
  EXPECT_EQ(Gauge(kGaugeState), 5u);
  EXPECT_EQ(Gauge(kGaugeFillVisible), 0u);
  uint32_t out_frames = 0;
  while (Gauge(kGaugeState) == 5) {
    Step();
    ++out_frames;
  }
  EXPECT_EQ(out_frames, 50u);
  EXPECT_EQ(Gauge(kGaugeState), 0u);
  EXPECT_EQ(Gauge(kGaugeVisible), 0u);
  EXPECT_EQ(Gauge(kGaugeSpeed), 50u);
  EXPECT_EQ(DisplayWord(), 2u);
}

TEST_F(SegmentGaugeTest, ShowingFillIsTheShareOfPositiveValues) {
  struct Row {
    int32_t maxima[2], values[2];
    uint32_t fill;
  };
  const Row rows[] = {
      {{232 * 10, 232 * 10}, {232 * 5, 232 * 5}, 116},  // u = 20
      {{232 * 10, 232 * 10}, {232 * 5, -999}, 58},      // negative values count as 0
      {{100, 100}, {50, 50}, 0},                       // u = 0: the fill shows 0
      {{0, 0}, {10, 10}, 232},                         // no maxima: the fill stays
  };
  for (const Row& r : rows) {
    SetGauge(kGaugeState, 4);
    SetGauge(kGaugeFill, 232);
    SetGauge(kGaugeRequest, 1);
    for (uint32_t i = 0; i < 2; ++i) {
      SetGauge(kGaugeMax + 4 * i, static_cast<uint32_t>(r.maxima[i]));
      SetGauge(kGaugeValue + 4 * i, static_cast<uint32_t>(r.values[i]));
    }
    Step();
    EXPECT_EQ(Gauge(kGaugeFill), r.fill) << r.maxima[0] << " " << r.values[1];
  }
}

TEST_F(SegmentGaugeTest, LowMarksAreSetOnceForTrackedSegments) {
  SetGauge(kGaugeState, 1);
  SetGauge(kGaugeMax, 0x4000);
  SetGauge(kGaugeValue, 0x1C00);
  SetGauge(kGaugeMax + 4, 0x4000);
  SetGauge(kGaugeValue + 4, 0x1C01);
  SetGauge(kGaugeValue + 8, 0);  // no maximum: never marked
  Step();
  EXPECT_EQ(Half(kGaugeLow), 1);
  EXPECT_EQ(Half(kGaugeLow + 2), 0);
  EXPECT_EQ(Half(kGaugeLow + 4), 0);
  SetGauge(kGaugeValue, 0x9000);
  Step();
  EXPECT_EQ(Half(kGaugeLow), 1);
}

TEST_F(SegmentGaugeTest, DrawsFrameFillGlowMarksAndEndPiece) {
  SetGauge(kGaugeState, 4);
  SetGauge(kGaugeRequest, 1);
  SetGauge(kGaugeVisible, 1);
  SetGauge(kGaugeFillVisible, 1);
  SetGauge(kGaugeSlide, static_cast<uint32_t>(-4 * kGaugePx - 3));  // y truncates toward zero
  SetGauge(kGaugeGlow, 120);                                    // 128 after the step: the peak
  SetGauge(kGaugeFillFrame, 15);
  // Segments 7, 5 and 2 tracked; u = 2320 / 232 = 10.
  SetGauge(kGaugeMax + 4 * 7, 1000);
  SetGauge(kGaugeValue + 4 * 7, 1000);
  SetGauge(kGaugeMax + 4 * 5, 320);
  SetGauge(kGaugeValue + 4 * 5, 100);
  SetGauge(kGaugeMax + 4 * 2, 1000);
  SetGauge(kGaugeValue + 4 * 2, 0);  // no value: no marks, but its width counts
  SetGauge(kGaugeValue + 4 * 1, 5);  // a value without maximum gets marks at the running x
  Poke<uint16_t>(Addr(sym::GaugeBlock) + kGaugeAlpha + 10, 250);
  Step();
  const int32_t y = 296 * kGaugePx + (-4 * kGaugePx - 3) / 4;
  std::vector<uint32_t> ids;
  for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
  const std::vector<uint32_t> expected = {5204, 5186 + 0, 5202, 124, 17, 124, 17, 5205};
  EXPECT_EQ(ids, expected);
  ASSERT_EQ(drawn_.size(), expected.size());
  EXPECT_EQ(drawn_[0].y, y);
  EXPECT_EQ(Colour(drawn_[0]), 0x404040u);
  EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x0223C000u);
  const int32_t fx = (static_cast<int32_t>(Gauge(kGaugeFill)) - 116) * kGaugePx;
  EXPECT_EQ(drawn_[1].x, fx);
  EXPECT_EQ(drawn_[2].x, fx);
  EXPECT_EQ(drawn_[2].y, 12 * kGaugePx);
  EXPECT_EQ(drawn_[2].layer, 239u);
  // sin at 128 is 1.0 (0x10000): (0x10000 * 16) >> 10 = 1024, at most 63.
  EXPECT_EQ(Header(drawn_[2]), 0x11000000u | 0x02210000u | ((63 + 192) & 255) << 8);
  // Segment 5 at x = 100 (segment 7's width), segment 1 at 100 + 32 + 100.
  EXPECT_EQ(drawn_[3].x, (100 + 4) * kGaugePx);
  EXPECT_EQ(Header(drawn_[3]), 0x11000000u | 0x04000000u | 0x02230000u | 250u << 8);
  EXPECT_EQ(Colour(drawn_[3]), 0x808060u);
  EXPECT_EQ(drawn_[4].x, (100 + 6) * kGaugePx);
  EXPECT_EQ(Colour(drawn_[4]), 0xA09080u);
  EXPECT_EQ(drawn_[5].x, (232 + 4) * kGaugePx);
  EXPECT_EQ(Half(kGaugeAlpha + 10), 252);  // 250 + 4, at most 252
  EXPECT_EQ(Half(kGaugeAlpha + 2), 4);
  EXPECT_EQ(Half(kGaugeAlpha + 14), 0);    // the first segment drawn never gets marks
  EXPECT_EQ(Header(drawn_[7]), 0x11000000u);
  EXPECT_EQ(Flagged(), 7u);
}

TEST_F(SegmentGaugeTest, FillFrameAdvancesEveryThirdFrameAndWraps) {
  SetGauge(kGaugeFillFrame, 15);
  std::vector<uint32_t> frames;
  for (uint32_t f = 0; f < 4; ++f) {
    Step();
    frames.push_back(Gauge(kGaugeFillFrame));
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{0, 0, 0, 1}));
  EXPECT_EQ(Gauge(kGaugeGlow), 32u);
}

TEST_F(SegmentGaugeTest, MissingDrawnSpritesAndDisplayRecordAreSkipped) {
  draw_fails_ = true;
  SetGauge(kGaugeState, 4);
  SetGauge(kGaugeVisible, 1);
  SetGauge(kGaugeFillVisible, 1);
  SetGauge(kGaugeMax, 2320);
  SetGauge(kGaugeValue, 10);
  SetGauge(kGaugeValue + 4, 10);
  Step(0);
  EXPECT_EQ(Flagged(), 0u);
  // Without a display record the gauge still resets and shows.
  SetGauge(kGaugeState, 0);
  Step(0);
  EXPECT_EQ(Gauge(kGaugeState), 1u);
  SetGauge(kGaugeRequest, 1);
  Step(0);
  EXPECT_EQ(Gauge(kGaugeState), 2u);
}

class SegmentGaugeBuilds : public SegmentGaugeTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SegmentGaugeBuilds() : SegmentGaugeTest(*GetParam()) {}
};

// The third character's modules move the gauge's own sprites by 16; the
// first character's normal style and the third character's report in word
// +20 of the display record.
TEST_P(SegmentGaugeBuilds, SpritesAndDisplayWordOfTheBuild) {
  const BuildDescriptor* b = GetParam();
  const bool third = b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild;
  const uint32_t word = third || b == &kSelaNormalBuild ? 20 : 12;
  Step();
  EXPECT_EQ(Peek<uint32_t>(display_ + word), 2u);
  EXPECT_EQ(Peek<uint32_t>(display_ + (word == 12 ? 20 : 12)), 0u);
  SetGauge(kGaugeState, 4);
  SetGauge(kGaugeRequest, 1);
  SetGauge(kGaugeVisible, 1);
  SetGauge(kGaugeFillVisible, 1);
  drawn_.clear();
  Step();
  const uint32_t shift = third ? 16 : 0;
  std::vector<uint32_t> ids;
  for (const DrawnSprite& s : drawn_) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{5204 + shift, 5186 + shift + Gauge(kGaugeFillFrame), 5202 + shift, 5205 + shift}));
}

INSTANTIATE_TEST_SUITE_P(Builds, SegmentGaugeBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
