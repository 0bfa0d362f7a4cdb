#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/articulated_fixture.h"

namespace orvane::module {
namespace articulated_frame_tests {

int32_t Trunc(int64_t v, int64_t d) { return static_cast<int32_t>(v / d); }

class ArticulatedFrameTest : public ArticulatedTest {
 protected:
  explicit ArticulatedFrameTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ArticulatedTest(build) {
    // Both arms idle and parked, so that only the body moves.
    for (uint32_t i = 0; i < 2; ++i) Arm(i).move_state = kArmParked;
    Pause(false);
  }
};

// The body moves along its heading, drifts, and scrolls with its layer
// unless the game is paused; the landing step sees the body each frame.
TEST_F(ArticulatedFrameTest, TheBodyMovesDriftsAndScrolls) {
  struct Case {
    const char* name;
    int32_t heading, speed, drift, drift_heading, layer;
    bool paused;
  };
  const Case cases[] = {
      {"heading only", 64, 16, 0, 0, 0, false},
      {"heading masked", 64 + 512 * 3, -5, 0, 0, 1, false},
      {"with a drift", 128, 2, 30, 300, 2, false},
      {"paused", 300, 7, 3, 20, 3, true},
      // The layer word is held to the four layers of the game block.
      {"layer past the last", 0, 1, 0, 0, 9, false},
      {"negative layer", 0, 1, 0, 0, -2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ArticulatedBody& b = Body();
    b.x = 100 * kPx;
    b.y = 50 * kPx;
    b.heading = k.heading;
    b.speed = k.speed;
    b.drift_speed = k.drift;
    b.drift_heading = k.drift_heading;
    b.layer = k.layer;
    Pause(k.paused);
    ClearCalls();
    EXPECT_EQ(Move(), 1u);
    const int32_t layer = std::clamp(k.layer, 0, 3);
    int32_t x = 100 * kPx + Sin(k.heading) * k.speed + Sin(k.drift_heading) * k.drift;
    const int32_t y = 50 * kPx + Cos(k.heading) * k.speed + Cos(k.drift_heading) * k.drift;
    if (!k.paused) x += LayerStep(static_cast<uint32_t>(layer));
    EXPECT_EQ(b.x.get(), x);
    EXPECT_EQ(b.y.get(), y);
    EXPECT_EQ(b.drift_speed.get(), k.drift > 0 ? k.drift - 1 : 0);
    const auto landing = CallsOf(sym::StepBodyLanding);
    ASSERT_EQ(landing.size(), 1u);
    EXPECT_EQ(landing[0].r[0], work_);
  }
}

// A drift of 48 carries the body for 48 frames, the last one at speed 1; a
// negative drift is cleared after one frame without moving it.
TEST_F(ArticulatedFrameTest, TheDriftRunsOut) {
  ArticulatedBody& b = Body();
  b.drift_heading = 0;  // straight down
  b.drift_speed = 48;
  std::vector<int32_t> steps;
  for (int frame = 0; frame < 50; ++frame) {
    const int32_t y = b.y;
    Move();
    steps.push_back((b.y.get() - y) / Cos(0));
  }
  for (int frame = 0; frame < 48; ++frame) EXPECT_EQ(steps[frame], 48 - frame) << frame;
  EXPECT_EQ(steps[48], 0);
  EXPECT_EQ(b.drift_speed.get(), 0);

  b.drift_speed = -7;
  b.y = 0;
  Move();
  EXPECT_EQ(b.drift_speed.get(), 0);
  EXPECT_EQ(b.y.get(), Cos(0) * -7);
}

// Each segment's history moves one frame back; entry 1 is entry 0 as it was
// before this frame's sways.
TEST_F(ArticulatedFrameTest, SegmentHistoriesMoveBack) {
  for (uint32_t k = 0; k < 20; ++k) {
    for (uint32_t e = 0; e < 6; ++e) {
      uint8_t* entry = HostOf(work_ + 872 + 288 * k + 48 * e);
      for (uint32_t n = 0; n < 48; ++n) entry[n] = static_cast<uint8_t>(k * 7 + e * 48 + n);
    }
  }
  std::vector<uint8_t> before(20 * 288);
  std::memcpy(before.data(), HostOf(work_ + 872), before.size());
  Move();
  for (uint32_t k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    for (uint32_t e = 1; e < 6; ++e) {
      EXPECT_EQ(std::memcmp(HostOf(work_ + 872 + 288 * k + 48 * e), &before[288 * k + 48 * (e - 1)], 48), 0) << e;
    }
  }
}

// The front segments step their phase by 8 and add their sways with the
// new phase; segments 16 to 18 are set outright.
TEST_F(ArticulatedFrameTest, SegmentsSway) {
  struct Sway {
    uint32_t segment;
    int32_t x_sign, x_amp, x_div, y_amp, y_div;
  };
  const Sway sways[] = {
      {0, 0, 0, 1, 52, 1},    {1, 0, 0, 1, 52, 1},     {2, 0, 0, 1, 48, 1},   {3, 0, 0, 1, 48, 1},
      {4, 0, 0, 1, 44, 1},    {5, 0, 0, 1, 44, 1},     {6, 1, 50, 2, 50, 1},  {7, -1, 50, 4, 50, 2},
      {8, 1, 46, 2, 46, 1},   {9, -1, 46, 4, 46, 2},   {10, 1, 47, 2, 47, 1}, {11, -1, 47, 2, 47, 1},
      {12, 1, 104, 3, 52, 1}, {13, -1, 104, 3, 52, 1},
  };
  for (const Sway& s : sways) {
    Segment(s.segment).phase = static_cast<int32_t>(500 + s.segment * 3);  // wraps past 511 for most
    Segment(s.segment).sway_x = 1000;
    Segment(s.segment).sway_y = -2000;
  }
  Body().part[5].phase = -77;
  Segment(17).phase = 90;
  Body().part[2].angle = 200;
  Segment(19).sway_x = 4321;
  Move();
  for (const Sway& s : sways) {
    SCOPED_TRACE(s.segment);
    const int32_t phase = static_cast<int32_t>((500 + s.segment * 3 + 8) % 512);
    EXPECT_EQ(Segment(s.segment).phase.get(), phase);
    EXPECT_EQ(Segment(s.segment).sway_x.get(), 1000 + s.x_sign * Trunc(int64_t{Sin(phase)} * s.x_amp, s.x_div));
    EXPECT_EQ(Segment(s.segment).sway_y.get(), -2000 + Trunc(int64_t{Cos(phase)} * s.y_amp, s.y_div));
  }
  EXPECT_EQ(Segment(16).sway_x.get(), Sin(-77) * 832);
  EXPECT_EQ(Segment(17).phase.get(), 90);
  EXPECT_EQ(Segment(17).sway_y.get(), Sin(90) * 7680);
  EXPECT_EQ(Segment(18).sway_x.get(), Sin(200) * 5120);
  EXPECT_EQ(Segment(18).sway_y.get(), Cos(200) * 5120 + 320 * kPx);
  EXPECT_EQ(Segment(19).sway_x.get(), 4321);

  Body().segment17_large_sway = 1;
  Move();
  EXPECT_EQ(Segment(17).sway_y.get(), Sin(90) * 16640);
}

// The tracking part turns toward the player by at most 2 units, aiming only
// inside 192..320; an index outside the eleven parts is held to the nearest.
TEST_F(ArticulatedFrameTest, TheTrackingPartFollowsThePlayer) {
  struct Case {
    const char* name;
    int32_t index;
    uint32_t part;
    int32_t angle, hold;
    uint32_t aim;
    int32_t expected;
  };
  const Case cases[] = {
      {"turns by two", 3, 3, 250, 0, 300, 252},
      {"reaches the aim", 3, 3, 299, 0, 300, 300},
      {"aim held up to 320", 4, 4, 319, 0, 400, 320},
      {"aim held down to 192", 4, 4, 193, 0, 100, 192},
      {"turns down the short way", 7, 7, 300, 0, 100, 298},
      {"held part", 1, 1, 250, 1, 300, 250},
      {"index past the parts", 11, 10, 250, 0, 300, 252},
      {"negative index", -1, 0, 250, 0, 300, 252},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BodyPart& p = Body().part[k.part];
    p.angle = k.angle;
    p.aim_hold = k.hold;
    p.x = 40 * kPx;
    p.y = 70 * kPx;
    SetWord(sym::BodyTrackingPartIndex, static_cast<uint32_t>(k.index));
    aim_ = k.aim;
    ClearCalls();
    Move();
    EXPECT_EQ(p.angle.get(), k.expected);
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    ASSERT_EQ(aims.size(), k.hold ? 0u : 1u);
    if (!k.hold) {
      EXPECT_EQ(aims[0].r[0], object_);
      EXPECT_EQ(aims[0].r[1], 40u * kPx);
      EXPECT_EQ(aims[0].r[2], 70u * kPx);
    }
  }
}

// Part 2 sits at its anchor and, in mode 3, turns toward the target angle
// at the turn rate.
TEST_F(ArticulatedFrameTest, PartTwoFollowsItsAnchorAndTurns) {
  struct Case {
    int32_t mode, angle, target, rate, expected;
  };
  const Case cases[] = {{3, 100, 140, 6, 106}, {3, 100, 103, 6, 103}, {3, 100, 60, 6, 94},
                        {3, 100, 100, 6, 100}, {2, 100, 140, 6, 100}, {3, 500, 4, 10, 510}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    BodyPart& p = Body().part[2];
    p.mode = k.mode;
    p.angle = k.angle;
    Body().part2_target_angle = k.target;
    Body().part2_turn_rate = k.rate;
    Body().part2_anchor_x = 12 * kPx;
    Body().part2_anchor_y = -3 * kPx;
    Move();
    EXPECT_EQ(p.angle.get(), k.expected);
    EXPECT_EQ(p.x.get(), 12 * kPx);
    EXPECT_EQ(p.y.get(), -3 * kPx);
  }
}

// The phases of parts 5 and 6 advance by the rate, their remainder by 512
// keeping the sign of the sum.
TEST_F(ArticulatedFrameTest, PartPhasesWrapByTheirRemainder) {
  struct Case {
    int32_t phase, rate, expected;
  };
  const Case cases[] = {{500, 15, 3}, {5, -15, -10},  {-500, -15, -3},   {511, 1, 0},
                        {0, -512, 0}, {-10, 600, 78}, {0x7FFFFFFF, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.phase);
    Body().part_phase_rate = k.rate;
    Body().part[5].phase = k.phase;
    Body().part[6].phase = k.phase;
    Move();
    EXPECT_EQ(Body().part[5].phase.get(), k.expected);
    EXPECT_EQ(Body().part[6].phase.get(), k.expected);
  }
}

// The layer steps lie at +208 in the first character's modules and at +204
// in the others.
class ArticulatedFrameBuildTest : public ArticulatedFrameTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ArticulatedFrameBuildTest() : ArticulatedFrameTest(*GetParam()) {}
};

TEST_P(ArticulatedFrameBuildTest, TheLayerStepOfTheModule) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t steps;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 208},   {&kSelaNormalBuild, 208},     {&kTamoRuzareraBuild, 204},
      {&kTamoNormalBuild, 204},     {&kAmbrelRuzareraBuild, 204}, {&kAmbrelNormalBuild, 204},
      {&kVostikRuzareraBuild, 204}, {&kVostikNormalBuild, 204},
  };
  const Row& row = LibraryRow(rows, GetParam());
  for (uint32_t offset = 200; offset < 240; offset += 4) SetGameWord(offset, 0);
  SetGameWord(row.steps + 8, 0x23000);
  Body().layer = 2;
  Body().x = 0;
  Move();
  EXPECT_EQ(Body().x.get(), 0x23000);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ArticulatedFrameBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace articulated_frame_tests
}  // namespace orvane::module
