// The burst gunner: an enemy on an anchor point that its script moves and
// its layer's scroll carries (spawn kinds 9 and 10 also ride the vertical
// offset of their motion channel). Its facing, fixed at spawn, picks one of
// five sprite sets (two of them mirrored) under a red glow; the body runs
// through 6 frames while it moves. It fires bursts of aimed shots whose
// direction is fixed at the burst's first shot, on the scheme of the game
// mode. Its release is the Enemy42C drones' (at this type's address).
//
// Index:
//   [records]  the work area
//   [set-up]   the init by game mode
//   [update]   the frame and the draw
//   [firing]   the three modes' bursts
//   [hits]     the destruction

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scenery_sequence.h"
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

struct BurstGunnerWork {
  UnitHead head;
  be<int32_t> anchor_x, anchor_y;
  be<int32_t> speed;      // 0 while the script's heading word is 512 or more
  be<int32_t> direction;  // the script's heading word
  be<uint32_t> facing;    // its angle at spawn
  uint8_t unused_32[12];
  be<int32_t> anim_delay, anim_period;
  be<int32_t> anim_frame;  // 0 to 5
  be<int32_t> wait_delay, wait_period;
  be<int32_t> shot_delay, shot_period;
  be<int32_t> shots_left;  // 0 while no burst runs
  be<int32_t> burst_shots;
  be<uint32_t> burst_angle;  // the aim at the burst's first shot
  be<int32_t> shot_step;     // mode 0: 4 at a burst's start, one more per shot
  uint8_t unused_88[4];
  be<int32_t> strength;
  uint8_t unused_96[4];
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> spawn_kind;
  uint8_t unused_124[8];
  be<uint32_t> hit_target;  // the release reads it here
  uint8_t unused_136[4];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(BurstGunnerWork, anchor_x, 12);
XRT_CHECK_OFFSET(BurstGunnerWork, speed, 20);
XRT_CHECK_OFFSET(BurstGunnerWork, facing, 28);
XRT_CHECK_OFFSET(BurstGunnerWork, anim_delay, 44);
XRT_CHECK_OFFSET(BurstGunnerWork, anim_frame, 52);
XRT_CHECK_OFFSET(BurstGunnerWork, shots_left, 72);
XRT_CHECK_OFFSET(BurstGunnerWork, shot_step, 84);
XRT_CHECK_OFFSET(BurstGunnerWork, strength, 92);
XRT_CHECK_OFFSET(BurstGunnerWork, max_strength, 100);
XRT_CHECK_OFFSET(BurstGunnerWork, seen, 112);
XRT_CHECK_OFFSET(BurstGunnerWork, spawn_kind, 120);
XRT_CHECK_OFFSET(BurstGunnerWork, hit_target, 132);
XRT_CHECK_OFFSET(BurstGunnerWork, killer, 144);
XRT_CHECK_SIZE(BurstGunnerWork, 148);

// The (dx, dy) pixel offsets of a sprite set's six frames.
struct GunnerFrameOffsets {
  int8_t pair[6][2];
};
XRT_CHECK_SIZE(GunnerFrameOffsets, 12);

gp<BurstGunnerWork> GunnerWorkOf(gp<ObjectRecord> object) { return gp<BurstGunnerWork>(object->work_address); }

constexpr UnitBox kGunnerBox{32, 32, 24, 18};
constexpr int32_t kGunnerDepth = 70, kGunnerLowDepth = 82;
constexpr uint32_t kGunnerLowLayer = 2;
constexpr int32_t kGunnerStrength = 640;
constexpr int32_t kGunnerLastFrame = 5;
constexpr uint32_t kGunnerGlowSprite = 417;
constexpr uint32_t kGunnerGlowPattern = 0x02214000, kGunnerGlowColour = 0x00FF1010;

// Spawn kinds 9 and 10 ride the motion channel of their number.
bool RidesChannel(uint32_t kind) { return kind == 9 || kind == 10; }
int32_t ChannelDrop(const GuestContext& c, uint32_t kind) {
  return RidesChannel(kind) ? MotionChannels(c).offset[kind][kChannelY].get() : 0;
}
// The channel's step pair, which the death's explosion and effect follow;
// 0 for the other kinds.
uint32_t ChannelStepPair(const GuestContext& c, uint32_t kind) {
  if (!RidesChannel(kind)) return 0;
  return c.Address(sym::MotionChannelTable) + offsetof(MotionChannelTable, step) + kind * 8;
}

// ---- [set-up] --------------------------------------------------------------

// Per game mode: the first wait, the wait reload, the shot interval and the
// shots of a burst.
struct GunnerModeRule {
  int32_t wait, wait_period, shot_period, burst_shots;
  CodeSymbol fire;
};
const GunnerModeRule kGunnerModes[] = {
    {64, 32, 8, 2, sym::BurstGunnerFireMode0},
    {64, 32, 4, 4, sym::BurstGunnerFireMode1},
    {64, 32, 4, 4, sym::BurstGunnerFireMode2},
};
// Mode 2 under the player-state rules: longer waits, slower shots, pairs.
constexpr GunnerModeRule kGunnerHeldMode2{64, 64, 16, 2, sym::BurstGunnerFireMode2};

void BurstGunnerInit(GuestContext& c, gp<ObjectRecord> object) {
  // The record's class word stays as the spawner set it. Without room in
  // the heap or a hit target the object is enlisted and the init goes no
  // further.
  const gp<BurstGunnerWork> work(
      TakeUnitWork(c, object, sizeof(BurstGunnerWork), kUnitWorkTag, ScoreLink::kKeep).address());
  if (!work) return;
  BurstGunnerWork& w = *work;
  if (!StartScriptedUnit(c, object, work, sym::BurstGunnerOnHit, kGunnerBox, kGunnerDepth, sym::BurstGunnerAnimEvent)) {
    return;
  }

  w.layer = static_cast<uint32_t>(LayerIndex(object));
  if (w.layer == kGunnerLowLayer) object->draw_order = kGunnerLowDepth;

  w.anchor_x = w.head.x.get();
  w.anchor_y = w.head.y.get();
  w.spawn_kind = object->spawn_word_b.get();
  w.head.y = SubWrap(w.head.y, ChannelDrop(c, w.spawn_kind));

  w.facing = static_cast<uint32_t>(w.direction.get()) & kAngleMask;
  w.anim_period = 4;
  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) % 6);

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < 3) {
    const GunnerModeRule& rule = mode == 2 && PlayerStateHoldsFire(c) ? kGunnerHeldMode2 : kGunnerModes[mode];
    w.wait_delay = rule.wait;
    w.wait_period = rule.wait_period;
    w.shot_period = rule.shot_period;
    w.burst_shots = rule.burst_shots;
    w.strength = kGunnerStrength;
    object->second_update = c.Address(rule.fire);
  }
  w.max_strength = w.strength.get();

  SetClassRoutines(c, object, sym::BurstGunnerUpdate, sym::BurstGunnerDraw, sym::BurstGunnerRelease);
}

}  // namespace

// ---- [update] --------------------------------------------------------------

void BurstGunnerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BurstGunnerWork> work = GunnerWorkOf(object);
  BurstGunnerWork& w = *work;
  const gp<HitEntry> target(w.hit_target);
  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  const uint32_t bits = UnitHitFlash(target, w.colour, w.hit_count, kCellHitFlags, FlashCount::kAfter);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.anchor_x = AddWrap(w.anchor_x.get(), step.x);
  w.anchor_y = AddWrap(w.anchor_y.get(), step.y);
  const uint32_t anchor = work.address() + offsetof(BurstGunnerWork, anchor_x);
  c.Call(sym::ApplyLayerScroll, w.layer.get(), anchor, anchor, anchor + 4);

  w.head.x = w.anchor_x.get();
  w.head.y = SubWrap(w.anchor_y, ChannelDrop(c, w.spawn_kind));

  if (LeaveWhenOutOfSight(c, object, target, w.seen, w.head.x, w.head.y, w.layer)) return;

  // A gunner that stands keeps its frame.
  if (w.speed == 0) return;
  w.anim_delay = SubWrap(w.anim_delay, 1);
  if (w.anim_delay < 0) {
    w.anim_frame = AddWrap(w.anim_frame, 1);
    w.anim_delay = w.anim_period.get();
    if (w.anim_frame > kGunnerLastFrame) w.anim_frame = 0;
  }
}

namespace {

// The sprite set of each facing the gunner can have: the first body sprite,
// the frames' offsets, whether the set is drawn mirrored (its x offsets
// then taken off), and where the glow sits from the body.
struct GunnerFacing {
  uint32_t facing;
  uint32_t first_sprite;
  DataSymbol offsets;
  bool mirrored;
  int32_t glow_x, glow_y;
};
const GunnerFacing kGunnerFacings[] = {
    {256, 12977, sym::BurstGunnerOffsetsUp, false, 0, 0},
    {320, 12983, sym::BurstGunnerOffsetsDiagonal, false, 8 * kUnit, 8 * kUnit},
    {192, 12983, sym::BurstGunnerOffsetsDiagonal, true, -8 * kUnit, 8 * kUnit},
    {384, 12989, sym::BurstGunnerOffsetsSide, false, 0, 0},
    {128, 12989, sym::BurstGunnerOffsetsSide, true, 0, 0},
};

}  // namespace

// A facing outside the five sets draws nothing, its glow included.
void BurstGunnerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const BurstGunnerWork& w = *GunnerWorkOf(object);
  const GunnerFacing* set = nullptr;
  for (const GunnerFacing& f : kGunnerFacings) {
    if (f.facing == w.facing) set = &f;
  }
  if (set == nullptr) return;

  const int32_t depth = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w.head.x, w.head.y);
  const auto frame = static_cast<uint32_t>(w.anim_frame.get());
  const int8_t* offset = c.Data<GunnerFrameOffsets>(set->offsets)->pair[frame];
  const int32_t dx = offset[0] * kUnit;
  const int32_t x = set->mirrored ? SubWrap(at.x, dx) : AddWrap(at.x, dx);
  const int32_t y = AddWrap(at.y, offset[1] * kUnit);

  const gp<SpriteCommand> body(
      c.Call<uint32_t>(sym::DrawSpriteById, BuildSpriteId(set->first_sprite) + frame, x, y, depth));
  if (body) {
    body->colour = w.colour.get();
    if (set->mirrored) body->header = body->header.get() | kMirrorBit;
  }
  const gp<SpriteCommand> glow(c.Call<uint32_t>(sym::DrawSpriteById, kGunnerGlowSprite, AddWrap(x, set->glow_x),
                                                AddWrap(y, set->glow_y), SubWrap(depth, 1)));
  FlagSprite(c, glow, kGunnerGlowPattern, kGunnerGlowColour);
}

// ---- [firing] --------------------------------------------------------------

namespace {

// The last six words of a mode's shots (the bullet call's fifth and its
// seventh to eleventh arguments); the seventh is `base` plus the shots
// left's lowest bit, or in mode 0 the burst's shot step plus `base`.
struct GunnerShotWords {
  int32_t speed, base, word_8, word_9, word_10, word_11;
};
struct GunnerFireRule {
  int32_t line;         // no shot while y is above it
  int32_t held_reload;  // added to the interval under the player-state rules
  bool stepped;         // mode 0: the seventh word is the shot step
  GunnerShotWords free, held;
};
constexpr GunnerFireRule kGunnerFireMode2{160 * kUnit, 0, false, {-4, 4, 20, 4, -2, 0}, {-20, 2, 40, 2, -2, 0}};
constexpr GunnerFireRule kGunnerFireMode1{160 * kUnit, 20, false, {-4, 3, 28, 2, -3, 0}, {-4, 3, 28, 2, -3, 0}};
constexpr GunnerFireRule kGunnerFireMode0{128 * kUnit, 20, true, {-3, 0, 24, 3, -4, 0}, {-18, -3, 16, 1, -2, 0}};

// The burst scheme the three modes share. The waits stand while the
// enemy-spawn block word is set; a burst whose countdown runs out above the
// line keeps its shots for the next time.
void FireGunnerBurst(GuestContext& c, gp<ObjectRecord> object, const GunnerFireRule& rule) {
  BurstGunnerWork& w = *GunnerWorkOf(object);
  if (w.shots_left == 0) {
    if (Word(c, sym::ShotHoldWordB).get() != 0) return;
    w.wait_delay = SubWrap(w.wait_delay, 1);
    if (w.wait_delay >= 0) return;
    w.wait_delay = w.wait_period.get();
    w.shots_left = w.burst_shots.get();
    if (rule.stepped) w.shot_step = 4;
    return;
  }

  const bool held = PlayerStateHoldsFire(c);
  w.shot_delay = SubWrap(w.shot_delay, 1);
  if (w.shot_delay >= 0) return;
  w.shot_delay = AddWrap(w.shot_period, held ? rule.held_reload : 0);
  if (w.head.y < rule.line) return;

  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  if (w.shots_left == w.burst_shots) w.burst_angle = aim;
  const GunnerShotWords& s = held ? rule.held : rule.free;
  const int32_t seventh = rule.stepped ? AddWrap(w.shot_step, s.base) : s.base + (w.shots_left.get() & 1);
  c.Call(sym::FireEnemyBulletVariant6, object, 61u, w.head.x.get(), w.head.y.get(), s.speed, w.burst_angle.get(),
         seventh, s.word_8, s.word_9, s.word_10, s.word_11);
  w.shots_left = SubWrap(w.shots_left, 1);
  if (rule.stepped) w.shot_step = AddWrap(w.shot_step, 1);
}

}  // namespace

void BurstGunnerFireMode2(GuestContext& c, gp<ObjectRecord> object) { FireGunnerBurst(c, object, kGunnerFireMode2); }
void BurstGunnerFireMode1(GuestContext& c, gp<ObjectRecord> object) { FireGunnerBurst(c, object, kGunnerFireMode1); }
void BurstGunnerFireMode0(GuestContext& c, gp<ObjectRecord> object) { FireGunnerBurst(c, object, kGunnerFireMode0); }

// ---- [common firing] ---------------------------------------------------------
// The common build's three modes: no player-state rules; the bullets come
// from the pool inline, each with its fan and speed-step words. Mode 2 is
// the base build's mode 2 as it fires with the player-state byte set (the
// same line, interval and words), tested against the no-fire word alone,
// as every firing routine of the common build is.

namespace {
namespace locked_burst_forms {

struct LockedBurstRule {
  int32_t line;  // no shot while y is above it
  int32_t speed;
  bool stepped;   // mode 0: word +18 is the rising shot step
  int32_t base;   // word +18 otherwise: base plus the shots left's lowest bit
  int32_t word_20, word_26, word_28;
};
constexpr LockedBurstRule kLockedBurstMode2{160 * kUnit, -4, false, 4, 20, 4, -2};
constexpr LockedBurstRule kLockedBurstMode1{160 * kUnit, -4, false, 3, 28, 2, -3};
constexpr LockedBurstRule kLockedBurstMode0{128 * kUnit, -3, true, 0, 24, 3, -4};

void FireLockedBurst(GuestContext& c, gp<ObjectRecord> object, const LockedBurstRule& rule) {
  BurstGunnerWork& w = *GunnerWorkOf(object);
  if (w.shots_left == 0) {
    if (Word(c, sym::ShotHoldWordB).get() != 0) return;
    w.wait_delay = SubWrap(w.wait_delay, 1);
    if (w.wait_delay >= 0) return;
    w.wait_delay = w.wait_period.get();
    w.shots_left = w.burst_shots.get();
    if (rule.stepped) w.shot_step = 4;
    return;
  }
  w.shot_delay = SubWrap(w.shot_delay, 1);
  if (w.shot_delay >= 0) return;
  w.shot_delay = w.shot_period.get();
  if (w.head.y < rule.line) return;

  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  if (w.shots_left == w.burst_shots) w.burst_angle = aim;
  if (!PoolNoFire(c)) {
    const int32_t word_18 = rule.stepped ? w.shot_step.get() : rule.base + (w.shots_left.get() & 1);
    const PoolShot shot{61, w.head.x, w.head.y, rule.speed, static_cast<int32_t>(w.burst_angle.get())};
    TakeOwnedPoolShot(c, object.address(), shot, [&](gp<BulletRequest> r) {
      r->state = 2;
      r->fan_count = static_cast<uint16_t>(word_18);
      r->fan_spacing = static_cast<uint16_t>(rule.word_20);
      r->speed_steps = static_cast<uint16_t>(rule.word_26);
      r->speed_increment = static_cast<int16_t>(rule.word_28);
    });
  }
  w.shots_left = SubWrap(w.shots_left, 1);
  if (rule.stepped) w.shot_step = AddWrap(w.shot_step, 1);
}

void LockedBurstEnemyModeTwoMotion(GuestContext& c, gp<ObjectRecord> object) {
  FireLockedBurst(c, object, kLockedBurstMode2);
}
void LockedBurstEnemyModeOneMotion(GuestContext& c, gp<ObjectRecord> object) {
  FireLockedBurst(c, object, kLockedBurstMode1);
}
void LockedBurstEnemyModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  FireLockedBurst(c, object, kLockedBurstMode0);
}

}  // namespace locked_burst_forms
}  // namespace

// ---- [hits] ----------------------------------------------------------------

namespace {

gp<DelayedEffectRecord> GunnerFragment(GuestContext& c, const BurstGunnerWork& w, uint32_t kind, int32_t depth,
                                       int32_t y) {
  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, kind, depth, w.head.x, y);
  if (piece) piece->anchor = static_cast<int32_t>(w.layer.get());
  return piece;
}

void GunnerLaunch(GuestContext& c, gp<DelayedEffectRecord> piece, uint32_t speed, uint32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
}

// A fragment that burns: a start delay, its alpha and draw flags.
void GunnerSpark(gp<DelayedEffectRecord> piece, int32_t delay) {
  if (!piece) return;
  piece->alpha = 96;
  piece->flags = 10;
  piece->start_delay = delay;
}

void GunnerLink(GuestContext& c, gp<DelayedEffectRecord> piece, gp<ObjectRecord> object, const BurstGunnerWork& w) {
  LinkKill(c, piece, object->class_word.get(), w.killer_word.get(), w.killer.get(),
                   object->free_words[0].get(), object->free_words[1].get());
}

uint32_t GunnerRandom(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

}  // namespace

uint32_t BurstGunnerOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<BurstGunnerWork> work) {
  BurstGunnerWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
  AwardKill(c, object, hit, 870u);

  SetSpawnPosition(c, w.head.x, w.head.y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(depth, 1));

  const int32_t piece_depth = AddWrap(depth, 2);
  const gp<DelayedEffectRecord> lead = GunnerFragment(c, w, 5, piece_depth, w.head.y);
  if (lead) lead->flags = 8;
  GunnerLaunch(c, lead, 4, GunnerRandom(c, 8) + 508);
  GunnerLink(c, lead, object, w);

  const gp<DelayedEffectRecord> spark = GunnerFragment(c, w, 5, piece_depth, w.head.y);
  GunnerLaunch(c, spark, 12, GunnerRandom(c, 63) * 8);
  GunnerSpark(spark, 2);

  const gp<DelayedEffectRecord> ember = GunnerFragment(c, w, 1, piece_depth, AddWrap(w.head.y, 8 * kUnit));
  GunnerLaunch(c, ember, 16, GunnerRandom(c, 63) * 8);
  GunnerSpark(ember, 3);
  GunnerLink(c, ember, object, w);

  const uint32_t follow = ChannelStepPair(c, w.spawn_kind);
  SpawnKillExplosion(c, object, w.head.x, w.head.y, w.layer, follow);
  SpawnKillEffect(c, object, w.head.x, w.head.y, w.layer, 3, w.killer_word, follow);

  gp<HitEntry>(w.hit_target)->enabled = 0;
  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::BurstGunnerAnimEvent, FollowScriptCourse<BurstGunnerWork>);
XRT_GUEST_ROUTINE(sym::BurstGunnerUpdate, BurstGunnerUpdate);
XRT_GUEST_ROUTINE(sym::BurstGunnerDraw, BurstGunnerDraw);
XRT_GUEST_ROUTINE(sym::BurstGunnerOnHit, BurstGunnerOnHit);
XRT_GUEST_ROUTINE(sym::BurstGunnerInit, BurstGunnerInit);
// The other libraries fire in routines of their own.
ORVANE_ROUTINE_VERSIONS(sym::BurstGunnerFireMode2, &BuildDescriptor::cruiser_gunner_fire, &BurstGunnerFireMode2,
                        &locked_burst_forms::LockedBurstEnemyModeTwoMotion);
ORVANE_ROUTINE_VERSIONS(sym::BurstGunnerFireMode1, &BuildDescriptor::cruiser_gunner_fire, &BurstGunnerFireMode1,
                        &locked_burst_forms::LockedBurstEnemyModeOneMotion);
ORVANE_ROUTINE_VERSIONS(sym::BurstGunnerFireMode0, &BuildDescriptor::cruiser_gunner_fire, &BurstGunnerFireMode0,
                        &locked_burst_forms::LockedBurstEnemyModeZeroMotion);

}  // namespace orvane::module
