// The takeoff gunship: a heavy flyer that lifts off in eight steps (its
// shadow sliding away), sinks toward the bottom of the screen while it
// slows and drifts toward the player, hovers, and then charges at the
// player, speeding up. Below the middle of the screen its two guns fire
// volleys and its centre bursts; two exhausts ride along as attached parts.
//
// Index:
//   [work]     the work area
//   [set-up]   Init and the attached parts
//   [frame]    Update and Draw
//   [flight]   the flight and firing routines of the three modes
//   [death]    OnHit and the release
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/exhaust_emitters.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/own_kill_score.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace takeoff_gunship {

// ---- [work] ----------------------------------------------------------------

// A frame animator of one or two frames, each 0 to 11.
template <int N>
struct Animator {
  be<int32_t> countdown, period;
  be<int32_t> frames[N];
};

struct TakeoffGunshipWork {
  UnitHead head;
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> strength, max_strength;
  be<int32_t> flight;            // FlightState
  be<int32_t> flight_countdown;  // hovering, then homing
  be<int32_t> slow_countdown, slow_period;
  be<int32_t> speed_up_countdown, speed_up_period;
  be<int32_t> takeoff_countdown, takeoff_period;
  be<int32_t> takeoff_frame;
  be<uint32_t> takeoff_done;
  be<uint32_t> takeoff_variant;  // 0, 2, or any other value for the mirrored set
  be<int32_t> volley_pause, volley_pause_period;
  be<int32_t> pair_countdown, pair_period;
  be<int32_t> pairs_left, pairs_per_volley;
  be<int32_t> volleys_left, volleys_per_cycle;
  be<uint32_t> aim_left, aim_right;
  be<int32_t> volley_count;  // handed to the guns' shots in modes 1 and 2
  be<int32_t> burst_speed;
  be<uint32_t> burst_direction;
  uint8_t unused_124[8];
  be<int32_t> burst_countdown, burst_period;
  be<int32_t> burst_left, burst_size;
  uint8_t unused_148[12];
  // The body's four animators: A for its sprites 1 and 2, B for 5 and 6,
  // C for 4, D for 3.
  Animator<2> anim_a;
  Animator<2> anim_b;
  Animator<1> anim_c;
  Animator<1> anim_d;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  uint8_t unused_232[4];
  be<uint32_t> hit_target;
  be<uint32_t> killer_word, killer;
};
XRT_CHECK_OFFSET(TakeoffGunshipWork, strength, 20);
XRT_CHECK_OFFSET(TakeoffGunshipWork, flight, 28);
XRT_CHECK_OFFSET(TakeoffGunshipWork, takeoff_countdown, 52);
XRT_CHECK_OFFSET(TakeoffGunshipWork, takeoff_variant, 68);
XRT_CHECK_OFFSET(TakeoffGunshipWork, pairs_left, 88);
XRT_CHECK_OFFSET(TakeoffGunshipWork, aim_left, 104);
XRT_CHECK_OFFSET(TakeoffGunshipWork, burst_direction, 120);
XRT_CHECK_OFFSET(TakeoffGunshipWork, burst_countdown, 132);
XRT_CHECK_OFFSET(TakeoffGunshipWork, burst_size, 144);
XRT_CHECK_OFFSET(TakeoffGunshipWork, anim_a, 160);
XRT_CHECK_OFFSET(TakeoffGunshipWork, anim_b, 176);
XRT_CHECK_OFFSET(TakeoffGunshipWork, anim_c, 192);
XRT_CHECK_OFFSET(TakeoffGunshipWork, anim_d, 204);
XRT_CHECK_OFFSET(TakeoffGunshipWork, colour, 216);
XRT_CHECK_OFFSET(TakeoffGunshipWork, layer, 228);
XRT_CHECK_OFFSET(TakeoffGunshipWork, hit_target, 236);
XRT_CHECK_OFFSET(TakeoffGunshipWork, killer, 244);
XRT_CHECK_SIZE(TakeoffGunshipWork, 248);

enum FlightState : int32_t { kDescending = 0, kHovering = 1, kCharging = 2 };

constexpr int32_t kStrength = 4096;
constexpr int32_t kDepth = 135;
constexpr int32_t kIdleSpeed = 48;
// The two boxes: the hull 4 pixels below the centre, the tail 16 above.
constexpr UnitBox kHullBox{48, 48, 28, 4}, kTailBox{18, 18, 54, 8};
constexpr uint32_t kBoxFlags = 1;
constexpr int32_t kTakeoffPeriod = 2, kTakeoffLastFrame = 7;
constexpr int32_t kLastAnimFrame = 11;
constexpr int32_t kHoverFrames = 48, kHomingFrames = 64;
constexpr int32_t kHoverSpeed = 2, kSlowestDescent = 3, kTopSpeed = 12, kSpeedUpPeriod = 4;
constexpr int32_t kDrift = 32;
constexpr uint32_t kHomingTurn = 4;
constexpr int32_t kFiringLine = 144 * kUnit;
constexpr int32_t kBurstWait = 32;
constexpr uint32_t kKillScore = 7650;

gp<TakeoffGunshipWork> WorkOf(gp<ObjectRecord> object) { return gp<TakeoffGunshipWork>(object->work_address); }
gp<HitEntry> TargetOf(gp<TakeoffGunshipWork> w) { return gp<HitEntry>(w->hit_target); }
int32_t Pixels(int32_t n) { return n * kUnit; }

// The mode's firing values, with the gentler ones where the player-state
// byte is 0 at the set-up.
struct FiringSetUp {
  int32_t pairs, held_pairs;
  int32_t pause_period;
  int32_t volley_count;
  int32_t burst, held_burst;
  int32_t burst_period;
};
constexpr FiringSetUp kFiringSetUps[3] = {
    {4, 1, 4, 0, 2, 1, 5},
    {4, 2, 8, 3, 5, 2, 4},
    {7, 2, 8, 5, 5, 1, 4},
};
constexpr int32_t kFlightSpeed = 24, kFirstPause = 16, kPairPeriod = 2, kVolleys = 2;

}  // namespace takeoff_gunship

using takeoff_gunship::TakeoffGunshipWork;

// ---- [set-up] --------------------------------------------------------------

// The two exhausts, turned with the flight direction.
void TakeoffGunshipAddParts(GuestContext& c, gp<ObjectRecord> object) {
  using namespace takeoff_gunship;
  constexpr int32_t kExhaustKind = 4;
  const gp<TakeoffGunshipWork> w = WorkOf(object);
  const int32_t p = SubWrap(BaseDrawOrder(object), 1);
  AttachExhausts(c, object, gp<UnitHead>(w.address()),
                 w.address() + static_cast<uint32_t>(offsetof(TakeoffGunshipWork, direction)), kExhaustKind, p, p);
}

namespace takeoff_gunship {

// The set-up; `byte_rules` where the firing values follow the player-state
// byte (the base library), else they are always the ones for a set byte.
void SetUpGunship(GuestContext& c, gp<ObjectRecord> object, bool byte_rules) {
  // The gunship keeps its score link. Without room for the work area or
  // the target the object leaves at once.
  const gp<TakeoffGunshipWork> w(
      TakeUnitWork(c, object, sizeof(TakeoffGunshipWork), kUnitWorkTag, ScoreLink::kKeep).address());
  if (!w) return;
  const gp<UnitHead> head(w.address());
  const gp<HitEntry> target = GiveUnitHitTarget(c, object, head, 2, 0, sym::TakeoffGunshipOnHit, kHullBox, 0);
  w->hit_target = target.address();
  if (!target) return;
  if (const gp<HitShape> hull = LayoutCell(target, 0)) {
    hull->params.flags = kBoxFlags;
    hull->params.offset_word_y = static_cast<uint32_t>(Pixels(4));
  }
  SetUpUnitBox(target, 1, head, kTailBox, 0);
  if (const gp<HitShape> tail = LayoutCell(target, 1)) {
    tail->params.flags = kBoxFlags;
    tail->params.offset_word_y = static_cast<uint32_t>(Pixels(-16));
  }

  w->strength = kStrength;
  w->max_strength = kStrength;
  object->draw_order = kDepth;
  w->head.x = object->x.get();
  w->head.y = object->y.get();
  w->speed = kIdleSpeed;
  w->direction = 0;
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->anim_a.countdown = 2;
  w->anim_a.period = 2;
  w->anim_a.frames[1] = 1;
  w->anim_b.frames[1] = 1;
  w->anim_c.countdown = 2;
  w->anim_c.period = 2;
  w->anim_d.countdown = 2;
  w->anim_d.period = 2;

  TakeoffGunshipAddParts(c, object);

  w->takeoff_countdown = kTakeoffPeriod;
  w->takeoff_period = kTakeoffPeriod;
  w->takeoff_variant = SpawnParameter(object, 4).get();

  // Mode 0's routine stands in every mode; from mode 3 on nothing is set
  // for firing, so the gunship never fires.
  object->second_update = c.Address(sym::TakeoffGunshipFlightMode0);
  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    const FiringSetUp& f = kFiringSetUps[mode];
    const bool held = byte_rules && PlayerStateHoldsFire(c);
    w->speed = kFlightSpeed;
    w->pairs_per_volley = held ? f.held_pairs : f.pairs;
    w->volley_pause_period = f.pause_period;
    w->volley_count = f.volley_count;
    w->burst_size = held ? f.held_burst : f.burst;
    w->burst_period = f.burst_period;
    w->direction = 0;
    w->slow_countdown = 0;
    w->slow_period = 0;
    w->volley_pause = kFirstPause;
    w->pair_period = kPairPeriod;
    w->volleys_left = kVolleys;
    w->volleys_per_cycle = kVolleys;
    w->burst_countdown = kBurstWait;
    SetModeRoutine(c, object, mode, sym::TakeoffGunshipFlightMode0, sym::TakeoffGunshipFlightMode1,
                   sym::TakeoffGunshipFlightMode2);
  }
  SetClassRoutines(c, object, sym::TakeoffGunshipUpdate, sym::TakeoffGunshipDraw, sym::TakeoffGunshipRelease);
}

}  // namespace takeoff_gunship

void TakeoffGunshipInit(GuestContext& c, gp<ObjectRecord> object) { takeoff_gunship::SetUpGunship(c, object, true); }

// The common build's set-up never reads the player-state byte.
void CommonTakeoffGunshipInit(GuestContext& c, gp<ObjectRecord> object) {
  takeoff_gunship::SetUpGunship(c, object, false);
}

// ---- [frame] ---------------------------------------------------------------

namespace takeoff_gunship {

// The gunship is in sight while its 32-pixel reach, x moved by its layer's
// horizontal offset, touches the field.
bool InSight(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  constexpr int32_t kReach = 32;
  const int32_t offset = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get();
  return TouchesField(AddWrap(x, offset), y, kReach, kReach);
}

template <int N>
void StepAnimator(Animator<N>& a) {
  if (!CountDown(a.countdown)) return;
  a.countdown = a.period.get();
  for (be<int32_t>& frame : a.frames) {
    frame = AddWrap(frame.get(), 1);
    if (frame > kLastAnimFrame) frame = 0;
  }
}

}  // namespace takeoff_gunship

void TakeoffGunshipUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace takeoff_gunship;
  const gp<TakeoffGunshipWork> w = WorkOf(object);
  const gp<HitEntry> target = TargetOf(w);
  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  const uint32_t bits = UnitHitFlash(target, w->colour, w->hit_count, kCellHitFlags, FlashCount::kAfter);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w->strength, w->max_strength)) {
    w->colour = kLowHealthColour;
  }

  // The flight moves the gunship; the layer carries it sideways only.
  const CourseStep step = StepAlong(c, w->direction, w->speed);
  w->head.x = AddWrap(w->head.x.get(), step.x);
  w->head.y = AddWrap(w->head.y.get(), step.y);
  if (!ModulePaused(c)) w->head.x = AddWrap(w->head.x.get(), GameBlock::Current(c).layer_step(w->layer).get());

  // Only a charging gunship leaves, once out of sight after having been
  // seen.
  if (w->flight == kCharging) {
    if (InSight(c, object, w->head.x, w->head.y)) {
      w->seen = 1;
    } else if (w->seen == 1) {
      target->enabled = 0;
      c.Call(sym::EnlistObject, object);
      return;
    }
  }

  StepAnimator(w->anim_a);
  StepAnimator(w->anim_b);
  StepAnimator(w->anim_c);
  StepAnimator(w->anim_d);

  if (w->takeoff_done == 0 && CountDown(w->takeoff_countdown)) {
    w->takeoff_frame = AddWrap(w->takeoff_frame.get(), 1);
    w->takeoff_countdown = w->takeoff_period.get();
    if (w->takeoff_frame > kTakeoffLastFrame) w->takeoff_done = 1;
  }
}

void TakeoffGunshipDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace takeoff_gunship;
  const gp<TakeoffGunshipWork> w = WorkOf(object);
  // The gunship flies above the scroll: its position is its screen point.
  const int32_t x = w->head.x, y = w->head.y;
  const int32_t p = BaseDrawOrder(object);
  const uint32_t tint = w->colour;
  const auto body = [&](uint32_t id, int32_t sx, int32_t sy, bool mirrored) {
    const gp<SpriteCommand> sprite = DrawSprite(c, id, sx, sy, static_cast<uint32_t>(p));
    if (!sprite) return;
    sprite->colour = tint;
    if (mirrored) MirrorSprite(sprite, 1);
  };

  // The shadow slides out from under the gunship as it lifts off.
  const int32_t k = w->takeoff_frame;
  int32_t shadow_x, shadow_y;
  if (w->takeoff_done != 0) {
    shadow_x = AddWrap(x, Pixels(24));
    shadow_y = SubWrap(y, Pixels(96));
  } else {
    shadow_x = AddWrap(x, MulWrap(3 * k, 0x80000) / 7);
    shadow_y = SubWrap(y, MulWrap(3 * k, 0x200000) / 7);
  }
  FlagSprite(c, DrawSprite(c, 15802, shadow_x, shadow_y, static_cast<uint32_t>(SubWrap(p, 1))), kShadowPattern,
             0x909090);

  if (w->takeoff_done == 0) {
    const auto frame = static_cast<uint32_t>(k);
    const uint32_t variant = w->takeoff_variant;
    if (variant == 0) {
      const BodyOffset t = FrameOffset(c, sym::TakeoffGunshipLiftOffsets0, frame);
      body(13627 + frame, AddWrap(x, t.dx), AddWrap(y, AddWrap(t.dy, Pixels(8))), false);
    } else {
      const BodyOffset t = FrameOffset(c, sym::TakeoffGunshipLiftOffsets2, frame);
      const bool mirrored = variant != 2;
      body(13645 + frame, mirrored ? SubWrap(x, t.dx) : AddWrap(x, t.dx), AddWrap(y, AddWrap(t.dy, Pixels(8))),
           mirrored);
    }
    return;
  }

  // The full body; the right-hand pieces are the left ones mirrored.
  struct Piece {
    uint32_t id;
    DataSymbol offsets;
    const be<int32_t>* frame;
    int32_t dx, dy;
    bool mirrored;
  };
  const Piece pieces[] = {
      {13787, sym::TakeoffGunshipBodyOffsets1, &w->anim_a.frames[0], -20, -8, false},
      {13787, sym::TakeoffGunshipBodyOffsets1, &w->anim_a.frames[1], 20, -8, true},
      {13775, sym::TakeoffGunshipBodyOffsets2, &w->anim_d.frames[0], 0, 20, false},
      {13751, sym::TakeoffGunshipBodyOffsets3, &w->anim_c.frames[0], 0, 0, false},
      {13763, sym::TakeoffGunshipBodyOffsets4, &w->anim_b.frames[0], -32, 20, false},
      {13763, sym::TakeoffGunshipBodyOffsets4, &w->anim_b.frames[1], 32, 20, true},
  };
  for (const Piece& piece : pieces) {
    const auto frame = static_cast<uint32_t>(piece.frame->get());
    const BodyOffset b = FrameOffset(c, piece.offsets, frame);
    const int32_t bx = piece.mirrored ? SubWrap(Pixels(piece.dx), b.dx) : AddWrap(b.dx, Pixels(piece.dx));
    body(piece.id + frame, AddWrap(x, bx), AddWrap(y, AddWrap(b.dy, Pixels(piece.dy))), piece.mirrored);
  }
}

// ---- [flight] --------------------------------------------------------------

namespace takeoff_gunship {

struct Point {
  int32_t x, y;
};

uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, Point p) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, p.x, p.y);
}

// The sideways drift toward the player of the first two flight states.
void DriftTowardPlayer(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w) {
  const uint32_t a = AimFrom(c, object, {w->head.x, w->head.y});
  w->head.x = AddWrap(w->head.x.get(), MulWrap(Sine(c, a), kDrift));
}

void Fly(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w) {
  switch (w->flight.get()) {
    case kDescending:
      DriftTowardPlayer(c, object, w);
      if (CountDown(w->slow_countdown)) {
        w->speed = SubWrap(w->speed.get(), 1);
        w->slow_countdown = w->slow_period.get();
        if (w->speed < kSlowestDescent) {
          w->flight = kHovering;
          w->flight_countdown = kHoverFrames;
          w->speed = kHoverSpeed;
        }
      }
      break;
    case kHovering:
      DriftTowardPlayer(c, object, w);
      w->flight_countdown = SubWrap(w->flight_countdown.get(), 1);
      if (w->flight_countdown <= 0) {
        w->flight_countdown = kHomingFrames;
        w->speed_up_countdown = 0;
        w->flight = kCharging;
        w->speed_up_period = kSpeedUpPeriod;
        w->direction = static_cast<int32_t>(AimFrom(c, object, {w->head.x, w->head.y}));
      }
      break;
    case kCharging:
      if (w->flight_countdown != 0) {
        const uint32_t a = AimFrom(c, object, {w->head.x, w->head.y});
        w->direction = c.Call<int32_t>(sym::TurnAngleToward, a, w->direction.get(), kHomingTurn);
        w->flight_countdown = SubWrap(w->flight_countdown.get(), 1);
        if (w->flight_countdown <= 0) w->flight_countdown = 0;
      }
      if (CountDown(w->speed_up_countdown)) {
        w->speed = AddWrap(w->speed.get(), 1);
        w->speed_up_countdown = w->speed_up_period.get();
        if (w->speed >= kTopSpeed) w->speed = kTopSpeed;
      }
      break;
    default:
      break;
  }
}

// How a shot is made: through the firing services, with the player-state
// byte read at the shot (the base library), or, in the common build, taken
// from the bullet pool directly with only the no-fire word tested and the
// values of a set byte.
struct ShotRules {
  bool common;
  bool held;  // the player-state byte is 0 (never in the common build)
};

void Shoot(GuestContext& c, gp<ObjectRecord> object, const ShotRules& rules, const UnitShot& shot) {
  if (rules.common) {
    MakeUnitBullet(c, object, shot);
  } else {
    FireUnitShot(c, object, shot);
  }
}

// Each mode's gun shot and burst shot.
struct ModeShots {
  void (*gun)(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
              const ShotRules& rules);
  void (*burst)(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
                const ShotRules& rules);
  int32_t volley_count_after;  // the volley counter once the volleys give way to the burst
};

void GunMode0(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork>, Point at, uint32_t aim,
              const ShotRules& rules) {
  Shoot(c, object, rules, {33, at.x, at.y, rules.held ? -24 : -14, aim});
}
void GunMode1(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
              const ShotRules& rules) {
  Shoot(c, object, rules, {25, at.x, at.y, 6, aim, true, static_cast<uint32_t>(w->volley_count.get()), 32});
}
void GunMode2(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
              const ShotRules& rules) {
  const int32_t count = w->volley_count;
  if (rules.held) {
    Shoot(c, object, rules, {25, at.x, at.y, -9, aim, true, static_cast<uint32_t>(count / 2), 4, 5});
  } else {
    Shoot(c, object, rules, {25, at.x, at.y, 6, aim, true, static_cast<uint32_t>(count), 6, 5});
  }
}

// Mode 0's burst sweeps toward the player by 2 a shot, each shot 2 faster.
void BurstMode0(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
                const ShotRules& rules) {
  if (w->burst_left == w->burst_size) {
    w->burst_direction = aim;
    w->burst_speed = -4;
  }
  const uint32_t d = c.Call<uint32_t>(sym::TurnAngleToward, aim, w->burst_direction.get(), 2u);
  w->burst_direction = d;
  const int32_t speed = w->burst_speed;
  if (rules.held) {
    Shoot(c, object, rules, {19, at.x, at.y, SubWrap(speed, 10), d, true, 3, 36});
  } else {
    Shoot(c, object, rules, {19, at.x, at.y, speed, d, true, 7, 16});
  }
  w->burst_speed = AddWrap(speed, 2);
}
void BurstMode1(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
                const ShotRules& rules) {
  w->burst_speed = 10;
  w->burst_direction = aim;
  Shoot(c, object, rules, {18, at.x, at.y, 10, aim, true, 9, 22});
}
// Mode 2's burst shot carries four words: its ways and their spacing (+22,
// +24) and the bullets per way and their spacing (+18, +20).
void BurstMode2(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, Point at, uint32_t aim,
                const ShotRules& rules) {
  w->burst_speed = 5;
  w->burst_direction = aim;
  const int32_t speed = rules.held ? -20 : 5;
  const uint32_t ways = rules.held ? 6 : 9, way_spacing = rules.held ? 34 : 24, per_way = rules.held ? 2 : 3;
  constexpr uint32_t kSpacing = 3;
  if (!rules.common) {
    c.Call(sym::FireEnemyBulletAlt, object, 18u, at.x, at.y, speed, aim, ways, way_spacing, per_way, kSpacing, 0u);
    return;
  }
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), {18, at.x, at.y, speed, static_cast<int32_t>(aim)}, [&](gp<BulletRequest> r) {
    r->state = 2;
    r->ways = static_cast<uint16_t>(ways);
    r->way_spacing = static_cast<uint16_t>(way_spacing);
    r->fan_count = static_cast<uint16_t>(per_way);
    r->fan_spacing = static_cast<uint16_t>(kSpacing);
  });
}

constexpr ModeShots kMode0{GunMode0, BurstMode0, 3};
constexpr ModeShots kMode1{GunMode1, BurstMode1, 3};
constexpr ModeShots kMode2{GunMode2, BurstMode2, 5};

// Volleys of aimed pairs from the two guns, then a burst from the centre,
// and the volleys again; the counters run whether or not a shot is made.
void Fire(GuestContext& c, gp<ObjectRecord> object, gp<TakeoffGunshipWork> w, const ModeShots& shots, bool common) {
  const int32_t x = w->head.x, y = w->head.y;
  const Point left{SubWrap(x, Pixels(20)), SubWrap(y, Pixels(18))};
  const Point right{AddWrap(x, Pixels(20)), SubWrap(y, Pixels(18))};

  if (w->pairs_left != 0) {
    if (CountDown(w->pair_countdown)) {
      w->pair_countdown = w->pair_period.get();
      if (w->pairs_left == w->pairs_per_volley) {
        w->aim_left = AimFrom(c, object, left);
        w->aim_right = AimFrom(c, object, right);
      }
      shots.gun(c, object, w, left, w->aim_left, {common, !common && PlayerStateHoldsFire(c)});
      shots.gun(c, object, w, right, w->aim_right, {common, !common && PlayerStateHoldsFire(c)});
      w->pairs_left = SubWrap(w->pairs_left.get(), 1);
      if (w->pairs_left == 0) {
        w->volleys_left = SubWrap(w->volleys_left.get(), 1);
        w->volley_count = AddWrap(w->volley_count.get(), 1);
        if (w->volleys_left == 0) {
          w->volley_count = shots.volley_count_after;
          w->burst_countdown = kBurstWait;
          w->burst_left = w->burst_size.get();
        }
      }
    }
  } else if (w->volleys_left != 0) {
    if (CountDown(w->volley_pause)) {
      w->volley_pause = w->volley_pause_period.get();
      w->pairs_left = w->pairs_per_volley.get();
    }
  } else if (w->burst_left != 0 && CountDown(w->burst_countdown)) {
    // The burst's wait starts on the frame after the last volley.
    w->burst_countdown = w->burst_period.get();
    const Point centre{x, SubWrap(y, Pixels(16))};
    const uint32_t aim = AimFrom(c, object, centre);
    shots.burst(c, object, w, centre, aim, {common, !common && PlayerStateHoldsFire(c)});
    w->burst_left = SubWrap(w->burst_left.get(), 1);
    if (w->burst_left == 0) w->volleys_left = w->volleys_per_cycle.get();
  }
}

// The flight and firing of a mode: the base library's, or the common
// build's (`kCommon`), whose shots come from the pool directly.
template <const ModeShots& kShots, bool kCommon>
void FlyAndFire(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TakeoffGunshipWork> w = WorkOf(object);
  Fly(c, object, w);
  if (w->head.y > kFiringLine) Fire(c, object, w, kShots, kCommon);
}

}  // namespace takeoff_gunship

// ---- [death] ---------------------------------------------------------------

namespace takeoff_gunship {

// The first six fragments: offset (pixels), kind, draw order, speed and
// direction (a random spread where `spread`), and their +112, alpha and
// flags words (`delay` < 0: +112 not written).
struct Fragment {
  int32_t dx, dy;
  uint32_t kind;
  int32_t depth;
  int32_t speed;
  bool spread;
  int32_t direction;
  int32_t delay, alpha;
  uint32_t flags;
};
constexpr Fragment kFragments[] = {
    {16, -8, 4, 132, 6, true, 0, 6, 192, 2},       {-16, -6, 5, 132, 6, true, 0, 6, 192, 2},
    {18, -32, 5, 131, 6, true, 0, 3, 176, 2},      {32, 8, 2, 131, 5, false, 96, 3, 160, 10},
    {-32, -20, 2, 131, 3, false, 432, 2, 128, 10}, {0, 4, 6, 133, 4, false, 0, -1, 64, 10},
};

// The four pieces of the hull that fly off in two pairs, one to each side.
struct HullPiece {
  int32_t dx;
  int32_t direction;
  int32_t delay;
};
constexpr HullPiece kHullPieces[] = {{-16, 316, 0}, {16, 188, 2}};
constexpr int32_t kHullPieceDy = 12, kHullPieceDepth = 132;

void BreakUp(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, gp<TakeoffGunshipWork> w) {
  const int32_t x = w->head.x, y = w->head.y;
  const int32_t p = BaseDrawOrder(object);

  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 101u, 100u, 50u);

  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, x, y);
    const uint32_t kind = 8 + c.Call<uint32_t>(sym::RandomInt, 1u);
    c.Call<uint32_t>(sym::SpawnPooledEffect, kind, AddWrap(p, 1));
  }
  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 8u, 131u);
  }

  for (const Fragment& f : kFragments) {
    const gp<DelayedEffectRecord> e =
        SpawnUnitEffect(c, f.kind, f.depth, AddWrap(x, Pixels(f.dx)), AddWrap(y, Pixels(f.dy)));
    const int32_t direction = f.spread ? static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 31u)) - 16 : f.direction;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, e, f.speed, direction);
    if (e) {
      if (f.delay >= 0) e->start_delay = f.delay;
      e->alpha = f.alpha;
      e->flags = f.flags;
    }
    LinkEffectToKill(c, e, object, w->killer_word, w->killer);
  }

  CreationWords& spawn = Creation(c);
  spawn.kind = 0;
  spawn.number = kHullPieceDepth;
  for (const int32_t pair : {0, 4}) {
    for (const HullPiece& piece : kHullPieces) {
      const gp<DelayedEffectRecord> e =
          SpawnUnitEffect(c, 0, kHullPieceDepth, AddWrap(x, Pixels(piece.dx)), AddWrap(y, Pixels(kHullPieceDy)));
      // Both draws are taken whether or not there is a piece.
      const auto slow = static_cast<int32_t>(StepUnitSeed(c) % 49);
      const auto turn = static_cast<int32_t>(StepUnitSeed(c) % 9);
      if (!e) continue;
      SetEffectCourse(c, e, 96 - slow, AddWrap(piece.direction, turn));
      e->alpha = 192;
      e->flags = 2;
      e->start_delay = pair + piece.delay;
    }
  }

  if (Build().takeoff_gunship_scores_itself) {
    AddOwnKillScore(c, hit, kKillScore);
  } else {
    AwardKill(c, object, hit, kKillScore);
  }
}

}  // namespace takeoff_gunship

uint32_t TakeoffGunshipHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<TakeoffGunshipWork> w) {
  using namespace takeoff_gunship;
  const gp<ObjectRecord> object(w->head.owner);
  if (!TakeFatalHit(object, hit, *w)) return 1;

  BreakUp(c, object, hit, w);
  TargetOf(w)->enabled = 0;
  if (w->killer_word == 0) SpawnClosingEffect(c, w->head.x, w->head.y, Build().unit_end_effect);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// With the queue full the entry is switched off all the same, so that no
// hit reaches a released record.
void TakeoffGunshipRelease(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, takeoff_gunship::TargetOf(takeoff_gunship::WorkOf(object)));
}

// The other libraries have set-up and flight routines of their own: the
// player-state byte is never read and the shots come from the pool.
ORVANE_ROUTINE_VERSIONS(sym::TakeoffGunshipInit, &BuildDescriptor::takeoff_gunship, &TakeoffGunshipInit,
                        &CommonTakeoffGunshipInit);
ORVANE_ROUTINE_VERSIONS(sym::TakeoffGunshipFlightMode0, &BuildDescriptor::takeoff_gunship,
                        &takeoff_gunship::FlyAndFire<takeoff_gunship::kMode0, false>,
                        &takeoff_gunship::FlyAndFire<takeoff_gunship::kMode0, true>);
ORVANE_ROUTINE_VERSIONS(sym::TakeoffGunshipFlightMode1, &BuildDescriptor::takeoff_gunship,
                        &takeoff_gunship::FlyAndFire<takeoff_gunship::kMode1, false>,
                        &takeoff_gunship::FlyAndFire<takeoff_gunship::kMode1, true>);
ORVANE_ROUTINE_VERSIONS(sym::TakeoffGunshipFlightMode2, &BuildDescriptor::takeoff_gunship,
                        &takeoff_gunship::FlyAndFire<takeoff_gunship::kMode2, false>,
                        &takeoff_gunship::FlyAndFire<takeoff_gunship::kMode2, true>);
XRT_GUEST_ROUTINE(sym::TakeoffGunshipAddParts, TakeoffGunshipAddParts);
XRT_GUEST_ROUTINE(sym::TakeoffGunshipUpdate, TakeoffGunshipUpdate);
XRT_GUEST_ROUTINE(sym::TakeoffGunshipDraw, TakeoffGunshipDraw);
XRT_GUEST_ROUTINE(sym::TakeoffGunshipOnHit, TakeoffGunshipHit);
XRT_GUEST_ROUTINE(sym::TakeoffGunshipRelease, TakeoffGunshipRelease);

}  // namespace orvane::module
