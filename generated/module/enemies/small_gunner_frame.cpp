// The routines the eight small gunner types share: the frame step each
// update runs first (leaving the visible area, the hit flash, the
// animation), the aimed shot by game mode and player-state byte, the hit
// routine with its death burst and parting shots, and the draw of shadow,
// body and gun part.
//
// Index:
//   [bullets]   the bullets the gunners fire
//   [step]      SmallGunner::Step
//   [shot]      SmallGunner::FireShot
//   [hit]       SmallGunner::OnHit
//   [draw]      SmallGunner::Draw
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/enemies/small_gunner.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- [step] -----------------------------------------------------------------

namespace {

constexpr int32_t kUnseenFramesToLeave = 300;
constexpr uint32_t kGunnerFlashFlags = 0x83F;
constexpr uint32_t kGunnerAnimFrames = 6;

}  // namespace

uint32_t SmallGunnerStep(GuestContext& c, gp<ObjectRecord> object, gp<SmallGunnerWork> work) {
  // One translation of the work area for the whole step.
  SmallGunnerWork& w = *work;
  w.owner = object.address();

  // A unit that has been in sight leaves on its first frame outside; one
  // that never came in leaves after 300 frames.
  const gp<HitEntry> entry(w.hit_target);
  if (InUnitVisibleArea(c, w.x, w.y, static_cast<uint32_t>(LayerIndex(object)))) {
    w.seen = 1;
  } else {
    bool leaves = w.seen == 1;
    if (!leaves) {
      w.unseen_frames = AddWrap(w.unseen_frames.get(), 1);
      leaves = w.unseen_frames == kUnseenFramesToLeave;
    }
    if (leaves) {
      if (entry) entry->enabled = 0;
      c.Call(sym::EnlistObject, object);
      return 0;
    }
  }

  UnitHitFlash(entry, w.tint, w.flash_count, kGunnerFlashFlags);

  w.anim_tick = SubWrap(w.anim_tick.get(), 1);
  if (w.anim_tick < 0) {
    w.anim_frame = AddWrap(w.anim_frame.get(), 1);
    w.anim_tick = w.anim_tick_reload.get();
    if (static_cast<uint32_t>(w.anim_frame.get()) >= kGunnerAnimFrames) w.anim_frame = 0;
  }
  return 1;
}

// ---- [shot] -----------------------------------------------------------------

namespace {

constexpr uint32_t kLowStageTemplate = 15, kHighStageTemplate = 18;
constexpr int32_t kLowestHeldBurstY = 160 * kUnit;
constexpr uint32_t kBurstCount = 2, kBurstSpacing = 3;

}  // namespace

void SmallGunnerFireShot(GuestContext& c, gp<SmallGunnerWork> w, gp<ObjectRecord> object, int32_t x, int32_t y,
                         int32_t b, uint32_t angle) {
  const uint32_t stage = w->stage_index;
  const uint32_t kind = stage <= 1 ? kLowStageTemplate : kHighStageTemplate;
  const auto shot = [&](int32_t p) { FireUnitShot(c, object, {kind, x, y, p, angle}); };
  const auto burst = [&](int32_t p) {
    c.Call(sym::FireEnemyBulletVariant5, object, kind, x, y, p, angle, kBurstCount, kBurstSpacing, 0u);
  };
  const auto chance = [&](uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n) == 0; };
  const bool held = PlayerStateHoldsFire(c);

  switch (w->mode_word) {
    case 0:
      if (!held) {
        shot(b);
      } else if (chance(stage == 0 ? 3 : 6)) {
        shot(-15);
      }
      break;
    case 1:
      if (!held) {
        shot(SubWrap(b, 14));
      } else if (stage == 4) {
        shot(SubWrap(b, 9));
      } else if (chance(4)) {
        shot(SubWrap(b, 14));
      }
      break;
    case 2:
      if (!held) {
        burst(SubWrap(b, 6));
      } else if (y >= kLowestHeldBurstY && chance(3)) {
        burst(SubWrap(b, 26));
      }
      break;
    default:
      break;
  }
}

namespace {

// ---- [hit] ------------------------------------------------------------------

constexpr uint32_t kNoDamageHit = 0x400;
constexpr uint32_t kGunnerKillPoints = 240;
constexpr uint32_t kDebrisEffect = 8, kSmokeEffect = 0, kSparkParticle = 0;
constexpr int32_t kSkippedSmokeSpeed = 72;
constexpr uint32_t kSkippedSmokeStage = 3;
constexpr int32_t kExplosionDepth = 140;
constexpr int32_t kFarForSpread = 32 * kUnit, kFarForLine = 64 * kUnit;
constexpr uint32_t kLineShotType = 22;

gp<DelayedEffectRecord> SpawnBurstEffect(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

// The parting shots of a unit killed in game mode 1 or 2 by full fire. The
// libraries that read no player-state byte always fire them, and make the
// bullets straight from the pool (FireUnitShot).
void FirePartingShots(GuestContext& c, gp<ObjectRecord> object, gp<SmallGunnerWork> w) {
  if (PlayerStateHoldsFire(c)) return;
  const int32_t x = w->x, y = w->y;
  const auto aim = [&] { return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y); };
  if (w->mode_word == 2) {
    if (c.Call<uint32_t>(sym::IsAwayFromPlayersBy, x, y, kFarForSpread) != 1) return;
    const uint32_t a = aim();
    FireUnitShot(c, object, {29, x, y, -2, a});
    FireUnitShot(c, object, {31, x, y, 1, a});
    FireUnitShot(c, object, {32, x, y, 4, a});
  } else if (w->mode_word == 1 && w->stage_index == 2 && object->type == kLineShotType) {
    if (c.Call<uint32_t>(sym::IsAwayFromPlayersBy, x, y, kFarForLine) != 1) return;
    FireUnitShot(c, object, {50, x, y, -20, aim()});
  }
}

uint32_t SmallGunnerOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<SmallGunnerWork> w) {
  if ((hit->flags & kNoDamageHit) != 0) return 1;
  if (w->hit_points <= 0) return 1;
  w->hit_points = SubWrap(w->hit_points.get(), hit->damage.get());
  if (w->hit_points > 0) return 1;

  const gp<ObjectRecord> object(w->owner);
  TakeKillAttribution(object, hit, w->attacker_word, w->attacker);
  AwardKill(c, object, hit, kGunnerKillPoints);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);

  // The debris flies off 4 to 11 steps of 4 units to either side.
  auto d = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 14u)) - 7;
  d += d >= 0 ? 4 : -4;

  SetSpawnPosition(c, w->x, w->y);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t below = SubWrap(depth, 1), further_below = SubWrap(depth, 2);
  const int32_t speed = w->speed, heading = w->heading;

  const gp<DelayedEffectRecord> debris = SpawnBurstEffect(c, kDebrisEffect, below);
  c.Call(sym::SetVelocityFromAngle, debris, speed, AddWrap(heading, 4 * d));
  // In the library's form of the link: the first character's normal module
  // takes the attacker's word and the attacker alone.
  LinkEffectToKill(c, debris, object, w->attacker_word, w->attacker);

  const int32_t r = AddWrap(heading, 2 * (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 63u)) - 32));
  if (!(w->stage_index == kSkippedSmokeStage && speed == kSkippedSmokeSpeed)) {
    const gp<DelayedEffectRecord> trail = SpawnBurstEffect(c, kSmokeEffect, below);
    c.Call(sym::SetVelocityFromAngle, trail, static_cast<int32_t>(MulWrap(3, speed)) / 4, heading);
    // The effects' second look word is the one the view calls start_delay,
    // their third its mirror word.
    if (trail) trail->start_delay = 2;
    const gp<DelayedEffectRecord> smoke = SpawnBurstEffect(c, kSmokeEffect, below);
    c.Call(sym::SetVelocityFromAngle, smoke, 16, r);
    if (smoke) {
      smoke->flags = 2;
      smoke->start_delay = 1;
      smoke->mirror = 1;
      smoke->alpha = 80;
    }
  }
  if (w->stage_index <= 2) {
    const gp<DelayedEffectRecord> puff = SpawnBurstEffect(c, kSmokeEffect, below);
    const auto spread = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
    c.Call(sym::SetVelocityFromAngle, puff, 24, AddWrap(r, 4 * spread));
    if (puff) {
      puff->flags = 2;
      puff->start_delay = 1;
      puff->alpha = 48;
    }
    c.Call(sym::SpawnPooledEffect, kSparkParticle, further_below);
  }
  c.Call(sym::SpawnPooledEffect, kSparkParticle, further_below);
  Creation(c).number = static_cast<uint32_t>(further_below);
  Creation(c).kind = kSparkParticle;
  c.Call(sym::SpawnPooledEffect, kSparkParticle, further_below);

  if (const gp<HitEntry> entry(w->hit_target); entry) entry->enabled = 0;
  FirePartingShots(c, object, w);

  // A kill without a chain word leaves an explosion.
  if (w->attacker_word == 0) {
    Creation(c).number = static_cast<uint32_t>(kExplosionDepth);
    Creation(c).kind = 0;
    c.Call(sym::SpawnEffect, 0u, kExplosionDepth, 0u);
  }
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- [draw] -----------------------------------------------------------------

constexpr uint32_t kShadowSprite = 15785, kBodySprite = 9983, kStageBSprite = 12145, kStageCSprite = 15206;
constexpr int32_t kShadowDx = 24, kShadowDy = -88;
constexpr int32_t kPartReach = 192;
constexpr uint32_t kLoadWordA = 150, kLoadWordB = 100;
constexpr int32_t kOverlayDrop = 8 * kUnit;

void SmallGunnerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const SmallGunnerWork& w = *SmallGunnerWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t gun = w.gun_angle, x = w.x, y = w.y;

  // The left half of the circle draws the right half mirrored.
  uint32_t k = static_cast<uint32_t>(AddWrap(gun, 8) / 16) & 31;
  const bool mirrored = k >= 16;
  if (mirrored) k = 32 - k;
  const int32_t s = mirrored ? -1 : 1;
  const uint32_t mirror_bit = mirrored ? kMirrorBit : 0;

  const BodyOffset shadow = FramePixels(c.Address(sym::SmallGunnerShadowOffsets), k);
  const gp<SpriteCommand> shade =
      DrawSprite(c, BuildSpriteId(kShadowSprite + k), AddWrap(x, (s * shadow.dx + kShadowDx) * kUnit),
                 AddWrap(y, (shadow.dy + kShadowDy) * kUnit), SubWrap(depth, 1));
  FlagSprite(c, shade, kShadowPattern | mirror_bit);

  // The part points away from the gun.
  const uint32_t back = static_cast<uint32_t>(SubWrap(gun, 256));
  c.Call(sym::SetObjectEmitterPosition, object, w.part_serial.get(),
         static_cast<int32_t>(MulWrap(kPartReach, Sine(c, back))),
         static_cast<int32_t>(MulWrap(kPartReach, Sine(c, back + 128))));

  const uint32_t f = Word(c, sym::SmallGunnerAnimFrames, static_cast<uint32_t>(w.anim_frame.get()));
  const uint32_t stage = w.stage_index;
  if (stage == 4) {
    if (w.mode_word == 0) {
      be<uint32_t>& load_a = Word(c, sym::ArrivalMarkerCounter);
      be<uint32_t>& load_b = Word(c, sym::ChainModeCounter);
      load_a = load_a.get() + kLoadWordA;
      load_b = load_b.get() + kLoadWordB;
    }
    const BodyOffset o = FramePixels(c.Address(sym::SmallGunnerBodyOffsetsC), 4 * k + f);
    const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kStageCSprite + 4 * k + f), AddWrap(x, s * o.dx * kUnit),
                                              AddWrap(y, o.dy * kUnit), depth);
    MirrorSprite(body, mirrored ? 1 : 0);
    if (body) body->colour = w.tint.get();
    c.Call(sym::DrawDirectionSpriteB, x, AddWrap(y, kOverlayDrop), gun, depth, w.tint.get());
  } else if (stage == 2 || stage == 3) {
    const uint32_t k2 = static_cast<uint32_t>(AddWrap(gun, 8) >> 4) & 31;
    const BodyOffset o = FramePixels(c.Address(sym::SmallGunnerBodyOffsetsB), 4 * k2 + f);
    const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kStageBSprite + 4 * k2 + f), AddWrap(x, o.dx * kUnit),
                                              AddWrap(y, o.dy * kUnit), depth);
    if (body) body->colour = w.tint.get();
  } else {
    const BodyOffset o = FramePixels(c.Address(sym::SmallGunnerBodyOffsets), 4 * k + f);
    const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kBodySprite + 4 * k + f), AddWrap(x, s * o.dx * kUnit),
                                              AddWrap(y, o.dy * kUnit), depth);
    MirrorSprite(body, mirrored ? 1 : 0);
    if (body) body->colour = w.tint.get();
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SmallGunner_Step, SmallGunnerStep);
// Every library runs this hit routine: the others take the base library's
// values and keep the attacker's words at their own offsets.
XRT_GUEST_ROUTINE(sym::SmallGunner_OnHit, SmallGunnerOnHit);
XRT_GUEST_ROUTINE(sym::SmallGunner_Draw, SmallGunnerDraw);

}  // namespace orvane::module
