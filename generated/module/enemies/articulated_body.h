#pragma once
// The articulated enemy: one large object whose body is drawn from twenty
// swaying segments (each with the states of the five previous frames),
// eleven part records and two arms, each arm a point that moves on its own
// and is joined to the body by a curve through four points. Its movement
// tasks run the body's frame step once per frame (articulated_frame.cpp),
// which runs the two passes over the arms (articulated_arms.cpp); the tasks
// themselves are in articulated_moves.cpp.
//
// Positions are 16.16, angles have 512 units per turn (0 along +y, 128
// along +x), and the game's sums and products wrap.

#include <algorithm>
#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// One frame's state of a body segment. The words the frame step doesn't
// name travel with the history copy; the enemy's own routines use them.
struct SegmentState {
  uint8_t enemy_owned_0[28];
  be<int32_t> phase;   // 0..511
  be<int32_t> sway_x;  // 16.16 offsets of the segment
  be<int32_t> sway_y;
  uint8_t enemy_owned_40[8];
};
XRT_CHECK_OFFSET(SegmentState, phase, 28);
XRT_CHECK_OFFSET(SegmentState, sway_y, 36);
XRT_CHECK_SIZE(SegmentState, 48);

// A segment's state now (entry 0) and k frames ago (entry k).
struct SegmentHistory {
  static constexpr uint32_t kDepth = 6;
  SegmentState entry[kDepth];
};
XRT_CHECK_SIZE(SegmentHistory, 288);

struct BodyPart {
  be<int32_t> phase;  // parts 5 and 6
  uint8_t enemy_owned_4[8];
  be<int32_t> x, y;  // 16.16
  uint8_t enemy_owned_20[28];
  be<int32_t> angle;
  uint8_t enemy_owned_52[12];
  be<int32_t> mode;  // 3: part 2 turns toward the body's target angle
  uint8_t enemy_owned_68[4];
  be<int32_t> aim_hold;  // non-zero: the tracking part doesn't follow the player
  uint8_t enemy_owned_76[8];
};
XRT_CHECK_OFFSET(BodyPart, x, 12);
XRT_CHECK_OFFSET(BodyPart, angle, 48);
XRT_CHECK_OFFSET(BodyPart, mode, 64);
XRT_CHECK_OFFSET(BodyPart, aim_hold, 72);
XRT_CHECK_SIZE(BodyPart, 84);

// The recent points of one of an arm's four curve points: whole pixels,
// pair 0 this frame's, pair k the one of k frames ago.
struct ArmPointTrail {
  static constexpr uint32_t kDepth = 6;
  be<int32_t> point[kDepth][2];
};
XRT_CHECK_SIZE(ArmPointTrail, 48);

// The movement states of an arm; 7 and above park the machine.
enum ArmMoveState : int32_t {
  kArmStart = 0,
  kArmAccelerate = 1,
  kArmDecelerate = 2,
  kArmSettle = 3,
  kArmHover = 4,
  kArmAttach = 5,
  kArmAttached = 6,
  kArmParked = 7,
};

struct BodyArm {
  static constexpr uint32_t kTrails = 4;  // anchor, control point 1, control point 2, end

  be<int32_t> active;  // 1: aims, settles its control points, sways and moves
  be<int32_t> curve;   // 1: the curve points are computed and recorded
  be<int32_t> x, y;
  be<int32_t> anchor_dx, anchor_dy;  // from the anchor part's position
  uint8_t enemy_owned_24[16];
  be<int32_t> heading;
  be<int32_t> speed;
  be<int32_t> move_state;          // ArmMoveState
  be<int32_t> target_x, target_y;  // x on the screen: the layer offset is taken off
  be<int32_t> speed_step;
  be<int32_t> profile;  // row of the arm move profiles
  be<int32_t> half_distance;
  be<int32_t> countdown;
  be<int32_t> countdown_reload;
  be<int32_t> home_x, home_y;
  be<int32_t> aim;
  be<int32_t> aim_hold;
  uint8_t enemy_owned_96[16];
  be<int32_t> drift_speed;  // falls by 2 a frame
  be<int32_t> drift_heading;
  uint8_t enemy_owned_120[8];
  ArmPointTrail trail[kTrails];
  be<int32_t> reach;  // half the anchor-to-end distance in pixels, at most 30
  uint8_t enemy_owned_324[8];
  be<int32_t> control[2][2];  // control points 1 and 2 (16.16) as they move
  be<int32_t> settled[2];
  be<int32_t> curve_mode;  // 0, 1 (snap the control points, then 2) or 2
  be<int32_t> attached_dx, attached_dy;
  be<int32_t> attach_scale;  // 128 = 1.0
};
XRT_CHECK_OFFSET(BodyArm, heading, 40);
XRT_CHECK_OFFSET(BodyArm, move_state, 48);
XRT_CHECK_OFFSET(BodyArm, countdown_reload, 76);
XRT_CHECK_OFFSET(BodyArm, aim_hold, 92);
XRT_CHECK_OFFSET(BodyArm, drift_speed, 112);
XRT_CHECK_OFFSET(BodyArm, trail, 128);
XRT_CHECK_OFFSET(BodyArm, reach, 320);
XRT_CHECK_OFFSET(BodyArm, control, 332);
XRT_CHECK_OFFSET(BodyArm, settled, 348);
XRT_CHECK_OFFSET(BodyArm, curve_mode, 356);
XRT_CHECK_OFFSET(BodyArm, attach_scale, 368);
XRT_CHECK_SIZE(BodyArm, 372);

// The articulated enemy's work area (its init zeroes it). The words this
// code doesn't name belong to the enemy's init, update and behaviour.
struct ArticulatedBody {
  static constexpr uint32_t kArms = 2;
  static constexpr uint32_t kSegments = 20;
  static constexpr uint32_t kParts = 11;

  be<uint32_t> owner;       // ObjectRecord
  be<uint32_t> game_block;  // copy of the game block pointer
  be<int32_t> x, y;         // layer coordinates
  be<int32_t> height;       // above the ground, while landing
  be<int32_t> vertical_speed;
  be<int32_t> airborne;
  be<int32_t> speed;
  be<int32_t> heading;
  be<uint32_t> task_manager;
  be<int32_t> mode;
  be<int32_t> layer;        // scroll layer 0..3
  be<int32_t> drift_speed;  // falls by 1 a frame
  be<int32_t> drift_heading;
  be<int32_t> hover_in_layer;  // 0: hover targets are screen coordinates
  uint8_t enemy_owned_60[16];
  be<int32_t> part2_target_angle;
  be<int32_t> part2_turn_rate;
  be<int32_t> part_phase_rate;         // added to parts 5 and 6's phases
  be<int32_t> part_phase_rate_target;  // where the ramp task takes the rate
  uint8_t enemy_owned_92[8];
  BodyArm arm[kArms];
  uint8_t enemy_owned_844[28];
  SegmentHistory segment[kSegments];
  BodyPart part[kParts];
  uint8_t enemy_owned_7556[732];
  be<int32_t> part2_anchor_x, part2_anchor_y;
  uint8_t enemy_owned_8296[724];
  be<int32_t> segment17_large_sway;  // 1: segment 17 sways wide
  uint8_t enemy_owned_9024[7260];
};
XRT_CHECK_OFFSET(ArticulatedBody, task_manager, 36);
XRT_CHECK_OFFSET(ArticulatedBody, layer, 44);
XRT_CHECK_OFFSET(ArticulatedBody, hover_in_layer, 56);
XRT_CHECK_OFFSET(ArticulatedBody, part2_target_angle, 76);
XRT_CHECK_OFFSET(ArticulatedBody, part_phase_rate_target, 88);
XRT_CHECK_OFFSET(ArticulatedBody, arm, 100);
XRT_CHECK_OFFSET(ArticulatedBody, segment, 872);
XRT_CHECK_OFFSET(ArticulatedBody, part, 6632);
XRT_CHECK_OFFSET(ArticulatedBody, part2_anchor_x, 8288);
XRT_CHECK_OFFSET(ArticulatedBody, segment17_large_sway, 9020);
XRT_CHECK_SIZE(ArticulatedBody, 16284);

inline gp<ArticulatedBody> ArticulatedBodyOf(gp<ObjectRecord> object) {
  return gp<ArticulatedBody>(object->work_address.get());
}

namespace articulated {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The whole pixels of a 16.16 value, cut toward zero.
inline int32_t Whole(int32_t v) { return v / kUnit; }
inline int32_t SinOf(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a)); }
inline int32_t CosOf(const GuestContext& c, int32_t a) { return Sine(c, static_cast<uint32_t>(a) + 128); }

// The body's scroll layer. The enemy's routines keep it in 0..3; a word out
// of that range is held to its nearest end rather than read past the game
// block's four layer words.
inline uint32_t BodyLayer(const ArticulatedBody& body) {
  return static_cast<uint32_t>(std::clamp(body.layer.get(), 0, static_cast<int32_t>(GameBlock::kLayers) - 1));
}
inline int32_t LayerStep(const GuestContext& c, const ArticulatedBody& body) {
  return GameBlock::Current(c).layer_step(BodyLayer(body));
}
inline int32_t LayerOffset(const GuestContext& c, const ArticulatedBody& body) {
  return GameBlock::Current(c).layer_x_offset(BodyLayer(body));
}

// Moves a point by speed along a heading.
inline void Advance(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t heading, int32_t speed) {
  x = AddWrap(x, MulWrap(SinOf(c, heading), speed));
  y = AddWrap(y, MulWrap(CosOf(c, heading), speed));
}

// The direction toward the player from a point, held inside the lower half
// turn 192..320 that the body and arms aim in.
inline int32_t AimDownward(GuestContext& c, uint32_t owner, int32_t x, int32_t y) {
  const auto a = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, owner, x, y));
  return std::clamp(a, 192, 320);
}

inline int32_t PointAngle(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, x1, y1, x2, y2));
}

// An angle turned toward a target by at most `step`, stored as a whole word.
inline int32_t TurnToward(int32_t target, int32_t current, int32_t step) {
  return static_cast<int32_t>(
      TurnAngle(static_cast<uint32_t>(target), static_cast<uint32_t>(current), static_cast<uint32_t>(step)));
}

// A countdown that reloads (and reports it) once it drops below 0.
inline bool CountDown(be<int32_t>& countdown, int32_t reload) {
  countdown = SubWrap(countdown, 1);
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

// The arms' two passes of the frame step.
void StepArmMotion(GuestContext& c, ArticulatedBody& body, uint32_t i);
void StepArmMachine(GuestContext& c, ArticulatedBody& body, uint32_t i);

}  // namespace articulated

uint32_t MoveArticulatedBody(GuestContext& c, gp<ArticulatedBody> body);
void StepArticulatedBody(GuestContext& c, gp<ArticulatedBody> body);

}  // namespace orvane::module
