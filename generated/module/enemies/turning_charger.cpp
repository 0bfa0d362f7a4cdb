// The turning charger: a small enemy that comes in along its script's
// course firing aimed shots, brakes while it turns to face the target
// player, and then charges along the last aim, speeding up and firing
// bursts, until it leaves the screen. Two boxes, one strength; its sprite
// turns with its facing and flashes when hit or blinks red when low.
// Also the release routine of the units whose work area keeps its hit
// entry at +200.
//
//   [set-up]   TurningChargerInit
//   [frame]    TurningChargerUpdate, TurningChargerDraw
//   [attack]   the three mode routines: approach, aimed burst (modes 1
//              and 2), braking, charging
//   [hit]      TurningChargerHitHandler
//   [release]  ReleaseEntryAt200
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_escorts.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// One of the charger's three kinds of burst: the wait between bursts and
// its reload, the countdown between the shots of a burst and its interval,
// and the shots left of the burst and its length.
struct ChargerBurst {
  be<int32_t> wait, wait_reload;
  be<int32_t> countdown, interval;
  be<int32_t> left, per_burst;
};
XRT_CHECK_SIZE(ChargerBurst, 24);

struct TurningChargerWork {
  static constexpr uint32_t kSize = 212;

  UnitHead head;  // the boxes follow the position
  uint8_t unused_12[8];
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> facing;                                    // the direction the sprite shows
  be<uint32_t> aim;                                       // the aimed burst's direction
  be<uint32_t> display_direction;                         // read by the emitter
  be<uint32_t> state;                                     // ChargerState
  be<int32_t> anim_countdown, anim_interval, anim_frame;  // frame 0 to 7
  uint8_t unused_56[4];
  ChargerBurst approach;
  be<int32_t> accel_countdown, accel_interval;
  be<int32_t> brake_countdown, brake_interval;
  ChargerBurst charge;
  uint8_t unused_124[24];
  ChargerBurst aimed;
  be<int32_t> aimed_speed;
  be<int32_t> strength;
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> hit_target;  // a HitEntry
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(TurningChargerWork, speed, 20);
XRT_CHECK_OFFSET(TurningChargerWork, display_direction, 36);
XRT_CHECK_OFFSET(TurningChargerWork, anim_frame, 52);
XRT_CHECK_OFFSET(TurningChargerWork, approach, 60);
XRT_CHECK_OFFSET(TurningChargerWork, accel_countdown, 84);
XRT_CHECK_OFFSET(TurningChargerWork, brake_interval, 96);
XRT_CHECK_OFFSET(TurningChargerWork, charge, 100);
XRT_CHECK_OFFSET(TurningChargerWork, aimed, 148);
XRT_CHECK_OFFSET(TurningChargerWork, aimed_speed, 172);
XRT_CHECK_OFFSET(TurningChargerWork, strength, 176);
XRT_CHECK_OFFSET(TurningChargerWork, colour, 184);
XRT_CHECK_OFFSET(TurningChargerWork, layer, 196);
XRT_CHECK_OFFSET(TurningChargerWork, hit_target, 200);
XRT_CHECK_OFFSET(TurningChargerWork, killer, 208);
XRT_CHECK_SIZE(TurningChargerWork, TurningChargerWork::kSize);

enum ChargerState : uint32_t {
  kChargerApproach = 0,
  kChargerAimedBurst = 1,
  kChargerBraking = 3,
  kChargerCharging = 6
};

constexpr int32_t kChargerInnerBox = 12, kChargerOuterBox = 24;
constexpr int32_t kChargerDepth = 130;
constexpr int32_t kChargerLowestSpawnInMode0 = 160 * kUnit;  // mode 0 spawns only below this
constexpr int32_t kChargerStrength = 640;
constexpr int32_t kChargerAnimFrames = 8;
constexpr int32_t kChargerTopSpeed = 32;
constexpr int32_t kChargerBrakeStep = 2;
constexpr uint32_t kChargerBrakeFacingTurn = 8, kChargerBrakeTurn = 1;
constexpr uint32_t kChargerSpriteA = 14709, kChargerSpriteB = 14453;
constexpr int32_t kChargerSpriteADx = 3 * kUnit, kChargerSpriteADy = -88 * kUnit;
constexpr uint32_t kChargerUnscoredHit = 0x400;
constexpr int32_t kChargerScore = 3890;
constexpr int32_t kChargerFragmentSpeed = 24;

gp<TurningChargerWork> ChargerOf(gp<ObjectRecord> object) { return gp<TurningChargerWork>(object->work_address); }

// A countdown runs out when it goes below 0.
bool ChargerRunsOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

// ---- [set-up] -----------------------------------------------------------------

// What the init sets by game mode (the approach and aimed bursts' intervals,
// lengths and the aimed wait's reload are the same in every mode).
struct ChargerSetUp {
  CodeSymbol attack;
  int32_t strength;
  int32_t approach_wait, approach_wait_reload;
  int32_t aimed_speed;
  int32_t charge_wait, charge_wait_reload, charge_interval;
  int32_t charge_per_burst, charge_per_burst_held;  // the latter while the player-state byte holds fire
  int32_t accel_interval;
};
const ChargerSetUp kChargerSetUps[] = {
    {sym::TurningChargerEnemy_AttackMode0, 640, 16, 32, 4, 4, 32, 2, 3, 2, 0},
    {sym::TurningChargerEnemy_AttackMode1, 768, 32, 32, -10, 20, 4, 0, 1, 1, 1},
    {sym::TurningChargerEnemy_AttackMode2, 768, 32, 32, -10, 20, 4, 0, 1, 1, 0},
};
constexpr int32_t kChargerApproachInterval = 4, kChargerAimedWaitReload = 32, kChargerAimedInterval = 2;

void TurningChargerInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (Word(c, sym::SpawnVetoWord).get() != 0 || (mode == 0 && object->y <= kChargerLowestSpawnInMode0)) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  const gp<UnitHead> head =
      TakeUnitWork(c, object, TurningChargerWork::kSize, sym::TurningChargerEnemy_Init, ScoreLink::kKeep);
  if (!head) return;
  const gp<TurningChargerWork> work(head.address());
  TurningChargerWork& w = *work;
  const int32_t inner = kChargerInnerBox, outer = kChargerOuterBox;
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, head, 2, 0, sym::TurningChargerEnemy_HitHandler, {inner, inner, inner, inner}, 0);
  if (!entry) return;
  entry->context = object.address();  // the hit handler is handed the record
  LayoutCell(entry, 0)->params.flags = 1;
  SetUpUnitBox(entry, 1, head, {outer, outer, outer, outer}, 0);
  w.hit_target = entry.address();

  object->draw_order = kChargerDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::TurningChargerEnemy_AnimEvent);

  w.anim_interval = 2;
  w.anim_frame = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 3);
  w.layer = StartLayer(object);
  w.approach.wait = static_cast<int32_t>(16 + ((AdvanceRandomSeed(c) >> 17) & 31));
  c.Call(sym::TurningChargerEnemy_DefaultsSetup, object);

  w.strength = kChargerStrength;
  if (mode < 3) {
    const ChargerSetUp& s = kChargerSetUps[mode];
    object->second_update = c.Address(s.attack);
    w.strength = s.strength;
    w.approach.wait = s.approach_wait;
    w.approach.wait_reload = s.approach_wait_reload;
    w.approach.interval = kChargerApproachInterval;
    w.approach.per_burst = 1;
    w.aimed.wait_reload = kChargerAimedWaitReload;
    w.aimed.interval = kChargerAimedInterval;
    w.aimed.per_burst = 1;
    w.aimed_speed = s.aimed_speed;
    w.charge.wait = s.charge_wait;
    w.charge.wait_reload = s.charge_wait_reload;
    w.charge.interval = s.charge_interval;
    w.charge.per_burst = PlayerStateHoldsFire(c) ? s.charge_per_burst_held : s.charge_per_burst;
    w.accel_interval = s.accel_interval;
  }
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, sym::TurningChargerEnemy_Update, sym::TurningChargerEnemy_Draw,
                   sym::ReleaseHitEntryMessageHandler);
  be<uint32_t>& appearance = Word(c, sym::Unit29XPRequest);
  if (appearance.get() == 0) appearance = 1;
}

// ---- [frame] ------------------------------------------------------------------

void TurningChargerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TurningChargerWork> work = ChargerOf(object);
  TurningChargerWork& w = *work;
  const gp<HitEntry> entry(w.hit_target);
  const uint32_t bits = UnitHitFlash(entry, w.colour, w.hit_count, kDamageHitFlags);
  if ((bits & kDamageHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  MoveEscort(c, w.head.x, w.head.y, w.layer, w.speed, w.direction, 0, 0);
  w.display_direction = static_cast<uint32_t>(SubWrap(w.direction.get(), 256)) & kAngleMask;
  if (LeaveWhenOutOfSight(c, object, entry, w.seen, w.head.x, w.head.y, w.layer)) return;

  if (ChargerRunsOut(w.anim_countdown)) {
    const int32_t frame = AddWrap(w.anim_frame.get(), 1);
    w.anim_frame = frame == kChargerAnimFrames ? 0 : frame;
    w.anim_countdown = w.anim_interval.get();
  }
}

void TurningChargerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const TurningChargerWork& w = *ChargerOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const uint32_t h = ((w.facing.get() + 8) >> 4) & 31;
  const int32_t x = w.head.x.get(), y = w.head.y.get();

  const BodyOffset a = FrameOffset(c, sym::TurningChargerSpriteAOffsets, h);
  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(kChargerSpriteA) + h, AddWrap(AddWrap(x, a.dx), kChargerSpriteADx),
                        AddWrap(AddWrap(y, a.dy), kChargerSpriteADy), static_cast<uint32_t>(SubWrap(depth, 1))),
             kShadowPattern);

  const uint32_t k = static_cast<uint32_t>(w.anim_frame.get()) + 8 * h;
  const BodyOffset b = FrameOffset(c, sym::TurningChargerSpriteBOffsets, k);
  if (const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kChargerSpriteB) + k, AddWrap(x, b.dx),
                                                AddWrap(y, b.dy), static_cast<uint32_t>(depth))) {
    body->colour = w.colour.get();
  }
}

// ---- [attack] -----------------------------------------------------------------

// Where the library applies the player-state rules and the byte is 0, the
// charger holds back: longer gaps and other shots. The common build's
// libraries fire as with the byte set.
struct ChargerFire {
  GuestContext& c;
  gp<ObjectRecord> object;
  const TurningChargerWork& w;
  bool held;

  void Shot(UnitShot shot) const {
    shot.x = w.head.x.get();
    shot.y = w.head.y.get();
    FireUnitShot(c, object, shot);
  }
  uint32_t Aim(int32_t x, int32_t y) const { return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y); }
};

// A mode's requests and its steps' numbers. The delays are added to the
// reloads while fire is held back.
struct ChargerAttackMode {
  void (*approach)(const ChargerFire& f, uint32_t angle);
  void (*aimed)(const ChargerFire& f, uint32_t angle);  // none in mode 0
  void (*charge)(const ChargerFire& f, uint32_t angle);
  uint32_t after_approach;
  int32_t approach_delay, approach_wait_delay;
  int32_t aimed_delay, aimed_wait_delay;
  int32_t charge_delay, charge_wait_delay;
  uint32_t charge_turn;
  bool growing_charge_bursts;  // each charge burst one shot longer than the last
};

void ChargerApproachMode0(const ChargerFire& f, uint32_t angle) {
  f.Shot({18, 0, 0, f.held ? -20 : -8, angle, true, f.held ? 2u : 5u, f.held ? 54u : 24u});
}
void ChargerChargeMode0(const ChargerFire& f, uint32_t angle) {
  if (f.w.head.y < 128 * kUnit) return;
  f.Shot({49, 0, 0, f.held ? -14 : -4, angle});
}

void ChargerApproachMode1(const ChargerFire& f, uint32_t angle) {
  f.Shot({18, 0, 0, f.held ? -25 : -20, angle, true, f.held ? 3u : 9u, f.held ? 36u : 16u});
}
// The aimed request goes out whatever the no-fire word holds.
void ChargerAimedMode1(const ChargerFire& f, uint32_t angle) {
  if (f.held) return;
  UnitShot shot{49, 0, 0, f.w.aimed_speed, angle};
  shot.ignores_no_fire = true;
  shot.steps = true;
  shot.step_a = 4;
  shot.step_b = 4;
  f.Shot(shot);
}
void ChargerChargeMode1(const ChargerFire& f, uint32_t angle) { f.Shot({49, 0, 0, -12, angle}); }

void ChargerApproachMode2(const ChargerFire& f, uint32_t angle) {
  if (!f.held) f.Shot({18, 0, 0, -20, angle, true, 11, 12});
}
void ChargerAimedMode2(const ChargerFire& f, uint32_t angle) {
  UnitShot shot{49,
                0,
                0,
                f.held ? SubWrap(f.w.aimed_speed, 15) : f.w.aimed_speed.get(),
                angle,
                true,
                f.held ? 3u : 9u,
                f.held ? 36u : 16u};
  shot.steps = true;
  shot.step_a = f.held ? 2 : 4;
  shot.step_b = f.held ? 2 : 4;
  f.Shot(shot);
}
void ChargerChargeMode2(const ChargerFire& f, uint32_t angle) {
  if (f.held) {
    f.Shot({49, 0, 0, -27, angle});
    return;
  }
  f.Shot({49, 0, 0, -12, angle});
  f.Shot({58, 0, 0, -4, angle, false, 0, 0, 1});
}

// The side-gun charger's mode 2: the aimed burst fires from two points
// beside the charger, each shot aimed from its own point, and a third
// from the nose along the second aim, none held by the no-fire word; the
// charge fires one nose shot.
void SideGunShot(const ChargerFire& f, uint32_t kind, int32_t x, int32_t y, uint32_t angle) {
  UnitShot shot{kind, x, y, f.w.aimed_speed, angle};
  shot.ignores_no_fire = true;
  shot.steps = true;
  shot.step_a = 4;
  shot.step_b = 4;
  FireUnitShot(f.c, f.object, shot);
}
void ChargerAimedSideGuns(const ChargerFire& f, uint32_t angle) {
  const int32_t x = f.w.head.x.get(), y = f.w.head.y.get();
  const int32_t side_x = MulWrap(Sine(f.c, angle + 128), 256);
  const int32_t side_y = MulWrap(Sine(f.c, angle + 256), 256);
  const int32_t left_x = AddWrap(x, side_x), left_y = AddWrap(y, side_y);
  SideGunShot(f, 34, left_x, left_y, f.Aim(left_x, left_y));
  const int32_t right_x = SubWrap(x, side_x), right_y = SubWrap(y, side_y);
  const uint32_t a = f.Aim(right_x, right_y);
  SideGunShot(f, 34, right_x, right_y, a);
  SideGunShot(f, 33, AddWrap(x, MulWrap(Sine(f.c, a), 256)), AddWrap(y, MulWrap(Sine(f.c, a + 128), 256)), a);
}
void ChargerChargeSideGuns(const ChargerFire& f, uint32_t angle) { f.Shot({33, 0, 0, -4, angle, false, 0, 0, 1}); }

constexpr ChargerAttackMode kChargerMode0 = {
    .approach = &ChargerApproachMode0,
    .aimed = nullptr,
    .charge = &ChargerChargeMode0,
    .after_approach = kChargerBraking,
    .approach_delay = 15,
    .approach_wait_delay = 0,
    .aimed_delay = 0,
    .aimed_wait_delay = 0,
    .charge_delay = 15,
    .charge_wait_delay = 0,
    .charge_turn = 4,
    .growing_charge_bursts = true,
};
constexpr ChargerAttackMode kChargerMode1 = {
    .approach = &ChargerApproachMode1,
    .aimed = &ChargerAimedMode1,
    .charge = &ChargerChargeMode1,
    .after_approach = kChargerAimedBurst,
    .approach_delay = 15,
    .approach_wait_delay = 0,
    .aimed_delay = 15,
    .aimed_wait_delay = 0,
    .charge_delay = 15,
    .charge_wait_delay = 0,
    .charge_turn = 1,
    .growing_charge_bursts = false,
};
constexpr ChargerAttackMode kChargerMode2 = {
    .approach = &ChargerApproachMode2,
    .aimed = &ChargerAimedMode2,
    .charge = &ChargerChargeMode2,
    .after_approach = kChargerAimedBurst,
    .approach_delay = 20,
    .approach_wait_delay = 30,
    .aimed_delay = 30,
    .aimed_wait_delay = 40,
    .charge_delay = 30,
    .charge_wait_delay = 40,
    .charge_turn = 1,
    .growing_charge_bursts = false,
};
// The side-gun mode 2: the shared one with its own aimed and charge
// requests.
constexpr ChargerAttackMode WithSideGuns(ChargerAttackMode m) {
  m.aimed = &ChargerAimedSideGuns;
  m.charge = &ChargerChargeSideGuns;
  return m;
}
constexpr ChargerAttackMode kChargerMode2SideGuns = WithSideGuns(kChargerMode2);

// The shot countdown of a burst; true when it ran out (reloaded with the
// interval and `delay`).
bool ChargerShotDue(ChargerBurst& b, int32_t delay) {
  if (!ChargerRunsOut(b.countdown)) return false;
  b.countdown = AddWrap(b.interval.get(), delay);
  return true;
}
// The wait before the next burst; true when it ran out and a burst starts
// (the wait reloaded with its reload and `delay`).
bool ChargerBurstStarts(ChargerBurst& b, int32_t delay) {
  if (!ChargerRunsOut(b.wait)) return false;
  b.wait = AddWrap(b.wait_reload.get(), delay);
  b.left = b.per_burst.get();
  return true;
}

void ChargerApproach(const ChargerFire& f, TurningChargerWork& w, const ChargerAttackMode& m) {
  if (w.seen == 0) return;
  ChargerBurst& b = w.approach;
  if (b.left != 0) {
    if (ChargerShotDue(b, f.held ? m.approach_delay : 0)) {
      m.approach(f, f.Aim(w.head.x, w.head.y));
      b.left = SubWrap(b.left.get(), 1);
      if (b.left <= 0) {
        b.left = 0;
        w.state = m.after_approach;
      }
    }
  } else {
    ChargerBurstStarts(b, f.held ? m.approach_wait_delay : 0);
  }
  w.facing = static_cast<uint32_t>(w.direction.get());
}

void ChargerAimedBurst(const ChargerFire& f, TurningChargerWork& w, const ChargerAttackMode& m) {
  ChargerBurst& b = w.aimed;
  if (b.left == 0) {
    ChargerBurstStarts(b, f.held ? m.aimed_wait_delay : 0);
    return;
  }
  if (!ChargerShotDue(b, f.held ? m.aimed_delay : 0)) return;
  if (b.left.get() == b.per_burst.get()) w.aim = f.Aim(w.head.x, w.head.y);
  m.aimed(f, w.aim);
  b.left = SubWrap(b.left.get(), 1);
  if (b.left <= 0) {
    // The script steers no more: braking and charging take over.
    w.state = kChargerBraking;
    f.object->script_running = 0;
  }
}

uint32_t ChargerTurn(const ChargerFire& f, uint32_t target, uint32_t current, uint32_t step) {
  return f.c.Call<uint32_t>(sym::TurnAngleToward, target, current, step);
}

void ChargerBrake(const ChargerFire& f, TurningChargerWork& w) {
  const uint32_t a = f.Aim(w.head.x, w.head.y);
  w.facing = ChargerTurn(f, a, w.facing, kChargerBrakeFacingTurn);
  w.direction = static_cast<int32_t>(ChargerTurn(f, a, static_cast<uint32_t>(w.direction.get()), kChargerBrakeTurn));
  if (!ChargerRunsOut(w.brake_countdown)) return;
  w.speed = SubWrap(w.speed.get(), kChargerBrakeStep);
  w.brake_countdown = w.brake_interval.get();
  if (w.speed <= 0) {
    w.direction = static_cast<int32_t>(a);
    w.speed = 0;
    w.state = kChargerCharging;
  }
}

void ChargerCharge(const ChargerFire& f, TurningChargerWork& w, const ChargerAttackMode& m) {
  w.facing = ChargerTurn(f, f.Aim(w.head.x, w.head.y), w.facing, m.charge_turn);
  ChargerBurst& b = w.charge;
  if (b.left != 0) {
    if (ChargerShotDue(b, f.held ? m.charge_delay : 0)) {
      m.charge(f, w.facing);
      b.left = SubWrap(b.left.get(), 1);
    }
  } else if (ChargerBurstStarts(b, f.held ? m.charge_wait_delay : 0) && m.growing_charge_bursts) {
    b.per_burst = AddWrap(b.per_burst.get(), 1);
  }
  if (ChargerRunsOut(w.accel_countdown)) {
    w.speed = std::min(AddWrap(w.speed.get(), 1), kChargerTopSpeed);
    w.accel_countdown = w.accel_interval.get();
  }
}

void ChargerAttack(GuestContext& c, gp<ObjectRecord> object, const ChargerAttackMode& m) {
  TurningChargerWork& w = *ChargerOf(object);
  const ChargerFire f{c, object, w, PlayerStateHoldsFire(c)};
  switch (w.state.get()) {
    case kChargerApproach:
      ChargerApproach(f, w, m);
      break;
    case kChargerAimedBurst:
      if (m.aimed != nullptr) ChargerAimedBurst(f, w, m);
      break;
    case kChargerBraking:
      ChargerBrake(f, w);
      break;
    case kChargerCharging:
      ChargerCharge(f, w, m);
      break;
    default:
      break;
  }
}

void TurningChargerAttackMode0(GuestContext& c, gp<ObjectRecord> object) { ChargerAttack(c, object, kChargerMode0); }
void TurningChargerAttackMode1(GuestContext& c, gp<ObjectRecord> object) { ChargerAttack(c, object, kChargerMode1); }
void TurningChargerAttackMode2(GuestContext& c, gp<ObjectRecord> object) {
  ChargerAttack(
      c, object,
      Build().turning_charger_mode2 == TurningChargerMode2Version::kSideGuns ? kChargerMode2SideGuns : kChargerMode2);
}

// ---- [hit] --------------------------------------------------------------------

// A fragment of `kind` at the charger's position, thrown along `angle`.
gp<DelayedEffectRecord> ThrowChargerFragment(GuestContext& c, const TurningChargerWork& w, uint32_t kind, int32_t depth,
                                             int32_t speed, uint32_t spread, int32_t spread_base) {
  SetSpawnPosition(c, w.head.x, w.head.y);
  const gp<DelayedEffectRecord> fragment(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
  const auto offset = static_cast<int32_t>(static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, spread)));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, fragment, speed, AddWrap(w.direction, SubWrap(offset, spread_base)));
  return fragment;
}

uint32_t TurningChargerHitHandler(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> /*box*/,
                                  gp<ObjectRecord> object) {
  if ((hit->flags.get() & kChargerUnscoredHit) != 0) return 1;
  const gp<TurningChargerWork> work = ChargerOf(object);
  TurningChargerWork& w = *work;
  if (!TakeFatalHit(object, hit, w)) return 1;

  const int32_t d = DrawOrderOverride(object, 0);
  const int32_t x = w.head.x.get(), y = w.head.y.get();
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  AwardKill(c, object, hit, kChargerScore);

  // The first piece flies off within 5 to 11 steps of 4 either side of the
  // charger's course.
  const auto r = static_cast<int32_t>(static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, 14u)));
  const int32_t k = r <= 6 ? r - 11 : r - 3;
  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, 0u, d));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, w.speed.get(), AddWrap(w.direction, 4 * k));
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);

  if (const gp<DelayedEffectRecord> e = ThrowChargerFragment(c, w, 5, d, w.speed.get() / 2, 64, 32)) {
    e->alpha = 80;
    e->flags = 2;
    e->start_delay = 2;
  }
  if (const gp<DelayedEffectRecord> e = ThrowChargerFragment(c, w, 4, d, kChargerFragmentSpeed, 96, 48)) {
    e->alpha = 80;
    e->flags = 2;
    e->start_delay = 1;
  }

  const auto chip_depth = static_cast<uint32_t>(SubWrap(d, 1));
  const auto take_chip = [&] {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, chip_depth);
  };
  take_chip();
  take_chip();
  CreationWords& spawn = Creation(c);
  spawn.kind = 0;
  spawn.number = chip_depth;
  take_chip();

  SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  if (w.killer_word == 0) SpawnClosingEffect(c, x, y, Build().end_effect_value);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- [release] ----------------------------------------------------------------

void ReleaseEntryAt200(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseListedEntryAt(c, object, offsetof(TurningChargerWork, hit_target));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_Init, TurningChargerInit);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_Update, TurningChargerUpdate);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_Draw, TurningChargerDraw);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_AttackMode0, TurningChargerAttackMode0);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_AttackMode1, TurningChargerAttackMode1);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_AttackMode2, TurningChargerAttackMode2);
XRT_GUEST_ROUTINE(sym::TurningChargerEnemy_HitHandler, TurningChargerHitHandler);
// One release routine at three addresses (the formation unit's among them).
XRT_GUEST_ROUTINE(sym::ReleaseHitEntryMessageHandler, ReleaseEntryAt200);
XRT_GUEST_ROUTINE(sym::ReleaseHitEntryMessageHandlerTwin1, ReleaseEntryAt200);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryR, ReleaseEntryAt200);

}  // namespace orvane::module
