// The twin-gun cannon's set-up, frame, destruction, hits and drawing; its
// attack routines are in twin_gun_cannon_attacks.cpp, its script event and
// release are the shared families' members.
//
// Index:
//   [set-up]       the init by game mode and player-state byte
//   [update]       the pods' relayed damage, tint, move, leaving, treads, cannon
//   [destruction]  the four dying states and the final burst
//   [hits]         the end of each form
//   [drawing]      the fourteen sprites

#include "generated/module/enemies/twin_gun_cannon.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr int32_t kGunDx = 0x1C0000, kGunDy = 0x80000;  // 28.0 to each side, 8.0 down
constexpr int32_t kCannonPivotDy = 0x280000;            // the cannon turns 40.0 above the body
constexpr uint32_t kCannonArcLow = 214, kCannonArcHigh = 298;

gp<HitEntry> CannonEntry(const TwinGunCannonWork& w) { return gp<HitEntry>(w.hit_entry); }

// The guns stand beside the body: 28.0 to either side, 8.0 down.
void PlaceCannonGuns(TwinGunCannonWork& w, int32_t x, int32_t y) {
  w.guns[0].x = SubWrap(x, kGunDx);
  w.guns[0].y = AddWrap(y, kGunDy);
  w.guns[1].x = AddWrap(x, kGunDx);
  w.guns[1].y = AddWrap(y, kGunDy);
}

// ---- [set-up] --------------------------------------------------------------

constexpr UnitBox kCannonBox{56, 56, 40, 48};
constexpr int32_t kCannonDepth = 70, kCannonDepthTopLayer = 100;
constexpr int32_t kSturdySpawn = 896;  // object word +116 from which the pools are smaller

// The words of the init that depend on the game mode and the player-state
// byte (the others are the same for all six).
struct CannonSetUp {
  int32_t gun_wait, gun_wait_per_burst, gun_wait_per_volley, gun_shot_interval, gun_shots_per_burst;
  int32_t gun_pattern_value;
  int32_t cannon_wait_per_volley, cannon_shot_interval, cannon_bursts;
  int32_t spread_pause_per_cycle, spread_shot_interval, spread_steps, muzzle_step;
  int32_t hit_points, second_form_hit_points, sturdy_hit_points, sturdy_second_form_hit_points;
};
// By mode, then byte set and byte 0.
constexpr CannonSetUp kCannonSetUps[3][2] = {
    {{92, 0, 48, 2, 5, 1, 32, 6, 3, 8, 4, 10, 24, 24064, 44032, 22272, 42240},
     {102, 10, 58, 2, 1, 1, 32, 6, 3, 8, 4, 10, 24, 21064, 40032, 19272, 38240}},
    {{64, 4, 68, 3, 6, 1, 40, 4, 4, 48, 4, 5, 20, 24064, 44032, 22272, 42240},
     {64, 4, 68, 3, 1, 1, 40, 14, 4, 48, 14, 5, 20, 21064, 40032, 19272, 38240}},
    {{64, 4, 68, 2, 8, 7, 40, 4, 4, 48, 4, 5, 24, 24064, 44032, 22016, 41984},
     {64, 4, 68, 2, 8, 7, 40, 4, 4, 48, 4, 5, 24, 21064, 40032, 19016, 37984}},
};
constexpr int32_t kGunBursts = 5, kCannonWait = 64, kCannonWaitPerBurst = 8, kCannonShots = 1;
constexpr int32_t kLauncherInterval = 48, kSpreadPauseLength = 4, kSpreadPairsPerStep = 1;
constexpr int32_t kMuzzleOffset = 88;
constexpr uint32_t kSpreadAim = 256;
// The spawn word: 1 sets the first waits, 2 lengthens them.
constexpr int32_t kEarlyWait = 144, kEarlyGunWaitMode0 = 172, kEarlyGunWaitMode0Byte0 = 182, kLateWait = 128;

// The work area (tagged with the init's own address) and the hit entry with
// its one box, for both inits; without room in the heap or a hit entry the
// object is enlisted and 0 comes back. The common build's init also copies
// the entry's box word into the box (`copies_entry_word`); the base build's
// leaves the box without it.
gp<TwinGunCannonWork> TakeCannonWork(GuestContext& c, gp<ObjectRecord> object, CodeSymbol init,
                                     bool copies_entry_word) {
  const gp<TwinGunCannonWork> work(TakeUnitWork(c, object, CannonWorkSize(), init, ScoreLink::kKeep).address());
  if (!work) return work;
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  work->hit_entry = entry.address();
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return gp<TwinGunCannonWork>();
  }
  entry->context = object.address();
  entry->handler = c.Address(sym::TwinGunCannonEnemy_HitHandler);
  entry->enabled = 1;
  if (const gp<HitShape> box = copies_entry_word ? LayoutCell(entry, 0) : FindCell(entry, 0)) {
    HitShapeParams& p = box->params;
    p.extent_right = kCannonBox.right;
    p.extent_left = kCannonBox.left;
    p.extent_down = kCannonBox.down;
    p.extent_up = kCannonBox.up;
    p.position = UnitXAddress(gp<UnitHead>(work.address()));
  }
  return work;
}

void TwinGunCannonInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit entry the object is enlisted and the
  // init goes no further.
  const gp<TwinGunCannonWork> work = TakeCannonWork(c, object, sym::TwinGunCannonEnemy_Init, false);
  if (!work) return;
  TwinGunCannonWork& w = *work;

  object->draw_order = kCannonDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::TwinGunCannonEnemy_AnimEvent);
  w.layer = static_cast<uint32_t>(LayerIndex(object));
  if (w.layer == 2) object->draw_order = kCannonDepthTopLayer;
  w.spawn_word = object->spawn_word_b.get();

  for (be<int32_t>* t :
       {&w.tread1_timer, &w.tread1_interval, &w.tread2_timer, &w.tread2_interval, &w.body_timer, &w.body_interval}) {
    *t = 3;
  }
  w.right_tread1_frame = 7;
  w.right_tread2_frame = 7;
  w.body_frame = 7;
  w.opening_countdown = 16;
  w.opening_interval = 2;
  w.cannon_direction = 256;
  w.gun1_direction = 0;
  w.gun2_direction = 0;
  const int32_t x = w.head.x, y = w.head.y;
  PlaceCannonGuns(w, x, y);
  StepUnitSeed(c);
  StepUnitSeed(c);

  const GameBlock block = GameBlock::Current(c);
  const uint32_t mode = block->mode;
  const bool byte_set = block->fire_anywhere != 0;
  if (mode < 3) {
    Word(c, sym::HoldFireWordA) = 1;
    SetModeRoutine(c, object, mode, sym::TwinGunCannonEnemy_AttackMode0, sym::TwinGunCannonEnemy_AttackMode1,
                   sym::TwinGunCannonEnemy_AttackMode2);
    w.gun_burst_count = c.Call<uint32_t>(sym::RandomInt, 1u);
    const CannonSetUp& s = kCannonSetUps[mode][byte_set ? 0 : 1];
    w.gun_wait = s.gun_wait;
    w.gun_wait_per_burst = s.gun_wait_per_burst;
    w.gun_wait_per_volley = s.gun_wait_per_volley;
    w.gun_shot_interval = s.gun_shot_interval;
    w.gun_shots_per_burst = s.gun_shots_per_burst;
    w.gun_bursts_left = kGunBursts;
    w.gun_bursts_per_volley = kGunBursts;
    w.gun_pattern_value = s.gun_pattern_value;
    w.cannon_wait = kCannonWait;
    w.cannon_wait_per_burst = kCannonWaitPerBurst;
    w.cannon_wait_per_volley = s.cannon_wait_per_volley;
    w.cannon_shot_interval = s.cannon_shot_interval;
    w.cannon_shots_per_burst = kCannonShots;
    w.cannon_shots_per_burst_start = kCannonShots;
    w.cannon_bursts_left = s.cannon_bursts;
    w.cannon_bursts_per_volley = s.cannon_bursts;
    w.launcher_interval = kLauncherInterval;
    w.spread_pause_length = kSpreadPauseLength;
    w.spread_pause_per_cycle = s.spread_pause_per_cycle;
    w.spread_shot_interval = s.spread_shot_interval;
    w.spread_pairs_per_step = kSpreadPairsPerStep;
    w.spread_steps_left = s.spread_steps;
    w.spread_steps_per_cycle = s.spread_steps;
    w.right_muzzle_offset = -kMuzzleOffset;
    w.left_muzzle_offset = kMuzzleOffset;
    w.right_muzzle_step = s.muzzle_step;
    w.left_muzzle_step = -s.muzzle_step;
    w.spread_aim = kSpreadAim;
    w.hit_points = s.hit_points;
    w.second_form_hit_points = s.second_form_hit_points;

    if (w.spawn_word == 1) {
      w.gun_wait = mode != 0 ? kEarlyWait : byte_set ? kEarlyGunWaitMode0 : kEarlyGunWaitMode0Byte0;
      w.cannon_wait = kEarlyWait;
    } else if (w.spawn_word == 2) {
      w.gun_wait = AddWrap(w.gun_wait, kLateWait);
      w.cannon_wait = AddWrap(w.cannon_wait, kLateWait);
    }
    if (static_cast<int32_t>(object->spawn_word_a.get()) >= kSturdySpawn) {
      w.hit_points = s.sturdy_hit_points;
      w.second_form_hit_points = s.sturdy_second_form_hit_points;
    }
  }

  w.full_hit_points = w.hit_points.get();
  object->update = c.Address(sym::TwinGunCannonEnemy_Update);
  object->draw = c.Address(sym::TwinGunCannonEnemy_Draw);
  object->release = c.Address(sym::TwinGunCannonEnemy_MessageHandler);
}

// The common build's init. The cannon's own description lists no init
// difference for the other libraries but the sela normal-style work area;
// the description of the common build's init gives its own version, and
// that one holds for those libraries: the base build's with the
// player-state byte read as set, two pause words drawn from the seed, the tread frames and
// strengths of the library, and the hold-fire word set in the library's
// modes.
constexpr int32_t kDrawnPauseBase = 92, kDrawnPauseInterval = 5;

void TwinGunEnemyInit(GuestContext& c, gp<ObjectRecord> object) {
  const TwinGunInitValues& v = Build().twin_gun_init_values;
  const gp<TwinGunCannonWork> work = TakeCannonWork(c, object, sym::TwinGunCannonEnemy_Init, true);
  if (!work) return;
  TwinGunCannonWork& w = *work;

  object->draw_order = kCannonDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::TwinGunCannonEnemy_AnimEvent);
  w.layer = static_cast<uint32_t>(LayerIndex(object));
  if (w.layer == 2) object->draw_order = kCannonDepthTopLayer;
  w.spawn_word = object->spawn_word_b.get();

  for (be<int32_t>* t :
       {&w.tread1_timer, &w.tread1_interval, &w.tread2_timer, &w.tread2_interval, &w.body_timer, &w.body_interval}) {
    *t = 3;
  }
  w.right_tread1_frame = 7;
  w.left_tread2_frame = static_cast<uint32_t>(v.tread2_frames[0]);
  w.right_tread2_frame = static_cast<uint32_t>(v.tread2_frames[1]);
  w.body_frame = 7;
  w.opening_countdown = 16;
  w.opening_interval = 2;
  w.cannon_direction = 256;
  // Both guns start along the heading that the script's first run gave
  // the cannon (the base build's init starts them at 0).
  w.gun1_direction = w.heading.get();
  w.gun2_direction = w.heading.get();
  w.common_init_words_56[0] = 1;
  w.common_init_words_56[1] = 1;
  w.common_init_word_72 = 1;
  PlaceCannonGuns(w, w.head.x, w.head.y);
  w.drawn_pause_a = AddWrap(kDrawnPauseBase, static_cast<int32_t>((StepUnitSeed(c) >> 1) & 31));
  w.drawn_pause_b = AddWrap(kDrawnPauseBase, static_cast<int32_t>((StepUnitSeed(c) >> 1) & 31));
  w.drawn_pause_interval_a = kDrawnPauseInterval;
  w.drawn_pause_interval_b = kDrawnPauseInterval;

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    if (mode < v.hold_fire_modes) Word(c, sym::HoldFireWordA) = 1;
    SetModeRoutine(c, object, mode, sym::TwinGunCannonEnemy_AttackMode0, sym::TwinGunCannonEnemy_AttackMode1,
                   sym::TwinGunCannonEnemy_AttackMode2);
    w.gun_burst_count = c.Call<uint32_t>(sym::RandomInt, 1u);
    const CannonSetUp& s = kCannonSetUps[mode][0];
    w.gun_wait = s.gun_wait;
    w.gun_wait_per_burst = s.gun_wait_per_burst;
    w.gun_wait_per_volley = s.gun_wait_per_volley;
    w.gun_shot_interval = s.gun_shot_interval;
    w.gun_shots_per_burst = s.gun_shots_per_burst;
    w.gun_bursts_left = kGunBursts;
    w.gun_bursts_per_volley = kGunBursts;
    w.gun_pattern_value = s.gun_pattern_value;
    w.cannon_wait = kCannonWait;
    w.cannon_wait_per_burst = kCannonWaitPerBurst;
    w.cannon_wait_per_volley = s.cannon_wait_per_volley;
    w.cannon_shot_interval = s.cannon_shot_interval;
    w.cannon_shots_per_burst = kCannonShots;
    w.cannon_shots_per_burst_start = kCannonShots;
    w.cannon_bursts_left = s.cannon_bursts;
    w.cannon_bursts_per_volley = s.cannon_bursts;
    w.launcher_interval = kLauncherInterval;
    w.spread_pause_length = kSpreadPauseLength;
    w.spread_pause_per_cycle = s.spread_pause_per_cycle;
    w.spread_shot_interval = s.spread_shot_interval;
    w.spread_pairs_per_step = kSpreadPairsPerStep;
    w.spread_steps_left = s.spread_steps;
    w.spread_steps_per_cycle = s.spread_steps;
    w.right_muzzle_offset = -kMuzzleOffset;
    w.left_muzzle_offset = kMuzzleOffset;
    w.right_muzzle_step = s.muzzle_step;
    w.left_muzzle_step = -s.muzzle_step;
    w.spread_aim = kSpreadAim;

    if (w.spawn_word == 1) {
      w.gun_wait = mode != 0 ? kEarlyWait : kEarlyGunWaitMode0;
      w.cannon_wait = kEarlyWait;
    } else if (w.spawn_word == 2) {
      w.gun_wait = AddWrap(w.gun_wait, kLateWait);
      w.cannon_wait = AddWrap(w.cannon_wait, kLateWait);
    }
    if (v.fixed_hit_points) {
      w.hit_points = v.hit_points;
      w.second_form_hit_points = v.second_form_hit_points;
    } else if (static_cast<int32_t>(object->spawn_word_a.get()) >= kSturdySpawn) {
      w.hit_points = s.sturdy_hit_points;
      w.second_form_hit_points = s.sturdy_second_form_hit_points;
    } else {
      w.hit_points = s.hit_points;
      w.second_form_hit_points = s.second_form_hit_points;
    }
  }

  w.full_hit_points = w.hit_points.get();
  object->update = c.Address(sym::TwinGunCannonEnemy_Update);
  object->draw = c.Address(sym::TwinGunCannonEnemy_Draw);
  object->release = c.Address(sym::TwinGunCannonEnemy_MessageHandler);
}

// ---- [destruction] ---------------------------------------------------------

// An entry of the debris table: entries 0 to 3 feed the dying states, 4 to
// 22 the final burst.
struct CannonDebris {
  be<uint32_t> kind;
  be<uint32_t> flags;  // low 16 bits
  be<int32_t> x, y;
  be<int32_t> speed, direction;
  be<int32_t> start_delay;
  be<uint32_t> spark_kind;
  be<int32_t> sparks;
  be<uint32_t> mirror;
};
XRT_CHECK_SIZE(CannonDebris, 40);
constexpr uint32_t kDyingDebris = 4, kFinalDebrisFirst = 4, kFinalDebrisEnd = 23;

const CannonDebris& CannonDebrisEntry(const GuestContext& c, uint32_t i) {
  return c.Data<CannonDebris>(sym::TwinGunCannonDebris)[i];
}

constexpr int32_t kDyingFrames = 64, kBurningFrames = 32, kQuickDebrisFrames = 33;
constexpr uint32_t kEndPattern = 6;
constexpr uint32_t kBurningSpark = 10, kBurstShard = 11, kWingPiece = 3;

int32_t CannonRoll(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// The spawners take their kind and depth from the spawn words as well.
void SetCannonSpawnWords(const GuestContext& c, uint32_t kind, int32_t depth) {
  CreationWords& words = Creation(c);
  words.kind = kind;
  words.number = static_cast<uint32_t>(depth);
}
gp<DelayedEffectRecord> CannonPiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}
uint32_t CannonChip(GuestContext& c, uint32_t kind, int32_t depth) {
  return c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth);
}
// A piece's velocity, through the library's setter for the cannon's debris.
void LaunchCannonPiece(GuestContext& c, gp<DelayedEffectRecord> piece, int32_t speed, int32_t direction) {
  c.Call(Build().cannon_debris_velocity_b ? sym::SetVelocityFromAngleB : sym::SetVelocityFromAngle, piece, speed,
         direction);
}
void CreditCannonPiece(GuestContext& c, gp<DelayedEffectRecord> piece, gp<ObjectRecord> object,
                       const TwinGunCannonWork& w) {
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);
}

// A point up to 64 pixels to either side of the body and 24 above to 40
// below it, x drawn first.
void SetScatteredSpawnPosition(GuestContext& c, const TwinGunCannonWork& w) {
  const int32_t dx = (CannonRoll(c, 128) - 64) * kUnit;
  const int32_t dy = (CannonRoll(c, 64) - 24) * kUnit;
  SetSpawnPosition(c, AddWrap(w.head.x, dx), AddWrap(w.head.y, dy));
}

void NextCannonDebris(TwinGunCannonWork& w) {
  w.debris_index = w.debris_index + 1;
  if (w.debris_index == kDyingDebris) w.debris_index = 0;
}

// The countdown to the next debris: every second frame while the death
// timer is high, then every debris interval + 1 frames.
bool CannonDebrisDue(TwinGunCannonWork& w) {
  w.debris_countdown = SubWrap(w.debris_countdown, 1);
  if (w.debris_countdown >= 0) return false;
  w.debris_countdown = w.death_timer >= kQuickDebrisFrames ? 1 : w.debris_interval.get();
  return true;
}

void CannonBoom(GuestContext& c, TwinGunCannonWork& w) {
  w.boom_countdown = SubWrap(w.boom_countdown, 1);
  if (w.boom_countdown >= 0) return;
  w.boom_countdown = w.boom_interval.get();
  if (CannonRoll(c, 1) == 0) {
    c.Call(sym::PushSoundCommandC, 5u, 94u, 50u, 33u);
  } else {
    c.Call(sym::PushSoundCommandC, 5u, 91u, 30u, 33u);
  }
}

void StartCannonDeath(GuestContext& c, TwinGunCannonWork& w) {
  w.cannon_firing = 1;
  w.death_state = 2;
  w.death_timer = kDyingFrames;
  w.debris_index = 0;
  w.debris_countdown = 0;
  w.debris_interval = 4;
  w.boom_countdown = 4;
  w.boom_interval = 8;
  c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
}

void CannonDying(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  CannonBoom(c, w);
  if (CannonDebrisDue(w)) {
    const CannonDebris& d = CannonDebrisEntry(c, w.debris_index);
    SetScatteredSpawnPosition(c, w);
    const int32_t depth = AddWrap(BaseDrawOrder(object), 1);
    SetCannonSpawnWords(c, d.kind, depth);
    const gp<DelayedEffectRecord> r = CannonPiece(c, d.kind, depth);
    if (r) r->alpha = 192;
    LaunchCannonPiece(c, r, MulWrap(d.speed, 4), d.direction);
    if (r) r->mirror = d.mirror.get();
    CreditCannonPiece(c, r, object, w);
    if (r) {
      if (w.death_timer >= kQuickDebrisFrames) r->flags = d.flags & 0xFFFF;
      r->anchor = static_cast<int32_t>(w.layer.get());
    }
    NextCannonDebris(w);
  }
  w.death_timer = SubWrap(w.death_timer, 1);
  if (w.death_timer < 0) {
    w.debris_index = 0;
    w.debris_countdown = 0;
    w.death_state = 3;
    w.death_timer = kBurningFrames;
    w.debris_interval = 4;
  }
}

void CannonBurning(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  CannonBoom(c, w);
  if (CannonDebrisDue(w)) {
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call(sym::SpawnEffect, 0u, Build().end_effect_value, 0u);
    const CannonDebris& d = CannonDebrisEntry(c, w.debris_index);
    SetScatteredSpawnPosition(c, w);
    const gp<DelayedEffectRecord> r = CannonPiece(c, d.kind, AddWrap(BaseDrawOrder(object), 1));
    if (r) r->alpha = 192;
    const int32_t speed = 16 + CannonRoll(c, 16);
    LaunchCannonPiece(c, r, speed, CannonRoll(c, 511));
    if (r) {
      r->mirror = d.mirror.get();
      r->anchor = static_cast<int32_t>(w.layer.get());
    }
    CreditCannonPiece(c, r, object, w);
    const int32_t depth = BaseDrawOrder(object);
    SetCannonSpawnWords(c, kBurningSpark, depth);
    const gp<DelayedEffectRecord> q = CannonPiece(c, kBurningSpark, depth);
    const int32_t q_speed = 16 + CannonRoll(c, 16);
    LaunchCannonPiece(c, q, q_speed, CannonRoll(c, 511));
    if (q) q->anchor = static_cast<int32_t>(w.layer.get());
    NextCannonDebris(w);
  }
  w.death_timer = SubWrap(w.death_timer, 1);
  if (w.death_timer < 0) {
    w.death_timer = 0;
    w.death_state = 4;
  }
}

void CannonFinalBurst(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  const int32_t x = w.head.x, y = w.head.y, layer = static_cast<int32_t>(w.layer.get());
  const int32_t d = DrawOrderOverride(object, 0);

  // The two wings.
  for (const int32_t side : {-1, 1}) {
    SetSpawnPosition(c, AddWrap(x, side * 0x200000), AddWrap(y, 0x100000));
    const gp<DelayedEffectRecord> r = CannonPiece(c, kWingPiece, AddWrap(d, 2));
    LaunchCannonPiece(c, r, 10, CannonRoll(c, 15) + side * 24);
    if (r) {
      r->alpha = 192;
      r->flags = 10;
      r->anchor = layer;
      if (side < 0) {
        r->mirror = 1;
      } else {
        r->start_delay = 6;
      }
    }
    CreditCannonPiece(c, r, object, w);
  }

  for (uint32_t e = kFinalDebrisFirst; e < kFinalDebrisEnd; ++e) {
    const CannonDebris& entry = CannonDebrisEntry(c, e);
    const int32_t px = AddWrap(x, MulWrap(7, entry.x) / 10);
    const int32_t py = AddWrap(SubWrap(y, 0x80000), entry.y / 4);
    SetSpawnPosition(c, px, py);
    const gp<DelayedEffectRecord> r = CannonPiece(c, entry.kind, AddWrap(d, 2));
    if (r) r->flags = entry.flags & 0xFFFF;
    const int32_t speed = AddWrap(MulWrap(6, entry.speed) / 10, CannonRoll(c, 16));
    LaunchCannonPiece(c, r, speed, SubWrap(AddWrap(entry.direction, CannonRoll(c, 16)), 40));
    const int32_t bit = CannonRoll(c, 1);
    if (r) {
      r->start_delay = AddWrap(MulWrap(2, entry.start_delay), bit);
      r->alpha = 112;
      r->mirror = entry.mirror.get();
      r->anchor = layer;
    }
    CreditCannonPiece(c, r, object, w);

    if ((e - kFinalDebrisFirst) % 3 == 0) {
      SetSpawnPosition(c, x, SubWrap(y, 0x80000));
      const gp<DelayedEffectRecord> shard = CannonPiece(c, kBurstShard, AddWrap(d, 3));
      if (shard) shard->flags = 4;
      LaunchCannonPiece(c, shard, 48, CannonRoll(c, 511));
      if (shard) {
        shard->alpha = 160;
        shard->start_delay = 0;
        shard->anchor = layer;
      }
    }
    for (int32_t n = 0; n < entry.sparks; ++n) {
      SetSpawnPosition(c, px, py);
      const gp<PooledEffectRecord> spark(CannonChip(c, entry.spark_kind, AddWrap(d, 3)));
      // The spark's life comes from the seed stepped in place, made or not.
      const uint32_t seed = AdvanceRandomSeed(c);
      if (spark) spark->word_26 = static_cast<uint16_t>(((seed >> 16) & 63) + 480);
    }
  }

  StartEffectPattern(c, kEndPattern);

  const int32_t s = SubWrap(BaseDrawOrder(object), 2);
  const int32_t corners[4][2] = {
      {-0x200000, 0x140000}, {0x200000, 0x140000}, {-0x200000, -0x2C0000}, {0x200000, -0x2C0000}};
  for (uint32_t k = 0; k < 4; ++k) {
    SetSpawnPosition(c, AddWrap(x, corners[k][0]), AddWrap(y, corners[k][1]));
    if (k == 3) SetCannonSpawnWords(c, 3, s);
    if (const gp<LayerSpriteEntry> r{c.Call<uint32_t>(sym::SpawnLayerSprite, 3u, s)}) {
      r->layer = static_cast<uint8_t>(w.layer.get());
    }
  }

  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 131u, 115u, 50u);
  c.Call(sym::EnlistObject, object);
}

// One frame of the destruction; false when it ended the frame.
bool StepCannonDeath(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  switch (w.death_state.get()) {
    case 1:
      StartCannonDeath(c, w);
      CannonDying(c, object, w);
      return true;
    case 2:
      CannonDying(c, object, w);
      return true;
    case 3:
      CannonBurning(c, object, w);
      return true;
    case 4:
      w.death_timer = SubWrap(w.death_timer, 1);
      if (w.death_timer >= 0) return true;
      CannonFinalBurst(c, object, w);
      return false;
    default:
      return true;
  }
}

// ---- [update] --------------------------------------------------------------

constexpr uint32_t kCannonHitFlags = 0x83F;
constexpr uint32_t kDyingColour = 0xFFFFFF;
constexpr int32_t kAreaTop = -0x800000, kAreaBottom = 0x1C00000, kAreaLeft = -0x380000, kAreaRight = 0x1280000;
constexpr int32_t kLeavingFrames = 16;

uint32_t TwinGunCannonHitHandler(GuestContext& c, gp<HitRecord> contact, uint32_t box, gp<ObjectRecord> object);

// A tread or body animation: its countdown, and the frames it moves on,
// each wrapping at `frames`.
void StepCannonFrames(be<int32_t>& timer, int32_t interval, std::initializer_list<be<uint32_t>*> frames,
                      uint32_t count) {
  timer = SubWrap(timer, 1);
  if (timer >= 0) return;
  for (be<uint32_t>* f : frames) {
    *f = f->get() + 1;
    if (f->get() >= count) *f = 0;
  }
  timer = interval;
}

void TwinGunCannonUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TwinGunCannonWork> work = CannonWorkOf(object);
  TwinGunCannonWork& w = *work;
  const gp<HitEntry> entry = CannonEntry(w);

  // Leaving comes before everything, the destruction included.
  if (w.removal_state == kCannonLeaving) {
    w.removal_countdown = SubWrap(w.removal_countdown, 1);
    if (w.removal_countdown <= 0) c.Call(sym::EnlistObject, object);
    return;
  }
  // The pods' damage of the frame, as one contact.
  if (w.relayed_damage != 0) {
    w.relayed_contact.damage = w.relayed_damage.get();
    if (entry && entry->enabled != 0) {
      TwinGunCannonHitHandler(c, gp<HitRecord>(work.address() + offsetof(TwinGunCannonWork, relayed_contact)), 0,
                              object);
    }
    w.relayed_damage = 0;
  }

  // Without a hit, the second form blinks red below a quarter of its pool.
  TintFromFirstHitFrame(c, entry, w.tint, w.flash_count, w.hit_points, w.full_hit_points, kCannonHitFlags, w.form != 0);
  if (static_cast<int32_t>(w.death_state.get()) > 0) w.tint = kDyingColour;
  if (w.death_state != 0) w.speed = 0;

  if (!StepCannonDeath(c, object, w)) return;

  MoveUnit(c, gp<UnitHead>(work.address()), w.speed, w.heading, w.layer);

  const int32_t x = w.head.x, y = w.head.y;
  const int32_t shifted = AddWrap(x, GameBlock::Current(c).layer_x_offset(w.layer).get());
  if (kAreaTop < y && y < kAreaBottom && kAreaLeft < shifted && shifted < kAreaRight) {
    w.entered = 1;
  } else if (w.entered != 0) {
    SetEntryActive(entry, 0);
    w.removal_state = kCannonLeaving;
    w.removal_countdown = kLeavingFrames;
    object->draw = 0;
    object->second_update = 0;
    return;
  }

  PlaceCannonGuns(w, x, y);

  if (w.speed != 0) {
    StepCannonFrames(w.tread1_timer, w.tread1_interval, {&w.left_tread1_frame, &w.right_tread1_frame}, 16);
    StepCannonFrames(w.tread2_timer, w.tread2_interval, {&w.left_tread2_frame, &w.right_tread2_frame}, 16);
    StepCannonFrames(w.body_timer, w.body_interval, {&w.body_frame}, 22);
  }

  if (w.cannon_firing == 0) {
    uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, SubWrap(y, kCannonPivotDy));
    if (static_cast<int32_t>(a) >= static_cast<int32_t>(kCannonArcHigh)) a = kCannonArcHigh;
    if (static_cast<int32_t>(a) <= static_cast<int32_t>(kCannonArcLow)) a = kCannonArcLow;
    w.cannon_direction = c.Call<uint32_t>(sym::TurnAngleToward, a, w.cannon_direction.get(), 2u) & 0xFFFF;
  }
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kHarmlessContact = 0x400;
constexpr uint32_t kFirstFormScore = 12450, kSecondFormScore = 8900;
constexpr uint32_t kCancelValue = 96, kFirstFormRequest = 4;

// The chain request of `value` when the kill counts for the chain, else the
// direct cancel; true for the chain request. The cannon's direct cancel
// carries flag word 0 in every library: its list of library differences
// gives none for the flag, so the sela normal-style library's ordinary
// request flag (1) does not apply to this unit.
bool RequestCannonCancel(GuestContext& c, const TwinGunCannonWork& w, CannonKillerWords& words, uint32_t value) {
  if (IsChainKill(c, w.killer_word)) {
    RequestBulletCancel(c, value, w.killer.get(), w.killer_word.get(), words.c.get());
    return true;
  }
  ApplyBulletRequest(c, value, 0, 0);
  return false;
}

// Each gun blows off: a piece where it stood, a second thrown up, and six
// sparks.
void BlowOffGuns(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  const int32_t d = DrawOrderOverride(object, 0);
  for (uint32_t g = 0; g < 2; ++g) {
    SetSpawnPosition(c, w.guns[g].x, w.guns[g].y);
    if (const gp<DelayedEffectRecord> r = CannonPiece(c, 1, AddWrap(d, 3))) {
      r->alpha = 112;
      r->flags = 2;
      r->anchor = static_cast<int32_t>(w.layer.get());
    }
    const gp<DelayedEffectRecord> r = CannonPiece(c, 7, AddWrap(d, 3));
    if (r) r->anchor = 1;
    LaunchCannonPiece(c, r, 16, 8 * CannonRoll(c, 63));
    if (r) {
      r->start_delay = 2;
      r->alpha = 112;
      r->flags = 2;
    }
    if (g == 1) SetCannonSpawnWords(c, 0, AddWrap(d, 1));
    for (int twice = 0; twice < 2; ++twice) {
      for (const uint32_t kind : {1u, 1u, 0u}) CannonChip(c, kind, AddWrap(d, 1));
    }
  }
}

// The two wreck parts that follow the body where the guns were.
void AttachCannonWrecks(GuestContext& c, gp<ObjectRecord> object, gp<TwinGunCannonWork> work) {
  for (const int32_t dx : {-kGunDx, kGunDx}) {
    StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
    const gp<OverlayParams> part = frame.Alloc<OverlayParams>();
    part->anchor = UnitXAddress(gp<UnitHead>(work.address()));
    part->offset_x = dx;
    part->offset_y = 0xC0000;
    part->draw_param = static_cast<uint32_t>(AddWrap(BaseDrawOrder(object), 1));
    work->part_link = c.Call<uint32_t>(sym::AddObjectOverlay, object, part);
  }
}

uint32_t TwinGunCannonHitHandler(GuestContext& c, gp<HitRecord> contact, uint32_t box, gp<ObjectRecord> object) {
  const gp<TwinGunCannonWork> work = CannonWorkOf(object);
  TwinGunCannonWork& w = *work;
  if ((contact->flags & kHarmlessContact) != 0) return 1;

  TakeKillAttribution(object, contact, w.killer_word, w.killer);
  CannonKillerWords& words = KillerWordsOf(work);
  words.b = object->free_words[0].get();
  words.c = object->free_words[1].get();

  if (w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, contact->damage);
  if (w.hit_points > 0) return 1;

  if (w.form == 0) {
    // The surplus of the blow is not carried into the second form. The new
    // strength goes into the first word of the block the handler is given
    // (word +24 of the touched box, its "power" word); the box's contact
    // value (+48) keeps what the registry gave it. The pods' relayed damage
    // comes without a box (a 0 block, which the game would write through):
    // the entry's one box then takes the new strength.
    w.hit_points = w.second_form_hit_points.get();
    gp<HitShapeParams> params(box);
    if (!params) {
      if (const gp<HitShape> shape = FindCell(CannonEntry(w), 0))
        params = gp<HitShapeParams>(shape.address() + offsetof(HitShape, params));
    }
    if (params) params->flags = static_cast<uint32_t>(w.second_form_hit_points.get());
    w.form = 1;
    w.full_hit_points = w.hit_points.get();
    AwardKill(c, object, contact, kFirstFormScore);
    c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);
    BlowOffGuns(c, object, w);
    AttachCannonWrecks(c, object, work);
    if (Build().cannon_first_form_request) RequestCannonCancel(c, w, words, kFirstFormRequest);
    return 1;
  }

  c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 98u, 85u, 50u);
  AwardKill(c, object, contact, kSecondFormScore);
  if (!RequestCannonCancel(c, w, words, kCancelValue)) {
    const int32_t s = SubWrap(BaseDrawOrder(object), 1);
    const int32_t corners[4][2] = {
        {-0x200000, 0x100000}, {0x200000, 0x100000}, {-0x200000, -0x300000}, {0x200000, -0x300000}};
    for (uint32_t k = 0; k < 4; ++k) {
      SetSpawnPosition(c, AddWrap(w.head.x, corners[k][0]), AddWrap(w.head.y, corners[k][1]));
      if (k == 3) SetCannonSpawnWords(c, 3, s);
      if (const uint32_t effect = c.Call<uint32_t>(sym::SpawnEffect, 3u, s, 0u)) {
        EffectRecord(effect)->shift_index = w.layer.get();
      }
    }
  }
  SetEntryActive(CannonEntry(w), 0);
  w.removal_state = kCannonDestroyed;
  Word(c, sym::HoldFireWordA) = 0;
  w.removal_countdown = 0;
  w.death_state = 1;
  return 0;
}

// ---- [drawing] -------------------------------------------------------------

// A sprite at the screen origin moved by (dx, dy) (16.16), in the tint
// unless kKeepColour, with `bits` ORed into its header.
void DrawCannonSprite(GuestContext& c, uint32_t id, ScreenPoint origin, int32_t dx, int32_t dy, int32_t depth,
                      uint32_t tint, uint32_t bits = 0) {
  const gp<SpriteCommand> s =
      DrawSprite(c, BuildSpriteId(id), AddWrap(origin.x, dx), AddWrap(origin.y, dy), static_cast<uint32_t>(depth));
  if (!s) return;
  if (tint != kKeepColour) s->colour = tint;
  s->header = s->header.get() | bits;
}
// The same at the pair n of an offset table plus (ex, ey) whole pixels,
// x mirrored for the left treads.
void DrawCannonFrame(GuestContext& c, uint32_t id, ScreenPoint origin, DataSymbol table, uint32_t n, int32_t ex,
                     int32_t ey, int32_t depth, uint32_t tint, bool mirrored = false) {
  const PixelOffset p = OffsetPairAt(c, table, n);
  int32_t dx = AddWrap(p.dx, ex * kUnit);
  if (mirrored) dx = -dx;
  DrawCannonSprite(c, id, origin, dx, AddWrap(p.dy, ey * kUnit), depth, tint, mirrored ? kMirrorBit : 0);
}

void TwinGunCannonDraw(GuestContext& c, gp<ObjectRecord> object) {
  const TwinGunCannonWork& w = *CannonWorkOf(object);
  const ScreenPoint o = ToScreen(object, w.head.x, w.head.y);
  const int32_t s = BaseDrawOrder(object);
  const uint32_t t = w.tint;

  if (const gp<SpriteCommand> shadow =
          DrawSprite(c, BuildSpriteId(15559), o.x, SubWrap(o.y, 16 * kUnit), static_cast<uint32_t>(SubWrap(s, 1)))) {
    FlagSprite(c, shadow, kShadowPattern);
  }
  const uint32_t k = *gp<uint8_t>(c.Address(sym::TwinGunCannonBodyFrames) + w.body_frame);
  DrawCannonFrame(c, 15498 + k, o, sym::TwinGunCannonBodyOffsets, k, -4, 40, s, t);
  DrawCannonFrame(c, 15510 + w.right_tread2_frame, o, sym::TwinGunCannonTread2Offsets, w.right_tread2_frame, 36, 12, s,
                  t);
  DrawCannonFrame(c, 15510 + w.left_tread2_frame, o, sym::TwinGunCannonTread2Offsets, w.left_tread2_frame, 36, 12, s, t,
                  true);
  DrawCannonFrame(c, 15526 + w.right_tread1_frame, o, sym::TwinGunCannonTread1Offsets, w.right_tread1_frame, 32, -36, s,
                  t);
  DrawCannonFrame(c, 15526 + w.left_tread1_frame, o, sym::TwinGunCannonTread1Offsets, w.left_tread1_frame, 32, -36, s,
                  t, true);
  DrawCannonSprite(c, 15542, o, 32 * kUnit, 4 * kUnit, s, t);
  DrawCannonSprite(c, 15543, o, -32 * kUnit, 4 * kUnit, s, t);
  DrawCannonSprite(c, 15544, o, 0, 0, s, t);
  if (w.form == 0) {
    const uint32_t directions[2] = {w.gun1_direction, w.gun2_direction};
    for (uint32_t g = 0; g < 2; ++g) {
      const ScreenPoint gun = ToScreen(object, w.guns[g].x, w.guns[g].y);
      c.Call(sym::DrawDirectionSpriteB, gun.x, gun.y, directions[g], s, t);
    }
  } else {
    DrawCannonSprite(c, 15306, o, -28 * kUnit, 4 * kUnit, s, t);
    DrawCannonSprite(c, 15306, o, 28 * kUnit, 4 * kUnit, s, t);
  }
  DrawCannonFrame(c, 15482 + w.opening_frame_b, o, sym::TwinGunCannonOpeningBOffsets, w.opening_frame_b, 12, -8, s, t);
  DrawCannonFrame(c, 15490 + w.opening_frame_a, o, sym::TwinGunCannonOpeningAOffsets, w.opening_frame_a, -12, -8, s, t);
  DrawCannonSprite(c, 15545, o, 0, -28 * kUnit, s, t);
  const uint32_t barrel =
      static_cast<uint32_t>((static_cast<int32_t>(w.cannon_direction.get()) - static_cast<int32_t>(kCannonArcLow)) / 7);
  DrawCannonFrame(c, 15546 + barrel, o, sym::TwinGunCannonBarrelOffsets, barrel, 0, -40, s, t);
}

}  // namespace

// The other libraries set the cannon up in the common build's way.
ORVANE_ROUTINE_VERSIONS(sym::TwinGunCannonEnemy_Init, &BuildDescriptor::twin_gun_init, &TwinGunCannonInit,
                        &TwinGunEnemyInit);
XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_Update, TwinGunCannonUpdate);
XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_Draw, TwinGunCannonDraw);
XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_HitHandler, TwinGunCannonHitHandler);

}  // namespace orvane::module
