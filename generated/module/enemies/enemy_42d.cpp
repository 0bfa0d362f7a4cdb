// The small walker 42D: it walks one scroll layer along its script's course,
// turns toward the player a little every frame, is drawn in 32 directions
// with a four-frame walk over its shadow, shoots along its heading by game
// mode, blinks when hit and when worn down, and dies after 128 points of
// damage with an explosion, a piece of debris, a ground mark and a score
// effect.
//
// Index:
//   [work]      the work area
//   [init]      Enemy42DInit
//   [update]    Enemy42DUpdate
//   [draw]      Enemy42DDraw
//   [attacks]   Enemy42DMotionA to C
//   [hit]       Enemy42DHitRoutine
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [work] -----------------------------------------------------------------

// The walker's work area: 100 bytes from the work heap, zeroed at init.
struct Enemy42DWork {
  UnitHead head;  // the hit box follows its x, y
  be<int32_t> speed;
  be<int32_t> direction;  // turned toward the player; the low 9 bits steer
  uint8_t unused_20[4];
  be<int32_t> turn_step;
  be<int32_t> walk_countdown, walk_period;
  be<int32_t> walk_frame;   // 0 to 3
  be<int32_t> spawn_timer;  // set at init, never read
  uint8_t unused_44[8];
  be<int32_t> strength;
  uint8_t unused_56[4];
  be<int32_t> max_strength;
  be<uint32_t> tint;
  be<int32_t> hit_count;
  be<uint32_t> entered;  // 1 once the walker has been inside the field
  be<uint32_t> layer;
  uint8_t unused_80[8];
  be<uint32_t> hit_target;   // a HitEntry
  be<uint32_t> killer_word;  // word +20 of the killing player's record
  be<uint32_t> killer;       // that record, 0 without one
};
XRT_CHECK_OFFSET(Enemy42DWork, speed, 12);
XRT_CHECK_OFFSET(Enemy42DWork, turn_step, 24);
XRT_CHECK_OFFSET(Enemy42DWork, spawn_timer, 40);
XRT_CHECK_OFFSET(Enemy42DWork, strength, 52);
XRT_CHECK_OFFSET(Enemy42DWork, max_strength, 60);
XRT_CHECK_OFFSET(Enemy42DWork, layer, 76);
XRT_CHECK_OFFSET(Enemy42DWork, hit_target, 88);
XRT_CHECK_SIZE(Enemy42DWork, 100);

gp<Enemy42DWork> Enemy42DWorkOf(gp<ObjectRecord> object) { return gp<Enemy42DWork>(object->work_address); }

// ---- [init] -----------------------------------------------------------------

constexpr UnitBox kWalkerBox{18, 18, 18, 18};
constexpr uint32_t kWalkerHitWord = 1;
constexpr int32_t kWalkerDrawOrder = 70, kFarLayerDrawOrder = 100;
constexpr uint32_t kFarLayer = 2;
constexpr int32_t kWalkPeriod = 2;
constexpr int32_t kWalkerStrength = 128;
constexpr int32_t kSpawnTimerBase = 80;
constexpr uint32_t kSpawnTimerMask = 0x0FFFFFFF;

void Enemy42DInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42DWork> w(TakeUnitWork(c, object, sizeof(Enemy42DWork), kUnitWorkTag, ScoreLink::kKeep).address());
  if (!w) return;

  // Without a hit entry the walker is on its way out and installs nothing.
  if (!StartScriptedUnit(c, object, w, sym::Enemy42DHitRoutine, kWalkerBox, kWalkerDrawOrder, sym::Enemy42DAnimEvent,
                         kWalkerHitWord)) {
    return;
  }

  w->layer = StartLayer(object);
  if (w->layer == kFarLayer) object->draw_order = kFarLayerDrawOrder;

  // The first walk frame is 0 or 1, from bit 16 of the next seed.
  w->walk_period = kWalkPeriod;
  w->walk_frame = static_cast<int32_t>(StepUnitSeed(c) & 1);

  const uint32_t mode = GameBlock::Current(c)->mode;
  SetModeRoutine(c, object, mode, sym::Enemy42DMotionA, sym::Enemy42DMotionB, sym::Enemy42DMotionC);
  if (mode < 3) {
    w->turn_step = mode == 0 ? 2 : 1;
    const auto r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    w->strength = kWalkerStrength;
    const auto level = static_cast<int32_t>((Word(c, sym::DifficultyLevel).get() >> 2) & kSpawnTimerMask);
    w->spawn_timer = AddWrap(SubWrap(r, level), kSpawnTimerBase);
  }
  w->max_strength = w->strength.get();
  SetClassRoutines(c, object, sym::Enemy42DUpdate, sym::Enemy42DDraw, sym::ReleaseBodyAt88Twin3);
}

// ---- [update] ---------------------------------------------------------------

// The field the walker leaves by, about its position moved 8 pixels on:
// 0 < y < 336 and -40 < x < 296 pixels, x moved by its layer's offset.
constexpr int32_t kFieldShift = 8 * kUnit;
constexpr int32_t kFieldBottom = 336 * kUnit, kFieldLeft = -40 * kUnit, kFieldRight = 296 * kUnit;
constexpr int32_t kWalkFrames = 4;

bool WalkerInField(const GuestContext& c, int32_t x, int32_t y, uint32_t layer) {
  const int32_t yw = AddWrap(y, kFieldShift);
  const int32_t xw = AddWrap(AddWrap(x, kFieldShift), GameBlock::Current(c).layer_x_offset(layer).get());
  return 0 < yw && yw < kFieldBottom && kFieldLeft < xw && xw < kFieldRight;
}

void Enemy42DUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42DWork> w = Enemy42DWorkOf(object);
  const gp<HitEntry> entry(w->hit_target);

  // The walker flashes on the first frame of a hit, and every second one
  // after it.
  TintFromFirstHitFrame(c, entry, w->tint, w->hit_count, w->strength, w->max_strength);

  const gp<UnitHead> head(w.address());
  MoveUnit(c, head, w->speed, static_cast<uint32_t>(w->direction.get()), w->layer);

  if (WalkerInField(c, w->head.x, w->head.y, w->layer)) {
    w->entered = 1;
  } else if (w->entered == 1) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  // Standing still holds the walk frame.
  if (w->speed != 0) {
    w->walk_countdown = SubWrap(w->walk_countdown.get(), 1);
    if (w->walk_countdown < 0) {
      w->walk_countdown = w->walk_period.get();
      const int32_t frame = AddWrap(w->walk_frame.get(), 1);
      w->walk_frame = frame == kWalkFrames ? 0 : frame;
    }
  }

  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w->head.x.get(), w->head.y.get());
  w->direction = static_cast<int32_t>(
      TurnAngle(aim, static_cast<uint32_t>(w->direction.get()), static_cast<uint32_t>(w->turn_step.get())));
}

// ---- [draw] -----------------------------------------------------------------

constexpr uint32_t kShadowSprite = 15721, kBodySprite = 12849;
constexpr int32_t kShadowDx = 4 * kUnit, kShadowDy = -6 * kUnit;

void Enemy42DDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42DWork> w = Enemy42DWorkOf(object);
  const uint32_t d = static_cast<uint32_t>(AddWrap(w->direction.get(), 8) >> 4) & 31;
  const int32_t layer = BaseDrawOrder(object);
  const int32_t shift = Build().enemy_42d_sprite_shift;

  const ScreenPoint shadow = ToScreen(object, AddWrap(w->head.x, kShadowDx), AddWrap(w->head.y, kShadowDy));
  FlagSprite(c, DrawSprite(c, ShiftOwnSprite(kShadowSprite, shift) + d, shadow.x, shadow.y, SubWrap(layer, 1)),
             kShadowPattern);

  const ScreenPoint body = ToScreen(object, w->head.x, w->head.y);
  const uint32_t frame = 4 * d + static_cast<uint32_t>(w->walk_frame.get());
  if (const gp<SpriteCommand> s = DrawSprite(c, ShiftOwnSprite(kBodySprite, shift) + frame, body.x, body.y, layer)) {
    s->colour = w->tint.get();
  }
}

// ---- [attacks] --------------------------------------------------------------

// One shot rule of an attack routine: on frames whose counter has none of
// `frame_bits` set, from `lowest_y` down, with a one-in-four chance where
// `chance` is set; a spread of `ways` bullets `step` apart where `ways` is
// not 0, else one bullet.
struct WalkerShot {
  uint32_t frame_bits;
  int32_t lowest_y;
  bool chance;
  int32_t speed;
  uint32_t ways, step;
};
// The rule of each mode: with the player-state byte set, and while it is 0.
struct WalkerShots {
  WalkerShot full, held;
};

constexpr uint32_t kWalkerBullet = 48;
constexpr WalkerShots kModeShots[] = {
    {{7, 48 * kUnit, false, -15, 0, 0}, {7, 48 * kUnit, true, -25, 0, 0}},
    {{7, 80 * kUnit, false, -12, 0, 0}, {7, 80 * kUnit, true, -12, 0, 0}},
    {{6, 80 * kUnit, false, -12, 3, 48}, {31, 128 * kUnit, false, -27, 3, 32}},
};

template <size_t kMode>
void Enemy42DMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42DWork> w = Enemy42DWorkOf(object);
  if (gp<HitEntry>(w->hit_target)->enabled == 0) return;
  const WalkerShot& s = PlayerStateHoldsFire(c) ? kModeShots[kMode].held : kModeShots[kMode].full;
  const int32_t x = w->head.x, y = w->head.y;
  if ((Word(c, sym::StageFrameCounter).get() & s.frame_bits) != 0 || y < s.lowest_y) return;
  // The chance is drawn only on frames that pass the other tests.
  if (s.chance && c.Call<uint32_t>(sym::RandomInt, 3u) != 0) return;
  const auto direction = static_cast<uint32_t>(w->direction.get());
  if (s.ways == 0) {
    c.Call(sym::FireEnemyBulletChecked, object, kWalkerBullet, x, y, s.speed, direction, 0u);
  } else {
    c.Call(sym::FireEnemyBullet, object, kWalkerBullet, x, y, s.speed, direction, s.ways, s.step, 0u);
  }
}

// The common build's attacks: no player-state rules and no chance, the
// bullet taken from the pool inline unless fire is held.
struct PulseShot {
  uint32_t frame_bits;
  int32_t lowest_y;
  int32_t speed;
  bool shaped;  // a three-way burst 48 apart
};
constexpr PulseShot kPulseShots[] = {
    {7, 48 * kUnit, -15, false},
    {7, 80 * kUnit, -12, false},
    {6, 80 * kUnit, -12, true},
};

template <size_t kMode>
void PulseGunnerMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42DWork> w = Enemy42DWorkOf(object);
  if (gp<HitEntry>(w->hit_target)->enabled == 0) return;
  const PulseShot& s = kPulseShots[kMode];
  if ((Word(c, sym::StageFrameCounter).get() & s.frame_bits) != 0 || w->head.y < s.lowest_y) return;
  if (PoolNoFire(c)) return;
  const PoolShot shot{kWalkerBullet, w->head.x, w->head.y, s.speed, w->direction.get()};
  if (s.shaped) {
    TakeOwnedPoolShot(c, object.address(), shot, CarryWords(3, 48));
  } else {
    TakeOwnedPoolShot(c, object.address(), shot);
  }
}

// ---- [hit] ------------------------------------------------------------------

constexpr uint32_t kWalkerKillPoints = 420;
constexpr uint32_t kExplosionKind = 8, kDebrisKind = 4, kMarkKind = 1, kScoreEffectKind = 2;

uint32_t Enemy42DHitRoutine(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<Enemy42DWork> w) {
  const gp<ObjectRecord> object(w->head.owner);
  if (!TakeFatalHit(object, hit, *w)) return 1;
  const int32_t x = w->head.x, y = w->head.y;
  const int32_t depth = DrawOrderOverride(object, 0), base_depth = BaseDrawOrder(object);

  c.Call<uint32_t>(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  // The score and the debris's link take the library's form of their calls:
  // in the first character's normal module the score routine takes the hit
  // record and the points alone and the link the scorer's words alone, so
  // the others' arguments would score the hit record's address as points
  // and read the object's class word as a player record.
  AwardKill(c, object.address(), hit.address(), kWalkerKillPoints);

  SetSpawnPosition(c, x, y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, kExplosionKind, AddWrap(depth, 1));

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> debris(c.Call<uint32_t>(sym::SpawnDelayedEffect, kDebrisKind, AddWrap(depth, 2)));
  if (debris) debris->anchor = static_cast<int32_t>(w->layer.get());
  LinkEffectToKill(c, debris, object, w->killer_word.get(), w->killer.get());

  const int32_t mark_depth = SubWrap(DrawOrderOverride(object, 1), 2);
  SetSpawnPosition(c, x, y);
  Creation(c).kind = kMarkKind;
  Creation(c).number = static_cast<uint32_t>(mark_depth);
  if (const gp<LayerSpriteEntry> mark{c.Call<uint32_t>(sym::SpawnLayerSprite, kMarkKind, mark_depth)}) {
    mark->layer = static_cast<uint8_t>(w->layer.get());
  }

  if (!(IsChainMode(GameBlock::Current(c)->mode) && w->killer_word != 0)) {
    const int32_t effect_depth = SubWrap(base_depth, 1);
    SetSpawnPosition(c, x, y);
    Creation(c).kind = kScoreEffectKind;
    Creation(c).number = static_cast<uint32_t>(effect_depth);
    // r6 and r7 carry nothing here; r8 still holds the object.
    const gp<EffectRecordFixed> effect{
        c.Call<uint32_t>(sym::SpawnEffect, kScoreEffectKind, effect_depth, 0u, 0u, 0u, object.address())};
    if (effect) effect->shift_index = w->layer.get();
  }

  SetEntryActive(gp<HitEntry>(w->hit_target), 0);
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42DInit, Enemy42DInit);
XRT_GUEST_ROUTINE(sym::Enemy42DUpdate, Enemy42DUpdate);
XRT_GUEST_ROUTINE(sym::Enemy42DDraw, Enemy42DDraw);
XRT_GUEST_ROUTINE(sym::Enemy42DAnimEvent, FollowScriptCourse<Enemy42DWork>);
XRT_GUEST_ROUTINE(sym::Enemy42DHitRoutine, Enemy42DHitRoutine);
// The common build's attack routines are its own.
ORVANE_ROUTINE_VERSIONS(sym::Enemy42DMotionA, &BuildDescriptor::enemy_42d_attacks, &Enemy42DMotion<0>,
                        &PulseGunnerMotion<0>);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42DMotionB, &BuildDescriptor::enemy_42d_attacks, &Enemy42DMotion<1>,
                        &PulseGunnerMotion<1>);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42DMotionC, &BuildDescriptor::enemy_42d_attacks, &Enemy42DMotion<2>,
                        &PulseGunnerMotion<2>);

}  // namespace orvane::module
