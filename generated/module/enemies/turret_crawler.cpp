// The turret crawler: a ground vehicle that crawls with its layer on the
// course its script gives it, drawn as a shadow, a hull in 32 directions
// with a six-frame track and a turret on top. Its gun turns toward the
// target player by 4 units every second frame and one firing routine of the
// game mode fires along it. It is destroyed in two stages: the first loses
// the turret (no more fire, a burning attachment on the hull, a fresh hull
// strength), the second blows up the hull and leaves a mark. Spawned as
// type 87 it rides a carrier, whose displacement it adds to its own motion
// and hands to its mark and explosion.
//
// Its release routine is the turret classes' shared one (directed_fire.cpp),
// which reads the hit target and attachment key where this work area keeps
// them.
#include "generated/module/enemies/turret_crawler.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/directed_fire.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/ground_turrets.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

struct TurretCrawlerWork {
  UnitHead head;  // the box follows its x, y
  be<uint32_t> spawn_kind;
  be<uint32_t> carrier_motion;  // the carrier's (dx, dy) pair, 0 for none
  be<int32_t> gun_x, gun_y;
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> gun_angle;
  be<int32_t> gun_turn_delay, gun_turn_period;
  be<int32_t> track_delay, track_period, track_frame;
  be<int32_t> fire_delay;
  uint8_t unused_64[4];
  be<uint32_t> turret_lost;
  be<int32_t> strength;
  be<int32_t> hull_strength;
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  // Where the shared release routine reads them.
  be<uint32_t> hit_target;
  be<uint32_t> link_key;
  uint8_t unused_116[8];
};
XRT_CHECK_OFFSET(TurretCrawlerWork, spawn_kind, 12);
XRT_CHECK_OFFSET(TurretCrawlerWork, gun_x, 20);
XRT_CHECK_OFFSET(TurretCrawlerWork, speed, 28);
XRT_CHECK_OFFSET(TurretCrawlerWork, gun_angle, 36);
XRT_CHECK_OFFSET(TurretCrawlerWork, track_delay, 48);
XRT_CHECK_OFFSET(TurretCrawlerWork, fire_delay, 60);
XRT_CHECK_OFFSET(TurretCrawlerWork, turret_lost, 68);
XRT_CHECK_OFFSET(TurretCrawlerWork, strength, 72);
XRT_CHECK_OFFSET(TurretCrawlerWork, colour, 84);
XRT_CHECK_OFFSET(TurretCrawlerWork, layer, 96);
XRT_CHECK_OFFSET(TurretCrawlerWork, killer, 104);
XRT_CHECK_OFFSET(TurretCrawlerWork, hit_target, 108);
XRT_CHECK_OFFSET(TurretCrawlerWork, link_key, 112);
XRT_CHECK_SIZE(TurretCrawlerWork, 124);

// The carrier's displacement per frame.
struct CrawlerCarrierMotion {
  be<int32_t> dx, dy;
};

// The attachment the hull carries once the turret is lost.
struct CrawlerFireLink {
  uint8_t unused_0[12];
  be<uint32_t> follows;  // the (x, y) pair it follows
  uint8_t unused_16[4];
  be<uint32_t> height;
  be<uint32_t> kind;
};
XRT_CHECK_OFFSET(CrawlerFireLink, follows, 12);
XRT_CHECK_SIZE(CrawlerFireLink, 28);

constexpr uint32_t kCrawlerCarriedType = 87;
constexpr uint32_t kCrawlerCarriedLayer = 1;
constexpr uint32_t kCrawlerCarriedScripts = 12;  // entries of the carried variant's script table
constexpr int32_t kCrawlerBox = 18;
constexpr int32_t kCrawlerDepth = 120, kCrawlerDepthLayer1 = 90;
constexpr int32_t kCrawlerStrength = 84, kCrawlerHullStrength = 80;
constexpr int32_t kCrawlerGunTurnPeriod = 1, kCrawlerTrackPeriod = 2, kCrawlerLastTrackFrame = 5;
constexpr uint32_t kCrawlerGunTurn = 4;
constexpr int32_t kCrawlerGunRise = 4 * kUnit;
constexpr uint32_t kCrawlerTurretScore = 160, kCrawlerHullScore = 380;
constexpr uint32_t kCrawlerShotKind = 15;
constexpr uint32_t kCrawlerFireLinkHeight = 0xC0000, kCrawlerFireLinkKind = 101;

constexpr uint32_t kCrawlerShadowSprite = 15721, kCrawlerHullSprite = 11457, kCrawlerTurretSprite = 11425;
constexpr uint32_t kCrawlerHullFrames = 6;

gp<TurretCrawlerWork> CrawlerOf(gp<ObjectRecord> object) { return gp<TurretCrawlerWork>(object->work_address); }
bool CrawlerCarried(gp<TurretCrawlerWork> w) { return w->spawn_kind.get() == kCrawlerCarriedType; }

uint32_t CrawlerLevel(GuestContext& c) { return Word(c, sym::DifficultyLevel); }
int32_t CrawlerShortWait(GuestContext& c) {
  return SubWrap(53, static_cast<int32_t>(MulWrap(3u, CrawlerLevel(c)) >> 4));
}

// The firing routines: the hold, the wait that re-arms the fire delay, the
// lowest gun y they fire from (0: the firing-area test instead), the angle
// taken of the gun's (kept, or snapped to the nearest of 32 or 16
// directions), the shots and their speed words with the player-state byte
// set, the
// chance (RandomInt's bound) and speed word of a shot while it is clear, and
// whether the shots go through the crawler's own shot routine.
struct CrawlerFiring {
  bool holds_on_word_b;
  int32_t (*wait)(GuestContext& c);
  int32_t lowest_gun_y;
  uint32_t round, mask;
  uint32_t shots_set;
  int32_t speeds_set[2];
  uint32_t chance;
  int32_t speed_clear;
  bool through_fire_shot;
};

int32_t CrawlerMode2Wait(GuestContext& c) { return PlayerStateHoldsFire(c) ? 53 : CrawlerShortWait(c); }
int32_t CrawlerMode0Wait(GuestContext& c) { return SubWrap(136, static_cast<int32_t>(CrawlerLevel(c) >> 1)); }

constexpr CrawlerFiring kCrawlerFirings[] = {
    {false, &CrawlerMode0Wait, 192 * kUnit, 0, 0xFFFFFFFF, 1, {4, 0}, 5, -1, true},
    {false, &CrawlerShortWait, 128 * kUnit, 16, 0x1E0, 1, {-10, 0}, 4, -10, true},
    {true, &CrawlerMode2Wait, 0, 8, 0x1F0, 2, {-10, -8}, 3, -20, false},
};

void CrawlerShot(GuestContext& c, gp<ObjectRecord> object, gp<TurretCrawlerWork> w, const CrawlerFiring& f,
                 int32_t speed, uint32_t angle);

template <uint32_t kMode>
void CrawlerFire(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TurretCrawlerWork> w = CrawlerOf(object);
  if (w->turret_lost.get() != 0 || gp<HitEntry>(w->hit_target)->enabled == 0) return;
  const CrawlerFiring& f = kCrawlerFirings[kMode];
  if (Word(c, sym::SpecialPhaseWord) == 2 || (f.holds_on_word_b && Word(c, sym::ShotHoldWordB) != 0)) {
    w->fire_delay = f.wait(c);
    return;
  }
  w->fire_delay = SubWrap(w->fire_delay.get(), 1);
  if (w->fire_delay.get() >= 0) return;
  w->fire_delay = f.wait(c);

  const int32_t x = w->gun_x, y = w->gun_y;
  // Mode 1's lowest turret y is the library's own.
  const int32_t lowest = kMode == 1 ? Build().turret_crawler_mode_1_low_y : f.lowest_gun_y;
  const bool clear = lowest == 0 ? c.Call<uint32_t>(sym::IsInsideFiringArea, x, y) != 0 &&
                                       c.Call<uint32_t>(sym::IsClearOfPlayers, x, y) != 0
                                 : c.Call<uint32_t>(sym::IsClearOfPlayers, x, y) != 0 && y >= lowest;
  if (!clear) return;
  const uint32_t angle = (w->gun_angle.get() + f.round) & f.mask;
  if (!PlayerStateHoldsFire(c)) {
    for (uint32_t k = 0; k < f.shots_set; ++k) CrawlerShot(c, object, w, f, f.speeds_set[k], angle);
  } else if (c.Call<uint32_t>(sym::RandomInt, f.chance) == 0) {
    CrawlerShot(c, object, w, f, f.speed_clear, angle);
  }
}

// A piece of the crawler at (x, y).
gp<DelayedEffectRecord> SpawnCrawlerPiece(GuestContext& c, int32_t x, int32_t y, uint32_t kind, int32_t depth,
                                          uint32_t layer) {
  SetSpawnPosition(c, x, y);
  return SpawnTurretPiece(c, kind, depth, layer);
}

// Sends a piece off at `speed` along a random angle of 64 directions.
void ThrowCrawlerPiece(GuestContext& c, gp<DelayedEffectRecord> e, int32_t speed) {
  const uint32_t angle = c.Call<uint32_t>(sym::RandomInt, 63u) * 8;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, e, speed, angle);
}

// The same for a plate that starts two frames late and fades from `alpha`.
void ThrowCrawlerPlate(GuestContext& c, gp<DelayedEffectRecord> e, int32_t alpha) {
  ThrowCrawlerPiece(c, e, 12);
  if (!e) return;
  e->start_delay = 2;
  e->alpha = alpha;
  e->flags = 2;
}

void SpawnCrawlerParticles(GuestContext& c, int32_t x, int32_t y, int32_t depth) {
  SetSpawnPosition(c, x, y);
  for (int k = 0; k < 4; ++k) c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth);
}

// The first destruction: the turret is lost and the hull takes a fresh
// strength, a burning attachment and the turret's debris.
void LoseCrawlerTurret(GuestContext& c, gp<ObjectRecord> object, gp<TurretCrawlerWork> w, gp<HitRecord> hit,
                       gp<HitShapeParams> box, int32_t depth) {
  w->strength = w->hull_strength.get();
  box->value = static_cast<uint32_t>(w->hull_strength.get());
  w->turret_lost = 1;
  w->max_strength = w->strength.get();
  AwardKill(c, object, hit, kCrawlerTurretScore);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);

  const int32_t x = w->gun_x, y = SubWrap(w->gun_y.get(), 2 * kUnit);
  const uint32_t layer = w->layer;
  if (const gp<DelayedEffectRecord> e = SpawnCrawlerPiece(c, x, y, 4, depth + 3, layer)) {
    e->alpha = 112;
    e->flags = 2;
  }
  ThrowCrawlerPlate(c, SpawnCrawlerPiece(c, x, y, 7, depth + 3, layer), 112);
  ThrowCrawlerPiece(c, SpawnCrawlerPiece(c, x, y, 0, depth + 3, layer), 12);
  SpawnCrawlerParticles(c, w->gun_x, w->gun_y, depth + 1);

  StackFrame frame(c.ctx, c.base, sizeof(CrawlerFireLink));
  const gp<CrawlerFireLink> link = frame.Alloc<CrawlerFireLink>();
  link->follows = UnitXAddress(w.at<UnitHead>());
  link->height = kCrawlerFireLinkHeight;
  link->kind = kCrawlerFireLinkKind;
  w->link_key = c.Call<uint32_t>(sym::AddChildLink, object, link);
}

// The final destruction: the hull blows up and leaves its mark.
void DestroyCrawlerHull(GuestContext& c, gp<ObjectRecord> object, gp<TurretCrawlerWork> w, gp<HitRecord> hit,
                        int32_t depth) {
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kCrawlerHullScore);
  const int32_t x = w->head.x, y = w->head.y;
  const uint32_t layer = w->layer;
  SpawnCrawlerParticles(c, x, y, depth + 1);

  const int32_t top = SubWrap(y, 2 * kUnit);
  const gp<DelayedEffectRecord> wreck = SpawnCrawlerPiece(c, x, top, 8, depth + 2, layer);
  const auto drift = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u)) - 4;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, wreck, 4, drift);
  HandTurretKill(c, wreck, object, w->killer_word, w->killer);
  ThrowCrawlerPlate(c, SpawnCrawlerPiece(c, x, top, 4, depth + 2, layer), 96);

  const int32_t own_depth = BaseDrawOrder(object);
  const uint32_t carrier = CrawlerCarried(w) ? w->carrier_motion.get() : 0;
  SetSpawnPosition(c, x, y);
  if (const gp<LayerSpriteEntry> mark{c.Call<uint32_t>(sym::SpawnLayerSprite, 15u, own_depth - 2)}) {
    mark->layer = static_cast<uint8_t>(layer);
    if (CrawlerCarried(w)) mark->follow = carrier;
  }

  gp<HitEntry>(w->hit_target)->enabled = 0;

  // A chained kill in mode 1 makes no explosion.
  if (GameBlock::Current(c)->mode.get() != 1 || w->killer_word.get() == 0) {
    SetSpawnPosition(c, x, y);
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 2u, own_depth - 1, 0u)) {
      EffectRecord explosion(e);
      explosion->shift_index = layer;
      if (carrier != 0) explosion.offset_pair() = carrier;
    }
  }
  c.Call(sym::EnlistObject, object);
}

}  // namespace

void TurretCrawlerInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitHead> unit = TakeUnitWork(c, object, sizeof(TurretCrawlerWork));
  if (!unit) return;
  const gp<TurretCrawlerWork> w = unit.at<TurretCrawlerWork>();
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, unit, 1, 0, sym::TurretCrawler_OnHit,
                                               {kCrawlerBox, kCrawlerBox, kCrawlerBox, kCrawlerBox});
  if (!entry) return;
  w->hit_target = entry.address();

  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->spawn_kind = object->type.get();
  bool scripted = true;
  if (CrawlerCarried(w)) {
    w->layer = kCrawlerCarriedLayer;
    w->carrier_motion = SpawnParameter(object, 4).get();
    // A script number past the table starts no script.
    const uint32_t script = SpawnParameter(object, 3);
    scripted = script < kCrawlerCarriedScripts;
    if (scripted) {
      object->script = Word(c, sym::TurretCrawlerScripts, script).get();
      object->script_position = 0;
      object->script_running = 1;
    }
  }
  object->draw_order = w->layer.get() == 1 ? kCrawlerDepthLayer1 : kCrawlerDepth;

  w->head.x = object->x.get();
  w->head.y = object->y.get();
  if (scripted) StartScriptNow(c, object, sym::TurretCrawler_AnimEvent);

  w->gun_turn_period = kCrawlerGunTurnPeriod;
  w->track_period = kCrawlerTrackPeriod;
  w->gun_x = w->head.x.get();
  w->gun_y = AddWrap(w->head.y.get(), kCrawlerGunRise);
  w->gun_angle = static_cast<uint32_t>(w->direction.get());
  w->gun_turn_delay = 1;

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    const auto r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    const uint32_t level = CrawlerLevel(c);
    if (mode == 0) {
      w->fire_delay = AddWrap(SubWrap(r, static_cast<int32_t>(level >> 2)), 80);
    } else {
      w->fire_delay = AddWrap(SubWrap(r, static_cast<int32_t>(MulWrap(3u, level) >> 4)), 48);
      if (mode == 2 && PlayerStateHoldsFire(c)) {
        w->fire_delay = AddWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u)), 64);
      }
    }
    w->strength = kCrawlerStrength;
    w->hull_strength = kCrawlerHullStrength;
    SetModeRoutine(c, object, mode, sym::TurretCrawler_AltMotionMode0, sym::TurretCrawler_AltMotionMode1,
                   sym::TurretCrawler_AltMotionMode2);
  }

  w->max_strength = w->strength.get();
  SetClassRoutines(c, object, sym::TurretCrawler_Update, sym::TurretCrawler_Draw, sym::TurretCrawler_OnRelease);
}

uint32_t TurretCrawlerAnimEvent(GuestContext&, uint32_t event, int32_t speed, int32_t angle, uint32_t /*operand*/,
                                gp<ObjectRecord> object) {
  const gp<TurretCrawlerWork> w = CrawlerOf(object);
  return FollowScriptEvent(event, w->direction, w->speed, static_cast<uint32_t>(speed), static_cast<uint32_t>(angle),
                           gp<HitEntry>(w->hit_target));
}

void TurretCrawlerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TurretCrawlerWork> w = CrawlerOf(object);
  const gp<HitEntry> entry(w->hit_target);
  if ((UnitHitFlash(entry, w->colour, w->hit_count) & kCellHitFlags) == 0 && w->turret_lost.get() != 0 &&
      UnitLowStrengthBlink(c, w->strength, w->max_strength)) {
    w->colour = kLowHealthColour;
  }

  // The carried variant moves with its carrier; one without a carrier
  // pair has none to follow.
  if (CrawlerCarried(w) && w->carrier_motion.get() != 0) {
    const gp<CrawlerCarrierMotion> carrier(w->carrier_motion);
    w->head.x = AddWrap(w->head.x.get(), carrier->dx.get());
    w->head.y = AddWrap(w->head.y.get(), carrier->dy.get());
  }
  MoveUnit(c, w.at<UnitHead>(), w->speed, static_cast<uint32_t>(w->direction.get()), w->layer);

  if (LeaveWhenOutOfSight(c, object, entry, w->seen, w->head.x, w->head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }

  w->gun_x = w->head.x.get();
  w->gun_y = SubWrap(w->head.y.get(), kCrawlerGunRise);
  w->gun_turn_delay = SubWrap(w->gun_turn_delay.get(), 1);
  if (w->gun_turn_delay.get() < 0) {
    w->gun_turn_delay = w->gun_turn_period.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w->head.x.get(), w->head.y.get());
    w->gun_angle = c.Call<uint32_t>(sym::TurnAngleToward, aim, w->gun_angle.get(), kCrawlerGunTurn);
  }

  if (w->speed.get() != 0) {
    w->track_delay = SubWrap(w->track_delay.get(), 1);
    if (w->track_delay.get() < 0) {
      w->track_delay = w->track_period.get();
      w->track_frame = w->track_frame.get() >= kCrawlerLastTrackFrame ? 0 : w->track_frame.get() + 1;
    }
  }
}

void TurretCrawlerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TurretCrawlerWork> w = CrawlerOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const uint32_t d = static_cast<uint32_t>(AddWrap(w->direction.get(), 8) >> 4) & 31;
  const ScreenPoint hull = ToScreen(object, w->head.x, w->head.y);

  const BodyOffset shadow = FrameOffset(c, sym::CrawlerShadowOffsets, d);
  FlagSprite(
      c,
      DrawSprite(c, BuildSpriteId(kCrawlerShadowSprite) + d, AddWrap(AddWrap(hull.x, shadow.dx), kCrawlerGunRise),
                 AddWrap(SubWrap(hull.y, kCrawlerGunRise), shadow.dy), depth - 1),
      kShadowPattern);

  const uint32_t f = kCrawlerHullFrames * d + static_cast<uint32_t>(w->track_frame.get());
  const BodyOffset body = FrameOffset(c, sym::TurretCrawlerHullOffsets, f);
  if (const gp<SpriteCommand> s = DrawSprite(c, BuildSpriteId(kCrawlerHullSprite) + f, AddWrap(hull.x, body.dx),
                                             AddWrap(hull.y, body.dy), depth)) {
    s->colour = w->colour.get();
  }

  if (w->turret_lost.get() != 0) return;
  const ScreenPoint gun = ToScreen(object, w->gun_x, w->gun_y);
  const BodyOffset turret = FrameOffset(c, sym::TurretCrawlerTurretOffsets, d);
  if (const gp<SpriteCommand> s = DrawSprite(c, BuildSpriteId(kCrawlerTurretSprite) + d, AddWrap(gun.x, turret.dx),
                                             AddWrap(gun.y, turret.dy), depth)) {
    s->colour = w->colour.get();
  }
}

uint32_t TurretCrawlerOnHit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<TurretCrawlerWork> w) {
  if (w->strength.get() <= 0) return 1;
  w->strength = SubWrap(w->strength.get(), hit->damage.get());
  if (w->strength.get() > 0) return 1;

  const gp<ObjectRecord> object(w->head.owner);
  TakeKillAttribution(object, hit, w->killer_word, w->killer);
  const int32_t depth = DrawOrderOverride(object, 0);
  if (w->turret_lost.get() == 0) {
    LoseCrawlerTurret(c, object, w, hit, box, depth);
    return 1;
  }
  DestroyCrawlerHull(c, object, w, hit, depth);
  return 0;
}

// The shot of the mode 0 and 1 routines: the checked firing rules with
// bullet kind 15.
void TurretCrawlerFireShot(GuestContext& c, gp<ObjectRecord> shooter, int32_t x, int32_t y, int32_t speed,
                           uint32_t angle) {
  FireSimpleShot(c, shooter, kCrawlerShotKind, x, y, speed, angle);
}

namespace {

void CrawlerShot(GuestContext& c, gp<ObjectRecord> object, gp<TurretCrawlerWork> w, const CrawlerFiring& f,
                 int32_t speed, uint32_t angle) {
  if (f.through_fire_shot) {
    TurretCrawlerFireShot(c, object, w->gun_x, w->gun_y, speed, angle);
  } else {
    FireUnitShot(c, object, {kCrawlerShotKind, w->gun_x, w->gun_y, speed, angle});
  }
}

// The fourth character's mode-0 wait: the halved level keeps only its low
// 28 bits.
int32_t AimedEnemyShotWait(GuestContext& c) {
  return SubWrap(136, static_cast<int32_t>((CrawlerLevel(c) >> 1) & 0x0FFFFFFFu));
}

}  // namespace

// The fourth character's mode-0 routine: one aimed shot at the gun's angle
// whenever the delay runs out inside the play area and away from the
// players, at any height and whatever the player-state byte.
void AimedEnemyShot(GuestContext& c, gp<ObjectRecord> object) {
  constexpr uint32_t kHeldMode = 2;
  constexpr int32_t kShotSpeed = 4;
  const gp<TurretCrawlerWork> w = CrawlerOf(object);
  if (w->turret_lost.get() != 0 || gp<HitEntry>(w->hit_target)->enabled == 0) return;
  if (StatusBytes(c).play_mode.get() == kHeldMode) {
    w->fire_delay = AimedEnemyShotWait(c);
    return;
  }
  w->fire_delay = SubWrap(w->fire_delay.get(), 1);
  if (w->fire_delay.get() >= 0) return;
  w->fire_delay = AimedEnemyShotWait(c);
  const int32_t x = w->gun_x, y = w->gun_y;
  if (c.Call<uint32_t>(sym::IsInActiveArea, x, y) == 0) return;
  if (c.Call<uint32_t>(sym::IsAwayFromPlayers, x, y) == 0) return;
  if (PoolNoFire(c)) return;
  const auto angle = static_cast<int32_t>(w->gun_angle.get());
  TakeOwnedPoolShot(c, object.address(), {kCrawlerShotKind, x, y, kShotSpeed, angle});
}

XRT_GUEST_ROUTINE(sym::TurretCrawler_Init, TurretCrawlerInit);
XRT_GUEST_ROUTINE(sym::TurretCrawler_FireShot, TurretCrawlerFireShot);
ORVANE_ROUTINE_VERSIONS(sym::TurretCrawler_AltMotionMode0, &BuildDescriptor::fourth_character_objects, &CrawlerFire<0>,
                        &AimedEnemyShot);
XRT_GUEST_ROUTINE(sym::TurretCrawler_AltMotionMode1, CrawlerFire<1>);
XRT_GUEST_ROUTINE(sym::TurretCrawler_AltMotionMode2, CrawlerFire<2>);
XRT_GUEST_ROUTINE(sym::TurretCrawler_AnimEvent, TurretCrawlerAnimEvent);
XRT_GUEST_ROUTINE(sym::TurretCrawler_Update, TurretCrawlerUpdate);
XRT_GUEST_ROUTINE(sym::TurretCrawler_Draw, TurretCrawlerDraw);
XRT_GUEST_ROUTINE(sym::TurretCrawler_OnHit, TurretCrawlerOnHit);

}  // namespace orvane::module
