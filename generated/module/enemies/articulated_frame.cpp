// The articulated enemy's frame step: the body moves along its heading, then
// drifts, lands, scrolls with its layer, keeps its segments' histories and
// sways, aims its tracking part at the player, turns part 2, advances the
// phases of parts 5 and 6 and runs the two passes over its arms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "generated/module/enemies/articulated_body.h"

namespace orvane::module {
namespace articulated {
namespace frame_step {

// How a segment of the front half sways each frame: its x change (none, or
// plus or minus sin x amplitude / divisor) and its y change (cos x
// amplitude / divisor), both with the phase advanced this frame.
struct SegmentSway {
  int32_t x_sign;
  int32_t x_amplitude, x_divisor;
  int32_t y_amplitude, y_divisor;
};
// clang-format off
constexpr SegmentSway kSegmentSways[] = {
    {0, 0, 1, 52, 1},     // 0
    {0, 0, 1, 52, 1},     // 1
    {0, 0, 1, 48, 1},     // 2
    {0, 0, 1, 48, 1},     // 3
    {0, 0, 1, 44, 1},     // 4
    {0, 0, 1, 44, 1},     // 5
    {1, 50, 2, 50, 1},    // 6
    {-1, 50, 4, 50, 2},   // 7
    {1, 46, 2, 46, 1},    // 8
    {-1, 46, 4, 46, 2},   // 9
    {1, 47, 2, 47, 1},    // 10
    {-1, 47, 2, 47, 1},   // 11
    {1, 104, 3, 52, 1},   // 12
    {-1, 104, 3, 52, 1},  // 13
};
// clang-format on
constexpr int32_t kSwayPhaseStep = 8;

// The segments the frame step sets outright, and their amplitudes.
constexpr uint32_t kTailSegment = 16, kTailPhasePart = 5;
constexpr int32_t kTailSway = 832;
constexpr uint32_t kBobSegment = 17;
constexpr int32_t kBobSwayLarge = 16640, kBobSwaySmall = 7680;
constexpr uint32_t kHeadSegment = 18, kHeadPart = 2;
constexpr int32_t kHeadSway = 5120, kHeadDrop = 0x1400000;  // 320.0

constexpr int32_t kTrackingTurn = 2;
constexpr int32_t kTurnToTarget = 3;  // part 2's mode that turns it toward the target angle
constexpr uint32_t kPhaseParts[] = {5, 6};
constexpr int32_t kPhaseTurn = 512;

void KeepSegmentHistories(ArticulatedBody& body) {
  for (SegmentHistory& s : body.segment) {
    for (uint32_t k = SegmentHistory::kDepth - 1; k > 0; --k) s.entry[k] = s.entry[k - 1];
  }
}

void SwaySegments(GuestContext& c, ArticulatedBody& body) {
  for (uint32_t k = 0; k < std::size(kSegmentSways); ++k) {
    const SegmentSway& sway = kSegmentSways[k];
    SegmentState& s = body.segment[k].entry[0];
    s.phase = (s.phase.get() + kSwayPhaseStep) & static_cast<int32_t>(kAngleMask);
    const int32_t phase = s.phase;
    if (sway.x_sign != 0) {
      const int32_t dx = MulWrap(SinOf(c, phase), sway.x_amplitude) / sway.x_divisor;
      s.sway_x = sway.x_sign > 0 ? AddWrap(s.sway_x, dx) : SubWrap(s.sway_x, dx);
    }
    s.sway_y = AddWrap(s.sway_y, MulWrap(CosOf(c, phase), sway.y_amplitude) / sway.y_divisor);
  }

  // Part 5's phase as the previous frame left it: the phases advance later.
  body.segment[kTailSegment].entry[0].sway_x = MulWrap(SinOf(c, body.part[kTailPhasePart].phase), kTailSway);
  SegmentState& bob = body.segment[kBobSegment].entry[0];
  bob.sway_y = MulWrap(SinOf(c, bob.phase), body.segment17_large_sway.get() == 1 ? kBobSwayLarge : kBobSwaySmall);
  SegmentState& head = body.segment[kHeadSegment].entry[0];
  const int32_t head_angle = body.part[kHeadPart].angle;
  head.sway_x = MulWrap(SinOf(c, head_angle), kHeadSway);
  head.sway_y = AddWrap(MulWrap(CosOf(c, head_angle), kHeadSway), kHeadDrop);
}

void TrackPlayer(GuestContext& c, ArticulatedBody& body) {
  // The enemy's routines choose the tracking part among the eleven; an index
  // outside them is held to the nearest part.
  const auto index = std::clamp(static_cast<int32_t>(Word(c, sym::BodyTrackingPartIndex).get()), 0,
                                static_cast<int32_t>(ArticulatedBody::kParts) - 1);
  BodyPart& p = body.part[index];
  if (p.aim_hold.get() != 0) return;
  const int32_t a = AimDownward(c, body.owner, p.x, p.y);
  p.angle = TurnToward(a, p.angle, kTrackingTurn);
}

void TurnHead(ArticulatedBody& body) {
  BodyPart& p = body.part[kHeadPart];
  p.x = body.part2_anchor_x.get();
  p.y = body.part2_anchor_y.get();
  if (p.mode.get() == kTurnToTarget && body.part2_target_angle.get() != p.angle.get()) {
    p.angle = TurnToward(body.part2_target_angle, p.angle, body.part2_turn_rate);
  }
}

}  // namespace frame_step
}  // namespace articulated

void StepArticulatedBody(GuestContext& c, gp<ArticulatedBody> work) {
  using namespace articulated;
  using namespace articulated::frame_step;
  ArticulatedBody& body = *work;

  if (body.drift_speed.get() != 0) Advance(c, body.x, body.y, body.drift_heading, body.drift_speed);
  c.Call(sym::StepBodyLanding, work);
  if (!ModulePaused(c)) body.x = AddWrap(body.x, LayerStep(c, body));

  KeepSegmentHistories(body);
  SwaySegments(c, body);
  TrackPlayer(c, body);
  TurnHead(body);
  for (const uint32_t k : kPhaseParts) {
    // The remainder keeps the sign of the sum: a falling rate gives phases
    // down to -511.
    body.part[k].phase = AddWrap(body.part[k].phase, body.part_phase_rate) % kPhaseTurn;
  }

  for (uint32_t i = 0; i < ArticulatedBody::kArms; ++i) StepArmMotion(c, body, i);
  if (body.drift_speed.get() != 0) body.drift_speed = std::max(SubWrap(body.drift_speed, 1), 0);
  for (uint32_t i = 0; i < ArticulatedBody::kArms; ++i) StepArmMachine(c, body, i);
}

uint32_t MoveArticulatedBody(GuestContext& c, gp<ArticulatedBody> work) {
  articulated::Advance(c, work->x, work->y, work->heading, work->speed);
  StepArticulatedBody(c, work);
  return 1;
}

XRT_GUEST_ROUTINE(sym::MoveArticulatedBody, MoveArticulatedBody);
XRT_GUEST_ROUTINE(sym::StepArticulatedBody, StepArticulatedBody);

}  // namespace orvane::module
