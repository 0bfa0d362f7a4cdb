// The cannon tank: a tracked ground unit that its command script steers
// while it rides its background layer. Its turret turns toward the player
// and fires bursts from its muzzle by the game mode's routine; a cannon on
// the hull follows the player within a fixed arc for show; three tread
// animations run while it moves. Destroyed, it scores and bursts into
// chips, pieces and an explosion; it also leaves once out of sight after
// having been in sight. Its anim event and release are the shared
// families' members.
//
// Index:
//   [records]  the work area
//   [set-up]   the init by game mode
//   [update]   tint, motion, sight, turret, treads and cannon
//   [drawing]  shadow, hull, treads, cannon and turret
//   [attacks]  the bursts of the three game modes
//   [hits]     the destruction

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/cannon_tank.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------


constexpr UnitBox kTankBox{32, 32, 32, 32};
constexpr int32_t kTankDepth = 70, kTankLayer2Depth = 100, kTankLayer3Depth = 120;
constexpr int32_t kTankAnchorDrop = 14 * kUnit;
// The tank stays in sight 8 pixels further above and below than most units.
constexpr int32_t kTankSightReach = 8 * kUnit;
constexpr uint32_t kTankHitBits = 0x83F;
constexpr int32_t kTankTreadFrames = 14;
constexpr uint32_t kTankCannonLow = 214, kTankCannonHigh = 298, kTankCannonStart = 256, kTankCannonStep = 7;
constexpr uint32_t kTankTurretTurn = 4;

// ---- [set-up] --------------------------------------------------------------

// A game mode's strength, shot interval, shots per burst (player-state byte
// set, byte 0) and the reload of the wait between bursts; the first wait is
// 80 frames less a quarter of the level in every mode.
enum class TankReload : uint8_t { kQuarterLevel, kThreeSixteenths };
struct CannonTankModeRow {
  int32_t strength, shot_interval, shots_byte_set, shots_byte_0;
  int32_t reload_base;
  TankReload reload_less;
};
constexpr CannonTankModeRow kTankModes[] = {
    {2432, 4, 3, 2, 64, TankReload::kThreeSixteenths},
    {2688, 4, 12, 12, 72, TankReload::kQuarterLevel},
    {2048, 3, 5, 2, 104, TankReload::kThreeSixteenths},
};
constexpr int32_t kTankFirstWaitBase = 80;

int32_t TankQuarterLevel(const GuestContext& c) {
  return static_cast<int32_t>(Word(c, sym::DifficultyLevel).get() >> 2);
}
int32_t TankThreeSixteenthsLevel(const GuestContext& c) {
  return static_cast<int32_t>((3 * Word(c, sym::DifficultyLevel).get()) >> 4);
}

// Outside modes 0 to 2 the tank has no strength (no hit destroys it), no
// bursts and no attack routine.
void SetTankMode(GuestContext& c, gp<ObjectRecord> object, CannonTankWork& w) {
  const uint32_t mode = GameBlock::Current(c)->mode;
  SetModeRoutine(c, object, mode, sym::CannonTankEnemy_AttackMode0, sym::CannonTankEnemy_AttackMode1,
                 sym::CannonTankEnemy_AttackMode2);
  if (mode >= 3) return;
  const CannonTankModeRow& row = kTankModes[mode];
  const bool byte_set = Build().cannon_tank_full_bursts || GameBlock::Current(c)->fire_anywhere != 0;
  w.strength = row.strength;
  w.shot_interval = row.shot_interval;
  w.shots_per_burst = byte_set ? row.shots_byte_set : row.shots_byte_0;
  w.burst_wait = SubWrap(kTankFirstWaitBase, TankQuarterLevel(c));
  const int32_t less = row.reload_less == TankReload::kQuarterLevel ? TankQuarterLevel(c) : TankThreeSixteenthsLevel(c);
  w.burst_reload = SubWrap(row.reload_base, less);
}

void CannonTankInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit entry the object is enlisted and the
  // init goes no further.
  const gp<UnitHead> head =
      TakeUnitWork(c, object, sizeof(CannonTankWork), sym::CannonTankEnemy_Init, ScoreLink::kKeep);
  if (!head) return;
  const gp<CannonTankWork> work(head.address());
  CannonTankWork& w = *work;
  if (!StartScriptedUnit(c, object, work, sym::CannonTankEnemy_HitHandler, kTankBox, kTankDepth,
                         sym::CannonTankEnemy_AnimEvent)) {
    return;
  }
  // The handler is handed the object record; the box's power, its first
  // word (+24), is 0, and its contact value (+48) keeps what the registry
  // gave it.
  const gp<HitEntry> entry(w.hit_target);
  entry->context = object.address();
  FindCell(entry, 0)->params.flags = 0;

  w.layer = LayerIndex(object);
  if (w.layer == 2) object->draw_order = kTankLayer2Depth;
  if (w.layer == 3) object->draw_order = kTankLayer3Depth;

  w.turret_direction = static_cast<uint32_t>(w.direction.get());
  w.burst_flag = 0;
  w.aim_countdown = 1;
  w.aim_interval = 1;
  for (CannonTankTread<2>* t : {&w.tread_a, &w.tread_b}) {
    t->countdown = 3;
    t->interval = 3;
    t->frames[0] = 0;
    t->frames[1] = 7;
  }
  w.tread_c.countdown = 3;
  w.tread_c.interval = 3;
  w.tread_c.frames[0] = 7;
  w.anchor_x = w.head.x.get();
  w.anchor_y = AddWrap(w.head.y, kTankAnchorDrop);
  w.cannon_direction = kTankCannonStart;

  SetTankMode(c, object, w);
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, sym::CannonTankEnemy_Update, sym::CannonTankEnemy_Draw,
                   sym::CannonTankEnemy_MessageHandler);
}

// ---- [update] --------------------------------------------------------------

template <uint32_t N>
void StepTankTread(CannonTankTread<N>& t) {
  t.countdown = SubWrap(t.countdown, 1);
  if (t.countdown >= 0) return;
  t.countdown = t.interval.get();
  for (be<int32_t>& frame : t.frames) frame = (frame + 1) % kTankTreadFrames;
}

// The cannon follows the player's direction, parked at the nearer end of
// its arc: two units a frame, or onto it once within two.
void TurnTankCannon(GuestContext& c, gp<ObjectRecord> object, CannonTankWork& w) {
  uint32_t to = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  if (static_cast<int32_t>(to) > static_cast<int32_t>(kTankCannonHigh - 1)) to = kTankCannonHigh;
  if (static_cast<int32_t>(to) < static_cast<int32_t>(kTankCannonLow + 1)) to = kTankCannonLow;
  const uint32_t d = (to - w.cannon_direction) & kAngleMask;
  if (d == 0) return;
  if (d <= 2 || d >= 510) {
    w.cannon_direction = to;
  } else if (d <= 255) {
    w.cannon_direction = (w.cannon_direction + 2) & kAngleMask;
  } else {
    w.cannon_direction = (w.cannon_direction - 2) & kAngleMask;
  }
}

void CannonTankUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<CannonTankWork> work = TankWorkOf(object);
  CannonTankWork& w = *work;
  const gp<HitEntry> entry(w.hit_target);
  const uint32_t bits = UnitHitFlash(entry, w.colour, w.hit_count, kTankHitBits);
  if ((bits & kTankHitBits) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) w.colour = kLowHealthColour;

  const auto layer = static_cast<uint32_t>(w.layer.get());
  MoveUnit(c, gp<UnitHead>(work.address()), w.speed, static_cast<uint32_t>(w.direction.get()), layer);
  if (LeaveWhenOutOfSight(c, object, entry, w.seen, w.head.x, w.head.y, layer, kTankSightReach)) return;

  w.anchor_x = w.head.x.get();
  w.anchor_y = AddWrap(w.head.y, kTankAnchorDrop);

  if (w.burst_flag == 0) {
    w.aim_countdown = SubWrap(w.aim_countdown, 1);
    if (w.aim_countdown < 0) {
      w.aim_countdown = w.aim_interval.get();
      const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
      w.turret_direction =
          c.Call<uint32_t>(sym::TurnAngleToward, aim, w.turret_direction.get(), kTankTurretTurn) & 0xFFFF;
    }
  }

  if (w.speed != 0) {
    StepTankTread(w.tread_a);
    StepTankTread(w.tread_b);
    StepTankTread(w.tread_c);
  }

  TurnTankCannon(c, object, w);
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kTankShadowSprite = 15441, kTankHullSprite = 15442, kTankBodySprite = 15443,
                   kTankRearSprites = 15444;
constexpr uint32_t kTankTreadBSprites = 15453, kTankTreadASprites = 15461, kTankCannonSprites = 15469;

int32_t TankTableByte(const GuestContext& c, DataSymbol table, int32_t frame) {
  return static_cast<int8_t>(*HostOf(c.Address(table) + static_cast<uint32_t>(frame)));
}

gp<SpriteCommand> DrawTankSprite(GuestContext& c, uint32_t id, ScreenPoint p, int32_t dx, int32_t dy, int32_t depth,
                                 uint32_t colour, uint32_t mirror = 0) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, AddWrap(p.x, MulWrap(dx, kUnit)), AddWrap(p.y, MulWrap(dy, kUnit)),
                                              static_cast<uint32_t>(depth));
  if (sprite) sprite->colour = colour;
  MirrorSprite(sprite, mirror);
  return sprite;
}

// A pair of treads, right then left (mirrored): each frame's sprite index
// from the pair's sprite table, and the index's offset pair moved out by
// `side` pixels and down by `drop`.
void DrawTreadPair(GuestContext& c, const CannonTankTread<2>& t, DataSymbol sprites, DataSymbol offsets, uint32_t first,
                   ScreenPoint p, int32_t side, int32_t drop, int32_t depth, uint32_t colour) {
  for (uint32_t k = 0; k < 2; ++k) {
    const int32_t i = TankTableByte(c, sprites, t.frames[1 - k]);
    const BodyOffset o = FramePixels(c.Address(offsets), static_cast<uint32_t>(i));
    const int32_t dx = AddWrap(o.dx, side);
    DrawTankSprite(c, first + static_cast<uint32_t>(i), p, k == 0 ? dx : -dx, AddWrap(o.dy, drop), depth, colour, k);
  }
}

void CannonTankDraw(GuestContext& c, gp<ObjectRecord> object) {
  const CannonTankWork& w = *TankWorkOf(object);
  const int32_t s = BaseDrawOrder(object);
  const uint32_t colour = w.colour;
  // The camera words lie where the library's player block keeps them
  // (4 bytes lower in every library but the first character's), not only
  // in the second character's libraries.
  const ScreenPoint p = ToScreen(object, w.head.x, w.head.y);

  FlagSprite(c, DrawSprite(c, kTankShadowSprite, AddWrap(p.x, 4 * kUnit), SubWrap(p.y, 12 * kUnit), SubWrap(s, 1)),
             kShadowPattern);
  DrawTankSprite(
      c, kTankRearSprites + static_cast<uint32_t>(TankTableByte(c, sym::CannonTankHullSprites, w.tread_c.frames[0])), p,
      0, 24, s, colour);
  DrawTreadPair(c, w.tread_b, sym::CannonTankTreadBSprites, sym::CannonTankTreadBOffsets, kTankTreadBSprites, p, 12, 4,
                s, colour);
  DrawTankSprite(c, kTankHullSprite, p, 0, 8, s, colour);
  DrawTreadPair(c, w.tread_a, sym::CannonTankTreadASprites, sym::CannonTankTreadAOffsets, kTankTreadASprites, p, 16,
                -16, s, colour);
  DrawTankSprite(c, kTankBodySprite, p, 0, 0, s, colour);

  const uint32_t k = (w.cannon_direction - kTankCannonLow) / kTankCannonStep;
  const BodyOffset o = FramePixels(c.Address(sym::CannonTankCannonOffsets), k);
  DrawTankSprite(c, kTankCannonSprites + k, p, -o.dx, SubWrap(o.dy, 8), s, colour);

  const ScreenPoint turret = ToScreen(object, w.anchor_x, w.anchor_y);
  c.Call(sym::DrawDirectionSpriteB, turret.x, turret.y, w.turret_direction.get(), s, colour);
}

// ---- [attacks] -------------------------------------------------------------

// Between bursts the wait runs down; a burst fires a shot every interval
// from the turret's muzzle, 128 sine units out along its direction, while
// the turret is low enough on screen and the tank can be hit.
constexpr int32_t kTankMuzzleReach = 128;
constexpr int32_t kTankFireLines[] = {160 * kUnit, 152 * kUnit, 144 * kUnit};
constexpr uint32_t kTankMode0Shot = 19, kTankBurstShot = 18;

bool TankStateByteSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

void FireTankBurst(GuestContext& c, gp<ObjectRecord> object, uint32_t mode) {
  CannonTankWork& w = *TankWorkOf(object);
  const gp<HitEntry> entry(w.hit_target);
  if (w.anchor_y < kTankFireLines[mode] || !entry || entry->enabled == 0) return;

  if (w.shots_left == 0) {
    w.burst_wait = SubWrap(w.burst_wait, 1);
    if (w.burst_wait > 0) return;
    w.burst_wait = w.burst_reload.get();
    w.shots_left = w.shots_per_burst.get();
    if (mode == 2) {
      w.pattern_base = 8;
      w.shot_speed = -16;
      w.random_bit = c.Call<uint32_t>(sym::RandomInt, 1u);
    }
    return;
  }

  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown > 0) return;
  w.shot_countdown = mode == 0 && !TankStateByteSet(c) ? AddWrap(w.shot_interval, 10) : w.shot_interval.get();
  const uint32_t angle = w.turret_direction;
  const int32_t x = AddWrap(w.anchor_x, MulWrap(Sine(c, angle), kTankMuzzleReach));
  const int32_t y = AddWrap(w.anchor_y, MulWrap(Sine(c, angle + 128), kTankMuzzleReach));
  if (mode == 0) {
    const int32_t speed = TankStateByteSet(c) ? -4 : -14;
    c.Call(sym::FireEnemyBullet, object, kTankMode0Shot, x, y, speed, angle, 1u, 4u, 0u);
  } else if (mode == 1) {
    c.Call(sym::FireEnemyBulletChecked, object, kTankBurstShot, x, y, 4, angle, 0u);
    w.burst_flag = 1;
  } else {
    const int32_t pattern = AddWrap(w.pattern_base, static_cast<int32_t>(w.random_bit & 1));
    if (TankStateByteSet(c)) {
      c.Call(sym::FireEnemyBullet, object, kTankBurstShot, x, y, w.shot_speed.get(), angle, pattern, 24u, 0u);
    } else {
      c.Call(sym::FireEnemyBullet, object, kTankBurstShot, x, y, SubWrap(w.shot_speed, 10), angle, pattern / 2, 39u,
             0u);
    }
    w.shot_speed = AddWrap(w.shot_speed, 8);
    w.burst_flag = 1;
  }
  w.shots_left = SubWrap(w.shots_left, 1);
  if (w.shots_left <= 0) {
    w.shots_left = 0;
    w.burst_flag = 0;
  }
}

void CannonTankAttackMode0(GuestContext& c, gp<ObjectRecord> object) { FireTankBurst(c, object, 0); }
void CannonTankAttackMode1(GuestContext& c, gp<ObjectRecord> object) { FireTankBurst(c, object, 1); }
void CannonTankAttackMode2(GuestContext& c, gp<ObjectRecord> object) { FireTankBurst(c, object, 2); }

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kTankIgnoredHit = 0x400;
constexpr uint32_t kTankPoints = 7410;

// The random draws of the debris, inline on the shared seed.
uint32_t TankDrawNine(const GuestContext& c) { return StepUnitSeed(c) % 9; }
uint32_t TankDrawSixtyFour(const GuestContext& c) { return StepUnitSeed(c) & 63; }

// A piece of `kind` at the spawn position riding the tank's layer (none
// when the ring is full).
gp<DelayedEffectRecord> TankPiece(GuestContext& c, const CannonTankWork& w, uint32_t kind, int32_t depth) {
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
  if (piece) piece->anchor = w.layer.get();
  return piece;
}

// Speed draw first, then direction; a piece of 0 takes the draws all the
// same.
void ThrowTankPiece(GuestContext& c, gp<DelayedEffectRecord> piece, uint32_t speed_base) {
  const uint32_t speed = speed_base + TankDrawNine(c);
  const uint32_t angle = TankDrawSixtyFour(c) * 8;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
}

void MarkFallingTankPiece(gp<DelayedEffectRecord> piece, int32_t delay) {
  if (!piece) return;
  piece->alpha = 96;
  piece->flags = 10;
  piece->start_delay = delay;
}

}  // namespace

uint32_t CannonTankHitHandler(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  const gp<CannonTankWork> work = TankWorkOf(object);
  CannonTankWork& w = *work;
  if ((hit->flags & kTankIgnoredHit) != 0) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  if (!TakeFatalHit(object, hit, w)) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 100u, 54u, 50u);
  AwardKill(c, object, hit, kTankPoints);

  const int32_t x = w.head.x, y = w.head.y;
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 11u, AddWrap(depth, 3));
    c.Call<uint32_t>(sym::SpawnPooledEffect, 10u, AddWrap(depth, 3));
  }

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> hull = TankPiece(c, w, 10, AddWrap(depth, 1));
  if (hull) hull->flags = 8;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, hull, 4u, 508 + TankDrawNine(c));
  LinkEffectToKill(c, hull, object, w.killer_word, w.killer);

  const gp<DelayedEffectRecord> spark = TankPiece(c, w, 5, AddWrap(depth, 2));
  ThrowTankPiece(c, spark, 12);
  MarkFallingTankPiece(spark, 2);

  SetSpawnPosition(c, x, AddWrap(y, 8 * kUnit));
  const gp<DelayedEffectRecord> turret = TankPiece(c, w, 2, AddWrap(depth, 2));
  ThrowTankPiece(c, turret, 16);
  MarkFallingTankPiece(turret, 3);
  LinkEffectToKill(c, turret, object, w.killer_word, w.killer);

  SetSpawnPosition(c, x, SubWrap(y, 2 * kUnit));
  CreationWords& words = Creation(c);
  words.kind = 2;
  const int32_t crater_depth = SubWrap(DrawOrderOverride(object, 1), 2);
  words.number = static_cast<uint32_t>(crater_depth);
  if (const gp<LayerSpriteEntry> crater{c.Call<uint32_t>(sym::SpawnLayerSprite, 2u, crater_depth)}) {
    crater->layer = static_cast<uint8_t>(w.layer.get());
  }

  gp<HitEntry>(w.hit_target)->enabled = 0;

  if (GameBlock::Current(c)->mode != 1 || w.killer_word == 0) {
    const int32_t s = SubWrap(BaseDrawOrder(object), 1);
    words.kind = 3;
    SetSpawnPosition(c, x, y);
    words.number = static_cast<uint32_t>(s);
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 3u, s, 0u)) {
      EffectRecord(e)->shift_index = static_cast<uint32_t>(w.layer.get());
    }
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

// The other libraries fire the common build's swivel bursts: the tank's own
// description gives no attack difference for them, but the description of
// the common build's burst routines gives versions of their own, and those
// hold for the libraries that carry them.
ORVANE_ROUTINE_VERSIONS(sym::CannonTankEnemy_AttackMode2, &BuildDescriptor::swivel_turret_bursts,
                        &CannonTankAttackMode2, &SwivelTurretModeTwoMotion);
ORVANE_ROUTINE_VERSIONS(sym::CannonTankEnemy_AttackMode1, &BuildDescriptor::swivel_turret_bursts,
                        &CannonTankAttackMode1, &SwivelTurretModeOneMotion);
ORVANE_ROUTINE_VERSIONS(sym::CannonTankEnemy_AttackMode0, &BuildDescriptor::swivel_turret_bursts,
                        &CannonTankAttackMode0, &SwivelTurretModeZeroMotion);
XRT_GUEST_ROUTINE(sym::CannonTankEnemy_Draw, CannonTankDraw);
XRT_GUEST_ROUTINE(sym::CannonTankEnemy_Update, CannonTankUpdate);
XRT_GUEST_ROUTINE(sym::CannonTankEnemy_HitHandler, CannonTankHitHandler);
XRT_GUEST_ROUTINE(sym::CannonTankEnemy_Init, CannonTankInit);

}  // namespace orvane::module
