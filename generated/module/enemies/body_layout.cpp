// The composite body's layout step: once per frame it moves the body and
// its anchors by their speeds and impulses, follows the scroll, keeps the
// trail and the segment histories, swings the wave segments, runs the part
// records' animation timers, aims the turrets, places the arm joints and
// the tentacle bases, and then hands over to the arms and tentacles
// (body_arms.cpp). The stage word and the state words of part records 0,
// 1, 2, 35 and 38 pick the sections that run.
//
// Index:
//   [shared]    scroll, aim and direction, the part-record timers
//   [sections]  the sections of the step, in the order they run
//   [entries]   MoveBodyAndLayout and BodyLayoutStep

#include "generated/module/enemies/body_layout.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "generated/module/objects/game_block.h"

namespace orvane::module {

// ---- [shared] --------------------------------------------------------------

gp<BodyWork> BodyWorkOf(gp<ObjectRecord> owner) { return gp<BodyWork>(owner->work_address.get()); }

int32_t BodyScrollStep(const GuestContext& c, const BodyWork& w) {
  if (Word(c, sym::ModulePauseWord).get() != 0) return 0;
  return GameBlock::Current(c).layer_step(w.layer.get()).get();
}

int32_t BodyLayerOffset(const GuestContext& c, const BodyWork& w) {
  return GameBlock::Current(c).layer_x_offset(w.layer.get()).get();
}

uint32_t BodyDirection(GuestContext& c, int32_t x1, int32_t y1, int32_t x0, int32_t y0) {
  return c.Call<uint32_t>(sym::DirectionToPoint, x1, y1, x0, y0);
}

uint32_t BodyAim(GuestContext& c, const BodyWork& w, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, w.owner.get(), x, y);
}

namespace {
namespace body_layout {

// The aim clamped to [lo, hi].
int32_t ClampAim(int32_t a, int32_t lo, int32_t hi) {
  if (a >= hi) return hi;
  if (a <= lo) return lo;
  return a;
}

// One frame of a part record's animation timer: when the countdown runs out
// it is reloaded (the reload taken only then, so that random reloads draw
// only for the records that step) and the frame advances, going back to
// `wrap` once it reaches `limit`.
template <typename Reload>
void StepPartTimer(UnitPartRecord& r, Reload reload, int32_t limit, int32_t wrap = 0) {
  r.frame_countdown = SubWrap(r.frame_countdown.get(), 1);
  if (r.frame_countdown.get() >= 0) return;
  const int32_t period = reload();
  r.countdown_reload = period;
  r.frame_countdown = period;
  r.anim_frame = AddWrap(r.anim_frame.get(), 1);
  if (r.anim_frame.get() >= limit) r.anim_frame = wrap;
}

// `count` timers from `first` on with the fixed reload `period`.
void StepPartTimers(UnitPartRecord* first, uint32_t count, int32_t period, int32_t limit, int32_t wrap = 0) {
  const auto fixed = [period] { return period; };
  for (uint32_t i = 0; i < count; ++i) StepPartTimer(first[i], fixed, limit, wrap);
}

// The upper half of the next seed.
int32_t BodyDraw(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }

// ---- [sections] ------------------------------------------------------------

// Sections 1 and 2: the body's and the anchors' impulses.
void MoveByImpulses(const GuestContext& c, BodyWork& w) {
  if (w.impulse_speed.get() != 0) MoveAlong(c, w.x, w.y, w.impulse_heading.get(), w.impulse_speed.get());
  for (uint32_t i = 0; i < BodyWork::kAnchors; ++i) {
    if (w.anchor_impulse[i].get() == 0) continue;
    MoveAlong(c, w.anchor_pos[i][0], w.anchor_pos[i][1], w.anchor_impulse_heading[i].get(), w.anchor_impulse[i].get());
  }
}

// Section 3: the body and its trail follow the scroll; the trail moves one
// place on (the oldest entry drops out) and entry 0 takes this frame.
void FollowScrollAndTrail(BodyWork& w, int32_t dx) {
  w.x = AddWrap(w.x.get(), dx);
  for (uint32_t n = BodyWork::kTrail - 1; n > 0; --n) {
    w.trail[n][0] = AddWrap(w.trail[n - 1][0].get(), dx);
    w.trail[n][1] = w.trail[n - 1][1];
  }
  w.trail[0][0] = w.x;
  w.trail[0][1] = w.y;
}

// Section 4: every segment's history moves one slot on; slot 0 keeps its
// values for the sections that follow.
void ShiftSegmentHistories(BodyWork& w) {
  for (SegmentRecord& s : w.segments) {
    std::memmove(&s.slots[1], &s.slots[0], sizeof(SegmentRecord::Slot) * (SegmentRecord::kSlots - 1));
  }
}

// How a wave segment swings: y by amplitude × cos, x by sign × trunc(k ×
// sin / d) (sign 0: x stays).
struct SegmentSwing {
  int32_t amplitude, k, d, sign;
};
constexpr SegmentSwing kSegmentSwings[] = {
    // Segments 0 to 13, while the turrets run.
    {52, 0, 1, 0},
    {48, 48, 2, -1},
    {48, 48, 2, 1},
    {44, 0, 1, 0},  // 0 to 3
    {15, 15, 4, -1},
    {15, 15, 4, 1},
    {14, 14, 4, -1},
    {14, 14, 4, 1},  // 4 to 7
    {13, 13, 4, -1},
    {13, 13, 4, 1},
    {12, 3, 1, -1},
    {12, 3, 1, 1},  // 8 to 11
    {0, 0, 1, 0},
    {0, 0, 1, 0},  // 12, 13: the angle only
    // Segments 14 to 24, from stage 2 on.
    {52, 0, 1, 0},
    {30, 30, 4, -1},
    {30, 30, 4, 1},
    {28, 7, 1, -1},
    {28, 7, 1, 1},  // 14 to 18
    {26, 26, 4, -1},
    {26, 26, 4, 1},
    {24, 6, 1, -1},
    {24, 6, 1, 1},  // 19 to 22
    {44, 22, 1, -1},
    {44, 22, 1, 1},  // 23, 24
    // Segments 25 to 28, in stage 2.
    {36, 18, 1, -1},
    {36, 18, 1, 1},
    {36, 18, 1, -1},
    {36, 18, 1, 1},
};
constexpr uint32_t kFirstStageTwoSegment = 14, kFirstArmWaveSegment = 25, kLastSwingSegment = 28;
static_assert(std::size(kSegmentSwings) == kLastSwingSegment + 1);

void SwingSegments(const GuestContext& c, BodyWork& w, uint32_t first, uint32_t last) {
  for (uint32_t k = first; k <= last; ++k) {
    SegmentRecord::Slot& s = w.segments[k].slots[0];
    const SegmentSwing& swing = kSegmentSwings[k];
    AdvanceBodyWave(c, s.angle, s.y, swing.amplitude);
    const int32_t dx = SinTimes(c, s.angle.get(), swing.k) / swing.d;
    if (swing.sign < 0) s.x = SubWrap(s.x.get(), dx);
    if (swing.sign > 0) s.x = AddWrap(s.x.get(), dx);
  }
}

// Section 5: the segment waves, then in stage 2 the arms' wave entries.
void SwingSegmentWaves(const GuestContext& c, BodyWork& w) {
  const int32_t stage = w.stage();
  if (w.parts[kBodyTurretPhase].anim_state.get() == 0) SwingSegments(c, w, 0, kFirstStageTwoSegment - 1);
  if (stage >= 2) SwingSegments(c, w, kFirstStageTwoSegment, kFirstArmWaveSegment - 1);
  if (stage != 2) return;
  SwingSegments(c, w, kFirstArmWaveSegment, kLastSwingSegment);
  for (ArmRecord& arm : w.arms) {
    for (uint32_t e = 0; e < ArmRecord::kWaves; ++e) AdvanceBodyWave(c, arm.wave(e).angle, arm.wave(e).y, 44);
  }
}

// A turret (its state word 3) turns by 2 toward the player's direction, or
// toward its held angle, clamped to [lo, hi]; its frame follows the angle,
// counted from 256 upward (`rising`) or downward.
void AimTurret(GuestContext& c, const BodyWork& w, UnitPartRecord& t, int32_t lo, int32_t hi, bool rising) {
  if (t.anim_state.get() != 3) return;
  uint32_t angle;
  if (t.hold_flag.get() == 0) {
    const int32_t target = ClampAim(static_cast<int32_t>(BodyAim(c, w, t.pos_x.get(), t.pos_y.get())), lo, hi);
    angle = TurnAngle(target, t.turn_angle.get(), 2);
    t.turn_angle = angle;
    t.angle_b = angle;
  } else {
    const int32_t target = ClampAim(static_cast<int32_t>(t.angle_b.get()), lo, hi);
    angle = TurnAngle(target, t.turn_angle.get(), 2);
    t.turn_angle = angle;
  }
  const int32_t from_middle = rising ? static_cast<int32_t>(angle) - 256 : 256 - static_cast<int32_t>(angle);
  t.anim_frame = from_middle / 4 + 10;
}

// Section 6: the turrets and the animation timers, in the order of their
// random draws (records 5 to 12 before 18 to 25, each in record order).
void StepTimersAndTurrets(GuestContext& c, BodyWork& w) {
  UnitPartRecord* const parts = w.parts;
  const int32_t stage = w.stage();
  if (parts[kBodyTurretPhase].anim_state.get() == 0) {
    AimTurret(c, w, parts[kBodyTurretA], 256, 320, true);
    AimTurret(c, w, parts[kBodyTurretB], 192, 256, false);
    StepPartTimers(&parts[15], 2, 1, 15);
    const auto draw_0_to_2 = [&c] { return BodyDraw(c) % 3; };
    for (uint32_t q = 5; q <= 12; ++q) StepPartTimer(parts[q], draw_0_to_2, 27);
  }
  if (stage == 2) {
    StepPartTimers(&parts[26], 2, 1, 26);
    const auto draw_1_or_2 = [&c] { return (BodyDraw(c) & 1) + 1; };
    for (uint32_t q = 18; q <= 25; ++q) StepPartTimer(parts[q], draw_1_or_2, 25);
    StepPartTimers(&parts[28], 4, 1, 6);
  }
  if (stage == 2 || stage == 3) {
    StepPartTimers(&parts[kBodyStage], 1, 1, 26);
    // Once past 27 the frame runs 15 to 27 again, one a frame.
    if (w.timer_35_runs.get() != 0 && parts[kBodyTimer35].anim_state.get() == 3) {
      StepPartTimers(&parts[kBodyTimer35], 1, 0, 28, 15);
    }
  }
}

// Section 7 (stages 1 and 2): each joint hangs below the body at its angle
// from the joint base and turns toward its target angle; a joint whose
// rotate flag is set turns its arm's aim instead.
void PlaceJoints(const GuestContext& c, BodyWork& w) {
  for (uint32_t j = 0; j < BodyWork::kArms; ++j) {
    UnitPartRecord& joint = w.parts[kBodyJoint + j];
    if (joint.burst_flag.get() != 0) {
      ArmRecord& arm = w.arms[j];
      const uint32_t turn = j == 0 ? static_cast<uint32_t>(-8) : 8u;
      arm.aim = static_cast<int32_t>((static_cast<uint32_t>(arm.aim.get()) + turn) & kAngleMask);
      continue;
    }
    const uint32_t b =
        static_cast<uint32_t>(AddWrap(w.joint_base.get(), 48 - 96 * static_cast<int32_t>(j))) & kAngleMask;
    joint.pos_x = AddWrap(w.x.get(), SinTimes(c, b, 1024));
    joint.pos_y = SubWrap(AddWrap(w.y.get(), CosTimes(c, b, 1024)), 0x200000);
    joint.turn_angle = TurnAngle(joint.angle_b.get(), joint.turn_angle.get(), 2);
  }
}

// Section 8: a live tentacle base swings its segment, runs its timer and
// turns toward the player within [192, 320] unless its aim is held.
void StepTentacleBases(GuestContext& c, BodyWork& w) {
  for (uint32_t j = 0; j < 2; ++j) {
    UnitPartRecord& base = w.parts[kBodyTentacleBase + j];
    if (base.anim_state.get() <= 0) continue;
    SegmentRecord::Slot& s = w.segments[33 + j].slots[0];
    AdvanceBodyWave(c, s.angle, s.y, 44);
    StepPartTimers(&base, 1, 3, 8);
    if (base.hold_flag.get() == 0) {
      const int32_t target =
          ClampAim(static_cast<int32_t>(BodyAim(c, w, base.pos_x.get(), base.pos_y.get())), 192, 320);
      base.angle_b = TurnAngle(target, base.angle_b.get(), 2);
    }
  }
}

// Section 10: the impulses die down by 2 a frame.
void DecayImpulse(be<int32_t>& speed) {
  if (speed.get() == 0) return;
  const int32_t lowered = SubWrap(speed.get(), 2);
  speed = lowered > 0 ? lowered : 0;
}

}  // namespace body_layout
}  // namespace

// ---- [entries] -------------------------------------------------------------

void BodyLayoutStep(GuestContext& c, gp<BodyWork> work) {
  using namespace body_layout;
  BodyWork& w = *work;
  const int32_t dx = BodyScrollStep(c, w);
  const int32_t stage = w.stage();
  const bool arms_run = stage == 1 || stage == 2;

  MoveByImpulses(c, w);
  FollowScrollAndTrail(w, dx);
  ShiftSegmentHistories(w);
  SwingSegmentWaves(c, w);
  StepTimersAndTurrets(c, w);
  if (arms_run) PlaceJoints(c, w);
  StepTentacleBases(c, w);
  if (arms_run) MoveBodyArms(c, w, dx);

  DecayImpulse(w.impulse_speed);
  for (be<int32_t>& impulse : w.anchor_impulse) DecayImpulse(impulse);

  if (arms_run) StepArmReaches(c, w);
  if (w.parts[kBodyTentacleBase].anim_state.get() > 0) StepBodyTentacles(c, w, dx);
}

uint32_t MoveBodyAndLayout(GuestContext& c, gp<BodyWork> work) {
  BodyWork& w = *work;
  MoveAlong(c, w.x, w.y, w.heading.get(), w.speed.get());
  for (uint32_t i = 0; i < BodyWork::kAnchors; ++i) {
    if (w.anchor_speed[i].get() == 0) continue;
    MoveAlong(c, w.anchor_pos[i][0], w.anchor_pos[i][1], w.anchor_heading[i].get(), w.anchor_speed[i].get());
  }
  BodyLayoutStep(c, work);
  return 1;
}

XRT_GUEST_ROUTINE(sym::MoveBodyAndLayout, MoveBodyAndLayout);
XRT_GUEST_ROUTINE(sym::BodyLayoutStep, BodyLayoutStep);

}  // namespace orvane::module
