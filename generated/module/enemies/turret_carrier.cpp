// The turret carrier: a large body that travels the script's course with
// its scroll layer and carries two guns. The turret, pivoting 12 pixels
// below the body's centre, turns toward the target player and fires bursts
// from a muzzle ahead of it; the second gun, 20 pixels above the centre,
// keeps its own aim and fires volleys. Neither fires while the body is
// 112 pixels or less down the field. One strength: when it runs out the
// carrier bursts into effects and debris and is removed.
//
// The libraries whose carrier has two hit boxes (the third character's)
// keep a longer work area, whose second gun's words make room for the
// five aims of its five-point volley, so that its words from +184 on lie
// 16 bytes later; their draw and attack routines are their own, as are the
// attack routines of every library but the base one.
//
// Sections: [work area] [set-up] [frame] [drawing] [attacks]
// [five-point volley] [hits] [versions]
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [work area] -----------------------------------------------------------

// An animation counter: its frame steps on as the countdown runs out.
struct CarrierCounter {
  be<int32_t> countdown, interval, frame;
};

// The words up to +167, at one place in both work areas.
struct CarrierFront {
  UnitHead head;                   // owner, and the body's x, y (16.16)
  be<int32_t> anchor_x, anchor_y;  // the turret's pivot, 16.16
  be<int32_t> speed;
  be<int32_t> direction;  // the script's course; the emitters' heading
  be<uint32_t> turret_direction;
  uint8_t unused_32[8];
  be<uint32_t> burst;                                                     // 1 from a burst's first shot to its end
  CarrierCounter body;                                                    // the body sprite
  be<int32_t> side_countdown, side_interval, side_frame_a, side_frame_b;  // parts B and C
  CarrierCounter lower;                                                   // part A
  CarrierCounter top;                                                     // the top part
  be<int32_t> burst_wait, burst_wait_interval;
  be<int32_t> shot_countdown, shot_interval;
  be<int32_t> shots_left, shots_per_burst;  // 0 shots left: waiting
  uint8_t unused_120[8];
  be<int32_t> turret_speed;  // set at each burst's start
  uint8_t unused_132[20];
  be<int32_t> gun_shot_countdown, gun_shot_interval;
  be<int32_t> gun_shots_left, gun_shots_per_volley;  // 0 shots left: idle
};
XRT_CHECK_OFFSET(CarrierFront, turret_direction, 28);
XRT_CHECK_OFFSET(CarrierFront, burst, 40);
XRT_CHECK_OFFSET(CarrierFront, side_countdown, 56);
XRT_CHECK_OFFSET(CarrierFront, lower, 72);
XRT_CHECK_OFFSET(CarrierFront, top, 84);
XRT_CHECK_OFFSET(CarrierFront, burst_wait, 96);
XRT_CHECK_OFFSET(CarrierFront, shots_per_burst, 116);
XRT_CHECK_OFFSET(CarrierFront, turret_speed, 128);
XRT_CHECK_OFFSET(CarrierFront, gun_shot_countdown, 152);
XRT_CHECK_SIZE(CarrierFront, 168);

// The base work area's second gun: one aim, held through a volley.
struct CarrierGun {
  be<uint32_t> aim;
  uint8_t unused_4[4];
  be<uint32_t> firing;  // 1 through a volley, where the gun holds its aim
  be<int32_t> aim_countdown;
};
XRT_CHECK_OFFSET(CarrierGun, firing, 176 - 168);
XRT_CHECK_SIZE(CarrierGun, 184 - 168);

// The two-box carrier's second gun: the five aims of its five-point volley
// (the set-up's gun aim is the first), a count of the volleys fired, and
// the lock that holds the aims through a volley.
struct CarrierVolley {
  be<uint32_t> aims[5];
  be<int32_t> count;
  be<uint32_t> lock;
  be<int32_t> aim_countdown;
};
XRT_CHECK_OFFSET(CarrierVolley, count, 188 - 168);
XRT_CHECK_OFFSET(CarrierVolley, aim_countdown, 196 - 168);
XRT_CHECK_SIZE(CarrierVolley, 200 - 168);

// The words from +184 on, as the base work area has them.
struct CarrierBack {
  be<int32_t> gun_aim_interval;  // the second gun aims once per interval + 1 frames
  uint8_t unused_4[8];
  be<int32_t> strength;
  be<int32_t> max_strength;  // the low-strength blink's reference
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  uint8_t unused_36[4];
  be<uint32_t> hit_target;  // a HitEntry
  uint8_t unused_44[732];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(CarrierBack, strength, 196 - 184);
XRT_CHECK_OFFSET(CarrierBack, layer, 216 - 184);
XRT_CHECK_OFFSET(CarrierBack, hit_target, 224 - 184);
XRT_CHECK_OFFSET(CarrierBack, killer_word, 960 - 184);
XRT_CHECK_SIZE(CarrierBack, 968 - 184);

struct TurretCarrierWork {
  static constexpr uint32_t kSize = 968;
  CarrierFront f;
  CarrierGun gun;
  CarrierBack b;
};
XRT_CHECK_OFFSET(TurretCarrierWork, b, 184);
XRT_CHECK_SIZE(TurretCarrierWork, TurretCarrierWork::kSize);

struct TwoBoxCarrierWork {
  static constexpr uint32_t kSize = 996;
  CarrierFront f;
  CarrierVolley volley;
  CarrierBack b;
  be<uint32_t> draw_angle;       // a random multiple of 8 for the library's own draw
  be<int32_t> shift_x, shift_y;  // 16.16: the drawn body's displacement
};
XRT_CHECK_OFFSET(TwoBoxCarrierWork, b, 200);
XRT_CHECK_OFFSET(TwoBoxCarrierWork, draw_angle, 984);
XRT_CHECK_OFFSET(TwoBoxCarrierWork, shift_x, 988);
XRT_CHECK_SIZE(TwoBoxCarrierWork, TwoBoxCarrierWork::kSize);

constexpr int32_t kCarrierDepth = 130;
constexpr int32_t kCarrierAnchorDy = 12 * kUnit;
constexpr int32_t kCarrierGunDy = -20 * kUnit;
constexpr int32_t kCarrierStartStrength = 3072;
constexpr int32_t kCarrierFrames = 16;
constexpr uint32_t kCarrierTurretTurn = 2;
// Neither gun counts or fires while the body is this high or higher.
constexpr int32_t kCarrierQuietLine = 112 * kUnit;
constexpr int32_t kCarrierMode0GunDelay = 12;
// The carrier stays in sight 16 pixels further on every side.
constexpr int32_t kCarrierSightReach = 16 * kUnit;
constexpr uint32_t kCarrierHarmlessBit = 0x400;
constexpr uint32_t kCarrierKillScore = 6890;
constexpr uint32_t kCarrierEndEffectDepth = 140;

template <typename Work>
gp<Work> CarrierWorkOf(gp<ObjectRecord> object) {
  return gp<Work>(object->work_address);
}

// The second gun's aim that the set-up starts along the carrier's course.
be<uint32_t>& FirstGunAim(TurretCarrierWork& w) { return w.gun.aim; }
be<uint32_t>& FirstGunAim(TwoBoxCarrierWork& w) { return w.volley.aims[0]; }

// ---- [set-up] --------------------------------------------------------------

// The numbers of a game mode. Waits are shortened by a quarter of the level.
struct CarrierMode {
  CodeSymbol attack;
  int32_t strength;
  int32_t first_wait, wait_interval;
  int32_t shot_interval, shots_per_burst;
  int32_t gun_shot_interval, gun_shots_per_volley;
};
constexpr CarrierMode kCarrierModes[3] = {
    {sym::TurretCarrierEnemy_AttackMode0, 3072, 96, 116, 3, 1, 3, 2},
    {sym::TurretCarrierEnemy_AttackMode1, 4096, 96, 100, 3, 6, 8, 3},
    {sym::TurretCarrierEnemy_AttackMode2, 4096, 96, 100, 2, 9, 1, 18},
};
// The two-box carrier's mode 2.
constexpr CarrierMode kTwoBoxCarrierMode2 = {sym::TurretCarrierEnemy_AttackMode2, 4096, 96, 100, 2, 6, 2, 5};

struct CarrierBox {
  UnitBox reach;
  int32_t dy;  // pixels
};
constexpr CarrierBox kCarrierBox = {{40, 40, 30, 24}, -12};
constexpr CarrierBox kTwoBoxCarrierBoxes[2] = {{{40, 40, 10, 10}, -17}, {{12, 12, 30, 24}, -10}};

void SetUpCarrierBox(gp<HitEntry> entry, uint32_t k, gp<UnitHead> work, const CarrierBox& box) {
  SetUpUnitBox(entry, k, work, box.reach, 0);
  const gp<HitShape> shape = FindCell(entry, k);
  if (!shape) return;
  shape->params.flags = 1;  // the box's power
  shape->params.offset_word_y = static_cast<uint32_t>(box.dy) << 16;
}

template <typename Work>
gp<Work> SetUpCarrier(GuestContext& c, gp<ObjectRecord> object, std::span<const CarrierBox> boxes,
                      const CarrierMode& mode2) {
  // The carrier scores its debris with the link its spawner gave.
  const gp<UnitHead> head = TakeUnitWork(c, object, Work::kSize, sym::TurretCarrierEnemy_Init, ScoreLink::kKeep);
  if (!head) return gp<Work>();
  Work& w = *gp<Work>(head.address());
  const auto count = static_cast<uint32_t>(boxes.size());
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, head, count, 0, sym::TurretCarrierEnemy_HitHandler, boxes[0].reach, 0);
  w.b.hit_target = entry.address();
  if (!entry) return gp<Work>();
  entry->context = object.address();
  for (uint32_t k = 0; k < count; ++k) SetUpCarrierBox(entry, k, head, boxes[k]);

  object->draw_order = kCarrierDepth;
  w.f.head.x = object->x.get();
  w.f.head.y = object->y.get();
  StartScriptNow(c, object, sym::TurretCarrierEnemy_AnimEvent);

  w.f.anchor_x = w.f.head.x.get();
  w.f.anchor_y = AddWrap(w.f.head.y, kCarrierAnchorDy);
  for (CarrierCounter* counter : {&w.f.body, &w.f.lower, &w.f.top}) {
    counter->countdown = 1;
    counter->interval = 1;
  }
  w.f.side_countdown = 1;
  w.f.side_interval = 1;
  w.f.side_frame_b = 1;
  w.b.layer = StartLayer(object);
  w.f.turret_direction = static_cast<uint32_t>(w.f.direction.get());
  FirstGunAim(w) = static_cast<uint32_t>(w.f.direction.get());
  c.Call(sym::TurretCarrierEnemy_DefaultsSetup, object);

  // The level is read once: the carrier keeps its waits for its life.
  w.b.strength = kCarrierStartStrength;
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < 3) {
    const CarrierMode& m = mode == 2 ? mode2 : kCarrierModes[mode];
    const auto level = static_cast<int32_t>((Word(c, sym::DifficultyLevel).get() >> 2) & 0x0FFFFFFF);
    w.b.strength = m.strength;
    w.f.burst_wait = SubWrap(m.first_wait, level);
    w.f.burst_wait_interval = SubWrap(m.wait_interval, level);
    w.f.shot_interval = m.shot_interval;
    w.f.shots_per_burst = m.shots_per_burst;
    w.f.gun_shot_interval = m.gun_shot_interval;
    w.f.gun_shots_per_volley = m.gun_shots_per_volley;
    w.b.gun_aim_interval = 1;
    object->second_update = c.Address(m.attack);
  }

  w.b.max_strength = w.b.strength.get();
  SetClassRoutines(c, object, sym::TurretCarrierEnemy_Update, sym::TurretCarrierEnemy_Draw,
                   sym::ReleaseHitEntryMessageHandlerB);
  return gp<Work>(head.address());
}

void CarrierInit(GuestContext& c, gp<ObjectRecord> object) {
  SetUpCarrier<TurretCarrierWork>(c, object, {&kCarrierBox, 1}, kCarrierModes[2]);
}

void TwoBoxCarrierInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TwoBoxCarrierWork> work =
      SetUpCarrier<TwoBoxCarrierWork>(c, object, kTwoBoxCarrierBoxes, kTwoBoxCarrierMode2);
  if (!work) return;
  work->draw_angle = c.Call<uint32_t>(sym::RandomInt, 63u) * 8;
}

// ---- [frame] ---------------------------------------------------------------

// A counter's step: the frame moves on (0 again at 16) as the countdown
// runs out; true then.
bool StepCarrierCounter(be<int32_t>& countdown, be<int32_t> interval, be<int32_t>& frame) {
  if (!UnitCountdownRunsOut(countdown)) return false;
  frame = AddWrap(frame, 1);
  if (frame == kCarrierFrames) frame = 0;
  countdown = interval.get();
  return true;
}

template <typename Work>
void UpdateCarrier(GuestContext& c, gp<ObjectRecord> object) {
  Work& w = *CarrierWorkOf<Work>(object);
  CarrierFront& f = w.f;
  const gp<HitEntry> entry(w.b.hit_target);
  TintFromFirstHitFrame(c, entry, w.b.colour, w.b.hit_count, w.b.strength, w.b.max_strength);

  const CourseStep step = StepAlong(c, f.direction, f.speed);
  f.head.x = AddWrap(f.head.x, step.x);
  f.head.y = AddWrap(f.head.y, step.y);
  if (!ModulePaused(c)) f.head.x = AddWrap(f.head.x, GameBlock::Current(c).layer_step(w.b.layer).get());
  if (LeaveWhenOutOfSight(c, object, entry, w.b.seen, f.head.x, f.head.y, w.b.layer, kCarrierSightReach, kCarrierSightReach)) return;

  f.anchor_x = f.head.x.get();
  f.anchor_y = AddWrap(f.head.y, kCarrierAnchorDy);

  StepCarrierCounter(f.body.countdown, f.body.interval, f.body.frame);
  if (StepCarrierCounter(f.side_countdown, f.side_interval, f.side_frame_a)) {
    f.side_frame_b = AddWrap(f.side_frame_b, 1);
    if (f.side_frame_b == kCarrierFrames) f.side_frame_b = 0;
  }
  StepCarrierCounter(f.lower.countdown, f.lower.interval, f.lower.frame);
  StepCarrierCounter(f.top.countdown, f.top.interval, f.top.frame);
}

// ---- [drawing] -------------------------------------------------------------

// A tinted part of the body.
void DrawCarrierPart(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t depth, uint32_t colour) {
  if (const gp<SpriteCommand> sprite = DrawSprite(c, BuildSpriteId(id), x, y, depth)) sprite->colour = colour;
}

// A part by its frame k, off (x, y) by the table's pair for k and (dx, dy)
// pixels.
void DrawCarrierFramePart(GuestContext& c, uint32_t id, DataSymbol offsets, uint32_t k, int32_t x, int32_t y,
                          int32_t dx, int32_t dy, int32_t depth, uint32_t colour) {
  const BodyOffset p = FramePixels(c.Address(offsets), k);
  DrawCarrierPart(c, id + k, AddWrap(x, MulWrap(p.dx + dx, kUnit)), AddWrap(y, MulWrap(p.dy + dy, kUnit)), depth,
                  colour);
}

// The body's seven sprites from the body's position moved by `shift`, then
// the turret strip at its pivot moved by `turret_shift`, the parts in
// `colour`.
struct CarrierShift {
  int32_t x, y;  // 16.16
};
void DrawCarrierBody(GuestContext& c, gp<ObjectRecord> object, const CarrierFront& f, uint32_t colour,
                     CarrierShift shift, CarrierShift turret_shift) {
  const int32_t depth = BaseDrawOrder(object);
  const int32_t x = AddWrap(f.head.x, shift.x), y = AddWrap(f.head.y, shift.y);

  FlagSprite(c, DrawSprite(c, BuildSpriteId(15785), AddWrap(x, 24 * kUnit), SubWrap(y, 88 * kUnit), SubWrap(depth, 1)),
             kShadowPattern);
  DrawCarrierPart(c, 14741 + static_cast<uint32_t>(f.body.frame.get()), x, AddWrap(y, kCarrierAnchorDy), depth, colour);
  DrawCarrierFramePart(c, 14757, sym::TurretCarrierPartAOffsets, static_cast<uint32_t>(f.lower.frame.get()), x, y, 0,
                       16, depth, colour);
  DrawCarrierFramePart(c, 14773, sym::TurretCarrierPartBOffsets, static_cast<uint32_t>(f.side_frame_a.get()), x, y, 24,
                       -12, depth, colour);
  DrawCarrierFramePart(c, 14789, sym::TurretCarrierPartCOffsets, static_cast<uint32_t>(f.side_frame_b.get()), x, y, -24,
                       -12, depth, colour);
  DrawCarrierPart(c, 14805, x, y, depth, colour);
  DrawCarrierPart(c, 14806 + static_cast<uint32_t>(f.top.frame.get()), x, AddWrap(y, kCarrierGunDy), depth, colour);
  c.Call<uint32_t>(sym::DrawDirectionSpriteA, AddWrap(f.anchor_x, turret_shift.x), AddWrap(f.anchor_y, turret_shift.y),
                   f.turret_direction.get(), depth, colour);
}

void DrawCarrier(GuestContext& c, gp<ObjectRecord> object) {
  const TurretCarrierWork& w = *CarrierWorkOf<TurretCarrierWork>(object);
  DrawCarrierBody(c, object, w.f, w.b.colour, {0, 0}, {0, 0});
}

// The third character's two-box carrier draws the same body from its own
// sprite table, moved by its displacement words, the turret strip by half
// of them (halves rounded toward zero), and two green glows beside the body
// that stay where the body is; each glow counts among the flagged sprites.
// The closing sprite's switch (+208) and the two words the closing
// sub-draw takes otherwise (+248, +252) are written by no routine of this
// carrier, which takes its work area cleared: the draw closes with the
// turret strip as the common draw does.
constexpr uint32_t kCarrierGlowSprite = 419;
constexpr uint32_t kCarrierGlowColour = 0x20C020;
constexpr uint32_t kCarrierGlowPattern = 0x0221A000;
constexpr int32_t kCarrierGlowSide = 20 * kUnit, kCarrierGlowRise = 10 * kUnit;

void AmbrelDrawLargeEnemyD(GuestContext& c, gp<ObjectRecord> object) {
  const TwoBoxCarrierWork& w = *CarrierWorkOf<TwoBoxCarrierWork>(object);
  const CarrierShift shift{w.shift_x, w.shift_y};
  DrawCarrierBody(c, object, w.f, w.b.colour, shift, {shift.x / 2, shift.y / 2});
  const int32_t depth = BaseDrawOrder(object);
  for (const int32_t side : {-kCarrierGlowSide, kCarrierGlowSide}) {
    FlagSprite(
        c, DrawSprite(c, kCarrierGlowSprite, AddWrap(w.f.head.x, side), SubWrap(w.f.head.y, kCarrierGlowRise), depth),
        kCarrierGlowPattern, kCarrierGlowColour);
  }
}

// ---- [attacks] -------------------------------------------------------------

// The turret's shot of each mode from its muzzle, along the turret.
void FireCarrierTurret(GuestContext& c, gp<ObjectRecord> object, const CarrierFront& f, uint32_t mode, int32_t x,
                       int32_t y) {
  const bool state = GameBlock::Current(c)->fire_anywhere != 0;
  const int32_t speed = f.turret_speed;
  const uint32_t angle = f.turret_direction;
  switch (mode) {
    case 0:
      c.Call<uint32_t>(sym::FireEnemyBullet, object, 19u, x, y, state ? speed : SubWrap(speed, 15), angle, 5u,
                       state ? 24u : 44u, 1u);
      break;
    case 1:
      c.Call<uint32_t>(sym::FireEnemyBullet, object, 33u, x, y, speed, angle, state ? 5u : 6u, 26u, -2);
      break;
    default:
      c.Call<uint32_t>(sym::FireEnemyBulletAlt, object, 33u, x, y, state ? speed : -20, angle, 2u, 4u, 5u,
                       state ? 30u : 45u, -2);
      break;
  }
}

// The second gun's shot of each mode, spread by a fresh draw in modes 1 and 2.
void FireCarrierGun(GuestContext& c, gp<ObjectRecord> object, uint32_t aim, uint32_t mode, int32_t x, int32_t y) {
  const bool state = GameBlock::Current(c)->fire_anywhere != 0;
  if (mode == 0) {
    c.Call<uint32_t>(sym::FireEnemyBullet, object, 21u, x, y, state ? -6 : -11, aim, state ? 3u : 1u, 4u, -1);
    return;
  }
  const uint32_t spread = c.Call<uint32_t>(sym::RandomInt, 8u);
  const uint32_t angle = aim + spread - 4;
  if (mode == 1) {
    c.Call<uint32_t>(sym::FireEnemyBullet, object, 39u, x, y, -4, angle, 5u, 26u, -1);
  } else {
    c.Call<uint32_t>(sym::FireEnemyBullet, object, 39u, x, y, state ? -4 : -25, angle, 5u, state ? 30u : 45u, -1);
  }
}

constexpr uint32_t kCarrierGunAimTurns[3] = {4, 1, 1};
constexpr int32_t kCarrierTurretSpeeds[3] = {0, 8, 8};

// How a carrier's turret runs its bursts: the speed value each burst starts
// with, and whether each burst's start arms a volley of the second gun
// (else its end does, the volley's first shot 12 frames later).
struct CarrierBurstRules {
  int32_t turret_speed;
  bool arms_volley_at_start;
};

// The turret's part of an attack frame: it turns toward the target player
// unless a burst holds it, and while the body is below the quiet line it
// counts its burst wait and fires its bursts through `fire`(x, y) from the
// muzzle. False when the body is at the quiet line or above it: nothing
// else of the frame runs then.
template <typename Fire>
bool StepCarrierTurret(GuestContext& c, gp<ObjectRecord> object, CarrierFront& f, int32_t quiet_line,
                       const CarrierBurstRules& rules, Fire&& fire) {
  if (f.burst == 0) {
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtPlayer, object, f.anchor_x.get(), f.anchor_y.get());
    f.turret_direction =
        c.Call<uint32_t>(sym::TurnAngleToward, aim, f.turret_direction.get(), kCarrierTurretTurn) & 0xFFFF;
  }
  if (f.head.y <= quiet_line) {
    f.burst = 0;
    return false;
  }

  if (f.shots_left == 0) {
    if (UnitCountdownRunsOut(f.burst_wait)) {
      f.turret_speed = rules.turret_speed;
      f.burst_wait = f.burst_wait_interval.get();
      f.shots_left = f.shots_per_burst.get();
      if (rules.arms_volley_at_start) f.gun_shots_left = f.gun_shots_per_volley.get();
    }
  } else if (UnitCountdownRunsOut(f.shot_countdown)) {
    f.burst = 1;
    f.shot_countdown = f.shot_interval.get();
    // The muzzle by the nearest of 32 directions; the shot keeps the
    // turret's own.
    const uint32_t q = ((f.turret_direction + 8) >> 4 & 31) << 4;
    fire(AddWrap(f.anchor_x, static_cast<int32_t>(static_cast<uint32_t>(Sine(c, q)) << 7)),
         AddWrap(f.anchor_y, static_cast<int32_t>(static_cast<uint32_t>(Sine(c, q + 128)) << 7)));
    f.shots_left = SubWrap(f.shots_left, 1);
    if (f.shots_left <= 0) {
      f.shots_left = 0;
      f.burst = 0;
      if (!rules.arms_volley_at_start) {
        f.gun_shot_countdown = kCarrierMode0GunDelay;
        f.gun_shots_left = f.gun_shots_per_volley.get();
      }
    }
  }
  return true;
}

void AttackWithCarrier(GuestContext& c, gp<ObjectRecord> object, uint32_t mode) {
  TurretCarrierWork& w = *CarrierWorkOf<TurretCarrierWork>(object);
  CarrierFront& f = w.f;
  CarrierGun& gun = w.gun;
  if (gp<HitEntry>(w.b.hit_target)->enabled == 0) return;

  // In modes 1 and 2 each burst arms a volley of the second gun, in mode 0
  // the end of each burst.
  const CarrierBurstRules rules{kCarrierTurretSpeeds[mode], mode != 0};
  const auto fire = [&](int32_t x, int32_t y) { FireCarrierTurret(c, object, f, mode, x, y); };
  if (!StepCarrierTurret(c, object, f, kCarrierQuietLine, rules, fire)) return;

  const int32_t gun_x = f.head.x, gun_y = AddWrap(f.head.y, kCarrierGunDy);
  if (gun.firing == 0 && UnitCountdownRunsOut(gun.aim_countdown)) {
    gun.aim_countdown = w.b.gun_aim_interval.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtPlayer, object, gun_x, gun_y);
    gun.aim = c.Call<uint32_t>(sym::TurnAngleToward, aim, gun.aim.get(), kCarrierGunAimTurns[mode]) & 0xFFFF;
  }
  if (f.gun_shots_left == 0 || !UnitCountdownRunsOut(f.gun_shot_countdown)) return;
  f.gun_shot_countdown = f.gun_shot_interval.get();
  if (mode != 0) gun.firing = 1;
  FireCarrierGun(c, object, gun.aim, mode, gun_x, gun_y);
  f.gun_shots_left = SubWrap(f.gun_shots_left, 1);
  if (f.gun_shots_left <= 0) {
    f.gun_shots_left = 0;
    gun.firing = 0;
  }
}

void CarrierAttack0(GuestContext& c, gp<ObjectRecord> object) { AttackWithCarrier(c, object, 0); }
void CarrierAttack1(GuestContext& c, gp<ObjectRecord> object) { AttackWithCarrier(c, object, 1); }
void CarrierAttack2(GuestContext& c, gp<ObjectRecord> object) { AttackWithCarrier(c, object, 2); }

// ---- [five-point volley] ---------------------------------------------------

// The third character's carrier stays quiet down to 160 pixels, fires its
// turret bursts straight from the pool, and in place of the second gun's
// single shots fires volleys of five bullets from five points of the body,
// each aimed at the target player from its own point. The aims are taken
// anew each time the aim countdown runs out, except while a run of volleys
// holds them.
constexpr int32_t kAmbrelCarrierQuietLine = 160 * kUnit;
constexpr CarrierBurstRules kAmbrelCarrierBursts = {8, true};

// The turret's shot: a fan of the burst kind through the pool's common
// firing routine, with the fan words and layer word of the mode-1 turret
// shot as a set player-state byte gives them (this carrier never reads the
// byte).
constexpr uint32_t kAmbrelTurretKind = 33;
constexpr uint32_t kAmbrelTurretFanCount = 5, kAmbrelTurretFanSpacing = 26;
constexpr int32_t kAmbrelTurretLayer = -2;

// The volley's points off the body, in pixels, in the order they are aimed
// and fired, and the aim each keeps.
struct VolleyPoint {
  int32_t dx, dy;
  uint32_t aim;
};
constexpr VolleyPoint kVolleyPoints[5] = {
    {0, -36, 0}, {-24, -16, 2}, {24, -16, 4}, {-40, -24, 1}, {40, -24, 3},
};
constexpr int32_t kVolleyKind = 25, kVolleySpeed = -4;

void FireCarrierVolley(GuestContext& c, gp<ObjectRecord> object, const TwoBoxCarrierWork& w) {
  if (PoolNoFire(c)) return;
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> owner = OwnerTemplate(frame, object.address());
  for (const VolleyPoint& p : kVolleyPoints) {
    const PoolShot shot{kVolleyKind, AddWrap(w.f.head.x, p.dx * kUnit), AddWrap(w.f.head.y, p.dy * kUnit), kVolleySpeed,
                        static_cast<int32_t>(w.volley.aims[p.aim].get())};
    PlainPoolShot(c, shot, owner);
  }
}

void AmbrelAttackLargeEnemyD(GuestContext& c, gp<ObjectRecord> object) {
  TwoBoxCarrierWork& w = *CarrierWorkOf<TwoBoxCarrierWork>(object);
  CarrierFront& f = w.f;
  CarrierVolley& v = w.volley;
  if (gp<HitEntry>(w.b.hit_target)->enabled == 0) return;

  const auto fire = [&](int32_t x, int32_t y) {
    c.Call(sym::FireBulletFromPoolCommon, object, kAmbrelTurretKind, x, y, f.turret_speed.get(),
           f.turret_direction.get(), kAmbrelTurretFanCount, kAmbrelTurretFanSpacing, kAmbrelTurretLayer);
  };
  if (!StepCarrierTurret(c, object, f, kAmbrelCarrierQuietLine, kAmbrelCarrierBursts, fire)) return;

  if (v.lock == 0 && UnitCountdownRunsOut(v.aim_countdown)) {
    v.aim_countdown = w.b.gun_aim_interval.get();
    for (const VolleyPoint& p : kVolleyPoints) {
      v.aims[p.aim] = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, AddWrap(f.head.x, p.dx * kUnit),
                                       AddWrap(f.head.y, p.dy * kUnit));
    }
  }
  if (f.gun_shots_left == 0 || !UnitCountdownRunsOut(f.gun_shot_countdown)) return;
  f.gun_shot_countdown = f.gun_shot_interval.get();
  v.lock = 1;
  FireCarrierVolley(c, object, w);
  v.count = AddWrap(v.count, 1);
  f.gun_shots_left = SubWrap(f.gun_shots_left, 1);
  if (f.gun_shots_left <= 0) {
    f.gun_shots_left = 0;
    v.lock = 0;
  }
}

// ---- [hits] ----------------------------------------------------------------

// A debris piece of the destruction: off the body by (dx, dy) pixels, of
// `kind` at the effect depth plus `depth_step`, with a speed along a random
// turn of -16 to 15 or a fixed direction (speed 0: none), and the words it
// is given (-1: left as taken). All but the first are credited to the killer.
struct CarrierDebris {
  int32_t dx, dy;
  uint32_t kind;
  int32_t depth_step;
  int32_t speed;
  int32_t direction;  // -1: a random turn
  int32_t flags, start_delay, alpha;
};
constexpr CarrierDebris kCarrierDebris[] = {
    {0, 0, 10, 1, 6, -1, 8, -1, -1},    {16, -20, 4, 2, 6, -1, 10, 6, 192}, {-16, -18, 5, 2, 6, -1, 2, 6, 192},
    {18, -44, 5, 1, 6, -1, 10, 3, 176}, {32, -4, 2, 1, 5, 96, 2, 3, 160},   {-32, -32, 2, 1, 3, 432, 2, -1, 128},
    {0, -8, 10, 3, 0, 0, 10, -1, 112},
};

template <typename Work>
uint32_t HitCarrier(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams>, gp<ObjectRecord> object) {
  if ((hit->flags & kCarrierHarmlessBit) != 0) return 1;
  Work& w = *CarrierWorkOf<Work>(object);
  if (w.b.strength <= 0) return 1;
  w.b.strength = SubWrap(w.b.strength, hit->damage.get());
  if (w.b.strength > 0) return 1;

  const int32_t depth = DrawOrderOverride(object, 0);
  TakeKillAttribution(object, hit, w.b.killer_word, w.b.killer);
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);
  AwardKill(c, object, hit, kCarrierKillScore);

  const int32_t x = w.f.head.x, y = w.f.head.y;
  const int32_t chip_depth = AddWrap(depth, 3);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 2; ++i) {
      SetSpawnPosition(c, x, y);
      c.Call<uint32_t>(sym::SpawnPooledEffect, 10 + c.Call<uint32_t>(sym::RandomInt, 1u), chip_depth);
    }
    for (int i = 0; i < 2; ++i) {
      SetSpawnPosition(c, x, y);
      c.Call<uint32_t>(sym::SpawnPooledEffect, 11u, chip_depth);
    }
  }

  CreationWords& spawn = Creation(c);
  for (const CarrierDebris& d : kCarrierDebris) {
    const bool first = &d == &kCarrierDebris[0];
    if (&d == &kCarrierDebris[std::size(kCarrierDebris) - 1]) {
      spawn.kind = 10;
      spawn.number = static_cast<uint32_t>(chip_depth);
    }
    const gp<DelayedEffectRecord> piece =
        SpawnUnitEffect(c, d.kind, AddWrap(depth, d.depth_step), AddWrap(x, d.dx * kUnit), AddWrap(y, d.dy * kUnit));
    if (d.speed != 0) {
      const int32_t direction =
          d.direction < 0 ? SubWrap(static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, 31u)), 16) : d.direction;
      c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, d.speed, direction);
    }
    if (piece) {
      piece->flags = static_cast<uint32_t>(d.flags);
      if (d.start_delay >= 0) piece->start_delay = d.start_delay;
      if (d.alpha >= 0) piece->alpha = d.alpha;
    }
    if (!first) LinkEffectToKill(c, piece, object, w.b.killer_word, w.b.killer);
  }

  SetEntryActive(gp<HitEntry>(w.b.hit_target), 0);
  if (w.b.killer_word == 0) SpawnClosingEffect(c, x, y, kCarrierEndEffectDepth);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- [release] -------------------------------------------------------------

// The removal step's release: the carrier's hit entry goes to the removal
// queue (switched off at once when the queue is full). The two-box carrier
// keeps its entry 16 bytes later, with the other words from +184 on; its
// release reads it there, since the one-box layout's entry word is its hit
// count, which would be taken for an entry and written through.
template <typename Work>
void ReleaseCarrier(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, gp<HitEntry>(CarrierWorkOf<Work>(object)->b.hit_target));
}

}  // namespace

// ---- [versions] ------------------------------------------------------------

ORVANE_ROUTINE_VERSIONS(sym::ReleaseHitEntryMessageHandlerB, &BuildDescriptor::turret_carrier,
                        &ReleaseCarrier<TurretCarrierWork>, &ReleaseCarrier<TurretCarrierWork>,
                        &ReleaseCarrier<TwoBoxCarrierWork>);

ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_Init, &BuildDescriptor::turret_carrier, &CarrierInit, &CarrierInit,
                        &TwoBoxCarrierInit);
ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_Update, &BuildDescriptor::turret_carrier,
                        &UpdateCarrier<TurretCarrierWork>, &UpdateCarrier<TurretCarrierWork>,
                        &UpdateCarrier<TwoBoxCarrierWork>);
ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_HitHandler, &BuildDescriptor::turret_carrier,
                        &HitCarrier<TurretCarrierWork>, &HitCarrier<TurretCarrierWork>, &HitCarrier<TwoBoxCarrierWork>);
ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_Draw, &BuildDescriptor::turret_carrier, &DrawCarrier, &DrawCarrier,
                        &AmbrelDrawLargeEnemyD);
ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_AttackMode2, &BuildDescriptor::turret_carrier, &CarrierAttack2,
                        kNotBuilt, &AmbrelAttackLargeEnemyD);
ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_AttackMode1, &BuildDescriptor::turret_carrier, &CarrierAttack1,
                        kNotBuilt, &AmbrelAttackLargeEnemyD);
ORVANE_ROUTINE_VERSIONS(sym::TurretCarrierEnemy_AttackMode0, &BuildDescriptor::turret_carrier, &CarrierAttack0,
                        kNotBuilt, &AmbrelAttackLargeEnemyD);
// The third character's one attack routine of the two-box carrier serves
// whichever mode's routine its set-up installs.
ORVANE_ROUTINE_VERSIONS(sym::AmbrelAttackLargeEnemyD, &BuildDescriptor::ambrel_unit_variants, kNotBuilt,
                        &AmbrelAttackLargeEnemyD);

}  // namespace orvane::module
