// Part-layout library B: the layout routine, the mover, and the motions
// that run on the enemy's main task record.
//
// Index:
//   [layout]   LayoutPartsB and its steps, MovePartLayoutB
//   [wander]   the box wander, homing and near wander with their starters
//   [approach] StartMotionApproachB, MotionApproachB, MotionApproachBoxB

#include "generated/module/composites/part_layout_b.h"

#include <cstdint>
#include <cstring>

#include "generated/module/math/random_angles.h"

namespace orvane::module {
namespace {
namespace part_layout_b {

// ---- [layout] --------------------------------------------------------------

constexpr int32_t kPushDecay = 2;
constexpr int32_t kParticleDrop = 0x40000;
constexpr int32_t kParticleSize = 256;
constexpr uint32_t kParticleLifeDraw = 4;
constexpr int32_t kAnimReload = 2;
constexpr int32_t kMaxRequestedLevel = 255;
constexpr uint32_t kLevelMask = 1023;
constexpr uint32_t kLevelStep = 2;

void Push(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t heading, int32_t speed) {
  if (speed != 0) MoveAlong(c, x, y, heading, speed);
}

// A push loses 2 per frame and stops once it would not be positive.
void DecayPush(be<int32_t>& speed) {
  if (speed.get() == 0) return;
  const int32_t next = SubWrap(speed.get(), kPushDecay);
  speed = next > 0 ? next : 0;
}

void DriftBody(const GuestContext& c, PartLayoutAreaB& w) {
  const int32_t drift = PartLayoutDrift(c, w.layer.get());
  w.x = AddWrap(w.x.get(), drift);
  for (LayoutTrailPoint& p : w.trail) p.x = AddWrap(p.x.get(), drift);
}

void PushTrail(PartLayoutAreaB& w) {
  std::memmove(&w.trail[1], &w.trail[0], sizeof(LayoutTrailPoint) * (PartLayoutAreaB::kTrailPoints - 1));
  w.trail[0].x = w.x;
  w.trail[0].y = w.y;
}

// The frame advances once every three frames and wraps at the mode's
// frame count.
void Animate(PartLayoutAreaB& w) {
  int32_t frames = 0;
  switch (w.anim_mode.get()) {
    case 0:
    case 7:
      frames = 16;
      break;
    case 2:
      frames = 8;
      break;
    default:
      return;
  }
  w.anim_countdown = SubWrap(w.anim_countdown.get(), 1);
  if (w.anim_countdown.get() >= 0) return;
  const int32_t next = AddWrap(w.anim_frame.get(), 1);
  w.anim_frame = next >= frames ? 0 : next;
  w.anim_countdown = kAnimReload;
  w.anim_mark = kAnimReload;
}

void EmitParticle(GuestContext& c, PartLayoutAreaB& w) {
  if (w.particles_off.get() != 0 || (Word(c, sym::StageFrameCounter).get() & 1) != 0) return;
  const gp<ObjectRecord> owner(w.owner.get());
  const int32_t depth = AddWrap(owner->draw_order.get(), owner->draw_order_offset.get());
  const int32_t life = 1 + static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kParticleLifeDraw));
  c.Call(sym::AddBodyParticle, owner, 0u, w.particle_x.get(), AddWrap(w.particle_y.get(), kParticleDrop), depth,
         kParticleSize, life, 0u);
}

// The second point stays where it was against the anchor's own move of the
// frame (the drift moved trail point 1 as well).
void HoldSecondPoint(PartLayoutAreaB& w) {
  if (w.second_hold.get() == 0) return;
  w.second_x = SubWrap(w.second_x.get(), SubWrap(w.trail[0].x.get(), w.trail[1].x.get()));
  w.second_y = SubWrap(w.second_y.get(), SubWrap(w.trail[0].y.get(), w.trail[1].y.get()));
}

// The level steps by 2 around its circle the short way toward the request,
// snaps when 1 or 2 away, and the request clears once reached.
void StepLevel(PartLayoutAreaB& w) {
  if (w.requested_level.get() == 0) return;
  if (w.requested_level.get() > kMaxRequestedLevel) w.requested_level = kMaxRequestedLevel;
  const uint32_t target = static_cast<uint32_t>(w.requested_level.get()) & kLevelMask;
  const uint32_t now = static_cast<uint32_t>(w.level.get()) & kLevelMask;
  const uint32_t gap = (target - now) & kLevelMask;
  uint32_t level = now;
  if (gap == 0) {
    level = now;
  } else if (gap <= kLevelStep || gap >= kLevelMask + 1 - kLevelStep) {
    level = target;
  } else if (gap <= 511) {
    level = (now + kLevelStep) & kLevelMask;
  } else {
    level = (now - kLevelStep) & kLevelMask;
  }
  w.level = static_cast<int32_t>(level);
  if (w.level.get() == w.requested_level.get()) w.requested_level = 0;
}

}  // namespace part_layout_b
}  // namespace

void LayoutPartsB(GuestContext& c, gp<PartLayoutAreaB> area) {
  using namespace part_layout_b;
  PartLayoutAreaB& w = *area;
  Push(c, w.x, w.y, w.push_heading.get(), w.push_speed.get());
  Push(c, w.second_x, w.second_y, w.second_push_heading.get(), w.second_push_speed.get());
  DriftBody(c, w);
  PushTrail(w);
  Animate(w);
  EmitParticle(c, w);
  DecayPush(w.push_speed);
  DecayPush(w.second_push_speed);
  HoldSecondPoint(w);
  StepLevel(w);
}

uint32_t MovePartLayoutB(GuestContext& c, gp<PartLayoutAreaB> area) {
  PartLayoutAreaB& w = *area;
  MoveAlong(c, w.x, w.y, w.heading.get(), w.speed.get());
  part_layout_b::Push(c, w.second_x, w.second_y, w.second_heading.get(), w.second_speed.get());
  LayoutPartsB(c, area);
  return 1;
}

namespace {
namespace part_layout_b {

// ---- [wander] --------------------------------------------------------------

constexpr uint32_t kBoxTurnStep = 8;
constexpr uint32_t kBoxTurnDraw = 15;
constexpr uint32_t kHomeTurnStep = 4;
constexpr int32_t kHomeFar = 0x100000;
constexpr int32_t kHomeFastSpeed = 6, kHomeSlowSpeed = 4;
constexpr uint32_t kHomeStartHeading = 256;
constexpr int32_t kHomeX = 0x780000, kHomeY = 0xC00000;
constexpr int32_t kGlowMode = 7, kGlowStep = 4, kGlowMax = 255;
constexpr uint32_t kNearTurnStep = 4;
constexpr int32_t kNearReached = 0x100000;
constexpr uint32_t kWanderBytes = 48;

uint32_t Turn(GuestContext& c, uint32_t target, uint32_t heading, uint32_t step) {
  return c.Call<uint32_t>(sym::TurnAngleToward, target, heading, step);
}

uint32_t Toward(GuestContext& c, int32_t tx, int32_t ty, const PartLayoutAreaB& w) {
  return c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
}

// The side of the box the anchor has left, tested in this order, gives
// the base of a new heading back inside.
struct BoxSide {
  int32_t base;
  bool (*outside)(const PartLayoutAreaB& w, const LayoutWanderB& m);
};
const BoxSide kBoxSides[] = {
    {120, [](const PartLayoutAreaB& w,
             const LayoutWanderB& m) { return w.x.get() < AddWrap(m.target_x.get(), w.box_min_x.get()); }},
    {376, [](const PartLayoutAreaB& w,
             const LayoutWanderB& m) { return w.x.get() > AddWrap(m.target_x.get(), w.box_max_x.get()); }},
    {248, [](const PartLayoutAreaB& w,
             const LayoutWanderB& m) { return w.y.get() > AddWrap(m.target_y.get(), w.box_max_y.get()); }},
    {-8, [](const PartLayoutAreaB& w,
            const LayoutWanderB& m) { return w.y.get() < AddWrap(m.target_y.get(), w.box_min_y.get()); }},
};

// Without their block (the task memory is full) the motions keep the
// body going at its speed and heading and steer nothing.
uint32_t MotionWanderBoxB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<LayoutWanderB> block = MotionMemory<LayoutWanderB>(c, record, 0);
  const gp<PartLayoutAreaB> area = PartLayoutAreaBOf(owner);
  if (block) {
    LayoutWanderB& m = *block;
    PartLayoutAreaB& w = *area;
    // A target of -8 to -1 is never equal to a heading of 0 to 511: the
    // turn then rests on it with the flag still set.
    if (m.turning != 0) {
      const int32_t target = m.turn_heading.get();
      w.heading = Turn(c, static_cast<uint32_t>(target), w.heading.get(), kBoxTurnStep);
      if (static_cast<int32_t>(w.heading.get()) == target) m.turning = 0;
    }
    for (const BoxSide& side : kBoxSides) {
      if (!side.outside(w, m)) continue;
      m.turning = 1;
      m.turn_heading =
          static_cast<int16_t>(side.base + static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kBoxTurnDraw)));
      break;
    }
  }
  return MovePartLayoutB(c, area);
}

uint32_t MotionHomeB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<LayoutWanderB> block = MotionMemory<LayoutWanderB>(c, record, 0);
  const gp<PartLayoutAreaB> area = PartLayoutAreaBOf(owner);
  if (block) {
    const LayoutWanderB& m = *block;
    PartLayoutAreaB& w = *area;
    const int32_t d = EstimatedDistance(m.target_x.get(), m.target_y.get(), w.x.get(), w.y.get());
    w.speed = d > kHomeFar ? kHomeFastSpeed : kHomeSlowSpeed;
    w.heading = Turn(c, Toward(c, m.target_x.get(), m.target_y.get(), w), w.heading.get(), kHomeTurnStep);
    if (w.anim_mode.get() == kGlowMode) {
      const int32_t glow = AddWrap(w.homing_glow.get(), kGlowStep);
      w.homing_glow = glow > kGlowMax ? kGlowMax : glow;
    }
  }
  return MovePartLayoutB(c, area);
}

uint32_t MotionWanderNearB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<LayoutWanderB> block = MotionMemory<LayoutWanderB>(c, record, 0);
  const gp<PartLayoutAreaB> area = PartLayoutAreaBOf(owner);
  MovePartLayoutB(c, area);
  if (!block) return 1;
  LayoutWanderB& m = *block;
  PartLayoutAreaB& w = *area;

  const int32_t tx = w.near_target_in_body.get() != 0
                         ? m.target_x.get()
                         : SubWrap(m.target_x.get(), PartLayoutLayerOffset(c, w.layer.get()));
  const int32_t ty = m.target_y.get();
  w.heading = Turn(c, Toward(c, tx, ty, w), w.heading.get(), kNearTurnStep);
  // Every new target lies around the point where the motion started.
  if (EstimatedDistance(tx, ty, w.x.get(), w.y.get()) <= kNearReached)
    PickTargetNear(c, m.target_x, m.target_y, m.start_x.get(), m.start_y.get());
  return 1;
}

// Without their block the starters write nothing and stay the record's
// routine, so the motion is tried again next frame.
uint32_t StartMotionWanderBoxB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                               gp<be<int32_t>> parameters) {
  const gp<LayoutWanderB> block = MotionMemory<LayoutWanderB>(c, record, sizeof(LayoutWanderB));
  if (!block) return 1;
  LayoutWanderB& m = *block;
  PartLayoutAreaB& w = *PartLayoutAreaBOf(owner);
  // A block from the heap may hold an earlier owner's turn.
  m.turn_heading = 0;
  m.turning = 0;
  w.speed = parameters[0];
  m.target_x = parameters[1];
  m.target_y = parameters[2];
  w.box_max_x = parameters[3];
  w.box_min_x = parameters[4];
  w.box_max_y = parameters[5];
  w.box_min_y = parameters[6];
  return InstallMotion(c, record, sym::MotionWanderBoxB);
}

uint32_t StartMotionHomeB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<LayoutWanderB> block = MotionMemory<LayoutWanderB>(c, record, kWanderBytes);
  if (!block) return 1;
  PartLayoutAreaB& w = *PartLayoutAreaBOf(owner);
  w.speed = kHomeSlowSpeed;
  w.heading = kHomeStartHeading;
  block->target_x = kHomeX;
  block->target_y = kHomeY;
  return InstallMotion(c, record, sym::MotionHomeB);
}

uint32_t StartMotionWanderNearB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                                gp<be<int32_t>> parameters) {
  const gp<LayoutWanderB> block = MotionMemory<LayoutWanderB>(c, record, kWanderBytes);
  if (!block) return 1;
  LayoutWanderB& m = *block;
  PartLayoutAreaB& w = *PartLayoutAreaBOf(owner);
  m.start_x = w.x;
  m.start_y = w.y;
  PickTargetNear(c, m.target_x, m.target_y, m.start_x.get(), w.y.get());
  w.speed = parameters[0];
  return InstallMotion(c, record, sym::MotionWanderNearB);
}

// ---- [approach] ------------------------------------------------------------

constexpr uint32_t kApproachTurnStep = 4;
constexpr uint32_t kApproachAimedWithin = 64;
constexpr int32_t kApproachMaxSpeed = 28;
constexpr int32_t kArrivalWanderSpeed = 3;

uint32_t StartMotionApproachB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                              gp<be<int32_t>> parameters) {
  const gp<LayoutApproachB> block = MotionMemory<LayoutApproachB>(c, record, sizeof(LayoutApproachB));
  if (!block) return 1;
  LayoutApproachB& m = *block;
  PartLayoutAreaB& w = *PartLayoutAreaBOf(owner);

  FillApproach(c, m, sym::ApproachTableB, parameters);
  if (w.speed.get() == 0) w.speed = 1;
  AimApproach(c, w, m, ApproachLayerTargetX(c, w, m), m.target_y.get());
  return InstallMotion(c, record, sym::MotionApproachB);
}

// How the two approaches differ: where the target lies, whether the speed
// is capped, and the wander they hand over to.
struct ApproachKind {
  bool layer_target;
  bool capped;
  CodeSymbol arrival;
};

// The shared frame: turn toward the target and speed up while roughly
// aimed at it, until halfway or near; then slow down; arrived once the
// speed is gone or the target is within 4 units.
uint32_t ApproachFrame(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record,
                       const ApproachKind& kind) {
  const gp<LayoutApproachB> block = MotionMemory<LayoutApproachB>(c, record, 0);
  const gp<PartLayoutAreaB> area = PartLayoutAreaBOf(owner);
  MovePartLayoutB(c, area);
  if (!block) return 1;
  LayoutApproachB& m = *block;
  PartLayoutAreaB& w = *area;

  const int32_t tx = kind.layer_target ? ApproachLayerTargetX(c, w, m) : m.target_x.get();
  const int32_t ty = m.target_y.get();
  const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
  const int32_t max_speed = kind.capped ? kApproachMaxSpeed : INT32_MAX;
  const bool arrived = ApproachSpeedFrame(w.speed, m, d, max_speed, [&] {
    const uint32_t to = Toward(c, tx, ty, w);
    w.heading = Turn(c, to, w.heading.get(), kApproachTurnStep);
    const uint32_t off = (to - w.heading.get()) & kAngleMask;
    const uint32_t aim_error = off > 256 ? 512 - off : off;
    return aim_error < kApproachAimedWithin;
  });
  if (!arrived) return 1;
  w.speed = 0;
  // The wander starts around the target with the box the area holds.
  const int32_t centre_x = m.target_x.get(), centre_y = m.target_y.get();
  RestartMotion(c, manager, kind.arrival, [&](gp<be<int32_t>> p) {
    p[0] = kArrivalWanderSpeed;
    if (kind.layer_target) return;
    p[1] = centre_x;
    p[2] = centre_y;
    p[3] = w.box_max_x;
    p[4] = w.box_min_x;
    p[5] = w.box_max_y;
    p[6] = w.box_min_y;
  });
  return 1;
}

uint32_t MotionApproachB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  return ApproachFrame(c, owner, manager, record, {true, true, sym::StartMotionWanderNearB});
}

// Installed by the enemy code over a filled approach block whose target is
// a body position, with the wander box already in the area.
uint32_t MotionApproachBoxB(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                            gp<MainTaskRecord> record) {
  return ApproachFrame(c, owner, manager, record, {false, false, sym::StartMotionWanderBoxB});
}

uint32_t MotionCoastBareB(GuestContext& c, gp<ObjectRecord> owner) {
  return MovePartLayoutB(c, PartLayoutAreaBOf(owner));
}

}  // namespace part_layout_b
}  // namespace

XRT_GUEST_ROUTINE(sym::LayoutPartsB, LayoutPartsB);
XRT_GUEST_ROUTINE(sym::MovePartLayoutB, MovePartLayoutB);
XRT_GUEST_ROUTINE(sym::MotionWanderBoxB, part_layout_b::MotionWanderBoxB);
XRT_GUEST_ROUTINE(sym::MotionHomeB, part_layout_b::MotionHomeB);
XRT_GUEST_ROUTINE(sym::MotionWanderNearB, part_layout_b::MotionWanderNearB);
XRT_GUEST_ROUTINE(sym::StartMotionWanderBoxB, part_layout_b::StartMotionWanderBoxB);
XRT_GUEST_ROUTINE(sym::StartMotionHomeB, part_layout_b::StartMotionHomeB);
XRT_GUEST_ROUTINE(sym::StartMotionWanderNearB, part_layout_b::StartMotionWanderNearB);
XRT_GUEST_ROUTINE(sym::MotionApproachB, part_layout_b::MotionApproachB);
XRT_GUEST_ROUTINE(sym::StartMotionApproachB, part_layout_b::StartMotionApproachB);
XRT_GUEST_ROUTINE(sym::MotionApproachBoxB, part_layout_b::MotionApproachBoxB);
XRT_GUEST_ROUTINE(sym::MotionCoastBareB, part_layout_b::MotionCoastBareB);

}  // namespace orvane::module
