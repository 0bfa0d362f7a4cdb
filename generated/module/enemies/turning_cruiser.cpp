// The turning cruiser: an enemy that travels the headings and speeds its
// script hands it, turns its sprite (32 headings, an 8-frame loop) to face
// its heading under a red glow, and once it has been inside the firing band
// fires single aimed shots on the scheme of the game mode. Its release is
// the shared removal of the hit entry at work +96 (at this type's address).
//
// Index:
//   [records]  the work area
//   [set-up]   the init by game mode
//   [update]   the frame and the draw
//   [firing]   the three modes' bursts
//   [hits]     the destruction

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/enemies/unit_kill_effects.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct TurningCruiserWork {
  UnitHead head;
  be<int32_t> speed;      // 0 while the script's heading word is 512 or more
  be<int32_t> direction;  // the script's heading word; its low 9 bits face the sprite
  be<int32_t> anim_delay, anim_period;
  be<int32_t> anim_frame;  // 0 to 7
  be<int32_t> wait_delay, wait_period;
  be<int32_t> shot_delay, shot_period;
  be<int32_t> shots_left;  // 0 while no burst runs
  be<int32_t> burst_shots;
  be<int32_t> burst_heading;  // the heading word at the burst's first shot
  be<int32_t> spread;
  be<int32_t> shot_speed;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;  // kept for the frame, not drawn
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> in_band;  // 1 once inside the firing band; bursts start only then
  be<uint32_t> layer;
  be<uint32_t> hit_target;
  uint8_t unused_100[4];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(TurningCruiserWork, speed, 12);
XRT_CHECK_OFFSET(TurningCruiserWork, anim_frame, 28);
XRT_CHECK_OFFSET(TurningCruiserWork, shots_left, 48);
XRT_CHECK_OFFSET(TurningCruiserWork, shot_speed, 64);
XRT_CHECK_OFFSET(TurningCruiserWork, colour, 76);
XRT_CHECK_OFFSET(TurningCruiserWork, in_band, 88);
XRT_CHECK_OFFSET(TurningCruiserWork, hit_target, 96);
XRT_CHECK_OFFSET(TurningCruiserWork, killer, 108);
XRT_CHECK_SIZE(TurningCruiserWork, 112);

// The sprite set of each heading sector.
struct CruiserHeadingSets {
  be<int16_t> set[32];
};
XRT_CHECK_SIZE(CruiserHeadingSets, 64);

gp<TurningCruiserWork> CruiserWorkOf(gp<ObjectRecord> object) { return gp<TurningCruiserWork>(object->work_address); }

constexpr UnitBox kCruiserBox{18, 18, 18, 18};
constexpr int32_t kCruiserDepth = 82;
constexpr int32_t kCruiserStrength = 320;
constexpr uint32_t kCruiserBodySprite = 13019, kCruiserGlowSprite = 409;
constexpr uint32_t kCruiserGlowPattern = 0x02214000, kCruiserGlowColour = 0x00FF1010;
constexpr uint32_t kCruiserFrames = 8;
// The firing band: x from 0 to 240 pixels, or y from 0 to 320.
constexpr uint32_t kCruiserBandRight = 0xF00000;
constexpr int32_t kCruiserBandBottom = 320 * kUnit;

// ---- [set-up] --------------------------------------------------------------

// The waits shorten as the pace word rises.
int32_t CruiserPaced(int32_t base, uint32_t cut) { return SubWrap(base, static_cast<int32_t>(cut)); }

void TurningCruiserInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(TurningCruiserWork));
  if (!head) return;
  const gp<TurningCruiserWork> work(head.address());
  TurningCruiserWork& w = *work;
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::TurningCruiserOnHit, kCruiserBox);
  w.hit_target = entry.address();
  if (!entry) return;

  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::TurningCruiserAnimEvent);

  w.layer = static_cast<uint32_t>(LayerIndex(object));
  object->draw_order = kCruiserDepth;
  w.anim_period = 2;
  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) % 6);

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  const uint32_t pace = Word(c, sym::DifficultyLevel).get();
  switch (mode) {
    case 0:
      w.wait_delay = AddWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u)), 16);
      w.burst_shots = 1;
      w.shot_period = 4;
      w.shot_speed = -6;
      w.strength = kCruiserStrength;
      w.wait_period = CruiserPaced(52, (3 * pace) >> 4);
      break;
    case 1:
      w.shot_period = 0;
      w.burst_shots = 1;
      w.strength = kCruiserStrength;
      w.wait_delay = CruiserPaced(64, (3 * pace) >> 4);
      w.wait_period = CruiserPaced(36, pace >> 3);
      break;
    case 2:
      w.burst_shots = 1;
      w.shot_period = 0;
      w.wait_delay = CruiserPaced(64, (3 * pace) >> 4);
      w.wait_period = CruiserPaced(38, pace >> 3);
      if (PlayerStateHoldsFire(c)) {
        w.wait_delay = 64;
        w.wait_period = 16;
      }
      w.strength = kCruiserStrength;
      break;
    default:
      break;
  }
  SetModeRoutine(c, object, mode, sym::TurningCruiserFireMode0, sym::TurningCruiserFireMode1,
                 sym::TurningCruiserFireMode2);
  w.max_strength = w.strength.get();

  SetClassRoutines(c, object, sym::TurningCruiserUpdate, sym::TurningCruiserDraw, sym::TurningCruiserRelease);
}

}  // namespace

// ---- [update] --------------------------------------------------------------

void TurningCruiserUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TurningCruiserWork> work = CruiserWorkOf(object);
  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  if (!StepScriptedUnit(c, object, work, FlashCount::kAfter)) return;
  TurningCruiserWork& w = *work;

  // Either coordinate inside its range will do.
  if (static_cast<uint32_t>(w.head.x.get()) <= kCruiserBandRight || (w.head.y >= 0 && w.head.y <= kCruiserBandBottom)) {
    w.in_band = 1;
  }

  w.anim_delay = SubWrap(w.anim_delay, 1);
  if (w.anim_delay < 0) {
    w.anim_frame = AddWrap(w.anim_frame, 1);
    w.anim_delay = w.anim_period.get();
    if (w.anim_frame == static_cast<int32_t>(kCruiserFrames)) w.anim_frame = 0;
  }
}

// The body faces the nearest of 32 heading sectors; the glow sits 4 pixels
// above it, one level below.
void TurningCruiserDraw(GuestContext& c, gp<ObjectRecord> object) {
  const TurningCruiserWork& w = *CruiserWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w.head.x, w.head.y);
  const uint32_t sector = static_cast<uint32_t>(AddWrap(w.direction.get(), 8) >> 4) & 31;
  const int32_t set = c.Data<CruiserHeadingSets>(sym::TurningCruiserHeadingSets)->set[sector].get();
  const uint32_t body = BuildSpriteId(kCruiserBodySprite) + static_cast<uint32_t>(kCruiserFrames * set) +
                        static_cast<uint32_t>(w.anim_frame.get());
  c.Call<uint32_t>(sym::DrawSpriteById, body, at.x, at.y, depth);
  const gp<SpriteCommand> glow(
      c.Call<uint32_t>(sym::DrawSpriteById, kCruiserGlowSprite, at.x, SubWrap(at.y, 4 * kUnit), SubWrap(depth, 1)));
  FlagSprite(c, glow, kCruiserGlowPattern, kCruiserGlowColour);
}

// ---- [firing] --------------------------------------------------------------

namespace {

bool CruiserClear(GuestContext& c, const TurningCruiserWork& w) {
  return c.Call<uint32_t>(sym::IsAwayFromPlayers, w.head.x.get(), w.head.y.get()) != 0;
}

uint32_t CruiserAim(GuestContext& c, gp<ObjectRecord> object, const TurningCruiserWork& w) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
}

// The shot countdown of a running burst: true when it ran out, reloaded
// then by `reload`; the burst's first shot keeps the heading.
bool CruiserShotDue(TurningCruiserWork& w, int32_t reload) {
  w.shot_delay = SubWrap(w.shot_delay, 1);
  if (w.shot_delay >= 0) return false;
  w.shot_delay = reload;
  if (w.shots_left == w.burst_shots) w.burst_heading = w.direction.get();
  return true;
}

// The wait between bursts, once inside the firing band: true when it ran
// out and a burst starts.
bool CruiserBurstStarts(TurningCruiserWork& w) {
  if (w.in_band == 0) return false;
  w.wait_delay = SubWrap(w.wait_delay, 1);
  if (w.wait_delay >= 0) return false;
  w.wait_delay = w.wait_period.get();
  w.shots_left = w.burst_shots.get();
  w.spread = 0;
  return true;
}

// A shot from the cruiser's position with its speed word.
UnitShot CruiserShot(const TurningCruiserWork& w, uint32_t kind, uint32_t angle, uint32_t extra) {
  return {.kind = kind, .x = w.head.x, .y = w.head.y, .speed = w.shot_speed, .angle = angle, .extra = extra};
}

// A fan of `count` bullets `spacing` apart.
void CruiserFan(GuestContext& c, gp<ObjectRecord> object, const TurningCruiserWork& w, uint32_t angle, uint32_t count,
                uint32_t spacing) {
  UnitShot fan = CruiserShot(w, 48, angle, 1);
  fan.words = true;
  fan.word_a = count;
  fan.word_b = spacing;
  FireUnitShot(c, object, fan);
}

}  // namespace

// Mode 2: a fan shot along the nearest of 16 directions of the aim, from
// 112 pixels down, or under the player-state rules a tighter one from 192
// down.
void TurningCruiserFireMode2(GuestContext& c, gp<ObjectRecord> object) {
  TurningCruiserWork& w = *CruiserWorkOf(object);
  const bool held = PlayerStateHoldsFire(c);
  if (w.shots_left == 0) {
    if (CruiserBurstStarts(w)) w.shot_speed = held ? -34 : -16;
    return;
  }
  if (!CruiserShotDue(w, w.shot_period)) return;
  const int32_t line = held ? 192 * kUnit : 112 * kUnit;
  if (w.head.y >= line && CruiserClear(c, w)) {
    const uint32_t angle = (CruiserAim(c, object, w) + 16) & 0x1E0;
    if (held) {
      CruiserFan(c, object, w, angle, 1, 48);
    } else {
      CruiserFan(c, object, w, angle, 5, 40);
      w.spread = AddWrap(w.spread, 32);
      w.shot_speed = AddWrap(w.shot_speed, 4);
    }
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

// Mode 1: one shot along the nearest of 16 directions from 112 pixels
// down; under the player-state rules none, the burst spent all the same.
void TurningCruiserFireMode1(GuestContext& c, gp<ObjectRecord> object) {
  TurningCruiserWork& w = *CruiserWorkOf(object);
  const bool held = PlayerStateHoldsFire(c);
  if (w.shots_left == 0) {
    if (CruiserBurstStarts(w)) w.shot_speed = -16;
    return;
  }
  if (!CruiserShotDue(w, AddWrap(w.shot_period, held ? 5 : 0))) return;
  if (w.head.y >= 112 * kUnit && CruiserClear(c, w)) {
    const uint32_t aim = CruiserAim(c, object, w);
    if (!held) FireUnitShot(c, object, CruiserShot(w, 48, (((aim + 16) >> 5) & 15) * 32, 2));
    w.spread = AddWrap(w.spread, 32);
    w.shot_speed = AddWrap(w.shot_speed, 4);
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

// Mode 0: a burst may start on every 16th frame; its shot goes straight at
// the target inside the firing area, under the player-state rules slower
// and only once in nine.
void TurningCruiserFireMode0(GuestContext& c, gp<ObjectRecord> object) {
  TurningCruiserWork& w = *CruiserWorkOf(object);
  if (w.shots_left == 0) {
    if (w.in_band != 0 && (Word(c, sym::StageFrameCounter).get() & 15) == 0) {
      w.spread = 0;
      w.wait_delay = w.wait_period.get();
      w.shots_left = w.burst_shots.get();
    }
    return;
  }
  if (!CruiserShotDue(w, w.shot_period)) return;
  if (c.Call<uint32_t>(sym::IsInActiveArea, w.head.x.get(), w.head.y.get()) != 0 && CruiserClear(c, w)) {
    const uint32_t aim = CruiserAim(c, object, w);
    if (!PlayerStateHoldsFire(c)) {
      FireUnitShot(c, object, CruiserShot(w, 53, aim, 0));
    } else if (c.Call<uint32_t>(sym::RandomInt, 8u) == 0) {
      UnitShot slow = CruiserShot(w, 53, aim, 0);
      slow.speed = SubWrap(slow.speed, 15);
      FireUnitShot(c, object, slow);
    }
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

// ---- [common firing] ---------------------------------------------------------
// The common build's forms: no player-state rules; the bullets come from
// the pool inline or through the firing routine that carries two words.

namespace {
namespace snap_aim_forms {

constexpr int32_t kSnapLine = 112 * kUnit;
constexpr int32_t kSnapBurstSpeed = -16;

// The aim snapped to the nearest of 16 directions (512 wraps to 0).
uint32_t SnappedAim(uint32_t aim) { return (aim + 16) & 0x1E0; }

// Modes 2 and 1: single shots along a snapped aim from 112 pixels down,
// each 4 faster than the one before.
template <size_t kMode>
void SnapAimMotion(GuestContext& c, gp<ObjectRecord> object) {
  TurningCruiserWork& w = *CruiserWorkOf(object);
  if (w.shots_left == 0) {
    if (CruiserBurstStarts(w)) w.shot_speed = kSnapBurstSpeed;
    return;
  }
  if (!CruiserShotDue(w, w.shot_period)) return;
  if (w.head.y >= kSnapLine && CruiserClear(c, w)) {
    const uint32_t angle = SnappedAim(CruiserAim(c, object, w));
    if constexpr (kMode == 2) {
      c.Call(sym::FireEnemyBullet, object, 48u, w.head.x.get(), w.head.y.get(), w.shot_speed.get(), angle, 5u, 40u,
             1u);
    } else if (!PoolNoFire(c)) {
      const PoolShot shot{48, w.head.x, w.head.y, w.shot_speed, static_cast<int32_t>(angle)};
      if (const gp<BulletRequest> r{TakeOwnedPoolShot(c, object.address(), shot)}) r->layer_offset = 2;
    }
    w.spread = AddWrap(w.spread, 32);
    w.shot_speed = AddWrap(w.shot_speed, 4);
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

// Mode 0: a burst may start on every 16th frame; its shots go straight at
// the target inside the firing area.
void SnapAimEnemyModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  TurningCruiserWork& w = *CruiserWorkOf(object);
  if (w.shots_left == 0) {
    if (w.in_band != 0 && (Word(c, sym::StageFrameCounter).get() & 15) == 0) {
      w.spread = 0;
      w.wait_delay = w.wait_period.get();
      w.shots_left = w.burst_shots.get();
    }
    return;
  }
  if (!CruiserShotDue(w, w.shot_period)) return;
  if (c.Call<uint32_t>(sym::IsInActiveArea, w.head.x.get(), w.head.y.get()) != 0 && CruiserClear(c, w)) {
    const uint32_t aim = CruiserAim(c, object, w);
    if (!PoolNoFire(c)) {
      TakeOwnedPoolShot(c, object.address(), {53, w.head.x, w.head.y, w.shot_speed, static_cast<int32_t>(aim)});
    }
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

}  // namespace snap_aim_forms
}  // namespace

// ---- [hits] ----------------------------------------------------------------

namespace {

// A fragment at the cruiser's position, riding its layer.
gp<DelayedEffectRecord> CruiserFragment(GuestContext& c, const TurningCruiserWork& w, uint32_t kind, int32_t depth) {
  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, kind, depth, w.head.x, w.head.y);
  if (piece) piece->anchor = static_cast<int32_t>(w.layer.get());
  return piece;
}

}  // namespace

uint32_t TurningCruiserOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<TurningCruiserWork> work) {
  TurningCruiserWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, 760u);

  for (int k = 0; k < 4; ++k) {
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(depth, 1));
  }

  const int32_t piece_depth = AddWrap(depth, 2);
  const gp<DelayedEffectRecord> lead = CruiserFragment(c, w, 5, piece_depth);
  if (lead) lead->flags = 8;
  uint32_t v = StepUnitSeed(c);
  if (lead) SetEffectCourse(c, lead, 4, static_cast<int32_t>(v % 9 + 508));
  LinkEffectToKill(c, lead, object, w.killer_word, w.killer);

  const gp<DelayedEffectRecord> spark = CruiserFragment(c, w, 1, piece_depth);
  v = StepUnitSeed(c);
  if (spark) {
    SetEffectCourse(c, spark, 12, static_cast<int32_t>((v >> 5) & 0x1F8));
    spark->start_delay = 2;
    spark->alpha = 96;
    spark->flags = 10;
  }

  const gp<DelayedEffectRecord> shard = CruiserFragment(c, w, 4, piece_depth);
  v = StepUnitSeed(c);
  if (shard) {
    SetEffectCourse(c, shard, 24, static_cast<int32_t>((v >> 5) & 0x1F8));
    shard->start_delay = 4;
    shard->flags = 2;
    shard->alpha = 128;
  }
  LinkEffectToKill(c, shard, object, w.killer_word, w.killer);

  SpawnKillExplosion(c, object, w.head.x, w.head.y, w.layer, 0);
  gp<HitEntry>(w.hit_target)->enabled = 0;
  SpawnKillEffect(c, object, w.head.x, w.head.y, w.layer, 2, w.killer_word, 0);

  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::TurningCruiserAnimEvent, FollowScriptCourse<TurningCruiserWork>);
XRT_GUEST_ROUTINE(sym::TurningCruiserUpdate, TurningCruiserUpdate);
XRT_GUEST_ROUTINE(sym::TurningCruiserDraw, TurningCruiserDraw);
XRT_GUEST_ROUTINE(sym::TurningCruiserOnHit, TurningCruiserOnHit);
XRT_GUEST_ROUTINE(sym::TurningCruiserInit, TurningCruiserInit);
// The common build fires in routines of its own.
ORVANE_ROUTINE_VERSIONS(sym::TurningCruiserFireMode2, &BuildDescriptor::cruiser_gunner_fire, &TurningCruiserFireMode2,
                        &snap_aim_forms::SnapAimMotion<2>);
ORVANE_ROUTINE_VERSIONS(sym::TurningCruiserFireMode1, &BuildDescriptor::cruiser_gunner_fire, &TurningCruiserFireMode1,
                        &snap_aim_forms::SnapAimMotion<1>);
ORVANE_ROUTINE_VERSIONS(sym::TurningCruiserFireMode0, &BuildDescriptor::cruiser_gunner_fire, &TurningCruiserFireMode0,
                        &snap_aim_forms::SnapAimEnemyModeZeroMotion);

}  // namespace orvane::module
