// Enemy42C's shots by game mode, its hit routine with its last shots, and
// its burst; the base build's forms and the common build's.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_42c.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

void Enemy42CBurst(GuestContext& c, gp<Enemy42CWork> work) {
  Enemy42CWork& w = *work;
  const gp<ObjectRecord> object = Enemy42COwner(work);
  const int32_t x = w.head.x, y = w.head.y;

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> piece(
      c.Call<uint32_t>(sym::SpawnDelayedEffect, 4u, AddWrap(DrawOrderOverride(object, 0), 2)));
  if (piece) piece->anchor = static_cast<int32_t>(w.layer.get());
  // The link in the library's form: the first character's normal module's
  // takes the scorer's words alone, and would read the object's class word
  // as a player record if it were given the others' six words.
  LinkEffectToKill(c, piece, object, w.killer_word.get(), w.killer.get());

  CreationWords& at = Creation(c);
  at.kind = 0;
  SetSpawnPosition(c, x, y);
  const int32_t mark_order = SubWrap(DrawOrderOverride(object, 1), 2);
  at.number = static_cast<uint32_t>(mark_order);
  if (const gp<LayerSpriteEntry> mark{c.Call<uint32_t>(sym::SpawnLayerSprite, 0u, mark_order)}) {
    mark->layer = static_cast<uint8_t>(w.layer.get());
    if (w.group == 3) mark->follow = Enemy42ChannelStep(c, kEnemy42LeftChannel);
    if (w.group == 4) mark->follow = Enemy42ChannelStep(c, kEnemy42RightChannel);
  }
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  c.Call(sym::EnlistObject, object);
}

namespace {

constexpr uint32_t kEnemy42CShotKind = 48, kEnemy42CLastShotKind = 44;

int32_t Enemy42CRandom(GuestContext& c, uint32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

// Shots only from inside the mode's firing area and away from the players.
bool Enemy42CMayFire(GuestContext& c, const Enemy42CWork& w) {
  return c.Call<uint32_t>(sym::IsInActiveArea, w.head.x.get(), w.head.y.get()) != 0 &&
         c.Call<uint32_t>(sym::IsAwayFromPlayers, w.head.x.get(), w.head.y.get()) != 0;
}

// The shot wait, counted while the drone may fire; true as it runs out.
bool Enemy42CShotDue(GuestContext& c, Enemy42CWork& w) {
  if (!Enemy42CMayFire(c, w)) return false;
  w.shot_delay = SubWrap(w.shot_delay.get(), 1);
  if (w.shot_delay >= 0) return false;
  w.shot_delay = w.shot_reload.get();
  return true;
}

uint32_t Enemy42CAim(GuestContext& c, gp<ObjectRecord> object, const Enemy42CWork& w) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
}

// One aimed bullet; while the player-state byte holds fire back, only one
// time in nine and a little faster.
void FireEnemy42CAimed(GuestContext& c, gp<ObjectRecord> object, const Enemy42CWork& w, uint32_t angle) {
  int32_t speed;
  if (PlayerStateHoldsFire(c)) {
    if (Enemy42CRandom(c, 8) != 0) return;
    speed = -40 + Enemy42CRandom(c, 8);
  } else {
    speed = -35 + Enemy42CRandom(c, 8);
  }
  FireUnitShot(c, object, {kEnemy42CShotKind, w.head.x, w.head.y, speed, angle});
}

// Mode 0: aimed shots, only while the parent's group has been hit lately.
void Enemy42CMotionA(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42CWork& w = *Enemy42CWorkOf(object);
  if (Enemy42GroupTimer(c, w.group) == 0) return;
  if (!Enemy42CShotDue(c, w)) return;
  // The aim is taken (and the target chosen) whether or not a shot follows.
  FireEnemy42CAimed(c, object, w, Enemy42CAim(c, object, w));
}

// Mode 1: three-way bursts along its heading; while the player-state byte
// holds fire back, one time in four.
void Enemy42CMotionB(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42CWork& w = *Enemy42CWorkOf(object);
  if (!Enemy42CShotDue(c, w)) return;
  if (PlayerStateHoldsFire(c) && Enemy42CRandom(c, 3) != 0) return;
  FireUnitShot(c, object,
               {kEnemy42CShotKind, w.head.x, w.head.y, Enemy42CRandom(c, 16) - 32,
                static_cast<uint32_t>(w.heading.get()), true, 3, 24});
}

// Mode 2: wider three-way bursts along its heading, fixed and slower while
// the player-state byte holds fire back.
void Enemy42CMotionC(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42CWork& w = *Enemy42CWorkOf(object);
  if (!Enemy42CShotDue(c, w)) return;
  const auto heading = static_cast<uint32_t>(w.heading.get());
  if (PlayerStateHoldsFire(c)) {
    FireUnitShot(c, object, {kEnemy42CShotKind, w.head.x, w.head.y, -42, heading, true, 3, 48});
  } else {
    FireUnitShot(c, object, {kEnemy42CShotKind, w.head.x, w.head.y, Enemy42CRandom(c, 16) - 32, heading, true, 3, 32});
  }
}

// The last shots of a destroyed drone in modes 0 and 1, aimed at the player.
void FireEnemy42CLastShots(GuestContext& c, gp<ObjectRecord> object, Enemy42CWork& w, uint32_t mode) {
  if (mode >= 2 || !Enemy42CMayFire(c, w)) return;
  w.heading = static_cast<int32_t>(Enemy42CAim(c, object, w));
  const auto heading = static_cast<uint32_t>(w.heading.get());
  if (mode == 0) {
    FireEnemy42CAimed(c, object, w, heading);
    return;
  }
  const auto shot = [&](uint32_t angle) {
    FireUnitShot(
        c, object,
        {kEnemy42CLastShotKind, w.head.x, w.head.y, Enemy42CRandom(c, 16) - 32, angle, false, 0, 0, 0xFFFFFFFF});
  };
  shot(heading);
  if (PlayerStateHoldsFire(c)) return;
  shot(heading + 24);
  shot(heading - 24);
}

// The drone's explosion, riding its group's channel in groups 3 and 4; none
// in mode 1 for a drone shot down by a player.
void SpawnEnemy42CBlast(GuestContext& c, gp<ObjectRecord> object, const Enemy42CWork& w, uint32_t mode) {
  if (mode == 1 && w.killer_word != 0) return;
  CreationWords& at = Creation(c);
  const int32_t blast = SubWrap(BaseDrawOrder(object), 1);
  at.kind = 2;
  SetSpawnPosition(c, w.head.x, w.head.y);
  at.number = static_cast<uint32_t>(blast);
  if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 2u, blast, 0u)) {
    const EffectRecord effect(e);
    effect->shift_index = w.layer;
    if (w.group == 3) effect.offset_pair() = Enemy42ChannelStep(c, kEnemy42LeftChannel);
    if (w.group == 4) effect.offset_pair() = Enemy42ChannelStep(c, kEnemy42RightChannel);
  }
}

uint32_t Enemy42CHitRoutine(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams>, gp<Enemy42CWork> work) {
  Enemy42CWork& w = *work;
  if (w.hit_points < 1) return 1;
  w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> object = Enemy42COwner(work);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  Enemy42CBurst(c, work);

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  SpawnEnemy42CBlast(c, object, w, mode);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  FireEnemy42CLastShots(c, object, w, mode);
  AwardPartSlotScore(c, object.address(), hit.address(), 110);
  return 0;
}


// ---- The common build's forms: no player-state rules, bullets taken from
// the pool inline, held back by the no-fire word alone.
namespace group_drone_forms {

PoolShot DroneShot(const Enemy42CWork& w, uint32_t kind, int32_t speed, uint32_t angle) {
  return {static_cast<int32_t>(kind), w.head.x, w.head.y, speed, static_cast<int32_t>(angle)};
}

// Modes 2 and 1: a three-way burst along the heading, its ways `spacing`
// apart.
template <int32_t kSpacing>
void GroupDroneSpreadMotion(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42CWork& w = *Enemy42CWorkOf(object);
  if (!Enemy42CShotDue(c, w)) return;
  const int32_t speed = Enemy42CRandom(c, 16) - 32;
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(),
                    DroneShot(w, kEnemy42CShotKind, speed, static_cast<uint32_t>(w.heading.get())),
                    CarryWords(3, kSpacing));
}

// An aimed bullet at the steady speed.
void GroupDroneAimedShot(GuestContext& c, gp<ObjectRecord> object, const Enemy42CWork& w, uint32_t angle) {
  const int32_t speed = Enemy42CRandom(c, 8) - 35;
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), DroneShot(w, kEnemy42CShotKind, speed, angle));
}

// Mode 0: aimed shots, only while the parent's group has been hit lately.
void GroupDroneModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42CWork& w = *Enemy42CWorkOf(object);
  if (Enemy42GroupTimer(c, w.group) == 0) return;
  if (!Enemy42CShotDue(c, w)) return;
  GroupDroneAimedShot(c, object, w, Enemy42CAim(c, object, w));
}

// The last shots of a destroyed drone: one aimed bullet in mode 0, three
// ways of the heavier bullet round the aim in mode 1.
void GroupDroneLastShots(GuestContext& c, gp<ObjectRecord> object, Enemy42CWork& w, uint32_t mode) {
  if (mode >= 2 || !Enemy42CMayFire(c, w)) return;
  w.heading = static_cast<int32_t>(Enemy42CAim(c, object, w));
  const auto heading = static_cast<uint32_t>(w.heading.get());
  if (mode == 0) {
    GroupDroneAimedShot(c, object, w, heading);
    return;
  }
  for (const uint32_t angle : {heading, heading + 24, heading - 24}) {
    // Each way draws its speed, fired or not.
    const int32_t speed = Enemy42CRandom(c, 16) - 32;
    if (PoolNoFire(c)) continue;
    if (const gp<BulletRequest> r{
            TakeOwnedPoolShot(c, object.address(), DroneShot(w, kEnemy42CLastShotKind, speed, angle))}) {
      r->layer_offset = -1;
    }
  }
}

uint32_t GroupDroneHit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams>, gp<Enemy42CWork> work) {
  Enemy42CWork& w = *work;
  if (w.hit_points < 1) return 1;
  w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> object = Enemy42COwner(work);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  Enemy42CBurst(c, work);
  const uint32_t mode = GameBlock::Current(c)->mode.get();
  SpawnEnemy42CBlast(c, object, w, mode);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  GroupDroneLastShots(c, object, w, mode);
  AwardPartSlotScore(c, object.address(), hit.address(), 110);
  return 0;
}

}  // namespace group_drone_forms
}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42CBurst, Enemy42CBurst);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42CMotionA, &BuildDescriptor::group_drone_forms, &Enemy42CMotionA,
                        &group_drone_forms::GroupDroneModeZeroMotion);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42CMotionB, &BuildDescriptor::group_drone_forms, &Enemy42CMotionB,
                        &group_drone_forms::GroupDroneSpreadMotion<24>);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42CMotionC, &BuildDescriptor::group_drone_forms, &Enemy42CMotionC,
                        &group_drone_forms::GroupDroneSpreadMotion<32>);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42CHitRoutine, &BuildDescriptor::group_drone_forms, &Enemy42CHitRoutine,
                        &group_drone_forms::GroupDroneHit);

}  // namespace orvane::module
