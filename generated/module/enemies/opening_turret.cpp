// The opening turret: it opens through 16 steps (fading in over the first
// eight), holds for 181 frames while the firing routine of the game mode
// shoots aimed bursts, then closes through the same steps backwards and
// leaves. All the while it drifts along its script's course with its
// layer and cycles a glow. Hits only flash it until it has opened; its
// destruction scores 560, throws out rings and fragments, fires death rings
// in mode 2 and leaves an effect. Its release is the shared one that gives
// back the hit target at work-area +124 (ReleaseEntryAt124).
//
// Index:
//   [work]     the work area
//   [set-up]   the init by game mode
//   [update]   the drift, the glow and the opening, holding and closing
//   [firing]   the bursts and the three modes' shots
//   [drawing]  the five sprites and their fade
//   [hits]     the destruction

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [work] ----------------------------------------------------------------

struct OpeningTurretWork {
  UnitHead head;
  be<int32_t> speed;      // the script's, 0 for an angle of 512 or more
  be<int32_t> direction;  // low 9 bits
  be<int32_t> state;      // a TurretState
  be<int32_t> hold_time;
  uint8_t unused_28[8];
  be<int32_t> core_frame;  // 0..15
  be<int32_t> step_delay, step_period;
  be<int32_t> open_frame;  // 0..15; the first eight fade the turret in
  be<uint32_t> visible;
  be<int32_t> pause_delay, pause_period;  // between bursts
  be<int32_t> shot_delay, shot_period;
  be<int32_t> shots_left, burst_size;
  be<uint32_t> burst_aim;
  uint8_t unused_84[4];
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  uint8_t unused_112[12];
  be<uint32_t> hit_target;  // where the shared release looks for it
  uint8_t unused_128[4];
  be<uint32_t> killer_word, killer;
  be<int32_t> glow_delay, glow_frame;  // 0..15
  be<uint32_t> mode_copy;
};
XRT_CHECK_OFFSET(OpeningTurretWork, speed, 12);
XRT_CHECK_OFFSET(OpeningTurretWork, state, 20);
XRT_CHECK_OFFSET(OpeningTurretWork, core_frame, 36);
XRT_CHECK_OFFSET(OpeningTurretWork, open_frame, 48);
XRT_CHECK_OFFSET(OpeningTurretWork, pause_delay, 56);
XRT_CHECK_OFFSET(OpeningTurretWork, burst_aim, 80);
XRT_CHECK_OFFSET(OpeningTurretWork, strength, 88);
XRT_CHECK_OFFSET(OpeningTurretWork, colour, 96);
XRT_CHECK_OFFSET(OpeningTurretWork, seen, 104);
XRT_CHECK_OFFSET(OpeningTurretWork, hit_target, 124);
XRT_CHECK_OFFSET(OpeningTurretWork, killer_word, 132);
XRT_CHECK_OFFSET(OpeningTurretWork, glow_delay, 140);
XRT_CHECK_OFFSET(OpeningTurretWork, mode_copy, 148);
XRT_CHECK_SIZE(OpeningTurretWork, 152);

enum TurretState : int32_t { kTurretOpening, kTurretHolding, kTurretClosing, kTurretDone };

gp<OpeningTurretWork> TurretWorkOf(gp<ObjectRecord> object) { return gp<OpeningTurretWork>(object->work_address); }
gp<HitEntry> TurretTarget(const OpeningTurretWork& w) { return gp<HitEntry>(w.hit_target); }

constexpr UnitBox kTurretBox{18, 18, 18, 18};
constexpr int32_t kTurretSteps = 16;
constexpr int32_t kTurretHittableFrame = 5;
constexpr int32_t kTurretHold = 180;
constexpr int32_t kTurretGlowPeriod = 2;

// ---- [set-up] --------------------------------------------------------------

// The bursts and strength of each game mode; a mode of 3 or more sets none
// of them, so such a turret never fires and cannot be destroyed.
struct TurretModeSetUp {
  int32_t burst_size, shot_period, pause_period, strength;
};
constexpr TurretModeSetUp kTurretModes[] = {
    {1, 4, 16, 128},
    {5, 2, 16, 128},
    {2, 4, 16, 128},
};

void OpeningTurretInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<OpeningTurretWork> work(
      TakeUnitWork(c, object, sizeof(OpeningTurretWork), kUnitWorkTag, ScoreLink::kKeep).address());
  if (!work) return;
  OpeningTurretWork& w = *work;
  const gp<UnitHead> head(work.address());
  const gp<HitEntry> target = GiveUnitHitTarget(c, object, head, 1, 0, sym::OpeningTurretOnHit, kTurretBox, 0);
  w.hit_target = target.address();
  if (!target) return;
  // Hittable only once it has opened far enough.
  target->enabled = 0;

  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::OpeningTurretAnimEvent);

  object->draw_order = 70;
  w.layer = LayerIndex(object);
  if (w.layer == 2) object->draw_order = 100;
  w.step_period = 2;
  w.step_delay = 2;

  const uint32_t mode = GameBlock::Current(c)->mode;
  w.mode_copy = mode;
  if (mode < 3) {
    const TurretModeSetUp& m = kTurretModes[mode];
    w.burst_size = m.burst_size;
    w.shot_period = m.shot_period;
    w.pause_period = m.pause_period;
    w.strength = m.strength;
    w.pause_delay = 0;
  }
  SetModeRoutine(c, object, mode, sym::OpeningTurretFireMode0, sym::OpeningTurretFireMode1,
                 sym::OpeningTurretFireMode2);

  w.glow_delay = 0;
  w.glow_frame = 0;
  w.visible = 1;
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, sym::OpeningTurretUpdate, sym::OpeningTurretDraw, sym::ReleaseEntryAt124);
}

// ---- [update] --------------------------------------------------------------

// A step countdown: true (and reloaded) when it has run out.
bool TurretCountedDown(be<int32_t>& delay, int32_t period) {
  delay = SubWrap(delay.get(), 1);
  if (delay >= 0) return false;
  delay = period;
  return true;
}

void OpeningTurretUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<OpeningTurretWork> work = TurretWorkOf(object);
  OpeningTurretWork& w = *work;
  const gp<HitEntry> target = TurretTarget(w);
  TintFromFirstHitFrame(c, target, w.colour, w.hit_count, w.strength, w.max_strength);

  MoveUnit(c, gp<UnitHead>(work.address()), w.speed, static_cast<uint32_t>(w.direction.get()),
           static_cast<uint32_t>(w.layer.get()));
  if (LeaveWhenOutOfSight(c, object, target, w.seen, w.head.x, w.head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }

  if (TurretCountedDown(w.glow_delay, kTurretGlowPeriod)) {
    w.glow_frame = AddWrap(w.glow_frame.get(), 1);
    if (w.glow_frame > kTurretSteps - 1) w.glow_frame = 0;
  }

  switch (w.state.get()) {
    case kTurretOpening:
      // The script only gave the drift; it stops for good here.
      object->script_running = 0;
      if (!TurretCountedDown(w.step_delay, w.step_period)) break;
      w.core_frame = AddWrap(w.core_frame.get(), 1);
      w.open_frame = AddWrap(w.open_frame.get(), 1);
      if (w.open_frame == kTurretHittableFrame) SetEntryActive(target, 1);
      if (w.open_frame >= kTurretSteps - 1) {
        w.state = kTurretHolding;
        w.core_frame = kTurretSteps - 1;
        w.hold_time = kTurretHold;
      }
      break;
    case kTurretHolding:
      w.hold_time = SubWrap(w.hold_time.get(), 1);
      if (w.hold_time < 0) {
        w.step_period = 1;
        w.step_delay = 1;
        w.state = kTurretClosing;
      }
      break;
    case kTurretClosing:
      if (!TurretCountedDown(w.step_delay, w.step_period)) break;
      w.core_frame = SubWrap(w.core_frame.get(), 1);
      w.open_frame = SubWrap(w.open_frame.get(), 1);
      if (w.open_frame < 0) {
        w.core_frame = 0;
        w.open_frame = 0;
        w.hold_time = 0;
        w.state = kTurretDone;
        SetEntryActive(target, 0);
        c.Call(sym::EnlistObject, object);
      }
      break;
    default:
      break;
  }
}

// ---- [firing] --------------------------------------------------------------

// Mode 0: one shot a burst; under the player-state rules with the byte
// clear a slower shot, and that only once in seven.
void TurretShotMode0(GuestContext& c, gp<ObjectRecord> object, const OpeningTurretWork& w) {
  if (!PlayerStateHoldsFire(c)) {
    FireUnitShot(c, object, {15, w.head.x, w.head.y, -28, w.burst_aim});
  } else if (c.Call<uint32_t>(sym::RandomInt, 6u) == 0) {
    FireUnitShot(c, object, {15, w.head.x, w.head.y, -38, w.burst_aim});
  }
}
// Mode 1: bursts of five pairs.
void TurretShotMode1(GuestContext& c, gp<ObjectRecord> object, const OpeningTurretWork& w) {
  FireUnitShot(c, object, {17, w.head.x, w.head.y, -15, w.burst_aim, true, 1, 2});
}
// Mode 2: fans of four, none while the player-state byte is clear.
void TurretShotMode2(GuestContext& c, gp<ObjectRecord> object, const OpeningTurretWork& w) {
  if (PlayerStateHoldsFire(c)) return;
  FireUnitShot(c, object, {17, w.head.x, w.head.y, -20, w.burst_aim, true, 4, 2});
}

// The common build's modes 2 and 1: no player-state rules; the fan comes
// from the pool inline unless fire is held.
template <int32_t kSpeed, int32_t kCount>
void LockedVolleyShot(GuestContext& c, gp<ObjectRecord> object, const OpeningTurretWork& w) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), {17, w.head.x, w.head.y, kSpeed, static_cast<int32_t>(w.burst_aim.get())},
                    CarryWords(kCount, 2));
}

// While it holds: a pause, then a burst whose shots all follow the aim of
// its first. The interval countdown carries over from burst to burst, so
// the first burst's first shot comes the frame after it starts. A shot the
// mode skips still uses up its place in the burst.
template <void (*kShot)(GuestContext&, gp<ObjectRecord>, const OpeningTurretWork&)>
void OpeningTurretFire(GuestContext& c, gp<ObjectRecord> object) {
  OpeningTurretWork& w = *TurretWorkOf(object);
  if (w.state != kTurretHolding) return;
  if (w.shots_left == 0) {
    if (TurretCountedDown(w.pause_delay, w.pause_period)) w.shots_left = w.burst_size.get();
    return;
  }
  if (!TurretCountedDown(w.shot_delay, w.shot_period)) return;
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  if (w.shots_left == w.burst_size) w.burst_aim = aim;
  kShot(c, object, w);
  w.shots_left = SubWrap(w.shots_left.get(), 1);
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kTurretLowerShell = 13815, kTurretUpperShell = 13831, kTurretCore = 13799;
constexpr uint32_t kTurretBase = 405, kTurretGlow = 372;
constexpr uint32_t kTurretBaseColour = 0x00804000, kTurretGlowColour = 0x00FF4000;
constexpr int32_t kTurretShellOffset = 6 * kUnit;
constexpr int32_t kTurretOpaque = 255;

// A blended sprite's draw mode with its fade level.
void BlendTurretSprite(GuestContext& c, gp<SpriteCommand> sprite, uint32_t pattern, int32_t alpha) {
  FlagSprite(c, sprite, pattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift);
}

void OpeningTurretDraw(GuestContext& c, gp<ObjectRecord> object) {
  const OpeningTurretWork& w = *TurretWorkOf(object);
  if (w.visible == 0) return;
  const int32_t depth = BaseDrawOrder(object);
  const int32_t v = w.open_frame;
  const int32_t alpha = v < 8 ? kTurretOpaque * v / 8 : kTurretOpaque;
  const bool fading = alpha != kTurretOpaque;
  const ScreenPoint s = ToScreen(object, w.head.x, w.head.y);
  const auto step = static_cast<uint32_t>(v);

  const gp<SpriteCommand> upper = DrawSprite(c, kTurretUpperShell + step, s.x, SubWrap(s.y, kTurretShellOffset), depth);
  if (fading) BlendTurretSprite(c, upper, kAdditivePatternB, alpha);

  const gp<SpriteCommand> base = DrawSprite(c, kTurretBase, s.x, s.y, depth);
  if (base) base->colour = kTurretBaseColour;
  BlendTurretSprite(c, base, kAdditivePattern, alpha / 4);

  const auto glow_frame = static_cast<uint32_t>(w.glow_frame.get());
  const uint32_t glow_id = kTurretGlow + Word(c, sym::OpeningTurretGlowOffsets, glow_frame).get();
  const gp<SpriteCommand> glow = DrawSprite(c, glow_id, s.x, s.y, depth);
  if (glow) glow->colour = kTurretGlowColour;
  BlendTurretSprite(c, glow, kAdditivePattern, alpha);

  const auto core_frame = static_cast<uint32_t>(w.core_frame.get());
  const PixelOffset offset = OffsetPairAt(c, sym::OpeningTurretCoreOffsets, core_frame);
  const gp<SpriteCommand> core =
      DrawSprite(c, kTurretCore + core_frame, AddWrap(s.x, offset.dx), AddWrap(s.y, offset.dy), depth);
  if (core) core->colour = w.colour.get();
  if (fading) BlendTurretSprite(c, core, kAdditivePatternB, alpha);

  const gp<SpriteCommand> lower = DrawSprite(c, kTurretLowerShell + step, s.x, AddWrap(s.y, kTurretShellOffset), depth);
  if (fading) BlendTurretSprite(c, lower, kAdditivePatternB, alpha);
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kTurretScore = 560;
constexpr int32_t kTurretPieceDepth = 122;

uint32_t OpeningTurretOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<OpeningTurretWork> work) {
  OpeningTurretWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  // Hits while it opens only flash it.
  if (w.strength > 0 && w.state <= kTurretOpening) return 1;
  if (!TakeFatalHit(object, hit, w)) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kTurretScore);

  const int32_t x = w.head.x, y = w.head.y;
  const int32_t layer = w.layer;
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 8u, 121u);
  }

  const gp<DelayedEffectRecord> flash = SpawnUnitEffect(c, 5, kTurretPieceDepth, x, y);
  if (flash) {
    flash->flags = 8;
    flash->anchor = layer;
  }
  LinkEffectToKill(c, flash, object, w.killer_word, w.killer);

  const gp<DelayedEffectRecord> shard = SpawnUnitEffect(c, 4, kTurretPieceDepth, x, y);
  if (shard) shard->anchor = layer;
  const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 63u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, shard, 12u, 8 * r);
  if (shard) {
    shard->flags = 8;
    shard->alpha = 96;
    shard->start_delay = 3;
  }

  const int32_t blast_depth = SubWrap(DrawOrderOverride(object, 1), 2);
  SetSpawnPosition(c, x, y);
  Creation(c).kind = 1;
  Creation(c).number = static_cast<uint32_t>(blast_depth);
  if (const gp<LayerSpriteEntry> blast{c.Call<uint32_t>(sym::SpawnLayerSprite, 1u, blast_depth)}) {
    blast->layer = static_cast<uint8_t>(layer);
  }

  SetEntryActive(TurretTarget(w), 0);

  // Mode 2 answers its destruction with rings at the target player, from
  // inside the firing area and away from the players.
  if (w.mode_copy == 2) {
    const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
    if (c.Call<uint32_t>(sym::IsInActiveArea, x, y) != 0 && c.Call<uint32_t>(sym::IsAwayFromPlayers, x, y) != 0) {
      if (PlayerStateHoldsFire(c)) {
        FireUnitShot(c, object, {29, x, y, -40, a + 85, true, 3, 170});
      } else {
        FireUnitShot(c, object, {29, x, y, -30, a + 16, true, 16, 32});
        FireUnitShot(c, object, {29, x, y, -35, a, true, 16, 32});
      }
    }
  }

  // A chain kill in mode 1 leaves no effect.
  if (!(w.mode_copy == 1 && w.killer_word != 0)) {
    const int32_t depth = SubWrap(BaseDrawOrder(object), 1);
    Creation(c).kind = 2;
    SetSpawnPosition(c, x, y);
    Creation(c).number = static_cast<uint32_t>(depth);
    if (const uint32_t effect = c.Call<uint32_t>(sym::SpawnEffect, 2u, depth, 0u)) {
      EffectRecord(effect)->shift_index = static_cast<uint32_t>(layer);
    }
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::OpeningTurretUpdate, OpeningTurretUpdate);
XRT_GUEST_ROUTINE(sym::OpeningTurretAnimEvent, FollowScriptCourse<OpeningTurretWork>);
XRT_GUEST_ROUTINE(sym::OpeningTurretDraw, OpeningTurretDraw);
XRT_GUEST_ROUTINE(sym::OpeningTurretFireMode0, OpeningTurretFire<TurretShotMode0>);
// The common build has firing routines of its own for modes 1 and 2.
ORVANE_ROUTINE_VERSIONS(sym::OpeningTurretFireMode1, &BuildDescriptor::opening_turret_fire,
                        &OpeningTurretFire<TurretShotMode1>, &OpeningTurretFire<LockedVolleyShot<-15, 1>>);
ORVANE_ROUTINE_VERSIONS(sym::OpeningTurretFireMode2, &BuildDescriptor::opening_turret_fire,
                        &OpeningTurretFire<TurretShotMode2>, &OpeningTurretFire<LockedVolleyShot<-20, 4>>);
XRT_GUEST_ROUTINE(sym::OpeningTurretOnHit, OpeningTurretOnHit);
XRT_GUEST_ROUTINE(sym::OpeningTurretInit, OpeningTurretInit);

}  // namespace orvane::module
