// The two-stage gunner: a unit that travels the path of its script with its
// scroll layer and carries a gun that turns toward the player and fires
// bursts by the game mode. Its first strength stock takes the gun (the gun
// sprite goes, the firing stops, debris flies and a smoke overlay follows
// the unit); the second destroys the unit. Type 89 is its attached form,
// which rides a carrier's displacement pair and runs a script of its own.
//
// Index:
//   [records]  the work area
//   [set-up]   the init by game mode, the attached form
//   [update]   flash, motion, sight, gun and body animation
//   [firing]   the single shot and the three firing routines
//   [drawing]  shadow, body and gun
//   [hits]     the two stages, and the release

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/facing_shot_motions.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/offset_frames.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct TwoStageWork {
  UnitHead head;
  be<int32_t> type_copy;
  be<uint32_t> follow_source;  // attached form: the (dx, dy) pair added every frame, or 0
  be<int32_t> gun_x, gun_y;
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> gun_angle;  // low 16 bits
  be<int32_t> gun_turn_delay;
  be<int32_t> gun_turn_period;
  uint8_t unused_48[4];
  be<int32_t> anim_delay;
  be<int32_t> anim_period;
  be<int32_t> anim_frame;  // 0 to 5
  be<int32_t> fire_delay;
  uint8_t unused_68[12];
  be<int32_t> burst_left;
  be<int32_t> burst_length;  // never set: 0
  be<uint32_t> gun_lost;
  be<int32_t> strength;
  be<int32_t> hull_strength;
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> hit_target;
  be<uint32_t> link_key;  // the smoke overlay's serial, 0 for none
};
XRT_CHECK_OFFSET(TwoStageWork, type_copy, 12);
XRT_CHECK_OFFSET(TwoStageWork, gun_x, 20);
XRT_CHECK_OFFSET(TwoStageWork, speed, 28);
XRT_CHECK_OFFSET(TwoStageWork, gun_angle, 36);
XRT_CHECK_OFFSET(TwoStageWork, gun_turn_period, 44);
XRT_CHECK_OFFSET(TwoStageWork, anim_delay, 52);
XRT_CHECK_OFFSET(TwoStageWork, fire_delay, 64);
XRT_CHECK_OFFSET(TwoStageWork, burst_left, 80);
XRT_CHECK_OFFSET(TwoStageWork, gun_lost, 88);
XRT_CHECK_OFFSET(TwoStageWork, max_strength, 100);
XRT_CHECK_OFFSET(TwoStageWork, seen, 112);
XRT_CHECK_OFFSET(TwoStageWork, killer_word, 120);
XRT_CHECK_OFFSET(TwoStageWork, hit_target, 128);
XRT_CHECK_OFFSET(TwoStageWork, link_key, 132);
XRT_CHECK_SIZE(TwoStageWork, 136);

gp<TwoStageWork> TwoStageWorkOf(gp<ObjectRecord> object) { return gp<TwoStageWork>(object->work_address); }

constexpr uint32_t kTwoStageAttachedType = 89;
constexpr uint32_t kTwoStageScriptCount = 9;  // entries of the attached form's script table
constexpr UnitBox kTwoStageBox{18, 18, 18, 18};
constexpr int32_t kTwoStageDepth = 90, kTwoStageFarDepth = 120;
constexpr int32_t kTwoStageFarLayer = 2, kTwoStageAttachedLayer = 1;
constexpr int32_t kTwoStageGunStartDy = 4 * kUnit, kTwoStageGunDy = -8 * kUnit;
constexpr int32_t kTwoStageStrength = 84, kTwoStageHullStrength = 80;
constexpr int32_t kTwoStageFirstBurst = 2;  // three shots
constexpr uint32_t kTwoStageGunTurn = 4;
constexpr int32_t kTwoStageFrames = 6;
constexpr uint32_t kTwoStageHoldPhase = 2;

uint32_t TwoStageLevel(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }

// The pause between bursts: 56 frames, less three sixteenths of the level.
int32_t TwoStageBurstPause(const GuestContext& c) {
  return SubWrap(56, static_cast<int32_t>(MulWrap(3u, TwoStageLevel(c)) >> 4));
}

int32_t TwoStageRandom(GuestContext& c, uint32_t n) {
  return static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, n));
}

}  // namespace

// ---- [set-up] --------------------------------------------------------------

void TwoStageGunnerInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(TwoStageWork));
  if (!head) return;
  const gp<TwoStageWork> w(head.address());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::TwoStageGunner_OnHit, kTwoStageBox);
  w->hit_target = entry.address();
  if (!entry) return;

  object->draw_order = kTwoStageDepth;
  w->head.x = object->x.get();
  w->head.y = object->y.get();
  StartScriptNow(c, object, sym::TwoStageGunner_AnimEvent);

  w->layer = LayerIndex(object);
  if (w->layer == kTwoStageFarLayer) object->draw_order = kTwoStageFarDepth;

  w->anim_period = 2;
  w->gun_turn_period = 1;
  w->gun_turn_delay = 1;
  w->gun_x = w->head.x.get();
  w->gun_y = AddWrap(w->head.y.get(), kTwoStageGunStartDy);
  w->gun_angle = static_cast<uint32_t>(w->direction.get());

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < 3) {
    w->burst_left = kTwoStageFirstBurst;
    w->strength = kTwoStageStrength;
    w->hull_strength = kTwoStageHullStrength;
    const uint32_t level = TwoStageLevel(c);
    const int32_t draw = TwoStageRandom(c, 15);
    if (mode == 0) {
      w->fire_delay = AddWrap(SubWrap(draw, static_cast<int32_t>(level >> 3)), 80);
    } else {
      w->fire_delay = AddWrap(SubWrap(draw, static_cast<int32_t>(MulWrap(3u, level) >> 4)), 64);
    }
    if (mode == 2 && PlayerStateHoldsFire(c)) w->fire_delay = AddWrap(TwoStageRandom(c, 15), 64);
  }
  SetModeRoutine(c, object, mode, sym::TwoStageGunner_AltMotionMode0, sym::TwoStageGunner_AltMotionMode1,
                 sym::TwoStageGunner_AltMotionMode2);

  w->max_strength = w->strength.get();
  w->type_copy = static_cast<int32_t>(object->type.get());

  if (object->type == kTwoStageAttachedType) {
    w->layer = kTwoStageAttachedLayer;
    w->follow_source = object->script_register(1).get();
    // A script index past the table starts no script of its own: the unit
    // keeps the one it was started with.
    const uint32_t script = object->script_register(0);
    if (script < kTwoStageScriptCount) {
      object->script = Word(c, sym::TwoStageGunnerScripts, script).get();
      object->script_position = 0;
      object->script_running = 1;
    }
  }

  SetClassRoutines(c, object, sym::TwoStageGunner_Update, sym::TwoStageGunner_Draw, sym::TwoStageGunner_OnRelease);
}

// ---- [update] --------------------------------------------------------------

void TwoStageGunnerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  TwoStageWork& w = *TwoStageWorkOf(object);
  const gp<HitEntry> entry(w.hit_target);

  const uint32_t bits = UnitHitFlash(entry, w.colour, w.hit_count);
  if ((bits & kCellHitFlags) == 0 && w.gun_lost == 1 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  // The carrier's pair is added after the layer's ride; the sums are the
  // same either way.
  MoveUnit(c, gp<UnitHead>(object->work_address), w.speed, static_cast<uint32_t>(w.direction.get()),
           static_cast<uint32_t>(w.layer.get()));
  // The attached form without a carrier pair has nothing to follow.
  if (w.type_copy == static_cast<int32_t>(kTwoStageAttachedType) && w.follow_source != 0) {
    const gp<be<int32_t>> pair(w.follow_source);
    w.head.x = AddWrap(w.head.x.get(), pair[0].get());
    w.head.y = AddWrap(w.head.y.get(), pair[1].get());
  }

  if (LeaveWhenOutOfSight(c, object, entry, w.seen, w.head.x, w.head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }

  w.gun_x = w.head.x.get();
  w.gun_y = AddWrap(w.head.y.get(), kTwoStageGunDy);
  w.gun_turn_delay = SubWrap(w.gun_turn_delay, 1);
  if (w.gun_turn_delay < 0) {
    w.gun_turn_delay = w.gun_turn_period.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
    w.gun_angle = c.Call<uint32_t>(sym::TurnAngleToward, aim, w.gun_angle.get(), kTwoStageGunTurn) & 0xFFFF;
  }

  if (w.speed != 0) {
    w.anim_delay = SubWrap(w.anim_delay, 1);
    if (w.anim_delay < 0) {
      w.anim_frame = AddWrap(w.anim_frame, 1);
      w.anim_delay = w.anim_period.get();
      if (w.anim_frame == kTwoStageFrames) w.anim_frame = 0;
    }
  }
}

// ---- [firing] --------------------------------------------------------------

void TwoStageGunnerFireSingle(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t speed,
                              uint32_t angle) {
  constexpr uint32_t kShotKind = 18;
  constexpr int32_t kLowestShotY = 160 * kUnit;
  if (PlayerStateHoldsFire(c) && y < kLowestShotY) return;
  MakeUnitBullet(c, object, {kShotKind, x, y, speed, angle});
}

namespace {

// Mode 2: a fast aimed bullet and a single shot along the gun's nearest of
// 32 directions; the player-state rules make them faster and the pause
// longer.
void TwoStageShotMode2(GuestContext& c, gp<ObjectRecord> object, const TwoStageWork& w) {
  const bool held = PlayerStateHoldsFire(c);
  const uint32_t angle = (w.gun_angle.get() + 8) & 0x1F0;
  // The aimed bullet is a pair 8 units apart in every library; the others
  // make it straight from the pool.
  FireUnitShot(c, object, {17, w.gun_x, w.gun_y, held ? -18 : -8, angle, true, 2, 8});
  TwoStageGunnerFireSingle(c, object, w.gun_x, w.gun_y, held ? -16 : -6, angle);
}
int32_t TwoStagePauseMode2(const GuestContext& c) { return PlayerStateHoldsFire(c) ? 64 : TwoStageBurstPause(c); }

// Mode 1: a single shot along the nearest of 16 directions, one time in
// five under the player-state rules.
void TwoStageShotMode1(GuestContext& c, gp<ObjectRecord> object, const TwoStageWork& w) {
  const uint32_t angle = static_cast<uint32_t>(((static_cast<int32_t>(w.gun_angle.get() + 16) >> 5) & 15) << 5);
  if (!PlayerStateHoldsFire(c) || c.Call<uint32_t>(sym::RandomInt, 4u) == 0) {
    TwoStageGunnerFireSingle(c, object, w.gun_x, w.gun_y, -8, angle);
  }
}

// Mode 0: a slow shot along the gun, none under the player-state rules.
void TwoStageShotMode0(GuestContext& c, gp<ObjectRecord> object, const TwoStageWork& w) {
  if (!PlayerStateHoldsFire(c)) TwoStageGunnerFireSingle(c, object, w.gun_x, w.gun_y, 4, w.gun_angle);
}

using TwoStageShot = void (*)(GuestContext&, gp<ObjectRecord>, const TwoStageWork&);
using TwoStagePause = int32_t (*)(const GuestContext&);

// One shot every 6 frames within a burst while the gun is inside the firing
// area and away from both players; the burst length is never set, so the
// first burst has three shots and every later one a single shot.
template <TwoStageShot kShot, TwoStagePause kPause>
void TwoStageFire(GuestContext& c, gp<ObjectRecord> object) {
  TwoStageWork& w = *TwoStageWorkOf(object);
  if (w.gun_lost != 0 || gp<HitEntry>(w.hit_target)->enabled == 0) return;
  if (Word(c, sym::SpawnVetoWord) == kTwoStageHoldPhase || Word(c, sym::Unit29_132Word) != 0) {
    w.burst_left = w.burst_length.get();
    w.fire_delay = kPause(c);
    return;
  }
  w.fire_delay = SubWrap(w.fire_delay, 1);
  if (w.fire_delay >= 0) return;
  w.fire_delay = 5;
  if (c.Call<uint32_t>(sym::IsInActiveArea, w.gun_x.get(), w.gun_y.get()) != 0 &&
      c.Call<uint32_t>(sym::IsAwayFromPlayers, w.gun_x.get(), w.gun_y.get()) != 0) {
    kShot(c, object, w);
  }
  w.burst_left = SubWrap(w.burst_left, 1);
  if (w.burst_left >= 0) return;
  w.burst_left = w.burst_length.get();
  w.fire_delay = kPause(c);
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kTwoStageShadowSprite = 15753, kTwoStageBodySprite = 11682, kTwoStageGunSprite = 11874;
constexpr int32_t kTwoStageShadowDx = 2, kTwoStageShadowDy = -5;

}  // namespace

void TwoStageGunnerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const TwoStageWork& w = *TwoStageWorkOf(object);
  const uint32_t f = static_cast<uint32_t>(SubWrap(w.direction, 248) >> 4) & 31;
  const int32_t depth = BaseDrawOrder(object);

  const gp<SpriteCommand> shadow =
      DrawOffsetFrame(c, object, BuildSpriteId(kTwoStageShadowSprite), sym::HeavyCrawlerShadowOffsets, f,
                      AddWrap(w.head.x.get(), kTwoStageShadowDx * kUnit),
                      AddWrap(w.head.y.get(), kTwoStageShadowDy * kUnit), SubWrap(depth, 1));
  FlagSprite(c, shadow, kShadowPattern);

  const uint32_t i = 6 * f + static_cast<uint32_t>(w.anim_frame.get());
  const gp<SpriteCommand> body = DrawOffsetFrame(c, object, BuildSpriteId(kTwoStageBodySprite),
                                                 sym::TwoStageGunnerBodyOffsets, i, w.head.x, w.head.y, depth);
  if (body) body->colour = w.colour.get();

  if (w.gun_lost == 0) {
    const gp<SpriteCommand> gun = DrawOffsetFrame(c, object, BuildSpriteId(kTwoStageGunSprite),
                                                  sym::TwoStageGunnerGunOffsets, f, w.gun_x, w.gun_y, depth);
    if (gun) gun->colour = w.colour.get();
  }
}

// ---- [hits] ----------------------------------------------------------------

namespace {

void TwoStageHandOverKill(GuestContext& c, gp<ObjectRecord> object, const TwoStageWork& w, uint32_t effect) {
  LinkEffectToKill(c, gp<DelayedEffectRecord>(effect), object, w.killer_word.get(), w.killer.get());
}

gp<DelayedEffectRecord> TwoStageSpawnPiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

// Two pieces: the first with the unit's layer, the second (on `layer`)
// flying off at a random one of 64 directions, drawn after its spawn
// through RandomInt or inline; both get the kill.
void TwoStageThrowPieces(GuestContext& c, gp<ObjectRecord> object, const TwoStageWork& w, uint32_t first_kind,
                         uint32_t second_kind, int32_t depth, int32_t layer, bool inline_draw, int32_t life) {
  const gp<DelayedEffectRecord> first = TwoStageSpawnPiece(c, first_kind, depth);
  if (first) {
    first->flags = 8;
    first->anchor = w.layer.get();
  }
  TwoStageHandOverKill(c, object, w, first.address());
  const gp<DelayedEffectRecord> piece = TwoStageSpawnPiece(c, second_kind, depth);
  if (piece) piece->anchor = layer;
  const uint32_t direction = inline_draw ? StepUnitSeed(c) & 63 : c.Call<uint32_t>(sym::RandomInt, 63u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, 12u, 8 * direction);
  if (piece) {
    piece->start_delay = 2;
    piece->flags = 2;
    piece->alpha = life;
  }
  TwoStageHandOverKill(c, object, w, piece.address());
}

void TwoStageSparks(GuestContext& c, int32_t depth) {
  for (int k = 0; k < 4; ++k) c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth);
}

// The gun is lost: the hull's strength, the gun's debris at the gun, and a
// smoke overlay that follows the unit.
uint32_t TwoStageLoseGun(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, gp<HitShapeParams> box,
                         TwoStageWork& w, int32_t depth) {
  w.strength = w.hull_strength.get();
  box->value = static_cast<uint32_t>(w.hull_strength.get());
  w.gun_lost = 1;
  w.max_strength = w.strength.get();
  AwardKill(c, object, hit, 220u);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);

  SetSpawnPosition(c, w.gun_x, w.gun_y);
  TwoStageThrowPieces(c, object, w, 1, 4, AddWrap(depth, 3), 1, false, 112);

  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(AddWrap(depth, 1));
  spawn.kind = 0;
  TwoStageSparks(c, AddWrap(depth, 1));

  StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
  const gp<OverlayParams> smoke = frame.Alloc<OverlayParams>(1);
  smoke->anchor = UnitXAddress(gp<UnitHead>(object->work_address));
  smoke->offset_y = 12 * kUnit;
  smoke->draw_param = 101;
  w.link_key = c.Call<uint32_t>(sym::AddChildLink, object, smoke);
  return 1;
}

// The hull is destroyed: sparks, two pieces (one with the kill), the wreck
// mark and, unless a mode-1 kill already scored a chain, the explosion.
uint32_t TwoStageDestroy(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, TwoStageWork& w, int32_t depth) {
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, 450u);

  SetSpawnPosition(c, w.head.x, w.head.y);
  TwoStageSparks(c, AddWrap(depth, 1));
  TwoStageThrowPieces(c, object, w, 5, 5, AddWrap(depth, 2), w.layer, true, 96);

  CreationWords& spawn = Creation(c);
  spawn.kind = 17;
  const int32_t mark_depth = SubWrap(DrawOrderOverride(object, 1), 2);
  spawn.number = static_cast<uint32_t>(mark_depth);
  if (const gp<LayerSpriteEntry> mark{c.Call<uint32_t>(sym::SpawnLayerSprite, 17u, mark_depth)}) {
    mark->layer = static_cast<uint8_t>(w.layer.get());
  }

  gp<HitEntry>(w.hit_target)->enabled = 0;

  if (!(GameBlock::Current(c)->mode == 1 && w.killer_word != 0)) {
    const int32_t blast_depth = SubWrap(BaseDrawOrder(object), 1);
    spawn.kind = 3;
    spawn.number = static_cast<uint32_t>(blast_depth);
    if (const gp<EffectRecordFixed> blast{c.Call<uint32_t>(sym::SpawnEffect, 3u, blast_depth, 0u)}) {
      blast->shift_index = static_cast<uint32_t>(w.layer.get());
    }
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

uint32_t TwoStageGunnerOnHit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<TwoStageWork> work) {
  TwoStageWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  if (w.gun_lost == 0) return TwoStageLoseGun(c, object, hit, box, w, depth);
  return TwoStageDestroy(c, object, hit, w, depth);
}

void TwoStageGunnerRelease(GuestContext& c, gp<ObjectRecord> object) {
  const TwoStageWork& w = *TwoStageWorkOf(object);
  if (const uint32_t key = w.link_key; key != 0) EndObjectOverlays(object, key);
  // With the release queue full the target is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(w.hit_target));
}

XRT_GUEST_ROUTINE(sym::TwoStageGunner_OnRelease, TwoStageGunnerRelease);
// The common build's facing shots stand in for the gunner's shots, one a
// play mode, and for its single shot.
ORVANE_ROUTINE_VERSIONS(sym::TwoStageGunner_FireSingle, &BuildDescriptor::facing_shot_motions, &TwoStageGunnerFireSingle,
                        &FireKind18Shot);
ORVANE_ROUTINE_VERSIONS(sym::TwoStageGunner_AltMotionMode2, &BuildDescriptor::facing_shot_motions,
                        (&TwoStageFire<TwoStageShotMode2, TwoStagePauseMode2>), &FacingShotMotionMode2);
ORVANE_ROUTINE_VERSIONS(sym::TwoStageGunner_AltMotionMode1, &BuildDescriptor::facing_shot_motions,
                        (&TwoStageFire<TwoStageShotMode1, TwoStageBurstPause>), &FacingShotMotionMode1);
ORVANE_ROUTINE_VERSIONS(sym::TwoStageGunner_AltMotionMode0, &BuildDescriptor::facing_shot_motions,
                        (&TwoStageFire<TwoStageShotMode0, TwoStageBurstPause>), &FacingShotMotionMode0);
XRT_GUEST_ROUTINE(sym::TwoStageGunner_AnimEvent, FollowScriptCourse<TwoStageWork>);
XRT_GUEST_ROUTINE(sym::TwoStageGunner_Draw, TwoStageGunnerDraw);
XRT_GUEST_ROUTINE(sym::TwoStageGunner_Update, TwoStageGunnerUpdate);
XRT_GUEST_ROUTINE(sym::TwoStageGunner_OnHit, TwoStageGunnerOnHit);
XRT_GUEST_ROUTINE(sym::TwoStageGunner_Init, TwoStageGunnerInit);

}  // namespace orvane::module
