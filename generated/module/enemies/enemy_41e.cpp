// The large mirrored enemy 41E: its set-up, its two exhaust emitters, its
// script events, its removal and its hit routine with the burst it dies in.
// The update and the body drawing are in enemy_41e_body.cpp, the three
// attack routines in enemy_41e_attacks.cpp.
//
// Index:
//   [set-up]   the init, the attack state by game mode, the emitters
//   [events]   the script's course and the hit switch, the removal
//   [hits]     the damage and the destruction

#include "generated/module/enemies/enemy_41e.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/exhaust_emitters.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [set-up] --------------------------------------------------------------

constexpr int32_t kEnemy41EDepth = 130;
constexpr UnitBox kEnemy41EBox{32, 32, 32, 24};
constexpr uint32_t kEnemy41EBoxFlags = 1;
constexpr int32_t kEnemy41EShield = 48;

// The phases the thirteen body parts start their sway at.
constexpr uint32_t kEnemy41EPartPhases[Enemy41EWork::kParts] = {256, 344, 348, 352, 356, 300, 344,
                                                                388, 432, 300, 304, 308, 312};

// The attack state a game mode starts with.
struct Enemy41EAttackSetUp {
  int32_t volley_delay, volley_period, gun_period, gun_shots;
  int32_t spray_delay, spray_period, spray_shot_period, spray_shots;
  int32_t shield;
};
// By game mode 0 to 2: as the modules start it, and, where the player-state
// byte is 0 in the library that reads it, the gentler form. Columns: the
// volley's delay and period, the guns' period and pairs, the spray's delay,
// period, shot period and shots, the shield.
constexpr Enemy41EAttackSetUp kEnemy41EAttacks[3][2] = {
    {{48, 96, 3, 4, 72, 96, 6, 2, 48}, {48, 96, 3, 2, 72, 96, 6, 1, 48}},
    {{48, 96, 4, 4, 72, 96, 2, 6, 64}, {48, 96, 4, 2, 72, 96, 2, 3, 64}},
    {{48, 96, 4, 4, 72, 96, 2, 8, 48}, {80, 160, 4, 4, 152, 160, 2, 4, 48}},
};

// Its exhausts, kind 3, throw their particles at its own draw order.
void Enemy41EAttachEmitters(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy41EWork> w = Enemy41EWorkOf(object);
  const int32_t layer = BaseDrawOrder(object);
  AttachExhausts(c, object, gp<UnitHead>(w.address()),
                 w.address() + static_cast<uint32_t>(offsetof(Enemy41EWork, direction)), 3, SubWrap(layer, 1), layer);
}

void Enemy41EInit(GuestContext& c, gp<ObjectRecord> object) {
  // Another large unit on stage keeps this one from coming in.
  if (Word(c, sym::ThirdHoldWord) != 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }

  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further. The record's word +12 is left as the spawn
  // set it: the debris of the unit's end takes it.
  const gp<Enemy41EWork> w(
      TakeUnitWork(c, object, sizeof(Enemy41EWork), sym::Enemy41EInit, ScoreLink::kKeep).address());
  if (!w) return;
  const gp<UnitHead> head(w.address());
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, head, 1, 0, sym::Enemy41EHitRoutine, kEnemy41EBox, /*hit_word=*/0);
  w->hit_target = entry.address();
  if (!entry) return;
  // The hit routine is handed the object, not the work area.
  entry->context = object.address();
  if (const gp<HitShape> box = FindCell(entry, 0)) box->params.flags = kEnemy41EBoxFlags;

  w->strength = Build().enemy41e_set_up.strength;
  object->draw_order = kEnemy41EDepth;
  w->head.x = object->x.get();
  w->head.y = object->y.get();
  StartScriptNow(c, object, sym::Enemy41EAnimEvent);

  w->slow_delay = 3;
  w->slow_period = 3;
  w->fast_delay = 2;
  w->fast_period = 2;
  for (uint32_t k = 0; k < Enemy41EWork::kFrameCounters; ++k) {
    w->slow_frames[k] = static_cast<int32_t>(k);
    w->fast_frames[k] = static_cast<int32_t>(k);
  }
  w->layer = StartLayer(object);

  for (auto& pair : w->trail) {
    pair[0] = w->head.x.get();
    pair[1] = w->head.y.get();
  }
  for (uint32_t k = 0; k < Enemy41EWork::kParts; ++k) w->parts[k].states[0].phase = kEnemy41EPartPhases[k];
  w->facing = 256;
  w->side_aim[0] = 256;
  w->side_aim[1] = 256;
  w->shield = kEnemy41EShield;

  Enemy41EAttachEmitters(c, object);

  // Any mode from 3 up keeps the mode-0 attack with no attack state, so it
  // never fires.
  const CodeSymbol attacks[] = {sym::Enemy41EMotionA, sym::Enemy41EMotionB, sym::Enemy41EMotionC};
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  object->second_update = c.Address(attacks[mode < 3 ? mode : 0]);
  if (mode < 3) {
    const Enemy41EAttackSetUp& a = kEnemy41EAttacks[mode][PlayerStateHoldsFire(c) ? 1 : 0];
    w->volley_delay = a.volley_delay;
    w->volley_period = a.volley_period;
    w->gun_period = a.gun_period;
    w->gun_shots_per_volley = a.gun_shots;
    w->spray_delay = a.spray_delay;
    w->spray_period = a.spray_period;
    w->spray_shot_period = a.spray_shot_period;
    // The third character's modules fire shorter game-mode-2 sprays.
    w->spray_shots_per_burst = mode == 2 && !PlayerStateHoldsFire(c) ? Build().enemy41e_set_up.mode_two_spray_shots
                                                                     : a.spray_shots;
    w->shield = a.shield;
  }

  SetClassRoutines(c, object, sym::Enemy41EUpdate, sym::Enemy41EDraw, sym::Enemy41ERelease);
}

// ---- [events] --------------------------------------------------------------

void Enemy41ERelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the removal queue full the entry is switched off all the same, so
  // that it never reports a hit on a record that has gone.
  RetireHitEntry(c, gp<HitEntry>(Enemy41EWorkOf(object)->hit_target));
}

// ---- [hits] ----------------------------------------------------------------

// One piece of debris of the unit's end.
struct Enemy41EDebris {
  uint32_t kind;
  int32_t layer;  // from the unit's layer
  int32_t dx, dy;
  uint32_t speed;
  int32_t angle;        // kEnemy41ERandomAngle: a random angle of -16 to 15
  int32_t start_delay;  // kEnemy41EKeep: left as the spawner set it
  uint32_t flags;
  int32_t alpha;
  uint32_t words;  // the spawn parameter words set first, 0 for none
};
constexpr int32_t kEnemy41ERandomAngle = -1000, kEnemy41EKeep = -1;
constexpr Enemy41EDebris kEnemy41EDebris[] = {
    {4, -2, 16 * kUnit, -8 * kUnit, 6, kEnemy41ERandomAngle, 6, 2, 192, 0},
    {5, -2, -16 * kUnit, -6 * kUnit, 6, kEnemy41ERandomAngle, 6, 2, 192, 0},
    {5, -3, 18 * kUnit, -32 * kUnit, 6, kEnemy41ERandomAngle, 3, 2, 176, 0},
    {2, -3, 32 * kUnit, 8 * kUnit, 5, 96, 3, 10, 160, 0},
    {2, -3, -32 * kUnit, -20 * kUnit, 3, 432, 2, 10, 128, 0},
    {6, -1, 0, 4 * kUnit, 4, 0, kEnemy41EKeep, 10, 64, 6},
};
constexpr uint32_t kEnemy41EPoints = 3140;
constexpr uint32_t kSegmentedEnemyEndEffect = 125;

// Whose debris rule the burst follows: the base hit routine's, or the first
// character's normal module's own (the last piece's words).
enum class DebrisLink { kBase, kCommon };

void Enemy41EBurst(GuestContext& c, gp<ObjectRecord> object, const Enemy41EWork& w, DebrisLink link) {
  const int32_t layer = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;

  struct Blast {
    bool random_kind;
    int32_t layer;
  };
  constexpr Blast kBlasts[] = {{true, 1}, {true, 1}, {false, -3}, {false, -3}};
  for (const Blast& b : kBlasts) {
    SetSpawnPosition(c, x, y);
    const uint32_t kind = b.random_kind ? c.Call<uint32_t>(sym::RandomInt, 1u) : 0u;
    c.Call<uint32_t>(sym::SpawnPooledEffect, kind, AddWrap(layer, b.layer));
  }

  CreationWords& words = Creation(c);
  for (const Enemy41EDebris& d : kEnemy41EDebris) {
    SetSpawnPosition(c, AddWrap(x, d.dx), AddWrap(y, d.dy));
    if (d.words != 0) {
      // The last piece's two words: the base routine sets both to 6; the
      // first character's normal module's own routine puts the piece's
      // layer in the first. Each routine keeps its own rule.
      words.number = link == DebrisLink::kCommon ? static_cast<uint32_t>(AddWrap(layer, d.layer)) : d.words;
      words.kind = d.words;
    }
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, d.kind, AddWrap(layer, d.layer)));
    const int32_t angle =
        d.angle == kEnemy41ERandomAngle ? static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 31u)) - 16 : d.angle;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, d.speed, angle);
    if (piece) {
      if (d.start_delay != kEnemy41EKeep) piece->start_delay = d.start_delay;
      piece->flags = d.flags;
      piece->alpha = d.alpha;
    }
    LinkKill(c, piece, object->class_word.get(), w.killer_word.get(), w.killer.get(), object->free_words[0].get(),
             object->free_words[1].get());
  }
}

// The end both hit routines share once the strength has run out: the
// sounds, the burst and its debris, the score, the hit target switched off,
// the explosion of a kill without a chain and the removal.
uint32_t Enemy41EDestroyed(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, Enemy41EWork& w,
                           DebrisLink link, uint32_t end_effect) {
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 101u, 100u, 50u);
  Enemy41EBurst(c, object, w, link);
  AwardKill(c, object, hit, kEnemy41EPoints);
  gp<HitEntry>(w.hit_target)->enabled = 0;

  // A kill without a chain leaves the score effect.
  if (w.killer_word == 0) {
    CreationWords& words = Creation(c);
    words.kind = 0;
    words.number = end_effect;
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call<uint32_t>(sym::SpawnEffect, 0u, end_effect, 0u);
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

uint32_t Enemy41EHitRoutine(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  const gp<Enemy41EWork> work = Enemy41EWorkOf(object);
  Enemy41EWork& w = *work;
  if (w.shield != 0) return 1;
  if (!TakeFatalHit(object, hit, w)) return 1;
  return Enemy41EDestroyed(c, object, hit, w, DebrisLink::kBase, Build().enemy41e_set_up.end_effect);
}

// The first character's normal module's own hit routine: the same end,
// with the debris linked by the killer's words alone, the score paid from
// the hit record alone and its own explosion.
uint32_t SegmentedEnemyHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  const gp<Enemy41EWork> work = Enemy41EWorkOf(object);
  Enemy41EWork& w = *work;
  if (w.strength <= 0 || w.shield != 0) return 1;
  if (!TakeFatalHit(object, hit, w)) return 1;
  return Enemy41EDestroyed(c, object, hit, w, DebrisLink::kCommon, kSegmentedEnemyEndEffect);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy41EInit, Enemy41EInit);
XRT_GUEST_ROUTINE(sym::Enemy41EAttachEmitters, Enemy41EAttachEmitters);
// One body at two addresses: the second serves the enemy 42A, whose work
// area keeps its course and hit target at the same words.
XRT_GUEST_ROUTINE(sym::Enemy41EAnimEvent, FollowScriptCourse<Enemy41EWork>);
XRT_GUEST_ROUTINE(sym::Enemy41EAnimEventTwin, FollowScriptCourse<Enemy41EWork>);
XRT_GUEST_ROUTINE(sym::Enemy41ERelease, Enemy41ERelease);
// Only the first character's normal module has a hit routine of its own.
ORVANE_ROUTINE_VERSIONS(sym::Enemy41EHitRoutine, &BuildDescriptor::segmented_enemy_hit, &Enemy41EHitRoutine,
                        &SegmentedEnemyHit);

}  // namespace orvane::module
