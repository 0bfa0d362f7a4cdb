// Enemy41F's fighting: the three volley routines of the game modes, its
// single bullet, and the hit routine whose first kill takes the gun and
// whose second destroys the unit.
//
// Index:
//   [attacks]  the shared volley timeline and the three volleys
//   [hits]     the gun's loss and the final destruction

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/directed_fire.h"
#include "generated/module/enemies/enemy_41f.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [attacks] -------------------------------------------------------------

constexpr uint32_t kEnemy41FHoldPhase = 2;
constexpr uint32_t kEnemy41FShotKind = 18, kEnemy41FHeavyShotKind = 17;

// The pause after a volley: 56 frames less three sixteenths of the level
// (not bounded below), 64 more under the player-state rules.
int32_t Enemy41FVolleyPause(const GuestContext& c) {
  const auto shortening = static_cast<int32_t>(MulWrap(3u, Word(c, sym::DifficultyLevel).get()) >> 4);
  const int32_t pause = SubWrap(56, shortening);
  return PlayerStateHoldsFire(c) ? AddWrap(pause, 64) : pause;
}

// The aim snapped to the nearest of 16 directions.
uint32_t Enemy41FSnappedAim(const Enemy41FWork& w) { return static_cast<uint32_t>(AddWrap(w.aim_angle, 16)) & 0x1E0; }

void Enemy41FShoot(GuestContext& c, gp<ObjectRecord> object, const Enemy41FWork& w, uint32_t kind, int32_t speed,
                   uint32_t direction) {
  FireSimpleShot(c, object, kind, w.gun_x, w.gun_y, speed, direction);
}

// Mode 0: one shot along the gun, slower and backward under the
// player-state rules.
void Enemy41FVolleyA(GuestContext& c, gp<ObjectRecord> object, const Enemy41FWork& w) {
  Enemy41FShoot(c, object, w, kEnemy41FShotKind, PlayerStateHoldsFire(c) ? -6 : 4,
                static_cast<uint32_t>(w.aim_angle.get()));
}

// Mode 1: one shot along the snapped aim.
void Enemy41FVolleyB(GuestContext& c, gp<ObjectRecord> object, const Enemy41FWork& w) {
  Enemy41FShoot(c, object, w, kEnemy41FShotKind, 0, Enemy41FSnappedAim(w));
}

// Mode 2: a heavy and a light shot along the snapped aim, or a single fast
// one under the player-state rules.
void Enemy41FVolleyC(GuestContext& c, gp<ObjectRecord> object, const Enemy41FWork& w) {
  const uint32_t direction = Enemy41FSnappedAim(w);
  if (PlayerStateHoldsFire(c)) {
    Enemy41FShoot(c, object, w, kEnemy41FShotKind, -15, direction);
    return;
  }
  Enemy41FShoot(c, object, w, kEnemy41FHeavyShotKind, 0, direction);
  Enemy41FShoot(c, object, w, kEnemy41FShotKind, 2, direction);
}

using Enemy41FVolley = void (*)(GuestContext&, gp<ObjectRecord>, const Enemy41FWork&);

// The volley timeline the three modes share: nothing once the gun is gone;
// held back while a hold word is set (the presence and animator words only
// in modes 1 and 2); otherwise a volley when the timer runs out, from a gun
// inside the firing area and away from both players. The burst reload is
// never set, so every volley ends its burst and the pause follows.
template <Enemy41FVolley kVolley, bool kPresenceHolds>
void Enemy41FAttack(GuestContext& c, gp<ObjectRecord> object) {
  Enemy41FWork& w = *Enemy41FWorkOf(object);
  if (w.broken != 0) return;
  const bool held = Word(c, sym::SpawnVetoWord) == kEnemy41FHoldPhase ||
                    (kPresenceHolds && (Word(c, sym::Unit29_132Word) != 0 || Word(c, sym::AnimatorDoneWord) != 0));
  if (held) {
    w.burst_count = w.burst_reload.get();
    w.shot_timer = Enemy41FVolleyPause(c);
    return;
  }

  w.shot_timer = SubWrap(w.shot_timer, 1);
  if (w.shot_timer >= 0) return;
  w.shot_timer = PlayerStateHoldsFire(c) ? 69 : 5;

  if (c.Call<uint32_t>(sym::IsInActiveArea, w.gun_x.get(), w.gun_y.get()) != 0 &&
      c.Call<uint32_t>(sym::IsAwayFromPlayers, w.gun_x.get(), w.gun_y.get()) != 0) {
    kVolley(c, object, w);
  }

  w.burst_count = SubWrap(w.burst_count, 1);
  if (w.burst_count >= 0) return;
  w.burst_count = w.burst_reload.get();
  w.shot_timer = Enemy41FVolleyPause(c);
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kEnemy41FGunScore = 220, kEnemy41FBodyScore = 450;
constexpr uint32_t kEnemy41FSmokeSprites = 1, kEnemy41FSmokeLayer = 101;
constexpr int32_t kEnemy41FSmokeDy = 20 * kUnit;

void Enemy41FScore(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, uint32_t points) {
  AwardKill(c, object, hit, points);
}

void Enemy41FSparks(GuestContext& c, int32_t depth, int count) {
  for (int k = 0; k < count; ++k) c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth);
}

// The gun is shot off: the strength comes back whole (the surplus damage is
// lost) and the striking box deals that much from now on; the gun's piece
// and spark fly from the gun and a smoke overlay follows the body.
uint32_t Enemy41FLoseGun(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, gp<HitShapeParams> box,
                         gp<Enemy41FWork> work, int32_t depth) {
  Enemy41FWork& w = *work;
  w.strength = w.max_strength.get();
  box->value = static_cast<uint32_t>(w.max_strength.get());
  w.broken = 1;
  w.break_strength = w.strength.get();
  Enemy41FScore(c, object, hit, kEnemy41FGunScore);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);

  if (const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, 1, AddWrap(depth, 3), w.gun_x, w.gun_y)) {
    piece->alpha = 112;
    piece->flags = 10;
    piece->anchor = w.layer.get();
  }

  SetSpawnPosition(c, w.gun_x, w.gun_y);
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(AddWrap(depth, 1));
  spawn.kind = 0;
  Enemy41FSparks(c, AddWrap(depth, 1), 1);

  StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
  const gp<OverlayParams> smoke = frame.Alloc<OverlayParams>(1);
  smoke->sprite_set = kEnemy41FSmokeSprites;
  smoke->anchor = UnitXAddress(gp<UnitHead>(work.address()));
  smoke->offset_y = kEnemy41FSmokeDy;
  smoke->draw_param = kEnemy41FSmokeLayer;
  w.smoke_serial = c.Call<uint32_t>(sym::AddChildLink, object, smoke);
  return 1;
}

// Whether the chain kill leaves the item effect out: in the chain's modes.
bool Enemy41FChainSkipsItem(const GuestContext& c, const Enemy41FWork& w) {
  return w.killer_word != 0 && IsChainMode(GameBlock::Current(c)->mode);
}

// The body is destroyed: sparks, the wreck piece with the kill, a flying
// piece, the wreck mark and the item effect, both riding the entry side's
// channel.
uint32_t Enemy41FDestroy(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, Enemy41FWork& w, int32_t depth) {
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  Enemy41FScore(c, object, hit, kEnemy41FBodyScore);

  SetSpawnPosition(c, w.head.x, w.head.y);
  Enemy41FSparks(c, AddWrap(depth, 1), 2);

  const gp<DelayedEffectRecord> wreck = SpawnUnitEffect(c, 1, AddWrap(depth, 3), w.head.x, w.head.y);
  if (wreck) {
    wreck->flags = 2;
    wreck->alpha = 128;
    wreck->anchor = w.layer.get();
  }
  LinkEffectToKill(c, wreck, object, w.killer_word, w.killer);

  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, 9, AddWrap(depth, 3), w.head.x, w.head.y);
  if (piece) piece->anchor = w.layer.get();
  const uint32_t direction = 8 * c.Call<uint32_t>(sym::RandomInt, 63u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, 12u, direction);
  if (piece) {
    piece->start_delay = 2;
    piece->alpha = 96;
    piece->flags = 10;
  }

  const bool sided = Enemy41FHasSide(w.side);
  const int32_t mark_depth =
      w.side == kEnemy41FSideTop ? SubWrap(BaseDrawOrder(object), 1) : SubWrap(DrawOrderOverride(object, 1), 2);
  SetSpawnPosition(c, w.head.x, w.head.y);
  CreationWords& spawn = Creation(c);
  spawn.kind = 1;
  spawn.number = static_cast<uint32_t>(mark_depth);
  if (const gp<LayerSpriteEntry> mark{c.Call<uint32_t>(sym::SpawnLayerSprite, 1u, mark_depth)}) {
    mark->layer = static_cast<uint8_t>(w.layer.get());
    if (sided) mark->follow = Enemy41FSideStep(c, w.side);
  }

  gp<HitEntry>(w.hit_target)->enabled = 0;

  if (!Enemy41FChainSkipsItem(c, w)) {
    const int32_t item_depth = SubWrap(BaseDrawOrder(object), 1);
    spawn.kind = 3;
    SetSpawnPosition(c, w.head.x, w.head.y);
    spawn.number = static_cast<uint32_t>(item_depth);
    if (const uint32_t item = c.Call<uint32_t>(sym::SpawnEffect, 3u, item_depth, 0u)) {
      const EffectRecord effect(item);
      effect->shift_index = static_cast<uint32_t>(w.layer.get());
      if (sided) effect.offset_pair() = Enemy41FSideStep(c, w.side);
    }
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

uint32_t Enemy41FHitRoutine(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<Enemy41FWork> work) {
  Enemy41FWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  if (w.broken == 0) return Enemy41FLoseGun(c, object, hit, box, work, depth);
  return Enemy41FDestroy(c, object, hit, w, depth);
}

XRT_GUEST_ROUTINE(sym::Enemy41FAttackA, (Enemy41FAttack<Enemy41FVolleyA, false>));
XRT_GUEST_ROUTINE(sym::Enemy41FAttackB, (Enemy41FAttack<Enemy41FVolleyB, true>));
XRT_GUEST_ROUTINE(sym::Enemy41FAttackC, (Enemy41FAttack<Enemy41FVolleyC, true>));
XRT_GUEST_ROUTINE(sym::Enemy41FFireBullet, FireSimpleShot);
XRT_GUEST_ROUTINE(sym::Enemy41FHitRoutine, Enemy41FHitRoutine);

}  // namespace orvane::module
