// The articulated enemy's two arms. Each arm is a point with its own motion
// (heading, speed, drift and a small state machine that travels to a
// target, settles and hovers, or stays attached to the body at a scaled
// offset) that aims at the player; a curve through four points joins it to
// its anchor on the body: the anchor, two control points that chase their
// ideal places, and the arm's end. The four points of each frame are kept
// six deep for drawing.
//
// Sections: [motion pass] [curve] [machine pass] [operations]
#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/articulated_body.h"

namespace orvane::module {
namespace articulated {
namespace arm_steps {

constexpr uint32_t kAnchorPart = 9;   // arm i hangs from part 9 + i
constexpr uint32_t kBobSegment = 14;  // and bobs with segment 14 + i
constexpr int32_t kArmAimTurn = 4;
constexpr int32_t kArmDriftDecay = 2;
constexpr int32_t kArmSwayPhaseStep = 8, kArmSway = 53;
constexpr int32_t kEndBobDivisor = 5;
constexpr int32_t kMaxReach = 30;
constexpr int32_t kControlStep = 96;
constexpr int32_t kSettledWithin = 2;  // pixels
constexpr int32_t kMoveProfile = 4;    // the profile of a move the enemy asks for
constexpr int32_t kArmTurn = 4;
constexpr int32_t kSlowDownWithin = 0x80000, kStopWithin = 0x40000, kHoverWithin = 0x100000;
constexpr int32_t kHoverSpeed = 4;
constexpr int32_t kAttachUnit = 128;

enum CurveMode : int32_t { kCurveChase = 0, kCurveSnap = 1, kCurveFollow = 2 };

struct Point {
  int32_t x, y;
};

Point operator+(Point a, Point b) { return {AddWrap(a.x, b.x), AddWrap(a.y, b.y)}; }

int32_t Fixed(int32_t whole) { return MulWrap(whole, kUnit); }

// An offset of length L along angle a, in whole pixels.
Point Offset(const GuestContext& c, int32_t a, int32_t length) {
  return {MulWrap(length, SinOf(c, a)) / kUnit, MulWrap(length, CosOf(c, a)) / kUnit};
}

// One of the arm-move profiles: the countdown reload and the speed step.
struct MoveProfile {
  int32_t reload, step;
};
MoveProfile ArmProfile(const GuestContext& c, int32_t profile) {
  const auto row = static_cast<uint32_t>(profile) * 2;
  return {static_cast<int32_t>(Word(c, sym::ArmMoveProfileTable, row).get()),
          static_cast<int32_t>(Word(c, sym::ArmMoveProfileTable, row + 1).get())};
}

// ---- [curve] ----------------------------------------------------------------

// Lets control point j chase its ideal place p; gives the point the curve
// goes through this frame.
Point ChaseControlPoint(GuestContext& c, BodyArm& arm, uint32_t j, Point p) {
  if (arm.settled[j].get() != 0) return p;
  be<int32_t>(&control)[2] = arm.control[j];
  const int32_t phi = PointAngle(c, Fixed(p.x), Fixed(p.y), control[0], control[1]);
  const int32_t d = EstimatedDistance(p.x, p.y, Whole(control[0]), Whole(control[1]));
  if (d > kSettledWithin) {
    control[0] = AddWrap(control[0], MulWrap(SinOf(c, phi), kControlStep));
    control[1] = AddWrap(control[1], MulWrap(CosOf(c, phi), kControlStep));
  } else if (arm.active.get() == 1) {
    arm.settled[j] = 1;
  }
  return {Whole(control[0]), Whole(control[1])};
}

// Records this frame's point of a trail. A trail whose newest point is
// (0, 0) starts afresh: five copies of the point. Otherwise the older points
// move one place back, scrolling with the layer while the game runs.
void RecordPoint(GuestContext& c, const ArticulatedBody& body, ArmPointTrail& trail, uint32_t i, Point at) {
  const Point v = at + Point{static_cast<int32_t>(Word(c, sym::ArmDisplayOffset, 2 * i).get()),
                             static_cast<int32_t>(Word(c, sym::ArmDisplayOffset, 2 * i + 1).get())};
  if (trail.point[0][0].get() == 0 && trail.point[0][1].get() == 0) {
    for (uint32_t k = 0; k < ArmPointTrail::kDepth - 1; ++k) {
      trail.point[k][0] = v.x;
      trail.point[k][1] = v.y;
    }
    return;
  }
  const bool scrolls = !ModulePaused(c);
  const int32_t step = Whole(LayerStep(c, body));
  for (uint32_t k = ArmPointTrail::kDepth - 1; k > 0; --k) {
    trail.point[k][0] = scrolls ? AddWrap(trail.point[k - 1][0], step) : trail.point[k - 1][0].get();
    trail.point[k][1] = trail.point[k - 1][1].get();
  }
  trail.point[0][0] = v.x;
  trail.point[0][1] = v.y;
}

void StepCurve(GuestContext& c, ArticulatedBody& body, uint32_t i) {
  BodyArm& arm = body.arm[i];
  const BodyPart& p = body.part[kAnchorPart + i];
  const int32_t bob = body.segment[kBobSegment + i].entry[SegmentHistory::kDepth - 1].sway_y;
  const Point a{Whole(AddWrap(p.x, arm.anchor_dx)), Whole(AddWrap(p.y, arm.anchor_dy))};
  const Point e{Whole(arm.x), AddWrap(Whole(arm.y), Whole(bob / kEndBobDivisor))};

  const int32_t theta = PointAngle(c, Fixed(e.x), Fixed(e.y), Fixed(a.x), Fixed(a.y));
  const int32_t d = EstimatedDistance(e.x, e.y, a.x, a.y);
  arm.reach = std::min(d / 2, kMaxReach);

  Point p1{}, p2{};
  const int32_t mode = arm.curve_mode;
  if (mode == kCurveChase || mode == kCurveSnap) {
    const int32_t length = MulWrap(8, d);
    p1 = a + Offset(c, static_cast<int32_t>(Word(c, sym::ArmBaseAngleTable, i).get()), length);
    p2 = e + Offset(c, SubWrap(arm.aim, 256), length);
  }
  if (mode == kCurveSnap) {
    arm.control[0][0] = Fixed(p1.x);
    arm.control[0][1] = Fixed(p1.y);
    arm.control[1][0] = Fixed(p2.x);
    arm.control[1][1] = Fixed(p2.y);
    arm.settled[0] = 0;
    arm.settled[1] = 0;
    arm.curve_mode = kCurveFollow;
  }
  // Modes past 2 have no points of their own: they follow the curve as
  // mode 2 does rather than leave the points unset.
  if (arm.curve_mode.get() != kCurveChase) {
    const int32_t length = MulWrap(16, d) / 3;
    p1 = a + Offset(c, theta, length);
    p2 = e + Offset(c, SubWrap(theta, 256), length);
  }

  p1 = ChaseControlPoint(c, arm, 0, p1);
  p2 = ChaseControlPoint(c, arm, 1, p2);

  const Point points[BodyArm::kTrails] = {a, p1, p2, e};
  for (uint32_t k = 0; k < BodyArm::kTrails; ++k) RecordPoint(c, body, arm.trail[k], i, points[k]);
}

// ---- [machine pass] ---------------------------------------------------------

void RunMoveMachine(GuestContext& c, ArticulatedBody& body, uint32_t i) {
  BodyArm& arm = body.arm[i];
  const BodyPart& p = body.part[kAnchorPart + i];
  const int32_t tx = SubWrap(arm.target_x, LayerOffset(c, body));
  const int32_t ty = arm.target_y;
  const int32_t d = EstimatedDistance(tx, ty, arm.x, arm.y);
  const int32_t g = PointAngle(c, tx, ty, arm.x, arm.y);

  switch (static_cast<uint32_t>(arm.move_state.get())) {
    case kArmStart: {
      if (arm.target_x.get() == 0 && arm.target_y.get() == 0) {
        arm.target_x = arm.x.get();
        arm.target_y = arm.y.get();
      }
      const MoveProfile e = ArmProfile(c, arm.profile);
      arm.countdown = e.reload;
      arm.countdown_reload = e.reload;
      arm.speed_step = e.step;
      if (arm.speed.get() == 0) arm.speed = 1;
      arm.half_distance = d / 2;
      arm.heading = g;
      arm.move_state = kArmAccelerate;
      [[fallthrough]];
    }
    case kArmAccelerate:
      arm.heading = TurnToward(g, arm.heading, kArmTurn);
      if (d <= arm.half_distance.get()) {
        arm.move_state = kArmDecelerate;
        break;
      }
      if (CountDown(arm.countdown, arm.countdown_reload)) arm.speed = AddWrap(arm.speed, arm.speed_step);
      if (d <= kSlowDownWithin) arm.move_state = kArmDecelerate;
      break;
    case kArmDecelerate:
      if (CountDown(arm.countdown, arm.countdown_reload)) arm.speed = SubWrap(arm.speed, arm.speed_step);
      if (arm.speed.get() <= 0 || d < kStopWithin) {
        arm.move_state = kArmSettle;
        arm.speed = kHoverSpeed;
      }
      break;
    case kArmSettle:
      arm.home_x = arm.x.get();
      arm.home_y = arm.y.get();
      arm.target_x = arm.x.get();
      arm.target_y = arm.y.get();
      arm.move_state = kArmHover;
      [[fallthrough]];
    case kArmHover:
      arm.heading = TurnToward(g, arm.heading, kArmTurn);
      if (d <= kHoverWithin) {
        arm.target_x = arm.home_x.get();
        arm.target_y = arm.home_y.get();
      }
      break;
    case kArmAttach:
      arm.attached_dx = SubWrap(SubWrap(arm.x, arm.anchor_dx), p.x);
      arm.attached_dy = SubWrap(SubWrap(arm.y, arm.anchor_dy), p.y);
      arm.move_state = kArmAttached;
      [[fallthrough]];
    case kArmAttached:
      arm.x = AddWrap(AddWrap(MulWrap(arm.attach_scale, arm.attached_dx.get() / kAttachUnit), arm.anchor_dx), p.x);
      arm.y = AddWrap(AddWrap(arm.anchor_dy, MulWrap(arm.attach_scale, arm.attached_dy) / kAttachUnit), p.y);
      break;
    default:  // parked
      break;
  }
}

BodyArm& ArmOf(gp<ObjectRecord> object, uint32_t i) { return ArticulatedBodyOf(object)->arm[i]; }

}  // namespace arm_steps

// ---- [motion pass] ----------------------------------------------------------

void StepArmMotion(GuestContext& c, ArticulatedBody& body, uint32_t i) {
  BodyArm& arm = body.arm[i];
  Advance(c, arm.x, arm.y, arm.heading, arm.speed);
  if (!ModulePaused(c)) arm.x = AddWrap(arm.x, LayerStep(c, body));
  if (arm.drift_speed.get() != 0) Advance(c, arm.x, arm.y, arm.drift_heading, arm.drift_speed);

  if (arm.active.get() == 1 && arm.aim_hold.get() == 0) {
    arm.aim = TurnToward(AimDownward(c, body.owner, arm.x, arm.y), arm.aim, arm_steps::kArmAimTurn);
  }
  if (arm.curve.get() == 1) arm_steps::StepCurve(c, body, i);
}

void StepArmMachine(GuestContext& c, ArticulatedBody& body, uint32_t i) {
  BodyArm& arm = body.arm[i];
  if (arm.drift_speed.get() != 0) {
    arm.drift_speed = std::max(SubWrap(arm.drift_speed, arm_steps::kArmDriftDecay), 0);
  }
  if (arm.active.get() == 1) {
    SegmentState& s = body.segment[arm_steps::kBobSegment + i].entry[0];
    s.phase = (s.phase.get() + arm_steps::kArmSwayPhaseStep) & static_cast<int32_t>(kAngleMask);
    s.sway_y = AddWrap(s.sway_y, MulWrap(CosOf(c, s.phase), arm_steps::kArmSway));
  }
  if (arm.active.get() == 1 || arm.curve_mode.get() != 0) arm_steps::RunMoveMachine(c, body, i);
}

}  // namespace articulated

// ---- [operations] -----------------------------------------------------------

void ArmReleaseAim(GuestContext&, gp<ObjectRecord> object, uint32_t i) {
  articulated::arm_steps::ArmOf(object, i).aim_hold = 0;
}

void ArmHoldAim(GuestContext&, gp<ObjectRecord> object, uint32_t i, int32_t angle) {
  BodyArm& arm = articulated::arm_steps::ArmOf(object, i);
  arm.aim_hold = 1;
  arm.aim = angle;
}

void ArmGetPosition(GuestContext&, gp<ObjectRecord> object, uint32_t i, gp<be<int32_t>> out) {
  const BodyArm& arm = articulated::arm_steps::ArmOf(object, i);
  out[0] = arm.x.get();
  out[1] = arm.y.get();
}

void ArmPlace(GuestContext&, gp<ObjectRecord> object, uint32_t i, gp<be<int32_t>> at) {
  BodyArm& arm = articulated::arm_steps::ArmOf(object, i);
  arm.x = at[0].get();
  arm.y = at[1].get();
  arm.move_state = kArmParked;
}

void ArmMoveTo(GuestContext&, gp<ObjectRecord> object, uint32_t i, int32_t x, int32_t y, int32_t speed) {
  BodyArm& arm = articulated::arm_steps::ArmOf(object, i);
  arm.target_x = x;
  arm.target_y = y;
  arm.speed = speed;
  arm.profile = articulated::arm_steps::kMoveProfile;
  arm.move_state = kArmStart;
}

XRT_GUEST_ROUTINE(sym::ArmReleaseAim, ArmReleaseAim);
XRT_GUEST_ROUTINE(sym::ArmHoldAim, ArmHoldAim);
XRT_GUEST_ROUTINE(sym::ArmGetPosition, ArmGetPosition);
XRT_GUEST_ROUTINE(sym::ArmPlace, ArmPlace);
XRT_GUEST_ROUTINE(sym::ArmMoveTo, ArmMoveTo);

}  // namespace orvane::module
