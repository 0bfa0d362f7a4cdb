#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "generated/module/tests/articulated_fixture.h"

namespace orvane::module {
namespace articulated_arms_tests {

constexpr int32_t kPx = 0x10000;
constexpr int32_t kPointAngle = 40;  // what the angle routine answers

int32_t Whole(int32_t v) { return static_cast<int32_t>(std::trunc(v / 65536.0)); }
int32_t Estimate(int32_t dx, int32_t dy) {
  const int32_t a = std::abs(dx), b = std::abs(dy);
  return std::max(a, b) + std::min(a, b) / 2;
}

class ArticulatedArmsTest : public ArticulatedTest {
 protected:
  ArticulatedArmsTest() {
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& c, uint8_t*) { c.r3 = kPointAngle; });
    Pause(true);  // no layer scroll unless a test asks for it
    for (uint32_t i = 0; i < 2; ++i) {
      Arm(i).move_state = kArmParked;
      Arm(i).aim_hold = 1;
    }
    // Profile 2: reload 5, step 3.
    SetWord(sym::ArmMoveProfileTable, 5, 4);
    SetWord(sym::ArmMoveProfileTable, 3, 5);
  }
};

// The motion pass moves the arm by its heading and speed, scrolls it with
// the body's layer while the game runs, drifts it, and turns its aim by at
// most 4 toward the player (inside 192..320) while it is active and not
// held; the machine pass lets the drift fall by 2.
TEST_F(ArticulatedArmsTest, TheMotionPass) {
  struct Case {
    const char* name;
    uint32_t arm;
    int32_t active, hold, drift;
    bool paused;
    uint32_t aim_answer;
    int32_t aim_after, drift_after;
  };
  const Case cases[] = {
      {"idle arm", 0, 0, 0, 0, true, 300, 250, 0},         {"active, aiming", 0, 1, 0, 5, true, 300, 254, 3},
      {"aim held", 0, 1, 1, 1, false, 300, 250, 0},        {"aim below the half turn", 1, 1, 0, 2, false, 100, 246, 0},
      {"negative drift", 1, 0, 0, -6, false, 300, 250, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BodyArm& a = Arm(k.arm);
    a.x = 20 * kPx;
    a.y = 30 * kPx;
    a.heading = 100;
    a.speed = 3;
    a.drift_speed = k.drift;
    a.drift_heading = 200;
    a.active = k.active;
    a.aim_hold = k.hold;
    a.aim = 250;
    a.move_state = kArmParked;
    Body().layer = 1;
    Pause(k.paused);
    aim_ = k.aim_answer;
    Move();
    int32_t x = 20 * kPx + Sin(100) * 3 + Sin(200) * k.drift;
    if (!k.paused) x += LayerStep(1);
    EXPECT_EQ(a.x.get(), x);
    EXPECT_EQ(a.y.get(), 30 * kPx + Cos(100) * 3 + Cos(200) * k.drift);
    EXPECT_EQ(a.aim.get(), k.aim_after);
    EXPECT_EQ(a.drift_speed.get(), k.drift_after);
  }
}

// An active arm sways its segment's y by cos(phase + 8) x 53.
TEST_F(ArticulatedArmsTest, AnActiveArmSwaysItsSegment) {
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Segment(14 + i).phase = 508;
    Segment(14 + i).sway_y = 77;
    Arm(i).active = static_cast<int32_t>(i == 0);
    Move();
    if (i == 0) {
      EXPECT_EQ(Segment(14).phase.get(), 4);
      EXPECT_EQ(Segment(14).sway_y.get(), 77 + Cos(4) * 53);
    } else {
      EXPECT_EQ(Segment(15).phase.get(), 508);
      EXPECT_EQ(Segment(15).sway_y.get(), 77);
    }
  }
}

// One frame of the arm's movement machine in each state. The arm stands at
// (100, 100) with no speed of its own; its target is given in screen x,
// from which the layer offset (layer 0: 10 pixels) is taken.
TEST_F(ArticulatedArmsTest, TheMovementMachine) {
  constexpr int32_t kOffset = 10 * kPx;
  struct Case {
    const char* name;
    int32_t state;
    int32_t active = 1, curve_mode = 0;
    int32_t target_dx = 0, target_dy = 0;  // from the arm, layer coordinates
    bool zero_target = false;
    int32_t speed = 0, countdown = 3, half = 0, heading = 30;
    // After the frame.
    int32_t state_after;
    int32_t speed_after, countdown_after, half_after, heading_after;
    bool target_at_arm = false, target_at_home = false;
  };
  const Case cases[] = {
      // The distance is taken before a (0, 0) target is moved onto the arm:
      // (-110, -100) pixels away gives 160.
      {.name = "start",
       .state = 0,
       .zero_target = true,
       .state_after = 1,
       .speed_after = 1,
       .countdown_after = 4,
       .half_after = 80 * kPx,
       .heading_after = kPointAngle,
       .target_at_arm = true},
      {.name = "start close by",
       .state = 0,
       .target_dx = 0,
       .target_dy = 5,
       .speed = 0,
       .state_after = 2,
       .speed_after = 1,
       .countdown_after = 4,
       .half_after = 2 * kPx + kPx / 2,
       .heading_after = kPointAngle},
      {.name = "accelerate",
       .state = 1,
       .target_dx = 50,
       .target_dy = 0,
       .countdown = 0,
       .half = 20 * kPx,
       .state_after = 1,
       .speed_after = 3,
       .countdown_after = 5,
       .half_after = 20 * kPx,
       .heading_after = 34},
      {.name = "half way",
       .state = 1,
       .target_dx = 50,
       .target_dy = 0,
       .countdown = 0,
       .half = 50 * kPx,
       .state_after = 2,
       .speed_after = 0,
       .countdown_after = 0,
       .half_after = 50 * kPx,
       .heading_after = 34},
      {.name = "within 8 pixels",
       .state = 1,
       .target_dx = 8,
       .target_dy = 0,
       .countdown = 2,
       .half = 0,
       .state_after = 2,
       .speed_after = 0,
       .countdown_after = 1,
       .half_after = 0,
       .heading_after = 34},
      {.name = "decelerate",
       .state = 2,
       .target_dx = 50,
       .speed = 9,
       .countdown = 0,
       .state_after = 2,
       .speed_after = 6,
       .countdown_after = 5,
       .half_after = 0,
       .heading_after = 30},
      {.name = "speed used up",
       .state = 2,
       .target_dx = 50,
       .speed = 3,
       .countdown = 0,
       .state_after = 3,
       .speed_after = 4,
       .countdown_after = 5,
       .half_after = 0,
       .heading_after = 30},
      {.name = "within 4 pixels",
       .state = 2,
       .target_dx = 3,
       .speed = 9,
       .countdown = 2,
       .state_after = 3,
       .speed_after = 4,
       .countdown_after = 1,
       .half_after = 0,
       .heading_after = 30},
      {.name = "settle",
       .state = 3,
       .target_dx = 60,
       .state_after = 4,
       .speed_after = 0,
       .countdown_after = 3,
       .half_after = 0,
       .heading_after = 34,
       .target_at_arm = true},
      {.name = "hover far",
       .state = 4,
       .target_dx = 17,
       .state_after = 4,
       .speed_after = 0,
       .countdown_after = 3,
       .half_after = 0,
       .heading_after = 34},
      {.name = "hover near",
       .state = 4,
       .target_dx = 16,
       .state_after = 4,
       .speed_after = 0,
       .countdown_after = 3,
       .half_after = 0,
       .heading_after = 34,
       .target_at_home = true},
      {.name = "parked",
       .state = 7,
       .target_dx = 50,
       .state_after = 7,
       .speed_after = 0,
       .countdown_after = 3,
       .half_after = 0,
       .heading_after = 30},
      {.name = "negative state",
       .state = -1,
       .target_dx = 50,
       .state_after = -1,
       .speed_after = 0,
       .countdown_after = 3,
       .half_after = 0,
       .heading_after = 30},
      {.name = "idle arm",
       .state = 1,
       .active = 0,
       .target_dx = 50,
       .state_after = 1,
       .speed_after = 0,
       .countdown_after = 3,
       .half_after = 0,
       .heading_after = 30},
      {.name = "idle arm with a curve",
       .state = 1,
       .active = 0,
       .curve_mode = 2,
       .target_dx = 50,
       .countdown = 0,
       .half = 20 * kPx,
       .state_after = 1,
       .speed_after = 3,
       .countdown_after = 5,
       .half_after = 20 * kPx,
       .heading_after = 34},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BodyArm& a = Arm(0);
    a.x = 100 * kPx;
    a.y = 100 * kPx;
    a.heading = k.heading;
    a.speed = k.speed;
    a.active = k.active;
    a.curve_mode = k.curve_mode;
    a.move_state = k.state;
    a.profile = 2;
    a.countdown = k.countdown;
    a.countdown_reload = 5;
    a.speed_step = 3;
    a.half_distance = k.half;
    a.home_x = 7 * kPx;
    a.home_y = 9 * kPx;
    // Where the arm's own motion takes it before the machine runs.
    const int32_t start_x = 100 * kPx + Sin(k.heading) * k.speed, start_y = 100 * kPx + Cos(k.heading) * k.speed;
    a.target_x = k.zero_target ? 0 : start_x + k.target_dx * kPx + kOffset;
    a.target_y = k.zero_target ? 0 : start_y + k.target_dy * kPx;
    Move();
    EXPECT_EQ(a.move_state.get(), k.state_after);
    EXPECT_EQ(a.speed.get(), k.speed_after);
    EXPECT_EQ(a.countdown.get(), k.countdown_after);
    EXPECT_EQ(a.half_distance.get(), k.half_after);
    EXPECT_EQ(a.heading.get(), k.heading_after);
    if (k.target_at_arm) {
      EXPECT_EQ(a.target_x.get(), start_x);
      EXPECT_EQ(a.target_y.get(), start_y);
    }
    if (k.target_at_home) {
      EXPECT_EQ(a.target_x.get(), 7 * kPx);
      EXPECT_EQ(a.target_y.get(), 9 * kPx);
    }
    if (k.state == 3) {
      EXPECT_EQ(a.home_x.get(), start_x);
      EXPECT_EQ(a.home_y.get(), start_y);
    }
  }
}

// Attaching keeps the arm's offset from its anchor part; attached, the arm
// follows the part at the scaled offset (x scaled after the division by
// 128, y before it).
TEST_F(ArticulatedArmsTest, AttachedArmsFollowTheirAnchor) {
  BodyArm& a = Arm(1);
  BodyPart& p = Body().part[10];
  a.active = 1;
  a.x = 50 * kPx + 3;
  a.y = 40 * kPx;
  a.anchor_dx = 2 * kPx;
  a.anchor_dy = -kPx;
  p.x = 10 * kPx;
  p.y = 20 * kPx;
  a.attach_scale = 128;
  a.move_state = kArmAttach;
  Move();
  EXPECT_EQ(a.move_state.get(), kArmAttached);
  EXPECT_EQ(a.attached_dx.get(), 38 * kPx + 3);
  EXPECT_EQ(a.attached_dy.get(), 21 * kPx);
  EXPECT_EQ(a.x.get(), 128 * ((38 * kPx + 3) / 128) + 2 * kPx + 10 * kPx);
  EXPECT_EQ(a.y.get(), 40 * kPx);

  a.attach_scale = 64;
  a.attached_dx = -255;
  a.attached_dy = -255;
  p.x = 0;
  p.y = 0;
  Move();
  EXPECT_EQ(a.x.get(), 64 * (-255 / 128) + 2 * kPx);
  EXPECT_EQ(a.y.get(), -kPx + (64 * -255) / 128);
}

// The curve through the anchor, two control points and the arm's end, in
// every curve mode, against the points worked out here.
class ArmCurveTest : public ArticulatedArmsTest {
 protected:
  struct Point {
    int32_t x, y;
  };
  ArmCurveTest() {
    BodyArm& a = Arm(0);
    a.active = 1;
    a.curve = 1;
    a.x = 200 * kPx;
    a.y = 120 * kPx;
    a.anchor_dx = 2 * kPx + kPx / 2;
    a.anchor_dy = -(kPx + kPx / 2);
    a.aim = 300;
    Body().part[9].x = 100 * kPx;
    Body().part[9].y = 100 * kPx;
    // The end bobs with the segment's state of five frames ago.
    for (uint32_t age = 0; age < 6; ++age) Segment(14, age).sway_y = 12 * kPx;
    SetWord(sym::ArmBaseAngleTable, 64, 0);
    SetWord(sym::ArmDisplayOffset, 3, 0);
    SetWord(sym::ArmDisplayOffset, static_cast<uint32_t>(-4), 1);
  }
  // The anchor (102.5, 98.5) and the end, 12.0 / 5 below the arm, in whole
  // pixels.
  Point A() { return {102, 98}; }
  Point E() { return {200, 122}; }
  int32_t D() { return Estimate(E().x - A().x, E().y - A().y); }
  static Point Off(int32_t sin, int32_t cos, int32_t length) {
    return {static_cast<int32_t>(int64_t{length} * sin / 65536), static_cast<int32_t>(int64_t{length} * cos / 65536)};
  }
  Point Ideal(int32_t mode, uint32_t j) {
    if (mode == 0) {
      const Point base = j == 0 ? A() : E();
      const int32_t angle = j == 0 ? 64 : 300 - 256;
      const Point o = Off(Sin(angle), Cos(angle), 8 * D());
      return {base.x + o.x, base.y + o.y};
    }
    const Point base = j == 0 ? A() : E();
    const int32_t angle = j == 0 ? kPointAngle : kPointAngle - 256;
    const Point o = Off(Sin(angle), Cos(angle), 16 * D() / 3);
    return {base.x + o.x, base.y + o.y};
  }
  uint32_t Trail(uint32_t t, uint32_t pair, uint32_t coord) { return Arm(0).trail[t].point[pair][coord].get(); }
};

TEST_F(ArmCurveTest, EveryCurveMode) {
  struct Case {
    int32_t mode;
    bool snapped;  // the control points start at mode 0's ideal points
    int32_t mode_after;
  };
  // Modes past 2 follow mode 2's rule.
  const Case cases[] = {{0, false, 0}, {1, true, 2}, {2, false, 2}, {3, false, 3}, {-4, false, -4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    BodyArm& a = Arm(0);
    a.curve_mode = k.mode;
    a.move_state = kArmParked;
    a.settled[0] = 0;
    a.settled[1] = 0;
    for (uint32_t j = 0; j < 2; ++j) {
      a.control[j][0] = 5 * kPx;
      a.control[j][1] = 6 * kPx;
    }
    for (auto& t : a.trail) std::memset(&t, 0, sizeof(t));
    ClearCalls();
    Move();
    EXPECT_EQ(a.curve_mode.get(), k.mode_after);
    // The direction from the anchor to the end, then from each control
    // point to its ideal point (the fourth is the movement machine's).
    const auto angles = CallsOf(sym::AngleStep);
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_EQ(static_cast<int32_t>(angles[0].r[0]), E().x * kPx);
    EXPECT_EQ(static_cast<int32_t>(angles[0].r[1]), E().y * kPx);
    EXPECT_EQ(static_cast<int32_t>(angles[0].r[2]), A().x * kPx);
    EXPECT_EQ(static_cast<int32_t>(angles[0].r[3]), A().y * kPx);
    for (uint32_t j = 0; j < 2; ++j) {
      const Point ideal = Ideal(k.mode == 0 ? 0 : 2, j);
      EXPECT_EQ(static_cast<int32_t>(angles[1 + j].r[0]), ideal.x * kPx) << j;
      EXPECT_EQ(static_cast<int32_t>(angles[1 + j].r[1]), ideal.y * kPx) << j;
    }
    EXPECT_EQ(a.reach.get(), 30);
    for (uint32_t j = 0; j < 2; ++j) {
      SCOPED_TRACE(j);
      const Point start = k.snapped ? Ideal(0, j) : Point{5, 6};
      const int32_t cx = start.x * kPx + Sin(kPointAngle) * 96;
      const int32_t cy = start.y * kPx + Cos(kPointAngle) * 96;
      EXPECT_EQ(a.control[j][0].get(), cx);
      EXPECT_EQ(a.control[j][1].get(), cy);
      EXPECT_EQ(a.settled[j].get(), 0);
      EXPECT_EQ(Trail(1 + j, 0, 0), static_cast<uint32_t>(Whole(cx) + 3));
      EXPECT_EQ(Trail(1 + j, 0, 1), static_cast<uint32_t>(Whole(cy) - 4));
    }
    EXPECT_EQ(Trail(0, 0, 0), static_cast<uint32_t>(A().x + 3));
    EXPECT_EQ(Trail(0, 0, 1), static_cast<uint32_t>(A().y - 4));
    EXPECT_EQ(Trail(3, 0, 0), static_cast<uint32_t>(E().x + 3));
    EXPECT_EQ(Trail(3, 0, 1), static_cast<uint32_t>(E().y - 4));
  }
}

// Whole pixels and the end's bob divide toward zero: a sway of -12.0 and a
// little puts the end 2 pixels up, not 3.
TEST_F(ArmCurveTest, NegativeValuesDivideTowardZero) {
  BodyArm& a = Arm(0);
  a.curve_mode = 2;
  a.move_state = kArmParked;
  a.y = -(120 * kPx) - 5;
  for (uint32_t age = 0; age < 6; ++age) Segment(14, age).sway_y = -(12 * kPx) - 3;
  Move();
  EXPECT_EQ(static_cast<int32_t>(Trail(3, 0, 0)), 200 + 3);
  EXPECT_EQ(static_cast<int32_t>(Trail(3, 0, 1)), -120 - 2 - 4);
}

// A control point within 2 pixels of its ideal point stops and, while the
// arm is active, settles; a settled point lies on its ideal point.
TEST_F(ArmCurveTest, ControlPointsSettle) {
  for (const int32_t active : {1, 0}) {
    SCOPED_TRACE(active);
    BodyArm& a = Arm(0);
    a.active = active;
    a.curve_mode = 2;
    a.move_state = kArmParked;
    a.settled[0] = 0;
    a.settled[1] = 1;
    const Point p1 = Ideal(2, 0);
    a.control[0][0] = (p1.x + 2) * kPx + kPx / 2;
    a.control[0][1] = (p1.y - 1) * kPx;
    a.control[1][0] = 0;
    a.control[1][1] = 0;
    Move();
    EXPECT_EQ(a.control[0][0].get(), (p1.x + 2) * kPx + kPx / 2);
    EXPECT_EQ(a.settled[0].get(), active);
    EXPECT_EQ(Trail(1, 0, 0), static_cast<uint32_t>(p1.x + 2 + 3));
    EXPECT_EQ(a.control[1][0].get(), 0);
    EXPECT_EQ(Trail(2, 0, 0), static_cast<uint32_t>(Ideal(2, 1).x + 3));
  }
}

// A trail's first point fills its pairs 0 to 4; later points push the older
// ones back, scrolled with the layer while the game runs. A point at (0, 0)
// after the display offset starts its trail afresh every frame.
TEST_F(ArmCurveTest, TrailsKeepSixFrames) {
  BodyArm& a = Arm(0);
  a.curve_mode = 2;
  a.move_state = kArmParked;
  a.settled[0] = 1;
  a.settled[1] = 1;
  a.trail[0].point[5][0] = 99;
  a.trail[0].point[5][1] = 98;
  Move();
  for (uint32_t pair = 0; pair < 5; ++pair) EXPECT_EQ(Trail(0, pair, 0), 105u) << pair;
  EXPECT_EQ(Trail(0, 5, 0), 99u);
  EXPECT_EQ(Trail(0, 5, 1), 98u);

  Pause(false);
  Body().layer = 3;
  SetGameWord(208 + 12, static_cast<uint32_t>(-3 * kPx - 5));  // whole step -3
  a.x = a.x.get() + 7 * kPx;
  Move();
  const int32_t moved = Whole(a.x) - 200;
  EXPECT_EQ(Trail(3, 0, 0), static_cast<uint32_t>(E().x + moved + 3));
  for (uint32_t pair = 1; pair < 6; ++pair) EXPECT_EQ(Trail(3, pair, 0), static_cast<uint32_t>(E().x + 3 - 3)) << pair;
  EXPECT_EQ(Trail(3, 1, 1), static_cast<uint32_t>(E().y - 4));

  // The anchor at (-3, 4) lands on (0, 0).
  Pause(true);
  Body().part[9].x = -3 * kPx - a.anchor_dx.get();
  Body().part[9].y = 4 * kPx - a.anchor_dy.get();
  Move();
  EXPECT_EQ(Trail(0, 0, 0), 0u);
  EXPECT_EQ(Trail(0, 1, 0), 105u);
  for (int frame = 0; frame < 2; ++frame) {
    Move();
    for (uint32_t pair = 0; pair < 5; ++pair) EXPECT_EQ(Trail(0, pair, 0), 0u) << pair;
    EXPECT_EQ(Trail(0, 5, 0), 102u);
  }
}

// The five operations that steer an arm from outside the step.
TEST_F(ArticulatedArmsTest, ArmOperations) {
  BodyArm& a = Arm(1);
  a.aim_hold = 1;
  Call(sym::ArmReleaseAim, object_, 1u);
  EXPECT_EQ(a.aim_hold.get(), 0);
  Call(sym::ArmHoldAim, object_, 1u, 123u);
  EXPECT_EQ(a.aim_hold.get(), 1);
  EXPECT_EQ(a.aim.get(), 123);

  a.x = 11 * kPx;
  a.y = -12 * kPx;
  const uint32_t out = Alloc(8);
  Call(sym::ArmGetPosition, object_, 1u, out);
  EXPECT_EQ(Peek<int32_t>(out), 11 * kPx);
  EXPECT_EQ(Peek<int32_t>(out + 4), -12 * kPx);

  const uint32_t at = Words({static_cast<uint32_t>(40 * kPx), static_cast<uint32_t>(50 * kPx)});
  a.move_state = kArmHover;
  Call(sym::ArmPlace, object_, 1u, at);
  EXPECT_EQ(a.x.get(), 40 * kPx);
  EXPECT_EQ(a.y.get(), 50 * kPx);
  EXPECT_EQ(a.move_state.get(), kArmParked);

  Call(sym::ArmMoveTo, object_, 1u, static_cast<uint32_t>(-5 * kPx), static_cast<uint32_t>(6 * kPx), 9u);
  EXPECT_EQ(a.target_x.get(), -5 * kPx);
  EXPECT_EQ(a.target_y.get(), 6 * kPx);
  EXPECT_EQ(a.speed.get(), 9);
  EXPECT_EQ(a.profile.get(), 4);
  EXPECT_EQ(a.move_state.get(), kArmStart);
  EXPECT_EQ(Arm(0).move_state.get(), kArmParked);
}

}  // namespace articulated_arms_tests
}  // namespace orvane::module
